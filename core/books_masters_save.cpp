// Creating, altering and deleting masters. Every operation asks the permission hook first,
// runs all its checks before the first write, writes inside one savepoint, and reloads the
// masters in memory only after the savepoint is committed: a refused or failed change leaves
// both the file and the masters in memory as they were.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/amount_text.h"
#include "core/books.h"
#include "core/ledger_totals.h"
#include "core/master_references.h"
#include "core/gst_rates.h"
#include "core/gstin.h"
#include "core/number_text.h"
#include "core/utf16.h"

namespace {

void ask_permission(Books& books) {
    // With no hook set every operation proceeds; otherwise the hook is asked before any check or
    // write.
    if (books.permission_hook) books.permission_hook("manage_masters");
}

// Another record of the kind (not the one with `id`) already has this name. Where the kind has
// a name index it answers at once (a batch of thousands of saves stays linear): a name displaces
// any alias there, so the entry of a taken name is a record of that name.
template <class T>
bool name_taken(const std::vector<T>& records, const NameIndex* index, std::string T::*field, const std::string& name,
                int64_t id) {
    // With an index, one lookup gives the record holding the key; equals_ci confirms it is that
    // record's name and not merely its alias.
    if (index) {
        const T* r = find_by_name(records, *index, name);
        return r && r->id != id && equals_ci(r->*field, name);
    }
    // Kinds without an index are scanned linearly, skipping the record being saved by its id.
    for (const auto& r : records)
        if (r.id != id && equals_ci(r.*field, name)) return true;
    return false;
}

// Within one kind, a name may be neither another record's name nor its alias, and an alias
// may be neither another record's name nor its alias.
template <class T>
void check_alias(const std::vector<T>& records, const T& rec, const char* kind_word) {
    // Aliases must be storable text, the same rule check_name applies to names.
    require(is_clean_utf8(rec.alias), "Alias contains characters that cannot be stored");
    const std::string key_name = trim(rec.name);
    const std::string key_alias = trim(rec.alias);
    // When the alias repeats the record's own name, ignoring case, the function returns here
    // without comparing against other records.
    if (!key_alias.empty() && equals_ci(key_alias, key_name)) return;
    for (const auto& other : records) {
        // The record being altered is skipped; a new record has id 0.
        if (other.id == rec.id) continue;
        // E.g. saving alias "PC" when another ledger is named "pc", or already has alias "Pc",
        // throws naming that other ledger.
        if (!key_alias.empty() && (equals_ci(other.name, key_alias) || equals_ci(other.alias, key_alias)))
            throw std::runtime_error("Alias '" + trim(rec.alias) + "' is already used by " + kind_word + " '" +
                                     other.name + "'");
        // The reverse case: this record's name equal to another record's alias, e.g. saving name
        // "pc" when another ledger has alias "PC".
        if (!other.alias.empty() && equals_ci(other.alias, key_name))
            throw std::runtime_error("Name '" + trim(rec.name) + "' is already the alias of " + kind_word + " '" +
                                     other.name + "'");
    }
}

// True when `id` (a saved record) is `parent` or lies above it, i.e. making `parent` its
// parent would close a loop. `parent_of` gives the parent of an id, or -1 for an unknown id.
template <class ParentOf>
bool would_loop(int64_t id, int64_t parent, ParentOf parent_of) {
    // A record not yet saved has id 0 and cannot lie above anything.
    if (id == 0) return false;
    int64_t at = parent;
    // Walks up from the proposed parent. E.g. with 3 under 7 and 7 at the top, saving 7 under 3
    // visits 3, whose parent is 7, and returns true. An unknown id ends the walk with false, and
    // the step bound ends a damaged cycle.
    for (int step = 0; step < kMaxTreeDepth && at != 0; ++step) {
        if (at == id) return true;
        int64_t up = parent_of(at);
        if (up < 0) return false;
        at = up;
    }
    return false;
}

template <class T>
int64_t parent_in(const std::vector<T>& records, int64_t id) {
    for (const auto& r : records)
        if (r.id == id) return r.parent;
    return -1;
}

// An alteration must find its row; an id that no row has would otherwise be "saved" silently.
void require_updated(Books& books, const char* kind) {
    // sqlite3_changes counts only the most recent statement on the connection, so this must be
    // called straight after the UPDATE's run.
    require(sqlite3_changes(books.db.handle) > 0, std::string(kind) + " not found");
}

// Runs the writes in one savepoint, then reloads the masters, or inside a MasterBatch reads
// back only the record saved (kind and the id that `write` leaves in `id`). Nothing in memory
// changes before the commit, so a failure anywhere in `write` leaves the masters as they were.
// A name that another window took after the masters in memory were read fails with
// `duplicate`.
template <class Write>
void write_and_reload(Books& books, MasterKind kind, const int64_t& id, Write write, const std::string& duplicate) {
    // The try covers only the transaction, so a failing reload afterwards is not mistaken for a
    // failed write.
    try {
        // If write or the sync throws, tx is left uncommitted and the writes are rolled back as it
        // goes out of scope.
        Tx tx(books.db);
        write();
        // A batch brings the list up to date once, at its end.
        if (books.master_batches == 0 && (kind == MasterKind::group || kind == MasterKind::ledger))
            books.sync_party_lines();
        tx.commit();
    } catch (const SqlFailure& e) {
        // A unique-constraint failure becomes the caller's duplicate message; with an empty
        // message, as delete_master passes, the SQL failure is rethrown unchanged.
        if (e.code == SQLITE_CONSTRAINT_UNIQUE && !duplicate.empty()) throw std::runtime_error(duplicate);
        throw;
    }
    // id is held by reference, so an insert inside write has already set it to the new row. An id
    // of 0 forces a full reload even inside a batch.
    if (books.master_batches > 0 && id != 0)
        books.refresh_master(kind, id);
    else
        books.reload();
}

// A name or symbol after trimming: not blank, and text that can be stored and found again.
void check_name(const std::string& name, const std::string& word) {
    // Callers trim first, so a name of only spaces reaches here empty and is refused.
    require(!name.empty(), word + " cannot be blank");
    require(is_clean_utf8(name), word + " contains characters that cannot be stored");
}

void check_number(double value, const char* what) {
    // Rejects NaN and both infinities; the range is left to the checks that follow in each caller.
    require(std::isfinite(value), std::string(what) + " is not a valid number");
}

void check_amount(int64_t amount, const char* what) {
    // The message comes from amount_too_large with the field's label.
    require(amount_fits(amount), amount_too_large(what));
}

// Always gives at least one part: empty text gives one empty part, and "a;;b" gives "a", "", "b".
// A trailing separator leaves a trailing empty part.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(sep, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace

// Checks run in order: permission, trim, name, uniqueness among groups, alias, reserved parent,
// parent existence and loop. Only then is anything written.
int64_t Books::save_group(Group& g) {
    ask_permission(*this);
    g.name = trim(g.name);
    check_name(g.name, "Name");
    const std::string duplicate = "Name '" + g.name + "' already exists";
    // -1 for the ledger id makes name_in_use search groups only, skipping this group's own id.
    require(!name_in_use(g.name, -1, g.id), duplicate);
    // Aliases are trimmed like names, or a stored " Cash " could never be found again.
    g.alias = trim(g.alias);
    check_alias(groups, g, "group");
    // An altered group must still be in memory, and a reserved group may keep any field but its
    // parent.
    if (g.id != 0) {
        const Group* stored = group_by_id(g.id);
        require(stored && !(stored->reserved && stored->parent != g.parent),
                "Cannot change parent of a reserved group");
    }
    // A group under another inherits its parent's nature and gross setting, overriding whatever
    // the caller set; only top-level groups keep their own.
    if (g.parent != 0) {
        const Group* parent = group_by_id(g.parent);
        require(parent != nullptr, "Parent group not found");
        require(!would_loop(g.id, g.parent,
                            [this](int64_t id) {
                                const Group* p = group_by_id(id);
                                return p ? p->parent : -1;
                            }),
                "A group cannot be under itself");
        g.nature = parent->nature;
        g.gross = parent->gross;
    }
    // '\0' is written as empty text, which read_group reads back as '\0'.
    std::string nature = g.nature ? std::string(1, g.nature) : std::string();
    int64_t id = g.id;
    write_and_reload(*this, MasterKind::group, id, [&] {
        // The parent is checked again inside the transaction, against the file rather than only
        // against memory as above.
        require_master_filed(*this, MasterKind::group, g.parent);
        if (id != 0) {
            Stmt s(db, "UPDATE groups SET name=?,alias=?,parent=?,nature=?,gross=?,subledger=? WHERE id=?");
            s.bind(g.name).bind(g.alias).bind(g.parent).bind(nature).bind(g.gross).bind(g.subledger).bind(id);
            s.run();
            require_updated(*this, "Group");
        } else {
            // New groups get sortkey 1000, and the UPDATE above touches neither sortkey nor
            // reserved, so an alteration keeps both.
            Stmt s(db,
                   "INSERT INTO groups(name,alias,parent,nature,gross,subledger,sortkey) VALUES(?,?,?,?,?,?,1000)");
            s.bind(g.name).bind(g.alias).bind(g.parent).bind(nature).bind(g.gross).bind(g.subledger);
            s.run();
            id = sqlite3_last_insert_rowid(db.handle);
        }
        log_history("Group", "Saved", g.name, "");
    }, duplicate);
    // The caller's record receives its id only after the write and reload succeeded.
    g.id = id;
    return id;
}

int64_t Books::save_ledger(Ledger& l, const std::vector<BillAlloc>* bills) {
    ask_permission(*this);
    // While a report shows parties regrouped, a ledger copied from memory carries the group it
    // is shown in, not its own: saving it would move it for good.
    require(party_regroups == 0, "Ledgers cannot be saved while a report regroups party balances");
    l.name = trim(l.name);
    check_name(l.name, "Name");
    const std::string duplicate = "Name '" + l.name + "' already exists";
    // A negative group id makes name_in_use search ledgers only, skipping this ledger's own id.
    require(!name_in_use(l.name, l.id, -1), duplicate);
    l.alias = trim(l.alias);
    check_alias(ledgers, l, "ledger");
    // A ledger needs a known group, except a stored reserved ledger, which may stay at group 0.
    if (l.grp != 0) {
        require(group_by_id(l.grp) != nullptr, "Select a group (Under)");
    } else {
        const Ledger* stored = l.id != 0 ? ledger_by_id(l.id) : nullptr;
        require(stored && stored->reserved, "Select a group (Under)");
    }
    // A consumer or unregistered ledger keeps no GSTIN, so the check below never applies to it.
    if (l.reg_type == "Consumer" || l.reg_type == "Unregistered") l.gstin.clear();
    l.gstin = trim(l.gstin);
    if (!l.gstin.empty()) {
        // Uppercased before validation and stored uppercased, so the same GSTIN typed in either
        // case is saved alike.
        l.gstin = upper(l.gstin);
        require(gstin_valid(l.gstin), "GSTIN '" + l.gstin + "' is invalid (check digit mismatch)");
    }
    check_amount(l.opening, "Opening balance");
    check_number(l.int_rate, "Interest rate");
    check_number(l.gst_rate, "GST rate");
    require(gst_rate_allowed(l.gst_rate), gst_rate_out_of_range("GST rate", qty_text(l.gst_rate, "")));
    check_number(l.duty_rate, "Duty rate");
    check_number(l.dep_rate, "Depreciation rate");
    check_number(l.cess_unit, "Cess rate");
    // Every bill amount is checked even when the ledger is not bill-wise.
    if (bills)
        for (const auto& b : *bills) check_amount(b.amount, "Opening bill amount");
    // For a bill-wise ledger the bills must add up to the opening exactly; e.g. bills of 500 and
    // -200 match an opening of 300. add_clamped keeps a huge sum from wrapping into a false match.
    if (bills && l.billwise) {
        int64_t sum = 0;
        for (const auto& b : *bills) sum = add_clamped(sum, b.amount);
        require(sum == l.opening, "Opening bill-wise allocations (" + side_amount_text(sum) +
                                      ") must equal opening balance (" + side_amount_text(l.opening) + ")");
    }

    // before points into ledgers and stays valid until the reload after the commit; old_name is
    // copied because the reload invalidates it.
    const Ledger* before = l.id != 0 ? ledger_by_id(l.id) : nullptr;
    std::string old_name = before ? before->name : std::string();
    bool creating = l.id == 0;
    int64_t id = l.id;
    write_and_reload(*this, MasterKind::ledger, id, [&] {
        require_master_filed(*this, MasterKind::group, l.grp);
        require_master_filed(*this, MasterKind::ledger, l.payhead_payable);
        // The openings count in every balance sheet's sum: they stay within what the books add
        // up exactly, like the vouchers' amounts.
        const BooksTotals now = read_books_totals(db);
        BooksTotals after = now;
        // Absolute values are taken in __int128 so negating the most negative int64 cannot
        // overflow. For an alteration the old opening is taken back out, e.g. -1000 replaced by
        // 1500 adds 500 to the total.
        after.openings += (l.opening < 0 ? -static_cast<__int128>(l.opening) : l.opening);
        if (before) after.openings -= (before->opening < 0 ? -static_cast<__int128>(before->opening) : before->opening);
        // Refused only when the totals overflow and this save makes them larger, so a save that
        // shrinks the openings still goes through.
        if (!after.fit() && after.openings > now.openings) throw std::runtime_error(books_total_too_large(l.name));
        // The binding order matches both column lists below; the UPDATE then binds the id last for
        // its WHERE.
        auto bind_fields = [&](Stmt& s) {
            s.bind(l.name).bind(l.alias).bind(l.grp).bind(l.opening).bind(l.billwise).bind(l.credit_days);
            s.bind(l.cost_centres).bind(l.interest).bind(l.int_rate).bind(l.inventory).bind(l.roundoff);
            s.bind(l.address).bind(l.state).bind(l.gstin).bind(l.pan).bind(l.reg_type).bind(l.hsn);
            s.bind(l.tax_type).bind(l.duty_head).bind(l.payhead_type).bind(l.payhead_calc).bind(l.bank_acno);
            s.bind(l.ifsc).bind(l.phone).bind(l.email).bind(l.gst_applicable).bind(l.gst_rate).bind(l.duty_rate);
            s.bind(l.dep_on).bind(l.dep_rate).bind(l.dep_method).bind(l.dep_half).bind(l.gst_hist);
            s.bind(l.eco_gstin).bind(l.cess_type).bind(l.cess_unit).bind(l.upi).bind(l.payhead_payable);
        };
        if (!creating) {
            Stmt s(db,
                   "UPDATE ledgers SET name=?,alias=?,grp=?,opening=?,billwise=?,credit_days=?,cost_centres=?,"
                   "interest=?,int_rate=?,inventory=?,roundoff=?,address=?,state=?,gstin=?,pan=?,reg_type=?,hsn=?,"
                   "tax_type=?,duty_head=?,payhead_type=?,payhead_calc=?,bank_acno=?,ifsc=?,phone=?,email=?,"
                   "gst_applicable=?,gst_rate=?,duty_rate=?,dep_on=?,dep_rate=?,dep_method=?,dep_half=?,gst_hist=?,"
                   "eco_gstin=?,cess_type=?,cess_unit=?,upi=?,payhead_payable=? WHERE id=?");
            bind_fields(s);
            s.bind(id);
            s.run();
            require_updated(*this, "Ledger");
        } else {
            Stmt s(db,
                   "INSERT INTO ledgers(name,alias,grp,opening,billwise,credit_days,cost_centres,interest,int_rate,"
                   "inventory,roundoff,address,state,gstin,pan,reg_type,hsn,tax_type,duty_head,payhead_type,"
                   "payhead_calc,bank_acno,ifsc,phone,email,gst_applicable,gst_rate,duty_rate,dep_on,dep_rate,"
                   "dep_method,dep_half,gst_hist,eco_gstin,cess_type,cess_unit,upi,payhead_payable) "
                   "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            bind_fields(s);
            s.run();
            id = sqlite3_last_insert_rowid(db.handle);
        }
        // Voucher types hold their tax and rounding ledgers by name, so they follow a rename
        // (a change of case alone included).
        std::string rename_note;
        // != is case-sensitive, so a change of case alone also reaches the NOCASE updates, which
        // find stored names in any case.
        if (!old_name.empty() && old_name != l.name) {
            for (const char* sql : {"UPDATE vtypes SET tax_igst=? WHERE tax_igst=? COLLATE NOCASE",
                                    "UPDATE vtypes SET tax_cgst=? WHERE tax_cgst=? COLLATE NOCASE",
                                    "UPDATE vtypes SET tax_sgst=? WHERE tax_sgst=? COLLATE NOCASE",
                                    "UPDATE vtypes SET tax_round=? WHERE tax_round=? COLLATE NOCASE"}) {
                Stmt s(db, sql);
                s.bind(l.name).bind(old_name);
                s.run();
            }
            rename_note = "renamed from " + old_name;
        }
        log_history("Ledger", creating ? "Created" : "Altered", l.name, rename_note);
        // Opening bills (those with no voucher) are replaced as a whole; bills attached to
        // vouchers are left alone. Each new bill is a "New Ref" dated the first day of the books.
        if (bills) {
            Stmt del(db, "DELETE FROM bills WHERE ledger=? AND voucher IS NULL");
            del.bind(id);
            del.run();
            Stmt ins(db, "INSERT INTO bills(ledger,kind,name,date,due,amount) VALUES(?,?,?,?,?,?)");
            for (const auto& b : *bills) {
                ins.bind(id).bind("New Ref").bind(b.name).bind(info.books_from).bind(b.due).bind(b.amount);
                ins.run();
            }
        }
    }, duplicate);
    l.id = id;
    return id;
}

void Books::mark_registered(int64_t ledger) {
    // Nothing happens for an unknown ledger or one with a blank GSTIN.
    const Ledger* found = ledger_by_id(ledger);
    if (!found || trim(found->gstin).empty()) return;
    // A copy, because save_ledger reloads the masters and would invalidate found.
    Ledger copy = *found;
    std::string gstin = trim(copy.gstin);
    std::string rows_out;
    // Rows are separated by ';' and fields by '|'. E.g. with reg_type empty, "x|y|z|Unregistered"
    // becomes "x|y|z|Regular|" followed by the GSTIN; rows with more than five fields keep their
    // extras.
    for (const std::string& row : split(copy.gst_hist, ';')) {
        // An empty row (a trailing ";" or a doubled one) carries no date: it is dropped rather
        // than turned into a dated row of its own.
        if (trim(row).empty()) continue;
        std::vector<std::string> fields = split(row, '|');
        while (fields.size() < 5) fields.emplace_back();
        if (trim(fields[4]).empty()) fields[4] = gstin;
        if (fields[3].empty() || fields[3] == "Unregistered" || fields[3] == "Consumer")
            fields[3] = copy.reg_type.empty() ? "Regular" : copy.reg_type;
        std::string joined;
        for (size_t i = 0; i < fields.size(); ++i) joined += (i ? "|" : "") + fields[i];
        if (!rows_out.empty()) rows_out += ";";
        rows_out += joined;
    }
    copy.gst_hist = rows_out;
    // Goes through every check of an ordinary save, permission included.
    save_ledger(copy);
}

int64_t Books::save_vtype(VoucherType& t, int* renumbered) {
    ask_permission(*this);
    // Renumbering existing vouchers asks for a second permission on top of managing masters.
    if (renumbered && permission_hook) permission_hook("alter_vouchers");
    t.name = trim(t.name);
    check_name(t.name, "Name");
    bool known_base = false;
    // The base must be one of voucher_bases(), compared exactly, case included.
    for (const auto& b : voucher_bases())
        if (b == t.base) known_base = true;
    require(known_base, "Select a valid type of voucher");
    const std::string duplicate = "Voucher type '" + t.name + "' already exists";
    require(!name_taken(vtypes, &vtype_names, &VoucherType::name, t.name, t.id), duplicate);
    if (t.id != 0) {
        const VoucherType* stored = vtype_by_id(t.id);
        // An altered voucher type must still be in memory and keep its base.
        require(stored && stored->base == t.base, "Type of voucher cannot be changed after creation");
    }
    bool creating = t.id == 0;
    int64_t id = t.id;
    // The old prefix and suffix are captured now, before the reload after the commit replaces the
    // record they come from.
    const VoucherType* before = vtype_by_id(t.id);
    const std::string old_prefix = before ? before->prefix : std::string();
    const std::string old_suffix = before ? before->suffix : std::string();
    write_and_reload(*this, MasterKind::vtype, id, [&] {
        auto bind_fields = [&](Stmt& s) {
            s.bind(t.name).bind(t.base).bind(t.abbr).bind(t.numbering).bind(t.prefix).bind(t.suffix);
            s.bind(t.width).bind(t.start).bind(t.prevent_dup).bind(t.active).bind(t.effective_date);
            s.bind(t.common_narr).bind(t.narr_each).bind(t.print_after).bind(t.single_entry).bind(t.inv_mode);
            s.bind(t.tax_igst).bind(t.tax_cgst).bind(t.tax_sgst).bind(t.tax_round);
        };
        if (!creating) {
            Stmt s(db,
                   "UPDATE vtypes SET name=?,base=?,abbr=?,numbering=?,prefix=?,suffix=?,width=?,start=?,"
                   "prevent_dup=?,active=?,effective_date=?,common_narr=?,narr_each=?,print_after=?,single_entry=?,"
                   "inv_mode=?,tax_igst=?,tax_cgst=?,tax_sgst=?,tax_round=? WHERE id=?");
            bind_fields(s);
            s.bind(id);
            s.run();
            require_updated(*this, "Voucher type");
        } else {
            Stmt s(db,
                   "INSERT INTO vtypes(name,base,abbr,numbering,prefix,suffix,width,start,prevent_dup,active,"
                   "effective_date,common_narr,narr_each,print_after,single_entry,inv_mode,tax_igst,tax_cgst,"
                   "tax_sgst,tax_round) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            bind_fields(s);
            s.run();
            id = sqlite3_last_insert_rowid(db.handle);
        }
        log_history("Voucher Type", creating ? "Created" : "Altered", t.name, "");
        // In the same transaction: a crash in between would leave numbers with the old prefix
        // that no later renumbering could find.
        if (renumbered) *renumbered = creating ? 0 : apply_numbering(t, old_prefix, old_suffix);
    }, duplicate);
    t.id = id;
    return id;
}

int64_t Books::save_unit(Unit& u) {
    ask_permission(*this);
    u.symbol = trim(u.symbol);
    check_name(u.symbol, "Symbol");
    const std::string duplicate = "Unit '" + u.symbol + "' already exists";
    require(!name_taken(units, &unit_symbols, &Unit::symbol, u.symbol, u.id), duplicate);
    // Decimal places outside 0 to 4 are refused.
    require(u.decimals >= 0 && u.decimals <= 4, "Decimal places must be 0 to 4");
    // "Not Applicable" is stored as empty text; the caller's u.uqc itself is left unchanged.
    std::string uqc = u.uqc == "Not Applicable" ? std::string() : u.uqc;
    int64_t id = u.id;
    write_and_reload(*this, MasterKind::unit, id, [&] {
        if (id != 0) {
            Stmt s(db, "UPDATE units SET symbol=?,formal=?,decimals=?,uqc=? WHERE id=?");
            s.bind(u.symbol).bind(u.formal).bind(u.decimals).bind(uqc).bind(id);
            s.run();
            require_updated(*this, "Unit");
        } else {
            Stmt s(db, "INSERT INTO units(symbol,formal,decimals,uqc) VALUES(?,?,?,?)");
            s.bind(u.symbol).bind(u.formal).bind(u.decimals).bind(uqc);
            s.run();
            id = sqlite3_last_insert_rowid(db.handle);
        }
    }, duplicate);
    u.id = id;
    return id;
}

int64_t Books::save_stock_category(StockCategory& c) {
    ask_permission(*this);
    c.name = trim(c.name);
    check_name(c.name, "Name");
    const std::string duplicate = "Stock category '" + c.name + "' already exists";
    // Stock categories have no name index, so name_taken scans them.
    require(!name_taken(stock_cats, nullptr, &StockCategory::name, c.name, c.id), duplicate);
    require(!would_loop(c.id, c.parent, [this](int64_t id) { return parent_in(stock_cats, id); }),
            "A category cannot be under itself");
    // An alteration needs the stored name to carry a rename over to items below.
    const StockCategory* before = c.id != 0 ? stock_category_by_id(c.id) : nullptr;
    std::string old_name = before ? before->name : std::string();
    bool altering = before != nullptr;
    int64_t id = c.id;
    write_and_reload(*this, MasterKind::stock_category, id, [&] {
        require_master_filed(*this, MasterKind::stock_category, c.parent);
        if (id != 0) {
            Stmt s(db, "UPDATE stock_cats SET name=?,parent=? WHERE id=?");
            s.bind(c.name).bind(c.parent).bind(id);
            s.run();
            require_updated(*this, "Stock category");
        } else {
            Stmt s(db, "INSERT INTO stock_cats(name,parent) VALUES(?,?)");
            s.bind(c.name).bind(c.parent);
            s.run();
            id = sqlite3_last_insert_rowid(db.handle);
        }
        // Items hold their category by name.
        if (!old_name.empty() && old_name != c.name) {
            Stmt s(db, "UPDATE items SET category=? WHERE category=? COLLATE NOCASE");
            s.bind(c.name).bind(old_name);
            s.run();
        }
        log_history("Stock Category", altering ? "Altered" : "Created", c.name, "");
    }, duplicate);
    c.id = id;
    return id;
}

int64_t Books::save_stock_group(StockGroup& g) {
    ask_permission(*this);
    g.name = trim(g.name);
    check_name(g.name, "Name");
    const std::string duplicate = "Stock group '" + g.name + "' already exists";
    require(!name_taken(stock_groups, &stock_group_names, &StockGroup::name, g.name, g.id), duplicate);
    // The loop check walks parents in memory with parent_in; the parent's presence in the file is
    // checked again inside the transaction.
    require(!would_loop(g.id, g.parent, [this](int64_t id) { return parent_in(stock_groups, id); }),
            "A group cannot be under itself");
    int64_t id = g.id;
    write_and_reload(*this, MasterKind::stock_group, id, [&] {
        require_master_filed(*this, MasterKind::stock_group, g.parent);
        if (id != 0) {
            Stmt s(db, "UPDATE stock_groups SET name=?,parent=?,addable=? WHERE id=?");
            s.bind(g.name).bind(g.parent).bind(g.addable).bind(id);
            s.run();
            require_updated(*this, "Stock group");
        } else {
            Stmt s(db, "INSERT INTO stock_groups(name,parent,addable) VALUES(?,?,?)");
            s.bind(g.name).bind(g.parent).bind(g.addable);
            s.run();
            id = sqlite3_last_insert_rowid(db.handle);
        }
    }, duplicate);
    g.id = id;
    return id;
}

int64_t Books::save_godown(Godown& d) {
    ask_permission(*this);
    d.name = trim(d.name);
    check_name(d.name, "Name");
    const std::string duplicate = "Godown '" + d.name + "' already exists";
    // Godowns are checked for duplicates through their name index.
    require(!name_taken(godowns, &godown_names, &Godown::name, d.name, d.id), duplicate);
    require(!would_loop(d.id, d.parent, [this](int64_t id) { return parent_in(godowns, id); }),
            "A godown cannot be under itself");
    int64_t id = d.id;
    write_and_reload(*this, MasterKind::godown, id, [&] {
        require_master_filed(*this, MasterKind::godown, d.parent);
        if (id != 0) {
            Stmt s(db, "UPDATE godowns SET name=?,parent=?,address=? WHERE id=?");
            s.bind(d.name).bind(d.parent).bind(d.address).bind(id);
            s.run();
            require_updated(*this, "Godown");
        } else {
            Stmt s(db, "INSERT INTO godowns(name,parent,address) VALUES(?,?,?)");
            s.bind(d.name).bind(d.parent).bind(d.address);
            s.run();
            id = sqlite3_last_insert_rowid(db.handle);
        }
    }, duplicate);
    d.id = id;
    return id;
}

int64_t Books::save_item(StockItem& it, const std::vector<ItemOpening>* openings) {
    ask_permission(*this);
    it.name = trim(it.name);
    check_name(it.name, "Name");
    const std::string duplicate = "Stock item '" + it.name + "' already exists";
    require(!name_taken(items, &item_names, &StockItem::name, it.name, it.id), duplicate);
    it.alias = trim(it.alias);
    check_alias(items, it, "stock item");
    if (it.unit != 0) require(unit_by_id(it.unit) != nullptr, "Unit not found");
    check_number(it.gst_rate, "GST rate");
    require(gst_rate_allowed(it.gst_rate), gst_rate_out_of_range("GST rate", qty_text(it.gst_rate, "")));
    check_number(it.std_rate, "Standard rate");
    check_number(it.reorder, "Reorder level");
    check_number(it.cess_rate, "Cess rate");
    check_number(it.cess_qty, "Cess per quantity");
    // Each opening row must have a finite quantity within range and a finite rate. Its value is
    // the amount given or, when that is 0, qty × rate through to_paise (e.g. 2.5 × 40 = 100).
    if (openings) {
        for (const auto& o : *openings) {
            check_number(o.qty, "Opening quantity");
            require(quantity_fits(o.qty), "Opening quantity is too large - quantities go up to 1,000 crore");
            check_number(o.rate, "Opening rate");
            check_amount(o.amount != 0 ? o.amount : to_paise(o.qty * o.rate), "Opening value");
        }
    }
    if (it.id != 0) {
        // Quantities already saved were counted in the old unit: under another one every
        // invoice, stock figure and filed HSN summary would change meaning.
        const StockItem* was = item_by_id(it.id);
        // The unit may change only while no quantity of the item exists.
        if (was && was->unit != it.unit) {
            bool held = false;
            // When new openings are given they replace the stored ones, so they are what counts;
            // otherwise the stored openings are asked.
            if (openings) {
                for (const auto& o : *openings) held = held || o.qty != 0;
            } else {
                Stmt s(db, "SELECT 1 FROM item_openings WHERE item=? AND qty<>0 LIMIT 1");
                s.bind(it.id);
                held = s.step();
            }
            // Voucher lines are asked only when no opening holds a quantity.
            if (!held) {
                Stmt s(db, "SELECT 1 FROM inv WHERE item=? AND qty<>0 LIMIT 1");
                s.bind(it.id);
                held = s.step();
            }
            const Unit* old_unit = unit_by_id(was->unit);
            require(!held, "The unit of '" + was->name + "' cannot be changed: vouchers or opening stock hold " +
                               "quantities of it in " + (old_unit ? old_unit->symbol : std::string("no unit")));
        }
    }
    // An empty kind is saved as "Goods", matching what read_item shows for one.
    std::string kind = it.kind.empty() ? std::string("Goods") : it.kind;
    std::string category = trim(it.category);
    bool creating = it.id == 0;
    int64_t id = it.id;
    write_and_reload(*this, MasterKind::item, id, [&] {
        // What the item names, asked of the file under the write lock: a godown another window
        // deleted after this one read the masters takes no opening stock.
        require_master_filed(*this, MasterKind::stock_group, it.grp);
        require_master_filed(*this, MasterKind::unit, it.unit);
        // Items hold their category by name, so it is checked by name rather than by id.
        require_master_name_filed(*this, MasterKind::stock_category, category);
        if (openings)
            for (const auto& o : *openings)
                if (o.qty != 0) require_master_filed(*this, MasterKind::godown, o.godown);
        auto bind_fields = [&](Stmt& s) {
            s.bind(it.name).bind(it.alias).bind(it.grp).bind(it.unit).bind(it.hsn).bind(it.valuation);
            s.bind(it.part_no).bind(it.gst_rate).bind(it.std_rate).bind(it.reorder).bind(it.batches);
            s.bind(it.expiry).bind(it.gst_hist).bind(kind).bind(category).bind(it.cess_rate).bind(it.cess_qty);
            s.bind(it.gst_app);
        };
        if (!creating) {
            Stmt s(db,
                   "UPDATE items SET name=?,alias=?,grp=?,unit=?,hsn=?,valuation=?,part_no=?,gst_rate=?,std_rate=?,"
                   "reorder=?,batches=?,expiry=?,gst_hist=?,kind=?,category=?,cess_rate=?,cess_qty=?,gst_app=? "
                   "WHERE id=?");
            bind_fields(s);
            s.bind(id);
            s.run();
            require_updated(*this, "Stock item");
        } else {
            Stmt s(db,
                   "INSERT INTO items(name,alias,grp,unit,hsn,valuation,part_no,gst_rate,std_rate,reorder,batches,"
                   "expiry,gst_hist,kind,category,cess_rate,cess_qty,gst_app) "
                   "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            bind_fields(s);
            s.run();
            id = sqlite3_last_insert_rowid(db.handle);
        }
        log_history("Stock Item", creating ? "Created" : "Altered", it.name, "");
        if (openings) {
            // All stored openings of the item are replaced by the given list.
            Stmt del(db, "DELETE FROM item_openings WHERE item=?");
            del.bind(id);
            del.run();
            Stmt ins(db, "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(?,?,?,?,?,?)");
            // The unit comes from memory, where save_item already required it to exist.
            const Unit* unit = unit_by_id(it.unit);
            for (const auto& o : *openings) {
                // Kept as shown, like a voucher's quantities.
                if (o.qty == 0) continue;
                // The quantity is rounded to the unit's decimal places, whereas a derived amount
                // uses the unrounded qty × rate.
                const double qty = round_quantity(o.qty, quantity_decimals(unit ? unit->decimals : 0));
                int64_t amount = o.amount != 0 ? o.amount : to_paise(o.qty * o.rate);
                ins.bind(id).bind(o.godown).bind(o.batch).bind(qty).bind(o.rate).bind(amount);
                ins.run();
            }
        }
    }, duplicate);
    it.id = id;
    return id;
}

int64_t Books::save_cost_centre(CostCentre& c) {
    ask_permission(*this);
    c.name = trim(c.name);
    check_name(c.name, "Name");
    // The duplicate message names no kind, unlike the other saves.
    const std::string duplicate = "'" + c.name + "' already exists";
    require(!name_taken(cost_centres, &cost_centre_names, &CostCentre::name, c.name, c.id), duplicate);
    // Here the loop check climbs through cost_centre_by_id rather than parent_in.
    require(!would_loop(c.id, c.parent,
                        [this](int64_t id) {
                            const CostCentre* p = cost_centre_by_id(id);
                            return p ? p->parent : -1;
                        }),
            "A cost centre cannot be under itself");
    int64_t id = c.id;
    write_and_reload(*this, MasterKind::cost_centre, id, [&] {
        require_master_filed(*this, MasterKind::cost_centre, c.parent);
        auto bind_fields = [&](Stmt& s) {
            s.bind(c.name).bind(c.parent).bind(c.employee).bind(c.joining).bind(c.dob).bind(c.designation);
            s.bind(c.emp_no).bind(c.gender).bind(c.pan).bind(c.aadhaar).bind(c.uan).bind(c.pf).bind(c.esi);
            s.bind(c.bank).bind(c.phone).bind(c.email).bind(c.address);
        };
        if (id != 0) {
            Stmt s(db,
                   "UPDATE cost_centres SET name=?,parent=?,employee=?,joining=?,dob=?,designation=?,emp_no=?,"
                   "gender=?,pan=?,aadhaar=?,uan=?,pf=?,esi=?,bank=?,phone=?,email=?,address=? WHERE id=?");
            bind_fields(s);
            s.bind(id);
            s.run();
            require_updated(*this, "Cost centre");
        } else {
            Stmt s(db,
                   "INSERT INTO cost_centres(name,parent,employee,joining,dob,designation,emp_no,gender,pan,aadhaar,"
                   "uan,pf,esi,bank,phone,email,address) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            bind_fields(s);
            s.run();
            id = sqlite3_last_insert_rowid(db.handle);
        }
    }, duplicate);
    c.id = id;
    return id;
}

void Books::delete_master(std::string_view kind_view, int64_t id) {
    ask_permission(*this);
    const std::string kind(kind_view);
    MasterKind master_kind = MasterKind::ledger;
    const bool budget = kind == "budget";
    // A kind this program does not know would otherwise report a deletion that never happened.
    if (!budget && (!master_kind_of(kind, master_kind) || kind == "payhead" || kind == "employee"))
        throw std::invalid_argument("unknown kind of master: " + kind);
    // A budget has no MasterKind of its own; master_kind keeps its ledger default and is used only
    // for other kinds.
    const std::string table = budget ? "budgets" : master_table(master_kind);
    std::string history_kind = kind;
    std::string name;
    // The name for the history log comes from memory and stays empty for kinds not listed or ids
    // memory does not know.
    if (kind == "ledger") {
        history_kind = "Ledger";
        if (const Ledger* l = ledger_by_id(id)) name = l->name;
    } else if (kind == "group") {
        history_kind = "Group";
        if (const Group* g = group_by_id(id)) name = g->name;
    } else if (kind == "item") {
        history_kind = "Stock Item";
        if (const StockItem* it = item_by_id(id)) name = it->name;
    } else if (kind == "vtype") {
        history_kind = "Voucher Type";
        if (const VoucherType* t = vtype_by_id(id)) name = t->name;
    }
    // Reserved ledgers and groups are refused before anything is written, and a category must be
    // known in memory.
    if (kind == "ledger") {
        const Ledger* l = ledger_by_id(id);
        require(l && !l->reserved, "This ledger cannot be deleted");
    } else if (kind == "group") {
        const Group* g = group_by_id(id);
        require(g && !g->reserved, "Reserved groups cannot be deleted");
    } else if (kind == "category") {
        require(stock_category_by_id(id) != nullptr, "Stock category not found");
    }

    // A deletion inside a batch reads everything again too: lists only ever grow by refreshing.
    write_and_reload(*this, MasterKind::group, 0, [&] {
        // Asked of the file under the write lock: what another window saved or deleted
        // meanwhile is seen, and nothing can come to name the master before it goes.
        if (!budget) {
            const std::string what = master_word(master_kind);
            // The name column is read from the file, not from memory.
            Stmt s(db, ("SELECT " + std::string(master_name_column(table)) + " FROM " + table + " WHERE id=?").c_str());
            s.bind(id);
            // A row gone from the file but still known in memory was deleted by another window;
            // unknown to both, it is reported as not found.
            if (!s.step()) {
                const std::string known = master_name_as_read(*this, master_kind, id);
                require(!known.empty(), what + " not found");
                throw std::runtime_error(what + " '" + known + "' was deleted in another window");
            }
            const std::string filed = column_text(s.stmt, 0);
            // Any use of the master found in the file refuses the deletion with a message naming
            // that use.
            if (const std::optional<MasterUse> use = master_use(db, table, id))
                throw std::runtime_error(use_refusal(*use, what, filed));
        }
        if (kind == "godown")
            require(db.scalar("SELECT COUNT(*) FROM godowns") > 1, "At least one godown is required");
        if (kind == "vtype") {
            // A voucher type whose name equals its base, ignoring case, is predefined. An id with
            // no row makes step false and is refused the same way.
            Stmt s(db, "SELECT lower(name)<>lower(base) FROM vtypes WHERE id=?");
            s.bind(id);
            require(s.step() && sqlite3_column_int64(s.stmt, 0) != 0, "Predefined voucher types cannot be deleted");
        }
        // An item's opening stock and a budget's lines go with it by the tables' cascades.
        if (!budget) release_master(db, table, id);
        Stmt gone(db, ("DELETE FROM " + table + " WHERE id=?").c_str());
        gone.bind(id);
        gone.run();
        log_history(history_kind, "Deleted", name, "");
    }, "");
}

// Counts distinct vouchers with at least one inventory line of this item.
int64_t Books::item_voucher_count(int64_t item) {
    return db.scalar("SELECT COUNT(DISTINCT voucher) FROM inv WHERE item=?", item, true);
}
