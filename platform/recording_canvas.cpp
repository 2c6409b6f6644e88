/*
 * Records each drawing call into a list per kind, plus ops_, which keeps the order across kinds;
 * every entry carries the clip in force. Widths come from the fixed formula or, for screen_type
 * canvases, from one shaped screen face shared by the whole process behind a mutex. text() cuts
 * the string with fit_text using those same widths, so the recorded cut agrees with measure.
 * Queries search texts by their original string, and clear forgets everything but the size.
 */
#include "platform/recording_canvas.h"

#include <cmath>
#include <mutex>

#include "platform/shaped_text.h"
#include "platform/text_fit.h"

namespace {

// The screen face, opened once for the process (finding and loading it is the slow part) and
// shared by every canvas that measures in it; its widths are cached by text.
struct ScreenType {
    std::mutex lock;
    ShapedText shaped{screen_font_file, false};
    // Members initialise in declaration order, so shaped is already built when usable probes it
    // once with has_main.
    bool usable = shaped.has_main(14, false, false);
};

ScreenType& screen_type() {
    // A function-local static is built on first use, and its constructor runs only once even when
    // several threads reach it together.
    static ScreenType type;
    return type;
}

}  // namespace

RecordingCanvas::RecordingCanvas(int width, int height, Metrics metrics)
    : width_(width), height_(height), metrics_(metrics) {}

int RecordingCanvas::text_width(std::string_view utf8, const FontSpec& font) {
    // Example: height 15 rounds to 8 per character, so four characters at width_percent 90 give 4
    // × 8 × 90 / 100 = 28, integer division dropping the .8.
    long long per_char = std::lround(font.height * 0.5);
    return static_cast<int>(static_cast<long long>(utf8_length(utf8)) * per_char * font.width_percent / 100);
}

int RecordingCanvas::width_of(std::string_view utf8, const FontSpec& font) const {
    if (metrics_ == Metrics::screen_type) {
        ScreenType& type = screen_type();
        std::lock_guard<std::mutex> hold(type.lock);
        // When the face did not open, this falls through to the fixed metrics.
        if (type.usable) return type.shaped.measure(utf8, font);
    }
    return text_width(utf8, font);
}

void RecordingCanvas::fill(const DeviceRect& r, Rgba colour) {
    // The index is read before the push, so it names the element about to be appended.
    ops_.push_back({Kind::fill, fills_.size()});
    fills_.push_back({r, colour, clip_});
}

int RecordingCanvas::measure(std::string_view utf8, const FontSpec& font) { return width_of(utf8, font); }

void RecordingCanvas::text(const DeviceRect& box, std::string_view utf8, const FontSpec& font, Rgba colour,
                           char align) {
    // The same width_of drives both the cut and the stored width, so drawn_width is what this
    // canvas would measure for drawn.
    std::string drawn = fit_text(utf8, box.width(), [&](std::string_view s) { return width_of(s, font); });
    const int drawn_width = width_of(drawn, font);
    ops_.push_back({Kind::text, texts_.size()});
    texts_.push_back({box, std::string(utf8), std::move(drawn), drawn_width, font, colour, align, clip_});
}

void RecordingCanvas::picture(const DeviceRect& box, int width, int height, const uint8_t* rgba_premultiplied) {
    Picture p{box, width, height, {}, clip_};
    // A null pointer or a zero or negative size still records the call, with no pixels.
    if (rgba_premultiplied && width > 0 && height > 0)
        p.pixels.assign(rgba_premultiplied, rgba_premultiplied + static_cast<size_t>(width) * height * 4);
    ops_.push_back({Kind::picture, pictures_.size()});
    pictures_.push_back(std::move(p));
}

void RecordingCanvas::clip(const DeviceRect& r) {
    // A new clip replaces the old one rather than intersecting it, and later calls record this
    // rect.
    clip_ = r;
    ops_.push_back({Kind::clip, clips_.size()});
    clips_.push_back({r});
}

void RecordingCanvas::clear_clip() {
    clip_.reset();
    ops_.push_back({Kind::clip, clips_.size()});
    clips_.push_back({std::nullopt});
}

const RecordingCanvas::Text* RecordingCanvas::find_text(std::string_view text) const {
    for (const Text& t : texts_)
        if (t.text == text) return &t;
    return nullptr;
}

const RecordingCanvas::Text* RecordingCanvas::find_text_containing(std::string_view part) const {
    for (const Text& t : texts_)
        if (t.text.find(part) != std::string::npos) return &t;
    return nullptr;
}

void RecordingCanvas::clear() {
    clip_.reset();
    fills_.clear();
    texts_.clear();
    pictures_.clear();
    clips_.clear();
    ops_.clear();
}

void RecordingCanvas::resize(int width, int height) {
    width_ = width;
    // Nothing recorded is changed; only width() and height() report the new size.
    height_ = height;
}
