/*
 * Shows a fixed table of shortcut keys and their descriptions as a scrolling page. draw measures
 * how many 22-high rows fit in the area, stores that in page and clamps scroll. key moves scroll
 * by rows or pages but only holds it at zero or above, so the upper limit waits for the next
 * drawing. Enter, Esc or Ctrl+Q pops the screen.
 */
#include "app/help_screen.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"

// Built once on first call and shared by key and draw, which both take its size as the row count.
const std::vector<HelpRow>& help_shortcuts() {
    static const std::vector<HelpRow> rows{
        {"Enter / Tab", "Accept field, next field (Enter past the last field asks Accept?)"},
        {"Backspace (empty field)", "Previous field"},
        {"Esc", "Undo the field edit, then back / quit"},
        {"Ctrl+A / Ctrl+Q", "Accept (save) / Quit without saving"},
        {"Alt+C", "Create a master from any list"},
        {"Ctrl+Enter", "Alter the master in the field / highlighted in the list or report"},
        {"Alt+K", "Company: create, alter, users and passwords, shut"},
        {"Alt+Y", "Data: backup, restore, data path, import"},
        {"Alt+O / Alt+E / Alt+P", "Import / Export report / Print report or voucher"},
        {"Alt+G", "Go To any report, master or voucher"},
        {"F1", "This help"},
        {"F2", "Date popup (voucher: next day offered; current date); in reports: period"},
        {"Alt+F2", "Change period"},
        {"Alt+F1", "Home: exit to Select Company.  Other screens: detailed view"},
        {"Alt+F3 / Ctrl+F3", "Alter company / Shut company"},
        {"F5", "Refresh (everywhere except voucher creation, where it is Payment)"},
        {"F4 F5 F6 F7 F8 F9", "In voucher creation only: Contra, Payment, Receipt, Journal, Sales, Purchase (typing is carried over)"},
        {"Alt+F8 / Alt+F9", "Credit Note / Debit Note (also Alt+F6 / Alt+F5)"},
        {"Alt+F7 / F10", "Stock Journal / Delivery Note, Receipt Note and other types"},
        {"PgUp / PgDn", "Voucher: previous / next voucher.  Report: previous / next period (month)"},
        {"Ctrl+F8 / Ctrl+F9 / Ctrl+F6", "Sales Order / Purchase Order / Rejections"},
        {"Ctrl+F7 / Ctrl+F4 / Ctrl+F10", "Physical Stock / Payroll / Memorandum"},
        {"F10", "Other voucher types (Quotation, Reversing Journal...)"},
        {"F11 / F12", "Company features / Configure this screen"},
        {"Ctrl+H", "Voucher mode: Item Invoice / Accounting Invoice / As Voucher"},
        {"Ctrl+C / Ctrl+V", "Copy a field (in reports: the selected lines) / paste into a field"},
        {"Ctrl+L / Ctrl+T", "Optional / Post-dated voucher"},
        {"Ctrl+R", "Repeat narration of the last voucher of this type"},
        {"Alt+D / Alt+X / Alt+2", "Delete / Cancel / Duplicate voucher"},
        {"Alt+F5", "Detailed / condensed report"},
        {"Ctrl+F", "Filter report"},
        {"Alt+R / Alt+U", "Remove line / restore lines in a report"},
        {"Space / Shift+Up/Down", "Reports: select a line / a run of lines (Ctrl+Space all). Alt+P print shown, Ctrl+P print selected"},
        {"F4 / F6 (account books)", "Month-wise register / another voucher type's book"},
        {"Ctrl+A / Enter", "Voucher: Ctrl+A saves at once; Enter past the last field asks Accept?"},
        {"Alt+A / Alt+I (Day Book)", "Add a voucher / insert a voucher on the selected date"},
        {"Amount fields", "Type 1200*3 or 500+75 right in the field"},
        {"Ctrl+N / Ctrl+M", "Calculator: open / close; Up / Down earlier calculations; Alt+C in an amount field fills it"},
        {"Home / End (typing)", "In a field: to the start / end of the value; Left / Right a letter; Delete the letter after the cursor"},
        {"Alt+K > Users and Passwords", "Company login: users and roles (Administrator, Accountant, Data Entry, Viewer)"},
    };
    return rows;
}

std::unique_ptr<Help> make_help() { return std::make_unique<Help>(); }

// Every key is consumed: typed characters and unbound keys return true with no effect, so nothing
// passes on to another screen.
bool Help::key(const Key& k) {
    if (k.ch != 0) return true;
    const int n = static_cast<int>(help_shortcuts().size());
    const bool plain = !k.ctrl && !k.alt;
    // Enter or Esc without Ctrl, or Ctrl+Q, closes the screen. Alt rules out all three, and Shift
    // is not looked at, so Shift+Enter closes too.
    if (!k.alt && (((k.vk == vk::Enter || k.vk == vk::Escape) && !k.ctrl) || (k.vk == 'Q' && k.ctrl))) {
        app->pop();
        return true;
    }
    // The scroll keys act only without Ctrl and Alt.
    if (plain) {
        switch (k.vk) {
        case vk::PageUp: scroll -= page; break;
        case vk::PageDown: scroll += page; break;
        case vk::Up: scroll -= 1; break;
        case vk::Down: scroll += 1; break;
        case vk::Home: scroll = 0; break;
        // The last page as the last drawing measured it; a later drawing cuts it again.
        case vk::End: scroll = std::max(0, n - page); break;
        default: break;
        }
    }
    // Only the lower bound is kept here; draw later cuts scroll down to the last page it can fill.
    scroll = std::max(scroll, 0);
    return true;
}

std::vector<Button> Help::hints() { return {{"Esc", "Back", vk::Escape, false, false, true}}; }

void Help::draw(Painter& p, Rect area) {
    const std::vector<HelpRow>& rows = help_shortcuts();
    const int n = static_cast<int>(rows.size());
    const int x0 = area.left, y0 = area.top, x1 = area.right;
    const int h = area.height();
    p.fill(x0, y0, area.width(), h, Theme::panel);

    // Rows start 50 below the top, and 74 is set aside in all for the heading band and the bottom
    // margin. With h 514, page is (514 - 74) / 22 = 20, and with 40 rows scroll is held to 0..20.
    // At 117 or less a single row is shown, and scroll may reach the last row.
    if (h > 117) {
        page = (h - 74) / 22;
        scroll = std::max(0, std::min(scroll, n - page));
    } else {
        page = 1;
        scroll = std::max(0, std::min(scroll, n - 1));
    }

    const std::string heading = "Keyboard shortcuts";
    p.text(x0 + 24, y0 + 16, 600, 26, heading, Theme::emphasis, 4, 'l');
    // This second text starts 48 past the heading's measured width at font 4, so it follows the
    // heading whatever its length.
    p.text(x0 + p.text_width(heading, 4) + 48, y0 + 16, 700, 26, "Bexla ERP 1.0.0  -  Orvanta", Theme::hint, 2,
           'l');
    // The counter appears only when some rows are off the page; scroll 20 with page 20 of 40 rows
    // reads "21-40 of 40".
    if (page < n) {
        const std::string counter = std::to_string(scroll + 1) + "-" + std::to_string(std::min(scroll + page, n)) +
                                    " of " + std::to_string(n) + "   (Up / Down to scroll)";
        p.text(x1 - 324, y0 + 16, 300, 26, counter, Theme::label, 0, 'r');
    }
    int y = y0 + 50;
    // Stops after page rows or at the table's end, whichever comes first.
    for (int i = scroll; i < scroll + page && i < n; ++i, y += 22) {
        p.text(x0 + 24, y, 260, 22, rows[i].keys, Theme::emphasis, 1, 'l');
        p.text(x0 + 300, y, x1 - 324, 22, rows[i].description, Theme::text, 0, 'l');
    }
}
