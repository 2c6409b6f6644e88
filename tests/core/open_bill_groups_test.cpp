// The open bills the file keeps for the outstanding reports must always equal what the bill
// rows say: after every kind of write, the kept rows equal ones worked out afresh in plain code
// from the bills and their vouchers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "core/open_bill_groups.h"
#include "tests/support/company_fixture.h"
#include "tests/support/kept_table_writes.h"
#include "tests/support/random_writes.h"

namespace open_bill_groups_test {

namespace {

// The six figures one kept open bill holds; the defaulted == compares all of them, so a difference
// in any one field fails the match.
struct Bill {
    int64_t amount = 0, date = 0, due = 0, voucher = 0, first_row = 0, last_row = 0;
    bool operator==(const Bill&) const = default;
};
using Key = std::tuple<int64_t, int64_t, std::string>;  // ledger, unnamed, name
using Bills = std::map<Key, Bill>;

Bills kept(Books& b) {
    Bills out;
    Stmt s(b.db, "SELECT ledger, nul, name, amount, date, due, voucher, first_row, last_row FROM open_bill_groups");
    while (s.step()) {
        auto c = [&](int i) -> int64_t { return sqlite3_column_int64(s.stmt, i); };
        // Columns 3 to 8 fill amount, date, due, voucher, first_row and last_row in declaration
        // order, the same order the SELECT names them.
        out[{c(0), c(1), column_text(s.stmt, 2)}] = {c(3), c(4), c(5), c(6), c(7), c(8)};
    }
    return out;
}

// Worked out row by row: a row counts without a voucher, or with one that posts and is
// neither optional nor cancelled, whatever its date.
Bills worked_out(Books& b) {
    // The SQL expression gives 1 only for a voucher that posts and is neither optional nor
    // cancelled, so the flag reads as a bool.
    std::map<int64_t, std::pair<bool, int64_t>> vouchers;  // counts, date
    {
        Stmt s(b.db, "SELECT id, posting=1 AND optional=0 AND cancelled=0, date FROM vouchers");
        while (s.step())
            vouchers[sqlite3_column_int64(s.stmt, 0)] = {sqlite3_column_int64(s.stmt, 1) != 0,
                                                         sqlite3_column_int64(s.stmt, 2)};
    }
    // The bool flags record whether a value has been seen at all, so a real 0 or negative date,
    // due or amount is never taken for none; raised_due gathers dues from New Ref and Advance rows
    // only, due from every row.
    struct Sum {
        Bill bill;
        bool any_amount = false, has_date = false, raised = false, any_due = false;
        int64_t raised_due = 0, due = 0;
    };
    std::map<Key, Sum> sums;
    Stmt s(b.db, "SELECT id, ledger, voucher, kind, name, date, due, amount FROM bills");
    while (s.step()) {
        auto c = [&](int i) -> int64_t { return sqlite3_column_int64(s.stmt, i); };
        auto null = [&](int i) { return sqlite3_column_type(s.stmt, i) == SQLITE_NULL; };
        std::optional<int64_t> date;
        if (!null(5)) date = c(5);
        if (!null(2)) {
            auto v = vouchers.find(c(2));
            // A row whose voucher is absent from the table, as after a delete with foreign keys
            // off, or whose voucher does not count is skipped before it can start or touch a
            // group.
            if (v == vouchers.end() || !v->second.first) continue;
            // A voucher's date replaces the row's own date, so a row of a voucher gets the
            // voucher's date even when its own date column is set.
            date = v->second.second;
        }
        const std::string kind = column_text(s.stmt, 3);
        const bool on_account = kind == "On Account";
        // All On Account rows of a ledger share one group, with nul 0 and name "", whatever name
        // they carry; for other kinds a NULL name gets nul 1, keeping it apart from a name ''. A
        // raw 'On Account' row named 'Odd name' therefore joins the ledger's On Account bill.
        Sum& g = sums[{c(1), !on_account && null(4), on_account ? "" : column_text(s.stmt, 4)}];
        const int64_t voucher = null(2) ? 0 : c(2);
        // first_row 0 marks a group seen for the first time; seeding voucher from that row keeps
        // the min below from starting at 0 when every row has a voucher.
        if (g.bill.first_row == 0) {
            g.bill.first_row = c(0);
            g.bill.voucher = voucher;
        }
        // The bills query has no ORDER BY, so the lowest and highest ids are taken with min and
        // max instead of from the first and last rows read.
        g.bill.first_row = std::min(g.bill.first_row, c(0));
        g.bill.last_row = std::max(g.bill.last_row, c(0));
        g.bill.voucher = std::min(g.bill.voucher, voucher);
        if (date) {
            // The group's date is the earliest of its counted rows' dates; a group whose rows
            // carry no date at all keeps 0.
            g.bill.date = g.has_date ? std::min(g.bill.date, *date) : *date;
            g.has_date = true;
        }
        if (!null(6)) {
            // The due is the latest due among New Ref and Advance rows when there are any,
            // otherwise the latest due among all rows: New Ref due 5 with Agst Ref due 9 gives 5,
            // while only Agst Ref dues of 3 and -1 give 3, and a lone -1 gives -1 thanks to
            // any_due.
            if (kind == "New Ref" || kind == "Advance") {
                g.raised_due = g.raised ? std::max(g.raised_due, c(6)) : c(6);
                g.raised = true;
            }
            g.due = g.any_due ? std::max(g.due, c(6)) : c(6);
            g.any_due = true;
        }
        // A row with a NULL amount still moves the group's rows, date and due, but on its own it
        // does not make the group count.
        if (!null(7)) {
            g.bill.amount += c(7);
            g.any_amount = true;
        }
    }
    Bills out;
    for (auto& [key, g] : sums) {
        // A group is left out when no row has an amount or the amounts sum to 0; A1 of 900'00 less
        // 400'00 and 500'00 comes to 0 and drops out.
        if (!g.any_amount || g.bill.amount == 0) continue;
        g.bill.due = g.raised ? g.raised_due : g.due;
        out[key] = g.bill;
    }
    return out;
}

// Size is compared first because the loop only visits wanted keys, so an extra kept bill shows up
// only as a size mismatch.
void expect_exact(Books& b, const std::string& after) {
    const Bills got = kept(b), want = worked_out(b);
    EXPECT_EQ(got.size(), want.size()) << after;
    for (const auto& [key, w] : want) {
        const auto& [ledger, unnamed, name] = key;
        auto g = got.find(key);
        const std::string at = after + ": ledger " + std::to_string(ledger) + (unnamed ? " unnamed" : " '" + name + "'");
        if (g == got.end()) {
            ADD_FAILURE() << at << " missing";
            continue;
        }
        EXPECT_EQ(g->second, w) << at << ": amount " << g->second.amount << " against " << w.amount << ", date "
                                << g->second.date << " against " << w.date << ", due " << g->second.due << " against "
                                << w.due;
    }
}

struct Shop : CompanyFixture {
    // Members are set in declaration order after the fixture is built, so Cash is found and the
    // three parties are made before any test code runs.
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t mehta = ledger("Mehta & Sons", "Sundry Debtors", true, 30);
    int64_t verma = ledger("Verma Stores", "Sundry Debtors", true);
    int64_t gupta = ledger("Gupta Supplies", "Sundry Creditors", true);

    // The party entry gets the amount and Cash the opposite, so each voucher balances, and the
    // bill allocations go on the party entry only.
    Voucher billed(const std::string& type, int32_t date, int64_t party, int64_t amount, std::vector<BillAlloc> bills) {
        LedgerEntry e = entry(party, amount);
        e.bills = std::move(bills);
        return voucher(type, date, {e, entry(cash, -amount)});
    }
    int64_t save(Voucher v) { return books.save_voucher(v); }
    void sql(const std::string& text) { sql_check(books.db.handle, text.c_str()); }
};

}  // namespace

TEST(OpenBillGroups, EqualTheBillRowsAfterEveryKindOfWrite) {
    Shop f;
    int64_t s1 = 0, s2 = 0, r1 = 0, oa = 0;
    std::vector<int64_t> more;
    struct Write {
        const char* name;
        std::function<void()> run;
    };
    // The writes run in this order and share s1, s2, r1, oa and more, which the first write fills;
    // later writes use more[0] to more[5] by index.
    const std::vector<Write> writes = {
        {"save", [&] {
             s1 = f.save(f.billed("Sales", 20260405, f.mehta, 900'00, {Shop::bill("New Ref", "A1", 900'00, 20260505)}));
             s2 = f.save(f.billed("Sales", 20260406, f.verma, 300'00,
                                  {Shop::bill("New Ref", "V1", 200'00), Shop::bill("New Ref", "V2", 100'00)}));
             // This receipt settles 400'00 of A1, leaving 500'00 open until the full settlement in
             // the next write.
             r1 = f.save(f.billed("Receipt", 20260410, f.mehta, -400'00, {Shop::bill("Agst Ref", "A1", -400'00)}));
             oa = f.save(f.billed("Receipt", 20260411, f.verma, -50'00, {Shop::bill("On Account", "", -50'00)}));
             f.save(f.billed("Payment", 20260412, f.gupta, 70'00, {Shop::bill("Advance", "G1", 70'00, 20260601)}));
             for (int i = 0; i < 6; ++i)
                 more.push_back(f.save(f.billed("Sales", 20260501 + i, i % 2 ? f.verma : f.mehta, 10'00 + i,
                                                {Shop::bill("New Ref", "M" + std::to_string(i), 10'00 + i)})));
         }},
        {"settle a bill in full", [&] {
             f.save(f.billed("Receipt", 20260415, f.mehta, -500'00, {Shop::bill("Agst Ref", "A1", -500'00)}));
         }},
        {"opening bills of a ledger", [&] {
             Ledger l = *f.books.ledger_by_id(f.gupta);
             l.opening = -250'00;
             std::vector<BillAlloc> opening{Shop::bill("New Ref", "OB1", -150'00, 20260420),
                                            Shop::bill("New Ref", "OB2", -100'00)};
             // Opening bills are saved with the ledger and carry no voucher, so they count
             // whatever the vouchers say.
             f.books.save_ledger(l, &opening);
         }},
        {"alter the date, amount and bill name", [&] {
             Voucher v = f.books.load_voucher(s2);
             v.date = 20260402;
             v.entries[0].amount = 350'00;
             v.entries[1].amount = -350'00;
             // Replacing V2 by V3 must drop one kept bill and make another, besides moving V1's
             // date and amount.
             v.entries[0].bills = {Shop::bill("New Ref", "V1", 250'00), Shop::bill("New Ref", "V3", 100'00)};
             f.save(v);
         }},
        {"alter to optional and back", [&] {
             Voucher v = f.books.load_voucher(r1);
             // Saving as optional and back must first drop r1's settlement from A1 and then put it
             // back.
             v.optional = true;
             f.save(v);
             v = f.books.load_voucher(r1);
             v.optional = false;
             f.save(v);
         }},
        {"cancel", [&] { f.books.cancel_voucher(more[0]); }},
        {"delete", [&] {
             f.books.delete_voucher(more[1]);
             f.books.delete_voucher(oa);
         }},
        {"raw writes to the rows", [&] {
             const std::string m = std::to_string(f.mehta), v = std::to_string(f.verma);
             // Raw inserts skip the save path: a row of s2 with a NULL date takes s2's date, a row
             // with a NULL kind groups by its name, and a row with every figure NULL makes no
             // bill.
             f.sql("INSERT INTO bills(ledger,voucher,kind,name,date,due,amount) VALUES(" + v + "," +
                   std::to_string(s2) + ",'On Account','Odd name',NULL,20260701,-20)");
             f.sql("INSERT INTO bills(ledger,voucher,kind,name,date,due,amount) VALUES(" + v + "," +
                   std::to_string(s2) + ",'Agst Ref','',NULL,NULL,-5)");
             f.sql("INSERT INTO bills(ledger,voucher,kind,name,date,due,amount) VALUES(" + m + ",NULL,'New Ref',NULL,"
                   "20260301,20260401,77)");
             f.sql("INSERT INTO bills(ledger,voucher,kind,name,date,due,amount) VALUES(" + m + ",NULL,NULL,'X',NULL,"
                   "NULL,NULL)");
             f.sql("UPDATE bills SET name='A9' WHERE name='M2'");
             // Moving V3's row to another ledger must take it out of one ledger's bills and into
             // the other's.
             f.sql("UPDATE bills SET ledger=" + m + " WHERE name='V3'");
             f.sql("UPDATE bills SET amount=amount+1 WHERE name='M3'");
         }},
        // A save's rows join their bills' kept figures directly when nothing of the bill's
        // other rows is needed; every other row has its bill worked out again.
        {"rows added at the end of a bill", [&] {
             const std::string m = std::to_string(f.mehta), v = std::to_string(f.verma);
             auto on_account = [&](int32_t date, int64_t amount) {
                 f.save(f.billed("Receipt", date, f.verma, amount, {Shop::bill("On Account", "", amount)}));
             };
             on_account(20260416, -7'00);
             on_account(20260403, -8'00);  // an earlier date than the bill's
             on_account(20260417, -9'00);
             expect_exact(f.books, "On Account rows");
             const int64_t verma_on_account = f.count(
                 "SELECT amount FROM open_bill_groups WHERE ledger=" + v + " AND nul=0 AND name=''");
             // Paying exactly the kept amount brings the On Account bill to 0, so it must leave
             // the kept table.
             on_account(20260418, -verma_on_account);  // the bill comes to 0 and goes
             expect_exact(f.books, "On Account to 0");
             on_account(20260419, -3'00);  // no kept bill to add to
             expect_exact(f.books, "On Account again");
             // Settlements due later, the same day and earlier than the bill's due.
             f.save(f.billed("Sales", 20260420, f.mehta, 60'00, {Shop::bill("New Ref", "D1", 60'00, 20260520)}));
             f.save(f.billed("Receipt", 20260421, f.mehta, -1'00, {Shop::bill("Agst Ref", "D1", -1'00, 20260601)}));
             f.save(f.billed("Receipt", 20260422, f.mehta, -1'00, {Shop::bill("Agst Ref", "D1", -1'00, 20260520)}));
             f.save(f.billed("Receipt", 20260423, f.mehta, -1'00, {Shop::bill("Agst Ref", "D1", -1'00, 20260510)}));
             expect_exact(f.books, "settlements with their dues");
             // A row of an optional voucher counts for nothing.
             Voucher opt = f.billed("Receipt", 20260424, f.mehta, -2'00, {Shop::bill("Agst Ref", "D1", -2'00)});
             opt.optional = true;
             f.save(opt);
             expect_exact(f.books, "an optional voucher's row");
             // Raw rows: no amount, no kind, no voucher date.
             f.sql("INSERT INTO bills(ledger,voucher,kind,name,date,due,amount) VALUES(" + m +
                   ",NULL,'Agst Ref','D1',NULL,NULL,NULL)");
             f.sql("INSERT INTO bills(ledger,voucher,kind,name,date,due,amount) VALUES(" + m +
                   ",NULL,NULL,'D1',20260301,20260901,-6)");
             f.sql("INSERT INTO bills(ledger,voucher,kind,name,date,due,amount) VALUES(" + m +
                   ",NULL,'Agst Ref','D1',20260302,NULL,-7)");
             expect_exact(f.books, "raw rows");
             // A bill whose rows carry no date and no due keeps 0 for both; a row then brings
             // a date, and another a due below 0, that only a whole count can tell from none.
             for (const char* row : {"NULL,NULL,50", "NULL,NULL,5", "20260303,NULL,5", "NULL,-1,3"}) {
                 f.sql("INSERT INTO bills(ledger,voucher,kind,name,date,due,amount) VALUES(" + m +
                       ",NULL,'Agst Ref','ND'," + row + ")");
                 expect_exact(f.books, std::string("a bill without dates, then ") + row);
             }
             // A row put in the place of another of its bill, and one given a lower id than the
             // bill's last.
             f.sql("INSERT OR REPLACE INTO bills(id,ledger,voucher,kind,name,date,due,amount) SELECT id, ledger, "
                   "voucher, kind, name, date, due, amount-1 FROM bills WHERE name='ND' ORDER BY id DESC LIMIT 1");
             const int64_t top = f.count("SELECT MAX(id) FROM bills");
             // The id top+100 goes in before top+50, so the second row has a lower id than the
             // bill's last row.
             for (int64_t id : {top + 100, top + 50})
                 f.sql("INSERT INTO bills(id,ledger,voucher,kind,name,date,due,amount) VALUES(" + std::to_string(id) +
                       "," + m + ",NULL,'Agst Ref','ND',20260304,NULL,2)");
             expect_exact(f.books, "rows in the place of another and before the last");
         }},
        {"raw writes to the vouchers", [&] {
             // Changing posting, date and cancelled straight in the table must still drop or move
             // the bills of those vouchers.
             f.sql("UPDATE vouchers SET posting=0 WHERE id=" + std::to_string(more[2]));
             f.sql("UPDATE vouchers SET date=20260402 WHERE id=" + std::to_string(more[3]));
             f.sql("UPDATE vouchers SET cancelled=1 WHERE id=" + std::to_string(more[4]));
         }},
        {"with the foreign keys off", [&] {
             // With foreign keys off, deleting a voucher leaves its bill rows pointing at nothing,
             // and a bill row is written before its voucher 424242 exists; worked_out skips the
             // first and counts the second once the voucher is there.
             f.sql("PRAGMA foreign_keys=OFF");
             f.sql("DELETE FROM vouchers WHERE id=" + std::to_string(more[5]));
             f.sql("INSERT INTO bills(ledger,voucher,kind,name,date,due,amount) VALUES(" + std::to_string(f.mehta) +
                   ",424242,'New Ref','Early',NULL,NULL,33)");
             f.sql("INSERT INTO vouchers(id,vtype,number,date) VALUES(424242," + std::to_string(f.vtype("Sales")) +
                   ",'E1',20260515)");
             f.sql("PRAGMA foreign_keys=ON");
         }},
        {"renumber", [&] { renumber_with_prefix(f.books, "Receipt", "R/"); }},
        {"bulk delete, stopped half way and run through", [&] {
             std::vector<int64_t> ids;
             for (int i = 0; i < 6; ++i)
                 ids.push_back(f.save(f.billed("Sales", 20260601 + i, f.verma, 5'00, {Shop::bill("New Ref", "B" + std::to_string(i), 5'00)})));
             // The check after a bulk delete stopped half way shows that a partial run leaves the
             // kept bills matching the rows.
             bulk_delete_cancelled_half_way(f.books, ids);
             expect_exact(f.books, "half way");
             bulk_delete(f.books, {ids[0], ids[3]});
         }},
        {"reopened as a copy", [&] { reopen_as_copy(f); }},
        {"built afresh on opening", [&] {
             // Dropping the kept tables before opening makes the open build them afresh from the
             // bill rows.
             drop_kept_tables(f.books.db);
             f.books.open(f.file);
         }},
    };
    for (const Write& w : writes) {
        w.run();
        expect_exact(f.books, w.name);
    }
    // A non-empty kept table shows the comparisons were not made between empty sets.
    EXPECT_FALSE(kept(f.books).empty());
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM open_bill_marks"), 0);

    // A generated run of every kind of bill, with vouchers deleted, cancelled and altered.
    std::mt19937_64 rng(20261214);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    const char* kinds[] = {"New Ref", "Agst Ref", "On Account", "Advance"};
    const int64_t parties[] = {f.mehta, f.verma, f.gupta};
    std::vector<int64_t> saved;
    for (int n = 0; n < 150; ++n) {
        // Thousands from -3 to 5 plus 0, 7, 14 or 21: picks of 2 and 3 give 2021; only two zero
        // picks give 0, which is skipped.
        const int64_t amount = pick(-3, 5) * 1000 + pick(0, 3) * 7;
        if (amount == 0) continue;
        // Half the time the bill takes half the amount, cut toward zero: 2021 gives 1010 and the
        // On Account row below takes the other 1011.
        const int64_t part = pick(0, 1) ? amount : amount / 2;
        std::vector<BillAlloc> bills{Shop::bill(kinds[pick(0, 3)], "R" + std::to_string(pick(0, 9)), part,
                                                pick(0, 1) ? 20260601 : 0)};
        if (part != amount) bills.push_back(Shop::bill("On Account", "", amount - part));
        // The sign chooses the voucher type, and the date falls up to 60 days after the first date
        // used.
        saved.push_back(f.save(f.billed(amount > 0 ? "Sales" : "Receipt", add_days(20260401, static_cast<int32_t>(pick(0, 60))),
                                        parties[pick(0, 2)], amount, bills)));
        // The callback moves an altered voucher two days on and may give its first bill another of
        // the ten names, so altered vouchers move between bills.
        random_write(f.books, saved, rng, 8, [&](Voucher& w) {
            w.date = add_days(w.date, 2);
            if (!w.entries.empty() && !w.entries[0].bills.empty()) w.entries[0].bills[0].name = "R" + std::to_string(pick(0, 9));
        });
        // Each step: a figure taken in wrongly would be put right by a later whole count.
        expect_exact(f.books, "generated write " + std::to_string(n));
    }
    expect_exact(f.books, "a generated run");
}

TEST(OpenBillGroups, OpeningACurrentFileWritesNothing) {
    Shop f;
    f.save(f.billed("Sales", 20260405, f.mehta, 900'00, {Shop::bill("New Ref", "A1", 900'00)}));
    // Installing on a file whose kept bills are already current must make no write at all.
    expect_writes_nothing(f, [&] { install_open_bill_groups(f.books.db); });
}

}  // namespace open_bill_groups_test
