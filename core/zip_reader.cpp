#include "core/zip_reader.h"

#include <cstdint>
#include <stdexcept>

#include "core/inflate.h"

namespace {

// Little-endian fields; callers have checked that the bytes lie inside the file.
uint32_t u16(std::string_view f, uint64_t at) {
    return uint32_t{static_cast<unsigned char>(f[at])} | uint32_t{static_cast<unsigned char>(f[at + 1])} << 8;
}
uint32_t u32(std::string_view f, uint64_t at) { return u16(f, at) | u16(f, at + 2) << 16; }

[[noreturn]] void entry_too_large() {
    throw std::runtime_error("The workbook is too large to import (a part unpacks to over 128 MB)");
}

// True when n bytes from `at` lie inside the file.
bool fits(std::string_view f, uint64_t at, uint64_t n) { return at <= f.size() && f.size() - at >= n; }

}  // namespace

ZipContents zip_read(std::string_view file) {
    if (file.size() < 22) throw std::runtime_error("Not an Excel (.xlsx) file");
    // The end record sits at the end, after a comment of at most 65,535 bytes.
    size_t lowest = file.size() > 65557 ? file.size() - 65557 : 0;
    size_t eocd = file.size() - 22;
    while (file.compare(eocd, 4, "PK\x05\x06") != 0) {
        if (eocd == lowest) throw std::runtime_error("Not an Excel (.xlsx) file (save it as Excel Workbook)");
        --eocd;
    }
    uint32_t count = u16(file, eocd + 10);
    uint64_t at = u32(file, eocd + 16);

    ZipContents entries;
    size_t total = 0;  // bytes held in `entries`, held to the inflater's limit
    for (uint32_t i = 0; i < count; ++i) {
        if (!fits(file, at, 46) || file.compare(at, 4, "PK\x01\x02") != 0)
            throw std::runtime_error("damaged Excel file");
        uint32_t method = u16(file, at + 10);
        uint32_t packed_size = u32(file, at + 20);
        uint32_t size = u32(file, at + 24);
        uint32_t name_len = u16(file, at + 28);
        uint32_t extra_len = u16(file, at + 30);
        uint32_t comment_len = u16(file, at + 32);
        uint64_t local = u32(file, at + 42);
        std::string name(file.substr(at + 46, name_len));
        at += 46 + uint64_t{name_len} + extra_len + comment_len;

        if (!fits(file, local, 30)) continue;
        uint64_t start = local + 30 + u16(file, local + 26) + u16(file, local + 28);
        if (!fits(file, start, packed_size)) continue;
        std::string_view data = file.substr(start, packed_size);

        // a later entry of the same name replaces the earlier one
        auto old = entries.find(name);
        size_t held = total - (old != entries.end() ? old->second.size() : 0);
        size_t room = kInflateMaxOutput - held;
        std::string contents;
        if (method == 0) {
            if (data.size() > kZipMaxEntryBytes) entry_too_large();
            if (data.size() > room) throw std::runtime_error("damaged file (too large)");
            contents.assign(data);
        } else if (method == 8) {
            // The declared size bounds the output: a bomb is refused before it is unpacked,
            // and one that lies about its size is stopped where it lies.
            if (size > kZipMaxEntryBytes) entry_too_large();
            if (size > room) throw std::runtime_error("damaged file (too large)");
            contents = inflate_raw_limited(data, size, false);
        } else {
            continue;
        }
        total = held + contents.size();
        entries[name] = std::move(contents);
    }
    return entries;
}
