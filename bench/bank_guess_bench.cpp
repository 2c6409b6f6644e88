// The bank import's ledger guess for a statement of 5,000 rows in the 5,000-ledger company,
// on the wall clock: every row read against every ledger's names, account numbers, UPI ids
// and phones. Goal: under half a second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "bank/ledger_guess.h"
#include "bench/book_generator.h"
#include "core/books.h"
#include "core/dates.h"
#include "core/text_fold.h"
#include "tests/support/temp_folder.h"

namespace {

void BM_guess_ledgers_5000_rows(benchmark::State& state) {
    TempFolder folder;
    Books books;
    books.open(copy_of_books(masters_spec(), folder.path().string()));
    const BookMasters m = find_masters(books);
    const int64_t bank = m.banks.front();

    // A third of the rows name a party, the others are UPI payments to strangers, cash,
    // cheques and card spends that match no ledger.
    BankStatement st;
    std::mt19937_64 rng(5000);
    auto pick = [&](size_t n) { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    for (int i = 0; i < 5000; ++i) {
        StatementLine l;
        l.date = add_days(20260401, i % 365);
        l.amount = (i % 2 ? 1 : -1) * static_cast<int64_t>(100 + pick(1000000));
        const std::string n = std::to_string(100000 + i);
        switch (i % 6) {
            case 0: l.narration = "NEFT CR " + upper(books.ledger_name(m.debtors[pick(m.debtors.size())])) + " " + n; break;
            case 1: l.narration = "IMPS " + n + " " + upper(books.ledger_name(m.creditors[pick(m.creditors.size())])); break;
            case 2: l.narration = "UPI/DR/" + n + "/SHOP " + n + "/SBIN/shop" + n + "@oksbi/Payment"; break;
            case 3: l.narration = "CHQ DEP " + n + " CLEARING"; break;
            case 4: l.narration = "POS " + n + " SUPERMART KORAMANGALA"; break;
            default: l.narration = "NEFT DR " + n + " FOR INVOICE " + n; break;
        }
        st.lines.push_back(l);
    }
    BankOptions options;
    options.upi_mode = "none";  // nothing made: every run guesses over the same ledgers
    options.analyse = false;
    for (auto _ : state) {
        BankBatch batch = guess_ledgers(books, st, bank, 20260401, 20270331, 0, 0, options);
        benchmark::DoNotOptimize(batch.rows.size());
    }
}
BENCHMARK(BM_guess_ledgers_5000_rows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
