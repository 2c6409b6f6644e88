#pragma once
// Work on whole company files: a backup copy of one company's books.db, a backup restored as a
// new company, the upgrade of a company still in the older data structure, and the change of
// the folder the company list looks in. Each operation has its form and a function under it
// that does the work without a screen.
#include <ctime>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/company_info.h"

// Whether the two paths name one file; false when either is missing.
bool same_file(const std::string& a, const std::string& b);
// "Kavya Stores (10003)": the name and the folder that holds the company's books.db.
std::string company_label(const CompanyInfo& company);
// "Kavya_Stores-10003-20260405-153012.db": every byte of the name that is not an ASCII letter
// or digit becomes "_", and a long name is cut so the whole file name (and SQLite's journal beside it) fits the
// file system. A later backup within the same second is the `copy`th: "...-153012-2.db".
std::string backup_file_name(const std::string& company_name, const std::string& folder, const std::tm& local,
                             int copy = 1);

// --- backup ---
// Pushes the backup form; "No company in " + data path when there is none.
void backup_company(App& app);
// Copies the company whose label is chosen (the last one of that label) into the destination
// folder and makes that the App's backup folder; gives the backup's path. The open company
// needs backup_data of the login in force; another company that asks for a login needs the
// user name and password of one of its users whose role holds backup_data.
std::string run_backup(App& app, const std::vector<CompanyInfo>& companies, const std::string& label,
                       const std::string& destination, const std::string& user = "",
                       const std::string& password = "");
// Whether the company's books have an active user (it asks for a login). Reads only.
bool company_asks_login(const std::string& books_path);

// --- restore ---
// Pushes the restore form.
void restore_company(App& app);
// The names of the entries of the folder ending exactly in ".db", in the folder's own order;
// none for a missing or unreadable folder.
std::vector<std::string> backup_files(const std::string& folder);
// Brings the backup back as a new company, whole or not at all: it is copied, made local (linked
// to no online company, nothing waiting for upload) and completed in a hidden folder of the data
// path, then moved into the first free folder from 500000. Gives the path of its books.db.
std::string restore_backup_file(const std::string& data_path, const std::string& backup);
// Restores the backup (restore_backup_file) after asking for restore_data; reports on the message
// line and never throws.
void restore_file(App& app, const std::string& backup);

// --- data upgrade ---
// The statements of the upgrade and how far the run has come (-1: the copy is next).
struct UpgradeRun {
    std::vector<std::string> steps;
    int index = -1;
};
// Asks whether to upgrade the open company, and runs the upgrade under a progress box on Yes.
void offer_upgrade(App& app);
// One step of the run: first the copy to books-before-upgrade.db, then one statement.
// True while steps remain.
bool upgrade_step(App& app, UpgradeRun& run, App::StepState& state);

// --- data path ---
// Pushes the data path form.
void change_data_path(App& app);
// Makes the folder the data path (saved as the default when save is set), closing any open
// company, and shows the company list of the new folder.
void use_data_path(App& app, const std::string& folder, bool save);

// Sets the App's hook that offers the data upgrade when an older company is entered.
void install_backup_restore(App& app);
