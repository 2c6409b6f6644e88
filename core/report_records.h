#pragma once
// A report request (RQuery) and a report result (RTable, made of RParts and RLines), and the
// print request of the report screen. Plain values: copied, moved and destroyed member by
// member.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What the menus, the Go To picker and drill-downs ask a report builder for.
struct RQuery {
    std::string key;  // the report key of the catalogue: "ledger", "daybook", "tb", "gstr1" ...
    int64_t id = 0;   // the object of the report, 0 for none
    int32_t from = 0;  // 0: the report screen's current period
    int32_t to = 0;
    bool detailed = false;
    std::string arg;
    std::string text;  // the text after the tilde of a drill key, the section of "gstr1sec" ...
    bool c_open = false;   // "Show Opening Balances"
    bool c_trans = false;  // "Show Transactions (Debit / Credit)"
    bool c_net = false;    // "Show Net Transactions"
    bool c_close = true;   // "Show Closing Balances"
    int32_t names = 0;     // 0 name only, 1 alias only, 2 name (alias)
    bool running = false;
    bool narr = false;
    bool invdet = false;
    int32_t det = 0;  // 0 ledgers and inventory, 1 ledgers only, 2 inventory only
    bool det_hsn = false;
    // The key of the report whose line was drilled into this one ("" when opened otherwise):
    // a report that counts a figure on another basis than that report says where they part.
    std::string drilled_from;
};

// One line of a report table.
struct RLine {
    RLine() = default;
    RLine(std::vector<std::string> line_cells, int32_t line_level = 0, bool line_bold = false,
          std::string drill = "")
        : cells(std::move(line_cells)), level(line_level), bold(line_bold), key(std::move(drill)) {}

    std::vector<std::string> cells;  // one per column, already formatted
    int32_t level = 0;
    bool bold = false;
    bool italic = false;
    std::string key;      // drill key, "" for none
    std::string colours;  // one colour letter per cell: 'g' good, 'r' warning, else normal
    bool rule = false;
    // A cell that runs a name into its figures (an item line: the item, then its quantity,
    // rate and value): the cell and the byte where the figures start. On screen the name
    // gives way and the figures stay whole. figures_cell -1: none.
    int32_t figures_cell = -1;
    size_t figures_at = 0;
};

// One table of a report: heads, head lines, rows, total (when present), tail lines.
struct RPart {
    RPart() = default;
    RPart(std::vector<std::string> column_heads, std::vector<int32_t> column_weights, std::string column_align)
        : heads(std::move(column_heads)), weights(std::move(column_weights)), align(std::move(column_align)) {}

    // The total line: bold, level 0, no key; a second call replaces the first.
    void set_total(std::vector<std::string> cells) {
        total = RLine(std::move(cells), 0, true, "");
        has_total = true;
    }

    std::string title;
    std::vector<std::string> heads;
    std::vector<int32_t> weights;  // relative column widths, one per column
    std::string align;             // one letter per column: 'l', 'r' or 'c'
    std::vector<RLine> rows;
    RLine total;
    bool has_total = false;
    std::vector<RLine> head_lines;
    std::vector<RLine> tail_lines;
};

// A report result.
struct RTable {
    RTable() = default;
    RTable(const RTable&) = default;
    RTable& operator=(const RTable&) = default;
    RTable& operator=(RTable&&) = default;
    // The source is left with empty texts and lists, whatever the library does with moved-from
    // strings.
    RTable(RTable&& other) noexcept
        : title(std::move(other.title)),
          subtitle(std::move(other.subtitle)),
          key(std::move(other.key)),
          id(other.id),
          from(other.from),
          to(other.to),
          parts(std::move(other.parts)),
          notes(std::move(other.notes)),
          corrections_note(std::move(other.corrections_note)),
          corrections(other.corrections) {
        other.title.clear();
        other.subtitle.clear();
        other.key.clear();
        other.parts.clear();
        other.notes.clear();
        other.corrections_note.clear();
    }

    std::string title;
    std::string subtitle;
    std::string key;  // the request's key, id and period, copied in after the builder ran
    int64_t id = 0;
    int32_t from = 0;
    int32_t to = 0;
    std::vector<RPart> parts;
    std::vector<std::string> notes;
    std::string corrections_note;  // GSTR-1 and GSTR-3B only
    int32_t corrections = -1;      // -1 for every report that is no GST return
};

// The rows of a long list's first part, read a block at a time rather than held: what goes
// through every row of such a list (export, print) reads them in order, a block in hand.
struct ReportRows {
    int64_t count = 0;
    // Rows [first, first + n), fewer at the end of the list.
    std::function<std::vector<RLine>(int64_t first, int64_t n)> read;
};

// What the report screen hands to its print menu.
struct ReportPrint {
    RTable table;      // the report as shown
    RTable selection;  // the selected lines; the whole report when none is selected
    bool has_selection = false;
    std::vector<int64_t> voucher_ids;      // of the selected lines, or of the current line
    std::vector<int64_t> all_voucher_ids;  // of every "voucher:" line, in report order
    // A long list the screen reads a window at a time: `table` holds the rows on screen, and
    // the whole list is read, a block at a time, only when a print goes through it. Empty for
    // every other report.
    std::shared_ptr<const ReportRows> rows;
    bool whole_has_vouchers = false;  // the whole list has "voucher:" lines
    bool selected_first = false;           // Ctrl+P (true) or Alt+P (false)
    bool vouchers_first = false;
};
