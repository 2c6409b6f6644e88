#pragma once
// The drawing surface every screen's draw receives: logical pixels scaled to the device,
// the nine base fonts, fills and lines, single-line text fitted to its box (narrowed in
// steps of 3 % down to 70 %, then cut with "…"), figures that are never cut, wrapped text and
// the built-in pictures.
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "app/screen.h"
#include "platform/canvas.h"

class Painter {
public:
    Painter(Canvas& canvas, double scale) : canvas(canvas), scale(scale) {}

    // One of the nine base fonts (0..8), in device pixels: 0 regular 14, 1 bold 14, 2 regular 12,
    // 3 bold 12, 4 bold 15, 5 italic 14, 6 bold 20, 7 bold 30, 8 italic 12.
    FontSpec font(int index) const;
    FontSpec make_font(int height, int weight, bool italic) const;
    FontSpec narrow_font(int index, int percent) const;

    void fill(int x, int y, int w, int h, Rgba colour);
    void frame(int x, int y, int w, int h, Rgba colour);
    void hline(int x0, int x1, int y, Rgba colour);
    void vline(int x, int y0, int y1, Rgba colour);
    int text_width(std::string_view text, int font);
    // One line: line breaks inside the text show as " ↵ ".
    void text(int x, int y, int w, int h, std::string_view text, Rgba colour, int font, char align);
    // Fitted as text is, with the character at byte `key_at` (a hotkey letter) drawn again over
    // itself in `key_colour`, in the very type the text was fitted in; the letter is left out
    // where the fitting cut it off.
    void text_with_key(int x, int y, int w, int h, std::string_view text, size_t key_at, Rgba colour, Rgba key_colour,
                       int font, char align);
    // A figure (an amount, a date, a count): fitted as text is, and where even 70 % would cut
    // it, narrowed further instead, so it is always drawn whole.
    void figure(int x, int y, int w, int h, std::string_view text, Rgba colour, int font, char align);
    // The words of the text in lines no wider than w (a word wider than that stands alone on
    // its line); a line break starts a new line. The last line allowed takes what is left.
    std::vector<std::string> wrap_lines(std::string_view text, int w, int font, int max_lines = INT_MAX);
    // Words wrapped into at most max_lines lines; a line break starts a new line.
    int wrap_text(int x, int y, int w, int line_height, int max_lines, std::string_view text, Rgba colour, int font);
    // A built-in picture blended into the box; w <= 0 keeps the picture's aspect.
    void picture(int x, int y, int w, int h, const std::string& name);
    void clip(const Rect& r);
    void clear_clip();

    // A logical value in device pixels.
    int device(int v) const { return static_cast<int>(v * scale + 0.5); }
    DeviceRect device_rect(int x, int y, int w, int h) const {
        return {device(x), device(y), device(x + w), device(y + h)};
    }

    Canvas& canvas;
    double scale;

    // The font a one-line text is drawn in within a box `width` device pixels wide: narrowed in
    // steps of 3 % when it fits at 70 % of its width, else the font itself.
    FontSpec fitted_font(std::string_view text, int width, int font);
    // The width of the text in that font, in logical pixels.
    int text_width_in(std::string_view text, const FontSpec& font);
};
