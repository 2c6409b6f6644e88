// Workbooks saved by LibreOffice Calc (tests/data/xlsx/import, remade by make_workbooks.sh):
// merged title rows above the headings, headings in their own order, numbers stored as text
// beside real numbers and a per cent cell, read by the program's reader, planned, imported
// into a fixture company and read back from the books.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/xlsx_reader.h"
#include "interchange/excel_import_plan.h"
#include "tests/support/company_fixture.h"

namespace excel_import_workbooks_test {

namespace {

// Reads the named workbook whole, in binary so the zip bytes stay exact; a missing file yields an
// empty string. The extra parentheses keep the iterator pair from being parsed as a function
// declaration.
std::string workbook(const std::string& name) {
    std::ifstream in(std::string(BEXLA_TEST_DATA) + "/xlsx/import/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ExcelImportWorkbooks, LedgersFromCalc) {
    CompanyFixture co;
    // Planning only inspects the sheet against the fixture's books; nothing is written until
    // import_rows runs on the finished plan.
    const import_xl::Plan plan = import_xl::plan_ledgers(co.books, xlsx_read(workbook("ledgers.xlsx"), 0));
    EXPECT_EQ(plan.read, (std::vector<std::string>{"GSTIN", "Party Name", "Under", "City", "Address", "Opening Balance",
                                                   "Dr/Cr", "Credit Days", "Mobile"}));
    // The workbook's Mailing Name heading is reported as not used rather than being an error.
    EXPECT_EQ(plan.not_used, std::vector<std::string>{"Mailing Name"});
    ASSERT_EQ(plan.rows.size(), 3u);
    // The first planned row is numbered 5, below the merged title rows and the heading row.
    EXPECT_EQ(plan.rows[0].row, 5);
    // The name and note are streamed so that a row planned as anything but Create shows why.
    for (const auto& r : plan.rows) EXPECT_EQ(r.action, "Create") << r.name << ": " << r.note;
    // import_rows returns how many rows it wrote, here every planned row.
    EXPECT_EQ(import_xl::import_rows(co.books, plan), 3);

    // The books are reloaded so the query reads what was stored, not what the import left in
    // memory.
    co.books.reload();
    // Mehta's GSTIN 27AAPFU0939F1ZV yields the PAN AAPFU0939F (its characters 3 to 12), the state
    // Maharashtra and the Regular type. Kapoor has no GSTIN, so state, GSTIN, PAN and type stay
    // empty, and its opening is negative.
    EXPECT_EQ(co.strings("SELECT l.name || '|' || g.name || '|' || l.opening || '|' || l.credit_days || '|' || l.address || '|' "
                         "|| l.state || '|' || l.gstin || '|' || l.pan || '|' || l.reg_type || '|' || l.phone FROM ledgers l "
                         "JOIN groups g ON g.id = l.grp WHERE l.name IN ('Mehta Traders', 'Kapoor Suppliers', "
                         "'Rathore Transport') ORDER BY l.name"),
              (std::vector<std::string>{
                  "Kapoor Suppliers|Sundry Creditors|-1250050|45|Jodhpur|||||",
                  "Mehta Traders|Sundry Debtors|500000|30|Pune, 12 MG Road|Maharashtra|27AAPFU0939F1ZV|AAPFU0939F|Regular|9876543210",
                  "Rathore Transport|Sundry Creditors|0|15|Station Road|Rajasthan|08ABCDE1234F1Z0|ABCDE1234F|Regular|",
              }));
}

TEST(ExcelImportWorkbooks, StockItemsFromCalc) {
    CompanyFixture co;
    const import_xl::Plan plan = import_xl::plan_items(co.books, xlsx_read(workbook("items.xlsx"), 0));
    ASSERT_EQ(plan.rows.size(), 3u);
    EXPECT_TRUE(plan.not_used.empty());
    // The second row brings both a stock group and a unit that the fixture lacks, and its note
    // names both.
    EXPECT_EQ(plan.rows[1].note, "new stock group Grocery; new unit Pkt");
    EXPECT_EQ(import_xl::import_rows(co.books, plan), 3);

    // The amount equals quantity times rate, kept in hundredths: 12 × 80 = 960 gives 96000. The
    // HSN 0902 keeps its leading zero.
    EXPECT_EQ(co.strings("SELECT i.name || '|' || g.name || '|' || u.symbol || '|' || i.gst_rate || '|' || i.hsn || '|' || "
                         "o.qty || '|' || o.rate || '|' || o.amount FROM items i JOIN stock_groups g ON g.id = i.grp "
                         "JOIN units u ON u.id = i.unit JOIN item_openings o ON o.item = i.id ORDER BY i.name"),
              (std::vector<std::string>{
                  "Steel Tumbler|Utensils|Nos|18.0|7323|12.0|80.0|96000",
                  "Sugar 1 Kg|Grocery|Kg|5.0|1701|100.0|40.0|400000",
                  "Tea 250 g|Grocery|Pkt|5.0|0902|25.0|120.0|300000",
              }));
    // Grocery is used by two rows but created only once.
    EXPECT_EQ(co.count("SELECT COUNT(*) FROM stock_groups WHERE name = 'Grocery'"), 1);
}

TEST(ExcelImportWorkbooks, AnOldExcelFileIsNoWorkbook) {
    const std::string old = workbook("old-ledgers.xlsx");
    // A size above 3 shows the file was actually read, so the next check is not passing on an
    // empty string.
    ASSERT_GT(old.size(), 3u);
    // Zip archives, which xlsx files are, begin with "PK"; this file does not.
    EXPECT_FALSE(old.starts_with("PK"));
}

}  // namespace excel_import_workbooks_test
