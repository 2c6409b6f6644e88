#pragma once
// Raw bytes as lowercase hexadecimal text (salts, digests, bytes that must travel as text).
#include <string>
#include <string_view>

std::string to_hex(std::string_view bytes);
