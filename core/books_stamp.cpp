/*
 * Takes what the books' figures depend on right now and puts it in a stamp that can be compared
 * later.
 */
#include "core/books_stamp.h"

#include "core/books.h"

BooksStamp books_stamp(Books& books) {
    BooksStamp s;
    // With no file open, changes stays -1, so open() is false and the stamp equals any other
    // closed stamp.
    if (!books.db.handle) return s;
    s.opening = books.db.opening;
    s.changes = sqlite3_total_changes64(books.db.handle);
    s.version = books.db.scalar("PRAGMA data_version");
    s.masters = books.masters_reads;
    s.path = books.path;
    s.today = books.today;
    return s;
}
