#pragma once
// The base of every screen on the App's stack, and the small records screens hand to it.
#include <cstdint>
#include <string>
#include <vector>

#include "app/keys.h"

class App;
class Painter;

// A rectangle in logical pixels.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect&) const = default;
};

// Whether two rectangles share any pixel.
inline bool overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// One entry of the button bar or the hint bar.
struct Button {
    std::string key_text;
    std::string label;
    int32_t code = 0;
    bool ctrl = false;
    bool alt = false;
    bool enabled = true;
};

// One row of a screen's F12 configuration.
struct ConfigOption {
    std::string key;
    std::string label;
    std::string def;
    std::vector<std::string> choices;
};

// One row of a pick list.
struct Opt {
    std::string text;
    std::string detail;
    std::string extra;
    bool heading = false;
    std::string value;
    std::vector<std::string> columns;
    std::string alias;
    std::string keywords;
};

class Screen {
public:
    virtual ~Screen() = default;
    virtual std::string title() = 0;
    virtual void draw(Painter& p, Rect area) = 0;
    virtual bool key(const Key& k) = 0;
    virtual std::vector<Button> buttons() { return {}; }
    virtual std::vector<Button> hints() { return {}; }
    virtual void refresh() {}
    virtual bool is_popup() { return false; }
    virtual bool click(int x, int y) {
        (void)x;
        (void)y;
        return false;
    }
    virtual std::string config_prefix() { return {}; }
    virtual std::vector<ConfigOption> config_options() { return {}; }
    virtual void activate() { refresh(); }
    virtual bool is_editing() { return false; }

    App* app = nullptr;  // set by App::push
};
