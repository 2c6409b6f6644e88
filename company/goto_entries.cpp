/*
 * Builds the Go To and Change Voucher Type lists and opens what a chosen row names. goto_entries
 * reads the voucher types, the report catalogue hook, kPicked and master_types into rows.
 * make_goto keeps one copy of those rows for the picker's life. goto_go matches a committed text
 * against the same sources in a set order, so a row's text must stay exactly the text goto_go
 * looks for.
 */
#include "company/goto_entries.h"

#include "app/app.h"
#include "app/form_editor.h"
#include "company/backup_restore.h"
#include "company/company_form.h"
#include "company/company_menus.h"
#include "company/master_menus.h"
#include "company/navigation.h"
#include "core/report_records.h"
#include "core/voucher.h"

namespace {

Opt row(std::string text, std::string detail = "") {
    Opt o;
    o.text = std::move(text);
    o.detail = std::move(detail);
    return o;
}

Opt heading(std::string text) {
    Opt o = row(std::move(text));
    o.heading = true;
    return o;
}

// The reports that first ask for one master: (text, prompt, master kind, report key).
struct PickedReport {
    const char* text;
    const char* detail;
    const char* prompt;
    const char* kind;
    const char* key;
};

// Listed in this order; a text names its first row.
constexpr PickedReport kPicked[] = {
    {"Ledger Vouchers", "pick ledger", "Select Ledger", "ledger", "ledger"},
    {"Group Summary", "pick group", "Select Group", "group", "group"},
    {"Stock Item Vouchers", "pick item", "Select Stock Item", "item", "item"},
    {"Ledger Outstanding", "pick ledger", "Select Ledger", "ledger", "receivable"},
    {"Budget Variance", "pick budget", "Select Budget", "budget", "budget"},
    {"Pay Slip", "pick employee", "Select Employee", "employee", "payslip"},
    {"Cost Centre Breakup", "pick cost centre", "Select Cost Centre", "cc", "cc"},
};

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::vector<Opt> goto_entries(App& app, const std::string& kind) {
    std::vector<Opt> out;
    if (kind == "voucher") {
        // Types are grouped by base in voucher_bases order. A type whose name differs from its
        // base shows the base as its detail; a type named after its own base shows none.
        for (const std::string& base : voucher_bases())
            for (const VoucherType& t : app.books.vtypes)
                if (t.base == base && t.active) out.push_back(row(t.name, t.name != base ? base : ""));
        return out;
    }
    if (app.hooks.report_catalogue) {
        std::string group;
        for (const AppHooks::ReportEntry& e : app.hooks.report_catalogue()) {
            // A heading is added each time the group differs from the previous entry's, so a group
            // split by others gets a second heading. Entries with an empty group that come before
            // any other get no heading, since group starts empty.
            if (e.group != group) out.push_back(heading(e.group));
            group = e.group;
            out.push_back(row(e.title));
        }
    }
    out.push_back(heading("Account Books"));
    for (const PickedReport& p : kPicked) out.push_back(row(p.text, p.detail));
    out.push_back(heading("Vouchers"));
    for (const VoucherType& t : app.books.vtypes)
        if (t.active) out.push_back(row("Create Voucher: " + t.name));
    out.push_back(heading("Masters"));
    for (const auto& [display, key] : master_types()) {
        out.push_back(row("Create Master: " + display));
        out.push_back(row("Alter Master: " + display));
    }
    out.push_back(heading("Company"));
    out.push_back(row("Alter Company"));
    out.push_back(row("Features (F11)"));
    out.push_back(row("Backup Company"));
    return out;
}

std::unique_ptr<GoTo> make_goto(App& app, const std::string& kind) {
    auto g = std::make_unique<GoTo>(kind);
    g->own_title = kind == "voucher" ? "Change Voucher Type" : "Go To";
    // The rows as they stand when the picker opens: drawing then never reads the books.
    auto rows = std::make_shared<const std::vector<Opt>>(goto_entries(app, kind));
    // The shared copy lets every call of entries return the same rows without reaching the App
    // again.
    g->entries = [rows] { return *rows; };
    g->go = goto_go;
    return g;
}

void goto_open_report(App& app, const std::string& key, const std::string& text, int64_t id) {
    RQuery q;
    q.key = key;
    q.id = id;
    q.from = app.period_from;
    q.to = app.period_to;
    q.text = text;
    push_report(app, q);
}

void goto_go(App& app, const std::string& kind, const std::string& text) {
    if (text.empty()) return;
    if (kind == "voucher") return push_voucher(app, text, 0);
    if (kind == "create" || kind == "alter") {
        // Every master kind whose display name equals the text is opened; if none matches, nothing
        // opens.
        for (const auto& [display, key] : master_types()) {
            if (display != text) continue;
            if (kind == "create") {
                push_master_form(app, key, 0);
            } else {
                open_alter_list(app, key);
            }
        }
        return;
    }
    // Catalogue titles are tried before the kPicked texts and the prefixed rows, so a catalogue
    // title equal to one of those wins. The register key opens a voucher type's register with the
    // entry's argument instead of a report.
    if (app.hooks.report_catalogue) {
        for (const AppHooks::ReportEntry& e : app.hooks.report_catalogue()) {
            if (e.title != text) continue;
            if (e.key == "register") return push_vtype_register(app, e.arg);
            return goto_open_report(app, e.key, e.arg, 0);
        }
    }
    for (const PickedReport& p : kPicked) {
        if (text != p.text) continue;
        App* a = &app;
        const std::string key = p.key;
        // The report opens only after a master is picked, using its id. The App pointer and the
        // report key are captured by value, so the callback does not depend on this loop.
        pick_one(app, p.kind, p.prompt, [a, key](long long id) { goto_open_report(*a, key, "", id); });
        return;
    }
    static const std::string kVoucher = "Create Voucher: ", kCreate = "Create Master: ", kAlter = "Alter Master: ";
    // Each prefix strips down to a voucher type name or a master display name, which is matched as
    // in the branches above. A text that fits nothing here opens nothing.
    if (starts_with(text, kVoucher)) return push_voucher(app, text.substr(kVoucher.size()), 0);
    if (starts_with(text, kCreate)) return goto_go(app, "create", text.substr(kCreate.size()));
    if (starts_with(text, kAlter)) return goto_go(app, "alter", text.substr(kAlter.size()));
    if (text == "Alter Company") return app.push(make_company_form(app, true));
    if (text == "Features (F11)") {
        if (!app.hooks.features) return not_available(app);
        return app.push(app.hooks.features(app));
    }
    if (text == "Backup Company") return backup_company(app);
}
