#pragma once
// The crash log: entries appended to one text file when the program fails (a fatal signal,
// an exception nobody caught, an error caught at the key dispatcher or the paint routine).
// Each entry begins with the two lines
//   "[%s] %s code=0x%08lX addr=%p offset=0x%llx\n  last action: %s\n"
// made from the local time ("%Y-%m-%d %H:%M:%S"), the kind, the code, the address, the address
// minus the load address of the program, and the last action.
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Where entries go; until it is set (or when it is empty) nothing is written.
void set_crash_log_path(const std::string& path);
std::string crash_log_path();

// What the user did last (the last key, "paint: ..."), written into every entry. Kept to the
// first 1023 bytes.
void set_last_action(std::string_view text);
std::string last_action();

// Marks the calling thread as the window's: a crash entry tells it from background threads.
void set_window_thread();

// The load address of the program (what offsets are counted from).
uint64_t program_load_address();

// Appends an entry (kinds: "CRASH", "UNCAUGHT C++ EXCEPTION", "ERROR " + text, "PAINT ERROR").
// A log that cannot be opened loses the entry silently.
void write_crash_line(std::string_view kind, uint32_t code, const void* address);

// The two entry lines, as write_crash_line writes them.
std::string crash_entry_text(std::string_view time_text, std::string_view kind, uint32_t code, const void* address,
                             uint64_t offset, std::string_view last_action);

// The same text made without the C library's formatting, so a signal handler may use it; gives
// the length, cut to cap - 1 bytes (out is always ended with a zero byte when cap > 0).
size_t format_crash_entry(char* out, size_t cap, const char* time_text, const char* kind, uint32_t code,
                          const void* address, uint64_t offset, const char* last_action);

// Installs crash_filter for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (on a stack of its own,
// so a stack overflow is logged too) and on_terminate as the terminate handler.
void install_crash_handlers();

// Terminate handler: an entry of kind "UNCAUGHT C++ EXCEPTION" (code 0, no address) followed by
// "  exception: " and the exception's text when it has one; then abort.
void on_terminate();

// Fatal-signal handler: an entry of kind "CRASH" with the signal number as code and the fault
// address, then the line "  thread N (window|background), stack:" with up to 24 return
// addresses inside the program as offsets; a note on standard error; then the signal's default
// action ends the process. Uses only calls that are safe in a signal handler.
void crash_filter(int signal, siginfo_t* info, void* context);
