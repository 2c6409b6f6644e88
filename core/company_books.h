#pragma once
// Telling a company's books from any other file, by what the program itself wrote into it (the
// mark in the file's header, or in books older than the mark its table of settings and its
// tables of accounts, column by column), read without writing anything. Any other file (another
// program's database, one with tables named like the program's, an empty file, one left half
// made) is listed as no company, refused in plain words, and stays byte for byte as it was.
#include <cstdint>
#include <string>

class Db;

// The mark in the header of every file of books the program writes (SQLite's application id):
// "Bxla".
inline constexpr int32_t kBooksApplicationId = 0x42786C61;

// The reason the company list gives for a books.db that is no company's books.
inline constexpr char kNotCompanyBooks[] = "the file is not a company's books";

// The refusal to open such a file.
std::string not_company_books_refusal(const std::string& path);
// The reason the company list gives for a books.db that is a folder.
inline constexpr char kBooksFolder[] = "books.db is a folder";

// SQLite's code for books that may only be read (their folder or its disk is read-only, or the
// file itself is); 0 when they may be written. Such books are not opened for writing: every save
// in them would fail.
int read_only_books_code(const std::string& path);

// The data version the books open on `db` were saved with (`cfg.data_ver`; 2 in books from
// before it was kept).
int stored_data_version(Db& db);
// The refusal of books a newer version of the program saved (a data version above this one's),
// which this version neither opens nor writes to.
std::string newer_books_refusal(int version);

// Whether the file open on `db` holds a company's books. The machine's faults (a damaged file, a
// disk that cannot be read) throw in words, as does another window keeping the file busy.
bool holds_company_books(Db& db);

// Opens `db` on the file only to read it (Db::open_to_read) and tells whether it holds a
// company's books; throws as holds_company_books does.
bool look_at_books(Db& db, const std::string& path);

// Opens `db` only to read the file (look_at_books) once the look found a company's books of this
// version or an older one; otherwise throws the refusal, having written nothing.
void read_company_books(Db& db, const std::string& path);

// Opens `db` for writing on the file once a look at it found a company's books of this version or
// an older one, which may be written; otherwise throws the refusal (in the machine's words for
// books that may only be read), having written nothing.
void open_company_books(Db& db, const std::string& path);
