#pragma once
// Which ledgers and stock items the writes of this connection have touched since they were
// last taken: marked by temporary triggers, so every road that writes (a voucher saved or
// deleted, a master altered, an import) is seen, and a figure kept per ledger or item can be
// refreshed for those alone. Writes by another connection are not seen: a keeper of such
// figures also compares the file's data version (core/books_stamp.h).
#include <cstdint>
#include <vector>

#include "core/db.h"

struct TouchedMasters {
    bool all = false;  // everything counts as touched: the marks were only now set up
    std::vector<int64_t> ledgers;
    std::vector<int64_t> items;
};

// The marks since the last call, cleared; on a connection without the triggers, sets them up
// and answers `all`.
TouchedMasters take_touched_masters(Db& db);
