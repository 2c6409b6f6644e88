#include "online/document_apply.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "core/ledger_totals.h"
#include "core/master_references.h"
#include "core/sync_outbox.h"
#include "core/voucher_numbers.h"
#include "online/replaced_changes.h"

namespace docsync {

namespace {

bool has_fraction(const std::string& number) { return number.find_first_of(".eE") != std::string::npos; }

// Why a document that names a row not here is not written; the row is named by its kind only,
// as its uid means nothing to the user.
std::string waits_for(const std::string& table) {
    return "waits for " + kind_words(kind_of_table(table)) + " that has not arrived here yet";
}

int64_t integer_of(const std::string& number) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    if (ec != std::errc() || end != number.data() + number.size())
        throw std::runtime_error("the number " + number + " is out of range");
    return v;
}

double double_of(const std::string& number) {
    double v = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(v))
        throw std::runtime_error("the number " + number + " is out of range");
    return v;
}

// One value to bind.
struct Value {
    enum Type { Null, Int, Real, Text, Blob } type = Null;
    int64_t i = 0;
    double d = 0;
    std::string s;
};

void bind_value(Stmt& s, const Value& v) {
    switch (v.type) {
    case Value::Null: s.bind_null(); break;
    case Value::Int: s.bind(v.i); break;
    case Value::Real: s.bind(v.d); break;
    case Value::Text: s.bind(v.s); break;
    case Value::Blob:
        if (sqlite3_bind_blob(s.stmt, ++s.bound, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(s.db.handle));
        break;
    }
}

// A member's value as a column value; false for arrays and objects that are no encoded bytes.
bool column_value(const Json& j, Value& out) {
    switch (j.kind) {
    case Json::Null: out.type = Value::Null; return true;
    case Json::Boolean:
        out.type = Value::Int;
        out.i = j.flag ? 1 : 0;
        return true;
    case Json::Number:
        if (has_fraction(j.text)) {
            out.type = Value::Real;
            out.d = double_of(j.text);
        } else {
            out.type = Value::Int;
            out.i = integer_of(j.text);
        }
        return true;
    case Json::String:
        out.type = Value::Text;
        out.s = j.text;
        return true;
    default: {
        bool blob = false;
        if (!decode_bytes(j, out.s, blob)) return false;
        out.type = blob ? Value::Blob : Value::Text;
        return true;
    }
    }
}

// Settings values are text: a boolean as "true"/"false", a number or string as its text.
std::string setting_text(const Json& j) {
    std::string bytes;
    bool blob = false;
    if (decode_bytes(j, bytes, blob)) return bytes;
    return j.str("");
}

// Writes one JSON row object into a table, references translated from uids to local ids.
class Writer {
public:
    Writer(Db& database, IdCache& ids) : db(database), cache(ids) {}

    int64_t insert(const std::string& table, const Json& row, const std::vector<std::pair<std::string, int64_t>>& fixed,
                   const std::set<std::string>& leave_out, const std::string& uid) {
        std::vector<std::pair<std::string, Value>> values;
        for (const auto& [name, v] : fixed) {
            Value val;
            val.type = Value::Int;
            val.i = v;
            values.emplace_back(name, val);
        }
        if (!uid.empty()) {
            Value val;
            val.type = Value::Text;
            val.s = uid;
            values.emplace_back("uid", val);
        }
        collect(table, row, leave_out, values);
        std::string sql = "INSERT INTO " + table + "(", marks;
        for (size_t i = 0; i < values.size(); ++i) {
            sql += (i ? "," : "") + values[i].first;
            marks += i ? ",?" : "?";
        }
        sql += ") VALUES(" + marks + ")";
        if (values.empty()) sql = "INSERT INTO " + table + " DEFAULT VALUES";
        Stmt s(db, sql.c_str());
        for (const auto& v : values) bind_value(s, v.second);
        s.run();
        return sqlite3_last_insert_rowid(db.handle);
    }

    void update(const std::string& table, int64_t id, const Json& row, const std::set<std::string>& leave_out) {
        std::vector<std::pair<std::string, Value>> values;
        collect(table, row, leave_out, values);
        if (values.empty()) return;
        std::string sql = "UPDATE " + table + " SET ";
        for (size_t i = 0; i < values.size(); ++i) sql += (i ? "," : "") + values[i].first + "=?";
        sql += " WHERE id=?";
        Stmt s(db, sql.c_str());
        for (const auto& v : values) bind_value(s, v.second);
        s.bind(id);
        s.run();
    }

    // The local id a reference member names. An empty reference is 0; a uid that is not here
    // fails the document rather than leave a dangling 0 behind in silence.
    int64_t ref_id(const std::string& column, const std::string& target, const Json& v) {
        if (v.kind == Json::Null || (v.kind == Json::String && v.text.empty())) return 0;
        if (v.kind != Json::String) throw std::runtime_error("the reference " + column + " is not a uid");
        const int64_t id = cache.id(target, v.text);
        if (id == 0) throw std::runtime_error(waits_for(target));
        return id;
    }

    Db& db;
    IdCache& cache;
    // Every voucher row this call wrote, for the numbering check at its end.
    std::set<int64_t> vouchers_written;

private:
    const std::set<std::string>& columns_of(const std::string& table) {
        auto it = known_columns.find(table);
        if (it == known_columns.end()) {
            const auto list = columns(db, table);
            it = known_columns.emplace(table, std::set<std::string>(list.begin(), list.end())).first;
        }
        return it->second;
    }

    // The members that are columns of the table, in member order; the first of a name wins.
    void collect(const std::string& table, const Json& row, const std::set<std::string>& leave_out,
                 std::vector<std::pair<std::string, Value>>& values) {
        if (row.kind != Json::Object) return;
        const auto& cols = columns_of(table);
        const auto& references = refs(table);
        for (const auto& m : row.members) {
            const std::string& name = m.first;
            const Json& member = m.second;
            if (name == "id" || name == "uid" || leave_out.count(name) || !cols.count(name)) continue;
            if (std::any_of(values.begin(), values.end(), [&](const auto& v) { return v.first == name; })) continue;
            Value val;
            if (auto r = references.find(name); r != references.end()) {
                val.type = Value::Int;
                val.i = ref_id(name, ref_target(r->second, row), member);
            } else if (!column_value(member, val)) {
                continue;
            }
            values.emplace_back(name, std::move(val));
        }
    }

    std::map<std::string, std::set<std::string>> known_columns;
};

bool refs_known(IdCache& cache, const std::string& table, const Json& row) {
    for (const auto& [column, target] : refs(table)) {
        const Json& m = row.get(column);
        if (m.kind == Json::String && !m.text.empty() && cache.id(ref_target(target, row), m.text) == 0) return false;
    }
    return true;
}

bool children_known(const Json& data, IdCache& cache, const char* member, const std::string& table) {
    const Json& list = data.get(member);
    for (const Json& row : list.items)
        if (!refs_known(cache, table, row)) return false;
    return true;
}

bool voucher_refs_known(const Json& data, IdCache& cache) {
    for (const Json& e : data.get("entries").items) {
        if (!refs_known(cache, "entries", e)) return false;
        if (!children_known(e, cache, "bills", "bills") || !children_known(e, cache, "ccs", "cc_allocs")) return false;
    }
    return children_known(data, cache, "inv", "inv");
}

// The entry an inventory line belongs to, by its position among the voucher's entries.
int64_t entry_position(const Json& v) {
    switch (v.kind) {
    case Json::Boolean: return v.flag ? 1 : 0;
    case Json::Number: {
        if (has_fraction(v.text)) {
            double d = 0;
            auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), d);
            if (ec != std::errc() || !(std::fabs(d) < 9e18)) return -1;
            return static_cast<int64_t>(d);
        }
        int64_t i = 0;
        auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), i);
        return ec == std::errc() ? i : -1;
    }
    case Json::String: {
        size_t n = 0;
        while (n < v.text.size() && v.text[n] >= '0' && v.text[n] <= '9') ++n;
        if (n == 0) return 0;
        int64_t i = 0;
        auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + n, i);
        return ec == std::errc() ? i : -1;
    }
    default: return 0;
    }
}

// The documents whose rows refer to a row of a table: each query selects (kind, uid) with
// the row's id bound once. A master's own child rows (a ledger's opening bills) are left out.
std::vector<std::string> referrer_queries(const std::string& table, int64_t id) {
    struct Owner {
        const char* child;
        const char* kind;
        const char* table;
        const char* link;  // the child's expression for its owner's id
    };
    static const Owner owners[] = {
        {"entries", "voucher", "vouchers", "voucher"},
        {"bills", "voucher", "vouchers", "voucher"},
        {"cc_allocs", "voucher", "vouchers", "(SELECT voucher FROM entries WHERE entries.id=cc_allocs.entry)"},
        {"inv", "voucher", "vouchers", "voucher"},
        {"item_openings", "item", "items", "item"},
        {"budget_lines", "budget", "budgets", "budget"},
    };
    std::vector<std::string> out;
    for (const MasterReference& r : master_references()) {
        // A document carries a master it names by name as that name, which no new uid changes.
        std::string names;
        if (r.by_name || !reference_names(r, table, "", names)) continue;
        const std::string cond = std::string(r.column) + "=?" + names + use_condition(r, table, id, "");
        const std::string kind = kind_of_table(r.table);
        if (kind != r.table) {
            out.push_back("SELECT '" + kind + "' AS k,uid AS u FROM " + r.table + " WHERE " + cond);
            continue;
        }
        for (const Owner& o : owners)
            if (std::string_view(o.child) == r.table)
                out.push_back(std::string("SELECT '") + o.kind + "' AS k,uid AS u FROM " + o.table + " WHERE id IN (SELECT " +
                              o.link + " FROM " + r.table + " WHERE " + cond + ")");
    }
    return out;
}

// The kind of a local record, other than the master's own children, that refers to it
// ("voucher", "item" ...); "" when none does. The same test as a deletion in this window.
std::string used_by(Db& db, const std::string& table, int64_t id) {
    const std::optional<MasterUse> use = master_use(db, table, id);
    return use ? use->reference->user : "";
}

// Queues the documents that refer to the row, so they go up again naming it by its new uid.
void queue_referrers(Db& db, const std::string& table, int64_t id) {
    for (const std::string& q : referrer_queries(table, id)) {
        const std::string sql = "INSERT OR REPLACE INTO sync_outbox(kind,uid,deleted) SELECT k,u,0 FROM (" + q +
                                ") WHERE u IS NOT NULL";
        Stmt s(db, sql.c_str());
        s.bind(id);
        s.run();
    }
}

// Moves every reference to row "from" of a master table onto row "into" and deletes "from":
// two rows that came to carry one name are one master from now on.
void merge_rows(Db& db, const std::string& table, int64_t from, int64_t into) {
    for (const MasterReference& r : master_references()) {
        // Rows that name it by name name both already.
        std::string cond;
        if (r.by_name || !reference_names(r, table, "", cond)) continue;
        const std::string sql = std::string("UPDATE ") + r.table + " SET " + r.column + "=? WHERE " + r.column + "=?" + cond;
        Stmt s(db, sql.c_str());
        s.bind(into).bind(from);
        s.run();
    }
    const std::string sql = "DELETE FROM " + table + " WHERE id=?";
    Stmt s(db, sql.c_str());
    s.bind(from);
    s.run();
}

// The local key and value of one setting as a document carries it; false while an item or
// master it names has not arrived (an error when force is set). An empty key: nothing to
// write here (a key that stays on each PC, or another copy's bare local id).
bool local_setting(IdCache& cache, const std::string& key, const Json& value, bool force, std::string& local_key,
                   std::string& local_value) {
    local_key.clear();
    if (!setting_travels(key)) return true;
    MetaIdKey idkey;
    std::string k = key;
    if (meta_id_key(key, idkey)) {
        // A bare number would be another copy's local id: it names nothing here.
        if (idkey.ref.size() < 2 || idkey.ref[0] != '@') return true;
        k = local_setting_key(cache, key);
        if (k.empty()) {
            if (!force) return false;
            throw std::runtime_error(waits_for("items"));
        }
    }
    std::string v = setting_text(value);
    if (const char* table = setting_master_table(key)) {
        if (!v.empty() && v[0] != '@') return true;
        if (!v.empty()) {
            const int64_t id = cache.id(table, v.substr(1));
            if (id == 0) {
                if (!force) return false;
                throw std::runtime_error(waits_for(table));
            }
            v = std::to_string(id);
        } else {
            v = "0";
        }
    }
    local_key = std::move(k);
    local_value = std::move(v);
    return true;
}

void write_setting(Db& db, const std::string& k, const std::string& v) {
    Stmt s(db, "INSERT INTO meta(k,v) VALUES(?,?) ON CONFLICT(k) DO UPDATE SET v=excluded.v");
    s.bind(k).bind(v);
    s.run();
}

bool apply_settings(Db& db, IdCache& cache, const Doc& doc, bool force, ApplyResult& result) {
    if (doc.kind == "setting") {
        if (doc.deleted) {
            const std::string k = local_setting_key(cache, doc.uid);
            if (!k.empty() && setting_travels(k)) {
                Stmt s(db, "DELETE FROM meta WHERE k=?");
                s.bind(k);
                s.run();
            }
            ++result.deleted;
            return true;
        }
        std::string k, v;
        if (!local_setting(cache, doc.uid, doc.data.get("value"), force, k, v)) return false;
        if (!k.empty()) write_setting(db, k, v);
        ++result.applied;
        return true;
    }
    // The single settings document of older copies: resolve every key first, so a held
    // document writes nothing.
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& [key, value] : doc.data.members) {
        std::string k, v;
        if (!local_setting(cache, key, value, force, k, v)) return false;
        if (!k.empty()) rows.emplace_back(std::move(k), std::move(v));
    }
    for (const auto& [k, v] : rows) write_setting(db, k, v);
    ++result.applied;
    return true;
}

void replace_children(Db& db, Writer& w, const std::string& kind, int64_t id, const Json& data) {
    auto each = [&](const Json& list, auto&& fn) {
        for (const Json& row : list.items) fn(row);
    };
    if (kind == "ledger") {
        Stmt del(db, "DELETE FROM bills WHERE ledger=? AND voucher IS NULL");
        del.bind(id);
        del.run();
        each(data.get("opening_bills"), [&](const Json& b) { w.insert("bills", b, {{"ledger", id}}, {"voucher", "entry"}, ""); });
    } else if (kind == "item") {
        Stmt del(db, "DELETE FROM item_openings WHERE item=?");
        del.bind(id);
        del.run();
        each(data.get("openings"), [&](const Json& o) { w.insert("item_openings", o, {{"item", id}}, {}, ""); });
    } else if (kind == "budget") {
        Stmt del(db, "DELETE FROM budget_lines WHERE budget=?");
        del.bind(id);
        del.run();
        each(data.get("lines"), [&](const Json& l) { w.insert("budget_lines", l, {{"budget", id}}, {}, ""); });
    } else if (kind == "voucher") {
        for (const char* sql : {"DELETE FROM inv WHERE voucher=?", "DELETE FROM bills WHERE voucher=?",
                                "DELETE FROM entries WHERE voucher=?"}) {
            Stmt del(db, sql);
            del.bind(id);
            del.run();
        }
        std::vector<int64_t> entry_ids;
        each(data.get("entries"), [&](const Json& e) {
            const int64_t entry = w.insert("entries", e, {{"voucher", id}}, {"bills", "ccs"}, "");
            entry_ids.push_back(entry);
            each(e.get("bills"), [&](const Json& b) { w.insert("bills", b, {{"voucher", id}, {"entry", entry}}, {}, ""); });
            each(e.get("ccs"), [&](const Json& c) { w.insert("cc_allocs", c, {{"entry", entry}}, {}, ""); });
        });
        each(data.get("inv"), [&](const Json& line) {
            const int64_t pos = entry_position(line.get("entry"));
            if (pos >= 0 && pos < static_cast<int64_t>(entry_ids.size()))
                w.insert("inv", line, {{"voucher", id}, {"entry", entry_ids[static_cast<size_t>(pos)]}}, {}, "");
            else
                w.insert("inv", line, {{"voucher", id}}, {"entry"}, "");
        });
    }
}

enum class Outcome { done, held, failed };

bool apply_doc(Writer& w, const Doc& doc, bool force, ApplyResult& result);

// Tells the user of a change of this copy that another copy's version replaced, and keeps
// this copy's version in the history.
void tell_replaced(Db& db, const std::string& kind, const std::string& name, const std::string& before,
                   const std::string& kept, const std::string& now, ApplyResult& result) {
    std::string text;
    if (now == "is deleted") text = name + " was deleted on another computer";
    else if (before == "is deleted") text = name + " was deleted here but another computer changed it: it is back";
    else if (now.empty() || now == before) text = name + " holds another computer's version now";
    else text = name + " now holds " + now;
    if (before == "is deleted") text += now.empty() ? "" : " and holds " + now;
    else if (!before.empty() && before != now) text += now == "is deleted" ? " (yours held " + before + ")" : " (yours was " + before + ")";
    else text += " (yours is in the history)";
    result.replaced.push_back(text);
    Stmt h(db, "INSERT INTO history(kind,action,name,info) VALUES(?,'Replaced',?,?)");
    h.bind(history_kind(kind)).bind(name).bind(
        before == "is deleted" ? std::string("brought back by another computer's change; it was deleted here")
                               : "by another computer's version; this computer's version: " + kept);
    h.run();
}

// Tells the user that two masters of one name, one of them renamed on another computer, are
// one now; the history keeps what the row that gave way held.
void tell_merged(Db& db, const std::string& kind, const std::string& name, const std::string& before,
                 const std::string& now, ApplyResult& result) {
    result.replaced.push_back(name + " met another computer's of the same name and they are one now, holding " + now +
                              " (this computer's held " + before + ")");
    Stmt h(db, "INSERT INTO history(kind,action,name,info) VALUES(?,'Merged',?,?)");
    h.bind(history_kind(kind)).bind(name).bind("with another computer's of the same name; this computer's held " + before);
    h.run();
}

// Tells the user that a master deleted here is back, because another copy's records use it;
// the history keeps why, beside the deletion.
void tell_kept(Db& db, const Doc& doc, ApplyResult& result) {
    const std::string name = record_name(db, doc.kind, doc.uid);
    const std::string why = kind_words(kept_for(doc)) + " of another copy uses it";
    result.replaced.push_back(name + " came back: " + why);
    Stmt h(db, "INSERT INTO history(kind,action,name,info) VALUES(?,'Came back',?,?)");
    h.bind(history_kind(doc.kind)).bind(name).bind(why + "; it was deleted here");
    h.run();
}

// apply_doc, telling the user when the document replaces a change of ours.
bool apply_told(Writer& w, const Doc& doc, bool force, ApplyResult& result) {
    Db& db = w.db;
    if (doc.kind == "meta") return apply_doc(w, doc, force, result);
    const Arrival how = arrival(db, doc);
    if (how == Arrival::kept) {
        if (!apply_doc(w, doc, force, result)) return false;
        if (record_holds(db, doc.kind, doc.uid, false) != "is deleted") tell_kept(db, doc, result);
        return true;
    }
    if (how != Arrival::replaces) return apply_doc(w, doc, force, result);
    const std::string name = record_name(db, doc.kind, doc.uid);
    const std::string before = record_holds(db, doc.kind, doc.uid, false);
    const std::string kept = record_kept(db, doc.kind, doc.uid);
    const std::string version = record_version(db, doc.kind, doc.uid);
    if (!apply_doc(w, doc, force, result)) return false;
    if (record_version(db, doc.kind, doc.uid) != version)
        tell_replaced(db, doc.kind, before == "is deleted" ? record_name(db, doc.kind, doc.uid) : name, before, kept,
                      record_holds(db, doc.kind, doc.uid, false), result);
    return true;
}

Outcome run_one(Writer& w, const Doc& doc, bool force, ApplyResult& result) {
    Db& db = w.db;
    IdCache& cache = w.cache;
    sql_check(db.handle, "SAVEPOINT one");
    try {
        const bool done = apply_told(w, doc, force, result);
        // A held document wrote nothing; what it noted about our own changes waits with it.
        sql_check(db.handle, done ? "RELEASE one" : "ROLLBACK TO one; RELEASE one");
        return done ? Outcome::done : Outcome::held;
    } catch (const std::exception& e) {
        sql_check(db.handle, "ROLLBACK TO one; RELEASE one");
        // What the cache learnt from the rolled-back writes is no longer true.
        if (const DocKind* k = find_kind(doc.kind)) cache.forget(k->table, doc.uid);
        result.errors.push_back(document_name(db, doc) + ": " + e.what());
        result.failed.push_back(doc);
        return Outcome::failed;
    }
}

// Passes over the list until one makes no progress; answers what is still held.
std::vector<const Doc*> passes(Writer& w, std::vector<const Doc*> list, ApplyResult& result) {
    for (;;) {
        std::vector<const Doc*> held;
        bool progress = false;
        for (const Doc* d : list) {
            const Outcome o = run_one(w, *d, false, result);
            if (o == Outcome::held) held.push_back(d);
            else if (o == Outcome::done) progress = true;
        }
        if (held.empty() || !progress) return held;
        list = std::move(held);
    }
}

bool apply_doc(Writer& w, const Doc& doc, bool force, ApplyResult& result) {
    Db& db = w.db;
    IdCache& cache = w.cache;
    if (doc.kind == "meta" || doc.kind == "setting") return apply_settings(db, cache, doc, force, result);
    const DocKind* k = find_kind(doc.kind);
    if (!k) throw std::runtime_error("unknown document kind " + doc.kind);
    if (doc.uid.empty()) throw std::runtime_error("the document has no uid");
    const std::string table = k->table;
    int64_t id = cache.id(table, doc.uid);
    // This copy's row of that name stands for it: what the document holds gave way.
    if (id != 0 && cache.aliased(table, doc.uid)) return true;

    if (doc.deleted) {
        if (id == 0) return true;
        // Deleting a master that local rows still use would leave them pointing at nothing.
        if (const std::string user = used_by(db, table, id); !user.empty()) {
            if (!force) return false;  // another deletion of this call may free it
            // It stays, and goes up again to every copy, the one that deleted it told why.
            keep_master(db, doc.kind, doc.uid, user);
            return true;
        }
        release_master(db, table, id);
        const std::string sql = "DELETE FROM " + table + " WHERE id=?";
        Stmt s(db, sql.c_str());
        s.bind(id);
        s.run();
        cache.forget(table, doc.uid);
        ++result.deleted;
        return true;
    }

    const Json& data = doc.data;
    if (data.kind != Json::Object) throw std::runtime_error("the document holds no row");
    if (!force) {
        bool known = refs_known(cache, table, data);
        if (known && doc.kind == "ledger") known = children_known(data, cache, "opening_bills", "bills");
        if (known && doc.kind == "item") known = children_known(data, cache, "openings", "item_openings");
        if (known && doc.kind == "budget") known = children_known(data, cache, "lines", "budget_lines");
        if (known && doc.kind == "voucher") known = voucher_refs_known(data, cache);
        if (!known) return false;
    }

    // Our own row of the same name that takes the document's uid, as it was.
    std::string adopted_uid, adopted_before, adopted_kept, adopted_version, adopted_name;
    // Our row of the name this document's row takes, merged into it, as it was.
    std::string merged_caption, merged_before;
    if (id == 0 && *k->key_column) {
        const std::string sql = "SELECT id FROM " + table + " WHERE " + k->key_column + "=?";
        Stmt s(db, sql.c_str());
        s.bind(data.get(k->key_column).str(""));
        const int64_t found = s.step() ? sqlite3_column_int64(s.stmt, 0) : 0;
        if (found != 0) {
            // The same master made in two copies before they met. Every copy keeps the
            // smaller of the two uids, so all of them end with one row under one uid.
            const std::string local_uid = cache.uid(table, found);
            if (!local_uid.empty() && local_uid < doc.uid) {
                // Ours stays; what the other copy sent naming its own row comes in now.
                cache.alias(table, doc.uid, found);
                return true;
            }
            if (!local_uid.empty()) {
                adopted_uid = local_uid;
                adopted_before = record_holds(db, doc.kind, local_uid, false);
                adopted_kept = record_kept(db, doc.kind, local_uid);
                adopted_version = record_version(db, doc.kind, local_uid);
                adopted_name = record_name(db, doc.kind, local_uid);
                Stmt forget(db, "DELETE FROM sync_sent WHERE kind=? AND uid=?");
                forget.bind(doc.kind).bind(local_uid);
                forget.run();
            }
            const std::string adopt = "UPDATE " + table + " SET uid=? WHERE id=?";
            Stmt a(db, adopt.c_str());
            a.bind(doc.uid).bind(found);
            a.run();
            cache.put(table, doc.uid, found);
            id = found;
            // What went up naming the old uid goes up again naming this one.
            if (!local_uid.empty()) queue_referrers(db, table, found);
        }
    }

    // A row of ours already carries the name this document gives its row (renamed on one copy
    // while the other made a new one of that name): the two become one, the row whose uid
    // sorts first keeping the name, as the same master made on both copies does.
    if (id != 0 && *k->key_column && data.get(k->key_column).kind == Json::String) {
        const std::string sql = "SELECT id FROM " + table + " WHERE " + k->key_column + "=? AND id<>?";
        Stmt s(db, sql.c_str());
        s.bind(data.get(k->key_column).text).bind(id);
        const int64_t other = s.step() ? sqlite3_column_int64(s.stmt, 0) : 0;
        if (other != 0) {
            const std::string other_uid = cache.uid(table, other);
            const std::string caption = record_name(db, doc.kind, other_uid.empty() ? doc.uid : other_uid);
            const std::string ours = record_holds(db, doc.kind, other_uid, false);
            if (!other_uid.empty() && other_uid < doc.uid) {
                // Ours keeps the name: the renamed row joins it, and what names it follows.
                merge_rows(db, table, id, other);
                cache.forget(table, doc.uid);
                cache.alias(table, doc.uid, other);
                queue_referrers(db, table, other);
                tell_merged(db, doc.kind, caption, ours, record_holds(db, doc.kind, other_uid, false), result);
                ++result.applied;
                return true;
            }
            merge_rows(db, table, other, id);
            if (!other_uid.empty()) {
                cache.forget(table, other_uid);
                cache.alias(table, other_uid, id);
            }
            queue_referrers(db, table, id);
            merged_caption = caption;
            merged_before = ours;
        }
    }

    // Amounts from another copy add to this one's totals: they must stay what reports add up
    // exactly, as a local save would (a file beyond that already takes nothing further).
    const bool adds_amounts = doc.kind == "voucher" || doc.kind == "ledger";
    const BooksTotals totals_before = adds_amounts ? read_books_totals(db) : BooksTotals{};
    if (id == 0) {
        id = w.insert(table, data, {}, {}, doc.uid);
        cache.put(table, doc.uid, id);
    } else {
        w.update(table, id, data, {});
    }
    replace_children(db, w, doc.kind, id, data);
    if (adds_amounts) {
        const BooksTotals after = read_books_totals(db);
        if (!after.fit() && (after.debit > totals_before.debit || after.credit > totals_before.credit ||
                             after.openings > totals_before.openings))
            throw std::runtime_error("not taken: the totals of the books would pass 40,000 lakh crore");
    }
    if (doc.kind == "voucher") w.vouchers_written.insert(id);
    if (!merged_caption.empty())
        tell_merged(db, doc.kind, merged_caption, merged_before, record_holds(db, doc.kind, doc.uid, false), result);
    if (!adopted_uid.empty() && record_version(db, doc.kind, doc.uid) != adopted_version)
        tell_replaced(db, doc.kind, adopted_name, adopted_before, adopted_kept, record_holds(db, doc.kind, doc.uid, false),
                      result);
    ++result.applied;
    return true;
}

struct NumberedType {
    std::string name, prefix, suffix;
    int32_t width = 0;
    int64_t start = 1;
};

// The voucher types numbered automatically, by id.
std::map<int64_t, NumberedType> automatic_types(Db& db) {
    std::map<int64_t, NumberedType> out;
    Stmt s(db,
           "SELECT id, COALESCE(name,''), COALESCE(numbering,''), COALESCE(prefix,''), COALESCE(suffix,''), "
           "COALESCE(width,0), COALESCE(start,1) FROM vtypes");
    while (s.step()) {
        if (!automatic_numbering(column_text(s.stmt, 2))) continue;
        NumberedType& t = out[sqlite3_column_int64(s.stmt, 0)];
        t.name = column_text(s.stmt, 1);
        t.prefix = column_text(s.stmt, 3);
        t.suffix = column_text(s.stmt, 4);
        t.width = static_cast<int32_t>(sqlite3_column_int64(s.stmt, 5));
        t.start = sqlite3_column_int64(s.stmt, 6);
    }
    return out;
}

// Gives every voucher that shares its number with one written by this call, of a type
// numbered automatically, a number of its own (see apply). The same books give the same
// numbers in every copy: nothing here depends on local ids but the order among vouchers that
// have no uid, which never travel.
void renumber_clashes(Db& db, const std::set<int64_t>& written, ApplyResult& result) {
    if (written.empty()) return;
    const std::map<int64_t, NumberedType> types = automatic_types(db);
    std::set<std::pair<int64_t, std::string>> clashes;
    for (int64_t id : written) {
        Stmt s(db,
               "SELECT v.vtype, v.number FROM vouchers v WHERE v.id=? AND COALESCE(v.number,'')<>'' AND (SELECT "
               "COUNT(*) FROM vouchers o WHERE o.vtype=v.vtype AND o.number=v.number)>1");
        s.bind(id);
        if (s.step() && types.count(sqlite3_column_int64(s.stmt, 0)))
            clashes.emplace(sqlite3_column_int64(s.stmt, 0), column_text(s.stmt, 1));
    }
    struct Loser {
        int64_t part;
        std::string number, uid;
        bool no_uid;
        int64_t id;
        auto key() const { return std::tie(part, number, no_uid, uid, id); }
    };
    std::map<int64_t, std::vector<Loser>> losers;
    for (const auto& [vtype, number] : clashes) {
        const NumberedType& t = types.at(vtype);
        Stmt s(db, "SELECT id, uid FROM vouchers WHERE vtype=? AND number=? ORDER BY uid IS NULL, uid, id");
        s.bind(vtype).bind(number);
        for (bool first = true; s.step(); first = false) {
            if (first) continue;
            const bool no_uid = sqlite3_column_type(s.stmt, 1) == SQLITE_NULL;
            losers[vtype].push_back(Loser{number_part(number, t.prefix, t.suffix), number, column_text(s.stmt, 1),
                                          no_uid, sqlite3_column_int64(s.stmt, 0)});
        }
    }
    for (auto& [vtype, list] : losers) {
        const NumberedType& t = types.at(vtype);
        std::sort(list.begin(), list.end(), [](const Loser& a, const Loser& b) { return a.key() < b.key(); });
        int64_t highest = t.start - 1;
        {
            Stmt s(db, "SELECT COALESCE(number,'') FROM vouchers WHERE vtype=?");
            s.bind(vtype);
            while (s.step()) highest = std::max(highest, number_part(column_text(s.stmt, 0), t.prefix, t.suffix));
        }
        for (const Loser& l : list) {
            if (highest == INT64_MAX) throw std::runtime_error("Automatic numbering of " + t.name + " cannot go on");
            const std::string now = voucher_number_text(t.prefix, t.width, t.suffix, ++highest);
            change_voucher_number(db, l.id, l.number, now);
            if (!l.no_uid) {
                Stmt q(db, "INSERT OR REPLACE INTO sync_outbox(kind,uid,deleted) VALUES('voucher',?,0)");
                q.bind(l.uid);
                q.run();
            }
            Stmt h(db, "INSERT INTO history(kind,action,name,info) VALUES('Voucher','Renumbered',?,?)");
            h.bind(t.name + " No. " + now).bind("was No. " + l.number + " - another computer gave that number too");
            h.run();
            result.renumbered.push_back(t.name + " No. " + l.number + " is now No. " + now);
        }
    }
}

}  // namespace

ApplyResult apply(Db& db, std::vector<Doc> docs, bool skip_local) {
    ApplyResult result;
    std::set<std::pair<std::string, std::string>> local;
    if (skip_local) {
        Stmt s(db, "SELECT kind,uid FROM sync_outbox");
        while (s.step()) local.emplace(column_text(s.stmt, 0), column_text(s.stmt, 1));
    }
    // The last document of each kind and uid wins.
    std::map<std::pair<std::string, std::string>, size_t> last;
    for (size_t i = 0; i < docs.size(); ++i) last[{docs[i].kind, docs[i].uid}] = i;
    auto of_kind = [&](const std::string& kind, bool deleted) {
        std::vector<const Doc*> list;
        for (const auto& [key, index] : last) {
            const Doc& d = docs[index];
            if (key.first != kind || local.count(key)) continue;
            if (kind != "meta" && kind != "setting" && d.deleted != deleted) continue;
            list.push_back(&d);
        }
        std::stable_sort(list.begin(), list.end(), [](const Doc* a, const Doc* b) { return a->rev < b->rev; });
        return list;
    };

    sql_check(db.handle, "SAVEPOINT docsync");
    try {
        set_applying(db, true);
        // What waits here goes up and wins; it goes up saying it never saw these.
        for (const auto& [key, index] : last)
            if (local.count(key)) note_passed_over(db, docs[index]);
        IdCache cache(db);
        Writer w(db, cache);
        // Settings that name items wait for the items; everything else refers only to its own
        // kind or kinds before it.
        std::vector<const Doc*> settings_held = passes(w, of_kind("meta", false), result);
        for (const Doc* d : passes(w, of_kind("setting", false), result)) settings_held.push_back(d);
        for (const DocKind& k : doc_kinds())
            for (const Doc* d : passes(w, of_kind(k.kind, false), result)) run_one(w, *d, true, result);
        for (const Doc* d : settings_held) run_one(w, *d, true, result);
        // Deletions last, vouchers first: a master is free once the rows that used it have
        // gone or moved elsewhere.
        const auto& kinds = doc_kinds();
        std::vector<const Doc*> still_used;
        for (auto k = kinds.rbegin(); k != kinds.rend(); ++k)
            for (const Doc* d : of_kind(k->kind, true))
                if (run_one(w, *d, false, result) == Outcome::held) still_used.push_back(d);
        for (const Doc* d : still_used) run_one(w, *d, true, result);
        renumber_clashes(db, w.vouchers_written, result);
        set_applying(db, false);
        sql_check(db.handle, "RELEASE docsync");
    } catch (...) {
        try {
            sql_check(db.handle, "ROLLBACK TO docsync; RELEASE docsync");
        } catch (...) {
        }
        try {
            set_applying(db, false);
        } catch (...) {
        }
        throw;
    }
    return result;
}

int64_t applied_rev(const ApplyResult& result, int64_t pulled_rev) {
    int64_t rev = pulled_rev;
    for (const Doc& d : result.failed)
        if (d.rev > 0) rev = std::min(rev, d.rev - 1);
    return rev;
}

}  // namespace docsync
