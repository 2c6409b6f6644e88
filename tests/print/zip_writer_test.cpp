/*
 * Checks that zip_store writes an uncompressed ZIP archive with the standard layout: per entry a
 * 30-byte local header, then the name and the content; then the central directory; then a 22-byte
 * end record. Fields are read at fixed offsets with the little-endian readers u32 and u16. The
 * output is also read back through zip_read and tested with the unzip and Python zipfile tools.
 * The tests also check the 16-bit limits that would otherwise need Zip64.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/zip_reader.h"
#include "print/zip_writer.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

namespace zip_writer_test {

namespace {

// Each byte goes through uint8_t before widening, so a char above 0x7F is not sign-extended; the
// caller keeps at + 3 inside the string.
uint32_t u32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}
uint32_t u16(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8;
}

// An archive with no entries is only the end record: 22 bytes, with zero entry counts, directory
// size, directory offset and comment length.
TEST(ZipStore, EmptyListIsTheBareEndRecord) {
    const std::string zip = zip_store({});
    ASSERT_EQ(zip.size(), 22u);
    EXPECT_EQ(u32(zip, 0), 0x06054B50u);
    EXPECT_EQ(u16(zip, 8), 0u);
    EXPECT_EQ(u16(zip, 10), 0u);
    EXPECT_EQ(u32(zip, 12), 0u);
    EXPECT_EQ(u32(zip, 16), 0u);
    EXPECT_EQ(u16(zip, 20), 0u);
}

TEST(ZipStore, OneEntryLayoutCrcAndOffsets) {
    const std::string zip = zip_store({{"a", "abc"}});
    // 103 = local part 30 + 1 + 3 = 34, central entry 46 + 1 = 47, end record 22.
    ASSERT_EQ(zip.size(), 103u);
    EXPECT_EQ(u32(zip, 0), 0x04034B50u);
    EXPECT_EQ(u16(zip, 4), 20u);
    EXPECT_EQ(u16(zip, 8), 0u);         // stored
    EXPECT_EQ(u16(zip, 10), 0u);        // 00:00:00
    // DOS date (year - 1980) << 9 | month << 5 | day, so 1 January 1980 gives 0 | 0x20 | 1 = 0x21.
    EXPECT_EQ(u16(zip, 12), 0x0021u);   // 1980-01-01
    // The standard CRC-32 of "abc"; the compressed and uncompressed sizes that follow are both 3
    // because nothing is compressed.
    EXPECT_EQ(u32(zip, 14), 0x352441C2u);
    EXPECT_EQ(u32(zip, 18), 3u);
    EXPECT_EQ(u32(zip, 22), 3u);
    EXPECT_EQ(u16(zip, 26), 1u);
    EXPECT_EQ(zip.substr(30, 4), "aabc");
    // Central directory at 34, 47 bytes long.
    EXPECT_EQ(u32(zip, 34), 0x02014B50u);
    EXPECT_EQ(u16(zip, 34 + 14), 0x0021u);
    EXPECT_EQ(u32(zip, 34 + 16), 0x352441C2u);
    // The local header offset of the first entry is 0.
    EXPECT_EQ(u32(zip, 34 + 42), 0u);
    EXPECT_EQ(zip[34 + 46], 'a');
    // The end record starts at 81 = 34 + 47; it holds the entry count, the directory size and the
    // directory's offset.
    EXPECT_EQ(u32(zip, 81), 0x06054B50u);
    EXPECT_EQ(u16(zip, 81 + 10), 1u);
    EXPECT_EQ(u32(zip, 81 + 12), 47u);
    EXPECT_EQ(u32(zip, 81 + 16), 34u);
}

TEST(ZipStore, EmptyContentHasSizeAndCrcZero) {
    const std::string zip = zip_store({{"e", ""}});
    EXPECT_EQ(u32(zip, 14), 0u);
    EXPECT_EQ(u32(zip, 18), 0u);
    EXPECT_EQ(u32(zip, 22), 0u);
    EXPECT_EQ(zip_crc32(""), 0u);
}

// 70000 bytes is above 16 bits, and the embedded NUL checks that content is not cut short at a
// zero byte.
TEST(ZipStore, KeepsOrderAndPassesOutsideReaders) {
    const std::vector<ZipEntry> entries = {
        {"z.txt", "last name first"},
        {"xl/worksheets/sheet1.xml", std::string(70000, 'x')},
        {"a/b.txt", std::string("nul\0byte", 8)},
        {"empty", ""},
    };
    const std::string zip = zip_store(entries);
    // Local headers in the caller's order.
    EXPECT_EQ(zip.substr(30, 5), "z.txt");
    const ZipContents back = zip_read(zip);
    ASSERT_EQ(back.size(), entries.size());
    for (const auto& [name, content] : entries) EXPECT_EQ(back.at(name), content) << name;

    TempFolder dir;
    const std::string path = saved(dir, "t.zip", zip);
    const Shell u = run("unzip -t '" + path + "'");
    EXPECT_EQ(u.status, 0) << u.out;
    EXPECT_NE(u.out.find("No errors detected"), std::string::npos) << u.out;
    const Shell py = run("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                         "assert z.testzip() is None; print(','.join(z.namelist()))\" '" + path + "'");
    EXPECT_EQ(py.status, 0) << py.out;
    EXPECT_EQ(py.out, "z.txt,xl/worksheets/sheet1.xml,a/b.txt,empty\n");
}

// Name length and entry count are 16-bit fields, so 65536 of either throws and 65535 is the
// largest accepted.
TEST(ZipStore, RefusesWhatNeedsZip64) {
    EXPECT_THROW(zip_store({{std::string(65536, 'n'), "x"}}), std::length_error);
    std::vector<ZipEntry> many(65536, ZipEntry{"a", ""});
    EXPECT_THROW(zip_store(many), std::length_error);
    EXPECT_NO_THROW(zip_store({{std::string(65535, 'n'), "x"}}));
}

}  // namespace

}  // namespace zip_writer_test
