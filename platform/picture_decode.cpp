#include "platform/picture_decode.h"

#include <stb_image.h>

#include <cstring>
#include <stdexcept>

namespace {

uint32_t big_endian32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
    return v;
}

// Whether every chunk of a PNG, up to its end chunk, lies within the bytes.
bool png_chunks_within(std::string_view bytes) {
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint64_t length = big_endian32(bytes, at);
        if (length > bytes.size() - at - 12) return false;
        if (bytes.substr(at + 4, 4) == "IEND") return true;
        at += 12 + static_cast<size_t>(length);
    }
    return at == bytes.size();  // a file that simply stops after a whole chunk: the decoder says
}

}  // namespace

DecodedPicture decode_picture(std::string_view bytes) {
    if (bytes.empty()) throw std::runtime_error("The picture is empty");
    if (bytes.size() > kPictureMaxBytes) throw std::runtime_error("The picture file is larger than 16 MB");
    // Only the two kinds the program takes are handed to the decoder, which knows more.
    const bool png = bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
    const bool jpeg = bytes.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3);
    if (!png && !jpeg) throw std::runtime_error("The picture cannot be read (not a PNG or JPEG file)");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    // The size is read from the header first, so a file that claims a huge picture is refused
    // before anything is allocated for it. A PNG's size stands in its first chunk (read here, as
    // the decoder's own reading refuses sides past 2^24 without saying so); a JPEG's is read by
    // the decoder's header call.
    int64_t w = 0, h = 0;
    if (png && bytes.size() >= 24 && bytes.substr(12, 4) == "IHDR") {
        w = big_endian32(bytes, 16);
        h = big_endian32(bytes, 20);
    } else {
        int iw = 0, ih = 0, channels = 0;
        if (stbi_info_from_memory(data, len, &iw, &ih, &channels)) {
            w = iw;
            h = ih;
        }
    }
    if (w <= 0 || h <= 0) throw std::runtime_error("The picture cannot be read (not a PNG or JPEG file)");
    if (w > kPictureMaxSide || h > kPictureMaxSide || w * h > kPictureMaxPixels)
        throw std::runtime_error("The picture is too large (" + std::to_string(w) + " x " + std::to_string(h) +
                                 " pixels; at most 10000 on a side)");
    // A PNG's chunks must each lie within the file: the decoder grows its buffer for the
    // compressed data by what a chunk claims before it looks whether the bytes are there.
    if (png && !png_chunks_within(bytes))
        throw std::runtime_error("The picture cannot be read (damaged or cut short)");
    int iw = 0, ih = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, len, &iw, &ih, &channels, 4);
    if (!pixels) throw std::runtime_error("The picture cannot be read (damaged or cut short)");
    if (iw != w || ih != h) {  // the header lied about the size
        stbi_image_free(pixels);
        throw std::runtime_error("The picture cannot be read (damaged or cut short)");
    }
    DecodedPicture out;
    out.width = iw;
    out.height = ih;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(iw) * ih * 4);
    stbi_image_free(pixels);
    return out;
}

DeviceRect fit_picture(int x, int y, int w, int h, int iw, int ih) {
    if (iw <= 0 || ih <= 0 || w <= 0 || h <= 0) return {x, y, x, y};
    const double sy = static_cast<double>(h) / ih, sx = static_cast<double>(w) / iw;
    const double scale = sy < sx ? sy : sx;
    const int dw = static_cast<int>(iw * scale), dh = static_cast<int>(ih * scale);
    const int top = y + (h - dh) / 2;
    return {x, top, x + dw, top + dh};
}

bool draw_image(Canvas& canvas, int x, int y, int w, int h, std::string_view bytes) {
    DecodedPicture picture;
    try {
        picture = decode_picture(bytes);
    } catch (const std::runtime_error&) {
        return false;
    }
    // The canvas takes colours already multiplied by their alpha.
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        const unsigned a = picture.rgba[i + 3];
        for (size_t k = 0; k < 3; ++k) picture.rgba[i + k] = static_cast<uint8_t>((picture.rgba[i + k] * a + 127) / 255);
    }
    canvas.picture(fit_picture(x, y, w, h, picture.width, picture.height), picture.width, picture.height,
                   picture.rgba.data());
    return true;
}
