/*
 * A preview screen that shows imported rows before they are saved. Ctrl+A (or Alt+A) hands them to
 * `on_save`, while Esc or Ctrl+Q asks to discard and then retires the screen. Other keys go first
 * to `on_key`, then move a cursor that `draw` keeps within a scrolled page. `draw` stacks the
 * title, figure tiles, info lines, a head band, the coloured rows and a footer. Columns take
 * `preview_column_widths`, or `fit_table_columns` when those would run off screen. Both `key` and
 * `draw` poll `look_at_masters`, which calls `on_masters_read` when the books' masters read count
 * has moved.
 */
#include "app/table_preview.h"

#include <algorithm>
#include <exception>

#include "app/app.h"
#include "app/painter.h"
#include "app/scroll_marks.h"
#include "app/table_columns.h"
#include "app/theme.h"
#include "core/figure_text.h"
#include "core/number_text.h"

namespace {

// Cuts at each '\n', keeping empty pieces: "a\n" gives {"a", ""}, and an empty text gives one
// empty line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace

// Columns of width 0 share what the fixed ones leave after 32 pixels of margin, each at least 100.
// For example, W 800 with fixed widths totalling 300 and two shared columns gives each (800 - 300
// - 32) / 2 = 234.
std::vector<int> preview_column_widths(const std::vector<PreviewColumn>& columns, int W) {
    int fixed = 0, shared = 0;
    for (const PreviewColumn& c : columns) {
        if (c.width == 0) {
            ++shared;
        } else {
            fixed += c.width;
        }
    }
    const int each = shared == 0 ? 0 : std::max(100, (W - fixed - 32) / shared);
    std::vector<int> widths;
    widths.reserve(columns.size());
    for (const PreviewColumn& c : columns) widths.push_back(c.width == 0 ? each : c.width);
    return widths;
}

// Gives true only when it called `on_masters_read`. The first count seen (`masters_seen` below 0)
// is only recorded. Nothing is looked at while no company is open or the books are held.
bool TablePreview::look_at_masters() {
    if (!app || !app->company_open || app->books_held()) return false;
    const int64_t now = app->books.masters_reads;
    if (masters_seen == now) return false;
    const bool first = masters_seen < 0;
    masters_seen = now;
    if (first || !on_masters_read) return false;
    on_masters_read();
    return true;
}

bool TablePreview::key(const Key& k) {
    // True only while this key is handled; it is reset before returning.
    masters_read_by_key = look_at_masters();
    const int count = static_cast<int>(rows.size());
    const bool plain = !k.ctrl && !k.alt;
    // Exactly one of Ctrl and Alt with 'A' saves. A throw from `on_save` becomes a message instead
    // of leaving `key`.
    if (k.ch == 0 && k.vk == 'A' && k.ctrl != k.alt) {
        if (on_save) {
            try {
                on_save();
            } catch (const std::exception& e) {
                app->message(e.what(), true);
            }
        }
    } else if (k.ch == 0 && ((k.vk == vk::Escape && plain) || (k.vk == 'Q' && k.ctrl && !k.alt))) {
        // The answer may come after other screens moved: take this preview out wherever it
        // stands, and only by its address, which stays valid to compare.
        App* a = app;
        Screen* self = this;
        app->confirm(discard_question, [a, self] {
            a->retire(self);
            if (a->top()) a->top()->refresh();
            a->message("Discarded - nothing was saved");
        });
    } else if (on_key && on_key(k, cursor)) {
        // the importer's own key
    } else if (k.ch == 0) {
        switch (k.vk) {
        case vk::Enter:
            if (plain && on_enter && count > 0) on_enter(cursor);
            break;
        case vk::Down:
            if (plain) cursor = std::min(cursor + 1, count - 1);
            break;
        case vk::Up:
            // Up and PageUp may go below 0, and Down with no rows gives -1; the clamp after the
            // switch lifts these to 0.
            if (plain) cursor = cursor - 1;
            break;
        case vk::PageDown:
            if (plain) cursor = std::min(cursor + page, count - 1);
            break;
        case vk::PageUp:
            if (plain) cursor = cursor - page;
            break;
        case vk::Home:
            if (!k.alt) cursor = 0;
            break;
        case vk::End:
            if (!k.alt) cursor = count - 1;
            break;
        default:
            break;
        }
    }
    // Only the lower bound is kept here; `draw` also brings the cursor back under the row count.
    cursor = std::max(cursor, 0);
    masters_read_by_key = false;
    return true;
}

std::vector<Button> TablePreview::buttons() {
    std::vector<Button> b{{"Ctrl+A", save_label, 'A', true, false, true}, {"Esc", "Discard", vk::Escape, false, false, true}};
    b.insert(b.end(), extra_buttons.begin(), extra_buttons.end());
    return b;
}

std::vector<Button> TablePreview::hints() {
    return {{"A", "Accept (" + save_label + ")", 'A', true, false, true}, {"Esc", "Discard", vk::Escape, false, false, true}};
}

void TablePreview::draw(Painter& p, Rect area) {
    look_at_masters();
    const int x0 = area.left, y0 = area.top, y1 = area.bottom;
    const int W = area.width();
    const int count = static_cast<int>(rows.size());
    p.fill(x0, y0, W, area.height(), Theme::panel);

    p.text(x0, y0 + 6, W, 24, title_text + "  (not saved yet)", Theme::emphasis, 4, 'c');
    p.text(x0, y0 + 30, W, 18, subtitle, Theme::label, 2, 'c');

    int y = y0 + 56;
    if (!tiles.empty()) y += draw_figure_tiles(p, x0 + 16, y, W - 32, tiles, Theme::band) + 8;

    if (!info.empty()) {
        // A line longer than the screen is wide (the columns read, the opening balance and the
        // rows in red) goes on over more lines rather than being cut.
        const std::vector<std::string> lines = split_lines(info);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Rgba colour = i == 0 ? (info_warning ? Theme::error_text : Theme::label) : Theme::emphasis;
            for (const std::string& part : p.wrap_lines(lines[i], W - 32, 2)) {
                p.text(x0 + 16, y, W - 32, 18, part, colour, 2, 'l');
                y += 18;
            }
            y += 4;
        }
    }

    int lines = 1;
    // Rows are 22 pixels, with 62 pixels kept for the head band and the footer. With 500 pixels
    // left that gives 438 / 22 = 19 lines; with 30 rows the page is 18.
    if (y1 - y - 62 > 43) lines = (y1 - y - 62) / 22;
    // One line goes to the footer when the rows do not all fit; a page never shrinks to
    // nothing, or the cursor row would be scrolled out of sight.
    page = std::max(1, lines < count ? lines - 1 : lines);
    // The cursor is clamped to the rows, then `top` moves just enough to keep the cursor row on
    // the page.
    cursor = std::max(0, std::min(cursor, count - 1));
    if (cursor < top) top = cursor;
    if (cursor >= top + page) top = cursor - page + 1;
    top = std::max(top, 0);

    std::vector<int> widths = preview_column_widths(columns, W);
    std::vector<int> xs;
    int cx = x0 + 16;
    for (int w : widths) {
        xs.push_back(cx);
        cx += w;
    }
    // Columns that would run past the screen (a small window) share its width instead, each
    // figure column as wide as the widest figure shown in it so far: names give way first, then
    // the rows take the small type.
    bool small = false;
    if (cx > x0 + W - 16) {
        // `measured` lasts across draws and is reset only when the column count changes. Each page
        // drawn can only widen it, so columns do not jump back as the user scrolls. Shared columns
        // weigh 100 and fixed ones their width.
        if (measured.size() != columns.size()) {
            measured.assign(columns.size(), ColumnContent{});
            for (size_t c = 0; c < columns.size(); ++c) {
                measured[c].weight = columns[c].width == 0 ? 100 : columns[c].width;
                measured[c].head = p.text_width(columns[c].heading, 3);
            }
        }
        for (int r = top; r < std::min(count, top + page); ++r)
            measure_cells(p, measured, rows[static_cast<size_t>(r)].cells, 0, 2);
        // Inset by 6 on the left, plus the 10 pixels `fit_table_columns` keeps, this starts the
        // first column at x0 + 16, as the unfitted layout does.
        const TableColumns fitted = fit_table_columns(measured, x0 + 6, W - 12);
        xs = fitted.x;
        widths = fitted.w;
        small = fitted.small;
    }
    p.fill(x0 + 16, y + 2, W - 32, 26, Theme::band);
    for (size_t c = 0; c < columns.size(); ++c)
        p.text(xs[c] + 4, y + 2, widths[c] - 8, 26, columns[c].heading, Theme::label, 3, columns[c].right ? 'r' : 'l');

    int ry = y + 32;
    for (int r = top; r < top + page && r < count; ++r, ry += 22) {
        Rgba colour = Theme::text;
        // The cursor's highlight wins over the row's kind; kinds 2, 1 and 3 take the error, orange
        // and label colours.
        if (r == cursor) {
            p.fill(x0 + 18, ry, W - 36, 22, Theme::selection);
            colour = Theme::selection_text;
        } else if (rows[r].kind == 2) {
            colour = Theme::error_text;
        } else if (rows[r].kind == 1) {
            colour = Rgba{180, 95, 6, 255};
        } else if (rows[r].kind == 3) {
            colour = Theme::label;
        }
        const size_t n = std::min(rows[r].cells.size(), columns.size());
        for (size_t c = 0; c < n; ++c) {
            const std::string& cell = rows[r].cells[c];
            const char align = columns[c].right ? 'r' : 'l';
            // The small type (font 2) is used only when the fitted columns asked for it.
            if (figure_text(cell)) p.figure(xs[c] + 4, ry, widths[c] - 8, 22, cell, colour, small ? 2 : 0, align);
            else p.text(xs[c] + 4, ry, widths[c] - 8, 22, cell, colour, small ? 2 : 0, align);
        }
    }

    if (count == 0) {
        p.text(x0 + 24, ry, W - 48, 22, "Nothing found", Theme::error_text, 5, 'l');
    } else if (lines < count) {
        // Rows below the page. With 30 rows, a page of 18 and top 12 this is 0, so the end mark
        // shows instead.
        const int below = count - page - top;
        const std::string left = below > 0 ? rows_more_mark(below) : "\xE2\x96\xB2 end of the list";
        p.text(x0 + 30, ry, W / 2, 22, left, Theme::emphasis, 3, 'l');
        std::string right;
        if (top > 0) right = rows_above_mark(top) + "   |   ";
        right += "Total " + int_text(count);
        p.text(x0 + W / 2, ry, W / 2 - 30, 22, right, Theme::label, 2, 'r');
    }

    p.hline(x0 + 16, x0 + W - 16, y1 - 28, Theme::rule);
    p.text(x0 + 16, y1 - 26, W - 32, 24, "Ctrl+A: " + save_label + "      Esc: discard", Theme::emphasis, 1, 'l');
}
