// The screens a user waits on, played as the user plays them: a key handed to the App and the
// frame it leads to drawn, on the wall clock, in the 100,000-voucher books (and the 1,000,000
// with BEXLA_BENCH_MILLION=1). Each frame is painted as the program's window paints it, on its
// canvas drawing into memory (MemoryScreen): the fonts a screen opens and the texts it shapes
// and renders the first time are paid where the user pays them. Goals at 1,000,000 vouchers: a
// key in the voucher screen under 16 ms, opening Voucher Creation and Enter into its party field
// under 50 ms (the first of a session too) and under 16 ms on the next invoices, opening the
// year's Day Book or a ledger account under 100 ms, Down in the Day Book under 5 ms, End and a
// page onto the last in the year's Day Book and Sales Register under 16 ms, PgDn to the next
// year of a ledger account and an account with nothing but its opening balance under 20 ms; the
// detailed Day Book of the year and a register widened to the year under 100 ms with their
// memory flat; the year's Day Book exported in time linear in its rows with its memory bounded
// and given back; Bills Receivable of every party under 200 ms; the company opened to its Home
// frame under 50 ms, and the first Voucher Creation, Day Book and party list after it as cheap
// as later ones (50 / 100 / 50 ms).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "app/app_screens.h"
#include "app/form_editor.h"
#include "app/keys.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "bench/book_generator.h"
#include "company/company_screens.h"
#include "company/navigation.h"
#include "core/books.h"
#include "core/utf16.h"
#include "masters/master_screens.h"
#include "print/report_export.h"
#include "platform/manual_window.h"
#include "platform/memory_screen.h"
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
        install_report_export(app);
        file = copy_of_books(vouchers >= 1000000 ? million_spec() : year_spec(), folder.path().string());
        app.set_data_path(folder.path().string(), false);
        app.push(app.hooks.company_list(app));
        frame();
        open();
        m = find_masters(app.books);
    }
    // Opens the company afresh from the list of companies, as the user entering it again: Enter
    // on it (the only one listed). Nothing is kept from before.
    void open() {
        app.key(Key{vk::Enter, 0, false, false, false});
        if (!app.company_open)
            throw std::runtime_error("Enter in the list of companies opened none: " + app.message_text);
        app.period_from = kYearFrom;
        app.period_to = kYearTo;
        frame();
    }
    std::string file;
    // The window's canvas: its fonts, shaped texts and rendered texts last as long as it does,
    // as they last a session of the program.
    std::unique_ptr<MemoryScreen> screen = std::make_unique<MemoryScreen>(1280, 800);
    void frame() {
        screen->paint([&](Canvas& canvas) { app.paint(canvas); });
    }
    // The program started afresh: a new window's canvas, which opens its fonts and renders
    // every text again at first use.
    void new_session() { screen = std::make_unique<MemoryScreen>(1280, 800); }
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
        fill(v);
        frame();
        return v;
    }
    // The invoice's party, sales ledger and five item lines.
    void fill(VoucherScreen* v) {
        Books& b = app.books;
        v->party = b.ledger_name(m.debtors.front());
        v->inv_ledger = b.ledger_name(m.sales);
        v->items.clear();
        for (int i = 0; i < 5; ++i) {
            VoucherScreen::InvLine l;
            l.item = b.item_by_id(m.items[static_cast<size_t>(i) % m.items.size()])->name;
            l.qty = "2";
            l.rate = "150.25";
            v->items.push_back(l);
        }
        v->recalc();
        v->relayout();
    }
    // Enter after Enter from the field in focus, as the user goes, up to the field before
    // `field`: nothing of that field (its list) is made before the key that enters it.
    void enter_up_to(VoucherScreen* v, const std::string& field) {
        const int target = v->find_cell(field);
        for (int guard = 0; guard < 32; ++guard) {
            int next = v->find_cell(v->focus_key) + 1;
            while (next < target && (!v->cells[static_cast<size_t>(next)].focusable ||
                                     v->cells[static_cast<size_t>(next)].kind == CellKind::read_only))
                ++next;
            if (next >= target) return;
            key(vk::Enter);
        }
    }
    // Esc on the view, then the user's next key (a closed screen goes at the next key).
    void close_view() {
        app.pop();
        key(vk::Shift);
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

// Enter from the field before it into the party field of the next invoice, whose list shows
// each ledger's balance: the invoice before it saved through the screen before each press, not
// timed, as between two invoices, so the balances of its party and ledgers (and the stock of its
// items) have moved; then the new invoice's fields before the party's passed as the user passes
// them. The party list was opened once before, as on the first invoice of the session.
void BM_party_field_enter(benchmark::State& state) {
    Played s(state.range(0));
    VoucherScreen* v = s.invoice();
    v->in_accept = true;  // as Ctrl+A accepts, without the question
    s.enter_up_to(v, "party");
    s.key(vk::Enter);
    for (auto _ : state) {
        state.PauseTiming();
        s.fill(v);
        v->accept();
        if (!v->error.empty()) {
            state.SkipWithError(v->error.c_str());
            break;
        }
        s.frame();
        s.enter_up_to(v, "party");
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

// Each run opens a view and draws it, not timed, then times one key to its frame.
template <class Open>
void key_in_fresh_view(benchmark::State& state, Played& s, Open open, Key key) {
    for (auto _ : state) {
        state.PauseTiming();
        open();
        s.frame();
        state.ResumeTiming();
        s.app.key(key);
        s.frame();
        state.PauseTiming();
        s.close_view();
        state.ResumeTiming();
    }
}

// End in the year's Day Book, to its last line.
void BM_day_book_end(benchmark::State& state) {
    Played s(state.range(0));
    key_in_fresh_view(
        state, s, [&] { s.open_report("daybook", 0, kYearFrom, kYearTo); }, Key{vk::End, 0, false, false, false});
}
BENCHMARK(BM_day_book_end)->Apply(year_sizes);

// End in the Sales Register widened to the year.
void BM_sales_register_end(benchmark::State& state) {
    Played s(state.range(0));
    key_in_fresh_view(
        state, s,
        [&] {
            open_vtype_register(s.app, "Sales");
            auto* r = dynamic_cast<ReportScreen*>(s.app.top());
            r->query.from = kYearFrom;
            r->query.to = kYearTo;
            r->rebuild();
        },
        Key{vk::End, 0, false, false, false});
}
BENCHMARK(BM_sales_register_end)->Apply(year_sizes);

// Ctrl+PgDn, twenty lines on, from the page before the year's Day Book's last onto the last.
void BM_day_book_onto_last_page(benchmark::State& state) {
    Played s(state.range(0));
    key_in_fresh_view(
        state, s,
        [&] {
            s.open_report("daybook", 0, kYearFrom, kYearTo);
            auto* r = dynamic_cast<ReportScreen*>(s.app.top());
            r->cursors[0] = static_cast<int>(std::min<int64_t>(r->window->count(), INT32_MAX)) - 30;
        },
        Key{vk::PageDown, 0, true, false, false});
}
BENCHMARK(BM_day_book_onto_last_page)->Apply(year_sizes);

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

// Stock Item Vouchers of the year of the item with the most stock lines.
void BM_stock_item_vouchers_busiest_item(benchmark::State& state) {
    Played s(state.range(0));
    const int64_t item = s.app.books.db.scalar("SELECT item FROM inv GROUP BY item ORDER BY COUNT(*) DESC LIMIT 1");
    open_each_run(state, s, [&] { s.open_report("item", item, kYearFrom, kYearTo); });
}
BENCHMARK(BM_stock_item_vouchers_busiest_item)->Apply(year_sizes);

// The Sales account of the next year, which has no entries: its opening balance only.
void BM_open_account_of_an_empty_year(benchmark::State& state) {
    Played s(state.range(0));
    open_each_run(state, s, [&] { s.open_report("ledger", s.m.sales, 20270401, 20280331); });
}
BENCHMARK(BM_open_account_of_an_empty_year)->Apply(year_sizes);

// --- the wide views of a busy year, and the first opens after opening the company ---

// Peak resident memory of the process in MB since the last reset_peak (the kernel's high-water
// mark, set back to the current figure by writing 5 to clear_refs).
double peak_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }
// Hands what the allocator holds free back to the system before a measurement starts, so a
// view measured after another starts from the same place whatever ran before it.
double settled_mb() {
    malloc_trim(0);
    return resident_mb();
}

// Times what `open` does to its first frame and keeps, as counters, how much resident memory
// the view holds while open and how much stays after it is closed (`close`, not timed).
template <class Open, class Close>
void view_memory(benchmark::State& state, Open open, Close close) {
    double held = 0, kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = settled_mb();
        state.ResumeTiming();
        open();
        state.PauseTiming();
        held = std::max(held, resident_mb() - before);
        close();
        kept = std::max(kept, resident_mb() - before);
        state.ResumeTiming();
    }
    state.counters["open_MB"] = held;
    state.counters["kept_after_close_MB"] = kept;
}

// The year's Day Book, then Alt+F5 for its detailed view (every voucher's ledger and stock
// lines): timed from Alt+F5 to its frame.
void BM_detailed_day_book_of_the_year(benchmark::State& state) {
    Played s(state.range(0));
    view_memory(
        state,
        [&] {
            state.PauseTiming();
            s.open_report("daybook", 0, kYearFrom, kYearTo);
            state.ResumeTiming();
            s.app.key(Key{vk::F1 + 4, 0, false, true, false});
            s.frame();
        },
        [&] { s.close_view(); });
}
BENCHMARK(BM_detailed_day_book_of_the_year)->Apply(year_sizes);

// Sales of the month of the latest sale (as the register opens from the catalogue), then the
// period widened to the year as Alt+F2 does: timed from the new period to its frame.
void BM_sales_register_widened_to_the_year(benchmark::State& state) {
    Played s(state.range(0));
    view_memory(
        state,
        [&] {
            state.PauseTiming();
            open_vtype_register(s.app, "Sales");
            s.frame();
            auto* r = dynamic_cast<ReportScreen*>(s.app.top());
            state.ResumeTiming();
            r->query.from = kYearFrom;
            r->query.to = kYearTo;
            r->selected.clear();
            r->rebuild();
            s.frame();
        },
        [&] { s.close_view(); });
}
BENCHMARK(BM_sales_register_widened_to_the_year)->Apply(year_sizes);

// The register of the month alone, as it opens.
void BM_sales_register_of_a_month(benchmark::State& state) {
    Played s(state.range(0));
    open_each_run(state, s, [&] {
        open_vtype_register(s.app, "Sales");
        s.frame();
    });
}
BENCHMARK(BM_sales_register_of_a_month)->Apply(year_sizes);

// The year's Day Book exported as an Excel workbook through the Export form, to the end of the
// file, with the peak resident memory the export takes beside it.
void BM_export_day_book_of_the_year(benchmark::State& state) {
    Played s(state.range(0));
    s.open_report("daybook", 0, kYearFrom, kYearTo);
    const std::string dir = s.folder.file("exports");
    double peak = 0, kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = settled_mb();
        reset_peak();
        state.ResumeTiming();
        s.app.key(Key{'E', 0, true, false, false});
        auto* form = dynamic_cast<FormEditor*>(s.app.top());
        if (!form) {
            state.SkipWithError("Ctrl+E opened no form");
            return;
        }
        form->values["fmt"] = "Excel (.xls)";
        form->values["dir"] = dir;
        form->values["name"] = "day-book";
        form->values["open"] = "No";
        s.app.key(Key{'A', 0, true, false, false});
        // The export runs in slices on the progress screen's timer, as the program runs it.
        while (dynamic_cast<ProgressScreen*>(s.app.top())) s.window.fire(App::kProgressTimer);
        s.frame();
        state.PauseTiming();
        peak = std::max(peak, peak_mb() - before);
        s.key(vk::Shift);  // the user's next key, when the closed export form goes
        kept = std::max(kept, resident_mb() - before);
        state.ResumeTiming();
    }
    if (s.app.message_text.rfind("Exported: ", 0) != 0) state.SkipWithError(s.app.message_text.c_str());
    state.counters["peak_growth_MB"] = peak;
    state.counters["kept_after_MB"] = kept;
}
BENCHMARK(BM_export_day_book_of_the_year)->Apply(year_sizes)->Iterations(2);

void BM_bills_receivable_all_parties(benchmark::State& state) {
    Played s(state.range(0));
    open_each_run(state, s, [&] { s.open_report("receivable", 0, kYearFrom, kYearTo); });
}
BENCHMARK(BM_bills_receivable_all_parties)->Apply(year_sizes);

// Enter on the company in the list, to the Home frame.
void BM_open_company_to_home(benchmark::State& state) {
    Played s(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        s.app.shut_company();
        s.frame();
        state.ResumeTiming();
        s.open();
    }
    if (!s.app.company_open) state.SkipWithError("the company did not open");
}
BENCHMARK(BM_open_company_to_home)->Apply(year_sizes);

// The first open of a screen after the company is opened: range(1) 0 Voucher Creation, 1 the
// year's Day Book, 2 Enter into the party field of a new invoice.
void BM_first_open(benchmark::State& state) {
    Played s(state.range(0));
    const int64_t which = state.range(1);
    static double first_ms = -1;  // kept over the benchmark library's runs of this function
    for (auto _ : state) {
        state.PauseTiming();
        // A new session of the program: its window's canvas has drawn only what comes before.
        s.new_session();
        s.app.shut_company();
        s.frame();
        s.open();
        VoucherScreen* v = nullptr;
        if (which == 2) {
            // The invoice is opened and its fields before the party's passed, as the user does
            // before the Enter, not timed.
            s.app.push(s.app.hooks.voucher_screen(s.app, "Sales", 0));
            s.frame();
            v = dynamic_cast<VoucherScreen*>(s.app.top());
            s.enter_up_to(v, "party");
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (which == 0) {
            s.app.push(s.app.hooks.voucher_screen(s.app, "Sales", 0));
            s.frame();
        } else if (which == 1) {
            s.open_report("daybook", 0, kYearFrom, kYearTo);
        } else {
            s.key(vk::Enter);
            if (s.app.top() != v || v->focus_key != "party") {
                state.SkipWithError("Enter did not reach the party field");
                break;
            }
        }
        if (first_ms < 0)
            first_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // The first of all, when the benchmark runs alone: what the process had never done before.
    state.counters["first_of_process_ms"] = first_ms;
}
BENCHMARK(BM_first_open)
    ->ArgsProduct({{100000}, {0, 1, 2}})
    ->Apply([](benchmark::internal::Benchmark* b) {
        if (million_wanted()) b->ArgsProduct({{1000000}, {0, 1, 2}});
        b->ArgNames({"vouchers", "screen"})->Unit(benchmark::kMillisecond)->UseRealTime();
    });

}  // namespace
