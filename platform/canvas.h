#pragma once
// The drawing surface of one paint, in device pixels: filled rectangles, clipped single-line
// text in a font, text measuring and pictures with alpha.
#include <cstdint>
#include <string>
#include <string_view>

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

struct DeviceRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const DeviceRect&) const = default;
};

// A font of the screen face: character height in device pixels, weight (400 normal, 600
// semi-bold, 700 bold), italic, and width_percent < 100 for a horizontally narrowed face.
struct FontSpec {
    int height = 14;
    int weight = 400;
    bool italic = false;
    int width_percent = 100;
    bool operator==(const FontSpec&) const = default;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void fill(const DeviceRect& r, Rgba colour) = 0;
    // Width of the text in device pixels.
    virtual int measure(std::string_view utf8, const FontSpec& font) = 0;
    // One line of text in the box, vertically centred, aligned 'l', 'r' or 'c'; a text that
    // does not fit is cut at its end with "…". Nothing outside the box or the clip is drawn.
    virtual void text(const DeviceRect& box, std::string_view utf8, const FontSpec& font, Rgba colour,
                      char align) = 0;
    // Pixels: width x height, rows from the top, each r, g, b, a with the colour already
    // multiplied by alpha; scaled into the box and blended over what is there.
    virtual void picture(const DeviceRect& box, int width, int height, const uint8_t* rgba_premultiplied) = 0;
    // Limits every later drawing to the rectangle until clear_clip.
    virtual void clip(const DeviceRect& r) = 0;
    virtual void clear_clip() = 0;
};
