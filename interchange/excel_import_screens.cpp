/*
 * Drives the Excel import from the user's side: a workbook is picked, read and planned off the
 * window's thread, then shown as a preview whose save writes the plan through
 * import_xl::import_rows. read_and_plan only reads the books, and its result passes to the
 * finishing step through a shared Plan, which show_plan then keeps alive inside the preview's
 * save. write_import_template pairs template_headings with template_sample as a two-row workbook.
 */
#include "interchange/excel_import_screens.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/app.h"
#include "app/table_preview.h"
#include "core/input_file.h"
#include "core/number_text.h"
#include "core/visible_text.h"
#include "core/xlsx_reader.h"
#include "interchange/file_picking.h"
#include "print/output_files.h"
#include "print/xlsx_workbook.h"

namespace fs = std::filesystem;

namespace {

// The first sheet of the workbook, planned against the books. Runs on the background step:
// it reads the books and touches nothing else of the App.
import_xl::Plan read_and_plan(const Books& books, bool items, const std::string& path) {
    // An .xlsx is a zip archive, and a zip begins with "PK"; anything else, an old binary .xls
    // included, is refused here before the sheet reader sees it.
    const std::string bytes = read_input_file(path, kXlsxMaxFileBytes, kXlsxFileTooLarge);
    if (bytes.size() <= 3 || !bytes.starts_with("PK"))
        throw std::runtime_error("This is not an .xlsx workbook (an old .xls? Save it in Excel as .xlsx)");
    // Only sheet 0 is parsed; sheet.sheets still counts every sheet, which the message below uses.
    const XlsxSheetData sheet = xlsx_read_sheet(bytes, 0);
    try {
        return items ? import_xl::plan_items(books, sheet.rows, sheet.uncalculated)
                     : import_xl::plan_ledgers(books, sheet.rows, sheet.uncalculated);
    } catch (const import_xl::NoNameColumn& e) {
        // The data may be on another sheet: say which one was read.
        std::string text = std::string(e.what()) + " '" + visible_text(sheet.name) + "'";
        // With three sheets this adds "(the first of 3 sheets: only the first is read)"; with one
        // sheet nothing is added.
        if (sheet.sheets > 1) text += " (the first of " + std::to_string(sheet.sheets) + " sheets: only the first is read)";
        throw std::runtime_error(text);
    }
}

// Puts `between` only between parts: {"A","B","C"} with ", " gives "A, B, C", one part gives
// itself and no parts give "".
std::string joined(const std::vector<std::string>& parts, const std::string& between) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += between;
        out += p;
    }
    return out;
}

// Cells follow the ledger columns of show_plan. The opening shows its size with Dr when positive
// and Cr when negative: -2500 gives money_text(2500) plus " Cr", and zero leaves the cell empty.
// An unknown group id leaves the Group cell empty.
PreviewRow ledger_line(const Books& books, const import_xl::PlanRow& r) {
    const Group* g = books.group_by_id(r.ledger.grp);
    std::string opening;
    if (r.ledger.opening != 0)
        opening = money_text(r.ledger.opening < 0 ? -r.ledger.opening : r.ledger.opening, true) +
                  (r.ledger.opening > 0 ? " Dr" : " Cr");
    return {{std::to_string(r.row), r.name, r.action, g ? g->name : "", r.ledger.state, r.ledger.gstin, opening, r.note}};
}

// The unit cell prefers a unit the sheet will create, else the symbol of the item's existing unit,
// else stays empty. Cells follow the item columns of show_plan.
PreviewRow item_line(const Books& books, const import_xl::PlanRow& r) {
    std::string unit = r.new_unit;
    if (unit.empty())
        if (const Unit* u = books.unit_by_id(r.item.unit)) unit = u->symbol;
    return {{std::to_string(r.row), r.name, r.action, unit, r.item.hsn, qty_text(r.item.gst_rate, ""),
             grouped_qty_text(r.open_qty, ""), money_text(r.open_value, true), r.note}};
}

}  // namespace

// Nothing happens without an open company. The lambda keeps a pointer to the App because it runs
// later, when the picker reports a choice.
void import_from_xlsx(App& app, bool items) {
    if (!app.company_open) return;
    App* a = &app;
    pick_file(app, excel_file_filter(), [a, items](const std::string& path) { import_workbook(*a, items, path); });
}

// The Plan is shared: the background lambda fills it and the finishing lambda reads it. Only the
// file's name, not its folder, reaches the subtitle.
void import_workbook(App& app, bool items, const std::string& path) {
    auto plan = std::make_shared<import_xl::Plan>();
    const Books* books = &app.books;
    App* a = &app;
    const std::string file = fs::path(path).filename().string();
    // A large or hostile workbook takes its time on the background step, never on the window's
    // thread; the step holds the books, which planning only reads.
    app.busy(
        "Reading the workbook", [books, items, path, plan] { *plan = read_and_plan(*books, items, path); },
        [a, plan, file] {
            // A sheet that planned no rows is refused here, before any preview is pushed.
            if (plan->rows.empty()) throw std::runtime_error("The sheet has headings but no rows below them");
            show_plan(*a, plan, file);
        },
        nullptr);
}

void show_plan(App& app, std::shared_ptr<import_xl::Plan> plan, const std::string& file) {
    const bool items = plan->kind == "items";
    auto preview = std::make_unique<TablePreview>();
    TablePreview* self = preview.get();
    preview->title_text = items ? "Import Stock Items from Excel" : "Import Ledgers from Excel";
    preview->subtitle = app.books.info.name + "   " + visible_text(file);

    // Each row counts at most once among Create, Alter and Error, while "warned" counts every
    // non-error row with a note, so one row can be both NEW and WITH A WARNING.
    int64_t created = 0, altered = 0, errors = 0, warned = 0;
    for (const import_xl::PlanRow& r : plan->rows) {
        if (r.action == "Create") ++created;
        if (r.action == "Alter") ++altered;
        if (r.action == "Error") ++errors;
        if (r.action != "Error" && !r.note.empty()) ++warned;
    }
    preview->tiles = {{"ROWS", int_text(static_cast<int64_t>(plan->rows.size()))},
                      {"NEW", int_text(created)},
                      {"ALTERED (ALREADY THERE)", int_text(altered)},
                      {"WITH A WARNING", int_text(warned)},
                      {"LEFT OUT (ERRORS / NO OPENING)", int_text(errors)}};
    preview->info = "Columns read: " + joined(plan->read, ", ");
    if (!plan->not_used.empty()) preview->info += "     Not used: " + joined(plan->not_used, ", ");
    // Column names come from the sheet, so the joined line goes through visible_text.
    preview->info = visible_text(preview->info);
    if (items) {
        preview->columns = {{"Row", 50, true},  {"Name", 230, false},   {"Action", 70, false},
                            {"Unit", 70, false}, {"HSN/SAC", 90, false}, {"GST %", 60, true},
                            {"Opening Qty", 100, true}, {"Value", 110, true}, {"Note", 0, false}};
    } else {
        preview->columns = {{"Row", 50, true},    {"Name", 220, false},  {"Action", 70, false},
                            {"Group", 150, false}, {"State", 110, false}, {"GSTIN", 150, false},
                            {"Opening", 120, true}, {"Note", 0, false}};
    }
    for (const import_xl::PlanRow& r : plan->rows) {
        PreviewRow line = items ? item_line(app.books, r) : ledger_line(app.books, r);
        for (std::string& cell : line.cells) cell = visible_text(cell);  // the sheet's texts, as drawn
        // kind is 2 for an error row, 1 for a row with a note and 0 otherwise.
        line.kind = r.action == "Error" ? 2 : (r.note.empty() ? 0 : 1);
        preview->rows.push_back(std::move(line));
    }
    // With 3 new, 2 altered and 1 error this reads "save 5 ledgers (1 with errors left out)".
    preview->save_label = "save " + int_text(created + altered) + (items ? " stock items" : " ledgers");
    if (errors > 0) preview->save_label += " (" + int_text(errors) + " with errors left out)";
    preview->discard_question = "Discard this import? Nothing will be saved";
    App* a = &app;
    preview->on_save = [a, plan, self, items] {
        int64_t savable = 0;
        for (const import_xl::PlanRow& r : plan->rows)
            if (r.action == "Create" || r.action == "Alter") ++savable;
        // Saving a plan of only errors stops here, before the right is checked or the file is
        // touched.
        if (savable == 0) throw std::runtime_error("No row can be saved - correct the errors in the sheet and import again");
        a->require("manage_masters");
        // If the import throws, the lines below are skipped and the preview stays open.
        const int32_t saved = import_xl::import_rows(a->books, *plan);
        a->retire(self);
        if (a->top()) a->top()->refresh();
        a->message(int_text(saved) + (items ? " stock item(s)" : " ledger(s)") + " imported from Excel");
        // Runs only for a company with an online id and only when the sync hook is set.
        if (!a->online_company_id.empty() && a->hooks.sync_now) a->hooks.sync_now(*a);
    };
    app.push(std::move(preview));
}

// Each list has one value under each of the 15 headings of template_headings, in the same order.
const std::vector<std::string>& template_sample(bool items) {
    static const std::vector<std::string> ledger = {
        "Gupta Hardware Stores", "Gupta HW", "Sundry Debtors", "Yes", "30", "Main Road", "Rajasthan", "344001",
        "9876543210", "accounts@guptahardware.example.com", "Regular", "", "", "5000", "Dr"};
    static const std::vector<std::string> item = {
        "Sugar 1 Kg", "", "Grocery", "", "Kg", "Goods", "1701", "5", "", "", "100", "40", "4000", "45", ""};
    return items ? item : ledger;
}

void write_import_template(App& app, bool items) {
    // The Data folder stands in when no Exports folder is set.
    const std::string folder = app.exports_path.empty() ? app.data_path : app.exports_path;
    const std::string path = (fs::path(folder) / (items ? "StockItems-Template.xlsx" : "Ledgers-Template.xlsx")).string();
    // A failure to build or write the workbook becomes an error message, and the file is then not
    // opened.
    try {
        const std::vector<std::vector<std::string>> rows = {import_xl::template_headings(items ? "items" : "ledgers"),
                                                            template_sample(items)};
        const std::string bytes = xlsx_from_rows(items ? "Stock Items" : "Ledgers", rows);
        write_file(path, bytes);
    } catch (const std::exception& e) {
        app.message(e.what(), true);
        return;
    }
    shell_open(path);
    app.message("Template saved: " + path);
}
