/*
 * Builds the company list screen. refill reads the data folder with list_companies, merges it with
 * the signed-in user's online companies, and lays out the rows: first a pinned head of create,
 * path, path line and search line, then one table per section. Typed keys edit filter_text and
 * call refill again. refresh_online fetches the online list in the background; on success, with no
 * company open, it refreshes the top screen, which rebuilds the list. A local row opens through
 * prepare_company and then open_company, an online row through the open_online hook. The F12
 * Appearance form is built here too.
 */
#include "company/company_select.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <filesystem>
#include <set>

#include "app/app.h"
#include "app/config_screen.h"
#include "app/form_editor.h"
#include "app/theme.h"
#include "company/backup_restore.h"
#include "company/company_form.h"
#include "company/online_copy_role.h"
#include "company/online_state.h"
#include "company/users.h"
#include "core/books.h"
#include "core/company_books.h"
#include "core/dates.h"
#include "core/text_fold.h"

namespace fs = std::filesystem;

namespace {

std::string lower_bytes(std::string s) {
    // Each byte goes through unsigned char because tolower is undefined for negative values other
    // than EOF; only single bytes are folded, so the match is case-blind just for single-byte
    // letters.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

MenuItem heading_row(const std::string& caption, char marker = MenuItem::kPlainHeading) {
    MenuItem row;
    row.caption = caption;
    row.heading = true;
    // The marker is kept in hotkey; refill later reads it to tell plain section headings apart
    // from the path and search lines.
    row.hotkey = marker;
    return row;
}

// A copy of an online company opened while not signed in keeps its link, so its changes still
// go up at the next online opening: with the role the office last gave this login, from the
// session or else from the copy itself, and reports only when neither knows one.
void open_online_copy(App& a, const CompanyInfo& c) {
    // A session entry for this company wins, and its role and permissions open the copy.
    for (const cloud::Company& known : a.online_companies)
        if (known.id == c.sync_company) {
            a.open_company(c.path, OnlineLink{known.id, known.role, known.perms});
            return;
        }
    // With no session entry, the copy first opens as viewer. If that open failed, or left another
    // company open, the role is not overwritten; otherwise it is replaced by the one kept in the
    // books.
    a.open_company(c.path, OnlineLink{c.sync_company, "viewer", users::permissions("viewer")});
    if (!a.company_open || a.online_company_id != c.sync_company) return;
    const OnlineLink kept = kept_online_link(a.books, c.sync_company);
    a.online_role = kept.role;
    a.permissions = kept.permissions;
}

}  // namespace

std::string listed_company_name(const CompanyInfo& c) {
    if (c.fault.empty()) return c.name;
    // The folder is the parent of the company file: for a path a/b/c it is b. The two faults
    // kNotCompanyBooks and kBooksFolder read as not a company; any other fault reads as cannot be
    // opened.
    const std::string folder = fs::path(c.path).parent_path().filename().string();
    if (c.fault == kNotCompanyBooks || c.fault == kBooksFolder) return "Folder " + folder + " - not a company: " + c.fault;
    return "Company in folder " + folder + " - cannot be opened: " + c.fault;
}

std::vector<std::string> company_row_cells(const CompanyInfo& c, const std::string& first, int number) {
    // The range ends at last_date when it is set, but never before books_from. With books_from
    // 20240401: last_date 0 gives 20240401, and last_date 20230101 is raised to 20240401.
    const int32_t to = c.last_date != 0 ? std::max(c.books_from, c.last_date) : c.books_from;
    return {first,          c.proprietor,  c.city, c.gstin, c.business_id,
            c.branch,       date_text(c.books_from) + " - " + date_text(to), std::to_string(number)};
}

CompanySelect::CompanySelect(App& a) : MenuScreen(a, "Select Company", {}, 0) {
    own_title = "Select Company";
    min_width = 1400;
    // The eight weights match the eight cells of company_row_cells. refill runs here so the rows
    // exist before the first paint.
    column_weights = {30, 18, 14, 22, 15, 14, 26, 9};
    box_x = -1;
    standalone = false;
    searchable = false;
    refill();
}

bool CompanySelect::matches(const CompanyInfo& c, const std::string& name, int number) const {
    // The filter is trimmed and lower-cased on each call. The number is compared as decimal text,
    // so the filter "12" also matches number 112.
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
    const bool online = working_online(a);
    if (!online_requested) {
        // The flag is set before fetching. The fetch's completion refreshes the list, which calls
        // refill again; because the flag is already set, that refill does not fetch, so the two do
        // not loop. F5 clears the flag.
        online_requested = true;
        if (online) refresh_online();
    }
    const std::vector<CompanyInfo> companies = list_companies(a.data_path);
    // Ids of the online companies that have a copy in this folder; an online row without one says
    // its first open downloads it.
    std::set<std::string> linked;
    for (const CompanyInfo& c : companies)
        if (!c.sync_company.empty()) linked.insert(c.sync_company);

    if (may_create_company(a)) {
        MenuItem create;
        create.caption = "Create Company   (Alt+C)";
        create.align = 'l';  // the menu reads from the left like every other menu
        create.action = [ap] { ap->push(make_company_form(*ap, false)); };
        items.push_back(create);
    }
    MenuItem path;
    path.caption = "Select from Specify Path   (Alt+P)";
    path.align = 'l';
    path.action = [ap] { change_data_path(*ap); };
    items.push_back(path);
    items.push_back(heading_row(""));
    items.push_back(heading_row(a.data_path, MenuItem::kPathLine));
    items.push_back(heading_row(filter_text, MenuItem::kSearchLine));
    // pinned counts the head rows above. The sweep for empty sections starts there, so these rows
    // are never removed.
    pinned = static_cast<int>(items.size());

    // One table head row, pushed into each section that is listed.
    MenuItem head = heading_row(" ");
    head.cells = {"Data Name", "Proprietor", "City", "GSTIN", "Business ID", "Branch", "Data Range", "Data No."};

    int shown = 0, to_upgrade = 0;
    if (online && !a.online_companies.empty()) {
        items.push_back(heading_row("ONLINE COMPANIES"));
        items.push_back(head);
        for (const cloud::Company& oc : a.online_companies) {
            CompanyInfo copy;
            copy.books_from = 0;
            for (const CompanyInfo& c : companies)
                if (c.sync_company == oc.id) copy = c;
            // The name and number come from the online entry. Proprietor, GSTIN and the other
            // fields come from the local copy, or are empty when there is none.
            if (!matches(copy, oc.name, oc.number)) continue;
            const bool here = linked.count(oc.id) > 0;
            const std::string first = oc.name + (!here             ? "  (first open downloads it)"
                                                 : copy.old_data   ? "  [upgrade]"
                                                 : copy.newer_data ? "  [newer version]"
                                                                   : "");
            MenuItem row;
            row.caption = oc.name;
            row.cells = company_row_cells(copy, first, oc.number);
            // Cell 6 is the data range; without a local copy it shows the user's role instead.
            if (copy.books_from == 0) row.cells[6] = role_display_name(oc.role);
            // oc is captured by value, so the action keeps its company after online_companies is
            // replaced.
            row.action = [ap, oc] {
                if (ap->hooks.open_online) ap->hooks.open_online(*ap, oc);
            };
            items.push_back(row);
            ++shown;
            // Online rows count toward the upgrade note only when a local copy exists.
            if (here && copy.old_data) ++to_upgrade;
        }
    }

    // Signed in, a copy of an online company is reached through its online row. Otherwise it is
    // listed with the companies of this PC, so it can still be worked on and keeps its link.
    auto listed_here = [online](const CompanyInfo& c) { return c.sync_company.empty() || !online; };
    if (std::any_of(companies.begin(), companies.end(), listed_here)) {
        items.push_back(heading_row(online ? "ON THIS PC ONLY (not online)" : "LIST OF COMPANIES"));
        items.push_back(head);
        for (const CompanyInfo& c : companies) {
            // Local rows are matched on their name and their folder number.
            if (!listed_here(c) || !matches(c, c.name, c.folder)) continue;
            const bool copy = !c.sync_company.empty();
            MenuItem row;
            if (!c.fault.empty()) {
                // Listed so the folder is not taken for empty; opening it tells the reason again.
                row.caption = listed_company_name(c);
                row.cells = company_row_cells(c, row.caption, c.folder);
                // The range cell stays empty for a faulted folder.
                row.cells[6].clear();
                const std::string file = c.path;
                // It opens straight through open_company, without prepare_company.
                row.action = [ap, file] { ap->open_company(file); };
                items.push_back(row);
                ++shown;
                continue;
            }
            row.caption = c.name;
            row.cells = company_row_cells(c,
                                          c.name + (copy ? "  (online copy)" : "") + (c.old_data ? "  [upgrade]" : "") +
                                              (c.newer_data ? "  [newer version]" : ""),
                                          c.folder);
            const std::string file = c.path;
            if (copy) {
                // The whole CompanyInfo is captured, since open_online_copy needs its
                // sync_company; it runs only after prepare_company has finished.
                row.action = [ap, c] { ap->prepare_company(c.path, [ap, c] { open_online_copy(*ap, c); }); };
            } else {
                // A local company opens with no online link.
                row.action = [ap, file] { ap->prepare_company(file, [ap, file] { ap->open_company(file); }); };
            }
            items.push_back(row);
            ++shown;
            if (c.old_data) ++to_upgrade;
        }
    }
    // shown counts rows across both sections; with none, one message row appears, naming the
    // filter if one is typed.
    if (shown == 0) {
        items.push_back(heading_row(!trim(filter_text).empty() ? "NO COMPANY MATCHES \"" + filter_text + "\""
                                                              : "NO COMPANY IN THIS FOLDER"));
    }
    // A section heading whose table has no rows goes, with its table head.
    for (size_t i = static_cast<size_t>(pinned); i < items.size();) {
        const MenuItem& row = items[i];
        const bool section = row.heading && !row.caption.empty() && row.hotkey == MenuItem::kPlainHeading &&
                             row.cells.empty() && !row.caption.starts_with("NO COMPANY");
        // The heading goes when its table head is the last row, or when the row after the head is
        // another heading. For example, ONLINE COMPANIES, head, LIST OF COMPANIES loses its first
        // two rows. std::min stops the erase at the end, and continue re-checks the row that now
        // sits at i.
        if (section && (i + 2 >= items.size() || items[i + 2].heading)) {
            items.erase(items.begin() + static_cast<long>(i), items.begin() + static_cast<long>(std::min(i + 2, items.size())));
            continue;
        }
        ++i;
    }

    notes.clear();
    if (online && a.online_companies.empty()) {
        notes.push_back(a.session_admin ? "No online company yet. Create one, or restore a backup (Alt+Y)."
                                        : "No company is shared with you yet. Ask the office administrator to give " +
                                              a.session_email + " access (Alt+K > Users and Roles).");
    }
    if (to_upgrade > 0) {
        // With 1 the note reads "1 company is"; with 3 it reads "3 companies are".
        notes.push_back("[upgrade] " + std::to_string(to_upgrade) + " compan" + (to_upgrade == 1 ? "y is" : "ies are") +
                        " in the older data structure: open it and choose Yes to upgrade (much faster with many "
                        "vouchers).");
    }

    // Selection goes to the first company row (a non-heading row with cells). Failing that, it
    // goes to the first selectable row, such as Specify Path, and otherwise to row 0.
    selected = -1;
    for (size_t i = 0; i < items.size() && selected < 0; ++i)
        if (!items[i].heading && !items[i].cells.empty()) selected = static_cast<int>(i);
    for (size_t i = 0; i < items.size() && selected < 0; ++i)
        if (!items[i].heading) selected = static_cast<int>(i);
    if (selected < 0) selected = 0;
}

void CompanySelect::refresh_online() {
    App* a = app;
    // Without a read hook there is nothing to fetch, and the list stays as it is.
    if (!a->hooks.read_online_companies) return;
    struct Fetch {
        std::vector<cloud::Company> list;
        std::string error;
        int status = 0;
    };
    // Fetch is shared by both lambdas: the first runs in the background and fills it, the second
    // reads it afterwards. The exceptions are caught inside the background part so that they reach
    // the completion as data.
    auto fetch = std::make_shared<Fetch>();
    // No wait box: the list stays usable while the office answers.
    a->run_in_background(
        [a, fetch] {
            try {
                fetch->list = a->hooks.read_online_companies(*a);
            } catch (const cloud::Error& e) {
                fetch->error = e.what();
                fetch->status = e.status;
            } catch (const std::exception& e) {
                fetch->error = e.what();
                // An exception with empty text still yields a message.
                if (fetch->error.empty()) fetch->error = "Reading the online companies failed";
            }
        },
        [a, fetch] {
            // Status 401 signs out before the message is shown, so the message stays on the list
            // that signing out builds.
            if (fetch->status == 401) {
                // Signing out builds a fresh list; the message stays for it.
                if (a->hooks.sign_out) a->hooks.sign_out(*a);
                a->message("Session expired - please sign in again", true);
            } else if (!fetch->error.empty()) {
                a->message("Working offline: " + fetch->error, true);
            } else {
                a->online_companies = fetch->list;
                if (a->hooks.save_session) a->hooks.save_session(*a);
                // The list is rebuilt only when no company is open and there is a top screen to
                // refresh.
                if (!a->company_open && a->top()) a->top()->refresh();
            }
        },
        true);
}

bool CompanySelect::key(const Key& k) {
    App* a = app;
    if (k.ch != 0) {
        // Printable ASCII without Ctrl or Alt goes into the filter; any other character key goes
        // to MenuScreen.
        if (k.ch >= 32 && k.ch <= 126 && !k.ctrl && !k.alt) {
            filter_text += static_cast<char>(k.ch);
            refill();
            return true;
        }
        return MenuScreen::key(k);
    }
    const bool plain = !k.ctrl && !k.alt;
    if (k.vk == vk::Back && plain) {
        // Backspace on an empty filter is left to MenuScreen.
        if (filter_text.empty()) return MenuScreen::key(k);
        filter_text.pop_back();
        refill();
        return true;
    }
    if (k.vk == vk::Escape && plain) {
        // The first Esc clears a filter; only Esc on an empty filter asks to quit.
        if (!filter_text.empty()) {
            filter_text.clear();
            refill();
        } else {
            a->ask_quit();
        }
        return true;
    }
    // This key is the same one the Alt+C button sends. It checks may_create_company again, so the
    // key does nothing when the button is hidden.
    if (k.is('C', false, true)) {
        if (may_create_company(*a)) a->push(make_company_form(*a, false));
        return true;
    }
    if (k.is('P', false, true)) {
        change_data_path(*a);
        return true;
    }
    // vk::F1 + 4 is the key the F5 button sends. Clearing online_requested makes this refill fetch
    // the online list again.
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
    std::vector<Button> out;
    if (may_create_company(*app)) out.push_back(Button{"Alt+C", "Create Company", 'C', false, true, true});
    out.push_back(Button{"Alt+P", "Specify Path", 'P', false, true, true});
    out.push_back(Button{"F5", "Refresh", vk::F1 + 4, false, false, true});
    out.push_back(Button{"F12", "Appearance (theme)", vk::F12, false, false, true});
    return out;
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
        // Any theme text that starts with "Classic" stores "Classic"; every other choice stores
        // "Bexla".
        a->theme = f.values["theme"].starts_with("Classic") ? "Classic" : "Bexla";
        a->dark = f.values["mode"] == "Dark";
        a->sounds = f.values["snd"] == "Yes";
        // The theme applies in memory first, and the form pops before saving. A failed save
        // therefore leaves the new look in use for this run, and the message says so.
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
