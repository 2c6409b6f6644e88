// Planning stock item rows: units by symbol, formal name, UQC or plural, units written with a
// figure, new stock groups, kinds and HSN/SAC, GST rates, opening stock and its errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/excel_import_plan.h"
#include "tests/support/company_fixture.h"
#include "tests/support/plan_one_row.h"

namespace excel_import_items_test {

using import_xl::PlanRow;
using import_xl::SheetRows;

namespace {

// Plans one row of the items sheet with import_xl::plan_items, under the given headings, against
// the books as they stand; every test below reads its PlanRow.
PlanRow plan_one(const Books& books, const std::vector<std::string>& headings, const std::vector<std::string>& cells) {
    return plan_one_row(import_xl::plan_items, books, headings, cells);
}

}  // namespace

TEST(ExcelImportItems, UnitsBySymbolFormalNameUqcAndPlural) {
    CompanyFixture co;
    const std::vector<std::string> heads = {"Name", "Unit", "Opening Quantity", "Opening Rate"};
    // Each written unit on the left must resolve to the existing unit whose symbol is on the
    // right: case, plural, a trailing dot and a space in "Sq. Ft" make no difference.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Kg", "Kg"}, {"kilograms", "Kg"}, {"KGS", "Kg"}, {"pcs", "Pcs"}, {"Nos.", "Nos"}, {"Boxs", "Box"},
        {"Ltr", "Ltr"}, {"litre", "Ltr"}, {"Sq. Ft", "Sq.Ft"},
    };
    for (const auto& [text, symbol] : cases) {
        const PlanRow row = plan_one(co.books, heads, {"Sugar", text, "10", "5"});
        ASSERT_NE(co.books.unit_by_id(row.item.unit), nullptr) << text;
        EXPECT_EQ(co.books.unit_by_id(row.item.unit)->symbol, symbol) << text;
        // A known unit never asks for a new one, so new_unit stays empty.
        EXPECT_EQ(row.new_unit, "") << text;
    }
    // Written with the quantity or the rate when there is no Unit column.
    PlanRow row = plan_one(co.books, {"Name", "Opening Quantity", "Opening Rate"}, {"Sugar", "10 Kg", "40"});
    EXPECT_EQ(co.books.unit_by_id(row.item.unit)->symbol, "Kg");
    EXPECT_EQ(row.open_qty, 10);
    // The opening value is kept in paise: 10 at 40 is 400.00, held as 40000.
    EXPECT_EQ(row.open_value, 40000);
    // The unit may also ride on the rate, as "50/kg": the rate reads 50 and the unit Kg.
    row = plan_one(co.books, {"Name", "Opening Quantity", "Opening Rate"}, {"Sugar", "10", "50/kg"});
    EXPECT_EQ(co.books.unit_by_id(row.item.unit)->symbol, "Kg");
    EXPECT_EQ(row.open_rate, 50);
    row = plan_one(co.books, heads, {"Rope", "Coil", "3", "100"});
    // An unknown unit leaves the item's unit at 0 and names the unit to be made; the row is still
    // created.
    EXPECT_EQ(row.item.unit, 0);
    EXPECT_EQ(row.new_unit, "Coil");
    EXPECT_EQ(row.note, "new unit Coil");
    EXPECT_EQ(row.action, "Create");
}

TEST(ExcelImportItems, GstRates) {
    CompanyFixture co;
    struct Case {
        const char* text;
        double rate;
        const char* note;
    };
    // A fraction is read as a per cent (0.18 is 18, 0.4 is 40, 0.015 is 1.5), yet 0.25 and 0.1
    // keep their value. A rate like 15 is kept but noted as unusual.
    const Case cases[] = {
        {"0.18", 18, ""},
        {"18%", 18, ""},
        {"15", 15, "GST rate 15% is not a usual rate"},
        {"1", 1, ""},
        // True rates below one per cent stay what they are.
        {"0.25", 0.25, ""},
        {"0.1", 0.1, ""},
        {"0.05", 5, ""},
        {"0.015", 1.5, ""},
        {"0.4", 40, ""},
        {"0", 0, ""},
    };
    for (const Case& c : cases) {
        const PlanRow row = plan_one(co.books, {"Name", "Type", "GST Rate"}, {"Consulting", "Services", c.text});
        EXPECT_DOUBLE_EQ(row.item.gst_rate, c.rate) << c.text;
        EXPECT_EQ(row.note, c.note) << c.text;
    }
    // A rate outside 0 to 100 (an HSN code in the rate column) is refused: the row is an error.
    const std::pair<const char*, const char*> refused[] = {
        {"1006", "1006"}, {"3402", "3402"}, {"-5", "(-)5"}, {"100.5", "100.5"}};
    // A refused rate leaves gst_rate at 0 and shows the text in the note, a minus written as
    // "(-)5".
    for (const auto& [text, shown] : refused) {
        const PlanRow row = plan_one(co.books, {"Name", "Type", "GST Rate"}, {"Consulting", "Services", text});
        EXPECT_EQ(row.action, "Error") << text;
        EXPECT_EQ(row.note, std::string("GST rate '") + shown + "' is not between 0 and 100") << text;
        EXPECT_DOUBLE_EQ(row.item.gst_rate, 0) << text;
    }
    // 100 itself is inside the range and creates the row.
    EXPECT_EQ(plan_one(co.books, {"Name", "Type", "GST Rate"}, {"Consulting", "Services", "100"}).action, "Create");
    // A wordy rate is an error, but the Cess % column is still read: its 0.12 becomes 12.
    PlanRow row = plan_one(co.books, {"Name", "Type", "GST Rate", "Cess %"}, {"Coal", "Services", "18 percent", "0.12"});
    EXPECT_EQ(row.action, "Error");
    EXPECT_EQ(row.note, "GST rate '18 percent' is not a number");
    EXPECT_DOUBLE_EQ(row.item.cess_rate, 12);
}

TEST(ExcelImportItems, OpeningStock) {
    CompanyFixture co;
    const std::vector<std::string> heads = {"Name", "Unit", "Opening Quantity", "Opening Rate", "Opening Value"};
    struct Case {
        const char* q;
        const char* r;
        const char* v;
        double qty, rate;
        int64_t value;
        const char* note;
        const char* action;
    };
    // The first two rows show each of value and rate derived from the other: 10 at 50 gives 50000
    // paise, and a value of 500 over 10 gives a rate of 50. A value of 480 against 10 x 50 keeps
    // 48000 with a note; 499.5 gives 49950 with none.
    const Case cases[] = {
        {"10", "50", "", 10, 50, 50000, "", "Create"},
        {"10", "", "500", 10, 50, 50000, "", "Create"},
        {"10", "50", "480", 10, 50, 48000, "opening value is not quantity x rate - the value is kept", "Create"},
        {"10", "50", "499.5", 10, 50, 49950, "", "Create"},
        // The value as written, to the paisa (a double made 1.01 of it).
        {"1", "1.015", "1.015", 1, 1.015, 102, "", "Create"},
        {"", "", "500", 0, 0, 50000, "Opening quantity is blank - not created", "Error"},
        {"-2", "50", "", -2, 50, -10000, "Opening quantity is below zero; Opening quantity is blank - not created", "Error"},
        {"10", "", "", 10, 0, 0, "Opening value is blank - not created", "Error"},
        {"", "", "", 0, 0, 0, "Opening quantity is blank - not created", "Error"},
        // "nan" and "inf" are no quantities: they never reach the opening.
        {"nan", "50", "", 0, 0, 0, "Opening quantity 'nan' is not a number; Opening quantity is blank - not created", "Error"},
        {"10", "inf", "", 10, 0, 0, "Opening rate 'inf' is not a number; Opening value is blank - not created", "Error"},
    };
    for (const Case& c : cases) {
        const PlanRow row = plan_one(co.books, heads, {"Sugar", "Kg", c.q, c.r, c.v});
        EXPECT_DOUBLE_EQ(row.open_qty, c.qty) << c.q << "/" << c.r << "/" << c.v;
        EXPECT_DOUBLE_EQ(row.open_rate, c.rate) << c.q << "/" << c.r << "/" << c.v;
        EXPECT_EQ(row.open_value, c.value) << c.q << "/" << c.r << "/" << c.v;
        EXPECT_EQ(row.note, c.note) << c.q << "/" << c.r << "/" << c.v;
        EXPECT_EQ(row.action, c.action) << c.q << "/" << c.r << "/" << c.v;
    }
    // Neither a unit nor an opening: both errors, joined.
    PlanRow row = plan_one(co.books, {"Name"}, {"Sugar"});
    EXPECT_EQ(row.note,
              "Opening quantity is blank - not created; Unit is blank - not created (a Unit column, or the unit with the "
              "quantity: 100 Kg)");
    // An existing Goods item with a unit is altered without unit or opening columns.
    co.item("Salt", "Kg");
    // "salt" finds the existing item "Salt" regardless of case; the row alters it and takes the
    // new selling price.
    row = plan_one(co.books, {"Name", "Selling Price"}, {"salt", "25"});
    EXPECT_EQ(row.action, "Alter");
    EXPECT_EQ(row.item.name, "Salt");
    EXPECT_DOUBLE_EQ(row.item.std_rate, 25);
}

TEST(ExcelImportItems, KindsHsnGroupsAndServices) {
    CompanyFixture co;
    // Without a Type column, an HSN/SAC written with a space is read without it and the row is a
    // service.
    PlanRow row = plan_one(co.books, {"Name", "HSN/SAC"}, {"Freight", "99 83"});
    EXPECT_EQ(row.item.kind, "Services");
    EXPECT_EQ(row.item.hsn, "9983");
    EXPECT_EQ(row.action, "Create");  // a service needs no opening and no unit
    // An explicit Type of Goods wins over the same code.
    row = plan_one(co.books, {"Name", "Type", "HSN/SAC", "Unit", "Quantity", "Value"}, {"Box", "Goods", "9983", "Nos", "1", "1"});
    EXPECT_EQ(row.item.kind, "Goods");
    row = plan_one(co.books, {"Name", "Type", "Unit", "Quantity", "Value"}, {"Widget", "Consumable", "Nos", "1", "10"});
    EXPECT_EQ(row.item.kind, "Goods");
    EXPECT_EQ(row.action, "Create");
    EXPECT_EQ(row.note, "type 'Consumable' not understood (taken as Goods)");
    // A new group name is set in title case and named in the note.
    row = plan_one(co.books, {"Name", "Type", "Group"}, {"Atta", "service", "grocery items"});
    EXPECT_EQ(row.new_group, "Grocery Items");
    EXPECT_EQ(row.note, "new stock group Grocery Items");
    StockGroup g;
    g.name = "Grocery Items";
    co.books.save_stock_group(g);
    // Once that group is saved, "GROCERY-ITEMS" finds it by id, case and hyphen aside, and no new
    // group is asked for.
    row = plan_one(co.books, {"Name", "Type", "Group"}, {"Atta", "s", "GROCERY-ITEMS"});
    EXPECT_EQ(row.item.grp, g.id);
    EXPECT_EQ(row.new_group, "");
}

}  // namespace excel_import_items_test
