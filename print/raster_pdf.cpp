/*
 * Draws each page as a 150-dots-per-inch picture and keeps it as JPEG bytes. Coordinates in points
 * are multiplied by the scale and truncated to pixels. end_page hands the finished page to
 * on_page, or appends it to pages when no on_page is set.
 */
#include "print/raster_pdf.h"

#include <exception>

#include "platform/picture_decode.h"

bool raster_pages_available() {
    // The check runs once; every later call returns that first answer.
    static const bool available = PageRaster::available();
    return available;
}

RasterPdf::RasterPdf() {
    width = kA4Short;
    height = kA4Long;
    size_fixed = false;
}

void RasterPdf::begin_page() {
    // Points become pixels with rounding. For example, a 595-point width gives 595 / 72 × 150 +
    // 0.5 = 1240.08, which device truncates to 1240.
    px_width = device(width / 72 * 150 + 0.5);
    px_height = device(height / 72 * 150 + 0.5);
    raster_.start(px_width, px_height);
}

void RasterPdf::end_page() {
    RasterPage page;
    page.px_width = px_width;
    page.px_height = px_height;
    // If the raster is not open, or encoding returns nothing, jpeg stays empty and all_encoded is
    // cleared.
    if (raster_.is_open()) page.jpeg = raster_.finish(kPageJpegQuality);
    if (page.jpeg.empty()) all_encoded = false;
    if (on_page)
        on_page(std::move(page));
    else
        pages.push_back(std::move(page));
}

void RasterPdf::text(double x, double y, const std::string& text, bool bold, double size, bool italic) {
    raster_.text(device_x(x), device_y(y), text, pixel_size(size), bold, italic);
}

void RasterPdf::line(double x1, double y1, double x2, double y2, double w) {
    const int pen = device(w * scale_x);
    // A 0.3-point line gives 0.625 pixels, which truncates to 0, so the pen is raised to 1.
    raster_.line(device_x(x1), device_y(y1), device_x(x2), device_y(y2), pen > 0 ? pen : 1);
}

void RasterPdf::fill_rect(double x, double y, double w, double h, int gray) {
    raster_.fill(device_x(x), device_y(y), device_x(x + w), device_y(y + h), static_cast<uint8_t>(gray & 0xFF));
}

double RasterPdf::text_width(const std::string& text, bool bold, double size) {
    // The width is measured in pixels and divided by scale_x to give points back.
    return raster_.measure(text, pixel_size(size), bold, false) / scale_x;
}

void RasterPdf::image(double x, double y, double w, double h, const std::string& bytes) {
    if (bytes.empty() || !raster_.is_open()) return;
    try {
        const DecodedPicture picture = decode_picture(bytes);
        const DeviceRect box = fit_picture(device_x(x), device_y(y), device(w * scale_x), device(h * scale_y),
                                           picture.width, picture.height);
        raster_.picture(box, picture);
    } catch (const std::exception& e) {
        // Only the first reason is kept. The failing picture is skipped and drawing goes on.
        if (picture_error.empty()) picture_error = e.what();
    }
}
