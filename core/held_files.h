#pragma once
// Files this process holds open. A company's books (books.db, its -wal and -shm) are held by
// SQLite, and on Linux closing any descriptor of a file drops every lock the process holds on
// it, SQLite's included: another window would then take the books for unused and delete the
// log this process still writes into. Such a file is read only through SQLite.
#include <string>

// Whether a descriptor of this process refers to the file at `path` (links followed).
bool held_by_this_process(const std::string& path);

// The refusal for reading such a file other than through SQLite, as "<verb> <path>: ...".
std::string held_file_refusal(const std::string& verb, const std::string& path);
