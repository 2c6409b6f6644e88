/*
 * Builds Display More Reports and its sub-menus, whose rows run closures made by R and RP or small
 * lambdas that open a further sub-menu. The closures hold an App pointer and read period_from and
 * period_to only when they run, so a period changed after a menu was opened still applies to its
 * rows. Every report is reached through push_report or push_vtype_register, which show
 * not_available when the report screens are missing. open_submenu pushes each sub-menu and gives
 * the GST rows their digit hotkeys.
 */
#include "company/report_menus.h"

#include <utility>

#include "app/app.h"
#include "app/pickers.h"
#include "company/company_menus.h"
#include "company/navigation.h"
#include "core/report_records.h"

namespace {

// rfind from position 0 can only match at the start, so this is true only when text begins with
// prefix.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A request over the App's period as it stands now.
RQuery period_query(App& app, const std::string& key, int64_t id, const std::string& text) {
    RQuery q;
    q.key = key;
    // Reports that do not depend on one master get id 0.
    q.id = id;
    q.from = app.period_from;
    q.to = app.period_to;
    q.text = text;
    return q;
}

}  // namespace

std::function<void()> R(App* app, std::string key, std::string text) {
    // Key and text are moved into the closure, which runs each time the row is chosen.
    return [app, key = std::move(key), text = std::move(text)] {
        // For "register" the text is a voucher type name, and no period is built here.
        if (key == "register") return push_vtype_register(*app, text);
        RQuery q = period_query(*app, key, 0, text);
        push_report(*app, q);
    };
}

std::function<void()> RP(App* app, std::string kind, std::string title, std::string key) {
    return [app, kind = std::move(kind), title = std::move(title), key = std::move(key)] {
        // The list shows even before the report exists; the report then says it is not there.
        pick_master(*app, kind, title, [app, key](long long id) {
            // The id is the master picked from the list, and the period is read at that moment.
            RQuery q = period_query(*app, key, id, "");
            push_report(*app, q);
        });
    };
}

void open_submenu(App& app, const std::string& title, const MenuPairs& pairs, const std::vector<std::string>& notes) {
    // Built from the rows at once, so the hotkeys set below replace those the constructor gave
    // these rows.
    auto menu = std::make_unique<MenuScreen>(app, title, pairs, 0);
    menu->min_width = 380;
    menu->notes = notes;
    // The letters these rows had from the constructor stay taken.
    for (MenuItem& row : menu->items) {
        if (row.heading) continue;
        // Headings are skipped. A caption is checked against the three prefixes in turn, so
        // "GSTR-3B" gets '3' because it does not begin with "GSTR-1".
        if (starts_with(row.caption, "GSTR-1")) {
            row.hotkey = '1';
        } else if (starts_with(row.caption, "GSTR-3B")) {
            row.hotkey = '3';
        } else if (starts_with(row.caption, "CMP-08")) {
            row.hotkey = '8';
        }
    }
    app.push(std::move(menu));
}

std::unique_ptr<MenuScreen> make_display_more(App& app) {
    App* a = &app;
    // The inventory section appears only when inventory is on in the company info.
    const bool inventory = app.books.info.f_inventory;
    MenuPairs rows;
    rows.emplace_back("#Accounting", nullptr);
    rows.emplace_back("Trial Balance", R(a, "tb"));
    rows.emplace_back("Day Book", R(a, "daybook"));
    // Sub-menus are built only when chosen, so their feature checks and GST registrations see the
    // company as it is then.
    rows.emplace_back("Account Books", [a] { account_books_menu(*a); });
    rows.emplace_back("Statements of Accounts", [a] { statements_of_accounts_menu(*a); });
    if (inventory) {
        rows.emplace_back("#Inventory", nullptr);
        rows.emplace_back("Inventory Books", [a] { inventory_books_menu(*a); });
        rows.emplace_back("Statements of Inventory", [a] { statements_of_inventory_menu(*a); });
    }
    rows.emplace_back("#Analysis", nullptr);
    rows.emplace_back("Cash/Funds Flow", [a] { cash_funds_flow_menu(*a); });
    rows.emplace_back("#Statutory", nullptr);
    rows.emplace_back("GST Reports", [a] { gst_reports_menu(*a); });
    rows.emplace_back("#Exception", nullptr);
    rows.emplace_back("Exception Reports", R(a, "exceptions"));
    rows.emplace_back("List of Accounts", [a] { list_of_accounts_menu(*a); });
    auto menu = std::make_unique<MenuScreen>(app, "Display More Reports", rows, 0);
    menu->min_width = 380;
    return menu;
}

void account_books_menu(App& app) {
    App* a = &app;
    MenuPairs rows;
    rows.emplace_back("#Books", nullptr);
    rows.emplace_back("Cash/Bank Book(s)", R(a, "cashbank"));
    rows.emplace_back("Ledger", RP(a, "ledger", "Ledger", "ledger"));
    rows.emplace_back("Group Summary", RP(a, "group", "Group", "group"));
    rows.emplace_back("#Registers", nullptr);
    rows.emplace_back("Sales Register", R(a, "register", "Sales"));
    rows.emplace_back("Purchase Register", R(a, "register", "Purchase"));
    rows.emplace_back("Journal Register", R(a, "register", "Journal"));
    rows.emplace_back("Payment Register", R(a, "register", "Payment"));
    rows.emplace_back("Receipt Register", R(a, "register", "Receipt"));
    rows.emplace_back("Contra Register", R(a, "register", "Contra"));
    rows.emplace_back("Credit Note Register", R(a, "register", "Credit Note"));
    rows.emplace_back("Debit Note Register", R(a, "register", "Debit Note"));
    rows.emplace_back("Voucher Register (any voucher type)", [a] {
        // Unlike RP, this row checks the hook before showing the list, so a missing register
        // screen gives its message without asking for a voucher type first.
        if (!a->hooks.vtype_register) return not_available(*a);
        pick_master(*a, "vtype", "Voucher Type", [a](long long id) {
            // The type may have gone meanwhile: nothing opens then.
            if (const VoucherType* t = a->books.vtype_by_id(id)) push_vtype_register(*a, t->name);
        });
    });
    open_submenu(app, "Account Books", rows);
}

void statements_of_accounts_menu(App& app) {
    App* a = &app;
    MenuPairs rows;
    rows.emplace_back("#Outstandings", nullptr);
    rows.emplace_back("Receivables", R(a, "receivable"));
    rows.emplace_back("Payables", R(a, "payable"));
    // The same ledger list as Ledger, but it opens the receivable report for the picked ledger.
    rows.emplace_back("Ledger Outstanding", RP(a, "ledger", "Ledger", "receivable"));
    rows.emplace_back("#Others", nullptr);
    rows.emplace_back("Statistics (vouchers by type)", R(a, "stats"));
    rows.emplace_back("Interest Calculation", R(a, "interestlist"));
    rows.emplace_back("Budgets", R(a, "budgets"));
    // Cost centre and payroll rows appear only while their feature is on.
    if (feature_on(app.books, "costcentre")) rows.emplace_back("Cost Centre Summary", R(a, "ccsum"));
    if (feature_on(app.books, "payroll")) rows.emplace_back("Pay Sheet", R(a, "paysheet"));
    open_submenu(app, "Statements of Accounts", rows);
}

void inventory_books_menu(App& app) {
    App* a = &app;
    MenuPairs rows;
    rows.emplace_back("#Stock", nullptr);
    rows.emplace_back("Stock Item", RP(a, "item", "Stock Item", "item"));
    rows.emplace_back("Stock Summary", R(a, "stock"));
    rows.emplace_back("Godown Summary", R(a, "godown"));
    rows.emplace_back("#Registers", nullptr);
    rows.emplace_back("Stock Transfers (Stock Journal Register)", R(a, "register", "Stock Journal"));
    rows.emplace_back("Physical Stock Register", R(a, "register", "Physical Stock"));
    open_submenu(app, "Inventory Books", rows);
}

void statements_of_inventory_menu(App& app) {
    App* a = &app;
    MenuPairs rows;
    rows.emplace_back("#Orders", nullptr);
    rows.emplace_back("Sales Order Outstanding", R(a, "so_os"));
    rows.emplace_back("Purchase Order Outstanding", R(a, "po_os"));
    rows.emplace_back("#Pending Bills", nullptr);
    rows.emplace_back("Sales Bills Pending (Delivery Notes)", R(a, "dn_os"));
    rows.emplace_back("Purchase Bills Pending (Receipt Notes)", R(a, "rn_os"));
    rows.emplace_back("#Lists", nullptr);
    rows.emplace_back("List of Stock Items", R(a, "items"));
    open_submenu(app, "Statements of Inventory", rows);
}

void cash_funds_flow_menu(App& app) {
    App* a = &app;
    MenuPairs rows;
    rows.emplace_back("#Flow", nullptr);
    rows.emplace_back("Cash Flow", R(a, "cashflow"));
    rows.emplace_back("Funds Flow", R(a, "fundsflow"));
    rows.emplace_back("#Projection", nullptr);
    rows.emplace_back("Cash Flow Projection", R(a, "cfproj"));
    open_submenu(app, "Cash/Funds Flow", rows);
}

void gst_reports_menu(App& app) {
    App* a = &app;
    // The sections follow the registrations found inside the App's current period. A period that
    // spans a change between Composition and Regular shows both sections and the note.
    const bool regular = !app.books.reg_periods(app.period_from, app.period_to, "Regular").empty();
    const bool composition = !app.books.reg_periods(app.period_from, app.period_to, "Composition").empty();
    MenuPairs rows;
    if (regular) {
        rows.emplace_back("#Regular", nullptr);
        rows.emplace_back("GSTR-1", R(a, "gstr1"));
        rows.emplace_back("GSTR-3B", R(a, "gstr3b"));
    }
    if (composition) {
        rows.emplace_back("#Composition", nullptr);
        rows.emplace_back("CMP-08 (quarterly statement)", R(a, "cmp08"));
    }
    // Shown even when no registration falls in the period.
    rows.emplace_back("Correction Needed (entries to fix before filing)", R(a, "gstfix"));
    rows.emplace_back("#Setup", nullptr);
    rows.emplace_back("GST Rate Setup (items and ledgers)", R(a, "gstsetup"));
    std::vector<std::string> notes;
    if (regular && composition)
        notes.push_back("Registration changed inside this period: each return covers only its own dates.");
    // Notes stay empty unless both kinds of registration were found.
    open_submenu(app, "GST Reports", rows, notes);
}

void list_of_accounts_menu(App& app) {
    App* a = &app;
    MenuPairs rows;
    rows.emplace_back("#Accounts", nullptr);
    rows.emplace_back("Chart of Accounts", R(a, "coa"));
    rows.emplace_back("List of Ledgers", R(a, "ledgers"));
    rows.emplace_back("List of Voucher Types", R(a, "vtypes"));
    // Shown whether or not inventory is on.
    rows.emplace_back("#Inventory", nullptr);
    rows.emplace_back("List of Stock Items", R(a, "items"));
    open_submenu(app, "List of Accounts", rows);
}
