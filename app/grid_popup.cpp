#include "app/grid_popup.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "core/books.h"
#include "core/master_renames.h"
#include "core/figure_text.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "core/utf16.h"

namespace {

// The first column's text of a row, empty when it has none.
const std::string& first_text(const GridPopup::Row& row, const std::string& key) {
    static const std::string none;
    auto it = row.find(key);
    return it == row.end() ? none : it->second;
}

}  // namespace

int GridPopup::grid_width() const {
    int w = 40;
    for (const GridColumn& c : columns) w += c.width + 16;
    return w;
}

std::pair<int, int> GridPopup::column_span() {
    const int window = app ? app->content_width : 1084;
    const int W = grid_width();
    // The box as built stands 40 from the left; where that runs past the window it stands 24
    // from either edge. Its columns start 20 inside it and end 36 inside it.
    if (40 + W <= window - 24) return {60, W + 4};
    return {44, window - 24 - 36};
}

GridPopup::Placed GridPopup::placed_columns() {
    const auto [first, end] = column_span();
    Placed out;
    const int n = static_cast<int>(columns.size());
    int total = 0;
    for (const GridColumn& c : columns) {
        out.w.push_back(c.width);
        total += c.width;
    }
    const int room = end - first - 16 * std::max(0, n - 1);
    if (total > room) {
        // Names and other text give way first, down to a least width; figures keep theirs
        // while they can, then give way in proportion, never below a few digits.
        auto figure = [&](int i) {
            const int k = columns[static_cast<size_t>(i)].kind;
            return k == CellKind::number || k == CellKind::amount || k == CellKind::date;
        };
        for (bool figures : {false, true}) {
            const int least = figures ? 40 : 60;
            int spare = 0;
            for (int i = 0; i < n; ++i)
                if (figure(i) == figures) spare += std::max(0, out.w[static_cast<size_t>(i)] - least);
            const int excess = total - room;
            if (excess <= 0 || spare <= 0) continue;
            const int take = std::min(excess, spare);
            int taken = 0;
            for (int i = 0; i < n; ++i) {
                int& w = out.w[static_cast<size_t>(i)];
                if (figure(i) != figures || w <= least) continue;
                const int t = static_cast<int>((static_cast<int64_t>(take) * (w - least) + spare - 1) / spare);
                const int cut = std::min({t, w - least, take - taken});
                w -= cut;
                taken += cut;
            }
            total -= taken;
        }
    }
    int x = first;
    for (int i = 0; i < n; ++i) {
        out.x.push_back(x);
        x += out.w[static_cast<size_t>(i)] + 16;
    }
    out.box_x = first - 20;
    out.box_w = std::max(0, x - 16 + 36 - out.box_x);
    return out;
}

int GridPopup::row_of(const std::string& cell_key) {
    const size_t colon = cell_key.find(':');
    if (colon == std::string::npos || colon == 0) return -1;
    for (size_t i = 0; i < colon; ++i)
        if (cell_key[i] < '0' || cell_key[i] > '9') return -1;
    return std::atoi(cell_key.c_str());
}

// --- layout ---

void GridPopup::layout(std::vector<Cell>& out) {
    if (columns.empty()) return;
    const std::string first = columns[0].key;
    if (rows.empty() || !first_text(rows.back(), first).empty()) rows.emplace_back();

    placed = placed_columns();
    const int count = static_cast<int>(rows.size());
    for (int r = 0; r < count; ++r) {
        const bool last = r == count - 1;
        for (size_t ci = 0; ci < columns.size(); ++ci) {
            const GridColumn& col = columns[ci];
            const int at = placed.x[ci];
            // The blank last row holds only its first cell, and that one is never skipped.
            if (last ? ci != 0 : skip && skip(r, col.key)) continue;

            Cell c;
            c.key = std::to_string(r) + ":" + col.key;
            c.kind = col.kind;
            c.value_x = at;
            c.y = 76 + 22 * r;
            c.value_w = placed.w[ci];
            c.align = col.align;
            c.font = 0;
            c.focusable = true;
            const std::string key = col.key;
            const bool amount = col.kind == CellKind::amount;
            c.get = [this, r, key]() -> std::string {
                if (r >= static_cast<int>(rows.size())) return {};
                return first_text(rows[static_cast<size_t>(r)], key);
            };
            c.set = [this, r, key, amount, validator = col.validator](const std::string& t) {
                if (r >= static_cast<int>(rows.size())) return;
                if (validator) {
                    const std::string refusal = validator(t);
                    if (!refusal.empty()) throw std::runtime_error(refusal);
                }
                rows[static_cast<size_t>(r)][key] = amount && !t.empty() ? money_text(parse_amount(t, nullptr), true) : t;
                if (on_change) {
                    const auto hook = on_change;  // a copy: the hook may replace it
                    hook(*this, r, key);
                }
            };
            if (col.options) {
                auto provider = col.options;
                c.options = [provider, r] { return provider(r); };
            }
            c.list_title = col.list_title;
            c.master = col.master;
            c.quantity = col.quantity;
            if (ci == 0) {
                c.group = "g";
                c.ends_group = true;
            }
            out.push_back(std::move(c));
        }
    }
}

// --- keys ---

bool GridPopup::extra_key(const Key& k) {
    if (k.ch != 0) return false;
    for (const KeyAction& a : keys) {
        if (a.code == k.vk && a.ctrl == k.ctrl && a.alt == k.alt) {
            const auto action = a.action;  // a copy: the action may change the keys
            action();
            return true;
        }
    }

    // An emptied first cell ends the entry only on the blank last row. In a row above it,
    // Enter stores the empty text and moves on within the grid: closing there would hand back
    // the grid without that row before the user chose to accept.
    const bool plain = !k.ctrl && !k.alt;
    if (plain && (k.vk == vk::Enter || k.vk == vk::Tab)) {
        const Cell* c = focused();
        if (c && c->ends_group) {
            const int r = row_of(c->key);
            if (r >= 0 && r + 1 < static_cast<int>(rows.size())) {
                const std::string key = focus_key;
                if (commit(false)) {
                    if (find_cell(key) >= 0) focus(key);
                    move_focus(+1);
                }
                return true;
            }
        }
    }
    return false;
}

std::vector<Button> GridPopup::buttons() {
    std::vector<Button> out;
    for (const KeyAction& a : keys) out.push_back(Button{a.key_text, a.label, a.code, a.ctrl, a.alt, a.enabled});
    return out;
}

std::vector<Button> GridPopup::hints() {
    return {Button{"Enter", "Next", 0, false, false, true}, Button{"Ctrl+A", "Accept", 65, true, false, true}};
}

// --- acceptance ---

void GridPopup::accept() {
    // Kept so that a refusal gives every row back as it was.
    const std::vector<Row> before = rows;
    try {
        const std::string first = columns.empty() ? std::string() : columns[0].key;
        std::vector<Row> kept;
        for (Row& row : rows)
            if (!first_text(row, first).empty()) kept.push_back(std::move(row));
        rows = std::move(kept);
        if (on_accept) {
            const auto hook = on_accept;
            hook(*this);
        }
    } catch (const std::exception& e) {
        rows = before;
        error = e.what();
        const std::string key = focus_key;
        relayout();
        if (find_cell(key) >= 0) {
            focus(key);
        } else {
            focus_first();
        }
        return;
    }
    if (app) app->pop();
}

void GridPopup::escape() {
    if (dirty) {
        Editor::escape();  // "Quit without saving?"; Yes leaves without accepting
        return;
    }
    accept();
}

// --- drawing ---

bool GridPopup::follow_masters(int64_t since) {
    bool changed = false;
    for (const GridColumn& c : columns)
        if (!c.master.empty() && follow_column(since, c.key, c.master)) changed = true;
    return changed;
}

bool GridPopup::follow_column(int64_t since, const std::string& key, const std::string& word) {
    bool changed = false;
    for (Row& r : rows) {
        auto cell = r.find(key);
        if (cell != r.end() && follow_name(app->books.master_renames, word, since, cell->second)) changed = true;
    }
    return changed;
}

void GridPopup::draw_header(Painter& p, Rect a) {
    for (size_t i = 0; i < columns.size() && i < placed.x.size(); ++i)
        p.text(placed.x[i], a.top + 50, placed.w[i], 22, columns[i].heading, Theme::label, 3, columns[i].align);
    p.hline(placed.box_x + 12, placed.box_x + placed.box_w - 12, a.top + 72, Theme::rule);
}

void GridPopup::draw(Painter& p, Rect a) {
    area = a;
    look_at_masters();
    if (cells.empty()) focus_first();
    // The window may have changed since the cells were laid out.
    if (placed_columns() != placed) relayout();

    const int T = a.top;
    const int X = placed.box_x;
    const int W = placed.box_w;
    const int H = box_height();
    p.fill(X, T + 20, W, H, Theme::panel);
    p.frame(X, T + 20, W, H, Theme::accent);
    p.fill(X, T + 20, W, 26, Theme::accent);
    p.text(X + 12, T + 20, W - 24, 26, own_title, Theme::title_text, 1, 'l');

    draw_header(p, a);

    if (footer) p.text(X + 20, T + 20 + H - 30, W - 40, 22, footer(), Theme::emphasis, 1, 'l');

    // Rows scrolled above the column heads are not drawn over them.
    for (const Cell& c : cells) {
        const int y = T + c.y - scroll;
        if (y < T + 72 || y > a.bottom) continue;
        draw_grid_cell(p, c, y);
    }

    const Rect list = focus_has_list() ? draw_list(p, a) : Rect{};
    if (!error.empty()) draw_error(p, list);
}

Rect GridPopup::error_band(const Rect& list, int height) const {
    // Under the box; when the box reaches the foot of the area, just above its footer line,
    // whose total an error often speaks of.
    const int box_bottom = area.top + 20 + box_height();
    int y = box_bottom + 4;
    if (y + height > area.bottom) y = std::max(area.top, std::min(area.bottom, box_bottom - 30) - height - 2);
    return beside_list(Rect{placed.box_x, y, placed.box_x + placed.box_w, y + height}, list);
}

int GridPopup::box_height() const { return 110 + 22 * static_cast<int>(rows.size()); }

Rect GridPopup::list_panel(int width) const {
    const Rect box{placed.box_x, area.top + 20, placed.box_x + placed.box_w,
                   area.top + 20 + box_height()};
    // Beside the box when the window leaves room for it there.
    if (area.right - (box.right + 8) >= std::min(width, 316))
        return Rect{std::max(box.right + 8, area.right - width), area.top, area.right, area.bottom};
    constexpr int kEnough = 24 + 20 + 20 * 4 + 4;  // title, heads and four rows
    const int left = std::max(area.left, area.right - width);
    const Rect below{left, box.bottom + 4, area.right, area.bottom};
    if (below.height() >= kEnough) return below;
    const Cell* f = nullptr;
    for (const Cell& c : cells)
        if (c.key == focus_key) f = &c;
    if (!f) return below;
    // Else between the row being typed in and the line under the rows, or between the column
    // heads and that row, whichever has room.
    const Rect row = cell_rect(*f);
    const int foot = std::min(area.bottom, footer ? box.bottom - 30 : box.bottom);
    const Rect between{left, row.bottom + 2, area.right, foot - 2};
    const Rect above{left, area.top + 74, area.right, row.top - 2};
    if (between.height() >= kEnough) return between;
    if (above.height() >= kEnough) return above;
    const Rect under_row{left, row.bottom + 2, area.right, area.bottom};
    return above.height() >= under_row.height() ? above : under_row;
}

void GridPopup::draw_grid_cell(Painter& p, const Cell& c, int y) {
    const bool is_focus = c.key == focus_key;
    if (!is_focus) {
        const std::string text = shown_value(c);
        const char align = c.align == 'r' || c.align == 'c' ? c.align : 'l';
        // A figure (an amount, a quantity, a date) is drawn whole, never cut.
        if (figure_text(text)) p.figure(c.value_x, y, c.value_w, 22, text, Theme::text, 0, align);
        else p.text(c.value_x, y, c.value_w, 22, text, Theme::text, 0, align);
        return;
    }
    p.fill(c.value_x - 3, y + 1, c.value_w + 6, 20, Theme::input);
    p.hline(c.value_x - 3, c.value_x + c.value_w + 3, y + 20, Theme::input_line);
    draw_typed(p, c, y, utf16_to_utf8(edit), false);
}
