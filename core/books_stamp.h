#pragma once
// What a figure read from the books depends on besides its own question: the file, any write
// to it (through this connection or another one), the masters as read into memory and the
// working date. A figure kept beside a
// stamp equal to the books' stamp now is still what the books say.
#include <cstdint>
#include <string>

class Books;

struct BooksStamp {
    int64_t opening = 0;   // the connection (Db::opening): counts and versions are its own
    int64_t changes = -1;  // rows written through this connection; -1: no file open
    int64_t version = -1;  // moves when another connection commits
    int64_t masters = 0;   // moves each time the masters in memory are read again (Books::masters_reads)
    std::string path;
    int32_t today = 0;
    bool operator==(const BooksStamp&) const = default;
    bool open() const { return changes >= 0; }
};

BooksStamp books_stamp(Books& books);
