#pragma once
// The least window the program allows (900 x 600) and what a screen painted in it keeps: every
// text of the screen area stands left of the key panel, none is drawn over another, and none
// runs past its box or the window without "…".
#include <gtest/gtest.h>

#include <string>

#include "platform/recording_canvas.h"
#include "tests/support/screen_rules.h"

namespace least_window {

constexpr int kWidth = 900, kHeight = 600;
// The screen area: left of the key panel, between the title strip and the hints.
constexpr int kAreaRight = kWidth - 196, kAreaTop = 56, kAreaBottom = kHeight - 28;

// A canvas of the least window that measures and cuts in the real screen type, as the window
// does: the fixed metrics are narrower, and a screen laid out by them shows more whole than
// the user sees.
inline RecordingCanvas canvas() { return RecordingCanvas(kWidth, kHeight, RecordingCanvas::Metrics::screen_type); }

inline void expect_fits(const RecordingCanvas& c) {
    for (const auto& t : c.texts()) {
        if (t.box.top >= kAreaTop && t.box.bottom <= kAreaBottom && t.box.left < kAreaRight) {
            EXPECT_LE(t.box.right, kAreaRight) << t.text;
        }
    }
    for (const std::string& s : screen_rules::texts_drawn_over(c)) ADD_FAILURE() << s;
    for (const std::string& s : screen_rules::texts_cut_unmarked(c)) ADD_FAILURE() << s;
}

}  // namespace least_window
