/*
 * Checks the picture resources built into the program. Each logo and the icon is an 8-byte header
 * holding width and height as little-endian numbers, followed by width × height pixels of four
 * bytes each (blue, green, red, alpha), with colour already multiplied by alpha. The second test
 * requires the four logos to differ from one another, and samples one pixel of the default logo
 * for its badge colour.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/program_resources.h"

namespace builtin_pictures_test {

namespace {

// Builds the number byte by byte, so the result does not depend on the host's byte order. Offset 0
// gives the width and offset 4 the height.
uint32_t u32(std::string_view blob, size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(blob.data() + at);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Pixel (x, y) of a picture resource: blue, green, red, alpha.
const unsigned char* pixel(std::string_view blob, uint32_t x, uint32_t y) {
    // Rows follow the 8-byte header, each row width pixels of four bytes. For a 304-wide picture,
    // pixel (1, 2) starts at 8 + (2 × 304 + 1) × 4 = 2444.
    return reinterpret_cast<const unsigned char*>(blob.data()) + 8 + (size_t(y) * u32(blob, 0) + x) * 4;
}

TEST(BuiltInPictures, LogosAndIconAreThereInThePictureFormat) {
    struct Case {
        const char* name;
        uint32_t width, height;
    };
    const Case cases[] = {{"LOGOC", 304, 240}, {"LOGOD", 304, 240}, {"LOGOT", 304, 240}, {"LOGOTD", 304, 240}, {"APPICON", 64, 64}};
    for (const Case& c : cases) {
        std::string_view blob = program_resource(c.name);
        // The size is checked first and fatally, so the pixel reads below stay inside the blob. A
        // 64 × 64 icon must be 8 + 16384 = 16392 bytes.
        ASSERT_EQ(blob.size(), 8 + size_t(c.width) * c.height * 4) << c.name;
        EXPECT_EQ(u32(blob, 0), c.width) << c.name;
        EXPECT_EQ(u32(blob, 4), c.height) << c.name;
        size_t not_premultiplied = 0;
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) {
                const unsigned char* p = pixel(blob, x, y);
                // Under premultiplied alpha no colour channel can exceed alpha, so each such pixel
                // counts against the picture.
                if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) ++not_premultiplied;
            }
        EXPECT_EQ(not_premultiplied, 0u) << c.name;
        // A rounded badge: clear in the corner, solid in the middle.
        EXPECT_EQ(pixel(blob, 0, 0)[3], 0) << c.name;
        // For a 304 × 240 logo this samples (152, 180), below the centre.
        EXPECT_EQ(pixel(blob, c.width / 2, 3 * c.height / 4)[3], 255) << c.name;
    }
}

TEST(BuiltInPictures, EachThemeHasItsOwnLogo) {
    const char* names[] = {"LOGOC", "LOGOD", "LOGOT", "LOGOTD"};
    // Compares each pair once: six comparisons for four logos.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) EXPECT_NE(program_resource(names[i]), program_resource(names[j])) << names[i] << names[j];
    // The default light logo is the deep blue badge (#004AAD) of that theme.
    const unsigned char* badge = pixel(program_resource("LOGOC"), 20, 120);
    // The channels are checked in stored order, so blue comes first and red last.
    EXPECT_EQ(badge[0], 0xAD);
    EXPECT_EQ(badge[1], 0x4A);
    EXPECT_EQ(badge[2], 0x00);
    EXPECT_EQ(badge[3], 0xFF);
}

}  // namespace

}  // namespace builtin_pictures_test
