// The figures the reports are built from, over a year of 100,000 vouchers: every ledger's
// balance, the open items of the busiest party, each item's stock value and the closing stock.
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "bench/book_generator.h"
#include "core/books.h"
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

}  // namespace
