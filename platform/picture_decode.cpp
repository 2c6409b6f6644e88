#include "platform/picture_decode.h"

#include <stb_image.h>

#include <cstring>
#include <stdexcept>

DecodedPicture decode_picture(std::string_view bytes) {
    if (bytes.empty()) throw std::runtime_error("The picture is empty");
    if (bytes.size() > kPictureMaxBytes) throw std::runtime_error("The picture file is larger than 16 MB");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    // The size is read from the header first, so a file that claims a huge picture is refused
    // before anything is allocated for it.
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &channels) || w <= 0 || h <= 0)
        throw std::runtime_error("The picture cannot be read (not a PNG or JPEG file)");
    if (w > kPictureMaxSide || h > kPictureMaxSide || static_cast<int64_t>(w) * h > kPictureMaxPixels)
        throw std::runtime_error("The picture is too large (" + std::to_string(w) + " x " + std::to_string(h) +
                                 " pixels; at most 10000 on a side)");
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!pixels) throw std::runtime_error("The picture cannot be read (damaged or cut short)");
    DecodedPicture out;
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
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
