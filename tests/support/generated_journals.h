#pragma once
// Two years of generated journals over a handful of ledgers, with every kind of write among
// them (deleted, cancelled, altered, optional and post-dated vouchers, a ledger twice in one
// voucher) and one ledger that only a few vouchers touch.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "tests/support/random_writes.h"

struct GeneratedJournals {
    std::vector<int64_t> ledgers;  // the busy ones, Cash first and busiest
    int64_t rare = 0;              // in three vouchers only
};

inline GeneratedJournals generate_journals(Books& books, int count, uint64_t seed = 20260401) {
    GeneratedJournals g;
    auto make = [&](const std::string& name, const std::string& group) {
        Ledger l;
        l.name = name;
        l.grp = books.group_by_name(group)->id;
        return books.save_ledger(l);
    };
    g.ledgers.push_back(books.ledger_by_name("Cash")->id);
    g.ledgers.push_back(make("HDFC Bank", "Bank Accounts"));
    g.ledgers.push_back(make("Rent", "Indirect Expenses"));
    g.ledgers.push_back(make("Counter Sales", "Sales Accounts"));
    for (int i = 0; i < 6; ++i) g.ledgers.push_back(make("Party " + std::to_string(i), "Sundry Debtors"));
    g.rare = make("Rare Charges", "Indirect Expenses");

    const int64_t journal = books.vtype_by_name("Journal")->id;
    std::mt19937_64 rng(seed);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    auto entry = [](int64_t ledger, int64_t amount) {
        LedgerEntry e;
        e.ledger = ledger;
        e.amount = amount;
        return e;
    };
    const auto last = static_cast<int64_t>(g.ledgers.size()) - 1;
    std::vector<int64_t> saved;
    Tx batch(books.db);
    for (int n = 0; n < count; ++n) {
        Voucher v;
        v.vtype = journal;
        v.date = add_days(20260401, static_cast<int32_t>(pick(0, 729)));
        const int64_t amount = pick(1, 5'000'000);
        const int64_t dr = n % (count / 3 + 1) == 7 ? g.rare : g.ledgers[static_cast<size_t>(pick(0, last))];
        // Every other voucher through Cash: one busy account, longer than a few pages.
        const int64_t cr = n % 2 ? g.ledgers[0] : g.ledgers[static_cast<size_t>(pick(0, last))];
        v.entries = {entry(dr, amount), entry(cr, -amount)};
        v.optional = pick(0, 19) == 0;
        v.postdated = pick(0, 9) == 0;
        saved.push_back(books.save_voucher(v));
        random_write(books, saved, rng, 20, [&](Voucher& w) {
            w.date = add_days(20260401, static_cast<int32_t>(pick(0, 729)));
            w.entries[0].amount += 1;
            w.entries.push_back(entry(w.entries[0].ledger, -1));  // the same ledger twice
        });
    }
    batch.commit();
    return g;
}
