// Timings of the helpers every screen and report calls many times, of one prepared
// statement round trip through the statement cache, and of making a new company.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/books.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/number_text.h"
#include "tests/support/temp_folder.h"

namespace {

void BM_money_text(benchmark::State& state) {
    // Amounts of every size, so grouping runs from none to the longest.
    int64_t paise = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(money_text(paise));
        paise = paise < 100000000000000LL ? paise * 7 + 3 : -1;
    }
}
BENCHMARK(BM_money_text);

void BM_date_text(benchmark::State& state) {
    int32_t date = 20240401;
    for (auto _ : state) {
        benchmark::DoNotOptimize(date_text(date));
        date = date < 20250331 ? add_days(date, 1) : 20240401;
    }
}
BENCHMARK(BM_date_text);

// Insert one row and read it back by its id. The SQL texts stay the same, so after the first
// iteration both statements come from the cache instead of being prepared again.
void round_trip(benchmark::State& state, bool in_savepoint) {
    TempFolder folder;
    Db db;
    db.open(folder.file("bench.db"));
    sql_check(db.handle, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT NOT NULL, amount INTEGER NOT NULL)");
    Tx* tx = in_savepoint ? new Tx(db) : nullptr;
    int64_t n = 0;
    for (auto _ : state) {
        {
            Stmt ins(db, "INSERT INTO t(name, amount) VALUES(?, ?)");
            ins.bind("Ledger " + std::to_string(n)).bind(n * 100).run();
        }
        Stmt sel(db, "SELECT name, amount FROM t WHERE id = ?");
        sel.bind(static_cast<int64_t>(sqlite3_last_insert_rowid(db.handle)));
        if (!sel.step()) state.SkipWithError("row not found");
        benchmark::DoNotOptimize(column_text(sel.stmt, 0));
        benchmark::DoNotOptimize(sqlite3_column_int64(sel.stmt, 1));
        ++n;
    }
    if (tx) {
        tx->commit();
        delete tx;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_stmt_round_trip(benchmark::State& state) { round_trip(state, false); }
BENCHMARK(BM_stmt_round_trip);

// The same inside one open savepoint: the statements alone, without a commit per row.
void BM_stmt_round_trip_in_savepoint(benchmark::State& state) { round_trip(state, true); }
BENCHMARK(BM_stmt_round_trip_in_savepoint);

// Making a new company, its folder removed again after each so every one is made beside the
// same few. Copied from the process's image of new books (laid out at the first, before the
// timing), and laid out statement by statement as a copy that fails is.
void create_company(benchmark::State& state, NewBooksLayout layout) {
    TempFolder folder;
    const std::string data = folder.file("Data");
    auto make = [&] {
        CompanyInfo info;
        info.name = "Sharma Traders";
        return Books::create_company(data, info, 0, nullptr, layout);
    };
    std::filesystem::remove_all(std::filesystem::path(make()).parent_path());
    for (auto _ : state) {
        const std::string file = make();
        state.PauseTiming();
        std::filesystem::remove_all(std::filesystem::path(file).parent_path());
        state.ResumeTiming();
    }
}

void BM_create_company(benchmark::State& state) { create_company(state, NewBooksLayout::copied); }
BENCHMARK(BM_create_company)->Unit(benchmark::kMillisecond);

void BM_create_company_laid_out(benchmark::State& state) { create_company(state, NewBooksLayout::laid_out); }
BENCHMARK(BM_create_company_laid_out)->Unit(benchmark::kMillisecond);

}  // namespace
