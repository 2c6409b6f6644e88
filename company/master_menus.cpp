/*
 * Builds the Master Creation and Master Alteration menus from one table of twelve master kinds,
 * has one master picked for alteration, and opens a voucher type from its base type. The menu rows
 * hold lambdas that call the push functions of navigation through an App pointer, so the App must
 * outlive every menu built here. open_vtype first refuses a base whose company feature is off,
 * then either opens a voucher at once or hands a TypePick choice to the caller's on_pick.
 * open_last_vtype tries the type remembered in the company's meta before it falls back to
 * open_vtype.
 */
#include "company/master_menus.h"

#include <algorithm>
#include <memory>

#include "app/app.h"
#include "app/menu_screen.h"
#include "app/pickers.h"
#include "company/company_menus.h"
#include "company/navigation.h"

// Built on the first call and shared after that. masters_menu slices this table by index (0–4
// accounting, 5–9 inventory, 10–11 payroll), so reordering or inserting rows here changes which
// section a master lands in.
const std::vector<std::pair<std::string, std::string>>& master_types() {
    static const std::vector<std::pair<std::string, std::string>> types = {
        {"Group", "group"},       {"Ledger", "ledger"},     {"Voucher Type", "vtype"},
        {"Cost Centre", "cc"},    {"Budget", "budget"},     {"Stock Group", "sgroup"},
        {"Stock Category", "category"}, {"Stock Item", "item"}, {"Unit", "unit"},
        {"Godown", "godown"},     {"Employee", "employee"}, {"Pay Head", "payhead"},
    };
    return types;
}

void masters_menu(App& app, bool alter) {
    App* a = &app;
    const auto& types = master_types();
    MenuPairs rows;
    // Adds one row for each type in [from, to); the row whose display name equals skipped is left
    // out while its feature is off. For example, add(0, 5, "Cost Centre", "costcentre") gives four
    // rows when cost centres are off.
    auto add = [&](size_t from, size_t to, const char* skipped, const char* feature) {
        for (size_t i = from; i < to; ++i) {
            const auto& [display, key] = types[i];
            if (skipped && display == skipped && !feature_on(app.books, feature)) continue;
            // The key is copied and the App is taken by pointer, because the row's action runs
            // long after this call has returned.
            rows.emplace_back(display, [a, key = key, alter] {
                if (alter) {
                    open_alter_list(*a, key);
                } else {
                    push_master_form(*a, key, 0);
                }
            });
        }
    };
    rows.emplace_back("#Accounting Masters", nullptr);
    add(0, 5, "Cost Centre", "costcentre");
    // The inventory section needs inventory to be on in the company info; the payroll section
    // needs the payroll feature.
    if (app.books.info.f_inventory) {
        rows.emplace_back("#Inventory Masters", nullptr);
        add(5, 10, "Godown", "godowns");
    }
    if (feature_on(app.books, "payroll")) {
        rows.emplace_back("#Payroll Masters", nullptr);
        add(10, 12, nullptr, nullptr);
    }
    app.push(std::make_unique<MenuScreen>(app, alter ? "Master Alteration" : "Master Creation", rows, 0));
}

void open_alter_list(App& app, const std::string& kind) {
    // No picking for a form that cannot open yet.
    if (!app.hooks.master_form) return not_available(app);
    // The title takes the display name of the kind, so "vtype" gives "Select Voucher Type"; a kind
    // missing from the table leaves just "Select ".
    std::string title = "Select ";
    for (const auto& [display, key] : master_types())
        if (key == kind) title += display;
    App* a = &app;
    // The picked id goes to push_master_form as an alteration, never as a creation.
    pick_one(app, kind, title, [a, kind](long long id) { push_master_form(*a, kind, id); });
}

namespace {

struct Gate {
    const char* base;
    const char* feature;
    const char* label;
};

// Two bases can share one feature and label. A base not listed here is never refused by
// open_vtype.
constexpr Gate kGates[] = {
    {"Credit Note", "cdnotes", "Use debit and credit notes"},
    {"Debit Note", "cdnotes", "Use debit and credit notes"},
    {"Sales Order", "orders", "Enable purchase/sales order processing"},
    {"Purchase Order", "orders", "Enable purchase/sales order processing"},
    {"Delivery Note", "tracking", "Use tracking numbers (delivery and receipt notes)"},
    {"Receipt Note", "tracking", "Use tracking numbers (delivery and receipt notes)"},
    {"Rejections In", "rejections", "Use rejection inward and outward notes"},
    {"Rejections Out", "rejections", "Use rejection inward and outward notes"},
    {"Payroll", "payroll", "Maintain payroll"},
    {"Memorandum", "optional", "Use reversing journals and optional vouchers"},
    {"Reversing Journal", "optional", "Use reversing journals and optional vouchers"},
};

}  // namespace

void open_vtype(App& app, const std::string& base, int, std::function<void(const std::string&)> on_pick) {
    for (const Gate& g : kGates) {
        // The first gate that matches with its feature off stops the opening, and the message is
        // shown as an error.
        if (base == g.base && !feature_on(app.books, g.feature)) {
            app.message(std::string("Enable '") + g.label + "' in F11 (Company Features)", true);
            return;
        }
    }
    std::vector<std::string> names;
    // Inactive voucher types of the base are left out, so a base with only inactive types gets the
    // "No active voucher type" message.
    for (const VoucherType& t : app.books.vtypes)
        if (t.base == base && t.active) names.push_back(t.name);
    if (names.empty()) {
        app.message("No active voucher type of type " + base, true);
        return;
    }
    // The base's own type first, the others by their bytes.
    std::sort(names.begin(), names.end(), [&base](const std::string& x, const std::string& y) {
        // With base "Sales" and names {"Sales B", "Sales", "Cash Sale"}, the order becomes
        // "Sales", "Cash Sale", "Sales B".
        if ((x == base) != (y == base)) return x == base;
        return x < y;
    });
    // A single name, or no on_pick, opens at once. Without on_pick and with several names, the
    // first name after sorting is the one used.
    if (names.size() == 1 || !on_pick) {
        if (on_pick) {
            on_pick(names.front());
        } else {
            push_voucher(app, names.front(), 0);
        }
        return;
    }
    // The choice starts on the first sorted name, which is the base's own type when that type is
    // active.
    auto picker = std::make_unique<TypePick>();
    picker->names = names;
    picker->value = names.front();
    picker->on_pick = [on_pick](const std::string& name) { on_pick(name); };
    app.push(std::move(picker));
}

void open_last_vtype(App& app, const std::string& group, const std::string& default_base) {
    const std::string last = app.books.meta("cfg.last_vtype." + group, "");
    const VoucherType* t = app.books.vtype_by_name(last);
    // A remembered type that has since been deactivated or removed is passed over in favour of the
    // default base.
    if (t && t->active) {
        push_voucher(app, t->name, 0);
        return;
    }
    // A null on_pick makes open_vtype open a voucher directly instead of showing a choice.
    open_vtype(app, default_base, 0, nullptr);
}
