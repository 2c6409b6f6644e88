#pragma once
// Every place the books name a master: the columns that hold a master's id (and the few that
// hold its name), with what each deletion says while one still names it. A master is deleted
// only when nothing names it, asked once, here, inside the deletion's write (this window's
// delete and one arriving from another copy alike); a save that names a master by id asks the
// file for it under its own write lock, so a delete committed meanwhile cannot slip between.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db.h"
#include "core/master_renames.h"

class Books;
struct Voucher;

struct MasterReference {
    const char* table;   // the table whose rows name a master
    const char* column;  // the column that names it
    // The master's table; "" where the row's kind says which (a budget line of kind "group"
    // names a group, any other a ledger).
    const char* target;
    // The kind of record the row is or belongs to ("voucher", "item", "budget" ...), as the
    // synchronised documents name kinds.
    const char* user;
    // SQL over the row (alias r) giving the name a refusal calls that record by; "" for none.
    const char* user_name;
    // The refusal of the master's deletion while a row names it. Words holding "%" follow
    // "<What> '<name>' ", "%" standing for user_name, and end in "; it cannot be deleted".
    // Null where the row lets go of the master as it goes (release_master).
    const char* refusal;
    // The column holds the master's name (matched without regard to case), not its id.
    bool by_name = false;
};

// Every reference of the books; those to one master's table in the order its deletion asks them.
const std::vector<MasterReference>& master_references();
// The table a reference's column points into (its `target`) for a row of that kind.
std::string reference_target(std::string_view target, std::string_view row_kind);
// Whether the reference can name a master of `table`; `condition` then holds what else a row
// must hold to name one there (" AND r.kind='group'"), over its columns prefixed by `row`
// ("r." or "").
bool reference_names(const MasterReference& reference, std::string_view table, std::string_view row,
                     std::string& condition);
// What else such a row must hold to be another record's use of the master with that id: the
// master's own rows (a ledger's opening bills) and the master itself are none.
std::string use_condition(const MasterReference& reference, std::string_view table, int64_t id, std::string_view row);

// One record that names a master.
struct MasterUse {
    const MasterReference* reference = nullptr;
    std::string user_name;  // as reference->user_name gives it
};
// The first record that names the master of `table` with that id, the master's own rows aside
// (a ledger's opening bills, an item's opening stock go with it); none when nothing does.
std::optional<MasterUse> master_use(Db& db, std::string_view table, int64_t id);
// What the deletion of the master, called `what` ("Ledger") and `name`, says while `use` names it.
std::string use_refusal(const MasterUse& use, const std::string& what, const std::string& name);
// Inside the deletion's write, before the master's row goes: what goes with it. Its own rows that
// no cascade takes (a ledger's opening bills, an item's settings) are deleted, and rows that
// name it only to use it let go of it (a voucher type's tax ledger, held by name, is cleared, as
// it follows the ledger's renames).
void release_master(Db& db, std::string_view table, int64_t id);

// The table of the masters of the kind, as the synchronised documents' kinds give it.
const char* master_table(MasterKind kind);
// The column the masters of the table are named by ("symbol" for units).
const char* master_name_column(std::string_view table);

// The name of the master as the masters in memory hold it; "" when they hold none of that id.
std::string master_name_held(const Books& books, MasterKind kind, int64_t id);
// The name this window last read the master by: in memory, else as the reading that found it
// deleted had it; "" when this window never knew it.
std::string master_name_as_read(const Books& books, MasterKind kind, int64_t id);

// Inside a save's write transaction: refuses an id (other than 0) of a master of the kind that
// the file no longer holds, naming the master as this window last read it ("Godown 'Yard' was
// deleted in another window - choose another godown"); "<What> not found" when this window
// never knew it.
void require_master_filed(Books& books, MasterKind kind, int64_t id);
// The same for a master held by its name (an item's stock category): refused only when this
// window knows a master of that name that the file no longer holds.
void require_master_name_filed(Books& books, MasterKind kind, const std::string& name);
// Every master the voucher names (its type aside, which the save reads itself), when another
// window may have deleted one since this window read the masters.
void require_voucher_masters_filed(Books& books, const Voucher& v);
