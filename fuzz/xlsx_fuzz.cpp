// Feeds arbitrary bytes to the workbook reader. Input starting "PK" is read as a whole file,
// ZIP reader included; anything else is cut at each byte 0x01 into the XML parts of a
// workbook of stored entries (sheet, shared strings, styles, workbook, relationships), so
// that the scans of the XML see every byte. Only the readers' own messages may come out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/xlsx_reader.h"

namespace {

// Little-endian, low byte first, and only the low 16 bits are kept: 0x1234 gives the bytes 34 12.
std::string le16(size_t v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff)}; }
// Low half first, so 0x00012345 gives 45 23 01 00, the byte order ZIP headers use.
std::string le32(size_t v) { return le16(v & 0xffff) + le16(v >> 16 & 0xffff); }

// Builds a ZIP whose entries are all stored (method 0). Each local header has fourteen zero bytes
// up to the sizes, CRC included, and equal compressed and uncompressed sizes. The central
// directory repeats each entry with its local offset, and the end record gives the entry count,
// the directory size and the directory start.
std::string stored_zip(const std::vector<std::pair<std::string, std::string_view>>& parts) {
    std::string out, central;
    for (const auto& [name, data] : parts) {
        // The offset of this entry's local header, which its central directory record must point
        // back to.
        size_t local = out.size();
        out += std::string("PK\x03\x04", 4) + std::string(14, '\0') + le32(data.size()) + le32(data.size()) +
               le16(name.size()) + le16(0) + name;
        out += data;
        central += std::string("PK\x01\x02", 4) + std::string(16, '\0') + le32(data.size()) + le32(data.size()) +
                   le16(name.size()) + std::string(12, '\0') + le32(local) + name;
    }
    // The central directory starts right after the last entry's data; the end record stores this
    // offset.
    size_t cd = out.size();
    out += central + std::string("PK\x05\x06", 4) + std::string(4, '\0') + le16(parts.size()) + le16(parts.size()) +
           le32(central.size()) + le32(cd) + le16(0);
    return out;
}

// Splits the input at each 0x01 and lays the pieces over the part names in order. For example,
// "A\x01B" makes "A" the sheet and "B" the shared strings. Empty input still gives one empty
// sheet, and pieces past the fifth are dropped.
std::string workbook_from_parts(std::string_view input) {
    std::vector<std::string_view> pieces;
    size_t at = 0;
    for (;;) {
        size_t cut = input.find('\x01', at);
        pieces.push_back(input.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at));
        if (cut == std::string_view::npos) break;
        at = cut + 1;
    }
    static const char* const names[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml",
                                        "xl/workbook.xml", "xl/_rels/workbook.xml.rels"};
    std::vector<std::pair<std::string, std::string_view>> parts;
    for (size_t i = 0; i < pieces.size() && i < 5; ++i) parts.push_back({names[i], pieces[i]});
    // With fewer than four pieces, a workbook naming one sheet is added. With fewer than five, a
    // relationship pointing "r1" at the sheet is added, so the sheet can still be found.
    if (pieces.size() < 4) parts.push_back({names[3], R"(<sheets><sheet name="S" r:id="r1"/></sheets>)"});
    if (pieces.size() < 5) parts.push_back({names[4], R"(<Relationship Id="r1" Target="worksheets/sheet1.xml"/>)"});
    return stored_zip(parts);
}

// Any message outside this list aborts, so the fuzzer reports it as a crash.
void check(const std::runtime_error& e) {
    std::string_view m = e.what();
    if (m.starts_with("damaged file") || m.starts_with("Not an Excel") || m == "damaged Excel file" ||
        m == "The sheet could not be read" || m.starts_with("The workbook has no sheet ") ||
        m.starts_with("The workbook is too large to import") ||
        (m.starts_with("Cell ") && m.ends_with(" is longer than a spreadsheet cell can be (32,767 characters) - the workbook cannot be read")) ||
        m == "A text of the workbook is longer than a spreadsheet cell can be (32,767 characters) - the workbook cannot be read" ||
        m == "The sheet has more than 100,000 rows - split it into workbooks of fewer rows")
        return;
    std::fprintf(stderr, "xlsx: unexpected failure: %s\n", e.what());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string built;
    std::string_view file = input;
    // Input that already looks like a ZIP goes to the reader untouched, and the ZIP reader is
    // fuzzed too.
    if (!input.starts_with("PK")) {
        built = workbook_from_parts(input);
        // The view points into `built`, which is declared outside the branch so it outlives both
        // reads.
        file = built;
    }
    try {
        const XlsxSheetData sheet = xlsx_read_sheet(file, 0);
        // every formula cell listed lies inside the rows read
        for (const XlsxCellRef& c : sheet.uncalculated)
            if (c.row < 0 || static_cast<size_t>(c.row) >= sheet.rows.size() || c.column < 0) std::abort();
    } catch (const std::runtime_error& e) {
        // Each read has its own try, so a failure in the sheet read does not skip the sheet-name
        // read.
        check(e);
    }
    try {
        xlsx_sheet_names(file);
    } catch (const std::runtime_error& e) {
        check(e);
    }
    return 0;
}
