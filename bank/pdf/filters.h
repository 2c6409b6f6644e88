#pragma once
// The filters of text-bearing PDF streams: Flate, LZW, ASCII85, ASCIIHex and the Crypt
// pass-through, with the PNG row predictors. Damaged compressed data yields what decoded
// before the damage; an unsupported filter yields empty bytes.
#include <cstddef>
#include <string>
#include <vector>

#include "bank/pdf/document.h"

namespace pdf {

// No filter's output may grow past this: a few kilobytes of hostile input could otherwise
// expand to gigabytes. A stream that would is cut here, like a damaged one.
inline constexpr size_t kMaxDecodedStream = size_t{32} << 20;
// More filters than this in one stream is damage: the stream decodes to nothing.
inline constexpr size_t kMaxFilters = 8;
// The most LZW table entries a 12-bit code can name.
inline constexpr size_t kLzwTableLimit = 4096;
// The longest predictor row accepted; a longer `Columns` is damage.
inline constexpr int64_t kMaxPredictorRow = int64_t{1} << 24;

// The plain bytes of `stream`. Each filter's output is charged to the document's decode
// budget; a stream decoded after the budget is spent comes out empty.
std::string decode_stream(Doc& doc, Obj& stream);
// Undoes the PNG predictors named by `params` (unchanged for none or a TIFF predictor).
// A negative or oversized row length throws std::length_error.
std::string apply_predictor(const std::string& bytes, Obj* params);
std::string lzw_decode(const std::string& bytes, bool early_change);
std::string ascii85_decode(const std::string& bytes);
// Run-length data: a length byte 0-127 copies that many plus one bytes, 129-255 repeats the
// next byte 257 minus it times, 128 ends the data. Output stops at kMaxDecodedStream.
std::string run_length_decode(const std::string& bytes);
// The first 258 entries of the LZW code table: the 256 bytes, then the clear and end codes.
void lzw_reset(std::vector<std::string>& table);

}  // namespace pdf
