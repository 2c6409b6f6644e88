#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "core/books.h"
#include "core/bulk_delete.h"

namespace {

const char* kNotFound = "Voucher not found";

bool voucher_exists(Db& db, int64_t id) { return db.scalar("SELECT COUNT(*) FROM vouchers WHERE id=?", id, true) > 0; }

}  // namespace

namespace {

// Deleting and cancelling differ only in their statement and history word; both ask for the
// same right and report an unknown voucher instead of succeeding.
void change_voucher(Books& b, int64_t id, const char* action, const char* sql) {
    if (b.permission_hook) b.permission_hook("delete_vouchers");
    Tx tx(b.db);
    require(voucher_exists(b.db, id), kNotFound);
    b.log_history("Voucher", action, b.voucher_caption(id), "");
    Stmt s(b.db, sql);
    s.bind(id);
    s.run();
    tx.commit();
}

}  // namespace

void Books::delete_voucher(int64_t id) { change_voucher(*this, id, "Deleted", "DELETE FROM vouchers WHERE id=?"); }

void Books::cancel_voucher(int64_t id) {
    change_voucher(*this, id, "Cancelled",
                   "UPDATE vouchers SET cancelled=1, altered=datetime('now','localtime') WHERE id=?");
}

int64_t Books::ledger_voucher_count(int64_t ledger) {
    Stmt s(db,
           "SELECT COUNT(DISTINCT v.id) FROM vouchers v LEFT JOIN entries e ON e.voucher=v.id WHERE v.party=? OR "
           "e.ledger=?");
    s.bind(ledger).bind(ledger);
    return s.step() ? sqlite3_column_int64(s.stmt, 0) : 0;
}

int Books::renumber(int64_t vtype, const std::string& old_prefix, const std::string& old_suffix) {
    if (permission_hook) permission_hook("alter_vouchers");
    const VoucherType* found = vtype_by_id(vtype);
    if (!found) return 0;
    const VoucherType t = *found;
    Tx tx(db);
    const int count = apply_numbering(t, old_prefix, old_suffix);
    tx.commit();
    return count;
}

int Books::apply_numbering(const VoucherType& t, const std::string& old_prefix, const std::string& old_suffix) {
    const int64_t vtype = t.id;

    struct Change {
        int64_t id;
        std::string from, to;
    };
    std::vector<Change> changes;
    std::map<std::string, int64_t> final_numbers;  // trimmed number -> a voucher that has it
    std::map<int64_t, bool> changed;
    {
        Stmt s(db, "SELECT id, COALESCE(number,'') FROM vouchers WHERE vtype=? ORDER BY date, id");
        s.bind(vtype);
        while (s.step()) {
            const int64_t id = sqlite3_column_int64(s.stmt, 0);
            const std::string number = column_text(s.stmt, 1);
            std::string result = number;
            const int64_t n = number_part(number, old_prefix, old_suffix);
            if (n >= 0) {
                std::string renamed = voucher_number_text(t.prefix, t.width, t.suffix, n);
                if (renamed != number) {
                    changes.push_back({id, number, renamed});
                    result = renamed;
                }
            }
            // Two vouchers that end up with one number, where the renumbering made at least
            // one of them, would be a clash this run created: refuse before changing anything.
            const std::string key = trim(result);
            if (key.empty()) continue;
            const bool this_changed = result != number;
            auto it = final_numbers.find(key);
            if (it != final_numbers.end() && (this_changed || changed[it->second]))
                throw std::runtime_error("Renumbering would give two " + t.name + " vouchers the number '" + key +
                                         "'");
            if (it == final_numbers.end()) final_numbers[key] = id;
            changed[id] = changed[id] || this_changed;
        }
    }

    for (const Change& c : changes) change_voucher_number(db, c.id, c.from, c.to);
    log_history("Voucher Type", "Renumbered", t.name,
                std::to_string(changes.size()) + " voucher(s) to prefix '" + t.prefix + "' suffix '" + t.suffix + "'");
    return static_cast<int>(changes.size());
}

BulkDelete::BulkDelete(Books& b, std::vector<int64_t> list) : books(&b), ids(std::move(list)) {
    if (books->permission_hook) books->permission_hook("delete_vouchers");
    books->step_write_open = true;
}

BulkDelete::~BulkDelete() { release(); }

void BulkDelete::release() {
    open = false;
    books->step_write_open = false;
}

// The steps before the last only walk the list; the last deletes everything in one write
// transaction. So nothing holds the company's file between steps, while the user looks at a
// paused progress box, and a cancel or a crash leaves every voucher in place.
bool BulkDelete::step(int count) {
    if (!open) return false;
    next = std::min(ids.size(), next + static_cast<size_t>(std::max(count, 0)));
    if (next < ids.size()) return true;
    Tx tx(books->db);
    Stmt s(books->db, "DELETE FROM vouchers WHERE id=?");
    for (int64_t id : ids) {
        s.bind(id);
        s.run();
    }
    books->log_history("Voucher", "Deleted", std::to_string(ids.size()) + " vouchers", "selected in a register");
    tx.commit();
    release();
    return false;
}

void BulkDelete::cancel() { release(); }
