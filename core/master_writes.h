#pragma once
// A count of the writes to the masters' tables (groups, ledgers, voucher types, units, stock
// groups and categories, godowns, items, cost centres), kept in the company file by triggers
// whoever writes them: this window, another window, a download. A window reads the masters
// into memory once and reads them again only when the count has moved since.
#include <cstdint>

#include "core/db.h"
#include "core/kept_tables.h"

// Makes the count and its triggers when `seen`, the file's layout as read, lacks any; on a file
// that has them, reads and writes nothing more.
void install_master_writes(Db& db, const KeptLayout& seen);

// The count as the file holds it now; -1 on a file without it.
int64_t master_writes(Db& db);
