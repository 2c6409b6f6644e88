// Opening a company with thousands of masters: every group, ledger, item, godown and voucher
// type read into memory with its indexes, as the program does on open and after each save.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/book_generator.h"
#include "core/books.h"
#include "tests/support/temp_folder.h"

namespace {

// One copy of the 5,000-ledger, 3,000-item company for the whole program.
const std::string& masters_file() {
    static TempFolder folder;
    static const std::string file = copy_of_books(masters_spec(), folder.path().string());
    return file;
}

void count_masters(benchmark::State& state, const Books& books) {
    state.counters["ledgers"] = static_cast<double>(books.ledgers.size());
    state.counters["items"] = static_cast<double>(books.items.size());
}

// Open to close: the connection, the layout check, the details and every master.
void BM_open_company(benchmark::State& state) {
    const std::string& file = masters_file();
    Books last;
    for (auto _ : state) {
        Books books;
        books.open(file);
        benchmark::DoNotOptimize(books.ledgers.data());
    }
    last.open(file);
    count_masters(state, last);
}
BENCHMARK(BM_open_company)->Unit(benchmark::kMillisecond)->UseRealTime();

// The masters alone, read again on an open company (what every master save costs).
void BM_reload_masters(benchmark::State& state) {
    Books books;
    books.open(masters_file());
    for (auto _ : state) {
        books.reload();
        benchmark::DoNotOptimize(books.items.data());
    }
    count_masters(state, books);
}
BENCHMARK(BM_reload_masters)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
