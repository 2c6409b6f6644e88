// The month figures the file keeps for the Dashboard must always equal what the vouchers say:
// after every kind of write, the kept rows equal ones worked out afresh from the vouchers,
// their entries and their stock lines.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/books.h"
#include "core/bulk_delete.h"
#include "core/dates.h"
#include "core/sync_outbox.h"
#include "core/voucher_month_totals.h"
#include "tests/support/company_fixture.h"
#include "tests/support/kept_table_writes.h"
#include "tests/support/random_writes.h"

namespace voucher_month_totals_test {

namespace {

// One row of the month figures: vouchers is a count, amount a sum of integer amounts, and qty a
// sum of stock quantities that is compared with a tolerance.
struct Figure {
    int64_t vouchers = 0, amount = 0;
    double qty = 0;
};
using Key = std::tuple<int64_t, int64_t, int64_t>;  // month, kind, key
using Figures = std::map<Key, Figure>;

// Rows whose count has fallen to 0 are skipped, so rows left at zero after a delete or cancel are
// not compared against a worked-out set that never creates them.
Figures kept(Books& b) {
    Figures out;
    Stmt s(b.db, "SELECT month, kind, key, vouchers, amount, qty FROM voucher_month_totals WHERE vouchers<>0");
    while (s.step()) {
        auto c = [&](int i) { return sqlite3_column_int64(s.stmt, i); };
        // The key is (month, kind, key): kind 1 is per voucher type, kind 2 per party of a sale
        // and kind 3 per stock item of a sale, as worked_out builds them.
        out[{c(0), c(1), c(2)}] = {c(3), c(4), sqlite3_column_double(s.stmt, 5)};
    }
    return out;
}

// Worked out in plain code from the rows: each voucher's lines in their order.
Figures worked_out(Books& b) {
    // Base by vtype id. A voucher whose type has no row gets base "" and is counted only in its
    // kind-1 row.
    std::map<int64_t, std::string> bases;
    {
        Stmt s(b.db, "SELECT id, base FROM vtypes");
        while (s.step()) bases[sqlite3_column_int64(s.stmt, 0)] = column_text(s.stmt, 1);
    }
    struct Line {
        int64_t ledger, amount;
    };
    std::map<int64_t, std::vector<Line>> entries;  // by voucher, in seq order
    {
        // Ordering by COALESCE(seq,0) and then id puts lines without a seq first, in insert order.
        // The order matters because the money fallback takes the front line and the Sales fallback
        // keeps the last line on the party.
        Stmt s(b.db, "SELECT voucher, ledger, amount FROM entries ORDER BY voucher, COALESCE(seq,0), id");
        while (s.step())
            entries[sqlite3_column_int64(s.stmt, 0)].push_back(
                {sqlite3_column_int64(s.stmt, 1), sqlite3_column_int64(s.stmt, 2)});
    }
    struct Stock {
        int64_t item, amount;
        double qty;
    };
    std::map<int64_t, std::vector<Stock>> stock;
    {
        // Stock lines whose entry is NULL are left out; the hand-written SQL step detaches one
        // such line to test this.
        Stmt s(b.db, "SELECT voucher, item, amount, qty FROM inv WHERE entry IS NOT NULL");
        while (s.step())
            stock[sqlite3_column_int64(s.stmt, 0)].push_back(
                {sqlite3_column_int64(s.stmt, 1), sqlite3_column_int64(s.stmt, 2), sqlite3_column_double(s.stmt, 3)});
    }
    Figures out;
    // Optional and cancelled vouchers count nowhere; post-dated ones are not filtered and do
    // count.
    Stmt s(b.db, "SELECT id, date, vtype, COALESCE(party,0) FROM vouchers WHERE optional=0 AND cancelled=0");
    while (s.step()) {
        // Dates are yyyymmdd, so dividing by 100 gives yyyymm: 20260405 becomes 202604.
        const int64_t id = sqlite3_column_int64(s.stmt, 0), month = sqlite3_column_int64(s.stmt, 1) / 100;
        const int64_t vtype = sqlite3_column_int64(s.stmt, 2), party = sqlite3_column_int64(s.stmt, 3);
        const std::string base = bases.count(vtype) ? bases[vtype] : "";
        // Every counted voucher adds 1 to its type's kind-1 row, whatever its base.
        Figure& type = out[{month, 1, vtype}];
        ++type.vouchers;
        const std::vector<Line>& lines = entries[id];
        // Receipts and Payments add money to their type row. It is the absolute sum of the lines
        // on the voucher's party, or the absolute first line when none is on the party. For
        // example, r2 has verma lines of -300'00 and -100'00, which gives 400'00; p1 has no party
        // set, so its first line, rent at 50'00, is used.
        if ((base == "Receipt" || base == "Payment") && !lines.empty()) {
            int64_t party_sum = 0;
            bool party_lines = false;
            for (const Line& l : lines)
                if (party != 0 && l.ledger == party) party_sum += l.amount, party_lines = true;
            type.amount += std::abs(party_lines ? party_sum : lines.front().amount);
        }
        // Only Sales vouchers feed the party rows (kind 2) and the item rows (kind 3).
        if (base != "Sales") continue;
        int64_t value = 0;
        for (const Stock& l : stock[id]) {
            // Each stock line adds 1 to its item's count, so a sale with two rice lines counts 2
            // for rice.
            Figure& item = out[{month, 3, l.item}];
            ++item.vouchers;
            item.amount += l.amount;
            item.qty += l.qty;
            value += l.amount;
        }
        // A sale whose stock lines are worth 0, or that has none, is worth its last line on the
        // party. For example, s2 has no stock lines and is worth 300'00. If no line is on the
        // party, the value stays 0.
        if (value == 0)
            for (const Line& l : lines)
                if (l.ledger == party) value = l.amount;
        // The party row is keyed by the party id, or by 0 when the voucher has none, from the
        // COALESCE above.
        Figure& p = out[{month, 2, party}];
        ++p.vouchers;
        p.amount += value;
    }
    return out;
}

// A kept row that should not be there shows only as a size mismatch, while a missing row gets its
// own named failure. qty is compared within 1e-9 because double sums may be added in a different
// order.
void expect_exact(Books& b, const std::string& after) {
    const Figures got = kept(b), want = worked_out(b);
    EXPECT_EQ(got.size(), want.size()) << after;
    for (const auto& [key, w] : want) {
        const auto [month, kind, id] = key;
        const std::string at = after + ": month " + std::to_string(month) + " kind " + std::to_string(kind) +
                               " key " + std::to_string(id);
        auto g = got.find(key);
        if (g == got.end()) {
            ADD_FAILURE() << at << " missing";
            continue;
        }
        EXPECT_EQ(g->second.vouchers, w.vouchers) << at;
        EXPECT_EQ(g->second.amount, w.amount) << at;
        EXPECT_NEAR(g->second.qty, w.qty, 1e-9) << at;
    }
}

struct Shop : CompanyFixture {
    int64_t cash = 0, bank = 0, rent = 0, sales = 0, mehta = 0, verma = 0, rice = 0, oil = 0;
    Shop() {
        cash = books.ledger_by_name("Cash")->id;
        bank = ledger("HDFC Bank", "Bank Accounts");
        rent = ledger("Rent", "Indirect Expenses");
        sales = ledger("Counter Sales", "Sales Accounts");
        mehta = ledger("Mehta & Sons", "Sundry Debtors");
        verma = ledger("Verma Stores", "Sundry Debtors");
        rice = item("Rice", "Kg");
        oil = item("Oil", "Ltr");
    }
    // A sale to the party of the given stock lines, or of none (worth its party's entry).
    int64_t sale(int32_t date, int64_t party, int64_t amount, std::vector<InvLine> lines) {
        // The goods line credits the Sales ledger by the amount and carries the stock lines; the
        // party line is debited the same amount.
        LedgerEntry goods = entry(sales, -amount);
        goods.inv = std::move(lines);
        Voucher v = voucher("Sales", date, {entry(party, amount), goods});
        v.party = party;
        return books.save_voucher(v);
    }
    int64_t money(const char* type, int32_t date, int64_t party, int64_t amount, bool set_party) {
        // A Payment debits the party and credits cash, and a Receipt does the reverse. With
        // set_party false, v.party stays unset, so the worked-out figure falls back to the first
        // line.
        const int64_t sign = std::string(type) == "Payment" ? 1 : -1;
        Voucher v = voucher(type, date, {entry(party, sign * amount), entry(cash, -sign * amount)});
        if (set_party) v.party = party;
        return books.save_voucher(v);
    }
};

}  // namespace

// The writes run in order, each compared right after it runs; later steps work on ids saved by the
// first.
TEST(VoucherMonthTotals, EqualTheVouchersAfterEveryKindOfWrite) {
    Shop f;
    int64_t s1 = 0, s2 = 0, r1 = 0, r2 = 0, p1 = 0;
    std::vector<int64_t> bulk;
    struct Write {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Write> writes = {
        {"save", [&] {
             // s1's stock lines add up to 250'00 + 650'00 = 900'00, equal to its party entry, so
             // mehta's April row gets 900'00 and rice and oil each get one line.
             s1 = f.sale(20260405, f.mehta, 900'00, {Shop::line(f.rice, 2.5, 100, 250'00), Shop::line(f.oil, 1.25, 520, 650'00)});
             s2 = f.sale(20260420, f.verma, 300'00, {});
             r1 = f.money("Receipt", 20260510, f.mehta, 400'00, true);
             p1 = f.money("Payment", 20260512, f.rent, 50'00, false);
             // Two lines of the party: the receipt's money is their sum.
             Voucher v = f.voucher("Receipt", 20260514,
                                   {Shop::entry(f.verma, -300'00), Shop::entry(f.verma, -100'00), Shop::entry(f.cash, 400'00)});
             v.party = f.verma;
             r2 = f.books.save_voucher(v);
             // Six sales a month apart, 20260601 through 20261101, alternating mehta and verma,
             // each with one rice line.
             for (int i = 0; i < 6; ++i)
                 bulk.push_back(f.sale(20260601 + i * 100, i % 2 ? f.verma : f.mehta, 100'00 + i,
                                       {Shop::line(f.rice, 0.1 * (i + 1), 10, 100'00 + i)}));
         }},
        {"alter a sale's lines and party", [&] {
             Voucher v = f.books.load_voucher(s1);
             v.party = f.verma;
             // Moves s1 to verma and drops its oil line, so the kept rows must shift from mehta to
             // verma and lose the oil figure.
             v.entries[0].ledger = f.verma;
             v.entries[1].inv.pop_back();
             v.entries[1].inv[0].qty = 3.3;
             v.entries[1].inv[0].amount = 330'00;
             v.entries[0].amount = 330'00;
             v.entries[1].amount = -330'00;
             f.books.save_voucher(v);
         }},
        {"alter the date into another month", [&] {
             Voucher v = f.books.load_voucher(s1);
             // s1 moves into 202701 and r1 back into 202604: both the old and the new month rows
             // must change.
             v.date = 20270115;
             f.books.save_voucher(v);
             Voucher r = f.books.load_voucher(r1);
             r.date = 20260430;
             f.books.save_voucher(r);
         }},
        {"alter to optional and back", [&] {
             Voucher v = f.books.load_voucher(s2);
             // An optional voucher drops out of every figure; p1 made optional and back must end
             // where it started.
             v.optional = true;
             f.books.save_voucher(v);
             Voucher w = f.books.load_voucher(p1);
             w.optional = true;
             f.books.save_voucher(w);
             w = f.books.load_voucher(p1);
             w.optional = false;
             f.books.save_voucher(w);
         }},
        {"save post-dated", [&] {
             Voucher v = f.voucher("Sales", 20270301, {Shop::entry(f.mehta, 77'00), Shop::entry(f.sales, -77'00)});
             // A post-dated sale still counts, because worked_out filters only optional and
             // cancelled vouchers.
             v.postdated = true;
             v.party = f.mehta;
             f.books.save_voucher(v);
         }},
        {"cancel", [&] {
             f.books.cancel_voucher(r1);
             f.books.cancel_voucher(bulk[5]);
         }},
        {"delete", [&] { f.books.delete_voucher(s1); }},
        {"renumber", [&] { renumber_with_prefix(f.books, "Sales", "S/"); }},
        {"bulk delete cancelled half way", [&] { bulk_delete_cancelled_half_way(f.books, bulk); }},
        {"bulk delete", [&] { bulk_delete(f.books, {bulk[0], bulk[1]}); }},
        {"import inside an outer savepoint", [&] {
             // Writes saved with importing set, inside an outer transaction that commits, must
             // still reach the totals.
             Tx outer(f.books.db);
             f.books.importing = true;
             f.sale(20260701, f.verma, 12'00, {Shop::line(f.oil, 1, 12, 12'00)});
             f.money("Receipt", 20260702, f.verma, 12'00, true);
             f.books.importing = false;
             outer.commit();
         }},
        {"an import rolled back whole", [&] {
             // outer is never committed; the step expects the sale and the delete to be undone
             // together with their totals.
             Tx outer(f.books.db);
             f.sale(20260703, f.verma, 5'00, {});
             f.books.delete_voucher(bulk[3]);
         }},
        {"applying downloaded documents", [&] {
             // Writes made while downloaded documents are being applied must still keep the totals
             // in step.
             docsync::set_applying(f.books.db, true);
             f.money("Payment", 20260801, f.rent, 45'00, true);
             Voucher v = f.books.load_voucher(bulk[4]);
             v.entries[1].inv[0].qty = 7;
             f.books.save_voucher(v);
             docsync::set_applying(f.books.db, false);
         }},
        {"writes made by hand in SQL", [&] {
             // Raw SQL that bypasses Books: it doubles a quantity, changes amounts, a date and a
             // party, detaches a stock line and deletes entries, so only what the file itself
             // keeps can follow these changes.
             sql_check(f.books.db.handle,
                       ("UPDATE inv SET qty=qty*2, amount=amount+1 WHERE id=(SELECT MIN(id) FROM inv);"
                       "UPDATE entries SET amount=amount*2 WHERE voucher=(SELECT MAX(id) FROM vouchers);"
                       "UPDATE vouchers SET date=20260415, party=NULL WHERE id=(SELECT MIN(id) FROM vouchers);"
                       "UPDATE inv SET entry=NULL WHERE id=(SELECT MAX(id) FROM inv);"
                       "DELETE FROM entries WHERE id=(SELECT MIN(entry) FROM inv);"
                       "DELETE FROM entries WHERE id=(SELECT MIN(id) FROM entries WHERE voucher=" +
                           std::to_string(r2) + ");").c_str());
         }},
        {"a voucher type's base changed", [&] {
             // After the base changes, worked_out reads the new base afresh, and the kept rows
             // must agree with it.
             sql_check(f.books.db.handle, "UPDATE vtypes SET base='Receipt' WHERE name='Payment'");
         }},
        {"a file from before the totals, opened again", [&] {
             // Drops the totals table and one trigger, as in a file from before the totals;
             // opening again must build both back.
             sql_check(f.books.db.handle, "DROP TABLE voucher_month_totals; DROP TRIGGER vmt3_inv_ai;");
             f.books.open(f.file);
         }},
        {"a file with only part of the triggers, opened again", [&] {
             // Drops one trigger and empties voucher_month_parts; opening again must notice this
             // and rebuild.
             sql_check(f.books.db.handle, "DROP TRIGGER vmt3_entries_ad; DELETE FROM voucher_month_parts;");
             f.books.open(f.file);
         }},
        {"restored from a copy", [&] {
             reopen_as_copy(f);
             f.sale(20260901, f.mehta, 5'00, {Shop::line(f.rice, 0.5, 10, 5'00)});
         }},
    };
    for (const Write& w : writes) {
        w.run();
        expect_exact(f.books, w.name);
    }
    // At least one item row exists at the end, so the kind-3 figures were really checked rather
    // than equal by being empty.
    EXPECT_GT(f.count("SELECT COUNT(*) FROM voucher_month_totals WHERE kind=3"), 0);
}

// Derived rows are nobody's document: building them afresh, as opening an older file does,
// queues nothing for the other computers, and opening a current file writes nothing.
TEST(VoucherMonthTotals, RebuildingQueuesNothingAndACurrentFileIsLeftAlone) {
    Shop f;
    f.sale(20260405, f.mehta, 100'00, {Shop::line(f.rice, 1, 100, 100'00)});
    // Clears the outbox first, so the count below measures only what the rebuild queued.
    docsync::clear_outbox(f.books.db);
    // Dropping this table makes the next open build the derived rows afresh.
    sql_check(f.books.db.handle, "DROP TABLE voucher_month_parts");
    f.books.open(f.file);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM sync_outbox"), 0);
    expect_exact(f.books, "rebuilt");
    // A second install on a file that is already current must leave every table untouched.
    expect_writes_nothing(f, [&] { install_voucher_month_totals(f.books.db); });
}

// A generated year of sales with and without stock lines, receipts and payments with and
// without a party, altered, cancelled and deleted at random.
TEST(VoucherMonthTotals, EqualTheVouchersOverAGeneratedYear) {
    Shop f;
    const int64_t parties[] = {f.mehta, f.verma, f.ledger("Gupta", "Sundry Debtors")};
    // A fixed seed makes every run generate the same year.
    std::mt19937_64 rng(20260401);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    std::vector<int64_t> saved;
    // All 400 saves and random writes share one transaction, committed before the comparison.
    Tx batch(f.books.db);
    for (int n = 0; n < 400; ++n) {
        // Dates run up to 400 days past 20260401, so some fall in 2027.
        const int32_t date = add_days(20260401, static_cast<int32_t>(pick(0, 400)));
        const int64_t party = parties[pick(0, 2)];
        const int64_t amount = pick(1, 90'000);
        const int64_t roll = pick(0, 3);
        if (roll == 0) {
            // None (the sale is worth its party's entry), or lines that make up the amount.
            std::vector<InvLine> lines;
            // Zero to three stock lines. The last line takes the remainder, so the lines add up to
            // the party amount: 100 split over 3 lines gives 33, 33 and 34.
            const int64_t n = pick(0, 3);
            for (int64_t i = 0; i < n; ++i)
                lines.push_back(Shop::line(pick(0, 1) ? f.rice : f.oil, static_cast<double>(pick(1, 40)) / 8, 1,
                                           i + 1 < n ? amount / n : amount - amount / n * (n - 1)));
            saved.push_back(f.sale(date, party, amount, lines));
        } else {
            // roll 1 is a Payment and roll 2 a Receipt, neither with a party set; roll 3 is a
            // Receipt with its party set.
            saved.push_back(f.money(roll == 1 ? "Payment" : "Receipt", date, party, amount, roll == 3));
        }
        // The lambda is how a randomly chosen voucher is altered: a new date and party, optional
        // one time in six, bills cleared and every quantity raised by 0.3.
        random_write(f.books, saved, rng, 12, [&](Voucher& w) {
            w.date = add_days(20260401, static_cast<int32_t>(pick(0, 400)));
            w.party = parties[pick(0, 2)];
            w.optional = pick(0, 5) == 0;
            for (LedgerEntry& e : w.entries) {
                e.bills.clear();
                for (InvLine& l : e.inv) l.qty += 0.3;
            }
        });
    }
    batch.commit();
    expect_exact(f.books, "a generated year");
}

}  // namespace voucher_month_totals_test
