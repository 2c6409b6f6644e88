#pragma once
// The bank import runs std::regex over statement text, which comes from outside. The engine
// recurses per character and can exhaust the stack or raise on long input, so every search
// goes through these two: the text is cut to a bound and any failure of the engine is a miss.
#include <cstddef>
#include <regex>
#include <string>

// Narrations and heading texts longer than this are read only up to it.
inline constexpr size_t kRegexInputLimit = 4000;

inline std::string regex_input(const std::string& text) {
    return text.size() > kRegexInputLimit ? text.substr(0, kRegexInputLimit) : text;
}

// regex_search over a text already cut with regex_input; false on no match or a failure.
inline bool bounded_search(const std::string& text, std::smatch& match, const std::regex& re) {
    try {
        return std::regex_search(text, match, re);
    } catch (const std::exception&) {
        return false;
    }
}
