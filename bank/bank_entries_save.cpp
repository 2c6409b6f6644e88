#include "bank/bank_entries_save.h"

#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/table_preview.h"
#include "bank/bank_posting.h"
#include "bank/bank_preview.h"
#include "core/number_text.h"
#include "core/report_records.h"
#include "reports/report_screen.h"

std::vector<PlannedSale> plan_bank_entries(Books& books, const BankBatch& batch) {
    std::vector<Voucher> vouchers = post_statement(books, batch);
    if (vouchers.empty()) throw std::runtime_error("No row is to be entered");
    std::vector<PlannedSale> planned;
    planned.reserve(vouchers.size());
    for (Voucher& v : vouchers) {
        PlannedSale p;
        const int64_t first = v.entries.empty() ? 0 : v.entries.front().amount;
        p.total = first < 0 ? (first == INT64_MIN ? INT64_MAX : -first) : first;
        p.voucher = std::move(v);
        planned.push_back(std::move(p));
    }
    return planned;
}

void save_bank_entries(App& app, const std::shared_ptr<Job>& job, TablePreview* preview) {
    app.require("enter_vouchers");
    Books& books = app.books;
    // Another run's savepoint is still open (it would be released with ours, or ours with it).
    if (books.step_write_open) throw std::runtime_error("Other entries are still being saved - wait for them to end");
    // The key that saves read the books and worked the rows' types out again: the user has not
    // seen them yet.
    if (preview && preview->masters_read_by_key && !job->retyped.empty())
        throw std::runtime_error(retyped_refusal(job->retyped));
    auto planned = std::make_shared<std::vector<PlannedSale>>(plan_bank_entries(books, job->batch));
    // From here until the last step or a stop the savepoint stays open; the saver marks the
    // books as written in steps, which keeps sync rounds and other writers away.
    auto saver = std::make_shared<SalesSaver>(books, planned.get());
    saver->name = "Bank Statement " + job->file;
    App* a = &app;
    // Under the write lock, before the first entry: what another window committed since the
    // key is read, and the rows are saved only as they were shown.
    saver->still_shown = [a, job, preview] {
        Books& b = a->books;
        b.follow_file();
        if (preview && preview->masters_seen != b.masters_reads) {
            preview->masters_seen = b.masters_reads;
            follow_rows(*a, *preview, *job);
            if (!job->retyped.empty()) throw std::runtime_error(retyped_refusal(job->retyped));
        }
        // Refuses, by name, a ledger deleted meanwhile.
        post_statement(b, job->batch);
    };
    auto step = [saver, planned](App::StepState& state) {
        const bool more = saver->step(kBankEntriesPerStep);
        state.done = static_cast<int32_t>(saver->next);
        state.total = static_cast<int32_t>(planned->size());
        state.note = "All are saved together: stopping saves none";
        return more;
    };
    auto finish = [a, saver, job, preview] {
        try {
            save_bank_rules(a->books, job->batch);
        } catch (const std::exception&) {
            // The entries are saved; the remembered choices only help the next import.
        }
        if (a->retire(preview) && a->top()) a->top()->refresh();
        a->message(int_text(static_cast<int64_t>(saver->next)) + " bank entries saved");
        RQuery q;
        q.key = "daybook";
        q.from = job->batch.from;
        q.to = job->batch.to;
        a->push(make_report_screen(*a, q));
    };
    auto stop = [a, saver] {
        saver->stop();
        a->message("Stopped - no entry was saved", true);
    };
    app.progress("Saving the bank entries", step, finish, stop, "Stop saving? None of the entries will be saved");
}
