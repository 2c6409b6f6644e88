#pragma once
// The program's App over a manual window with a company open at Home and the auto entry
// tools installed, driven by keys as the user drives them.
#include <functional>
#include <string>

#include "app/grid_popup.h"
#include "app/menu_screen.h"
#include "reports/report_screen.h"
#include "tests/support/master_app.h"
#include "tools/auto_entry_menu.h"
#include "vouchers/voucher_screen.h"

struct AutoEntryApp : MasterApp {
    explicit AutoEntryApp(const std::function<void(CompanyFixture&)>& prepare = {}) : MasterApp(prepare) {
        install_report_screens(app);
        install_voucher_screens(app);
        install_auto_entry(app);
        // The company year of the tests, whatever the clock says.
        app.period_from = 20260401;
        app.period_to = 20270331;
        app.books.today = 20270331;
    }
    void press(int code, bool ctrl = false) { app.key(Key{code, 0, ctrl, false, false}); }
    void type(char16_t c) { app.key(Key{0, c, false, false, false}); }
    MenuScreen* menu() { return dynamic_cast<MenuScreen*>(app.top()); }
    GridPopup* grid() { return dynamic_cast<GridPopup*>(app.top()); }
    // Home's Auto Entry row, as its hotkey opens it.
    MenuScreen* open_auto_entry() {
        type(u'u');
        return menu();
    }
    // Runs the row of the open menu with that caption; false when there is none.
    bool choose(const std::string& caption) {
        MenuScreen* m = menu();
        if (!m) return false;
        for (size_t i = 0; i < m->items.size(); ++i)
            if (m->items[i].caption == caption) {
                m->run(static_cast<int>(i));
                return true;
            }
        return false;
    }
    // Types into a grid cell ("0:min") and commits it as Enter does.
    bool set_cell(Editor& e, const std::string& key, const std::string& text) {
        e.relayout();
        e.focus(key);
        e.edit = utf8_to_utf16(text);
        e.fresh = false;
        return e.commit(false);
    }
};
