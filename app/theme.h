#pragma once
// The process-wide colours of the current theme, one per role, set together by set_theme
// and read by every draw routine at paint time.
#include <string>

#include "platform/canvas.h"

struct Theme {
    static inline Rgba note;
    static inline Rgba busy_strip;
    static inline Rgba text;
    static inline Rgba error;
    static inline Rgba text_faint;
    static inline Rgba selection;
    static inline Rgba text_secondary;
    static inline Rgba line;
    static inline Rgba background;
    static inline Rgba text_on_accent;
    static inline Rgba marked;
    static inline Rgba selection_hotkey;
    static inline Rgba tint;
    static inline Rgba error_background;
    static inline Rgba input_background;
    static inline Rgba focus;
    static inline Rgba text_on_accent_soft;
    static inline Rgba shadow;
    static inline Rgba selection_text;
    static inline Rgba success;
    static inline Rgba surface;
    static inline Rgba panel;
    static inline Rgba accent_bright;
    static inline Rgba accent;
    static inline Rgba accent_text;
    static inline Rgba accent_deep;
    static inline Rgba selection_text_secondary;
    static inline Rgba input_line;

    // Names some screens use for the same roles.
    static inline Rgba& label = text_secondary;
    static inline Rgba& emphasis = accent_text;
    static inline Rgba& wait_band = busy_strip;
    static inline Rgba& band = tint;
    static inline Rgba& heading = accent_bright;
    static inline Rgba& rule = line;
    static inline Rgba& error_text = error;
    static inline Rgba& hint = text_faint;
    static inline Rgba& title_text = text_on_accent;
    static inline Rgba& selection_key = selection_hotkey;
    static inline Rgba& input = input_background;
};

// "Classic" picks the blue and amber colours; any other name the default ones.
void set_theme(const std::string& name, bool dark);
