// Forms built from fields: row placement in two columns and a bottom group, the cells with
// their setters, the frame, headings and notes, the accept and delete flows and the keys of a
// view-only form; and the one-line input box.
#include "app/form_editor.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "core/books.h"
#include "core/master_renames.h"

namespace {

bool shown(const Field& f) { return !f.visible || f.visible(); }

// 0 main column, 1 second column, 2 bottom group.
int group_of(const Field& f) {
    if (f.column == 0) return 0;
    return f.column > 1 ? 2 : 1;
}

// The column a group's labels and values line up with: the bottom group's are the main column's.
int column_of(const Field& f) { return group_of(f) == 1 ? 1 : 0; }

// A value box keeps at least this much of its width when the columns must share the window.
constexpr int kLeastValue = 100;
// Between the end of the main column's values and the second column's labels: the main
// panel ends 26 before those labels, the second begins 14 before them.
constexpr int kColumnGap = 32;
// A popup keeps this much of the window free on either side.
constexpr int kPopupMargin = 24;

// The least label-to-value distance that still shows a label of that need whole: the text
// narrowed as far as the painter narrows any text, and the room after it.
int least_label_room(int need) { return need <= 12 ? need : (need - 12) * 70 / 100 + 1 + 12; }

bool upper_cased(const Field& f) { return f.upper || f.key == "gstin" || f.key == "pan" || f.key == "ifsc"; }

// Runs the accept hook; an exception becomes the form's error line and the form stays.
void run_accept_hook(FormEditor& form) {
    App* a = form.app;
    try {
        // A copy: the hook may close or rebuild the form while it runs.
        const auto hook = form.on_accept;
        hook(form);
        if (a) a->sound(3);
    } catch (const std::exception& e) {
        form.error = e.what();
        if (a) a->invalidate();
    }
}

}  // namespace

Field form_field(const std::string& key, const std::string& label, int kind, int width) {
    Field f;
    f.key = key;
    f.label = label;
    f.kind = kind;
    f.width = width;
    return f;
}

KeyAction alt_key_action(const std::string& key_text, const std::string& label, int32_t code,
                         std::function<void()> action) {
    KeyAction k;
    k.key_text = key_text;
    k.label = label;
    k.code = code;
    k.alt = true;
    k.action = std::move(action);
    return k;
}

std::string FormBase::title() { return static_cast<FormEditor&>(*this).title; }

std::string FormBase::config_prefix() { return static_cast<FormEditor&>(*this).config_prefix; }

std::vector<ConfigOption> FormBase::config_options() { return static_cast<FormEditor&>(*this).config_options; }

// --- measures ---

int FormEditor::win_w() const { return app ? app->content_width : 1084; }

int FormEditor::box_w() const {
    const int asked = box_width != 0 ? box_width : 640;
    return std::min(asked, std::max(200, win_w() - 2 * kPopupMargin));
}

int FormEditor::win_h() const { return app ? app->content_height : 690; }

int FormEditor::box_x() { return popup ? std::max(kPopupMargin + 16, (win_w() - box_w()) / 2 + 16) : 0; }

int FormEditor::box_y() {
    if (!popup) return 0;
    const int y = (win_h() - content_height()) / 2 - 40;
    return y < 0 ? 0 : y;
}

int FormEditor::content_height() {
    int sums[3] = {0, 0, 0};
    for (const Field& f : fields)
        if (shown(f)) sums[group_of(f)] += f.heading.empty() ? 24 : 54;
    // Stacked, the second column's rows follow the main column's.
    const int columns_h = columns().stacked ? sums[0] + sums[1] : std::max(sums[0], sums[1]);
    int h = columns_h + sums[2] + 60;
    h += extra_height;
    if (!notes.empty() && (show_notes || warning)) h += 20 * static_cast<int>(notes.size()) + 24;
    return h;
}

bool FormEditor::is_yes(const std::string& key) { return values[key] == "Yes"; }

int FormEditor::content_end() {
    if (popup) return box_y() + 8 + content_height() + 8;
    if (notes.empty() || !(show_notes || warning)) return 0;
    int bottom = 0;
    place_rows(&bottom);
    return bottom + extra_height + 24 + 20 * static_cast<int>(notes.size()) + 8;
}

FormEditor::Columns FormEditor::columns() {
    Columns c;
    c.box_w = box_w();
    // Every value box ends inside the popup's frame, or 24 inside the window's content area.
    const int right = popup ? c.box_w - 34 : win_w() - 24;
    // The bottom group spans the form's width under both columns: beside a second column its
    // values do not widen the main one.
    int widest[2] = {0, 0}, bottom = 0;
    bool second = false;
    for (const Field& f : fields) {
        if (!shown(f)) continue;
        int& w = group_of(f) == 2 ? bottom : widest[column_of(f)];
        w = std::max(w, f.width);
        second = second || column_of(f) == 1;
    }
    if (!second) widest[0] = std::max(widest[0], bottom);
    // Labels whole first: a long label moves its column's values right.
    const int dx[2] = {std::max(value_x, label_need_[0]), std::max(second_value_dx, label_need_[1])};
    const int least_value[2] = {std::min(widest[0], kLeastValue), std::min(widest[1], kLeastValue)};
    const int least_dx[2] = {std::min(dx[0], label_need_[0] > 0 ? least_label_room(label_need_[0]) : value_x),
                             std::min(dx[1], label_need_[1] > 0 ? least_label_room(label_need_[1]) : second_value_dx)};
    c.second_x = second_x;
    c.main_right = c.second_right = right;
    if (!second) {
        c.main_dx = std::max(std::min(dx[0], right - 24 - least_value[0]), least_dx[0]);
        return c;
    }
    // As built, the values cut to their column where they would run past it.
    c.main_dx = dx[0];
    c.second_dx = dx[1];
    c.main_right = second_x - kColumnGap;
    if (24 + dx[0] + least_value[0] <= c.main_right && second_x + dx[1] + least_value[1] <= right) return c;
    // Sharing the width: each column gets its least; then its labels whole, then its values
    // as wide as built, as far as the room goes, each step shared in proportion to what the
    // columns lack of it.
    const int room = right - 24 - kColumnGap;
    const int least[2] = {least_dx[0] + least_value[0], least_dx[1] + least_value[1]};
    if (least[0] + least[1] <= room) {
        int label[2] = {least_dx[0], least_dx[1]};
        int value[2] = {least_value[0], least_value[1]};
        int left = room - least[0] - least[1];
        auto grow = [&left](int (&now)[2], const int (&want)[2]) {
            const int lacking = want[0] - now[0] + want[1] - now[1];
            if (lacking <= 0 || left <= 0) return;
            const int given = std::min(left, lacking);
            for (int i = 0; i < 2; ++i) now[i] += static_cast<int>(static_cast<int64_t>(given) * (want[i] - now[i]) / lacking);
            left -= given;
        };
        grow(label, dx);
        const int built[2] = {std::max(value[0], widest[0]), std::max(value[1], widest[1])};
        grow(value, built);
        c.main_dx = label[0];
        c.second_dx = label[1];
        c.main_right = 24 + label[0] + value[0];
        c.second_x = c.main_right + kColumnGap;
        c.second_right = right;
        return c;
    }
    // One column: the second column's rows under the main column's, every label at the same
    // distance from its value.
    c.stacked = true;
    const int value = std::max(least_value[0], least_value[1]);
    c.main_dx = c.second_dx =
        std::max(std::min(std::max(dx[0], dx[1]), right - 24 - value), std::max(least_dx[0], least_dx[1]));
    c.second_x = 24;
    c.main_right = c.second_right = right;
    return c;
}

std::vector<std::pair<const Field*, int>> FormEditor::place_rows(int* bottom) {
    std::vector<std::pair<const Field*, int>> out;
    const bool stacked = columns().stacked;
    const int start = popup ? box_y() + 36 : 50;
    int column_y[2] = {start, start};
    auto place = [&](const Field& f, int& y) {
        if (!f.heading.empty()) y += 30;
        out.emplace_back(&f, y);
        y += 24;
    };
    for (const Field& f : fields)
        if (shown(f) && (group_of(f) == 0 || (group_of(f) == 1 && !stacked))) place(f, column_y[group_of(f)]);
    int y = std::max(column_y[0], column_y[1]);
    if (stacked)
        for (const Field& f : fields)
            if (shown(f) && group_of(f) == 1) place(f, y);
    if (!popup) {
        // The bottom group of a full-screen form stands on the lower edge of the content.
        int sum = 0;
        for (const Field& f : fields)
            if (shown(f) && group_of(f) == 2) sum += f.heading.empty() ? 24 : 54;
        if (sum != 0) y = std::max(y + 20, win_h() - sum - 28);
    }
    for (const Field& f : fields)
        if (shown(f) && group_of(f) == 2) place(f, y);
    if (bottom) *bottom = y;
    return out;
}

// --- layout ---

void FormEditor::layout(std::vector<Cell>& out) {
    const Columns fit = columns();
    laid_out_ = fit;
    const auto rows = place_rows();
    const int bx = box_x();
    // Stacked, the cells follow the rows down the one column; else the order the fields were built.
    std::vector<const Field*> order;
    if (fit.stacked) {
        for (const auto& row : rows) order.push_back(row.first);
    } else {
        for (const Field& f : fields) order.push_back(&f);
    }
    for (const Field* field : order) {
        const Field& f = *field;
        auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == &f; });
        if (at == rows.end()) continue;  // not visible
        Cell c;
        c.key = f.key;
        c.kind = f.kind;
        c.label = f.label;
        int right;
        if (column_of(f) == 1) {
            c.label_x = bx + fit.second_x;
            c.value_x = bx + fit.second_x + fit.second_dx;
            right = fit.second_right;
        } else {
            c.label_x = bx + 24;
            c.value_x = bx + 24 + fit.main_dx;
            right = group_of(f) == 2 ? std::max(fit.main_right, fit.second_right) : fit.main_right;
        }
        c.y = at->second;
        c.value_w = std::max(60, std::min(f.width, bx + right - c.value_x));
        c.align = 'l';
        c.font = 0;
        c.pinned = false;
        c.ends_group = false;
        const std::string key = f.key;
        const bool up = upper_cased(f);
        c.get = [this, key] { return values[key]; };
        c.set = [this, key, up, validator = f.validator](const std::string& typed) {
            std::string t = typed;
            if (up)
                for (char& ch : t)
                    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            if (validator) {
                const std::string message = validator(t);
                if (!message.empty()) throw std::runtime_error(message);
            }
            values[key] = t;
            if (on_change) {
                const auto hook = on_change;
                hook(*this, key);
            }
        };
        c.options = f.options;
        c.master = f.master;
        c.list_title = f.list_title;
        c.masked = f.masked;
        c.on_change = f.on_change;
        c.upper = up;
        c.quantity = f.quantity;
        c.focusable = f.kind != CellKind::read_only;
        out.push_back(std::move(c));
    }
}

// --- drawing ---

bool FormEditor::follow_masters(int64_t since) {
    bool changed = false;
    for (const Field& f : fields) {
        auto value = values.find(f.key);
        if (value != values.end() &&
            follow_name(app->books.master_renames, f.named.empty() ? f.master : f.named, since, value->second))
            changed = true;
    }
    return changed;
}

void FormEditor::draw_header(Painter& p, Rect area) {
    // The labels as this drawing measures them, and the window it has, may move the columns.
    int need[2] = {0, 0};
    for (const Field& f : fields)
        if (shown(f) && !f.label.empty())
            need[column_of(f)] = std::max(need[column_of(f)], p.text_width(f.label, 0) + 12);
    label_need_[0] = need[0];
    label_need_[1] = need[1];
    const Columns fit = columns();
    if (fit != laid_out_) {
        // Laid out again, the field being typed in keeps its text and stays in view.
        relayout();
        if (const int at = find_cell(focus_key); at >= 0) bring_into_view(at);
    }

    const int W = fit.box_w;
    const int bx = box_x();
    const int by = box_y();
    const int top = area.top - scroll;
    int bottom = 0;
    const auto rows = place_rows(&bottom);
    const Rgba edge = warning ? Theme::error_text : Theme::accent;
    // The group whose column a field's row stands in: stacked, the second column's are the main one's.
    auto placed = [&](const Field& f) { return fit.stacked && group_of(f) == 1 ? 0 : group_of(f); };

    if (popup) {
        const int h = content_height();
        p.fill(bx - 12, top + by + 12, W, h, Theme::shadow);
        p.fill(bx - 16, top + by + 8, W, h, Theme::panel);
        p.frame(bx - 16, top + by + 8, W, h, edge);
        p.fill(bx - 16, top + by + 8, W, warning ? 5 : 3, edge);
    }

    const int title_w = box_width != 0 ? std::min(W - 40, 600) : 600;
    // In a popup the title stands inside the frame, below its top band and above the first row.
    if (popup)
        p.text(bx + 24, top + by + 14, std::min(title_w, W - 48), 22, title,
               warning ? Theme::error_text : Theme::emphasis, 4, 'l');
    else
        p.text(bx + 24, top + by + 6, std::min(title_w, win_w() - 48), 24, title,
               warning ? Theme::error_text : Theme::emphasis, 4, 'l');

    if (!popup) {
        // One panel behind each group of rows.
        struct Span {
            int top = INT_MAX;
            int bottom = INT_MIN;
            bool any = false;
        } spans[3];
        for (const auto& [f, y] : rows) {
            Span& s = spans[placed(*f)];
            s.any = true;
            s.top = std::min(s.top, y - (f->heading.empty() ? 0 : 30));
            s.bottom = std::max(s.bottom, y + 24);
        }
        const int left[3] = {12, fit.second_x - 14, 12};
        int right[3];
        const int limit = win_w() - 12;
        if (spans[1].any) {
            const int shared_top = spans[0].any ? std::min(spans[0].top, spans[1].top) : spans[1].top;
            const int shared_bottom = spans[0].any ? std::max(spans[0].bottom, spans[1].bottom) : spans[1].bottom;
            for (int g = 0; g < 2; ++g) {
                spans[g].top = shared_top;
                spans[g].bottom = shared_bottom;
            }
            right[0] = fit.second_x - 26;
            right[1] = right[2] = std::min(fit.second_x + fit.second_dx + 300, limit);
        } else {
            right[0] = right[1] = right[2] = std::min(fit.main_dx + 444, limit);
        }
        for (int g = 0; g < 3; ++g) {
            if (!spans[g].any) continue;
            const int y = top + spans[g].top - 10;
            const int h = spans[g].bottom - spans[g].top + 16;
            p.fill(left[g], y, right[g] - left[g], h, Theme::background);
            p.fill(left[g], y, 3, h, Theme::accent);
        }
    }

    // A heading and its rule end where its column's values may end.
    const int column_end[3] = {fit.main_right, fit.second_right, std::max(fit.main_right, fit.second_right)};
    for (const auto& [f, y] : rows) {
        if (f->heading.empty()) continue;
        const int g = placed(*f);
        const int x = g == 1 ? bx + fit.second_x : bx + 24;
        const int end = bx + column_end[g];
        p.text(x, top + y - 26, std::min(400, end - x), 22, f->heading, Theme::emphasis, 1, 'l');
        int length = g == 1 ? 440 : 500;
        if (g == 2) length = std::min(fit.second_x + 440, box_width != 0 ? W - 40 : 600);
        const int x1 = std::min(x + length, end);
        if (x1 > x) p.hline(x, x1, top + y - 4, Theme::rule);
    }

    if (!notes.empty() && (show_notes || warning)) {
        int y = bottom + extra_height + 24;
        const int w = popup ? W - 48 : std::min(900, win_w() - 48);
        for (const std::string& note : notes) {
            p.text(bx + 24, top + y, w, 20, note, warning ? Theme::error_text : Theme::label, 2, 'l');
            y += 20;
        }
    }
}

// --- buttons and hints ---

std::vector<Button> FormEditor::buttons() {
    std::vector<Button> out;
    if (display_only) return out;
    for (const KeyAction& k : keys) out.push_back(Button{k.key_text, k.label, k.code, k.ctrl, k.alt, k.enabled});
    return out;
}

std::vector<Button> FormEditor::hints() {
    if (display_only) return {Button{"Esc", "Back", vk::Escape, false, false, true}};
    std::vector<Button> out{Button{"Q", "Quit", 'Q', true, false, true}, Button{"A", "Accept", 'A', true, false, true}};
    if (on_delete) out.push_back(Button{"D", "Delete", 'D', false, true, true});
    return out;
}

// --- accept and keys ---

void FormEditor::accept() {
    App* a = app;
    if (!on_accept) {
        if (a) a->pop();
        return;
    }
    if (confirm.empty() || in_accept || !a) {
        run_accept_hook(*this);
        return;
    }
    a->confirm(confirm, [this] { run_accept_hook(*this); });
}

bool FormEditor::extra_key(const Key& k) {
    App* a = app;
    const bool plain = !k.ctrl && !k.alt;
    if (display_only) {
        if (k.ch != 0) return true;
        if ((plain && k.vk == vk::Escape) || (k.ctrl && !k.alt && (k.vk == 'A' || k.vk == 'Q'))) {
            if (a) a->pop();
            return true;
        }
        if (plain && (k.vk == vk::Enter || k.vk == vk::Down || k.vk == vk::Tab)) {
            if (cells.empty()) relayout();
            for (int i = find_cell(focus_key) + 1; i < static_cast<int>(cells.size()); ++i) {
                const Cell& c = cells[static_cast<size_t>(i)];
                if (c.focusable && c.kind != CellKind::read_only) {
                    const std::string next = c.key;
                    focus(next);
                    return true;
                }
            }
            if (a) a->pop();
            return true;
        }
        if (plain && k.vk == vk::Up) move_focus(-1);
        return true;
    }

    if (k.ch != 0) return false;
    for (const KeyAction& ka : keys) {
        if (ka.code != k.vk || ka.ctrl != k.ctrl || ka.alt != k.alt) continue;
        // A copy: committing may rebuild the keys through a change hook.
        const auto action = ka.action;
        if (focused() && !fresh && !commit(false)) return true;
        action();
        return true;
    }
    if (k.vk == 'D' && k.alt && !k.ctrl && on_delete && a) {
        a->confirm("Delete?", [this, a] {
            try {
                const auto del = on_delete;
                del();
            } catch (const std::exception& e) {
                a->message(e.what(), true);
                return;
            }
            a->pop();
            a->message("Deleted");
        });
        return true;
    }
    return false;
}

// --- the input box ---

std::unique_ptr<FormEditor> make_input(App& app, const std::string& title, const std::string& label,
                                       const std::string& initial, std::function<void(const std::string&)> on_done) {
    (void)app;  // the box learns its App when it is pushed
    auto form = std::make_unique<FormEditor>();
    form->title = title;
    form->popup = true;
    form->box_width = 520;
    form->confirm.clear();
    form->values["x"] = initial;
    const bool date = label.find("Date") != std::string::npos;
    Field f;
    f.key = "x";
    f.label = label;
    f.kind = date ? CellKind::date : CellKind::text;
    f.width = 260;
    if (date) {
        form->box_width = 300;
        form->value_x = 70;
        f.width = 150;
    }
    form->fields.push_back(std::move(f));
    form->on_accept = [on_done = std::move(on_done)](FormEditor& box) {
        const std::string value = box.values["x"];
        App* a = box.app;
        if (a) a->pop();
        if (!on_done) return;
        if (!a) {
            on_done(value);
            return;
        }
        // The box has closed: its error line is gone, so a failure goes to the message line.
        try {
            on_done(value);
        } catch (const std::exception& e) {
            a->message(e.what(), true);
        }
    };
    return form;
}
