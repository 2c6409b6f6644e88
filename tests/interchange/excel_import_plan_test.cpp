// The shared part of the Excel import's planning: the number reader, unit splitting, title
// case, the heading search with its two rule lists, and the row loop's own messages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "interchange/excel_import_plan.h"
#include "tests/support/company_fixture.h"
#include "tests/support/error_of.h"

namespace excel_import_plan_test {

using import_xl::Plan;
using import_xl::SheetRows;

namespace {

// The field key each heading goes to under a rule list, "-" when none took it.
std::vector<std::string> keys_of(const std::vector<std::string>& headings, const std::vector<import_xl::Rule>& rules) {
    Plan plan;
    SheetRows rows{headings};
    rows[0].push_back("Name");  // a name column so the row is a heading row
    const import_xl::ColumnMap map = import_xl::plan_columns(rows, rules, plan);
    std::vector<std::string> out(headings.size(), "-");
    for (const auto& [key, columns] : map.fields)
        for (int32_t c : columns)
            if (static_cast<size_t>(c) < headings.size()) out[static_cast<size_t>(c)] = key;
    return out;
}

}  // namespace

TEST(ExcelImportPlan, NumberReader) {
    struct Case {
        const char* text;
        double value;
        bool ok;
    };
    const Case cases[] = {
        {"", 0, true},
        {"1,23,456.50", 123456.5, true},
        {"18%", 18, true},
        {"Rs 40", 40, true},
        {"rs40", 40, true},
        {"Rs. 45", 45, true},  // the abbreviation's point is no decimal point
        {"Rs.0.5", 0.5, true},
        {"\xE2\x82\xB9" "1,000", 1000, true},
        {"-5", -5, true},
        {"+2.5e3", 2500, true},
        {".5", 0.5, true},
        {"RS 40", 0, false},  // only "Rs" and "rs" are currency
        {"(500)", 0, false},
        {"500/-", 0, false},
        {"10 Kg", 0, false},
        // Only the decimal grammar: the library's extras never become a quantity or an amount.
        {"nan", 0, false},
        {"NaN", 0, false},
        {"inf", 0, false},
        {"-infinity", 0, false},
        {"0x10", 0, false},
        {"1e", 0, false},
        {"1e400", 0, false},
        {".", 0, false},
        {"-", 0, false},
    };
    for (const Case& c : cases) {
        const auto [value, ok] = import_xl::parse_number(c.text);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(ExcelImportPlan, UnitSplittingAndTitleCase) {
    const std::vector<std::vector<std::string>> units = {
        {"100 Kg", "100", "Kg"}, {"250/kg", "250", "kg"},   {"45 per Nos", "45", "Nos"},
        {"Kg 100", "Kg 100", ""}, {" 1,000.5 Ltr ", "1,000.5", "Ltr"}, {"12", "12", ""},
    };
    for (const auto& u : units) {
        const auto [number, unit] = import_xl::split_unit(u[0]);
        EXPECT_EQ(number, u[1]) << u[0];
        EXPECT_EQ(unit, u[2]) << u[0];
    }
    const std::vector<std::pair<std::string, std::string>> titles = {
        {"andaman and nicobar", "Andaman And Nicobar"},
        {"JAMMU & KASHMIR", "Jammu & Kashmir"},
        {"grocery items", "Grocery Items"},
        {"m.k. (pvt)-ltd", "M.K. (Pvt)-Ltd"},
        {"2nd floor/b-wing", "2nd Floor/b-Wing"},
    };
    for (const auto& [in, out] : titles) EXPECT_EQ(import_xl::title_case(in), out);
}

TEST(ExcelImportPlan, LedgerColumnGuessing) {
    const std::vector<std::string> headings = {
        "Opening Type", "Credit Period", "Maintain Bill by Bill", "Opening Balance", "GST Registration Type",
        "GSTIN/UIN",    "PAN No.",       "Alias Name",            "Group Name",      "Pin Code",
        "State Name",   "Address 1",     "City",                  "Mobile",          "E-mail",
        "Bank Account", "IFSC Code",     "Mailing Name",          "Bank Name",       "Type"};
    const std::vector<std::string> expected = {
        "drcr", "credit_days", "billwise", "opening", "regtype", "gstin", "pan",     "alias", "group", "pin",
        "state", "address",    "address",  "phone",   "email",   "acno",  "ifsc",    "-",     "-",     "-"};
    // The second "Type" finds its Dr/Cr field taken and no other rule: not used.
    EXPECT_EQ(keys_of(headings, import_xl::ledger_rules()), expected);
    EXPECT_EQ(import_xl::ledger_rules().size(), 17u);
}

TEST(ExcelImportPlan, ItemColumnGuessing) {
    const std::vector<std::string> headings = {
        "Alias", "Under", "Category", "Type", "HSN/SAC", "Cess per Unit", "Cess %", "GST Rate %", "UOM",
        "Opening Stock", "Rate", "Opening Value", "Sales Rate", "SKU", "Reorder Level", "MRP", "GSTIN"};
    const std::vector<std::string> expected = {
        "alias", "group", "category", "kind", "hsn", "cess_qty", "cess", "gst", "unit",
        "open_qty", "open_rate", "open_value", "price", "part_no", "reorder", "-", "-"};
    // MRP finds the price taken; GSTIN is no GST rate.
    EXPECT_EQ(keys_of(headings, import_xl::item_rules()), expected);
    EXPECT_EQ(import_xl::item_rules().size(), 16u);
}

TEST(ExcelImportPlan, HeadingSearch) {
    Plan plan;
    // A title and a blank line above the headings: planned from row 4.
    SheetRows rows = {{"Party list 2025"}, {}, {"Name", "Group", "Mailing Name"}, {"Mehta", "Debtors"}};
    auto map = import_xl::plan_columns(rows, import_xl::ledger_rules(), plan);
    EXPECT_EQ(map.heading_row, 2);
    EXPECT_EQ(plan.read, (std::vector<std::string>{"Name", "Group"}));
    EXPECT_EQ(plan.not_used, std::vector<std::string>{"Mailing Name"});

    // A title cell with the word Name is taken for the heading row.
    Plan titled;
    rows = {{"Company Name: Sharma Traders"}, {"Name", "Group"}};
    EXPECT_EQ(import_xl::plan_columns(rows, import_xl::ledger_rules(), titled).heading_row, 0);

    // Two name columns: the second is not used.
    Plan two;
    rows = {{"Name", "Ledger Name"}};
    map = import_xl::plan_columns(rows, import_xl::ledger_rules(), two);
    EXPECT_EQ(two.not_used, std::vector<std::string>{"Ledger Name"});

    // Row 20 is searched, row 21 is not.
    SheetRows deep(19);
    deep.push_back({"Name"});
    Plan p20;
    EXPECT_EQ(import_xl::plan_columns(deep, import_xl::ledger_rules(), p20).heading_row, 19);
    deep.insert(deep.begin(), std::vector<std::string>{});
    Plan p21;
    EXPECT_EQ(error_of([&] { import_xl::plan_columns(deep, import_xl::ledger_rules(), p21); }),
              "No 'Name' column found in the first rows of the sheet");
}

TEST(ExcelImportPlan, RowLoopMessages) {
    CompanyFixture co;
    const SheetRows rows = {
        {"Name", "Group", "Address", "City", "Registration Type"},
        {"Mehta Traders", "Debtors", "12 Main Road", "Jodhpur", "Wholesale"},
        {"   ", " ", ""},                                     // blank: skipped
        {"", "Debtors"},                                      // no name
        {"MEHTA TRADERS", "Debtors"},                         // the same name in other case
        {"Mehta Traders.", "Debtors"},                        // another name
        {"Gupta & Sons", "Nowhere Group", "", "", "Wholesale"},  // an error and a note: errors alone
    };
    const Plan plan = import_xl::plan_ledgers(co.books, rows);
    ASSERT_EQ(plan.rows.size(), 5u);
    EXPECT_EQ(plan.rows[0].row, 2);
    EXPECT_EQ(plan.rows[0].action, "Create");
    EXPECT_EQ(plan.rows[0].ledger.address, "12 Main Road, Jodhpur");
    EXPECT_EQ(plan.rows[0].note, "registration type 'Wholesale' not understood");
    EXPECT_EQ(plan.rows[1].row, 4);
    EXPECT_EQ(plan.rows[1].action, "Error");
    EXPECT_EQ(plan.rows[1].note, "Name is blank");
    EXPECT_EQ(plan.rows[2].note, "The same name is in an earlier row");
    EXPECT_EQ(plan.rows[3].action, "Create");
    EXPECT_EQ(plan.rows[4].action, "Error");
    EXPECT_EQ(plan.rows[4].note, "Group 'Nowhere Group' not found");
}

}  // namespace excel_import_plan_test
