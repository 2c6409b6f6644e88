/*
 * Builds the App's menus as caption and action pairs handed to MenuScreen; a caption beginning
 * with "#" is a heading row with no action. Most actions are wrapped so the menu pops itself
 * first: closing then runs the action at once, while discarding runs it only after
 * after_unsaved_question, for rows that leave the company's screens. A row appears only when the
 * role holds its right, through allowed or App::can, when its hook is set and, if signed in, when
 * the office permits. A feature whose hook is absent answers with not_available's message.
 */
#include "company/company_menus.h"

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/menu_screen.h"
#include "app/unsaved_input.h"
#include "company/backup_restore.h"
#include "company/company_form.h"
#include "company/company_select.h"
#include "company/online_state.h"
#include "company/users_screens.h"

namespace fs = std::filesystem;

namespace {

// A right named by a row holds while no company is open, or as App::can answers.
bool allowed(App& app, const std::string& right) { return !app.company_open || app.can(right); }

// Closes the menu, then does what the row stands for.
std::function<void()> closing(App& app, std::function<void()> then) {
    // The menu is popped before the action, so a screen the action pushes lands on what lay below
    // the menu.
    App* a = &app;
    return [a, then = std::move(then)] {
        a->pop();
        if (then) then();
    };
}

// Closes the menu, then does what the row stands for once any unsaved input below it has been
// given up after "Quit without saving?": the row closes every screen of the company.
std::function<void()> discarding(App& app, std::function<void()> then) {
    // The action is handed to after_unsaved_question, which runs it once unsaved input has been
    // given up; the menu is gone either way.
    App* a = &app;
    return [a, then = std::move(then)] {
        a->pop();
        after_unsaved_question(*a, then);
    };
}

}  // namespace

void not_available(App& app) { app.message("Not available yet"); }

// With the hook missing, the user only sees the "Not available yet" message.
void tally_xml_import(App& app, bool new_company) {
    if (app.hooks.tally_xml_import)
        app.hooks.tally_xml_import(app, new_company);
    else
        not_available(app);
}

void tally_live_import(App& app, bool new_company) {
    if (app.hooks.tally_live_import)
        app.hooks.tally_live_import(app, new_company);
    else
        not_available(app);
}

void company_menu(App& app) {
    App* a = &app;
    const bool open = app.company_open;
    MenuPairs rows;
    rows.emplace_back("#Company", nullptr);
    // Signed in, only an office administrator creates companies (the company list hides its row too).
    if (allowed(app, "alter_company") && may_create_company(app))
        rows.emplace_back("Create Company", discarding(app, [a] { a->push(make_company_form(*a, false)); }));
    if (open) rows.emplace_back("Switch Company  (Alt+F1 on Home)", discarding(app, [a] { switch_company(*a); }));
    // The company list lies below the menu.
    if (!open) rows.emplace_back("Select Company", closing(app, nullptr));
    // With a company open, alter_company is asked of App::can directly, so Alter Company and Print
    // Settings need the right itself.
    if (open && app.can("alter_company")) {
        rows.emplace_back("Alter Company  (Alt+F3)", closing(app, [a] { a->push(make_company_form(*a, true)); }));
        rows.emplace_back("Print Settings (what to print, page, copies)", closing(app, [a] {
                              if (a->hooks.print_settings)
                                  a->hooks.print_settings(*a);
                              else
                                  not_available(*a);
                          }));
    }
    // Only a role allowed to manage users, an online member's office role included, sees the row.
    if (open && app.can("manage_users"))
        rows.emplace_back("Users and Passwords (company login)", closing(app, [a] { open_company_users(*a); }));
    // Shutting empties the stack itself.
    if (open) rows.emplace_back("Shut Company  (Ctrl+F3)", discarding(app, [a] { a->shut_company(); }));
    // The Office section exists only when the sign-in hook is set.
    if (app.hooks.sign_in) {
        rows.emplace_back("#Office", nullptr);
        if (working_online(app)) {
            // Users and Roles needs an open online company; "Move this company online" needs an
            // open local one (empty online id), the right to create and the upload hook.
            if (open && !app.online_company_id.empty() && app.hooks.online_users)
                rows.emplace_back("Users and Roles", closing(app, [a] { a->push(a->hooks.online_users(*a)); }));
            if (open && app.online_company_id.empty() && may_create_company(app) && app.hooks.upload_company)
                rows.emplace_back("Move this company online", closing(app, [a] { a->hooks.upload_company(*a); }));
        } else {
            rows.emplace_back("Sign in (office login)", closing(app, [a] { a->push(a->hooks.sign_in(*a)); }));
        }
        // Signing out empties the stack itself.
        if (app.signed_in && app.hooks.sign_out)
            rows.emplace_back("Sign out  (" + app.session_email + ")", discarding(app, [a] { a->hooks.sign_out(*a); }));
    }
    // An empty heading sets Quit apart from the rows above.
    rows.emplace_back("#", nullptr);
    rows.emplace_back("Quit", closing(app, [a] { a->ask_quit(); }));
    app.push(std::make_unique<MenuScreen>(app, "Company", rows));
}

void data_menu(App& app) {
    App* a = &app;
    const bool open = app.company_open;
    MenuPairs rows{{"#Backup and Restore", nullptr}};
    // With no company open, allowed lets every right through, so Backup and Restore are offered.
    if (allowed(app, "backup_data")) rows.emplace_back("Backup", closing(app, [a] { backup_company(*a); }));
    if (allowed(app, "restore_data"))
        rows.emplace_back("Restore (as a new company)", discarding(app, [a] { restore_company(*a); }));
    rows.emplace_back("#Data Path", nullptr);
    rows.emplace_back("Data Path / Specify Path (" + app.data_path + ")", discarding(app, [a] { change_data_path(*a); }));
    rows.emplace_back("#Import and Export", nullptr);
    if (open && allowed(app, "import_data"))
        rows.emplace_back("Import into this company", closing(app, [a] { import_menu(*a); }));
    if (open && allowed(app, "view_reports"))
        rows.emplace_back("Export to Tally (XML for Tally's Import Data)", [a] { export_to_tally(*a); });
    // Signed in, only an office administrator creates companies, these included.
    if (allowed(app, "import_data") && may_create_company(app)) {
        rows.emplace_back("Import from Tally - new company (running Tally, live)",
                          discarding(app, [a] { tally_live_import(*a, true); }));
        rows.emplace_back("Import from Tally - new company (XML files)",
                          discarding(app, [a] { tally_xml_import(*a, true); }));
    }
    // A heading stays only above a row of its own.
    MenuPairs kept;
    // A heading is dropped when it is last or another heading follows. For example, a role with
    // neither backup nor restore right loses "#Backup and Restore" because "#Data Path" comes
    // next.
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool heading = rows[i].first.starts_with("#");
        if (heading && (i + 1 == rows.size() || rows[i + 1].first.starts_with("#"))) continue;
        kept.push_back(rows[i]);
    }
    if (kept.empty()) {
        app.message("Nothing here for your role");
        return;
    }
    app.push(std::make_unique<MenuScreen>(app, "Data", kept));
}

void import_menu(App& app) {
    // With no company open this does nothing; a role without import_data gets an error naming its
    // role.
    if (!app.company_open) return;
    if (!app.can("import_data")) {
        app.message("Your role (" + role_display_name(app.online_role) + ") cannot import data into this company", true);
        return;
    }
    App* a = &app;
    MenuPairs rows = {
        {"From running Tally (live)", closing(app, [a] { tally_live_import(*a, false); })},
        {"From Tally XML export files", closing(app, [a] { tally_xml_import(*a, false); })},
    };
    app.push(std::make_unique<MenuScreen>(app, "Import into " + app.books.info.name, rows));
}

void export_to_tally(App& app) {
    // Pops the data menu, whose export row calls this unwrapped.
    app.pop();
    if (app.hooks.export_to_tally)
        app.hooks.export_to_tally(app);
    else
        not_available(app);
}

void switch_company(App& app) {
    App* a = &app;
    const bool open = app.company_open;
    const std::string open_path = open ? app.books.path : std::string();
    const bool online = working_online(app);
    MenuPairs rows;
    // Captions of company rows, set after the menu is made: a name that begins with "#" is
    // still a company, not a heading.
    std::vector<std::pair<size_t, std::string>> captions;
    if (online && !app.online_companies.empty()) {
        rows.emplace_back("#Online companies", nullptr);
        for (const cloud::Company& c : app.online_companies) {
            const bool is_open = open && app.online_company_id == c.id;
            // rows.size() before emplace_back is the index the new row will take, so the caption
            // can replace the "x" placeholder later.
            captions.emplace_back(rows.size(),
                                  c.name + "  (" + std::to_string(c.number) + ")" + (is_open ? "  - open now" : ""));
            // Choosing the company that is already open just closes the menu.
            rows.emplace_back("x", closing(app, [a, c, is_open] {
                                  if (!is_open && a->hooks.open_online) a->hooks.open_online(*a, c);
                              }));
        }
    }
    bool first = true;
    for (const CompanyInfo& c : list_companies(app.data_path)) {
        // Local companies carrying a sync link are left out of this list.
        if (!c.sync_company.empty()) continue;
        // The heading is added once, before the first listed local company, so with none there is
        // no heading.
        if (first) rows.emplace_back(online ? "#On this PC only" : "#Companies in " + app.data_path, nullptr);
        first = false;
        const bool is_open = open && same_file(open_path, c.path);
        // A company with a fault shows listed_company_name's caption. Others show the name and
        // their folder, so a database in folder 3 reads "Blue Lake Foods  (3)".
        std::string caption = !c.fault.empty()
                                  ? listed_company_name(c)
                                  : c.name + "  (" + fs::path(c.path).parent_path().filename().string() + ")";
        if (is_open) caption += "  - open now";
        captions.emplace_back(rows.size(), caption);
        const std::string path = c.path;
        rows.emplace_back("x", closing(app, [a, path, is_open] {
                              // A local company opens with no online link.
                              if (!is_open) a->prepare_company(path, [a, path] { a->open_company(path); });
                          }));
    }
    if (open) {
        rows.emplace_back("#Current company", nullptr);
        rows.emplace_back("Exit " + app.books.info.name + " - go to Select Company",
                          discarding(app, [a] { a->shut_company(); }));
    }
    // The list is empty only when there are no online rows, no local companies and no open
    // company.
    if (rows.empty()) {
        app.message("No other company in " + app.data_path + " (Alt+P on Select Company to look in another folder)",
                    true);
        return;
    }
    auto menu = std::make_unique<MenuScreen>(app, "Switch Company", rows, 1);
    // Captions are set only after the menu is built, so a company name starting with "#" is never
    // taken for a heading.
    for (const auto& [row, caption] : captions) menu->items[row].caption = caption;
    menu->min_width = 520;
    // The selection starts on the first non-heading row not marked "open now". For example, with
    // the open company listed first, the second company is selected.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& row = menu->items[i];
        if (!row.heading && row.caption.find("- open now") == std::string::npos) {
            menu->selected = static_cast<int>(i);
            break;
        }
    }
    // No row in this menu keeps a hotkey, company rows and the exit row alike.
    for (MenuItem& row : menu->items) row.hotkey = 0;
    app.push(std::move(menu));
}

void exit_company_menu(App& app) {
    App* a = &app;
    MenuPairs rows = {
        {"Exit " + app.books.info.name + " - go to Select Company", discarding(app, [a] { a->shut_company(); })}};
    app.push(std::make_unique<MenuScreen>(app, "Company", rows));
}
