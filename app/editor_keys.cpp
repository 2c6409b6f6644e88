// The Editor's keyboard: typing, the key table, the clipboard, masters opened or created from
// a list field, and the commit that turns typed text into a stored value by the cell's kind.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/editor.h"
#include "app/key_script.h"
#include "app/typed_date.h"
#include "core/date_parse.h"
#include "core/dates.h"
#include "core/text_fold.h"
#include "core/typed_number.h"

namespace {

// A row that stands for a master of the list: not a heading, not Create, not End of List.
bool plain_row(const std::vector<Opt>& rows, int sel) {
    if (sel < 0 || sel >= static_cast<int>(rows.size())) return false;
    const Opt& o = rows[static_cast<size_t>(sel)];
    return !o.heading && o.detail != kListCreateMarker && o.detail != kListEndMarker;
}

const std::string& stored_text(const Opt& o) { return o.value.empty() ? o.text : o.value; }

// "1,200*3+18" worked strictly from left to right; false when a piece is not a number.
bool calculate(const std::string& t, double* result) {
    // The running value starts at 0 with '+', so the first number is added to zero; each later
    // operator then applies the next number to the running value with no precedence, so "2+3*4"
    // gives 20, not 14. For example, "1,200*3+18" gives 1200, then 3600, then 3618.
    double value = 0;
    char op = '+';
    std::string number;
    bool ok = true;
    // A piece that typed_number refuses marks the whole result as failed, but the loop still runs
    // to the end of the text.
    auto apply = [&] {
        double x = 0;
        if (!typed_number(number, &x)) ok = false;
        switch (op) {
            case '+': value += x; break;
            case '-': value -= x; break;
            case '*': value *= x; break;
            case '/':
                // A zero divisor leaves the running value as it was.
                if (x != 0) value /= x;
                break;
        }
        number.clear();
    };
    for (char ch : t) {
        // Grouping commas and blanks are dropped anywhere, so "1,200" reads as 1200.
        if (ch == ',' || ch == ' ' || ch == '\t') continue;
        // A minus with no digits gathered yet is a sign, not an operator: in "5*-2" it starts
        // "-2", and the result is -10.
        if (ch == '-' && number.empty()) {
            number += ch;
        } else if (ch == '*' || ch == '/' || ch == '+' || ch == '-') {
            apply();
            op = ch;
        } else {
            number += ch;
        }
    }
    // The last number has no operator after it, so it is applied once the loop ends.
    apply();
    *result = value;
    return ok;
}

// Checks a number or amount field's text and works out a calculation in it; false when the
// text is not a number.
bool convert_number(std::string& t) {
    // An empty field is accepted and stays empty.
    if (t.empty()) return true;
    const size_t op = t.find_first_of("*/+");
    // Only '*', '/' or '+' after the first character starts a calculation. A text whose only
    // operator is '-', such as "10-3", goes to typed_number unchanged.
    if (op != std::string::npos && op > 0) {
        double v = 0;
        if (!calculate(t, &v)) return false;
        // A result of -0.0 compares equal to 0, so assigning 0 makes it positive and "%.4f" prints
        // no minus sign.
        if (v == 0) v = 0;  // no "-0"
        char buffer[400];  // the widest double in "%.4f" is 309 digits and the decimals
        std::snprintf(buffer, sizeof buffer, "%.4f", v);
        std::string out = buffer;
        // Trailing zeros and then a bare dot are cut from the fixed decimals: "3618.0000" becomes
        // "3618" and "2.5000" becomes "2.5".
        if (out.find('.') != std::string::npos) {
            while (!out.empty() && out.back() == '0') out.pop_back();
            if (!out.empty() && out.back() == '.') out.pop_back();
        }
        t = out;
    }
    // The worked-out text is checked again, so it must also read as a number.
    return typed_number(t, nullptr);
}

}  // namespace

void set_clipboard_text(App& app, const std::string& text) { app.window.set_clipboard_text(text); }

void Editor::create_master(const std::string& kind, std::function<void(const std::string&)> done) {
    // Without an app or a form hook, nothing opens and done is never called.
    if (!app || !app->hooks.master_form) return;
    // A field still holding its loaded value gives no name; otherwise the typed text prefills the
    // new master's name.
    const std::string name = fresh ? std::string() : utf16_to_utf8(edit);
    std::unique_ptr<Screen> form = app->hooks.master_form(*app, kind, 0, std::move(done), name);
    if (form) app->push(std::move(form));
}

// --- keys ---

bool Editor::key(const Key& k) {
    // Kept list rows serve only until the next key, so they are dropped first. Every list look in
    // this key's handling then works over the books as they stand now.
    list_rows_.reset();
    look_at_masters();
    // After Y or N has filled a yes/no cell and moved on, the rest of the word ("es" or "o") is
    // swallowed letter by letter. Any other key clears the rest and is handled as usual.
    if (!yes_no_rest_.empty()) {
        const bool plain = k.ch != 0 && !k.ctrl && !k.alt;
        if (plain && std::towlower(static_cast<wint_t>(k.ch)) == static_cast<wint_t>(yes_no_rest_.front())) {
            yes_no_rest_.erase(0, 1);
            return true;
        }
        yes_no_rest_.clear();
    }
    if (extra_key(k)) return true;
    // The focused key may have left the layout, so focus falls back to the first cell.
    if (find_cell(focus_key) < 0) focus_first();
    // Any key that carries a character is typing; only keys without one reach the key table.
    if (k.ch != 0) return type_char(k.ch);
    return table_key(k);
}

bool Editor::type_char(char16_t ch) {
    Cell* c = focused();
    if (!c) return false;
    // A read-only cell swallows characters so that they reach nothing else.
    if (c->kind == CellKind::read_only) return true;
    if (c->kind == CellKind::yes_no) {
        // Only Y and N count; other letters are swallowed. The rest of the word is set after
        // commit(true) has moved on, so key() can swallow it next.
        if (ch == u'Y' || ch == u'y' || ch == u'N' || ch == u'n') {
            const bool yes = ch == u'Y' || ch == u'y';
            edit = yes ? u"Yes" : u"No";
            fresh = false;
            commit(true);
            yes_no_rest_ = yes ? u"es" : u"o";
        }
        return true;
    }
    if (c->upper) ch = static_cast<char16_t>(std::towupper(static_cast<wint_t>(ch)));
    // The first character replaces the loaded value instead of being added to it, with the caret
    // at the end.
    if (fresh) {
        edit.clear();
        fresh = false;
        caret = -1;
        edit.insert(edit.begin(), ch);
    } else {
        // A caret of -1, or one past the text, inserts at the end. A set caret moves past the new
        // character, while -1 stays -1 so it keeps following the end.
        const size_t pos = caret >= 0 && static_cast<size_t>(caret) <= edit.size() ? static_cast<size_t>(caret) : edit.size();
        edit.insert(edit.begin() + static_cast<std::ptrdiff_t>(pos), ch);
        if (caret >= 0) caret = static_cast<int32_t>(pos + 1);
    }
    // Typing sends the selection back to the top, then to the first master row. Enter then takes
    // the best match rather than Create.
    list_sel = 0;
    list_moved = false;
    if (focus_has_list()) select_first_plain_row();
    return true;
}

bool Editor::table_key(const Key& k) {
    const bool plain = !k.ctrl && !k.alt;
    const bool ctrl = k.ctrl && !k.alt;
    const bool alt = k.alt && !k.ctrl;
    Cell* c = focused();
    // Yes/no and read-only cells take no caret moves and no paste.
    const bool fixed = c && (c->kind == CellKind::yes_no || c->kind == CellKind::read_only);
    const int len = static_cast<int>(edit.size());

    if (ctrl && k.vk == 'A') {
        // Ctrl+A first stores a typed value, and a yes/no cell even when it is as loaded. A failed
        // store leaves its error showing and does not accept.
        if (c && (!fresh || c->kind == CellKind::yes_no) && !commit(false)) return true;
        // in_accept is cleared even when accept throws, before the exception goes on.
        in_accept = true;
        try {
            accept();
        } catch (...) {
            in_accept = false;
            throw;
        }
        in_accept = false;
        return true;
    }
    if (ctrl && k.vk == 'Q') {
        if (app) app->pop();
        return true;
    }
    if (plain && k.vk == vk::Escape) {
        // With an untouched field or no getter, Escape leaves the screen. Typed text that differs
        // from the stored value is answered instead by focusing the same key again.
        if (fresh || !c || !c->get) {
            escape();
        } else if (edit != utf8_to_utf16(c->get())) {
            const std::string key = focus_key;
            focus(key);
        } else {
            escape();
        }
        return true;
    }
    if (plain && k.vk == vk::Enter) {
        commit(true);
        return true;
    }
    if (ctrl && k.vk == vk::Enter) {
        if (!c) return false;
        open_named_master();
        return true;
    }
    // A plain Tab stores and moves on like Enter. Shift+Tab with Ctrl or Alt moves back without
    // storing, and other Tab keys are not handled.
    if (k.vk == vk::Tab) {
        if (plain) {
            commit(true);
            return true;
        }
        if (k.shift && (k.ctrl || k.alt)) {
            move_focus(-1);
            return true;
        }
        return false;
    }
    if (alt && k.vk == 'C') {
        if (!c) return false;
        // On a number or amount field with no master, Alt+C opens the calculator with the typed
        // text (empty while the field is as loaded). On a master field it opens the creation form
        // instead.
        if ((c->kind == CellKind::number || c->kind == CellKind::amount) && c->master.empty()) {
            if (app && app->hooks.open_calculator)
                app->hooks.open_calculator(*app, this, c->key, fresh ? std::string() : utf16_to_utf8(edit));
            return true;
        }
        if (!c->master.empty()) {
            const std::string key = c->key;
            // Only the key is captured, not the cell: the cells may be rebuilt before the form
            // finishes.
            create_master(c->master, [this, key](const std::string& name) { created_from_key(key, name); });
            return true;
        }
        return false;
    }
    // Ctrl+C and Ctrl+Insert copy; Ctrl+V, Shift+Insert and Ctrl+Shift+Insert paste.
    const bool copy = (ctrl && k.vk == 'C') || (ctrl && !k.shift && k.vk == vk::Insert);
    const bool paste = (ctrl && k.vk == 'V') || (plain && k.shift && k.vk == vk::Insert) ||
                       (ctrl && k.shift && k.vk == vk::Insert);
    if (copy) return copy_value();
    if (paste) {
        if (!c || fixed) return false;
        return paste_text();
    }
    // Every key past here must have no Ctrl or Alt.
    if (!plain) return false;

    switch (k.vk) {
        // Up moves without storing. Down away from a list stores first and stays put when the
        // store fails.
        case vk::Up:
            if (focus_has_list())
                move_list_selection(-1);
            else
                move_focus(-1);
            return true;
        case vk::Down:
            if (focus_has_list()) {
                move_list_selection(+1);
            } else if (commit(false)) {
                move_focus(+1);
            }
            return true;
        case vk::PageUp:
        case vk::PageDown:
            // Page keys move the list selection by ten rows; without a list they are swallowed.
            if (focus_has_list()) move_list_selection(k.vk == vk::PageUp ? -10 : +10);
            return true;
        case vk::Home:
        case vk::End:
            if (!c || fixed) return false;
            // Home and End end the loaded state, so a character typed next is inserted at the
            // caret instead of replacing the value.
            fresh = false;
            caret = k.vk == vk::Home ? 0 : -1;
            return true;
        case vk::Left:
            if (!c || fixed || fresh || len == 0) return false;
            // A caret of -1 means the end, so Left on "abc" puts it at 2; it never goes below 0.
            caret = caret < 0 ? len - 1 : std::min(static_cast<int>(caret), len) - 1;
            if (caret < 0) caret = 0;
            return true;
        case vk::Right:
            if (!c || fixed || fresh || len == 0) return false;
            // Right at the end does nothing. Reaching the length turns the caret back to -1, so
            // the end has only one form.
            if (caret >= 0) {
                caret = std::min(static_cast<int>(caret), len) + 1;
                if (caret >= len) caret = -1;
            }
            return true;
        case vk::Back: {
            if (!c) return false;
            // Backspace on an empty or untouched field goes back to the previous field instead of
            // erasing.
            if (edit.empty() || fresh) {
                move_focus(-1);
                return true;
            }
            // The character before the caret is erased; a caret at 0 erases nothing.
            const int pos = caret >= 0 && caret <= len ? static_cast<int>(caret) : len;
            if (pos > 0) {
                edit.erase(static_cast<size_t>(pos - 1), 1);
                if (caret >= 0) caret = pos - 1;
            }
            // The list follows what is left as it follows typing: an erased ledger of a new
            // line selects End of List, never Create.
            list_sel = 0;
            list_moved = false;
            if (focus_has_list()) select_first_plain_row();
            return true;
        }
        case vk::Delete:
            if (!c) return false;
            // Delete erases the character under the caret. At the end, or on a loaded value, it
            // clears the whole field.
            if (caret >= 0 && caret < len && !fresh) {
                edit.erase(static_cast<size_t>(caret), 1);
                if (caret >= static_cast<int>(edit.size())) caret = -1;
            } else {
                edit.clear();
                fresh = false;
                caret = -1;
            }
            list_moved = false;
            if (focus_has_list()) select_first_plain_row();
            return true;
        default:
            return false;
    }
}

bool Editor::copy_value() {
    Cell* c = focused();
    if (!c || !app) return false;
    // A password stays where it is: not on the clipboard, not in the message line.
    if (c->masked) return true;
    // On a list field that is untouched or empty, the selected master row's text is copied.
    // Otherwise the typed text is copied, or the stored value when nothing is typed.
    std::string text = utf16_to_utf8(edit);
    if (focus_has_list() && (fresh || text.empty())) {
        const auto kept = kept_list_rows();
        const std::vector<Opt>& rows = *kept;
        if (plain_row(rows, list_sel)) text = rows[static_cast<size_t>(list_sel)].text;
    }
    c = focused();
    if (text.empty() && c && c->get) text = c->get();
    // The clipboard is set even to empty text; the message shows only when something was copied.
    set_clipboard_text(*app, text);
    if (!text.empty()) app->message("Copied: " + text, false);
    return true;
}

bool Editor::paste_text() {
    if (!app) return false;
    std::string text = app->window.clipboard_text();
    // Only the first line: a field holds one line whichever line end the text uses.
    const size_t end = text.find_first_of("\r\n");
    // The text is cut at the first CR or LF.
    if (end != std::string::npos) text.resize(end);
    // An empty first line leaves the field as it was.
    if (text.empty()) return true;
    const std::u16string piece = utf8_to_utf16(text);
    // An untouched field is replaced by the pasted text; otherwise it goes in at the caret, and a
    // set caret moves past it.
    if (fresh) {
        edit.clear();
        fresh = false;
        caret = -1;
        edit = piece;
    } else {
        const size_t pos = caret >= 0 && static_cast<size_t>(caret) <= edit.size() ? static_cast<size_t>(caret) : edit.size();
        edit.insert(pos, piece);
        if (caret >= 0) caret = static_cast<int32_t>(pos + piece.size());
    }
    list_sel = 0;
    list_moved = false;
    if (focus_has_list()) select_first_plain_row();
    return true;
}

void Editor::open_named_master() {
    Cell* c = focused();
    if (!c || c->master.empty()) return;
    const std::string kind = c->master;
    // The stored value names the master, unless a master row is selected in the list, whose stored
    // text wins. A blank name opens nothing.
    std::string name = c->get ? c->get() : std::string();
    if (focus_has_list()) {
        const auto kept = kept_list_rows();
        const std::vector<Opt>& rows = *kept;
        if (plain_row(rows, list_sel)) name = stored_text(rows[static_cast<size_t>(list_sel)]);
    }
    if (trim(name).empty()) return;
    if (app && app->hooks.open_field_master) app->hooks.open_field_master(*app, kind, name);
}

void Editor::created_from_key(const std::string& key, const std::string& name) {
    // The layout is rebuilt before the lookup because the form may have changed the data. A
    // missing cell, or one without a setter, is only focused again.
    relayout();
    const int i = find_cell(key);
    if (i < 0 || !cells[static_cast<size_t>(i)].set) {
        relayout();
        focus(key);
        return;
    }
    const auto set = cells[static_cast<size_t>(i)].set;
    try {
        set(name);
    } catch (const std::exception& e) {
        // The setter's message shows and the focus stays on the field without moving on.
        error = e.what();
        relayout();
        focus(key);
        return;
    }
    dirty = true;
    relayout();
    focus(key);
    // on_change is copied before the call because it may rebuild the cells that f points into.
    if (Cell* f = focused(); f && f->on_change) {
        const auto on_change = f->on_change;
        on_change();
    }
    relayout();
    // The focus moves on only when the cell still exists after the change hook.
    if (find_cell(key) >= 0) {
        focus(key);
        move_focus(+1);
    }
}

void Editor::created_from_list(const std::string& key, const std::string& name) {
    relayout();
    const int i = find_cell(key);
    if (i >= 0 && cells[static_cast<size_t>(i)].set) {
        const auto set = cells[static_cast<size_t>(i)].set;
        try {
            set(name);
            dirty = true;
        } catch (const std::exception& e) {
            // The setter's message is kept, but the focus still goes on to the next field below.
            error = e.what();
        }
    }
    relayout();
    focus(key);
    if (Cell* f = focused(); f && f->on_change) {
        const auto on_change = f->on_change;
        on_change();
    }
    relayout();
    move_focus(+1);
}

// --- commit ---

bool Editor::books_moved() {
    // Another window may have made the master since the masters were read: before a name is
    // refused the books are looked at once more (one small read when nothing moved).
    if (!app || !app->company_open || app->books_held() || !app->books.follow_file()) return false;
    // The names kept follow before the typed one is looked up and stored.
    look_at_masters();
    // True only after the file was followed. The caller then selects again and retries the lookup.
    return true;
}

bool Editor::convert_list(Cell& c, std::string& t) {
    // Enter on a field left as it was keeps its value, whichever row the list shows: a value
    // that no row spells the same way is never swapped for another master.
    if (fresh && !list_moved && !t.empty()) return true;
    // The rows are held by shared pointer, so they stay valid while they are looked through here.
    const auto kept = kept_list_rows();
    const std::vector<Opt>& rows = *kept;
    const bool typed = !fresh && !t.empty();
    // Only the list kind must name a master; a rate field may keep free text.
    const bool strict = c.kind == CellKind::list;
    // The selected row is used when it is not a heading and either text was typed, the field is a
    // strict list, or the selection was moved on an untouched field.
    if (list_sel >= 0 && list_sel < static_cast<int>(rows.size()) && !rows[static_cast<size_t>(list_sel)].heading &&
        (typed || strict || fresh)) {
        const Opt& row = rows[static_cast<size_t>(list_sel)];
        if (row.detail == kListCreateMarker) {
            // Create reached by moving to it opens the form and stores nothing now;
            // created_from_list stores the name later.
            if (list_moved) {
                const std::string key = c.key;
                create_master(c.master, [this, key](const std::string& name) { created_from_list(key, name); });
                return false;
            }
            // An empty text names nothing to create: it is stored empty (and leaves a group).
            if (t.empty()) return true;
            // Before the text is refused, the books are looked at once more. When another window
            // made the master, the selection and lookup are done again.
            if (books_moved()) {
                select_first_plain_row();
                return convert_list(c, t);
            }
            error = "'" + t + "' is not in the list. Press Alt+C (or choose Create) to create it.";
            return false;
        }
        if (row.detail == kListEndMarker) {
            // End of List stores an empty value.
            t.clear();
        } else if (strict || fresh) {
            t = stored_text(row);
        } else if (starts_with_ci(row.text, t)) {
            t = stored_text(row);
        }
    }
    // A strict list text must match a master row's text or value, ignoring case. A match by text
    // on a row with a value stores that value; a match by value keeps the text as typed.
    if (strict && !t.empty()) {
        const std::string lt = lower(t);
        for (const Opt& row : rows) {
            if (row.heading || row.detail == kListCreateMarker || row.detail == kListEndMarker) continue;
            const bool by_text = lower(row.text) == lt;
            if (!by_text && (row.value.empty() || lower(row.value) != lt)) continue;
            if (!row.value.empty() && by_text) t = row.value;
            return true;
        }
        if (books_moved()) {
            select_first_plain_row();
            return convert_list(c, t);
        }
        error = "'" + t + "' is not in the list. Use Alt+C to create.";
        return false;
    }
    return true;
}

bool Editor::commit(bool advance) {
    const int at = find_cell(focus_key);
    if (at < 0) {
        focus_first();
        return false;
    }
    // The text is trimmed before any conversion, so blanks alone count as empty.
    std::string t = trim(utf16_to_utf8(edit));
    const std::string key = focus_key;
    error.clear();
    // A copy: the setter and the change hook may rebuild the cells.
    Cell c = cells[static_cast<size_t>(at)];

    switch (c.kind) {
        case CellKind::yes_no: {
            const std::string l = lower(t);
            // "yes" or "y" in any case stores Yes; anything else, empty included, stores No.
            t = l == "yes" || l == "y" ? "Yes" : "No";
            break;
        }
        case CellKind::number:
        case CellKind::amount: {
            // The text as typed is kept for the message, since convert_number rewrites t.
            const std::string typed = t;
            if (!convert_number(t)) {
                error = "Not a number: " + typed;
                return false;
            }
            break;
        }
        case CellKind::date:
            if (!t.empty()) {
                const int32_t today = app ? app->books.today : 0;
                // A date typed without its year falls back on the books' date, or on a fixed date
                // when that is 0. With an app, the period start goes in too, 0 when none is set.
                const int32_t default_date = today != 0 ? today : 20260401;
                const int32_t date = app ? read_typed_date(*app, t, default_date,
                                                           dates_period_from ? *dates_period_from : 0)
                                         : parse_date_text(t.data(), t.size(), default_date);
                // 0 is the parser's answer for text that is not a date.
                if (date == 0) {
                    error = "Invalid date: " + t;
                    return false;
                }
                t = date_text(date);
            }
            break;
        case CellKind::list:
        case CellKind::rate:
            if (!convert_list(c, t)) return false;
            break;
        default:
            break;
    }

    // A read-only cell is never set. dirty becomes true only when the stored text differs from
    // what the getter gave before.
    if (c.kind != CellKind::read_only && c.set) {
        const std::string old = c.get ? c.get() : std::string();
        try {
            c.set(t);
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
        if (t != old) dirty = true;
    }
    // The cells are rebuilt so that the change hook and the focus see the new value.
    relayout();

    if (c.on_change) {
        // If on_change pushed another screen, the focus stays on the key and the advance is kept
        // in advance_on_refresh.
        Screen* top = app ? app->top() : nullptr;
        c.on_change();
        relayout();
        if (app && app->top() != top) {
            focus(key);
            advance_on_refresh = advance;
            return true;
        }
    }
    if (!advance) {
        // commit(false) stores the value but keeps the focus on the same key.
        focus(key);
        return true;
    }
    if (find_cell(key) < 0) {
        // The value changed the layout and the cell went with it.
        focus_first();
        return true;
    }
    // The focus moves on unless an empty value was stored in a cell that ends its group.
    if (!t.empty() || !c.ends_group) {
        move_focus(+1);
        return true;
    }
    // An empty value leaves the group: on to the first editable cell after its last cell.
    int last = -1;
    // The last cell of the group is found by scanning the whole layout.
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].group == c.group) last = static_cast<int>(i);
    for (size_t i = static_cast<size_t>(last + 1); i < cells.size(); ++i) {
        if (editable(cells[i])) {
            const std::string next = cells[i].key;
            focus(next);
            return true;
        }
    }
    // With no editable cell after the group, the form is accepted.
    accept();
    return true;
}
