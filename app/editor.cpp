// The Editor's cells, focus, pick list and drawing. Keys and commits are in editor_keys.cpp.
#include "app/editor.h"

#include <algorithm>
#include <cstdlib>

#include "app/app.h"
#include "app/key_script.h"
#include "app/painter.h"
#include "app/scroll_marks.h"
#include "app/theme.h"
#include "core/figure_text.h"
#include "core/number_text.h"
#include "core/typed_number.h"
#include "core/text_fold.h"
#include "platform/text_scripts.h"

std::string shown_value(const Cell& c) {
    std::string text = c.get ? c.get() : std::string();
    double quantity = 0;
    // A counted nothing ("0") stays as typed: the grouped form of nothing is blank.
    if (c.quantity && typed_number(text, &quantity) && quantity != 0) text = grouped_qty_text(quantity, "");
    // An amount reads grouped as every figure of the books does, however it was typed.
    bool amount = false;
    const int64_t paise = c.kind == CellKind::amount ? parse_amount(text, &amount) : 0;
    if (amount && paise != 0 && amount_fits(paise)) text = money_text(paise);
    return text;
}

void Editor::draw_header(Painter&, Rect) {}

int Editor::content_end() { return 0; }

void Editor::draw_footer(Painter&, Rect) {}

bool Editor::extra_key(const Key&) { return false; }

bool Editor::follow_masters(int64_t) { return false; }

bool Editor::follow_names() {
    if (!app || !app->company_open || app->books_held()) return false;
    const int64_t now = app->books.masters_reads;
    if (masters_seen == now) return false;
    const int64_t since = masters_seen;
    masters_seen = now;
    if (since < 0) return false;
    bool changed = follow_masters(since);
    if (on_masters_read && on_masters_read(since)) changed = true;
    return changed;
}

void Editor::look_at_masters() {
    if (!follow_names()) return;
    relayout();
    show_loaded_value();
}

void Editor::show_loaded_value() {
    // A value shown as loaded shows what it is now; text the user is typing stays as typed.
    if (!fresh) return;
    const Cell* c = focused();
    edit = c && c->get ? utf8_to_utf16(c->get()) : std::u16string();
    caret = -1;
}

int Editor::find_cell(const std::string& key) const {
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].key == key) return static_cast<int>(i);
    return -1;
}

Cell* Editor::focused() {
    const int i = find_cell(focus_key);
    return i < 0 ? nullptr : &cells[static_cast<size_t>(i)];
}

void Editor::relayout() {
    list_rows_.reset();
    cells.clear();
    layout(cells);
}

void Editor::focus_first_editable() {
    for (const Cell& c : cells) {
        if (editable(c)) {
            const std::string key = c.key;
            focus(key);
            return;
        }
    }
}

void Editor::focus(const std::string& key) {
    list_rows_.reset();
    focus_key = key;
    shown_from_ = std::string::npos;
    const int i = find_cell(key);
    edit.clear();
    if (i >= 0 && cells[static_cast<size_t>(i)].get) edit = utf8_to_utf16(cells[static_cast<size_t>(i)].get());
    fresh = true;
    caret = -1;
    list_sel = 0;
    list_top = 0;
    list_moved = false;
    if (i < 0) return;

    const Cell& c = cells[static_cast<size_t>(i)];
    if (c.kind == CellKind::list || c.kind == CellKind::rate) {
        // The list opens on the row that stores the field's value: a row shown under another
        // text (the party row of a ledger's Under) is found by the value it stores.
        const auto kept = kept_list_rows();
        const std::vector<Opt>& rows = *kept;
        const std::string value = lower(utf16_to_utf8(edit));
        int pick = -1;
        for (size_t r = 0; r < rows.size() && pick < 0; ++r) {
            const Opt& row = rows[r];
            if (row.heading) continue;
            if (value.empty() ? row.detail == kListEndMarker
                              : row.detail != kListCreateMarker &&
                                    (lower(row.text) == value || (!row.value.empty() && lower(row.value) == value)))
                pick = static_cast<int>(r);
        }
        for (size_t r = 0; r < rows.size() && pick < 0; ++r)
            if (!rows[r].heading && rows[r].detail != kListCreateMarker) pick = static_cast<int>(r);
        list_sel = pick < 0 ? 0 : pick;
    }

    bring_into_view(i);
}

void Editor::bring_into_view(int i) {
    // A top too close to the bottom scrolls it up to stand 88 px above the bottom, one too
    // close to the top scrolls it down to 44 px below the top.
    const Cell& f = cells[static_cast<size_t>(i)];
    if (f.pinned) return;
    const int visible = area.height() - footer_h;
    if (visible <= 0) return;
    if (f.y - scroll >= visible - 65) scroll = f.y - visible + 88;
    if (f.y - scroll <= 21) scroll = std::max(0, f.y - 44);
    // At the last field what follows the cells (a form's notes) comes into view, as far as the
    // field stays in view.
    bool last = true;
    for (size_t j = static_cast<size_t>(i) + 1; j < cells.size() && last; ++j) last = !editable(cells[j]);
    const int end = content_end();
    if (last && end > 0) scroll = std::max(scroll, std::min(end - visible, f.y - 44));
}

void Editor::focus_first() {
    relayout();
    focus_first_editable();
}

void Editor::move_focus(int step) {
    const int at = find_cell(focus_key);
    if (at < 0) {
        focus_first();
        return;
    }
    int i = at + step;
    if (i < 0) return;
    for (; i >= 0 && i < static_cast<int>(cells.size()); i += step) {
        if (editable(cells[static_cast<size_t>(i)])) {
            const std::string key = cells[static_cast<size_t>(i)].key;
            focus(key);
            return;
        }
    }
    if (step > 0) accept();
}

void Editor::refresh() {
    if (!advance_on_refresh) return;
    advance_on_refresh = false;
    if (find_cell(focus_key) >= 0) move_focus(+1);
}

void Editor::activate() {
    const std::string key = focus_key;
    relayout();
    if (find_cell(key) >= 0)
        focus(key);
    else
        focus_first();
}

void Editor::escape() {
    App* a = app;
    if (!a) return;
    if (dirty)
        a->confirm_leave("Quit without saving?", [a] { a->pop(); });
    else
        a->pop();
}

bool Editor::focus_has_list() {
    const Cell* c = focused();
    return c && (c->kind == CellKind::list || c->kind == CellKind::rate) && c->options;
}

std::vector<Opt> Editor::list_rows() { return *kept_list_rows(); }

std::shared_ptr<const std::vector<Opt>> Editor::kept_list_rows() {
    const Cell* c = focused();
    if (!c || !c->options) return std::make_shared<const std::vector<Opt>>();
    const std::u16string typed16 = fresh ? std::u16string() : edit;
    const BooksStamp stamp = app ? books_stamp(app->books) : BooksStamp{};
    if (list_rows_ && list_rows_->focus == focus_key && list_rows_->typed == typed16 && list_rows_->stamp == stamp) {
        list_heads = list_rows_->heads;
        list_widths = list_rows_->widths;
        return list_rows_->rows;
    }
    list_rows_.reset();
    std::vector<Opt> out;
    list_heads.clear();
    list_widths.clear();
    const std::string typed = utf16_to_utf8(typed16);
    const bool ends_group = c->ends_group;
    if (!c->master.empty()) out.push_back(Opt{"Create", kListCreateMarker, {}, false, {}, {}, {}, {}});
    if (ends_group && typed.empty()) out.push_back(Opt{"End of List", kListEndMarker, {}, false, {}, {}, {}, {}});

    // Copy the provider: it may belong to a cell that a provider's side effect relays out.
    const auto provider = c->options;
    std::vector<Opt> rows = provider();
    std::vector<Opt> first, second;
    const std::string t = lower(typed);
    for (Opt& row : rows) {
        if (row.detail == kListHeadsMarker) {
            for (const std::string& entry : row.columns) {
                const size_t bar = entry.find('|');
                list_heads.push_back(entry.substr(0, bar));
                list_widths.push_back(bar == std::string::npos ? 80 : std::atoi(entry.c_str() + bar + 1));
            }
            continue;
        }
        if (typed.empty()) {
            out.push_back(std::move(row));
            continue;
        }
        if (row.heading) continue;
        const bool has_alias = !row.alias.empty();
        if (lower(row.text) == t || (has_alias && lower(row.alias) == t)) {
            first.insert(first.begin(), std::move(row));
        } else if (starts_with_ci(row.text, typed) || (has_alias && starts_with_ci(row.alias, typed))) {
            first.push_back(std::move(row));
        } else if (contains_ci(row.text, typed) || (has_alias && contains_ci(row.alias, typed)) ||
                   contains_ci(row.keywords, typed)) {
            second.push_back(std::move(row));
        }
    }
    for (Opt& o : first) out.push_back(std::move(o));
    for (Opt& o : second) out.push_back(std::move(o));
    auto kept = std::make_shared<const std::vector<Opt>>(std::move(out));
    // Stamped after the provider ran: what it wrote of its own (the touched marks it took) is
    // part of the state its rows stand for.
    list_rows_ =
        ListRows{focus_key, typed16, app ? books_stamp(app->books) : BooksStamp{}, kept, list_heads, list_widths, {}, 0};
    return kept;
}

// --- drawing ---

void Editor::draw(Painter& p, Rect a) {
    area = a;
    look_at_masters();
    if (cells.empty()) focus_first();
    if (!is_popup()) p.fill(area.left, area.top, area.width(), area.height(), Theme::panel);
    draw_header(p, area);
    for (const Cell& c : cells) {
        if (c.pinned) continue;
        const int y = area.top + c.y - scroll;
        if (y < area.top - 22 || y > area.bottom) continue;
        if (footer_h > 0 && y + 21 >= area.bottom - footer_h) continue;
        draw_cell(p, c, y);
    }
    if (footer_h > 0) {
        draw_footer(p, area);
        for (const Cell& c : cells)
            if (c.pinned) draw_cell(p, c, area.top + c.y);
    }
    const Rect list = focus_has_list() ? draw_list(p, area) : Rect{};
    if (!error.empty()) draw_error(p, list);
    list_rows_.reset();
}

void Editor::draw_cell(Painter& p, const Cell& c, int y) {
    if (!c.label.empty()) {
        p.text(c.label_x, y, c.value_x - c.label_x - 12, 22, c.label, Theme::label, 0, 'l');
        p.text(c.value_x - 10, y, 8, 22, ":", Theme::label, 0, 'l');
    }
    const bool is_focus = c.key == focus_key;
    std::string text;
    if (c.masked) {
        const size_t units = is_focus ? edit.size() : utf8_to_utf16(c.get ? c.get() : std::string()).size();
        for (size_t i = 0; i < units; ++i) text += "\xE2\x80\xA2";
    } else {
        text = is_focus ? utf16_to_utf8(edit) : shown_value(c);
    }
    if (!is_focus) {
        const Rgba ink = c.kind == CellKind::read_only ? Theme::label : Theme::text;
        // A figure (an amount, a quantity, a date, a GSTIN) is drawn whole, never cut.
        if (!c.masked && figure_text(text)) p.figure(c.value_x, y, c.value_w, 22, text, ink, c.font, c.align);
        else p.text(c.value_x, y, c.value_w, 22, text, ink, c.font, c.align);
        return;
    }

    p.fill(c.value_x - 3, y + 1, c.value_w + 6, 20, Theme::input_background);
    p.hline(c.value_x - 3, c.value_x + c.value_w + 3, y + 20, Theme::input_line);
    draw_typed(p, c, y, text, true);
}

void Editor::draw_typed(Painter& p, const Cell& c, int y, const std::string& text, bool show_selection) {
    // The caret's place in the text's bytes (the buffer counts UTF-16 units).
    size_t caret_at = text.size();
    if (caret >= 0 && caret < static_cast<int>(edit.size())) {
        const std::u16string before = edit.substr(0, static_cast<size_t>(caret));
        caret_at = c.masked ? before.size() * 3 : utf16_to_utf8(before).size();
    }
    // A choice not yet typed over is read from its beginning.
    if (fresh && c.kind == CellKind::list) caret_at = 0;
    // A value that fits its box in the narrowed type the box would draw it in when it has not
    // the focus is drawn whole in that type; only a wider one shows the part around the caret.
    const FontSpec whole_font = p.fitted_font(text, p.device_rect(c.value_x, y, c.value_w, 22).width(), c.font);
    const bool whole = p.text_width_in(text, whole_font) <= c.value_w;
    if (whole && !text.empty()) shown_from_ = 0;
    const TextWindow shown = whole ? TextWindow{text, caret_at, true} : text_window(p, text, caret_at, c.value_w, c.font);
    const FontSpec use = whole ? whole_font : p.font(c.font);
    const int w = p.text_width_in(shown.text, use);
    int start = c.value_x;
    if (shown.whole && c.align == 'r') start = c.value_x + c.value_w - w;
    if (shown.whole && c.align == 'c') start = c.value_x + (c.value_w - w) / 2;
    const bool selected = fresh && !text.empty();
    if (selected && show_selection) p.fill(start - 1, y + 3, w + 2, 16, Theme::focus);
    if (whole) p.text(c.value_x, y, c.value_w, 22, shown.text, Theme::text, c.font, c.align == 'r' || c.align == 'c' ? c.align : 'l');
    else p.text(start, y, c.value_x + c.value_w - start, 22, shown.text, Theme::text, c.font, 'l');
    if (selected) return;
    int x = start + std::min(p.text_width_in(shown.text.substr(0, shown.caret), use), w) + 1;
    if (text.empty() && c.align == 'c') x = c.value_x + c.value_w / 2;
    p.fill(x, y + 4, 1, 14, Theme::text);
}

Editor::TextWindow Editor::text_window(Painter& p, const std::string& text, size_t caret_at, int width, int font) {
    const char* const mark = "\xE2\x80\xA6";  // "…"
    if (p.text_width(text, font) <= width) {
        shown_from_ = 0;
        return {text, caret_at, true};
    }
    // Whole clusters only, so no vowel sign is parted from its letter.
    std::vector<size_t> starts = cluster_starts(text);
    starts.push_back(text.size());
    auto part = [&](size_t from, size_t to) {
        return (from > 0 ? std::string(mark) : std::string()) + text.substr(from, to - from) +
               (to < text.size() ? std::string(mark) : std::string());
    };
    auto fits = [&](size_t from, size_t to) { return p.text_width(part(from, to), font) <= width; };
    // The cluster the caret stands at (or before).
    size_t at = 0;
    while (at + 1 < starts.size() && starts[at + 1] <= caret_at) ++at;
    size_t from = 0;
    while (from < starts.size() && starts[from] < shown_from_) ++from;
    if (shown_from_ == std::string::npos || from >= starts.size()) {
        // First shown: the end, where typing goes on.
        from = starts.size() - 1;
        while (from > 0 && fits(starts[from - 1], text.size())) --from;
    }
    // The window moves only as far as the caret needs: left to it, or right until it shows.
    if (from > at) from = at;
    while (from < at && !fits(starts[from], starts[at])) ++from;
    // Nothing is left blank at the end while text before the window could fill it.
    while (from > 0 && fits(starts[from - 1], text.size())) --from;
    size_t to = at;
    while (to + 1 < starts.size() && fits(starts[from], starts[to + 1])) ++to;
    if (to < at) to = at;  // one cluster wider than the box still shows
    shown_from_ = starts[from];
    const std::string shown = part(starts[from], starts[to]);
    const size_t lead = from > 0 ? std::string(mark).size() : 0;
    return {shown, lead + std::min(caret_at, starts[to]) - starts[from], false};
}

Rect Editor::cell_rect(const Cell& c) const {
    const int y = area.top + c.y - (c.pinned ? 0 : scroll);
    return Rect{c.label.empty() ? c.value_x - 3 : c.label_x, y, c.value_x + c.value_w + 3, y + 22};
}

std::vector<int32_t> Editor::fitted_list_widths(Painter& p, const std::shared_ptr<const std::vector<Opt>>& kept) {
    const bool cached = list_rows_ && list_rows_->rows == kept;
    // One figure measured tells whether the type (its metrics, the window's scale) is the one
    // the kept widths were measured in.
    const int probe = p.text_width("88,88,888.88", 2);
    if (cached && list_rows_->fitted_probe == probe) return list_rows_->fitted;
    // Measured at the longest cells of each column, which a long list has few of.
    std::vector<int32_t> widths = list_widths;
    std::vector<size_t> longest(widths.size(), 0);
    for (const Opt& row : *kept)
        for (size_t j = 0; j < row.columns.size() && j < widths.size(); ++j)
            longest[j] = std::max(longest[j], row.columns[j].size());
    for (const Opt& row : *kept)
        for (size_t j = 0; j < row.columns.size() && j < widths.size(); ++j)
            if (row.columns[j].size() + 2 >= longest[j])
                widths[j] = std::max(widths[j], p.text_width(row.columns[j], 2) + 10);
    if (cached) {
        list_rows_->fitted = widths;
        list_rows_->fitted_probe = probe;
    }
    return widths;
}

Rect Editor::list_panel(int width) const {
    // Along the right edge of the screen's area, the full height, unless that hides a field.
    // The key bar beside the area stays in view: its keys act on the list too.
    const Rect full{std::max(area.left, area.right - width), area.top, area.right, area.bottom};
    const Cell* f = nullptr;
    for (const Cell& c : cells)
        if (c.key == focus_key) f = &c;
    if (!f) return full;
    bool hides = false;
    for (const Cell& c : cells) {
        const Rect r = cell_rect(c);
        if (r.bottom > area.top && r.top < area.bottom && overlaps(r, full)) hides = true;
    }
    if (!hides) return full;
    // A grid's figures lie to the right: the list goes below the focused row (or above it when
    // there is more room there), so the row with its figures and the totals stay in view.
    const Rect row = cell_rect(*f);
    const Rect below{full.left, row.bottom + 2, full.right, area.bottom - footer_h};
    const Rect above{full.left, area.top, full.right, row.top - 2};
    constexpr int kEnough = 24 + 20 + 20 * 4 + 4;  // title, heads and four rows
    if (below.height() >= kEnough || below.height() >= above.height()) return below;
    return above;
}

Rect Editor::draw_list(Painter& p, Rect a) {
    area = a;
    const auto kept = kept_list_rows();
    const std::vector<Opt>& rows = *kept;
    const Cell* c = focused();
    // Each column of figures is as wide as its widest figure, the names giving way to them.
    const std::vector<int32_t> widths = fitted_list_widths(p, kept);
    int columns_w = 0;
    for (int32_t w : widths) columns_w += w;
    const Rect panel = list_panel(316 + columns_w);
    const int W = panel.width();
    const int x = panel.left;
    const int top = panel.top;
    const int height = panel.height();
    if (height <= 0) return Rect{};
    p.fill(x - 2, top, W + 2, height, Theme::rule);
    p.fill(x, top, W, height, Theme::band);
    p.fill(x, top, W, 24, Theme::accent);
    const std::string title = c && !c->list_title.empty() ? c->list_title : std::string("List");
    p.text(x + 10, top, W - 20, 24, title, Theme::text_on_accent, 1, 'l');

    const int columns = x + W - 8 - columns_w;
    int start = 28;
    if (!widths.empty()) {
        // The band of the column heads.
        p.fill(x, top + 24, W, 20, Theme::marked);
        int cx = columns;
        for (size_t i = 0; i < list_heads.size() && i < widths.size(); ++i) {
            p.text(cx, top + 24, widths[i] - 6, 20, list_heads[i], Theme::emphasis, 3, 'r');
            cx += widths[i];
        }
        start = 48;
    }
    if (rows.empty()) {
        p.text(x + 10, top + 30, W - 20, 20, "(no match)", Theme::text_faint, 5, 'l');
        return panel;
    }

    const int count = static_cast<int>(rows.size());
    int visible = (height - start - 2) / 20;
    if (visible <= 0) return panel;
    // A list longer than its panel gives its last line to the marks that say it goes on.
    const bool goes_on = count > visible && visible >= 2;
    if (goes_on) --visible;
    if (list_sel < list_top) list_top = list_sel;
    if (list_sel > list_top + visible - 1) list_top = list_sel - visible + 1;
    if (list_top < 0) list_top = 0;
    for (int i = list_top; i < count && i < list_top + visible; ++i) {
        const Opt& row = rows[static_cast<size_t>(i)];
        const int ry = top + start + (i - list_top) * 20;
        const bool sel = i == list_sel;
        if (sel) p.fill(x + 2, ry, W - 4, 20, Theme::selection);
        const Rgba main = sel ? Theme::selection_text : Theme::text;
        const Rgba dim = sel ? Theme::selection_text_secondary : Theme::label;
        if (row.detail == kListCreateMarker) {
            p.text(x + 10, ry, W - 20, 20, "Create  (Alt+C)", sel ? Theme::selection_text : Theme::emphasis, 3, 'r');
        } else if (row.detail == kListEndMarker) {
            p.text(x + 10, ry, W - 20, 20, "End of List", sel ? Theme::selection_text : Theme::label, 5, 'l');
        } else if (row.heading) {
            p.text(x + 8, ry, W - 16, 20, row.text, sel ? Theme::selection_text : Theme::emphasis, 3, 'l');
        } else {
            int cx = columns;
            for (size_t j = 0; j < row.columns.size() && j < widths.size(); ++j) {
                if (figure_text(row.columns[j])) p.figure(cx, ry, widths[j] - 6, 20, row.columns[j], main, 2, 'r');
                else p.text(cx, ry, widths[j] - 6, 20, row.columns[j], main, 2, 'r');
                cx += widths[j];
            }
            // A note takes what it needs, up to half the name column, so it is seldom cut.
            const int cw =
                row.detail.empty() ? 0 : std::min(p.text_width(row.detail, 2) + 6, std::max(140, (columns - x - 34) / 2));
            p.text(x + 14, ry, (columns - x) - cw - 20, 20, row.text, main, 0, 'l');
            if (!row.alias.empty()) {
                const int ax = x + 20 + p.text_width(row.text, 0);
                if (ax < columns - cw - 30) p.text(ax, ry, columns - cw - 10 - ax, 20, "(" + row.alias + ")", dim, 2, 'l');
            }
            if (cw > 0) p.text(columns - cw - 4, ry, cw, 20, row.detail, dim, 2, 'r');
        }
    }
    if (goes_on) {
        const int more = std::max(0, count - (list_top + visible));
        p.text(x + 10, top + start + visible * 20, W - 20, 20, scroll_marks(list_top, more), Theme::emphasis, 3, 'l');
    }
    return panel;
}

Rect Editor::error_band(const Rect& list, int height) const {
    // Just above the footer, whose totals and fields an error often speaks of; at the top when
    // the focused field stands there.
    const int bottom = area.bottom - footer_h;
    Rect band{area.left, bottom - height, area.right, bottom};
    for (const Cell& c : cells)
        if (c.key == focus_key && overlaps(cell_rect(c), band))
            band = Rect{area.left, area.top, area.right, area.top + height};
    return beside_list(band, list);
}

Rect Editor::beside_list(Rect band, const Rect& list) {
    if (list.width() > 0 && overlaps(list, band)) band.right = std::max(band.left, list.left - 2);
    return band;
}

void Editor::draw_error(Painter& p, const Rect& list) {
    // One line where it fits; else wrapped, the band as high as its lines, so a refusal beside
    // an open list is read whole. A taller band may stand elsewhere, so it is placed again.
    const int most = std::max(1, (area.height() - footer_h - 8) / 20);
    auto height = [](size_t lines) { return lines > 1 ? static_cast<int>(lines) * 20 + 8 : 28; };
    Rect band = error_band(list, 28);
    std::vector<std::string> lines = p.wrap_lines(error, band.width() - 24, 1, most);
    for (int pass = 0; pass < 4 && height(lines.size()) != band.height(); ++pass) {
        band = error_band(list, height(lines.size()));
        lines = p.wrap_lines(error, band.width() - 24, 1, most);
    }
    if (height(lines.size()) != band.height()) band = error_band(list, height(lines.size()));
    p.fill(band.left, band.top, band.width(), band.height(), Theme::error_background);
    if (lines.size() == 1) {
        p.text(band.left + 12, band.top, band.width() - 24, band.height(), error, Theme::error, 1, 'l');
        return;
    }
    for (size_t i = 0; i < lines.size(); ++i)
        p.text(band.left + 12, band.top + 4 + 20 * static_cast<int>(i), band.width() - 24, 20, lines[i], Theme::error,
               1, 'l');
}

// --- small helpers of the key handling that read the list ---

void Editor::select_first_plain_row() {
    const auto kept = kept_list_rows();
    const std::vector<Opt>& rows = *kept;
    list_sel = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!rows[r].heading && rows[r].detail != kListCreateMarker) {
            list_sel = static_cast<int32_t>(r);
            return;
        }
    }
}

void Editor::move_list_selection(int step) {
    const auto kept = kept_list_rows();
    const std::vector<Opt>& rows = *kept;
    if (rows.empty()) return;
    const int last = static_cast<int>(rows.size()) - 1;
    auto at_start = [&] { return rows[0].heading && rows.size() >= 2 ? 1 : 0; };
    int n = list_sel + step;
    if (n >= last) {
        n = last;
    } else if (n <= 0) {
        n = at_start();
    } else {
        const int dir = step > 0 ? 1 : -1;
        while (rows[static_cast<size_t>(n)].heading) {
            n += dir;
            if (n >= last) {
                n = last;
                break;
            }
            if (n <= 0) {
                n = at_start();
                break;
            }
        }
    }
    list_sel = n;
    list_moved = true;
}
