#pragma once
// The keyboard-shortcut screen that F1 opens from anywhere: one scrolling table of keys and
// what they do.
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"

struct HelpRow {
    const char* keys;
    const char* description;
};

// The shortcut table, in the order shown.
const std::vector<HelpRow>& help_shortcuts();

class Help : public Screen {
public:
    std::string title() override { return "Help - Keyboard"; }
    void draw(Painter& p, Rect area) override;
    bool key(const Key& k) override;
    std::vector<Button> hints() override;

    int scroll = 0;  // first row shown
    int page = 20;   // rows per page, worked out again at every drawing
};

std::unique_ptr<Help> make_help();
