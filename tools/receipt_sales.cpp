/*
 * Turns the receipts of one cash or bank ledger into sale slots for the planner. collect_receipts
 * reads the period's Receipt register and keeps each receipt's amount into that ledger along with
 * its party. When asked, it shrinks those amounts by the payments made back to the same parties.
 * It then splits each receipt into one or more SaleSlots, either by small-invoice sizes or by a
 * cap, and finally orders the slots by date. Messages for the user are appended to p.note.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "core/books.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "tools/sales_planner.h"

namespace {

// One receipt that becomes sales.
struct ReceiptRow {
    int32_t date = 0;
    // Paise received into the chosen ledger.
    int64_t amount = 0;
    int64_t party = 0;
    // The receipt voucher's id, carried into each slot made from it.
    int64_t voucher = 0;
};

// The register rows of a base over the request's period that count: neither optional nor
// cancelled (post-dated ones do).
std::vector<RegisterRow> counted_rows(Books& books, const GenPlan& r, const std::string& base) {
    std::vector<RegisterRow> rows = books.voucher_register(r.from, r.to, base, 0, 0, false);
    // Optional and cancelled vouchers are dropped. Post-dated ones stay.
    std::erase_if(rows, [](const RegisterRow& row) { return row.optional || row.cancelled; });
    return rows;
}

// Payments back to the parties that paid in: each party's receipts shrink by its share kept.
void net_out_payments(SalesPlanner& p, std::vector<ReceiptRow>& kept) {
    const GenPlan& r = p.req;
    std::map<int64_t, int64_t> received, paid_back;
    // Per-party totals of the kept receipts. Only parties in this map can have payments counted
    // against them.
    for (const ReceiptRow& row : kept) received[row.party] = add_clamped(received[row.party], row.amount);
    for (const RegisterRow& row : counted_rows(*p.books, r, "Payment")) {
        const Voucher v = p.books->load_voucher(row.id);
        int64_t paid = 0, payee = 0;
        for (const LedgerEntry& e : v.entries) {
            // In a payment, credits out of the chosen ledger (negative amounts) add up to what was
            // paid. The first debited ledger is taken as the payee.
            if (e.ledger == r.rledger) {
                if (e.amount < 0) paid = add_clamped(paid, -e.amount);
            } else if (e.amount > 0 && payee == 0) {
                payee = e.ledger;
            }
        }
        // A payee counts only if it also paid in and, when a source party is set, only if it is
        // that party.
        if (payee != 0 && (r.rfrom == 0 || r.rfrom == payee) && paid > 0 && received.count(payee))
            paid_back[payee] = add_clamped(paid_back[payee], paid);
    }
    for (const auto& [party, back] : paid_back) {
        const int64_t in = received[party];
        if (in <= 0) continue;
        // The share is the part kept after payback: 10,000 received and 2,500 paid back gives
        // 0.75. Paying back more than was received gives 0.
        const double share = std::max(0.0, static_cast<double>(in - back) / static_cast<double>(in));
        const Ledger* l = p.books->ledger_by_id(party);
        p.note += (l ? l->name : std::string("?")) + ": received " + money_text(in, true) + ", paid back " +
                  money_text(back, true) + " - sold " + money_text(std::max<int64_t>(in - back, 0), true) + "\n";
        for (ReceiptRow& row : kept)
            if (row.party == party)
                row.amount = static_cast<int64_t>(std::llround(static_cast<double>(row.amount) * share / 100.0)) * 100;
    }
    // Receipts scaled down to zero are dropped.
    std::erase_if(kept, [](const ReceiptRow& row) { return row.amount < 1; });
}

// Amounts received into other bank ledgers in the period: the sizes small invoices follow.
std::vector<int64_t> upi_sample(SalesPlanner& p) {
    const GenPlan& r = p.req;
    std::vector<int64_t> amounts;
    // Receipts in the period that debit another ledger under Bank Accounts or Bank OD A/c supply
    // the sample of amounts.
    for (const RegisterRow& row : counted_rows(*p.books, r, "Receipt")) {
        const Voucher v = p.books->load_voucher(row.id);
        for (const LedgerEntry& e : v.entries)
            if (e.amount > 0 && e.ledger != r.rledger && p.books->ledger_by_id(e.ledger) &&
                (p.books->ledger_within(e.ledger, "Bank Accounts") || p.books->ledger_within(e.ledger, "Bank OD A/c")))
                amounts.push_back(e.amount);
    }
    std::sort(amounts.begin(), amounts.end());
    // Above 20 amounts, the largest tenth is dropped after sorting: 30 amounts keep the smallest
    // 27.
    if (amounts.size() > 20) amounts.resize(amounts.size() * 9 / 10);
    // Four or fewer amounts are too thin a sample, so the user must give the range instead.
    if (amounts.size() <= 4)
        throw std::runtime_error("Too few UPI receipts to follow: give the invoice amount range (from - to)");
    return amounts;
}

void add_slot(SalesPlanner& p, int32_t date, int64_t amount, int64_t party, int64_t receipt) {
    SaleSlot s;
    s.date = date;
    s.amount = amount;
    s.party = party;
    s.receipt = receipt;
    p.slots.push_back(std::move(s));
}

// Drops the paise of a non-negative amount: 12399 becomes 12300.
int64_t cut_to_rupees(int64_t paise) { return paise / 100 * 100; }

// Small invoices of typical sizes until the receipt is used up.
void split_small(SalesPlanner& p, const ReceiptRow& row, int64_t party, int64_t cap,
                 const std::vector<int64_t>& sample) {
    const GenPlan& r = p.req;
    int64_t left = row.amount;
    while (left > 0) {
        int64_t piece;
        if (!sample.empty()) {
            // A piece is a random sample amount, or, with no sample, a random value from rsmin to
            // rsmax inclusive.
            piece = sample[p.draw() % sample.size()];
        } else {
            // The span is at least 1, so the modulo never divides by zero when rsmax is below
            // rsmin.
            const uint64_t span = static_cast<uint64_t>(std::max<int64_t>(r.rsmax - r.rsmin + 1, 1));
            piece = r.rsmin + static_cast<int64_t>(p.draw() % span);
        }
        // Each piece is at least one rupee, then held to the cap, then held to what is left. So
        // the loop always makes progress.
        piece = std::max<int64_t>(cut_to_rupees(piece), 100);
        if (cap > 0) piece = std::min(piece, cap);
        if (piece > left) piece = left;
        const int64_t rest = left - piece;
        // A remainder of 1 to 99 paise is too small for its own invoice, so it joins this piece:
        // with 50,030 left and a piece of 50,000, the piece becomes 50,030.
        if (rest >= 1 && rest <= 99) piece = left;
        add_slot(p, row.date, piece, party, row.voucher);
        left -= piece;
    }
}

// Pieces of at most cap: the first on the receipt's day, the others on the working days before.
void split_capped(SalesPlanner& p, const ReceiptRow& row, int64_t party, int64_t cap) {
    // k is the amount over the cap, rounded up: 250,000 with a cap of 100,000 gives 249,999 /
    // 100,000 + 1 = 3 pieces.
    const int64_t k = (row.amount - 1) / cap + 1;
    std::vector<int64_t> pieces;
    int64_t left = row.amount;
    for (int64_t i = k; i >= 2; --i) {
        // Each piece starts as an even split of what is left and moves randomly by up to a tenth
        // either way. Near the cap, the move is narrowed to cap - base so the piece cannot pass
        // the cap.
        int64_t base = left / i;
        int64_t d = base / 10;
        if (cap - base <= base / 10) d = cap - base;
        if (d > 0) base += static_cast<int64_t>(p.draw() % static_cast<uint64_t>(2 * d + 1)) - d;
        int64_t piece = std::min(cut_to_rupees(base), cap);
        // Raising the piece to left - (i-1)*cap keeps the remaining i-1 pieces able to fit under
        // the cap.
        piece = std::max(piece, left - (i - 1) * cap);
        pieces.push_back(piece);
        left -= piece;
    }
    // The last piece takes the rest, so the pieces always add up to the receipt.
    pieces.push_back(left);

    std::vector<int32_t> dates{row.date};
    int32_t day = row.date;
    const int32_t floor = p.books->info.books_from;
    // Walks back at most 400 days, never before the books begin, collecting working days. If it
    // runs out, the remaining pieces share the earliest day found.
    for (int n = 0; n < 400 && dates.size() < pieces.size(); ++n) {
        day = add_days(day, -1);
        if (day < floor) break;
        if (is_working_day(p.req, day)) dates.push_back(day);
    }
    for (size_t i = 0; i < pieces.size(); ++i)
        add_slot(p, dates[std::min(i, dates.size() - 1)], pieces[i], party, row.voucher);
}

}  // namespace

void collect_receipts(SalesPlanner& p) {
    const GenPlan& r = p.req;
    if (r.rledger == 0) throw std::runtime_error("Choose the cash / bank ledger whose receipts become sales");
    std::set<int64_t> sold;
    // Receipts already turned into sales by an earlier run are left out only when asked.
    if (r.skip_sold) sold = sold_receipts(p.books->db);

    std::vector<ReceiptRow> kept;
    int64_t skipped = 0;
    for (const RegisterRow& row : counted_rows(*p.books, r, "Receipt")) {
        if (sold.count(row.id)) {
            ++skipped;
            continue;
        }
        const Voucher v = p.books->load_voucher(row.id);
        int64_t received = 0, party = 0;
        // With no source party set, every receipt matches. Otherwise that party must be among the
        // voucher's credited ledgers.
        bool matches = r.rfrom == 0;
        for (const LedgerEntry& e : v.entries) {
            if (e.ledger == r.rledger && e.amount >= 1) {
                received = add_clamped(received, e.amount);
            } else if (e.amount < 0) {
                if (party == 0) party = e.ledger;
                if (e.ledger == r.rfrom) matches = true;
            }
        }
        // The slot's party is the set source party, else the first credited ledger of the receipt.
        if (received > 0 && matches) kept.push_back({row.date, received, r.rfrom != 0 ? r.rfrom : party, row.id});
    }
    if (skipped > 0)
        p.note += int_text(skipped) + " receipt(s) already sold earlier - left out (delete their sale to sell them again)\n";
    if (r.rnet) net_out_payments(p, kept);

    std::vector<int64_t> sample;
    // A sample is needed only for small invoices when the from-to range is not fully given.
    if (r.rsmall && !(r.rsmin > 0 && r.rsmax > 0)) sample = upi_sample(p);

    for (const ReceiptRow& row : kept) {
        // With rparty set, each receipt keeps its own party. Otherwise every slot gets the
        // request's party.
        const int64_t party = r.rparty ? row.party : r.party;
        const int64_t cap = r.rcap > 0 ? r.rcap : 0;
        if (r.rsmall) {
            split_small(p, row, party, cap, sample);
        } else if (cap == 0 || row.amount <= cap) {
            add_slot(p, row.date, row.amount, party, row.voucher);
        } else {
            split_capped(p, row, party, cap);
        }
    }
    // The stable sort keeps the pieces of one receipt, and the receipts of one day, in the order
    // they were made.
    std::stable_sort(p.slots.begin(), p.slots.end(),
                     [](const SaleSlot& a, const SaleSlot& b) { return a.date < b.date; });
}
