#pragma once
// Pictures of dark text on white compared by their ink, and reference pictures of a text
// shaped and drawn by HarfBuzz's own hb-view, to check what a canvas or a page drew.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/picture_decode.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

// How dark each pixel is: 0 paper, 255 full ink.
struct InkPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> dark;
    int at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : dark[static_cast<size_t>(y) * width + x];
    }
};

// Pixels of `channels` bytes (3: r g b; 4: r g b a over white), rows `stride` bytes apart.
inline InkPicture ink_of(const uint8_t* pixels, int width, int height, int stride, int channels) {
    InkPicture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* s = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * channels;
            int light = (s[0] * 299 + s[1] * 587 + s[2] * 114) / 1000;
            if (channels == 4) light = (light * s[3] + 255 * (255 - s[3])) / 255;
            p.dark[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(255 - light);
        }
    return p;
}

inline InkPicture ink_of(const DecodedPicture& d) { return ink_of(d.rgba.data(), d.width, d.height, d.width * 4, 4); }

// The smallest rectangle holding every pixel darker than the threshold; empty when none.
inline DeviceRect ink_box(const InkPicture& p, int threshold = 96) {
    DeviceRect r{p.width, p.height, 0, 0};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) > threshold) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

inline InkPicture cropped(const InkPicture& p, const DeviceRect& r) {
    InkPicture out{std::max(0, r.width()), std::max(0, r.height()), {}};
    out.dark.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.dark[static_cast<size_t>(y) * out.width + x] = static_cast<uint8_t>(p.at(r.left + x, r.top + y));
    return out;
}

// How far two pictures of one text differ, from 0 (alike) to 1. Each is cut to its ink; the
// two are compared in blocks of 4 x 4 pixels, so smoothing and hinting hardly count while a
// sign on the wrong side of its letter, a visible virama or a missing mark do. They are laid
// over each other at their top left corners and also stretched onto one size (two renderers
// may round advances apart by a pixel a letter); the nearer of the two counts.
inline double ink_difference(const InkPicture& a_full, const InkPicture& b_full) {
    const InkPicture a = cropped(a_full, ink_box(a_full)), b = cropped(b_full, ink_box(b_full));
    const int w = std::max(a.width, b.width), h = std::max(a.height, b.height);
    if (a.width == 0 || b.width == 0 || h == 0) return 1;
    auto compare = [&](bool stretched) {
        auto sample = [&](const InkPicture& p, int x, int y) {
            if (!stretched) return p.at(x, y);
            return p.at(static_cast<int>((x + 0.5) * p.width / w), static_cast<int>((y + 0.5) * p.height / h));
        };
        double sum = 0;
        int blocks = 0;
        for (int by = 0; by < h; by += 4)
            for (int bx = 0; bx < w; bx += 4) {
                int sa = 0, sb = 0;
                for (int y = by; y < by + 4 && y < h; ++y)
                    for (int x = bx; x < bx + 4 && x < w; ++x) {
                        sa += sample(a, x, y);
                        sb += sample(b, x, y);
                    }
                if (sa == 0 && sb == 0) continue;
                sum += std::abs(sa - sb) / (16.0 * 255);
                ++blocks;
            }
        return blocks ? sum / blocks : 1.0;
    };
    return std::min(compare(false), compare(true));
}

// The text shaped and drawn by hb-view (Debian's libharfbuzz-bin) in the font file at that em
// size in pixels, black on white; with a script given ("Latn" for an Indian text) it is drawn
// as a text of that script, that is without the Indian shaping. An empty picture when hb-view
// fails.
inline InkPicture harfbuzz_picture(const TempFolder& dir, const std::string& font_file, const std::string& text,
                                   int pixel_size, const std::string& script = "") {
    const std::string text_file = dir.file("hb-text.txt"), out = dir.file("hb-view.png");
    std::ofstream(text_file, std::ios::binary) << text;
    const Shell r = run("hb-view --font-file='" + font_file + "' --font-size=" + std::to_string(pixel_size) +
                        (script.empty() ? "" : " --script=" + script) +
                        " --margin=4 --background=FFFFFF --foreground=000000 --output-format=png --output-file='" +
                        out + "' --text-file='" + text_file + "'");
    if (r.status != 0) return {};
    std::ifstream in(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return ink_of(decode_picture(bytes));
    } catch (const std::exception&) {
        return {};
    }
}

// Whether a picture of an Indian text shows it shaped: it is near HarfBuzz's picture of the text
// and clearly nearer to it than to HarfBuzz's picture of the same text left unshaped. The
// distances go into *why for the failure message.
inline bool drawn_shaped(const TempFolder& dir, const InkPicture& drawn, const std::string& font_file,
                         const std::string& text, int pixel_size, std::string* why) {
    const InkPicture shaped = harfbuzz_picture(dir, font_file, text, pixel_size);
    const InkPicture plain = harfbuzz_picture(dir, font_file, text, pixel_size, "Latn");
    if (shaped.width == 0 || plain.width == 0) {
        if (why) *why = "hb-view (libharfbuzz-bin) drew nothing";
        return false;
    }
    const double near = ink_difference(drawn, shaped), far = ink_difference(drawn, plain);
    if (why) *why = "apart from HarfBuzz's picture " + std::to_string(near) + ", from the unshaped one " + std::to_string(far);
    return near < 0.2 && near * 1.5 < far;
}
