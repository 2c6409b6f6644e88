#include "tools/item_list_grid.h"

#include <memory>
#include <set>
#include <stdexcept>

#include "app/app.h"
#include "app/config_screen.h"
#include "app/grid_popup.h"
#include "core/input_file.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "core/xlsx_reader.h"
#include "interchange/file_picking.h"
#include "masters/master_form.h"
#include "reports/money_parse.h"

namespace {

// A missing key reads as empty, so rows typed by hand or taken from a sheet need not carry all
// five keys.
std::string cell_of(const ItemListRow& row, const char* key) {
    const auto it = row.find(key);
    return it == row.end() ? std::string() : it->second;
}

bool is_line(const ItemListRow& row) { return !trim(cell_of(row, "what")).empty(); }

// Short sheet rows are allowed: an index past the row's end reads as an empty cell rather than
// going out of range.
std::string sheet_cell(const std::vector<std::string>& row, size_t index) {
    return index < row.size() ? trim(row[index]) : std::string();
}

std::string unit_symbol(const Books& books, int64_t unit) {
    const Unit* u = books.unit_by_id(unit);
    return u ? u->symbol : std::string();
}

// Item names come first. Then each distinct non-blank HSN as of today follows once, sorted because
// the codes pass through a std::set, so an HSN shared by ten items appears as one "HSN" option.
std::vector<Opt> item_or_hsn_options(const Books& books) {
    std::vector<Opt> out;
    std::set<std::string> codes;
    for (const StockItem& it : books.items) {
        out.push_back(text_option(it.name));
        const std::string hsn = trim(books.item_hsn(it, books.today));
        if (!hsn.empty()) codes.insert(hsn);
    }
    for (const std::string& code : codes) out.push_back(text_option("HSN " + code));
    return out;
}

std::vector<Opt> unit_options(const Books& books) {
    // The leading blank option lets the unit be cleared.
    std::vector<Opt> out{text_option("")};
    for (const Unit& u : books.units) out.push_back(text_option(u.symbol));
    return out;
}

// A chosen item brings its unit; every line starts as a taxable value.
void item_list_change(const Books& books, GridPopup& grid, int row, const std::string& key) {
    // Only an edit to the item cell acts, and an out-of-range row is ignored. A name matching no
    // item, such as an HSN entry, leaves the unit as it was.
    if (key != "what" || row < 0 || row >= static_cast<int>(grid.rows.size())) return;
    ItemListRow& r = grid.rows[static_cast<size_t>(row)];
    if (const StockItem* it = books.item_by_name(trim(cell_of(r, "what")))) r["unit"] = unit_symbol(books, it->unit);
    if (cell_of(r, "vt").empty()) r["vt"] = "Taxable";
}

// What the background step read from the workbook, for the grid on the UI thread.
struct ListRead {
    // Filled by the background step and read only by the finishing step. not_found holds the
    // refused names joined by ", ", and is empty when every name was accepted.
    ItemListRows added;
    std::string not_found;
};

void read_item_list(const Books& books, const std::string& path, ListRead& out) {
    const std::string bytes = read_input_file(path, kXlsxMaxFileBytes, kXlsxFileTooLarge);
    // Every .xlsx is a zip archive beginning with "PK", so other files get a clear message before
    // the workbook reader sees them. Only the first sheet is read.
    if (bytes.size() < 4 || bytes.compare(0, 2, "PK") != 0)
        throw std::runtime_error("This is not an .xlsx workbook (save it in Excel as .xlsx)");
    const XlsxSheetData sheet = xlsx_read_sheet(bytes, 0);
    if (sheet.rows.empty()) throw std::runtime_error("The sheet is empty");
    // An empty quantity or value would enter the list as nothing: the file is refused whole.
    if (!sheet.uncalculated.empty()) {
        // Only the first uncalculated cell is named. The +1 on its row and column gives one-based
        // numbers in the message.
        const XlsxCellRef& c = sheet.uncalculated.front();
        throw std::runtime_error(
            uncalculated_cell_text(c.row + 1, "column " + xlsx_column_letters(static_cast<size_t>(c.column) + 1)));
    }
    out.added = item_rows_from_sheet(books, sheet.rows, &out.not_found);
}

// Reads the workbook on a background step behind the wait box, then adds its lines to the grid.
void import_item_list(App& app, GridPopup& grid, const std::string& path) {
    // The result sits in a shared_ptr captured by both steps, so it lives from the background read
    // until the finishing step has used it.
    auto read = std::make_shared<ListRead>();
    const Books* books = &app.books;
    App* a = &app;
    GridPopup* g = &grid;  // under the wait box, which swallows every key, until the step ends
    app.busy(
        "Reading the workbook", [books, path, read] { read_item_list(*books, path, *read); },
        [a, g, read] {
            // Blank rows are dropped and the imported lines are appended after the kept ones, so
            // an import adds to what was typed and never replaces it.
            ItemListRows rows;
            for (const ItemListRow& r : g->rows)
                if (is_line(r)) rows.push_back(r);
            rows.insert(rows.end(), read->added.begin(), read->added.end());
            g->rows = std::move(rows);
            g->dirty = true;
            g->relayout();
            std::string text = std::to_string(read->added.size()) + " line(s) imported";
            if (!read->not_found.empty()) text += " - not an item or HSN: " + read->not_found;
            // The message is flagged with true whenever any name was refused, and it names those
            // names.
            a->message(text, !read->not_found.empty());
        },
        [a](const std::string& error) { a->message("Could not read the file: " + error, true); });
}

}  // namespace

// Non-numeric quantities count as zero. Values are summed as the integers parse_money returns and
// formatted once at the end.
std::string item_list_summary(const ItemListRows& rows) {
    int n = 0;
    double q = 0;
    int64_t v = 0;
    for (const ItemListRow& r : rows) {
        if (!is_line(r)) continue;
        ++n;
        q += typed_number_or_zero(cell_of(r, "qty"));
        const std::string value = cell_of(r, "value");
        v += parse_money(value.c_str(), value.size());
    }
    return std::to_string(n) + " line(s)    quantity " + grouped_qty_text(q, "") + "    value " + money_text(v, true);
}

std::string item_list_info(const ItemListRows& rows) {
    int n = 0;
    for (const ItemListRow& r : rows)
        if (is_line(r)) ++n;
    return n == 0 ? std::string("(no line yet)") : std::to_string(n) + " line(s)";
}

ItemListRows item_rows_from_sheet(const Books& books, const std::vector<std::vector<std::string>>& sheet,
                                  std::string* not_found) {
    // The defaults give the fixed order item, unit, quantity, value, value-is for a sheet without
    // headings. Each heading cell that names a column moves only that column's index and marks row
    // 0 to be skipped. Unrecognised columns keep their defaults, and when two headings name one
    // column the later one wins.
    size_t what = 0, unit = 1, qty = 2, value = 3, vt = 4;
    bool headed = false;
    if (!sheet.empty()) {
        for (size_t c = 0; c < sheet[0].size(); ++c) {
            const std::string h = lower(trim(sheet[0][c]));
            const auto has = [&h](const char* part) { return h.find(part) != std::string::npos; };
            size_t* index = nullptr;
            // The tests run in this order, so "Value is" lands on vt, because "is" is checked
            // before "value". Plain "Value" or "Amount" reaches value.
            if (has("item") || has("hsn") || has("name")) {
                index = &what;
            } else if (has("unit") || h == "uom") {
                index = &unit;
            } else if (has("qty") || has("quantity")) {
                index = &qty;
            } else if (has("is") || has("tax")) {
                index = &vt;
            } else if (has("value") || has("amount")) {
                index = &value;
            }
            if (index) {
                *index = c;
                headed = true;
            }
        }
    }
    ItemListRows out;
    std::string missing;
    for (size_t r = headed ? 1 : 0; r < sheet.size(); ++r) {
        const std::vector<std::string>& cells = sheet[r];
        const std::string name = sheet_cell(cells, what);
        if (name.empty()) continue;
        ItemListRow row;
        // A known item is stored under its own spelling and unit. Otherwise only the digits are
        // kept: "HSN 1006 20" becomes "HSN 100620". A cell with fewer than 4 or more than 8
        // digits, such as "Rice 5kg", is recorded as missing and skipped.
        if (const StockItem* it = books.item_by_name(name)) {
            row["what"] = it->name;
            if (it->unit != 0) row["unit"] = unit_symbol(books, it->unit);
        } else {
            std::string digits;
            for (char ch : name)
                if (ch >= '0' && ch <= '9') digits += ch;
            if (digits.size() < 4 || digits.size() > 8) {
                if (!missing.empty()) missing += ", ";
                missing += name;
                continue;
            }
            row["what"] = "HSN " + digits;
        }
        // The unit cell overrides the item's unit only when it names a known unit symbol; any
        // other text is ignored.
        const std::string u = sheet_cell(cells, unit);
        if (!u.empty())
            if (const Unit* found = books.unit_by_symbol(u)) row["unit"] = found->symbol;
        row["qty"] = sheet_cell(cells, qty);
        const std::string v = sheet_cell(cells, value);
        const int64_t paise = parse_money(v.c_str(), v.size());
        // A value that parses to zero is left blank rather than shown as zero.
        row["value"] = paise != 0 ? money_text(paise, true) : std::string();
        const std::string kind = lower(sheet_cell(cells, vt));
        // Any value-is text containing "with" or "incl", such as "Inclusive" after lowering, means
        // the value holds tax. Everything else, blank included, is taken as Taxable.
        const bool with = kind.find("with") != std::string::npos || kind.find("incl") != std::string::npos;
        row["vt"] = with ? "With tax" : "Taxable";
        out.push_back(std::move(row));
    }
    // not_found may be null; the refused names are then simply dropped.
    if (not_found) *not_found = missing;
    return out;
}

void open_item_list(App& app, FormEditor& form, std::shared_ptr<ItemListRows> list) {
    auto grid = std::make_unique<GridPopup>();
    GridPopup* g = grid.get();
    const Books* books = &app.books;  // the App outlives its screens
    g->own_title = "Item-wise list: what to sell (an item, or an HSN - its items are picked by what was bought)";
    // Each returned reference points into columns. It must be used up before the next column call,
    // since push_back may reallocate; the steps below finish each column before adding another.
    const auto column = [g](const char* key, const char* heading, int32_t kind, int32_t width, char align) -> GridColumn& {
        g->columns.push_back(grid_column(key, heading, kind, width, align));
        return g->columns.back();
    };
    GridColumn& what = column("what", "Item / HSN", CellKind::list, 260, 'l');
    what.options = [books](int) { return item_or_hsn_options(*books); };
    what.list_title = "Items and HSN";
    GridColumn& unit = column("unit", "Unit", CellKind::list, 70, 'l');
    unit.options = [books](int) { return unit_options(*books); };
    g->on_masters_read = [g](int64_t since) {
        // Both follow_column calls run every time, because the item result is stored first and ||
        // cannot skip that call. The lambda returns true when either column changed.
        const bool items = g->follow_column(since, "what", "item");
        return g->follow_column(since, "unit", "unit") || items;
    };
    unit.list_title = "Units";
    column("qty", "Quantity", CellKind::number, 100, 'r').quantity = true;
    column("value", "Value", CellKind::amount, 140, 'r');
    GridColumn& vt = column("vt", "Value is", CellKind::list, 110, 'l');
    vt.options = [](int) { return option_list({"Taxable", "With tax"}); };
    vt.list_title = "Value is";
    // The grid edits a copy; the shared list changes only in on_accept.
    g->rows = *list;
    g->on_change = [books](GridPopup& grid, int row, const std::string& key) { item_list_change(*books, grid, row, key); };
    g->footer = [g] { return item_list_summary(g->rows); };
    App* a = &app;
    g->keys.push_back(alt_key_action("Alt+I", "Import from Excel", 'I', [a, g] {
        pick_file(*a, excel_file_filter(), [a, g](const std::string& path) { import_item_list(*a, *g, path); });
    }));
    FormEditor* f = &form;
    g->on_accept = [list, f](GridPopup& grid) {
        // Clearing before refilling leaves the shared list equal to the grid's non-blank rows in
        // grid order, and listinfo then describes that list.
        list->clear();
        for (const ItemListRow& r : grid.rows)
            if (is_line(r)) list->push_back(r);
        f->values["listinfo"] = item_list_info(*list);
    };
    app.push(std::move(grid));
}
