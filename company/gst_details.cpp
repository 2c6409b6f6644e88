/*
 * Makes and drives the company GST details popup over a map of texts owned by the caller.
 * gst_details_form copies the map's values into the form. gst_details_changed and the Alt+L fetch
 * fill the state and registration type from a GSTIN as it is edited. accept_gst_details checks the
 * GSTIN's check character and its agreement with the chosen state before writing the edited keys
 * back and closing.
 */
#include "company/gst_details.h"

#include <stdexcept>

#include "app/app.h"
#include "app/config_screen.h"
#include "app/form_editor.h"
#include "core/gst_rates.h"
#include "core/gst_records.h"
#include "core/gstin.h"
#include "core/indian_states.h"
#include "core/text_fold.h"

std::vector<Opt> state_options() {
    std::vector<Opt> rows;
    for (std::string& name : indian_state_names()) {
        Opt o;
        // Moves each name out of the returned list instead of copying it.
        o.text = std::move(name);
        rows.push_back(std::move(o));
    }
    return rows;
}

std::vector<Opt> reg_type_options() { return option_list({"Regular", "Composition"}); }

std::vector<Opt> gstr1_period_options() { return option_list({"Monthly", "Quarterly"}); }

bool gstin_check(const std::string& gstin) { return gstin_valid(gstin); }

std::string gstin_state_mismatch(const std::string& gstin, const std::string& state) {
    const std::string s = gstin_state_name(gstin);
    // States are compared trimmed and without regard to letter case, so a state typed in another
    // case or with spaces still agrees. An unknown code or a blank state gives no message.
    if (s.empty() || trim(state).empty() || lower(trim(state)) == lower(s)) return "";
    return "GSTIN " + gstin.substr(0, 2) + "... is of " + s + ", but the state is " + state +
           " - correct the GSTIN or the state";
}

void gst_details_changed(FormEditor& form, const std::string& key) {
    if (key != "gstin") return;
    const std::string& g = form.values["gstin"];
    // Fewer than two characters cannot carry a state code yet. Once they do, a known code replaces
    // whatever state was chosen before.
    if (g.size() < 2) return;
    // Every GST state code counts, so a GSTIN never stands beside another state's name.
    const std::string s = gstin_state_name(g);
    if (!s.empty()) form.values["state"] = s;
}

std::string reg_type_of_taxpayer(const std::string& taxpayer_type) {
    return lower(taxpayer_type).find("composition") != std::string::npos ? "Composition" : "Regular";
}

void fill_gst_details_from_gstin(FormEditor& form, const GstinDetails& d) {
    form.values["gstin"] = d.gstin;
    if (!d.state.empty()) form.values["state"] = d.state;
    form.values["reg"] = reg_type_of_taxpayer(d.taxpayer_type);
    // Marked dirty and laid out again because the new registration type may show or hide the
    // composition and changed-type rows.
    form.dirty = true;
    form.relayout();
    form.focus("gstin");
}

void accept_gst_details(FormEditor& form, App& app, std::map<std::string, std::string>* values) {
    // The GSTIN is upper-cased before the check and stored that way, and an empty GSTIN skips both
    // checks. Either refusal throws before the map is touched.
    const std::string g = upper(form.values["gstin"]);
    if (!g.empty()) {
        if (!gstin_check(g)) throw std::runtime_error("GSTIN is invalid (check digit mismatch)");
        const std::string mismatch = gstin_state_mismatch(g, form.values["state"]);
        if (!mismatch.empty()) throw std::runtime_error(mismatch);
    }
    std::map<std::string, std::string>& out = *values;
    out["state"] = form.values["state"];
    out["reg"] = form.values["reg"];
    out["gstin"] = g;
    for (const char* key : {"from", "period", "regfrom", "comp"}) out[key] = form.values[key];
    app.pop();
}

std::unique_ptr<FormEditor> gst_details_form(App& app, std::map<std::string, std::string>* values) {
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    std::map<std::string, std::string>& in = *values;
    // operator[] on the caller's map adds an empty text for any key it lacks, so the map gains
    // these keys even if the form is never accepted.
    for (const char* key : {"state", "reg", "gstin", "from", "period", "regfrom", "comp"}) f->values[key] = in[key];
    f->values["hist"] = in["hist_text"];
    // The type as opened, captured by value. The applicable-from date shows only while the chosen
    // type differs from it, for example when Regular was opened and Composition is chosen.
    const std::string opening_type = in["reg"];

    f->title = "Company GST Details";
    f->popup = true;
    f->box_width = 720;
    f->confirm = "";

    auto add = [f](const char* key, const char* label, int kind, int width) -> Field& {
        Field fl;
        fl.key = key;
        fl.label = label;
        fl.kind = kind;
        fl.width = width;
        f->fields.push_back(fl);
        return f->fields.back();
    };
    Field& state = add("state", "State", CellKind::list, 260);
    state.options = state_options;
    state.list_title = "List of States";
    Field& reg = add("reg", "Registration type", CellKind::list, 260);
    reg.options = reg_type_options;
    reg.list_title = "Registration Types";
    add("regfrom", "  Changed type applicable from", CellKind::date, 260).visible = [f, opening_type] {
        return f->values["reg"] != opening_type;
    };
    Field& comp = add("comp", "  Composition tax % on turnover", CellKind::number, 260);
    comp.visible = [f] { return f->values["reg"] == "Composition"; };
    comp.validator = [](const std::string& t) { return gst_rate_refusal(t, "Composition tax % on turnover"); };
    add("gstin", "GSTIN/UIN", CellKind::text, 260);
    add("from", "GST applicable from", CellKind::date, 260);
    Field& period = add("period", "Periodicity of GSTR-1", CellKind::list, 260);
    period.options = gstr1_period_options;
    period.list_title = "Periodicity";
    add("hist", "Registration history", CellKind::read_only, 440).visible = [f] { return !f->values["hist"].empty(); };

    App* a = &app;
    KeyAction fetch;
    fetch.key_text = "Alt+L";
    fetch.label = "Fetch GSTIN Details";
    fetch.code = 'L';
    fetch.alt = true;
    // Without the hook the key only shows a message. With it, the fetched details are written into
    // this form through the captured pointer, so the form must still be open when they arrive.
    fetch.action = [a, f] {
        if (!a->hooks.gstin_fetch) return a->message("Not available yet");
        a->hooks.gstin_fetch(*a, f->values["gstin"], [f](const GstinDetails& d) { fill_gst_details_from_gstin(*f, d); });
    };
    f->keys.push_back(fetch);

    f->on_change = gst_details_changed;
    f->on_accept = [a, values](FormEditor& form) { accept_gst_details(form, *a, values); };
    return form;
}
