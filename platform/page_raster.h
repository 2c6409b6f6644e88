#pragma once
// A printed page drawn as a picture in memory: gray fills, black lines and text in the
// printer face, pictures; finished as JPEG bytes. The printer face is "Arial" as fontconfig
// maps it (Liberation Sans, which has Arial's metrics), so layouts measure as on a printer;
// Indian scripts are shaped in their Noto faces and other characters it lacks (the rupee
// sign) are drawn in a face that has them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/picture_decode.h"

class PageRaster {
public:
    PageRaster();
    ~PageRaster();
    PageRaster(const PageRaster&) = delete;
    PageRaster& operator=(const PageRaster&) = delete;

    // True when text can be drawn: the font library runs and the printer face was found.
    static bool available();

    // A new white picture of that size in pixels, replacing an open one; false when it cannot be
    // made (no memory, a size of 0).
    bool start(int width, int height);
    bool is_open() const;
    // The open picture as JPEG bytes at that quality, then closed; empty when it fails.
    std::string finish(int quality);

    // Device pixels of the open picture; drawing outside it is cut off.
    void fill(int left, int top, int right, int bottom, uint8_t gray);
    // A black line pen pixels wide (1 to 100); the end point itself is not drawn.
    void line(int x1, int y1, int x2, int y2, int pen);
    // Black text with its baseline at y; pixel_size is the face's em height in pixels.
    void text(int x, int y, std::string_view utf8, int pixel_size, bool bold, bool italic);
    // Advance width of the text in pixels (no open picture needed).
    int measure(std::string_view utf8, int pixel_size, bool bold, bool italic);
    // The picture scaled into the rectangle and blended over the page by its alpha.
    void picture(const DeviceRect& box, const DecodedPicture& picture);

    // Characters drawn so far that no installed face has (they show as empty boxes).
    int characters_without_face() const;

    // Pixels of the open picture (r g b, rows from the top), for tests.
    const uint8_t* pixels() const;
    int width() const;
    int height() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
