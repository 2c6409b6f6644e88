/*
 * Tests how Books works out and posts depreciation for a fixture company. Asset ledgers are
 * created with a rate, a method and a half-year flag, and are bought and sold through Payment and
 * Receipt vouchers against Cash. Each test then checks the rows from depreciation_for or the
 * journal from post_depreciation. Amounts are in hundredths, so 10000000 is 100,000.00. The tests
 * cover the written-down-value rules and rounding, deletions, straight-line capping, replacing the
 * automatic journal, and failed posts leaving the earlier state untouched.
 */
#include <gtest/gtest.h>

#include "tests/support/error_of.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "tests/support/company_fixture.h"

namespace depreciation_test {

namespace {


// One accounting year from April to March, written as yyyymmdd integers. The purchase dates in the
// tests are counted back from kTo with add_days.
constexpr int32_t kFrom = 20260401, kTo = 20270331;

struct Assets : CompanyFixture {
    // Read when the fixture is built, so it relies on CompanyFixture having seeded a ledger named
    // Cash.
    int64_t cash = books.ledger_by_name("Cash")->id;

    // The defaults give a written-down-value asset in Fixed Assets with the half-year rule and
    // depreciation on. Each test overrides only the fields it varies, and the id comes from
    // save_ledger.
    int64_t asset(const std::string& name, int64_t opening, double rate, const std::string& method = "WDV",
                  bool half = true, const std::string& group_name = "Fixed Assets", bool on = true) {
        Ledger l;
        l.name = name;
        l.grp = group(group_name);
        l.opening = opening;
        l.dep_on = on;
        l.dep_rate = rate;
        l.dep_method = method;
        l.dep_half = half;
        return books.save_ledger(l);
    }
    // Positive: bought (a debit to the asset); negative: sold.
    int64_t move(int64_t ledger, int32_t date, int64_t amount, const std::string& narration = "") {
        // The sign picks the voucher type, and the two entries always balance. A sale of -2000000
        // credits the asset 20,000.00 and debits Cash 20,000.00.
        Voucher v = voucher(amount > 0 ? "Payment" : "Receipt", date, {entry(ledger, amount), entry(cash, -amount)});
        // A narration that starts with the auto-depreciation marker makes depreciation_for treat
        // the movement as earlier depreciation, not as a sale; the straight-line test depends on
        // this.
        v.narration = narration;
        return books.save_voucher(v);
    }
    std::map<int64_t, DepreciationRow> schedule(int32_t from = kFrom, int32_t to = kTo) {
        std::map<int64_t, DepreciationRow> out;
        // Rows are keyed by ledger id for direct lookup, which drops their order. The ordering
        // check therefore calls depreciation_for itself.
        for (const auto& r : books.depreciation_for(from, to)) out[r.ledger] = r;
        return out;
    }
    int64_t auto_journals() {
        // Counts vouchers whose narration starts with the marker that post_depreciation writes. It
        // shows that posting again leaves exactly one such journal.
        return count("SELECT COUNT(*) FROM vouchers WHERE narration LIKE '[Auto depreciation]%'");
    }
};

TEST(Depreciation, WrittenDownValueWithTheHalfYearRuleAndRupeeRounding) {
    Assets f;
    struct Case {
        const char* name;
        int64_t opening;
        double rate;
        bool half;
        int32_t days_before_end;  // of an addition of 40,000.00; -1 for none
        int64_t expected;         // 0: no row
    } cases[] = {
        {"Machinery 100 days", 10000000, 15, true, 100, 1800000},  // 15,000.00 + 3,000.00
        {"Machinery 178 days", 10000000, 15, true, 178, 1800000},
        {"Machinery 179 days", 10000000, 15, true, 179, 2100000},  // the full rate
        {"Machinery no rule", 10000000, 15, false, 100, 2100000},
        {"Round down", 12345490, 10, true, -1, 1234500},  // 12,345.49 posts 12,345.00
        {"Round up", 12345500, 10, true, -1, 1234600},    // 12,345.50 posts 12,346.00
        {"Too small", 490, 10, true, -1, 0},              // 0.49 posts nothing
    };
    std::map<std::string, int64_t> ids;
    for (const auto& c : cases) {
        ids[c.name] = f.asset(c.name, c.opening, c.rate, "WDV", c.half);
        // An addition 178 days before year end lands in additions_half at half the rate, while 179
        // days lands in additions_full. So 40,000.00 adds 3,000.00 in the first case and 6,000.00
        // in the second.
        if (c.days_before_end >= 0) f.move(ids[c.name], add_days(kTo, -c.days_before_end), 4000000);
    }
    // Not depreciated: switched off, no rate, outside Fixed Assets.
    int64_t off = f.asset("Switched off", 10000000, 15, "WDV", true, "Fixed Assets", false);
    int64_t no_rate = f.asset("No rate", 10000000, 0);
    int64_t stock = f.asset("Not fixed", 10000000, 15, "WDV", true, "Current Assets");

    auto rows = f.schedule();
    for (const auto& c : cases) {
        int64_t id = ids[c.name];
        // Expected 0 means rounding to whole rupees left nothing to post. In that case
        // depreciation_for gives no row at all rather than a zero row.
        if (c.expected == 0) {
            EXPECT_FALSE(rows.count(id)) << c.name;
            continue;
        }
        ASSERT_TRUE(rows.count(id)) << c.name;
        EXPECT_EQ(rows[id].depreciation, c.expected) << c.name;
        EXPECT_EQ(rows[id].opening, c.opening) << c.name;
    }
    EXPECT_EQ(rows[ids["Machinery 100 days"]].additions_half, 4000000);
    EXPECT_EQ(rows[ids["Machinery 179 days"]].additions_full, 4000000);
    EXPECT_EQ(rows[ids["Machinery 179 days"]].additions_half, 0);
    // Each of these is left out for its own reason: depreciation switched off, a zero rate, or a
    // group other than Fixed Assets.
    for (int64_t id : {off, no_rate, stock}) EXPECT_FALSE(rows.count(id));

    // Rows come in ledger name order.
    auto list = f.books.depreciation_for(kFrom, kTo);
    // The comparison ignores case and must be strictly increasing, so two names equal apart from
    // case would fail here.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_LT(lower(f.books.ledger_name(list[i - 1].ledger)), lower(f.books.ledger_name(list[i].ledger)));
}

TEST(Depreciation, DeletionsAndAnOverSoldAsset) {
    Assets f;
    int64_t sold_part = f.asset("Vehicles", 10000000, 15);
    // 100,000.00 less the 20,000.00 sold leaves 80,000.00, and 15% of that is 12,000.00. The
    // mid-year sale date does not spread the charge over time.
    f.move(sold_part, 20260601, -2000000);
    // Sold beyond its value, then a new purchase late in the year: only the half-rate
    // addition is left to depreciate.
    int64_t sold_out = f.asset("Furniture", 1000000, 15);
    // 10,000.00 less 15,000.00 sold leaves -5,000.00. This is not held at zero; it offsets part of
    // the later addition.
    f.move(sold_out, 20260601, -1500000);
    f.move(sold_out, 20270101, 4000000);

    auto rows = f.schedule();
    EXPECT_EQ(rows[sold_part].deletions, 2000000);
    EXPECT_EQ(rows[sold_part].depreciation, 1200000);
    EXPECT_EQ(rows[sold_out].deletions, 1500000);
    EXPECT_EQ(rows[sold_out].additions_half, 4000000);
    EXPECT_EQ(rows[sold_out].depreciation, 262500);  // (-5,000 + 40,000) x 15 % x 1/2
}

TEST(Depreciation, StraightLineOnCostButNeverMoreThanWhatIsLeft) {
    Assets f;
    // Nearly written off by earlier automatic journals: only what is left.
    int64_t plant = f.asset("Plant", 10000000, 20, "SLM");
    // A marker journal in the earlier year cuts the next year's opening to 5,000.00. Unlike an
    // ordinary sale, it does not lower the cost that straight-line depreciation works on.
    f.move(plant, 20270331, -9500000, "[Auto depreciation] for 1-Apr-26 to 31-Mar-27");
    // An earlier ordinary purchase counts in the cost; an automatic journal does not.
    int64_t tools = f.asset("Tools", 10000000, 20, "SLM");
    f.move(tools, 20261001, 1000000);
    f.move(tools, 20270331, -2000000, "[Auto depreciation] for 1-Apr-26 to 31-Mar-27");

    // In the following year, Plant's 20% of its 100,000.00 cost is 20,000.00, capped at the
    // 5,000.00 left. Tools has a cost of 110,000.00, giving 22,000.00, which is below the
    // 90,000.00 left.
    auto rows = f.schedule(20270401, 20280331);
    EXPECT_EQ(rows[plant].opening, 500000);
    EXPECT_EQ(rows[plant].depreciation, 500000);
    EXPECT_EQ(rows[tools].opening, 9000000);
    EXPECT_EQ(rows[tools].depreciation, 2200000);
}

TEST(Depreciation, PostingMakesOneJournalAndPostingAgainReplacesIt) {
    Assets f;
    int64_t machinery = f.asset("Machinery", 10000000, 15);
    int64_t computers = f.asset("Computers", 5000000, 40);
    f.move(machinery, add_days(kTo, -100), 4000000);
    EXPECT_EQ(f.books.ledger_by_name("Depreciation"), nullptr);

    // The third argument is the journal date, and the returned voucher id is positive on success.
    // The first post also creates the Depreciation ledger under Indirect Expenses.
    int64_t first = f.books.post_depreciation(kFrom, kTo, kTo);
    ASSERT_GT(first, 0);
    const Ledger* dep = f.books.ledger_by_name("Depreciation");
    ASSERT_NE(dep, nullptr);
    EXPECT_EQ(dep->grp, f.group("Indirect Expenses"));
    const int64_t dep_id = dep->id;

    Voucher v = f.books.load_voucher(first);
    EXPECT_EQ(f.books.vtype_by_id(v.vtype)->name, "Journal");
    EXPECT_EQ(v.date, kTo);
    EXPECT_EQ(v.narration, "[Auto depreciation] for 1-Apr-26 to 31-Mar-27; Computers 40%; Machinery 15%");
    // The Depreciation debit comes first with the total: 20,000.00 for Computers at 40% plus
    // 18,000.00 for Machinery. One credit per asset follows, in ledger name order.
    ASSERT_EQ(v.entries.size(), 3u);
    EXPECT_EQ(v.entries[0].ledger, dep_id);
    EXPECT_EQ(v.entries[0].amount, 3800000);
    EXPECT_EQ(v.entries[1].ledger, computers);
    EXPECT_EQ(v.entries[1].amount, -2000000);
    EXPECT_EQ(v.entries[2].ledger, machinery);
    EXPECT_EQ(v.entries[2].amount, -1800000);

    // The posted journal is no deletion of the period: posting again gives the same figures.
    int64_t second = f.books.post_depreciation(kFrom, kTo, kTo);
    EXPECT_EQ(f.auto_journals(), 1);
    // Exactly one Deleted history row shows that the earlier journal was removed before the new
    // one was saved.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM history WHERE kind='Voucher' AND action='Deleted'"), 1);
    Voucher again = f.books.load_voucher(second);
    EXPECT_EQ(again.entries[0].amount, 3800000);
    EXPECT_EQ(again.narration, v.narration);
    EXPECT_EQ(f.books.ledger_by_name("Depreciation")->id, dep_id);

    // A journal of the user's whose narration only resembles the marker is not replaced.
    Voucher own = f.voucher("Journal", kTo, {f.entry(dep_id, 100), f.entry(f.cash, -100)});
    own.narration = "[auto depreciation] noted by hand";
    const int64_t own_id = f.books.save_voucher(own);
    f.books.post_depreciation(kFrom, kTo, kTo);
    EXPECT_EQ(f.books.load_voucher(own_id).narration, "[auto depreciation] noted by hand");
}

TEST(Depreciation, AFailedPostKeepsThePreviousJournal) {
    Assets f;
    f.asset("Machinery", 10000000, 15);
    const int64_t first = f.books.post_depreciation(kFrom, kTo, kTo);
    ASSERT_GT(first, 0);
    // Checks both that the first journal's id still exists and that only one marker journal
    // remains.
    auto kept = [&] {
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers WHERE id=" + std::to_string(first)), 1);
        EXPECT_EQ(f.auto_journals(), 1);
    };

    // The journal cannot be saved: its date is before the books.
    EXPECT_EQ(error_of([&] { f.books.post_depreciation(kFrom, kTo, 20260101); }),
              "Date is before books beginning (1-Apr-26)");
    kept();

    // Refused part way: after the old journal was deleted.
    f.books.permission_hook = [](const std::string& what) {
        if (what == "enter_vouchers") throw std::runtime_error("Not allowed: " + what);
    };
    EXPECT_EQ(error_of([&] { f.books.post_depreciation(kFrom, kTo, kTo); }), "Not allowed: enter_vouchers");
    kept();
    f.books.permission_hook = nullptr;

    // Renaming the type makes the lookup by the name Journal fail. reload is called so that Books
    // sees the changed table.
    sql_check(f.books.db.handle, "UPDATE vtypes SET name='General Journal' WHERE name='Journal'");
    f.books.reload();
    EXPECT_EQ(error_of([&] { f.books.post_depreciation(kFrom, kTo, kTo); }), "Journal voucher type not found");
    kept();
}

TEST(Depreciation, AFailedFirstPostLeavesNoDepreciationLedgerBehind) {
    Assets f;
    f.asset("Machinery", 10000000, 15);
    EXPECT_EQ(error_of([&] { f.books.post_depreciation(kFrom, kTo, 20260101); }),
              "Date is before books beginning (1-Apr-26)");
    EXPECT_EQ(f.books.ledger_by_name("Depreciation"), nullptr);
    // Checked in both the lookup and the ledgers table, so the ledger made during the failed post
    // is left in neither.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM ledgers WHERE name='Depreciation'"), 0);
    EXPECT_EQ(f.auto_journals(), 0);
}

TEST(Depreciation, NothingDueChangesNothing) {
    Assets f;
    int64_t machinery = f.asset("Machinery", 10000000, 15);
    const int64_t first = f.books.post_depreciation(kFrom, kTo, kTo);
    ASSERT_GT(first, 0);

    Ledger off = *f.books.ledger_by_id(machinery);
    off.dep_on = false;
    f.books.save_ledger(off);
    // Returns 0 when no asset has anything due, and the journal posted earlier is not deleted.
    EXPECT_EQ(f.books.post_depreciation(kFrom, kTo, kTo), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers WHERE id=" + std::to_string(first)), 1);

    // A company with no assets at all: no ledger is made either.
    Assets empty;
    EXPECT_EQ(empty.books.post_depreciation(kFrom, kTo, kTo), 0);
    EXPECT_EQ(empty.books.ledger_by_name("Depreciation"), nullptr);
}

}  // namespace

}  // namespace depreciation_test
