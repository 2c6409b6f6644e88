/*
 * Runs one report on screen. ReportScreen keeps the request, rebuilds its table from the report's
 * settings and the books, and keeps cursors, selections and hidden lines across rebuilds. A plain
 * long list is held as a ListWindow: the first part holds only a slice of 64 rows, which cover
 * loads around the row asked for. Other reports are built whole by build_report. After a build,
 * lines with no amount and hidden lines are dropped, a serial column or a percent column may be
 * added, and cursors and selections are clamped to the new row counts. make_report_screen is the
 * entry that every report takes.
 */
#include "reports/report_screen.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "app/app.h"
#include "app/config_screen.h"
#include "company/company_menus.h"
#include "core/dates.h"
#include "core/master_renames.h"
#include "core/percent_text.h"
#include "core/text_fold.h"
#include "platform/free_memory.h"
#include "reports/money_parse.h"
#include "reports/report_catalogue.h"

namespace {

// Only the digits 1 to 9 count, so a line whose other cells read 0.00 or are empty has no amount.
// For example, {"Cash", "0.00"} gives false.
bool has_digit_after_first(const RLine& l) {
    for (size_t i = 1; i < l.cells.size(); ++i)
        for (char c : l.cells[i])
            if (c >= '1' && c <= '9') return true;
    return false;
}

// Identities of a part's rows: a keyed line by its key (and which of the lines with that key
// it is), a line without a key by the keyed line above it and its own texts.
std::vector<std::string> identities(const RPart& rp) {
    std::vector<std::string> out;
    out.reserve(rp.rows.size());
    // A row with a drill key is known by it, and counted by it where the rows hold it (they
    // outlive this); another by its text after the last keyed row's identity.
    std::unordered_map<std::string_view, int> seen_keys;
    seen_keys.reserve(rp.rows.size());
    std::unordered_map<std::string, int> seen_texts;
    // While no keyed row has been seen, anchor stays SIZE_MAX and unkeyed rows are anchored on an
    // empty text. The identities let rebuild find a hidden line again in a freshly built table.
    size_t anchor = SIZE_MAX;  // in out
    for (const RLine& l : rp.rows) {
        std::string id;
        if (!l.key.empty()) {
            // Two rows keyed ledger:3, with an unkeyed row between them, get the counts #0 and #1.
            // The unkeyed row's identity embeds the first one's, so the same text under another
            // ledger stays distinct.
            const std::string count = std::to_string(seen_keys[l.key]++);
            id.reserve(l.key.size() + count.size() + 3);
            id.append("k\x1f").append(l.key).append("#").append(count);
            anchor = out.size();
        } else {
            std::string base = "t\x1f" + (anchor == SIZE_MAX ? std::string() : out[anchor]) + "\x1f";
            for (const std::string& c : l.cells) base += c + "\t";
            id = base + "#" + std::to_string(seen_texts[base]++);
        }
        out.push_back(std::move(id));
    }
    return out;
}

// Chooses the rows that get a number. When any row has a key, only keyed top-level rows are
// numbered. Otherwise, with more than one row, every top-level row is numbered. A lone row is
// numbered only when it shows an amount. Every cell index on a row moves one place right.
void insert_serial(RPart& rp) {
    rp.heads.insert(rp.heads.begin(), "Sr");
    rp.weights.insert(rp.weights.begin(), 1);
    rp.align.insert(rp.align.begin(), 'c');
    bool any_key = false;
    for (const RLine& l : rp.rows) any_key = any_key || !l.key.empty();
    int count = 0;
    for (RLine& l : rp.rows) {
        bool numbered;
        if (any_key) {
            numbered = !l.key.empty() && l.level == 0;
        } else if (rp.rows.size() > 1) {
            numbered = l.level == 0;
        } else {
            numbered = l.cells.size() >= 2 && has_digit_after_first(l) && l.level == 0;
        }
        l.cells.insert(l.cells.begin(), numbered ? std::to_string(++count) : std::string());
        // A placeholder at the front keeps colours lined up with the shifted cells.
        if (!l.colours.empty()) l.colours.insert(l.colours.begin(), ' ');
        if (l.figures_cell >= 0) ++l.figures_cell;
    }
    auto blank_first = [](RLine& l) {
        l.cells.insert(l.cells.begin(), std::string());
        if (!l.colours.empty()) l.colours.insert(l.colours.begin(), ' ');
        if (l.figures_cell >= 0) ++l.figures_cell;
    };
    for (RLine& l : rp.head_lines) blank_first(l);
    for (RLine& l : rp.tail_lines) blank_first(l);
    // The total gets a blank first cell, so its columns still line up under the heads.
    if (rp.has_total) rp.total.cells.insert(rp.total.cells.begin(), std::string());
}

}  // namespace

// The serial column of rows read from a window, numbered as insert_serial numbers the whole
// list: each voucher's own line by its place among them, its detail lines blank.
void number_window_rows(std::vector<RLine>& rows, const std::vector<int64_t>& level0) {
    // level0[i] is the number of voucher lines before row i in the whole list. A row with 41
    // before it therefore shows 42, whichever slice it was read in. Rows past the end of level0
    // stay blank.
    for (size_t i = 0; i < rows.size(); ++i) {
        RLine& l = rows[i];
        const bool numbered = l.level == 0 && !l.key.empty() && i < level0.size();
        l.cells.insert(l.cells.begin(), numbered ? std::to_string(level0[i] + 1) : std::string());
        if (!l.colours.empty()) l.colours.insert(l.colours.begin(), ' ');
        if (l.figures_cell >= 0) ++l.figures_cell;
    }
}

namespace {

// The absolute amount of a line's last cell, in paise; false when there is none.
bool last_amount(const RLine& l, int64_t& amount) {
    // A lone cell is a name, never an amount.
    if (l.cells.size() < 2) return false;
    const std::string cell = trim(l.cells.back());
    if (cell.empty()) return false;
    const int64_t paise = parse_money(cell.data(), cell.size());
    // The sign is dropped, so a negative figure gives the percentage of its size.
    amount = paise < 0 ? -paise : paise;
    return true;
}

// Appends a % column to the heads, to every row and to the total; head and tail lines get no cell.
// A line with no amount or a zero amount gets an empty cell.
void add_percent(RPart& rp, int64_t base) {
    rp.heads.push_back("%");
    rp.weights.push_back(1);
    rp.align.push_back('r');
    auto cell = [base](const RLine& l) {
        int64_t amount = 0;
        if (!last_amount(l, amount) || amount == 0) return std::string();
        return percent_text(amount, base) + "%";
    };
    for (RLine& l : rp.rows) {
        std::string c = cell(l);
        l.cells.push_back(std::move(c));
        if (!l.colours.empty()) l.colours.push_back(' ');
    }
    if (rp.has_total) {
        std::string c = cell(rp.total);
        rp.total.cells.push_back(std::move(c));
    }
}

// For a profit and loss account with a Sales Accounts row, every part gets percentages of that
// row's amount. Otherwise each part with a positive total gets percentages of its own total, and a
// part without one gets no column. For example, totals 0, 500 and 300 leave the first part alone
// and base the others on 500 and 300.
void percent_columns(RTable& t) {
    int64_t sales = 0;
    if (t.key == "pl") {
        for (const RPart& rp : t.parts)
            for (const RLine& l : rp.rows)
                if (!l.cells.empty() && l.cells[0] == "Sales Accounts") {
                    // The value is reset at each Sales Accounts row, so the last such row wins.
                    // When that row's amount is blank, the base stays zero and the parts' totals
                    // are used instead.
                    sales = 0;
                    last_amount(l, sales);
                }
    }
    for (size_t i = 0; i < t.parts.size(); ++i) {
        if (sales > 0) {
            add_percent(t.parts[i], sales);
            continue;
        }
        size_t j = i;
        int64_t base = 0;
        for (; j < t.parts.size(); ++j) {
            const RPart& rp = t.parts[j];
            if (rp.has_total && rp.total.cells.size() >= 2 && last_amount(rp.total, base) && base > 0) break;
        }
        if (j == t.parts.size()) return;
        add_percent(t.parts[j], base);
        i = j;
    }
}

// Rows past which a table's memory is worth handing back to the system when it goes.
constexpr size_t kLargeTable = 20000;

// The dates are yyyymmdd integers. month_index counts months from year zero, so month 4 of year Y
// becomes Y*12+3. month_start inverts this and returns the first day of that month.
int month_index(int32_t date) { return (date / 10000) * 12 + (date / 100 % 100) - 1; }
int32_t month_start(int index) { return (index / 12) * 10000 + (index % 12 + 1) * 100 + 1; }

}  // namespace

// masters_seen keeps the books' masters_reads counter, so that rebuild can tell when masters were
// read again after a change made elsewhere.
ReportScreen::ReportScreen(App& a, const RQuery& q) : query(q), masters_seen(a.books.masters_reads) { app = &a; }

// Only a table that once held more than kLargeTable rows pays the cost of returning its memory.
ReportScreen::~ReportScreen() {
    // A year's list held whole leaves hundreds of megabytes free but held by the allocator.
    if (most_rows > kLargeTable) {
        table = RTable();
        row_ids.clear();
        level0_counts.clear();
        give_back_free_memory();
    }
}

std::string ReportScreen::title() {
    if (!built) rebuild();
    // The table is built on the first call, so a title can be asked for before anything is drawn.
    return table.title.empty() ? report_title(app->books, query) : table.title;
}

std::string ReportScreen::config_prefix() {
    std::string prefix = "report." + query.key;
    // A day book of one voucher type keeps its own settings: report.daybook.Sales rather than
    // report.daybook.
    if (query.key == "daybook" && !query.text.empty()) prefix += "." + query.text;
    return prefix;
}

// The defaults offered here are the same ones that rebuild and serial_on pass to config_yes:
// running is Yes only for a register, and lines with no amount are hidden by default in tb and
// group. A change to one must be made in the others too.
std::vector<ConfigOption> ReportScreen::config_options() {
    const std::string& k = query.key;
    auto any = [&k](std::initializer_list<const char*> keys) {
        for (const char* x : keys)
            if (k == x) return true;
        return false;
    };
    std::vector<ConfigOption> out;
    if (any({"tb", "group", "cashbank"})) {
        out.push_back({"c_open", "Show Opening Balances", "No", {}});
        out.push_back({"c_trans", "Show Transactions (Debit / Credit)", "No", {}});
        out.push_back({"c_net", "Show Net Transactions", "No", {}});
        out.push_back({"c_close", "Show Closing Balances", "Yes", {}});
        out.push_back({"names", "Appearance of names", "Name Only", {"Name Only", "Alias Only", "Name (Alias)"}});
    }
    if (k == "ledger") out.push_back({"running", "Show Running Balance", "No", {}});
    if ((k == "daybook" && !query.text.empty()) || k == "register")
        out.push_back({"running", "Show Running Balance", k == "register" ? "Yes" : "No", {}});
    if (k == "bs") out.push_back({"pct", "Show percentages (of the total)", "No", {}});
    if (k == "pl") out.push_back({"pct", "Show percentages (of sales)", "No", {}});
    if (k == "stock") out.push_back({"c_trans", "Show Opening, Inwards and Outwards", "No", {}});
    if (any({"ledger", "daybook"})) {
        out.push_back({"narr", "Show Narration", "No", {}});
        out.push_back({"invdet", "Show Inventory Details", "No", {}});
        out.push_back({"det",
                       "Detailed view (Alt+F1) shows",
                       "Ledgers and inventory",
                       {"Ledgers and inventory", "Ledgers only (taxable and tax)", "Inventory only"}});
        out.push_back({"det_hsn", "Items with HSN and GST rate", "No", {}});
    }
    if (!any({"bs", "pl"})) out.push_back({"sr", "Show Sr. No. column", "Yes", {}});
    out.push_back({"zero", "Show lines with no amount", any({"tb", "group"}) ? "No" : "Yes", {}});
    if (any({"bs", "pl"})) out.push_back({"vertical", "Vertical format", "No", {}});
    return out;
}

// Only a table with exactly two parts is shown side by side. bs and pl are side by side unless
// Vertical format is on, while cashflow, ratio and payslip always are.
bool ReportScreen::side_by_side() {
    if (table.parts.size() != 2) return false;
    const std::string& k = table.key.empty() ? query.key : table.key;
    if (k == "bs" || k == "pl") return !config_yes(*app, config_prefix(), "vertical", false);
    return k == "cashflow" || k == "ratio" || k == "payslip";
}

bool ReportScreen::stacked() { return table.parts.size() >= 2 && !side_by_side(); }

bool ReportScreen::serial_on() {
    const std::string& k = query.key;
    return config_yes(*app, config_prefix(), "sr", true) && !table.parts.empty() && k != "bs" && k != "pl" &&
           k != "dashboard" && !side_by_side();
}

void ReportScreen::rebuild() {
    try {
        App& a = *app;
        // A register of one voucher type keeps the type by its name: renamed in another window,
        // the register stays that type's rather than turning empty.
        if (masters_seen != a.books.masters_reads && (query.key == "daybook" || query.key == "register"))
            follow_name(a.books.master_renames, MasterKind::vtype, masters_seen, query.text);
        masters_seen = a.books.masters_reads;
        // This throws for a deleted master, and the catch below turns it into an error screen.
        require_report_master(a.books, query);
        const std::string prefix = config_prefix();
        query.c_open = config_yes(a, prefix, "c_open", false);
        query.c_trans = config_yes(a, prefix, "c_trans", false);
        query.c_net = config_yes(a, prefix, "c_net", false);
        query.c_close = config_yes(a, prefix, "c_close", true);
        const std::string names = config_text(a, prefix, "names", "Name Only");
        query.names = names == "Alias Only" ? 1 : names == "Name (Alias)" ? 2 : 0;
        query.running = config_yes(a, prefix, "running", query.key == "register");
        query.narr = config_yes(a, prefix, "narr", false);
        query.invdet = config_yes(a, prefix, "invdet", false);
        const std::string det = config_text(a, prefix, "det", "Ledgers and inventory");
        // Only the first 12 characters are compared, so the full choice Ledgers only (taxable and
        // tax) matches.
        query.det = det.compare(0, 12, "Ledgers only") == 0 ? 1 : det == "Inventory only" ? 2 : 0;
        query.det_hsn = config_yes(a, prefix, "det_hsn", false);

        // A plain long list opens on the rows it shows; selecting or hiding lines, or leaving
        // out lines with no amount, works on the whole table.
        const bool zero_shown = config_yes(a, prefix, "zero", query.key != "tb" && query.key != "group");
        std::unique_ptr<ListWindow> fresh_window;
        // A window is tried only when nothing forces the whole table. list_window returns null for
        // reports that are built whole, and then the else branch builds them.
        if (!keep_whole && selected.empty() && hidden.empty() && zero_shown)
            fresh_window = list_window(a.books, query);
        if (fresh_window) {
            RTable frame = fresh_window->frame();
            // The key, id and period are stamped here, as build_report stamps them on a whole
            // table.
            frame.key = query.key;
            frame.id = query.id;
            frame.from = query.from;
            frame.to = query.to;
            table = std::move(frame);
        } else {
            RTable fresh = build_report(a.books, query);
            table = std::move(fresh);
        }
        window = std::move(fresh_window);
        window_first = 0;
        window_level0.clear();
        error.clear();

        // Only keyed lines are removed, so totals and headings without a key stay even when they
        // show nothing.
        if (!config_yes(a, prefix, "zero", query.key != "tb" && query.key != "group")) {
            for (RPart& rp : table.parts)
                std::erase_if(rp.rows, [](const RLine& l) {
                    return !l.key.empty() && l.cells.size() >= 2 && !has_digit_after_first(l);
                });
        }

        // Identities are taken before the serial column is added, so a hidden line's identity does
        // not depend on its number.
        row_ids.assign(table.parts.size(), {});
        for (size_t p = 0; p < table.parts.size(); ++p) row_ids[p] = identities(table.parts[p]);
        for (const HiddenLine& h : hidden) {
            if (h.part >= table.parts.size()) continue;
            std::vector<std::string>& ids = row_ids[h.part];
            auto it = std::find(ids.begin(), ids.end(), h.identity);
            if (it == ids.end()) continue;  // kept: it may come back with another period
            auto& rows = table.parts[h.part].rows;
            // Erasing from both rows and ids keeps them parallel for the next hidden line.
            rows.erase(rows.begin() + (it - ids.begin()));
            ids.erase(it);
        }

        if (serial_on()) {
            // A part whose first head is already Sr is skipped, so the column is never added
            // twice.
            for (RPart& rp : table.parts)
                if (!rp.heads.empty() && rp.heads[0] != "Sr") insert_serial(rp);
        }
        if ((query.key == "bs" || query.key == "pl") && config_yes(a, prefix, "pct", false)) percent_columns(table);
    } catch (const std::exception& e) {
        error = e.what();
        window.reset();
        table = RTable();
        // The title names the master of the report as this window last read it: deleted in
        // another window, it is still the report of that master.
        table.title = report_title(app->books, query);
        row_ids.clear();
    }
    // There is at least one slot even with no parts, so cursors[0] can be read below.
    const size_t n = std::max<size_t>(table.parts.size(), 1);
    cursors.resize(n, 0);
    tops.resize(n, 0);
    for (size_t p = 0; p < table.parts.size(); ++p) {
        const int rows = row_count(p);
        // Each cursor is clamped to its part's new row count; an empty part puts it at 0.
        if (cursors[p] > rows - 1) cursors[p] = std::max(rows - 1, 0);
    }
    if (part >= static_cast<int>(table.parts.size())) part = 0;
    // Selections that point past the new rows are dropped.
    std::erase_if(selected, [this](const std::pair<int, int>& s) {
        return s.first >= static_cast<int>(table.parts.size()) ||
               s.second >= row_count(static_cast<size_t>(s.first));
    });
    row_ids.resize(table.parts.size());
    size_t rows = 0;
    for (const RPart& rp : table.parts) rows += rp.rows.size();
    // A large table replaced (a whole list read back to a window) leaves its memory free.
    if (most_rows > kLargeTable && rows < most_rows / 2) {
        give_back_free_memory();
        most_rows = rows;
    }
    most_rows = std::max(most_rows, rows);
    ++table_generation;
    built = true;
    // Loads 64 rows starting 32 above the cursor, so the cursor's row and its neighbours are at
    // hand.
    if (window) cover(std::max(cursors[0] - 32, 0), 64);
}

int ReportScreen::row_count(size_t p) const {
    if (p >= table.parts.size()) return 0;
    // In a window, the part's length is the whole list's count, clamped to int, not the slice it
    // holds.
    if (window && p == 0) return static_cast<int>(std::min<int64_t>(window->count(), INT32_MAX));
    return static_cast<int>(table.parts[p].rows.size());
}

const RLine* ReportScreen::row_at(int p, int r) {
    if (p < 0 || r < 0 || r >= row_count(static_cast<size_t>(p))) return nullptr;
    const std::vector<RLine>* rows = &table.parts[static_cast<size_t>(p)].rows;
    if (!window || p != 0) return &(*rows)[static_cast<size_t>(r)];
    // A row outside the loaded slice replaces the slice. Any pointer returned earlier is then no
    // longer valid, so callers must not hold one across another row_at.
    if (r < window_first || r >= window_first + static_cast<int64_t>(rows->size())) cover(std::max(r - 32, 0), 64);
    const int64_t at = r - window_first;
    if (at < 0 || at >= static_cast<int64_t>(rows->size())) return nullptr;
    return &(*rows)[static_cast<size_t>(at)];
}

void ReportScreen::cover(int64_t first, int n) {
    if (!window || table.parts.empty()) return;
    RPart& rp = table.parts[0];
    const int64_t last = std::min<int64_t>(first + n, window->count());
    // No read is made when the slice already holds the rows from first up to last.
    if (first >= window_first && last <= window_first + static_cast<int64_t>(rp.rows.size())) return;
    rp.rows = window->rows(first, last - first, &window_level0);
    window_first = first;
    // Each fresh slice is numbered again whenever the part has a serial column.
    if (!rp.heads.empty() && rp.heads[0] == "Sr") number_window_rows(rp.rows, window_level0);
}

// Returns the number of voucher lines before row r. Without a window this is r itself, and past
// the end it is the list's total. A row outside the slice falls back to r.
int64_t ReportScreen::level0_before_row(int r) {
    if (!window) return r;
    if (r >= row_count(0)) return window->level0_count();
    const int64_t at = r - window_first;
    if (at < 0 || at >= static_cast<int64_t>(window_level0.size())) return r;
    return window_level0[static_cast<size_t>(at)];
}

void ReportScreen::whole_list() {
    if (!window) return;
    // The flag holds only for this rebuild, so a later rebuild may open a window again.
    keep_whole = true;
    rebuild();
    keep_whole = false;
}

// Builds the full table for print or export, with the serial column that the screen would add.
RTable whole_report(App& app, const RQuery& q, bool serial) {
    RTable t = build_report(app.books, q);
    if (serial)
        for (RPart& rp : t.parts)
            if (!rp.heads.empty() && rp.heads[0] != "Sr") insert_serial(rp);
    return t;
}

// Each call to the read function takes rows straight from a fresh window, numbered as on screen.
// The Reader is shared by every copy of the function, so its destructor frees the window, the
// books' cache and the free memory once the last copy is gone.
std::shared_ptr<const ReportRows> ReportScreen::list_rows() {
    if (!window) return nullptr;
    auto rows = std::make_shared<ReportRows>();
    rows->count = window->count();
    // The window is made at the first read: a print that never goes through the rows costs
    // nothing. When the print or export is over, what its read left behind goes back to the
    // system: the books' cache full of the period's pages, and the allocator's free memory.
    struct Reader {
        Books& books;
        std::unique_ptr<ListWindow> window;
        ~Reader() {
            if (!window) return;
            window.reset();
            books.db.give_back_cache();
            give_back_free_memory();
        }
    };
    auto reader = std::shared_ptr<Reader>(new Reader{app->books, nullptr});
    // The request is copied now, so later changes on screen do not alter what is read.
    rows->read = [a = app, q = query, serial = serial_on(), reader](int64_t first, int64_t n) {
        if (!reader->window) reader->window = list_window(a->books, q);
        if (!reader->window) return std::vector<RLine>();
        std::vector<int64_t> level0;
        std::vector<RLine> out = reader->window->take_rows(first, n, &level0);
        if (serial) number_window_rows(out, level0);
        return out;
    };
    return rows;
}

RTable ReportScreen::whole_table() {
    // A table built whole is already complete and is returned as it is.
    if (!window) return table;
    return whole_report(*app, query, serial_on());
}

// One pair for each row of every part, in display order; stacked parts are walked through this
// list.
std::vector<std::pair<int, int>> ReportScreen::flat_lines() const {
    std::vector<std::pair<int, int>> out;
    for (size_t p = 0; p < table.parts.size(); ++p)
        for (int r = 0; r < row_count(p); ++r) out.emplace_back(static_cast<int>(p), r);
    return out;
}

int ReportScreen::position() {
    if (table.parts.empty()) return 0;
    // Stacked parts share one flat cursor, while other layouts keep one cursor for each part.
    if (stacked()) return flat_cursor;
    return cursors[static_cast<size_t>(part)];
}

void ReportScreen::move(int delta) {
    if (table.parts.empty()) return;
    if (stacked()) {
        const int count = static_cast<int>(flat_lines().size());
        // The cursor stays between 0 and the last line; with no lines it is 0.
        flat_cursor = std::max(std::min(flat_cursor + delta, count - 1), 0);
        return;
    }
    const int rows = row_count(static_cast<size_t>(part));
    int& c = cursors[static_cast<size_t>(part)];
    c = std::max(std::min(c + delta, rows - 1), 0);
}

std::pair<int, int> ReportScreen::current_pair() {
    if (table.parts.empty()) return {-1, -1};
    if (stacked()) {
        const auto flat = flat_lines();
        if (flat_cursor >= 0 && flat_cursor < static_cast<int>(flat.size())) return flat[static_cast<size_t>(flat_cursor)];
        return {-1, -1};
    }
    const int c = cursors[static_cast<size_t>(part)];
    if (c >= 0 && c < row_count(static_cast<size_t>(part))) return {part, c};
    return {-1, -1};
}

const RLine* ReportScreen::current_line() {
    const auto [p, r] = current_pair();
    if (p < 0) return nullptr;
    return row_at(p, r);
}

std::vector<std::pair<int, int>> ReportScreen::marked_lines() {
    // Selected lines come first; otherwise only the current line is marked, and none when the
    // cursor is off the rows.
    if (!selected.empty()) return {selected.begin(), selected.end()};
    const auto current = current_pair();
    if (current.first < 0) return {};
    return {current};
}

// Copies the table and keeps only the selected rows of each part; heads, totals, head lines and
// tail lines stay as they are. With three lines selected, the subtitle gains "(3 selected lines)".
RTable ReportScreen::selection() {
    if (selected.empty()) return whole_table();
    RTable out = table;
    for (size_t p = 0; p < out.parts.size(); ++p) {
        std::vector<RLine> kept;
        for (size_t r = 0; r < table.parts[p].rows.size(); ++r)
            if (selected.count({static_cast<int>(p), static_cast<int>(r)})) kept.push_back(table.parts[p].rows[r]);
        out.parts[p].rows = std::move(kept);
    }
    out.subtitle += "   (" + std::to_string(selected.size()) + " selected lines)";
    return out;
}

std::vector<int64_t> ReportScreen::voucher_ids() {
    std::vector<int64_t> out;
    std::set<int64_t> seen;
    for (const auto& [p, r] : marked_lines()) {
        const RLine* line = row_at(p, r);
        if (!line) continue;
        const std::string& k = line->key;
        if (!k.starts_with("voucher:")) continue;
        // The id is read after the eight characters of "voucher:". Keys of other kinds are skipped
        // above.
        const int64_t id = std::strtoll(k.c_str() + 8, nullptr, 10);
        // A voucher with two lines in a report is counted and deleted once.
        if (seen.insert(id).second) out.push_back(id);
    }
    return out;
}

// When the period starts on a first day, it moves by whole months. For example, a three-month
// period with n=1 moves on by three months and ends on the last day of its third month. Otherwise
// it moves by its length in days, so a 10-day period with n=-1 moves back 10 days.
std::pair<int32_t, int32_t> shifted_period(int32_t from, int32_t to, int n) {
    if (from % 100 == 1) {
        const int m = month_index(to) - month_index(from);
        const int new_from = month_index(from) + (m + 1) * n;
        return {month_start(new_from), month_end(month_start(new_from + m))};
    }
    const int32_t len = date_to_days(to) - date_to_days(from) + 1;
    return {add_days(from, n * len), add_days(to, n * len)};
}

// Reads voucher:ledger:item:code. Fields that cannot be read stay 0, and the code stays empty. The
// code keeps at most 63 characters and stops at a space.
void scan_gstfix_key(const std::string& text, int64_t& voucher, int64_t& ledger, int64_t& item, std::string& code) {
    voucher = ledger = item = 0;
    code.clear();
    long long v = 0, l = 0, i = 0;
    char word[64] = {0};
    const int read = std::sscanf(text.c_str(), "%lld:%lld:%lld:%63s", &v, &l, &i, word);
    if (read >= 1) voucher = v;
    if (read >= 2) ledger = l;
    if (read >= 3) item = i;
    if (read >= 4) code = word;
}

std::unique_ptr<Screen> make_report_screen(App& app, RQuery& q) {
    // Every road into a report (menus, Go To, drill-down) passes here.
    app.require("view_reports");
    if (!report_available(q.key)) {
        not_available(app);
        return nullptr;
    }
    // A zero period falls back to the app's period; the detailed view always starts off.
    if (q.from == 0) q.from = app.period_from;
    if (q.to == 0) q.to = app.period_to;
    q.detailed = false;
    return std::make_unique<ReportScreen>(app, q);
}

// Opens the day book of one voucher type, on the month of its latest voucher within the app's
// period.
void open_vtype_register(App& app, const std::string& name) {
    const VoucherType* t = app.books.vtype_by_name(name);
    const bool one_type = t && t->name != t->base;
    int32_t latest = 0;
    {
        Stmt s(app.books.db,
               "SELECT MAX(v.date) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE (t.id=? OR (?=0 AND t.base=?)) "
               "AND v.date BETWEEN ? AND ?");
        // A type whose name differs from its base is matched by its id alone. Otherwise the id is
        // -1 and the flag 0, so every type whose base is the name matches. An unknown name is
        // matched as a base itself.
        s.bind(one_type ? t->id : int64_t{-1}).bind(one_type ? 1 : 0).bind(t ? t->base : name);
        s.bind(app.period_from).bind(app.period_to);
        if (s.step()) latest = static_cast<int32_t>(sqlite3_column_int64(s.stmt, 0));
    }
    // With no voucher in the period, the month is today's, clamped into the period.
    const int32_t month = latest != 0 ? latest : std::max(std::min(app.books.today, app.period_to), app.period_from);
    RQuery q;
    q.key = "daybook";
    q.text = name;
    // The month runs from its first day to its last, both clamped into the app's period.
    q.from = std::max(month / 100 * 100 + 1, app.period_from);
    q.to = std::min(month_end(month), app.period_to);
    auto screen = make_report_screen(app, q);
    if (!screen) return;
    app.push(std::move(screen));
    app.message(name + " Register: " + date_text(q.from) + " to " + date_text(q.to) +
                "   (F4: month-wise, F6: other voucher type, PgUp / PgDn: month)");
}
