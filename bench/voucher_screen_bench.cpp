// The voucher screen in the 100,000-voucher books (and the 1,000,000 with
// BEXLA_BENCH_MILLION=1): opening it on a saved invoice, and accepting and saving a new 5-line
// invoice through the screen's own path, on the wall clock. Goal: each well under one frame
// (16 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "bench/book_generator.h"
#include "core/books.h"
#include "core/dates.h"
#include "platform/manual_window.h"
#include "tests/support/temp_folder.h"
#include "vouchers/voucher_screen.h"

namespace {

// Members are built in declaration order, so the window exists before the App that takes it, and
// the temporary folder exists before the books are copied into it.
struct ScreenBooks {
    TempFolder folder;
    ManualWindow window;
    App app{window};
    BookMasters m;

    // A count of 1,000,000 or more opens the million-voucher books; any other count opens the
    // year's books.
    explicit ScreenBooks(int64_t vouchers) {
        window.set_handler(&app);
        app.sounds = false;
        app.set_folders(folder.path().string());
        app.open_company(copy_of_books(vouchers >= 1000000 ? million_spec() : year_spec(), folder.path().string()));
        m = find_masters(app.books);
    }
};

// The 100,000 size is always run; the million is added only when million_wanted() is true.
void year_sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100000);
    if (million_wanted()) b->Arg(1000000);
}

void BM_open_invoice(benchmark::State& state) {
    ScreenBooks s(state.range(0));
    // The newest Sales-based voucher that has item lines, found by joining inv.
    const int64_t id = s.app.books.db.scalar(
        "SELECT v.id FROM vouchers v JOIN vtypes t ON t.id=v.vtype JOIN inv i ON i.voucher=v.id "
        "WHERE t.base='Sales' ORDER BY v.id DESC LIMIT 1");
    for (auto _ : state) {
        // Each iteration builds, sizes and lays out a new screen, so the time covers loading the
        // invoice as well as its layout.
        std::unique_ptr<Screen> screen = make_voucher_screen(s.app, "", id);
        auto* v = dynamic_cast<VoucherScreen*>(screen.get());
        v->area = Rect{0, 0, 1084, 690};
        v->relayout();
        benchmark::DoNotOptimize(v->cells.size());
    }
}
BENCHMARK(BM_open_invoice)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_accept_new_invoice(benchmark::State& state) {
    ScreenBooks s(state.range(0));
    Books& b = s.app.books;
    // The period runs from the start of the books to 30000101.
    s.app.period_from = b.info.books_from;
    s.app.period_to = 30000101;
    auto screen = make_voucher_screen(s.app, "Sales", 0);
    auto* v = dynamic_cast<VoucherScreen*>(screen.get());
    v->area = Rect{0, 0, 1084, 690};
    v->in_accept = true;
    for (auto _ : state) {
        v->party = b.ledger_name(s.m.debtors.front());
        v->inv_ledger = b.ledger_name(s.m.sales);
        v->items.clear();
        // The five lines cycle through the found items; with three items they use items 0, 1, 2,
        // 0, 1.
        for (int i = 0; i < 5; ++i) {
            VoucherScreen::InvLine l;
            l.item = b.item_by_id(s.m.items[static_cast<size_t>(i) % s.m.items.size()])->name;
            l.qty = "2";
            l.rate = "150.25";
            v->items.push_back(l);
        }
        v->relayout();
        // A non-empty error after accept marks the run as skipped, with the screen's own message.
        v->accept();
        if (!v->error.empty()) state.SkipWithError(v->error.c_str());
    }
}
BENCHMARK(BM_accept_new_invoice)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
