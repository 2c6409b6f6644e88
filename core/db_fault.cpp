#include "core/db_fault.h"

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {

struct Fault {
    const char* reason;
    const char* todo;  // for a failed write: what to do to save it after all
    const char* todo_reading;
    // For books an open could not make ready for this version: what makes the open go through;
    // none: as for reading.
    const char* todo_opening = nullptr;
};

const Fault kFull{"the disk is full", "free some space and save again", "free some space and try again",
                  "the company opens once some space is freed"};
const Fault kFolderReadOnly{"the folder is read-only",
                            "copy the company to a folder you may write to, or ask for the right to write here",
                            "copy the company to a folder you may write to, or ask for the right to write here"};
const Fault kFileReadOnly{"the file is read-only", "ask for the right to write to it, then save again",
                          "ask for the right to write to it, then open it again"};
const Fault kDamaged{"the file is damaged", "restore the company from a backup",
                     "restore the company from a backup"};
const Fault kCannotOpen{"the file cannot be opened", "check that its folder is there and you may write to it",
                        "check that its folder is there and you may write to it"};
const Fault kDiskError{"the disk could not be read or written", "check the disk and save again",
                       "check the disk and try again"};
const Fault kNoMemory{"the computer is out of memory", "close other programs and save again",
                      "close other programs and try again"};

const Fault* fault_of(int code, int system_errno) {
    // For a failure of the file itself the system's own reason says more than SQLite's code: a
    // log or a shared-memory file that could not grow is a full disk whatever SQLite calls it.
    // (The reason is consulted only then: it stays from the connection's last failing call.)
    const int primary = code & 0xff;
    const bool of_the_file = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY;
    if (of_the_file && (system_errno == ENOSPC || system_errno == EDQUOT)) return &kFull;
    switch (primary) {
        case SQLITE_FULL: return &kFull;
        case SQLITE_READONLY:
            return system_errno == EROFS || code == SQLITE_READONLY_DIRECTORY ? &kFolderReadOnly : &kFileReadOnly;
        case SQLITE_CANTOPEN:
            if (system_errno == EROFS || system_errno == EACCES || system_errno == EPERM) return &kFolderReadOnly;
            return &kCannotOpen;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return &kDamaged;
        case SQLITE_IOERR:
            if (system_errno == EROFS) return &kFolderReadOnly;
            if (code == SQLITE_IOERR_NOMEM) return &kNoMemory;
            if (code == SQLITE_IOERR_SHMSIZE) return &kFull;  // the shared-memory file could not grow
            return &kDiskError;
        case SQLITE_NOMEM: return &kNoMemory;
        case SQLITE_PERM: return &kFolderReadOnly;
        default: return nullptr;
    }
}

}  // namespace

std::string db_fault_reason(int extended_code, int system_errno) {
    const Fault* f = fault_of(extended_code, system_errno);
    return f ? f->reason : "";
}

std::string db_fault_message(int extended_code, int system_errno, bool writing) {
    const Fault* f = fault_of(extended_code, system_errno);
    if (!f) return "";
    std::string text = f->reason;
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ": " + (writing ? std::string("nothing was saved; ") + f->todo : std::string(f->todo_reading));
}

std::string db_fault_preparing_message(int extended_code, int system_errno) {
    const Fault* f = fault_of(extended_code, system_errno);
    if (!f) return "";
    return std::string(f->reason) + ". Nothing was changed; " + (f->todo_opening ? f->todo_opening : f->todo_reading);
}

bool folder_is_read_only(const std::string& file) {
    std::string folder = std::filesystem::path(file).parent_path().string();
    if (folder.empty()) folder = ".";
    struct statvfs disk {};
    if (statvfs(folder.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0) return true;
    return access(folder.c_str(), W_OK) != 0 && errno != ENOENT;
}
