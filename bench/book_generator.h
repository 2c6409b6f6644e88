#pragma once
// Large books for the benchmarks: thousands of masters and a year of vouchers, made through
// the same Books calls the program uses and from a fixed seed, so every run measures the
// same books. Made books are kept on disk under build/bench-data, one folder per set of
// parameters, and made again only when missing.
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/books.h"

struct BookSpec {
    int ledgers = 5000;
    int items = 3000;
    int godowns = 10;
    int vouchers = 0;  // spread over 20260401-20270331
    uint64_t seed = 20260401;
};

// The 5,000-ledger, 3,000-item company, with no vouchers or with a year of 100,000.
BookSpec masters_spec();
BookSpec year_spec();
// The same company with a year of 1,000,000 vouchers. Making it takes minutes and about
// 1 GB, so the benchmarks use it only when BEXLA_BENCH_MILLION=1 is set (million_wanted).
BookSpec million_spec();
bool million_wanted();

// The masters vouchers are made from, found by group in an open company.
struct BookMasters {
    std::vector<int64_t> debtors, creditors, expenses, incomes, banks, items, godowns;
    int64_t cash = 0, sales = 0, purchase = 0, cgst = 0, sgst = 0;
};
BookMasters find_masters(const Books& books);

// Vouchers of mixed types in date order: sales and purchases with item lines and GST,
// receipts and payments against the parties' open bills, journals. `next` makes one; after it
// is saved, `saved` records the bill it opened or settled so later vouchers can refer to it.
class VoucherMaker {
public:
    // The dates of `spread` vouchers run over the year once; later ones start it again.
    VoucherMaker(const Books& books, uint64_t seed, int spread);
    Voucher next();
    void saved(const Voucher& v);

private:
    struct OpenBill {
        std::string name;
        int64_t amount = 0;  // what is still open, always positive
    };
    int64_t pick(int64_t lo, int64_t hi);  // lo..hi inclusive
    int64_t any(const std::vector<int64_t>& ids);
    int64_t party(const std::vector<int64_t>& ids);
    int32_t date_of(int64_t n) const;
    Voucher sale(int32_t date);
    Voucher purchase(int32_t date);
    Voucher receipt(int32_t date);
    Voucher payment(int32_t date);
    Voucher journal(int32_t date);
    std::vector<InvLine> lines(bool buying, int64_t& taxable, int64_t& tax_half);
    bool settle(LedgerEntry& party_entry, std::deque<OpenBill>& bills, int64_t sign);
    int64_t owing(std::vector<int64_t>& list, std::unordered_map<int64_t, std::deque<OpenBill>>& open,
                  const std::vector<int64_t>& all);

    const Books& books_;
    BookMasters m_;
    std::mt19937_64 rng_;
    int spread_;
    int64_t made_ = 0;
    int64_t supplier_bill_ = 0;
    int64_t sales_type_ = 0, purchase_type_ = 0, receipt_type_ = 0, payment_type_ = 0, journal_type_ = 0;
    std::unordered_map<int64_t, std::deque<OpenBill>> owed_to_us_, owed_by_us_;
    std::vector<int64_t> debtors_owing_, creditors_owed_;  // may repeat or be settled already
    std::unordered_map<int64_t, double> item_rate_;
};

// Saves the masters a BookSpec asks for into an open company, as one MasterBatch.
void add_masters(Books& books, const BookSpec& spec);
// Saves spec.vouchers vouchers, 1,000 to a savepoint, with the history log quiet.
void add_vouchers(Books& books, const BookSpec& spec);
// Makes the whole company in a new numbered folder of data_folder; returns its books.db.
std::string generate_books(const std::string& data_folder, const BookSpec& spec);
// The kept books for a BookSpec, made first when missing.
std::string cached_books(const BookSpec& spec);
// A copy of the kept books in folder (opening a company writes to its file, and the kept
// books must stay as made); returns the copy's books.db.
std::string copy_of_books(const BookSpec& spec, const std::string& folder);
