#pragma once
// Pictures from outside (logo files, the portal's captcha): PNG or JPEG bytes decoded to RGBA
// within fixed limits, so a hostile or huge file is refused with a message instead of taking
// the process down or all its memory.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"

struct DecodedPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width x height pixels, rows from the top, r g b a (not premultiplied)
};

// Limits of a picture that is accepted.
inline constexpr size_t kPictureMaxBytes = 16u << 20;
inline constexpr int kPictureMaxSide = 10000;
inline constexpr int64_t kPictureMaxPixels = 40'000'000;

// Decodes the picture; throws std::runtime_error with the user-facing reason when the bytes
// are not a readable PNG or JPEG or exceed the limits.
DecodedPicture decode_picture(std::string_view bytes);

// Where a picture of iw x ih pixels stands when fitted into a box: proportions kept, the box
// filled in one direction, at the box's left edge and centred vertically.
DeviceRect fit_picture(int x, int y, int w, int h, int iw, int ih);

class Canvas;

// Draws the picture's bytes fitted into the box (fit_picture) on a canvas; false, with nothing
// drawn, when the bytes are refused (the screens that show outside pictures say so).
bool draw_image(Canvas& canvas, int x, int y, int w, int h, std::string_view bytes);
