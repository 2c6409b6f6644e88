#pragma once
// Raw DEFLATE decoding (RFC 1951): the packed HSN/SAC list, the deflated parts of workbooks
// and the Flate streams of PDF files all come through here. No zlib or gzip header is read;
// bytes after the final block (a checksum trailer) are ignored.
#include <cstddef>
#include <string>
#include <string_view>

// No stream may expand past this, whatever its header claims: a few bytes of hostile input
// could otherwise ask for gigabytes.
inline constexpr size_t kInflateMaxOutput = size_t{256} << 20;

// Decodes `input`. `expected_size` is the output size the caller was told (0: unknown); it
// sizes the first allocation, trusted only as far as the input could really expand, and the
// output may not grow past it. Damaged input throws std::runtime_error with a
// "damaged file (...)" text; with `lenient` the bytes decoded before the damage are returned
// instead.
std::string inflate_raw(std::string_view input, size_t expected_size, bool lenient);

// As inflate_raw, for a caller that knows exactly how many bytes it accepts: output past
// `limit` (itself held to kInflateMaxOutput) is damage, and 0 accepts only an empty stream.
std::string inflate_raw_limited(std::string_view input, size_t limit, bool lenient);
