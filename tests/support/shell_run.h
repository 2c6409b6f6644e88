#pragma once
// The output of a shell command line and its exit status (the outside readers of the tests).
#include <cstdio>
#include <string>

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
