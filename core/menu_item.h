#pragma once
// One row of a menu screen: a plain value, copied with its action.
#include <functional>
#include <string>
#include <vector>

struct MenuItem {
    std::string caption;
    std::function<void()> action;  // may be empty: choosing the row then does nothing
    // The hotkey letter of an ordinary row (0 for none); on a heading row a marker: 0 plain
    // heading, 2 path line, 3 search line.
    char hotkey = 0;
    bool heading = false;
    std::vector<std::string> cells;  // column texts of a table row; empty for a plain row
    char align = 'l';
};
