#pragma once
// One row of a menu screen: a plain value, copied with its action.
#include <cctype>
#include <functional>
#include <string>
#include <vector>

struct MenuItem {
    std::string caption;  // for a search line the search text, for a path line the path
    std::function<void()> action;  // may be empty: choosing the row does nothing
    // Ordinary rows: the hotkey as written in the caption, 0 for none. Headings: a marker.
    char hotkey = 0;
    bool heading = false;  // never selected, never run
    std::vector<std::string> cells;  // column texts of a table row (or table head)
    char align = 'l';  // 'l' or 'r': a plain row's caption in the centred layouts

    // Where the hotkey stands in the caption: its first letter equal to the hotkey without
    // regard to case; npos for a heading or a row without a hotkey.
    size_t hotkey_at() const {
        if (heading || hotkey == 0) return std::string::npos;
        const int wanted = std::tolower(static_cast<unsigned char>(hotkey));
        for (size_t i = 0; i < caption.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(caption[i])) == wanted) return i;
        return std::string::npos;
    }

    // Heading markers.
    static constexpr char kPlainHeading = 0;
    static constexpr char kPathLine = 2;
    static constexpr char kSearchLine = 3;
};
