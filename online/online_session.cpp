/*
 * Runs the sync between the open online company's books and the office, and keeps the sign-in on
 * disk. sync_now takes a batch from the outbox and uploads and downloads it on a background
 * thread; round_done then applies the outcome on the UI thread. Downloaded documents wait in the
 * App until no form is being edited, and then apply_pulled writes them and moves sync_rev on. A
 * refused upload sets sync_stopped, which halts uploads until discard_refused or documents_cleared
 * lifts it. save_session and load_session write and read the session file from the client's state,
 * which snapshot_status mirrors into the App under its lock.
 */
#include "online/online_session.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>

#include "app/popup_screens.h"
#include "company/online_copy_role.h"
#include "core/sync_outbox.h"
#include "online/document_apply.h"
#include "online/sync_documents.h"
#include "online/office_client.h"
#include "online/replaced_changes.h"
#include "platform/protected_file.h"

namespace fs = std::filesystem;

namespace {

// What one round's worker hands to its completion.
struct RoundResult {
    // True once the upload step ended without throwing, an empty batch included; a refused batch
    // leaves it false, so round_done keeps those outbox rows.
    bool uploaded = false;
    std::vector<docsync::Doc> sent;  // the batch, marked as it went up
    int64_t sent_rev = 0;            // the office's revision after it
    std::string refused;             // why the office refused the batch; the round went on
    std::vector<docsync::Doc> pulled;
    // The revision the pull reports through the reference it is given.
    int64_t rev = 0;
    std::string error;
    // The HTTP status of a cloud::Error; it stays -1 for any other failure and when there was
    // none.
    int32_t status = -1;
    // Filled only on a list round; empty leaves the App's list as it is.
    std::vector<cloud::Company> companies;
};

// Turns the stored text, e.g. "42", into 42 through the JSON helpers, so sync_rev kept as text
// compares as a number.
int64_t decimal_rev(const std::string& text) { return cloud::json_int(cloud::text_json(text)); }

// All four are needed: an open company, linked online, a signed-in user and a connection.
bool session_online(const App& app) {
    return app.company_open && !app.online_company_id.empty() && app.signed_in && !app.offline;
}

// Applies downloaded documents to a company's books (a local change waiting for upload wins)
// and gives the revision they may record: below every document that failed, so the office
// sends those again in a later round.
int64_t apply_documents(Db& db, std::vector<docsync::Doc>&& docs, int64_t rev, docsync::ApplyResult& result) {
    // Downloads pass true here; discard_refused, which has just emptied the outbox, passes false.
    result = docsync::apply(db, std::move(docs), true);
    return docsync::applied_rev(result, rev);
}

// The head followed by the first few of the list, for the message line; empty for none.
std::string listed_text(const std::string& head, const std::vector<std::string>& list) {
    if (list.empty()) return "";
    constexpr size_t kShown = 3;
    std::string text = head;
    // With four names a, b, c and d this gives head + "a, b, c and 1 more (see the history)"; with
    // two it gives head + "a, b".
    for (size_t i = 0; i < list.size() && i < kShown; ++i) text += (i ? ", " : "") + list[i];
    if (list.size() > kShown) text += " and " + std::to_string(list.size() - kShown) + " more (see the history)";
    return text;
}

// "Renumbered, as another computer gave the same numbers: Journal No. 2 is now No. 5, ..." for
// the message line; empty when nothing was renumbered.
std::string renumbered_text(const docsync::ApplyResult& result) {
    return listed_text("Renumbered, as another computer gave the same numbers: ", result.renumbered);
}

// What another computer's version replaced of this copy's changes; empty when nothing.
std::string replaced_text(const docsync::ApplyResult& result) {
    return listed_text("Changed on another computer: ", result.replaced);
}

// Deletes the database with its SQLite side files; errors go into ec and are ignored, so a file
// that is missing is not a failure.
void remove_quietly(const fs::path& file) {
    std::error_code ec;
    for (const char* tail : {"", "-wal", "-shm", "-journal"}) fs::remove(file.string() + tail, ec);
}

// The round's completion on the UI thread. sync_running is cleared first so a later tick can start
// again; the whole result is then dropped if the company was closed or switched while the round
// ran.
void round_done(App& app, const std::shared_ptr<RoundResult>& r, int64_t last_id, const std::string& company,
                int64_t since) {
    app.sync_running = false;
    if (!app.company_open || app.online_company_id != company) return;
    // Sent rows up to last_id leave the outbox only after an upload that succeeded; last_id 0
    // means no batch was taken.
    if (r->uploaded && last_id != 0) {
        docsync::drop_sent(app.books.db, last_id);
        docsync::note_sent(app.books.db, r->sent, r->sent_rev);
    }
    // A list round also refreshes the open company's role and permissions from the office, so a
    // role changed there reaches this copy and its books.
    if (!r->companies.empty()) {
        app.online_companies = r->companies;
        for (const cloud::Company& c : app.online_companies) {
            if (c.id != app.online_company_id) continue;
            app.online_role = c.role;
            app.permissions = c.perms;
            keep_online_role(app.books, c.role, c.perms);
        }
        save_session(app);
    }
    // A refusal is reported even when the download after it failed.
    if (!r->refused.empty()) refused_upload(app, r->sent, r->refused);
    if (!r->error.empty()) {
        app.sync_error = true;
        app.last_sync_error = r->error;
        // A 401 asks the user to sign in again; other errors only show in the sync status.
        if (r->status == 401) {
            app.message("Session expired - please sign in again (Alt+K > Sign out, then sign in)", true);
        }
        app.invalidate();
        return;
    }
    // Refused changes waiting here keep the round's trouble showing.
    if (!app.sync_stopped) {
        app.sync_error = false;
        app.last_sync_error.clear();
    }
    // With nothing left waiting, later batches go up in mode "edit" again.
    if (docsync::outbox_count(app.books.db) == 0) app.upload_mode = "edit";
    // Pulled documents collect across rounds while a form is open. sync_rev is written only once
    // they are applied, so if the app closes first they are downloaded again.
    if (!r->pulled.empty()) {
        for (docsync::Doc& d : r->pulled) app.pulled_docs.push_back(std::move(d));
        app.pulled_waiting = true;
    }
    if (app.pulled_waiting) {
        app.pulled_rev = std::max(app.pulled_rev, r->rev);
        if (!app.any_editing()) apply_pulled(app);
    } else {
        // Nothing waits, so the revision moves on but never back below since: since 40 with rev 45
        // writes 45, and a reported 38 keeps 40.
        app.books.set_meta("sync_rev", std::to_string(std::max(r->rev, since)));
    }
    // Rows still waiting start another round in 200 ms, unless uploads are stopped.
    if (docsync::outbox_count(app.books.db) > 0 && !app.sync_stopped) app.window.set_timer(App::kSyncSoonTimer, 200);
    app.invalidate();
}

}  // namespace

void refused_upload(App& app, const std::vector<docsync::Doc>& batch, const std::string& reason) {
    // The changes stay in the outbox, never thrown away unasked, and are not offered again
    // until the company is opened again; rounds go on downloading what the others send, and
    // a download never overwrites a change that waits here.
    app.sync_stopped = true;
    app.sync_error = true;
    app.last_sync_error = reason;
    std::vector<std::string> names;
    // Each document of the refused batch is named by its record name for the message.
    for (const docsync::Doc& d : batch) names.push_back(docsync::record_name(app.books.db, d.kind, d.uid));
    const int64_t waiting = docsync::outbox_count(app.books.db);
    app.message(listed_text("Not saved online - ", names) + ": " + reason +
                    ". Kept on this PC only; they go up again when the company is opened again.",
                true);
    // No offer to discard while a form is being edited or when nothing waits.
    if (app.any_editing() || waiting == 0) return;
    App* a = &app;
    app.confirm("The office refused " + std::to_string(waiting) + " change(s) made here (" + reason +
                    "). Discard them and take the office's version?",
                [a] { discard_refused(*a); });
}

// Replaces the refused local changes with the office's version. It needs a live session and no
// running round, pulls the whole company from revision 0, and then in one transaction empties the
// outbox, applies the download and deletes what was made here but is absent from the office.
void discard_refused(App& app) {
    if (!session_online(app) || app.sync_running) {
        app.message("Connect to the office first: the office's version is needed to discard the changes", true);
        return;
    }
    std::vector<std::pair<std::string, std::string>> waiting;
    {
        // Deletions are left out: only records that may exist here alone are listed, in the order
        // they were queued.
        Stmt s(app.books.db, "SELECT kind, uid FROM sync_outbox WHERE deleted=0 ORDER BY id");
        while (s.step()) waiting.emplace_back(column_text(s.stmt, 0), column_text(s.stmt, 1));
    }
    // The worker fills docs and rev; the shared pointers keep them alive until the completion
    // runs.
    auto docs = std::make_shared<std::vector<docsync::Doc>>();
    auto rev = std::make_shared<int64_t>(0);
    std::shared_ptr<cloud::Client> client = app.cloud;
    const std::string id = app.online_company_id;
    app.busy(
        "Taking the office's version", [client, id, docs, rev] { *docs = client->pull(id, 0, *rev, {}); },
        [&app, docs, rev, waiting, id] {
            // The company may have been closed or switched while the download ran.
            if (!app.company_open || app.online_company_id != id) return;
            // Records the office holds and has not deleted; apply has just written the office's
            // version of these, so they stay.
            std::set<std::pair<std::string, std::string>> on_office;
            for (const docsync::Doc& d : *docs)
                if (!d.deleted) on_office.emplace(d.kind, d.uid);
            try {
                Tx tx(app.books.db);
                docsync::clear_outbox(app.books.db);
                docsync::ApplyResult result = docsync::apply(app.books.db, std::move(*docs), false);
                // What was made here and never reached the office goes, vouchers before masters.
                docsync::set_applying(app.books.db, true);
                // Going backwards through the queue order removes the newest record first.
                for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
                    if (on_office.count(*it)) continue;
                    // A setting is a meta row under a local key, not a table row with a uid.
                    if (it->first == "setting") {
                        docsync::IdCache cache(app.books.db);
                        Stmt m(app.books.db, "DELETE FROM meta WHERE k=?");
                        m.bind(docsync::local_setting_key(cache, it->second));
                        m.run();
                        continue;
                    }
                    const docsync::DocKind* k = docsync::find_kind(it->first);
                    // A kind that is not known is skipped and its row stays.
                    if (!k) continue;
                    Stmt m(app.books.db, (std::string("DELETE FROM ") + k->table + " WHERE uid=?").c_str());
                    m.bind(it->second);
                    m.run();
                }
                docsync::set_applying(app.books.db, false);
                // The revision stays below any document that failed to apply, so that document
                // comes again.
                app.books.set_meta("sync_rev", std::to_string(docsync::applied_rev(result, *rev)));
                tx.commit();
            } catch (const std::exception& e) {
                // Nothing was committed; details and lists are re-read so the screens match what
                // the database holds.
                app.books.read_details();
                app.books.reload();
                app.message("The changes were not discarded: " + std::string(e.what()), true);
                return;
            }
            app.books.read_details();
            app.books.reload();
            if (app.top()) app.top()->refresh();
            // Uploads resume only after a discard that succeeded.
            app.sync_stopped = false;
            app.sync_error = false;
            app.last_sync_error.clear();
            app.message("Discarded the refused changes: this copy holds the office's version again");
            app.invalidate();
        },
        [&app](const std::string& error) { app.message(error, true); }, {}, "", kWaitNoteOnline);
}

// Copies the client's sign-in fields into the App for the UI. It only tries the lock: while a
// background round holds it, the previous snapshot stays. Signed in means a refresh token and no
// pending second factor.
void snapshot_status(App& app) {
    std::unique_lock<std::mutex> held(app.lock, std::try_to_lock);
    if (!held.owns_lock() || !app.cloud) return;
    const cloud::Client& c = *app.cloud;
    app.session_email = c.email;
    app.session_name = c.full_name;
    app.session_user = c.user_id;
    app.session_refresh = c.refresh_token;
    app.session_server = c.auth_url;
    app.session_admin = c.is_admin;
    app.signed_in = !c.refresh_token.empty() && c.pending_factor.empty();
}

void sync_now(App& app) {
    if (app.sync_running || !app.cloud || !session_online(app)) return;
    // A savepoint held across steps (bulk delete, generated sales, bank entries) may still be
    // rolled back: nothing of it may be uploaded, and no download may be written into it.
    if (app.books.step_write_open || app.books_held()) return;
    {
        // Another step holds the App lock: the round waits for a later tick.
        std::unique_lock<std::mutex> held(app.lock, std::try_to_lock);
        // The lock is only probed here and is released at once.
        if (!held.owns_lock()) return;
    }
    std::vector<docsync::Doc> batch;
    int64_t last_id = 0;
    try {
        // Refused changes wait here: the round only downloads.
        if (!app.sync_stopped) batch = docsync::take_batch(app.books.db, kSyncBatch, last_id);
        docsync::stamp_batch(app.books.db, batch);
    } catch (const std::exception& e) {
        app.last_sync_error = e.what();
        app.sync_error = true;
        return;
    }
    const std::string mode = app.upload_mode;
    const std::string company = app.online_company_id;
    // The download starts after the recorded revision, or after the newest one still waiting to be
    // applied, so documents held in pulled_docs are not fetched twice: sync_rev 40 with pulled_rev
    // 52 asks from 52.
    int64_t since = decimal_rev(app.books.meta("sync_rev", "0"));
    if (app.pulled_waiting) since = std::max(since, app.pulled_rev);
    auto result = std::make_shared<RoundResult>();
    // The completion needs the batch for note_sent and refused_upload; the worker gets its own
    // moved copy.
    result->sent = batch;
    app.sync_running = true;
    app.invalidate();
    // Every tenth tick the round also re-reads the company list.
    const bool list_round = app.ticks() % 10 == 0;
    std::shared_ptr<cloud::Client> client = app.cloud;
    const bool started = app.run_in_background(
        [client, batch = std::move(batch), mode, company, since, result, list_round] {
            try {
                try {
                    // An empty batch makes no call but still counts as uploaded.
                    if (!batch.empty()) result->sent_rev = client->put_docs(company, batch, mode);
                    result->uploaded = true;
                } catch (const cloud::Error& e) {
                    // A change the office refuses stays here; what the others sent still comes.
                    if (std::string_view(e.what()).rfind("No permission", 0) != 0) throw;
                    result->refused = e.what();
                }
                result->pulled = client->pull(company, since, result->rev, {});
                if (list_round) result->companies = client->my_companies();
            } catch (const cloud::Error& e) {
                result->error = e.what();
                result->status = e.status;
            } catch (const std::exception& e) {
                result->error = e.what();
                if (result->error.empty()) result->error = "Sync failed";
            }
        },
        [&app, result, last_id, company, since] { round_done(app, result, last_id, company, since); }, true);
    // No worker started, so the completion never runs; the flag is cleared here instead.
    if (!started) app.sync_running = false;
}

// Runs after each key: it applies waiting downloads once no form is being edited, and asks for a
// round 600 ms later while changes wait and uploads are not stopped.
void after_key(App& app) {
    if (!session_online(app) || app.books.step_write_open) return;
    if (app.pulled_waiting && !app.any_editing()) apply_pulled(app);
    if (!app.sync_running && !app.sync_stopped && docsync::outbox_count(app.books.db) > 0)
        app.window.set_timer(App::kSyncSoonTimer, 600);
}

void apply_pulled(App& app) {
    if (!app.pulled_waiting || !app.company_open) return;
    // Writing into a savepoint that may still be rolled back would lose the documents.
    if (app.books.step_write_open || app.books_held()) return;
    // Cleared before applying: if the apply throws, the documents are dropped, and since sync_rev
    // has not moved past them, a later round downloads them again.
    app.pulled_waiting = false;
    std::vector<docsync::Doc> docs = std::move(app.pulled_docs);
    app.pulled_docs.clear();
    try {
        docsync::ApplyResult result;
        const int64_t rev = apply_documents(app.books.db, std::move(docs), app.pulled_rev, result);
        // sync_rev only moves forward.
        if (rev > decimal_rev(app.books.meta("sync_rev", "0"))) app.books.set_meta("sync_rev", std::to_string(rev));
        // Screens are reloaded only when a document was written or deleted.
        if (result.applied > 0 || result.deleted > 0) {
            // Another copy's company details too: a form opened next starts from them.
            app.books.read_details();
            app.books.reload();
            if (app.top()) app.top()->refresh();
        }
        if (!result.errors.empty()) {
            app.last_sync_error = result.errors.front();
            app.sync_error = true;
        }
        const std::string replaced = replaced_text(result), renumbered = renumbered_text(result);
        // A change of the user's that was replaced matters more than a new number.
        if (!replaced.empty()) app.message(replaced, true);
        else if (!renumbered.empty()) app.message(renumbered);
        // The new numbers go up at once, so the other computers take them soon.
        if (!renumbered.empty()) app.window.set_timer(App::kSyncSoonTimer, 200);
    } catch (const std::exception& e) {
        app.last_sync_error = e.what();
        app.sync_error = true;
    }
    app.invalidate();
}

// Writes the session file from the client's current state. With no session path it does nothing
// and reports success; with nobody signed in it removes the file instead. It returns false only
// when writing the file failed.
bool save_session(App& app) {
    if (app.session_path.empty()) return true;
    snapshot_status(app);
    const fs::path path(app.session_path);
    std::error_code ec;
    if (!app.signed_in) {
        fs::remove(path, ec);
        return true;
    }
    using cloud::text_json;
    Json root;
    root.set("email", text_json(app.session_email));
    root.set("refresh", text_json(app.session_refresh));
    root.set("user", text_json(app.session_user));
    root.set("name", text_json(app.session_name));
    Json admin;
    admin.kind = Json::Boolean;
    admin.flag = app.session_admin;
    root.set("admin", admin);
    root.set("server", text_json(app.session_server));
    Json companies;
    companies.kind = Json::Array;
    for (const cloud::Company& c : app.online_companies) {
        Json item;
        item.set("id", text_json(c.id));
        item.set("number", cloud::number_json(c.number));
        item.set("name", text_json(c.name));
        item.set("role", text_json(c.role));
        Json perms;
        perms.kind = Json::Array;
        for (const std::string& p : c.perms) perms.items.push_back(text_json(p));
        item.set("perms", perms);
        companies.items.push_back(item);
    }
    root.set("companies", companies);
    std::string data;
    Json::dump(data, root);
    // Any error creating the folder is ignored; the save below reports the failure.
    fs::create_directories(path.parent_path(), ec);
    if (!save_session_file(path, data)) {
        app.message("Could not save the sign-in on this PC - you will have to sign in again next time", true);
        return false;
    }
    return true;
}

// Restores the client's sign-in and the company list from the session file. A file for another
// server, a server that is not a string, or a parse failure leaves the file unused. Returns
// whether the restored state counts as signed in.
bool load_session(App& app) {
    if (app.session_path.empty() || !app.cloud) return false;
    std::string data;
    if (!load_session_file(fs::path(app.session_path), data)) return false;
    try {
        const Json root = Json::parse(data);
        cloud::Client& c = *app.cloud;
        if (cloud::member_text(root, "server") != c.auth_url || root.get("server").kind != Json::String) return false;
        c.email = cloud::member_text(root, "email");
        c.refresh_token = cloud::member_text(root, "refresh");
        c.user_id = cloud::member_text(root, "user");
        c.full_name = cloud::member_text(root, "name");
        c.is_admin = cloud::member_truth(root, "admin");
        app.online_companies.clear();
        for (const Json& item : root.get("companies").items) app.online_companies.push_back(cloud::company_from(item));
    } catch (const std::exception&) {
        return false;
    }
    snapshot_status(app);
    return !app.cloud->refresh_token.empty() && app.cloud->pending_factor.empty();
}

// Closes the company, logs out under the lock, then saves the signed-out state, which removes the
// session file, and shows the company list.
void sign_out(App& app) {
    if (app.company_open) app.shut_company();
    if (app.cloud) {
        // The one place the UI thread waits for the lock: a running round finishes first.
        std::lock_guard<std::mutex> held(app.lock);
        app.cloud->logout();
    }
    snapshot_status(app);
    app.online_companies.clear();
    save_session(app);
    app.retire_all();
    if (app.hooks.company_list) app.push(app.hooks.company_list(app));
    app.invalidate();
}

// Opens an online company from its numbered data folder. When no database is there, it creates an
// empty linked copy and fills it with the office's full download.
void open_online(App& app, const cloud::Company& company) {
    const OnlineLink link{company.id, company.role, company.perms};
    int32_t folder = 0;
    try {
        folder = cloud::company_folder(company);
    } catch (const std::exception& e) {
        app.message(e.what(), true);
        return;
    }
    const fs::path file = fs::path(app.data_path) / std::to_string(folder) / "books.db";
    std::error_code ec;
    // symlink_status makes a dangling link count as present, so it is never written over.
    if (fs::exists(fs::symlink_status(file, ec))) {
        CompanyInfo found;
        try {
            found = read_listed_company(file.string());
        } catch (const std::exception&) {
            // Not a company's database: it holds no link either.
        }
        // A database that cannot be read gives an empty sync_company and is refused like another
        // company's.
        if (found.sync_company != company.id) {
            app.message("Data folder " + std::to_string(folder) +
                            " holds a different company. Move it away and try again.",
                        true);
            return;
        }
        App* a = &app;
        const std::string path = file.string();
        app.prepare_company(path, [a, path, link] {
            a->open_company(path, link);
            if (a->company_open && a->online_company_id == link.id)
                keep_online_role(a->books, link.role, link.permissions);
        });
        return;
    }
    if (!app.signed_in || app.offline) {
        app.message("Connect to the internet once to download this company", true);
        return;
    }
    {
        CompanyInfo info;
        info.name = company.name;
        // The new copy is linked, starts at revision 0 and has an empty outbox, so nothing of it
        // is uploaded before the download fills it.
        const std::string made = Books::create_company(app.data_path, info, folder);
        Books copy;
        copy.open(made);
        copy.set_meta("sync_company", company.id);
        copy.set_meta("sync_rev", "0");
        docsync::clear_outbox(copy.db);
        copy.close();
    }
    auto docs = std::make_shared<std::vector<docsync::Doc>>();
    auto rev = std::make_shared<int64_t>(0);
    std::shared_ptr<cloud::Client> client = app.cloud;
    const std::string id = company.id;
    app.busy(
        "Downloading " + company.name, [client, id, docs, rev] { *docs = client->pull(id, 0, *rev, {}); },
        [&app, docs, rev, file, link] {
            // What the download ran into is told after the company opens, not hidden by it.
            std::string notice;
            bool trouble = false;
            {
                Books copy;
                copy.open(file.string());
                docsync::ApplyResult result;
                const int64_t applied = apply_documents(copy.db, std::move(*docs), *rev, result);
                // A negative revision from applied_rev is stored as 0, so a later round downloads
                // from the start.
                copy.set_meta("sync_rev", std::to_string(std::max<int64_t>(applied, 0)));
                trouble = !result.errors.empty();
                notice = trouble ? "Downloaded with " + std::to_string(result.errors.size()) +
                                       " problem(s): " + result.errors.front()
                                 : renumbered_text(result);
                copy.close();
            }
            app.open_company(file.string(), link);
            if (!app.company_open) return;
            if (app.online_company_id == link.id) keep_online_role(app.books, link.role, link.permissions);
            app.message(notice.empty() ? "Company ready: " + app.books.info.name : notice, trouble);
        },
        [&app, file](const std::string& error) {
            // A failed download removes the new database and its side files, so the next attempt
            // creates a fresh copy.
            remove_quietly(file);
            app.message(error, true);
        },
        {}, "", kWaitNoteOnline);
}

bool online_ready(App& app) { return app.cloud && app.signed_in && !app.offline; }

// Opens a restored copy and moves it online with upload_mode "restore", which each batch is sent
// with until the outbox empties.
void upload_restored(App& app, const std::string& books_path) {
    app.upload_mode = "restore";
    app.open_company(books_path);
    if (!app.company_open) return;
    if (app.hooks.upload_company) {
        app.hooks.upload_company(app);
    } else {
        app.message("Not available yet");
    }
}

// Forgets downloads waiting to apply and lifts the upload stop when the company's documents are
// cleared.
void documents_cleared(App& app) {
    app.pulled_docs.clear();
    app.pulled_waiting = false;
    app.pulled_rev = 0;
    app.sync_stopped = false;
}

// Builds the client with the office URLs and keys, an HTTP transport and a clock in seconds, then
// registers the sync hooks. The App starts offline.
void install_online(App& app) {
    auto client = std::make_shared<cloud::Client>();
    client->auth_url = app.office_auth_url;
    client->api_key = app.office_api_key;
    client->rpc_url = app.office_rpc_url;
    client->rpc_key = app.office_rpc_key;
    client->transport = [](const std::string& method, const std::string& url, const HttpHeaders& headers,
                           const std::string& body) { return http_request(method, url, headers, body, 120000); };
    client->clock = [] { return static_cast<int64_t>(std::time(nullptr)); };
    app.cloud = client;
    app.offline = true;
    app.hooks.sync_now = sync_now;
    app.hooks.after_key = after_key;
    app.hooks.snapshot_status = snapshot_status;
    app.hooks.online_ready = online_ready;
    app.hooks.upload_restored = upload_restored;
    app.hooks.documents_cleared = documents_cleared;
}
