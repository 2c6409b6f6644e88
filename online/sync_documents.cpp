/*
 * Turns local database rows into the JSON documents that go to the office. build_doc assembles one
 * record's document from its row and child rows, and rows_json writes reference columns as the
 * uids of their targets instead of local ids. IdCache keeps uid-to-id maps for each table, plus
 * aliases, for the whole of one build. take_batch reads the outbox in id order and builds each
 * queued document. Stored values keep their SQLite type, and text that is not clean UTF-8 travels
 * hex-encoded in a one-member object that decode_bytes reverses.
 */
#include "online/sync_documents.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/hex_text.h"
#include "core/master_references.h"
#include "core/utf16.h"
#include "online/replaced_changes.h"

namespace docsync {

namespace {

Json string_json(std::string text) {
    Json j;
    j.kind = Json::String;
    j.text = std::move(text);
    return j;
}

// Keeps the number's text exactly as given.
Json number_json(std::string text) {
    Json j;
    j.kind = Json::Number;
    j.text = std::move(text);
    return j;
}

// The stored value as JSON, by the type stored in this row. Doubles use the shortest text
// that reads back to the same double; infinity has no JSON form and is refused.
Json stored_value(sqlite3_stmt* s, int col) {
    // The JSON kind follows the type stored in this row, not the column's declaration.
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_INTEGER:
        return number_json(std::to_string(sqlite3_column_int64(s, col)));
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(s, col);
        if (!std::isfinite(v))
            throw std::runtime_error(std::string("the value of ") + sqlite3_column_name(s, col) +
                                     " is not a finite number");
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
        if (ec != std::errc()) throw std::runtime_error("a number could not be written");
        return number_json(std::string(buffer, end));
    }
    case SQLITE_NULL:
        return Json();
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, col));
        // An empty blob may give a null pointer, so "" stands in for it with length 0.
        return encoded_bytes(std::string_view(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(s, col))), true);
    }
    default: {
        std::string text = column_text(s, col);
        if (is_clean_utf8(text)) return string_json(std::move(text));
        // Text that is not clean UTF-8 is marked "bytes" rather than "blob", so decoding can tell
        // the two apart.
        return encoded_bytes(text, false);
    }
    }
}

// The company settings: every key but the working date, the sync state and screen options.
Json settings_json(Db& db, IdCache& cache) {
    Json out;
    out.kind = Json::Object;
    Stmt s(db,
           "SELECT k,v FROM meta WHERE k<>'today' AND substr(k,1,5)<>'sync_' AND substr(k,1,4)<>'cfg.' ORDER BY k");
    while (s.step()) {
        std::string key = column_text(s.stmt, 0);
        // Keys are the program's own; one that JSON cannot carry is no setting of ours.
        if (!is_clean_utf8(key)) continue;
        MetaIdKey idkey;
        if (meta_id_key(key, idkey)) {
            // Only keys that hold a local numeric item id are converted; keys already in "@" form
            // or with an empty ref are skipped.
            if (idkey.ref.empty() || idkey.ref[0] == '@') continue;
            int64_t item = 0;
            auto [end, ec] = std::from_chars(idkey.ref.data(), idkey.ref.data() + idkey.ref.size(), item);
            const std::string uid = ec == std::errc() && end == idkey.ref.data() + idkey.ref.size()
                                        ? cache.uid("items", item)
                                        : std::string();
            // The setting of an item that is gone (or never synchronised) means nothing elsewhere.
            if (uid.empty()) continue;
            // Example: a key with item 12, whose uid is "abc", becomes the prefix followed by
            // "@abc".
            key = idkey.prefix + "@" + uid;
        }
        Json doc;
        // A setting that build_doc refuses, such as one that does not travel, is left out.
        if (!build_doc(db, cache, "setting", key, doc)) continue;
        out.members.emplace_back(std::move(key), doc.get("value"));
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Returns -1 for any character that is not a hex digit.
    return -1;
}

}  // namespace

// Built once from master_references, leaving out references by name, as a map from table to column
// to target. A table with no references gets the shared empty map.
const std::map<std::string, std::string>& refs(const std::string& table) {
    static const std::map<std::string, std::map<std::string, std::string>> by_table = [] {
        std::map<std::string, std::map<std::string, std::string>> m;
        for (const MasterReference& r : master_references())
            if (!r.by_name) m[r.table][r.column] = r.target;
        return m;
    }();
    static const std::map<std::string, std::string> none;
    auto it = by_table.find(table);
    return it == by_table.end() ? none : it->second;
}

std::string ref_target(const std::string& target, const Json& row) {
    const Json& kind = row.get("kind");
    // The row's "kind" member is passed so that references whose target depends on the kind can be
    // resolved.
    return reference_target(target, kind.kind == Json::String ? std::string_view(kind.text) : std::string_view());
}

std::string kind_of_table(const std::string& table) {
    for (const DocKind& k : doc_kinds())
        if (table == k.table) return k.kind;
    // A table with no document kind gives back its own name.
    return table;
}

const DocKind* find_kind(std::string_view kind) {
    for (const DocKind& k : doc_kinds())
        if (kind == k.kind) return &k;
    return nullptr;
}

int64_t IdCache::id(const std::string& table, const std::string& uid) {
    // An empty uid always maps to 0.
    if (uid.empty()) return 0;
    auto& known = ids_[table];
    if (auto it = known.find(uid); it != known.end()) return it->second;
    const std::string sql = "SELECT id FROM " + table + " WHERE uid=?";
    Stmt s(db, sql.c_str());
    s.bind(uid);
    const int64_t found = s.step() ? sqlite3_column_int64(s.stmt, 0) : 0;
    // Only ids that were found are cached. A miss is looked up again next time, so a row added
    // later is still found.
    if (found != 0) put(table, uid, found);
    if (found != 0) return found;
    auto& others = aliases_[table];
    auto it = others.find(uid);
    // Aliases are consulted only after the table has no row for the uid.
    return it == others.end() ? 0 : it->second;
}

void IdCache::alias(const std::string& table, const std::string& uid, int64_t id) { aliases_[table][uid] = id; }

bool IdCache::aliased(const std::string& table, const std::string& uid) { return aliases_[table].count(uid) > 0; }

std::string IdCache::uid(const std::string& table, int64_t id) {
    if (id == 0) return "";
    auto& known = uids_[table];
    if (auto it = known.find(id); it != known.end()) return it->second;
    const std::string sql = "SELECT COALESCE(uid,'') FROM " + table + " WHERE id=?";
    Stmt s(db, sql.c_str());
    s.bind(id);
    // Misses are cached as "", so a caller that adds rows must call put or forget before asking
    // again for that id.
    std::string found = s.step() ? column_text(s.stmt, 0) : std::string();
    known[id] = found;
    return found;
}

// Keeps both maps one-to-one. Example: put(t, "a", 5) followed by put(t, "b", 5) drops the entry
// "a" → 5.
void IdCache::put(const std::string& table, const std::string& uid, int64_t id) {
    auto& by_uid = ids_[table];
    auto& by_id = uids_[table];
    if (auto old = by_uid.find(uid); old != by_uid.end()) by_id.erase(old->second);
    if (auto old = by_id.find(id); old != by_id.end()) by_uid.erase(old->second);
    by_uid[uid] = id;
    by_id[id] = uid;
}

void IdCache::forget(const std::string& table, const std::string& uid) {
    ids_[table].erase(uid);
    // The whole id-to-uid map of the table is cleared, cached misses included.
    uids_[table].clear();
}

bool meta_id_key(const std::string& key, MetaIdKey& out) {
    for (const std::string& p : item_setting_prefixes()) {
        // The key must be longer than the prefix; the first matching prefix in list order wins.
        if (key.size() > p.size() && key.compare(0, p.size(), p) == 0) {
            out.prefix = p;
            out.ref = key.substr(p.size());
            return true;
        }
    }
    return false;
}

Json encoded_bytes(std::string_view bytes, bool blob) {
    Json out;
    out.kind = Json::Object;
    // The member name ("blob" or "bytes") records the source kind, so decode_bytes can restore it.
    out.members.emplace_back(blob ? "blob" : "bytes", string_json(to_hex(bytes)));
    return out;
}

bool decode_bytes(const Json& value, std::string& bytes, bool& blob) {
    // The check is strict: one member, an even-length hex string, and digits of either case. On
    // failure bytes and blob are left unchanged.
    if (value.kind != Json::Object || value.members.size() != 1) return false;
    const auto& [name, hex] = value.members[0];
    if ((name != "blob" && name != "bytes") || hex.kind != Json::String || hex.text.size() % 2 != 0) return false;
    std::string out;
    out.reserve(hex.text.size() / 2);
    for (size_t i = 0; i < hex.text.size(); i += 2) {
        const int hi = hex_digit(hex.text[i]), lo = hex_digit(hex.text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    bytes = std::move(out);
    blob = name == "blob";
    return true;
}

Json rows_json(Db& db, IdCache& cache, const std::string& table, const std::string& condition, int64_t arg,
               const std::set<std::string>& leave_out, std::vector<int64_t>* ids) {
    Json out;
    out.kind = Json::Array;
    const auto& references = refs(table);
    // condition is appended as it stands and may carry an ORDER BY; it takes exactly one bound
    // argument.
    const std::string sql = "SELECT * FROM " + table + " WHERE " + condition;
    Stmt s(db, sql.c_str());
    s.bind(arg);
    const int n = sqlite3_column_count(s.stmt);
    std::vector<std::string> names(static_cast<size_t>(n));
    int kind_col = -1;
    for (int i = 0; i < n; ++i) {
        names[static_cast<size_t>(i)] = sqlite3_column_name(s.stmt, i);
        // The kind column is located once, so each row's kind can be read before its references
        // are written.
        if (names[static_cast<size_t>(i)] == "kind") kind_col = i;
    }
    while (s.step()) {
        const std::string row_kind = kind_col >= 0 ? column_text(s.stmt, kind_col) : std::string();
        Json row;
        row.kind = Json::Object;
        for (int i = 0; i < n; ++i) {
            const std::string& name = names[static_cast<size_t>(i)];
            if (name == "id") {
                // Ids are never written to the document. They are collected in row order so
                // callers can match child rows by position.
                if (ids) ids->push_back(sqlite3_column_int64(s.stmt, i));
                continue;
            }
            // The uid travels with the document itself, and leave_out drops the parent links of
            // child rows.
            if (name == "uid" || leave_out.count(name)) continue;
            if (auto r = references.find(name); r != references.end()) {
                const std::string target = reference_target(r->second, row_kind);
                // An id of 0, or a row that is missing, gives an empty uid string.
                row.set(name, string_json(cache.uid(target, sqlite3_column_int64(s.stmt, i))));
            } else {
                row.set(name, stored_value(s.stmt, i));
            }
        }
        out.items.push_back(std::move(row));
    }
    return out;
}

const char* setting_master_table(std::string_view key) {
    // The bank import's ledgers for unmatched money in and out.
    if (key == "bank_in_ledger" || key == "bank_out_ledger") return "ledgers";
    return nullptr;
}

std::string local_setting_key(IdCache& cache, const std::string& uid) {
    MetaIdKey idkey;
    // Keys that are not item settings pass through unchanged. For an item setting, "" means the
    // item is not here, so there is no local key.
    if (!meta_id_key(uid, idkey)) return uid;
    if (idkey.ref.size() < 2 || idkey.ref[0] != '@') return "";
    const int64_t item = cache.id("items", idkey.ref.substr(1));
    return item == 0 ? "" : idkey.prefix + std::to_string(item);
}

bool build_doc(Db& db, IdCache& cache, const std::string& kind, const std::string& uid, Json& out) {
    if (kind == "meta") {
        // The "meta" document is always built, even when it has no settings.
        out = settings_json(db, cache);
        return true;
    }
    if (kind == "setting") {
        const std::string key = local_setting_key(cache, uid);
        if (key.empty() || !setting_travels(key)) return false;
        Stmt s(db, "SELECT v FROM meta WHERE k=?");
        s.bind(key);
        if (!s.step()) return false;
        Json value = stored_value(s.stmt, 0);
        // Null and numeric values travel as strings.
        if (value.kind == Json::Null) value = string_json("");
        else if (value.kind == Json::Number) value = string_json(value.text);
        if (const char* table = setting_master_table(key); table && value.kind == Json::String) {
            // A local row id means another row elsewhere: the master travels by its uid.
            int64_t id = 0;
            auto [end, ec] = std::from_chars(value.text.data(), value.text.data() + value.text.size(), id);
            const bool whole = ec == std::errc() && end == value.text.data() + value.text.size();
            const std::string master = whole ? cache.uid(table, id) : std::string();
            // Example: a value of "7" becomes "@" followed by ledger 7's uid. A non-numeric value
            // or an unknown id becomes "".
            value = string_json(master.empty() ? "" : "@" + master);
        }
        out = Json();
        out.kind = Json::Object;
        out.set("value", std::move(value));
        return true;
    }
    const DocKind* k = find_kind(kind);
    if (!k) return false;
    const std::string table = k->table;
    const int64_t id = cache.id(table, uid);
    // A record that is not here cannot be built; take_batch skips it.
    if (id == 0) return false;
    Json rows = rows_json(db, cache, table, "id=?", id, {});
    if (rows.items.empty()) return false;
    Json data = std::move(rows.items[0]);
    if (kind == "ledger") {
        // Only opening bills: the bills of vouchers travel in the vouchers' documents.
        data.set("opening_bills", rows_json(db, cache, "bills", "ledger=? AND voucher IS NULL ORDER BY id", id,
                                            {"ledger", "voucher", "entry"}));
    } else if (kind == "item") {
        data.set("openings", rows_json(db, cache, "item_openings", "item=? ORDER BY id", id, {"item"}));
    } else if (kind == "budget") {
        data.set("lines", rows_json(db, cache, "budget_lines", "budget=? ORDER BY id", id, {"budget"}));
    } else if (kind == "voucher") {
        std::vector<int64_t> entry_ids;
        // Entry ids are collected in the same seq,id order as the entries, so index i pairs each
        // entry with its bills and cost-centre allocations.
        Json entries = rows_json(db, cache, "entries", "voucher=? ORDER BY seq,id", id, {"voucher"}, &entry_ids);
        for (size_t i = 0; i < entries.items.size(); ++i) {
            entries.items[i].set("bills", rows_json(db, cache, "bills", "entry=? ORDER BY id", entry_ids[i],
                                                    {"voucher", "entry"}));
            entries.items[i].set("ccs", rows_json(db, cache, "cc_allocs", "entry=? ORDER BY id", entry_ids[i], {"entry"}));
        }
        data.set("entries", std::move(entries));
        Json inv = rows_json(db, cache, "inv", "voucher=? ORDER BY seq,id", id, {"voucher", "entry"});
        // Lines point at their entry by its position, the one link that means the same in
        // every copy.
        Stmt s(db, "SELECT COALESCE(entry,0) FROM inv WHERE voucher=? ORDER BY seq,id");
        s.bind(id);
        for (size_t n = 0; n < inv.items.size() && s.step(); ++n) {
            const int64_t entry = sqlite3_column_int64(s.stmt, 0);
            int64_t pos = -1;
            for (size_t e = 0; e < entry_ids.size(); ++e)
                if (entry_ids[e] == entry) pos = static_cast<int64_t>(e);
            // pos stays -1 for a line with no entry. A line on the third entry gets 2.
            inv.items[n].set("entry", number_json(std::to_string(pos)));
        }
        data.set("inv", std::move(inv));
    }
    out = std::move(data);
    return true;
}

std::vector<Doc> take_batch(Db& db, int limit, int64_t& last_id) {
    // last_id ends at the id of the last outbox row read, including rows skipped because build_doc
    // refused them; it stays 0 when the outbox is empty.
    last_id = 0;
    IdCache cache(db);
    std::vector<Doc> batch;
    Stmt s(db, "SELECT id,kind,uid,deleted FROM sync_outbox ORDER BY id LIMIT ?");
    s.bind(limit);
    while (s.step()) {
        last_id = sqlite3_column_int64(s.stmt, 0);
        Doc d;
        d.kind = column_text(s.stmt, 1);
        d.uid = column_text(s.stmt, 2);
        d.deleted = sqlite3_column_int64(s.stmt, 3) != 0;
        if (d.deleted) {
            // A deletion carries an empty object as its data.
            d.data.kind = Json::Object;
            batch.push_back(std::move(d));
            continue;
        }
        try {
            if (!build_doc(db, cache, d.kind, d.uid, d.data)) continue;
        } catch (const std::exception& e) {
            // A build failure is rethrown with the record's name, so the user sees which record
            // could not go up.
            throw std::runtime_error("Cannot upload " + record_name(db, d.kind, d.uid) + ": " + e.what());
        }
        batch.push_back(std::move(d));
    }
    return batch;
}

}  // namespace docsync
