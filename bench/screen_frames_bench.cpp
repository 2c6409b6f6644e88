// The screens a user waits on, played as the user plays them: a key handed to the App and the
// frame it leads to drawn, on the wall clock, in the 100,000-voucher books (and the 1,000,000
// with BEXLA_BENCH_MILLION=1). The frame is drawn on a recording canvas, so what is measured is
// the program's own work for the frame, not the display's. Goals at 1,000,000 vouchers: a key
// in the voucher screen under 16 ms, opening Voucher Creation and Enter into its party field
// under 50 ms, opening the year's Day Book or a ledger account under 100 ms, Down in the Day
// Book under 5 ms, PgDn to the next year of a ledger account and an account with nothing but
// its opening balance under 20 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/app_screens.h"
#include "app/keys.h"
#include "app/theme.h"
#include "bench/book_generator.h"
#include "company/company_screens.h"
#include "company/navigation.h"
#include "core/books.h"
#include "core/utf16.h"
#include "masters/master_screens.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "reports/report_screen.h"
#include "tests/support/temp_folder.h"
#include "vouchers/voucher_screen.h"

namespace {

constexpr int32_t kYearFrom = 20260401, kYearTo = 20270331;

// The program's App over a window of its own, with every screen the benches reach installed
// and a copy of the generated books open.
struct Played {
    TempFolder folder;
    ManualWindow window;
    App app{window};
    BookMasters m;

    explicit Played(int64_t vouchers) {
        set_sound_output([](int, const std::string&) {});
        app.sounds = false;
        window.set_handler(&app);
        app.set_folders(folder.path().string());
        set_theme("Bexla", false);
        install_app_screens(app);
        install_navigation(app);
        install_company_screens(app);
        install_master_screens(app);
        install_voucher_screens(app);
        install_report_screens(app);
        app.open_company(copy_of_books(vouchers >= 1000000 ? million_spec() : year_spec(), folder.path().string()));
        app.period_from = kYearFrom;
        app.period_to = kYearTo;
        m = find_masters(app.books);
    }
    void frame() {
        RecordingCanvas canvas(1280, 800);
        app.paint(canvas);
        benchmark::DoNotOptimize(canvas.texts().size());
    }
    void key(int vk_code) {
        app.key(Key{vk_code, 0, false, false, false});
        frame();
    }
    void typed(char16_t c) {
        app.key(Key{0, c, false, false, false});
        frame();
    }
    // A Sales invoice being typed: its party, sales ledger and five item lines, drawn once.
    VoucherScreen* invoice() {
        app.push(app.hooks.voucher_screen(app, "Sales", 0));
        auto* v = dynamic_cast<VoucherScreen*>(app.top());
        Books& b = app.books;
        v->party = b.ledger_name(m.debtors.front());
        v->inv_ledger = b.ledger_name(m.sales);
        for (int i = 0; i < 5; ++i) {
            VoucherScreen::InvLine l;
            l.item = b.item_by_id(m.items[static_cast<size_t>(i) % m.items.size()])->name;
            l.qty = "2";
            l.rate = "150.25";
            v->items.push_back(l);
        }
        v->recalc();
        v->relayout();
        frame();
        return v;
    }
    void open_report(const std::string& key, int64_t id, int32_t from, int32_t to) {
        RQuery q;
        q.key = key;
        q.id = id;
        q.from = from;
        q.to = to;
        app.push(make_report_screen(app, q));
        frame();
    }
};

// Each run opens a screen with its first frame, timed, and closes it again, not timed.
template <class Open>
void open_each_run(benchmark::State& state, Played& s, Open open) {
    for (auto _ : state) {
        open();
        state.PauseTiming();
        s.app.pop();
        state.ResumeTiming();
    }
}

void year_sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100000);
    if (million_wanted()) b->Arg(1000000);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A character typed into the narration, then taken back, each with its frame.
void BM_voucher_key_to_frame(benchmark::State& state) {
    Played s(state.range(0));
    VoucherScreen* v = s.invoice();
    v->focus("narr");
    bool typing = true;
    for (auto _ : state) {
        if (typing)
            s.typed(u'a');
        else
            s.key(vk::Back);
        typing = !typing;
    }
}
BENCHMARK(BM_voucher_key_to_frame)->Apply(year_sizes);

void BM_open_voucher_creation(benchmark::State& state) {
    Played s(state.range(0));
    open_each_run(state, s, [&] {
        s.app.push(s.app.hooks.voucher_screen(s.app, "Sales", 0));
        s.frame();
    });
}
BENCHMARK(BM_open_voucher_creation)->Apply(year_sizes);

// Enter from the field before it into the party field, whose list shows each ledger's
// balance and each item's stock; an invoice saved before each press, as between two
// invoices, so the balances and stock of its party, ledgers and items have moved.
void BM_party_field_enter(benchmark::State& state) {
    Played s(state.range(0));
    VoucherScreen* v = s.invoice();
    Voucher sale;
    {
        Stmt q(s.app.books.db,
               "SELECT v.id FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.base='Sales' AND v.cancelled=0 "
               "ORDER BY v.id DESC LIMIT 1");
        if (q.step()) sale = s.app.books.load_voucher(sqlite3_column_int64(q.stmt, 0));
    }
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        v->focus("party");
        v->move_focus(-1);
        Voucher again = sale;
        again.id = 0;
        again.number = "BENCH-" + std::to_string(++n);
        s.app.books.save_voucher(again);
        state.ResumeTiming();
        s.key(vk::Enter);
    }
    if (s.app.top() != v || v->focus_key != "party") state.SkipWithError("Enter did not reach the party field");
}
BENCHMARK(BM_party_field_enter)->Apply(year_sizes);

// Resident memory of the process in MB.
double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Also how much resident memory the open Day Book holds: a window of rows, whatever the period.
void BM_open_day_book_of_the_year(benchmark::State& state) {
    Played s(state.range(0));
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = resident_mb();
        state.ResumeTiming();
        s.open_report("daybook", 0, kYearFrom, kYearTo);
        state.PauseTiming();
        growth = std::max(growth, resident_mb() - before);
        s.app.pop();
        state.ResumeTiming();
    }
    state.counters["resident_growth_MB"] = growth;
}
BENCHMARK(BM_open_day_book_of_the_year)->Apply(year_sizes);

void BM_day_book_down(benchmark::State& state) {
    Played s(state.range(0));
    s.open_report("daybook", 0, kYearFrom, kYearTo);
    for (auto _ : state) s.key(vk::Down);
}
BENCHMARK(BM_day_book_down)->Apply(year_sizes);

void BM_open_sales_account_of_the_year(benchmark::State& state) {
    Played s(state.range(0));
    open_each_run(state, s, [&] { s.open_report("ledger", s.m.sales, kYearFrom, kYearTo); });
}
BENCHMARK(BM_open_sales_account_of_the_year)->Apply(year_sizes);

// The Sales account of the year with its running balance shown, and End to its last line (the
// balance there worked out from the kept totals, not from every line before it).
void BM_sales_account_with_balance_end(benchmark::State& state) {
    Played s(state.range(0));
    s.app.books.set_meta("cfg.report.ledger.running", "Yes");
    for (auto _ : state) {
        s.open_report("ledger", s.m.sales, kYearFrom, kYearTo);
        s.key(vk::End);
        state.PauseTiming();
        s.app.pop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_sales_account_with_balance_end)->Apply(year_sizes);

// PgDn to the next year of the Sales account (nothing in it but the opening), timed; PgUp
// back to the full year, not timed.
void BM_sales_account_next_year(benchmark::State& state) {
    Played s(state.range(0));
    s.open_report("ledger", s.m.sales, kYearFrom, kYearTo);
    for (auto _ : state) {
        s.key(vk::PageDown);
        state.PauseTiming();
        s.key(vk::PageUp);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_sales_account_next_year)->Apply(year_sizes);

// The Sales account of the next year, which has no entries: its opening balance only.
void BM_open_account_of_an_empty_year(benchmark::State& state) {
    Played s(state.range(0));
    open_each_run(state, s, [&] { s.open_report("ledger", s.m.sales, 20270401, 20280331); });
}
BENCHMARK(BM_open_account_of_an_empty_year)->Apply(year_sizes);

}  // namespace
