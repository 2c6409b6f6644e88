// The item-wise list of Generate Sales: rows read from a workbook sheet, the grid's Alt+I
// import, the automatic unit and "Value is" of a chosen item, and the summary line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/grid_popup.h"
#include "app/popup_screens.h"
#include "print/xlsx_workbook.h"
#include "print/zip_writer.h"
#include "tests/support/background_steps.h"
#include "tests/support/master_app.h"
#include "tests/support/sales_shop.h"
#include "tools/generate_sales_form.h"
#include "tools/item_list_grid.h"

namespace item_list_grid_test {

namespace {

using Sheet = std::vector<std::vector<std::string>>;

struct ListShop : ::testing::Test, SalesShop {
    ListShop() {
        StockItem it = *books.item_by_id(items[0]);
        it.hsn = "6109";
        books.save_item(it, nullptr);
    }
    ItemListRows read(const Sheet& sheet, std::string* missing = nullptr) {
        return item_rows_from_sheet(books, sheet, missing);
    }
};

// Sets SZ_PICK_FILE for the life of the object.
struct PickedFile {
    explicit PickedFile(const std::string& path) { setenv("SZ_PICK_FILE", path.c_str(), 1); }
    ~PickedFile() { unsetenv("SZ_PICK_FILE"); }
    PickedFile(const PickedFile&) = delete;
    PickedFile& operator=(const PickedFile&) = delete;
};

// Alt+I on the grid with the file picked; the workbook is read on its own thread behind the
// wait box, which this waits out.
void import_picked(MasterApp& a, const std::string& path) {
    PickedFile pick(path);
    a.app.key(Key{'I', 0, false, true, false});
    EXPECT_TRUE(run_until(a.window, [&a] { return !dynamic_cast<WaitScreen*>(a.app.top()); }));
}

}  // namespace

TEST_F(ListShop, HeadingsNameTheColumnsInAnyOrder) {
    std::string missing;
    const ItemListRows rows = read({{"Qty", "Value is", "Item Name", "Amount", "UOM"},
                                    {"10", "Incl. GST", " denim jeans ", "1,00,000", ""},
                                    {"5", "", "Cotton shirts 61.09", "250.5", "Box"},
                                    {"1", "", "Packing charges", "10"},
                                    {"2", "", "Freight 123", "10"},
                                    {"3", "", "   ", "10"},
                                    {"4", "taxable", "HSN 123456789", "10"}},
                                   &missing);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("what"), "Denim Jeans");
    EXPECT_EQ(rows[0].at("unit"), "Nos");
    EXPECT_EQ(rows[0].at("qty"), "10");
    EXPECT_EQ(rows[0].at("value"), "1,00,000.00");
    EXPECT_EQ(rows[0].at("vt"), "With tax");
    EXPECT_EQ(rows[1].at("what"), "HSN 6109");
    EXPECT_EQ(rows[1].at("unit"), "Box");
    EXPECT_EQ(rows[1].at("value"), "250.50");
    EXPECT_EQ(rows[1].at("vt"), "Taxable");
    EXPECT_EQ(missing, "Packing charges, Freight 123, HSN 123456789");
}

TEST_F(ListShop, WithoutHeadingsTheColumnsKeepTheirOrder) {
    // "Item, Qty, Value": the unit and "Value is" columns stay at their places (2nd and 5th).
    ItemListRows rows = read({{"Item", "Qty", "Value"}, {"Leather Belt", "7", "0"}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("unit"), "Nos");  // the second column's "7" names no unit
    EXPECT_EQ(rows[0].at("qty"), "7");
    EXPECT_EQ(rows[0].at("value"), "");    // a zero value is left blank
    EXPECT_EQ(rows[0].at("vt"), "Taxable");

    rows = read({{"Leather Belt", "Nos", "3", "900", "With GST"}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("qty"), "3");
    EXPECT_EQ(rows[0].at("value"), "900.00");
    EXPECT_EQ(rows[0].at("vt"), "With tax");
}

TEST_F(ListShop, SummaryAndInfoCountOnlyNamedRows) {
    const ItemListRows rows = {{{"what", "Cotton Shirt"}, {"qty", "10"}, {"value", "1,000"}},
                               {{"what", " \t"}, {"qty", "99"}, {"value", "99"}},
                               {{"what", "HSN 6109"}, {"qty", "1,005"}, {"value", "(-)100.50"}}};
    EXPECT_EQ(item_list_summary(rows), "2 line(s)    quantity 1,015    value 899.50");
    EXPECT_EQ(item_list_info(rows), "2 line(s)");
    EXPECT_EQ(item_list_info({{{"what", " "}}}), "(no line yet)");
    EXPECT_EQ(item_list_summary({}), "0 line(s)    quantity     value ");
}

TEST(ItemListGrid, ImportsFromAWorkbookAndFillsUnits) {
    MasterApp a([](CompanyFixture& co) { SalesShop::stocked_item(co.books, "Cotton Shirt", 5, 400, 10); });
    open_generate_sales(a.app);
    FormEditor* form = a.form();
    ASSERT_TRUE(a.set("basis", kBasisItemwise));
    ASSERT_TRUE(a.set("list", "Yes"));
    auto* grid = dynamic_cast<GridPopup*>(a.app.top());
    ASSERT_NE(grid, nullptr);

    // Choosing an item brings its unit and a "Taxable" value.
    grid->rows = {{{"what", ""}}};
    grid->relayout();
    grid->focus("0:what");
    grid->edit = u"Cotton Shirt";
    grid->fresh = false;
    ASSERT_TRUE(grid->commit(false));
    EXPECT_EQ(grid->rows[0]["unit"], "Nos");
    EXPECT_EQ(grid->rows[0]["vt"], "Taxable");

    const std::string book = a.co.dir.file("list.xlsx");
    {
        std::ofstream out(book, std::ios::binary);
        out << xlsx_from_rows("Sheet1", {{"Item", "Qty", "Value"}, {"Cotton Shirt", "4", "2000"}, {"Gift box", "1", "5"}});
    }
    import_picked(a, book);
    EXPECT_EQ(a.app.message_text, "1 line(s) imported - not an item or HSN: Gift box");
    EXPECT_TRUE(a.app.message_error);
    ASSERT_GE(grid->rows.size(), 2u);
    EXPECT_EQ(grid->rows[1]["qty"], "4");
    EXPECT_EQ(grid->rows[1]["value"], "2,000.00");

    // A file that is no workbook changes nothing.
    const std::string text = a.co.dir.file("list.csv");
    std::ofstream(text) << "Item,Qty\n";
    import_picked(a, text);
    EXPECT_EQ(a.app.message_text, "Could not read the file: This is not an .xlsx workbook (save it in Excel as .xlsx)");
    import_picked(a, a.co.dir.file("missing.xlsx"));
    EXPECT_EQ(a.app.message_text, "Could not read the file: Cannot open " + a.co.dir.file("missing.xlsx"));
    // A quantity left as a formula without its value would enter as nothing: the file is refused.
    const std::string formula = a.co.dir.file("formula.xlsx");
    std::ofstream(formula, std::ios::binary) << zip_store(
        {{"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="r1"/></sheets></workbook>)"},
         {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="r1" Target="worksheets/s.xml"/></Relationships>)"},
         {"xl/worksheets/s.xml",
          R"(<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Cotton Shirt</t></is></c>)"
          R"(<c r="B1" t="inlineStr"><is><t>Nos</t></is></c><c r="C1"><f>2*2</f><v></v></c></row></sheetData></worksheet>)"}});
    import_picked(a, formula);
    EXPECT_EQ(a.app.message_text, "Could not read the file: Row 1, column C: a formula without a value - open and save "
                                  "the file in a spreadsheet program first");

    a.app.key(Key{'A', 0, true, false, false});
    EXPECT_EQ(a.form(), form);
    EXPECT_EQ(form->values["listinfo"], "2 line(s)");
}

}  // namespace item_list_grid_test
