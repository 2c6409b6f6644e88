#include "core/wal_batching_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

sqlite3_vfs* g_system = nullptr;  // the VFS this one wraps, the default before it
sqlite3_vfs g_vfs;

// A log frame's header: page number, then the file's size in pages after the commit it
// ends (zero for every frame but a commit's last), salts and checksums, all big-endian.
constexpr int kFrameHeaderBytes = 24;
// A commit of more than this (a bulk import's spill) is written in pieces of this size.
constexpr size_t kMostHeld = size_t{8} << 20;
// Room kept between commits: a one-by-one save writes about a quarter of it.
constexpr size_t kKeptCapacity = size_t{1} << 20;
// The system's layer writes less than 128 KB in one call: it cuts every write to its low 17
// bits (a write of exactly 128 KB would write nothing and fail as a full disk).
constexpr size_t kMostPerWrite = 31 * 4096;

struct LogFile {
    sqlite3_file base;
    sqlite3_file* system;  // the system's file, in the same block after this struct
    char* held = nullptr;  // bytes written by SQLite and not yet given to the system
    size_t held_bytes = 0;
    size_t capacity = 0;
    sqlite3_int64 held_at = 0;  // the log offset of held[0]
    bool commit_page_next = false;
};

constexpr size_t kSystemFileOffset = (sizeof(LogFile) + 15) & ~size_t{15};

LogFile* log_of(sqlite3_file* file) { return reinterpret_cast<LogFile*>(file); }

int write_held(LogFile* f) {
    int rc = SQLITE_OK;
    for (size_t done = 0; done < f->held_bytes && rc == SQLITE_OK;) {
        const size_t piece = std::min(f->held_bytes - done, kMostPerWrite);
        rc = f->system->pMethods->xWrite(f->system, f->held + done, static_cast<int>(piece),
                                         f->held_at + static_cast<sqlite3_int64>(done));
        done += piece;
    }
    // A failed write fails the commit that made it; SQLite writes those frames again, if at
    // all, so they are not kept for another try.
    f->held_bytes = 0;
    // The room a bulk run's spill took is not kept for the saves after it.
    if (f->capacity > kKeptCapacity) {
        std::free(f->held);
        f->held = nullptr;
        f->capacity = 0;
    }
    return rc;
}

bool grow_to(LogFile* f, size_t bytes) {
    if (bytes <= f->capacity) return true;
    size_t capacity = f->capacity ? f->capacity : size_t{256} << 10;
    while (capacity < bytes) capacity *= 2;
    char* more = static_cast<char*>(std::realloc(f->held, capacity));
    if (!more) return false;
    f->held = more;
    f->capacity = capacity;
    return true;
}

bool ends_a_commit(const void* header) {
    const auto* b = static_cast<const unsigned char*>(header);
    return (b[4] | b[5] | b[6] | b[7]) != 0;
}

int log_write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    LogFile* f = log_of(file);
    const size_t bytes = static_cast<size_t>(amount);
    const bool commit_page = f->commit_page_next;
    const bool commit_header = amount == kFrameHeaderBytes && ends_a_commit(data);
    // Only the next bytes of the log join what is held. Any other write (a frame of this
    // transaction written again, its checksums redone) comes after what is held, so the
    // file sees every write in SQLite's order.
    const bool follows = offset == f->held_at + static_cast<sqlite3_int64>(f->held_bytes);
    int rc = SQLITE_OK;
    if (f->held_bytes > 0 && (!follows || f->held_bytes + bytes > kMostHeld)) rc = write_held(f);
    if (rc == SQLITE_OK) {
        if (f->held_bytes == 0) f->held_at = offset;
        if (bytes <= kMostHeld && grow_to(f, f->held_bytes + bytes)) {
            std::memcpy(f->held + f->held_bytes, data, bytes);
            f->held_bytes += bytes;
            // The commit's last page: the log must hold it before SQLite syncs or publishes the
            // commit, whatever the connection's synchronous setting.
            if (commit_page) rc = write_held(f);
        } else {
            rc = write_held(f);
            if (rc == SQLITE_OK) rc = f->system->pMethods->xWrite(f->system, data, amount, offset);
        }
    }
    f->commit_page_next = rc == SQLITE_OK && commit_header;
    return rc;
}

// Every other use of the log sees the file as SQLite wrote it.
int log_read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    LogFile* f = log_of(file);
    const int rc = write_held(f);
    if (rc != SQLITE_OK) return rc;
    return f->system->pMethods->xRead(f->system, data, amount, offset);
}

int log_truncate(sqlite3_file* file, sqlite3_int64 size) {
    LogFile* f = log_of(file);
    const int rc = write_held(f);
    if (rc != SQLITE_OK) return rc;
    return f->system->pMethods->xTruncate(f->system, size);
}

int log_sync(sqlite3_file* file, int flags) {
    LogFile* f = log_of(file);
    const int rc = write_held(f);
    if (rc != SQLITE_OK) return rc;
    return f->system->pMethods->xSync(f->system, flags);
}

int log_file_size(sqlite3_file* file, sqlite3_int64* size) {
    LogFile* f = log_of(file);
    const int rc = write_held(f);
    if (rc != SQLITE_OK) return rc;
    return f->system->pMethods->xFileSize(f->system, size);
}

int log_close(sqlite3_file* file) {
    LogFile* f = log_of(file);
    const int written = write_held(f);
    const int closed = f->system->pMethods->xClose(f->system);
    std::free(f->held);
    f->held = nullptr;
    f->capacity = 0;
    return written != SQLITE_OK ? written : closed;
}

int log_lock(sqlite3_file* file, int level) { return log_of(file)->system->pMethods->xLock(log_of(file)->system, level); }

int log_unlock(sqlite3_file* file, int level) {
    return log_of(file)->system->pMethods->xUnlock(log_of(file)->system, level);
}

int log_check_reserved(sqlite3_file* file, int* out) {
    return log_of(file)->system->pMethods->xCheckReservedLock(log_of(file)->system, out);
}

int log_file_control(sqlite3_file* file, int op, void* arg) {
    LogFile* f = log_of(file);
    const int rc = write_held(f);
    if (rc != SQLITE_OK) return rc;
    return f->system->pMethods->xFileControl(f->system, op, arg);
}

int log_sector_size(sqlite3_file* file) { return log_of(file)->system->pMethods->xSectorSize(log_of(file)->system); }

int log_device(sqlite3_file* file) {
    return log_of(file)->system->pMethods->xDeviceCharacteristics(log_of(file)->system);
}

// Version 1: SQLite keeps no shared memory on a log file and maps none into memory, so the
// later versions' methods would never be called.
const sqlite3_io_methods kLogMethods = {
    1,        log_close,          log_read,         log_write,       log_truncate, log_sync,
    log_file_size, log_lock,      log_unlock,       log_check_reserved, log_file_control, log_sector_size,
    log_device, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int vfs_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    // The company's file, its temporary files and any other journal are the system's own,
    // methods and all: only the log is written differently.
    if (!(flags & SQLITE_OPEN_WAL)) return g_system->xOpen(g_system, name, file, flags, out_flags);
    LogFile* f = new (file) LogFile{};
    f->system = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kSystemFileOffset);
    f->system->pMethods = nullptr;
    const int rc = g_system->xOpen(g_system, name, f->system, flags, out_flags);
    if (rc != SQLITE_OK) {
        if (f->system->pMethods) f->system->pMethods->xClose(f->system);
        f->base.pMethods = nullptr;
        return rc;
    }
    f->base.pMethods = &kLogMethods;
    return SQLITE_OK;
}

int vfs_delete(sqlite3_vfs*, const char* name, int sync_dir) { return g_system->xDelete(g_system, name, sync_dir); }

int vfs_access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_system->xAccess(g_system, name, flags, out);
}

int vfs_full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_system->xFullPathname(g_system, name, size, out);
}

void* vfs_dl_open(sqlite3_vfs*, const char* name) { return g_system->xDlOpen(g_system, name); }

void vfs_dl_error(sqlite3_vfs*, int size, char* out) { g_system->xDlError(g_system, size, out); }

void (*vfs_dl_sym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_system->xDlSym(g_system, handle, symbol);
}

void vfs_dl_close(sqlite3_vfs*, void* handle) { g_system->xDlClose(g_system, handle); }

int vfs_randomness(sqlite3_vfs*, int size, char* out) { return g_system->xRandomness(g_system, size, out); }

int vfs_sleep(sqlite3_vfs*, int micros) { return g_system->xSleep(g_system, micros); }

int vfs_current_time(sqlite3_vfs*, double* out) { return g_system->xCurrentTime(g_system, out); }

int vfs_last_error(sqlite3_vfs*, int size, char* out) { return g_system->xGetLastError(g_system, size, out); }

int vfs_current_time_ms(sqlite3_vfs*, sqlite3_int64* out) { return g_system->xCurrentTimeInt64(g_system, out); }

int vfs_set_system_call(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return g_system->xSetSystemCall(g_system, name, call);
}

sqlite3_syscall_ptr vfs_get_system_call(sqlite3_vfs*, const char* name) {
    return g_system->xGetSystemCall(g_system, name);
}

const char* vfs_next_system_call(sqlite3_vfs*, const char* name) { return g_system->xNextSystemCall(g_system, name); }

}  // namespace

void install_wal_batching_vfs() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sqlite3_initialize() != SQLITE_OK) return;
        g_system = sqlite3_vfs_find(nullptr);
        // Without the system's version 3 layer (every SQLite of the supported systems has
        // it) SQLite writes the log as it always did.
        if (!g_system || g_system->iVersion < 3) return;
        g_vfs = sqlite3_vfs{};
        g_vfs.iVersion = 3;
        g_vfs.szOsFile = static_cast<int>(kSystemFileOffset) + g_system->szOsFile;
        g_vfs.mxPathname = g_system->mxPathname;
        g_vfs.zName = "bexla-log";
        g_vfs.xOpen = vfs_open;
        g_vfs.xDelete = vfs_delete;
        g_vfs.xAccess = vfs_access;
        g_vfs.xFullPathname = vfs_full_pathname;
        g_vfs.xDlOpen = vfs_dl_open;
        g_vfs.xDlError = vfs_dl_error;
        g_vfs.xDlSym = vfs_dl_sym;
        g_vfs.xDlClose = vfs_dl_close;
        g_vfs.xRandomness = vfs_randomness;
        g_vfs.xSleep = vfs_sleep;
        g_vfs.xCurrentTime = vfs_current_time;
        g_vfs.xGetLastError = vfs_last_error;
        g_vfs.xCurrentTimeInt64 = vfs_current_time_ms;
        g_vfs.xSetSystemCall = vfs_set_system_call;
        g_vfs.xGetSystemCall = vfs_get_system_call;
        g_vfs.xNextSystemCall = vfs_next_system_call;
        sqlite3_vfs_register(&g_vfs, 1);
    });
}
