#pragma once
// Bytes as Base64 text (the standard alphabet, "=" padding, no line breaks).
#include <string>
#include <string_view>

std::string base64_encode(std::string_view bytes);
