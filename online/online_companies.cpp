#include "online/online_companies.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/app.h"
#include "app/popup_screens.h"
#include "core/books.h"
#include "core/sync_outbox.h"
#include "core/whole_files.h"
#include "online/office_client.h"
#include "online/online_session.h"

namespace fs = std::filesystem;

namespace {

// The new copy starts with every document waiting for upload and nothing downloaded yet. The
// link is written here too, so a copy whose opening stops (a login, a failure) stays linked.
void mark_online(Books& b, const std::string& company_id) {
    b.set_meta("sync_rev", "0");
    b.set_meta("sync_company", company_id);
    docsync::clear_outbox(b.db);
    docsync::queue_all(b.db);
}

// Opens the copy as the open online company.
void open_as_online(App& a, const std::string& path, const cloud::Company& company) {
    a.open_company(path, OnlineLink{company.id, company.role, company.perms});
    if (!a.company_open) return;
    a.books.set_meta("sync_company", company.id);
}

// The office has the company now: it joins the list the session file keeps.
void remember(App& a, const cloud::Company& company) {
    a.online_companies.push_back(company);
    save_session(a);
}

// Starts the office's creation of the company; done receives it on the UI thread.
void create_on_office(App& a, const std::string& step, const CompanyInfo& info,
                      std::function<void(const cloud::Company&)> done) {
    auto made = std::make_shared<cloud::Company>();
    App* ap = &a;
    const std::string name = info.name;
    const Json details = company_info_json(info);
    a.busy(
        step, [ap, name, details, made] { *made = ap->cloud->create_company(name, details); },
        [made, done = std::move(done)] { done(*made); }, nullptr, {}, "", kWaitNoteOnline);
}

}  // namespace

Json company_info_json(const CompanyInfo& info) {
    Json j;
    j.kind = Json::Object;
    j.set("state", cloud::text_json(info.state));
    j.set("gstin", cloud::text_json(info.gstin));
    j.set("fy_from", cloud::number_json(info.fy_from));
    j.set("books_from", cloud::number_json(info.books_from));
    return j;
}

void create_online_company(App& app, CompanyInfo info, std::function<void()> then) {
    if (!app.signed_in || app.offline) {
        app.message("Sign in first", true);
        return;
    }
    App* a = &app;
    create_on_office(app, "Creating " + info.name + " online", info,
                     [a, info, then](const cloud::Company& c) { online_company_created(*a, info, c, then); });
}

void online_company_created(App& app, const CompanyInfo& info, const cloud::Company& company,
                            const std::function<void()>& then) {
    std::string path;
    try {
        CompanyInfo details = info;
        // Linked before it gets its folder: a copy that is not linked would pass for a local
        // company, and a failure leaves nothing (the folder of that number may hold the user's
        // files).
        path = Books::create_company(app.data_path, details, cloud::company_folder(company),
                                     [&company](Books& b) { mark_online(b, company.id); });
    } catch (const std::exception& e) {
        // The office has the company already: it stays in the list, and the user is told so
        // that it can be removed there, or opened once the folder is free.
        remember(app, company);
        throw std::runtime_error(info.name + " was created online (No. " + std::to_string(company.number) +
                                 ") but not on this PC: " + e.what() +
                                 ". Remove it in the office software if it is not wanted.");
    }
    remember(app, company);
    open_as_online(app, path, company);
    if (!app.company_open) return;
    app.message("Company created online: " + info.name + " (No. " + std::to_string(company.number) + ")");
    if (then) then();
}

void upload_company(App& app) {
    if (!app.company_open || !app.online_company_id.empty()) return;
    if (!app.signed_in || app.offline) {
        app.message("Sign in first", true);
        return;
    }
    App* a = &app;
    const CompanyInfo info = app.books.info;
    create_on_office(app, "Moving " + info.name + " online", info,
                     [a](const cloud::Company& c) { upload_company_done(*a, c); });
}

void upload_company_done(App& app, const cloud::Company& company) {
    const fs::path old_folder = fs::path(app.books.path).parent_path();
    app.books.close();
    app.company_open = false;
    bool moved = false;
    fs::path new_folder;
    try {
        new_folder = fs::path(app.data_path) / std::to_string(cloud::company_folder(company));
        // Never over a folder of that number, not even an empty one of the user's.
        const int error = rename_without_replacing(old_folder.string(), new_folder.string());
        if (error == EEXIST)
            throw std::runtime_error("Data folder " + std::to_string(company.number) + " already exists");
        if (error != 0) {
            const std::error_code why(error, std::generic_category());
            throw std::runtime_error("Could not move the data folder: " + why.message());
        }
        moved = true;
        Books moved_books;
        moved_books.open((new_folder / "books.db").string());
        mark_online(moved_books, company.id);
    } catch (...) {
        // The company's screens must not stay over its closed database: they go, and the list
        // shows the company where its books now are.
        app.shut_company();
        if (moved) remember(app, company);
        throw;
    }
    if (app.upload_mode == "edit") app.upload_mode = "import";
    remember(app, company);
    open_as_online(app, (new_folder / "books.db").string(), company);
    if (!app.company_open) return;
    app.message("Uploading " + app.books.info.name + " - it stays usable while it uploads");
}
