#pragma once
// The picture page: each page is drawn into a 150-dots-per-inch picture in the printer face
// (every character the face has, the rupee sign and accented letters included, logos too)
// and kept as JPEG bytes for the image PDF.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/page_raster.h"
#include "print/page.h"

struct RasterPage {
    std::string jpeg;  // the JPEG file; empty when the page could not be encoded
    int px_width = 0, px_height = 0;
};

class RasterPdf : public Page {
public:
    RasterPdf();  // A4 at 150 dots per inch

    void begin_page() override;
    void end_page() override;
    void text(double x, double y, const std::string& text, bool bold, double size, bool italic) override;
    void line(double x1, double y1, double x2, double y2, double width) override;
    void fill_rect(double x, double y, double w, double h, int gray) override;
    double text_width(const std::string& text, bool bold, double size) override;
    void image(double x, double y, double w, double h, const std::string& bytes) override;

    double scale_x = 150.0 / 72, scale_y = 150.0 / 72;  // pixels per point
    int px_width = 0, px_height = 0;                    // of the open page
    std::vector<RasterPage> pages;
    // When set, each finished page goes here instead of into `pages`.
    std::function<void(RasterPage&& page)> on_page;
    bool all_encoded = true;
    // Why the first picture that could not be drawn was refused; empty when none was.
    std::string picture_error;
    // Characters drawn that no installed face has.
    int characters_without_face() const { return raster_.characters_without_face(); }

private:
    int device_x(double x) const { return device(x * scale_x); }
    int device_y(double y) const { return device(y * scale_y); }
    // Text taller than a page is never drawn, so no font of absurd size is made.
    int pixel_size(double size) const { return std::min(device(size * scale_y + 0.5), 4000); }
    // Truncated toward zero like the device coordinates of a printer; a value that is not a
    // number, or far outside any page, is held at a distance instead of overflowing.
    static int device(double v) {
        if (!(v > -1e8)) return v != v ? 0 : -100000000;
        if (v > 1e8) return 100000000;
        return static_cast<int>(v);
    }

    PageRaster raster_;
};

// True when page pictures can be drawn (the font library and the printer face are there);
// found out once per process.
bool raster_pages_available();

// JPEG quality of page pictures.
inline constexpr int kPageJpegQuality = 88;
