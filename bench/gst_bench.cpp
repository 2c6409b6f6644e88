// The GST returns of the year of 100,000 vouchers (and of 1,000,000 with BEXLA_BENCH_MILLION=1):
// the GSTR-1 data of one month and of the whole year, the GSTR-1 summary report of a month and
// of the year (with its GST checks: the screen the user opens), the GSTR-3B report of a month,
// and the year's vouchers read as the returns read them in turn with nothing done (the reading's
// share of the year's GSTR-1, which reads its sales a batch ahead); and a small shop's GSTR-1
// screen of a quarter. Goals: at 100,000 vouchers each month under 100 ms; at 1,000,000 the
// GSTR-1 of a month under 300 ms and of the year (its screen too) under 2 s, growing with the
// invoices and no faster; the small shop's quarter under 10 ms.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench/book_generator.h"
#include "core/books.h"
#include "gst/gstr1_data.h"
#include "gst/gstr1_reports.h"
#include "gst/gstr3b.h"
#include "gst/period_vouchers.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int32_t kFrom = 20260801;
constexpr int32_t kTo = 20260831;
constexpr int32_t kYearFrom = 20260401;
constexpr int32_t kYearTo = 20270331;

// One opened copy of each set of books for the whole program; the returns only read.
Books& year_books(int64_t vouchers) {
    struct Opened {
        TempFolder folder;
        Books books;
    };
    static std::map<int64_t, std::unique_ptr<Opened>> all;
    auto& o = all[vouchers];
    if (!o) {
        o = std::make_unique<Opened>();
        o->books.open(copy_of_books(vouchers >= 1000000 ? million_spec() : year_spec(), o->folder.path().string()));
    }
    return o->books;
}

RQuery month_query(const std::string& key) {
    RQuery q;
    q.key = key;
    q.from = kFrom;
    q.to = kTo;
    return q;
}

void gstr1_of(benchmark::State& state, int32_t from, int32_t to) {
    Books& books = year_books(state.range(0));
    size_t invoices = 0;
    for (auto _ : state) {
        Gstr1Data d = gstr1_data(books, from, to);
        invoices = d.b2b.size() + d.b2cl.size() + d.cdnr.size() + d.cdnur.size();
        benchmark::DoNotOptimize(d);
    }
    state.counters["invoices"] = static_cast<double>(invoices);
}
void BM_gstr1_data_month(benchmark::State& state) { gstr1_of(state, kFrom, kTo); }
void BM_gstr1_data_year(benchmark::State& state) { gstr1_of(state, kYearFrom, kYearTo); }

void gstr1_summary_of(benchmark::State& state, const RQuery& q) {
    Books& books = year_books(state.range(0));
    int corrections = 0;
    for (auto _ : state) {
        RTable t;
        gstr1_summary(t, books, q);
        corrections = t.corrections;
        benchmark::DoNotOptimize(t);
    }
    state.counters["corrections"] = corrections;
}
void BM_gstr1_summary_month(benchmark::State& state) { gstr1_summary_of(state, month_query("gstr1")); }
// The GSTR-1 screen of the year as the user opens it: the return's figures and its GST checks.
void BM_gstr1_summary_year(benchmark::State& state) {
    RQuery q = month_query("gstr1");
    q.from = kYearFrom;
    q.to = kYearTo;
    gstr1_summary_of(state, q);
}

// The reading alone: the year's sales and notes as the returns read them, with nothing done.
void BM_gst_read_year(benchmark::State& state) {
    Books& books = year_books(state.range(0));
    size_t read = 0;
    for (auto _ : state) {
        read = 0;
        for (const char* base : {"Sales", "Credit Note", "Debit Note"})
            each_period_voucher(books, kYearFrom, kYearTo, base, [&](const Voucher& v) { read += v.entries.size(); });
    }
    state.counters["entries"] = static_cast<double>(read);
}
void BM_gstr3b_month(benchmark::State& state) {
    Books& books = year_books(state.range(0));
    const RQuery q = month_query("gstr3b");
    for (auto _ : state) {
        RTable t;
        gstr3b(t, books, q);
        benchmark::DoNotOptimize(t);
    }
}

// A small shop's books: a year of 2,000 vouchers on a few dozen masters, whose quarter's
// GSTR-1 screen the owner opens: the reading of a few hundred vouchers is all there is to wait
// for.
Books& small_shop_books() {
    struct Opened {
        TempFolder folder;
        Books books;
    };
    static Opened o;
    if (!o.books.db.handle) {
        BookSpec spec;
        spec.ledgers = 60;
        spec.items = 40;
        spec.godowns = 1;
        spec.vouchers = 2000;
        o.books.open(copy_of_books(spec, o.folder.path().string()));
    }
    return o.books;
}
void BM_gstr1_summary_small_quarter(benchmark::State& state) {
    Books& books = small_shop_books();
    RQuery q = month_query("gstr1");
    q.from = 20260401;
    q.to = 20260630;
    for (auto _ : state) {
        RTable t;
        gstr1_summary(t, books, q);
        benchmark::DoNotOptimize(t);
    }
}

// What the user waits for is the wall time: these run on a machine doing other work too.
const bool registered = [] {
    for (auto* b : {benchmark::RegisterBenchmark("BM_gstr1_data_month", BM_gstr1_data_month),
                    benchmark::RegisterBenchmark("BM_gstr1_data_year", BM_gstr1_data_year),
                    benchmark::RegisterBenchmark("BM_gst_read_year", BM_gst_read_year),
                    benchmark::RegisterBenchmark("BM_gstr1_summary_month", BM_gstr1_summary_month),
                    benchmark::RegisterBenchmark("BM_gstr1_summary_year", BM_gstr1_summary_year),
                    benchmark::RegisterBenchmark("BM_gstr3b_month", BM_gstr3b_month)}) {
        b->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
        if (million_wanted()) b->Arg(1000000);
    }
    benchmark::RegisterBenchmark("BM_gstr1_summary_small_quarter", BM_gstr1_summary_small_quarter)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

}  // namespace
