#pragma once
// What another program sees of a company's books: the POSIX locks a process holds on them, and
// a second program that opens and closes them, as a second window, sqlite3 or a backup tool does.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// How many POSIX locks the process holds on the file, as /proc/locks lists them.
inline int locks_held(pid_t pid, const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return 0;
    std::ifstream in("/proc/locks");
    std::string line;
    int n = 0;
    const std::string inode = ":" + std::to_string(static_cast<unsigned long long>(st.st_ino));
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string number, kind, advisory, mode, owner, where;
        words >> number >> kind;
        if (kind == "->") words >> kind;  // a waiting lock
        words >> advisory >> mode >> owner >> where;
        if (kind != "POSIX" || owner != std::to_string(pid)) continue;
        if (where.size() > inode.size() && where.compare(where.size() - inode.size(), inode.size(), inode) == 0) ++n;
    }
    return n;
}

// Another program opens the books, reads them and closes them; when it believes itself their
// last user it folds the log into the file and deletes it, as SQLite does. True when it ran.
inline bool another_program_reads(const std::string& file) {
    const std::string command =
        "python3 -c 'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
        "c.execute(\"SELECT COUNT(*) FROM vouchers\").fetchall(); c.close()' '" + file + "'";
    return std::system(command.c_str()) == 0;
}
