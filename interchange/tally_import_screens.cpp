#include "interchange/tally_import_screens.h"

#include <stdexcept>
#include <vector>

#include "app/app.h"
#include "app/form_editor.h"
#include "company/online_state.h"
#include "core/text_fold.h"
#include "interchange/file_picking.h"
#include "interchange/import_mode_guard.h"
#include "interchange/tally_import.h"
#include "interchange/tally_live_screens.h"

namespace {

const std::vector<FileFilter>& tally_xml_filter() {
    static const std::vector<FileFilter> filter{{"Tally XML export (*.xml)", "*.xml"}, {"All files", "*.*"}};
    return filter;
}

// Enter or Tab on an empty file field asks for the file; on a filled one it moves on.
class TallyImportForm : public FormEditor {
public:
    // The company was made for this import: it takes the company details the files carry.
    bool new_company = false;

    bool extra_key(const Key& k) override {
        const bool file_field = focus_key == "masters" || focus_key == "vouchers";
        if (file_field && (k.is(vk::Enter) || k.is(vk::Tab))) {
            const std::string key = focus_key;
            if (!commit(false)) return true;
            if (values[key].empty()) {
                browse(key);
                return true;
            }
        }
        return FormEditor::extra_key(k);
    }

    void browse(const std::string& key) {
        if (!app) return;
        TallyImportForm* self = this;
        pick_file(*app, tally_xml_filter(), [self, key](const std::string& path) {
            self->values[key] = path;
            self->relayout();
            self->focus(key);
            if (self->app) self->app->invalidate();
        });
    }
};

// Progress goes straight to the message line: the import runs on this thread.
void show_progress(App& app, const std::string& text) {
    app.message_text = text;
    app.message_error = false;
    app.message_until = app.ticks() + 60000;
    app.invalidate();
}

}  // namespace

std::unique_ptr<FormEditor> make_import(App& app, bool new_company) {
    auto form = std::make_unique<TallyImportForm>();
    form->new_company = new_company;
    form->title = "Import Tally XML";
    form->values["masters"] = "";
    form->values["vouchers"] = "";
    form->fields.push_back(form_field("masters", "Masters file (Master.xml)", CellKind::text, 560));
    form->fields.push_back(form_field("vouchers", "Transactions file", CellKind::text, 560));
    form->notes = {"Export from Tally: Alt+E > Export > Masters / Transactions, format XML (Data Interchange).",
                   "Press Enter on an empty field to browse. Masters are imported first, then vouchers.",
                   "The data goes into the company that is open now: " + app.books.info.name};
    form->show_notes = true;
    form->confirm = "Start import?";
    App* a = &app;
    form->on_accept = [a](FormEditor& f) { run_import(*a, f); };
    return form;
}

void run_import(App& app, FormEditor& form) {
    std::vector<std::string> files;
    for (const char* key : {"masters", "vouchers"})
        if (std::string path = trim(form.values[key]); !path.empty()) files.push_back(path);
    if (files.empty()) throw std::runtime_error("Choose at least one XML file");
    app.require("import_data");

    const auto* tally_form = dynamic_cast<const TallyImportForm*>(&form);
    const bool new_company = tally_form && tally_form->new_company;
    std::string summary;
    TallyImportResult whole;
    {
        ImportModeGuard guard(app.books);
        App* a = &app;
        const TallyProgress progress = [a](const std::string& text) { show_progress(*a, text); };
        for (const std::string& file : files) {
            const TallyImportResult r = import_tally_file(app.books, file, progress, new_company);
            whole.add(r);
            summary += tally_import_summary(r);
            if (!r.issues.empty()) summary += "  - first issue: " + r.issues.front();
            summary += "  ";
        }
    }
    // Each file's part ends with its own vouchers, the masters file's with none: the vouchers
    // of the whole run are said first, so "Vouchers 0" of the masters is not read as the result.
    if (files.size() > 1) summary = tally_vouchers_summary(whole) + "  " + summary;
    const auto [from, to] = period_for(app.books.info.fy_from, app.books.info.books_from, app.books.today);
    app.period_from = from;
    app.period_to = to;
    app.pop();
    app.message(summary, false);
    sync_after_import(app);
}

void sync_after_import(App& app) {
    if (app.online_company_id.empty()) return;
    // The office takes the upload as one import, not as a run of ordinary edits.
    if (app.upload_mode == "edit") app.upload_mode = "import";
    if (app.hooks.sync_now) app.hooks.sync_now(app);
}

void new_company_from_xml(App& app) {
    if (!may_create_company(app)) {
        app.message(kAdministratorsCreate, true);
        return;
    }
    App* a = &app;
    app.push(make_input(app, "New company from Tally XML", "Company name", "",
                        [a](const std::string& text) { new_company_accept(*a, text); }));
}

void new_company_accept(App& app, const std::string& text) {
    const std::string name = trim(text);
    if (name.empty()) {
        app.message("Company name cannot be blank", true);
        return;
    }
    CompanyInfo details;
    details.name = name;
    details.mailing = name;
    // Signed in to the office, the company is made online as Create Company makes it; the
    // import form opens on it once it is made and opened.
    if (working_online(app) && app.hooks.create_online_company) {
        App* a = &app;
        app.hooks.create_online_company(app, details, [a] { a->push(make_import(*a, true)); });
        return;
    }
    std::string path;
    try {
        path = Books::create_company(app.data_path, details, 0);
    } catch (const std::exception& e) {
        // The prompt has closed already: its error line would never be seen.
        app.message(e.what(), true);
        return;
    }
    app.open_company(path);
    if (app.company_open) app.push(make_import(app, true));
}

void import_tally_xml(App& app, bool new_company) {
    if (new_company) {
        new_company_from_xml(app);
        return;
    }
    if (!app.company_open) return;
    app.push(make_import(app, false));
}

void install_tally_import(App& app) {
    app.hooks.tally_xml_import = import_tally_xml;
    app.hooks.tally_live_import = open_tally_live;
}
