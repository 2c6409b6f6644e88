#include "core/whole_files.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/db.h"
#include "core/db_fault.h"
#include "core/held_files.h"

namespace fs = std::filesystem;

namespace {

// A run that is alive holds its lock; the minute covers the instant between making a file or
// folder and locking it.
constexpr std::time_t kSettleSeconds = 60;
// Where locks tell nothing (a file system that keeps none), only age does: whole-file work takes
// minutes at most.
constexpr std::time_t kUnlockedDeadSeconds = 3600;

// The names SQLite gives the files it keeps beside a database.
const char* const kSideFiles[] = {"-journal", "-wal", "-shm"};

bool lock_now(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

// The temporary file a side file (a journal) belongs to; the name itself when it is none.
std::string owner_of(const std::string& name) {
    for (const char* side : kSideFiles) {
        const std::string s(side);
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
            return name.substr(0, name.size() - s.size());
    }
    return name;
}

void remove_with_side_files(const std::string& path) {
    ::unlink(path.c_str());
    for (const char* side : kSideFiles) ::unlink((path + side).c_str());
}

}  // namespace

WorkLock::WorkLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Without a lock the work goes on all the same: only its leftovers are then told by age.
    if (fd_ >= 0) lock_now(fd_);
}

WorkLock::~WorkLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool left_by_dead_work(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    const std::time_t age = std::time(nullptr) - st.st_mtime;
    if (age < kSettleSeconds) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return age >= kUnlockedDeadSeconds;
    const bool taken = lock_now(fd);
    const int error = errno;
    ::close(fd);  // lets the lock go again at once
    if (taken) return true;
    return error != EWOULDBLOCK && age >= kUnlockedDeadSeconds;
}

void remove_dead_parts(const std::string& folder) {
    std::error_code ec;
    std::vector<fs::path> dead;
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kPartFilePrefix, 0) != 0) continue;
        const fs::path owner = it->path().parent_path() / owner_of(name);
        std::error_code gone;
        if (!fs::exists(fs::symlink_status(owner, gone)) || left_by_dead_work(owner.string()))
            dead.push_back(it->path());
    }
    for (const fs::path& p : dead) fs::remove(p, ec);
}

PartFile::PartFile(const std::string& target) : target_(target) {
    const fs::path folder = fs::path(target).parent_path();
    remove_dead_parts(folder.empty() ? "." : folder.string());
    // A short name in the same folder: a target near the system's limit of a name still has room
    // for it (and for SQLite's journal beside it), and the rename stays within one file system.
    path_ = (folder / (std::string(kPartFilePrefix) + "XXXXXX")).string();
    fd_ = ::mkstemp(path_.data());
    if (fd_ < 0) {
        const int error = errno;
        path_.clear();
        failed(error);
    }
    ::fchmod(fd_, 0644);
    lock_now(fd_);
}

PartFile::~PartFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!done_ && !path_.empty()) remove_with_side_files(path_);
}

void PartFile::failed(int error) const {
    if (error == ENOSPC || error == EDQUOT) throw std::runtime_error(db_fault_message(SQLITE_FULL, error, true));
    throw std::runtime_error("Cannot write " + target_ + ": " + std::strerror(error));
}

void PartFile::write(const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) failed(n < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(n);
    }
}

void PartFile::rewind() {
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) failed(errno);
}

void PartFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!done_ && !path_.empty()) remove_with_side_files(path_);
    path_.clear();
}

int rename_without_replacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST || errno == ENOTEMPTY) return EEXIST;
    if (errno != EINVAL) return errno;
    // A file system that cannot rename without replacing: the test and the rename are apart.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(fs::path(to), ec))) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void PartFile::sync() {
    if (::fsync(fd_) != 0) failed(errno);
}

bool PartFile::finish(bool replace) {
    sync();
    if (replace) {
        if (std::rename(path_.c_str(), target_.c_str()) != 0) failed(errno);
    } else if (const int error = rename_without_replacing(path_, target_)) {
        if (error == EEXIST) return false;
        failed(error);
    }
    done_ = true;
    // The journal of a database written here is empty once it is whole; it goes with the name.
    for (const char* side : kSideFiles) ::unlink((path_ + side).c_str());
    return true;
}

namespace {

struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
};

// Reads the open file `in` to its end into `part` (which throws its own words when it cannot be
// written); the system's error number when a read fails, else 0.
int read_into(int in, PartFile& part) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        part.write(buffer.data(), static_cast<size_t>(n));
    }
}

// What a target held before a set of files replaced it, kept under a temporary name beside it (a
// second name of the same file, or a copy where the file system gives none) until the whole set
// is in place, so that a failure part way puts it back.
class KeptFile {
public:
    explicit KeptFile(const PartFile& part) : target_(part.target()) {
        struct stat st {};
        if (::lstat(target_.c_str(), &st) != 0) part.failed(errno);
        // A folder of the target's name cannot be replaced by a file: nothing is touched.
        if (S_ISDIR(st.st_mode)) part.failed(EISDIR);
        const fs::path folder = fs::path(target_).parent_path();
        std::random_device seed;
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            char tail[24];
            std::snprintf(tail, sizeof tail, "%08x%08x", seed(), seed());
            path_ = (folder / (std::string(kPartFilePrefix) + tail)).string();
            error = ::link(target_.c_str(), path_.c_str()) == 0 ? 0 : errno;
        }
        if (error == 0) {
            fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd_ >= 0) lock_now(fd_);
            return;
        }
        path_.clear();
        // No second name here (a file system without them, or a file the user may not change):
        // a copy of a plain file, on its way back to the target's name, does as well.
        if (!S_ISREG(st.st_mode)) part.failed(error);
        const int in = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) part.failed(errno);
        const Closer closer{in};
        copy_ = std::make_unique<PartFile>(target_);
        ::chmod(copy_->path().c_str(), st.st_mode & 07777);  // put back as the user had it
        if (const int read_error = read_into(in, *copy_)) part.failed(read_error);
    }
    ~KeptFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    // Puts what the target held back under its name; false when it cannot be.
    bool put_back() {
        if (copy_) {
            try {
                return copy_->finish(true);
            } catch (const std::exception&) {
                return false;
            }
        }
        if (path_.empty() || std::rename(path_.c_str(), target_.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

private:
    std::string target_;
    std::string path_;  // the second name, while there is one
    int fd_ = -1;
    std::unique_ptr<PartFile> copy_;  // the copy, where there is no second name
};

std::string file_names(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return out;
}

// What a set of files that failed left on the disk, in words to follow the failure's.
std::string left_on_disk(const std::vector<PartFile*>& parts, const std::vector<bool>& as_it_was) {
    std::vector<std::string> old, fresh;
    for (size_t i = 0; i < parts.size(); ++i)
        (as_it_was[i] ? old : fresh).push_back(fs::path(parts[i]->target()).filename().string());
    if (fresh.empty()) return "; " + file_names(old) + (old.size() == 1 ? " is as it was" : " are as they were");
    return "; " + file_names(fresh) + (fresh.size() == 1 ? " was" : " were") + " written and " + file_names(old) +
           (old.size() == 1 ? " is as it was" : " are as they were") + ": they do not belong together";
}

}  // namespace

void finish_together(const std::vector<PartFile*>& parts) {
    std::vector<bool> as_it_was(parts.size(), true);
    std::vector<std::unique_ptr<KeptFile>> kept(parts.size());
    // Every target that is there is kept aside before any is replaced.
    std::vector<size_t> order;
    try {
        for (PartFile* part : parts) part->sync();
        for (size_t i = 0; i < parts.size(); ++i) {
            std::error_code ec;
            if (fs::exists(fs::symlink_status(fs::path(parts[i]->target()), ec)))
                kept[i] = std::make_unique<KeptFile>(*parts[i]);
            else
                order.push_back(i);  // the names new in their folders first
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what() + left_on_disk(parts, as_it_was));
    }
    for (size_t i = 0; i < parts.size(); ++i)
        if (kept[i]) order.push_back(i);
    std::vector<size_t> named;
    try {
        for (size_t i : order) {
            // A name that was new is given without replacing what may have come meanwhile.
            if (!parts[i]->finish(kept[i] != nullptr)) parts[i]->failed(EEXIST);
            named.push_back(i);
        }
    } catch (const std::exception& e) {
        // Every target given its new file so far goes back to what it held: a name that was new
        // goes again, a replaced file comes back from where it was kept.
        for (size_t i : named)
            as_it_was[i] = kept[i] ? kept[i]->put_back() : ::unlink(parts[i]->target().c_str()) == 0;
        throw std::runtime_error(e.what() + left_on_disk(parts, as_it_was));
    }
}

bool copy_file_whole(const std::string& from, const std::string& to, bool replace) {
    // Closing a descriptor of the books would drop SQLite's locks on them.
    if (held_by_this_process(from)) throw std::runtime_error(held_file_refusal("Cannot read", from));
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw std::runtime_error("Cannot read " + from + ": " + std::strerror(errno));
    const Closer closer{in};
    PartFile part(to);
    if (const int error = read_into(in, part)) throw std::runtime_error("Cannot read " + from + ": " + std::strerror(error));
    return part.finish(replace);
}

void copy_database(sqlite3* from, const std::string& to) {
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(to.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    int code = rc, system = 0;
    std::string words;
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", from, "main");
        if (!backup) {
            code = sqlite3_extended_errcode(copy);
            words = sqlite3_errmsg(copy);
        } else {
            // One step: the source is read in one read transaction, so the copy is the books at
            // one moment, whatever other windows save meanwhile.
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE) {
                code = rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? rc : sqlite3_extended_errcode(copy);
                system = sqlite3_system_errno(copy);
                words = sqlite3_errstr(code);
            } else {
                code = SQLITE_OK;
            }
        }
    } else {
        system = copy ? sqlite3_system_errno(copy) : 0;
        words = sqlite3_errstr(rc);
    }
    sqlite3_close(copy);
    if (code == SQLITE_OK) return;
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) throw std::runtime_error(kCompanyBusy);
    const std::string fault = db_fault_message(code, system, true);
    throw std::runtime_error(fault.empty() ? "Cannot write " + to + ": " + words : fault);
}

bool copy_books_file(Db& db, const std::string& to, bool replace) {
    PartFile part(to);
    copy_database(db.handle, part.path());
    return part.finish(replace);
}
