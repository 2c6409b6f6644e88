/*
 * Works out where the program keeps its data and its settings. Each choose_ function takes the
 * environment as an EnvironmentReader, so fixed values can be passed in, while program_folder and
 * appdata_folder plug in the real process environment and executable path. Empty variables count
 * as unset throughout, and relative XDG paths are passed over for the home-based default.
 */
#include "platform/program_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A value that is set and not empty.
std::optional<std::string> non_empty(const EnvironmentReader& env, const char* name) {
    std::optional<std::string> v = env(name);
    if (v && v->empty()) v.reset();
    return v;
}

bool under(const std::string& folder, const std::string& root) {
    // Comparing against root plus a slash keeps /usrlocal out of /usr while /usr itself and
    // /usr/share are in: for /usr/share the first five characters are "/usr/", which matches.
    return folder == root || folder.compare(0, root.size() + 1, root + "/") == 0;
}

}  // namespace

EnvironmentReader process_environment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        return std::string(v);
    };
}

std::string executable_folder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without /proc or a readable link the empty result is rejected by folder_usable_for_data, so
    // the XDG-based folder is chosen.
    if (ec) return {};
    return exe.parent_path().string();
}

bool folder_usable_for_data(const std::string& folder) {
    if (folder.empty()) return false;
    for (const char* system : {"/usr", "/bin", "/sbin"})
        if (under(folder, system)) return false;
    return access(folder.c_str(), W_OK) == 0;
}

std::string home_folder(const EnvironmentReader& env) {
    if (auto home = non_empty(env, "HOME")) return *home;
    // getpwuid_r stores the entry's strings in this buffer; if it errors or finds no entry, the
    // fallback below applies.
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    // With neither HOME nor a password entry, the root folder is the last resort.
    return "/";
}

std::string choose_program_folder(const std::string& exe_folder, bool exe_folder_usable, const EnvironmentReader& env) {
    if (exe_folder_usable && !exe_folder.empty()) return exe_folder;
    fs::path base;
    // The base folder must be absolute; a relative one is ignored.
    if (auto xdg = non_empty(env, "XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
        base = *xdg;
    else
        base = fs::path(home_folder(env)) / ".local" / "share";
    fs::path folder = base / "BexlaERP";
    std::error_code ec;
    fs::create_directories(folder, ec);  // a failure shows when the first file is written
    return folder.string();
}

std::string program_folder() {
    std::string exe = executable_folder();
    return choose_program_folder(exe, folder_usable_for_data(exe), process_environment());
}

std::string choose_appdata_folder(const EnvironmentReader& env) {
    if (auto appdata = non_empty(env, "APPDATA")) return *appdata;
    if (auto xdg = non_empty(env, "XDG_CONFIG_HOME"); xdg && fs::path(*xdg).is_absolute()) return *xdg;
    return (fs::path(home_folder(env)) / ".config").string();
}

std::string appdata_folder() { return choose_appdata_folder(process_environment()); }
