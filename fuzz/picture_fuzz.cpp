// Feeds arbitrary bytes to the picture decoder that reads logo files and captcha pictures.
// Refusing is fine; a crash, a hang or a picture whose pixels do not match its size is not.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "platform/picture_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        const DecodedPicture p = decode_picture(input);
        if (p.width <= 0 || p.height <= 0 || p.width > kPictureMaxSide || p.height > kPictureMaxSide ||
            p.rgba.size() != static_cast<size_t>(p.width) * p.height * 4) {
            std::fprintf(stderr, "picture of %d x %d with %zu bytes\n", p.width, p.height, p.rgba.size());
            std::abort();
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
