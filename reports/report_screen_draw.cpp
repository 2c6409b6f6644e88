/*
 * Paints the report screen and lists its keys. A frame draws the heading (a ledger's name, GSTIN
 * and group, or the centred title), a subtitle with the period, flags and selection count, the GST
 * corrections banner, then the table's parts alone, side by side or stacked, with notes at the
 * bottom. Column measures and top-level row counts are kept per part and reused until
 * `table_generation` moves or the part's rows change place or number. A windowed list's part 0
 * draws from the rows `cover` loaded, numbering them as in the whole list. The buttons shown
 * depend on the query's key, the selection and whether any row names a voucher.
 */
#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/app.h"
#include "app/painter.h"
#include "app/table_columns.h"
#include "app/theme.h"
#include "core/dates.h"
#include "core/figure_text.h"
#include "core/number_text.h"
#include "reports/report_screen.h"

namespace {

// Height of a row in the normal type; column labels and the above/more lines also take this
// height.
constexpr int kRow = 22;
// A row whose label wraps over two lines of the small type.
constexpr int kTwoLineRow = 32;

// `two_lines` is the index of a column whose labels may wrap, or negative when none does.
int row_height(const TableColumns& cols) { return cols.two_lines >= 0 ? kTwoLineRow : kRow; }

// Parts that give fewer alignments than columns left-align the rest.
char align_of(const RPart& rp, size_t i) { return i < rp.align.size() ? rp.align[i] : 'l'; }

// The fonts of a line: bold for bold, ruled and marked lines, else italic or regular; in the
// small type when the table is set in it.
int line_font(const RLine& line, bool marked, bool small) {
    // Bold, ruled and marked lines take the bold font before italic is considered.
    if (line.bold || line.rule || marked) return small ? 3 : 1;
    if (line.italic) return small ? 8 : 5;
    return small ? 2 : 0;
}

// A cell in its column: a figure whole; an item's figures whole after its name; other text
// fitted to the room, in the small type where the line's own would shorten it.
void draw_cell(Painter& p, const TableColumns& cols, size_t i, int y, const RLine& line, const std::string& cell,
               Rgba ink, int font, int small_font, char align) {
    // Four pixels of inset at the left; the cell keeps its column width less the padding.
    const int x = cols.x[i] + 4, w = cols.w[i] - kCellPadding, h = row_height(cols);
    // Narrowed at most to 70 % the text still needs more than the room.
    auto shortened = [&](int f) { return w * 10 < p.text_width(cell, f) * 7; };
    // A figure is never cut; the named-figures cell and the wrapping label column come next, any
    // other text last.
    if (figure_text(cell)) {
        p.figure(x, y, w, h, cell, ink, font, align);
    } else if (static_cast<int32_t>(i) == line.figures_cell) {
        draw_named_figures(p, x, y, w, h, cell, line.figures_at, ink, font);
    } else if (static_cast<int>(i) == cols.two_lines && shortened(font)) {
        const auto [first, second] = two_line_label(p, cell, w, font);
        p.text(x, y + 1, w, 15, first, ink, font, align);
        p.text(x, y + 16, w, 15, second, ink, font, align);
    } else {
        // The small type is used only when it differs from the line's font and the line's own
        // would shorten the text.
        p.text(x, y, w, h, cell, ink, font != small_font && shortened(font) ? small_font : font, align);
    }
}

void draw_row(Painter& p, const RPart& rp, const TableColumns& cols, const RLine& line, int x, int w, int y,
              bool current, bool marked) {
    const int h = row_height(cols);
    // The cursor row gets its highlight, the selection band over it when also marked, and a thin
    // bar at its left edge.
    if (current) {
        p.fill(x + 2, y, w - 4, h, Theme::marked);
        if (marked) p.fill(x + 2, y, w - 4, h, Theme::band);
        p.fill(x + 2, y + 2, 3, h - 4, Theme::input_line);
    } else if (marked) {
        p.fill(x + 2, y, w - 4, h, Theme::band);
    }
    // A rule line paints the panel over any highlight and draws its line across the top.
    if (line.rule) {
        p.fill(x + 2, y, w - 4, h, Theme::panel);
        p.hline(x + 2, x + w - 2, y, Theme::accent_bright);
    }
    const int font = line_font(line, marked, cols.small);
    const int small_font = line_font(line, marked, true);
    // Cells past the fitted columns are not drawn.
    for (size_t i = 0; i < line.cells.size() && i < cols.x.size(); ++i) {
        // Top-level lines take the main ink, nested ones the secondary; a cell's colour code 'g'
        // or 'r' overrides it.
        Rgba ink = line.level == 0 ? Theme::text : Theme::text_secondary;
        if (i < line.colours.size() && line.colours[i] == 'g') ink = Theme::success;
        if (i < line.colours.size() && line.colours[i] == 'r') ink = Theme::error;
        draw_cell(p, cols, i, y, line, line.cells[i], ink, font, small_font, align_of(rp, i));
    }
}

// The labels of the rows, when the table's first column (past the serial numbers) holds text:
// its texts, save notes in italics, told apart however the column shortens them. Rows that
// begin with a figure (a date, a GSTIN, a number) are told apart by it.
void measure_labels(Painter& p, std::vector<ColumnContent>& content, const RPart& rp) {
    // A first head of "Sr" marks the serial column, so labels are read from the column after it.
    const size_t column = !rp.heads.empty() && rp.heads[0] == "Sr" ? 1 : 0;
    // Nothing is measured when the column does not exist or holds no text.
    if (column >= content.size() || content[column].text == 0) return;
    std::vector<LabelCell> labels;
    // Head, total and tail lines are set in bold.
    auto take = [&](const RLine& l, bool bold) {
        // Italic notes, lines too short to reach the column and the column used for named figures
        // add no label.
        if (l.italic || column >= l.cells.size() || l.figures_cell == static_cast<int32_t>(column)) return;
        const std::string& cell = l.cells[column];
        // Blank cells and cells that read as figures are skipped, as figures already tell rows
        // apart.
        if (cell.find_first_not_of(' ') == std::string::npos || figure_text(cell)) return;
        labels.push_back({cell, line_font(l, bold, false), line_font(l, bold, true)});
    };
    for (const RLine& l : rp.head_lines) take(l, true);
    for (const RLine& l : rp.rows) take(l, false);
    if (rp.has_total) take(rp.total, true);
    for (const RLine& l : rp.tail_lines) take(l, true);
    measure_distinct(p, content[column], std::move(labels));
}

Button button(const char* key_text, std::string label, int32_t code, bool ctrl = false, bool alt = false) {
    Button b;
    b.key_text = key_text;
    b.label = std::move(label);
    b.code = code;
    b.ctrl = ctrl;
    b.alt = alt;
    return b;
}

}  // namespace

// The entry is fresh only when it was stamped for this generation and the rows sit at the same
// address and count; hiding a line changes the count, so the figures are worked out again.
ReportScreen::PartFigures& ReportScreen::part_figures(std::vector<PartFigures>& kept, size_t index, const RPart& rp,
                                                      bool& fresh) {
    if (kept.size() <= index) kept.resize(index + 1);
    PartFigures& c = kept[index];
    fresh = c.generation == table_generation && c.rows == rp.rows.data() && c.size == rp.rows.size();
    if (!fresh) {
        c.generation = table_generation;
        c.rows = rp.rows.data();
        c.size = rp.rows.size();
        c.values.clear();
    }
    return c;
}

const std::vector<int>& ReportScreen::level0_before(size_t index, const RPart& rp) {
    bool fresh = false;
    PartFigures& c = part_figures(level0_counts, index, rp, fresh);
    if (fresh) return c.values;
    // Prefix counts with a leading 0: levels 0, 1, 1, 0 give 0, 1, 1, 1, 2, one more entry than
    // rows.
    c.values.assign(1, 0);
    c.values.reserve(rp.rows.size() + 1);
    for (const RLine& l : rp.rows) c.values.push_back(c.values.back() + (l.level == 0));
    return c.values;
}

const std::vector<ColumnContent>& ReportScreen::column_content(Painter& p, size_t index, const RPart& rp) {
    if (column_content_kept.size() <= index) column_content_kept.resize(index + 1);
    PartColumns& kept = column_content_kept[index];
    // A table whose column count changed is also a new table, even within one generation.
    const bool same_table = kept.generation == table_generation && kept.content.size() == rp.weights.size();
    if (same_table && kept.rows == rp.rows.data() && kept.size == rp.rows.size()) return kept.content;
    // A windowed list measures the rows it holds each time they change, keeping the widest of
    // every window of the table: its columns only ever widen as the user moves through it.
    const bool windowed = window && index == 0;
    // Only a windowed list's part 0 under the same table keeps its earlier measures and adds the
    // new rows to them; every other case starts afresh from weights, heads, head lines, total and
    // tail lines.
    if (!same_table || !windowed) {
        kept.content.assign(rp.weights.size(), ColumnContent{});
        for (size_t i = 0; i < rp.weights.size(); ++i) {
            kept.content[i].weight = rp.weights[i];
            if (i < rp.heads.size()) {
                kept.content[i].head = p.text_width(rp.heads[i], 3);
                kept.content[i].head_two_lines = two_line_width(p, rp.heads[i], 3);
            }
        }
        for (const RLine& l : rp.head_lines) measure_cells(p, kept.content, l.cells, 1, 3);
        if (rp.has_total) measure_cells(p, kept.content, rp.total.cells, 1, 3);
        for (const RLine& l : rp.tail_lines) measure_cells(p, kept.content, l.cells, 1, 3);
    }
    kept.generation = table_generation;
    kept.rows = rp.rows.data();
    kept.size = rp.rows.size();
    // A long list held whole is measured where its widest texts can be: a frame measuring every
    // row would cost what building it did.
    constexpr size_t kMeasuredRows = 600;
    LongestCells longest(rp.weights.size());
    // Past 600 rows, LongestCells first sees every row and is then handed to each row's measuring.
    const bool long_list = rp.rows.size() > kMeasuredRows;
    if (long_list)
        for (const RLine& l : rp.rows) longest.take(l.cells);
    for (const RLine& l : rp.rows) {
        measure_cells(p, kept.content, l.cells, line_font(l, false, false), line_font(l, false, true),
                      long_list ? &longest : nullptr);
        // The named-figures cell is measured only when its index falls within both the line's
        // cells and the columns.
        if (l.figures_cell >= 0 && static_cast<size_t>(l.figures_cell) < std::min(l.cells.size(), kept.content.size()))
            measure_named_figures(p, kept.content[static_cast<size_t>(l.figures_cell)],
                                  l.cells[static_cast<size_t>(l.figures_cell)], l.figures_at,
                                  line_font(l, false, false), line_font(l, false, true));
    }
    // Labels are measured last, over head, body, total and tail lines of the part.
    measure_labels(p, kept.content, rp);
    return kept.content;
}

int ReportScreen::visible_rows(Painter& p, size_t index, const RPart& rp, int x, int w, int h) {
    // A windowed list's part 0 counts the whole list's rows, not just those loaded.
    const int rows = window && !table.parts.empty() && &rp == &table.parts[0] ? row_count(0)
                                                                              : static_cast<int>(rp.rows.size());
    const int heads = static_cast<int>(rp.head_lines.size());
    const int rh = row_height(fit_table_columns(column_content(p, index, rp), x, w));
    // The height less tail lines, the total with its 8-pixel gap, head lines, the head band and
    // its rule, and the list's bottom margin, in rows plus one. For example h = 400 and rh = 22
    // with no extra lines: 340 / 22 + 1 = 16.
    int v = (h - rh * static_cast<int>(rp.tail_lines.size()) - (rp.has_total ? rh + 8 : 0) - rh * heads - 30 -
             (heads ? 2 : 0) - 30) /
                rh +
            1;
    v = std::max(v, 1);
    // When not every row fits, two rows go to the above and more lines: 16 becomes 14 for a
    // 100-row part.
    if (v < rows) v = std::max(v - 2, 1);
    return v;
}

void ReportScreen::draw(Painter& p, Rect area) {
    // A first frame before any activation builds the table itself.
    if (!built) rebuild();
    const int w = area.right - area.left;
    const int top = area.top;
    p.fill(0, top, w, area.bottom - area.top, Theme::surface);

    std::string base = table.subtitle;
    const Ledger* ledger = nullptr;
    // The ledger heading is used only for ledger and monthly ledger reports naming a ledger that
    // is found.
    if ((query.key == "ledger" || query.key == "lmonth") && query.id != 0) ledger = app->books.ledger_by_id(query.id);
    if (ledger) {
        const std::string gstin = app->books.ledger_gstin(*ledger, query.to);
        const Group* g = app->books.group_by_id(ledger->grp);
        const std::string detail = (gstin.empty() ? std::string() : "GSTIN " + gstin + "    ") + (g ? g->name : "");
        // Name, detail line and the table's title stand in one row: the title keeps its place at
        // the right, the detail line stands whole before it, and the name gives way to both (down
        // to a quarter of the width, where the detail line shortens instead).
        const int title_x = w - 16 - p.text_width(table.title, 1);
        // For example w = 1000, title 200 wide so title_x = 784, detail 300 and name 400: 784 - 24
        // - 300 - 30 = 430, clamped into [250, 400], so the name gets 400.
        const int name_w = std::clamp(title_x - 24 - p.text_width(detail, 1) - 30,
                                      std::min(p.text_width(ledger->name, 6), w / 4),
                                      std::min(p.text_width(ledger->name, 6), w / 2));
        p.text(16, top + 2, name_w, 28, ledger->name, Theme::accent_text, 6, 'l');
        const int detail_x = name_w + 30;
        p.text(detail_x, top + 4, std::min(w / 2, title_x - 24 - detail_x), 26, detail, Theme::text_secondary, 1, 'l');
        p.text(0, top + 4, w - 16, 22, table.title, Theme::text_secondary, 1, 'r');
        // With a ledger heading, the subtitle shows the period in place of the table's subtitle.
        base = date_text(query.from) + " to " + date_text(query.to);
    } else {
        p.text(0, top + 4, w, 22, table.title, Theme::accent_text, 4, 'c');
    }
    std::string sub = base;
    if (query.detailed) sub += "   [Detailed]";
    if (!query.arg.empty()) sub += "   [Filter: " + query.arg + "]";
    if (!selected.empty()) sub += "   [" + std::to_string(selected.size()) + " selected]";
    p.text(0, top + 26, w, 18, sub, Theme::text_secondary, 2, 'c');
    if (!error.empty()) p.text(20, top + 50, w - 40, 22, error, Theme::error, 1, 'l');

    int body_y = top + 48;
    // The rows for the notes are taken off the bottom of the body.
    int body_h = (area.bottom - area.top) - 48 - kRow * static_cast<int>(table.notes.size());

    // A negative count means the report has no corrections banner; a note adds a second line only
    // when some correction is needed.
    if (table.corrections >= 0) {
        const int n = table.corrections;
        const int h = (n > 0 && !table.corrections_note.empty()) ? 50 : 32;
        p.fill(16, body_y, w - 32, h, banner_focus ? Theme::accent : n == 0 ? Theme::band : Theme::error_background);
        p.frame(16, body_y, w - 32, h, n == 0 ? Theme::line : Theme::error);
        p.fill(16, body_y, 5, h, n == 0 ? Theme::success : Theme::error);
        std::string text = n == 0 ? "No correction needed  -  the return is ready"
                                  : int_text(n) + " correction(s) needed before filing  -  " +
                                        (banner_focus ? "Enter: see and correct them"
                                                      : "Up arrow (or F9): see and correct them");
        p.text(32, body_y, w - 64, 30, text, banner_focus ? Theme::text_on_accent : n == 0 ? Theme::success : Theme::error,
               1, 'l');
        if (h == 50)
            p.text(32, top + 74, w - 64, 20, table.corrections_note, banner_focus ? Theme::text_on_accent : Theme::text, 2,
                   'l');
        body_y += h + 8;
        body_h -= h + 8;
    }

    // One part takes the width; two parts stand side by side when side_by_side() says so;
    // otherwise every part gets an equal share of the height.
    const size_t parts = table.parts.size();
    if (parts == 1) {
        const RPart& rp = table.parts[0];
        const int visible = visible_rows(p, 0, rp, 0, w, body_h);
        // The kept top moves just enough to keep the cursor in view: 14 visible rows with the
        // cursor at 20 move a top of 0 to 7.
        if (cursors[0] < tops[0]) tops[0] = cursors[0];
        if (tops[0] + visible <= cursors[0]) tops[0] = cursors[0] - visible + 1;
        // The window loads the rows about to be drawn before draw_table reads them.
        if (window) cover(tops[0], visible);
        draw_table(p, 0, rp, 0, body_y, w, body_h, cursors[0], tops[0], true);
    } else if (parts == 2 && side_by_side()) {
        const int half = w / 2;
        for (int i = 0; i < 2; ++i) {
            const RPart& rp = table.parts[static_cast<size_t>(i)];
            const int visible =
                visible_rows(p, static_cast<size_t>(i), rp, i == 0 ? 0 : half, i == 0 ? half - 1 : half, body_h);
            int& t = tops[static_cast<size_t>(i)];
            const int c = cursors[static_cast<size_t>(i)];
            if (c < t) t = c;
            if (t + visible <= c) t = c - visible + 1;
            draw_table(p, i, rp, i == 0 ? 0 : half, body_y, i == 0 ? half - 1 : half, body_h, c, t, part == i);
        }
        p.vline(half, body_y, body_y + body_h, Theme::line);
    } else if (parts >= 2) {
        const int each = body_h / static_cast<int>(parts);
        const auto flat = flat_lines();
        // Stacked parts share one cursor over their flat lines; only the part holding it shows a
        // cursor, and the others get -1.
        const bool inside = flat_cursor >= 0 && flat_cursor < static_cast<int>(flat.size());
        for (size_t k = 0; k < parts; ++k) {
            const RPart& rp = table.parts[k];
            int cursor = -1;
            if (inside && flat[static_cast<size_t>(flat_cursor)].first == static_cast<int>(k))
                cursor = flat[static_cast<size_t>(flat_cursor)].second;
            const int visible = visible_rows(p, k, rp, 0, w, each - 4);
            // Stacked parts keep no top: it scrolls only far enough to show the cursor, e.g.
            // cursor 20 with 14 visible rows starts at 7.
            const int t = cursor < visible ? 0 : cursor - visible + 1;
            draw_table(p, static_cast<int>(k), rp, 0, body_y + static_cast<int>(k) * each, w, each - 4, cursor, t,
                       cursor >= 0);
        }
    }

    int y = area.bottom - kRow * static_cast<int>(table.notes.size());
    for (const std::string& note : table.notes) {
        p.text(16, y, w - 32, kRow, note, Theme::accent_text, 1, 'l');
        y += kRow;
    }
}

void ReportScreen::draw_table(Painter& p, int index, const RPart& rp, int x, int y, int w, int h, int cursor, int top,
                              bool active) {
    const TableColumns cols = fit_table_columns(column_content(p, static_cast<size_t>(index), rp), x, w);
    const int rh = row_height(cols);
    p.fill(x, y, w, 26, Theme::band);
    for (size_t i = 0; i < rp.heads.size() && i < cols.x.size(); ++i) {
        // A head that would shorten on one line wraps over two in the band; one word narrows.
        const int hw = cols.w[i] - kCellPadding;
        if (hw * 10 < p.text_width(rp.heads[i], 3) * 7 && rp.heads[i].find(' ') != std::string::npos) {
            // Each line as wide as it may be narrowed into the column.
            const auto [first, second] = two_line_label(p, rp.heads[i], hw * 10 / 7, 3);
            p.text(cols.x[i] + 4, y + 1, hw, 13, first, Theme::text_secondary, 3, align_of(rp, i));
            p.text(cols.x[i] + 4, y + 13, hw, 13, second, Theme::text_secondary, 3, align_of(rp, i));
        } else {
            // One word is never cut to its mark: past the narrowing every text gets, it narrows
            // further, as a figure does.
            p.figure(cols.x[i] + 4, y, hw, 26, rp.heads[i], Theme::text_secondary, 3, align_of(rp, i));
        }
    }
    p.hline(x, x + w, y + 26, Theme::line);

    // Rows start below the 26-pixel head band and its rule.
    int yy = y + 30;
    for (const RLine& l : rp.head_lines) {
        draw_row(p, rp, cols, l, x, w, yy, false, true);
        yy += rh;
    }
    if (!rp.head_lines.empty()) {
        p.hline(x, x + w, yy, Theme::line);
        yy += 2;
    }

    // A windowed list holds only the rows from window_first on.
    const bool windowed = window && index == 0;
    const int64_t first = windowed ? window_first : 0;
    const int n = windowed ? row_count(0) : static_cast<int>(rp.rows.size());
    const int tails = static_cast<int>(rp.tail_lines.size());
    // The rows that fit are worked out from where the body begins, after any head lines.
    const int visible = std::max((y + h - rh * tails - (rp.has_total ? rh + 8 : 0) - 30 - yy) / rh + 1, 1);
    auto row_at = [&](int r) {
        // `r` counts from the start of the whole list; rows outside those held only move `yy` on,
        // keeping later rows in place.
        const int64_t at = r - first;
        if (at >= 0 && at < static_cast<int64_t>(rp.rows.size()))
            draw_row(p, rp, cols, rp.rows[static_cast<size_t>(at)], x, w, yy, r == cursor && active,
                     selected.count({index, r}) > 0);
        yy += rh;
    };
    // Top-level rows before a row: counted once per table, or known to a window.
    auto before = [&](int r) {
        // A window's count is 64-bit and is clamped to fit an int.
        if (windowed) return static_cast<int>(std::min<int64_t>(level0_before_row(r), INT32_MAX));
        return level0_before(static_cast<size_t>(index), rp)[static_cast<size_t>(r)];
    };
    if (n == 0) {
        p.text(x + 14, yy, w - 28, kRow, "(nothing to show for this period)", Theme::text_faint, 5, 'l');
    } else if (visible < n) {
        // Two of the rows that fit go to the above and more lines.
        const int k = std::max(visible - 2, 1);
        const int above = before(std::clamp(top, 0, n));
        // Rows before the top are counted as top-level rows, so detail lines scrolled out of view
        // are not counted.
        if (top > 0 && above > 0)
            p.text(x + 14, yy, w - 28, kRow, "\xE2\x96\xB2 " + int_text(above) + " above", Theme::accent_text, 3, 'l');
        yy += kRow;
        int last = top;
        for (int r = top; r < top + k && r < n; ++r) {
            row_at(r);
            last = r;
        }
        // The top-level rows after the last drawn row: 50 in all with 10 before row 14 shows 40
        // more; none left shows the end of the list.
        const int more = before(n) - before(std::min(last + 1, n));
        p.text(x + 14, yy, w / 2 - 14, kRow,
               more > 0 ? "\xE2\x96\xBC " + int_text(more) + " more" : std::string("\xE2\x96\xB2 end of the list"),
               Theme::accent_text, 3, 'l');
        p.text(x + w / 2, yy, w / 2 - 14, kRow, "Total " + int_text(before(n)) + " entries",
               Theme::text_secondary, 2, 'r');
    } else {
        // When every row fits, all are drawn from the top, which is taken as at least 0.
        for (int r = std::max(top, 0); r < n; ++r) row_at(r);
    }

    // The total and tail lines stand at the foot of the table's area, however few rows there are.
    int ty = y + h - (rh + 6) - rh * tails;
    if (rp.has_total) {
        p.hline(x, x + w, ty - 2, Theme::text_secondary);
        for (size_t i = 0; i < rp.total.cells.size() && i < cols.x.size(); ++i)
            draw_cell(p, cols, i, ty, rp.total, rp.total.cells[i], Theme::text, cols.small ? 3 : 1, 3, align_of(rp, i));
        ty += rh;
    }
    for (const RLine& l : rp.tail_lines) {
        draw_row(p, rp, cols, l, x, w, ty, false, true);
        ty += rh;
    }
}

std::vector<Button> ReportScreen::buttons() {
    const bool any_selected = !selected.empty();
    std::vector<Button> out = {
        button("F2", "Period", vk::F1 + 1),
        button("PgUp/PgDn", "Prev / Next period", vk::PageUp),
        button("Alt+F5", query.detailed ? "Condensed" : "Detailed", vk::F1 + 4, false, true),
        button("Ctrl+F", "Filter", 'F', true),
        button("F5", "Refresh", vk::F1 + 4),
        button("Alt+P", "Print", 'P', false, true),
        button("Ctrl+P", "Print selected", 'P', true),
        button("F9", table.corrections >= 1 ? "Correction Needed (" + int_text(table.corrections) + ")" : "",
               vk::F1 + 8),
        button("Alt+E", any_selected ? "Export selected" : "Export", 'E', false, true),
        button("Ctrl+R", "Hide Line", 'R', true),
        button("Ctrl+U", "Unhide Last", 'U', true),
        button("Alt+U", "Unhide All", 'U', false, true),
        button("", "", 0),
        button("Space", "Select line", 0),
        button("Ctrl+Space", "Select all", vk::Space, true),
    };
    // Buttons with a key but no label are dropped, such as F9 with no correction needed; the blank
    // separators stay.
    std::erase_if(out, [](const Button& b) { return !b.key_text.empty() && b.label.empty(); });
    // Delete and duplicate appear when a windowed list holds any row, or when a held row's key
    // names a voucher.
    bool vouchers = window && window->count() > 0;
    for (const RPart& rp : table.parts)
        vouchers = vouchers || std::any_of(rp.rows.begin(), rp.rows.end(),
                                           [](const RLine& l) { return l.key.rfind("voucher:", 0) == 0; });
    if (vouchers) {
        out.push_back(button("Alt+D", any_selected ? "Delete selected" : "Delete Vch", 'D', false, true));
        out.push_back(button("Alt+2", "Duplicate Vch", '2', false, true));
    }
    const std::string& k = query.key;
    // Changing the voucher type is offered on the Day Book and registers; month-wise only on a Day
    // Book with text in its query.
    if (k == "daybook" || k == "register") out.push_back(button("F6", "Change Vch Type", vk::F1 + 5));
    if (k == "daybook" && !query.text.empty()) out.push_back(button("F4", "Month-wise", vk::F1 + 3));
    if (k == "daybook" || k == "ledger") {
        out.push_back(button("Alt+A", "Add Vch", 'A', false, true));
        out.push_back(button("Alt+I", "Insert Vch", 'I', false, true));
    }
    out.push_back(button("", "", 0));
    out.push_back(button("Alt+G", "Go To", 'G', false, true));
    out.push_back(button("F12", "Configure", vk::F1 + 11));
    return out;
}

std::vector<Button> ReportScreen::hints() {
    // Esc first clears a selection and only goes back once nothing is selected.
    return {button("Esc", selected.empty() ? "Back" : "Clear selection", vk::Escape),
            button("Enter", "Drill down", vk::Enter), button("Ctrl+Enter", "Alter master", vk::Enter, true)};
}
