#pragma once
// Importing from a running Tally: the form asking for Tally's address and the last voucher
// date, the list of companies open in Tally, and the job that fetches the masters, then the
// Day Book one calendar month per request, and imports each answer on the window's thread.
// The whole job is one transaction: a job the user stops leaves the books as they were.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/db.h"
#include "interchange/import_mode_guard.h"
#include "interchange/tally_reader.h"

class App;
class FormEditor;

struct LiveJob {
    LiveJob(App& app) : app(app) {}
    App& app;
    std::string address;  // normalised: always with a scheme
    std::string company;  // as Tally listed it
    int32_t starting_from = 0;
    int32_t books_from = 0;
    int32_t end_date = 0;  // 0: masters only
    int32_t next_date = 0;
    TallyImportResult result;
    bool new_company = false;      // the company was created for this job: it takes Tally's dates
    std::atomic<bool> stop{false}; // the user gave up waiting; read by the exchange's thread
    bool finished = false;
    // Declared in this order so the transaction ends before import mode does.
    std::unique_ptr<ImportModeGuard> mode;
    std::unique_ptr<Tx> tx;
};

// The form; the caller pushes it.
std::unique_ptr<FormEditor> make_tally_live(App& app, bool new_company);
// The address as sent: trimmed, "http://" put in front when it does not start with "http".
std::string tally_live_address(const std::string& typed);
// Starts the masters step; throws the refusal when the role may not import data.
void live_start(const std::shared_ptr<LiveJob>& job);
// The next month's voucher step, or the end.
void live_step(const std::shared_ptr<LiveJob>& job);
// Ends the job: keeps what it imported (or, when stopped, nothing), puts the permission hook
// back, leaves import mode and shows the totals. Runs once per job.
void live_finish(const std::shared_ptr<LiveJob>& job, bool stopped = false);
// The entry of the menus: pushes the form.
void open_tally_live(App& app, bool new_company);
