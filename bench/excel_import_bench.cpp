// Importing masters from a workbook as a user waits for it: the file read, every row planned
// against the books, and every master saved, on a company that already holds the bench's
// 5,000 ledgers and 3,000 items. Wall time, since the user waits for all of it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/book_generator.h"
#include "core/books.h"
#include "core/xlsx_reader.h"
#include "interchange/excel_import_plan.h"
#include "print/xlsx_workbook.h"
#include "tests/support/temp_folder.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// n new parties under Sundry Debtors, each with an address, a state and an opening balance.
std::string ledger_workbook(int n) {
    Rows rows = {import_xl::template_headings("ledgers")};
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i + 1);
        rows.push_back({"Imported Party " + k, "", "Sundry Debtors", "Yes", "30", "Shop " + k + ", Main Road",
                        "Maharashtra", "400001", "", "", "Unregistered", "", "", std::to_string(1000 + i) + ".50",
                        i % 2 ? "Cr" : "Dr"});
    }
    return xlsx_one_sheet("Ledgers", rows);
}

// n new goods items in a few stock groups and units, each with an opening stock.
std::string item_workbook(int n) {
    Rows rows = {import_xl::template_headings("items")};
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i + 1);
        rows.push_back({"Imported Item " + k, "", "Imported Group " + std::to_string(i % 20), "",
                        i % 3 ? "Nos" : "Kg", "Goods", "1006", "5", "", "", std::to_string(10 + i % 50), "12.50", "",
                        "15.00", "P" + k});
    }
    return xlsx_one_sheet("Items", rows);
}

void run_import(benchmark::State& state, bool ledgers) {
    const int n = static_cast<int>(state.range(0));
    const std::string workbook = ledgers ? ledger_workbook(n) : item_workbook(n);
    TempFolder folder;
    int32_t saved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Books books;
        books.open(copy_of_books(masters_spec(), folder.path().string()));
        state.ResumeTiming();
        const Rows rows = xlsx_read(workbook, 0);
        const import_xl::Plan plan =
            ledgers ? import_xl::plan_ledgers(books, rows) : import_xl::plan_items(books, rows);
        saved = import_xl::import_rows(books, plan);
    }
    state.counters["saved"] = saved;
}

void BM_excel_import_ledgers(benchmark::State& state) { run_import(state, true); }
BENCHMARK(BM_excel_import_ledgers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_excel_import_items(benchmark::State& state) { run_import(state, false); }
BENCHMARK(BM_excel_import_items)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
