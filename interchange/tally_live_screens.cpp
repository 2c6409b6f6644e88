/*
 * Drives a live Tally import from the address form through to the final message. Accepting the
 * form asks Tally for its open companies in a busy worker. Choosing a company opens or creates the
 * target books and starts a LiveJob, which every callback shares and which holds the transaction
 * and import mode. live_start requests the masters, and each imported answer calls live_step,
 * which requests the next month of vouchers until end_date. A stop, a failure or the last month
 * all end in live_finish, which commits or rolls back and reports.
 */
#include "interchange/tally_live_screens.h"

#include <unistd.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/menu_screen.h"
#include "company/online_state.h"
#include "core/date_parse.h"
#include "core/dates.h"
#include "core/text_fold.h"
#include "interchange/tally_import.h"
#include "interchange/tally_import_screens.h"
#include "interchange/tally_live.h"
#include "platform/http_transport.h"

namespace {

const char* const kStopQuestion = "Stop the import? Nothing will be imported";
const char* const kStopped = "Stopped - nothing was imported from Tally";
const char* const kWaitNoteTally = "Waiting for Tally - this can take a moment";

// The buffer is zero-filled and gethostname gets one byte less than its size, so the string is
// always terminated. A failure or an empty name falls back to localhost, and port 9000 is the port
// the form's notes ask the user to set.
std::string default_address() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "http://localhost:9000";
    return std::string("http://") + host + ":9000";
}

// The first day of the month after the date's month.
int32_t next_month(int32_t date) {
    // For example, 20240315 gives year 2024 and month 3, so 20240401; 20241231 gives 20250101. The
    // day is ignored.
    const int32_t year = date / 10000, month = date / 100 % 100;
    return month == 12 ? (year + 1) * 10000 + 101 : year * 10000 + (month + 1) * 100 + 1;
}

// One exchange with Tally under the wait box, its answer imported on this thread. A stop, a
// failed exchange or an exception while importing all end the job through live_finish.
void request_step(const std::shared_ptr<LiveJob>& job, const std::string& title, std::u16string request,
                  std::function<void(const std::string&)> import_answer) {
    // The answer is shared so that the worker that fills it and the callback that imports it see
    // the same string.
    auto answer = std::make_shared<std::string>();
    // When the user asked to stop, the error is dropped and the job ends as stopped. Otherwise the
    // text goes to the front because the final message shows only the first issue.
    auto end_with_issue = [job](const std::string& text) {
        if (job->stop) {
            live_finish(job, true);
            return;
        }
        job->result.issues.insert(job->result.issues.begin(), text);
        live_finish(job, false);
    };
    job->app.busy(
        title,
        [job, answer, request = std::move(request)] {
            std::string bytes = tally_post(job->address, request, &job->stop);
            // A stop during the exchange becomes an error so that busy takes its failure path,
            // where end_with_issue sees the flag and finishes the job as stopped.
            if (job->stop) throw std::runtime_error(kStopped);
            *answer = std::move(bytes);
        },
        [job, answer, end_with_issue, import_answer = std::move(import_answer)] {
            // The exchange may have ended just as the user stopped; in that case the answer is not
            // imported.
            if (job->stop) {
                live_finish(job, true);
                return;
            }
            std::string text = tally_text_decode(*answer);
            // Swapping with an empty string frees the raw buffer, so the raw bytes and the decoded
            // text are not both held during a long import.
            std::string().swap(*answer);  // the raw answer goes before the import runs
            try {
                // import_answer starts the next step itself, so the months run as a chain, each
                // answer triggering the next request.
                import_answer(text);
            } catch (const std::exception& e) {
                end_with_issue(e.what());
            }
        },
        end_with_issue, [job] { job->stop = true; }, kStopQuestion, kWaitNoteTally);
}

void start_job(App& app, const tally_live::Company& company, const std::string& address, int32_t end_date,
               bool new_company) {
    // Both screens are removed before the confirmation, the online creation or the new books take
    // over.
    app.pop();  // the list
    app.pop();  // the form
    auto job = std::make_shared<LiveJob>(app);
    job->address = address;
    job->company = company.name;
    job->starting_from = company.starting_from;
    job->books_from = company.books_from;
    job->end_date = end_date;
    // Importing into the open books asks the user first, and the job starts only if the user
    // confirms.
    if (!new_company) {
        app.confirm("Import " + company.name + " into " + app.books.info.name + "?", [job] {
            job->new_company = false;
            live_start(job);
        });
        return;
    }
    CompanyInfo details;
    details.name = company.name;
    details.mailing = company.name;
    // Tally's dates are copied only when Tally gave a books-from date; otherwise the new company
    // keeps create_company's defaults.
    if (company.books_from != 0) {
        details.books_from = company.books_from;
        details.fy_from = tally_year_start(company.starting_from, company.books_from);
    }
    // Signed in to the office, the company is made online as Create Company makes it; the job
    // starts once it is made and opened.
    if (working_online(app) && app.hooks.create_online_company) {
        app.hooks.create_online_company(app, details, [job] {
            job->new_company = true;
            live_start(job);
        });
        return;
    }
    // If the created company fails to open, no job starts and the job is released with this scope.
    const std::string path = Books::create_company(app.data_path, details, 0);
    app.open_company(path);
    if (!app.company_open) return;
    job->new_company = true;
    live_start(job);
}

void show_companies(App& app, const std::vector<tally_live::Company>& companies, const std::string& address,
                    int32_t end_date, bool new_company) {
    if (companies.empty()) {
        app.message("Tally has no company open. Load the company in Tally and try again.", true);
        return;
    }
    App* a = &app;
    MenuPairs rows;
    for (const tally_live::Company& c : companies) {
        std::string caption = c.name;
        // The caption shows the books-from date only when Tally gave one.
        if (c.books_from != 0) caption += "   (books from " + date_text(c.books_from) + ")";
        rows.emplace_back(caption, [a, c, address, end_date, new_company] {
            start_job(*a, c, address, end_date, new_company);
        });
    }
    app.push(std::make_unique<MenuScreen>(app, "Companies open in Tally", rows, 1));
}

void live_accept(App& app, FormEditor& form, bool new_company) {
    // Checked before Tally is asked, so a role without the right learns it at once.
    if (!new_company) app.require("import_data");
    const std::string address = tally_live_address(form.values["url"]);
    const std::string to = trim(form.values["to"]);
    // An empty "to" field leaves end_date at 0, so live_step ends the job right after the masters.
    const int32_t end_date = to.empty() ? 0 : parse_date_text(to.data(), to.size(), local_today());
    auto companies = std::make_shared<std::vector<tally_live::Company>>();
    // A separate stop flag is needed because no LiveJob exists yet at this stage.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    App* a = &app;
    FormEditor* f = &form;
    app.busy(
        "Asking Tally for its companies",
        [address, companies, stop] {
            try {
                *companies = tally_live::post(
                    [&](const std::u16string& request) { return tally_post(address, request, stop.get()); });
            } catch (...) {
                // After a stop, whatever error the cut-off exchange raised is replaced with the
                // stop text, which the error callback then shows on the form.
                if (*stop) throw std::runtime_error("Stopped - Tally was not asked further");
                throw;
            }
        },
        [a, companies, address, end_date, new_company] {
            show_companies(*a, *companies, address, end_date, new_company);
        },
        [a, f](const std::string& error) {
            // The error is shown on the form, which is still open, so the user can correct the
            // address and accept again.
            f->error = error;
            a->invalidate();
        },
        [stop] { *stop = true; }, "Stop asking Tally?", kWaitNoteTally);
}

}  // namespace

std::string tally_live_address(const std::string& typed) {
    std::string address = trim(typed);
    if (address.compare(0, 4, "http") != 0) address = "http://" + address;
    return address;
}

std::unique_ptr<FormEditor> make_tally_live(App& app, bool new_company) {
    auto form = std::make_unique<FormEditor>();
    form->title = new_company ? "New company from running Tally" : "Import from running Tally into " + app.books.info.name;
    form->popup = true;
    form->box_width = 760;
    form->confirm = "";
    form->values["url"] = default_address();
    form->values["to"] = date_text(local_today());
    form->fields.push_back(form_field("url", "Tally address", CellKind::text, 300));
    form->fields.push_back(form_field("to", "Vouchers up to", CellKind::date, 260));
    form->notes = {"1. Open TallyPrime and load the company.  2. In Tally: F1 (Help) > Settings > Connectivity >",
                   "   Client/Server configuration: 'TallyPrime acts as' Both or Server, Port 9000.  3. Accept here "
                   "and pick the company.",
                   "Tally's data is only read. Masters come first, then vouchers month by month."};
    form->show_notes = true;
    App* a = &app;
    // The form stays open until a company is picked; start_job then pops it along with the list.
    form->on_accept = [a, new_company](FormEditor& f) { live_accept(*a, f, new_company); };
    return form;
}

void live_start(const std::shared_ptr<LiveJob>& job) {
    App& app = job->app;
    Books& books = app.books;
    // The live road checks the right like every other import, before the hook comes off.
    app.require("import_data");
    job->mode = std::make_unique<ImportModeGuard>(books);
    job->tx = std::make_unique<Tx>(books.db);
    // Only a company created for this job takes Tally's financial-year start and books-from date;
    // existing books keep their own dates.
    if (job->books_from != 0 && job->new_company) {
        CompanyInfo info = books.info;
        info.fy_from = tally_year_start(job->starting_from, job->books_from);
        info.books_from = job->books_from;
        books.alter_company(info);
    }
    request_step(job, "Tally: reading masters of " + job->company, tally_live::masters_request(job->company),
                 [job](const std::string& text) {
                     // The books are reloaded after the masters so that the voucher imports can
                     // find them. The months start at Tally's books-from date, or at the books'
                     // own date when Tally gave none.
                     job->result.add(import_tally_text(job->app.books, text, nullptr, job->new_company));
                     job->app.books.reload();
                     job->next_date = job->books_from != 0 ? job->books_from : job->app.books.info.books_from;
                     live_step(job);
                 });
}

void live_step(const std::shared_ptr<LiveJob>& job) {
    // The job ends when the next month starts after end_date or when there is no start date. For
    // example, with end_date 20240415 and next_date 20240401, one request covers 20240401 to
    // 20240415; 20240501 then lies past the end, so the job finishes.
    if (job->end_date < job->next_date || job->next_date == 0) {
        live_finish(job);
        return;
    }
    const int32_t from = job->next_date;
    const int32_t to = std::min(job->end_date, month_end(from));
    request_step(job,
                 "Tally: vouchers " + date_text(from) + " to " + date_text(to) + "  (" +
                     std::to_string(job->result.vouchers) + " so far)",
                 tally_live::vouchers_request(job->company, from, to), [job, from](const std::string& text) {
                     // A month with no vouchers is not imported, but the chain still moves on to
                     // the next month.
                     if (text.find("<VOUCHER") != std::string::npos)
                         job->result.add(import_tally_text(job->app.books, text, nullptr));
                     job->next_date = next_month(from);
                     live_step(job);
                 });
}

void live_finish(const std::shared_ptr<LiveJob>& job, bool stopped) {
    // Several paths lead here, including a stop, a failed exchange and the last month, so a second
    // call returns at once.
    if (job->finished) return;
    job->finished = true;
    App& app = job->app;
    std::string lost;  // why a finished job could not be kept
    if (job->tx) {
        // A stopped job never commits. A commit that throws keeps its message in lost, and the
        // reset below then rolls back.
        if (!stopped) {
            try {
                job->tx->commit();
            } catch (const std::exception& e) {
                lost = e.what();
            }
        }
        job->tx.reset();  // rolls back unless committed
    }
    job->mode.reset();
    app.books.reload();
    // The working period is recomputed from the reloaded books because a new company may have
    // taken Tally's dates.
    const auto [from, to] = period_for(app.books.info.fy_from, app.books.info.books_from, app.books.today);
    app.period_from = from;
    app.period_to = to;
    // Every screen is removed so that the message appears over the base screen.
    app.pop_to_bottom();
    if (stopped) {
        app.message(kStopped, true);
        return;
    }
    if (!lost.empty()) {
        app.message("Nothing was imported from Tally: " + lost, true);
        return;
    }
    // Syncing happens only after the import was kept.
    sync_after_import(app);
    std::string text = "Imported from Tally: " + tally_import_summary(job->result);
    if (!job->result.issues.empty()) text += "  - first issue: " + job->result.issues.front();
    // The message is flagged whenever any issue was recorded, even though the import was kept.
    app.message(text, !job->result.issues.empty());
}

void open_tally_live(App& app, bool new_company) {
    // An import into existing books needs an open company, and a new company needs the right to
    // create companies.
    if (!new_company && !app.company_open) return;
    if (new_company && !may_create_company(app)) {
        app.message(kAdministratorsCreate, true);
        return;
    }
    app.push(make_tally_live(app, new_company));
}
