#pragma once
// Runs an outside reader (unzip, xmllint, python3) on a file a test wrote, and keeps its output.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

// The output of a shell command line and its exit status.
struct Shell {
    std::string out;
    int status = -1;
};

inline Shell run(const std::string& command) {
    Shell r;
    FILE* f = popen((command + " 2>&1").c_str(), "r");
    if (!f) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) r.out.append(buf, n);
    r.status = pclose(f);
    return r;
}

// Writes bytes into a file of the folder and gives its path.
inline std::string saved(const TempFolder& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The text of each page of a PDF file as pdftotext reads it, keeping the layout.
inline std::vector<std::string> pdf_pages_text(const std::string& path) {
    std::vector<std::string> pages;
    const std::string text = run("pdftotext -layout '" + path + "' -").out;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\f', at), text.size());
        pages.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
    return pages;
}
