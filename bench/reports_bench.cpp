// The figures the reports are built from, over a year of 100,000 vouchers (and of 1,000,000
// with BEXLA_BENCH_MILLION=1): every ledger's balance, warm and as the first report after
// opening, the open items of the busiest party, each item's stock value and the closing stock;
// and the reports themselves: the Day Book of the busiest day and of the year, and the Sales
// register of the year by month (goals: a day well under 20 ms, the register under 100 ms);
// and the financial statements of the year side by side with all_balances in one run (goals:
// Trial Balance, Balance Sheet and Profit & Loss each under 50 ms, the Dashboard under 100 ms,
// its whole months read from the month figures the file keeps);
// and the Stock Summary and the Item-wise Gross Profit of the year and the stock value of every
// item (goal: each under 100 ms, also at 1,000,000 vouchers), their whole months read from the
// stock figures the file keeps.
// Every report is timed on the wall clock: that is what the user waits for.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "bench/book_generator.h"
#include "core/books.h"
#include "reports/report_catalogue.h"
#include "tests/support/reused_ids.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int32_t kFrom = 20260401;
constexpr int32_t kTo = 20270331;

BookSpec spec_of(int64_t vouchers) { return vouchers >= 1000000 ? million_spec() : year_spec(); }

// One opened copy of each set of books for the whole program; the reports only read.
struct Opened {
    TempFolder folder;
    std::string file;
    Books books;
};
Opened& opened(int64_t vouchers) {
    static std::map<int64_t, std::unique_ptr<Opened>> all;
    auto& o = all[vouchers];
    if (!o) {
        o = std::make_unique<Opened>();
        o->file = copy_of_books(spec_of(vouchers), o->folder.path().string());
        o->books.open(o->file);
    }
    return *o;
}
Books& year_books(int64_t vouchers) { return opened(vouchers).books; }

// The sizes of books each benchmark runs on: 100,000 vouchers, and 1,000,000 when wanted.
void year_sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100000);
    if (million_wanted()) b->Arg(1000000);
}

// Drops the file's pages from the operating system's cache (written out first), so the next
// read comes from the disk as after a restart.
void evict(const std::string& file) {
    for (const std::string& f : {file, file + "-wal"}) {
        const int fd = ::open(f.c_str(), O_RDONLY);
        if (fd < 0) continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The party ledger with the most voucher lines.
int64_t busiest_party(Books& books) {
    const BookMasters m = find_masters(books);
    std::set<int64_t> parties(m.debtors.begin(), m.debtors.end());
    parties.insert(m.creditors.begin(), m.creditors.end());
    Stmt s(books.db, "SELECT ledger FROM entries GROUP BY ledger ORDER BY COUNT(*) DESC, ledger");
    while (s.step()) {
        const int64_t ledger = sqlite3_column_int64(s.stmt, 0);
        if (parties.count(ledger)) return ledger;
    }
    return 0;
}

// range(0): vouchers in the books. Goal: under 10 ms at 100,000, under 50 ms at 1,000,000.
void BM_all_balances(benchmark::State& state) {
    Books& books = year_books(state.range(0));
    size_t ledgers = 0;
    for (auto _ : state) {
        auto balances = books.all_balances(kFrom, kTo);
        ledgers = balances.size();
        benchmark::DoNotOptimize(balances);
    }
    state.counters["ledgers"] = static_cast<double>(ledgers);
}

// The first report after opening the company, with the file out of the operating system's
// cache. Goal: under 50 ms at 100,000 vouchers.
void BM_all_balances_first_after_open(benchmark::State& state) {
    Opened& o = opened(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        o.books.close();
        evict(o.file);
        o.books.open(o.file);
        state.ResumeTiming();
        benchmark::DoNotOptimize(o.books.all_balances(kFrom, kTo));
    }
}

// Building the kept totals once, as opening a file from before them does.
void BM_build_ledger_totals(benchmark::State& state) {
    Books& books = year_books(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        sql_check(books.db.handle, "DROP TABLE ledger_month_totals");
        state.ResumeTiming();
        books.ensure_schema();
    }
}

// Building the Dashboard's kept month figures once, as opening a file from before them does.
void BM_build_voucher_month_totals(benchmark::State& state) {
    Books& books = year_books(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        sql_check(books.db.handle, "DROP TABLE voucher_month_totals");
        state.ResumeTiming();
        books.ensure_schema();
    }
}

// Building the kept stock figures once, as opening a file from before them does.
void BM_build_stock_totals(benchmark::State& state) {
    Books& books = year_books(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        sql_check(books.db.handle, "DROP TABLE stock_month_totals");
        state.ResumeTiming();
        books.ensure_schema();
    }
}

// The first open of books an earlier build left, whose masters' and vouchers' tables are
// rebuilt so their ids are never given twice: the open as a whole, on the wall clock.
void BM_first_open_of_ids_reused(benchmark::State& state) {
    Opened& o = opened(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        o.books.close();
        make_ids_reused(o.file);
        state.ResumeTiming();
        o.books.open(o.file);
    }
}

// A month cut by the last day: whole months from the totals, the cut one from its entries.
void BM_all_balances_to_mid_month(benchmark::State& state) {
    Books& books = year_books(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(books.all_balances(kFrom, 20261215));
}

const bool registered = [] {
    for (auto* b : {benchmark::RegisterBenchmark("BM_all_balances", BM_all_balances),
                    benchmark::RegisterBenchmark("BM_all_balances_first_after_open", BM_all_balances_first_after_open),
                    benchmark::RegisterBenchmark("BM_all_balances_to_mid_month", BM_all_balances_to_mid_month),
                    benchmark::RegisterBenchmark("BM_build_ledger_totals", BM_build_ledger_totals),
                    benchmark::RegisterBenchmark("BM_build_voucher_month_totals", BM_build_voucher_month_totals),
                    benchmark::RegisterBenchmark("BM_build_stock_totals", BM_build_stock_totals),
                    benchmark::RegisterBenchmark("BM_first_open_of_ids_reused", BM_first_open_of_ids_reused)}) {
        b->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    return true;
}();

// The busiest party is a bill-wise key account: its open items come from its bills.
void BM_ledger_statement_busiest_party(benchmark::State& state) {
    Books& books = year_books(state.range(0));
    const int64_t party = busiest_party(books);
    if (party == 0) {
        state.SkipWithError("no party has vouchers");
        return;
    }
    size_t open_items = 0;
    for (auto _ : state) {
        auto items = books.ledger_statement(party, kTo);
        open_items = items.size();
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["billwise"] = books.ledger_by_id(party)->billwise ? 1 : 0;
    state.counters["entries"] = static_cast<double>(books.db.scalar("SELECT COUNT(*) FROM entries WHERE ledger=?", party, true));
    state.counters["open_items"] = static_cast<double>(open_items);
}
BENCHMARK(BM_ledger_statement_busiest_party)->Apply(year_sizes)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Each item valued by a call of its own, as a report that asks item by item would.
void BM_stock_value_item_by_item(benchmark::State& state) {
    Books& books = year_books(state.range(0));
    for (auto _ : state) {
        int64_t total = 0;
        for (const StockItem& it : books.items) total += books.stock_value(it.id, kFrom, kTo).closing_value;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(books.items.size()));
}
BENCHMARK(BM_stock_value_item_by_item)->Apply(year_sizes)
    ->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Every item from one read, as the stock summary and the balance sheet value them. Goal:
// under 100 ms for the 3,000 items.
void BM_stock_values_every_item(benchmark::State& state) {
    Books& books = year_books(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(books.stock_values(kFrom, kTo));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(books.items.size()));
}
BENCHMARK(BM_stock_values_every_item)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A period cut inside its first and last months: those two months are read from their lines.
void BM_stock_values_cut_months(benchmark::State& state) {
    Books& books = year_books(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(books.stock_values(20260415, 20261215));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(books.items.size()));
}
BENCHMARK(BM_stock_values_cut_months)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every item valued first in, first out: their layers follow every line, so each item's lines
// are read from the start of the books. The methods are changed in a transaction rolled back
// at the end, so the other benchmarks keep their books.
void BM_stock_values_every_item_fifo(benchmark::State& state) {
    Books& books = year_books(state.range(0));
    {
        Tx all_fifo(books.db);
        sql_check(books.db.handle, "UPDATE items SET valuation='FIFO'");
        books.reload();
        for (auto _ : state) benchmark::DoNotOptimize(books.stock_values(kFrom, kTo));
    }
    books.reload();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(books.items.size()));
}
BENCHMARK(BM_stock_values_every_item_fifo)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Valued afresh each time: the value kept from the last call is dropped first.
void BM_closing_stock_value(benchmark::State& state) {
    Books& books = year_books(state.range(0));
    for (auto _ : state) {
        books.closing_stock_cache.clear();
        benchmark::DoNotOptimize(books.closing_stock_value(kTo));
    }
}
BENCHMARK(BM_closing_stock_value)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The date with the most vouchers.
int32_t busiest_day(Books& books) {
    return static_cast<int32_t>(books.db.scalar("SELECT date FROM vouchers GROUP BY date ORDER BY COUNT(*) DESC, date LIMIT 1"));
}

// One report through the dispatcher, as the report screen builds it; rows/s counts its lines.
void build_once(benchmark::State& state, const RQuery& q) {
    Books& books = year_books(state.range(0));
    size_t rows = 0;
    for (auto _ : state) {
        RTable t = build_report(books, q);
        rows = t.parts.empty() ? 0 : t.parts[0].rows.size();
        benchmark::DoNotOptimize(t);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_day_book_busiest_day(benchmark::State& state) {
    RQuery q;
    q.key = "daybook";
    q.from = q.to = busiest_day(year_books(state.range(0)));
    build_once(state, q);
}
BENCHMARK(BM_day_book_busiest_day)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_day_book_year(benchmark::State& state) {
    RQuery q;
    q.key = "daybook";
    q.from = kFrom;
    q.to = kTo;
    build_once(state, q);
}
BENCHMARK(BM_day_book_year)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_sales_register_by_month(benchmark::State& state) {
    RQuery q;
    q.key = "register";
    q.text = "Sales";
    q.from = kFrom;
    q.to = kTo;
    q.running = true;
    build_once(state, q);
}
BENCHMARK(BM_sales_register_by_month)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The statements of the year as the report screen builds them, regrouping included.
void statement_of_year(benchmark::State& state, const char* key) {
    RQuery q;
    q.key = key;
    q.from = kFrom;
    q.to = kTo;
    build_once(state, q);
}
void BM_trial_balance_year(benchmark::State& state) { statement_of_year(state, "tb"); }
void BM_balance_sheet_year(benchmark::State& state) { statement_of_year(state, "bs"); }
void BM_profit_loss_year(benchmark::State& state) { statement_of_year(state, "pl"); }
void BM_dashboard_year(benchmark::State& state) { statement_of_year(state, "dashboard"); }
// Rebuilds of one screen: the first build, which values the stock, is the warm-up.
BENCHMARK(BM_trial_balance_year)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->UseRealTime();
BENCHMARK(BM_balance_sheet_year)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->UseRealTime();
BENCHMARK(BM_profit_loss_year)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->UseRealTime();
BENCHMARK(BM_dashboard_year)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->UseRealTime();

// The stock reports of the year, each valuing every item in one pass (goal: under 100 ms).
void BM_stock_summary_year(benchmark::State& state) { statement_of_year(state, "stock"); }
void BM_item_profit_year(benchmark::State& state) { statement_of_year(state, "profit"); }
BENCHMARK(BM_stock_summary_year)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_item_profit_year)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first Balance Sheet after opening the company: nothing kept yet, the stock valued.
void BM_balance_sheet_year_first_after_open(benchmark::State& state) {
    Opened& o = opened(state.range(0));
    RQuery q;
    q.key = "bs";
    q.from = kFrom;
    q.to = kTo;
    for (auto _ : state) {
        state.PauseTiming();
        o.books.close();
        o.books.open(o.file);
        state.ResumeTiming();
        benchmark::DoNotOptimize(build_report(o.books, q));
    }
}
BENCHMARK(BM_balance_sheet_year_first_after_open)->Apply(year_sizes)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The account-level reports of the busiest party over the year. Goals: Ledger Vouchers and its
// monthly summary under 20 ms each, Bills Receivable of every party under 100 ms.
RQuery busiest_party_query(const char* key, int64_t vouchers) {
    RQuery q;
    q.key = key;
    q.id = busiest_party(year_books(vouchers));
    q.from = kFrom;
    q.to = kTo;
    q.running = true;
    return q;
}

void BM_ledger_vouchers_busiest_party(benchmark::State& state) {
    build_once(state, busiest_party_query("ledger", state.range(0)));
}
BENCHMARK(BM_ledger_vouchers_busiest_party)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ledger_monthly_busiest_party(benchmark::State& state) {
    build_once(state, busiest_party_query("lmonth", state.range(0)));
}
BENCHMARK(BM_ledger_monthly_busiest_party)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_bills_receivable_all_parties(benchmark::State& state) {
    RQuery q;
    q.key = "receivable";
    q.from = kFrom;
    q.to = kTo;
    build_once(state, q);
}
BENCHMARK(BM_bills_receivable_all_parties)->Apply(year_sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
