/*
 * Tests for the print layout helpers: the page border, the company's printed name, the
 * blank-or-formatted money text, the database error message and the stored print settings. Most
 * tests build a fresh CompanyFixture for each case, so no meta value from one case leaks into the
 * next. Drawing calls go to a RecordingPage, which keeps each call for checking.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/db.h"
#include "print/layout_ops.h"
#include "print/print_settings.h"
#include "tests/support/company_fixture.h"
#include "tests/support/recording_page.h"

namespace layout_ops_test {

namespace {

TEST(PageBox, FourLinesFromThirtyPoints) {
    RecordingPage p;
    // With a top of 100, a width of 535 and a height of 50, the box spans x 30 to 565 (30 + 535)
    // and y 100 to 150.
    page_box(p, 100, 535, 50);
    ASSERT_EQ(p.calls.size(), 4u);
    // Each row holds one line's start and end points, in this order: top edge, bottom edge, left
    // edge, right edge.
    const double expected[4][4] = {{30, 100, 565, 100}, {30, 150, 565, 150}, {30, 100, 30, 150}, {565, 100, 565, 150}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.calls[i].op, "line");
        EXPECT_DOUBLE_EQ(p.calls[i].x, expected[i][0]);
        EXPECT_DOUBLE_EQ(p.calls[i].y, expected[i][1]);
        EXPECT_DOUBLE_EQ(p.calls[i].x2, expected[i][2]);
        EXPECT_DOUBLE_EQ(p.calls[i].y2, expected[i][3]);
        EXPECT_DOUBLE_EQ(p.calls[i].size, 0.7);
    }
}

TEST(CompanyPrintName, MailingNameUnlessBlank) {
    struct Case {
        std::string mailing, printed;
    };
    // A mailing name made only of spaces, tabs or line breaks counts as blank and falls back to
    // the company name. A name with other text is printed as stored, surrounding spaces included.
    for (const Case& c : std::vector<Case>{{"   ", "Sharma Traders"},
                                           {"", "Sharma Traders"},
                                           {" \t\r\n", "Sharma Traders"},
                                           {"  Sharma & Sons  ", "  Sharma & Sons  "}}) {
        CompanyFixture co;
        CompanyInfo info = co.books.info;
        info.mailing = c.mailing;
        co.books.alter_company(info);
        EXPECT_EQ(company_print_name(co.books), c.printed) << "[" << c.mailing << "]";
    }
}

TEST(MoneyOrBlank, ZeroIsBlank) {
    EXPECT_EQ(money_or_blank(0), "");
    // Amounts are in hundredths, so -150 prints as 1.50 behind a "(-)" sign.
    EXPECT_EQ(money_or_blank(-150), "(-)1.50");
    // Digits above the thousands group are grouped in pairs, so 12345678 gives 1,23,456.78.
    EXPECT_EQ(money_or_blank(12345678), "1,23,456.78");
}

TEST(DbErrorText, TheConnectionsLastMessage) {
    CompanyFixture co;
    sqlite3_exec(co.books.db.handle, "SELECT * FROM no_such_table", nullptr, nullptr, nullptr);
    EXPECT_EQ(db_error_text(co.books.db), "no such table: no_such_table");
}

TEST(PrintSetting, StoredValueOrTheTablesDefault) {
    CompanyFixture co;
    // Each key is stored in meta under a "prt." prefix, and an unknown key gives an empty string
    // rather than a default.
    EXPECT_EQ(print_settings_table().size(), 49u);
    EXPECT_EQ(print_setting(co.books, "paper"), "A4");
    EXPECT_EQ(print_setting(co.books, "footer"), "This is a Computer Generated Invoice");
    EXPECT_EQ(print_setting(co.books, "no_such_key"), "");
    co.books.set_meta("prt.footer", "");  // an empty text counts as missing
    EXPECT_EQ(print_setting(co.books, "footer"), "This is a Computer Generated Invoice");
    co.books.set_meta("prt.paper", "a5");  // kept as stored, no change of case
    EXPECT_EQ(print_setting(co.books, "paper"), "a5");
}

TEST(PaperSize, PaperAndReportOrientation) {
    struct Case {
        std::string paper, orient;
        bool report;
        double w, h;
    };
    // Orientation is applied only to reports: A5 Landscape gives 595.28 by 419.53 for a report but
    // stays portrait otherwise. Paper names and "Landscape" match case-sensitively, so a name that
    // does not match, such as "a5" or "Legal", gives A4.
    const std::vector<Case> cases = {
        {"A4", "Landscape", true, 841.89, 595.28},
        {"A4", "Landscape", false, 595.28, 841.89},
        {"A5", "Landscape", false, 419.53, 595.28},
        {"A5", "Landscape", true, 595.28, 419.53},
        {"a5", "Portrait", true, 595.28, 841.89},  // lower case is not A5
        {"Letter", "Portrait", true, 612, 792},
        {"Legal", "landscape", true, 595.28, 841.89},
        {"", "", false, 595.28, 841.89},
    };
    for (const Case& c : cases) {
        CompanyFixture co;
        co.books.set_meta("prt.paper", c.paper);
        co.books.set_meta("prt.rpt_orient", c.orient);
        RecordingPage p;
        // The size starts at 1 by 1, so each check shows that paper_size overwrote it.
        p.width = p.height = 1;
        p.paper_size(co.books, c.report);
        EXPECT_DOUBLE_EQ(p.width, c.w) << c.paper << c.orient << c.report;
        EXPECT_DOUBLE_EQ(p.height, c.h) << c.paper << c.orient << c.report;
        // A page whose size the device fixed keeps it.
        RecordingPage fixed;
        fixed.width = 595.2;
        fixed.height = 842;
        fixed.size_fixed = true;
        fixed.paper_size(co.books, c.report);
        EXPECT_DOUBLE_EQ(fixed.width, 595.2);
        EXPECT_DOUBLE_EQ(fixed.height, 842);
    }
}

}  // namespace

}  // namespace layout_ops_test
