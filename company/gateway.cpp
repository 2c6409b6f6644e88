/*
 * Runs the Home menu of an open company. build() turns a fixed row list into rows, blanking the
 * inventory rows when inventory is off and moving the tool rows into hidden_rows unless the App
 * shows them. key(), click() and Enter all reach an action through run(). draw() lays out the
 * company panel and the docked box and caches the box position that click() relies on. The F12
 * form rebuilds the screen it was opened from.
 */
#include "company/gateway.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/painter.h"
#include "app/theme.h"
#include "app/typed_date.h"
#include "company/company_menus.h"
#include "company/company_panel.h"
#include "company/master_menus.h"
#include "company/period_form.h"
#include "company/report_menus.h"
#include "core/dates.h"

namespace {

// Goes through unsigned char so that bytes above 127 never reach std::tolower as negative values.
char lower_char(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

MenuItem make_row(const char* caption, char hotkey, std::function<void()> action) {
    MenuItem row;
    row.caption = caption;
    row.hotkey = hotkey;
    row.action = std::move(action);
    return row;
}

MenuItem make_heading(const char* caption) {
    MenuItem row;
    row.caption = caption;
    row.heading = true;
    return row;
}

}  // namespace

Gateway::Gateway(App& a) {
    app = &a;
    build();
}

void Gateway::build() {
    App* a = app;
    std::vector<MenuItem> made = {
        make_heading("MASTERS"),
        make_row("Create", 'C', [a] { masters_menu(*a, false); }),
        make_row("Alter", 'A', [a] { masters_menu(*a, true); }),
        make_row("Chart of Accounts", 'H', R(a, "coa")),
        make_heading("TRANSACTIONS"),
        make_row("Accounting Vouchers", 'V', [a] { open_last_vtype(*a, "acc", "Sales"); }),
        make_row("Inventory Vouchers", 'T', [a] { open_last_vtype(*a, "inv", "Stock Journal"); }),
        make_row("Day Book", 'K', R(a, "daybook")),
        make_heading("REPORTS"),
        make_row("Balance Sheet", 'B', R(a, "bs")),
        make_row("Profit & Loss A/c", 'P', R(a, "pl")),
        make_row("Stock Summary", 'S', R(a, "stock")),
        make_row("Ratio Analysis", 'R', R(a, "ratio")),
        make_row("Display More Reports", 'D', [a] { a->push(make_display_more(*a)); }),
        make_heading("TOOLS"),
        make_row("Dashboard", 'O', R(a, "dashboard")),
        make_row("History", 'Y', R(a, "history")),
        make_row("Auto Entry", 'U',
                 [a] {
                     if (a->hooks.auto_entry_menu) {
                         a->hooks.auto_entry_menu(*a);
                     } else {
                         not_available(*a);
                     }
                 }),
        make_row("Import (Excel, Bank Statement)", 'I',
                 [a] {
                     if (a->hooks.import_tools_menu) {
                         a->hooks.import_tools_menu(*a);
                     } else {
                         not_available(*a);
                     }
                 }),
        make_heading(""),
        make_row("Quit", 'Q', [a] { a->ask_quit(); }),
    };
    if (!a->books.info.f_inventory) {
        // Gaps in their place; T and S still open them from the keyboard.
        for (MenuItem& row : made) {
            if (row.caption == "Inventory Vouchers" || row.caption == "Stock Summary") {
                // As an untitled heading the row is skipped by move_selection, while its hotkey
                // and action stay in place.
                row.caption.clear();
                row.heading = true;
            }
        }
    }
    rows = std::move(made);
    hidden_rows.clear();
    if (!a->show_hidden) {
        std::vector<MenuItem> kept;
        for (size_t i = 0; i < rows.size(); ++i) {
            // The TOOLS heading is dropped along with its rows. The inner loop stops before the
            // next heading, the empty one above Quit, which the outer loop then keeps.
            if (rows[i].heading && rows[i].caption == "TOOLS") {
                while (i + 1 < rows.size() && !rows[i + 1].heading) hidden_rows.push_back(rows[++i]);
                continue;
            }
            kept.push_back(rows[i]);
        }
        rows = std::move(kept);
        // A selection past the end of the shorter list falls back to row 1. Row 0 is the MASTERS
        // heading, which the check below also steers away from.
        if (selected >= static_cast<int>(rows.size())) selected = 1;
    }
    if (selected == 0) selected = 1;
}

void Gateway::run(const MenuItem& row) {
    // A copy: the action may rebuild the rows.
    const auto action = row.action;
    if (action) action();
}

void Gateway::move_selection(int step) {
    const int n = static_cast<int>(rows.size());
    if (n == 0) return;
    int i = std::clamp(selected, 0, n - 1);
    for (int tries = 0; tries < n; ++tries) {
        // Adding n before the second modulo lets a negative step wrap: with 20 rows, row 0 and
        // step -1 give (-1 % 20 + 20) % 20 = 19. If n tries land only on headings, the selection
        // stays where it was.
        i = ((i + step) % n + n) % n;
        if (!rows[static_cast<size_t>(i)].heading) {
            selected = i;
            return;
        }
    }
}

void Gateway::set_current_date(const std::string& text) {
    App& a = *app;
    const int32_t d = read_typed_date(a, text, a.books.today);
    // A result of 0 is taken as an unreadable date, and nothing changes.
    if (d == 0) {
        a.message("Invalid date", true);
        return;
    }
    // Saved first: books that refuse the write keep the working date they have.
    a.books.set_meta("today", std::to_string(d));
    a.books.today = d;
    // A date past the period's end moves the end up to it, so the period never ends before the
    // working date. An earlier date leaves the period alone.
    if (d > a.period_to) a.period_to = d;
}

bool Gateway::key(const Key& k) {
    if (rows.empty()) build();
    App* a = app;
    const bool plain = !k.ctrl && !k.alt;
    // Every character key is consumed here. Visible rows are tried first, then hidden_rows, whose
    // action runs without moving the selection, so hidden tools keep their hotkeys. A character
    // that no row claims still returns true.
    if (k.ch != 0) {
        const char c = lower_char(static_cast<char>(k.ch));
        if (k.ch > 127) return true;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].hotkey != 0 && lower_char(rows[i].hotkey) == c && rows[i].action) {
                selected = static_cast<int>(i);
                run(rows[i]);
                return true;
            }
        }
        for (const MenuItem& row : hidden_rows) {
            if (row.hotkey != 0 && lower_char(row.hotkey) == c && row.action) {
                run(row);
                return true;
            }
        }
        return true;
    }
    if (plain && (k.vk == vk::Down || k.vk == vk::Up)) {
        move_selection(k.vk == vk::Down ? 1 : -1);
        return true;
    }
    if (plain && k.vk == vk::Enter) {
        if (selected >= 0 && selected < static_cast<int>(rows.size())) run(rows[static_cast<size_t>(selected)]);
        return true;
    }
    if (plain && k.vk == vk::Escape) {
        a->ask_quit();
        return true;
    }
    if (k.is('C', false, true)) {
        masters_menu(*a, false);
        return true;
    }
    // F1 + 1 is F2. With Alt, the period form edits the App's period_from and period_to in place.
    // Alone, the input box's answer reaches set_current_date through a raw pointer to this screen.
    if (!k.ctrl && k.vk == vk::F1 + 1) {
        if (k.alt) {
            a->push(make_period(*a, &a->period_from, &a->period_to, {}));
        } else {
            Gateway* self = this;
            a->push(make_input(*a, "Change Current Date", "Date", date_text(a->books.today),
                               [self](const std::string& text) { self->set_current_date(text); }));
        }
        return true;
    }
    if (k.is(vk::F12)) {
        a->push(make_home_config(*a, this));
        return true;
    }
    // F3, F5 and F11 appear as buttons but are not handled here.
    return false;
}

// Keys are vk codes offset from F1, so F1 + 4 is F5 and F1 + 10 is F11. The entry with empty texts
// is a gap between the groups.
std::vector<Button> Gateway::buttons() {
    return {
        Button{"F2", "Date", vk::F1 + 1, false, false, true},
        Button{"Alt+F2", "Period", vk::F1 + 1, false, true, true},
        Button{"Alt+F3", "Alter Company", vk::F1 + 2, false, true, true},
        Button{"", "", 0, false, false, true},
        Button{"F5", "Refresh", vk::F1 + 4, false, false, true},
        Button{"F11", "Features", vk::F1 + 10, false, false, true},
        Button{"F12", "Configure", vk::F12, false, false, true},
    };
}

std::vector<Button> Gateway::hints() {
    return {
        Button{"Q", "Quit", vk::Escape, false, false, true},
        Button{"Ctrl+F3", "Shut Company", vk::F1 + 2, true, false, true},
    };
}

void Gateway::draw(Painter& p, Rect area) {
    if (rows.empty()) build();
    const int width = area.width();
    p.fill(area.left, area.top, width, area.height(), Theme::band);
    // The panel side takes 65% of the width, and the box is centred in the rest, at most 340 wide.
    // At width 1000 the box is 326 wide starting at left + 662, and the panel is 614 wide. At
    // width 400 the panel would be 224, under 240, so only the box shows.
    const int left = width * 65 / 100;
    const int right = width - left;
    const int w = std::min(right - 24, 340);
    if (left - 36 > 239) draw_company_panel(p, *app, area.left + 20, left - 36, area.top + 16, area.bottom - 16);
    box.draw(p, area, area.left + left + (right - w) / 2, w, "Home", rows, selected);
    box_x = box.x;
    box_y = box.y;
}

bool Gateway::click(int x, int y) {
    // Clicks left of the box fall on the company panel. A negative row_at result is taken as a
    // miss.
    if (x < box_x) return false;
    const int row = box.row_at(y);
    if (row < 0) return false;
    selected = row;
    run(rows[static_cast<size_t>(row)]);
    return true;
}

std::unique_ptr<Screen> make_home_config(App& app, Gateway* home) {
    auto form = std::make_unique<FormEditor>();
    form->title = "Home Configuration";
    form->popup = true;
    form->box_width = 460;
    form->value_x = 250;
    form->confirm = "";
    form->values["hidden"] = app.show_hidden ? "Yes" : "No";
    form->notes = {"Hidden again after the company is closed or changed."};
    Field f;
    f.key = "hidden";
    f.label = "Show hidden options (Tools)";
    f.kind = CellKind::yes_no;
    f.width = 260;
    form->fields.push_back(f);
    App* a = &app;
    // Stores the choice, closes the popup, then rebuilds home, which must still be alive, so the
    // tool rows appear or disappear at once.
    form->on_accept = [a, home](FormEditor& form) {
        a->show_hidden = form.values["hidden"] == "Yes";
        a->pop();
        home->build();
    };
    return form;
}
