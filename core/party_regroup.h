#pragma once
// Shows each party ledger under the side of its balance for the length of a balance report:
// a debtor in credit among the creditors and the other way round.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/books.h"

// While one is alive the ledgers in memory carry the regrouped parents; the file keeps the
// true groups throughout, and Books::save_ledger refuses, so no ledger copied from memory can
// write a borrowed group into it. Destruction, by any path, puts the true groups back.
class PartyRegroup {
public:
    PartyRegroup(Books& books, int32_t from, int32_t to);
    ~PartyRegroup();
    PartyRegroup(const PartyRegroup&) = delete;
    PartyRegroup& operator=(const PartyRegroup&) = delete;

    struct Moved {
        size_t position = 0;  // in Books::ledgers
        int64_t ledger = 0;
        int64_t group = 0;     // the true group
        int64_t shown_in = 0;  // the group it was moved to
    };

    Books& books;
    std::vector<Moved> moved;

private:
    void restore() noexcept;
};
