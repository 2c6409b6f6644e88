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

bool copy_image_pages(Db& from, Db& to) {
    sqlite3_backup* backup = sqlite3_backup_init(to.handle, "main", from.handle, "main");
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

bool copy_new_books_image(Db& db, const std::string& file) {
    NewBooksImage& image = new_books_image();
    bool copied = false;
    {
        std::lock_guard<std::mutex> hold(image.lock);
        copied = lay_out_image(image) && copy_image_pages(image.db, db);
    }
    if (!copied) make_empty_again(db, file);
    return copied;
}
