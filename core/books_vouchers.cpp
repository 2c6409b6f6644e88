#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>

#include "core/amount_text.h"
#include "core/books.h"
#include "core/master_references.h"
#include "core/register_day_totals.h"
#include "core/voucher_month_totals.h"
#include "core/own_bill_name.h"
#include "core/dates.h"
#include "core/ledger_totals.h"
#include "core/number_text.h"
#include "core/voucher_number_tops.h"

namespace {

// Sums amounts without overflow; a total beyond int64 is clamped (it is never 0 then).
struct Total {
    __int128 sum = 0;
    void add(int64_t a) { sum += a; }
    bool zero() const { return sum == 0; }
    int64_t value() const {
        if (sum > INT64_MAX) return INT64_MAX;
        if (sum < INT64_MIN) return INT64_MIN;
        return static_cast<int64_t>(sum);
    }
};

int64_t abs64(int64_t v) { return v < 0 ? (v == INT64_MIN ? INT64_MAX : -v) : v; }

std::string too_large(const std::string& whose) { return amount_too_large("Amount of " + whose); }
std::string too_large_rate(const std::string& whose) { return amount_too_large("Rate of " + whose); }

// NaN or an infinity would be stored as 0 or poison every stock figure after it.
std::string line_numbers_fault(const InvLine& l, const std::string& item_name) {
    if (!std::isfinite(l.qty)) return "Quantity of " + item_name + " is not a valid number";
    if (!quantity_fits(l.qty)) return "Quantity of " + item_name + " is too large - quantities go up to 1,000 crore";
    if (!std::isfinite(l.rate)) return "Rate of " + item_name + " is not a valid number";
    if (!(std::fabs(l.rate) < static_cast<double>(kLargestAmount) / 100)) return too_large_rate(item_name);
    if (!std::isfinite(l.disc)) return "Discount of " + item_name + " is not a valid number";
    if (!amount_fits(l.amount)) return too_large(item_name);
    return "";
}

// Refuses a save that would take the books' grand totals past what every report adds up
// exactly (kBooksTotalLimit), naming the ledger of the voucher's largest amount. A save that
// takes nothing further past it (a file already beyond, from before the check) goes through.
void check_books_room(Books& b, const Voucher& v, const VoucherType& type, bool was_new) {
    const BooksTotals now = read_books_totals(b.db);
    BooksTotals after = now;
    if (!was_new) {
        Stmt s(b.db,
               "SELECT COALESCE(SUM(MAX(e.amount,0)),0), COALESCE(SUM(MAX(-e.amount,0)),0) FROM entries e JOIN "
               "vouchers v ON v.id=e.voucher WHERE v.id=? AND v.posting=1 AND v.optional=0 AND v.cancelled=0");
        s.bind(v.id);
        if (s.step()) {
            after.debit -= sqlite3_column_int64(s.stmt, 0);
            after.credit -= sqlite3_column_int64(s.stmt, 1);
        }
    }
    const LedgerEntry* largest = nullptr;
    if (posts_to_ledgers(type.base) && !v.optional && !v.cancelled) {
        for (const LedgerEntry& e : v.entries) {
            const __int128 a = e.amount;
            (a > 0 ? after.debit : after.credit) += a > 0 ? a : -a;
            if (!largest || abs64(e.amount) > abs64(largest->amount)) largest = &e;
        }
    }
    if (largest && !after.fit() && (after.debit > now.debit || after.credit > now.credit))
        throw std::runtime_error(books_total_too_large(b.ledger_name(largest->ledger)));
}

}  // namespace

double Books::kept_quantity(int64_t item, double qty) const {
    const StockItem* it = item_by_id(item);
    const Unit* u = it ? unit_by_id(it->unit) : nullptr;
    return round_quantity(qty, quantity_decimals(u ? u->decimals : 0));
}

namespace {

// Voucher rows written through this connection reach Books::number_written from these
// triggers, so the cache follows every write: saves, alterations, deletions, renumbering,
// imports and any statement of another part of the program. They live in the connection's own
// temporary schema and never in the company's file.
const char* const kNumberWatch =
    "CREATE TEMP TRIGGER IF NOT EXISTS bx_number_ai AFTER INSERT ON main.vouchers BEGIN "
    "SELECT bx_number_written(NEW.vtype, NULL, NEW.number); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS bx_number_au AFTER UPDATE OF vtype, number ON main.vouchers "
    "WHEN OLD.vtype IS NOT NEW.vtype OR OLD.number IS NOT NEW.number BEGIN "
    "SELECT bx_number_written(OLD.vtype, OLD.number, NULL); SELECT bx_number_written(NEW.vtype, NULL, NEW.number); "
    "END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS bx_number_ad AFTER DELETE ON main.vouchers BEGIN "
    "SELECT bx_number_written(OLD.vtype, OLD.number, NULL); END;";

const char* text_or_null(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL ? nullptr : reinterpret_cast<const char*>(sqlite3_value_text(v));
}

void number_written_sql(sqlite3_context* ctx, int, sqlite3_value** argv) {
    static_cast<Books*>(sqlite3_user_data(ctx))
        ->number_written(sqlite3_value_int64(argv[0]), text_or_null(argv[1]), text_or_null(argv[2]));
}

// Makes sure this connection reports its voucher writes; false when it did not until now.
bool watch_numbers(Books& b) {
    if (b.db.scalar("SELECT COUNT(*) FROM temp.sqlite_master WHERE name='bx_number_ad'") > 0) return true;
    // DIRECTONLY: a trigger stored in a company file cannot call it, only our temporary ones.
    // BUSY: it is registered already (triggers made inside a guard that was rolled back are
    // gone, the function is not) and a statement of the caller is running.
    const int rc = sqlite3_create_function_v2(b.db.handle, "bx_number_written", 3, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                              &b, number_written_sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) throw std::runtime_error("cannot watch voucher numbers");
    sql_check(b.db.handle, kNumberWatch);
    return false;
}

}  // namespace

void Books::number_written(int64_t vtype, const char* removed, const char* added) {
    auto it = number_cache.find(vtype);
    if (it == number_cache.end()) return;
    NumberCacheEntry& e = it->second;
    if (removed && e.highest >= 0 && number_part(removed, e.prefix, e.suffix) == e.highest) {
        number_cache.erase(it);  // the highest may be gone: the next number reads the type again
        return;
    }
    if (added) e.highest = std::max(e.highest, number_part(added, e.prefix, e.suffix));
}

// The highest number of each type is kept in number_cache and read from the file only when
// it is not known: the first time, after another connection committed (data_version moved),
// after a rolled-back guard, or when the type's prefix or suffix changed. The file keeps it too
// (voucher_number_tops), so reading every number of the type is left for a type it does not know.
int64_t Books::highest_number(const VoucherType& t) {
    const int64_t version = db.scalar("PRAGMA data_version");
    if (!watch_numbers(*this) || version != number_cache_version || db.rollbacks != number_cache_rollbacks) {
        number_cache.clear();
        number_cache_version = version;
        number_cache_rollbacks = db.rollbacks;
    }
    auto it = number_cache.find(t.id);
    if (it == number_cache.end() || it->second.prefix != t.prefix || it->second.suffix != t.suffix) {
        NumberCacheEntry e{-1, t.prefix, t.suffix};
        // While a bulk import has the kept tables' triggers out, the file's figure lags behind.
        const std::optional<int64_t> kept =
            kept_triggers_dropped ? std::nullopt : kept_number_top(db, t.id, t.prefix, t.suffix);
        if (kept) {
            e.highest = *kept;
        } else {
            // Along the (type, number) index, each number looked at where SQLite holds it.
            Stmt s(db, "SELECT number FROM vouchers WHERE vtype=?");
            s.bind(t.id);
            while (s.step()) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
                if (!text) continue;  // no number: no number part
                const std::string_view number(text, static_cast<size_t>(sqlite3_column_bytes(s.stmt, 0)));
                e.highest = std::max(e.highest, number_part(number, t.prefix, t.suffix));
            }
        }
        it = number_cache.insert_or_assign(t.id, std::move(e)).first;
    }
    return it->second.highest;
}

void Books::keep_number_top(const VoucherType& t) {
    if (kept_triggers_dropped || !automatic_numbering(t.numbering) || number_top_kept(db, t.id)) return;
    put_number_top(db, t.id, t.prefix, t.suffix, highest_number(t));
}

std::string Books::next_number(int64_t vtype) {
    // The numbering as the file holds it: another window may have changed the type's prefix or
    // method since the masters were read.
    const std::optional<VoucherType> t = vtype_from_file(vtype);
    return t ? next_number(*t) : "";
}

std::string Books::next_number(const VoucherType& t) {
    if (t.numbering == "None") return "";
    const int64_t highest = std::max(static_cast<int64_t>(t.start) - 1, highest_number(t));
    if (highest == INT64_MAX)
        throw std::runtime_error("Automatic numbering of " + t.name + " cannot go past " + std::to_string(INT64_MAX));
    return voucher_number_text(t.prefix, t.width, t.suffix, highest + 1);
}

std::string Books::validate_voucher(const Voucher& v) {
    const VoucherType* t = vtype_by_id(v.vtype);
    if (!t) return "Select a voucher type";
    if (!valid_date(v.date)) return "Invalid voucher date";
    const std::string& base = t->base;
    const bool stock_only = is_stock_only_base(base);

    if (!std::isfinite(v.addl_pct)) return "Additional percentage is not a valid number";
    if (importing) {
        if (stock_only) {
            for (const InvLine& l : v.inv) {
                const StockItem* item = item_by_id(l.item);
                if (!item) return "Stock item not found";
                if (std::string fault = line_numbers_fault(l, item->name); !fault.empty()) return fault;
            }
            return "";
        }
        Total total;
        for (const LedgerEntry& e : v.entries) {
            const Ledger* l = ledger_by_id(e.ledger);
            if (!l) return "Ledger not found";
            if (!amount_fits(e.amount)) return too_large(l->name);
            total.add(e.amount);
        }
        if (!total.zero())
            return "Debit and Credit totals do not match (difference " + money_text(total.value(), false) + ")";
        return "";
    }

    if (v.date < info.books_from) return "Date is before books beginning (" + date_text(info.books_from) + ")";
    if (v.ref_date != 0 && v.date < v.ref_date) return "Reference date cannot be after voucher date";
    const std::string number = trim(v.number);
    if (t->numbering == "Manual" && number.empty() && t->prevent_dup) return "Voucher number is required";
    if (t->prevent_dup && !number.empty()) {
        // Numbers are compared trimmed ("  12" is 12). Besides the exact match, only numbers
        // that begin with a blank or continue the number with one can trim to it; both are
        // index ranges of (vtype, number).
        // Three counts, so each is one range of the (vtype, number) index.
        Stmt s(db,
               "SELECT (SELECT COUNT(*) FROM vouchers WHERE vtype=?1 AND number=?3 AND id<>?2)"
               "+(SELECT COUNT(*) FROM vouchers WHERE vtype=?1 AND number>?3 AND number<?3||'!' AND id<>?2 "
               "AND trim(number,' '||char(9,10,13))=?3)"
               "+(SELECT COUNT(*) FROM vouchers WHERE vtype=?1 AND number<'!' AND id<>?2 "
               "AND trim(number,' '||char(9,10,13))=?3)");
        s.bind(v.vtype).bind(v.id).bind(number);
        if (s.step() && sqlite3_column_int64(s.stmt, 0) > 0)
            return "Duplicate voucher number '" + v.number + "' for " + t->name;
    }

    if (stock_only) {
        if (v.inv.empty()) return "Enter at least one stock item";
        const bool journal = base == "Stock Journal" || base == "Manufacturing Journal";
        for (const InvLine& l : v.inv) {
            const StockItem* item = item_by_id(l.item);
            if (!item) return "Stock item not found";
            if (std::string fault = line_numbers_fault(l, item->name); !fault.empty()) return fault;
            if (l.godown != 0 && !godown_by_id(l.godown)) return "Godown not found";
            if (base == "Physical Stock") {
                if (l.qty < 0) return "Counted quantity cannot be negative";
            } else if (l.qty < 0) {
                return "Quantity cannot be negative for " + item->name;
            }
            if (journal && l.role == 0) return "Stock journal lines must be source or destination";
            if (item->batches && l.batch.empty() && base != "Sales Order" && base != "Purchase Order")
                return "Batch is required for " + item->name;
        }
        if (journal) {
            bool source = false, destination = false;
            for (const InvLine& l : v.inv) {
                source = source || l.role == 1;
                destination = destination || l.role == 2;
            }
            if (!source && !destination) return "Enter source or destination items";
            if (base == "Manufacturing Journal" && !(source && destination))
                return "Manufacturing needs both components (source) and product (destination)";
        }
        if (is_party_base(base) && v.party == 0) return "Party A/c name is required";
        return "";
    }

    if (v.entries.size() < 2) return "A voucher needs at least two ledger entries";
    Total total;
    for (const LedgerEntry& e : v.entries) {
        const Ledger* l = ledger_by_id(e.ledger);
        if (!l) return "Ledger not found";
        if (!amount_fits(e.amount)) return too_large(l->name);
        if (!e.inv.empty()) {
            Total lines;
            for (const InvLine& line : e.inv) {
                const StockItem* item = item_by_id(line.item);
                if (!item) return "Stock item not found";
                if (std::string fault = line_numbers_fault(line, item->name); !fault.empty()) return fault;
                if (line.qty < 0) return "Quantity cannot be negative";
                if (item->batches && line.batch.empty()) return "Batch is required for " + item->name;
                lines.add(line.amount);
            }
            if (abs64(e.amount) != abs64(lines.value())) return "Item total does not match ledger amount for " + l->name;
        }
        if (l->billwise && !e.bills.empty()) {
            Total bills;
            for (const BillAlloc& b : e.bills) {
                if (!amount_fits(b.amount)) return too_large(l->name);
                bills.add(b.amount);
            }
            if (bills.sum != e.amount)
                return "Bill-wise allocation of " + l->name + " (" + side_amount_text(bills.value()) +
                       ") must equal " + side_amount_text(e.amount);
            for (const BillAlloc& b : e.bills)
                if (b.kind != "On Account" && trim(b.name).empty()) return "Bill name is required for " + l->name;
        }
        if (!e.ccs.empty()) {
            Total ccs;
            for (const CcAlloc& c : e.ccs) {
                // The allocation holds the centre by id: one another window deleted is named as
                // this window last read it.
                if (!cost_centre_by_id(c.cc)) {
                    const std::string gone = name_deleted_elsewhere(master_renames, MasterKind::cost_centre, c.cc);
                    if (gone.empty()) return "Cost centre not found";
                    return missing_master_text(master_renames, MasterKind::cost_centre, "Cost centre", gone);
                }
                if (!amount_fits(c.amount)) return too_large(l->name);
                ccs.add(c.amount);
            }
            if (ccs.sum != e.amount) return "Cost centre allocation of " + l->name + " must equal the ledger amount";
        }
        total.add(e.amount);
    }
    if (!total.zero())
        return "Debit and Credit totals do not match (difference " + money_text(total.value(), false) + ")";
    // A voucher of nothing would only use up its number.
    bool moves = false;
    for (const LedgerEntry& e : v.entries) {
        moves = moves || e.amount != 0;
        for (const InvLine& line : e.inv) moves = moves || line.qty != 0;
    }
    for (const InvLine& line : v.inv) moves = moves || line.qty != 0;
    if (!moves) return "Every amount is 0 and no quantity is entered: there is nothing to save";
    if (base == "Contra") {
        for (const LedgerEntry& e : v.entries) {
            if (!ledger_within(e.ledger, "Cash-in-Hand") && !ledger_within(e.ledger, "Bank Accounts") &&
                !ledger_within(e.ledger, "Bank OD A/c"))
                return "Contra can only use Cash/Bank ledgers (" + ledger_name(e.ledger) + " is not)";
        }
    }
    return "";
}

int64_t Books::save_voucher(Voucher& v, const Voucher* opened) {
    const bool was_new = v.id == 0;
    // The number is taken, checked for duplicates and stored under one write lock: another
    // window saving at the same moment waits, then sees this voucher.
    Tx tx(db);
    if (opened) {
        // An alteration goes only over the version it was opened from.
        if (!voucher_exists(opened->id)) throw std::runtime_error(kVoucherDeletedElsewhere);
        if (!(load_voucher(opened->id) == *opened)) throw std::runtime_error(kVoucherChangedElsewhere);
    }
    const VoucherType type = check_for_save(v);
    write_voucher(v, type, was_new);
    // A type the file no longer knows the highest number of (its highest deleted or
    // renumbered) gets it back here, so the next session's first number is one look-up again.
    keep_number_top(type);
    tx.commit();
    return v.id;
}

bool Books::voucher_exists(int64_t id) {
    Stmt s(db, "SELECT 1 FROM vouchers WHERE id=?");
    s.bind(id);
    return s.step();
}

VoucherType Books::check_for_save(Voucher& v) {
    // The type as the file holds it under the write: its numbering may have changed in another
    // window since the masters were read.
    const std::optional<VoucherType> filed = vtype_from_file(v.vtype);
    if (!filed || !vtype_by_id(v.vtype)) throw std::runtime_error("Select a voucher type");
    const VoucherType type = *filed;
    const bool was_new = v.id == 0;
    if (trim(v.number).empty() && automatic_numbering(type.numbering) && was_new) v.number = next_number(type);
    if (!was_new) {
        Stmt s(db, "SELECT COALESCE(number,'') FROM vouchers WHERE id=?");
        s.bind(v.id);
        if (!s.step()) throw std::runtime_error("Voucher not found");
        if (trim(v.number).empty() && type.numbering != "Manual") v.number = column_text(s.stmt, 0);
    }
    // Quantities are kept as they are shown, so what goes in and out in tenths comes to nought.
    for (InvLine& l : v.inv) l.qty = kept_quantity(l.item, l.qty);
    for (LedgerEntry& e : v.entries)
        for (InvLine& l : e.inv) l.qty = kept_quantity(l.item, l.qty);
    if (type.base == "Delivery Note" || type.base == "Receipt Note") {
        for (InvLine& l : v.inv) l.tracking_no = v.number;
    } else if (type.base == "Sales Order" || type.base == "Purchase Order") {
        for (InvLine& l : v.inv) l.order_no = v.number;
    }
    const std::string err = validate_voucher(v);
    if (!err.empty()) throw std::runtime_error(err);
    // The masters were checked as this window read them; one deleted in another window since
    // is refused by name, not written as a number that names nothing.
    require_voucher_masters_filed(*this, v);
    if (permission_hook) permission_hook(was_new ? "enter_vouchers" : "alter_vouchers");
    check_books_room(*this, v, type, was_new);
    return type;
}

void Books::write_voucher(Voucher& v, const VoucherType& type, bool was_new) {
    try {
        // The register's day figures and the months' voucher figures take the voucher once,
        // whole, rather than line by line.
        if (!kept_triggers_dropped) defer_register_day(db);
        write_rows(v, type, was_new);
        if (!kept_triggers_dropped) {
            refresh_voucher_month(db, v.id);
            refresh_register_day(db, v.id);
        }
    } catch (const SqlFailure& e) {
        // A master this voucher names was deleted in another window after it was checked.
        if (e.code == SQLITE_CONSTRAINT_FOREIGNKEY)
            throw std::runtime_error("A ledger, item or other master of this voucher no longer exists");
        throw;
    }
}

// The rows of a checked voucher, inside the caller's write transaction.
void Books::write_rows(Voucher& v, const VoucherType& type, bool was_new) {
    const int posting = posts_to_ledgers(type.base) ? 1 : 0;
    if (!was_new) {
        Stmt s(db,
               "UPDATE vouchers SET vtype=?,number=?,date=?,ref_no=?,ref_date=?,party=?,narration=?,posting=?,optional=?,"
               "postdated=?,cancelled=?,addl_pct=?,ship_name=?,ship_addr=?,ship_state=?,ship_gstin=?,rcm=?,eco=?,altered="
               "datetime('now','localtime') WHERE id=?");
        s.bind(v.vtype).bind(v.number).bind(v.date).bind(v.ref_no).bind(v.ref_date).bind(v.party).bind(v.narration);
        s.bind(posting).bind(v.optional).bind(v.postdated).bind(v.cancelled).bind(v.addl_pct).bind(v.ship_name);
        s.bind(v.ship_addr).bind(v.ship_state).bind(v.ship_gstin).bind(v.rcm).bind(trim(v.eco)).bind(v.id);
        s.run();
        for (const char* sql : {"DELETE FROM inv WHERE voucher=?", "DELETE FROM bills WHERE voucher=?",
                                "DELETE FROM entries WHERE voucher=?"}) {
            Stmt d(db, sql);
            d.bind(v.id);
            d.run();
        }
    } else {
        // The row comes with its uid, as the synchronisation trigger would give it: written
        // afterwards, the uid index would take a blank entry and then the real one, and the
        // change would be queued for upload twice.
        Stmt s(db,
               "INSERT INTO vouchers(vtype,number,date,ref_no,ref_date,party,narration,posting,optional,postdated,"
               "cancelled,addl_pct,ship_name,ship_addr,ship_state,ship_gstin,rcm,eco,uid) "
               "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,lower(hex(randomblob(16))))");
        s.bind(v.vtype).bind(v.number).bind(v.date).bind(v.ref_no).bind(v.ref_date).bind(v.party).bind(v.narration);
        s.bind(posting).bind(v.optional).bind(v.postdated).bind(v.cancelled).bind(v.addl_pct).bind(v.ship_name);
        s.bind(v.ship_addr).bind(v.ship_state).bind(v.ship_gstin).bind(v.rcm).bind(trim(v.eco));
        s.run();
        v.id = sqlite3_last_insert_rowid(db.handle);
    }

    const bool on_account_base =
        type.base == "Receipt" || type.base == "Payment" || type.base == "Contra" || type.base == "Journal";
    const bool note = type.base == "Credit Note" || type.base == "Debit Note";
    int64_t inv_seq = 0;
    int64_t entry_seq = 0;
    Stmt ins_entry(db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
    Stmt ins_bill(db, "INSERT INTO bills(ledger,voucher,entry,kind,name,date,due,amount) VALUES(?,?,?,?,?,?,?,?)");
    Stmt ins_cc(db, "INSERT INTO cc_allocs(entry,cc,amount) VALUES(?,?,?)");
    for (const LedgerEntry& e : v.entries) {
        ins_entry.bind(v.id).bind(entry_seq++).bind(e.ledger).bind(e.amount);
        ins_entry.run();
        const int64_t entry_id = sqlite3_last_insert_rowid(db.handle);
        std::vector<BillAlloc> bills = e.bills;
        const Ledger* l = ledger_by_id(e.ledger);
        if (bills.empty() && l && l->billwise && e.amount != 0 && !importing) {
            BillAlloc b;
            b.kind = on_account_base ? "On Account" : "New Ref";
            b.name = !v.ref_no.empty() ? v.ref_no : v.number;
            b.due = l->credit_days != 0 ? add_days(v.date, l->credit_days) : 0;
            b.amount = e.amount;
            if (!on_account_base) {
                // A note whose reference names a bill of the party settles that bill and keeps
                // its due date; any other default name is the voucher's own bill.
                if (note && bill_raised_elsewhere(*this, e.ledger, v.id, v.ref_no)) {
                    b.kind = "Agst Ref";
                    b.due = 0;
                } else {
                    b.name = own_bill_name(*this, e.ledger, v.id, b.name, type.name, v.number);
                }
            }
            bills.push_back(std::move(b));
        }
        for (const BillAlloc& b : bills) {
            ins_bill.bind(e.ledger).bind(v.id).bind(entry_id).bind(b.kind);
            ins_bill.bind(b.kind == "On Account" ? std::string() : b.name).bind(v.date).bind(b.due).bind(b.amount);
            ins_bill.run();
        }
        for (const CcAlloc& c : e.ccs) {
            ins_cc.bind(entry_id).bind(c.cc).bind(c.amount);
            ins_cc.run();
        }
        for (const InvLine& line : e.inv) insert_inv_line(line, v.id, entry_id, inv_seq++);
    }
    for (const InvLine& line : v.inv) insert_inv_line(line, v.id, 0, inv_seq++);

    std::string info_text = date_text(v.date);
    if (v.party != 0) info_text += "  " + ledger_name(v.party);
    log_history("Voucher", was_new ? "Created" : "Altered", type.name + " No. " + v.number, info_text);
}

void Books::insert_inv_line(const InvLine& line, int64_t voucher, int64_t entry, int64_t seq) {
    Stmt s(db,
           "INSERT INTO inv(voucher,entry,seq,item,godown,batch,qty,rate,disc,amount,role,order_no,tracking_no,due,mfg,"
           "expiry,descr) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    s.bind(voucher);
    if (entry == 0) {
        s.bind_null();
    } else {
        s.bind(entry);
    }
    s.bind(seq).bind(line.item).bind(line.godown).bind(line.batch).bind(line.qty).bind(line.rate).bind(line.disc);
    s.bind(line.amount).bind(line.role).bind(line.order_no).bind(line.tracking_no).bind(line.due).bind(line.mfg);
    s.bind(line.expiry).bind(line.descr);
    s.run();
}

BillAlloc bill_alloc_at(sqlite3_stmt* stmt, int first) {
    BillAlloc b;
    b.id = sqlite3_column_int64(stmt, first);
    b.kind = column_text(stmt, first + 1);
    b.name = column_text(stmt, first + 2);
    b.due = static_cast<int32_t>(sqlite3_column_int64(stmt, first + 3));
    b.amount = sqlite3_column_int64(stmt, first + 4);
    return b;
}

Voucher Books::load_voucher(int64_t id) {
    Voucher v;
    {
        Stmt s(db,
               "SELECT id,vtype,COALESCE(number,''),date,COALESCE(ref_no,''),ref_date,party,COALESCE(narration,''),"
               "optional,postdated,cancelled,addl_pct,COALESCE(created,''),COALESCE(altered,''),COALESCE(ship_name,''),"
               "COALESCE(ship_addr,''),COALESCE(ship_state,''),COALESCE(ship_gstin,'') FROM vouchers WHERE id=?");
        s.bind(id);
        if (!s.step()) throw std::runtime_error("Voucher not found");
        sqlite3_stmt* r = s.stmt;
        v.id = sqlite3_column_int64(r, 0);
        v.vtype = sqlite3_column_int64(r, 1);
        v.number = column_text(r, 2);
        v.date = static_cast<int32_t>(sqlite3_column_int64(r, 3));
        v.ref_no = column_text(r, 4);
        v.ref_date = static_cast<int32_t>(sqlite3_column_int64(r, 5));
        v.party = sqlite3_column_int64(r, 6);
        v.narration = column_text(r, 7);
        v.optional = sqlite3_column_int64(r, 8) != 0;
        v.postdated = sqlite3_column_int64(r, 9) != 0;
        v.cancelled = sqlite3_column_int64(r, 10) != 0;
        v.addl_pct = sqlite3_column_double(r, 11);
        v.created = column_text(r, 12);
        v.altered = column_text(r, 13);
        v.ship_name = column_text(r, 14);
        v.ship_addr = column_text(r, 15);
        v.ship_state = column_text(r, 16);
        v.ship_gstin = column_text(r, 17);
    }
    {
        Stmt s(db, "SELECT COALESCE(rcm,0),COALESCE(eco,'') FROM vouchers WHERE id=?");
        s.bind(id);
        if (s.step()) {
            v.rcm = sqlite3_column_int64(s.stmt, 0) != 0;
            v.eco = column_text(s.stmt, 1);
        }
    }
    std::unordered_map<int64_t, size_t> entry_pos;
    {
        Stmt s(db, "SELECT id,ledger,amount FROM entries WHERE voucher=? ORDER BY seq");
        s.bind(id);
        while (s.step()) {
            LedgerEntry e;
            e.id = sqlite3_column_int64(s.stmt, 0);
            e.ledger = sqlite3_column_int64(s.stmt, 1);
            e.amount = sqlite3_column_int64(s.stmt, 2);
            entry_pos[e.id] = v.entries.size();
            v.entries.push_back(std::move(e));
        }
    }
    {
        Stmt s(db, "SELECT entry,id,kind,COALESCE(name,''),due,amount FROM bills WHERE voucher=? ORDER BY id");
        s.bind(id);
        while (s.step()) {
            auto it = entry_pos.find(sqlite3_column_int64(s.stmt, 0));
            if (it == entry_pos.end()) continue;
            v.entries[it->second].bills.push_back(bill_alloc_at(s.stmt, 1));
        }
    }
    {
        Stmt s(db,
               "SELECT a.entry,a.cc,a.amount FROM cc_allocs a JOIN entries e ON e.id=a.entry WHERE e.voucher=? ORDER BY "
               "a.id");
        s.bind(id);
        while (s.step()) {
            auto it = entry_pos.find(sqlite3_column_int64(s.stmt, 0));
            if (it == entry_pos.end()) continue;
            v.entries[it->second].ccs.push_back(CcAlloc{sqlite3_column_int64(s.stmt, 1), sqlite3_column_int64(s.stmt, 2)});
        }
    }
    {
        Stmt s(db,
               "SELECT COALESCE(entry,0),id,item,godown,COALESCE(batch,''),qty,rate,disc,amount,role,COALESCE(order_no,''),"
               "COALESCE(tracking_no,''),due,mfg,expiry,COALESCE(descr,'') FROM inv WHERE voucher=? ORDER BY seq");
        s.bind(id);
        while (s.step()) {
            sqlite3_stmt* r = s.stmt;
            InvLine l;
            l.id = sqlite3_column_int64(r, 1);
            l.item = sqlite3_column_int64(r, 2);
            l.godown = sqlite3_column_int64(r, 3);
            l.batch = column_text(r, 4);
            l.qty = sqlite3_column_double(r, 5);
            l.rate = sqlite3_column_double(r, 6);
            l.disc = sqlite3_column_double(r, 7);
            l.amount = sqlite3_column_int64(r, 8);
            l.role = static_cast<int32_t>(sqlite3_column_int64(r, 9));
            l.order_no = column_text(r, 10);
            l.tracking_no = column_text(r, 11);
            l.due = static_cast<int32_t>(sqlite3_column_int64(r, 12));
            l.mfg = static_cast<int32_t>(sqlite3_column_int64(r, 13));
            l.expiry = static_cast<int32_t>(sqlite3_column_int64(r, 14));
            l.descr = column_text(r, 15);
            auto it = entry_pos.find(sqlite3_column_int64(r, 0));
            if (it != entry_pos.end()) {
                v.entries[it->second].inv.push_back(std::move(l));
            } else {
                v.inv.push_back(std::move(l));
            }
        }
    }
    return v;
}

std::string Books::voucher_caption(int64_t id) {
    Stmt s(db,
           "SELECT t.name, COALESCE(v.number,''), v.date, v.party FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE "
           "v.id=?");
    s.bind(id);
    if (!s.step()) return "";
    std::string caption = column_text(s.stmt, 0) + " No. " + column_text(s.stmt, 1) + "  " +
                          date_text(static_cast<int32_t>(sqlite3_column_int64(s.stmt, 2)));
    const int64_t party = sqlite3_column_int64(s.stmt, 3);
    if (party != 0) caption += "  " + ledger_name(party);
    return caption;
}

void Books::close() {
    number_cache.clear();
    closing_stock_cache.clear();
    closing_stock_stamp.clear();
    db.close();
}
