#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/voucher_number_tops.h"
#include "tests/support/company_fixture.h"
#include "tests/support/kept_table_writes.h"
#include "tests/support/number_scans.h"

namespace voucher_number_tops_test {

namespace {

struct Numbers : CompanyFixture {
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t sales = books.ledger_by_name("Sales")->id;

    Voucher cash_sale(const std::string& number = "") {
        Voucher v = voucher("Sales", 20260415, {entry(cash, 10000), entry(sales, -10000)});
        v.number = number;
        return v;
    }
    int64_t save(const std::string& number = "") {
        Voucher v = cash_sale(number);
        return books.save_voucher(v);
    }
    // The Sales type altered in the file as another program would, then read again.
    void alter_sales_type(const std::string& set) {
        sql_check(books.db.handle, ("UPDATE vtypes SET " + set + " WHERE name='Sales'").c_str());
        books.reload();
    }
    // The whole-list way: every number of the type read with its present prefix and suffix.
    int64_t scanned(int64_t type) {
        const VoucherType* t = books.vtype_by_id(type);
        int64_t highest = -1;
        Stmt s(books.db, "SELECT COALESCE(number,'') FROM vouchers WHERE vtype=?");
        s.bind(type);
        while (s.step()) highest = std::max(highest, number_part(column_text(s.stmt, 0), t->prefix, t->suffix));
        return highest;
    }
    std::optional<int64_t> kept(int64_t type) {
        const VoucherType* t = books.vtype_by_id(type);
        return kept_number_top(books.db, type, t->prefix, t->suffix);
    }
    // What a new session shows as the next number, and whether it had to read the numbers.
    std::pair<std::string, bool> next_in_new_session(int64_t type) {
        Books other;
        other.open(file);
        const std::string next = other.next_number(type);
        return {next, number_scans(other) > 0};
    }
};

// The kept figure reads a number as number_part does, for every shape of number a type may hold.
TEST(VoucherNumberTops, TheKeptPartOfANumberIsNumberPart) {
    struct Case {
        const char *number, *prefix, *suffix;
    } cases[] = {
        {"S/007/25", "S/", "/25"},
        {"9", "S/", "/25"},
        {"X9", "S/", "/25"},
        {"S//25", "S/", "/25"},
        {"/25", "", "/25"},
        {"S/", "S/", ""},
        {"S/X", "S/", "X"},
        {"", "", ""},
        {" 12", "", ""},
        {"12 ", "", ""},
        {"0012", "", ""},
        {"0000000000000000000000012", "", ""},
        {"9223372036854775807", "", ""},
        {"9223372036854775808", "", ""},
        {"99999999999999999999", "", ""},
        {"बिल-42", "बिल-", ""},
        {"42-बि", "", "-बि"},
        {"INV-5-25", "INV-", "-25"},
        {"inv-5", "INV-", ""},
        {"5INV-", "INV-", "INV-"},
        {"1e3", "", ""},
        {"-5", "", ""},
        {"+5", "", ""},
    };
    Numbers f;
    int n = 0;
    for (const Case& c : cases) {
        VoucherType t = *f.books.vtype_by_name("Sales");
        t.id = 0;
        t.name = "Sales " + std::to_string(++n);
        t.prefix = c.prefix;
        t.suffix = c.suffix;
        const int64_t type = f.books.save_vtype(t);
        ASSERT_EQ(f.kept(type), -1) << t.name;  // a new type has no numbers yet
        Stmt s(f.books.db, "INSERT INTO vouchers(vtype,number,date) VALUES(?,?,20260410)");
        s.bind(type).bind(c.number);
        s.run();
        EXPECT_EQ(f.kept(type), std::max<int64_t>(-1, number_part(c.number, c.prefix, c.suffix))) << c.number;
    }
    // A voucher without a number has no number part.
    const int64_t type = f.vtype("Journal");
    sql_check(f.books.db.handle, ("INSERT INTO vouchers(vtype,number,date) VALUES(" + std::to_string(type) +
                                  ",NULL,20260410)")
                                     .c_str());
    EXPECT_EQ(f.kept(type), -1);
}

// After each kind of write, the kept figure (where the file still knows it) is what reading every
// number gives, and a new session shows the number the running one shows and a save keeps.
TEST(VoucherNumberTops, TheNextNumberOfANewSessionIsTheOneEveryNumberGives) {
    Numbers f;
    const int64_t type = f.vtype("Sales");
    std::vector<int64_t> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(f.save());
    struct Step {
        const char* what;
        std::function<void()> write;
    } steps[] = {
        {"a typed number above the rest", [&] { ids.push_back(f.save("40")); }},
        {"a typed number below the rest", [&] { ids.push_back(f.save("3A")); }},
        {"the highest deleted", [&] { f.books.delete_voucher(ids[6]); }},
        {"one below the highest deleted", [&] { f.books.delete_voucher(ids[1]); }},
        {"the highest altered to a lower number",
         [&] { sql_check(f.books.db.handle, "UPDATE vouchers SET number='2' WHERE number='6'"); }},
        {"a number altered above the rest",
         [&] { sql_check(f.books.db.handle, "UPDATE vouchers SET number='90' WHERE number='4'"); }},
        {"a voucher moved to another type",
         [&] { sql_check(f.books.db.handle, "UPDATE vouchers SET vtype=(SELECT id FROM vtypes WHERE name='Journal') "
                                            "WHERE number='90'"); }},
        {"a prefix set and the vouchers renumbered", [&] { renumber_with_prefix(f.books, "Sales", "S-"); }},
        {"a suffix set without renumbering", [&] { f.alter_sales_type("suffix='/26'"); }},
        {"the suffix taken off again", [&] { f.alter_sales_type("suffix=NULL"); }},
        {"numbering restarted at 500", [&] { f.alter_sales_type("start=500"); }},
        {"another window saves",
         [&] {
             Books other;
             other.open(f.file);
             Voucher v = f.cash_sale();
             other.save_voucher(v);
         }},
        {"a save undone by the guard around it",
         [&] {
             Tx outer(f.books.db);
             f.save("S-9999");
         }},
        {"a bulk delete of the newest", [&] { bulk_delete(f.books, {ids[4], ids[5]}); }},
        {"the file reopened as a copy", [&] { reopen_as_copy(f); }},
    };
    for (const Step& step : steps) {
        step.write();
        SCOPED_TRACE(step.what);
        if (const std::optional<int64_t> kept = f.kept(type)) {
            EXPECT_EQ(*kept, f.scanned(type));
        }
        const std::string shown = f.books.next_number(type);
        EXPECT_EQ(f.next_in_new_session(type).first, shown);
        Books other;
        other.open(f.file);
        Voucher v = f.cash_sale();
        {
            Tx trial(other.db);  // the save a new session would make, undone
            other.save_voucher(v);
        }
        EXPECT_EQ(v.number, shown);
    }
}

// The first number of a session is one look-up while the file knows the type's highest; after
// the highest is deleted it is read from the numbers once, and the next save keeps it again.
TEST(VoucherNumberTops, AFirstNumberReadsTheNumbersOnlyWhenTheFileLostTheHighest) {
    Numbers f;
    const int64_t type = f.vtype("Sales");
    std::vector<int64_t> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(f.save());
    EXPECT_EQ(f.next_in_new_session(type), std::make_pair(std::string("5"), false));

    f.books.delete_voucher(ids[3]);
    EXPECT_EQ(f.kept(type), std::nullopt);
    EXPECT_EQ(f.next_in_new_session(type), std::make_pair(std::string("4"), true));

    f.save();
    EXPECT_EQ(f.kept(type), 4);
    EXPECT_EQ(f.next_in_new_session(type), std::make_pair(std::string("5"), false));
}

// While a bulk import has the kept tables' triggers out, the number comes from the numbers
// themselves; the kept figure is whole again once the triggers are back.
TEST(VoucherNumberTops, ABulkWriteWithoutTriggersIsNotTrusted) {
    Numbers f;
    const int64_t type = f.vtype("Sales");
    f.save();
    f.books.drop_kept_triggers();
    sql_check(f.books.db.handle, ("INSERT INTO vouchers(vtype,number,date) VALUES(" + std::to_string(type) +
                                  ",'70',20260410)")
                                     .c_str());
    f.books.number_cache.clear();
    EXPECT_EQ(f.books.next_number(type), "71");
    f.save();
    f.books.ensure_kept_tables();
    EXPECT_EQ(f.kept(type), 71);
    EXPECT_EQ(f.next_in_new_session(type), std::make_pair(std::string("72"), false));
}

}  // namespace

}  // namespace voucher_number_tops_test
