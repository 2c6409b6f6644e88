#pragma once
// Packs named parts into a ZIP file held in memory, every entry stored uncompressed (the
// container of the .xlsx workbooks the program writes).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// (name, content) of one entry; names are written as given (UTF-8, forward slashes).
using ZipEntry = std::pair<std::string, std::string>;

// The standard reflected CRC-32 of ZIP (0 for no bytes).
uint32_t zip_crc32(std::string_view bytes);

// The whole archive: local headers with names and contents in the given order, then the
// central directory and the end record. Every entry is dated 1980-01-01 00:00:00 so the same
// parts always give the same bytes. Throws std::length_error ("The file is too large to pack
// as a ZIP archive") for what needs the 64-bit extension (a name over 65,535 bytes, a content
// or offset of 4 GiB or more, more than 65,535 entries) rather than writing a damaged archive.
std::string zip_store(const std::vector<ZipEntry>& entries);
