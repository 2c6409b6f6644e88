/*
 * Tests the Ledger Vouchers report and its month-wise summary. These cover one row per entry of
 * the ledger in the period, a particulars column naming the ledger on the other side, and the
 * opening, running balance, totals and closing. They also cover detail lines, a particulars
 * filter, and empty, reversed or unknown inputs. PartyBooks supplies hand-made books whose figures
 * are traced in each test. The last test builds random books and recomputes every expected row
 * straight from the entries table with SQL, so the report must count exactly the vouchers that
 * posted_filter admits.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "reports/ledger_vouchers.h"
#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"
#include "tests/support/report_columns.h"

namespace ledger_vouchers_test {

namespace {

using Texts = std::vector<std::string>;

// A party with an opening balance of 500.00 Dr, April sales and a receipt, a journal spread over
// three ledgers, a voucher naming the party twice, and an optional sale that never counts.
struct PartyBooks : CompanyFixture {
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t sales = books.ledger_by_name("Sales")->id;
    // An opening of 50000 hundredths is 500.00 Dr. P, Q and R appear only as the other side of
    // journals.
    int64_t ravi = party(50000);
    int64_t p = ledger("P", "Indirect Expenses");
    int64_t qq = ledger("Q", "Indirect Expenses");
    int64_t r = ledger("R", "Indirect Expenses");
    int64_t rice = item("Rice", "Kg");

    int64_t save(Voucher v) { return books.save_voucher(v); }
    int64_t party(int64_t opening) {
        Ledger l;
        l.name = "Ravi Stores";
        l.grp = group("Sundry Debtors");
        l.opening = opening;
        return books.save_ledger(l);
    }
    // The party's April movements are +1,000.00 (sale), -300.00 (receipt), +1,300.00 (journal),
    // +200.00 and +50.00 (one voucher) and -100.00 (journal). The optional sale never counts, and
    // the June sale shows only in periods that reach it.
    PartyBooks() {
        Voucher s = voucher("Sales", 20260405, {entry(ravi, 100000), entry(sales, -100000)});
        s.inv = {line(rice, 10, 100, 100000)};
        s.narration = "Rice on credit";
        save(s);
        save(voucher("Receipt", 20260410, {entry(cash, 30000), entry(ravi, -30000)}));
        // One debit to the party against credits of 300, 500 and 500: Q, the first largest.
        save(voucher("Journal", 20260412, {entry(ravi, 130000), entry(p, -30000), entry(qq, -50000), entry(r, -50000)}));
        // The party on two lines of one voucher.
        save(voucher("Journal", 20260415, {entry(ravi, 20000), entry(ravi, 5000), entry(cash, -25000)}));
        // The party's side is skipped when choosing: Q, the one debit, explains the credit.
        save(voucher("Journal", 20260416, {entry(ravi, -10000), entry(p, -5000), entry(qq, 15000)}));
        // Because it is marked optional, this 77.00 sale is left out of every row, total and
        // balance below.
        Voucher opt = voucher("Sales", 20260418, {entry(ravi, 7700), entry(sales, -7700)});
        opt.optional = true;
        save(opt);
        // This sale falls after April, so it appears only in the monthly test, whose period runs
        // to 10-Jun-26.
        save(voucher("Sales", 20260603, {entry(ravi, 40000), entry(sales, -40000)}));
    }
    // The period defaults to April 2026 for the party. The running, detail and filter flags are
    // set by each test.
    RQuery query(const std::string& key, int32_t from = 20260401, int32_t to = 20260430) {
        RQuery q;
        q.key = key;
        q.id = ravi;
        q.from = from;
        q.to = to;
        return q;
    }
};

TEST(LedgerVouchers, RowsParticularsTotalsAndClosing) {
    PartyBooks f;
    RQuery q = f.query("ledger");
    // Running adds a seventh column, the balance. Without it the report has six columns, as the
    // detail and empty-period tests show.
    q.running = true;
    const RTable t = build_report(f.books, q);
    EXPECT_EQ(t.title, "Ledger Vouchers");
    EXPECT_EQ(t.subtitle, "Ledger: Ravi Stores   1-Apr-26 to 30-Apr-26");
    ASSERT_EQ(t.parts.size(), 1u);
    const RPart& part = t.parts[0];
    EXPECT_EQ(part.align, "lllrrrr");
    ASSERT_EQ(part.head_lines.size(), 1u);
    EXPECT_EQ(part.head_lines[0].cells, (Texts{"", "Opening Balance", "", "", "500.00", "", "500.00 Dr"}));
    // Particulars name the largest amount on the side opposite the party, taking the first on
    // ties. +N counts the voucher's remaining other ledgers on either side: on 16 Apr, P is on the
    // party's side yet is counted in Q (+1). The two party lines on 15 Apr each get their own row.
    EXPECT_EQ(column(part, 1), (Texts{"Sales", "Cash", "Q (+2)", "Cash", "Cash", "Q (+1)"}));
    EXPECT_EQ(column(part, 4), (Texts{"1,000.00", "", "1,300.00", "200.00", "50.00", ""}));
    EXPECT_EQ(column(part, 5), (Texts{"", "300.00", "", "", "", "100.00"}));
    // Running balance from 500.00: +1,000 = 1,500, -300 = 1,200, +1,300 = 2,500, +200 = 2,700, +50
    // = 2,750, -100 = 2,650.
    EXPECT_EQ(column(part, 6),
              (Texts{"1,500.00 Dr", "1,200.00 Dr", "2,500.00 Dr", "2,700.00 Dr", "2,750.00 Dr", "2,650.00 Dr"}));
    // Row keys carry the voucher id, and the first voucher saved by the fixture has id 1.
    EXPECT_EQ(part.rows[0].key, "voucher:1");
    // Totals cover only the period: debits 1,000 + 1,300 + 200 + 50 = 2,550.00 and credits 300 +
    // 100 = 400.00. The closing of 500 + 2,550 - 400 = 2,650.00 sits in the debit column.
    EXPECT_EQ(part.total.cells, (Texts{"", "Current Total", "", "", "2,550.00", "400.00", ""}));
    ASSERT_EQ(part.tail_lines.size(), 1u);
    EXPECT_EQ(part.tail_lines[0].cells, (Texts{"", "Closing Balance", "", "", "2,650.00", "", "2,650.00 Dr"}));

    // The closing agrees with the ledger's balance and with its line among all balances.
    const LedgerBalance b = f.books.ledger_balance(f.ravi, 20260401, 20260430);
    EXPECT_EQ(amount_text(b.opening + b.debit - b.credit) , "2,650.00 Dr");
    const LedgerBalance all = f.books.all_balances(20260401, 20260430).at(f.ravi);
    EXPECT_EQ(all.opening + all.debit - all.credit, 265000);
}

TEST(LedgerVouchers, FilterKeepsBalanceAndTotals) {
    PartyBooks f;
    RQuery q = f.query("ledger");
    q.running = true;
    // The lowercase filter still matches 'Cash', and it only hides rows. Kept rows show balances
    // worked over every row, and the totals and closing stay unchanged.
    q.arg = "cash";
    const RTable t = ledger_vouchers(f.books, q);
    const RPart& part = t.parts[0];
    EXPECT_EQ(column(part, 1), (Texts{"Cash", "Cash", "Cash"}));
    EXPECT_EQ(column(part, 6), (Texts{"1,200.00 Dr", "2,700.00 Dr", "2,750.00 Dr"}));
    EXPECT_EQ(part.total.cells[4], "2,550.00");
    EXPECT_EQ(part.tail_lines[0].cells[4], "2,650.00");
}

TEST(LedgerVouchers, DetailLinesInOrder) {
    PartyBooks f;
    // A single day, 5 Apr, isolates the sale. With running unset, the columns drop to six.
    RQuery q = f.query("ledger", 20260405, 20260405);
    q.detailed = true;
    q.narr = true;
    RTable t = ledger_vouchers(f.books, q);
    EXPECT_EQ(t.parts[0].align, "lllrrr");
    // Detail lines follow the voucher row, each indented four spaces: the ledger line, then the
    // stock line, then the narration. The stock line is italic and the ledger line is not.
    EXPECT_EQ(column(t.parts[0], 1),
              (Texts{"Sales", "    Sales  1,000.00 Cr", "    Rice   10 Kg @ 100.00  = 1,000.00", "    Rice on credit"}));
    EXPECT_TRUE(t.parts[0].rows[2].italic);
    EXPECT_FALSE(t.parts[0].rows[1].italic);
    // Inventory only; then ledgers only.
    q.det = 2;
    t = ledger_vouchers(f.books, q);
    EXPECT_EQ(column(t.parts[0], 1), (Texts{"Sales", "    Rice   10 Kg @ 100.00  = 1,000.00", "    Rice on credit"}));
    // A det of 1 keeps the ledger lines only, and with narr off the narration goes as well.
    q.det = 1;
    q.narr = false;
    t = ledger_vouchers(f.books, q);
    EXPECT_EQ(column(t.parts[0], 1), (Texts{"Sales", "    Sales  1,000.00 Cr"}));
}

TEST(LedgerVouchers, NoLedgerOnTheOtherSide) {
    PartyBooks f;
    // Only the party itself, or other ledgers on its own side or at nil: nothing explains it.
    f.save(f.voucher("Journal", 20260701, {f.entry(f.ravi, 5000), f.entry(f.ravi, -5000)}));
    // The first journal puts the party on both sides and gives two rows with no counterpart named.
    // In the second, R is the only credit against the party's debit. P on the debit side and the
    // nil Q together make the +2.
    f.save(f.voucher("Journal", 20260702,
                     {f.entry(f.ravi, 5000), f.entry(f.p, 5000), f.entry(f.qq, 0), f.entry(f.r, -10000)}));
    const RTable t = ledger_vouchers(f.books, f.query("ledger", 20260701, 20260702));
    EXPECT_EQ(column(t.parts[0], 1), (Texts{"(as per details)", "(as per details)", "R (+2)"}));
}

TEST(LedgerVouchers, EmptyPeriodAndUnknownLedger) {
    PartyBooks f;
    // May has no party entries, so only the frame remains: blank totals, and a closing of 2,650.00
    // carried from April in the debit column.
    RTable t = ledger_vouchers(f.books, f.query("ledger", 20260501, 20260531));
    EXPECT_TRUE(t.parts[0].rows.empty());
    EXPECT_EQ(t.parts[0].total.cells, (Texts{"", "Current Total", "", "", "", ""}));
    EXPECT_EQ(t.parts[0].tail_lines[0].cells, (Texts{"", "Closing Balance", "", "", "2,650.00", ""}));
    RQuery q = f.query("ledger");
    // An id with no ledger leaves the name blank in the subtitle, and gives no rows and a blank
    // closing.
    q.id = 9999;
    t = ledger_vouchers(f.books, q);
    EXPECT_EQ(t.subtitle, "Ledger:    1-Apr-26 to 30-Apr-26");
    EXPECT_TRUE(t.parts[0].rows.empty());
    EXPECT_EQ(t.parts[0].tail_lines[0].cells, (Texts{"", "Closing Balance", "", "", "", ""}));
}

TEST(LedgerMonthly, MonthsRepeatBalanceAndPartialEnds) {
    PartyBooks f;
    // The period starts mid-month, so the opening on 15 Apr is 500 + 1,000 - 300 + 1,300 =
    // 2,500.00 Dr. April then adds 250.00 and takes 100.00 to reach 2,650.00. May repeats that
    // balance with blank amounts, and June's 400.00 sale brings it to 3,050.00.
    const RTable t = build_report(f.books, f.query("lmonth", 20260415, 20260610));
    EXPECT_EQ(t.title, "Ledger Monthly Summary");
    const RPart& part = t.parts[0];
    EXPECT_EQ(part.head_lines[0].cells, (Texts{"Opening Balance", "", "", "2,500.00 Dr"}));
    EXPECT_EQ(column(part, 0), (Texts{"April 2026", "May 2026", "June 2026"}));
    EXPECT_EQ(column(part, 1), (Texts{"250.00", "", "400.00"}));
    EXPECT_EQ(column(part, 2), (Texts{"100.00", "", ""}));
    EXPECT_EQ(column(part, 3), (Texts{"2,650.00 Dr", "2,650.00 Dr", "3,050.00 Dr"}));
    const std::string id = std::to_string(f.ravi);
    // Each key carries the ledger id and the month's dates clipped to the period, so the first
    // month covers 15-30 Apr and the last covers 1-10 Jun.
    EXPECT_EQ(part.rows[0].key, "ledgerv:" + id + ":20260415:20260430");
    EXPECT_EQ(part.rows[1].key, "ledgerv:" + id + ":20260501:20260531");
    EXPECT_EQ(part.rows[2].key, "ledgerv:" + id + ":20260601:20260610");
    EXPECT_EQ(part.total.cells, (Texts{"Total", "650.00", "100.00", ""}));
    EXPECT_EQ(part.tail_lines[0].cells, (Texts{"Closing Balance", "", "", "3,050.00 Dr"}));
    EXPECT_TRUE(report_available("ledger"));
    EXPECT_TRUE(report_available("lmonth"));
}

TEST(LedgerMonthly, ReversedPeriodAndZeroClosing) {
    PartyBooks f;
    // A from date later than the to date gives no months and a blank total.
    RTable t = ledger_monthly(f.books, f.query("lmonth", 20260430, 20260401));
    EXPECT_TRUE(t.parts[0].rows.empty());
    EXPECT_EQ(t.parts[0].total.cells, (Texts{"Total", "", "", ""}));
    // A month that brings the party back to nothing shows a blank balance.
    f.save(f.voucher("Receipt", 20260720, {f.entry(f.cash, 305000), f.entry(f.ravi, -305000)}));
    // The July opening is 3,050.00, and a receipt of 3,050.00 on 20 Jul clears it. The month's
    // balance and the closing therefore both read blank.
    t = ledger_monthly(f.books, f.query("lmonth", 20260701, 20260731));
    EXPECT_EQ(column(t.parts[0], 3), (Texts{""}));
    EXPECT_EQ(t.parts[0].tail_lines[0].cells[3], "");
}

}  // namespace

// Generated books of two years: a ledger on every voucher and ledgers on a few, some vouchers
// optional, cancelled or post-dated. Each account over a table of periods lists exactly the
// counted lines of the period in date order, with its running balance, totals and closing
// taken from the entries alone, whichever way round the lines are read.
TEST(LedgerVouchers, EqualTheEntriesOverGeneratedBooks) {
    CompanyFixture f;
    const int64_t sales = f.books.ledger_by_name("Sales")->id, cash = f.books.ledger_by_name("Cash")->id;
    std::vector<int64_t> parties;
    for (int i = 0; i < 6; ++i) {
        Ledger l;
        l.name = "Party " + std::to_string(i);
        l.grp = f.group("Sundry Debtors");
        l.opening = i * 1'000'00;
        // Openings step by 1,000.00, so party 0 opens at nil and party 5 at 5,000.00.
        parties.push_back(f.books.save_ledger(l));
    }
    // A fixed seed makes the generated books the same on every run.
    std::mt19937_64 rng(20260401);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    {
        // All 500 vouchers are saved inside one transaction, which is committed once the loop
        // ends.
        Tx tx(f.books.db);
        for (int n = 0; n < 500; ++n) {
            // Offsets of 0 to 729 days from 1-Apr-26 spread the dates over two financial years.
            const int32_t date = add_days(20260401, static_cast<int32_t>(pick(0, 729)));
            const int64_t amount = pick(1, 500'000);
            // One voucher in four debits a randomly chosen party, and the rest debit Cash. Each
            // credits Sales with the same amount, from 0.01 to 5,000.00.
            const int64_t party = n % 4 == 0 ? parties[static_cast<size_t>(pick(0, 5))] : cash;
            Voucher v = f.voucher("Journal", date, {CompanyFixture::entry(party, amount),
                                                    CompanyFixture::entry(sales, -amount)});
            // Roughly 1 in 30 vouchers is optional, 1 in 30 is cancelled and 1 in 15 is
            // post-dated. The draws are independent, so flags can combine on one voucher.
            v.optional = pick(0, 29) == 0;
            v.cancelled = pick(0, 29) == 0;
            v.postdated = pick(0, 14) == 0;
            f.books.save_voucher(v);
        }
        tx.commit();
    }
    // This is set before any report is built or posted_filter is read, so both see the same date.
    f.books.today = 20270901;
    // The periods are one month, the two financial years holding the vouchers, a later year with
    // no vouchers, a span crossing a year end, and eleven days of April.
    const std::pair<int32_t, int32_t> periods[] = {
        {20260501, 20260531}, {20260401, 20270331}, {20270401, 20280331}, {20300401, 20310331},
        {20261115, 20270610}, {20260410, 20260420},
    };
    std::vector<int64_t> accounts = {sales, cash};
    accounts.insert(accounts.end(), parties.begin(), parties.end());
    for (int64_t account : accounts)
        for (const auto& [from, to] : periods) {
            // This label is attached to each failure and names the account and period.
            const std::string at = f.books.ledger_name(account) + " " + std::to_string(from) + "-" + std::to_string(to);
            RQuery q;
            q.key = "ledger";
            q.id = account;
            q.from = from;
            q.to = to;
            q.running = true;
            const RTable t = build_report(f.books, q);
            ASSERT_EQ(t.parts.size(), 1u) << at;
            const RPart& part = t.parts[0];

            // The lines as the entries give them, and the opening before the period.
            const bool income = f.books.ledger_nature(account) == 'I' || f.books.ledger_nature(account) == 'E';
            const int32_t counted_from = income ? f.books.fy_start(from) : 0;
            // Both queries below count only the vouchers that posted_filter admits for alias v,
            // and the report has to agree with them.
            const std::string counted = " AND " + f.books.posted_filter("v");
            Stmt before(f.books.db, ("SELECT COALESCE(SUM(e.amount),0) FROM entries e JOIN vouchers v ON "
                                     "v.id=e.voucher WHERE e.ledger=? AND v.date<? AND v.date>=?" +
                                     counted).c_str());
            before.bind(account).bind(from).bind(counted_from);
            ASSERT_TRUE(before.step());
            // The opening is the master's opening plus the counted entries dated before from and
            // on or after counted_from.
            int64_t running = sqlite3_column_int64(before.stmt, 0) + f.books.ledger_by_id(account)->opening;
            const int64_t opening = running;
            Texts keys, debits, credits, balances;
            int64_t debit = 0, credit = 0;
            // Lines in the period are ordered by date and then by voucher id, and the report's
            // rows must come in that same order.
            Stmt lines(f.books.db, ("SELECT v.id, e.amount FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE "
                                    "e.ledger=? AND v.date BETWEEN ? AND ?" + counted + " ORDER BY v.date, v.id")
                                       .c_str());
            lines.bind(account).bind(from).bind(to);
            while (lines.step()) {
                const int64_t amount = sqlite3_column_int64(lines.stmt, 1);
                running += amount;
                (amount > 0 ? debit : credit) += amount > 0 ? amount : -amount;
                keys.push_back("voucher:" + std::to_string(sqlite3_column_int64(lines.stmt, 0)));
                debits.push_back(amount > 0 ? money_text(amount, true) : "");
                credits.push_back(amount < 0 ? money_text(-amount, true) : "");
                balances.push_back(amount_text(running));
            }
            Texts got_keys;
            for (const RLine& l : part.rows) got_keys.push_back(l.key);
            EXPECT_EQ(got_keys, keys) << at;
            EXPECT_EQ(column(part, 4), debits) << at;
            EXPECT_EQ(column(part, 5), credits) << at;
            EXPECT_EQ(column(part, 6), balances) << at;
            ASSERT_EQ(part.head_lines.size(), 1u) << at;
            EXPECT_EQ(part.head_lines[0].cells.back(), amount_text(opening)) << at;
            EXPECT_EQ(part.total.cells[4], money_text(debit, true)) << at;
            EXPECT_EQ(part.total.cells[5], money_text(credit, true)) << at;
            ASSERT_EQ(part.tail_lines.size(), 1u) << at;
            EXPECT_EQ(part.tail_lines[0].cells.back(), amount_text(opening + debit - credit)) << at;

            // The month-wise summary closes on the same balance.
            q.key = "lmonth";
            const RTable months = build_report(f.books, q);
            ASSERT_FALSE(months.parts.empty()) << at;
            ASSERT_FALSE(months.parts[0].tail_lines.empty()) << at;
            EXPECT_EQ(months.parts[0].tail_lines.back().cells.back(), amount_text(opening + debit - credit)) << at;
        }
}

}  // namespace ledger_vouchers_test
