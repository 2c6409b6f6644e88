/*
 * Turns keystrokes on a report screen into actions. key() sorts each key by its modifiers (plain,
 * Ctrl only, Alt only) and hands it on to cursor moves, period changes, selection, copying,
 * hiding, drilling, or screens pushed onto or popped off the app. The selection is a set of (part,
 * row) pairs in selected. anchor and anchor_selection carry a Shift+arrow range across presses,
 * and hidden with hide_groups records removed lines so they can be shown again. A change to query
 * is followed by rebuild(), and callbacks given to pushed screens hold a raw pointer to this
 * screen, so they expect it to still exist when they run.
 */
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "app/app.h"
#include "app/editor.h"
#include "app/form_editor.h"
#include "app/menu_screen.h"
#include "company/navigation.h"
#include "company/period_form.h"
#include "core/dates.h"
#include "core/text_fold.h"
#include "reports/drill_query.h"
#include "reports/report_screen.h"

namespace {

// A drill key split at its first colon: the kind and the number after it (0 when none).
std::pair<std::string, int64_t> split_key(const std::string& key) {
    // A key with no colon comes back whole with 0. strtoll stops at the first non-digit, so
    // "voucher:42" gives {"voucher", 42}, and text after the colon with no leading digits gives 0.
    const size_t colon = key.find(':');
    if (colon == std::string::npos) return {key, 0};
    return {key.substr(0, colon), std::strtoll(key.c_str() + colon + 1, nullptr, 10)};
}

// Pushes a report screen of the request above the current screen; nothing when it gives none.
void push_child(App& app, RQuery q) {
    if (auto s = make_report_screen(app, q)) app.push(std::move(s));
}

}  // namespace

// Returns true when the key was used and false to leave it to others, and builds the table before
// any key reads it. Any key other than a plain Shift+Up/Down, or a modifier pressed alone, clears
// anchor and so ends a range selection; the next Shift+arrow then starts a new range from the
// cursor.
bool ReportScreen::key(const Key& k) {
    if (!built) rebuild();
    const bool lone_modifier = k.ch == 0 && (k.vk == vk::Shift || k.vk == vk::Control || k.vk == vk::Menu);
    const bool shift_move = k.ch == 0 && k.shift && !k.ctrl && !k.alt && (k.vk == vk::Up || k.vk == vk::Down);
    if (!shift_move && !lone_modifier) anchor = -1;
    // For a character with no virtual key, only the space is taken, and it toggles the current
    // line. erase returns 0 when the pair was absent, and the pair is then inserted. A first value
    // below 0 means there is no current line, and nothing changes.
    if (k.vk == 0 && k.ch != 0) {
        if (k.ch != u' ') return false;
        whole_list();
        const auto current = current_pair();
        if (current.first >= 0 && !selected.erase(current)) selected.insert(current);
        return true;
    }
    if (shift_move) {
        whole_list();
        range_select(k.vk == vk::Up ? -1 : 1);
        return true;
    }
    const bool plain = !k.ctrl && !k.alt;
    const bool ctrl = k.ctrl && !k.alt;
    const bool alt = k.alt && !k.ctrl;
    if (ctrl && k.vk == 'C') {
        copy_lines();
        return true;
    }
    // Escape first drops a selection and pops the screen only when nothing is selected, so one
    // press never loses both.
    if (plain && k.vk == vk::Escape) {
        if (!selected.empty()) {
            selected.clear();
            app->message("Selection cleared");
        } else {
            app->pop();
        }
        return true;
    }
    if (ctrl && k.vk == 'Q') {
        app->pop();
        return true;
    }
    // While the banner has focus, Enter and the correction-list key open the list, Down returns to
    // the rows and Up is swallowed; any other key falls through to the usual handling. Focus
    // reaches the banner only through Up on the first row when table.corrections is at least 1.
    if (banner_focus) {
        if (plain && (k.vk == vk::Enter || k.vk == vk::F1 + 8)) {
            open_gst_list();
            return true;
        }
        if (plain && k.vk == vk::Down) {
            banner_focus = false;
            return true;
        }
        if (plain && k.vk == vk::Up) return true;
    } else if (plain && k.vk == vk::Up && table.corrections >= 1 && position() == 0) {
        banner_focus = true;
        return true;
    }

    if (plain) {
        switch (k.vk) {
            case vk::Down: move(1); return true;
            case vk::Up: move(-1); return true;
            case vk::PageDown: shift_period(1); return true;
            case vk::PageUp: shift_period(-1); return true;
            // Past any list's end: a windowed list can hold far more than a screenful of pages.
            case vk::Home: move(-(INT_MAX / 2)); return true;
            case vk::End: move(INT_MAX / 2); return true;
            // Left and Right pick part 0 or 1 only when the parts are shown side by side;
            // otherwise the key is left unused.
            case vk::Left:
            case vk::Right:
                if (!side_by_side()) return false;
                part = k.vk == vk::Left ? 0 : 1;
                return true;
            // The key is copied so that the rest works on its own string rather than through the
            // line pointer. Keys starting with "gstfix:" go to the correction handler and any
            // other non-empty key goes to drill(). A line with an empty key does nothing but still
            // counts as handled.
            case vk::Enter: {
                const RLine* line = current_line();
                if (!line) return true;
                const std::string drill_key = line->key;
                if (drill_key.starts_with("gstfix:")) {
                    gst_correction(drill_key);
                } else if (!drill_key.empty()) {
                    drill(*app, query, drill_key);
                }
                return true;
            }
            case vk::F1 + 4:
                // The company as the books hold it now, another window's changes included.
                app->books.read_details();
                app->books.reload();
                rebuild();
                // A report whose master was deleted says so rather than that it was refreshed.
                app->message(error.empty() ? "Refreshed" : error, !error.empty());
                return true;
            // A plain period key breaks out of the switch to reach the period-form branch below,
            // which serves it both with and without Alt.
            case vk::F1 + 1: break;
            case vk::F1 + 8:
                // A negative corrections count leaves this key unused.
                if (table.corrections < 0) return false;
                open_gst_list();
                return true;
            case vk::F1 + 3:
                // The register opens only from a Day Book limited to one voucher type, whose name
                // is held in query.text.
                if (query.key != "daybook" || query.text.empty()) return false;
                open_register();
                return true;
            case vk::F1 + 5:
                if (query.key != "daybook" && query.key != "register") return false;
                change_vtype_menu();
                return true;
            default: return false;
        }
    }
    // The form edits query.from and query.to in place through pointers. Its callback then clears
    // the selection, whose pairs belonged to the old table, and rebuilds.
    if ((plain || alt) && k.vk == vk::F1 + 1) {
        ReportScreen* self = this;
        app->push(make_period(*app, &query.from, &query.to, [self] {
            self->selected.clear();
            self->rebuild();
        }));
        return true;
    }
    // Ctrl and Alt with E, P, R or U share either_key, which is told whether Ctrl was the modifier
    // held.
    if ((ctrl || alt) && (k.vk == 'E' || k.vk == 'P' || k.vk == 'R' || k.vk == 'U')) return either_key(k.vk, ctrl);
    if (ctrl) {
        switch (k.vk) {
            // With Ctrl, Page Down and Page Up move 20 rows instead of changing the period as the
            // plain keys do.
            case vk::PageDown: move(20); return true;
            case vk::PageUp: move(-20); return true;
            case vk::Space: select_all(); return true;
            case vk::Enter: alter_master(); return true;
            case 'F': {
                ReportScreen* self = this;
                // The input starts from the current filter text. On accept, the text replaces
                // query.arg, the selection is cleared and the report rebuilt.
                app->push(make_input(*app, "Filter", "Contains text", query.arg, [self](const std::string& text) {
                    self->query.arg = text;
                    self->selected.clear();
                    self->rebuild();
                }));
                return true;
            }
            default: return false;
        }
    }
    if (alt) {
        switch (k.vk) {
            case vk::F1 + 4:
                // Alt with the refresh key toggles the detailed view and rebuilds.
                query.detailed = !query.detailed;
                rebuild();
                return true;
            case 'D': delete_vouchers(); return true;
            case '2': duplicate_voucher(); return true;
            case 'A':
            case 'I':
                // New vouchers are offered only from the Day Book or a ledger report.
                if (query.key != "daybook" && query.key != "ledger") return false;
                new_voucher();
                return true;
            default: return false;
        }
    }
    return false;
}

// Export, print, hide and show again, on Ctrl and on Alt.
bool ReportScreen::either_key(int code, bool ctrl) {
    // Every path here returns true, so these keys are always used. Export with no hook installed
    // only shows a message. A windowed list with nothing selected passes the table with
    // list_rows(); any other case passes the selection alone.
    if (code == 'E') {
        if (!app->hooks.export_report) {
            app->message("Not available yet");
        } else {
            // A long list goes to the file a block at a time, never held whole.
            if (window && selected.empty())
                app->hooks.export_report(*app, table, list_rows());
            else
                app->hooks.export_report(*app, selection(), nullptr);
        }
        return true;
    }
    if (code == 'P') {
        if (!app->hooks.print_report) {
            app->message("Not available yet");
            return true;
        }
        // The request carries the whole table and the selection. When nothing is selected, the
        // selection is the table again, and has_selection tells the two cases apart.
        ReportPrint request;
        request.table = table;
        request.selection = selected.empty() ? table : selection();
        request.has_selection = !selected.empty();
        request.voucher_ids = voucher_ids();
        if (window) {
            // The whole list only if the print goes through it, a block at a time: printing the
            // current voucher of a busy year's Day Book reads one voucher, not the year.
            request.rows = list_rows();
            request.whole_has_vouchers = window->count() > 0;
        }
        // Without a window every row is in the table, so all voucher ids are read from its
        // "voucher:" keys. The number starts 8 characters in, just past that prefix.
        if (!window)
            for (const RPart& rp : request.table.parts)
                for (const RLine& l : rp.rows)
                    if (l.key.starts_with("voucher:"))
                        request.all_voucher_ids.push_back(std::strtoll(l.key.c_str() + 8, nullptr, 10));
        // Ctrl+P sets selected_first; Alt+P does not.
        request.selected_first = ctrl;
        app->hooks.print_report(*app, request);
        return true;
    }
    if (code == 'R') {
        hide_marked();
        return true;
    }
    // Ctrl+U undoes the last hide: the last group's count, capped at the number of hidden entries,
    // is cut from the end of hidden. With 5 hidden entries and hide_groups {2, 3}, it drops the
    // last 3 and leaves {2}. An empty hide_groups does nothing.
    if (ctrl) {
        if (hide_groups.empty()) return true;
        const uint64_t n = std::min<uint64_t>(hide_groups.back(), hidden.size());
        hidden.resize(hidden.size() - static_cast<size_t>(n));
        hide_groups.pop_back();
        rebuild();
        app->message("Last hidden line(s) shown again");
        return true;
    }
    // Alt+U brings back every hidden line and forgets all groups.
    if (hidden.empty()) return true;
    hidden.clear();
    hide_groups.clear();
    rebuild();
    app->message("Hidden lines shown again");
    return true;
}

// Moves the period by n steps through shifted_period. It clears the selection, since its pairs
// point into the old table, then rebuilds and shows the new range.
void ReportScreen::shift_period(int n) {
    const auto [from, to] = shifted_period(query.from, query.to, n);
    query.from = from;
    query.to = to;
    selected.clear();
    rebuild();
    app->message(date_text(query.from) + " to " + date_text(query.to) + "   (Page Up: previous, Page Down: next)");
}

// Toggles. When the selection holds as many pairs as the table has rows across all parts, it is
// cleared; otherwise every pair from flat_lines() is added. With 12 rows, 12 selected clears on a
// press, and 11 selected becomes all 12.
void ReportScreen::select_all() {
    whole_list();
    size_t rows = 0;
    for (const RPart& rp : table.parts) rows += rp.rows.size();
    if (selected.size() == rows) {
        selected.clear();
    } else {
        for (const auto& pair : flat_lines()) selected.insert(pair);
    }
    app->message(selected.empty() ? "Selection cleared" : std::to_string(selected.size()) + " lines selected");
}

// Does nothing with no parts or no current line. The first Shift move sets anchor to the cursor
// and saves the selection. Each move then restarts from that saved set and adds every position
// between anchor and the new cursor, so moving back shrinks the range. With anchor 3 and the
// cursor moving to 5, positions 3, 4 and 5 are added.
void ReportScreen::range_select(int delta) {
    if (table.parts.empty() || !current_line()) return;
    if (anchor == -1) {
        anchor = position();
        anchor_selection = selected;
    }
    move(delta);
    selected = anchor_selection;
    const int lo = std::min(anchor, position()), hi = std::max(anchor, position());
    // In the stacked view a position indexes flat_lines(), and positions past its end are skipped;
    // otherwise it is a row of the current part.
    const auto flat = stacked() ? flat_lines() : std::vector<std::pair<int, int>>();
    for (int i = lo; i <= hi; ++i) {
        if (stacked()) {
            if (i < static_cast<int>(flat.size())) selected.insert(flat[static_cast<size_t>(i)]);
        } else {
            selected.insert({part, i});
        }
    }
    app->message(std::to_string(selected.size()) + " lines selected");
}

// Marked lines are sorted by part, then row, and written as tab-separated trimmed cells with CRLF
// line ends. Pairs whose row no longer exists are skipped, though the message still counts them.
void ReportScreen::copy_lines() {
    auto lines = marked_lines();
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const auto& [p, r] : lines) {
        const RLine* l = row_at(p, r);
        if (!l) continue;
        for (size_t i = 0; i < l->cells.size(); ++i) {
            if (i) text += '\t';
            text += trim(l->cells[i]);
        }
        text += "\r\n";
    }
    set_clipboard_text(*app, text);
    app->message(std::to_string(lines.size()) + " line(s) copied");
}

// Rows are removed from the highest index down within each part, so the indices still to be
// removed stay valid: for rows 2 and 5 of one part, 5 goes first and row 2 is still row 2. Each
// removed row goes to hidden with its part and its row id ("" when row_ids has none), and the id
// list is cut alongside the rows. One press makes one hide group, so Ctrl+U brings those rows back
// together.
void ReportScreen::hide_marked() {
    whole_list();
    auto lines = marked_lines();
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    uint64_t count = 0;
    for (const auto& [p, r] : lines) {
        if (p < 0 || p >= static_cast<int>(table.parts.size())) continue;
        auto& rows = table.parts[static_cast<size_t>(p)].rows;
        if (r < 0 || r >= static_cast<int>(rows.size())) continue;
        auto& ids = row_ids[static_cast<size_t>(p)];
        hidden.push_back({static_cast<size_t>(p), static_cast<size_t>(r) < ids.size() ? ids[static_cast<size_t>(r)] : ""});
        if (static_cast<size_t>(r) < ids.size()) ids.erase(ids.begin() + r);
        rows.erase(rows.begin() + r);
        ++count;
    }
    if (count) hide_groups.push_back(count);
    selected.clear();
    // Each part's cursor is pulled back to its last row, or to 0 when the part is empty, because
    // it may point past the shortened list.
    for (size_t p = 0; p < table.parts.size(); ++p) {
        const int rows = static_cast<int>(table.parts[p].rows.size());
        if (p < cursors.size() && cursors[p] > rows - 1) cursors[p] = std::max(rows - 1, 0);
    }
    // Serial numbers are written again to close the gaps left by hidden rows.
    if (serial_on()) number_rows_again();
}

// Rewrites the first column of each part headed "Sr". When any row has a key, only keyed rows at
// level 0 get numbers; otherwise every level-0 row does. Other rows get an empty cell, and rows
// with no cells are skipped. Rows at levels 0, 1, 0 become 1, "", 2.
void ReportScreen::number_rows_again() {
    for (RPart& rp : table.parts) {
        if (rp.heads.empty() || rp.heads[0] != "Sr") continue;
        bool any_key = false;
        for (const RLine& l : rp.rows) any_key = any_key || !l.key.empty();
        int count = 0;
        for (RLine& l : rp.rows) {
            if (l.cells.empty()) continue;
            const bool numbered = any_key ? (!l.key.empty() && l.level == 0) : l.level == 0;
            l.cells[0] = numbered ? std::to_string(++count) : std::string();
        }
    }
}

// Voucher keys open the voucher and the alter keys open master forms; an lalter ledger with a
// payhead type opens the payhead form. Any other kind opens a child report from drill_query(), and
// nothing is pushed when that gives no screen.
void ReportScreen::drill(App& app, const RQuery& parent, const std::string& key) {
    const auto [kind, id] = split_key(key);
    if (kind == "voucher") return push_voucher(app, "", id);
    if (kind == "lalter") {
        const Ledger* l = app.books.ledger_by_id(id);
        return push_master_form(app, l && !l->payhead_type.empty() ? "payhead" : "ledger", id);
    }
    if (kind == "galter") return push_master_form(app, "group", id);
    if (kind == "ialter") return push_master_form(app, "item", id);
    if (kind == "valter") return push_master_form(app, "vtype", id);
    push_child(app, drill_query(parent, key));
}

// Both report keys and alter keys of ledgers, groups and items open the matching master form, and
// voucher keys open the voucher. Lines with no key, or of any other kind, do nothing.
void ReportScreen::alter_master() {
    const RLine* line = current_line();
    if (!line || line->key.empty()) return;
    const auto [kind, id] = split_key(line->key);
    if (kind == "ledger" || kind == "lalter") return push_master_form(*app, "ledger", id);
    if (kind == "group" || kind == "galter") return push_master_form(*app, "group", id);
    if (kind == "item" || kind == "ialter") return push_master_form(*app, "item", id);
    if (kind == "voucher") return push_voucher(*app, "", id);
}

// Clears banner focus, then pushes the correction list over a copy of this query with its key
// changed and id set to 0, so the period and other fields carry over.
void ReportScreen::open_gst_list() {
    banner_focus = false;
    RQuery q = query;
    q.key = "gstfix_list";
    q.id = 0;
    push_child(*app, q);
}

// The part after "gstfix:" (7 characters) is scanned into a voucher, ledger, item and problem
// code, and the code picks the fix. Any exception thrown while choosing or opening the fix is
// shown as an error message.
void ReportScreen::gst_correction(const std::string& key) {
    int64_t voucher = 0, ledger = 0, item = 0;
    std::string code;
    scan_gstfix_key(key.substr(7), voucher, ledger, item, code);
    App* a = app;
    try {
        if (code == "gstin_dates") {
            // Changes a master: asked first, for a user who may change masters, never for ledger 0.
            if (ledger == 0) return;
            a->require("manage_masters");
            const std::string name = a->books.ledger_name(ledger);
            ReportScreen* self = this;
            // The confirm callback runs later, outside this try, so it catches its own exceptions.
            // It rebuilds whether or not the marking succeeded.
            a->confirm("Apply the GSTIN to all dates of " + name + "?", [a, self, ledger, name] {
                try {
                    a->books.mark_registered(ledger);
                    a->message("GSTIN applied to all dates of " + name);
                } catch (const std::exception& e) {
                    a->message(e.what(), true);
                }
                self->rebuild();
            });
            return;
        }
        // GSTIN and state problems open the ledger form, and a missing HSN opens the item form,
        // when the key names a non-zero ledger or item.
        if ((code == "regular_nogstin" || code == "bad_gstin" || code == "nostate") && ledger != 0)
            return push_master_form(*a, "ledger", ledger);
        if (code == "nohsn" && item != 0) return push_master_form(*a, "item", item);
        // Reverse charge without a GSTIN offers two fixes; each choice pops the menu before
        // opening its form or voucher.
        if (code == "rcm_nogstin" && ledger != 0) {
            MenuPairs rows;
            rows.emplace_back("Add the party's GSTIN (ledger)", [a, ledger] {
                a->pop();
                push_master_form(*a, "ledger", ledger);
            });
            rows.emplace_back("Open the voucher (set Reverse Charge = No)", [a, voucher] {
                a->pop();
                push_voucher(*a, "", voucher);
            });
            a->push(std::make_unique<MenuScreen>(*a, "Correct: reverse charge without GSTIN", rows, 1));
            return;
        }
        // Any other code, or a named code whose ledger or item is 0, opens the voucher when the
        // key names one.
        if (voucher != 0) push_voucher(*a, "", voucher);
    } catch (const std::exception& e) {
        a->message(e.what(), true);
    }
}

// The register takes the Day Book's voucher type but the app's period rather than this report's.
// app is kept in a local before this screen is popped when on top, so the register takes its place
// instead of stacking over it.
void ReportScreen::open_register() {
    RQuery q;
    q.key = "register";
    q.text = query.text;
    q.from = app->period_from;
    q.to = app->period_to;
    App* a = app;
    if (a->top() == this) a->pop();
    push_child(*a, q);
}

// Each choice pops the menu, pops this report when it is on top, and pushes a copy of the query as
// it was when the menu opened, with text set to the chosen type name. The all-types choice, an
// empty name, is offered only from the Day Book, and only active types are listed.
void ReportScreen::change_vtype_menu() {
    App* a = app;
    const RQuery before = query;
    ReportScreen* self = this;
    MenuPairs rows;
    auto choose = [a, before, self](const std::string& name) {
        return [a, before, self, name] {
            a->pop();
            // The screen may be gone once popped: only its pointer is compared.
            if (a->top() == self) a->pop();
            RQuery q = before;
            q.text = name;
            push_child(*a, q);
        };
    };
    if (query.key == "daybook") rows.emplace_back("Day Book (all voucher types)", choose(""));
    for (const VoucherType& t : a->books.vtypes)
        if (t.active) rows.emplace_back(t.name, choose(t.name));
    a->push(MenuScreen::from_items(*a, "Change Voucher Type", rows));
}
