#pragma once
// The program folder, which holds Data, Exports, Backups, the settings file and the crash log,
// and the per-user settings folder that stands in for APPDATA.
#include <functional>
#include <optional>
#include <string>

// Reads an environment variable: none when it is not set.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;
EnvironmentReader process_environment();

// The folder of the running program file (/proc/self/exe), without a trailing slash.
std::string executable_folder();

// True when the program may keep its files in the folder: it can write there, and the folder
// is not one of the system's program folders (/usr, /bin, /sbin), which root could write into.
bool folder_usable_for_data(const std::string& folder);

// The program folder: the executable's folder when usable (a build tree, a portable copy);
// otherwise $XDG_DATA_HOME/BexlaERP, by default ~/.local/share/BexlaERP, made when missing.
std::string choose_program_folder(const std::string& exe_folder, bool exe_folder_usable, const EnvironmentReader& env);
std::string program_folder();

// The APPDATA stand-in: $APPDATA when set, else $XDG_CONFIG_HOME, by default ~/.config (an
// empty value counts as not set). Not created here.
std::string choose_appdata_folder(const EnvironmentReader& env);
std::string appdata_folder();

// The user's home folder: $HOME, else the password database's entry.
std::string home_folder(const EnvironmentReader& env);
