// The GST returns of one month of the year of 100,000 vouchers: the GSTR-1 data, the GSTR-1
// summary report (with its GST checks) and the GSTR-3B report (goal: each under 100 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/book_generator.h"
#include "core/books.h"
#include "gst/gstr1_data.h"
#include "gst/gstr1_reports.h"
#include "gst/gstr3b.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int32_t kFrom = 20260801;
constexpr int32_t kTo = 20260831;

Books& year_books() {
    struct Opened {
        TempFolder folder;
        Books books;
    };
    static Opened* o = [] {
        auto* made = new Opened;
        made->books.open(copy_of_books(year_spec(), made->folder.path().string()));
        return made;
    }();
    return o->books;
}

RQuery month_query(const std::string& key) {
    RQuery q;
    q.key = key;
    q.from = kFrom;
    q.to = kTo;
    return q;
}

void BM_gstr1_data_month(benchmark::State& state) {
    Books& books = year_books();
    size_t invoices = 0;
    for (auto _ : state) {
        Gstr1Data d = gstr1_data(books, kFrom, kTo);
        invoices = d.b2b.size() + d.b2cl.size() + d.hsn_b2c.size() + d.b2cs.size();
        benchmark::DoNotOptimize(d);
    }
    state.counters["rows"] = static_cast<double>(invoices);
}
BENCHMARK(BM_gstr1_data_month)->Unit(benchmark::kMillisecond);

void BM_gstr1_summary_month(benchmark::State& state) {
    Books& books = year_books();
    const RQuery q = month_query("gstr1");
    int corrections = 0;
    for (auto _ : state) {
        RTable t;
        gstr1_summary(t, books, q);
        corrections = t.corrections;
        benchmark::DoNotOptimize(t);
    }
    state.counters["corrections"] = corrections;
}
BENCHMARK(BM_gstr1_summary_month)->Unit(benchmark::kMillisecond);

void BM_gstr3b_month(benchmark::State& state) {
    Books& books = year_books();
    const RQuery q = month_query("gstr3b");
    for (auto _ : state) {
        RTable t;
        gstr3b(t, books, q);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_gstr3b_month)->Unit(benchmark::kMillisecond);

}  // namespace
