// Saving and loading vouchers in large books: sales and purchases with item lines and GST,
// receipts and payments against open bills, journals, in the mix of a trading business.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/book_generator.h"
#include "core/books.h"
#include "tests/support/temp_folder.h"

namespace {

BookSpec spec_with(int64_t vouchers) {
    return vouchers == 0 ? masters_spec() : vouchers >= 1000000 ? million_spec() : year_spec();
}

// Every save is timed on the wall clock: a durable save waits for the disk, and that wait is
// what the user sees.
// Saves made vouchers one by one, each committing on its own, as when they are entered.
// The counter "pages" is the database pages each save writes (to the WAL, at its commit).
void save_each(benchmark::State& state, Books& books) {
    VoucherMaker maker(books, 7, 100000);
    int current = 0, highest = 0;
    sqlite3_db_status(books.db.handle, SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 1);
    for (auto _ : state) {
        Voucher v = maker.next();
        books.save_voucher(v);
        maker.saved(v);
    }
    sqlite3_db_status(books.db.handle, SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 0);
    state.SetItemsProcessed(state.iterations());
    state.counters["pages"] = benchmark::Counter(current, benchmark::Counter::kAvgIterations);
}

// range(0): how many vouchers the books already hold (0 or 100,000; 1,000,000 with
// BEXLA_BENCH_MILLION=1). Goal: 2,000 saves/s at 100,000 and 1,500/s at 1,000,000.
void BM_save_voucher(benchmark::State& state) {
    TempFolder folder;
    Books books;
    books.open(copy_of_books(spec_with(state.range(0)), folder.path().string()));
    save_each(state, books);
}
const bool save_registered = [] {
    auto* b = benchmark::RegisterBenchmark("BM_save_voucher", BM_save_voucher);
    b->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
    if (million_wanted()) b->Arg(1000000);
    return true;
}();

// One-by-one saves into the 100,000-voucher books at each sync level, side by side in one run:
// range(0) 1 is NORMAL (a power cut may undo the last commits), 2 is FULL (the program's
// setting: a voucher the user was told is saved survives it). Wall time, as the difference is
// the wait for the disk.
void BM_save_voucher_durability(benchmark::State& state) {
    TempFolder folder;
    Books books;
    books.open(copy_of_books(year_spec(), folder.path().string()));
    sql_check(books.db.handle, state.range(0) == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
    save_each(state, books);
}
BENCHMARK(BM_save_voucher_durability)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same inside open savepoints of 1,000 saves with the history log quiet, as an import or
// the generator saves them: the statements without a commit each.
void BM_save_voucher_batched(benchmark::State& state) {
    TempFolder folder;
    Books books;
    books.open(copy_of_books(spec_with(state.range(0)), folder.path().string()));
    books.quiet = true;
    VoucherMaker maker(books, 7, 100000);
    auto tx = std::make_unique<Tx>(books.db);
    int in_tx = 0;
    for (auto _ : state) {
        Voucher v = maker.next();
        books.save_voucher(v);
        maker.saved(v);
        if (++in_tx == 1000) {
            tx->commit();
            tx = std::make_unique<Tx>(books.db);
            in_tx = 0;
        }
    }
    tx->commit();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_save_voucher_batched)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Vouchers of the 100,000-voucher books read back whole, in a shuffled order so the pages
// come from all over the file.
void BM_load_voucher(benchmark::State& state) {
    TempFolder folder;
    Books books;
    books.open(copy_of_books(year_spec(), folder.path().string()));
    std::vector<int64_t> ids;
    {
        Stmt s(books.db, "SELECT id FROM vouchers ORDER BY id");
        while (s.step()) ids.push_back(sqlite3_column_int64(s.stmt, 0));
    }
    if (ids.empty()) {
        state.SkipWithError("the books hold no vouchers");
        return;
    }
    std::shuffle(ids.begin(), ids.end(), std::mt19937_64(11));
    size_t at = 0;
    size_t lines = 0;
    for (auto _ : state) {
        Voucher v = books.load_voucher(ids[at]);
        lines += v.entries.size();
        benchmark::DoNotOptimize(v.entries.data());
        if (++at == ids.size()) at = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["entries/voucher"] =
        state.iterations() ? static_cast<double>(lines) / static_cast<double>(state.iterations()) : 0;
}
BENCHMARK(BM_load_voucher)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
