/*
 * Tracks which uploaded versions of records came from this copy, and decides what a downloaded
 * document means to it. Before an upload, stamp_batch writes into each document the office
 * revision applied here ("_seen") and a random mark ("_v"). After the upload, note_sent stores
 * kind, uid, mark and a revision for each document in sync_sent, and clears its sync_notes row.
 * During a download, note_passed_over records in sync_notes the documents skipped while a local
 * change waits. arrival then compares an incoming mark and "_seen" with sync_sent. The naming
 * helpers read local tables to describe a record for the history and for messages.
 */
#include "online/replaced_changes.h"

#include <algorithm>
#include <charconv>

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/sync_outbox.h"
#include "core/text_fold.h"
#include "core/utf16.h"
#include "online/office_client.h"
#include "online/sync_documents.h"

namespace docsync {

namespace {

// Reads a revision member that may come as a JSON string or a JSON number; both keep their digits
// in text. Anything else, or text that is not one whole integer (such as "12a"), gives -1, which
// callers treat as unknown.
int64_t member_rev(const Json& data, const char* name) {
    const Json& v = data.get(name);
    if (v.kind != Json::String && v.kind != Json::Number) return -1;
    int64_t n = 0;
    auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), n);
    return ec == std::errc() && end == v.text.data() + v.text.size() ? n : -1;
}

// Gives the local row id of a document's record, looked up by uid in the table of its kind. It
// returns 0 for an unknown kind or for a uid with no row here, and callers read 0 as "not here".
// The table name comes from the matching DocKind entry, so only listed tables reach the SQL.
int64_t row_id(Db& db, const std::string& kind, const std::string& uid) {
    const DocKind* k = find_kind(kind);
    if (!k) return 0;
    const std::string sql = std::string("SELECT id FROM ") + k->table + " WHERE uid=?";
    Stmt s(db, sql.c_str());
    s.bind(uid);
    return s.step() ? sqlite3_column_int64(s.stmt, 0) : 0;
}

// Returns the first column of the first row, or "" when the query finds no row.
std::string one_text(Db& db, const char* sql, int64_t id) {
    Stmt s(db, sql);
    s.bind(id);
    return s.step() ? column_text(s.stmt, 0) : std::string();
}

// The caption users see for a document kind. An unlisted kind gives "Record", so callers can
// always build a phrase from it.
const char* kind_caption(const std::string& kind) {
    static const std::pair<const char*, const char*> captions[] = {
        {"group", "Group"},   {"vtype", "Voucher Type"}, {"unit", "Unit"},       {"sgroup", "Stock Group"},
        {"category", "Stock Category"}, {"godown", "Godown"}, {"cc", "Cost Centre"}, {"ledger", "Ledger"},
        {"item", "Stock Item"}, {"budget", "Budget"}, {"setting", "Setting"}, {"voucher", "Voucher"},
    };
    for (const auto& [k, caption] : captions)
        if (kind == k) return caption;
    return "Record";
}

// A setting's key as the user reads it: one that names a stock item says which item.
std::string setting_caption(Db& db, const std::string& uid) {
    // meta_id_key splits the uid into an item-setting prefix and the rest. A uid with no such
    // prefix is shown as it stands.
    MetaIdKey idkey;
    if (!meta_id_key(uid, idkey)) return "Setting " + uid;
    std::string key = idkey.prefix;
    // A prefix that ends in '_' is shown without that character.
    if (!key.empty() && key.back() == '_') key.pop_back();
    // The rest names an item only in the synchronised "@<uid>" form with at least one character
    // after the '@'. Any other form yields no item name.
    const std::string item = idkey.ref.size() > 1 && idkey.ref[0] == '@' ? idkey.ref.substr(1) : std::string();
    std::string name;
    // If the item is not here, or its name is empty, the phrase falls back to "a stock item".
    if (const int64_t id = item.empty() ? 0 : row_id(db, "item", item))
        name = one_text(db, "SELECT name FROM items WHERE id=?", id);
    return "Setting " + key + " of " + (name.empty() ? "a stock item" : "Stock Item " + name);
}

}  // namespace

// Reads sync_rev once for the whole batch; the text defaults to "0" when the row is missing.
// Worked example: sync_rev is 40 and a note holds unseen 35, so doc_seen becomes "34". The
// document then claims only what was applied below the version it passed over. With unseen 41,
// 41-1 is not below 40, so "40" stays.
void stamp_batch(Db& db, std::vector<Doc>& batch) {
    std::string seen = "0";
    {
        Stmt s(db, "SELECT v FROM meta WHERE k='sync_rev'");
        if (s.step()) seen = column_text(s.stmt, 0);
    }
    int64_t seen_rev = 0;
    // If sync_rev is not numeric, seen_rev stays 0 and no note can lower doc_seen, because unseen
    // must be at least 1.
    std::from_chars(seen.data(), seen.data() + seen.size(), seen_rev);
    for (Doc& d : batch) {
        if (d.kind == "meta") continue;  // the older single settings document carries keys only
        // Forces an object so the stamps below can be set as members.
        if (d.data.kind != Json::Object) d.data.kind = Json::Object;
        std::string doc_seen = seen;
        Stmt n(db, "SELECT unseen, kept_for FROM sync_notes WHERE kind=? AND uid=?");
        n.bind(d.kind).bind(d.uid);
        if (n.step()) {
            // Another copy's version passed over here was not seen, however far the rounds went.
            const int64_t unseen = sqlite3_column_int64(n.stmt, 0);
            // An unseen of 0 means no version was passed over. The row may exist only to carry
            // kept_for.
            if (unseen > 0 && unseen - 1 < seen_rev) doc_seen = std::to_string(unseen - 1);
            const std::string kept = column_text(n.stmt, 1);
            // A deletion carries no kept_for, since a master that goes up deleted is not being
            // kept.
            if (!kept.empty() && !d.deleted) d.data.set("_kept_for", cloud::text_json(kept));
        }
        // The mark is 8 random bytes from SQLite written as 16 lowercase hex digits. It only has
        // to tell this upload apart from other versions of the same document.
        Stmt r(db, "SELECT lower(hex(randomblob(8)))");
        r.step();
        d.data.set("_seen", cloud::text_json(doc_seen));
        d.data.set("_v", cloud::text_json(column_text(r.stmt, 0)));
    }
}

// Revisions are given by position: top_rev belongs to the last document and earlier ones count
// down. Example: with a batch of 3 and top_rev 100, the documents get 98, 99 and 100. The clamp at
// 1 keeps a small top_rev from giving 0 or less. A top_rev of 0 stores 0, and arrival treats that
// as an unknown revision.
void note_sent(Db& db, const std::vector<Doc>& batch, int64_t top_rev) {
    const int64_t n = static_cast<int64_t>(batch.size());
    for (int64_t i = 0; i < n; ++i) {
        const Doc& d = batch[static_cast<size_t>(i)];
        const Json& v = d.data.get("_v");
        // A document without a string mark, such as the "meta" document that stamp_batch skips, is
        // not recorded, and its note stays.
        if (v.kind != Json::String) continue;
        Stmt s(db, "INSERT OR REPLACE INTO sync_sent(kind,uid,version,rev) VALUES(?,?,?,?)");
        s.bind(d.kind).bind(d.uid).bind(v.text).bind(top_rev > 0 ? std::max<int64_t>(top_rev - (n - 1 - i), 1) : 0);
        s.run();
        // The note has been carried by this upload, so it must not lower "_seen" again next time.
        Stmt done(db, "DELETE FROM sync_notes WHERE kind=? AND uid=?");
        done.bind(d.kind).bind(d.uid);
        done.run();
    }
}

void note_passed_over(Db& db, const Doc& doc) {
    // A document with no office revision gives nothing to note.
    if (doc.rev <= 0) return;
    const Json& v = doc.data.get("_v");
    if (v.kind == Json::String) {
        Stmt ours(db, "SELECT 1 FROM sync_sent WHERE kind=? AND uid=? AND version=?");
        ours.bind(doc.kind).bind(doc.uid).bind(v.text);
        // The mark matches what this copy sent, so this is our own version coming back.
        if (ours.step()) return;
    }
    // The lowest such revision: everything of the document below it was applied here.
    Stmt s(db,
           "INSERT INTO sync_notes(kind,uid,unseen) VALUES(?,?,?) ON CONFLICT(kind,uid) DO UPDATE SET "
           "unseen=CASE WHEN unseen=0 OR excluded.unseen<unseen THEN excluded.unseen ELSE unseen END");
    // The upsert keeps the smallest non-zero revision. Example: a note of 35 stays when 38 is
    // passed over, then drops to 30 if 30 is passed over. A stored 0 is taken as no note.
    s.bind(doc.kind).bind(doc.uid).bind(doc.rev);
    s.run();
}

// Queues the master for upload again as a live record, and records in sync_notes what uses it.
// stamp_batch copies that note into the document as "_kept_for". A later call overwrites kept_for
// and leaves any unseen note as it is.
void keep_master(Db& db, const std::string& kind, const std::string& uid, const std::string& used_by) {
    Stmt q(db, "INSERT OR REPLACE INTO sync_outbox(kind,uid,deleted) VALUES(?,?,0)");
    q.bind(kind).bind(uid);
    q.run();
    Stmt n(db,
           "INSERT INTO sync_notes(kind,uid,kept_for) VALUES(?,?,?) ON CONFLICT(kind,uid) DO UPDATE SET "
           "kept_for=excluded.kept_for");
    n.bind(kind).bind(uid).bind(used_by);
    n.run();
}

// Returns "" when the member is missing or is not a string.
std::string kept_for(const Doc& doc) {
    const Json& k = doc.data.get("_kept_for");
    return k.kind == Json::String ? k.text : std::string();
}

// The steps run in order. With no sync_sent row, nothing of ours waits, so the result is other. If
// the mark matches, the document is an echo, and its real revision replaces the positional
// estimate from note_sent. Otherwise our record is removed before the remaining checks, so later
// versions are not compared with ours again.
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
    // Deleted here and brought back by a copy that uses it: whatever that copy had seen.
    if (!doc.deleted && !kept_for(doc).empty() && row_id(db, doc.kind, doc.uid) == 0) return Arrival::kept;
    // Their copy had applied our version when it made its own: an ordinary later change.
    const int64_t seen = member_rev(doc.data, "_seen");
    // Example: we sent at revision 98. A "_seen" of 99 means their copy applied ours first, giving
    // other. A "_seen" of 97, a missing "_seen" (-1), or ours 0 all give replaces.
    if (seen >= 0 && ours > 0 && seen >= ours) return Arrival::other;
    return Arrival::replaces;
}

std::string record_name(Db& db, const std::string& kind, const std::string& uid) {
    // Settings are named by their key, not by a row.
    if (kind == "setting") return setting_caption(db, uid);
    const int64_t id = row_id(db, kind, uid);
    // A record that is not here was deleted here (a record still to come is named by its
    // document instead).
    if (id == 0) return "A deleted " + lower(kind_caption(kind));
    if (kind == "voucher") {
        Stmt s(db, "SELECT t.name, COALESCE(v.number,'') FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.id=?");
        s.bind(id);
        // A voucher whose type row is missing is named just "A voucher".
        if (!s.step()) return "A voucher";
        return column_text(s.stmt, 0) + " No. " + column_text(s.stmt, 1);
    }
    const DocKind* k = find_kind(kind);
    std::string name;
    if (k) name = one_text(db, (std::string("SELECT ") + k->key_column + " FROM " + k->table + " WHERE id=?").c_str(), id);
    // An unknown kind, or an empty key column, leaves the caption alone.
    return name.empty() ? std::string(kind_caption(kind)) : std::string(kind_caption(kind)) + " " + name;
}

std::string document_name(Db& db, const Doc& doc) {
    if (doc.kind == "meta") return "The company's settings";
    const DocKind* k = find_kind(doc.kind);
    // Settings, unknown kinds and records that exist here go through record_name. Past this line k
    // is non-null, and the name comes from the downloaded data.
    if (doc.kind == "setting" || !k || row_id(db, doc.kind, doc.uid) != 0) return record_name(db, doc.kind, doc.uid);
    const Json& data = doc.data;
    if (doc.kind == "voucher") {
        std::string type;
        const Json& vtype = data.get("vtype");
        if (vtype.kind == Json::String && !vtype.text.empty())
            if (const int64_t id = row_id(db, "vtype", vtype.text)) type = one_text(db, "SELECT name FROM vtypes WHERE id=?", id);
        const Json& number = data.get("number");
        // The number is used only when it is clean UTF-8, because it comes from the download.
        const std::string no = number.kind == Json::String && is_clean_utf8(number.text) ? number.text : std::string();
        if (type.empty()) return no.empty() ? "A voucher" : "A voucher No. " + no;
        return type + " No. " + no;
    }
    // The kind's key column is the member that names the record.
    const Json& name = data.get(k->key_column);
    if (name.kind == Json::String && !name.text.empty() && is_clean_utf8(name.text))
        return std::string(kind_caption(doc.kind)) + " " + name.text;
    return "A " + lower(kind_caption(doc.kind));
}

std::string kind_words(const std::string& kind) { return "a " + lower(kind_caption(kind)); }

// Builds the document with a fresh IdCache and dumps it as text. It returns "" when build_doc
// refuses, for example when the record is gone or the setting does not travel.
std::string record_version(Db& db, const std::string& kind, const std::string& uid) {
    IdCache cache(db);
    Json doc;
    if (!build_doc(db, cache, kind, uid, doc)) return "";
    std::string text;
    doc.dump(text);
    return text;
}

std::string record_kept(Db& db, const std::string& kind, const std::string& uid) {
    // Vouchers and settings are kept as readable figures with detail; other masters are kept as
    // their full document text.
    if (kind == "voucher" || kind == "setting") return record_holds(db, kind, uid, true);
    const std::string version = record_version(db, kind, uid);
    return version.empty() ? "is deleted" : version;
}

std::string history_kind(const std::string& kind) { return kind_caption(kind); }

std::string record_holds(Db& db, const std::string& kind, const std::string& uid, bool detail) {
    if (kind == "setting") {
        IdCache cache(db);
        // An item setting maps back to its local meta key. "" means the item is not here, and that
        // shows as "is removed".
        const std::string key = local_setting_key(cache, uid);
        Stmt s(db, "SELECT COALESCE(v,'') FROM meta WHERE k=?");
        s.bind(key);
        if (key.empty() || !s.step()) return "is removed";
        const std::string value = column_text(s.stmt, 0);
        if (const char* table = setting_master_table(key)) {
            // The value is a master's local id: the user knows the master by its name.
            int64_t master = 0;
            // A non-numeric value leaves master at 0, which shows as "is blank".
            std::from_chars(value.data(), value.data() + value.size(), master);
            if (master == 0) return "is blank";
            const std::string kind = kind_of_table(table);
            const std::string name = one_text(db, (std::string("SELECT name FROM ") + table + " WHERE id=?").c_str(), master);
            // The master's id no longer finds a name, for example "a ledger no longer here".
            return name.empty() ? kind_words(kind) + " no longer here" : std::string(kind_caption(kind)) + " " + name;
        }
        return value.empty() ? "is blank" : "\"" + value + "\"";
    }
    const int64_t id = row_id(db, kind, uid);
    if (id == 0) return "is deleted";
    if (kind == "voucher") {
        // The date is stored as an integer and formatted by date_text.
        std::string text = date_text(static_cast<int32_t>(db.scalar(("SELECT date FROM vouchers WHERE id=" + std::to_string(id)).c_str())));
        Stmt s(db,
               "SELECT COALESCE(l.name,''), e.amount FROM entries e LEFT JOIN ledgers l ON l.id=e.ledger WHERE e.voucher=? "
               "ORDER BY e.seq, e.id");
        s.bind(id);
        int64_t total = 0;
        std::string lines;
        while (s.step()) {
            const int64_t amount = sqlite3_column_int64(s.stmt, 1);
            // Only positive amounts are summed, so a balanced voucher shows its amount once.
            // Entries of 200000 and -200000 give a total of 200000.
            if (amount > 0) total += amount;
            // Each entry adds "; ledger" followed by its amount with side, after the date.
            lines += "; " + column_text(s.stmt, 0) + " " + side_amount_text(amount);
        }
        return detail ? money_text(total) + " (" + text + lines + ")" : money_text(total);
    }
    if (kind == "ledger") {
        Stmt s(db, "SELECT COALESCE(g.name,''), COALESCE(l.opening,0) FROM ledgers l LEFT JOIN groups g ON g.id=l.grp WHERE l.id=?");
        s.bind(id);
        // A ledger row that cannot be read gives "".
        if (!s.step()) return "";
        return "under " + column_text(s.stmt, 0) + ", opening " + side_amount_text(sqlite3_column_int64(s.stmt, 1));
    }
    // Other masters have no figure to show.
    return "";
}

}  // namespace docsync
