// Reading the Generate Sales form into a request: the checks in their order with their
// messages, and how each value is read (also from fields the form hides).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/error_of.h"
#include "tests/support/sales_shop.h"
#include "tools/generate_sales_form.h"

namespace generate_sales_form_test {

namespace {

using Values = std::map<std::string, std::string>;

// The current period that every request is read against. Dates outside it are refused.
constexpr int32_t kPeriodFrom = 20260401, kPeriodTo = 20270331;

// The values of a plain run over the first week of April, as a user leaves the form.
Values good_values() {
    // One value for each field key, and each test changes a few of them. For example, 'total' of
    // 50,000 is read as 5000000.
    return {{"from", "1-4-2026"},  {"to", "7-4-2026"},     {"off", "Sunday"},     {"hol", ""},
            {"basis", kBasisTotal}, {"total", "50,000"},   {"count", ""},         {"avg", ""},
            {"list", "No"},        {"ninv", ""},          {"rledger", "State Bank"}, {"rfrom", ""},
            {"rparty", "Yes"},     {"rnet", "No"},        {"rsplit", "Yes"},     {"rcap", "49999"},
            {"rsmall", "No"},      {"rsmin", ""},         {"rsmax", ""},         {"pdmin", "1"},
            {"pdmax", "3"},        {"lines", "Multiple items"}, {"lmin", "1"},   {"lmax", "3"},
            {"vtype", "Sales"},    {"party", "Cash"},     {"sales", "Sales"},    {"cgst", "CGST"},
            {"sgst", "SGST"},      {"igst", "IGST"},      {"round", "Yes"},      {"roundl", "Round Off"},
            {"txro", "No"},        {"qdec", "No"},        {"neg", "No"},         {"pmode", "As in Profit Setting"},
            {"ppct", ""},          {"pamt", ""}};
}

// SalesShop supplies the books and the ids that readings are compared with. read always passes the
// fixed period.
struct FormReading : ::testing::Test, SalesShop {
    GenPlan read(const Values& v, const ItemListRows& list = {}, std::string* vtype_name = nullptr) {
        return read_generate_sales(books, kPeriodFrom, kPeriodTo, v, list, vtype_name);
    }
    // Gives the text error_of returns for the reading, so a whole set of values is checked against
    // one message string.
    std::string message(const Values& v, const ItemListRows& list = {}) {
        return error_of([&] { read(v, list); });
    }
};

// One item list row, keyed by the form's column names. A 'vt' of "With tax" is read as with_tax.
ItemListRow row(const std::string& what, const std::string& qty, const std::string& value,
                const std::string& vt = "Taxable", const std::string& unit = "") {
    return {{"what", what}, {"unit", unit}, {"qty", qty}, {"value", value}, {"vt", vt}};
}

}  // namespace

// Each case changes a few good values, and the expected message is that of the first check the
// values fail. So a case with both a bad date and a blank profit % gets the date message.
TEST_F(FormReading, ChecksGiveTheirMessagesInTheFormsOrder) {
    struct Case {
        const char* what;
        Values changes;
        bool with_list;
        std::string message;
    };
    const Case cases[] = {
        {"to before from", {{"to", "31-3-2026"}}, false, "Enter valid dates"},
        {"unreadable from", {{"from", "32-4-2026"}}, false, "Enter valid dates"},
        {"blank to", {{"to", ""}}, false, "Enter valid dates"},
        {"bad dates come before the profit %", {{"to", "x"}, {"pmode", "Profit % on cost"}}, false,
         "Enter valid dates"},
        {"before the period", {{"from", "31-3-2026"}}, false, "The dates must be inside the current period (Alt+F2)"},
        {"after the period", {{"to", "1-4-2027"}}, false, "The dates must be inside the current period (Alt+F2)"},
        {"profit % blank", {{"pmode", "Profit % on cost"}, {"ppct", "  "}}, false, "Enter the profit %"},
        {"profit % blank, hidden by the item list",
         {{"basis", kBasisItemwise}, {"pmode", "Profit % on cost"}},
         true,
         "Enter the profit %"},
        {"negative profit %", {{"pmode", "Profit % on cost"}, {"ppct", "-5"}}, false,
         "The profit % cannot be negative"},
        {"profit % not a number", {{"pmode", "Profit % on cost"}, {"ppct", "abc"}}, false,
         "Profit % on cost: 'abc' is not a number"},
        {"count with a word", {{"count", " -3x"}}, false, "Invoices: '-3x' is not a whole number"},
        {"invoices a day with a fraction", {{"pdmax", "2.5"}}, false,
         "Invoices a day: at most: '2.5' is not a whole number"},
        {"invoices in all with a word", {{"basis", kBasisItemwise}, {"ninv", "12 invoices"}}, true,
         "Invoices in all: '12 invoices' is not a whole number"},
        {"profit amount blank", {{"pmode", "Total profit amount"}}, false, "Enter the profit amount"},
        {"profit amount zero", {{"pmode", "Total profit amount"}, {"pamt", "0"}}, false, "Enter the profit amount"},
        {"split without a cap, any basis", {{"rcap", ""}}, false, "Enter the most one invoice may be (e.g. 49,999)"},
        {"small invoices upside down", {{"rsmall", "Yes"}, {"rsmin", "5,000"}, {"rsmax", "1,000"}}, false,
         "The invoice range: 'to' is less than 'from'"},
        {"item list empty", {{"basis", kBasisItemwise}}, false,
         "Set the item list (items or HSN with quantity and value)"},
    };
    // Cases flagged with_list get one valid row. This keeps the empty-list check from firing
    // before the check the case is about, such as a profit % or invoice count that the item list
    // hides.
    for (const Case& c : cases) {
        Values v = good_values();
        for (const auto& [k, text] : c.changes) v[k] = text;
        ItemListRows list;
        if (c.with_list) list.push_back(row("Cotton Shirt", "10", "5,000"));
        EXPECT_EQ(message(v, list), c.message) << c.what;
    }
    // No message for the unchecked ranges: a small-invoice range without its top, a blank cap
    // when splitting is off.
    Values v = good_values();
    v["rsmall"] = "Yes";
    v["rsmin"] = "5,000";
    v["rsplit"] = "No";
    v["rcap"] = "";
    // '(no error)' is what message gives when read accepts the values.
    EXPECT_EQ(message(v), "(no error)");
}

// Rows are checked in order: the first row names a stock item and the second does not. The message
// shows that name without its outer spaces.
TEST_F(FormReading, ItemListRowsBecomeLines) {
    Values v = good_values();
    v["basis"] = kBasisItemwise;
    v["ninv"] = "1,200";
    EXPECT_EQ(message(v, {row("Cotton Shirt", "1", "1"), row("  Gold Bar ", "1", "1")}), "Not a stock item: Gold Bar");

    EXPECT_EQ(message(v, {row("Cotton Shirt", "10.5 pcs", "1")}),
              "Quantity of Cotton Shirt: '10.5 pcs' is not a number");
    // Names match ignoring case and outer spaces, so ' cotton shirt ' is items[0]. '1,010.5' reads
    // as 1010.5, '1,180.00' as 118000 and '(-)5' as -500. 'HSN  1006 ' gives no item and hsn
    // '1006', and the unknown symbol Zqx gives unit 0.
    const ItemListRows list = {row(" cotton shirt ", "1,010.5", "1,180.00", "With tax", "Nos"),
                               row("HSN  1006 ", "100", "(-)5", "Taxable", "Zqx")};
    const GenPlan g = read(v, list);
    EXPECT_EQ(g.basis, "items");
    EXPECT_EQ(g.ninv, 1200);
    ASSERT_EQ(g.list.size(), 2u);
    EXPECT_EQ(g.list[0].item, items[0]);
    EXPECT_EQ(g.list[0].unit, books.unit_by_symbol("Nos")->id);
    EXPECT_DOUBLE_EQ(g.list[0].qty, 1010.5);
    EXPECT_EQ(g.list[0].value, 118000);
    EXPECT_TRUE(g.list[0].with_tax);
    EXPECT_EQ(g.list[1].item, 0);
    EXPECT_EQ(g.list[1].hsn, "1006");
    EXPECT_EQ(g.list[1].unit, 0);  // no unit of that symbol
    EXPECT_EQ(g.list[1].value, -500);
    EXPECT_FALSE(g.list[1].with_tax);

    // Another basis leaves the list and ninv out, whatever the rows hold.
    v["basis"] = kBasisTotal;
    // A row naming no stock item raises no error here, because the total basis does not read the
    // list.
    const GenPlan t = read(v, {row("Gold Bar", "1", "1")});
    EXPECT_TRUE(t.list.empty());
    EXPECT_EQ(t.ninv, 0);
}

// The first reading traces the normalising rules. pdmin 0 and a blank pdmax both become 1, and
// lmax 2, being below lmin 4, is raised to 4. Weekday names match without case, with duplicates
// and blanks dropped. In the holidays '5' becomes 20260405 and 'soon' is dropped. '(-)3' gives -3,
// a blank rfrom gives 0, and with splitting off the cap of 49999 is read as 0.
TEST_F(FormReading, ValuesAreReadIntoTheRequest) {
    Values v = good_values();
    v["pdmin"] = "0";
    v["pdmax"] = "";
    v["lmin"] = "4";
    v["lmax"] = "2";
    v["off"] = "sunday, SAT,,sunday";
    v["hol"] = "14-4-2026, soon ,5";
    v["count"] = " (-)3 ";
    v["rfrom"] = "  ";
    v["rsplit"] = "No";
    std::string vtype_name = "old";
    GenPlan g = read(v, {}, &vtype_name);
    EXPECT_EQ(g.from, 20260401);
    EXPECT_EQ(g.to, 20260407);
    EXPECT_EQ(vtype_name, "Sales");
    EXPECT_EQ(g.vtype, vtype("Sales"));
    EXPECT_EQ(g.party, cash);
    EXPECT_EQ(g.sales, sales);
    EXPECT_EQ(g.cgst, cgst);
    EXPECT_EQ(g.sgst, sgst);
    EXPECT_EQ(g.igst, igst);
    EXPECT_TRUE(g.round);
    EXPECT_EQ(g.roundl, roundoff);
    EXPECT_EQ(g.basis, "total");
    EXPECT_EQ(g.total, 5000000);
    EXPECT_EQ(g.count, -3);
    EXPECT_EQ(g.pdmin, 1);
    EXPECT_EQ(g.pdmax, 1);
    EXPECT_EQ(g.lmin, 4);
    EXPECT_EQ(g.lmax, 4);
    // Taking the profit from Profit Setting leaves ppct at -1 and pamt at 0.
    EXPECT_EQ(g.ppct, -1);
    EXPECT_EQ(g.pamt, 0);
    EXPECT_EQ(g.rledger, bank);
    EXPECT_EQ(g.rfrom, 0);
    EXPECT_EQ(g.rcap, 0);
    EXPECT_EQ(g.off, (std::set<std::string>{"Sat", "Sunday"}));
    EXPECT_EQ(g.hol, (std::set<int32_t>{20260414, 20260405}));
    EXPECT_EQ(g.per_day, 1);
    EXPECT_TRUE(g.skip_sold);

    // Single item fixes both line counts at 1, and rounding off drops the Round Off ledger.
    // '49,999' reads as 4999900. An unknown voucher type or party gives 0, and the type name left
    // from the first reading is cleared.
    v["lines"] = "Single item";
    v["round"] = "No";
    v["basis"] = kBasisReceipts;
    v["rsplit"] = "Yes";
    v["rcap"] = "49,999";
    v["pmode"] = "Profit % on cost";
    v["ppct"] = "1,012.5";
    v["vtype"] = "No Such Type";
    v["party"] = "Nobody";
    v["off"] = "";
    g = read(v, {}, &vtype_name);
    EXPECT_EQ(g.lmin, 1);
    EXPECT_EQ(g.lmax, 1);
    EXPECT_EQ(g.roundl, 0);
    EXPECT_EQ(g.basis, "receipts");
    EXPECT_EQ(g.rcap, 4999900);
    EXPECT_EQ(g.ppct, 1012.5);
    EXPECT_EQ(g.vtype, 0);
    EXPECT_EQ(vtype_name, "");
    EXPECT_EQ(g.party, 0);
    EXPECT_TRUE(g.off.empty());

    // The average '2,500.50' reads as 250050 and a profit amount of '1,000' as 100000. ppct is
    // back at -1 because the mode is an amount.
    v["basis"] = kBasisAverage;
    v["avg"] = "2,500.50";
    v["pmode"] = "Total profit amount";
    v["pamt"] = "1,000";
    g = read(v);
    EXPECT_EQ(g.basis, "avg");
    EXPECT_EQ(g.avg, 250050);
    EXPECT_EQ(g.ppct, -1);
    EXPECT_EQ(g.pamt, 100000);
}

// Every piece is kept with its spaces, empty pieces too, and an empty string gives one empty
// piece.
TEST(SplitCommas, KeepsEveryPiece) {
    EXPECT_EQ(split_commas(""), std::vector<std::string>{""});
    EXPECT_EQ(split_commas("a"), std::vector<std::string>{"a"});
    EXPECT_EQ(split_commas(" a,,b ,"), (std::vector<std::string>{" a", "", "b ", ""}));
}

}  // namespace generate_sales_form_test
