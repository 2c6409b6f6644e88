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

// Gives every label the room it needs: a column's value boxes move right rather than a long
// label being squeezed into a narrower font, as far as the values keep a useful width.
void fit_labels(FormEditor& form, Painter& p, int window_width) {
    int need[2] = {0, 0};
    bool second_column = false;
    for (const Field& f : form.fields) {
        if (!shown(f)) continue;
        const int column = group_of(f) == 1 ? 1 : 0;
        second_column = second_column || column == 1;
        if (!f.label.empty()) need[column] = std::max(need[column], p.text_width(f.label, 0) + 12);
    }
    constexpr int kValueRoom = 100;
    int main_limit = form.popup ? (form.box_width != 0 ? form.box_width : 640) - 34 - 24 - kValueRoom
                                : window_width - 24 - kValueRoom;
    if (second_column) main_limit = std::min(main_limit, form.second_x - 26 - 24 - kValueRoom);
    const int second_limit = window_width - 12 - form.second_x - kValueRoom;
    bool moved = false;
    if (need[0] > form.value_x && form.value_x < main_limit) {
        form.value_x = std::min(need[0], main_limit);
        moved = true;
    }
    if (need[1] > form.second_value_dx && form.second_value_dx < second_limit) {
        form.second_value_dx = std::min(need[1], second_limit);
        moved = true;
    }
    if (moved) form.relayout();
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

int FormEditor::win_h() const { return app ? app->content_height : 690; }

int FormEditor::box_x() { return popup ? std::max(40, (win_w() - box_w()) / 2 + 16) : 0; }

int FormEditor::box_y() {
    if (!popup) return 0;
    const int y = (win_h() - content_height()) / 2 - 40;
    return y < 0 ? 0 : y;
}

int FormEditor::content_height() {
    int sums[3] = {0, 0, 0};
    for (const Field& f : fields)
        if (shown(f)) sums[group_of(f)] += f.heading.empty() ? 24 : 54;
    int h = std::max(sums[0], sums[1]) + sums[2] + 60;
    h += extra_height;
    if (!notes.empty() && (show_notes || warning)) h += 20 * static_cast<int>(notes.size()) + 24;
    return h;
}

bool FormEditor::is_yes(const std::string& key) { return values[key] == "Yes"; }

std::vector<std::pair<const Field*, int>> FormEditor::place_rows(int* bottom) {
    std::vector<std::pair<const Field*, int>> out;
    const int start = popup ? box_y() + 36 : 50;
    int column_y[2] = {start, start};
    for (const Field& f : fields) {
        if (!shown(f) || group_of(f) == 2) continue;
        int& y = column_y[group_of(f)];
        if (!f.heading.empty()) y += 30;
        out.emplace_back(&f, y);
        y += 24;
    }
    int y = std::max(column_y[0], column_y[1]);
    if (!popup) {
        // The bottom group of a full-screen form stands on the lower edge of the content.
        int sum = 0;
        for (const Field& f : fields)
            if (shown(f) && group_of(f) == 2) sum += f.heading.empty() ? 24 : 54;
        if (sum != 0) y = std::max(y + 20, win_h() - sum - 28);
    }
    for (const Field& f : fields) {
        if (!shown(f) || group_of(f) != 2) continue;
        if (!f.heading.empty()) y += 30;
        out.emplace_back(&f, y);
        y += 24;
    }
    if (bottom) *bottom = y;
    return out;
}

// --- layout ---

void FormEditor::layout(std::vector<Cell>& out) {
    const auto rows = place_rows();
    const int bx = box_x();
    const int W = box_w();
    for (const Field& f : fields) {
        auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == &f; });
        if (at == rows.end()) continue;  // not visible
        Cell c;
        c.key = f.key;
        c.kind = f.kind;
        c.label = f.label;
        if (group_of(f) == 1) {
            c.label_x = bx + second_x;
            c.value_x = bx + second_x + second_value_dx;
        } else {
            c.label_x = bx + 24;
            c.value_x = bx + 24 + value_x;
        }
        c.y = at->second;
        c.value_w = f.width;
        if (popup) c.value_w = std::max(60, std::min(c.value_w, W - 34 - (c.value_x - bx)));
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
    fit_labels(*this, p, win_w());
    const int W = box_w();
    const int bx = box_x();
    const int by = box_y();
    const int top = area.top - scroll;
    int bottom = 0;
    const auto rows = place_rows(&bottom);
    const Rgba edge = warning ? Theme::error_text : Theme::accent;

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
        p.text(bx + 24, top + by + 6, title_w, 24, title, warning ? Theme::error_text : Theme::emphasis, 4, 'l');

    if (!popup) {
        // One panel behind each group of rows.
        struct Span {
            int top = INT_MAX;
            int bottom = INT_MIN;
            bool any = false;
        } spans[3];
        for (const auto& [f, y] : rows) {
            Span& s = spans[group_of(*f)];
            s.any = true;
            s.top = std::min(s.top, y - (f->heading.empty() ? 0 : 30));
            s.bottom = std::max(s.bottom, y + 24);
        }
        const int left[3] = {12, second_x - 14, 12};
        int right[3];
        const int limit = win_w() - 12;
        if (spans[1].any) {
            const int shared_top = spans[0].any ? std::min(spans[0].top, spans[1].top) : spans[1].top;
            const int shared_bottom = spans[0].any ? std::max(spans[0].bottom, spans[1].bottom) : spans[1].bottom;
            for (int g = 0; g < 2; ++g) {
                spans[g].top = shared_top;
                spans[g].bottom = shared_bottom;
            }
            right[0] = second_x - 26;
            right[1] = right[2] = std::min(second_x + second_value_dx + 300, limit);
        } else {
            right[0] = right[1] = right[2] = std::min(value_x + 444, limit);
        }
        for (int g = 0; g < 3; ++g) {
            if (!spans[g].any) continue;
            const int y = top + spans[g].top - 10;
            const int h = spans[g].bottom - spans[g].top + 16;
            p.fill(left[g], y, right[g] - left[g], h, Theme::background);
            p.fill(left[g], y, 3, h, Theme::accent);
        }
    }

    for (const auto& [f, y] : rows) {
        if (f->heading.empty()) continue;
        const int g = group_of(*f);
        const int x = g == 1 ? bx + second_x : bx + 24;
        p.text(x, top + y - 26, 400, 22, f->heading, Theme::emphasis, 1, 'l');
        int length = g == 1 ? 440 : 500;
        if (g == 2) length = std::min(second_x + 440, box_width != 0 ? W - 40 : 600);
        int x1 = x + length;
        if (popup) x1 = std::min(x1, bx - 16 + W - 18);
        if (x1 > x) p.hline(x, x1, top + y - 4, Theme::rule);
    }

    if (!notes.empty() && (show_notes || warning)) {
        int y = bottom + extra_height + 24;
        const int w = popup ? W - 48 : 900;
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
