#pragma once
// Runs an outside reader (unzip, xmllint, python3) on a file a test wrote, and keeps its output.
#include <cstdio>
#include <fstream>
#include <string>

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
