/*
 * Checks the depreciation schedule report built from only an end date: its subtitle gives the
 * financial year that holds that date, an empty schedule shows one guidance row with a blank
 * total, and an asset with depreciation on gets one row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dates.h"
#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"

namespace depreciation_schedule_test {

namespace {

using Texts = std::vector<std::string>;

RQuery dep_query(int32_t to) {
    RQuery q;
    q.key = "dep";
    q.to = to;
    return q;
}

TEST(DepreciationSchedule, YearOfTheDateRowsAndEmptyMessage) {
    CompanyFixture f;
    // 15-Mar-27 still falls in the year from 1-Apr-26, while 1-Apr-27 starts the next one.
    const struct {
        int32_t to;
        int32_t start, end;
    } years[] = {{20270315, 20260401, 20270331}, {20270401, 20270401, 20280331}};
    for (const auto& y : years)
        EXPECT_EQ(build_report(f.books, dep_query(y.to)).subtitle,
                  "Sharma Traders   " + date_text(y.start) + " to " + date_text(y.end))
            << y.to;
    RTable none = build_report(f.books, dep_query(20270331));
    EXPECT_EQ(none.parts.at(0).rows.at(0).cells[0],
              "No asset has depreciation on (Fixed Assets ledger > Activate depreciation = Yes)");
    EXPECT_EQ(none.parts[0].total.cells[7], "");

    Ledger l;
    l.name = "Delivery Van";
    l.grp = f.group("Fixed Assets");
    l.opening = 100000;
    l.dep_on = true;
    l.dep_rate = 15;
    f.books.save_ledger(l);
    const RPart p = build_report(f.books, dep_query(20270331)).parts.at(0);
    ASSERT_EQ(p.rows.size(), 1u);
    const Texts& c = p.rows[0].cells;
    EXPECT_EQ(c[0], "Delivery Van");
    EXPECT_EQ(c[2], "15");
    // Amounts are in hundredths, so an opening of 100000 shows as 1,000.00; 15% of it gives the
    // 150.00 charge and leaves 850.00.
    EXPECT_EQ(c[3], "1,000.00");
    EXPECT_EQ(c[7], "150.00");
    EXPECT_EQ(c[8], "850.00");
    EXPECT_EQ(p.total.cells[7], "150.00");
    EXPECT_EQ(p.rows[0].key, "ledger:" + std::to_string(l.id));
}

}  // namespace

}  // namespace depreciation_schedule_test
