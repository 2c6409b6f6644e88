#include "platform/open_file.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

extern char** environ;

void open_with_default_program(const std::string& path) {
    if (path.empty()) return;
    // An absolute path can never be read as an option of xdg-open.
    std::error_code ec;
    std::string full = std::filesystem::absolute(path, ec).string();
    if (ec || full.empty()) full = path;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), full.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return;
    // The child is reaped when it ends, so no finished process is left behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}
