// The Excel import as the user drives it: the Import menu and its right, reading the chosen
// workbook off the window's thread (an old .xls, an empty or missing file, headings alone, a
// file or cell too large, a sheet ending at its last row), the preview of the plan with its
// counts, columns and lines, formulas without values, dates, control characters and the sheet
// named when no Name column is found, saving with Ctrl+A, discarding with Esc, and the blank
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
#include "print/zip_writer.h"
#include "tests/support/background_steps.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

namespace excel_import_screens_test {

namespace fs = std::filesystem;

namespace {

// Fixture workbooks live under the test data folder given by BEXLA_TEST_DATA, in xlsx/import.
std::string fixture(const std::string& name) { return std::string(BEXLA_TEST_DATA) + "/xlsx/import/" + name; }

// One app over a manual window, working in a temporary folder, with sounds silenced and the crash
// log and theme set. By default it creates and opens the company "Sharma Traders"; home also
// installs the company screens, so Home is on top.
struct ImportApp {
    TempFolder dir;
    ManualWindow window;
    // Declared after window, so the window is already built when the app takes it.
    App app{window};

    explicit ImportApp(bool open = true, bool home = false) {
        // Sound output goes to a function that does nothing, so the tests play no sound.
        set_sound_output([](int, const std::string&) {});
        app.sounds = false;
        window.set_handler(&app);
        app.set_folders(dir.path().string());
        set_crash_log_path(dir.file("crash.log"));
        set_theme("Bexla", false);
        if (home) install_company_screens(app);
        install_import_menu(app);
        // start passes the chosen file through SZ_PICK_FILE. Clearing it here and in the
        // destructor keeps one test's choice from reaching the next test in the same process.
        unsetenv("SZ_PICK_FILE");
        if (open) {
            CompanyInfo info;
            info.name = "Sharma Traders";
            app.open_company(Books::create_company(app.data_path, info, 0));
        }
    }
    ~ImportApp() { unsetenv("SZ_PICK_FILE"); }

    // Null whenever the top screen is not a preview, for example after the import ends in an error
    // message.
    TablePreview* preview() { return dynamic_cast<TablePreview*>(app.top()); }
    // key sends a key code, with Ctrl if asked; type sends a character with no key code.
    void key(int code, bool ctrl = false) { app.key(Key{code, 0, ctrl, false, false}); }
    void type(char c) { app.key(Key{0, static_cast<char16_t>(c), false, false, false}); }
    // Imports the file as if the user picked it from the menu, and waits for the reading,
    // which runs on its own thread behind the wait box.
    void import(const std::string& path, bool items) {
        start(path, items);
        // An ASSERT inside this helper ends only import itself on failure, not the calling test,
        // which goes on with whatever screen is on top.
        ASSERT_TRUE(settle());
    }
    void start(const std::string& path, bool items) {
        setenv("SZ_PICK_FILE", path.c_str(), 1);
        import_from_xlsx(app, items);
    }
    bool settle() {
        // True once the wait box has left the top of the screen stack, as far as run_until reports
        // it.
        return run_until(window, [this] { return !dynamic_cast<WaitScreen*>(app.top()); });
    }
};

// A workbook of hand-written parts, the way a program other than a spreadsheet writes one:
// inline strings, formulas without their values, its own styles. Each sheet is (name, the
// content of its sheetData).
std::string hand_workbook(const std::vector<std::pair<std::string, std::string>>& sheets, const std::string& styles = "") {
    // Sheet i is numbered i+1 in its sheetId, its relationship id and its part name. For two
    // sheets, rId1 points to worksheets/sheet1.xml and rId2 to worksheets/sheet2.xml, and the
    // order of the list decides which sheet comes first.
    std::string list, rels;
    std::vector<ZipEntry> parts;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        list += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        parts.push_back({"xl/worksheets/sheet" + n + ".xml", "<worksheet><sheetData>" + sheets[i].second + "</sheetData></worksheet>"});
    }
    parts.push_back({"xl/workbook.xml", "<workbook><sheets>" + list + "</sheets></workbook>"});
    parts.push_back({"xl/_rels/workbook.xml.rels", "<Relationships>" + rels + "</Relationships>"});
    // The styles part is added only when given, so a workbook without it has no number formats on
    // its cells.
    if (!styles.empty()) parts.push_back({"xl/styles.xml", styles});
    return zip_store(parts);
}

// One row of inline-string cells from column A on; an empty text leaves its cell out.
std::string text_row(int row, const std::vector<std::string>& texts) {
    // Column letters come from 'A' plus the index, so a row reaches column Z at most. Texts go
    // into the XML unescaped, so entities such as &#0; reach the reader exactly as written.
    std::string out = "<row r=\"" + std::to_string(row) + "\">";
    for (size_t c = 0; c < texts.size(); ++c)
        if (!texts[c].empty())
            out += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + std::to_string(row) + "\" t=\"inlineStr\"><is><t>" +
                   texts[c] + "</t></is></c>";
    return out + "</row>";
}

std::string write(ImportApp& f, const std::string& name, const std::string& bytes) {
    const std::string path = f.dir.file(name);
    // The stream is written in binary, so the zip bytes stay unchanged. It is a temporary and
    // closes at the end of this statement, before the path is used.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace

// With no company open, the menu call pushes nothing and says nothing. Next, a role with only
// view_reports is refused and the stack depth stays the same. Adding import_data then opens the
// menu.
TEST(ExcelImportScreens, ImportMenuRowsHotkeysAndRight) {
    ImportApp closed(false);
    import_tools_menu(closed.app);
    EXPECT_EQ(closed.app.top(), nullptr);
    EXPECT_EQ(closed.app.message_text, "");

    ImportApp f;
    f.app.login_role = "clerk";
    f.app.permissions = {"view_reports"};
    const size_t depth = f.app.screens.size();
    // Reached through app.hooks, the way other screens call it.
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
    // Row 4 is the Stock Items template and row 6 is the bank statement.
    EXPECT_EQ(menu->items[4].hotkey, 'a');
    EXPECT_EQ(menu->items[6].hotkey, 'n');
    // The bank statement import comes later: its row says so and the menu stays.
    f.type('N');
    // A capital N still reaches the 'n' hotkey of the bank statement row.
    EXPECT_EQ(f.app.message_text, "Not available yet");
    EXPECT_EQ(f.app.top(), menu);
}

TEST(ExcelImportScreens, HomeOpensTheImportMenuWithI) {
    // With the company screens installed, Home (the Gateway) is the first screen.
    ImportApp f(true, true);
    ASSERT_NE(dynamic_cast<Gateway*>(f.app.top()), nullptr);
    f.type('i');
    auto* menu = dynamic_cast<MenuScreen*>(f.app.top());
    ASSERT_NE(menu, nullptr) << f.app.message_text;
    EXPECT_EQ(menu->own_title, "Import");  // drawn docked beside Home: "Home  >  Import"
    // SZ_PICK_FILE is unset, so the real file picker comes up on top of the menu.
    f.type('l');  // Ledgers from Excel: Esc in the picker runs nothing, and the menu is there again
    ASSERT_NE(f.app.top(), menu);
    f.key(vk::Escape);
    EXPECT_EQ(f.app.top(), menu);
}

TEST(ExcelImportScreens, FilesThatAreNoWorkbookOrHaveNoRows) {
    ImportApp f;
    const size_t depth = f.app.screens.size();
    const std::string empty = f.dir.file("empty.xlsx");
    // A zero-byte file gets the same message as the old-format fixture.
    std::ofstream(empty).close();
    const std::string headings_only = f.dir.file("headings.xlsx");
    std::ofstream(headings_only, std::ios::binary) << xlsx_from_rows("Ledgers", {{"Name", "Group"}});
    const std::string no_name = f.dir.file("noname.xlsx");
    std::ofstream(no_name, std::ios::binary) << xlsx_from_rows("Ledgers", {{"Who", "x"}, {"A"}});
    // Only a path: this file is never written, so the message is "Cannot open" followed by the
    // path.
    const std::string missing = f.dir.file("missing.xlsx");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {fixture("old-ledgers.xlsx"), "This is not an .xlsx workbook (an old .xls? Save it in Excel as .xlsx)"},
        {empty, "This is not an .xlsx workbook (an old .xls? Save it in Excel as .xlsx)"},
        {missing, "Cannot open " + missing},
        {headings_only, "The sheet has headings but no rows below them"},
        {no_name, "No 'Name' column found in the first rows of the sheet 'Ledgers'"},
    };
    for (const auto& [path, message] : cases) {
        // Cleared on each pass, so a message left by the earlier case cannot satisfy this one.
        f.app.message_text.clear();
        f.import(path, false);
        EXPECT_EQ(f.app.message_text, message) << path;
        EXPECT_TRUE(f.app.message_error) << path;
        // Every failure leaves the stack as it was: no wait box and no preview remain.
        EXPECT_EQ(f.app.screens.size(), depth) << path;
    }
    // An empty choice is a cancel: nothing is said.
    f.app.message_text.clear();
    // An empty SZ_PICK_FILE stands for a cancelled picker.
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
    // The subtitle gives the company name, three spaces, and then the file's name alone, not its
    // folder.
    EXPECT_EQ(p->subtitle, "Sharma Traders   ledgers.xlsx");
    EXPECT_EQ(p->tiles, (std::vector<std::pair<std::string, std::string>>{{"ROWS", "3"},
                                                                          {"NEW", "3"},
                                                                          {"ALTERED (ALREADY THERE)", "0"},
                                                                          {"WITH A WARNING", "0"},
                                                                          {"LEFT OUT (ERRORS / NO OPENING)", "0"}}));
    // Mailing Name matches no ledger rule, so it is listed as not used.
    EXPECT_EQ(p->info, "Columns read: GSTIN, Party Name, Under, City, Address, Opening Balance, Dr/Cr, Credit Days, Mobile"
                       "     Not used: Mailing Name");
    ASSERT_EQ(p->columns.size(), 8u);
    EXPECT_EQ(p->columns[6].heading, "Opening");
    EXPECT_TRUE(p->columns[6].right);
    ASSERT_EQ(p->rows.size(), 3u);
    // The cells are the sheet row, name, action, group, state, GSTIN, opening and note. An opening
    // of 500000 paise is shown as "5,000.00 Dr", and a credit as Cr.
    EXPECT_EQ(p->rows[0].cells, (std::vector<std::string>{"5", "Mehta Traders", "Create", "Sundry Debtors", "Maharashtra",
                                                          "27AAPFU0939F1ZV", "5,000.00 Dr", ""}));
    EXPECT_EQ(p->rows[1].cells[6], "12,500.50 Cr");
    // A row without an opening shows an empty cell.
    EXPECT_EQ(p->rows[2].cells[6], "");
    EXPECT_EQ(p->save_label, "save 3 ledgers");
    // Reading and previewing write nothing to the books.
    EXPECT_EQ(f.app.books.ledger_by_name("Mehta Traders"), nullptr);  // nothing before Ctrl+A

    f.key('A', true);
    EXPECT_EQ(f.app.message_text, "3 ledger(s) imported from Excel");
    EXPECT_FALSE(f.app.message_error);
    // After saving, the preview is gone and the Import menu that was open before the import is on
    // top again.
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
    // Kind 2 goes with Error rows here and in the formula test. Kind 1 goes with the items row
    // that only carries notes.
    EXPECT_EQ(p->rows[0].kind, 2);
    EXPECT_EQ(p->rows[0].cells[6], "5,000.00 Cr");  // every check runs: the line shows all it read
    f.key('A', true);
    EXPECT_EQ(f.app.message_text, "No row can be saved - correct the errors in the sheet and import again");
    // With nothing to save, Ctrl+A keeps the preview and says why.
    EXPECT_EQ(f.app.top(), p);

    f.key(vk::Escape);
    ASSERT_NE(dynamic_cast<ConfirmBox*>(f.app.top()), nullptr);
    EXPECT_EQ(dynamic_cast<ConfirmBox*>(f.app.top())->question, "Discard this import? Nothing will be saved");
    // Answering no leaves the preview in place. Esc and then y discards it and takes it off the
    // stack.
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
    // import_data alone lets this role read and preview the workbook, but saving needs a further
    // right. Ctrl+A gives an error message, keeps the preview and saves nothing.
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
    // This row creates with notes about a new stock group and a new unit, so it counts as a
    // warning: tiles[3] is the WITH A WARNING tile, and it counts 3.
    EXPECT_EQ(p->rows[1].kind, 1);
    EXPECT_EQ(p->tiles[3].second, "3");
    EXPECT_EQ(p->save_label, "save 3 stock items");
    f.key('A', true);
    EXPECT_EQ(f.app.message_text, "3 stock item(s) imported from Excel");
    EXPECT_NE(f.app.books.item_by_name("Tea 250 g"), nullptr);
}

TEST(ExcelImportScreens, TemplatesAreWrittenAndReadBack) {
    ImportApp f;
    // The false argument picks the ledgers template. It is written under exports_path as
    // Ledgers-Template.xlsx, and the message names the full path.
    write_import_template(f.app, false);
    const std::string ledgers = (fs::path(f.app.exports_path) / "Ledgers-Template.xlsx").string();
    EXPECT_EQ(f.app.message_text, "Template saved: " + ledgers);
    std::ifstream in(ledgers, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto rows = xlsx_read(bytes, 0);
    ASSERT_GE(rows.size(), 2u);
    // The template reads back as its heading row followed by the sample row that template_sample
    // gives.
    EXPECT_EQ(rows[0], import_xl::template_headings("ledgers"));
    EXPECT_EQ(rows[1], template_sample(false));
    // The sample row plans cleanly: a user who fills the template in gets what it shows.
    const import_xl::Plan plan = import_xl::plan_ledgers(f.app.books, rows);
    ASSERT_EQ(plan.rows.size(), 1u);
    EXPECT_EQ(plan.rows[0].action, "Create") << plan.rows[0].note;
    EXPECT_TRUE(plan.not_used.empty());

    // With no Exports folder the Data folder takes it.
    f.app.exports_path.clear();
    // With exports_path empty, the items template goes into data_path as StockItems-Template.xlsx.
    write_import_template(f.app, true);
    const std::string items = (fs::path(f.app.data_path) / "StockItems-Template.xlsx").string();
    EXPECT_EQ(f.app.message_text, "Template saved: " + items);
    // The openpyxl cross-check runs only when python3 can import openpyxl; otherwise it is skipped
    // rather than failed.
    const Shell py = run("/usr/bin/python3 -c 'import openpyxl' ");
    if (py.status == 0) {
        const Shell o = run("/usr/bin/python3 -W ignore -c \"import openpyxl,sys\n"
                            "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                            "print(ws.title, ws.freeze_panes)\n"
                            "for row in ws.iter_rows(values_only=True): print('|'.join('' if v is None else str(v) for v in row))\" '" +
                            items + "'");
        ASSERT_EQ(o.status, 0) << o.out;
        // The script prints the sheet title and the freeze-pane cell (A2, so the heading row stays
        // in view), then each row joined by '|', with None printed as empty. The sample row leaves
        // Alias, Category, Cess %, Cess per Unit and Part No empty.
        EXPECT_EQ(o.out, "Stock Items A2\n"
                         "Name|Alias|Group|Category|Unit|Type (Goods/Services)|HSN/SAC|GST Rate %|Cess %|Cess per Unit|"
                         "Opening Quantity|Opening Rate|Opening Value|Selling Price|Part No\n"
                         "Sugar 1 Kg||Grocery||Kg|Goods|1701|5|||100|40|4000|45|\n");
    }

    // A template that cannot be written says why, and nothing follows.
    fs::remove(items);
    // Creating items/blocked makes the template's own path a folder, so writing a file there must
    // fail.
    fs::create_directories(fs::path(items) / "blocked");
    f.app.message_text.clear();
    write_import_template(f.app, true);
    EXPECT_TRUE(f.app.message_error);
    EXPECT_TRUE(f.app.message_text.starts_with("Cannot write " + items)) << f.app.message_text;
}

TEST(ExcelImportScreens, AWorkbookWrittenWithoutCalculationListsItsFormulasAndReadsItsDates) {
    ImportApp f;
    // Style 1 is a date: the Alias column's date arrives as a date, not as its serial 46113.
    const std::string styles = R"(<styleSheet><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)";
    // Rows 4 to 6 are absent, and C7 holds a formula whose cached value is empty. The preview
    // lists three rows: Mehta, Gupta (whose D3 date serial goes into Alias) and Total.
    const std::string data = text_row(1, {"Name", "Group", "Opening Balance", "Alias"}) +
                             text_row(2, {"Mehta Traders", "Sundry Debtors", "5000"}) +
                             R"(<row r="3"><c r="A3" t="inlineStr"><is><t>Gupta Stores</t></is></c>)"
                             R"(<c r="B3" t="inlineStr"><is><t>Sundry Debtors</t></is></c><c r="D3" s="1"><v>46113</v></c></row>)" +
                             R"(<row r="7"><c r="A7" t="inlineStr"><is><t>Total</t></is></c>)"
                             R"(<c r="B7" t="inlineStr"><is><t>Sundry Debtors</t></is></c><c r="C7"><f>SUM(C2:C6)</f><v></v></c></row>)";
    f.import(write(f, "written.xlsx", hand_workbook({{"Ledgers", data}}, styles)), false);
    TablePreview* p = f.preview();
    ASSERT_NE(p, nullptr) << f.app.message_text;
    ASSERT_EQ(p->rows.size(), 3u);
    // The row number shown is the r attribute 7, not Total's position among the rows read.
    EXPECT_EQ(p->rows[2].cells[0], "7");
    EXPECT_EQ(p->rows[2].cells[2], "Error");
    EXPECT_EQ(p->rows[2].cells.back(),
              "Row 7, Opening Balance: a formula without a value - open and save the file in a spreadsheet program first");
    EXPECT_EQ(p->rows[2].kind, 2);
    EXPECT_EQ(p->save_label, "save 2 ledgers (1 with errors left out)");
    f.key('A', true);
    EXPECT_EQ(f.app.message_text, "2 ledger(s) imported from Excel");
    // The formula row is left out; the other two are saved.
    EXPECT_EQ(f.app.books.ledger_by_name("Total"), nullptr);
    ASSERT_NE(f.app.books.ledger_by_name("Gupta Stores"), nullptr);
    EXPECT_EQ(f.app.books.ledger_by_name("Gupta Stores")->alias, "1-Apr-26");

    // The same from openpyxl itself, which writes formulas without calculating them.
    if (run("/usr/bin/python3 -c 'import openpyxl' ").status != 0) return;
    const std::string made = f.dir.file("openpyxl.xlsx");
    // openpyxl writes '=SUM(C2:C2)' as a formula with no cached value, and writes the date as a
    // date cell. The expected alias is 2-Apr-26.
    const Shell o = run("/usr/bin/python3 -W ignore -c \"import openpyxl,sys,datetime\n"
                        "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Ledgers'\n"
                        "ws.append(['Name','Group','Opening Balance','Alias'])\n"
                        "ws.append(['Patel Hardware','Sundry Debtors',5000,datetime.date(2026,4,2)])\n"
                        "ws.append(['Grand Total','Sundry Debtors','=SUM(C2:C2)'])\n"
                        "wb.save(sys.argv[1])\" '" + made + "'");
    ASSERT_EQ(o.status, 0) << o.out;
    f.import(made, false);
    p = f.preview();
    ASSERT_NE(p, nullptr) << f.app.message_text;
    ASSERT_EQ(p->rows.size(), 2u);
    // openpyxl writes its rows one after another from row 1, so the formula row is row 3 here.
    EXPECT_EQ(p->rows[1].cells.back(),
              "Row 3, Opening Balance: a formula without a value - open and save the file in a spreadsheet program first");
    f.key('A', true);
    ASSERT_NE(f.app.books.ledger_by_name("Patel Hardware"), nullptr);
    EXPECT_EQ(f.app.books.ledger_by_name("Patel Hardware")->alias, "2-Apr-26");
}

TEST(ExcelImportScreens, TheMessageNamesTheSheetThatWasRead) {
    ImportApp f;
    const std::string summary = text_row(1, {"Summary of ledgers"}) + text_row(2, {"Total", "3"});
    const std::string ledgers = text_row(1, {"Name", "Group"}) + text_row(2, {"Mehta Traders", "Sundry Debtors"});
    // The Summary sheet comes first and has no Name heading. Only the first sheet is read, so the
    // Ledgers sheet after it is never tried, and the message names the sheet and the number of
    // sheets.
    f.import(write(f, "two.xlsx", hand_workbook({{"Summary", summary}, {"Ledgers", ledgers}})), false);
    EXPECT_EQ(f.app.message_text,
              "No 'Name' column found in the first rows of the sheet 'Summary' (the first of 2 sheets: only the first is read)");
    EXPECT_TRUE(f.app.message_error);
    EXPECT_EQ(f.preview(), nullptr);
}

// The program's own template with State cells beside and without a GSTIN: every saved party has
// an Indian state, and a cell that names none is an error row naming its cell.
TEST(ExcelImportScreens, StatesAreIndianStatesOrTheRowIsAnError) {
    ImportApp f;
    // The same GSTIN that the ledger fixture shows, check character included, so it passes the
    // check.
    const std::string maharashtra = "27AAPFU0939F1ZV";
    std::vector<std::vector<std::string>> rows = {import_xl::template_headings("ledgers")};
    // Each party copies the sample row and blanks index 1. It puts the state at index 6, the State
    // column G, and sets the registration type from whether a GSTIN is given, so no "GSTIN left
    // out" note appears.
    auto party = [&](const std::string& name, const std::string& state, const std::string& gstin) {
        std::vector<std::string> row = template_sample(false);
        row[0] = name;
        row[1] = "";
        row[6] = state;
        row[10] = gstin.empty() ? "Unregistered" : "Regular";
        row[11] = gstin;
        rows.push_back(row);
    };
    party("Patil Steels", "MH", maharashtra);
    party("Joshi Traders", "Maharashtra", "");
    party("Kale Stores", "", "");
    party("More Agencies", "Mahrashtra", "");
    party("Pawar Metals", "Mahrashtra", maharashtra);
    const std::string path = f.dir.file("states.xlsx");
    std::ofstream(path, std::ios::binary) << xlsx_from_rows("Ledgers", rows);
    f.import(path, false);
    TablePreview* p = f.preview();
    ASSERT_NE(p, nullptr) << f.app.message_text;
    ASSERT_EQ(p->rows.size(), 5u);
    EXPECT_EQ(p->rows[3].cells[2], "Error");
    // G5: index 6 is column G, and More Agencies is the fourth party below heading row 1, so it
    // sits on sheet row 5. Without a GSTIN the misspelling is an error.
    EXPECT_EQ(p->rows[3].cells.back(), "State in G5: 'Mahrashtra' is not an Indian state");
    // Pawar Metals has the same misspelling, but its GSTIN decides the state, so the row is saved
    // with only a note.
    EXPECT_EQ(p->rows[4].cells.back(), "GSTIN is of Maharashtra, state 'Mahrashtra' taken as Maharashtra");
    f.key('A', true);
    // Four of the five are saved; More Agencies, the Error row, is left out.
    EXPECT_EQ(f.app.message_text, "4 ledger(s) imported from Excel");
    const std::vector<std::pair<std::string, std::string>> saved = {
        {"Patil Steels", "Maharashtra"}, {"Joshi Traders", "Maharashtra"}, {"Kale Stores", ""},
        {"Pawar Metals", "Maharashtra"}};
    for (const auto& [name, state] : saved) {
        const Ledger* l = f.app.books.ledger_by_name(name);
        ASSERT_NE(l, nullptr) << name;
        EXPECT_EQ(l->state, state) << name;
    }
    EXPECT_EQ(f.app.books.ledger_by_name("More Agencies"), nullptr);
}

TEST(ExcelImportScreens, AControlCharacterInANameNeverCutsAMessage) {
    ImportApp f;
    // &#0; and &#1; are XML character references, so the reader meets a NUL in a name and a U+0001
    // in a State cell.
    const std::string data = text_row(1, {"Name", "Group", "State"}) + text_row(2, {"Mehta Traders", "Sundry Debtors"}) +
                             text_row(3, {"nul&#0;name", "Sundry Debtors"}) +
                             text_row(4, {"Gupta Stores", "Sundry Debtors", "Goa&#1;x"});
    f.import(write(f, "nul.xlsx", hand_workbook({{"Ledgers", data}})), false);
    TablePreview* p = f.preview();
    ASSERT_NE(p, nullptr) << f.app.message_text;
    ASSERT_EQ(p->rows.size(), 3u);
    // The name is shown with a mark where the character stood, and the row is left out.
    EXPECT_EQ(p->rows[1].cells[1], "nul\uFFFDname");
    EXPECT_EQ(p->rows[1].cells[2], "Error");
    EXPECT_EQ(p->rows[1].cells.back(), "Name 'nul\uFFFDname' has a control character - retype it in the sheet");
    EXPECT_EQ(p->rows[2].cells[4], "Goa\uFFFDx");
    EXPECT_EQ(p->rows[2].cells[2], "Error");
    EXPECT_EQ(p->rows[2].cells.back(), "State in C4: 'Goa\uFFFDx' is not an Indian state");
    // Every byte of every preview cell is 0x20 or above. The UTF-8 bytes of U+FFFD are all above
    // 0x7F, so only control bytes would fail.
    for (const PreviewRow& r : p->rows)
        for (const std::string& cell : r.cells)
            for (char c : cell) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << cell;
    f.key('A', true);
    // Only Mehta Traders is saved; both rows with a control character are Error rows.
    EXPECT_EQ(f.app.message_text, "1 ledger(s) imported from Excel");
    // A message that quotes such a text shows it whole.
    f.app.message(std::string("Row 3 (nul") + '\0' + "name): refused", true);
    // The string built with '\0' keeps that byte in the middle. The stored text has U+FFFD in its
    // place and keeps "name): refused" after it.
    EXPECT_EQ(f.app.message_text, "Row 3 (nul\uFFFDname): refused");
}

TEST(ExcelImportScreens, SizesAreLimitedAndTheReadingIsOffTheWindowsThread) {
    ImportApp f;
    // One cell at the last row and column of a sheet: a million empty rows between cost
    // nothing; the cell's row, with no name, is an error row.
    const std::string far = text_row(1, {"Name", "Group"}) + text_row(2, {"Mehta Traders", "Sundry Debtors"}) +
                            R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)";
    // start is used instead of import so the wait box can be seen on top before settle lets the
    // reading finish.
    f.start(write(f, "far.xlsx", hand_workbook({{"Ledgers", far}})), false);
    EXPECT_NE(dynamic_cast<WaitScreen*>(f.app.top()), nullptr);  // the window has only the wait box
    ASSERT_TRUE(f.settle());
    TablePreview* p = f.preview();
    ASSERT_NE(p, nullptr) << f.app.message_text;
    ASSERT_EQ(p->rows.size(), 2u);
    EXPECT_EQ(p->rows[1].cells[0], "1048576");
    // The far row has no cell in column A, so it is an Error row with a blank name.
    EXPECT_EQ(p->rows[1].cells.back(), "Name is blank");
    // The preview is removed so the depth taken next counts only the base screens.
    f.app.retire(p);

    const size_t depth = f.app.screens.size();
    const std::string huge = f.dir.file("huge.xlsx");
    std::ofstream(huge, std::ios::binary) << "PK";
    // The file is "PK" followed by zeros up to one byte over kXlsxMaxFileBytes. The size alone
    // refuses it.
    fs::resize_file(huge, kXlsxMaxFileBytes + 1);  // sparse: nothing of it is read
    const std::string long_cell =
        text_row(1, {"Name", "Group"}) + text_row(2, {"Mehta Traders", std::string(kXlsxMaxCellChars + 1, 'x')});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {huge, "The workbook is too large to import (over 100 MB)"},
        {write(f, "long.xlsx", hand_workbook({{"Ledgers", long_cell}})),
         "Cell B2 is longer than a spreadsheet cell can be (32,767 characters) - the workbook cannot be read"},
    };
    for (const auto& [path, message] : cases) {
        f.app.message_text.clear();
        f.import(path, false);
        EXPECT_EQ(f.app.message_text, message) << path;
        // After each refusal the stack is back to its earlier depth, with no wait box or preview
        // left on it.
        EXPECT_EQ(f.app.screens.size(), depth) << path;
    }
}

}  // namespace excel_import_screens_test
