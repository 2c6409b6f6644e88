#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/report_records.h"
#include "print/pdf_file.h"
#include "print/report_pages.h"
#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"
#include "tests/support/page_rules.h"
#include "tests/support/recording_page.h"
#include "tests/support/shell_run.h"
#include "tests/support/two_line_voucher.h"

namespace report_pages_test {

namespace {

using Call = RecordingPage::Call;

int count_op(const RecordingPage& p, const std::string& op) {
    int n = 0;
    for (const Call& c : p.calls)
        if (c.op == op) ++n;
    return n;
}

bool has_text(const RecordingPage& p, const std::string& text) {
    for (const Call& c : p.texts())
        if (c.text == text) return true;
    return false;
}

// The Day Book of April 2026, detailed.
RTable detailed_april_day_book(Books& books) {
    RQuery q;
    q.key = "daybook";
    q.from = 20260401;
    q.to = 20260430;
    q.detailed = true;
    return build_report(books, q);
}

RPart part_of(int rows, const std::string& title = "") {
    RPart part({"Particulars", "Debit", "Credit"}, {6, 2, 2}, "lrr");
    part.title = title;
    for (int i = 0; i < rows; ++i) part.rows.push_back(RLine({"Line " + std::to_string(i), "1.00", ""}));
    part.set_total({"Grand Total", "9.00", "9.00"});
    return part;
}

TEST(ColumnLayout, ProportionalToTheWeights) {
    const ColumnLayout l = column_layout(part_of(0), 36, 523.28);
    ASSERT_EQ(l.x.size(), 3u);
    EXPECT_NEAR(l.w[0], 313.968, 1e-9);
    EXPECT_NEAR(l.w[1], 104.656, 1e-9);
    EXPECT_NEAR(l.x[1], 349.968, 1e-9);
    EXPECT_NEAR(l.x[2], 454.624, 1e-9);
    RPart zero({"A"}, {0}, "l");
    EXPECT_DOUBLE_EQ(column_layout(zero, 36, 100).w[0], 0);
}

TEST(ReportPages, EmptyTableAndFooterSettings) {
    CompanyFixture co;
    RTable t;
    t.title = "Day Book";
    RecordingPage p;
    report_pages(p, co.books, t);
    EXPECT_EQ(count_op(p, "begin"), 1);
    EXPECT_EQ(count_op(p, "end"), 1);
    EXPECT_TRUE(has_text(p, "Day Book"));
    EXPECT_TRUE(has_text(p, "Page 1"));
    co.books.set_meta("prt.rpt_printed", "No");
    co.books.set_meta("prt.rpt_pageno", "No");
    co.books.set_meta("prt.rpt_company", "No");
    RecordingPage q;
    report_pages(q, co.books, t);
    ASSERT_EQ(q.texts().size(), 1u);  // the title only; the footer is its rule
    EXPECT_EQ(count_op(q, "line"), 1);
}

TEST(ReportPages, LongPartsBreakWithHeadsAndLevelsIndent) {
    CompanyFixture co;
    RTable t;
    t.title = "Trial Balance";
    t.parts = {part_of(150, "Accounts"), part_of(2)};
    t.parts[0].rows[1].level = 2;
    t.parts[0].rows[1].cells[0] = "   Indented";
    RPart no_heads;
    no_heads.title = "Hidden part";
    t.parts.push_back(no_heads);
    for (int i = 0; i < 80; ++i) t.notes.push_back("Note " + std::to_string(i));
    RecordingPage p;
    report_pages(p, co.books, t);
    const int pages = count_op(p, "begin");
    EXPECT_GE(pages, 4);
    EXPECT_EQ(count_op(p, "end"), pages);
    EXPECT_TRUE(has_text(p, "Page " + std::to_string(pages)));
    EXPECT_FALSE(has_text(p, "Hidden part"));
    double x0 = 0, x2 = 0;
    for (const Call& c : p.texts()) {
        if (c.text == "Line 0") x0 = c.x;
        if (c.text == "Indented") x2 = c.x;
        EXPECT_LE(c.y, p.height - 20) << c.text;
    }
    EXPECT_DOUBLE_EQ(x2 - x0, 12);
    // Every page after the first opens with the title and, within the long part, its heads.
    int heads = 0;
    for (const Call& c : p.texts())
        if (c.text == "Particulars") ++heads;
    EXPECT_GE(heads, 4);
}

TEST(ReportPages, BalanceSheetSideBySide) {
    CompanyFixture co;
    RTable t;
    t.title = "Balance Sheet";
    t.parts = {part_of(3), part_of(5)};
    RecordingPage p;
    report_pages(p, co.books, t);
    bool divider = false;
    for (const Call& c : p.calls)
        if (c.op == "line" && c.x == c.x2 && c.x == p.width * 0.5) divider = true;
    EXPECT_TRUE(divider);
    double y_left = -1, y_right = -2;
    for (const Call& c : p.texts()) {
        if (c.text == "Line 0" && c.x < p.width * 0.5) y_left = c.y;
        if (c.text == "Line 0" && c.x > p.width * 0.5) y_right = c.y;
    }
    EXPECT_DOUBLE_EQ(y_left, y_right);
}

// The calls that drew this text.
std::vector<Call> drawn(const RecordingPage& p, const std::string& text) {
    std::vector<Call> out;
    for (const Call& c : p.texts())
        if (c.text == text) out.push_back(c);
    return out;
}

// A figure column too narrow by its weight takes the room its widest figure and its head need
// from the descriptive columns, whose texts wrap instead; figures are never cut.
TEST(ReportPages, FigureColumnsWidenAndDescriptionsGiveWay) {
    CompanyFixture co;
    RTable t;
    t.title = "Day Book";
    RPart part({"Particulars", "Vch No.", "Debit Amount"}, {12, 1, 1}, "lrr");
    part.rows.push_back(RLine({std::string(200, 'P'), "INV/2026-27/000123", "1,00,00,00,000.00"}));
    part.rows.push_back(RLine({"Mehta & Sons", "7", "1.00 Dr"}));
    t.parts = {part};
    RecordingPage p;
    report_pages(p, co.books, t);
    EXPECT_LT(p.width, p.height);  // it fits upright
    for (const char* text : {"INV/2026-27/000123", "1,00,00,00,000.00", "Debit Amount", "Mehta & Sons", "1.00 Dr"}) {
        const std::vector<Call> calls = drawn(p, text);
        ASSERT_EQ(calls.size(), 1u) << text;
        EXPECT_DOUBLE_EQ(calls[0].size, 8.5) << text;
        EXPECT_LE(calls[0].x + p.text_width(text, calls[0].bold, 8.5), p.width - 36) << text;
    }
    // The long name gave way: a word too wide for its column even at the least size, it goes
    // on over lines of its column at that size, each but the last ending with a hyphen, none cut.
    std::vector<std::string> pieces;
    for (const Call& c : p.texts())
        if (c.text.rfind("PPP", 0) == 0) {
            pieces.push_back(c.text);
            EXPECT_DOUBLE_EQ(c.size, kLeastTextSize);
            EXPECT_LE(c.x + p.text_width(c.text, false, c.size), drawn(p, "INV/2026-27/000123")[0].x) << c.text;
        }
    ASSERT_GT(pieces.size(), 1u);
    for (size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_TRUE(pieces[i].ends_with("P-")) << pieces[i];
    EXPECT_TRUE(printed_whole(pieces, std::string(200, 'P')));
}

// A note alone in its line runs on over the empty cells after it, and a long description goes
// on over more lines in its column: neither is cut to a stub, and the next row starts below.
TEST(ReportPages, LoneNotesAndLongDescriptionsPrintWhole) {
    CompanyFixture co;
    RTable t;
    t.title = "GSTR-1";
    RPart empty({"GSTIN", "Invoice No.", "Date", "Value", "Rate", "Taxable Value", "IGST", "CGST", "SGST"},
                {2, 2, 2, 2, 1, 2, 2, 2, 2}, "lllrrrrrr");
    empty.rows.push_back(RLine({"(nothing in this table)"}));
    RPart hsn({"HSN", "Description", "UQC", "Quantity", "Value", "Taxable", "IGST", "CGST", "SGST"},
              {1, 2, 1, 1, 2, 2, 2, 2, 2}, "lllrrrrrr");
    const std::string description = "SEMI-MILLED OR WHOLLY-MILLED RICE, WHETHER OR NOT POLISHED OR GLAZED";
    hsn.rows.push_back(RLine({"10063010", description, "KGS", "1,250", "52,500.00", "50,000.00", "", "1,250.00",
                              "1,250.00"}));
    hsn.rows.push_back(RLine({"1006", "RICE", "KGS", "5", "210.00", "200.00", "", "5.00", "5.00"}));
    t.parts = {empty, hsn};
    RecordingPage p;
    report_pages(p, co.books, t);
    EXPECT_EQ(drawn(p, "(nothing in this table)").size(), 1u);
    std::string joined;
    double last_piece = 0;
    for (const Call& c : p.texts()) {
        EXPECT_FALSE(c.text.ends_with("..")) << c.text;
        if (description.find(c.text) != std::string::npos && c.text.size() > 3 && c.text != "RICE") {
            joined += (joined.empty() ? "" : " ") + c.text;
            last_piece = std::max(last_piece, c.y);
        }
    }
    EXPECT_EQ(joined, description);
    const std::vector<Call> next = drawn(p, "RICE");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_GT(next[0].y, last_piece + 4);  // the next row starts under the wrapped lines
}

// Figures that cannot fit an upright page at a comfortable size turn it to landscape; a
// printer's fixed paper keeps its way and the part's size steps down until they fit.
TEST(ReportPages, WideFiguresTurnThePageOrStepTheSizeDown) {
    CompanyFixture co;
    RTable t;
    t.title = "GSTR-1";
    const std::string amount = "1,00,00,00,000.00";  // 17 characters, 78 points at 8.5 here
    RPart part(std::vector<std::string>(8, "Tax"), std::vector<int32_t>(8, 1), "rrrrrrrr");
    part.rows.push_back(RLine(std::vector<std::string>(8, amount)));
    t.parts = {part};
    RecordingPage p;
    report_pages(p, co.books, t);
    EXPECT_GT(p.width, p.height);
    for (const Call& c : drawn(p, amount)) EXPECT_DOUBLE_EQ(c.size, 8.5);
    EXPECT_EQ(drawn(p, amount).size(), 8u);

    RecordingPage printer;
    printer.size_fixed = true;
    report_pages(printer, co.books, t);
    EXPECT_LT(printer.width, printer.height);
    const std::vector<Call> calls = drawn(printer, amount);
    ASSERT_EQ(calls.size(), 8u);
    for (const Call& c : calls) {
        EXPECT_DOUBLE_EQ(c.size, 6.5);
        EXPECT_LE(c.x + printer.text_width(amount, false, 6.5), printer.width - 36);
    }
}

// A table that fits a page of its own is kept whole, whatever stood on the page before it: the
// first page under the company's heading, or a page another long table went on over with its
// title and heads, is no measure of the page the table would move to.
TEST(ReportPages, ATableThatFitsAPageIsKeptWholeAfterAnyPage) {
    CompanyFixture co;
    co.books.set_meta("prt.paper", "A5");
    auto table = [](int before, int rows) {
        RTable t;
        t.title = "GSTR-1";
        t.subtitle = "Sharma Traders  1-Apr-26 to 30-Apr-26";
        RPart first({"Particulars with a head over three lines of its narrow column", "Debit", "Credit"}, {1, 6, 6},
                    "lrr");
        first.title = "HSN-wise summary - B2B (12)";
        for (int i = 0; i < before; ++i) first.rows.push_back(RLine({"A" + std::to_string(i), "1.00", ""}));
        RPart second = part_of(0, "HSN-wise summary - B2C (12)");
        for (int i = 0; i < rows; ++i) second.rows.push_back(RLine({"B row " + std::to_string(i), "1.00", ""}));
        t.parts = {first, second};
        return t;
    };
    int kept = 0;
    for (const int before : {3, 45}) {
        for (int rows = 1; rows <= 40; ++rows) {
            SCOPED_TRACE(std::to_string(before) + " lines before, " + std::to_string(rows) + " rows");
            // The same table alone on a page under the heading of a later page.
            RTable alone = table(0, rows);
            alone.parts.erase(alone.parts.begin());
            co.books.set_meta("prt.rpt_company", "No");
            RecordingPage own;
            report_pages(own, co.books, alone);
            co.books.set_meta("prt.rpt_company", "Yes");
            if (pages_starting(own, "B row ").size() != 1) continue;
            RecordingPage p;
            report_pages(p, co.books, table(before, rows));
            EXPECT_EQ(pages_starting(p, "B row ").size(), 1u);
            ++kept;
        }
    }
    EXPECT_GT(kept, 30);
}

// A table too tall for a page is not begun with one row alone at a page's foot: wherever the
// table before it ends, the first page of a split table holds two of its rows or none. A
// description taller than a page goes on under the next page's heads, whole and inside the
// foot, the next row starting below it.
TEST(ReportPages, TallTablesAndRowsGoOnOverPagesWithoutLoneRows) {
    CompanyFixture co;
    co.books.set_meta("prt.paper", "A5");
    for (int before = 1; before <= 34; ++before) {
        SCOPED_TRACE(std::to_string(before) + " lines before");
        RTable t;
        t.title = "GSTR-1";
        RPart second({"HSN", "Description", "Taxable Value"}, {1, 2, 2}, "llr");
        second.title = "HSN-wise summary - B2C (12)";
        for (int i = 0; i < 16; ++i)
            second.rows.push_back(RLine({"Row " + std::to_string(i),
                                         "OTHER BARS AND RODS OF IRON OR NON-ALLOY STEEL, NOT FURTHER WORKED THAN "
                                         "FORGED, HOT-ROLLED, HOT-DRAWN OR HOT-EXTRUDED, BUT INCLUDING THOSE TWISTED",
                                         "1,23,45,678.00"}));
        t.parts = {part_of(before, "Before"), second};
        RecordingPage p;
        report_pages(p, co.books, t);
        const std::vector<int> pages = pages_starting(p, "Row ");
        ASSERT_GE(pages.size(), 2u);
        int on_first = 0;
        for (const std::string& text : page_texts(p, static_cast<size_t>(pages.front())))
            on_first += text.starts_with("Row ");
        EXPECT_GE(on_first, 2);
    }
    RTable t;
    t.title = "GSTR-1";
    std::string description;
    for (int i = 0; i < 120; ++i) description += "WIRE CABLE " + std::to_string(i) + ", ";
    description.resize(description.size() - 2);
    RPart hsn({"HSN", "Description", "UQC", "Total Value", "Taxable Value", "IGST", "CGST", "SGST"},
              {1, 1, 1, 2, 2, 2, 2, 2}, "lllrrrrr");
    hsn.rows.push_back(RLine({"8544", description, "NOS", "12,34,56,789.00", "11,41,97,250.00", "", "1.00", "1.00"}));
    hsn.rows.push_back(RLine({"1508", "GROUND-NUT OIL", "KGS", "1.00", "1.00", "", "1.00", "1.00"}));
    t.parts = {hsn};
    RecordingPage p;
    report_pages(p, co.books, t);
    EXPECT_EQ(drawn_outside(p, p.height - 20), std::vector<std::string>{});
    EXPECT_EQ(overlapping_texts(p), std::vector<std::string>{});
    EXPECT_GE(pages_starting(p, "WIRE").size(), 2u);
    // Read down its column, the heads left out.
    std::vector<std::string> pieces;
    double x = -1;
    for (const Call& c : p.texts())
        if (c.text.starts_with("WIRE")) x = c.x;
    for (const Call& c : p.texts())
        if (!c.bold && c.x == x && !c.text.starts_with("GROUND")) pieces.push_back(c.text);
    EXPECT_TRUE(printed_whole(pieces, description));
    EXPECT_EQ(pages_starting(p, "GROUND-NUT OIL").size(), 1u);
}

// The detailed Day Book and a party's detailed account on A5, measured in the printer's type,
// of invoices whose goods have long names of every length and figures in crores: wherever an
// item's line wraps, a quantity stays with its unit and an amount with its "Dr" or "Cr"; no line
// begins with a unit.
TEST(ReportPages, DetailedLinesOnA5KeepAQuantityWithItsUnit) {
    CompanyFixture co;
    co.books.set_meta("prt.paper", "A5");
    const int64_t party = co.ledger("Maharashtra State Co-operative Agricultural Marketing Federation", "Sundry Debtors");
    const int64_t sales = co.books.ledger_by_name("Sales")->id;
    std::string name = "Basmati Rice Premium Long Grain Aged Two Years 25 Kg Bag";
    for (int i = 0; i < 24; ++i) {
        name += i % 3 ? "x" : " W";
        const int64_t item = co.item(name, "Nos");
        LedgerEntry goods = CompanyFixture::entry(sales, 0);
        goods.inv = {CompanyFixture::line(item, 1, 123456789, 12'345'678'900),
                     CompanyFixture::line(item, 1'000'000, 12.5, 1'250'000'000)};
        goods.amount = -(12'345'678'900 + 1'250'000'000);
        Voucher v = co.voucher("Sales", 20260410, {CompanyFixture::entry(party, -goods.amount), goods});
        v.party = party;
        co.books.save_voucher(v);
    }
    for (const char* key : {"daybook", "ledger"}) {
        SCOPED_TRACE(key);
        RQuery q;
        q.key = key;
        q.id = party;
        q.from = 20260401;
        q.to = 20260430;
        q.detailed = true;
        q.invdet = true;
        const RTable t = build_report(co.books, q);
        RecordingPage p;
        p.printer_type = true;
        report_pages(p, co.books, t);
        EXPECT_EQ(overlapping_texts(p), std::vector<std::string>{});
        int quantities = 0;
        for (const Call& c : p.texts()) {
            EXPECT_FALSE(c.text.starts_with("Nos")) << c.text;
            EXPECT_TRUE(c.text != "Dr" && c.text != "Cr" && !c.text.starts_with("Dr ") && !c.text.starts_with("Cr "))
                << c.text;
            quantities += c.text.find("10,00,000 Nos") != std::string::npos;
        }
        EXPECT_EQ(quantities, 24);
    }
}

void headings_wrap_on_every_page(const std::string& name) {
    SCOPED_TRACE(name);
    CompanyFixture co(name);
    co.books.set_meta("prt.paper", "A5");
    const int64_t party = co.ledger("Mehta & Sons Wholesale Cloth Merchants", "Sundry Debtors");
    const int64_t sales = co.books.ledger_by_name("Sales")->id;
    for (int i = 0; i < 40; ++i) {
        Voucher v = co.voucher("Journal", 20260410 + i % 20, {CompanyFixture::entry(party, 12'345'678'901'234 + i),
                                                             CompanyFixture::entry(sales, -(12'345'678'901'234 + i))});
        co.books.save_voucher(v);
    }
    for (const char* key : {"daybook", "tb"}) {
        SCOPED_TRACE(key);
        RQuery q;
        q.key = key;
        q.from = 20260401;
        q.to = 20270331;
        const RTable t = build_report(co.books, q);
        ASSERT_NE(t.subtitle.find(name), std::string::npos);
        RecordingPage p;
        report_pages(p, co.books, t);
        EXPECT_EQ(cut_texts(p), std::vector<std::string>{});
        EXPECT_EQ(overlapping_texts(p), std::vector<std::string>{});
        EXPECT_EQ(drawn_outside(p, p.height - 20), std::vector<std::string>{});
        const auto pages = pages_of(p);
        if (std::string(key) == "daybook") {
            EXPECT_GE(pages.size(), 2u);
        }
        for (size_t n = 0; n < pages.size(); ++n) {
            std::vector<std::string> texts;
            for (const Call& c : pages[n])
                if (c.op == "text" && (c.size == 8.5 || c.size == 11.5 || c.size == 13)) texts.push_back(c.text);
            EXPECT_TRUE(printed_whole(texts, t.subtitle)) << "page " << n + 1;
            // The period keeps to one line.
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
                return text.find("1-Apr-26 to 31-Mar-27") != std::string::npos;
            })) << "page " << n + 1;
            EXPECT_TRUE(printed_whole(texts, t.title)) << "page " << n + 1;
            if (n == 0) {
                EXPECT_TRUE(printed_whole(texts, name));
            }
        }
        // As a PDF in the face's own measures: a valid file, the period whole on every page.
        PdfPage vector(kA5Short, kA5Long);
        report_pages(vector, co.books, t);
        const std::string pdf = saved(co.dir, std::string(key) + ".pdf", write_vector_pdf(vector));
        EXPECT_EQ(run("qpdf --check '" + pdf + "'").status, 0);
        for (size_t n = 1; n <= vector.pages.size(); ++n) {
            const std::string text =
                run("pdftotext -layout -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" + pdf + "' -").out;
            EXPECT_NE(text.find("1-Apr-26 to 31-Mar-27"), std::string::npos) << text;
            EXPECT_EQ(text.find(".."), std::string::npos) << text;
        }
    }
}

// On A5 a long company name and the period after it in a report's subtitle go over the lines
// the page's width needs, on every page of the Day Book and the Trial Balance: the name and the
// period print whole at their own size, nothing cut with "..", nothing over anything. The second
// name is one after which a plain word wrap would break the period itself over two lines.
TEST(ReportPages, HeadingsWrapOnEveryPageOfSmallPaper) {
    for (const std::string name : {"Shree Mahalaxmi Agro Industrial Products and Engineering Exports Private Limited",
                                   "Maharashtra Agro Industrial Products and Engineering Exports Private Limited"})
        headings_wrap_on_every_page(name);
}

// The Day Book as a PDF, read back by pdftotext: its heads and every amount print whole.
TEST(ReportPages, DayBookPdfShowsHeadsAndAmountsWhole) {
    CompanyFixture co;
    const int64_t party = co.ledger("Mehta & Sons Wholesale Cloth Merchants", "Sundry Debtors");
    const int64_t sales = co.ledger("Sales A/c", "Sales Accounts");
    for (const int64_t amount : {1290400000LL, 997940000LL, 54855900LL}) {
        Voucher v = co.voucher("Journal", 20260410, {CompanyFixture::entry(party, amount),
                                                     CompanyFixture::entry(sales, -amount)});
        co.books.save_voucher(v);
    }
    RQuery q;
    q.key = "daybook";
    q.from = 20260401;
    q.to = 20260430;
    const RTable t = build_report(co.books, q);
    PdfPage vector(kA4Short, kA4Long);
    report_pages(vector, co.books, t);
    const std::string pdf = saved(co.dir, "daybook.pdf", write_vector_pdf(vector));
    const std::string text = run("pdftotext -layout '" + pdf + "' -").out;
    for (const char* whole : {"Debit Amount", "Credit Amount", "1,29,04,000.00", "99,79,400.00", "5,48,559.00"})
        EXPECT_NE(text.find(whole), std::string::npos) << whole << "\n" << text;
    EXPECT_EQ(text.find(".."), std::string::npos) << text;
}

// Every report of the catalogue, on a company with a few vouchers' worth of masters, becomes a
// PDF that an outside reader accepts.
TEST(ReportPages, EveryReportOfTheCatalogueMakesAValidPdf) {
    CompanyFixture co;
    for (const ReportDef& def : report_catalogue()) {
        if (!report_available(def.key)) continue;
        SCOPED_TRACE(def.key);
        RQuery q;
        q.key = def.key;
        q.arg = def.arg;
        q.from = 20260401;
        q.to = 20270331;
        if (def.key == "ledger") q.id = co.books.ledger_by_name("Cash")->id;
        RTable t;
        try {
            t = build_report(co.books, q);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        const std::string pdf = pdf_bytes([&](Page& page) { report_pages(page, co.books, t); });
        const std::string path = co.dir.file("report.pdf");
        std::ofstream(path, std::ios::binary) << pdf;
        const Shell check = run("qpdf --check '" + path + "'");
        EXPECT_EQ(check.status, 0) << check.out;
    }
}

// The Day Book printed with details on A5, holding a 60-line invoice: the voucher's detail lines
// go on over the pages they need, each page after the first repeats the part's heads, and
// nothing is drawn past the foot or set under the least size; every item's line reaches paper.
TEST(ReportPages, DetailedDayBookOnSmallPaperKeepsEveryLine) {
    CompanyFixture co;
    co.books.set_meta("prt.paper", "A5");
    const int64_t party = co.ledger("Patil Hardware and Building Materials", "Sundry Debtors");
    const int64_t sales = co.books.ledger_by_name("Sales")->id;
    LedgerEntry goods = CompanyFixture::entry(sales, 0);
    int64_t total = 0;
    for (int i = 1; i <= 60; ++i) {
        const int64_t item = co.item("Steel Butt Hinge " + std::to_string(i) + " inch Heavy", "Pcs");
        goods.inv.push_back(CompanyFixture::line(item, i, 410, i * 41000));
        total += i * 41000;
    }
    goods.amount = -total;
    Voucher v = co.voucher("Sales", 20260410, {CompanyFixture::entry(party, total), goods});
    v.party = party;
    co.books.save_voucher(v);
    RQuery q;
    q.key = "daybook";
    q.from = 20260401;
    q.to = 20260430;
    q.detailed = true;
    q.invdet = true;
    const RTable t = build_report(co.books, q);
    RecordingPage p;
    report_pages(p, co.books, t);
    const auto pages = pages_of(p);
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(drawn_outside(p, p.height - 20), std::vector<std::string>{});  // the footer at H - 22
    EXPECT_EQ(texts_below_least_size(p), std::vector<std::string>{});
    for (size_t n = 1; n < pages.size(); ++n) {
        bool heads = false;
        for (const Call& c : pages[n]) heads = heads || (c.op == "text" && c.text == "Particulars");
        EXPECT_TRUE(heads) << "page " << n + 1;
    }
    std::string all;
    for (const Call& c : p.texts()) all += c.text + " ";
    for (int i = 1; i <= 60; ++i)
        EXPECT_NE(all.find("Hinge " + std::to_string(i) + " inch"), std::string::npos) << i;
}

// The detailed Day Book on A5, its vouchers' lines falling at every place down a page (a first
// voucher of two to four entries before payments of two): a voucher's line never stands alone at
// a page's foot with its entries on the next page; it goes over with the first of them.
TEST(ReportPages, ADayBookVoucherLineStaysWithItsFirstEntryOnA5) {
    for (int first_entries = 2; first_entries <= 4; ++first_entries) {
        SCOPED_TRACE(std::to_string(first_entries) + " entries in the first voucher");
        CompanyFixture co;
        co.books.set_meta("prt.paper", "A5");
        const int64_t cash = co.books.ledger_by_name("Cash")->id;
        std::vector<int64_t> heads;
        for (int i = 1; i < first_entries; ++i)
            heads.push_back(co.ledger("Office Expense " + std::to_string(i), "Indirect Expenses"));
        std::vector<LedgerEntry> entries{CompanyFixture::entry(cash, -300000)};
        for (const int64_t head : heads)
            entries.push_back(CompanyFixture::entry(head, 300000 / static_cast<int64_t>(heads.size())));
        Voucher journal = co.voucher("Journal", 20260401, entries);
        co.books.save_voucher(journal);
        for (int i = 0; i < 40; ++i)
            save_two_line_voucher(co.books, "Payment", 20260402 + i % 20, heads.front(), cash, 10000 + i);
        const RTable t = detailed_april_day_book(co.books);
        RecordingPage p;
        p.printer_type = true;
        report_pages(p, co.books, t);
        ASSERT_GE(pages_of(p).size(), 3u);
        EXPECT_EQ(pages_ending_with_a_head(p, p.height - 30, day_book_voucher_line), std::vector<int>{});
        EXPECT_EQ(page_faults(p), std::vector<std::string>{});

        // The PDF as an outside reader reads it: each page but the last ends with an entry, never
        // a voucher's line (a date at the left), above its foot ("Printed ...", "Page n").
        PdfPage vector(kA4Short, kA4Long);
        report_pages(vector, co.books, t);
        const std::string pdf = saved(co.dir, "daybook.pdf", write_vector_pdf(vector));
        EXPECT_EQ(run("qpdf --check '" + pdf + "'").status, 0);
        const std::vector<std::string> pages = pdf_pages_text(pdf);
        ASSERT_EQ(pages.size(), pages_of(p).size());
        const std::regex dated(R"(^\s*\d{1,2}-[A-Z][a-z]{2}-\d{2}\s)");
        for (size_t n = 0; n + 1 < pages.size(); ++n) {
            std::vector<std::string> lines;
            std::istringstream in(pages[n]);
            for (std::string line; std::getline(in, line);)
                if (line.find_first_not_of(' ') != std::string::npos && line.find("Printed ") == std::string::npos &&
                    line.find("Page ") == std::string::npos)
                    lines.push_back(line);
            ASSERT_FALSE(lines.empty());
            EXPECT_FALSE(std::regex_search(lines.back(), dated)) << "page " << n + 1 << ": " << lines.back();
        }
    }
}

// A list printed a block at a time prints as the same list held whole: a line that heads the
// lines under it keeps with the first of them across the blocks' edges too.
TEST(ReportPages, AListReadInBlocksPrintsAsTheListHeldWhole) {
    CompanyFixture co;
    co.books.set_meta("prt.paper", "A5");
    RTable t;
    t.title = "Day Book";
    RPart part({"Date", "Particulars", "Debit", "Credit"}, {2, 6, 2, 2}, "llrr");
    for (int v = 0; part.rows.size() < 2600; ++v) {
        part.rows.push_back(RLine({"1-Apr-26", "Voucher " + std::to_string(v), "100.00", ""}));
        for (int e = 0; e <= v % 3; ++e) part.rows.push_back(RLine({"", "    Entry " + std::to_string(e), "", "1.00"}, 1));
    }
    t.parts = {part};
    RecordingPage held;
    report_pages(held, co.books, t);
    const std::vector<RLine> all = part.rows;
    ReportRows rows;
    rows.count = static_cast<int64_t>(all.size());
    rows.read = [&all](int64_t first, int64_t n) {
        const auto from = all.begin() + first;
        return std::vector<RLine>(from, from + std::min<int64_t>(n, static_cast<int64_t>(all.size()) - first));
    };
    RTable frame = t;
    frame.parts[0].rows.clear();
    RecordingPage read;
    report_pages(read, co.books, frame, &rows);
    ASSERT_EQ(read.calls.size(), held.calls.size());
    for (size_t i = 0; i < held.calls.size(); ++i) {
        ASSERT_EQ(read.calls[i].op, held.calls[i].op) << i;
        ASSERT_EQ(read.calls[i].text, held.calls[i].text) << i;
        ASSERT_EQ(read.calls[i].y, held.calls[i].y) << i;
    }
    auto voucher = [](const Call& c) { return c.text.starts_with("Voucher "); };
    EXPECT_EQ(pages_ending_with_a_head(read, read.height - 30, voucher), std::vector<int>{});
}

// The detailed Day Book on A5 with a manufacturing journal whose product was entered between
// its inputs, and a purchase: its voucher types print whole in their narrow column (set smaller,
// never broken without a hyphen), nothing passes the frame, and the journal's lines read as the
// voucher screen shows them: what was consumed, on the credit side, then what was made, on the
// debit side, each marked.
TEST(ReportPages, DetailedDayBookOnA5KeepsWordsAndTellsAStockJournalApart) {
    CompanyFixture co;
    co.books.set_meta("prt.paper", "A5");
    const int64_t sheet = co.item("Steel Sheet", "Kg"), bolt = co.item("Bolts"), frame = co.item("Steel Frame");
    const int64_t supplier = co.ledger("Rajasthan Rolling Mills", "Sundry Creditors");
    Voucher bought = co.voucher("Purchase", 20260402, {CompanyFixture::entry(supplier, -6'000'000)});
    LedgerEntry goods = CompanyFixture::entry(co.books.ledger_by_name("Purchase")->id, 6'000'000);
    goods.inv = {CompanyFixture::line(sheet, 100, 500, 5'000'000), CompanyFixture::line(bolt, 100, 100, 1'000'000)};
    bought.entries.push_back(goods);
    co.books.save_voucher(bought);
    Voucher made = co.voucher("Manufacturing Journal", 20260405, {});
    made.inv = {CompanyFixture::stock_line(sheet, 10, 500'000, 1), CompanyFixture::stock_line(frame, 2, 600'000, 2),
                CompanyFixture::stock_line(bolt, 10, 100'000, 1)};
    co.books.save_voucher(made);
    const RTable t = detailed_april_day_book(co.books);
    std::vector<std::vector<std::string>> journal;
    bool in_journal = false;
    for (const RLine& l : t.parts.at(0).rows) {
        if (l.level == 0) in_journal = l.cells.at(2) == "Manufacturing Journal";
        else if (in_journal) journal.push_back({l.cells.at(1), l.cells.at(4), l.cells.at(5)});
    }
    EXPECT_EQ(journal, (std::vector<std::vector<std::string>>{{"    Steel Sheet  10 Kg  (consumed)", "", "5,000.00"},
                                                              {"    Bolts  10 Nos  (consumed)", "", "1,000.00"},
                                                              {"    Steel Frame  2 Nos  (produced)", "6,000.00", ""}}));
    RecordingPage p;
    report_pages(p, co.books, t);
    EXPECT_EQ(drawn_outside(p, p.height - 20), std::vector<std::string>{});
    EXPECT_EQ(texts_below_least_size(p), std::vector<std::string>{});
    std::vector<std::string> texts;
    for (const Call& c : p.texts()) texts.push_back(c.text);
    for (const char* whole : {"Manufacturing Journal", "Purchase", "Vch Type", "Steel Frame 2 Nos (produced)"})
        EXPECT_TRUE(printed_whole(texts, whole)) << whole;
}

}  // namespace

}  // namespace report_pages_test
