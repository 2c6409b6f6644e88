#pragma once
// JPEG encoding of page pictures.
#include <cstdint>
#include <string>

// The JPEG file bytes of width x height RGB pixels (3 bytes each, rows from the top, no
// padding) at the quality (1-100); empty when the encoding fails.
std::string encode_jpeg(const uint8_t* rgb, int width, int height, int quality);
