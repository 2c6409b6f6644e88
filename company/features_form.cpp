/*
 * Builds and saves the company features form. make_features reads the company record, the feature
 * switches and the standard ledgers, fills the form values as "Yes" and "No" strings, and keeps
 * the GST details in a shared map that a separate GST form edits. The opening values are kept in
 * opened and gst_opened. The fields fall into three sections, shown one at a time by F1 to F3
 * through a wrapper on each field's visible. accept_features compares the values with the opening
 * ones, builds a new CompanyInfo, and writes the record, switches and ledger flags in one
 * transaction, putting the in-memory record back if it fails.
 */
#include "company/features_form.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/app.h"
#include "company/gst_details.h"
#include "core/books.h"
#include "core/date_parse.h"
#include "core/dates.h"
#include "core/gst_rates.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/typed_number.h"

namespace {

// The switches read with feature_on, in the order the accept stores them.
const char* const kSwitches[] = {"billwise", "costcentre", "interest", "payroll",  "cdnotes",
                                 "optional", "godowns",    "batches",  "orders",   "tracking",
                                 "rejections", "discount", "gst",      "rcm",      "eco"};

// The four switches kept under their own meta keys, with the field that holds each.
const std::pair<const char*, const char*> kOwnKeys[] = {
    {"f_tds", "tds"}, {"f_tcs", "tcs"}, {"f_toby", "toby"}, {"f_party_bal", "partybal"}};

// Indexed by FeatForm::section, from 0 to 2; extra_key sets it to the F key minus F1.
const char* const kSectionNames[] = {"Accounting Features", "Inventory Features", "Statutory & Taxation"};

std::string yes_no(bool on) { return on ? "Yes" : "No"; }

// Anything other than exactly "Yes" is stored as "0".
std::string flag(const std::string& value) { return value == "Yes" ? "1" : "0"; }

// Empty, or 5 letters, 4 digits and a letter.
bool pan_ok(const std::string& pan) {
    if (pan.empty()) return true;
    if (pan.size() != 10) return false;
    // Positions 0 to 4 and 9 must be capital letters, and 5 to 8 digits. Lower case fails here, so
    // accept_features raises the case first. "ABCDE1234F" passes; "ABCDE12345" fails at position
    // 9.
    for (size_t i = 0; i < 10; ++i) {
        const char c = pan[i];
        const bool digit = c >= '0' && c <= '9';
        const bool letter = c >= 'A' && c <= 'Z';
        if ((i >= 5 && i <= 8) ? !digit : !letter) return false;
    }
    return true;
}

}  // namespace

std::string feature_text(Books& books, const std::string& key) { return yes_no(feature_on(books, key)); }

std::string gst_label(const std::map<std::string, std::string>& gst) {
    // A missing key reads as empty. For example, reg "Regular", no gstin and state "Kerala" give
    // "Regular  (no GSTIN)  Kerala".
    auto value = [&gst](const char* key) {
        auto it = gst.find(key);
        return it == gst.end() ? std::string() : it->second;
    };
    const std::string gstin = value("gstin");
    return value("reg") + (gstin.empty() ? "  (no GSTIN)" : "  " + gstin) + "  " + value("state");
}

std::string registration_history_text(const std::string& history) {
    std::vector<std::pair<int32_t, std::string>> rows;
    size_t start = 0;
    // The history is a series of "date|type" pieces separated by ';'. The <= condition also reads
    // the last piece, including an empty one. A piece with no '|' is skipped.
    while (start <= history.size()) {
        size_t end = history.find(';', start);
        if (end == std::string::npos) end = history.size();
        const std::string piece = history.substr(start, end - start);
        start = end + 1;
        const size_t bar = piece.find('|');
        if (bar == std::string::npos) continue;
        const std::string date = piece.substr(0, bar);
        // A date counts only when it is all digits and at most 9 long, so strtol's result fits in
        // int32; any other date becomes 0.
        const bool number = !date.empty() && date.size() <= 9 && date.find_first_not_of("0123456789") == std::string::npos;
        rows.emplace_back(number ? static_cast<int32_t>(std::strtol(date.c_str(), nullptr, 10)) : 0,
                          piece.substr(bar + 1));
    }
    // Sorting by date puts the 0 entry, the original type, first.
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string row = rows[i].second;
        if (rows[i].first != 0) row += " from " + date_text(rows[i].first);
        // Each row ends the day before the next row starts. "0|Regular;20240701|Composition" gives
        // Regular till the day before 20240701, then Composition from 20240701.
        if (i + 1 < rows.size()) row += " till " + date_text(add_days(rows[i + 1].first, -1));
        if (!text.empty()) text += ", ";
        text += row;
    }
    return text;
}

// --- the form ---

std::vector<Button> FeatForm::buttons() {
    // These keys are the three that extra_key turns into sections.
    return {Button{"F1", "Accounting", vk::F1, false, false, true},
            Button{"F2", "Inventory", vk::F1 + 1, false, false, true},
            Button{"F3", "Statutory & Taxation", vk::F1 + 2, false, false, true}};
}

void FeatForm::refresh() {
    // on_refresh runs first, so the GST label that the pushed GST form may have changed is rebuilt
    // before the base refresh.
    if (on_refresh) on_refresh();
    Editor::refresh();
}

bool FeatForm::extra_key(const Key& k) {
    // Only F1 to F3 with no character, Ctrl or Alt change the section; every other key goes to
    // FormEditor.
    if (k.ch == 0 && !k.ctrl && !k.alt && k.vk >= vk::F1 && k.vk <= vk::F1 + 2) {
        show_section(k.vk - vk::F1);
        return true;
    }
    return FormEditor::extra_key(k);
}

void FeatForm::show_section(int n) {
    section = n;
    title = base_title + "  -  " + kSectionNames[n] + "   (F1 / F2 / F3)";
    // The focused field may now be hidden by its section, so focus moves to the first field of the
    // new section.
    focus_key.clear();
    focus_first();
}

void accept_features(FeatForm& form, App& app, const std::map<std::string, std::string>& gst_values) {
    Books& books = app.books;
    auto& v = form.values;
    auto gst = [&gst_values](const char* key) {
        auto it = gst_values.find(key);
        return it == gst_values.end() ? std::string() : it->second;
    };
    // A value shown as a default (a switch never stored, the GST date before one was set) and
    // left so is no change; a form opened without its first values writes everything.
    auto changed = [&](const std::string& key) {
        auto it = form.opened.find(key);
        return it == form.opened.end() || it->second != v[key];
    };
    auto gst_changed = [&](const char* key) {
        auto it = form.gst_opened.find(key);
        return it == form.gst_opened.end() || it->second != gst(key);
    };
    // The edit starts from the record in memory, so fields this form does not show are kept.
    CompanyInfo c = books.info;
    c.f_inventory = v["inventory"] == "Yes";
    c.state = gst("state");
    c.gstin = gst("gstin");
    // An empty type reads as Regular, just as the form shows it, so leaving the default is no
    // change.
    const std::string old_type = c.gst_reg_type.empty() ? "Regular" : c.gst_reg_type;
    // A new registration type needs the date it applies from. An empty history first gets "0|" and
    // the old type. For example, Regular changed to Composition from 20240701 gives
    // "0|Regular;20240701|Composition".
    if (gst("reg") != old_type) {
        const int32_t date = parse_date_text(gst("regfrom"), books.today);
        if (date == 0) throw std::runtime_error("Enter the date the new registration type applies from");
        std::string history = c.gst_reg_hist;
        if (history.empty()) history = "0|" + old_type;
        history += ";" + std::to_string(date) + "|" + gst("reg");
        c.gst_reg_hist = history;
    }
    c.gst_reg_type = gst("reg");
    // The rate is read only when its text changed. A stored 0 is shown as 1, so an untouched form
    // does not write 1.
    if (gst_changed("comp")) {
        // Blank (or nothing above 0) is the usual 1 %; a rate is never above 100.
        double rate = field_number(gst("comp"), "Composition tax % on turnover");
        // !(rate > 0) also catches a NaN.
        if (!(rate > 0)) rate = 1;
        if (!gst_rate_allowed(rate))
            throw std::runtime_error(gst_rate_out_of_range("Composition tax % on turnover:", trim(gst("comp"))));
        c.gst_comp_rate = rate;
    }
    c.gst_period = gst("period");
    // An unchanged GST date is not parsed, so a date that is only shown as books_from is not
    // stored.
    if (gst_changed("from")) c.gst_from = parse_date_text(gst("from"), books.info.books_from);
    std::string pan;
    // Spaces are dropped and a to z are raised, so "abcde 1234f" becomes "ABCDE1234F".
    for (char ch : v["pan"]) {
        if (ch == ' ') continue;
        pan += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    if (!pan_ok(pan)) throw std::runtime_error("PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)");
    c.pan = pan;
    c.cin = v["cin"];
    c.tan = v["tan"];

    // The record, the switches and the invoice lines' ledgers go in together: a failure part-way
    // leaves the company exactly as it was, so no screen runs on half of the new features.
    const CompanyInfo before = books.info;
    try {
        Tx tx(books.db);
        // details_opened holds the details read when the form opened; the record is altered
        // against them.
        books.alter_company(c, &form.details_opened);
        // Only changed switches are written, under "f_" plus their name; the four in kOwnKeys use
        // their own meta key.
        for (const char* key : kSwitches)
            if (changed(key)) books.set_meta(std::string("f_") + key, flag(v[key]));
        for (const auto& [meta, key] : kOwnKeys)
            if (changed(key)) books.set_meta(meta, flag(v[key]));
        for (const StandardLedger& role : books.standard_ledger())
            if (changed("inv_" + role.key)) books.set_meta("inv_" + role.key, flag(v["inv_" + role.key]));
        // It runs inside the same transaction, so its writes roll back with the rest.
        books.default_ledgers();
        tx.commit();
    } catch (...) {
        // The rolled-back writes must not stay in memory either.
        books.info = before;
        // A failing reload is swallowed so that the original error is the one rethrown.
        try {
            books.reload();
        } catch (...) {
        }
        throw;
    }
    // The message and the pop are reached only after commit; any throw leaves the form open.
    app.message("Features saved");
    app.pop();
}

std::unique_ptr<FeatForm> make_features(App& app) {
    Books& books = app.books;
    // The values shown and the details the save is checked against are read at one moment.
    ReadSnapshot one_moment(books.db);
    books.follow_file();
    const CompanyInfo& info = books.info;
    auto form = std::make_unique<FeatForm>();
    FeatForm* f = form.get();
    f->details_opened = books.stored_details();
    f->title = "Company Features - " + info.name;

    // The map is held by the gstset handler, on_change, on_refresh and on_accept; the GST form
    // gets a raw pointer to it, and the gstset handler's copy of gst keeps the map alive.
    auto gst = std::make_shared<std::map<std::string, std::string>>();
    (*gst)["state"] = info.state;
    (*gst)["reg"] = info.gst_reg_type.empty() ? "Regular" : info.gst_reg_type;
    (*gst)["gstin"] = info.gstin;
    (*gst)["from"] = date_text(info.gst_from != 0 ? info.gst_from : info.books_from);
    (*gst)["period"] = info.gst_period.empty() ? "Monthly" : info.gst_period;
    (*gst)["regfrom"] = date_text(books.today);
    (*gst)["comp"] = qty_text(info.gst_comp_rate == 0 ? 1 : info.gst_comp_rate, "");
    (*gst)["hist_text"] = registration_history_text(info.gst_reg_hist);

    auto& v = f->values;
    v["inventory"] = yes_no(info.f_inventory);
    for (const char* key : kSwitches) v[key] = feature_text(books, key);
    // gstset is a trigger that opens the GST form, so it always opens as No and is never saved.
    v["gstset"] = "No";
    v["gstinfo"] = "";
    v["tds"] = yes_no(books.meta("f_tds", "0") == "1");
    v["tcs"] = yes_no(books.meta("f_tcs", "0") == "1");
    v["tan"] = info.tan;
    v["pan"] = info.pan;
    v["cin"] = info.cin;
    v["toby"] = yes_no(books.meta("f_toby", "0") == "1");
    // Unlike the other switches, party balances default to on when never stored.
    v["partybal"] = yes_no(books.meta("f_party_bal", "1") == "1");
    v["gstinfo"] = gst_label(*gst);

    // Builds a visibility test that reads the live value each time it is asked.
    auto on = [f](const char* key) { return [f, key] { return f->values[key] == "Yes"; }; };
    // The returned reference is into fields and holds only until the next push_back, so callers
    // set visible on it at once.
    auto add = [f](const char* key, const std::string& label, int kind, const std::string& heading = "") -> Field& {
        Field fl;
        fl.key = key;
        fl.label = label;
        fl.kind = kind;
        fl.heading = heading;
        f->fields.push_back(fl);
        return f->fields.back();
    };
    const int yn = CellKind::yes_no;
    add("billwise", "Maintain bill-wise details", yn, "Accounting Features");
    add("costcentre", "Maintain cost centres", yn);
    add("interest", "Activate interest calculation", yn);
    add("cdnotes", "Use debit and credit notes", yn);
    add("optional", "Use reversing journals and optional vouchers", yn);
    add("payroll", "Maintain payroll", yn);
    add("toby", "Use To/By instead of Dr/Cr in vouchers", yn);
    add("partybal", "Parties as Debtors / Creditors by their balance", yn);
    add("inventory", "Integrate accounts and inventory", yn, "Inventory Features");
    add("godowns", "Maintain multiple godowns", yn).visible = on("inventory");
    add("batches", "Maintain batch-wise details", yn).visible = on("inventory");
    add("orders", "Enable purchase / sales order processing", yn).visible = on("inventory");
    add("tracking", "Use tracking numbers (delivery/receipt notes)", yn).visible = on("inventory");
    add("rejections", "Use rejection inward and outward notes", yn).visible = on("inventory");
    add("discount", "Use separate discount column in invoices", yn).visible = on("inventory");
    add("gst", "Enable Goods and Services Tax (GST)", yn, "Statutory & Taxation");
    add("gstset", "Set/alter GST details", yn).visible = on("gst");
    add("gstinfo", "  GST", CellKind::read_only).visible = on("gst");
    add("rcm", "Use reverse charge (RCM) in sales / purchase", yn).visible = on("gst");
    add("eco", "Sales through e-commerce operators (Amazon, Flipkart...)", yn).visible = on("gst");
    add("tds", "Enable Tax Deducted at Source (TDS)", yn);
    add("tcs", "Enable Tax Collected at Source (TCS)", yn);
    add("tan", "TAN registration number", CellKind::text).visible = [f] {
        return f->values["tds"] == "Yes" || f->values["tcs"] == "Yes";
    };
    add("pan", "PAN/Income tax no.", CellKind::text, "Tax Information");
    add("cin", "Corporate Identity No. (CIN)", CellKind::text);
    bool first_line = true;
    for (const StandardLedger& role : books.standard_ledger()) {
        const std::string key = "inv_" + role.key;
        // One field per standard ledger; only the first carries the heading.
        v[key] = yes_no(role.on);
        Field fl;
        fl.key = key;
        fl.label = "Use " + role.label + (role.worked_out ? " (worked out)" : " (amount typed)");
        fl.kind = yn;
        if (first_line) fl.heading = "Lines in every invoice";
        first_line = false;
        // The tax lines follow the GST switch.
        if (role.key == "cgst" || role.key == "sgst" || role.key == "igst") fl.visible = on("gst");
        f->fields.push_back(std::move(fl));
    }

    App* a = &app;
    std::map<std::string, std::string>* details = gst.get();
    for (Field& fl : f->fields) {
        if (fl.key != "gstset") continue;
        fl.on_change = [a, f, details, gst] {
            // Choosing Yes resets the field to No and pushes the GST details form on the shared
            // map.
            if (f->values["gstset"] != "Yes") return;
            f->values["gstset"] = "No";
            a->push(gst_details_form(*a, details));
        };
    }

    // Sections follow field order: before inventory is 0, from inventory up to gst is 1, and from
    // gst on is 2. So TDS, TCS, TAN, PAN, CIN and the invoice lines all fall in section 2.
    int section = 0;
    for (Field& fl : f->fields) {
        if (fl.key == "inventory") section = 1;
        if (fl.key == "gst") section = 2;
        fl.column = 0;
        auto own = fl.visible;
        // own is captured by value. A field shows only in its own section, and only when its own
        // test, if it has one, also holds.
        fl.visible = [f, section, own] { return f->section == section && (!own || own()); };
    }

    // base_title keeps the plain title, and show_section appends the section name to it.
    f->base_title = f->title;
    f->title = f->base_title + "  -  Accounting Features   (F1 / F2 / F3)";
    // Any field change rebuilds the GST label from the shared map.
    f->on_change = [gst](FormEditor& form, const std::string&) { form.values["gstinfo"] = gst_label(*gst); };
    f->on_refresh = [f, gst] { f->values["gstinfo"] = gst_label(*gst); };
    f->on_accept = [a, f, gst](FormEditor&) { accept_features(*f, *a, *gst); };

    f->notes = {"Set/alter GST details = Yes opens State, Registration type (Regular / Composition), GSTIN and GSTR-1 "
                "periodicity."};
    f->value_x = 330;
    for (Field& fl : f->fields) fl.width = fl.kind == yn ? 70 : 260;
    // The snapshots are taken last, after every value and default is set, so a default left
    // untouched compares as unchanged in accept_features.
    f->opened = f->values;
    f->gst_opened = *gst;
    return form;
}
