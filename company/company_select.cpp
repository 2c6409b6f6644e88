#include "company/company_select.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "app/app.h"
#include "app/config_screen.h"
#include "app/form_editor.h"
#include "app/theme.h"
#include "company/backup_restore.h"
#include "company/company_form.h"
#include "core/books.h"
#include "core/dates.h"
#include "core/text_fold.h"

namespace {

std::string lower_bytes(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

MenuItem heading_row(const std::string& caption, char marker = MenuItem::kPlainHeading) {
    MenuItem row;
    row.caption = caption;
    row.heading = true;
    row.hotkey = marker;
    return row;
}

void ask_quit(App& app) {
    App* a = &app;
    app.confirm("Quit Bexla ERP?", [a] { a->quit(); });
}

}  // namespace

std::vector<std::string> company_row_cells(const CompanyInfo& c, const std::string& first, int number) {
    const int32_t to = c.last_date != 0 ? std::max(c.books_from, c.last_date) : c.books_from;
    return {first,          c.proprietor,  c.city, c.gstin, c.business_id,
            c.branch,       date_text(c.books_from) + " - " + date_text(to), std::to_string(number)};
}

CompanySelect::CompanySelect(App& a) : MenuScreen(a, "Select Company", {}, 0) {
    own_title = "Select Company";
    min_width = 1400;
    column_weights = {30, 18, 14, 22, 15, 14, 26, 9};
    box_x = -1;
    standalone = false;
    searchable = false;
    refill();
}

bool CompanySelect::matches(const CompanyInfo& c, const std::string& name, int number) const {
    const std::string f = lower_bytes(trim(filter_text));
    if (f.empty()) return true;
    for (const std::string* field : {&name, &c.proprietor, &c.gstin, &c.business_id, &c.city, &c.branch})
        if (lower_bytes(*field).find(f) != std::string::npos) return true;
    return std::to_string(number).find(f) != std::string::npos;
}

void CompanySelect::refill() {
    App& a = *app;
    App* ap = app;
    items.clear();
    // The office sign-in has no entry yet, so the list is always the local one: no online
    // section, and a copy of an online company is never listed here.
    online_requested = true;
    const std::vector<CompanyInfo> companies = list_companies(a.data_path);

    MenuItem create;
    create.caption = "Create Company   (Alt+C)";
    create.align = 'r';
    create.action = [ap] { ap->push(make_company_form(*ap, false)); };
    items.push_back(create);
    MenuItem path;
    path.caption = "Select from Specify Path   (Alt+P)";
    path.align = 'r';
    path.action = [ap] { change_data_path(*ap); };
    items.push_back(path);
    items.push_back(heading_row(""));
    items.push_back(heading_row(a.data_path, MenuItem::kPathLine));
    items.push_back(heading_row(filter_text, MenuItem::kSearchLine));
    pinned = static_cast<int>(items.size());

    MenuItem head = heading_row(" ");
    head.cells = {"Data Name", "Proprietor", "City", "GSTIN", "Business ID", "Branch", "Data Range", "Data No."};

    int shown = 0, to_upgrade = 0;
    const bool any_local = std::any_of(companies.begin(), companies.end(),
                                       [](const CompanyInfo& c) { return c.sync_company.empty(); });
    if (any_local) {
        items.push_back(heading_row("LIST OF COMPANIES"));
        items.push_back(head);
        for (const CompanyInfo& c : companies) {
            if (!c.sync_company.empty() || !matches(c, c.name, c.folder)) continue;
            MenuItem row;
            row.caption = c.name;
            row.cells = company_row_cells(c, c.name + (c.old_data ? "  [upgrade]" : ""), c.folder);
            const std::string file = c.path;
            // A local company opens with no online link.
            row.action = [ap, file] { ap->open_company(file); };
            items.push_back(row);
            ++shown;
            if (c.old_data) ++to_upgrade;
        }
    }
    if (shown == 0) {
        items.push_back(heading_row(!trim(filter_text).empty() ? "NO COMPANY MATCHES \"" + filter_text + "\""
                                                              : "NO COMPANY IN THIS FOLDER"));
    }
    // A section heading whose table has no rows goes, with its table head.
    for (size_t i = static_cast<size_t>(pinned); i < items.size();) {
        const MenuItem& row = items[i];
        const bool section = row.heading && !row.caption.empty() && row.hotkey == MenuItem::kPlainHeading &&
                             row.cells.empty() && !row.caption.starts_with("NO COMPANY");
        if (section && (i + 2 >= items.size() || items[i + 2].heading)) {
            items.erase(items.begin() + static_cast<long>(i), items.begin() + static_cast<long>(std::min(i + 2, items.size())));
            continue;
        }
        ++i;
    }

    notes.clear();
    if (to_upgrade > 0) {
        notes.push_back("[upgrade] " + std::to_string(to_upgrade) + " compan" + (to_upgrade == 1 ? "y is" : "ies are") +
                        " in the older data structure: open it and choose Yes to upgrade (much faster with many "
                        "vouchers).");
    }

    selected = -1;
    for (size_t i = 0; i < items.size() && selected < 0; ++i)
        if (!items[i].heading && !items[i].cells.empty()) selected = static_cast<int>(i);
    for (size_t i = 0; i < items.size() && selected < 0; ++i)
        if (!items[i].heading) selected = static_cast<int>(i);
    if (selected < 0) selected = 0;
}

bool CompanySelect::key(const Key& k) {
    App* a = app;
    if (k.ch != 0) {
        if (k.ch >= 32 && k.ch <= 126 && !k.ctrl && !k.alt) {
            filter_text += static_cast<char>(k.ch);
            refill();
            return true;
        }
        return MenuScreen::key(k);
    }
    const bool plain = !k.ctrl && !k.alt;
    if (k.vk == vk::Back && plain) {
        if (filter_text.empty()) return MenuScreen::key(k);
        filter_text.pop_back();
        refill();
        return true;
    }
    if (k.vk == vk::Escape && plain) {
        if (!filter_text.empty()) {
            filter_text.clear();
            refill();
        } else {
            ask_quit(*a);
        }
        return true;
    }
    if (k.is('C', false, true)) {
        a->push(make_company_form(*a, false));
        return true;
    }
    if (k.is('P', false, true)) {
        change_data_path(*a);
        return true;
    }
    if (k.is(vk::F1 + 4)) {
        online_requested = false;
        refill();
        return true;
    }
    if (k.is(vk::F12)) {
        a->push(make_appearance_form(*a));
        return true;
    }
    // The list is the lowest screen: closing it would leave nothing to take keys.
    if (k.is('Q', true, false)) return true;
    return MenuScreen::key(k);
}

std::vector<Button> CompanySelect::buttons() {
    return {
        Button{"Alt+C", "Create Company", 'C', false, true, true},
        Button{"Alt+P", "Specify Path", 'P', false, true, true},
        Button{"F5", "Refresh", vk::F1 + 4, false, false, true},
        Button{"F12", "Appearance (theme)", vk::F12, false, false, true},
    };
}

std::vector<Button> CompanySelect::hints() { return {Button{"Esc", "Quit", vk::Escape, false, false, true}}; }

std::unique_ptr<Screen> make_appearance_form(App& app) {
    auto form = std::make_unique<FormEditor>();
    form->title = "Appearance";
    form->popup = true;
    form->box_width = 520;
    form->value_x = 220;
    form->confirm = "";
    form->values = {
        {"theme", app.theme == "Classic" ? "Classic (blue and amber)" : "Bexla (default)"},
        {"mode", app.dark ? "Dark" : "Light"},
        {"snd", app.sounds ? "Yes" : "No"},
    };
    form->notes = {"Applies at once and is kept for the next start (BexlaERP.ini)."};
    Field theme;
    theme.key = "theme";
    theme.label = "Colour theme";
    theme.kind = CellKind::list;
    theme.options = [] { return option_list({"Bexla (default)", "Classic (blue and amber)"}); };
    theme.list_title = "Colour theme";
    Field mode;
    mode.key = "mode";
    mode.label = "Mode";
    mode.kind = CellKind::list;
    mode.options = [] { return option_list({"Light", "Dark"}); };
    mode.list_title = "Mode";
    Field snd;
    snd.key = "snd";
    snd.label = "Sounds (popup, error, delete)";
    snd.kind = CellKind::yes_no;
    form->fields = {theme, mode, snd};
    App* a = &app;
    form->on_accept = [a](FormEditor& f) {
        a->theme = f.values["theme"].starts_with("Classic") ? "Classic" : "Bexla";
        a->dark = f.values["mode"] == "Dark";
        a->sounds = f.values["snd"] == "Yes";
        set_theme(a->theme, a->dark);
        a->pop();
        try {
            a->save_settings();
            a->message("Appearance saved");
        } catch (const std::exception& e) {
            a->message(std::string("Applied for now; ") + e.what(), true);
        }
    };
    return form;
}
