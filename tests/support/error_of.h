#pragma once
// The text of the exception a call throws, or "(no error)" when it throws none: tests compare
// the user-facing messages exactly.
#include <exception>
#include <functional>
#include <string>

inline std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}
