#pragma once
// Documents for the office server: one master, one voucher or the company settings as JSON,
// with every reference to another row written as that row's uid. Local ids differ from copy
// to copy of a company; uids do not.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/db.h"
#include "core/json.h"
#include "core/online_records.h"
#include "core/sync_outbox.h"

namespace docsync {

// The table's columns that hold the id of a master (column -> target, as master_references
// gives them: an empty target means the row's "kind" decides), in ascending column order; empty
// when the table has none. Documents carry the master's uid in their place.
const std::map<std::string, std::string>& refs(const std::string& table);
// The table a reference points into: the listed target, else decided by the row's "kind".
std::string ref_target(const std::string& target, const Json& row);

// The kind's row of doc_kinds(); nullptr for any other kind ("meta" included).
const DocKind* find_kind(std::string_view kind);
// The kind whose rows a table holds ("ledgers": "ledger"); the table's own name for any other.
std::string kind_of_table(const std::string& table);

// Translates between uids and local ids for one upload batch or one application of
// downloaded documents. A uid that does not resolve is asked again at its next use, so a row
// written later under it is found.
class IdCache {
public:
    explicit IdCache(Db& database) : db(database) {}
    // 0 for an empty uid or one no row carries.
    int64_t id(const std::string& table, const std::string& uid);
    // "" for id 0, a missing row or a row without uid.
    std::string uid(const std::string& table, int64_t id);
    void put(const std::string& table, const std::string& uid, int64_t id);
    // After the row of this uid was deleted.
    void forget(const std::string& table, const std::string& uid);
    // Another copy's uid for a row of ours that kept its own (the same master made on both):
    // what that copy sent naming it finds our row.
    void alias(const std::string& table, const std::string& uid, int64_t id);
    // True for a uid that only an alias resolves: its own row gave way to ours.
    bool aliased(const std::string& table, const std::string& uid);

    Db& db;

private:
    std::map<std::string, std::map<int64_t, std::string>> uids_;
    std::map<std::string, std::map<std::string, int64_t>> ids_;
    std::map<std::string, std::map<std::string, int64_t>> aliases_;
};

// Settings keys that name a stock item by its local id (per-item profit and generation
// limits). Documents carry them as prefix + "@" + the item's uid.
struct MetaIdKey {
    std::string prefix;
    std::string ref;  // what follows the prefix: decimal id locally, "@uid" in a document
};
// The prefix and reference of a key that names an item, else false.
bool meta_id_key(const std::string& key, MetaIdKey& out);

// The table of the master a setting names by its local id ("bank_in_ledger": a ledger), else
// nullptr. Documents carry such a value as "@" + the master's uid, "" for none.
const char* setting_master_table(std::string_view key);
// The local key of a setting document's uid: an item's uid read back to its id; "" when
// that item is not here.
std::string local_setting_key(IdCache& cache, const std::string& uid);

// A stored value that JSON strings cannot carry as it is (a BLOB, or text that is not clean
// UTF-8) travels as an object with one member: "blob" or "bytes", the hex of its bytes.
Json encoded_bytes(std::string_view bytes, bool blob);
// Reads such an object back: true with the bytes and whether it was a BLOB, else false.
bool decode_bytes(const Json& value, std::string& bytes, bool& blob);

// The rows of "SELECT * FROM table WHERE condition" (arg bound to its placeholder) as JSON
// objects: references as uids, id and uid left out, and the columns named in leave_out.
// ids, when given, receives each row's id. Throws for a number that is not finite.
Json rows_json(Db& db, IdCache& cache, const std::string& table, const std::string& condition, int64_t arg,
               const std::set<std::string>& leave_out, std::vector<int64_t>* ids = nullptr);

// The content of one document; false when there is nothing to send (unknown kind, row gone).
bool build_doc(Db& db, IdCache& cache, const std::string& kind, const std::string& uid, Json& out);

// The next outbox documents in outbox order, at most limit; last_id is the largest outbox id
// read (0 when empty), skipped entries included, for drop_sent after a successful upload.
// A document that cannot be written as JSON fails the whole batch with its kind and uid.
std::vector<Doc> take_batch(Db& db, int limit, int64_t& last_id);

}  // namespace docsync
