// An invoice to a party named in Devanagari for an item named in Tamil, written as the image
// PDF and read back by pdftoppm: both names come out as HarfBuzz shapes them. The vector PDF,
// whose Helvetica has no Indian letters, says what it left out.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/voucher.h"
#include "platform/fonts.h"
#include "print/invoice_page.h"
#include "print/pdf_file.h"
#include "print/raster_pdf.h"
#include "tests/support/company_fixture.h"
#include "tests/support/ink_picture.h"
#include "tests/support/shell_run.h"

namespace shaped_names_test {

namespace {

const std::string kParty = "राम किराना स्टोर";
const std::string kItem = "முருகன்";

// The picture page, remembering where each text went.
struct TracedRasterPdf : RasterPdf {
    // Each entry keeps the arguments of one text call together with the page number current at
    // that call, so a name can later be found on the rendered page.
    struct Drawn {
        std::string text;
        double x, y, size;
        bool bold;
        int page;
    };
    std::vector<Drawn> texts;
    // Starts at zero and begin_page raises it before delegating, so anything drawn on the first
    // page is tagged 1.
    int page = 0;
    void begin_page() override {
        ++page;
        RasterPdf::begin_page();
    }
    // Records the call and then forwards it unchanged, so tracing leaves the picture page's output
    // the same as a plain RasterPdf.
    void text(double x, double y, const std::string& t, bool bold, double size, bool italic) override {
        texts.push_back({t, x, y, size, bold, page});
        RasterPdf::text(x, y, t, bold, size, italic);
    }
};

// Saves a debtor ledger and a stock item under the two test names, then builds a sales voucher
// whose two entries, 20000 and -20000, sum to zero. The goods entry carries one inventory line for
// the item.
struct NamedInvoice {
    CompanyFixture co;
    Voucher v;
    NamedInvoice() {
        Ledger party;
        party.name = kParty;
        party.grp = co.group("Sundry Debtors");
        const int64_t party_id = co.books.save_ledger(party);
        StockItem it;
        it.name = kItem;
        it.unit = co.books.unit_by_symbol("Nos")->id;
        it.hsn = "1006";
        const int64_t item = co.books.save_item(it);
        v.vtype = co.vtype("Sales");
        v.number = "1";
        v.date = 20260415;
        v.party = party_id;
        LedgerEntry goods = CompanyFixture::entry(co.books.ledger_by_name("Sales")->id, -20000);
        goods.inv.push_back(CompanyFixture::line(item, 2, 100, 20000));
        v.entries.push_back(CompanyFixture::entry(party_id, 20000));
        v.entries.push_back(goods);
    }
};

// The part of the page picture where the text was drawn, with the table's rules taken out.
InkPicture drawn_name(const InkPicture& page, const TracedRasterPdf::Drawn& d, double width_points) {
    // Converts points to 150 dots per inch pixels. A 10 point size gives an em of about 20.8
    // pixels.
    const double s = 150.0 / 72;
    const double em = d.size * s;
    // The box runs from 1 pixel left of the pen to 3 right of its measured width, and from 0.95 em
    // above the baseline to 0.4 em below. With y 100 and size 10, the top is 188 and the bottom is
    // 216.
    const DeviceRect box{static_cast<int>(d.x * s) - 1, static_cast<int>(d.y * s - 0.95 * em),
                         static_cast<int>((d.x + width_points) * s) + 3, static_cast<int>(d.y * s + 0.4 * em)};
    InkPicture p = cropped(page, box);
    // Rows or columns dark nearly all across are the lines of the boxes around the name.
    for (int y = 0; y < p.height; ++y) {
        int dark = 0;
        for (int x = 0; x < p.width; ++x) dark += p.at(x, y) > 96;
        // More than four fifths of the row must be dark. For a width of 200 that means over 160
        // pixels, and such a row is cleared in p.dark.
        if (dark * 10 > p.width * 8)
            for (int x = 0; x < p.width; ++x) p.dark[static_cast<size_t>(y) * p.width + x] = 0;
    }
    // The same test applied down each column removes vertical rules.
    for (int x = 0; x < p.width; ++x) {
        int dark = 0;
        for (int y = 0; y < p.height; ++y) dark += p.at(x, y) > 96;
        if (dark * 10 > p.height * 8)
            for (int y = 0; y < p.height; ++y) p.dark[static_cast<size_t>(y) * p.width + x] = 0;
    }
    return p;
}

TEST(ShapedNames, InvoicePictureReadBackByPdftoppmShowsTheNamesShaped) {
    // Without a face the raster page could not draw these scripts, so the test is skipped rather
    // than failed.
    if (!raster_pages_available()) GTEST_SKIP() << "no printer face installed";
    NamedInvoice inv;
    TracedRasterPdf raster;
    invoice_copies(raster, inv.co.books, inv.v);
    ASSERT_TRUE(raster.all_encoded);
    EXPECT_EQ(raster.characters_without_face(), 0);
    TempFolder dir;
    const std::string pdf = saved(dir, "invoice.pdf", write_image_pdf(raster));
    // qpdf must accept the written file's structure before pdftoppm renders it.
    EXPECT_EQ(run("qpdf --check '" + pdf + "'").status, 0);
    // Only page 1 is rendered, and -singlefile gives it the fixed name page.png.
    const Shell made = run("pdftoppm -r 150 -f 1 -l 1 -singlefile -png '" + pdf + "' '" + dir.file("page") + "'");
    ASSERT_EQ(made.status, 0) << made.out;
    std::ifstream in(dir.file("page.png"), std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const InkPicture page = ink_of(decode_picture(png));
    // A4 is about 8.27 inches wide, and 8.27 × 150 ≈ 1240 pixels.
    ASSERT_NEAR(page.width, 1240, 1);  // A4 at 150 dots per inch

    struct Name {
        const std::string& text;
        uint32_t letter;
        const char* family;
    } names[] = {{kParty, 0x0915, "Noto Sans Devanagari"}, {kItem, 0x0BAE, "Noto Sans Tamil"}};
    for (const Name& n : names) {
        const TracedRasterPdf::Drawn* d = nullptr;
        for (const auto& t : raster.texts)
            if (t.page == 1 && t.text == n.text && !d) d = &t;
        ASSERT_NE(d, nullptr) << n.text << " is not on the first page";
        const InkPicture drawn = drawn_name(page, *d, raster.text_width(n.text, d->bold, d->size));
        // Adding 0.5 before truncating rounds the em to the nearest pixel.
        const int em = static_cast<int>(d->size * 150 / 72 + 0.5);
        // The face is looked up by a letter of the name, the same boldness and the named family.
        const FontFile face = find_font_with_char(n.letter, d->bold, false, n.family);
        std::string why;
        EXPECT_TRUE(drawn_shaped(dir, drawn, face.path, n.text, em, &why))
            << n.text << " at " << em << " pixels: " << why;
    }
}

TEST(ShapedNames, VectorPdfSaysItCouldNotShowTheNames) {
    NamedInvoice inv;
    // 595 by 842 points is A4.
    PdfPage vector(595, 842);
    invoice_copies(vector, inv.co.books, inv.v);
    EXPECT_GT(vector.characters_replaced, 0);
    PdfNotes notes;
    notes.vector = true;
    notes.characters_replaced = vector.characters_replaced;
    // Any replaced character must be reported to the reader in the notes text.
    EXPECT_NE(pdf_notes_text(notes).find("characters outside ASCII (printed as ?)"), std::string::npos);
}

}  // namespace

}  // namespace shaped_names_test
