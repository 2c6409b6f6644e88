#include <gtest/gtest.h>

#include "tests/support/error_of.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/amount_text.h"
#include "core/balance_columns.h"
#include "core/books.h"
#include "core/dates.h"
#include "core/party_regroup.h"
#include "tests/support/company_fixture.h"
#include "tests/support/random_writes.h"

namespace books_balances_test {

namespace {

using Names = std::vector<std::string>;


struct Balances : CompanyFixture {
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t sales = books.ledger_by_name("Sales")->id;
    int64_t purchase = books.ledger_by_name("Purchase")->id;
    int64_t mehta = ledger("Mehta & Sons", "Sundry Debtors", true, 30);
    int64_t rao = ledger("Rao Brothers", "Sundry Debtors");
    int64_t gupta = ledger("Gupta Supplies", "Sundry Creditors");
    int64_t rent = ledger("Rent", "Indirect Expenses");
    int64_t rice = item("Rice", "Kg");

    int64_t save(Voucher v) { return books.save_voucher(v); }
    int64_t cash_entry(const std::string& type, int32_t date, int64_t ledger, int64_t amount) {
        return save(voucher(type, date, {entry(ledger, amount), entry(cash, -amount)}));
    }
    // A voucher that posts amount to party (with the given bills) against cash.
    Voucher billed(const std::string& type, int32_t date, int64_t party, int64_t amount, std::vector<BillAlloc> bills) {
        LedgerEntry e = entry(party, amount);
        e.bills = std::move(bills);
        return voucher(type, date, {e, entry(cash, -amount)});
    }
    // Moves the books' beginning back, as a company that has run for years would have it.
    void begin_books(int32_t date) {
        books.set_meta("books_from", std::to_string(date));
        books.info.books_from = date;
    }
};

bool same(const LedgerBalance& a, const LedgerBalance& b) {
    return a.opening == b.opening && a.debit == b.debit && a.credit == b.credit;
}

TEST(LedgerBalances, IncomeAndExpenseCarryOnlyTheirFinancialYear) {
    Balances f;
    f.begin_books(20250401);
    Ledger machine;
    machine.name = "Machinery";
    machine.grp = f.group("Fixed Assets");
    machine.opening = 50000;
    int64_t asset = f.books.save_ledger(machine);
    Ledger rent = *f.books.ledger_by_id(f.rent);
    rent.opening = 1000;
    f.books.save_ledger(rent);

    f.cash_entry("Payment", 20250601, f.rent, 500);     // last financial year
    f.cash_entry("Payment", 20260410, f.rent, 600);     // this year, before the period
    f.cash_entry("Payment", 20260510, f.rent, 700);     // in the period
    f.cash_entry("Payment", 20260601, f.rent, 800);     // after the period
    f.cash_entry("Payment", 20250601, asset, 10000);    // an asset keeps every year
    f.cash_entry("Payment", 20260510, asset, 20000);
    f.cash_entry("Receipt", 20260515, asset, -3000);

    struct Case {
        int64_t ledger;
        int32_t from, to;
        LedgerBalance expected;
    } cases[] = {
        // The books began last year, so the expense's own opening belongs to that year.
        {f.rent, 20260501, 20260531, {600, 700, 0}},
        {f.rent, 20250401, 20250630, {1000, 500, 0}},
        {f.rent, 20260401, 20270331, {0, 2100, 0}},
        {asset, 20260501, 20260531, {60000, 20000, 3000}},
        {asset, 20250401, 20250430, {50000, 0, 0}},
        {424242, 20260401, 20270331, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        LedgerBalance b = f.books.ledger_balance(c.ledger, c.from, c.to);
        EXPECT_TRUE(same(b, c.expected)) << c.ledger << " " << c.from << ": " << b.opening << " " << b.debit << " "
                                         << b.credit;
        auto all = f.books.all_balances(c.from, c.to);
        if (f.books.ledger_by_id(c.ledger)) {
            ASSERT_TRUE(all.count(c.ledger));
            EXPECT_TRUE(same(all[c.ledger], c.expected)) << "all_balances " << c.ledger << " " << c.from;
        } else {
            EXPECT_FALSE(all.count(c.ledger));
        }
    }

    // Books that began in this financial year: the expense's own opening counts in it, and
    // not in the next one.
    f.begin_books(20260401);
    EXPECT_EQ(f.books.ledger_balance(f.rent, 20260501, 20260531).opening, 1600);
    EXPECT_EQ(f.books.all_balances(20260501, 20260531)[f.rent].opening, 1600);
    EXPECT_EQ(f.books.ledger_balance(f.rent, 20270401, 20270430).opening, 0);
    EXPECT_EQ(f.books.all_balances(20270401, 20270430)[f.rent].opening, 0);
}

TEST(LedgerBalances, AllBalancesMatchesOneLedgerAtATimeAndHoldsEveryLedger) {
    Balances f;
    f.cash_entry("Payment", 20260405, f.rent, 1200);
    f.save(f.voucher("Sales", 20260406, {f.entry(f.rao, 5000), f.entry(f.sales, -5000)}));
    f.save(f.voucher("Purchase", 20260420, {f.entry(f.purchase, 7000), f.entry(f.gupta, -7000)}));
    f.cash_entry("Receipt", 20260425, f.rao, -2000);

    // Ids far beyond the rest, as a file pieced together from elsewhere may hold.
    sql_check(f.books.db.handle,
              ("INSERT INTO ledgers(id,name,grp) VALUES(5000000000000,'Far Ledger'," +
               std::to_string(f.group("Sundry Debtors")) + ");"
               "INSERT INTO vouchers(id,vtype,number,date) VALUES(7000000000000," + std::to_string(f.vtype("Journal")) +
               ",'J/far',20260402);"
               "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(7000000000000,0,5000000000000,900);"
               "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(7000000000000,1," + std::to_string(f.cash) + ",-900);")
                  .c_str());
    f.books.reload();

    auto all = f.books.all_balances(20260410, 20260430);
    EXPECT_EQ(all.size(), f.books.ledgers.size());
    EXPECT_TRUE(same(all[5000000000000], {900, 0, 0}));
    for (const Ledger& l : f.books.ledgers) {
        ASSERT_TRUE(all.count(l.id)) << l.name;
        EXPECT_TRUE(same(all[l.id], f.books.ledger_balance(l.id, 20260410, 20260430))) << l.name;
    }
    EXPECT_TRUE(same(all[f.rao], {5000, 0, 2000}));
    EXPECT_TRUE(same(all[f.cash], {-2100, 2000, 0}));
}

TEST(LedgerBalances, OnlyPostedVouchersCount) {
    Balances f;
    f.books.today = 20260420;
    f.cash_entry("Payment", 20260405, f.rent, 100);
    Voucher optional = f.voucher("Payment", 20260406, {f.entry(f.rent, 200), f.entry(f.cash, -200)});
    optional.optional = true;
    f.save(optional);
    int64_t cancelled = f.cash_entry("Payment", 20260407, f.rent, 400);
    f.books.cancel_voucher(cancelled);
    Voucher later = f.voucher("Payment", 20260425, {f.entry(f.rent, 800), f.entry(f.cash, -800)});
    later.postdated = true;
    f.save(later);
    Voucher due = f.voucher("Payment", 20260415, {f.entry(f.rent, 1600), f.entry(f.cash, -1600)});
    due.postdated = true;  // post-dated, but the working date has reached it
    f.save(due);
    f.save(f.voucher("Memorandum", 20260408, {f.entry(f.rent, 3200), f.entry(f.cash, -3200)}));

    EXPECT_EQ(f.books.ledger_balance(f.rent, 20260401, 20260430).debit, 1700);
    EXPECT_EQ(f.books.all_balances(20260401, 20260430)[f.rent].debit, 1700);
    f.books.today = 20260430;
    EXPECT_EQ(f.books.ledger_balance(f.rent, 20260401, 20260430).debit, 2500);
    EXPECT_EQ(f.books.all_balances(20260401, 20260430)[f.rent].debit, 2500);
}

TEST(LedgerBalances, ValuesAreBoundSoTheStatementCacheDoesNotGrowPerLedgerOrDate) {
    Balances f;
    f.save(f.billed("Sales", 20260405, f.mehta, 1000, {Balances::bill("New Ref", "A", 1000)}));
    InvLine l = Balances::line(f.rice, 1, 10, 1000);
    Voucher order = f.voucher("Sales Order", 20260405, {});
    order.party = f.mehta;
    order.inv = {l};
    f.save(order);
    ItemOpening o;
    o.qty = 1;
    StockItem oil;
    oil.name = "Oil";
    oil.unit = f.books.unit_by_symbol("Nos")->id;
    std::vector<ItemOpening> openings{o};
    int64_t oil_id = f.books.save_item(oil, &openings);

    auto run_all = [&](int64_t ledger, int64_t item, int32_t date) {
        f.books.ledger_balance(ledger, 20260401, date);
        f.books.all_balances(20260401, date);
        f.books.pending_bills(ledger, date);
        f.books.pending_bills(0, date);
        f.books.ledger_statement(ledger, date);
        f.books.pending_orders("Sales Order", ledger, date);
        f.books.pending_tracking("Delivery Note", 0, date);
        f.books.opening_bills(ledger);
        f.books.item_openings(item);
        f.books.voucher_register(20260401, date, "Sales", ledger, f.vtype("Sales"));
        f.books.depreciation_for(20260401, date);
    };
    run_all(f.mehta, f.rice, 20260430);  // bill-wise, with bills
    run_all(f.rao, f.rice, 20260430);    // not bill-wise
    run_all(f.rao, f.rice, 20260420);    // a last day that cuts its month
    const size_t shapes = f.books.db.cache.size();
    run_all(f.rao, oil_id, 20260531);
    run_all(f.mehta, oil_id, 20260531);
    run_all(f.cash, 0, 20270331);
    run_all(f.gupta, f.rice, 20260415);
    EXPECT_EQ(f.books.db.cache.size(), shapes);
    for (const auto& [sql, idle] : f.books.db.cache) {
        EXPECT_EQ(sql.find("ledger=" + std::to_string(f.mehta)), std::string::npos) << sql;
        EXPECT_EQ(sql.find("ledger=" + std::to_string(f.rao)), std::string::npos) << sql;
    }
}

TEST(PendingBills, BillsOfOneNameAndOnAccountItemsAreLumped) {
    Balances f;
    // Three On Account receipts make one item.
    int64_t first = f.save(f.billed("Receipt", 20260405, f.mehta, -1000, {Balances::bill("On Account", "", -1000)}));
    f.save(f.billed("Receipt", 20260406, f.mehta, -2000, {Balances::bill("On Account", "", -2000)}));
    f.save(f.billed("Receipt", 20260407, f.mehta, -3000, {Balances::bill("On Account", "", -3000)}));
    // A bill and its settlement give nothing.
    f.save(f.billed("Sales", 20260408, f.mehta, 100000, {Balances::bill("New Ref", "INV-1", 100000, 20260508)}));
    f.save(f.billed("Receipt", 20260409, f.mehta, -100000, {Balances::bill("Agst Ref", "INV-1", -100000)}));
    // A part-paid bill keeps its first date, the due date of the invoice that raised it (a
    // receipt settling part of it does not extend the credit) and its smallest voucher.
    int64_t two = f.save(f.billed("Sales", 20260410, f.mehta, 5000, {Balances::bill("New Ref", "INV-2", 5000, 20260510)}));
    f.save(f.billed("Receipt", 20260420, f.mehta, -2000, {Balances::bill("Agst Ref", "INV-2", -2000, 20260520)}));

    auto bills = f.books.pending_bills(f.mehta, 20260430);
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(bills[0].name, "");
    EXPECT_EQ(bills[0].amount, -6000);
    EXPECT_EQ(bills[0].date, 20260405);
    EXPECT_EQ(bills[0].voucher, first);
    EXPECT_EQ(bills[1].name, "INV-2");
    EXPECT_EQ(bills[1].amount, 3000);
    EXPECT_EQ(bills[1].date, 20260410);
    EXPECT_EQ(bills[1].due, 20260510);
    EXPECT_EQ(bills[1].voucher, two);
    EXPECT_EQ(bills[1].ledger, f.mehta);

    // Up to a date only.
    bills = f.books.pending_bills(f.mehta, 20260405);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].amount, -1000);
}

TEST(PendingBills, OpeningBillsAlwaysCountOptionalAndCancelledNever) {
    Balances f;
    Ledger l = *f.books.ledger_by_id(f.mehta);
    l.opening = 7000;
    std::vector<BillAlloc> opening{Balances::bill("New Ref", "OB-1", 4000, 20260301),
                                   Balances::bill("New Ref", "OB-2", 3000)};
    f.books.save_ledger(l, &opening);

    Voucher optional = f.billed("Sales", 20260405, f.mehta, 500, {Balances::bill("New Ref", "X-1", 500)});
    optional.optional = true;
    f.save(optional);
    int64_t cancelled = f.save(f.billed("Sales", 20260406, f.mehta, 600, {Balances::bill("New Ref", "X-2", 600)}));
    f.books.cancel_voucher(cancelled);
    f.save(f.billed("Sales", 20260407, f.mehta, 900, {Balances::bill("New Ref", "X-3", 900)}));
    f.save(f.billed("Sales", 20260407, f.rao, 900, {}));  // not bill-wise: no bill at all

    // Before the books began: only the opening bills.
    auto early = f.books.pending_bills(f.mehta, 20200101);
    ASSERT_EQ(early.size(), 2u);
    for (const auto& b : early) EXPECT_EQ(b.voucher, 0);
    EXPECT_EQ(early[0].date, 20260401);  // the opening bills carry the books' first day

    Names names;
    for (const auto& b : f.books.pending_bills(0, 20260430)) names.push_back(b.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"OB-1", "OB-2", "X-3"}));

    auto stored = f.books.opening_bills(f.mehta);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].name, "OB-1");
    EXPECT_EQ(stored[0].kind, "New Ref");
    EXPECT_EQ(stored[0].due, 20260301);
    EXPECT_EQ(stored[0].amount, 4000);
    EXPECT_TRUE(f.books.opening_bills(f.rao).empty());
}

TEST(LedgerStatement, OpeningBalanceAndVouchersNetFirstInFirstOut) {
    Balances f;
    Ledger l = *f.books.ledger_by_id(f.rao);
    l.opening = 50000;
    l.credit_days = 30;
    f.books.save_ledger(l);

    auto items = f.books.ledger_statement(f.rao, 20260430);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "Opening Balance");
    EXPECT_EQ(items[0].date, 20260401);
    EXPECT_EQ(items[0].due, 20260501);
    EXPECT_EQ(items[0].amount, 50000);
    EXPECT_EQ(items[0].voucher, 0);

    // Debited and credited alike in one voucher: no item.
    f.save(f.voucher("Journal", 20260405, {f.entry(f.rao, 900), f.entry(f.rao, -900)}));
    Voucher receipt = f.voucher("Receipt", 20260410, {f.entry(f.cash, 20000), f.entry(f.rao, -20000)});
    receipt.number = "R/7";
    int64_t receipt_id = f.save(receipt);
    items = f.books.ledger_statement(f.rao, 20260430);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "Opening Balance");
    EXPECT_EQ(items[0].amount, 30000);

    // A larger receipt instead leaves only the receipt's remainder, on the credit side.
    receipt.id = receipt_id;
    receipt.entries = {f.entry(f.cash, 70000), f.entry(f.rao, -70000)};
    f.books.save_voucher(receipt);
    items = f.books.ledger_statement(f.rao, 20260430);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "Receipt R/7");
    EXPECT_EQ(items[0].amount, -20000);
    EXPECT_EQ(items[0].date, 20260410);
    EXPECT_EQ(items[0].due, 20260510);
    EXPECT_EQ(items[0].voucher, receipt_id);

    // Before the receipt, and for a ledger that does not exist.
    EXPECT_EQ(f.books.ledger_statement(f.rao, 20260409).at(0).amount, 50000);
    EXPECT_TRUE(f.books.ledger_statement(424242, 20260430).empty());
}

// Every party's open items from one read equal each party's own statement: a generated run of
// bill-wise and plain parties (openings, opening bills, named and On Account bills, bills of one
// date with both signs, optional, cancelled, post-dated, altered and deleted vouchers).
TEST(LedgerStatement, EveryPartyAtOnceEqualsEachPartyAlone) {
    Balances f;
    std::vector<int64_t> parties{f.mehta, f.rao, f.gupta};
    for (int i = 0; i < 8; ++i) {
        Ledger l;
        l.name = "Party " + std::to_string(i);
        l.grp = f.group(i % 2 ? "Sundry Creditors" : "Sundry Debtors");
        l.billwise = i % 3 != 2;
        l.credit_days = 15 * i;
        l.opening = i % 4 == 0 ? 0 : (i % 2 ? -1 : 1) * 10000 * i;
        std::vector<BillAlloc> opening{Balances::bill("New Ref", "OB" + std::to_string(i), l.opening, 20260420)};
        parties.push_back(f.books.save_ledger(l, l.billwise && l.opening != 0 ? &opening : nullptr));
    }
    // Bill-wise, with bills only after the dates asked about: nothing open, not its vouchers.
    const int64_t quiet = f.ledger("Quiet Traders", "Sundry Debtors", true);
    std::mt19937_64 rng(20260401);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    const char* kinds[] = {"New Ref", "Agst Ref", "On Account", "Advance"};
    std::vector<int64_t> saved;
    for (int n = 0; n < 300; ++n) {
        const int64_t party = parties[static_cast<size_t>(pick(0, static_cast<int64_t>(parties.size()) - 1))];
        const int32_t date = add_days(20260401, static_cast<int32_t>(pick(0, 40)));  // many on one date
        const int64_t amount = pick(-3, 5) * 1000 + pick(0, 3) * 7;
        if (amount == 0) continue;
        std::vector<BillAlloc> bills;
        if (f.books.ledger_by_id(party)->billwise && pick(0, 5) != 0) {
            const int64_t part = pick(0, 1) ? amount : amount / 2;
            bills.push_back(Balances::bill(kinds[pick(0, 3)], "B" + std::to_string(pick(0, 12)), part,
                                           pick(0, 1) ? add_days(date, 30) : 0));
            if (part != amount) bills.push_back(Balances::bill("On Account", "", amount - part));
        }
        Voucher v = f.billed(amount > 0 ? "Sales" : "Receipt", date, party, amount, bills);
        v.optional = pick(0, 24) == 0;
        v.postdated = pick(0, 9) == 0;
        saved.push_back(f.save(v));
        random_write(f.books, saved, rng, 25, [](Voucher& w) { w.date = add_days(w.date, 3); });
    }
    f.save(f.billed("Sales", 20260601, quiet, 500, {Balances::bill("New Ref", "Late", 500)}));
    f.books.today = 20260425;

    std::vector<int64_t> asked = parties;
    asked.push_back(quiet);
    asked.push_back(f.cash);    // not a party: a plain ledger all the same
    asked.push_back(424242);    // no such ledger
    // A few plain ledgers read their lines ledger by ledger; every ledger at once reads the
    // entries through.
    std::vector<int64_t> every;
    for (const Ledger& l : f.books.ledgers) every.push_back(l.id);
    // The parties alone, late in the month, take the kept open bills and correct the few
    // vouchers after the date (and the post-dated ones after the working date); early dates,
    // and the cash ledger's many lines, read everything through.
    std::vector<int64_t> parties_only = parties;
    parties_only.push_back(quiet);
    for (const auto& [asking, date] : {std::pair{asked, 20260405}, {asked, 20260420}, {asked, 20260425},
                                       {asked, 20260515}, {every, 20260420}, {every, 20260515},
                                       {parties_only, 20260425}, {parties_only, 20260512},
                                       {parties_only, 20260515}, {parties_only, 20260701}}) {
        const auto all = f.books.ledger_statements(asking, date);
        const auto whole = f.books.ledger_statements_read_whole(asking, date);
        EXPECT_EQ(all.count(424242), 0u);
        for (int64_t id : asking) {
            if (id == 424242) continue;
            const auto one = f.books.ledger_statement(id, date);
            ASSERT_EQ(whole.count(id), 1u) << id;
            ASSERT_EQ(whole.at(id).size(), one.size()) << id << " at " << date;
            ASSERT_EQ(all.count(id), 1u) << id;
            const auto& got = all.at(id);
            ASSERT_EQ(got.size(), one.size()) << id << " at " << date;
            for (size_t i = 0; i < one.size(); ++i) {
                const std::string at = std::to_string(id) + " at " + std::to_string(date) + " #" + std::to_string(i);
                EXPECT_EQ(got[i].ledger, one[i].ledger) << at;
                EXPECT_EQ(got[i].name, one[i].name) << at;
                EXPECT_EQ(got[i].date, one[i].date) << at;
                EXPECT_EQ(got[i].due, one[i].due) << at;
                EXPECT_EQ(got[i].amount, one[i].amount) << at;
                EXPECT_EQ(got[i].voucher, one[i].voucher) << at;
            }
        }
    }
    EXPECT_TRUE(f.books.ledger_statements(asked, 20260405).at(quiet).empty());
    EXPECT_FALSE(f.books.ledger_statements(asked, 20260515).at(f.mehta).empty());
}

// A plain party's many lines, looked up a batch at a time, settle as its own statement does.
TEST(LedgerStatement, APlainPartyOfManyLinesAtOnceEqualsItAlone) {
    Balances f;
    for (int i = 0; i < 520; ++i) {
        const int64_t amount = i % 3 == 2 ? -(i * 5 + 1) : i * 3 + 7;
        f.save(f.billed(amount > 0 ? "Sales" : "Receipt", add_days(20260401, (i * 37) % 90), f.rao, amount, {}));
    }
    // A voucher of a high id: the books look large beside the party's lines, as a busy year's do.
    f.count("INSERT INTO vouchers(id,vtype,number,date) VALUES(5000," + std::to_string(f.vtype("Journal")) +
            ",'J1',20260402) RETURNING id");
    for (int32_t date : {20260420, 20260515, 20260701}) {
        const auto all = f.books.ledger_statements({f.rao, f.mehta}, date);
        const auto one = f.books.ledger_statement(f.rao, date);
        ASSERT_EQ(all.at(f.rao).size(), one.size()) << date;
        EXPECT_GT(one.size(), 1u) << date;
        for (size_t i = 0; i < one.size(); ++i) {
            EXPECT_EQ(all.at(f.rao)[i].name, one[i].name) << date << " #" << i;
            EXPECT_EQ(all.at(f.rao)[i].date, one[i].date) << date << " #" << i;
            EXPECT_EQ(all.at(f.rao)[i].amount, one[i].amount) << date << " #" << i;
            EXPECT_EQ(all.at(f.rao)[i].voucher, one[i].voucher) << date << " #" << i;
        }
    }
}

// Every party at once finds a plain party's open items from its newest back: they must be what
// first in, first out leaves, on either side, with the oldest in part and the opening balance
// among them.
TEST(LedgerStatement, APlainPartyAtOnceLeavesWhatFirstInFirstOutLeaves) {
    struct Case {
        const char* what;
        int64_t opening;
        std::vector<int64_t> amounts;  // one voucher a day, in order
        std::vector<int64_t> open;     // what stays open, oldest first
    } cases[] = {
        {"all settled", 0, {500, 300, -800}, {}},
        {"the oldest in part", 0, {500, 300, 200, -600}, {200, 200}},
        {"the side turned", 0, {500, 300, -1000, 200}, {}},
        {"the side turned and stays", 0, {500, -700, -100}, {-200, -100}},
        {"a sale after the turn settles the oldest advance", 0, {-400, -300, 500}, {-200}},
        {"the opening balance in part", 1000, {-400, 250}, {600, 250}},
        {"the opening balance settled", 1000, {-1000, 70}, {70}},
        {"a credit opening", -900, {300, -50}, {-600, -50}},
    };
    for (const Case& c : cases) {
        Balances f;
        Ledger rao = *f.books.ledger_by_id(f.rao);
        rao.opening = c.opening;
        f.books.save_ledger(rao);
        for (size_t i = 0; i < c.amounts.size(); ++i)
            f.save(f.billed(c.amounts[i] > 0 ? "Sales" : "Receipt", add_days(20260401, static_cast<int32_t>(i)), f.rao,
                            c.amounts[i], {}));
        // A voucher of a high id, so that the party's few lines are read on their own.
        f.count("INSERT INTO vouchers(id,vtype,number,date) VALUES(5000," + std::to_string(f.vtype("Journal")) +
                ",'J1',20260402) RETURNING id");
        const auto all = f.books.ledger_statements({f.rao, f.mehta}, 20260430).at(f.rao);
        const auto one = f.books.ledger_statement(f.rao, 20260430);
        std::vector<int64_t> open;
        for (const PendingBill& b : all) open.push_back(b.amount);
        EXPECT_EQ(open, c.open) << c.what;
        ASSERT_EQ(all.size(), one.size()) << c.what;
        for (size_t i = 0; i < one.size(); ++i) {
            EXPECT_EQ(all[i].name, one[i].name) << c.what << " #" << i;
            EXPECT_EQ(all[i].date, one[i].date) << c.what << " #" << i;
            EXPECT_EQ(all[i].due, one[i].due) << c.what << " #" << i;
            EXPECT_EQ(all[i].amount, one[i].amount) << c.what << " #" << i;
            EXPECT_EQ(all[i].voucher, one[i].voucher) << c.what << " #" << i;
        }
    }
}

TEST(LedgerStatement, BillWiseLedgerSettlesTheOldestBillsFirst) {
    Balances f;
    f.save(f.billed("Sales", 20260405, f.mehta, 1000, {Balances::bill("New Ref", "A", 1000, 20260505)}));
    f.save(f.billed("Sales", 20260406, f.mehta, 500, {Balances::bill("New Ref", "B", 500, 20260506)}));
    f.save(f.billed("Sales", 20260407, f.mehta, 800, {Balances::bill("New Ref", "C", 800, 20260507)}));
    f.save(f.billed("Receipt", 20260408, f.mehta, -1200, {Balances::bill("On Account", "", -1200)}));
    f.save(f.billed("Credit Note", 20260409, f.mehta, -100, {Balances::bill("Advance", "CN", -100)}));

    // The On Account sum settles A and part of B; the credit note's own named bill settles
    // nothing the user did not allocate against, and stays open beside them.
    auto items = f.books.ledger_statement(f.mehta, 20260430);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "B");
    EXPECT_EQ(items[0].amount, 300);
    EXPECT_EQ(items[1].name, "C");
    EXPECT_EQ(items[1].amount, 800);
    EXPECT_EQ(items[1].due, 20260507);
    EXPECT_EQ(items[1].date, 20260407);
    EXPECT_EQ(items[2].name, "CN");
    EXPECT_EQ(items[2].amount, -100);

    items = f.books.ledger_statement(f.mehta, 20260408);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "B");
    EXPECT_EQ(items[0].amount, 300);
    EXPECT_EQ(items[1].name, "C");
}

struct Orders : Balances {
    int64_t wheat = item("Wheat", "Kg");
    Voucher stock_voucher(const std::string& type, int32_t date, int64_t party, const std::string& number,
                          std::vector<InvLine> lines) {
        Voucher v = voucher(type, date, {});
        v.party = party;
        v.number = number;
        v.inv = std::move(lines);
        return v;
    }
    static InvLine ordered(int64_t item, double qty, const std::string& order_no, const std::string& tracking = "") {
        InvLine l = line(item, qty, 10, static_cast<int64_t>(qty * 1000));
        l.order_no = order_no;
        l.tracking_no = tracking;
        return l;
    }
    // A sales invoice whose lines sit under its sales entry.
    int64_t invoice(int32_t date, std::vector<InvLine> lines) {
        int64_t total = 0;
        for (const auto& l : lines) total += l.amount;
        LedgerEntry s = entry(sales, -total);
        s.inv = std::move(lines);
        Voucher v = voucher("Sales", date, {entry(rao, total), s});
        v.party = rao;
        return save(v);
    }
};

TEST(PendingOrders, MetByNotesAndInvoicesButNotTwice) {
    Orders f;
    int64_t so = f.save(f.stock_voucher("Sales Order", 20260405, f.rao, "SO/1",
                                        {Orders::ordered(f.rice, 10, ""), Orders::ordered(f.wheat, 5, "")}));
    f.save(f.stock_voucher("Delivery Note", 20260406, f.rao, "DN/1", {Orders::ordered(f.rice, 4, "SO/1")}));
    f.invoice(20260407, {Orders::ordered(f.rice, 3, "SO/1")});
    // The invoice for the delivered goods names the note: the note already counted them.
    f.invoice(20260408, {Orders::ordered(f.rice, 4, "SO/1", "DN/1")});
    // Wheat is met in full, and more.
    f.invoice(20260409, {Orders::ordered(f.wheat, 6, "SO/1")});

    auto open = f.books.pending_orders("Sales Order", 0, 20260430);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].ref, "SO/1");
    EXPECT_EQ(open[0].voucher, so);
    EXPECT_EQ(open[0].item, f.rice);
    EXPECT_DOUBLE_EQ(open[0].qty, 10);
    EXPECT_DOUBLE_EQ(open[0].done, 7);
    EXPECT_EQ(open[0].base, "Sales Order");
    EXPECT_EQ(open[0].party, f.rao);
    EXPECT_EQ(open[0].order_no, "");

    // At an earlier date only the note had met it; for another party there is nothing.
    open = f.books.pending_orders("Sales Order", f.rao, 20260406);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_DOUBLE_EQ(open[0].done, 4);
    EXPECT_DOUBLE_EQ(open[1].done, 0);
    EXPECT_TRUE(f.books.pending_orders("Sales Order", f.mehta, 20260430).empty());
    EXPECT_TRUE(f.books.pending_orders("Purchase Order", 0, 20260430).empty());

    // The note itself is met by the invoice that names it.
    EXPECT_TRUE(f.books.pending_tracking("Delivery Note", 0, 20260430).empty());
    auto notes = f.books.pending_tracking("Delivery Note", 0, 20260407);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].ref, "DN/1");
    EXPECT_EQ(notes[0].order_no, "SO/1");
    EXPECT_EQ(notes[0].base, "Delivery Note");
    EXPECT_DOUBLE_EQ(notes[0].done, 0);
}

// A sales and a purchase series both numbered from 1: an order is met only by the vouchers of
// its own side and its own party, and so is a delivery or receipt note. A delivery to Rao
// against Order 1 once met Gupta's purchase order 1 too, and a purchase from Gupta naming
// Tracking 1 met Rao's delivery note 1.
TEST(PendingOrders, MetOnlyByTheirOwnSideAndParty) {
    Orders f;
    f.save(f.stock_voucher("Sales Order", 20260405, f.rao, "1", {Orders::ordered(f.rice, 100, "")}));
    f.save(f.stock_voucher("Purchase Order", 20260405, f.gupta, "1", {Orders::ordered(f.rice, 200, "")}));
    f.save(f.stock_voucher("Delivery Note", 20260406, f.rao, "1", {Orders::ordered(f.rice, 60, "1")}));
    // Mehta's delivery naming an order 1 he never placed meets nothing.
    f.save(f.stock_voucher("Delivery Note", 20260406, f.mehta, "2", {Orders::ordered(f.rice, 5, "1")}));
    // The met quantity of the party's one open line of the base; -1 when none is open.
    auto done = [&](const std::string& base, int64_t party) {
        auto open = base.find("Order") != std::string::npos ? f.books.pending_orders(base, party, 20260430)
                                                            : f.books.pending_tracking(base, party, 20260430);
        return open.empty() ? -1.0 : open[0].done;
    };
    EXPECT_DOUBLE_EQ(done("Sales Order", f.rao), 60);
    EXPECT_DOUBLE_EQ(done("Purchase Order", f.gupta), 0);
    f.save(f.stock_voucher("Receipt Note", 20260407, f.gupta, "1", {Orders::ordered(f.rice, 150, "1")}));
    EXPECT_DOUBLE_EQ(done("Sales Order", f.rao), 60);
    EXPECT_DOUBLE_EQ(done("Purchase Order", f.gupta), 150);

    // Gupta's purchase invoice naming Tracking 1 meets his receipt note, never Rao's delivery.
    Voucher p = f.voucher("Purchase", 20260408, {Orders::entry(f.gupta, -150000), Orders::entry(f.sales, 150000)});
    p.party = f.gupta;
    p.entries[1].inv.push_back(Orders::ordered(f.rice, 150, "1", "1"));
    f.save(p);
    EXPECT_DOUBLE_EQ(done("Delivery Note", f.rao), 0);
    EXPECT_TRUE(f.books.pending_tracking("Receipt Note", f.gupta, 20260430).empty());
}

TEST(PendingOrders, OptionalAndCancelledVouchersAreLeftOut) {
    Orders f;
    Voucher optional = f.stock_voucher("Sales Order", 20260405, f.rao, "SO/1", {Orders::ordered(f.rice, 10, "")});
    optional.optional = true;
    f.save(optional);
    int64_t cancelled = f.save(f.stock_voucher("Sales Order", 20260405, f.rao, "SO/2", {Orders::ordered(f.rice, 10, "")}));
    f.books.cancel_voucher(cancelled);
    f.save(f.stock_voucher("Sales Order", 20260406, f.rao, "SO/3", {Orders::ordered(f.rice, 10, "")}));
    // A cancelled delivery does not meet the order.
    int64_t dn = f.save(f.stock_voucher("Delivery Note", 20260407, f.rao, "DN/1", {Orders::ordered(f.rice, 10, "SO/3")}));
    f.books.cancel_voucher(dn);

    auto open = f.books.pending_orders("Sales Order", 0, 20260430);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].ref, "SO/3");
    EXPECT_DOUBLE_EQ(open[0].done, 0);
    EXPECT_TRUE(f.books.pending_tracking("Delivery Note", 0, 20260430).empty());
}

TEST(Openings, ItemOpeningRowsReadBackWithEmptyBatches) {
    Balances f;
    ItemOpening a;
    a.godown = f.books.godowns.empty() ? 0 : f.books.godowns[0].id;
    a.qty = 2.5;
    a.rate = 40;
    a.amount = 10000;
    ItemOpening b = a;
    b.batch = "B-9";
    b.qty = 1;
    b.amount = 4000;
    StockItem oil;
    oil.name = "Oil";
    oil.unit = f.books.unit_by_symbol("Nos")->id;
    oil.batches = true;
    std::vector<ItemOpening> rows{a, b};
    int64_t id = f.books.save_item(oil, &rows);

    auto back = f.books.item_openings(id);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_GT(back[0].id, 0);
    EXPECT_EQ(back[0].item, id);
    EXPECT_EQ(back[0].godown, a.godown);
    EXPECT_EQ(back[0].batch, "");
    EXPECT_DOUBLE_EQ(back[0].qty, 2.5);
    EXPECT_DOUBLE_EQ(back[0].rate, 40);
    EXPECT_EQ(back[0].amount, 10000);
    EXPECT_EQ(back[1].batch, "B-9");
    EXPECT_TRUE(f.books.item_openings(f.rice).empty());
    EXPECT_TRUE(f.books.item_openings(424242).empty());
}

TEST(VoucherRegister, ParticularsSidesFlagsAndFilters) {
    Orders f;
    Voucher sold = f.voucher("Sales", 20260405, {f.entry(f.sales, -5000), f.entry(f.rao, 5000)});
    sold.party = f.rao;
    int64_t sale = f.save(sold);
    f.books.cancel_voucher(sale);
    int64_t payment = f.cash_entry("Payment", 20260406, f.rent, 700);
    f.save(f.stock_voucher("Purchase Order", 20260407, f.gupta, "PO/1", {Orders::ordered(f.rice, 2, "")}));
    f.save(f.stock_voucher("Delivery Note", 20260408, f.rao, "DN/1", {Orders::ordered(f.rice, 3, "")}));
    f.save(f.stock_voucher("Sales Order", 20260409, f.rao, "SO/1", {Orders::ordered(f.rice, 4, "")}));
    Voucher optional = f.voucher("Receipt", 20260410, {f.entry(f.cash, 300), f.entry(f.rao, -300)});
    optional.optional = true;
    optional.party = f.rao;
    f.save(optional);

    auto rows = f.books.voucher_register(20260401, 20260430, "", 0, 0);
    ASSERT_EQ(rows.size(), 6u);
    struct Expected {
        const char* type;
        const char* particulars;
        int64_t debit, credit;
    } expected[] = {
        {"Sales", "Rao Brothers (cancelled)", 5000, 0},
        {"Payment", "Rent", 700, 0},
        {"Purchase Order", "Gupta Supplies", 2000, 0},
        {"Delivery Note", "Rao Brothers", 0, 3000},
        {"Sales Order", "Rao Brothers", 0, 4000},
        {"Receipt", "Rao Brothers", 0, 300},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].type, expected[i].type);
        EXPECT_EQ(rows[i].base, expected[i].type);
        EXPECT_EQ(rows[i].particulars, expected[i].particulars) << i;
        EXPECT_EQ(rows[i].debit, expected[i].debit) << i;
        EXPECT_EQ(rows[i].credit, expected[i].credit) << i;
    }
    EXPECT_TRUE(rows[0].cancelled);
    EXPECT_TRUE(rows[5].optional);
    EXPECT_EQ(rows[3].number, "DN/1");
    EXPECT_EQ(rows[1].id, payment);
    EXPECT_EQ(rows[1].date, 20260406);

    EXPECT_EQ(f.books.voucher_register(20260401, 20260430, "Sales Order", 0, 0).size(), 1u);
    EXPECT_EQ(f.books.voucher_register(20260401, 20260430, "", f.rao, 0).size(), 4u);
    EXPECT_EQ(f.books.voucher_register(20260401, 20260430, "", f.cash, 0).size(), 2u);
    EXPECT_EQ(f.books.voucher_register(20260401, 20260430, "", 0, f.vtype("Payment")).size(), 1u);
    EXPECT_EQ(f.books.voucher_register(20260406, 20260407, "", 0, 0).size(), 2u);
    EXPECT_TRUE(f.books.voucher_register(20260401, 20260430, "Receipt", f.gupta, 0).empty());
}

// A journal that turns wood into furniture moves one value, not the sum of what went in and what
// came out; its particulars name what it made, or what it moved when it made nothing.
TEST(VoucherRegister, StockJournalsShowTheValueMadeOrMovedAndNameIt) {
    Orders f;
    const int64_t wood = f.item("Wood", "Kg"), ply = f.item("Plywood"), screws = f.item("Screws");
    const int64_t table = f.item("Dining Table"), chair = f.item("Chair");
    auto in = [](int64_t item, double qty, int64_t amount, int32_t role) {
        return CompanyFixture::stock_line(item, qty, amount, role);
    };
    const std::vector<InvLine> consumed = {in(wood, 100, 2000000, 1), in(ply, 10, 1500000, 1),
                                           in(screws, 200, 290000, 1)};
    auto with = [&](std::vector<InvLine> made) {
        std::vector<InvLine> lines = consumed;
        lines.insert(lines.end(), made.begin(), made.end());
        return lines;
    };
    struct Case {
        const char* what;
        const char* type;
        std::vector<InvLine> lines;
        double addl_pct;
        const char* particulars;
        int64_t credit;
    } cases[] = {
        {"a table and four chairs from 37,900.00 of wood, plywood and screws", "Stock Journal",
         with({in(table, 1, 1790000, 2), in(chair, 4, 2000000, 2)}), 0, "Dining Table, Chair", 3790000},
        {"the same made at 10% additional cost", "Manufacturing Journal",
         with({in(table, 1, 1969000, 2), in(chair, 4, 2200000, 2)}), 10, "Dining Table, Chair", 4169000},
        {"chairs made in two lots: named once", "Stock Journal",
         with({in(chair, 4, 2000000, 2), in(table, 1, 1790000, 2), in(chair, 1, 500000, 2)}), 0, "Chair, Dining Table",
         4290000},
        {"wood moved from one godown to another", "Stock Journal",
         {in(wood, 5, 100000, 1), in(wood, 5, 100000, 2)}, 0, "Wood", 100000},
        {"screws written off: nothing made", "Stock Journal", {in(screws, 20, 29000, 1)}, 0, "Screws", 29000},
        {"chairs found: nothing consumed", "Stock Journal", {in(chair, 2, 1000000, 2)}, 0, "Chair", 1000000},
        {"a count of stock", "Physical Stock", {in(wood, 80, 1600000, 0), in(ply, 9, 1350000, 0)}, 0,
         "Wood, Plywood", 2950000},
    };
    int32_t date = 20260401;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Voucher v = f.stock_voucher(c.type, ++date, 0, "", c.lines);
        v.addl_pct = c.addl_pct;
        const int64_t id = f.save(v);
        const auto rows = f.books.voucher_register(date, date, "", 0, 0);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].id, id);
        EXPECT_EQ(rows[0].particulars, c.particulars);
        EXPECT_EQ(rows[0].debit, 0);
        EXPECT_EQ(rows[0].credit, c.credit);
        // Without texts the figures are the same.
        const auto bare = f.books.voucher_register(date, date, "", 0, 0, false);
        ASSERT_EQ(bare.size(), 1u);
        EXPECT_EQ(bare[0].particulars, "");
        EXPECT_EQ(bare[0].credit, c.credit);
    }
    // Cancelled, it keeps its name with the mark.
    const int64_t id = f.save(f.stock_voucher("Stock Journal", 20260420, 0, "", with({in(table, 1, 3790000, 2)})));
    f.books.cancel_voucher(id);
    const auto rows = f.books.voucher_register(20260420, 20260420, "", 0, 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].particulars, "Dining Table (cancelled)");
}

struct Regroup : Balances {
    // Rao in credit (an advance), Gupta in debit (paid too much), Mehta in debit.
    Regroup() {
        cash_entry("Receipt", 20260405, rao, -1000);
        cash_entry("Payment", 20260406, gupta, 2000);
        save(voucher("Sales", 20260407, {entry(mehta, 3000), entry(sales, -3000)}));
    }
    int64_t grp(int64_t ledger) { return books.ledger_by_id(ledger)->grp; }
    int64_t stored_grp(int64_t ledger) {
        return count("SELECT grp FROM ledgers WHERE id=" + std::to_string(ledger));
    }
};

TEST(PartyRegroupTest, PartiesShowUnderTheSideOfTheirBalanceUntilTheGuardEnds) {
    Regroup f;
    const int64_t debtors = f.group("Sundry Debtors"), creditors = f.group("Sundry Creditors");
    {
        PartyRegroup guard(f.books, 20260401, 20260430);
        EXPECT_EQ(f.grp(f.rao), creditors);
        EXPECT_EQ(f.grp(f.gupta), debtors);
        EXPECT_EQ(f.grp(f.mehta), debtors);
        EXPECT_EQ(f.stored_grp(f.rao), debtors);  // the file keeps the true groups
        EXPECT_EQ(guard.moved.size(), 2u);
    }
    EXPECT_EQ(f.grp(f.rao), debtors);
    EXPECT_EQ(f.grp(f.gupta), creditors);

    // Before the period's entries every balance is zero: nothing moves.
    {
        PartyRegroup guard(f.books, 20260401, 20260401);
        EXPECT_TRUE(guard.moved.empty());
    }

    // Switched off, or with a group missing, it changes nothing.
    f.books.set_meta("f_party_bal", "0");
    {
        PartyRegroup guard(f.books, 20260401, 20260430);
        EXPECT_EQ(f.grp(f.rao), debtors);
    }
    f.books.set_meta("f_party_bal", "1");
    sql_check(f.books.db.handle, "UPDATE groups SET name='Creditors (trade)' WHERE name='Sundry Creditors'");
    f.books.reload();
    {
        PartyRegroup guard(f.books, 20260401, 20260430);
        EXPECT_EQ(f.grp(f.rao), debtors);
        EXPECT_TRUE(guard.moved.empty());
    }
}

TEST(PartyRegroupTest, RestoredOnEveryPathAndNoLedgerIsSavedMeanwhile) {
    Regroup f;
    const int64_t debtors = f.group("Sundry Debtors");
    // An exception leaving the report restores the groups.
    EXPECT_EQ(error_of([&] {
                  PartyRegroup guard(f.books, 20260401, 20260430);
                  throw std::runtime_error("report failed");
              }),
              "report failed");
    EXPECT_EQ(f.grp(f.rao), debtors);
    EXPECT_EQ(f.books.party_regroups, 0);

    // A ledger copied while regrouped would carry the borrowed group into the file.
    {
        PartyRegroup guard(f.books, 20260401, 20260430);
        Ledger copy = *f.books.ledger_by_id(f.rao);
        copy.phone = "98290 00000";
        EXPECT_EQ(error_of([&] { f.books.save_ledger(copy); }),
                  "Ledgers cannot be saved while a report regroups party balances");
        EXPECT_EQ(f.stored_grp(f.rao), debtors);
        // The masters are reloaded under it (another master saved): positions shift, and the
        // ledgers already carry their true groups.
        const std::string insert = "INSERT INTO ledgers(name,grp) VALUES('Aaa Traders'," + std::to_string(debtors) + ")";
        sql_check(f.books.db.handle, insert.c_str());
        f.books.reload();
    }
    for (const Ledger& l : f.books.ledgers) EXPECT_EQ(l.grp, f.stored_grp(l.id)) << l.name;
    Ledger copy = *f.books.ledger_by_id(f.rao);
    copy.phone = "98290 00000";
    f.books.save_ledger(copy);  // allowed again
    EXPECT_EQ(f.stored_grp(f.rao), debtors);

    // A guard that fails while being made leaves nothing behind either.
    f.books.db.close();
    EXPECT_NE(error_of([&] { PartyRegroup guard(f.books, 20260401, 20260430); }), "(no error)");
    EXPECT_EQ(f.books.party_regroups, 0);
}

TEST(BalanceColumns, HeadsAndCells) {
    RPart part;
    BalCols plain;
    plain.plain = true;
    plain.opening = true;  // the plain pair stands instead of all the others
    plain.heads(part);
    EXPECT_EQ(part.heads, (Names{"Particulars", "Debit", "Credit"}));
    EXPECT_EQ(part.weights, (std::vector<int32_t>{6, 2, 2}));
    EXPECT_EQ(part.align, "lrr");
    EXPECT_EQ(plain.cells("Rao", {-15000, 0, 0}), (Names{"Rao", "", "150.00"}));
    EXPECT_EQ(plain.cells("Rao", {10000, 5000, 0}), (Names{"Rao", "150.00", ""}));
    EXPECT_EQ(plain.cells("Rao", {100, 0, 100}), (Names{"Rao", "", ""}));
    EXPECT_EQ(plain.cells("Huge", {INT64_MIN, 0, 0}), (Names{"Huge", "", "92,23,37,20,36,85,47,758.08"}));

    BalCols all{true, true, true, true, false};
    all.heads(part);
    EXPECT_EQ(part.heads, (Names{"Particulars", "Opening Balance", "Debit", "Credit", "Net Transactions",
                                 "Closing Balance"}));
    EXPECT_EQ(part.weights, (std::vector<int32_t>{6, 2, 2, 2, 2, 2}));
    EXPECT_EQ(part.align, "lrrrrr");
    EXPECT_EQ(all.cells("Rent", {100000, 50000, 0}),
              (Names{"Rent", "1,000.00 Dr", "500.00", "", "500.00 Dr", "1,500.00 Dr"}));
    EXPECT_EQ(all.cells("Rao", {0, 0, 25000}), (Names{"Rao", "", "", "250.00", "250.00 Cr", "250.00 Cr"}));

    BalCols ends{true, false, false, true, false};
    ends.heads(part);
    EXPECT_EQ(part.heads, (Names{"Particulars", "Opening Balance", "Closing Balance"}));
    BalTotals totals{100, 500, 200, 700, 300};
    EXPECT_EQ(BalCols::total_cells(ends, "Grand Total", totals), (Names{"Grand Total", "1.00 Dr", "4.00 Dr"}));
    EXPECT_EQ(BalCols::total_cells(plain, "Grand Total", totals), (Names{"Grand Total", "7.00", "3.00"}));
    EXPECT_EQ(BalCols::total_cells(all, "Grand Total", {0, 0, 0, 0, 0}), (Names{"Grand Total", "", "", "", "", ""}));
}

TEST(AmountText, SideOfTheBalanceAfterTheAmount) {
    struct Case {
        int64_t paise;
        const char* text;
    } cases[] = {
        {0, ""},
        {150, "1.50 Dr"},
        {-12345678, "1,23,456.78 Cr"},
        {-1, "0.01 Cr"},
        {INT64_MAX, "92,23,37,20,36,85,47,758.07 Dr"},
        {INT64_MIN, "92,23,37,20,36,85,47,758.08 Cr"},
    };
    for (const auto& c : cases) EXPECT_EQ(amount_text(c.paise), c.text) << c.paise;
}

}  // namespace

}  // namespace books_balances_test
