#pragma once
// Readability of drawn text: the WCAG contrast ratio of two colours, and for each text a
// recording canvas holds, the colour of the fill it was drawn on.
#include <cmath>
#include <optional>
#include <vector>

#include "platform/recording_canvas.h"

// Relative luminance of a colour (sRGB), 0 for black to 1 for white.
inline double relative_luminance(Rgba c) {
    auto channel = [](uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// From 1 (the same colour) to 21 (black on white); 4.5 is the least for ordinary text.
inline double contrast_ratio(Rgba a, Rgba b) {
    double la = relative_luminance(a), lb = relative_luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

struct TextOnGround {
    const RecordingCanvas::Text* text;
    Rgba ground;
};

// Every text that shows something, with the last opaque fill drawn before it under the middle
// of its ink (the text as drawn, placed by its alignment); texts with no fill under them are
// left out.
inline std::vector<TextOnGround> texts_on_grounds(const RecordingCanvas& c) {
    std::vector<TextOnGround> out;
    std::vector<const RecordingCanvas::Fill*> fills;
    auto inside = [](const DeviceRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    for (const RecordingCanvas::Op& op : c.ops()) {
        if (op.kind == RecordingCanvas::Kind::fill) {
            const auto& f = c.fills()[op.index];
            if (f.colour.a == 255) fills.push_back(&f);
            continue;
        }
        if (op.kind != RecordingCanvas::Kind::text) continue;
        const auto& t = c.texts()[op.index];
        if (t.drawn.empty() || t.colour.a == 0) continue;
        const int w = std::min(t.drawn_width, t.box.width());
        int x = t.box.left + w / 2;
        if (t.align == 'r') x = t.box.right - w / 2;
        if (t.align == 'c') x = t.box.left + t.box.width() / 2;
        const int y = (t.box.top + t.box.bottom) / 2;
        if (t.clip && !inside(*t.clip, x, y)) continue;  // clipped away
        for (auto it = fills.rbegin(); it != fills.rend(); ++it) {
            const auto& f = **it;
            if (inside(f.rect, x, y) && (!f.clip || inside(*f.clip, x, y))) {
                out.push_back({&t, f.colour});
                break;
            }
        }
    }
    return out;
}
