#pragma once
// The calculator line: a one-line panel over the lower part of the window that evaluates
// what is typed, keeps up to 500 earlier calculations for Up and Down, and can write its
// result into the number or amount cell of the editor it was opened from.
#include <string>
#include <utility>
#include <vector>

#include "app/keys.h"

class App;
class Painter;
class Screen;

// What the calculator keeps for the whole run; App::calc_open tells whether it is shown.
struct Calculator {
    std::u16string calc_text;     // the input line
    bool calc_fresh = false;      // the line holds a result: a digit, "(" or "." starts anew
    std::vector<std::pair<std::string, std::string>> calc_history;  // (expression, result), oldest first
    int calc_browse = -1;         // the history entry shown while browsing; -1 when not
    Screen* calc_target = nullptr;  // not owned; written to only while still on the stack
    std::string calc_key;         // the target's cell

    static constexpr size_t kHistory = 500;
};

// Sets the App's calculator hooks (open, keys, drawing) over a calculator of its own.
void install_calculator(App& app);
// The calculator installed in the App; null when none is.
Calculator* calculator_of(App& app);

// Opens the panel: with a target editor and its cell (Alt+C) or with none (Ctrl+N).
void open_calculator(App& app, Screen* target, const std::string& key, const std::string& text);
// One key while the panel is open; always used.
bool calculator_key(App& app, const Key& k);
void close_calculator(App& app);
// The panel over the bottom of the window (W, H: the window in logical pixels).
void draw_calculator(App& app, Painter& p, int W, int H);
