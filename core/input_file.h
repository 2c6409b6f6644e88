#pragma once
// Reading a whole file that the user chose for an import, with a limit on its size: nothing
// past the limit is read at all.
#include <cstdint>
#include <string>

// The bytes of the file. Throws "Cannot open " + path when it is no readable file (a folder
// included), and `too_large` when it holds more than `limit` bytes, before reading any.
std::string read_input_file(const std::string& path, uintmax_t limit, const std::string& too_large);
