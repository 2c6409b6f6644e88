/*
 * Draws a printed page into an RGB buffer of w × h × 3 bytes that Impl owns, together with an open
 * flag, the printer-face ShapedText and a count of characters with no face. start() makes a white
 * page; fill, line, text and picture draw into it only while it is open, each cut to the page;
 * finish() encodes it as JPEG and frees the buffer. measure() needs no open page.
 */
#include "platform/page_raster.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/jpeg_encode.h"
#include "platform/shaped_text.h"

namespace {

constexpr int kMaxPen = 100;

}  // namespace

struct PageRaster::Impl {
    // The printer face measures as a printer does: Latin and the like character by character.
    ShapedText shaped{printer_font_file, true};
    // This is handed to every render call. Neither start() nor finish() resets it.
    int missing = 0;
    std::vector<uint8_t> pixels;  // r g b
    int w = 0, h = 0;
    bool open = false;

    // The rectangle is half-open: right and bottom are excluded. For example, fill(-5, 2, 3, 4) on
    // a page 10 wide colours x 0 to 2 in rows 2 and 3.
    void fill(int left, int top, int right, int bottom, uint8_t gray) {
        if (!open) return;
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, w);
        bottom = std::min(bottom, h);
        if (left >= right || top >= bottom) return;  // off the page, or turned inside out
        for (int y = top; y < bottom; ++y) {
            uint8_t* row = pixels.data() + (static_cast<size_t>(y) * w + left) * 3;
            std::fill(row, row + static_cast<size_t>(right - left) * 3, gray);
        }
    }
};

PageRaster::PageRaster() : impl_(std::make_unique<Impl>()) {}

PageRaster::~PageRaster() = default;

bool PageRaster::available() {
    if (printer_font_file(false, false).path.empty()) return false;
    // A throwaway raster is made only to ask its ShapedText whether the main face loads at 12 px.
    PageRaster probe;
    return probe.impl_->shaped.has_main(12, false, false);
}

bool PageRaster::start(int width, int height) {
    Impl& m = *impl_;
    // The old page is closed and freed first, so a failed start leaves no page open.
    m.open = false;
    m.pixels.clear();
    m.pixels.shrink_to_fit();
    // At 20000 a side the buffer is at most 1.2 GB. A failed allocation reports false instead of
    // throwing.
    if (width <= 0 || height <= 0 || width > 20000 || height > 20000) return false;
    try {
        m.pixels.assign(static_cast<size_t>(width) * height * 3, 255);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m.w = width;
    m.h = height;
    m.open = true;
    return true;
}

bool PageRaster::is_open() const { return impl_->open; }

std::string PageRaster::finish(int quality) {
    Impl& m = *impl_;
    // With no open page the encoder is not called and the result is empty.
    std::string jpeg = m.open ? encode_jpeg(m.pixels.data(), m.w, m.h, quality) : std::string();
    m.open = false;
    m.pixels.clear();
    m.pixels.shrink_to_fit();
    return jpeg;
}

void PageRaster::fill(int left, int top, int right, int bottom, uint8_t gray) {
    impl_->fill(left, top, right, bottom, gray);
}

void PageRaster::line(int x1, int y1, int x2, int y2, int pen) {
    // No pen is thinner than a pixel; none is wider than a printed line could sensibly be.
    pen = std::clamp(pen, 1, kMaxPen);
    // For pen 3, before is 1, covering y-1 to y+1. For pen 4 it is also 1, and the extra pixel
    // falls below or to the right.
    const int before = (pen - 1) / 2;  // the pen is centred on the line
    if (y1 == y2) {
        // fill's excluded right edge drops the pixel at the larger x.
        impl_->fill(std::min(x1, x2), y1 - before, std::max(x1, x2), y1 - before + pen, 0);
        return;
    }
    if (x1 == x2) {
        impl_->fill(x1 - before, std::min(y1, y2), x1 - before + pen, std::max(y1, y2), 0);
        return;
    }
    // Any other direction: the pen's square stamped along the line's pixels, over the part of
    // the line near the page only (Liang-Barsky), so a line from far away costs no more.
    if (!impl_->open) return;
    double t0 = 0, t1 = 1;
    const double fx = x1, fy = y1, ddx = static_cast<double>(x2) - x1, ddy = static_cast<double>(y2) - y1;
    // The clip box is widened by the pen, so stamps centred just off the page still reach it.
    const double lo_x = -pen, hi_x = impl_->w + pen, lo_y = -pen, hi_y = impl_->h + pen;
    const double p[4] = {-ddx, ddx, -ddy, ddy};
    const double q[4] = {fx - lo_x, hi_x - fx, fy - lo_y, hi_y - fy};
    for (int i = 0; i < 4; ++i) {
        // p is 0 when the line runs parallel to that edge; it then lies wholly outside when q is
        // negative.
        if (p[i] == 0) {
            if (q[i] < 0) return;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    // An entry parameter beyond the exit parameter means the line misses the widened page.
    if (t0 > t1) return;
    if (t0 > 0 || t1 < 1) {
        x2 = static_cast<int>(fx + t1 * ddx);
        y2 = static_cast<int>(fy + t1 * ddy);
        x1 = static_cast<int>(fx + t0 * ddx);
        y1 = static_cast<int>(fy + t0 * ddy);
    }
    // This is a Bresenham walk for every direction, with dy negative. The loop stops before (x2,
    // y2). For example, from (0,0) to (3,1) it stamps (0,0), (1,0) and (2,1).
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy, x = x1, y = y1;
    while (x != x2 || y != y2) {
        impl_->fill(x - before, y - before, x - before + pen, y - before + pen, 0);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void PageRaster::text(int x, int y, std::string_view utf8, int pixel_size, bool bold, bool italic) {
    Impl& m = *impl_;
    if (!m.open || utf8.empty()) return;
    int baseline = 0;
    SDL_Surface* rendered =
        m.shaped.render(utf8, pixel_size, bold, italic, SDL_Color{0, 0, 0, 255}, baseline, &m.missing);
    if (!rendered) return;
    // The page buffer is wrapped in place as a 24-bit surface, with rows w*3 bytes apart. The blit
    // clips to it, and blending mixes the glyphs' alpha over what is drawn there.
    SDL_Surface* page =
        SDL_CreateRGBSurfaceWithFormatFrom(m.pixels.data(), m.w, m.h, 24, m.w * 3, SDL_PIXELFORMAT_RGB24);
    if (page) {
        SDL_SetSurfaceBlendMode(rendered, SDL_BLENDMODE_BLEND);
        // Moving up by the rendered baseline puts the text's baseline on y.
        SDL_Rect at{x, y - baseline, rendered->w, rendered->h};
        SDL_BlitSurface(rendered, nullptr, page, &at);
        SDL_FreeSurface(page);
    }
    SDL_FreeSurface(rendered);
}

int PageRaster::measure(std::string_view utf8, int pixel_size, bool bold, bool italic) {
    return impl_->shaped.measure(utf8, pixel_size, bold, italic);
}

int PageRaster::characters_without_face() const { return impl_->missing; }

void PageRaster::picture(const DeviceRect& box, const DecodedPicture& pic) {
    Impl& m = *impl_;
    const int dw = box.width(), dh = box.height();
    if (!m.open || dw <= 0 || dh <= 0 || pic.width <= 0 || pic.height <= 0) return;
    // Each page pixel takes the average of the picture pixels it covers, blended over white or
    // whatever is drawn there.
    for (int py = std::max(0, -box.top); py < dh && box.top + py < m.h; ++py) {
        // These are the source rows under page row py. Shrinking 300 rows into 100 gives rows 0 to
        // 2 for py 0. Enlarging 50 rows into 100 gives row 0 for both py 0 and py 1.
        const int sy0 = static_cast<int>(static_cast<int64_t>(py) * pic.height / dh);
        const int sy1 = std::max(sy0 + 1, static_cast<int>(static_cast<int64_t>(py + 1) * pic.height / dh));
        for (int px = std::max(0, -box.left); px < dw && box.left + px < m.w; ++px) {
            const int sx0 = static_cast<int>(static_cast<int64_t>(px) * pic.width / dw);
            const int sx1 = std::max(sx0 + 1, static_cast<int>(static_cast<int64_t>(px + 1) * pic.width / dw));
            uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int sy = sy0; sy < sy1 && sy < pic.height; ++sy) {
                for (int sx = sx0; sx < sx1 && sx < pic.width; ++sx) {
                    const uint8_t* s = pic.rgba.data() + (static_cast<size_t>(sy) * pic.width + sx) * 4;
                    // Colours are summed weighted by their alpha, so transparent pixels add no
                    // colour.
                    r += s[0] * s[3];
                    g += s[1] * s[3];
                    b += s[2] * s[3];
                    a += s[3];
                    ++n;
                }
            }
            if (n == 0) continue;
            uint8_t* d = m.pixels.data() + (static_cast<size_t>(box.top + py) * m.w + box.left + px) * 3;
            // Fully opaque pixels make keep 0 and replace the page. For example, one black pixel
            // at alpha 128 over white gives keep 127 and 255 × 127 / 255 = 127.
            const uint64_t keep = 255 * n - a;  // the page's share, times 255 n
            d[0] = static_cast<uint8_t>((r + d[0] * keep) / (255 * n));
            d[1] = static_cast<uint8_t>((g + d[1] * keep) / (255 * n));
            d[2] = static_cast<uint8_t>((b + d[2] * keep) / (255 * n));
        }
    }
}

const uint8_t* PageRaster::pixels() const { return impl_->open ? impl_->pixels.data() : nullptr; }
// finish() leaves the last size here.
int PageRaster::width() const { return impl_->w; }
int PageRaster::height() const { return impl_->h; }
