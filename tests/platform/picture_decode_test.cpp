#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/jpeg_encode.h"
#include "platform/page_raster.h"
#include "platform/picture_decode.h"
#include "platform/recording_canvas.h"
#include "tests/support/error_of.h"
#include "tests/support/png_bytes.h"

namespace picture_decode_test {

namespace {

TEST(DecodePicture, PngAndJpegBecomeRgba) {
    const std::vector<uint8_t> px = {255, 0, 0, 255, 0, 0, 255, 128};
    const DecodedPicture png = decode_picture(png_bytes::rgba(2, 1, px));
    EXPECT_EQ(png.width, 2);
    EXPECT_EQ(png.height, 1);
    EXPECT_EQ(png.rgba, px);

    std::vector<uint8_t> rgb(64 * 32 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200;  // dark red everywhere
    const std::string jpeg = encode_jpeg(rgb.data(), 64, 32, 88);
    ASSERT_FALSE(jpeg.empty());
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    const DecodedPicture back = decode_picture(jpeg);
    EXPECT_EQ(back.width, 64);
    EXPECT_EQ(back.height, 32);
    EXPECT_NEAR(back.rgba[0], 200, 6);
    EXPECT_NEAR(back.rgba[1], 0, 6);
    EXPECT_EQ(back.rgba[3], 255);
}

TEST(DecodePicture, HostilePicturesAreRefusedWithAReason) {
    std::vector<uint8_t> rgb(16 * 16 * 3, 90);
    const std::string jpeg = encode_jpeg(rgb.data(), 16, 16, 88);
    const std::string png = png_bytes::rgba(16, 16, std::vector<uint8_t>(16 * 16 * 4, 7));
    struct Case {
        std::string name, bytes, error;
    };
    const std::vector<Case> cases = {
        {"empty", "", "The picture is empty"},
        {"not a picture", "GIF89a and then some", "The picture cannot be read (not a PNG or JPEG file)"},
        {"huge sides", png_bytes::header(100000, 100000) + std::string(64, '\0'),
         "The picture is too large (100000 x 100000 pixels; at most 10000 on a side)"},
        {"too many pixels", png_bytes::header(9000, 9000) + std::string(64, '\0'),
         "The picture is too large (9000 x 9000 pixels; at most 10000 on a side)"},
        {"cut short png", png.substr(0, png.size() - 40), "The picture cannot be read (damaged or cut short)"},
        {"header only", png_bytes::header(16, 16), "The picture cannot be read (damaged or cut short)"},
        {"over 16 MB", std::string(kPictureMaxBytes + 1, 'x'), "The picture file is larger than 16 MB"},
        {"jpeg start only", jpeg.substr(0, 4), "The picture cannot be read (not a PNG or JPEG file)"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of([&] { decode_picture(c.bytes); }), c.error) << c.name;
    // Small files whose chunks claim far more bytes than they hold: refused before the decoder
    // grows a buffer to what they claim (it asked for 2 GiB).
    for (const char* name : {"picture-huge-dimensions-1.png", "picture-huge-dimensions-2.png"}) {
        std::ifstream in(std::string(BEXLA_TEST_DATA "/picture/") + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 100u) << name;
        EXPECT_EQ(error_of([&] { decode_picture(bytes); }), "The picture cannot be read (damaged or cut short)") << name;
    }
    std::string claims_more = png;
    claims_more.replace(33, 4, std::string("\x7F\xFF\xFF\xF0", 4));  // the first chunk after the header
    EXPECT_EQ(error_of([&] { decode_picture(claims_more); }), "The picture cannot be read (damaged or cut short)");
    // A JPEG cut in its picture data either decodes what it has or is refused; never more.
    const std::string cut = jpeg.substr(0, jpeg.size() / 2);
    const std::string e = error_of([&] { decode_picture(cut); });
    EXPECT_TRUE(e == "(no error)" || e == "The picture cannot be read (damaged or cut short)") << e;
}

TEST(FitPicture, KeepsProportionsLeftAlignedAndCentredVertically) {
    EXPECT_EQ(fit_picture(0, 0, 100, 100, 200, 100), (DeviceRect{0, 25, 100, 75}));
    EXPECT_EQ(fit_picture(10, 20, 100, 50, 100, 100), (DeviceRect{10, 20, 60, 70}));
    EXPECT_EQ(fit_picture(0, 0, 100, 100, 0, 10), (DeviceRect{0, 0, 0, 0}));
}

TEST(DrawImage, FitsThePictureOnACanvasOrDrawsNothing) {
    RecordingCanvas canvas;
    std::vector<uint8_t> px(200 * 100 * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 200;
        px[i + 3] = 128;
    }
    EXPECT_TRUE(draw_image(canvas, 0, 0, 100, 100, png_bytes::rgba(200, 100, px)));
    ASSERT_EQ(canvas.pictures().size(), 1u);
    EXPECT_EQ(canvas.pictures()[0].box, (DeviceRect{0, 25, 100, 75}));
    EXPECT_EQ(canvas.pictures()[0].width, 200);
    EXPECT_EQ(canvas.pictures()[0].pixels[0], 100);  // 200 at half alpha, premultiplied
    EXPECT_FALSE(draw_image(canvas, 0, 0, 100, 100, "not a picture"));
    EXPECT_EQ(canvas.pictures().size(), 1u);
}

TEST(PageRaster, ThePrinterFaceHasArialsMetrics) {
    // "Arial" is Liberation Sans (fonts-liberation), so a layout measures as on a printer.
    EXPECT_NE(printer_font_file(false, false).path.find("LiberationSans-Regular"), std::string::npos);
    EXPECT_NE(printer_font_file(true, false).path.find("LiberationSans-Bold"), std::string::npos);
    ASSERT_TRUE(PageRaster::available());
    PageRaster r;
    // T o t a l: 611 + 556 + 278 + 556 + 222 thousandths of the em, at 1000 pixels.
    EXPECT_NEAR(r.measure("Total", 1000, false, false), 2223, 5);
    EXPECT_GT(r.measure("Total", 1000, true, false), r.measure("Total", 1000, false, false));
    EXPECT_EQ(r.measure("", 20, false, false), 0);
    // The rupee sign, which Liberation Sans lacks, is measured in a face that has it.
    if (!find_font_with_char(0x20B9, false, false).path.empty()) {
        EXPECT_GT(r.measure("\xE2\x82\xB9", 20, false, false), 0);
    }
    EXPECT_EQ(r.characters_without_face(), 0);  // measuring counts nothing
}

TEST(PageRaster, DrawsFillsLinesAndPictures) {
    PageRaster r;
    ASSERT_TRUE(r.start(40, 20));
    auto at = [&](int x, int y) { return r.pixels() + (static_cast<size_t>(y) * 40 + x) * 3; };
    EXPECT_EQ(at(0, 0)[0], 255);
    r.fill(-50, 0, -10, 5, 0);   // wholly off the page
    r.fill(30, 15, 20, 10, 0);   // inside out: nothing
    EXPECT_EQ(at(25, 12)[0], 255);
    r.fill(-5, -5, 10, 5, 128);  // cut at the page's edges
    EXPECT_EQ(at(9, 4)[1], 128);
    EXPECT_EQ(at(10, 4)[1], 255);
    r.line(0, 10, 40, 10, 1);
    EXPECT_EQ(at(39, 10)[0], 0);
    EXPECT_EQ(at(5, 11)[0], 255);
    // A half-transparent blue picture over white: half blue.
    DecodedPicture pic;
    pic.width = pic.height = 1;
    pic.rgba = {0, 0, 255, 128};
    r.picture(DeviceRect{20, 0, 30, 5}, pic);
    EXPECT_NEAR(at(25, 2)[0], 127, 1);
    EXPECT_EQ(at(25, 2)[2], 255);
    // A slanting line from far away is drawn where it crosses the page, at once.
    r.line(-100000000, -100000000, 100000000, 100000000, 1);
    EXPECT_EQ(at(15, 15)[0], 0);
    EXPECT_FALSE(r.finish(88).empty());
    EXPECT_FALSE(r.is_open());
    EXPECT_FALSE(r.start(0, 10));
    EXPECT_TRUE(r.finish(88).empty());
}

}  // namespace

}  // namespace picture_decode_test
