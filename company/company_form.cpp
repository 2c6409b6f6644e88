/*
 * Builds and runs the company creation and alteration form. make_company_form fills the values
 * from the open books or from default details, lays out the fields, and binds the change hook, the
 * Alt+D and Alt+L keys and the accept hook. company_form_changed keeps dependent fields in step as
 * the user types, and fill_company_from_gstin writes fetched GST details into the same value map.
 * accept_company_form reads that map into a CompanyInfo and throws on bad input. It then alters
 * the open company, creates an online company through a hook, or creates and opens a local folder.
 * A shared flag and the details read at opening live in the accept hook, so a second accept after
 * the date question reuses them.
 */
#include "company/company_form.h"

#include <stdexcept>

#include "app/app.h"
#include "app/config_screen.h"
#include "app/form_editor.h"
#include "company/company_delete.h"
#include "company/gst_details.h"
#include "company/online_state.h"
#include "core/indian_states.h"
#include "core/contact_clean.h"
#include "core/date_parse.h"
#include "core/dates.h"
#include "core/gst_records.h"
#include "core/text_fold.h"

// accept_company_form treats any value other than "Accounts only" as keeping inventory.
std::vector<Opt> maintain_options() { return option_list({"Accounts only", "Accounts with Inventory"}); }

void company_form_changed(FormEditor& form, const std::string& key) {
    auto& v = form.values;
    // The mailing name is copied only while it is empty, so one typed by hand is never
    // overwritten; once it is filled it stops following later name changes.
    if (key == "name" && v["mailing"].empty()) v["mailing"] = v["name"];
    // The state is looked up once at least two characters are typed; an empty lookup leaves the
    // chosen state as it is.
    if (key == "gstin" && v["gstin"].size() > 1) {
        // The GSTIN names its state: take it whenever the code is known, so the company is
        // never left with the default state beside another state's GSTIN.
        const std::string s = gstin_state_name(v["gstin"]);
        if (!s.empty()) v["state"] = s;
    }
    // Any change to the financial year start resets books beginning to the same text, including a
    // date the user set earlier.
    if (key == "fy") v["bb"] = v["fy"];
}

void accept_company_form(FormEditor& form, App& app, bool alter, bool& confirmed, const CompanyInfo* opened) {
    // A missing key reads as empty and is not added to the map.
    auto value = [&form](const char* key) {
        auto it = form.values.find(key);
        return it == form.values.end() ? std::string() : it->second;
    };
    // An alteration starts from the open company's details, so fields the form does not show keep
    // their stored values.
    CompanyInfo c = alter ? app.books.info : CompanyInfo{};
    c.name = trim(value("name"));
    c.mailing = value("mailing");
    c.address = value("address");
    c.state = value("state");
    c.country = value("country");
    c.pin = value("pin");
    c.phone = clean_phones(value("phone"));
    c.email = clean_emails(value("email"));

    const std::string g = trim(value("gstin"));
    // An empty GSTIN is allowed; a non-empty one must pass length, check digit and state agreement
    // in that order, and the first failure is thrown as the message.
    if (!g.empty()) {
        if (g.size() != 15) throw std::runtime_error("GSTIN/UIN has 15 characters");
        // The company's own GSTIN goes on every invoice and return: a mistyped one is refused.
        if (!gstin_check(g)) throw std::runtime_error("GSTIN is invalid (check digit mismatch)");
        const std::string mismatch = gstin_state_mismatch(g, c.state);
        if (!mismatch.empty()) throw std::runtime_error(mismatch);
    }
    // PAN and registration type change only with the GSTIN. For example, 27ABCDE1234F1Z5 gives the
    // PAN ABCDE1234F. Clearing the GSTIN leaves the PAN as it was, and the form's registration
    // type is used only when creating.
    if (g != c.gstin) {
        c.gstin = g;
        if (!g.empty()) c.pan = g.substr(2, 10);
        if (!alter && !value("regtype").empty()) c.gst_reg_type = value("regtype");
    }
    c.proprietor = trim(value("prop"));
    c.city = trim(value("city"));
    c.branch = trim(value("branch"));
    c.business_id = trim(value("bizid"));
    if (c.name.empty()) throw std::runtime_error("Name cannot be blank");

    // The financial year is parsed first because it is passed in when books beginning is read; a
    // zero for either date is refused, as is books beginning before the year.
    const int32_t fy = parse_date_text(value("fy"), 20260401);
    const int32_t bb = parse_date_text(value("bb"), fy);
    c.fy_from = fy;
    c.books_from = bb;
    if (fy == 0 || bb == 0) throw std::runtime_error("Enter valid dates");
    if (bb < fy) throw std::runtime_error("Books cannot begin before the financial year");
    c.f_inventory = value("maintain") != "Accounts only";

    if (alter) {
        // The save goes straight through when neither date changed or the user has already said
        // yes; otherwise the question below comes first.
        if (confirmed || (fy == app.books.info.fy_from && bb == app.books.info.books_from)) {
            app.books.alter_company(c, opened);
            app.message("Company altered");
            app.pop();
            return;
        }
        // For example, 340 vouchers with 12 dated before the new books beginning ask: "Dates
        // change all data (340 vouchers) - 12 fall before books beginning. Continue?"
        const int64_t total = app.books.db.scalar("SELECT COUNT(*) FROM vouchers");
        const std::string before_sql = "SELECT COUNT(*) FROM vouchers WHERE date<" + std::to_string(bb);
        const int64_t before = app.books.db.scalar(before_sql.c_str());
        std::string question = "Dates change all data (" + std::to_string(total) + " vouchers)";
        if (before != 0) question += " - " + std::to_string(before) + " fall before books beginning";
        question += ". Continue?";
        FormEditor* f = &form;
        App* a = &app;
        // The flag lives in the shared_ptr held by the form's accept hook, so this pointer stays
        // valid while the form does.
        bool* flag = &confirmed;
        // Yes sets the flag and runs the whole accept again, so every check repeats on the current
        // values and the save takes the first branch; an error lands on the form's error line
        // instead of escaping the question.
        app.confirm(question, [f, a, flag, opened] {
            *flag = true;
            try {
                accept_company_form(*f, *a, true, *flag, opened);
            } catch (const std::exception& e) {
                f->error = e.what();
                a->invalidate();
            }
        });
        return;
    }

    // Signed in to the office, a new company is made online; the office gives its number.
    if (working_online(app) && app.hooks.create_online_company) {
        app.hooks.create_online_company(app, c, nullptr);
        return;
    }
    // A company made here is local: it opens with no online link.
    CompanyInfo made = c;
    const std::string path = Books::create_company(app.data_path, made, 0);
    app.open_company(path);
    // A failed open has shown its own error over the company list; the new company is listed.
    if (!app.company_open) return;
    app.message("Company created: " + c.name);
    App* a = &app;
    app.confirm("Set GST and other features now (F11)?", [a] {
        if (a->hooks.features) {
            a->push(a->hooks.features(*a));
        } else {
            a->message("Not available yet");
        }
    });
}

// The list name prefers the trade name and the mailing name the legal name, each falling back to
// the other.
void fill_company_from_gstin(FormEditor& form, const GstinDetails& d) {
    auto& v = form.values;
    v["name"] = d.trade_name.empty() ? d.legal_name : d.trade_name;
    v["mailing"] = d.legal_name.empty() ? d.trade_name : d.legal_name;
    v["gstin"] = d.gstin;
    const std::pair<const char*, const std::string*> filled[] = {
        {"address", &d.address}, {"state", &d.state}, {"pin", &d.pincode}, {"city", &d.city}};
    // Address, state, PIN and city are overwritten only when the fetched text is not empty, so an
    // empty field keeps what was typed.
    for (const auto& [key, text] : filled)
        if (!text->empty()) v[key] = *text;
    // The proprietor is filled only when the lower-cased constitution mentions a proprietor.
    if (!d.legal_name.empty() && lower(d.constitution).find("proprietor") != std::string::npos)
        v["prop"] = d.legal_name;
    v["regtype"] = reg_type_of_taxpayer(d.taxpayer_type);
    form.dirty = true;
    form.relayout();
    form.focus("name");
}

std::unique_ptr<FormEditor> make_company_form(App& app, bool alter) {
    // require throws for a user without the right, so no form is built.
    if (alter) app.require("alter_company");
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    // An alteration's values and the details its save is checked against are read at one moment.
    auto opened = std::make_shared<CompanyInfo>();
    if (alter) {
        ReadSnapshot one_moment(app.books.db);
        app.books.follow_file();
        *opened = app.books.stored_details();
    }
    const CompanyInfo c = alter ? app.books.info : CompanyInfo{};
    f->title = alter ? "Company Alteration" : "Company Creation";
    f->values = {
        {"dir", app.data_path},
        {"name", c.name},
        {"mailing", c.mailing},
        {"address", c.address},
        {"state", c.state},
        {"country", c.country},
        {"pin", c.pin},
        {"phone", c.phone},
        {"email", c.email},
        {"fy", date_text(c.fy_from)},
        {"bb", date_text(c.books_from)},
        {"maintain", c.f_inventory ? "Accounts with Inventory" : "Accounts only"},
        {"prop", c.proprietor},
        {"city", c.city},
        {"branch", c.branch},
        {"bizid", c.business_id},
        {"gstin", c.gstin},
        {"regtype", ""},
    };

    auto add = [f](const char* key, const char* label, int kind, int column = 0) {
        Field fl;
        fl.key = key;
        fl.label = label;
        fl.kind = kind;
        fl.column = column;
        f->fields.push_back(fl);
    };
    // The directory appears only when creating, and only for reading, since a new company is made
    // under the data path.
    if (!alter) add("dir", "Directory", CellKind::read_only);
    add("name", "Data name (in lists)", CellKind::text);
    add("mailing", "Mailing name (on prints)", CellKind::text);
    add("address", "Address", CellKind::text);
    f->fields.back().width = 290;
    add("state", "State", CellKind::list);
    f->fields.back().options = state_options;
    f->fields.back().list_title = "List of States";
    add("country", "Country", CellKind::text);
    add("pin", "Pincode", CellKind::text);
    add("city", "City", CellKind::text);
    add("phone", "Telephone", CellKind::text);
    add("email", "E-mail", CellKind::text);
    add("gstin", "GSTIN/UIN  (Alt+L: fetch)", CellKind::text);
    add("prop", "Proprietor / Owner", CellKind::text);
    add("branch", "Branch", CellKind::text);
    add("bizid", "Business ID / Code", CellKind::text);
    // Column 1 holds the Maintain list and both dates under their heading; every other field uses
    // column 0.
    add("maintain", "Maintain", CellKind::list, 1);
    f->fields.back().options = maintain_options;
    f->fields.back().list_title = "Maintain";
    f->fields.back().heading = "Books and Financial Year Details";
    add("fy", "Financial year beginning from", CellKind::date, 1);
    add("bb", "Books beginning from", CellKind::date, 1);

    App* a = &app;
    if (alter) f->keys.push_back(alt_key_action("Alt+D", "Delete Company", 'D', [a] { delete_company(*a); }));
    f->keys.push_back(alt_key_action("Alt+L", "Fetch GSTIN Details", 'L', [a, f] {
        // Without the fetch hook, Alt+L only shows a message; with it, the fetched details reach
        // fill_company_from_gstin through the callback.
        if (!a->hooks.gstin_fetch) return a->message("Not available yet");
        a->hooks.gstin_fetch(*a, f->values["gstin"], [f](const GstinDetails& d) { fill_company_from_gstin(*f, d); });
    }));

    f->on_change = company_form_changed;
    // Each form gets its own flag, starting false and shared by every accept of that form.
    auto confirmed = std::make_shared<bool>(false);
    f->on_accept = [a, alter, confirmed, opened](FormEditor& form) {
        accept_company_form(form, *a, alter, *confirmed, alter ? opened.get() : nullptr);
    };
    return form;
}
