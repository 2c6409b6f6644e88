#pragma once
// Generated runs of vouchers that hold every kind of write: after each save, now and then one
// of the saved vouchers is deleted, cancelled or altered at random.
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "core/books.h"
#include "core/voucher.h"

// One roll in `odds`: deletes, cancels or alters (with `alter`, then saves) a random one of
// `saved`, which must not be empty.
inline void random_write(Books& books, std::vector<int64_t>& saved, std::mt19937_64& rng, int64_t odds,
                         const std::function<void(Voucher&)>& alter) {
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    const int64_t roll = pick(0, odds - 1);
    const int64_t other = saved[static_cast<size_t>(pick(0, static_cast<int64_t>(saved.size()) - 1))];
    if (roll == 0) {
        books.delete_voucher(other);
        std::erase(saved, other);
    } else if (roll == 1) {
        books.cancel_voucher(other);
    } else if (roll == 2) {
        Voucher w = books.load_voucher(other);
        alter(w);
        books.save_voucher(w);
    }
}
