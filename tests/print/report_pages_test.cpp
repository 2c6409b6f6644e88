#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/report_records.h"
#include "print/pdf_file.h"
#include "print/report_pages.h"
#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"
#include "tests/support/recording_page.h"
#include "tests/support/shell_run.h"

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

}  // namespace
