// Object loading: stream data and its length, the object cache, references, object streams,
// the page tree, and the bounds that keep hostile files from recursing or multiplying pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/error_of.h"
#include "tests/support/pdf_file.h"

namespace pdf_document_test {

namespace {

using pdf::Obj;

// A document whose objects lie where `bytes` says: object n at the offset of "n 0 obj".
pdf::Doc doc_of(const std::string& bytes) {
    pdf::Doc doc(bytes);
    pdf::recover(doc);
    return doc;
}

// The pages below object `root`, walked from level 0 with nothing inherited.
std::vector<pdf::PageRef> pages_below(pdf::Doc& doc, int32_t root) {
    std::vector<pdf::PageRef> pages;
    pdf::collect_pages(doc, pdf::load_object(doc, root).get(), nullptr, nullptr, pages, 0);
    return pages;
}

TEST(PdfDocument, StreamDataFromLengthOrEndstream) {
    struct Case {
        std::string object;
        std::string data;
    } cases[] = {
        {"1 0 obj <</Length 5>> stream\nhello\nendstream endobj", "hello"},
        // Lengths too short, too long, past the end of the file or negative: up to endstream.
        {"1 0 obj <</Length 3>> stream\nhello\nendstream endobj", "hello"},
        {"1 0 obj <</Length 9>> stream\nhello\r\nendstream endobj", "hello"},
        {"1 0 obj <</Length 99999>> stream\nhello\rendstream endobj", "hello"},
        {"1 0 obj <</Length -4>> stream\nhello\nendstream endobj", "hello"},
        {"1 0 obj <</Length 1e999>> stream\nhello\nendstream endobj", "hello"},
        {"1 0 obj <<>> stream\r\nhello\nendstream endobj", "hello"},
        // No line end after the keyword, or a lone carriage return.
        {"1 0 obj <</Length 5>> streamhello\nendstream endobj", "hello"},
        {"1 0 obj <</Length 5>> stream\rhello endstream endobj", "hello"},
        // No endstream at all: the rest of the file.
        {"1 0 obj <<>> stream\nto the end", "to the end"},
        // A Length held in another object.
        {"1 0 obj <</Length 2 0 R>> stream\nhello\nendstream endobj 2 0 obj 5 endobj", "hello"},
    };
    for (const auto& c : cases) {
        pdf::Doc doc = doc_of(c.object);
        pdf::ObjPtr o = pdf::load_object(doc, 1);
        ASSERT_TRUE(o) << c.object;
        EXPECT_TRUE(o->is_stream) << c.object;
        EXPECT_EQ(o->data, c.data) << c.object;
    }
}

TEST(PdfDocument, ReadIndirectHeader) {
    pdf::Doc doc("junk 12 7 obj (x) endobj 3 0 nope 5");
    int32_t num = 0, gen = 0;
    pdf::ObjPtr o = pdf::read_indirect(doc, 5, &num, &gen);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->text, "x");
    EXPECT_EQ(num, 12);
    EXPECT_EQ(gen, 7);
    EXPECT_FALSE(pdf::read_indirect(doc, 25));
    EXPECT_FALSE(pdf::read_indirect(doc, -1));
    EXPECT_FALSE(pdf::read_indirect(doc, 1000));
}

TEST(PdfDocument, CacheReferencesAndLookups) {
    pdf::Doc doc = doc_of(
        "1 0 obj <</N 2 0 R /T (text) /M /Name /Self 3 0 R /Bad 9 0 R>> endobj\n"
        "2 0 obj 42 endobj\n"
        "3 0 obj 3 0 R endobj\n"
        "4 0 obj garbage endobj\n");
    pdf::ObjPtr d = pdf::load_object(doc, 1);
    EXPECT_EQ(pdf::dict_number(doc, d.get(), "N", 0), 42);
    EXPECT_EQ(pdf::dict_number(doc, d.get(), "T", -1), -1);
    EXPECT_EQ(pdf::dict_text(doc, d.get(), "T"), "text");
    EXPECT_EQ(pdf::dict_text(doc, d.get(), "M"), "Name");
    EXPECT_EQ(pdf::dict_get(doc, d.get(), "Bad"), nullptr);
    EXPECT_EQ(pdf::dict_get(doc, nullptr, "N"), nullptr);
    // An object that is a reference to itself comes back as that reference after the walk.
    Obj* self = pdf::dict_get(doc, d.get(), "Self");
    ASSERT_TRUE(self);
    EXPECT_EQ(self->kind, Obj::Ref);
    // Loaded once: the same pointer every time; a missing object is not cached.
    EXPECT_EQ(pdf::load_object(doc, 2).get(), pdf::load_object(doc, 2).get());
    EXPECT_EQ(doc.cache.count(9), 0u);
    EXPECT_TRUE(pdf::load_object(doc, 4));  // a bare keyword is an object
}

TEST(PdfDocument, ReferenceChainsStopAfterThirtyTwoLoads) {
    std::string src;
    for (int i = 1; i <= 40; ++i) src += std::to_string(i) + " 0 obj " + std::to_string(i + 1) + " 0 R endobj\n";
    src += "41 0 obj (end) endobj\n";
    pdf::Doc doc = doc_of(src);
    std::string ref = "34 0 R";
    pdf::Lexer lx{ref, 0};
    pdf::ObjPtr start = pdf::scan_token(lx);
    Obj* r = pdf::resolve(doc, start.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, Obj::String);
    std::string far = "1 0 R";
    pdf::Lexer lx2{far, 0};
    pdf::ObjPtr start2 = pdf::scan_token(lx2);
    Obj* stuck = pdf::resolve(doc, start2.get());
    ASSERT_TRUE(stuck);
    EXPECT_EQ(stuck->kind, Obj::Ref);
    EXPECT_EQ(stuck->ref_num, 33);
}

TEST(PdfDocument, LengthReferenceChainsAreBounded) {
    // Each stream's Length is held by the next stream's dictionary... ten thousand deep. The
    // loader gives up past its depth bound instead of exhausting the stack.
    std::string src;
    const int n = 10000;
    for (int i = 1; i <= n; ++i)
        src += std::to_string(i) + " 0 obj <</Length " + std::to_string(i + 1) + " 0 R>> stream\nx\nendstream endobj\n";
    pdf::Doc doc = doc_of(src);
    pdf::ObjPtr first = pdf::load_object(doc, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data, "x");
    EXPECT_EQ(doc.load_depth, 0);
    EXPECT_TRUE(doc.loading.empty());
}

TEST(PdfDocument, ObjectStreams) {
    std::string inner = "10 0 20 6 (ten) <</Twenty 20>>";
    std::string header_len = std::to_string(inner.find('('));
    std::string src = "1 0 obj " + pdf_stream(inner, " /Type /ObjStm /N 2 /First " + header_len) + " endobj\n";
    pdf::Doc doc = doc_of(src);
    doc.xref[10] = pdf::XrefEntry{2, 0, 1, 0};
    doc.xref[20] = pdf::XrefEntry{2, 0, 1, 1};
    pdf::ObjPtr ten = pdf::load_object(doc, 10);
    ASSERT_TRUE(ten);
    EXPECT_EQ(ten->text, "ten");
    // Its neighbour was stored by the same decoding.
    ASSERT_EQ(doc.cache.count(20), 1u);
    EXPECT_EQ(pdf::dict_number(doc, doc.cache[20].get(), "Twenty", 0), 20);

    // An object the map places in another stream is not taken from this one; a stream placed
    // inside itself is missing.
    pdf::Doc doc2 = doc_of(src);
    doc2.xref[10] = pdf::XrefEntry{2, 0, 1, 0};
    doc2.xref[20] = pdf::XrefEntry{2, 0, 99, 1};
    pdf::load_object(doc2, 10);
    EXPECT_EQ(doc2.cache.count(20), 0u);
    doc2.xref[1] = pdf::XrefEntry{2, 0, 1, 0};
    doc2.cache.clear();
    EXPECT_FALSE(pdf::load_object(doc2, 1));
}

TEST(PdfDocument, ObjectStreamLackingAnObjectIsDecodedOnce) {
    std::string inner = "10 0 (ten)";
    std::string src = "1 0 obj " + pdf_stream(inner, " /Type /ObjStm /N 1 /First 5") + " endobj\n";
    pdf::Doc doc = doc_of(src);
    doc.xref[10] = pdf::XrefEntry{2, 0, 1, 0};
    for (int32_t n = 11; n < 2000; ++n) doc.xref[n] = pdf::XrefEntry{2, 0, 1, 0};
    EXPECT_TRUE(pdf::load_object(doc, 10));
    for (int32_t n = 11; n < 2000; ++n) EXPECT_FALSE(pdf::load_object(doc, n));
    EXPECT_EQ(pdf::kDecodeBudget - doc.decode_budget, 0);  // no filter: nothing decoded at all
}

TEST(PdfDocument, ReadingIsBoundedByTheScanBudget) {
    // Every object opens a literal string that runs to the end of the file, so reading them all
    // would go through the file once per object. The reads stop once the budget is spent.
    std::string src;
    for (int i = 1; i <= 20000; ++i) src += std::to_string(i) + " 0 obj (";
    pdf::Doc doc(src);
    EXPECT_EQ(error_of([&] { pdf::open_xref(doc); }), "This is not a PDF file, or it is damaged");
    EXPECT_LE(doc.scan_budget, 0);
    EXPECT_FALSE(pdf::read_indirect(doc, 0));
}

TEST(PdfDocument, DecodingIsBoundedByTheDocumentBudget) {
    pdf::Doc doc = doc_of("1 0 obj " + pdf_stream("4142", " /Filter /AHx") + " endobj");
    pdf::ObjPtr s = pdf::load_object(doc, 1);
    EXPECT_EQ(pdf::decode_stream(doc, *s), "AB");
    EXPECT_EQ(pdf::kDecodeBudget - doc.decode_budget, 2);
    doc.decode_budget = 0;
    EXPECT_EQ(pdf::decode_stream(doc, *s), "");
}

TEST(PdfDocument, PageTreeInheritanceAndBounds) {
    pdf::Doc doc = doc_of(
        "1 0 obj <</Kids [2 0 R 3 0 R] /MediaBox [0 0 100 200] /Resources <</R 1>>>> endobj\n"
        "2 0 obj <</Type /Page>> endobj\n"
        "3 0 obj <</Kids [4 0 R] /Resources <</R 2>>>> endobj\n"
        "4 0 obj <</MediaBox [0 0 5 5]>> endobj\n");
    std::vector<pdf::PageRef> pages = pages_below(doc, 1);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].media_box->items[3]->num, 200);
    EXPECT_EQ(pdf::dict_number(doc, pages[0].resources, "R", 0), 1);
    EXPECT_EQ(pages[1].media_box->items[3]->num, 5);
    EXPECT_EQ(pdf::dict_number(doc, pages[1].resources, "R", 0), 2);
}

TEST(PdfDocument, PageTreeLoopsNeverMultiplyPages) {
    // Node 1 lists itself, page 2 twice and node 3, which lists node 1 again.
    pdf::Doc doc = doc_of(
        "1 0 obj <</Kids [1 0 R 2 0 R 2 0 R 3 0 R]>> endobj\n"
        "2 0 obj <</Type /Page>> endobj\n"
        "3 0 obj <</Kids [1 0 R 3 0 R 2 0 R 4 0 R]>> endobj\n"
        "4 0 obj <</Type /Page>> endobj\n");
    std::vector<pdf::PageRef> pages = pages_below(doc, 1);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].page, pdf::load_object(doc, 2).get());
    EXPECT_EQ(pages[1].page, pdf::load_object(doc, 4).get());

    // A binary tree of 30 levels where each node lists its child twice would be 2^30 pages
    // without the visited set.
    std::string src;
    for (int i = 1; i <= 30; ++i)
        src += std::to_string(i) + " 0 obj <</Kids [" + std::to_string(i + 1) + " 0 R " + std::to_string(i + 1) + " 0 R]>> endobj\n";
    src += "31 0 obj <</Type /Page>> endobj\n";
    pdf::Doc wide = doc_of(src);
    EXPECT_EQ(pages_below(wide, 1).size(), 1u);
}

TEST(PdfDocument, PageTreeDepthLimit) {
    // A chain of nodes: the page at level 40 is listed, one at level 41 is not.
    for (int levels : {40, 41}) {
        std::string src;
        for (int i = 1; i <= levels; ++i)
            src += std::to_string(i) + " 0 obj <</Kids [" + std::to_string(i + 1) + " 0 R]>> endobj\n";
        src += std::to_string(levels + 1) + " 0 obj <</Type /Page>> endobj\n";
        pdf::Doc doc = doc_of(src);
        EXPECT_EQ(pages_below(doc, 1).size(), levels == 40 ? 1u : 0u) << levels;
    }
}

// A page tree listing more pages than any statement has is refused as it is walked, so it never
// holds more than a bounded number of pages and nodes, whether in one Kids array, one page after
// another or behind many nodes.
TEST(PdfDocument, PageTreePastAnyStatementIsRefused) {
    const auto tree = [](size_t kids, bool distinct) {
        std::string src = "1 0 obj <</Kids [";
        for (size_t i = 0; i < kids; ++i) src += std::to_string(distinct ? i + 2 : 2) + " 0 R ";
        src += "]>> endobj\n";
        for (size_t i = 0; i < (distinct ? kids : 1); ++i) src += std::to_string(i + 2) + " 0 obj <</Type /Page>> endobj\n";
        return src;
    };
    {
        pdf::Doc doc = doc_of(tree(pdf::kMaxPages, true));
        EXPECT_EQ(pages_below(doc, 1).size(), pdf::kMaxPages);
    }
    {
        pdf::Doc doc = doc_of(tree(pdf::kMaxPages + 1, true));
        EXPECT_EQ(error_of([&] { pages_below(doc, 1); }), pdf::kTooManyPages);
    }
    {
        // Millions of references to one page in the file are read as a bounded array and refused.
        pdf::Doc doc = doc_of(tree(pdf::kMaxArrayItems * 3, false));
        EXPECT_EQ(error_of([&] { pages_below(doc, 1); }), pdf::kTooManyPages);
    }
    {
        // A hundred nodes of 250 empty nodes each: no Kids array is long, the nodes walked are.
        std::string src = "1 0 obj <</Kids [";
        for (int m = 0; m < 100; ++m) src += std::to_string(m + 2) + " 0 R ";
        src += "]>> endobj\n";
        for (int m = 0; m < 100; ++m) {
            src += std::to_string(m + 2) + " 0 obj <</Kids [";
            for (int j = 0; j < 250; ++j) src += std::to_string(102 + m * 250 + j) + " 0 R ";
            src += "]>> endobj\n";
        }
        for (int j = 0; j < 100 * 250; ++j) src += std::to_string(102 + j) + " 0 obj <</Kids []>> endobj\n";
        pdf::Doc doc = doc_of(src);
        EXPECT_EQ(error_of([&] { pages_below(doc, 1); }), pdf::kTooManyPages);
    }
    EXPECT_EQ(std::string(pdf::kTooManyPages),
              "This PDF lists more than 5,000 pages, far more than any bank statement has; it was not read");
}

TEST(PdfDocument, PagesAndContentsOfAHandWrittenFile) {
    OpenedPdf pdf = open_pdf(pdf_with_pages({"BT (one) Tj ET", "BT (two) Tj ET", ""}));
    ASSERT_EQ(pdf.pages.size(), 3u);
    EXPECT_EQ(pdf.contents[0], "BT (one) Tj ET");
    EXPECT_EQ(pdf.contents[1], "BT (two) Tj ET");
    EXPECT_EQ(pdf.contents[2], "");
    EXPECT_EQ(pdf.pages[0].media_box->items[2]->num, 612);
}

}  // namespace

}  // namespace pdf_document_test
