/*
 * Answers, for deletions and saves, whether and how the books still name a master. A fixed list of
 * references gives each column that names a master by id or by name. reference_names,
 * use_condition and naming_rows turn one entry into SQL over the alias r, and master_use runs
 * those that carry a refusal to find the first use that blocks a deletion. release_master, run
 * before the master's row goes, deletes the master's own rows and clears the by-name references
 * that carry no refusal. The require_ checks run inside a save's write: they ask the file whether
 * the masters the save names still exist, and word any refusal with the name this window last
 * read.
 */
#include "core/master_references.h"

#include <set>
#include <stdexcept>
#include <utility>

#include "core/books.h"
#include "core/master_writes.h"
#include "core/sync_outbox.h"

namespace {

// SQL giving the name of the budget that budget line r belongs to, so a refusal can say which
// budget.
const char* const kBudgetName = "(SELECT name FROM budgets WHERE id=r.budget)";
const char* const kLedgerHasVouchers = "Ledger has vouchers; it cannot be deleted";
const char* const kGroupNotEmpty = "Group is not empty; it cannot be deleted";

// Checks the in-memory masters. Units are looked up by symbol, the column they are named by.
bool known_by_name(const Books& books, MasterKind kind, const std::string& name) {
    switch (kind) {
    case MasterKind::group: return books.group_by_name(name) != nullptr;
    case MasterKind::ledger: return books.ledger_by_name(name) != nullptr;
    case MasterKind::vtype: return books.vtype_by_name(name) != nullptr;
    case MasterKind::unit: return books.unit_by_symbol(name) != nullptr;
    case MasterKind::stock_category: return books.stock_category_by_name(name) != nullptr;
    case MasterKind::stock_group: return books.stock_group_by_name(name) != nullptr;
    case MasterKind::godown: return books.godown_by_name(name) != nullptr;
    case MasterKind::item: return books.item_by_name(name) != nullptr;
    case MasterKind::cost_centre: return books.cost_centre_by_name(name) != nullptr;
    }
    return false;
}

}  // namespace

std::string master_name_held(const Books& books, MasterKind kind, int64_t id) {
    // A missing record gives "", which callers take as not held.
    const auto name_of = [](const auto* record) { return record ? record->name : std::string(); };
    switch (kind) {
    case MasterKind::group: return name_of(books.group_by_id(id));
    case MasterKind::ledger: return name_of(books.ledger_by_id(id));
    case MasterKind::vtype: return name_of(books.vtype_by_id(id));
    case MasterKind::unit: {
        const Unit* u = books.unit_by_id(id);
        return u ? u->symbol : std::string();
    }
    case MasterKind::stock_category: return name_of(books.stock_category_by_id(id));
    case MasterKind::stock_group: return name_of(books.stock_group_by_id(id));
    case MasterKind::godown: return name_of(books.godown_by_id(id));
    case MasterKind::item: return name_of(books.item_by_id(id));
    case MasterKind::cost_centre: return name_of(books.cost_centre_by_id(id));
    }
    return {};
}

const std::vector<MasterReference>& master_references() {
    // Order counts, because master_use returns the first reference that finds a row. For a ledger,
    // the voucher refusals are therefore asked before the pay head and budget ones. Entries with a
    // null refusal are skipped by master_use and cleared by release_master. The stock category
    // reference, though held by name, has a refusal and so blocks the deletion instead.
    static const std::vector<MasterReference> list = {
        {"ledgers", "grp", "groups", "ledger", "", kGroupNotEmpty},
        {"groups", "parent", "groups", "group", "", kGroupNotEmpty},
        {"entries", "ledger", "ledgers", "voucher", "", kLedgerHasVouchers},
        {"vouchers", "party", "ledgers", "voucher", "", kLedgerHasVouchers},
        {"bills", "ledger", "ledgers", "voucher", "", kLedgerHasVouchers},
        {"ledgers", "payhead_payable", "ledgers", "ledger", "r.name", "is used in pay head %"},
        {"budget_lines", "ref", "", "budget", kBudgetName, "is used in budget %"},
        // A voucher type's tax and rounding ledgers, held by name, follow the ledger's renames
        // and go with it: the type then adds no line of a ledger the books no longer hold.
        {"vtypes", "tax_igst", "ledgers", "vtype", "", nullptr, true},
        {"vtypes", "tax_cgst", "ledgers", "vtype", "", nullptr, true},
        {"vtypes", "tax_sgst", "ledgers", "vtype", "", nullptr, true},
        {"vtypes", "tax_round", "ledgers", "vtype", "", nullptr, true},
        {"vouchers", "vtype", "vtypes", "voucher", "", "Voucher type has vouchers"},
        {"items", "unit", "units", "item", "", "Unit is used by stock items"},
        {"items", "grp", "stock_groups", "item", "", "Stock group is not empty"},
        {"stock_groups", "parent", "stock_groups", "sgroup", "", "Stock group is not empty"},
        {"stock_cats", "parent", "stock_cats", "category", "", "Stock category has categories under it"},
        {"items", "category", "stock_cats", "item", "", "Stock category is used by stock items", true},
        {"inv", "godown", "godowns", "voucher", "", "Godown has stock entries"},
        {"item_openings", "godown", "godowns", "item", "", "Godown has stock entries"},
        {"godowns", "parent", "godowns", "godown", "r.name", "has godown % under it"},
        {"inv", "item", "items", "voucher", "", "Stock item has vouchers; it cannot be deleted"},
        {"cc_allocs", "cc", "cost_centres", "voucher", "", "Cost centre is in use"},
        {"cost_centres", "parent", "cost_centres", "cc", "", "Cost centre is in use"},
        {"budget_lines", "cc", "cost_centres", "budget", kBudgetName, "is used in budget %"},
    };
    return list;
}

std::string reference_target(std::string_view target, std::string_view row_kind) {
    // An empty target is resolved by the row's kind: "group" gives groups, and every other kind
    // gives ledgers, as in reference_names' COALESCE test.
    if (!target.empty()) return std::string(target);
    return row_kind == "group" ? "groups" : "ledgers";
}

bool reference_names(const MasterReference& reference, std::string_view table, std::string_view row,
                     std::string& condition) {
    condition.clear();
    // A fixed target names only its own table and adds no condition.
    if (*reference.target) return table == reference.target;
    // The row's kind says which: reference_target's choice, asked of the row.
    const std::string kind = std::string(row) + "kind";
    if (table == "groups") condition = " AND " + kind + "='group'";
    else if (table == "ledgers") condition = " AND COALESCE(" + kind + ",'')<>'group'";
    else return false;
    return true;
}

std::string use_condition(const MasterReference& reference, std::string_view table, int64_t id, std::string_view row) {
    const std::string r(row);
    std::string condition;
    // A bill with no voucher is the ledger's own opening bill, which release_master deletes. Only
    // bills of vouchers count as a use.
    if (std::string_view(reference.table) == "bills") condition += " AND " + r + "voucher IS NOT NULL";
    // Where the reference lies in the master's own table (a group's parent, a ledger's payable
    // ledger), the master's own row is excluded. A master naming itself therefore does not block
    // its deletion.
    if (table == reference.table) condition += " AND " + r + "id<>" + std::to_string(id);
    return condition;
}

namespace {

// The rows of the reference that name the master (bound as ?1): " r WHERE ..." over alias r.
std::string naming_rows(const MasterReference& r, std::string_view table, int64_t id, const std::string& condition) {
    const std::string column = std::string("r.") + r.column;
    // Both forms read ?1. By id it is compared directly; by name it selects the master's name from
    // its table, compared without regard to case. Example for entries.ledger: " r WHERE
    // r.ledger=?1".
    return std::string(" r WHERE ") +
           (r.by_name ? column + "=(SELECT " + master_name_column(table) + " FROM " + std::string(table) +
                            " WHERE id=?1) COLLATE NOCASE"
                      : column + "=?1") +
           condition + use_condition(r, table, id, "r.");
}

}  // namespace

std::optional<MasterUse> master_use(Db& db, std::string_view table, int64_t id) {
    for (const MasterReference& r : master_references()) {
        std::string condition;
        // References with no refusal let go of the master rather than block, and those that cannot
        // name this table are skipped.
        if (!r.refusal || !reference_names(r, table, "r.", condition)) continue;
        // The name in the refusal comes from the reference's SQL, or '' when it has none. LIMIT 1
        // stops at the first use.
        Stmt s(db, (std::string("SELECT ") + (*r.user_name ? r.user_name : "''") + " FROM " + r.table +
                    naming_rows(r, table, id, condition) + " LIMIT 1")
                       .c_str());
        s.bind(id);
        if (s.step()) return MasterUse{&r, column_text(s.stmt, 0)};
    }
    return std::nullopt;
}

void release_master(Db& db, std::string_view table, int64_t id) {
    if (table == "ledgers") {
        // Opening bills (those with no voucher) belong to the ledger and are deleted with it.
        // Bills with a voucher make master_use refuse the deletion instead.
        Stmt s(db, "DELETE FROM bills WHERE ledger=? AND voucher IS NULL");
        s.bind(id);
        s.run();
    }
    if (table == "items") {
        // The item's own settings (its profit margin, its limits in generated sales), which
        // name it by id: gone while it is still there, so other copies are told which.
        for (const std::string& prefix : docsync::item_setting_prefixes()) {
            // One key per setting prefix: the prefix followed by the item's id.
            Stmt s(db, "DELETE FROM meta WHERE k=?");
            s.bind(prefix + std::to_string(id));
            s.run();
        }
    }
    for (const MasterReference& r : master_references()) {
        std::string condition;
        // Only by-name references without a refusal are cleared here.
        if (r.refusal || !r.by_name || !reference_names(r, table, "r.", condition)) continue;
        const std::string column = r.column;
        // The subquery reads the master's name by its id, so this must run while the master's row
        // still exists. Once the row is gone the subquery finds no name and nothing is cleared.
        Stmt s(db, ("UPDATE " + std::string(r.table) + " SET " + column + "='' WHERE id IN (SELECT r.id FROM " +
                    r.table + naming_rows(r, table, id, condition) + ")")
                       .c_str());
        s.bind(id);
        s.run();
    }
}

std::string use_refusal(const MasterUse& use, const std::string& what, const std::string& name) {
    const std::string words = use.reference->refusal;
    const size_t at = words.find('%');
    // Words with no '%' are a whole sentence as they stand. Example: "Ledger", "Salary Payable",
    // words "is used in pay head %" and user name "Basic" give "Ledger 'Salary Payable' is used in
    // pay head Basic; it cannot be deleted". Only the first '%' is replaced.
    if (at == std::string::npos) return words;
    return what + " '" + name + "' " + words.substr(0, at) + use.user_name + words.substr(at + 1) +
           "; it cannot be deleted";
}

const char* master_table(MasterKind kind) {
    // `of` starts as ledger only to have a value. A kind that matches no document kind gives "".
    for (const docsync::DocKind& k : docsync::doc_kinds()) {
        MasterKind of = MasterKind::ledger;
        if (master_kind_of(k.kind, of) && of == kind) return k.table;
    }
    return "";
}

const char* master_name_column(std::string_view table) { return table == "units" ? "symbol" : "name"; }

std::string master_name_as_read(const Books& books, MasterKind kind, int64_t id) {
    const std::string held = master_name_held(books, kind, id);
    // Memory is tried first. For a master gone from memory, the name recorded when a reading found
    // it deleted is used.
    return held.empty() ? name_deleted_elsewhere(books.master_renames, kind, id) : held;
}

void require_master_filed(Books& books, MasterKind kind, int64_t id) {
    // Id 0 names no master and is accepted.
    if (id == 0) return;
    Stmt s(books.db, (std::string("SELECT 1 FROM ") + master_table(kind) + " WHERE id=?").c_str());
    s.bind(id);
    if (s.step()) return;
    // Held in memory still, or noted gone by a reading: another window deleted it.
    const std::string name = master_name_as_read(books, kind, id);
    // A name means this window knew the master, so the refusal says it was deleted elsewhere. With
    // no name, only "not found" can be said.
    if (name.empty()) throw std::runtime_error(std::string(master_word(kind)) + " not found");
    throw std::runtime_error(deleted_elsewhere_text(master_word(kind), name));
}

void require_master_name_filed(Books& books, MasterKind kind, const std::string& name) {
    const std::string key = trim(name);
    // The name is trimmed. An empty name, or one this window's masters do not know, is not checked
    // here.
    if (key.empty() || !known_by_name(books, kind, key)) return;
    const std::string table = master_table(kind);
    // Compared without regard to case, as by-name references are matched.
    Stmt s(books.db, ("SELECT 1 FROM " + table + " WHERE " + master_name_column(table) + "=? COLLATE NOCASE").c_str());
    s.bind(key);
    if (!s.step()) throw std::runtime_error(deleted_elsewhere_text(master_word(kind), key));
}

void require_voucher_masters_filed(Books& books, const Voucher& v) {
    // Nothing written to the masters' tables since this window read them: what it checked in
    // memory is what the file holds.
    if (master_writes(books.db) == books.masters_read_at) return;
    // Each (kind, id) is asked of the file once, however many lines name it, and id 0 is skipped.
    std::set<std::pair<MasterKind, int64_t>> asked;
    const auto require = [&](MasterKind kind, int64_t id) {
        if (id != 0 && asked.emplace(kind, id).second) require_master_filed(books, kind, id);
    };
    const auto lines = [&](const std::vector<InvLine>& inv) {
        for (const InvLine& l : inv) {
            require(MasterKind::item, l.item);
            require(MasterKind::godown, l.godown);
        }
    };
    // Checks the party, then each entry's ledger, its stock lines' items and godowns and its cost
    // centre allocations, then the voucher's own stock lines.
    require(MasterKind::ledger, v.party);
    for (const LedgerEntry& e : v.entries) {
        require(MasterKind::ledger, e.ledger);
        lines(e.inv);
        for (const CcAlloc& c : e.ccs) require(MasterKind::cost_centre, c.cc);
    }
    lines(v.inv);
}
