#include "company/backup_restore.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include "app/cell.h"
#include "app/form_editor.h"
#include "app/menu_screen.h"
#include "company/users.h"
#include "core/books.h"
#include "core/company_books.h"
#include "core/company_staging.h"
#include "core/db.h"
#include "core/db_fault.h"
#include "core/file_name_part.h"
#include "core/held_files.h"
#include "core/number_text.h"
#include "core/sync_outbox.h"
#include "core/text_fold.h"
#include "core/whole_files.h"
#include "platform/output_folder.h"

namespace fs = std::filesystem;

bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    const bool same = fs::equivalent(fs::path(a), fs::path(b), ec);
    return !ec && same;
}

namespace {

std::string folder_of(const std::string& books_path) { return fs::path(books_path).parent_path().filename().string(); }

// Writes the backup under a temporary name beside the target, which it gets only when whole; a
// failure removes what was written. False, with nothing written, when the target's name is taken
// (by another backup within the same second). The name goes to SQLite as a bound value, never as
// SQL text: any folder name works, quotes included. A fault of the machine (a full disk) is told
// in the program's words, any other failure in SQLite's.
bool vacuum_into(sqlite3* handle, const std::string& target) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(fs::path(target), ec))) return false;
    PartFile part(target);
    // The copy only reads the books: a connection that was opened only to look at them lets it.
    sql_check(handle, "PRAGMA query_only=0");
    sqlite3_stmt* stmt = nullptr;
    std::string error;
    if (sqlite3_prepare_v2(handle, "VACUUM INTO ?", -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(handle);
    } else {
        sqlite3_bind_text(stmt, 1, part.path().data(), static_cast<int>(part.path().size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            error = db_fault_message(sqlite3_extended_errcode(handle), sqlite3_system_errno(handle), true);
            if (error.empty()) error = sqlite3_errmsg(handle);
        }
    }
    sqlite3_finalize(stmt);
    if (!error.empty()) throw std::runtime_error(error);
    return part.finish(false);
}

bool has_users_table(Db& db) {
    return db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='app_users'") > 0;
}

// A company that is not the open one, but asks for a login, is copied only for one of its
// own users whose role may take backups: the copy holds all its books. The login is recorded
// where the books may be written.
void require_own_login(Db& db, const std::string& user, const std::string& password, bool record) {
    if (!has_users_table(db) || !users::login_required(db)) return;
    if (trim(user).empty()) throw std::runtime_error("This company asks for a login: give its user name and password");
    const std::string role =
        record ? users::check_login(db, user, password) : users::role_of_login(db, user, password);
    if (role.empty()) throw std::runtime_error("Wrong user name or password");
    if (!users::permissions(role).count("backup_data"))
        throw std::runtime_error("Your role (" + users::role_label(role) + ") cannot take backups in this company");
}

// Restored companies take their folder numbers from here up.
constexpr int kFirstRestoredFolder = 500000;
// The copy the upgrade keeps beside books.db.
const char kUpgradeCopy[] = "books-before-upgrade.db";

bool online(const App& app) { return !app.online_company_id.empty(); }

void sync_if_online(App& app) {
    if (online(app) && app.hooks.sync_now) app.hooks.sync_now(app);
}

// A backup is restored only when it is a whole, sound company file. One cut short (as a failed
// copy to a pen drive leaves it) or filled with zeros would otherwise be copied in and then
// fail with SQLite's own words, leaving a broken company behind. The copy goes through SQLite,
// log and all: the file may be a company's live books, in another window or in this one.
void copy_whole_backup(const std::string& backup, const std::string& to) {
    const std::string refusal =
        "The backup " + fs::path(backup).filename().string() + " is damaged or cut short; nothing was restored";
    std::error_code ec;
    const uintmax_t size = fs::file_size(fs::path(backup), ec);
    if (ec) throw std::runtime_error("Cannot read the backup " + backup + ": " + ec.message());

    // The header names the page size and, when it is current, how many pages the file holds.
    // The books of a company open here are read only through SQLite, which checks them below.
    if (!held_by_this_process(backup)) {
        unsigned char h[100] = {};
        std::ifstream in(backup, std::ios::binary);
        in.read(reinterpret_cast<char*>(h), sizeof h);
        if (in.gcount() != static_cast<std::streamsize>(sizeof h)) throw std::runtime_error(refusal);
        auto be = [&h](int at, int bytes) {
            uint64_t v = 0;
            for (int i = 0; i < bytes; ++i) v = (v << 8) | h[at + i];
            return v;
        };
        if (std::string(reinterpret_cast<const char*>(h), 16) != std::string("SQLite format 3\0", 16))
            throw std::runtime_error(refusal);
        const uint64_t page = be(16, 2) == 1 ? 65536 : be(16, 2);
        if (page < 512 || (page & (page - 1)) != 0 || size % page != 0) throw std::runtime_error(refusal);
        if (be(24, 4) == be(92, 4) && be(28, 4) * page != size) throw std::runtime_error(refusal);
    }

    // Then a company's books, every page as SQLite reads it, and a name, read without writing
    // anything to the backup or beside it.
    Db db;
    bool company = true, sound = false;
    int version = 0;
    try {
        company = look_at_books(db, backup);
        version = company ? stored_data_version(db) : 0;
        auto one_text = [&db](const char* sql) {
            Stmt s(db, sql);
            return s.step() ? column_text(s.stmt, 0) : std::string();
        };
        sound = company && one_text("PRAGMA quick_check") == "ok" &&
                !one_text("SELECT v FROM meta WHERE k='name'").empty();
    } catch (const std::exception&) {
        sound = false;
    }
    if (!company)
        throw std::runtime_error("The backup " + fs::path(backup).filename().string() +
                                 " is not a company's books; nothing was restored");
    if (version > Books::kDataVersion)
        throw std::runtime_error("The backup " + fs::path(backup).filename().string() +
                                 " was saved by a newer version of Bexla ERP (data version " + std::to_string(version) +
                                 "); restore it with that version; nothing was restored");
    if (!sound) throw std::runtime_error(refusal);
    copy_database(db.handle, to);
}

void show_company_list(App& app) {
    app.retire_all();
    if (app.hooks.company_list) app.push(app.hooks.company_list(app));
}

}  // namespace

std::string company_label(const CompanyInfo& company) {
    return company.name + " (" + folder_of(company.path) + ")";
}

std::string backup_file_name(const std::string& company_name, const std::string& folder, const std::tm& local,
                             int copy) {
    std::string safe = company_name;
    for (char& c : safe) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) c = '_';
    }
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string tail = "-" + folder + "-" + stamp + (copy > 1 ? "-" + std::to_string(copy) : "") + ".db";
    // SQLite writes the copy beside a journal named after it ("-journal" added), which must fit
    // the file system's name length too.
    return file_name_part(safe, tail.size() + std::string("-journal").size()) + tail;
}

bool company_asks_login(const std::string& books_path) {
    std::error_code ec;
    if (!fs::exists(books_path, ec)) return false;
    Db db;
    read_company_books(db, books_path);
    return has_users_table(db) && users::login_required(db);
}

// --- backup ---

std::string run_backup(App& app, const std::vector<CompanyInfo>& companies, const std::string& label,
                       const std::string& destination, const std::string& user, const std::string& password) {
    const CompanyInfo* chosen = nullptr;
    for (const CompanyInfo& c : companies)
        if (company_label(c) == label) chosen = &c;
    if (!chosen) throw std::runtime_error("Select a company");

    const std::string folder = trim(destination);
    make_output_folder(folder);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Each backup gets a name of its own, a later one within the same second too.
    const auto copy_into = [&](sqlite3* handle) {
        for (int copy = 1; copy <= 1000; ++copy) {
            const std::string target =
                (fs::path(folder) / backup_file_name(chosen->name, folder_of(chosen->path), local, copy)).string();
            if (vacuum_into(handle, target)) return target;
        }
        throw std::runtime_error("Cannot write a backup in " + folder + ": every name of this second is taken");
    };

    std::string target;
    if (app.company_open && same_file(app.books.path, chosen->path)) {
        app.require("backup_data");
        target = copy_into(app.books.db.handle);
    } else {
        // The books are only read, unless their login has to be checked (which records it) in
        // books that may be written.
        Db db;
        read_company_books(db, chosen->path);
        if (has_users_table(db) && users::login_required(db)) {
            const bool writable = read_only_books_code(chosen->path) == 0;
            if (writable) open_company_books(db, chosen->path);
            require_own_login(db, user, password, writable);
        }
        target = copy_into(db.handle);
        db.close();
    }
    app.backups_path = folder;
    return target;
}

namespace {

// A listed company whose books cannot be read, named by its folder with why.
std::string not_backed_up(const CompanyInfo& company) {
    return "Company in folder " + folder_of(company.path) + " cannot be backed up: " + company.fault;
}

}  // namespace

void backup_company(App& app) {
    std::vector<CompanyInfo> companies, unreadable;
    for (CompanyInfo& c : list_companies(app.data_path)) {
        // Books that may only be read are copied by reading; a folder holding no company's
        // books is none to back up.
        if (c.fault.empty() || c.read_only)
            companies.push_back(std::move(c));
        else if (c.fault != kNotCompanyBooks && c.fault != kBooksFolder)
            unreadable.push_back(std::move(c));
    }
    // By name, those that may only be read among the others.
    std::stable_sort(companies.begin(), companies.end(),
                     [](const CompanyInfo& a, const CompanyInfo& b) { return lower(a.name) < lower(b.name); });
    std::vector<std::string> refusals;
    for (const CompanyInfo& c : unreadable) refusals.push_back(not_backed_up(c));
    if (companies.empty()) {
        std::string text;
        for (const std::string& refusal : refusals) text += (text.empty() ? "" : "; ") + refusal;
        app.message(text.empty() ? "No company in " + app.data_path : text, true);
        return;
    }
    auto rows = std::make_shared<std::vector<Opt>>();
    for (const CompanyInfo& c : companies) {
        Opt o;
        o.text = company_label(c);
        rows->push_back(o);
    }
    std::string initial = company_label(companies.front());
    if (app.company_open) {
        initial = app.books.info.name + " (" + folder_of(app.books.path) + ")";
        for (const CompanyInfo& c : companies)
            if (same_file(c.path, app.books.path)) initial = company_label(c);
    }

    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    form->title = "Backup";
    form->popup = true;
    form->box_width = 760;
    form->fields.push_back(form_field("src", "Source (data path)", CellKind::read_only, 260));
    form->fields.push_back(form_field("dst", "Destination folder", CellKind::text, 440));
    Field co = form_field("co", "Company", CellKind::list, 440);
    co.options = [rows] { return *rows; };
    co.list_title = "List of Companies";
    form->fields.push_back(co);
    // The login of a chosen company that asks for one and is not the open one; each company
    // is asked about once, when it is first chosen.
    auto asks = std::make_shared<std::map<std::string, bool>>();
    auto needs_login = [&app, f, companies, asks] {
        const std::string label = f->values["co"];
        auto known = asks->find(label);
        if (known != asks->end()) return known->second;
        bool ask = false;
        for (const CompanyInfo& c : companies) {
            if (company_label(c) != label) continue;
            const bool is_open = app.company_open && same_file(app.books.path, c.path);
            try {
                ask = !is_open && company_asks_login(c.path);
            } catch (const std::exception&) {
                ask = false;  // the backup itself reports a file it cannot open
            }
        }
        (*asks)[label] = ask;
        return ask;
    };
    Field user = form_field("user", "User name", CellKind::text, 260);
    user.visible = needs_login;
    Field pw = form_field("pw", "Password", CellKind::text, 260);
    pw.visible = needs_login;
    pw.masked = true;
    form->fields.push_back(user);
    form->fields.push_back(pw);
    form->values = {{"src", app.data_path}, {"dst", app.backups_path}, {"co", initial}, {"user", ""}, {"pw", ""}};
    // The companies whose books cannot be read are named with why, under the form.
    form->notes = refusals;
    form->show_notes = !refusals.empty();
    form->on_accept = [&app, companies](FormEditor& fe) {
        const std::string target =
            run_backup(app, companies, fe.values["co"], fe.values["dst"], fe.values["user"], fe.values["pw"]);
        app.pop();
        app.message("Backup saved: " + target);
    };
    app.push(std::move(form));
}

// --- restore ---

std::vector<std::string> backup_files(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension().string() == ".db") out.push_back(it->path().filename().string());
    return out;
}

void restore_company(App& app) {
    auto form = std::make_unique<FormEditor>();
    form->title = "Restore";
    form->popup = true;
    form->box_width = 760;
    form->confirm = "";
    form->fields.push_back(form_field("dst", "Destination (data path)", CellKind::read_only, 260));
    form->fields.push_back(form_field("src", "Source (backup folder)", CellKind::text, 440));
    form->values = {{"dst", app.data_path}, {"src", app.backups_path}};
    form->notes = {"The backup is restored as a NEW company with its own number; nothing existing is overwritten."};
    form->show_notes = true;
    form->on_accept = [&app](FormEditor& f) {
        const std::string source = trim(f.values["src"]);
        remove_dead_parts(source);  // what a killed backup left there
        MenuPairs rows;
        for (const std::string& name : backup_files(source)) {
            const std::string full = (fs::path(source) / name).string();
            rows.emplace_back(name, [&app, full] {
                app.pop();
                app.confirm("Restore this backup as a new company?", [&app, full] { restore_file(app, full); });
            });
        }
        if (rows.empty()) throw std::runtime_error("No backups (.db) found in " + source);
        app.backups_path = source;
        app.pop();
        app.push(std::make_unique<MenuScreen>(app, "Select backup to restore", rows));
    };
    app.push(std::move(form));
}

std::string restore_backup_file(const std::string& data_path, const std::string& backup) {
    // The company is made whole in a hidden folder, and only then gets its number: a failure or
    // a kill leaves nothing in the list, and nothing linked to the office anywhere it shows.
    CompanyStaging staging(data_path);
    copy_whole_backup(backup, staging.file());
    {
        // Opened as a company so the missing tables and columns are added (the upgrade itself
        // is offered when it is entered); it becomes local: linked to no online company, with
        // nothing waiting for upload.
        Books restored;
        restored.db.open(staging.file(), false);
        restored.path = staging.file();
        restored.ensure_schema();
        Tx tx(restored.db);
        sql_check(restored.db.handle, "DELETE FROM meta WHERE substr(k,1,5)='sync_'");
        docsync::clear_outbox(restored.db);
        tx.commit();
        checkpoint_wal(restored.db);  // the file alone then holds everything
    }
    return staging.place(0, kFirstRestoredFolder);
}

void restore_file(App& app, const std::string& backup) {
    try {
        // The copy brings back whole books: the same right as the menu row that offers it.
        app.require("restore_data");
        const fs::path file = restore_backup_file(app.data_path, backup);
        const std::string n = folder_of(file.string());
        app.message("Restored as a new company (" + n + "). Nothing existing was overwritten.");
        const bool offer = app.hooks.online_ready && app.hooks.online_ready(app);
        if (app.company_open) {
            app.shut_company();
        } else {
            show_company_list(app);
        }
        if (offer) {
            const std::string path = file.string();
            app.confirm("Put the restored company online?", [&app, path] {
                if (app.hooks.upload_restored) app.hooks.upload_restored(app, path);
            });
        }
    } catch (const std::exception& e) {
        app.message(e.what(), true);
    }
}

// --- data upgrade ---

bool upgrade_step(App& app, UpgradeRun& run, App::StepState& state) {
    const int n = static_cast<int>(run.steps.size());
    state.total = n + 1;
    if (run.index < 0) {
        // Written under a temporary name and renamed when whole, over any earlier copy: a kill or
        // a full disk never leaves a cut file under the copy's name, nor loses a whole one.
        const fs::path copy = fs::path(app.books.path).parent_path() / kUpgradeCopy;
        copy_books_file(app.books.db, copy.string(), true);
        state.note = "Old file copied (books-before-upgrade.db)";
    } else {
        const std::string& sql = run.steps[static_cast<size_t>(run.index)];
        sql_check(app.books.db.handle, sql.c_str());
        state.note = sql == "ANALYZE" ? "Refreshing statistics"
                                      : "Index " + std::to_string(run.index + 1) + " of " + std::to_string(n - 1);
    }
    ++run.index;
    state.done = run.index + 1;
    return run.index < n;
}

void offer_upgrade(App& app) {
    int64_t vouchers = 0;
    {
        Stmt s(app.books.db, "SELECT COUNT(*) FROM vouchers");
        if (s.step()) vouchers = sqlite3_column_int64(s.stmt, 0);
    }
    app.confirm(
        "This company is in the older data structure (" + int_text(vouchers) +
            " vouchers): big books open slowly. Upgrade now? A copy of its books as they are now is kept (" +
            kUpgradeCopy + ")",
        [&app] {
            auto run = std::make_shared<UpgradeRun>();
            run->steps = Books::upgrade_steps();
            app.progress(
                "Upgrading the company data",
                [&app, run](App::StepState& state) { return upgrade_step(app, *run, state); },
                [&app] {
                    app.books.set_data_version();
                    app.message("Company data upgraded");
                    sync_if_online(app);
                },
                [&app] {
                    app.message("Not upgraded - it will be asked again next time", true);
                    sync_if_online(app);
                },
                "Stop the upgrade? It will be asked again next time");
        },
        [&app] {
            app.message("Not upgraded - the company works as before (slower with many vouchers)");
            sync_if_online(app);
        });
}

// --- data path ---

void use_data_path(App& app, const std::string& text, bool save) {
    const std::string folder = trim(text);
    if (folder.empty()) throw std::runtime_error("Enter a folder");
    std::error_code ec;
    fs::create_directories(fs::path(folder), ec);
    if (!fs::is_directory(fs::path(folder), ec)) throw std::runtime_error("Cannot use this folder: " + folder);
    if (app.company_open || app.books.db.is_open()) {
        app.books.close();
        app.books.permission_hook = nullptr;
        app.company_open = false;
        app.online_company_id.clear();
        app.online_role.clear();
        app.permissions.clear();
        // Without its company the login has nothing to hold: kept, it would refuse everything.
        app.login_user.clear();
        app.login_role.clear();
        if (app.hooks.documents_cleared) app.hooks.documents_cleared(app);
    }
    app.set_data_path(folder, save);
    show_company_list(app);
    app.message(save ? "Default data path set: " + folder : "Showing companies in: " + folder);
}

void change_data_path(App& app) {
    auto form = std::make_unique<FormEditor>();
    form->title = "Select from Specify Path";
    form->popup = true;
    form->box_width = 900;
    form->fields.push_back(form_field("path", "Company data folder", CellKind::text, 440));
    form->fields.push_back(form_field("save", "Make this the default data path", CellKind::yes_no, 260));
    form->values = {{"path", app.data_path}, {"save", "Yes"}};
    form->notes = {"Every company is a numbered folder (10000, 10001 ...) inside this folder.",
                   "Yes = saved in BexlaERP.ini (next to the program) and used at every start.",
                   "No = only for now; the next start uses the default path again."};
    form->show_notes = true;
    form->on_accept = [&app](FormEditor& f) { use_data_path(app, f.values["path"], f.is_yes("save")); };
    app.push(std::move(form));
}

void install_backup_restore(App& app) {
    app.hooks.offer_upgrade = [](App& a) { offer_upgrade(a); };
}
