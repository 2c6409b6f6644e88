/*
 * Tells whether this process holds a file open. It compares the file's device and inode with those
 * of the target of each numbered entry in /proc/self/fd.
 */
#include "core/held_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>

bool held_by_this_process(const std::string& path) {
    struct stat file {};
    // A missing path, or anything but a regular file, is reported as not held.
    if (::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return false;
    bool held = false;
    while (const dirent* e = ::readdir(fds)) {
        // Skips "." and "..", whose names do not start with a digit.
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        struct stat open {};
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        // stat follows the descriptor's link, so the open file is matched by identity and not by
        // its path.
        if (::stat(link.c_str(), &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino) {
            held = true;
            break;
        }
    }
    ::closedir(fds);
    return held;
}

std::string held_file_refusal(const std::string& verb, const std::string& path) {
    return verb + " " + path + ": it is the books of a company open in this program";
}
