#pragma once
// Every new company's books begin alike: the whole layout (tables, indexes, the kept tables' and
// the synchronisation's triggers), the default groups, units and voucher types, and the
// upgrade's indexes and statistics (Books::lay_out_new_books). Laying that out statement by
// statement was most of making a company, so the process lays it out once, in memory, and each
// new file starts as a page-for-page copy of it made through SQLite's backup.
#include <functional>
#include <string>

class Books;
class Db;

// Copies the layout of new books into the file `db` has just made at `file` (empty, in the
// write-ahead log mode Db::open sets, which the copy keeps). `fill`, when given, writes what is
// the new company's own (its details, the masters they call for) over the image in memory
// before the copy, inside a transaction rolled back afterwards: the image stays as it was, and
// the new file's connection never has to read the layout to write into it. The image is laid out
// at the first call, once for the process, whichever thread asks; copies from several threads
// take turns.
// False when no copy was made (the image could not be laid out, or the copy failed): the file is
// then made again empty, and the caller lays it out and fills it itself. What `fill` throws
// comes out as it was, the file left empty.
bool copy_new_books_image(Db& db, const std::string& file, const std::function<void(Books&)>& fill = nullptr);
