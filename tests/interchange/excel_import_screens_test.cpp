// The Excel import as the user drives it: the Import menu and its right, reading the chosen
// workbook (an old .xls, an empty or missing file, headings alone), the preview of the plan
// with its counts, columns and lines, saving with Ctrl+A, discarding with Esc, and the blank
// templates read back by our reader and by openpyxl.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/menu_screen.h"
#include "app/popup_screens.h"
#include "app/table_preview.h"
#include "app/theme.h"
#include "company/company_screens.h"
#include "company/gateway.h"
#include "core/xlsx_reader.h"
#include "interchange/excel_import_screens.h"
#include "interchange/import_menu.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/sound.h"
#include "print/xlsx_workbook.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string fixture(const std::string& name) { return std::string(BEXLA_TEST_DATA) + "/xlsx/import/" + name; }

struct ImportApp {
    TempFolder dir;
    ManualWindow window;
    App app{window};

    explicit ImportApp(bool open = true, bool home = false) {
        set_sound_output([](int, const std::string&) {});
        app.sounds = false;
        window.set_handler(&app);
        app.set_folders(dir.path().string());
        set_crash_log_path(dir.file("crash.log"));
        set_theme("Bexla", false);
        if (home) install_company_screens(app);
        install_import_menu(app);
        unsetenv("SZ_PICK_FILE");
        if (open) {
            CompanyInfo info;
            info.name = "Sharma Traders";
            app.open_company(Books::create_company(app.data_path, info, 0));
        }
    }
    ~ImportApp() { unsetenv("SZ_PICK_FILE"); }

    TablePreview* preview() { return dynamic_cast<TablePreview*>(app.top()); }
    void key(int code, bool ctrl = false) { app.key(Key{code, 0, ctrl, false, false}); }
    void type(char c) { app.key(Key{0, static_cast<char16_t>(c), false, false, false}); }
    // Imports the file as if the user picked it from the menu.
    void import(const std::string& path, bool items) {
        setenv("SZ_PICK_FILE", path.c_str(), 1);
        import_from_xlsx(app, items);
    }
};

}  // namespace

TEST(ExcelImportScreens, ImportMenuRowsHotkeysAndRight) {
    ImportApp closed(false);
    import_tools_menu(closed.app);
    EXPECT_EQ(closed.app.top(), nullptr);
    EXPECT_EQ(closed.app.message_text, "");

    ImportApp f;
    f.app.login_role = "clerk";
    f.app.permissions = {"view_reports"};
    const size_t depth = f.app.screens.size();
    f.app.hooks.import_tools_menu(f.app);
    EXPECT_EQ(f.app.screens.size(), depth);
    EXPECT_EQ(f.app.message_text, "Your role cannot import data into this company");
    EXPECT_TRUE(f.app.message_error);

    f.app.permissions.insert("import_data");
    f.app.hooks.import_tools_menu(f.app);
    auto* menu = dynamic_cast<MenuScreen*>(f.app.top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Import");
    EXPECT_FALSE(menu->is_popup());
    std::vector<std::string> captions;
    for (const MenuItem& m : menu->items) captions.push_back(m.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Excel", "Ledgers from Excel (.xlsx)", "Stock Items from Excel (.xlsx)",
                                                  "Blank Excel template - Ledgers", "Blank Excel template - Stock Items",
                                                  "Bank", "Bank Statement (PDF)"}));
    EXPECT_EQ(menu->items[4].hotkey, 'a');
    EXPECT_EQ(menu->items[6].hotkey, 'n');
    // The bank statement import comes later: its row says so and the menu stays.
    f.type('N');
    EXPECT_EQ(f.app.message_text, "Not available yet");
    EXPECT_EQ(f.app.top(), menu);
}

TEST(ExcelImportScreens, HomeOpensTheImportMenuWithI) {
    ImportApp f(true, true);
    ASSERT_NE(dynamic_cast<Gateway*>(f.app.top()), nullptr);
    f.type('i');
    auto* menu = dynamic_cast<MenuScreen*>(f.app.top());
    ASSERT_NE(menu, nullptr) << f.app.message_text;
    EXPECT_EQ(menu->own_title, "Import");  // drawn docked beside Home: "Home  >  Import"
    f.type('l');  // Ledgers from Excel: Esc in the picker runs nothing, and the menu is there again
    ASSERT_NE(f.app.top(), menu);
    f.key(vk::Escape);
    EXPECT_EQ(f.app.top(), menu);
}

TEST(ExcelImportScreens, FilesThatAreNoWorkbookOrHaveNoRows) {
    ImportApp f;
    const size_t depth = f.app.screens.size();
    const std::string empty = f.dir.file("empty.xlsx");
    std::ofstream(empty).close();
    const std::string headings_only = f.dir.file("headings.xlsx");
    std::ofstream(headings_only, std::ios::binary) << xlsx_from_rows("Ledgers", {{"Name", "Group"}});
    const std::string no_name = f.dir.file("noname.xlsx");
    std::ofstream(no_name, std::ios::binary) << xlsx_from_rows("Ledgers", {{"Who", "x"}, {"A"}});
    const std::string missing = f.dir.file("missing.xlsx");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {fixture("old-ledgers.xlsx"), "This is not an .xlsx workbook (an old .xls? Save it in Excel as .xlsx)"},
        {empty, "This is not an .xlsx workbook (an old .xls? Save it in Excel as .xlsx)"},
        {missing, "Cannot open " + missing},
        {headings_only, "The sheet has headings but no rows below them"},
        {no_name, "No 'Name' column found in the first rows of the sheet"},
    };
    for (const auto& [path, message] : cases) {
        f.app.message_text.clear();
        f.import(path, false);
        EXPECT_EQ(f.app.message_text, message) << path;
        EXPECT_TRUE(f.app.message_error) << path;
        EXPECT_EQ(f.app.screens.size(), depth) << path;
    }
    // An empty choice is a cancel: nothing is said.
    f.app.message_text.clear();
    f.import("", false);
    EXPECT_EQ(f.app.message_text, "");
    EXPECT_EQ(f.app.screens.size(), depth);
}

TEST(ExcelImportScreens, LedgerPreviewAndSave) {
    ImportApp f;
    f.app.hooks.import_tools_menu(f.app);
    Screen* menu = f.app.top();
    f.import(fixture("ledgers.xlsx"), false);
    TablePreview* p = f.preview();
    ASSERT_NE(p, nullptr) << f.app.message_text;
    EXPECT_EQ(p->title_text, "Import Ledgers from Excel");
    EXPECT_EQ(p->subtitle, "Sharma Traders   ledgers.xlsx");
    EXPECT_EQ(p->tiles, (std::vector<std::pair<std::string, std::string>>{{"ROWS", "3"},
                                                                          {"NEW", "3"},
                                                                          {"ALTERED (ALREADY THERE)", "0"},
                                                                          {"WITH A WARNING", "0"},
                                                                          {"LEFT OUT (ERRORS / NO OPENING)", "0"}}));
    EXPECT_EQ(p->info, "Columns read: GSTIN, Party Name, Under, City, Address, Opening Balance, Dr/Cr, Credit Days, Mobile"
                       "     Not used: Mailing Name");
    ASSERT_EQ(p->columns.size(), 8u);
    EXPECT_EQ(p->columns[6].heading, "Opening");
    EXPECT_TRUE(p->columns[6].right);
    ASSERT_EQ(p->rows.size(), 3u);
    EXPECT_EQ(p->rows[0].cells, (std::vector<std::string>{"5", "Mehta Traders", "Create", "Sundry Debtors", "Maharashtra",
                                                          "27AAPFU0939F1ZV", "5,000.00 Dr", ""}));
    EXPECT_EQ(p->rows[1].cells[6], "12,500.50 Cr");
    EXPECT_EQ(p->rows[2].cells[6], "");
    EXPECT_EQ(p->save_label, "save 3 ledgers");
    EXPECT_EQ(f.app.books.ledger_by_name("Mehta Traders"), nullptr);  // nothing before Ctrl+A

    f.key('A', true);
    EXPECT_EQ(f.app.message_text, "3 ledger(s) imported from Excel");
    EXPECT_FALSE(f.app.message_error);
    EXPECT_EQ(f.app.top(), menu);
    ASSERT_NE(f.app.books.ledger_by_name("Mehta Traders"), nullptr);
    EXPECT_EQ(f.app.books.ledger_by_name("Mehta Traders")->opening, 500000);
}

TEST(ExcelImportScreens, ErrorRowsSaveNothingAndDiscardAsks) {
    ImportApp f;
    const std::string path = f.dir.file("bad.xlsx");
    std::ofstream(path, std::ios::binary) << xlsx_from_rows(
        "Ledgers", {{"Name", "Group", "Opening"}, {"A", "Nowhere", "-5000"}, {"B", ""}, {"", "Debtors"}});
    f.import(path, false);
    TablePreview* p = f.preview();
    ASSERT_NE(p, nullptr) << f.app.message_text;
    EXPECT_EQ(p->save_label, "save 0 ledgers (3 with errors left out)");
    EXPECT_EQ(p->rows[0].kind, 2);
    EXPECT_EQ(p->rows[0].cells[6], "5,000.00 Cr");  // every check runs: the line shows all it read
    f.key('A', true);
    EXPECT_EQ(f.app.message_text, "No row can be saved - correct the errors in the sheet and import again");
    EXPECT_EQ(f.app.top(), p);

    f.key(vk::Escape);
    ASSERT_NE(dynamic_cast<ConfirmBox*>(f.app.top()), nullptr);
    EXPECT_EQ(dynamic_cast<ConfirmBox*>(f.app.top())->question, "Discard this import? Nothing will be saved");
    f.type('n');
    EXPECT_EQ(f.app.top(), p);
    f.key(vk::Escape);
    f.type('y');
    EXPECT_EQ(f.app.message_text, "Discarded - nothing was saved");
    EXPECT_EQ(f.preview(), nullptr);
}

TEST(ExcelImportScreens, ARoleWithoutMastersRightCannotSave) {
    ImportApp f;
    f.app.login_role = "clerk";
    f.app.permissions = {"import_data"};
    f.import(fixture("ledgers.xlsx"), false);
    ASSERT_NE(f.preview(), nullptr);
    f.key('A', true);
    EXPECT_TRUE(f.app.message_error);
    EXPECT_NE(f.preview(), nullptr);
    EXPECT_EQ(f.app.books.ledger_by_name("Mehta Traders"), nullptr);
}

TEST(ExcelImportScreens, StockItemPreviewLines) {
    ImportApp f;
    f.import(fixture("items.xlsx"), true);
    TablePreview* p = f.preview();
    ASSERT_NE(p, nullptr) << f.app.message_text;
    EXPECT_EQ(p->title_text, "Import Stock Items from Excel");
    ASSERT_EQ(p->columns.size(), 9u);
    EXPECT_EQ(p->rows[1].cells, (std::vector<std::string>{"5", "Tea 250 g", "Create", "Pkt", "0902", "5", "25", "3,000.00",
                                                          "new stock group Grocery; new unit Pkt"}));
    EXPECT_EQ(p->rows[1].kind, 1);
    EXPECT_EQ(p->tiles[3].second, "3");
    EXPECT_EQ(p->save_label, "save 3 stock items");
    f.key('A', true);
    EXPECT_EQ(f.app.message_text, "3 stock item(s) imported from Excel");
    EXPECT_NE(f.app.books.item_by_name("Tea 250 g"), nullptr);
}

TEST(ExcelImportScreens, TemplatesAreWrittenAndReadBack) {
    ImportApp f;
    write_import_template(f.app, false);
    const std::string ledgers = (fs::path(f.app.exports_path) / "Ledgers-Template.xlsx").string();
    EXPECT_EQ(f.app.message_text, "Template saved: " + ledgers);
    std::ifstream in(ledgers, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto rows = xlsx_read(bytes, 0);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], import_xl::template_headings("ledgers"));
    EXPECT_EQ(rows[1], template_sample(false));
    // The sample row plans cleanly: a user who fills the template in gets what it shows.
    const import_xl::Plan plan = import_xl::plan_ledgers(f.app.books, rows);
    ASSERT_EQ(plan.rows.size(), 1u);
    EXPECT_EQ(plan.rows[0].action, "Create") << plan.rows[0].note;
    EXPECT_TRUE(plan.not_used.empty());

    // With no Exports folder the Data folder takes it.
    f.app.exports_path.clear();
    write_import_template(f.app, true);
    const std::string items = (fs::path(f.app.data_path) / "StockItems-Template.xlsx").string();
    EXPECT_EQ(f.app.message_text, "Template saved: " + items);
    const Shell py = run("/usr/bin/python3 -c 'import openpyxl' ");
    if (py.status == 0) {
        const Shell o = run("/usr/bin/python3 -W ignore -c \"import openpyxl,sys\n"
                            "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                            "print(ws.title, ws.freeze_panes)\n"
                            "for row in ws.iter_rows(values_only=True): print('|'.join('' if v is None else str(v) for v in row))\" '" +
                            items + "'");
        ASSERT_EQ(o.status, 0) << o.out;
        EXPECT_EQ(o.out, "Stock Items A2\n"
                         "Name|Alias|Group|Category|Unit|Type (Goods/Services)|HSN/SAC|GST Rate %|Cess %|Cess per Unit|"
                         "Opening Quantity|Opening Rate|Opening Value|Selling Price|Part No\n"
                         "Sugar 1 Kg||Grocery||Kg|Goods|1701|5|||100|40|4000|45|\n");
    }

    // A template that cannot be written says why, and nothing follows.
    fs::remove(items);
    fs::create_directories(fs::path(items) / "blocked");
    f.app.message_text.clear();
    write_import_template(f.app, true);
    EXPECT_TRUE(f.app.message_error);
    EXPECT_TRUE(f.app.message_text.starts_with("Cannot write " + items)) << f.app.message_text;
}
