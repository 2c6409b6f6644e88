#pragma once
// How often the books read every number of a voucher type on this connection: the first new
// voucher of a type the file does not know the highest number of.
#include <cstdint>

#include "core/books.h"

inline int64_t number_scans(Books& b) {
    int64_t runs = 0;
    auto it = b.db.cache.find("SELECT number FROM vouchers WHERE vtype=?");
    if (it != b.db.cache.end())
        for (sqlite3_stmt* s : it->second) runs += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0);
    return runs;
}
