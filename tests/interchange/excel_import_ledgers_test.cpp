// Planning ledger rows against a fixture company: groups by name, plural and synonym, alias
// alterations, reserved ledgers, openings with their side, registration types, GSTIN and PAN,
// credit periods.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gstin.h"
#include "interchange/excel_import_plan.h"
#include "tests/support/company_fixture.h"
#include "tests/support/plan_one_row.h"

namespace excel_import_ledgers_test {

using import_xl::PlanRow;
using import_xl::SheetRows;

namespace {

// A GSTIN of the state code and PAN with its right check character.
std::string gstin_of(const std::string& state, const std::string& pan) {
    std::string g = state + pan + "1Z";
    return g + gstin_check_char(g);
}

// Plans one data row under the headings.
PlanRow plan_one(const Books& books, const std::vector<std::string>& headings, const std::vector<std::string>& cells) {
    return plan_one_row(import_xl::plan_ledgers, books, headings, cells);
}

}  // namespace

TEST(ExcelImportLedgers, GroupsByNamePluralSynonymAndPrefix) {
    CompanyFixture co;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Debtors", "Sundry Debtors"},      {"customer", "Sundry Debtors"},   {"Sundry Debtor", "Sundry Debtors"},
        {"SUNDRY DEBTORS", "Sundry Debtors"}, {"Bank", "Bank Accounts"},      {"vendor", "Sundry Creditors"},
        {"Duties and Taxes", "Duties & Taxes"}, {"gst", "Duties & Taxes"},    {"od", "Bank OD A/c"},
        {"Capital", "Capital Account"},     {"Cash in hand", "Cash-in-Hand"},
    };
    for (const auto& [text, group] : cases) {
        const PlanRow row = plan_one(co.books, {"Name", "Group"}, {"Party", text});
        EXPECT_EQ(row.action, "Create") << text << ": " << row.note;
        EXPECT_EQ(row.ledger.grp, co.group(group)) << text;
    }
    // "Sund" finds the first group, in the books' order, whose name begins with it.
    const Group* first_sund = nullptr;
    for (const Group& g : co.books.groups)
        if (!first_sund && name_key(g.name).starts_with("sund")) first_sund = &g;
    EXPECT_EQ(plan_one(co.books, {"Name", "Group"}, {"P", "Sund"}).ledger.grp, first_sund->id);
    for (const char* bad : {"Cap", "!!", "Nowhere"}) {
        const PlanRow row = plan_one(co.books, {"Name", "Group"}, {"Party", bad});
        EXPECT_EQ(row.action, "Error");
        EXPECT_EQ(row.note, std::string("Group '") + bad + "' not found");
    }
    EXPECT_EQ(plan_one(co.books, {"Name", "Group"}, {"Party", ""}).note, "Group is blank");
}

TEST(ExcelImportLedgers, AlterByAliasKeepsNameAndReservedGroup) {
    CompanyFixture co;
    Ledger l;
    l.name = "Mehta Traders";
    l.alias = "MT";
    l.grp = co.group("Sundry Debtors");
    l.state = "Rajasthan";
    co.books.save_ledger(l);
    PlanRow row = plan_one(co.books, {"Name", "Phone"}, {"mt", "98765 43210"});
    EXPECT_EQ(row.action, "Alter");
    EXPECT_EQ(row.ledger.id, l.id);
    EXPECT_EQ(row.ledger.name, "Mehta Traders");
    EXPECT_EQ(row.ledger.state, "Rajasthan");  // untouched fields stay
    EXPECT_EQ(row.ledger.phone, "9876543210");

    const Ledger* pl = co.books.ledger_by_name("Profit & Loss A/c");
    ASSERT_NE(pl, nullptr);
    ASSERT_TRUE(pl->reserved);
    row = plan_one(co.books, {"Name", "Group"}, {"Profit & Loss A/c", "Sundry Debtors"});
    EXPECT_EQ(row.action, "Alter");
    EXPECT_EQ(row.ledger.grp, pl->grp);
}

TEST(ExcelImportLedgers, OpeningBalances) {
    CompanyFixture co;
    struct Case {
        const char* group;
        const char* opening;
        const char* side;
        int64_t paise;
        const char* error;
    };
    const Case cases[] = {
        {"Sundry Debtors", "5000", "Cr", -500000, ""},
        {"Sundry Debtors", "5000 Cr", "", -500000, ""},
        {"Sundry Debtors", "-5000", "", -500000, ""},
        {"Sundry Debtors", "5000", "", 500000, ""},
        {"Sundry Creditors", "5000", "", -500000, ""},
        {"Sales Accounts", "5000", "", -500000, ""},
        {"Sundry Debtors", "Nil", "", 0, ""},
        {"Sundry Debtors", "1,23,456.78 Dr", "", 12345678, ""},
        {"Sundry Creditors", "5000", "Debit", 500000, ""},
        // A figure in brackets is a credit, as accounts write it.
        {"Sundry Debtors", "(5000)", "", -500000, ""},
        // A currency word before the figure: its point is no decimal point.
        {"Sundry Debtors", "Rs. 5,000", "", 500000, ""},
        {"Sundry Debtors", "Rs.5000", "", 500000, ""},
        // Read from the digits, rounded once: through a double the half paisa went down.
        {"Sundry Debtors", "1.005", "", 101, ""},
        {"Sundry Creditors", "(1,00,000.005)", "", -10000001, ""},
        {"Sundry Debtors", "123456789012.25", "", 12345678901225, ""},
        {"Sundry Debtors", "12.5.6", "", 0, "Opening balance '12.5.6' is not a number"},
        {"Sundry Debtors", "5000-", "", 0, "Opening balance '5000-' is not a number"},
    };
    for (const Case& c : cases) {
        const PlanRow row = plan_one(co.books, {"Name", "Group", "Opening Balance", "Dr/Cr"}, {"P", c.group, c.opening, c.side});
        EXPECT_EQ(row.ledger.opening, c.paise) << c.opening << " " << c.side;
        EXPECT_EQ(row.action == "Error" ? row.note : "", c.error) << c.opening;
    }
}

TEST(ExcelImportLedgers, RegistrationGstinStateAndPan) {
    CompanyFixture co;
    const std::vector<std::string> heads = {"Name", "Group", "State", "Registration Type", "GSTIN", "PAN"};
    const std::string maharashtra = gstin_of("27", "AAPFU0939F");

    PlanRow row = plan_one(co.books, heads, {"A", "Debtors", "", "Unregistered", maharashtra, ""});
    EXPECT_EQ(row.ledger.gstin, "");
    EXPECT_EQ(row.ledger.reg_type, "Unregistered");
    EXPECT_EQ(row.note, "GSTIN left out (Unregistered)");

    // No registration type column: a GSTIN makes the party Regular, and gives state and PAN.
    row = plan_one(co.books, {"Name", "Group", "GSTIN"}, {"B", "Debtors", " " + maharashtra.substr(0, 5) + " " + maharashtra.substr(5)});
    EXPECT_EQ(row.action, "Create");
    EXPECT_EQ(row.ledger.reg_type, "Regular");
    EXPECT_EQ(row.ledger.gstin, maharashtra);
    EXPECT_EQ(row.ledger.state, "Maharashtra");
    EXPECT_EQ(row.ledger.pan, "AAPFU0939F");

    // The GSTIN decides the state, and says so when the cell named another.
    row = plan_one(co.books, heads, {"C", "Debtors", "rajasthan", "Regular", maharashtra, "abcde 1234f"});
    EXPECT_EQ(row.ledger.state, "Maharashtra");
    EXPECT_EQ(row.ledger.pan, "ABCDE1234F");
    EXPECT_EQ(row.note, "GSTIN is of Maharashtra, state 'rajasthan' taken as Maharashtra");

    row = plan_one(co.books, heads, {"D", "Debtors", "", "dealer", maharashtra.substr(0, 14), "ABCDE123F"});
    EXPECT_EQ(row.action, "Error");
    EXPECT_EQ(row.note, "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter); GSTIN '" + maharashtra.substr(0, 14) +
                            "' should have 15 characters");
    std::string wrong = maharashtra;
    wrong.back() = wrong.back() == 'A' ? 'B' : 'A';
    row = plan_one(co.books, heads, {"E", "Debtors", "", "Composition", wrong, ""});
    EXPECT_EQ(row.note, "GSTIN '" + wrong + "' is wrong (check digit does not match)");

    row = plan_one(co.books, heads, {"F", "Debtors", "", "Wholesale", "", ""});
    EXPECT_EQ(row.action, "Create");
    EXPECT_EQ(row.note, "registration type 'Wholesale' not understood");
    for (const auto& [text, type] : std::vector<std::pair<std::string, std::string>>{
             {"URD", "Unregistered"}, {"Consumer", "Consumer"}, {"Composition Dealer", "Composition"},
             {"B2B", "Regular"}, {"Unknown", "Unknown"}, {"Registered - Regular", "Regular"}})
        EXPECT_EQ(plan_one(co.books, heads, {"G", "Debtors", "", text, "", ""}).ledger.reg_type, type) << text;
}

// A party is never planned with a state that is not an Indian state: a GSTIN decides, the usual
// two-letter codes are read, and a cell that names nothing is an error naming the cell.
TEST(ExcelImportLedgers, StateCellsWithAndWithoutAGstin) {
    CompanyFixture co;
    const std::vector<std::string> heads = {"Name", "Group", "State", "GSTIN"};
    const std::string maharashtra = gstin_of("27", "AAPFU0939F");
    struct Case {
        std::string cell;
        bool gstin;
        std::string action, state, note;
    };
    const std::vector<Case> cases = {
        {"MH", true, "Create", "Maharashtra", ""},
        {"Maharashtra", true, "Create", "Maharashtra", ""},
        {"", true, "Create", "Maharashtra", ""},
        {"Mahrashtra", true, "Create", "Maharashtra", "GSTIN is of Maharashtra, state 'Mahrashtra' taken as Maharashtra"},
        {"MH", false, "Create", "Maharashtra", ""},
        {"Maharashtra", false, "Create", "Maharashtra", ""},
        {"", false, "Create", "", ""},
        {"Mahrashtra", false, "Error", "", "State in C2: 'Mahrashtra' is not an Indian state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell + (c.gstin ? " with GSTIN" : " without GSTIN"));
        const PlanRow row = plan_one(co.books, heads, {"Patil Traders", "Debtors", c.cell, c.gstin ? maharashtra : ""});
        EXPECT_EQ(row.action, c.action);
        if (c.action != "Error") {
            EXPECT_EQ(row.ledger.state, c.state);
        }
        EXPECT_EQ(row.note, c.note);
    }
}

TEST(ExcelImportLedgers, CreditPeriodBillWiseAndBank) {
    CompanyFixture co;
    const std::vector<std::string> heads = {"Name", "Group", "Credit Days", "Bill wise", "Bank A/c No", "IFSC"};
    struct Case {
        const char* text;
        int32_t days;
        bool error;
    };
    const Case cases[] = {
        {"30 days", 30, false}, {"45.9", 45, false}, {"thirty", 0, false}, {"0", 0, false},
        // Beyond the range of days: refused, never cast out of range.
        {"1e20", 0, true},      {"-5", 0, true},     {"99999999999999999999 days", 0, true},
        {"nan", 0, false},  // no number and no leading digits: 0, as "thirty"
    };
    for (const Case& c : cases) {
        const PlanRow row = plan_one(co.books, heads, {"P", "Debtors", c.text, "", "", ""});
        EXPECT_EQ(row.ledger.credit_days, c.days) << c.text;
        EXPECT_EQ(row.action == "Error", c.error) << c.text << ": " << row.note;
    }
    EXPECT_EQ(plan_one(co.books, heads, {"P", "Debtors", "", "1e20", "", ""}).note,
              "");  // the bill-wise column has its own words
    const PlanRow row = plan_one(co.books, heads, {"P", "Debtors", "", "Yes", "0012 3456", "sbin0001234"});
    EXPECT_TRUE(row.ledger.billwise);
    EXPECT_EQ(row.ledger.bank_acno, "0012 3456");
    EXPECT_EQ(row.ledger.ifsc, "SBIN0001234");
    EXPECT_FALSE(plan_one(co.books, heads, {"P", "Debtors", "", "No", "", ""}).ledger.billwise);
}

}  // namespace excel_import_ledgers_test
