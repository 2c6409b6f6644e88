#include "platform/protected_file.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/sodium_ready.h"

namespace {

constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;
constexpr size_t kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr size_t kMacSize = crypto_secretbox_MACBYTES;
static_assert(kKeySize == 32, "the key file holds a 32-byte key");

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The key stays in this buffer only, and is wiped when it goes.
struct Key {
    unsigned char bytes[kKeySize];
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

std::string key_path(const std::filesystem::path& session) { return session.string() + ".key"; }

bool write_all(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool read_all(int fd, std::string& out) {
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buffer, static_cast<size_t>(n));
    }
}

// The key is only trusted from a plain file of exactly its size, owned by this user and closed
// to everyone else.
bool read_key(const std::string& path, Key& key) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0 || st.st_size != static_cast<off_t>(kKeySize))
        return false;
    size_t got = 0;
    while (got < kKeySize) {
        ssize_t n = ::read(fd.get(), key.bytes + got, kKeySize - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Writes the bytes to a new 0600 file beside `path`, flushed to the disk; gives its name.
bool write_temp(const std::string& path, const unsigned char* data, size_t size, std::string& temp) {
    temp = path + ".XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) return false;
    bool ok = ::fchmod(fd.get(), 0600) == 0 && write_all(fd.get(), data, size) && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// Saves take the folder's lock for their whole run, so a key made or replaced by one save can
// never be swapped under another that has already sealed with it.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& file) {
        std::filesystem::path folder = file.parent_path();
        if (folder.empty()) folder = ".";
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A file system without locks still saves, only without this guard.
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool opened() const { return fd_ >= 0; }
    void sync() const { ::fsync(fd_); }

private:
    int fd_ = -1;
};

// Makes a fresh random key file, in place of whatever unusable one is there. It appears whole
// or not at all.
bool make_key(const std::string& path, Key& key) {
    randombytes_buf(key.bytes, kKeySize);
    std::string temp;
    if (!write_temp(path, key.bytes, kKeySize, temp)) return false;
    if (::rename(temp.c_str(), path.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

}  // namespace

bool save_session_file(const std::filesystem::path& path, const std::string& data) {
    if (!sodium_ready()) return false;
    FolderLock lock(path);
    if (!lock.opened()) return false;
    std::string keys = key_path(path);
    Key key;
    if (!read_key(keys, key) && !make_key(keys, key)) return false;

    // The file is the nonce followed by the sealed data (its authentication tag first).
    std::string sealed(kNonceSize + kMacSize + data.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(out, kNonceSize);
    if (crypto_secretbox_easy(out + kNonceSize, reinterpret_cast<const unsigned char*>(data.data()), data.size(), out,
                              key.bytes) != 0)
        return false;

    std::string target = path.string();
    std::string temp;
    if (!write_temp(target, out, sealed.size(), temp)) return false;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    lock.sync();
    return true;
}

bool load_session_file(const std::filesystem::path& path, std::string& data) {
    if (!sodium_ready()) return false;
    std::string sealed;
    {
        Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0 || !read_all(fd.get(), sealed)) return false;
    }
    if (sealed.size() < kNonceSize + kMacSize) return false;
    Key key;
    if (!read_key(key_path(path), key)) return false;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
    std::string plain(sealed.size() - kNonceSize - kMacSize, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), in + kNonceSize,
                                   sealed.size() - kNonceSize, in, key.bytes) != 0)
        return false;
    data = std::move(plain);
    return true;
}
