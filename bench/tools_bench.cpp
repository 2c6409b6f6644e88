// Generate Sales over large books: planning a year of invoices from the stock of 3,000 items
// (300 working days, 20 invoices a day) and saving them in one savepoint, 100 a step, with
// durable commits on. Goals: planning under 2 s, saving at least 2,000 invoices/s.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/book_generator.h"
#include "core/books.h"
#include "core/dates.h"
#include "tests/support/temp_folder.h"
#include "tools/sales_planner.h"

namespace {

// A year of 300 working days (Sundays off) from 1 April, 20 cash invoices each day.
GenPlan year_request(Books& books) {
    const BookMasters m = find_masters(books);
    GenPlan r;
    r.from = 20260401;
    r.off = {"Sunday"};
    int days = 0;
    int32_t d = r.from;
    for (;; d = add_days(d, 1)) {
        if (is_working_day(r, d) && ++days == 300) break;
    }
    r.to = d;
    r.vtype = books.vtype_by_name("Sales")->id;
    r.party = m.cash;
    r.sales = m.sales;
    r.cgst = m.cgst;
    r.sgst = m.sgst;
    r.roundl = books.ledger_by_name("Round Off") ? books.ledger_by_name("Round Off")->id : 0;
    r.round = r.roundl != 0;
    r.basis = "avg";
    r.avg = 100000 * 100;  // 1 lakh a day: 20 invoices of about 5,000 rupees
    r.pdmin = 20;
    r.pdmax = 20;
    r.lmin = 1;
    r.lmax = 4;
    r.seed = 2026;
    return r;
}

void BM_plan_year(benchmark::State& state) {
    TempFolder folder;
    Books books;
    books.open(copy_of_books(masters_spec(), folder.path().string()));
    const GenPlan r = year_request(books);
    size_t made = 0;
    for (auto _ : state) {
        SalesPlanner p(books, r);
        while (p.step(50)) {
        }
        made = p.sales.size();
        benchmark::DoNotOptimize(p.sales.data());
    }
    state.counters["invoices"] = static_cast<double>(made);
}
BENCHMARK(BM_plan_year)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_save_year(benchmark::State& state) {
    TempFolder plan_folder;
    Books planning;
    planning.open(copy_of_books(masters_spec(), plan_folder.path().string()));
    SalesPlanner p(planning, year_request(planning));
    while (p.step(50)) {
    }
    planning.close();
    int64_t saved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TempFolder folder;
        auto books = std::make_unique<Books>();
        books->open(copy_of_books(masters_spec(), folder.path().string()));
        state.ResumeTiming();
        SalesSaver saver(*books, &p.sales);
        while (saver.step(100)) {
        }
        saved += static_cast<int64_t>(saver.next);
        state.PauseTiming();
        books.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(saved);
}
BENCHMARK(BM_save_year)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
