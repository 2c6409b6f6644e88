#pragma once
// Files written whole or not at all. A file is written under a temporary name in its own folder
// and gets its real name only once every byte is on the disk, so a failure or a kill never
// leaves a cut file where a user (or a list of the program) finds it. Whoever writes such a file,
// or builds a folder that must not be seen half made, holds a lock on it meanwhile: what a killed
// run left behind is then told from what a running one, in this window or another, still writes.
#include <cstddef>
#include <string>
#include <vector>

class Db;
struct sqlite3;

// The start of the temporary names; no list of the program shows such a file.
inline constexpr char kPartFilePrefix[] = ".bexla-part-";

// Marks the file or folder at `path` as being worked on, for as long as it lives.
class WorkLock {
public:
    explicit WorkLock(const std::string& path);
    ~WorkLock();
    WorkLock(const WorkLock&) = delete;
    WorkLock& operator=(const WorkLock&) = delete;

private:
    int fd_ = -1;
};

// True when the file or folder at `path` was left by work that is gone: nobody holds its lock and
// nothing has changed it for a minute (for an hour where the file system keeps no locks).
bool left_by_dead_work(const std::string& path);

// Removes the temporary files (and the journals SQLite kept beside them) that dead runs left in
// the folder; never fails.
void remove_dead_parts(const std::string& folder);

// Renames `from` to `to` unless something named `to` is there: 0 when renamed, EEXIST when the
// name is taken (nothing moved), else the system's error number.
int rename_without_replacing(const std::string& from, const std::string& to);

// A file on its way to `target`, written under a temporary name in the target's folder (which
// must exist). What dead runs left in that folder is removed first. Until finish, the file is
// removed again when the object goes, with any journal SQLite kept beside it.
//
// Failures throw the machine's words for a full disk ("The disk is full: nothing was saved;
// ..."), else "Cannot write <target>: <the system's reason>".
class PartFile {
public:
    explicit PartFile(const std::string& target);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // The temporary file, empty at first: written through write, or by SQLite by its name.
    const std::string& path() const { return path_; }
    const std::string& target() const { return target_; }
    void write(const char* data, size_t size);
    // Empties the file, to write it again from its start.
    void rewind();
    // Gives the file up before the object goes: the temporary file is removed and the target
    // keeps what it held.
    void discard();
    // Puts what was written on the disk, throwing as write does when it cannot.
    void sync();
    // Puts what was written on the disk and gives it the target's name. With `replace` a file of
    // that name is replaced; without, one is kept and false is the answer (nothing written stays).
    bool finish(bool replace);
    // Throws the words for a failure with the system's error number while writing the file.
    [[noreturn]] void failed(int error) const;

private:
    std::string target_;
    std::string path_;
    int fd_ = -1;
    bool done_ = false;
};

// Finishes files that belong together (finish with `replace`): all of them, or, when one cannot
// be put on the disk or named, none, every target keeping what it held. Each is on the disk, and
// what each target held is kept aside (a second name of it, or a copy), before any gets its
// name; a failure then takes back the names given and puts the kept files back. The failure is
// thrown with what the targets hold after it ("...; A-Masters.xml and A-Vouchers.xml are as they
// were"), or, when one could not be put back, which were written and which were not.
void finish_together(const std::vector<PartFile*>& parts);

// Copies the file `from` to `to` whole or not at all (PartFile); false, with nothing written,
// when `to` exists and `replace` is not set. "Cannot read <from>: <reason>" when it cannot be
// read, or when it is a file this process holds open as a company's books (read those through
// SQLite: copy_books_file, copy_database).
bool copy_file_whole(const std::string& from, const std::string& to, bool replace);

// Copies the database open on `from` into the new or empty file `to` through SQLite's backup,
// as it stands at one moment (its log included): the file is never opened any other way, so
// the locks SQLite holds on it stay whole. kCompanyBusy when the connection is writing; a full
// disk in the program's words.
void copy_database(sqlite3* from, const std::string& to);

// Copies the books open on `db` to `to` whole or not at all (PartFile, copy_database); false,
// with nothing written, when `to` exists and `replace` is not set.
bool copy_books_file(Db& db, const std::string& to, bool replace);
