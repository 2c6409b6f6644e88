#pragma once
// The vouchers the GST returns and checks read: one base type over a date range, as Books
// would load them one by one, but read as rows a voucher at a time, since a year's return goes
// through hundreds of thousands of them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/voucher.h"

// Calls `visit` with each voucher of the base dated from..to inclusive, by date then id,
// without the optional and cancelled ones (post-dated ones are kept). Each has its header
// (type, number, date, reference number and date, party, reverse charge, e-commerce operator,
// ship-to state) and its ledger entries in stored order with their inventory lines in line
// order, and for the note bases their bills (which name the invoice a note changes); other
// vouchers' bills, cost centres and inventory lines tied to no entry are not read. The voucher given is
// refilled for the next one: a visitor keeps what it needs, not the voucher.
// With `numbered`, every voucher of the range that is not optional, the cancelled ones too, is
// also told by type, number and whether it is cancelled, in the same order, from the same read.
using NumberedVisit = std::function<void(int64_t vtype, const std::string& number, bool cancelled)>;
void each_period_voucher(Books& books, int32_t from, int32_t to, const std::string& base,
                         const std::function<void(const Voucher&)>& visit, const NumberedVisit* numbered = nullptr);

// About how many vouchers of these bases are dated from..to, from the kept day totals: room to
// take at once for what a reading keeps, not a count to show.
size_t period_voucher_estimate(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases);

// What each_period_voucher_made (below) is built on: a voucher is prepared into place `place`
// of batch `batch` (below kAheadBatches and kAheadBatchSize) and visited there; a batch is
// prepared again only after its visits.
constexpr size_t kAheadBatches = 96, kAheadBatchSize = 512;
using PrepareAt = std::function<void(const Voucher&, size_t batch, size_t place)>;
using VisitAt = std::function<void(size_t batch, size_t place)>;
void each_period_voucher_at(Books& books, int32_t from, int32_t to, const std::string& base,
                            const PrepareAt& prepare, const VisitAt& visit, const NumberedVisit* numbered);

// The vouchers as each_period_voucher gives them, read a batch ahead on threads of their own
// while `visit` and `numbered` run on the calling thread, with the work on each voucher split:
// `prepare` makes it into what the caller keeps of it, and `visit` is given that, in order. For
// a long period the reading and the work on what was read take turns no more. Until it returns,
// the books' file is the reading threads': `prepare`, `visit` and `numbered` may use the books'
// masters in memory but must not read the file (a statement prepared on the calling thread
// meanwhile is refused). When several readers share a long period each prepares what it reads,
// so `prepare` uses nothing shared but the masters (the readers run at once); a lone reader
// leaves it to the calling thread. The note bases are read in turn, and both may read the file:
// a note is looked up with the invoice it changes.
template <class Made>
void each_period_voucher_made(Books& books, int32_t from, int32_t to, const std::string& base,
                              const std::function<void(const Voucher&, Made&)>& prepare,
                              const std::function<void(Made&)>& visit, const NumberedVisit* numbered = nullptr) {
    // Each batch's places are the one reader's that fills it, then the calling thread's.
    std::vector<std::vector<Made>> made(kAheadBatches);
    each_period_voucher_at(
        books, from, to, base,
        [&](const Voucher& v, size_t batch, size_t place) {
            std::vector<Made>& in = made[batch];
            if (in.size() <= place) in.resize(place + 1);
            prepare(v, in[place]);
        },
        [&](size_t batch, size_t place) { visit(made[batch][place]); }, numbered);
}
