// The figures the reports are built from, over a year of 100,000 vouchers: every ledger's
// balance, the open items of the busiest party, each item's stock value and the closing stock;
// and the reports themselves: the Day Book of the busiest day and of the year, and the Sales
// register of the year by month (goals: a day well under 20 ms, the register under 100 ms).
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "bench/book_generator.h"
#include "core/books.h"
#include "reports/report_catalogue.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int32_t kFrom = 20260401;
constexpr int32_t kTo = 20270331;

// One opened copy of the year's books for the whole program; the reports only read.
Books& year_books() {
    static TempFolder folder;
    static Books books;
    if (!books.db.is_open()) books.open(copy_of_books(year_spec(), folder.path().string()));
    return books;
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

void BM_all_balances(benchmark::State& state) {
    Books& books = year_books();
    size_t ledgers = 0;
    for (auto _ : state) {
        auto balances = books.all_balances(kFrom, kTo);
        ledgers = balances.size();
        benchmark::DoNotOptimize(balances);
    }
    state.counters["ledgers"] = static_cast<double>(ledgers);
}
BENCHMARK(BM_all_balances)->Unit(benchmark::kMillisecond);

// The busiest party is a bill-wise key account: its open items come from its bills.
void BM_ledger_statement_busiest_party(benchmark::State& state) {
    Books& books = year_books();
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
BENCHMARK(BM_ledger_statement_busiest_party)->Unit(benchmark::kMicrosecond);

// One iteration values every item for the year; items/s counts the items.
void BM_stock_value_every_item(benchmark::State& state) {
    Books& books = year_books();
    for (auto _ : state) {
        int64_t total = 0;
        for (const StockItem& it : books.items) total += books.stock_value(it.id, kFrom, kTo).closing_value;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(books.items.size()));
}
BENCHMARK(BM_stock_value_every_item)->Unit(benchmark::kMillisecond);

void BM_closing_stock_value(benchmark::State& state) {
    Books& books = year_books();
    for (auto _ : state) benchmark::DoNotOptimize(books.closing_stock_value(kTo));
}
BENCHMARK(BM_closing_stock_value)->Unit(benchmark::kMillisecond);

// The date with the most vouchers.
int32_t busiest_day(Books& books) {
    return static_cast<int32_t>(books.db.scalar("SELECT date FROM vouchers GROUP BY date ORDER BY COUNT(*) DESC, date LIMIT 1"));
}

// One report through the dispatcher, as the report screen builds it; rows/s counts its lines.
void build_once(benchmark::State& state, const RQuery& q) {
    Books& books = year_books();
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
    q.from = q.to = busiest_day(year_books());
    build_once(state, q);
}
BENCHMARK(BM_day_book_busiest_day)->Unit(benchmark::kMillisecond);

void BM_day_book_year(benchmark::State& state) {
    RQuery q;
    q.key = "daybook";
    q.from = kFrom;
    q.to = kTo;
    build_once(state, q);
}
BENCHMARK(BM_day_book_year)->Unit(benchmark::kMillisecond);

void BM_sales_register_by_month(benchmark::State& state) {
    RQuery q;
    q.key = "register";
    q.text = "Sales";
    q.from = kFrom;
    q.to = kTo;
    q.running = true;
    build_once(state, q);
}
BENCHMARK(BM_sales_register_by_month)->Unit(benchmark::kMillisecond);

}  // namespace
