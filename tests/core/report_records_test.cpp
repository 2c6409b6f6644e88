/*
 * Checks the report records' defaults and copying: a fresh query, table, line and part start as
 * the later steps expect, a part keeps only its last total, copying a table keeps every nested row
 * while moving one empties the source, a copied menu item calls the same action, and a bank
 * statement works out its balance before a date from its lines. The cases are independent and
 * share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/bank_records.h"
#include "core/menu_item.h"
#include "core/report_records.h"

namespace report_records_test {

namespace {

using Names = std::vector<std::string>;

TEST(ReportRecords, FreshRequestAndResult) {
    RQuery q;
    EXPECT_TRUE(q.c_close);
    EXPECT_FALSE(q.c_open || q.c_trans || q.c_net || q.detailed || q.running || q.narr || q.invdet || q.det_hsn);
    EXPECT_EQ(q.names, 0);
    EXPECT_EQ(q.det, 0);
    EXPECT_EQ(q.id, 0);

    RTable t;
    EXPECT_EQ(t.corrections, -1);  // no GST return: no corrections notice
    EXPECT_TRUE(t.parts.empty());

    RLine line({"a", "b"}, 2, true, "voucher:7");
    EXPECT_FALSE(line.italic);
    EXPECT_TRUE(line.colours.empty());
    EXPECT_FALSE(line.rule);
    EXPECT_EQ(line.level, 2);

    RPart part({"Particulars", "Amount"}, {6, 2}, "lr");
    EXPECT_TRUE(part.title.empty());
    EXPECT_FALSE(part.has_total);
    // The second set_total replaces the first rather than adding to it, so total holds only the
    // last cells, and it is bold at level 0 with an empty key.
    part.set_total({"Total", "1.00"});
    part.set_total({"Grand Total", "2.00"});
    EXPECT_TRUE(part.has_total);
    EXPECT_EQ(part.total.cells, (Names{"Grand Total", "2.00"}));
    EXPECT_TRUE(part.total.bold);
    EXPECT_EQ(part.total.level, 0);
    EXPECT_TRUE(part.total.key.empty());
}

TEST(ReportRecords, CopyingAndMovingATable) {
    RTable t;
    t.title = "Trial Balance";
    t.subtitle = "Sharma Traders";
    t.key = "tb";
    t.id = 9;
    t.notes = {"note"};
    t.corrections_note = "2 corrections";
    RPart part({"Particulars"}, {6}, "l");
    part.rows.push_back(RLine({"Cash"}, 0, false, "ledger:1"));
    part.head_lines.push_back(RLine({"Opening"}));
    part.set_total({"Total"});
    t.parts.push_back(part);

    // A plain copy must carry the nested parts, with their rows, head lines and weights, as well
    // as the top-level fields.
    RTable copy = t;
    ASSERT_EQ(copy.parts.size(), 1u);
    EXPECT_EQ(copy.parts[0].rows[0].key, "ledger:1");
    EXPECT_EQ(copy.parts[0].head_lines[0].cells, Names{"Opening"});
    EXPECT_EQ(copy.parts[0].weights, std::vector<int32_t>{6});
    EXPECT_EQ(copy.notes, Names{"note"});
    EXPECT_EQ(copy.id, 9);

    RTable moved(std::move(t));
    EXPECT_EQ(moved.title, "Trial Balance");
    EXPECT_EQ(moved.parts.size(), 1u);
    // The source is checked after the move, so a change that copied these members instead of
    // moving them would fail here.
    EXPECT_TRUE(t.title.empty() && t.subtitle.empty() && t.key.empty() && t.corrections_note.empty());
    EXPECT_TRUE(t.parts.empty() && t.notes.empty());
}

TEST(ReportRecords, ACopiedMenuItemRunsTheSameAction) {
    int runs = 0;
    MenuItem item;
    item.caption = "Day Book";
    item.action = [&runs] { ++runs; };
    item.hotkey = 'D';
    // The copy's action runs first and the original's after; both increment the one captured
    // counter, so a count of two shows the copy kept a working action. The copy's align was never
    // set, so 'l' is its default.
    MenuItem copy = item;
    copy.action();
    item.action();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(copy.align, 'l');
}

TEST(ReportRecords, StatementBalanceBeforeADate) {
    BankStatement s;
    s.opening = 1000;
    auto line = [](int32_t date, int64_t amount, bool has_balance, int64_t balance) {
        StatementLine l;
        l.date = date;
        l.amount = amount;
        l.has_balance = has_balance;
        l.balance = balance;
        return l;
    };
    // The first and last lines state a balance; the middle one has has_balance false, so its
    // balance must be carried forward from the line before.
    s.lines = {line(20260401, 500, true, 1500), line(20260402, -200, false, 0), line(20260405, 100, true, 1400)};
    EXPECT_EQ(s.balance_before(20260401), 1000);
    EXPECT_EQ(s.balance_before(20260402), 1500);
    EXPECT_EQ(s.balance_before(20260403), 1300);
    EXPECT_EQ(s.balance_before(20260501), 1400);
}

}  // namespace

}  // namespace report_records_test
