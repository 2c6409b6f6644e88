#pragma once
// The rules every paint keeps, asked of what it drew on a RecordingCanvas: nothing is drawn
// over anything, and no text is cut by a clip or the window's edge without the "…" mark.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/recording_canvas.h"

namespace screen_rules {

inline bool intersects(const DeviceRect& a, const DeviceRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline DeviceRect intersection(const DeviceRect& a, const DeviceRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

inline bool covers(const DeviceRect& outer, const DeviceRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Where the glyphs of a text fall before any clip: the drawn text's width (in the metrics of
// the canvas that drew it), placed in its box by the alignment, one font height centred in the
// box's height.
inline DeviceRect ink(const RecordingCanvas::Text& t) {
    const int w = t.drawn_width;
    int left = t.box.left;
    if (t.align == 'r') left = t.box.right - w;
    else if (t.align == 'c') left = t.box.left + (t.box.width() - w) / 2;
    const int h = std::min(t.font.height, t.box.height());
    const int top = t.box.top + (t.box.height() - h) / 2;
    return {left, top, left + w, top + h};
}

inline bool is_blank(const std::string& s) {
    return s.find_first_not_of(" \t") == std::string::npos;
}

// What of a text's ink shows: inside its clip and the canvas; none when nothing does.
inline std::optional<DeviceRect> visible_ink(const RecordingCanvas& canvas, const RecordingCanvas::Text& t) {
    if (is_blank(t.drawn)) return std::nullopt;
    DeviceRect r = intersection(ink(t), {0, 0, canvas.width(), canvas.height()});
    if (t.clip) r = intersection(r, *t.clip);
    if (r.left >= r.right || r.top >= r.bottom) return std::nullopt;
    return r;
}

inline std::string describe(const RecordingCanvas::Text& t) {
    const DeviceRect r = ink(t);
    return "\"" + t.drawn + "\" at (" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// A text laid exactly over the same letters of the text below it, in the same type: a hotkey
// letter in its own colour over its caption.
inline bool is_overlay_of(const RecordingCanvas& canvas, const RecordingCanvas::Text& top,
                          const RecordingCanvas::Text& below) {
    if (top.font.height != below.font.height || top.font.width_percent != below.font.width_percent) return false;
    const DeviceRect a = ink(top), b = ink(below);
    if (a.top != b.top || a.bottom != b.bottom) return false;
    for (size_t at = below.drawn.find(top.drawn); at != std::string::npos; at = below.drawn.find(top.drawn, at + 1))
        if (std::abs(b.left + canvas.width_of(below.drawn.substr(0, at), below.font) - a.left) <= 1)
            return true;
    return false;
}

// Every pair of texts whose shown glyphs meet, unless an opaque fill drawn after the first
// covers where they meet (a popup over the screen below it) or the second is an overlay of
// the first. Each entry names both texts.
inline std::vector<std::string> texts_drawn_over(const RecordingCanvas& canvas) {
    struct Shown {
        size_t op;
        const RecordingCanvas::Text* text;
        DeviceRect rect;
    };
    std::vector<Shown> shown;
    const auto& ops = canvas.ops();
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].kind != RecordingCanvas::Kind::text) continue;
        const auto& t = canvas.texts()[ops[i].index];
        if (auto r = visible_ink(canvas, t)) shown.push_back({i, &t, *r});
    }
    auto hidden_after = [&](size_t op, const DeviceRect& where) {
        for (size_t i = op + 1; i < ops.size(); ++i) {
            if (ops[i].kind != RecordingCanvas::Kind::fill) continue;
            const auto& f = canvas.fills()[ops[i].index];
            if (f.colour.a != 255) continue;
            DeviceRect r = f.rect;
            if (f.clip) r = intersection(r, *f.clip);
            if (covers(r, where)) return true;
        }
        return false;
    };
    std::vector<std::string> found;
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            if (!intersects(shown[i].rect, shown[j].rect)) continue;
            const DeviceRect where = intersection(shown[i].rect, shown[j].rect);
            if (hidden_after(shown[i].op, where)) continue;
            if (is_overlay_of(canvas, *shown[j].text, *shown[i].text)) continue;
            found.push_back(describe(*shown[j].text) + " over " + describe(*shown[i].text));
        }
    return found;
}

// Every text whose glyphs run past its clip or the window's edge sideways, so that part of it
// is lost with no mark (a "…" the box's fitting put there would be lost with it).
inline std::vector<std::string> texts_cut_unmarked(const RecordingCanvas& canvas) {
    std::vector<std::string> found;
    for (const auto& t : canvas.texts()) {
        const auto shown = visible_ink(canvas, t);
        if (!shown) continue;
        const DeviceRect whole = ink(t);
        if (shown->left <= whole.left && shown->right >= whole.right) continue;
        found.push_back(describe(t) + " shows only to x " + std::to_string(shown->right));
    }
    return found;
}

// What is wrong with these texts of a paint: one that does not show whole (cut by its clip or
// the window's edge), or that meets another text's glyphs (drawn over or under it).
inline std::vector<std::string> faults_of(const RecordingCanvas& canvas,
                                          const std::vector<const RecordingCanvas::Text*>& texts) {
    std::vector<std::string> found;
    const std::vector<std::string> over = texts_drawn_over(canvas);
    for (const RecordingCanvas::Text* t : texts) {
        const auto shown = visible_ink(canvas, *t);
        if (!shown || !(*shown == ink(*t))) found.push_back(describe(*t) + " does not show whole");
        for (const std::string& o : over)
            if (o.find(describe(*t)) != std::string::npos) found.push_back(o);
    }
    return found;
}

}  // namespace screen_rules
