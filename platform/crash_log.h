#pragma once
// The crash log: one entry per failure, "[time] kind code=0x... addr=... offset=0x...",
// then the last action the user took. Written by the fatal-signal and terminate handlers
// and by the key and paint error handlers.
#include <cstdint>
#include <string>

// Where entries go (the program folder's crash.log); set once at start-up.
void set_crash_log_path(const std::string& path);
const std::string& crash_log_path();
// The last action written into every entry ("key vk=... on <screen>" or "paint: ...").
void set_last_action(const std::string& text);
std::string last_action();
// Appends one entry; nothing happens when the file cannot be opened.
void write_crash_line(const std::string& kind, uint32_t code, const void* address);
// Installs the handlers for fatal signals and std::terminate.
void install_crash_handlers();
