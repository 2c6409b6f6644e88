/*
 * Encodes RGB pixels to JPEG with stb_image_write, appending each chunk the library writes to one
 * string.
 */
#include "platform/jpeg_encode.h"

#include <stb_image_write.h>

namespace {

void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

std::string encode_jpeg(const uint8_t* rgb, int width, int height, int quality) {
    std::string out;
    if (!rgb || width <= 0 || height <= 0) return out;
    // A failed encoding leaves no partial bytes behind.
    if (!stbi_write_jpg_to_func(append, &out, width, height, 3, rgb, quality)) out.clear();
    return out;
}
