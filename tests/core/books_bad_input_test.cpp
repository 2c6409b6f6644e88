// Hostile and careless values at the books' functions: each is refused with the program's own
// words, numbers and amounts cannot overflow, and nothing of a refused change is stored.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/books.h"
#include "core/number_text.h"
#include "tests/support/company_fixture.h"
#include "tests/support/error_of.h"
#include "tests/support/kept_table_writes.h"

namespace books_bad_input_test {

namespace {

// Company fixture with the Cash and Sales ledgers and a Rice stock item in Kg, whose ids the tests
// use to build vouchers.
struct Books15 : CompanyFixture {
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t sales = books.ledger_by_name("Sales")->id;
    int64_t rice = item("Rice", "Kg");

    // Builds a balanced Sales voucher dated 20260415: Cash is debited by amount and Sales credited
    // by the same amount, so the entries add to zero.
    Voucher sale(int64_t amount) { return voucher("Sales", 20260415, {entry(cash, amount), entry(sales, -amount)}); }
    Voucher sale_of(InvLine line) {
        Voucher v = sale(line.amount);
        // Puts the stock line on the Sales entry, and the voucher's amounts are taken from the
        // line's amount.
        v.entries[1].inv = {line};
        return v;
    }
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(BadInputs, AreRefusedWithTheirMessagesAndLeaveNothingBehind) {
    Books15 f;
    const std::string data = f.dir.file("Data");
    const std::string missing = f.dir.file("Data/10077/books.db");
    // Returns a closure so that company creation runs only inside error_of. The name, date and
    // folder are copied because the outer lambda's parameters are gone once it returns.
    auto company = [&](std::string name, int32_t books_from, int folder) {
        return [&, name, books_from, folder] {
            CompanyInfo info;
            info.name = name;
            info.books_from = books_from;
            Books::create_company(data, info, folder);
        };
    };
    // The voucher is copied into the closure, and mutable makes that copy writable for the call.
    auto save = [&](Voucher v) { return [&, v]() mutable { f.books.save_voucher(v); }; };
    auto ledger_named = [&](std::string name) {
        return [&, name] {
            Ledger l;
            l.name = name;
            l.grp = f.group("Indirect Expenses");
            f.books.save_ledger(l);
        };
    };
    Voucher unknown = f.sale(100);
    // An id that no stored voucher has turns the save into an alteration of a voucher that does
    // not exist.
    unknown.id = 999999;
    StockItem bad_rate = *f.books.item_by_id(f.rice);
    bad_rate.gst_rate = kNaN;
    Ledger bad_gst;
    bad_gst.name = "Freight";
    bad_gst.grp = f.group("Indirect Expenses");
    bad_gst.gst_rate = kInf;

    struct Case {
        const char* what;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {"open of a missing file", [&] { Books b; b.open(missing); }, "The company file " + missing + " does not exist"},
        {"books from 0", company("Zero", 0, 0), "Invalid books beginning date"},
        {"books from month 13", company("Thirteen", 20261399, 0), "Invalid books beginning date"},
        {"folder -7", company("Negative", 20260401, -7), "Invalid data folder number -7"},
        {"company name with NUL", company(std::string("Bad\0name", 8), 20260401, 0),
         "Company name contains characters that cannot be stored"},
        {"company name not UTF-8", company("Caf\xe9", 20260401, 0), "Company name contains characters that cannot be stored"},
        {"NaN quantity", save(f.sale_of(f.line(f.rice, kNaN, 10, 10000))), "Quantity of Rice is not a valid number"},
        {"infinite rate", save(f.sale_of(f.line(f.rice, 1, kInf, 10000))), "Rate of Rice is not a valid number"},
        {"NaN item GST rate", [&] { f.books.save_item(bad_rate); }, "GST rate is not a valid number"},
        {"infinite ledger GST rate", [&] { f.books.save_ledger(bad_gst); }, "GST rate is not a valid number"},
        {"ledger name with NUL", ledger_named(std::string("Rent\0al", 7)), "Name contains characters that cannot be stored"},
        {"ledger name not UTF-8", ledger_named("Rent \xc3\x28"), "Name contains characters that cannot be stored"},
        {"alteration of a voucher that does not exist", save(unknown), "Voucher not found"},
        {"amount at the largest", save(f.sale(kLargestAmount)),
         "Amount of Cash is too large - amounts go up to 1,000 lakh crore"},
        {"amount of INT64_MAX", save(f.sale(INT64_MAX)), "Amount of Cash is too large - amounts go up to 1,000 lakh crore"},
    };
    // Each case must raise exactly its message; error_of gives the caught text.
    for (const Case& c : cases) EXPECT_EQ(error_of(c.call), c.message) << c.what;

    // Only the fixture's company is listed, so none of the refused creations left a company folder
    // behind.
    EXPECT_TRUE(list_companies(data).size() == 1);  // the fixture's own company only
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers"), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM ledgers WHERE name LIKE 'Rent%' OR name='Freight'"), 0);
    // The refused NaN rate did not reach the stored item, which still has rate 0.
    EXPECT_EQ(f.books.item_by_id(f.rice)->gst_rate, 0);
    // Just below the largest amount is taken.
    Voucher big = f.sale(kLargestAmount - 1);
    // kLargestAmount itself is refused but one less is taken, so the limit is exclusive; "(no
    // error)" is what error_of reports when nothing throws.
    EXPECT_EQ(error_of([&] { f.books.save_voucher(big); }), "(no error)");
}

TEST(BadInputs, ANameTakenInAnotherWindowMeanwhileGetsOurMessage) {
    Books15 f;
    Books other;
    // A second Books on the same file stands for another window; it saves "Rent" without f.books
    // hearing of it.
    other.open(f.file);
    Ledger first;
    first.name = "Rent";
    first.grp = f.group("Indirect Expenses");
    other.save_ledger(first);

    Ledger second = first;
    second.id = 0;  // f.books has not reloaded: its masters in memory do not know "Rent"
    // The clash is found by the file rather than by the stale masters in memory, and it still gets
    // the same words as an ordinary duplicate.
    EXPECT_EQ(error_of([&] { f.books.save_ledger(second); }), "Name 'Rent' already exists");
}

TEST(Overflow, AutomaticNumberingStopsAtTheLargestNumberWithAMessage) {
    Books15 f;
    // A stored number of 9223372036854775807, the largest int64, leaves no next number for Sales.
    sql_check(f.books.db.handle,
              "INSERT INTO vouchers(vtype,number,date) SELECT id,'9223372036854775807',20260410 FROM vtypes WHERE "
              "name='Sales'");
    const std::string message = "Automatic numbering of Sales cannot go past 9223372036854775807";
    EXPECT_EQ(error_of([&] { f.books.next_number(f.vtype("Sales")); }), message);
    Voucher v = f.sale(100);
    // save_voucher asks for the next number too and fails with the same message; the count stays
    // at the one planted row.
    EXPECT_EQ(error_of([&] { f.books.save_voucher(v); }), message);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers"), 1);
    // Numbering is per voucher type, so Purchase still starts at 1.
    EXPECT_EQ(f.books.next_number(f.vtype("Purchase")), "1");  // other types go on
}

TEST(Overflow, SumsBeyondTheIntegerRangeStopAtItsEndAndNoReportFails) {
    Books15 f;
    // Amounts from a file written before the limit: two entries of the largest int64 each way.
    for (int i = 0; i < 2; ++i) {
        Voucher v = f.sale(100);
        f.books.save_voucher(v);
    }
    // The kept totals refuse such amounts now: written as an older program did, without them,
    // and opened again, so they are built from what the file holds.
    drop_kept_tables(f.books.db);
    // Two sales give two Cash debits and two Sales credits, each set to plus or minus the largest
    // int64.
    sql_check(f.books.db.handle,
              "UPDATE entries SET amount=CASE WHEN amount>0 THEN 9223372036854775807 ELSE -9223372036854775807 END");
    // Reopening builds the kept totals again from these entries.
    f.books.open(f.file);
    LedgerBalance cash;
    EXPECT_EQ(error_of([&] { cash = f.books.ledger_balance(f.cash, 20260401, 20270331); }), "(no error)");
    // The Cash debit is two largest values, which stops at INT64_MAX instead of wrapping.
    EXPECT_EQ(cash.debit, INT64_MAX);
    std::map<int64_t, LedgerBalance> all;
    EXPECT_EQ(error_of([&] { all = f.books.all_balances(20260401, 20270331); }), "(no error)");
    EXPECT_EQ(all[f.cash].debit, INT64_MAX);
    EXPECT_EQ(error_of([&] { f.books.voucher_register(20260401, 20270331, "", 0, 0); }), "(no error)");
    EXPECT_EQ(f.count("SELECT SUM(amount) FROM entries WHERE amount>0"), INT64_MAX);
    EXPECT_EQ(f.count("SELECT SUM(amount) FROM entries WHERE amount<0"), INT64_MIN);
    // The positive and negative halves cancel, so the full sum is exactly 0.
    EXPECT_EQ(f.count("SELECT SUM(amount) FROM entries"), 0);  // exact in between
    const std::unordered_map<int64_t, Books::Triple> figures{{f.cash, {INT64_MAX, 1, 1}},
                                                             {f.ledger("Petty Cash", "Cash-in-Hand"), {INT64_MAX, 1, 1}}};
    // The first figure of the two ledgers stops at INT64_MAX, while the other two add normally to
    // 2.
    EXPECT_EQ(f.books.group_sum(f.group("Cash-in-Hand"), figures), (Books::Triple{INT64_MAX, 2, 2}));
}

TEST(Renumbering, GoesWithTheVoucherTypeChangeInOneTransaction) {
    Books15 f;
    VoucherType t = *f.books.vtype_by_name("Sales");
    t.prefix = "S-";
    f.books.save_vtype(t);
    for (int i = 0; i < 2; ++i) {
        Voucher v = f.sale(100);
        f.books.save_voucher(v);
    }
    EXPECT_EQ(f.strings("SELECT number FROM vouchers ORDER BY id"), (std::vector<std::string>{"S-1", "S-2"}));

    t.prefix = "INV/";
    t.width = 3;
    int renumbered = -1;
    // Passing a counter asks save_vtype to renumber the existing vouchers in the new format and
    // report how many it changed.
    f.books.save_vtype(t, &renumbered);
    EXPECT_EQ(renumbered, 2);
    // Width 3 pads the numbers 1 and 2 to 001 and 002 after the new prefix.
    EXPECT_EQ(f.strings("SELECT number FROM vouchers ORDER BY id"), (std::vector<std::string>{"INV/001", "INV/002"}));

    // A clash refuses the renumbering, and with it the new format of the type.
    sql_check(f.books.db.handle,
              "INSERT INTO vouchers(vtype,number,date) SELECT id,'1',20260410 FROM vtypes WHERE name='Sales'");
    VoucherType again = *f.books.vtype_by_name("Sales");
    again.prefix = "";
    again.width = 0;
    // Without prefix or width, the first voucher would become "1", which the planted row already
    // holds, so the whole change is refused.
    EXPECT_EQ(error_of([&] { f.books.save_vtype(again, &renumbered); }),
              "Renumbering would give two Sales vouchers the number '1'");
    // The prefix is unchanged both in memory and in the table, and the numbers are as before, so
    // the type change and the renumbering fail together.
    EXPECT_EQ(f.books.vtype_by_name("Sales")->prefix, "INV/");
    EXPECT_EQ(f.strings("SELECT prefix FROM vtypes WHERE name='Sales'"), std::vector<std::string>{"INV/"});
    EXPECT_EQ(f.strings("SELECT number FROM vouchers ORDER BY id"),
              (std::vector<std::string>{"INV/001", "INV/002", "1"}));
}

}  // namespace

}  // namespace books_bad_input_test
