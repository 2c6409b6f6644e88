#include "company/company_delete.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "app/form_editor.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/db_fault.h"
#include "core/text_fold.h"
#include "core/whole_files.h"
#include "platform/output_folder.h"

namespace fs = std::filesystem;

namespace {

// Checks the right again on every path: the form may have been opened under another login.
bool refused(App& app) {
    try {
        app.require("alter_company");
    } catch (const std::exception& e) {
        app.message(e.what(), true);
        return true;
    }
    return false;
}

bool online(App& app) { return !app.online_company_id.empty() || !app.books.meta("sync_company").empty(); }

// The company's folder when it is a numbered folder directly inside the data folder (not a
// symbolic link, and not reached through one); empty otherwise. Nothing else is ever removed.
fs::path company_folder(App& app) {
    const fs::path folder = fs::path(app.books.path).parent_path();
    const std::string name = folder.filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return {};
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(folder, ec);
    if (ec || fs::is_symlink(st) || !fs::is_directory(st)) return {};
    const fs::path data = fs::canonical(app.data_path, ec);
    if (ec) return {};
    const fs::path parent = fs::canonical(folder.parent_path(), ec);
    if (ec || parent != data) return {};
    return data / name;
}

void not_a_company_folder(App& app) {
    app.message("Nothing deleted: " + fs::path(app.books.path).parent_path().string() +
                    " is not a numbered company folder in " + app.data_path,
                true);
}

// Whether the path is the folder or lies beneath it, once links and ".." are resolved. A path
// that cannot be resolved counts as inside: nothing is deleted on a guess.
bool within(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return true;
    return std::mismatch(folder.begin(), folder.end(), p.begin(), p.end()).first == folder.end();
}

bool taken(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Makes a new folder of the copy; a full disk is told in the words every save uses.
void make_copy_folder(const fs::path& folder) {
    std::error_code ec;
    if (fs::create_directory(folder, ec)) return;
    if (!ec) ec = std::make_error_code(std::errc::file_exists);
    if (ec.value() == ENOSPC || ec.value() == EDQUOT)
        throw std::runtime_error(db_fault_message(SQLITE_FULL, ec.value(), true));
    throw std::runtime_error("Cannot make the folder " + folder.string() + ": " + ec.message());
}

// Copies a file, or a folder with everything in it, to `to`; symbolic links are copied as
// links, never followed. Each file is written whole, and a full disk is told in plain words.
void copy_kept(const fs::path& from, const fs::path& to) {
    const fs::file_status st = fs::symlink_status(from);
    if (fs::is_symlink(st)) {
        std::error_code ec;
        fs::copy_symlink(from, to, ec);
        if (ec) throw std::runtime_error("Cannot copy " + from.string() + ": " + ec.message());
    } else if (fs::is_directory(st)) {
        make_copy_folder(to);
        for (const fs::directory_entry& e : fs::directory_iterator(from)) copy_kept(e.path(), to / e.path().filename());
    } else if (!copy_file_whole(from.string(), to.string(), false)) {
        throw std::runtime_error(to.string() + " already exists");
    }
}

// Copies what lies beside books.db (its journal files aside) into a new folder, `made` set once
// the folder is made; false when there is nothing else to keep.
bool copy_other_files(const fs::path& folder, const fs::path& into, bool& made) {
    std::vector<fs::path> others;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (n == "books.db" || n == "books.db-wal" || n == "books.db-shm" || n == "books.db-journal") continue;
        others.push_back(e.path());
    }
    if (others.empty()) return false;
    make_copy_folder(into);
    made = true;
    for (const fs::path& p : others) copy_kept(p, into / p.filename());
    return true;
}

// Removes the folder with everything in it, going on past a failure; the first failure is kept.
// Symbolic links are removed, never followed.
void remove_tree(const fs::path& folder, std::error_code& first) {
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    if (ec && !first) first = ec;
    for (const fs::path& p : entries) {
        std::error_code st_ec;
        const fs::file_status st = fs::symlink_status(p, st_ec);
        if (!st_ec && fs::is_directory(st)) {
            remove_tree(p, first);
            continue;
        }
        std::error_code rm;
        fs::remove(p, rm);
        if (rm && !first) first = rm;
    }
    std::error_code rm;
    fs::remove(folder, rm);
    if (rm && !first) first = rm;
}

}  // namespace

std::string deleted_copy_stem(const std::string& company_name, int32_t working_date) {
    std::string name = company_name;
    for (char& c : name)
        if (std::string("\\/:*?\"<>|").find(c) != std::string::npos) c = '_';
    return name + " (deleted " + date_text(working_date) + ")";
}

void delete_company(App& app) {
    if (!app.company_open) return;
    if (refused(app)) return;
    if (online(app)) {
        app.message("This is an online company: it is kept on the server, so it cannot be deleted from this PC", true);
        return;
    }
    if (company_folder(app).empty()) {
        not_a_company_folder(app);
        return;
    }
    app.sound(2);
    Db& db = app.books.db;
    const std::string counts = int_text(db.scalar("SELECT COUNT(*) FROM vouchers")) + " vouchers, " +
                               int_text(db.scalar("SELECT COUNT(*) FROM ledgers")) + " ledgers, " +
                               int_text(db.scalar("SELECT COUNT(*) FROM items")) + " stock items";
    const std::string name = app.books.info.name;

    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    f->title = "WARNING:  Delete Company";
    f->popup = true;
    f->box_width = 640;
    f->value_x = 250;
    f->warning = true;
    f->confirm = "";
    f->values = {{"what", name}, {"data", counts}, {"typed", ""}};
    auto add = [f](const char* key, const char* label, int kind, int width) -> Field& {
        Field fl;
        fl.key = key;
        fl.label = label;
        fl.kind = kind;
        fl.width = width;
        f->fields.push_back(fl);
        return f->fields.back();
    };
    add("what", "Company", CellKind::read_only, 260);
    add("data", "Everything in it", CellKind::read_only, 260);
    add("typed", "Type the company name to delete", CellKind::text, 320).heading = " ";
    f->notes = {"The company, its masters, every voucher and all its settings are removed from this PC.",
                "This cannot be undone from the program. A copy of the file is kept in the Backup folder:",
                app.backups_path};
    App* a = &app;
    f->on_accept = [a, name](FormEditor& form) {
        a->require("alter_company");
        if (lower(trim(name)) != lower(trim(form.values["typed"])))
            throw std::runtime_error("The name does not match - nothing is deleted");
        a->sound(2);
        a->confirm("Delete '" + name + "' for ever?", [a, name] { delete_company_files(*a, name); });
    };
    app.push(std::move(form));
}

void delete_company_files(App& app, const std::string& name) {
    if (!app.company_open || refused(app)) return;
    if (online(app)) {
        app.message("This is an online company: it is kept on the server, so it cannot be deleted from this PC", true);
        return;
    }
    const fs::path db_file = app.books.path;
    const fs::path folder = company_folder(app);
    if (folder.empty()) {
        not_a_company_folder(app);
        return;
    }

    const fs::path target = app.backups_path.empty() ? fs::path(app.data_path) : fs::path(app.backups_path);
    fs::path copy, others;
    bool kept_others = false;
    try {
        // A copy made inside the company's folder would be removed with it.
        if (within(target, folder))
            throw std::runtime_error("the Backup folder " + target.string() + " is inside the company's folder");
        make_output_folder(target.string());
        const std::string stem = deleted_copy_stem(name, app.books.today);
        for (int n = 1;; ++n) {
            const std::string s = n == 1 ? stem : stem + " " + std::to_string(n);
            copy = target / (s + ".db");
            others = target / (s + " files");
            if (!taken(copy) && !taken(others)) break;
        }
        // Whole or not at all: a kill or a full disk never leaves a cut copy that the restore
        // list would offer.
        if (!copy_books_file(app.books.db, copy.string(), false))
            throw std::runtime_error(copy.string() + " already exists");
        bool made_others = false;
        try {
            kept_others = copy_other_files(folder, others, made_others);
        } catch (...) {
            // Nothing is deleted, so half a copy is not kept either; a folder of that name the
            // copy did not make (one made meanwhile) is not its to remove.
            std::error_code ec;
            fs::remove(copy, ec);
            if (made_others) fs::remove_all(others, ec);
            throw;
        }
    } catch (const std::exception& e) {
        app.message(std::string("Could not keep a copy, nothing deleted: ") + e.what(), true);
        return;
    }

    app.books.close();
    std::error_code first_error;
    remove_tree(folder, first_error);
    app.shut_company();
    if (first_error) {
        app.message("The company is closed but its folder could not be removed: " + first_error.message(), true);
        return;
    }
    std::string text = "Company '" + name + "' deleted.  Copy kept: " + copy.string();
    if (kept_others) text += "  Other files: " + others.string();
    app.message(text);
}
