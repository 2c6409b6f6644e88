#include "online/replaced_changes.h"

#include <algorithm>
#include <charconv>

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/sync_outbox.h"
#include "online/office_client.h"
#include "online/sync_documents.h"

namespace docsync {

namespace {

int64_t member_rev(const Json& data, const char* name) {
    const Json& v = data.get(name);
    if (v.kind != Json::String && v.kind != Json::Number) return -1;
    int64_t n = 0;
    auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), n);
    return ec == std::errc() && end == v.text.data() + v.text.size() ? n : -1;
}

int64_t row_id(Db& db, const std::string& kind, const std::string& uid) {
    const DocKind* k = find_kind(kind);
    if (!k) return 0;
    const std::string sql = std::string("SELECT id FROM ") + k->table + " WHERE uid=?";
    Stmt s(db, sql.c_str());
    s.bind(uid);
    return s.step() ? sqlite3_column_int64(s.stmt, 0) : 0;
}

std::string one_text(Db& db, const char* sql, int64_t id) {
    Stmt s(db, sql);
    s.bind(id);
    return s.step() ? column_text(s.stmt, 0) : std::string();
}

const char* kind_caption(const std::string& kind) {
    static const std::pair<const char*, const char*> captions[] = {
        {"group", "Group"},   {"vtype", "Voucher Type"}, {"unit", "Unit"},       {"sgroup", "Stock Group"},
        {"category", "Stock Category"}, {"godown", "Godown"}, {"cc", "Cost Centre"}, {"ledger", "Ledger"},
        {"item", "Stock Item"}, {"budget", "Budget"}, {"setting", "Setting"},
    };
    for (const auto& [k, caption] : captions)
        if (kind == k) return caption;
    return "Record";
}

}  // namespace

void stamp_batch(Db& db, std::vector<Doc>& batch) {
    std::string seen = "0";
    {
        Stmt s(db, "SELECT v FROM meta WHERE k='sync_rev'");
        if (s.step()) seen = column_text(s.stmt, 0);
    }
    for (Doc& d : batch) {
        if (d.kind == "meta") continue;  // the older single settings document carries keys only
        if (d.data.kind != Json::Object) d.data.kind = Json::Object;
        Stmt r(db, "SELECT lower(hex(randomblob(8)))");
        r.step();
        d.data.set("_seen", cloud::text_json(seen));
        d.data.set("_v", cloud::text_json(column_text(r.stmt, 0)));
    }
}

void note_sent(Db& db, const std::vector<Doc>& batch, int64_t top_rev) {
    const int64_t n = static_cast<int64_t>(batch.size());
    for (int64_t i = 0; i < n; ++i) {
        const Doc& d = batch[static_cast<size_t>(i)];
        const Json& v = d.data.get("_v");
        if (v.kind != Json::String) continue;
        Stmt s(db, "INSERT OR REPLACE INTO sync_sent(kind,uid,version,rev) VALUES(?,?,?,?)");
        s.bind(d.kind).bind(d.uid).bind(v.text).bind(top_rev > 0 ? std::max<int64_t>(top_rev - (n - 1 - i), 1) : 0);
        s.run();
    }
}

Arrival arrival(Db& db, const Doc& doc) {
    std::string version;
    int64_t ours = 0;
    {
        Stmt s(db, "SELECT version, rev FROM sync_sent WHERE kind=? AND uid=?");
        s.bind(doc.kind).bind(doc.uid);
        if (!s.step()) return Arrival::other;
        version = column_text(s.stmt, 0);
        ours = sqlite3_column_int64(s.stmt, 1);
    }
    const Json& v = doc.data.get("_v");
    if (v.kind == Json::String && v.text == version) {
        if (doc.rev > 0) {
            Stmt u(db, "UPDATE sync_sent SET rev=? WHERE kind=? AND uid=?");
            u.bind(doc.rev).bind(doc.kind).bind(doc.uid);
            u.run();
        }
        return Arrival::echo;
    }
    Stmt del(db, "DELETE FROM sync_sent WHERE kind=? AND uid=?");
    del.bind(doc.kind).bind(doc.uid);
    del.run();
    // Their copy had applied our version when it made its own: an ordinary later change.
    const int64_t seen = member_rev(doc.data, "_seen");
    if (seen >= 0 && ours > 0 && seen >= ours) return Arrival::other;
    return Arrival::replaces;
}

std::string record_name(Db& db, const std::string& kind, const std::string& uid) {
    if (kind == "setting") return "Setting " + uid;
    const int64_t id = row_id(db, kind, uid);
    if (kind == "voucher") {
        if (id == 0) return "Voucher " + uid;
        Stmt s(db, "SELECT t.name, COALESCE(v.number,'') FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.id=?");
        s.bind(id);
        if (!s.step()) return "Voucher " + uid;
        return column_text(s.stmt, 0) + " No. " + column_text(s.stmt, 1);
    }
    const DocKind* k = find_kind(kind);
    std::string name;
    if (k && id != 0) name = one_text(db, (std::string("SELECT ") + k->key_column + " FROM " + k->table + " WHERE id=?").c_str(), id);
    return std::string(kind_caption(kind)) + " " + (name.empty() ? uid : name);
}

std::string record_version(Db& db, const std::string& kind, const std::string& uid) {
    IdCache cache(db);
    Json doc;
    if (!build_doc(db, cache, kind, uid, doc)) return "";
    std::string text;
    doc.dump(text);
    return text;
}

std::string record_kept(Db& db, const std::string& kind, const std::string& uid) {
    if (kind == "voucher" || kind == "setting") return record_holds(db, kind, uid, true);
    const std::string version = record_version(db, kind, uid);
    return version.empty() ? "is deleted" : version;
}

std::string history_kind(const std::string& kind) { return kind == "voucher" ? "Voucher" : kind_caption(kind); }

std::string record_holds(Db& db, const std::string& kind, const std::string& uid, bool detail) {
    if (kind == "setting") {
        IdCache cache(db);
        const std::string key = local_setting_key(cache, uid);
        Stmt s(db, "SELECT COALESCE(v,'') FROM meta WHERE k=?");
        s.bind(key);
        if (key.empty() || !s.step()) return "is removed";
        const std::string value = column_text(s.stmt, 0);
        return value.empty() ? "is blank" : "\"" + value + "\"";
    }
    const int64_t id = row_id(db, kind, uid);
    if (id == 0) return "is deleted";
    if (kind == "voucher") {
        std::string text = date_text(static_cast<int32_t>(db.scalar(("SELECT date FROM vouchers WHERE id=" + std::to_string(id)).c_str())));
        Stmt s(db,
               "SELECT COALESCE(l.name,''), e.amount FROM entries e LEFT JOIN ledgers l ON l.id=e.ledger WHERE e.voucher=? "
               "ORDER BY e.seq, e.id");
        s.bind(id);
        int64_t total = 0;
        std::string lines;
        while (s.step()) {
            const int64_t amount = sqlite3_column_int64(s.stmt, 1);
            if (amount > 0) total += amount;
            lines += "; " + column_text(s.stmt, 0) + " " + side_amount_text(amount);
        }
        return detail ? money_text(total) + " (" + text + lines + ")" : money_text(total);
    }
    if (kind == "ledger") {
        Stmt s(db, "SELECT COALESCE(g.name,''), COALESCE(l.opening,0) FROM ledgers l LEFT JOIN groups g ON g.id=l.grp WHERE l.id=?");
        s.bind(id);
        if (!s.step()) return "";
        return "under " + column_text(s.stmt, 0) + ", opening " + side_amount_text(sqlite3_column_int64(s.stmt, 1));
    }
    return "";
}

}  // namespace docsync
