/*
 * Tests zip_read, which turns an archive held in memory into a map from entry name to unpacked
 * contents, using checked-in archives and archives patched or built byte by byte. The helpers walk
 * the same structures the reader must. end_record finds the last end-of-directory signature,
 * central_entry follows the central directory from the offset stored there, and data_start adds a
 * local header's name and extra lengths to reach an entry's data. ZipBuilder writes local headers
 * with every field but the name length zeroed, so each method and size the reader sees comes from
 * the central records, which tests may edit before finish. expect_failure pins the exact message
 * of each refusal.
 */
#include "core/zip_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/inflate.h"

namespace zip_reader_test {

namespace {

// Throws when the file cannot be opened, so a missing fixture fails the test instead of handing
// zip_read an empty string.
std::string read_data(const std::string& name) {
    std::ifstream f(std::string(BEXLA_TEST_DATA) + "/zip/" + name, std::ios::binary);
    if (!f) throw std::runtime_error("missing test data " + name);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Little-endian reads at a byte offset, with no bounds check. The unsigned char casts keep bytes
// of 0x80 and above from sign-extending into the higher bits.
uint32_t get16(const std::string& s, size_t at) {
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
uint32_t get32(const std::string& s, size_t at) { return get16(s, at) | get16(s, at + 2) << 16; }
void put16(std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v & 0xff);
    s[at + 1] = static_cast<char>(v >> 8 & 0xff);
}
void put32(std::string& s, size_t at, uint32_t v) {
    put16(s, at, v & 0xffff);
    put16(s, at + 2, v >> 16);
}
std::string le16(uint32_t v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff)}; }
std::string le32(uint32_t v) { return le16(v & 0xffff) + le16(v >> 16); }

// Searches from the back, so the last end-record signature wins over any earlier match inside
// entry data.
size_t end_record(const std::string& zip) { return zip.rfind(std::string("PK\x05\x06", 4)); }

// Offset of the central directory entry of `name`.
size_t central_entry(const std::string& zip, const std::string& name) {
    // Offset 16 of the end record holds the directory start. Each central record is 46 fixed bytes
    // followed by name, extra and comment, whose lengths sit at 28, 30 and 32. The loop has no end
    // test, so the name must be present.
    size_t at = get32(zip, end_record(zip) + 16);
    for (;;) {
        uint32_t n = get16(zip, at + 28);
        if (zip.compare(at + 46, n, name) == 0) return at;
        at += 46 + n + get16(zip, at + 30) + get16(zip, at + 32);
    }
}

size_t data_start(const std::string& zip, const std::string& name) {
    // Offset 42 of the central record is the local header's offset. The local header is 30 fixed
    // bytes, with the name length at 26 and the extra length at 28. For kept.txt with no extra,
    // the data starts at 30 + 8 = 38.
    size_t local = get32(zip, central_entry(zip, name) + 42);
    return local + 30 + get16(zip, local + 26) + get16(zip, local + 28);
}

// Writes archives by hand, for the shapes no archiver writes.
struct ZipBuilder {
    // Fields as written to the central record: packed is the stored byte count, size the declared
    // unpacked size, and local the local header's offset.
    struct Entry {
        std::string name;
        uint32_t method, packed, size, local;
    };
    std::string bytes;
    std::vector<Entry> central;

    // Appends a local header in which 22 zero bytes cover version through sizes, followed by the
    // name and the data as given, and records a central entry. size defaults to the data's length.
    // The local offset is returned so further central records can point at the same data.
    uint32_t add(const std::string& name, const std::string& data, uint32_t method = 0, uint32_t size = UINT32_MAX) {
        if (size == UINT32_MAX) size = static_cast<uint32_t>(data.size());
        uint32_t local = static_cast<uint32_t>(bytes.size());
        bytes += std::string("PK\x03\x04", 4) + std::string(22, '\0') + le16(static_cast<uint32_t>(name.size())) +
                 le16(0) + name + data;
        central.push_back({name, method, static_cast<uint32_t>(data.size()), size, local});
        return local;
    }
    std::string finish() const {
        std::string out = bytes;
        uint32_t cd = static_cast<uint32_t>(out.size());
        for (const Entry& e : central) {
            // Central record layout: 6 zero bytes for versions and flags, the method at 10, 8 zero
            // bytes for time, date and CRC, then packed at 20, size at 24 and name length at 28.
            // Zero extra and comment lengths follow, then 8 zero bytes for disk and attributes,
            // and the local offset at 42.
            out += std::string("PK\x01\x02", 4) + std::string(6, '\0') + le16(e.method) + std::string(8, '\0') +
                   le32(e.packed) + le32(e.size) + le16(static_cast<uint32_t>(e.name.size())) + le16(0) + le16(0) +
                   std::string(8, '\0') + le32(e.local) + e.name;
        }
        uint32_t cd_size = static_cast<uint32_t>(out.size()) - cd;
        uint32_t n = static_cast<uint32_t>(central.size());
        // The 22-byte end record holds zero disk numbers, the entry count twice, the directory
        // size and offset, and no comment. With no entries this is the whole archive.
        out += std::string("PK\x05\x06", 4) + le16(0) + le16(0) + le16(n) + le16(n) + le32(cd_size) + le32(cd) + le16(0);
        return out;
    }
};

// A missing throw or a different message fails the test. An exception not derived from
// runtime_error escapes and fails it too.
void expect_failure(const std::string& file, const std::string& message) {
    try {
        zip_read(file);
        FAIL() << "expected " << message;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), message);
    }
}

TEST(ZipRead, ReadsStoredAndDeflatedEntriesAndLeavesOutOtherMethods) {
    ZipContents z = zip_read(read_data("mixed.zip"));
    EXPECT_EQ(z.size(), 3u);
    EXPECT_EQ(z["a.txt"], "hello stored");
    EXPECT_EQ(z["dir/b.xml"], read_data("body.xml"));
    EXPECT_EQ(z.count("empty.txt"), 1u);
    EXPECT_EQ(z["empty.txt"], "");
    EXPECT_EQ(z.count("c.bin"), 0u);  // bzip2
}

TEST(ZipRead, LaterEntryOfTheSameNameReplacesTheEarlier) {
    ZipContents z = zip_read(read_data("duplicate.zip"));
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z["x.txt"], "second");
}

TEST(ZipRead, FindsTheEndRecordBehindTheLongestComment) {
    std::string zip = read_data("mixed.zip");
    // Offset 20 of the end record is the comment length. At its 16-bit maximum, the record sits 22
    // + 65535 bytes from the end of the file.
    put16(zip, end_record(zip) + 20, 65535);
    std::string commented = zip + std::string(65535, 'c');
    EXPECT_EQ(zip_read(commented).size(), 3u);
    // one byte more and the record lies beyond the search
    expect_failure(zip + std::string(65536, 'c'), "Not an Excel (.xlsx) file (save it as Excel Workbook)");
}

TEST(ZipRead, RefusesWhatIsNotAnArchive) {
    std::string empty_archive = ZipBuilder().finish();
    EXPECT_EQ(empty_archive.size(), 22u);
    EXPECT_TRUE(zip_read(empty_archive).empty());
    struct Case {
        std::string file;
        const char* message;
    };
    // The two inputs shorter than the 22-byte end record get the short message. Inputs of 22 bytes
    // or more without the signature, such as zeros or CSV text, get the one asking for an Excel
    // Workbook.
    std::vector<Case> cases = {
        {"", "Not an Excel (.xlsx) file"},
        {empty_archive.substr(1), "Not an Excel (.xlsx) file"},
        {std::string(22, '\0'), "Not an Excel (.xlsx) file (save it as Excel Workbook)"},
        {"Name,Rate,Unit\nSugar,42.50,Kg\nTea,310,Kg\nSalt,20,Pkt\n",
         "Not an Excel (.xlsx) file (save it as Excel Workbook)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.size());
        expect_failure(c.file, c.message);
    }
}

TEST(ZipRead, DamagedArchivesFail) {
    const std::string zip = read_data("mixed.zip");
    const size_t eocd = end_record(zip);
    struct Case {
        const char* what;
        std::string file;
        const char* message;
    };
    std::vector<Case> cases;
    std::string more = zip;
    // Offset 10 holds the total entry count; raising it by one claims a record the directory does
    // not contain.
    put16(more, eocd + 10, get16(zip, eocd + 10) + 1);
    cases.push_back({"one entry more than the directory holds", more, "damaged Excel file"});
    std::string far = zip;
    // Offset 16 is the directory start; this value lies past the end of the file.
    put32(far, eocd + 16, 0xfffffff0u);
    cases.push_back({"directory beyond the file", far, "damaged Excel file"});
    std::string at_local = zip;
    // Offset 0 is the first local header, whose signature is not a central record's.
    put32(at_local, eocd + 16, 0);
    cases.push_back({"directory offset at a local header", at_local, "damaged Excel file"});
    std::string bad_block = zip;
    bad_block[data_start(zip, "dir/b.xml")] = 0x07;  // final block of type 3
    cases.push_back({"damaged deflate data", bad_block, "damaged file (bad block)"});
    std::string short_size = zip;
    // Offset 24 of the central record is the declared unpacked size; here it is set below what the
    // data inflates to.
    put32(short_size, central_entry(zip, "dir/b.xml") + 24, 5939);
    cases.push_back({"output beyond the declared size", short_size, "damaged file (too large)"});
    std::string huge_size = zip;
    // The largest 32-bit size is refused with the import-limit message, not as damage.
    put32(huge_size, central_entry(zip, "dir/b.xml") + 24, 0xffffffffu);
    cases.push_back({"declared size beyond any sane limit", huge_size,
                     "The workbook is too large to import (a part unpacks to over 128 MB)"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_failure(c.file, c.message);
    }
}

TEST(ZipRead, EntriesWhoseDataLiesOutsideTheFileAreLeftOut) {
    ZipBuilder b;
    b.add("kept.txt", "kept");
    b.add("gone.txt", "gone");
    b.add("cut.txt", "cut");
    b.central[1].local = 0xfffffff0u;    // local header beyond the file
    b.central[2].packed = 1u << 20;      // data running past the end
    std::string zip = b.finish();
    // Both broken entries are dropped without an exception, leaving only the intact one.
    ZipContents z = zip_read(zip);
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z["kept.txt"], "kept");
    // the local header's name and extra lengths place the data
    std::string shifted = zip;
    put16(shifted, 28, 2);  // two bytes of extra: data starts 2 later
    // kept.txt's data first sat at 30 + 8 = 38. Read from 40, its 4 packed bytes are the last two
    // of "kept" and the first two of the next local signature.
    EXPECT_EQ(zip_read(shifted)["kept.txt"], "ptPK");
}

TEST(ZipRead, CutAndScrambledArchivesNeverReadOutsideTheFile) {
    const std::string zip = read_data("mixed.zip");
    const std::set<std::string> known = {"Not an Excel (.xlsx) file",
                                         "Not an Excel (.xlsx) file (save it as Excel Workbook)",
                                         "damaged Excel file",
                                         "The workbook is too large to import (a part unpacks to over 128 MB)"};
    auto check = [&](const std::string& file) {
        // a heap block of exactly the file's size, so ASan sees any read past its end
        std::vector<char> exact(file.begin(), file.end());
        exact.shrink_to_fit();
        try {
            zip_read(std::string_view(exact.data(), exact.size()));
        } catch (const std::runtime_error& e) {
            std::string m = e.what();
            // Every refusal must carry one of the reader's own messages; a crash or an ASan report
            // fails the run instead.
            EXPECT_TRUE(known.count(m) || m.rfind("damaged file", 0) == 0) << m;
        }
    };
    // Every prefix from empty to whole is checked, then every byte set in turn to three values.
    for (size_t cut = 0; cut <= zip.size(); ++cut) check(zip.substr(0, cut));
    for (size_t at = 0; at < zip.size(); ++at) {
        for (unsigned char v : {0x00, 0x7f, 0xff}) {
            std::string bad = zip;
            bad[at] = static_cast<char>(v);
            check(bad);
        }
    }
}

TEST(ZipRead, EntriesTogetherAreHeldToTheLimit) {
    // 257 names over one stored MiB: 257 MiB if each were copied out
    ZipBuilder b;
    uint32_t local = b.add("0", std::string(1u << 20, 'x'));
    // The extra names get central records only, all pointing at the one local header, so the file
    // stays near 1 MiB while the names together claim 257 MiB.
    for (int i = 1; i <= 256; ++i) b.central.push_back({std::to_string(i), 0, 1u << 20, 1u << 20, local});
    // The sum over entries is what is refused. With 256 names it passes, so the total limit is at
    // least 256 MiB and below 257 MiB.
    expect_failure(b.finish(), "damaged file (too large)");
    // one name fewer fits
    b.central.pop_back();
    EXPECT_EQ(zip_read(b.finish()).size(), 256u);
}

TEST(ZipRead, ADeclaredSizeLargerThanTheDataKeepsNoRoomForIt) {
    // A deflated entry that holds one byte but claims 100 MiB, named by many central records:
    // the room asked for on each one's behalf may not stay with the entries read.
    std::string one_byte = std::string("\x01\x01\x00\xfe\xff", 5) + "x";
    one_byte.resize(256 * 1024, '\0');  // padding after the final block: the data could expand that far
    ZipBuilder b;
    uint32_t local = b.add("0", one_byte, 8, 100u << 20);
    for (int i = 1; i < 4; ++i) b.central.push_back({std::to_string(i), 8, 256 * 1024, 100u << 20, local});
    ZipContents z = zip_read(b.finish());
    ASSERT_EQ(z.size(), 4u);
    for (const auto& [name, contents] : z) {
        SCOPED_TRACE(name);
        EXPECT_EQ(contents, "x");
        // Only a string shrunk back near its one byte passes; keeping a reserve sized from the 100
        // MiB claim would not.
        EXPECT_LT(contents.capacity(), size_t{1} << 20);
    }
}

}  // namespace

TEST(ZipRead, AnEntryPastThePartLimitIsRefusedBeforeItIsUnpacked) {
    // A stored block of "x" that claims to unpack to 200 MiB, as a zip bomb of a few hundred
    // kilobytes does: nothing of it is unpacked. The limit itself is still read.
    const std::string x = std::string("\x01\x01\x00\xfe\xff", 5) + "x";
    ZipBuilder bomb;
    // Method 8 is deflate; the declared 200 MiB, not the 6 bytes of data, triggers the refusal.
    bomb.add("xl/worksheets/sheet1.xml", x, 8, 200u << 20);
    expect_failure(bomb.finish(), "The workbook is too large to import (a part unpacks to over 128 MB)");
    ZipBuilder edge;
    // A declared size equal to kZipMaxEntryBytes still unpacks, so the per-entry limit is
    // inclusive.
    edge.add("a", x, 8, static_cast<uint32_t>(kZipMaxEntryBytes));
    EXPECT_EQ(zip_read(edge.finish())["a"], "x");
}

}  // namespace zip_reader_test
