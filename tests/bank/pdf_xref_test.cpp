// Cross-reference sections, their chains, and the recovery scan of damaged files; the bounds
// on chains, entry widths and object numbers.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/error_of.h"
#include "tests/support/pdf_file.h"

namespace pdf_xref_test {

namespace {

using pdf::Obj;

const char* kDamaged = "This is not a PDF file, or it is damaged";

std::string big_endian(uint64_t v, int width) {
    std::string s;
    for (int k = width - 1; k >= 0; --k) s += static_cast<char>(v >> (8 * k));
    return s;
}

TEST(PdfXref, ClassicTable) {
    std::string file = pdf_with_pages({"BT (a) Tj ET"});
    pdf::Doc doc(file);
    pdf::open_xref(doc);
    ASSERT_TRUE(doc.trailer);
    EXPECT_EQ(doc.xref.size(), 5u);
    EXPECT_EQ(doc.xref[0].type, 0);  // 0000000000 65535 f
    EXPECT_EQ(doc.xref[1].type, 1);
    EXPECT_EQ(file.compare(static_cast<size_t>(doc.xref[1].offset), 7, "1 0 obj"), 0);
}

TEST(PdfXref, IncrementalUpdateTakesTheNewestSection) {
    std::string file = pdf_with_pages({"BT (old) Tj ET"});
    size_t first_xref = file.find("xref\n");
    // The update replaces the content stream (object 4) and names a trailer with Info.
    size_t obj_at = file.size();
    std::string update = "4 0 obj\n" + pdf_stream("BT (new) Tj ET") + "\nendobj\n";
    size_t xref_at = obj_at + update.size();
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", obj_at);
    update += std::string("xref\n4 1\n") + entry + "trailer\n<</Size 5 /Root 1 0 R /Prev " +
              std::to_string(first_xref) + " /Info 1 0 R>>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
    OpenedPdf pdf = open_pdf(file + update);
    ASSERT_EQ(pdf.contents.size(), 1u);
    EXPECT_EQ(pdf.contents[0], "BT (new) Tj ET");
    EXPECT_TRUE(pdf.doc->trailer->get("Info"));
    EXPECT_EQ(pdf.doc->xref.size(), 5u);
}

TEST(PdfXref, PrevToItselfIsReadOnce) {
    std::string file = pdf_with_pages({"x"});
    std::string xref_at = std::to_string(file.find("xref\n"));
    size_t t = file.find("/Root 1 0 R>>");
    file.replace(t, 13, "/Root 1 0 R /Prev " + xref_at + ">>");
    pdf::Doc doc(file);
    pdf::open_xref(doc);
    EXPECT_EQ(doc.xref.size(), 5u);
}

// A file whose cross-reference is one stream (no table, no trailer keyword) with the given
// widths and rows; objects 1 and 2 are catalog and an empty page tree.
std::string xref_stream_file(const std::string& w, const std::string& rows_extra, bool good_rows, int width2 = 2) {
    std::string out = "%PDF-1.5\n";
    size_t o1 = out.size();
    out += "1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n";
    size_t o2 = out.size();
    out += "2 0 obj <</Type /Pages /Kids [] /Count 0>> endobj\n";
    size_t o3 = out.size();
    std::string rows;
    if (good_rows) {
        rows += big_endian(0, 1) + big_endian(0, width2) + big_endian(255, 1);
        rows += big_endian(1, 1) + big_endian(o1, width2) + big_endian(0, 1);
        rows += big_endian(1, 1) + big_endian(o2, width2) + big_endian(0, 1);
        rows += big_endian(1, 1) + big_endian(o3, width2) + big_endian(0, 1);
    }
    rows += rows_extra;
    out += "3 0 obj <</Type /XRef /Size 4 /Root 1 0 R /W " + w + " /Length " + std::to_string(rows.size()) +
           ">>\nstream\n" + rows + "\nendstream endobj\n";
    out += "startxref\n" + std::to_string(o3) + "\n%%EOF\n";
    return out;
}

TEST(PdfXref, CrossReferenceStreams) {
    pdf::Doc doc(xref_stream_file("[1 2 1]", "", true));
    pdf::open_xref(doc);
    ASSERT_EQ(doc.xref.size(), 4u);
    EXPECT_EQ(doc.xref[0].type, 0);
    EXPECT_EQ(doc.xref[1].type, 1);
    EXPECT_EQ(doc.trailer->get("Type")->text, "XRef");

    // W [0 2 1]: every entry is of type 1, with no type bytes in the rows.
    std::string rows = big_endian(9, 2) + big_endian(0, 1) + big_endian(9, 2) + big_endian(0, 1);
    std::string file = xref_stream_file("[0 2 1]", rows, false);
    pdf::Doc typeless(file);
    std::set<int64_t> visited;
    pdf::read_xref(typeless, static_cast<int64_t>(file.find("3 0 obj")), visited);
    ASSERT_EQ(typeless.xref.size(), 2u);
    EXPECT_EQ(typeless.xref[0].type, 1);
    EXPECT_EQ(typeless.xref[1].offset, 9);
}

TEST(PdfXref, CrossReferenceStreamWidthsAreBounded) {
    // Widths that take no bytes, widths past 8 bytes, and a huge Size with zero widths would
    // each claim objects without reading anything; the section is refused.
    for (const char* w : {"[0 0 0]", "[0 9 1]", "[-5 0 0]", "[99999999999 1 1]", "[1 2]"}) {
        std::string file = xref_stream_file(w, "", true);
        size_t size_at = file.find("/Size 4");
        file.replace(size_at, 7, "/Size 2147483647");
        pdf::Doc doc(file);
        std::set<int64_t> visited;
        pdf::read_xref(doc, static_cast<int64_t>(file.find("3 0 obj")), visited);
        EXPECT_TRUE(doc.xref.empty()) << w;
    }
}

TEST(PdfXref, ObjectNumbersThatOverflowAreRefused) {
    std::string table = "xref\n2147483646 3\n0000000010 00000 n \n0000000020 00000 n \n0000000030 00000 n \ntrailer <<>>";
    pdf::Doc doc("%PDF-1.4\n" + table);
    std::set<int64_t> visited;
    pdf::read_xref(doc, 9, visited);
    ASSERT_EQ(doc.xref.size(), 2u);
    EXPECT_EQ(doc.xref.rbegin()->first, INT32_MAX);

    // In the scan, an object number of more than 31 bits defines nothing.
    pdf::Doc scanned("99999999999 0 obj <<>> endobj 7 0 obj <</Root 1 0 R>> endobj");
    pdf::recover(scanned);
    EXPECT_EQ(scanned.xref.size(), 1u);
    EXPECT_EQ(scanned.xref.count(7), 1u);
}

TEST(PdfXref, LongPrevChainsAreBounded) {
    // Thousands of sections, each naming the one before it: the chain is followed only so far.
    std::string file = "%PDF-1.4\n1 0 obj <</Type /Catalog>> endobj\n";
    size_t prev = 0;
    for (int i = 0; i < 3000; ++i) {
        size_t at = file.size();
        file += "xref\n1 1\n0000000009 00000 n \ntrailer <</Root 1 0 R";
        if (i) file += " /Prev " + std::to_string(prev);
        file += ">>\n";
        prev = at;
    }
    file += "startxref\n" + std::to_string(prev) + "\n%%EOF\n";
    pdf::Doc doc(file);
    std::set<int64_t> visited;
    pdf::read_xref(doc, static_cast<int64_t>(prev), visited);
    EXPECT_EQ(visited.size(), static_cast<size_t>(pdf::kMaxXrefChain) + 1);
    EXPECT_EQ(doc.xref.size(), 1u);
    pdf::Doc opened(file);
    pdf::open_xref(opened);
    EXPECT_TRUE(opened.trailer);
}

TEST(PdfXref, HybridFileReadsXRefStmBeforePrev) {
    // The table lists object 4 as free, as hybrid files do for objects an older reader must not
    // see; the stream its XRefStm names places object 4 at its true offset.
    std::string file = pdf_with_pages({"BT (hybrid) Tj ET"});
    size_t o4 = file.find("4 0 obj");
    size_t table = file.find("xref\n");
    file.replace(file.find(std::string(10 - std::to_string(o4).size(), '0') + std::to_string(o4) + " 00000 n"), 18,
                 "0000000000 00000 f");
    std::string rows = big_endian(1, 1) + big_endian(o4, 4) + big_endian(0, 1);
    size_t stm_at = table;
    std::string stm = "9 0 obj <</Type /XRef /Size 5 /Index [4 1] /W [1 4 1] /Length " + std::to_string(rows.size()) +
                      ">>\nstream\n" + rows + "\nendstream endobj\n";
    file.insert(table, stm);
    size_t new_table = table + stm.size();
    size_t t = file.find("/Root 1 0 R>>");
    file.replace(t, 13, "/Root 1 0 R /XRefStm " + std::to_string(stm_at) + ">>");
    size_t sx = file.rfind("startxref\n");
    file = file.substr(0, sx) + "startxref\n" + std::to_string(new_table) + "\n%%EOF\n";
    OpenedPdf pdf = open_pdf(file);
    ASSERT_EQ(pdf.contents.size(), 1u);
    EXPECT_EQ(pdf.contents[0], "BT (hybrid) Tj ET");
}

TEST(PdfXref, DamagedFilesOpenThroughTheScan) {
    const std::string good = pdf_with_pages({"BT (one) Tj ET", "BT (two) Tj ET"});
    // Wrong startxref pointing into an object.
    std::string wrong = good.substr(0, good.rfind("startxref")) + "startxref\n20\n%%EOF\n";
    // A broken entry: the catalog's offset points at nothing useful.
    std::string broken = good;
    size_t entry = broken.find("n \n", broken.find("xref\n")) - 17;
    broken.replace(entry, 10, "0000000003");
    // Cut off after the last object: no table, no trailer, no startxref; the catalog found by
    // the scan has no trailer to name it, so one is added at the end of what is left.
    std::string cut = good.substr(0, good.find("xref\n"));
    for (const std::string& file : {wrong, broken}) {
        OpenedPdf pdf = open_pdf(file);
        ASSERT_EQ(pdf.contents.size(), 2u);
        EXPECT_EQ(pdf.contents[1], "BT (two) Tj ET");
    }
    EXPECT_EQ(error_of([&] { open_pdf(cut); }), kDamaged);
    OpenedPdf rescued = open_pdf(cut + "trailer <</Root 1 0 R>>");
    EXPECT_EQ(rescued.contents.size(), 2u);
}

TEST(PdfXref, ScanRules) {
    pdf::Doc doc("12 0 obj (a) endobj 13  0 obj (b) endobj 14 0obj (c) endobj x12 0 obj (d) endobj");
    pdf::recover(doc);
    ASSERT_EQ(doc.xref.count(12), 1u);
    EXPECT_EQ(doc.xref.count(13), 0u);
    EXPECT_EQ(doc.xref.count(14), 0u);
    // The later definition wins (the byte before the number is not looked at).
    EXPECT_EQ(pdf::load_object(doc, 12)->text, "d");
    // Without any trailer keyword the dictionary with Root of the highest number becomes it.
    pdf::Doc streams("1 0 obj <</Root 5 0 R /N 1>> endobj 2 0 obj <</Root 5 0 R /N 2>> endobj 5 0 obj <<>> endobj");
    pdf::open_xref(streams);
    EXPECT_EQ(streams.trailer->get("N")->num, 2);
}

TEST(PdfXref, NotAPdf) {
    for (const std::string& bytes : {std::string(), std::string("%PDF-1.4\nnothing at all"),
                                     std::string("%PDF-1.4\n1 0 obj <<>> endobj trailer <</Size 2>>")}) {
        EXPECT_EQ(error_of([&] { pdf::Doc doc(bytes); pdf::open_xref(doc); }), kDamaged);
        EXPECT_FALSE(pdf::is_encrypted(bytes));
    }
    EXPECT_FALSE(pdf::is_encrypted(pdf_with_pages({"x"})));
}

}  // namespace

}  // namespace pdf_xref_test
