#pragma once
// Questions tests ask of what a paint drew on a RecordingCanvas.
#include <string>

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
