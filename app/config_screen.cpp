/*
 * Reads and writes per-screen settings kept in the open company's books under the key "cfg." +
 * scope + "." + key, and builds the popup form that edits them. make_config asks the screen for
 * its scope and options and adds one field per option, each filled with the stored value or the
 * option's default. On accept, every value is written inside one transaction. The form is then
 * popped, and the screen is re-activated if it is still on the stack. While no company is entered,
 * reads return defaults and accepting throws.
 */
#include "app/config_screen.h"

#include <algorithm>
#include <stdexcept>

#include "app/app.h"
#include "core/db.h"

namespace {

// For example, scope "voucher.Sales" and key "narration" give "cfg.voucher.Sales.narration".
std::string setting_key(const std::string& scope, const std::string& key) { return "cfg." + scope + "." + key; }

// Settings belong to the company the user has entered, not to books merely opened for a login.
bool settings_readable(App& app) { return app.company_open && app.books.db.is_open(); }

}  // namespace

std::string config_text(App& app, const std::string& scope, const std::string& key, const std::string& def) {
    // Books opened only for a login are not read, so defaults stand until a company is entered.
    if (!settings_readable(app)) return def;
    return app.books.meta(setting_key(scope, key), def);
}

bool config_yes(App& app, const std::string& scope, const std::string& key, bool def) {
    // Only the exact text "Yes" reads true; "yes", an empty string or anything else stored reads
    // false.
    return config_text(app, scope, key, def ? "Yes" : "No") == "Yes";
}

Opt text_option(const std::string& text, const std::string& detail) {
    Opt o;
    o.text = text;
    o.detail = detail;
    return o;
}

std::vector<Opt> option_list(std::initializer_list<const char*> texts) {
    std::vector<Opt> rows;
    rows.reserve(texts.size());
    for (const char* t : texts) rows.push_back(text_option(t));
    return rows;
}

std::vector<Opt> option_list(const std::vector<std::string>& texts) {
    std::vector<Opt> rows;
    rows.reserve(texts.size());
    for (const std::string& t : texts) rows.push_back(text_option(t));
    return rows;
}

std::unique_ptr<FormEditor> make_config(App& app, Screen* screen) {
    auto form = std::make_unique<FormEditor>();
    const std::string scope = screen->config_prefix();
    const std::vector<ConfigOption> options = screen->config_options();
    // substr(8) drops the 8-character "voucher." prefix, so scope "voucher.Sales" shows as
    // "Voucher type Sales".
    const std::string shown = scope.rfind("voucher.", 0) == 0 ? "Voucher type " + scope.substr(8) : screen->title();
    form->title = "Configuration (F12): " + shown;
    form->popup = true;
    form->box_width = 760;
    form->confirm = "Accept?";
    form->notes = {"These settings apply to this screen in this company, on this PC."};

    for (const ConfigOption& o : options) {
        Field f;
        f.key = o.key;
        f.label = o.label;
        f.width = 160;
        f.column = 0;
        if (o.choices.empty()) {
            f.kind = 4;
        } else {
            f.kind = 5;
            // The lambda holds its own copy of the choices, so the rows can be built after the
            // options vector is gone.
            f.options = [choices = o.choices] {
                std::vector<Opt> rows;
                for (const std::string& c : choices) {
                    Opt row;
                    row.text = c;
                    rows.push_back(std::move(row));
                }
                return rows;
            };
            f.list_title = o.label;
        }
        form->fields.push_back(std::move(f));
        form->values[o.key] = config_text(app, scope, o.key, o.def);
    }

    App* a = &app;
    form->on_accept = [a, scope, options, screen](FormEditor& f) {
        // Checked again at accept time, because the company may have been closed while the form
        // was open.
        if (!settings_readable(*a)) throw std::runtime_error("No company is open");
        // All the values or none: a failure part-way leaves the settings as they were, so the
        // screen never runs on half of a new configuration.
        {
            Tx tx(a->books.db);
            for (const ConfigOption& o : options) {
                auto it = f.values.find(o.key);
                // An option with no entry in the form's values is stored as an empty string.
                a->books.set_meta(setting_key(scope, o.key), it == f.values.end() ? "" : it->second);
            }
            tx.commit();
        }
        a->pop();
        // The configured screen lay under the form; it is re-applied only while it is still there.
        const bool present = std::any_of(a->screens.begin(), a->screens.end(),
                                         [screen](const std::unique_ptr<Screen>& s) { return s.get() == screen; });
        if (present) screen->activate();
        a->message("Configuration saved");
    };
    return form;
}
