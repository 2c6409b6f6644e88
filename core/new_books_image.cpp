#include "core/new_books_image.h"

#include <filesystem>
#include <mutex>

#include "core/books.h"
#include "core/db.h"

namespace {

// The image on a connection of its own, laid out at most once; it is read only under the lock,
// as the connection is opened without SQLite's own.
struct NewBooksImage {
    std::mutex lock;
    Db db;
    bool tried = false;
};

NewBooksImage& new_books_image() {
    static NewBooksImage image;
    return image;
}

// Lays the image out in memory; false when that failed (an image that failed once is not tried
// again: every creation would pay for the failure).
bool lay_out_image(NewBooksImage& image) {
    if (image.tried) return image.db.is_open();
    image.tried = true;
    try {
        Books b;
        b.db.open(":memory:");
        b.lay_out_new_books();
        image.db.take_over(b.db);
    } catch (const std::exception&) {
        image.db.close();
    }
    return image.db.is_open();
}

// A connection of its own to a database in memory, closed with it.
struct MemoryCopy {
    sqlite3* handle = nullptr;
    MemoryCopy() = default;
    MemoryCopy(const MemoryCopy&) = delete;
    MemoryCopy& operator=(const MemoryCopy&) = delete;
    ~MemoryCopy() { sqlite3_close_v2(handle); }
};

// The image's pages with `fill` written over them, into `out`; the image is left as it was. An
// image that could not be put back as it was is given up (later creations lay their files out).
bool filled_image(NewBooksImage& image, const std::string& file, const std::function<void(Books&)>& fill,
                  MemoryCopy& out) {
    sqlite3_int64 size = 0;
    unsigned char* pages = nullptr;
    {
        Books w;
        w.db.take_over(image.db);
        w.path = file;
        // The connection goes back to the image on every road out, rolled back to the image.
        struct PutBack {
            NewBooksImage& image;
            Books& w;
            ~PutBack() {
                sqlite3_exec(w.db.handle, "ROLLBACK", nullptr, nullptr, nullptr);
                // Still in the transaction: what the fill wrote could not be undone.
                if (sqlite3_get_autocommit(w.db.handle) == 0) w.db.close();
                image.db.take_over(w.db);
            }
        } put_back{image, w};
        sql_check(w.db.handle, "BEGIN IMMEDIATE");
        fill(w);
        // Read through the connection, so what the transaction wrote is in the copy.
        pages = sqlite3_serialize(w.db.handle, "main", &size, 0);
    }
    if (!pages) return false;
    if (sqlite3_open_v2(":memory:", &out.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_free(pages);
        return false;
    }
    // The connection owns the pages from here, whether this succeeds or not.
    return sqlite3_deserialize(out.handle, "main", pages, size, size,
                               SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) == SQLITE_OK;
}

bool copy_pages(sqlite3* from, Db& to) {
    sqlite3_backup* backup = sqlite3_backup_init(to.handle, "main", from, "main");
    if (!backup) return false;
    const int stepped = sqlite3_backup_step(backup, -1);
    // Finishing rolls back whatever an unfinished copy wrote.
    const int finished = sqlite3_backup_finish(backup);
    return stepped == SQLITE_DONE && finished == SQLITE_OK;
}

// Opens `db` on the file made again from nothing, for the caller's own layout.
void make_empty_again(Db& db, const std::string& file) {
    db.close();
    std::error_code ec;
    for (const char* part : {"", "-wal", "-shm"}) std::filesystem::remove(file + part, ec);
    db.open(file);
}

}  // namespace

bool copy_new_books_image(Db& db, const std::string& file, const std::function<void(Books&)>& fill) {
    NewBooksImage& image = new_books_image();
    bool copied = false;
    {
        std::lock_guard<std::mutex> hold(image.lock);
        if (lay_out_image(image)) {
            if (!fill) {
                copied = copy_pages(image.db.handle, db);
            } else {
                MemoryCopy filled;
                copied = filled_image(image, file, fill, filled) && copy_pages(filled.handle, db);
            }
        }
    }
    if (!copied) make_empty_again(db, file);
    return copied;
}
