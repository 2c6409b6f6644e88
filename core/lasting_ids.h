#pragma once
// Ids that other windows hold: a master's (a voucher's party, a line's item, a report's ledger,
// a cost-centre allocation) and a voucher's (an open alteration). Such an id is never given to
// another row, so a window that still holds one finds it gone instead of finding whatever was
// made after it: the tables take their ids through AUTOINCREMENT, which never goes below the
// highest id the table ever held.
#include <string>

#include "core/db.h"

// The names of the tables whose ids are never given twice, as an SQL list: 'groups','ledgers',...
const std::string& lasting_id_tables();

// Whether a table of the list still reuses ids: a file of an earlier build, which its first open
// rebuilds (keep_ids_lasting). Reads only.
bool ids_reused(Db& db);

// Gives a file of an older layout (whose tables reuse the highest id once its row is deleted)
// lasting ids, each table rebuilt under the same layout with every row, index and trigger as it
// was, its ids counted on from its highest; reads only on a file that has them. Inside a
// transaction it rebuilds only with the foreign keys turned off before it.
void keep_ids_lasting(Db& db);
