#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/hsn_list.h"
#include "gst/gst_reports_install.h"
#include "gst/gstr3b.h"
#include "gst/gstr3b_form.h"
#include "print/gstr1_tables.h"
#include "print/report_pages.h"
#include "reports/report_catalogue.h"
#include "tests/support/gst_company.h"
#include "tests/support/page_rules.h"
#include "tests/support/recording_page.h"

namespace return_pages_test {

namespace {

using Call = RecordingPage::Call;

std::vector<std::string> all_texts(const RecordingPage& p) {
    std::vector<std::string> out;
    for (const Call& c : p.texts()) out.push_back(c.text);
    return out;
}

const char* const kHandTools =
    "HAND TOOLS (INCLUDING GLAZIERS' DIAMONDS), NOT ELSEWHERE SPECIFIED OR INCLUDED, BLOW LAMPS, VICES, CLAMPS AND "
    "THE LIKE, OTHER THAN ACCESSORIES FOR AND PARTS OF, MACHINE-TOOLS OR WATER-JET CUTTING MACHINES, ANVILS , "
    "PORTABLE FORGES, HAND-OR PEDAL-OPERATED GRINDING WHEELS WITH FRAMEWORKS";

// A month of a hardware shop: invoices to a registered buyer (enough to run a table over a
// page on small paper), one to a buyer elsewhere unregistered, and one credit note; its goods
// under an HSN whose description is long.
struct HardwareMonth {
    GstCompany g;
    HardwareMonth() {
        install_gst_reports();
        hsn_load(std::string("H\t8205\t") + kHandTools + "\n");
        const int64_t buyer = g.party("Patil Hardware and Building Materials", "Rajasthan",
                                      gstin_with_check("08AAPFP1234K1Z"));
        const int64_t far = g.party("Walk-in Pune", "Maharashtra");
        const int64_t tools = g.item("Hand Vice 6 inch", 18, "8205");
        const int64_t hinge = g.item("Steel Butt Hinge", 18, "8302");
        for (int i = 0; i < 45; ++i)
            g.invoice("Sales", 20260505 + i % 20, buyer,
                      {GstCompany::line(tools, 2, 100000 + i * 1000), GstCompany::line(hinge, 10, 41000)});
        g.invoice("Sales", 20260512, far, {GstCompany::line(tools, 1, 50000)});
        g.invoice("Credit Note", 20260520, buyer, {GstCompany::line(hinge, 1, 4100)});
    }
    ~HardwareMonth() { hsn_load(""); }
};

// The GSTR-1 tables on A4 and A5: heads and labels wrap whole, nothing is set under the least
// size or drawn past the foot, the long HSN description prints whole, a table broken over a
// page opens the next with its title and heads, and one note is "1 note".
TEST(ReturnPages, Gstr1TablesOnA4AndA5) {
    for (const std::string paper : {"A4", "A5"}) {
        SCOPED_TRACE(paper);
        HardwareMonth m;
        m.g.books.set_meta("prt.paper", paper);
        RecordingPage p;
        gstr1_tables_pdf(p, m.g.books, 20260501, 20260531);
        EXPECT_EQ(texts_below_least_size(p), std::vector<std::string>{});
        EXPECT_EQ(cut_texts(p), std::vector<std::string>{});
        EXPECT_EQ(drawn_outside(p, p.height - 20), std::vector<std::string>{});
        const std::vector<std::string> texts = all_texts(p);
        const RTable document = gstr1_tables(m.g.books, 20260501, 20260531, build_report);
        for (const RPart& part : document.parts)
            for (const std::string& head : part.heads)
                if (!head.empty()) {
                    EXPECT_TRUE(printed_whole(texts, head)) << part.title << ": " << head;
                }
        EXPECT_NE(std::find(texts.begin(), texts.end(), "1 note"), texts.end());
        // The description of 8205 is whole: nothing on paper is shortened.
        EXPECT_TRUE(printed_whole(texts, kHandTools));
        // Each page after the first that goes on with a table opens with its title.
        const auto pages = pages_of(p);
        ASSERT_GE(pages.size(), 2u);
        bool continued = false;
        for (size_t n = 1; n < pages.size(); ++n)
            for (const Call& c : pages[n])
                continued = continued || (c.op == "text" && c.text == "B2B Invoices (4A, 4B, 6B, 6C) (continued)");
        EXPECT_TRUE(continued);
    }
}

// A year of a few very large invoices (hundreds of crores) to registered buyers, a credit note
// and a large sale to an unregistered buyer elsewhere, and no B2C (Others) sale at all. On A5
// every head prints whole (set smaller, never broken without a hyphen), nothing passes the
// frame or is set under the least size, and no table that fits a page is split: the empty
// B2C (Others) table stands whole on one page, its Total reading 0.
TEST(ReturnPages, Gstr1OfALargeYearOnA5KeepsTablesWhole) {
    GstCompany g;
    install_gst_reports();
    g.books.set_meta("prt.paper", "A5");
    const int64_t crore = 100 * 100'000 * 100;
    const int64_t patil = g.party("Patil Steel and Building Materials Private Limited", "Rajasthan",
                                  gstin_with_check("08AAPFP1234K1Z"));
    const int64_t mumbai = g.party("Mumbai Metal Works", "Maharashtra", gstin_with_check("27AAACM1234K1Z"));
    const int64_t pune = g.party("Walk-in Pune", "Maharashtra");
    const int64_t coil = g.item("Hot Rolled Steel Coil", 18, "7208");
    for (int i = 0; i < 6; ++i)
        g.invoice("Sales", 20260410 + i, i % 2 ? mumbai : patil, {GstCompany::line(coil, 9'000'000, 226 * crore + i)});
    g.invoice("Sales", 20260420, pune, {GstCompany::line(coil, 4'000'000, 100 * crore + 1'234'567)});
    g.invoice("Credit Note", 20260425, patil, {GstCompany::line(coil, 100'000, 2 * crore + 5'000)});
    RecordingPage p;
    gstr1_tables_pdf(p, g.books, 20260401, 20260430);
    EXPECT_EQ(texts_below_least_size(p), std::vector<std::string>{});
    EXPECT_EQ(drawn_outside(p, p.height - 20), std::vector<std::string>{});
    const std::vector<std::string> texts = all_texts(p);
    const RTable document = gstr1_tables(g.books, 20260401, 20260430, build_report);
    for (const RPart& part : document.parts)
        for (const std::string& head : part.heads)
            if (!head.empty()) {
                EXPECT_TRUE(printed_whole(texts, head)) << part.title << ": " << head;
            }
    for (const std::string& t : texts) EXPECT_FALSE(t.ends_with("(continued)")) << t;
    int b2c_pages = 0;
    for (const auto& page : pages_of(p)) {
        std::vector<std::string> on_page;
        for (const Call& c : page)
            if (c.op == "text") on_page.push_back(c.text);
        if (std::find(on_page.begin(), on_page.end(), "B2C (Others) (7)") == on_page.end()) continue;
        ++b2c_pages;
        for (const char* text : {"(nothing in this table)", "Total", "0.00"})
            EXPECT_NE(std::find(on_page.begin(), on_page.end(), text), on_page.end()) << text;
    }
    EXPECT_EQ(b2c_pages, 1);
}

// The figures printed from the text that starts with `from` up to the one that starts with
// `to` (or the page's end).
std::vector<std::string> figures_between(const std::vector<std::string>& texts, const std::string& from,
                                         const std::string& to) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& t : texts) {
        if (t.starts_with(from)) in = true;
        else if (in && t.starts_with(to)) break;
        else if (in && !t.empty() && t.find_first_not_of("0123456789,.()-") == std::string::npos) out.push_back(t);
    }
    return out;
}

// A month without a sale, printed on A4 and A5: the liability and table 8's total read 0.00 in
// each of their figures, as the empty tables' totals do.
TEST(ReturnPages, EmptyGstr1ReadsZeroInEveryTotal) {
    for (const std::string paper : {"A4", "A5"}) {
        SCOPED_TRACE(paper);
        GstCompany g;
        install_gst_reports();
        g.books.set_meta("prt.paper", paper);
        RecordingPage p;
        gstr1_tables_pdf(p, g.books, 20260401, 20260430);
        const std::vector<std::string> texts = all_texts(p);
        EXPECT_EQ(figures_between(texts, "Total liability", "B2B Invoices"),
                  (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00", "0.00"}));
        EXPECT_EQ(figures_between(texts, "8 - Nil rated", "9B - Credit"), std::vector<std::string>{"0.00"});
        // Every other table's total as before: B2B's reads 0 invoices and 0.00.
        EXPECT_EQ(figures_between(texts, "0 invoices", "B2C (Large)"),
                  (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00"}));
    }
}

// The GSTR-1 of a month without a sale, on A5, for a company whose name is long: its heading
// names the company, the GSTIN and the period whole, over the lines the page needs, on every
// page; nothing is cut with "..", drawn over anything or past the frame.
TEST(ReturnPages, EmptyGstr1OnA5NamesTheCompanyGstinAndPeriodWhole) {
    GstCompany g;
    install_gst_reports();
    g.books.set_meta("prt.paper", "A5");
    g.company([](CompanyInfo& c) {
        c.name = "Shree Mahalaxmi Agro Industrial Products and Engineering Exports Pvt Ltd";
    });
    RecordingPage p;
    gstr1_tables_pdf(p, g.books, 20260501, 20260531);
    EXPECT_EQ(cut_texts(p), std::vector<std::string>{});
    EXPECT_EQ(overlapping_texts(p), std::vector<std::string>{});
    EXPECT_EQ(texts_past(p, p.width - 36), std::vector<std::string>{});
    EXPECT_EQ(texts_below_least_size(p), std::vector<std::string>{});
    const std::string heading = g.books.info.name + " GSTIN " + g.books.info.gstin + " 1-May-26 to 31-May-26";
    const auto pages = pages_of(p);
    ASSERT_GE(pages.size(), 2u);
    for (size_t n = 0; n < pages.size(); ++n) {
        std::vector<std::string> texts;
        for (const Call& c : pages[n])
            if (c.op == "text") texts.push_back(c.text);
        EXPECT_TRUE(printed_whole(texts, heading)) << "page " << n + 1;
    }
}

// A5 GSTR-1 of twenty goods sold in crores to a registered buyer and sixteen sold over the
// counter: the B2B HSN summary runs over pages, and the B2C one after it, which a page holds
// whole, is not begun at the foot of the page the B2B one ended on but kept whole on the next.
// So is every table of the return that a page of its own holds.
TEST(ReturnPages, Gstr1OnA5KeepsATableAPageHoldsWhole) {
    GstCompany g;
    install_gst_reports();
    g.books.set_meta("prt.paper", "A5");
    const int64_t crore = 100 * 100'000 * 100;
    const int64_t patil = g.party("Patil Steel and Building Materials Private Limited", "Rajasthan",
                                  gstin_with_check("08AAPFP1234K1Z"));
    const int64_t walk_in = g.party("Walk-in", "Rajasthan");
    for (int i = 0; i < 20; ++i) {
        const int64_t item = g.item("Coil " + std::to_string(i), 18, std::to_string(72080000 + i * 10));
        g.invoice("Sales", 20260410 + i % 10, patil, {GstCompany::line(item, 1000, 12 * crore + i)});
    }
    for (int i = 0; i < 16; ++i) {
        const int64_t item = g.item("Retail " + std::to_string(i), 12, std::to_string(61000000 + i * 10));
        g.invoice("Sales", 20260410 + i % 10, walk_in, {GstCompany::line(item, 10, 50000 + i)});
    }
    RecordingPage p;
    gstr1_tables_pdf(p, g.books, 20260401, 20260430);
    EXPECT_EQ(pages_starting(p, "HSN-wise summary - B2C (12)").size(), 1u);
    const RTable document = gstr1_tables(g.books, 20260401, 20260430, build_report);
    for (const RPart& part : document.parts) {
        if (part.title.empty() || pages_starting(p, part.title).size() < 2) continue;
        // Split: it must be too tall for a page of its own under a later page's heading.
        RTable alone = document;
        alone.parts = {part};
        g.books.set_meta("prt.rpt_company", "No");
        RecordingPage own;
        report_pages(own, g.books, alone);
        g.books.set_meta("prt.rpt_company", "Yes");
        EXPECT_GT(pages_starting(own, part.title).size(), 1u) << part.title;
    }
}

// A trader's month in crores, its goods under HSN codes whose descriptions are long (as the GST
// list gives them): twenty lines sold to a registered buyer, enough for the B2B HSN summary to
// run over pages of small paper, and three goods sold over the counter in quantities of
// 10,00,000, whose B2C summary a page holds whole once its descriptions have the room the
// figures leave them.
const char* const kOilDesc = "GROUND-NUT OIL AND ITS FRACTIONS, WHETHER OR NOT REFINED, BUT NOT CHEMICALLY MODIFIED";
const char* const kScourerDesc =
    "TABLE, KITCHEN OR OTHER HOUSEHOLD ARTICLES AND PARTS THEREOF, OF IRON OR STEEL; IRON OR STEEL WOOL; POT "
    "SCOURERS AND SCOURING OR POLISHING PADS, GLOVES AND THE LIKE, OF IRON OR STEEL";
const char* const kBarDesc =
    "OTHER BARS AND RODS OF IRON OR NON-ALLOY STEEL, NOT FURTHER WORKED THAN FORGED, HOT-ROLLED, HOT-DRAWN OR "
    "HOT-EXTRUDED, BUT INCLUDING THOSE TWISTED AFTER ROLLING";
const char* const kCableDesc =
    "INSULATED (INCLUDING ENAMELLED OR ANODISED) WIRE, CABLE (INCLUDING CO-AXIAL CABLE) AND OTHER INSULATED "
    "ELECTRIC CONDUCTORS, WHETHER OR NOT FITTED WITH CONNECTORS, OPTICAL FIBRE CABLES, MADE UP OF INDIVIDUALLY "
    "SHEATHED FIBRES, WHETHER OR NOT ASSEMBLED WITH ELECTRIC CONDUCTORS OR FITTED WITH CONNECTORS";

struct CroreTrade {
    GstCompany g;
    explicit CroreTrade(const std::string& paper) {
        install_gst_reports();
        hsn_load(std::string("H\t1508\t") + kOilDesc + "\nH\t7323\t" + kScourerDesc + "\nH\t7214\t" + kBarDesc +
                 "\nH\t8544\t" + kCableDesc + "\n");
        g.books.set_meta("prt.paper", paper);
        g.company([](CompanyInfo& c) { c.name = "Shree Mahalaxmi Agro Industrial Products and Engineering Exports"; });
        const int64_t patil = g.party("Patil Steel and Building Materials Private Limited", "Rajasthan",
                                      gstin_with_check("08AAPFP1234K1Z"));
        const int64_t walk_in = g.party("Walk-in", "Rajasthan");
        for (int i = 0; i < 20; ++i) {
            const std::string hsn = i == 0 ? "8544" : "7214" + std::to_string(1000 + i);
            const int64_t item = g.item("Twisted Steel Bar " + std::to_string(i), 18, hsn);
            g.invoice("Sales", 20260410 + i % 10, patil, {GstCompany::line(item, 1'000'000, 123'456'789'00 + i)});
        }
        for (const char* hsn : {"1508", "7323", "7214"})
            g.invoice("Sales", 20260420, walk_in,
                      {GstCompany::line(g.item(std::string("Counter goods ") + hsn, 12, hsn), 1'000'000, 45'678'900'00)});
    }
    ~CroreTrade() { hsn_load(""); }
};

// GSTR-1 of that month on A5 and A4, measured in the printer's type: each long HSN description
// wraps whole (nothing ends in "…") on one page, and the B2C summary, which a page holds, is not
// begun with one row at the foot of the page the B2B one ends on but stands whole on the next.
TEST(ReturnPages, Gstr1HsnSummariesPrintDescriptionsWholeAndKeepASmallTableTogether) {
    for (const std::string paper : {"A5", "A4"}) {
        SCOPED_TRACE(paper);
        CroreTrade t(paper);
        RecordingPage p;
        p.printer_type = true;
        gstr1_tables_pdf(p, t.g.books, 20260401, 20260430);
        const std::vector<std::string> texts = all_texts(p);
        // Each whole down its column on one page: the table is set small enough that no
        // description of these runs over pages.
        std::vector<std::map<double, std::vector<std::string>>> columns;
        for (const auto& page : pages_of(p)) {
            columns.emplace_back();
            for (const Call& c : page)
                if (c.op == "text" && !c.bold) columns.back()[c.x].push_back(c.text);
        }
        for (const char* desc : {kOilDesc, kScourerDesc, kBarDesc, kCableDesc}) {
            bool whole = false;
            for (const auto& page : columns)
                for (const auto& [x, column] : page) whole = whole || printed_whole(column, desc);
            EXPECT_TRUE(whole) << desc;
        }
        for (const std::string& text : texts) EXPECT_EQ(text.find("\u2026"), std::string::npos) << text;
        EXPECT_EQ(cut_texts(p), std::vector<std::string>{});
        EXPECT_EQ(overlapping_texts(p), std::vector<std::string>{});
        EXPECT_EQ(drawn_outside(p, p.height - 20), std::vector<std::string>{});
        EXPECT_EQ(pages_starting(p, "HSN-wise summary - B2C (12)").size(), 1u);
        if (paper == "A5") {
            EXPECT_GT(pages_starting(p, "HSN-wise summary - B2B (12)").size(), 1u);
        }
    }
}

// FORM GSTR-3B on A5 for a company whose name is long: the legal name beside its label and the
// note at the foot of every page print whole over the lines they need, inside the page, clear
// of the page number and of the tables.
TEST(ReturnPages, Gstr3bFormOnA5NamesALongCompanyWhole) {
    GstCompany g;
    install_gst_reports();
    g.books.set_meta("prt.paper", "A5");
    const std::string name = "Shree Mahalaxmi Agro Industrial Products and Engineering Exports Private Limited";
    g.company([&](CompanyInfo& c) { c.name = name; });
    RecordingPage p;
    gstr3b_pdf(p, g.books, gstr3b_classify(g.books, 20260501, 20260531));
    EXPECT_EQ(cut_texts(p), std::vector<std::string>{});
    EXPECT_EQ(overlapping_texts(p), std::vector<std::string>{});
    EXPECT_EQ(texts_past(p, p.width - 40), std::vector<std::string>{});
    EXPECT_EQ(texts_below_least_size(p), std::vector<std::string>{});
    EXPECT_EQ(drawn_outside(p, p.height - 10), std::vector<std::string>{});
    const auto pages = pages_of(p);
    for (size_t n = 0; n < pages.size(); ++n) {
        std::vector<std::string> texts;
        for (const Call& c : pages[n])
            if (c.op == "text") texts.push_back(c.text);
        EXPECT_TRUE(printed_whole(texts, "Made by Bexla ERP from the books of " + name + "  (1-May-26 to 31-May-26)"))
            << "page " << n + 1;
        if (n == 0) {
            EXPECT_TRUE(printed_whole(texts, name));
        }
    }
}

// FORM GSTR-3B on A4 and A5: every head and label whole over its lines (table 6's heads on two
// lines or more), none set under the least size.
TEST(ReturnPages, Gstr3bFormOnA4AndA5) {
    for (const std::string paper : {"A4", "A5"}) {
        SCOPED_TRACE(paper);
        HardwareMonth m;
        m.g.books.set_meta("prt.paper", paper);
        Gstr3bFigures f = gstr3b_classify(m.g.books, 20260501, 20260531);
        f.itc_other.cgst = f.itc_other.sgst = 12345678900;  // a crore-sized credit in its cells
        RecordingPage p;
        gstr3b_pdf(p, m.g.books, f);
        EXPECT_EQ(texts_below_least_size(p), std::vector<std::string>{});
        EXPECT_EQ(cut_texts(p), std::vector<std::string>{});
        EXPECT_EQ(drawn_outside(p, p.height - 10), std::vector<std::string>{});
        const std::vector<std::string> texts = all_texts(p);
        for (const char* whole :
             {"Supplies made to Composition Taxable Persons", "Supplies made to Unregistered Persons",
              "From a supplier under composition scheme, Exempt and Nil rated supply",
              "Paid through ITC: Integrated Tax", "Paid through ITC: Central Tax", "Paid through ITC: State/UT Tax",
              "Paid through ITC: Cess", "Tax paid in cash", "ITC carried forward", "Total Taxable Value",
              "Place of Supply (State/UT)", "Amount of Integrated Tax", "12,34,56,789.00"})
            EXPECT_TRUE(printed_whole(texts, whole)) << whole;
    }
}

}  // namespace

}  // namespace return_pages_test
