#pragma once
// What company-screen tests read back: a menu's captions and a setting of a company file.
#include <string>
#include <vector>

#include "app/menu_screen.h"
#include "core/books.h"

// The captions of menu rows, headings marked with "#".
inline std::vector<std::string> captions(const std::vector<MenuItem>& rows) {
    std::vector<std::string> out;
    for (const MenuItem& r : rows) out.push_back(r.heading ? "#" + r.caption : r.caption);
    return out;
}

// A meta value of the company file at path, read on a connection of its own.
inline std::string file_meta(const std::string& path, const std::string& key) {
    Books b;
    b.open(path);
    const std::string v = b.meta(key, "(none)");
    b.close();
    return v;
}
