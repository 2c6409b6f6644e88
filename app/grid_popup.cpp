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

    const int count = static_cast<int>(rows.size());
    for (int r = 0; r < count; ++r) {
        const bool last = r == count - 1;
        int x = 60;
        for (size_t ci = 0; ci < columns.size(); ++ci) {
            const GridColumn& col = columns[ci];
            const int at = x;
            x += col.width + 16;
            // The blank last row holds only its first cell, and that one is never skipped.
            if (last ? ci != 0 : skip && skip(r, col.key)) continue;

            Cell c;
            c.key = std::to_string(r) + ":" + col.key;
            c.kind = col.kind;
            c.value_x = at;
            c.y = 76 + 22 * r;
            c.value_w = col.width;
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
    const int W = grid_width();
    int x = 60;
    for (const GridColumn& c : columns) {
        p.text(x, a.top + 50, c.width, 22, c.heading, Theme::label, 3, c.align);
        x += c.width + 16;
    }
    p.hline(52, W + 28, a.top + 72, Theme::rule);
}

void GridPopup::draw(Painter& p, Rect a) {
    area = a;
    look_at_masters();
    if (cells.empty()) focus_first();

    const int T = a.top;
    const int W = grid_width();
    const int H = box_height();
    p.fill(40, T + 20, W, H, Theme::panel);
    p.frame(40, T + 20, W, H, Theme::accent);
    p.fill(40, T + 20, W, 26, Theme::accent);
    p.text(52, T + 20, W - 24, 26, own_title, Theme::title_text, 1, 'l');

    draw_header(p, a);

    if (footer) p.text(60, T + 20 + H - 30, W - 40, 22, footer(), Theme::emphasis, 1, 'l');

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
    return beside_list(Rect{40, y, 40 + grid_width(), y + height}, list);
}

int GridPopup::box_height() const { return 110 + 22 * static_cast<int>(rows.size()); }

void GridPopup::draw_grid_cell(Painter& p, const Cell& c, int y) {
    const bool is_focus = c.key == focus_key;
    const std::string text = is_focus ? utf16_to_utf8(edit) : (c.get ? c.get() : std::string());
    const char align = c.align == 'r' || c.align == 'c' ? c.align : 'l';
    if (is_focus) {
        p.fill(c.value_x - 3, y + 1, c.value_w + 6, 20, Theme::input);
        p.hline(c.value_x - 3, c.value_x + c.value_w + 3, y + 20, Theme::input_line);
    }
    p.text(c.value_x, y, c.value_w, 22, text, Theme::text, 0, align);
    if (!is_focus || (fresh && !text.empty())) return;

    const int tw = p.text_width(text, 0);
    int x;
    if (align == 'r') {
        x = c.value_x + c.value_w;
    } else if (align == 'c') {
        x = c.value_x + (c.value_w + std::min(tw, c.value_w)) / 2;
    } else {
        x = c.value_x + std::min(c.value_w, tw + 1);
    }
    if (caret >= 0 && static_cast<size_t>(caret) < edit.size())
        x -= p.text_width(utf16_to_utf8(edit.substr(static_cast<size_t>(caret))), 0);
    p.fill(std::max(x, c.value_x), y + 4, 1, 14, Theme::text);
}
