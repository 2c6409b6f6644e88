// Saving a plan: every row in one savepoint with one history line, Error rows left out, a
// refused row undoing the rows before it (in the file and in memory), new stock groups and
// units made once, opening stock replaced or kept; the template headings read back whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/excel_import_plan.h"
#include "tests/support/company_fixture.h"
#include "tests/support/error_of.h"

namespace excel_import_save_test {

using import_xl::Plan;
using import_xl::SheetRows;

// Five rows are planned and C Traders, under the unknown group "Nowhere", becomes an Error row;
// the save must write the other four and record the whole import as a single history line.
TEST(ExcelImportSave, SavesAllButErrorRowsWithOneHistoryLine) {
    CompanyFixture co;
    // The count is taken before planning, so the later check measures only the lines this import
    // adds, whatever the fixture wrote when it opened the company.
    const int64_t before = co.count("SELECT COUNT(*) FROM history");
    const Plan plan = import_xl::plan_ledgers(co.books, SheetRows{
        {"Name", "Group", "Opening Balance"},
        {"A Traders", "Debtors", "100"},
        {"B Traders", "Creditors", "200"},
        {"C Traders", "Nowhere", ""},
        {"D Traders", "Debtors", ""},
        {"E Traders", "Bank", "50 Cr"},
    });
    // The 4 is the five planned rows less the one Error row, and import_rows returns the number it
    // saved.
    EXPECT_EQ(import_xl::import_rows(co.books, plan), 4);
    EXPECT_EQ(co.books.ledger_by_name("C Traders"), nullptr);
    // "200" under Creditors with no side is a credit: 200 rupees is 20000 paise, stored as -20000.
    // Likewise "50 Cr" under Bank becomes -5000.
    EXPECT_EQ(co.books.ledger_by_name("B Traders")->opening, -20000);
    EXPECT_EQ(co.books.ledger_by_name("E Traders")->opening, -5000);
    // One line for the whole import, not one per saved ledger.
    EXPECT_EQ(co.count("SELECT COUNT(*) FROM history"), before + 1);
    EXPECT_EQ(co.strings("SELECT kind || '|' || action || '|' || name FROM history ORDER BY id DESC LIMIT 1"),
              std::vector<std::string>{"Ledger|Imported|4 from Excel"});
    // The flag is false here before and after the save; the next test shows that a quiet book also
    // stays quiet, so the import leaves it as it found it.
    EXPECT_FALSE(co.books.quiet);
}

TEST(ExcelImportSave, ARefusedRowUndoesEverythingInTheFileAndInMemory) {
    CompanyFixture co;
    // "Taken" exists before planning, so the third row's alias "taken" collides with it only when
    // saving; the planner still marks that row Create.
    co.ledger("Taken", "Sundry Debtors");
    // Both counts are taken after "Taken" is saved, so a full rollback must bring the tables back
    // to exactly these figures.
    const int64_t ledgers = co.count("SELECT COUNT(*) FROM ledgers");
    const int64_t history = co.count("SELECT COUNT(*) FROM history");
    Plan plan = import_xl::plan_ledgers(co.books, SheetRows{
        {"Name", "Alias", "Group"},
        {"First", "", "Debtors"},
        {"Second", "", "Debtors"},
        {"Third", "taken", "Debtors"},  // its alias is another ledger's name: the save refuses
        {"Fourth", "", "Debtors"},
    });
    ASSERT_EQ(plan.rows[2].action, "Create");
    // Row 4 is the sheet row: the heading is row 1 and Third is the third data row. Fourth is
    // never reached.
    EXPECT_EQ(error_of([&] { import_xl::import_rows(co.books, plan); }),
              "Row 4 (Third): Alias 'taken' is already used by ledger 'Taken'");
    // First and Second were written before Third was refused. The count coming back to its earlier
    // value shows they were undone with it.
    EXPECT_EQ(co.count("SELECT COUNT(*) FROM ledgers"), ledgers);
    EXPECT_EQ(co.count("SELECT COUNT(*) FROM history"), history);
    // The masters in memory are the file's again: nothing of the rolled-back rows is left.
    EXPECT_EQ(co.books.ledger_by_name("First"), nullptr);
    // The in-memory lookup finds nothing either, so memory was put back together with the file.
    EXPECT_EQ(co.books.ledger_by_name("Second"), nullptr);
    EXPECT_FALSE(co.books.quiet);
    // Quiet books stay quiet after a failure too, and write no history line on success.
    co.books.quiet = true;
    // The plan still fails on row 4. The check only requires the error text to differ from "(no
    // error)".
    EXPECT_NE(error_of([&] { import_xl::import_rows(co.books, plan); }), "(no error)");
    EXPECT_TRUE(co.books.quiet);
    // Dropping the refused row leaves First, Second and Fourth, so 3 are saved. The history count
    // stays unchanged because the books are quiet.
    plan.rows.erase(plan.rows.begin() + 2);
    EXPECT_EQ(import_xl::import_rows(co.books, plan), 3);
    EXPECT_TRUE(co.books.quiet);
    EXPECT_EQ(co.count("SELECT COUNT(*) FROM history"), history);
}

TEST(ExcelImportSave, NewStockGroupsAndUnitsAreMadeOnceAndRolledBackWithTheRest) {
    CompanyFixture co;
    // The group text and the unit differ between the two rows only in letter case, so saving has
    // to make one group and one unit that serve both rows.
    const SheetRows sheet = {
        {"Name", "Group", "Unit", "Opening Quantity", "Opening Rate"},
        {"Jute Rope", "ropes and twine", "Coil", "3", "100"},
        {"Nylon Rope", "Ropes and Twine", "coil", "2", "150"},
    };
    const Plan plan = import_xl::plan_items(co.books, sheet);
    // The second row also carries "coil" as a new unit in its plan, yet the save below creates
    // only one unit.
    ASSERT_EQ(plan.rows[1].new_unit, "coil");
    EXPECT_EQ(import_xl::import_rows(co.books, plan), 2);
    // SQLite's LIKE compares ASCII letters without regard to case, so this counts "Coil" and
    // "coil" together: exactly one unit stands for both spellings.
    EXPECT_EQ(co.count("SELECT COUNT(*) FROM units WHERE symbol LIKE 'coil'"), 1);
    // "ropes and twine" is stored title-cased, as "Ropes And Twine".
    EXPECT_EQ(co.count("SELECT COUNT(*) FROM stock_groups WHERE name='Ropes And Twine'"), 1);
    const StockGroup* g = co.books.stock_group_by_name("Ropes And Twine");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->parent, 0);
    EXPECT_TRUE(g->addable);
    const StockItem* nylon = co.books.item_by_name("Nylon Rope");
    EXPECT_EQ(nylon->grp, g->id);
    // The unit keeps the first row's spelling "Coil", and the nylon row is linked to it.
    EXPECT_EQ(co.books.unit_by_id(nylon->unit)->symbol, "Coil");
    const auto openings = co.books.item_openings(nylon->id);
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].godown, co.books.godowns.front().id);
    // 2 coils at 150 rupees is 300 rupees, stored as 30000 paise, in the first godown.
    EXPECT_EQ(openings[0].amount, 30000);
    EXPECT_EQ(co.strings("SELECT kind || '|' || action || '|' || name FROM history ORDER BY id DESC LIMIT 1"),
              std::vector<std::string>{"Stock Item|Imported|2 from Excel"});

    // A failing row after a new group and unit: neither stays, in the file or in memory.
    co.item("Salt", "Kg");
    // Cable's alias "salt" is the name of the item just made, so the save refuses row 3 after row
    // 2 has already created the group Hardware and the unit Reel.
    Plan failing = import_xl::plan_items(co.books, SheetRows{
        {"Name", "Alias", "Group", "Unit", "Opening Quantity", "Opening Value"},
        {"Wire", "", "Hardware", "Reel", "1", "10"},
        {"Cable", "salt", "Hardware", "Reel", "1", "10"},
    });
    EXPECT_TRUE(error_of([&] { import_xl::import_rows(co.books, failing); }).starts_with("Row 3 (Cable): "));
    // The group, unit and item that Wire created are gone from memory, and the units table has no
    // Reel.
    EXPECT_EQ(co.books.stock_group_by_name("Hardware"), nullptr);
    EXPECT_EQ(co.books.unit_by_symbol("Reel"), nullptr);
    EXPECT_EQ(co.books.item_by_name("Wire"), nullptr);
    EXPECT_EQ(co.count("SELECT COUNT(*) FROM units WHERE symbol='Reel'"), 0);
}

TEST(ExcelImportSave, OpeningRowsKeptReplacedOrNone) {
    CompanyFixture co;
    // The opening below is 5 at 20 rupees, stored as 10000 paise. save_item is given two copies of
    // it, so the item starts with two opening rows.
    const int64_t salt = co.item("Salt", "Kg");
    ItemOpening o;
    o.item = salt;
    o.godown = co.books.godowns.front().id;
    o.qty = 5;
    o.rate = 20;
    o.amount = 10000;
    StockItem it = *co.books.item_by_id(salt);
    const std::vector<ItemOpening> two{o, o};
    co.books.save_item(it, &two);
    ASSERT_EQ(co.books.item_openings(salt).size(), 2u);

    // Without opening figures the opening rows stay.
    import_xl::import_rows(co.books, import_xl::plan_items(co.books, SheetRows{{"Name", "Selling Price"}, {"Salt", "30"}}));
    // A sheet without opening columns alters only the selling price. Both opening rows remain and
    // std_rate becomes 30.
    EXPECT_EQ(co.books.item_openings(salt).size(), 2u);
    EXPECT_DOUBLE_EQ(co.books.item_by_id(salt)->std_rate, 30);
    // With an opening quantity there is exactly one, in the first godown.
    import_xl::import_rows(co.books, import_xl::plan_items(co.books, SheetRows{{"Name", "Opening Quantity", "Opening Rate"}, {"Salt", "7", "10"}}));
    const auto after = co.books.item_openings(salt);
    // Any opening figure replaces the whole list with a single row: 7 at 10 rupees gives 7000
    // paise.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_DOUBLE_EQ(after[0].qty, 7);
    EXPECT_EQ(after[0].amount, 7000);
    // A new service without figures has none.
    import_xl::import_rows(co.books, import_xl::plan_items(co.books, SheetRows{{"Name", "Type"}, {"Freight", "Services"}}));
    const StockItem* freight = co.books.item_by_name("Freight");
    ASSERT_NE(freight, nullptr);
    // The Type column sets the kind. With no figures, the new item gets no opening rows at all.
    EXPECT_EQ(freight->kind, "Services");
    EXPECT_TRUE(co.books.item_openings(freight->id).empty());
}

TEST(ExcelImportSave, AllErrorRowsSaveNothingAndSayZero) {
    CompanyFixture co;
    const Plan plan = import_xl::plan_ledgers(co.books, SheetRows{{"Name", "Group"}, {"A", "Nowhere"}});
    // Every row is an Error row, so nothing is saved, yet a history line "0 from Excel" is still
    // written because these books are not quiet.
    EXPECT_EQ(import_xl::import_rows(co.books, plan), 0);
    EXPECT_EQ(co.strings("SELECT name FROM history ORDER BY id DESC LIMIT 1"), std::vector<std::string>{"0 from Excel"});
}

TEST(ExcelImportSave, TemplateHeadingsAreReadWhole) {
    CompanyFixture co;
    for (const std::string kind : {"ledgers", "items"}) {
        // Each kind's template has 15 headings. Every one must be taken by some rule and map to a
        // field of its own, so plan.read lists all of them and nothing is left unused.
        const std::vector<std::string>& heads = import_xl::template_headings(kind);
        ASSERT_EQ(heads.size(), 15u);
        Plan plan;
        // The template's heading row is the only row of the sheet, and the plan reads it as the
        // heading row.
        const auto map = import_xl::plan_columns(SheetRows{heads}, kind == "items" ? import_xl::item_rules() : import_xl::ledger_rules(), plan);
        EXPECT_EQ(plan.read, heads) << kind;
        EXPECT_TRUE(plan.not_used.empty()) << kind;
        EXPECT_EQ(map.fields.size(), 15u) << kind;
    }
}

}  // namespace excel_import_save_test
