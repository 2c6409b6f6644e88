#pragma once
// Questions tests ask of what a paint drew on a RecordingCanvas.
#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "platform/recording_canvas.h"

// A text drawn in the screen area of a 1280 x 800 window (the title strip and the bars carry
// texts too); null when there is none.
inline const RecordingCanvas::Text* content_text(const RecordingCanvas& canvas, const std::string& text) {
    for (const auto& t : canvas.texts())
        if (t.text == text && t.box.top >= 56 && t.box.left < 1084 && t.box.bottom <= 772) return &t;
    return nullptr;
}

inline bool has_fill(const RecordingCanvas& canvas, const DeviceRect& r, Rgba colour) {
    for (const auto& f : canvas.fills())
        if (f.rect == r && f.colour == colour) return true;
    return false;
}

// The texts that show `text` as lines drawn one after another, each whole (never cut with "…"),
// their words those of the text in order (blanks between words are not compared); empty when
// the text is not drawn so.
inline std::vector<const RecordingCanvas::Text*> lines_drawn_whole(const RecordingCanvas& canvas,
                                                                    const std::string& text) {
    auto words = [](const std::string& s) {
        std::vector<std::string> out;
        std::istringstream in(s);
        for (std::string w; in >> w;) out.push_back(w);
        return out;
    };
    const std::vector<std::string> want = words(text);
    const auto& all = canvas.texts();
    for (size_t start = 0; start < all.size() && !want.empty(); ++start) {
        std::vector<const RecordingCanvas::Text*> lines;
        size_t at = 0;
        for (size_t i = start; i < all.size() && at < want.size(); ++i) {
            const std::vector<std::string> got = words(all[i].text);
            if (got.empty() || all[i].drawn != all[i].text || at + got.size() > want.size() ||
                !std::equal(got.begin(), got.end(), want.begin() + static_cast<std::ptrdiff_t>(at)))
                break;
            lines.push_back(&all[i]);
            at += got.size();
        }
        if (at == want.size()) return lines;
    }
    return {};
}
