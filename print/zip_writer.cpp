/*
 * Packs named entries into a stored ZIP archive in memory. Each entry's local header, name and
 * content go straight into the output, while its central directory record, which also carries the
 * offset where that local header began, builds up in a separate string. Once every entry is
 * written, the directory and the end record are appended. Size checks run before anything is
 * written for an entry, so a field that would overflow its 16 or 32 bits throws instead of being
 * silently truncated.
 */
#include "print/zip_writer.h"

#include <array>
#include <stdexcept>

namespace {

const std::array<uint32_t, 256>& crc_table() {
    // The table is a function-local static, so it is built once, on the first call, and that
    // initialisation is thread-safe under C++11.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // Bit by bit over the reflected polynomial; each table slot holds the CRC of one byte
            // value.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Writes little-endian and takes uint64_t so callers can pass size_t values without casts; the
// masks keep only the low bytes.
void put16(std::string& out, uint64_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, uint64_t v) {
    put16(out, v & 0xFFFF);
    put16(out, (v >> 16) & 0xFFFF);
}

[[noreturn]] void too_large() {
    throw std::length_error("The file is too large to pack as a ZIP archive");
}

constexpr uint16_t kVersion = 20;
// DOS date fields: (year-1980)<<9 | month<<5 | day = 0<<9 | 1<<5 | 1 = 0x21, which is 1980-01-01.
constexpr uint16_t kDate1980 = 0x0021;

}  // namespace

uint32_t zip_crc32(std::string_view bytes) {
    const auto& table = crc_table();
    // Starts from all ones and inverts at the end, so an empty input gives 0.
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string zip_store(const std::vector<ZipEntry>& entries) {
    if (entries.size() > 0xFFFF) too_large();
    std::string out;
    std::string dir;
    for (const auto& [name, content] : entries) {
        if (name.size() > 0xFFFF) too_large();
        // 0xFFFFFFFF itself marks a 64-bit field, so it is refused as well.
        if (content.size() >= 0xFFFFFFFFull) too_large();
        // Taken before the local header is written, because the central record must point at that
        // header.
        const uint64_t offset = out.size();
        if (offset >= 0xFFFFFFFFull) too_large();
        const uint32_t crc = zip_crc32(content);

        put32(out, 0x04034B50);
        put16(out, kVersion);
        put16(out, 0);  // flags
        put16(out, 0);  // stored
        put16(out, 0);  // time
        put16(out, kDate1980);
        put32(out, crc);
        // Compressed and uncompressed sizes are equal because nothing is compressed.
        put32(out, content.size());
        put32(out, content.size());
        put16(out, name.size());
        put16(out, 0);
        out += name;
        out += content;

        put32(dir, 0x02014B50);
        put16(dir, kVersion);
        put16(dir, kVersion);
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, kDate1980);
        put32(dir, crc);
        put32(dir, content.size());
        put32(dir, content.size());
        put16(dir, name.size());
        put16(dir, 0);  // extra
        put16(dir, 0);  // comment
        put16(dir, 0);  // disk
        put16(dir, 0);  // internal attributes
        put32(dir, 0);  // external attributes
        put32(dir, offset);
        dir += name;
    }
    // The directory starts right after the last entry's content.
    const uint64_t dir_offset = out.size();
    if (dir_offset >= 0xFFFFFFFFull || dir.size() >= 0xFFFFFFFFull) too_large();
    out += dir;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    // Entries on this disk and in total are the same, since the archive is a single disk.
    put16(out, entries.size());
    put16(out, entries.size());
    put32(out, dir.size());
    put32(out, dir_offset);
    put16(out, 0);
    return out;
}
