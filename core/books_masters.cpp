/*
 * Keeps the masters in memory as vectors read from the SQLite file, each kind with a lowercase
 * name index and some kinds with an id index, both holding positions into those vectors. reload
 * reads every kind into fresh collections, records renames against the previous reading and only
 * then swaps everything in. refresh_master instead reads back one saved row and patches it in
 * place, falling back to reload when the indexes cannot follow. follow_file polls the file's
 * data_version and reloads when the count of master writes has moved, and MasterBatch holds one
 * transaction across many saves with a single reload at its end. The remaining lookups scan the
 * vectors or climb the group tree at most kMaxTreeDepth steps.
 */
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "core/books.h"
#include "core/master_writes.h"
#include "core/number_text.h"

namespace {

// Readers of column c of the current row. i32 reads the 64-bit value and narrows it with
// static_cast, and flag counts any nonzero value as true.
int64_t i64(sqlite3_stmt* s, int c) { return sqlite3_column_int64(s, c); }
int32_t i32(sqlite3_stmt* s, int c) { return static_cast<int32_t>(sqlite3_column_int64(s, c)); }
bool flag(sqlite3_stmt* s, int c) { return sqlite3_column_int64(s, c) != 0; }
double real(sqlite3_stmt* s, int c) { return sqlite3_column_double(s, c); }
std::string txt(sqlite3_stmt* s, int c) { return column_text(s, c); }

// Steps through every row of sql and collects what read makes of each, in the order the query
// returns them; a query with no rows gives an empty vector.
template <class T, class Read>
std::vector<T> load(Db& db, const char* sql, Read read) {
    std::vector<T> out;
    Stmt s(db, sql);
    while (s.step()) out.push_back(read(s.stmt));
    return out;
}

// Maps the lowercased field of each record to its position in v, so the index stays valid only
// while v keeps this order.
template <class T>
NameIndex names_of(const std::vector<T>& v, std::string T::*field) {
    NameIndex ix;
    // operator[] overwrites, so when two records give the same key the later position wins, e.g.
    // records at 0 and 3 whose names lower to the same key leave that key pointing at 3.
    for (size_t i = 0; i < v.size(); ++i) ix[lower(v[i].*field)] = i;
    return ix;
}

// Maps each record's id to its position in v; a repeated id keeps the later position.
template <class T>
IdIndex ids_of(const std::vector<T>& v) {
    IdIndex ix;
    // One allocation up front instead of rehashing as thousands of ids are inserted.
    ix.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) ix[v[i].id] = i;
    return ix;
}

// An alias never displaces a name or an earlier alias.
template <class T>
void add_aliases(NameIndex& ix, const std::vector<T>& v) {
    // emplace leaves an existing key untouched, which is how a name or earlier alias keeps its
    // entry; empty aliases are skipped so no blank key is ever added.
    for (size_t i = 0; i < v.size(); ++i)
        if (!v[i].alias.empty()) ix.emplace(lower(v[i].alias), i);
}

}  // namespace

namespace {

// Each kind of master: the columns it is read with (a query without its order) and the reader
// of one row. reload reads every row in the kind's order; refresh_master reads one by id.
const char* const kGroupsSql = "SELECT id,name,COALESCE(alias,''),parent,nature,gross,reserved,subledger,sortkey FROM groups";
// Column numbers follow the SELECT list of kGroupsSql one for one, so a column added to the query
// must be added here at the same position.
Group read_group(sqlite3_stmt* s) {
    Group g;
    g.id = i64(s, 0);
    g.name = txt(s, 1);
    g.alias = txt(s, 2);
    g.parent = i64(s, 3);
    std::string nature = txt(s, 4);
    // Only the first byte of the stored nature text is kept, and an empty text reads as '\0', the
    // same value save_group writes back as empty text.
    g.nature = nature.empty() ? '\0' : nature[0];
    g.gross = flag(s, 5);
    g.reserved = flag(s, 6);
    g.subledger = flag(s, 7);
    g.sortkey = i32(s, 8);
    return g;
}

// The COALESCE defaults mean a NULL column reads as the same value a new record would get, e.g.
// dep_method 'WDV' and dep_half 1. read_ledger depends on this exact column order.
const char* const kLedgersSql =
    "SELECT id,name,COALESCE(alias,''),grp,opening,billwise,credit_days,cost_centres,interest,int_rate,inventory,"
    "roundoff,reserved,COALESCE(address,''),COALESCE(state,''),COALESCE(gstin,''),COALESCE(pan,''),COALESCE(reg_"
    "type,''),COALESCE(hsn,''),COALESCE(tax_type,''),COALESCE(duty_head,''),COALESCE(payhead_type,''),COALESCE("
    "payhead_calc,''),COALESCE(bank_acno,''),COALESCE(ifsc,''),COALESCE(phone,''),COALESCE(email,''),gst_"
    "applicable,gst_rate,duty_rate,COALESCE(dep_on,0),COALESCE(dep_rate,0),COALESCE(dep_method,'WDV'),COALESCE("
    "dep_half,1),COALESCE(gst_hist,''),COALESCE(eco_gstin,''),COALESCE(cess_type,''),COALESCE(cess_unit,0),"
    "COALESCE(upi,''),COALESCE(payhead_payable,0) FROM ledgers";
Ledger read_ledger(sqlite3_stmt* s) {
    Ledger l;
    l.id = i64(s, 0);
    l.name = txt(s, 1);
    l.alias = txt(s, 2);
    l.grp = i64(s, 3);
    l.opening = i64(s, 4);
    l.billwise = flag(s, 5);
    l.credit_days = i32(s, 6);
    l.cost_centres = flag(s, 7);
    l.interest = flag(s, 8);
    l.int_rate = real(s, 9);
    l.inventory = flag(s, 10);
    l.roundoff = flag(s, 11);
    l.reserved = flag(s, 12);
    l.address = txt(s, 13);
    l.state = txt(s, 14);
    l.gstin = txt(s, 15);
    l.pan = txt(s, 16);
    l.reg_type = txt(s, 17);
    l.hsn = txt(s, 18);
    l.tax_type = txt(s, 19);
    l.duty_head = txt(s, 20);
    l.payhead_type = txt(s, 21);
    l.payhead_calc = txt(s, 22);
    l.bank_acno = txt(s, 23);
    l.ifsc = txt(s, 24);
    l.phone = txt(s, 25);
    l.email = txt(s, 26);
    l.gst_applicable = flag(s, 27);
    l.gst_rate = real(s, 28);
    l.duty_rate = real(s, 29);
    l.dep_on = flag(s, 30);
    l.dep_rate = real(s, 31);
    l.dep_method = txt(s, 32);
    // COALESCE only covers NULL; a stored empty string gets the same 'WDV' default here.
    if (l.dep_method.empty()) l.dep_method = "WDV";
    l.dep_half = flag(s, 33);
    l.gst_hist = txt(s, 34);
    l.eco_gstin = txt(s, 35);
    l.cess_type = txt(s, 36);
    l.cess_unit = real(s, 37);
    l.upi = txt(s, 38);
    // payhead_payable is an id of another ledger, which save_ledger checks against the file before
    // writing.
    l.payhead_payable = i64(s, 39);
    return l;
}

// A voucher type with no stored numbering reads as 'Automatic'.
const char* const kVtypesSql =
    "SELECT id,name,base,COALESCE(abbr,''),COALESCE(numbering,'Automatic'),COALESCE(prefix,''),COALESCE(suffix,''),"
    "width,start,prevent_dup,active,effective_date,common_narr,narr_each,print_after,single_entry,COALESCE(inv_"
    "mode,''),COALESCE(tax_igst,''),COALESCE(tax_cgst,''),COALESCE(tax_sgst,''),COALESCE(tax_round,'') FROM vtypes";
VoucherType read_vtype(sqlite3_stmt* s) {
    VoucherType t;
    t.id = i64(s, 0);
    t.name = txt(s, 1);
    t.base = txt(s, 2);
    t.abbr = txt(s, 3);
    t.numbering = txt(s, 4);
    t.prefix = txt(s, 5);
    t.suffix = txt(s, 6);
    t.width = i32(s, 7);
    t.start = i32(s, 8);
    t.prevent_dup = flag(s, 9);
    t.active = flag(s, 10);
    t.effective_date = flag(s, 11);
    t.common_narr = flag(s, 12);
    t.narr_each = flag(s, 13);
    t.print_after = flag(s, 14);
    t.single_entry = flag(s, 15);
    t.inv_mode = txt(s, 16);
    t.tax_igst = txt(s, 17);
    t.tax_cgst = txt(s, 18);
    t.tax_sgst = txt(s, 19);
    t.tax_round = txt(s, 20);
    return t;
}

const char* const kUnitsSql = "SELECT id,symbol,COALESCE(formal,''),decimals,COALESCE(uqc,'') FROM units";
// Aggregate initialisation fills Unit's members in declaration order, so that order, the SELECT
// list and these column numbers must agree.
Unit read_unit(sqlite3_stmt* s) { return Unit{i64(s, 0), txt(s, 1), txt(s, 2), i32(s, 3), txt(s, 4)}; }

const char* const kStockGroupsSql = "SELECT id,name,parent,addable FROM stock_groups";
StockGroup read_stock_group(sqlite3_stmt* s) { return StockGroup{i64(s, 0), txt(s, 1), i64(s, 2), flag(s, 3)}; }

const char* const kStockCatsSql = "SELECT id,name,parent FROM stock_cats";
StockCategory read_stock_cat(sqlite3_stmt* s) { return StockCategory{i64(s, 0), txt(s, 1), i64(s, 2)}; }

const char* const kGodownsSql = "SELECT id,name,parent,COALESCE(address,'') FROM godowns";
Godown read_godown(sqlite3_stmt* s) { return Godown{i64(s, 0), txt(s, 1), i64(s, 2), txt(s, 3)}; }

// NULL valuation, kind and gst_app read as 'Avg. Cost', 'Goods' and 1.
const char* const kItemsSql =
    "SELECT id,name,COALESCE(alias,''),grp,unit,COALESCE(hsn,''),COALESCE(valuation,'Avg. Cost'),COALESCE(part_no,"
    "''),gst_rate,std_rate,reorder,batches,expiry,COALESCE(gst_hist,''),COALESCE(kind,'Goods'),COALESCE(category,"
    "''),COALESCE(cess_rate,0),COALESCE(cess_qty,0),COALESCE(gst_app,1) FROM items";
StockItem read_item(sqlite3_stmt* s) {
    StockItem it;
    it.id = i64(s, 0);
    it.name = txt(s, 1);
    it.alias = txt(s, 2);
    it.grp = i64(s, 3);
    it.unit = i64(s, 4);
    it.hsn = txt(s, 5);
    it.valuation = txt(s, 6);
    it.part_no = txt(s, 7);
    it.gst_rate = real(s, 8);
    it.std_rate = real(s, 9);
    it.reorder = real(s, 10);
    it.batches = flag(s, 11);
    it.expiry = flag(s, 12);
    it.gst_hist = txt(s, 13);
    it.kind = txt(s, 14);
    // A stored empty kind, which COALESCE does not replace, is treated as 'Goods' too.
    if (it.kind.empty()) it.kind = "Goods";
    it.category = txt(s, 15);
    it.cess_rate = real(s, 16);
    it.cess_qty = real(s, 17);
    it.gst_app = flag(s, 18);
    return it;
}

const char* const kCostCentresSql =
    "SELECT id,name,parent,employee,joining,dob,COALESCE(designation,''),COALESCE(emp_no,''),COALESCE(gender,''),"
    "COALESCE(pan,''),COALESCE(aadhaar,''),COALESCE(uan,''),COALESCE(pf,''),COALESCE(esi,''),COALESCE(bank,''),"
    "COALESCE(phone,''),COALESCE(email,''),COALESCE(address,'') FROM cost_centres";
CostCentre read_cost_centre(sqlite3_stmt* s) {
    CostCentre c;
    c.id = i64(s, 0);
    c.name = txt(s, 1);
    c.parent = i64(s, 2);
    c.employee = flag(s, 3);
    c.joining = i32(s, 4);
    c.dob = i32(s, 5);
    // The twelve text fields in the order of columns 6 to 17 of kCostCentresSql; the loop bound
    // below must match this array's length.
    std::string* texts[] = {&c.designation, &c.emp_no, &c.gender, &c.pan,   &c.aadhaar, &c.uan,
                            &c.pf,          &c.esi,    &c.bank,   &c.phone, &c.email,   &c.address};
    for (int i = 0; i < 12; ++i) *texts[i] = txt(s, 6 + i);
    return c;
}

// Appends the kind's sort order to its base query. The temporary string lives until the end of the
// full expression, so its c_str stays valid for the whole call to load.
template <class T, class Read>
std::vector<T> load_ordered(Db& db, const char* sql, const char* order, Read read) {
    return load<T>(db, (std::string(sql) + " ORDER BY " + order).c_str(), read);
}

// One record read back after a save: put in place of the stored one, or appended. Answers
// false when the in-memory indexes cannot simply follow (a changed name or alias), so the
// caller reloads everything instead.
template <class T>
bool put_record(std::vector<T>& records, NameIndex* names, std::string T::*field, IdIndex* ids, T record) {
    // at starts one past the end, meaning "not found"; it stays there unless a stored record with
    // the same id is located.
    size_t at = records.size();
    if (ids) {
        const auto found = ids->find(record.id);
        // An id index entry is trusted only if it points inside records at a record of that id;
        // otherwise the record is treated as new and appended.
        if (found != ids->end() && found->second < records.size() && records[found->second].id == record.id)
            at = found->second;
    } else {
        // Kinds without an id index are searched linearly; the last match wins.
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].id == record.id) at = i;
    }
    if (at < records.size()) {
        // Keys are lowercased, so a change of case alone keeps every index key valid and is
        // patched in place. A rename like "Cash" to "CASH" passes, whereas "Cash" to "Till"
        // returns false.
        if (lower(records[at].*field) != lower(record.*field)) return false;
        // Only types with an alias member compare it; the requires-expression drops this check for
        // the others at compile time.
        if constexpr (requires { record.alias; })
            if (lower(records[at].alias) != lower(record.alias)) return false;
        records[at] = std::move(record);
        return true;
    }
    // As in a full reload, a name displaces an alias of another record and an alias never
    // displaces anything.
    records.push_back(std::move(record));
    // at still equals the old size, which is exactly the position of the appended record.
    const T& added = records.back();
    if (names) (*names)[lower(added.*field)] = at;
    if constexpr (requires { added.alias; })
        if (names && !added.alias.empty()) names->emplace(lower(added.alias), at);
    if (ids) (*ids)[added.id] = at;
    return true;
}

// The kind's query has no WHERE clause, so one can be appended; only the first row is read, and no
// row gives nullopt.
template <class T, class Read>
std::optional<T> load_one(Db& db, const char* sql, int64_t id, Read read) {
    Stmt s(db, (std::string(sql) + " WHERE id=?").c_str());
    s.bind(id);
    if (!s.step()) return std::nullopt;
    return read(s.stmt);
}

}  // namespace

void Books::reload() {
    // Everything is read into fresh collections first and swapped in only when all reads
    // succeeded, so a failed reload leaves the previous masters and indexes whole. The count of
    // master writes is read first: a write that lands during the reads moves it past this.
    const int64_t writes = master_writes(db);
    // Groups sort by sortkey before name and units by symbol; every other kind sorts by name. The
    // order in memory is the order the indexes point into.
    auto new_groups = load_ordered<Group>(db, kGroupsSql, "sortkey,name", read_group);
    auto new_ledgers = load_ordered<Ledger>(db, kLedgersSql, "name", read_ledger);
    auto new_vtypes = load_ordered<VoucherType>(db, kVtypesSql, "name", read_vtype);
    auto new_units = load_ordered<Unit>(db, kUnitsSql, "symbol", read_unit);
    auto new_stock_groups = load_ordered<StockGroup>(db, kStockGroupsSql, "name", read_stock_group);
    auto new_stock_cats = load_ordered<StockCategory>(db, kStockCatsSql, "name", read_stock_cat);
    auto new_godowns = load_ordered<Godown>(db, kGodownsSql, "name", read_godown);
    auto new_items = load_ordered<StockItem>(db, kItemsSql, "name", read_item);
    auto new_cost_centres = load_ordered<CostCentre>(db, kCostCentresSql, "name", read_cost_centre);

    // Stock categories get no name index; their name lookup scans the vector instead.
    NameIndex new_group_names = names_of(new_groups, &Group::name);
    NameIndex new_ledger_names = names_of(new_ledgers, &Ledger::name);
    NameIndex new_vtype_names = names_of(new_vtypes, &VoucherType::name);
    NameIndex new_item_names = names_of(new_items, &StockItem::name);
    NameIndex new_godown_names = names_of(new_godowns, &Godown::name);
    NameIndex new_stock_group_names = names_of(new_stock_groups, &StockGroup::name);
    NameIndex new_cost_centre_names = names_of(new_cost_centres, &CostCentre::name);
    NameIndex new_unit_symbols = names_of(new_units, &Unit::symbol);
    // Aliases go in only after all names, so a name always claims its key before any alias can.
    // Only ledgers, groups and items have aliases indexed.
    add_aliases(new_ledger_names, new_ledgers);
    add_aliases(new_group_names, new_groups);
    add_aliases(new_item_names, new_items);
    // Units, stock groups and stock categories get no id index; their by-id lookups scan the
    // vectors.
    IdIndex new_group_ids = ids_of(new_groups), new_ledger_ids = ids_of(new_ledgers), new_item_ids = ids_of(new_items),
            new_godown_ids = ids_of(new_godowns), new_cost_centre_ids = ids_of(new_cost_centres),
            new_vtype_ids = ids_of(new_vtypes);

    // What the screens' names follow: each master of the old reading renamed or gone in this one.
    const int64_t reading = masters_reads + 1;
    // note_renames compares the old in-memory vectors with the new ones, so these calls must come
    // before the moves below replace the old collections.
    note_renames(master_renames, reading, MasterKind::group, groups, new_groups, &Group::name, &new_group_ids);
    note_renames(master_renames, reading, MasterKind::ledger, ledgers, new_ledgers, &Ledger::name, &new_ledger_ids);
    note_renames(master_renames, reading, MasterKind::vtype, vtypes, new_vtypes, &VoucherType::name, &new_vtype_ids);
    note_renames(master_renames, reading, MasterKind::unit, units, new_units, &Unit::symbol);
    note_renames(master_renames, reading, MasterKind::stock_group, stock_groups, new_stock_groups, &StockGroup::name);
    note_renames(master_renames, reading, MasterKind::stock_category, stock_cats, new_stock_cats,
                 &StockCategory::name);
    note_renames(master_renames, reading, MasterKind::godown, godowns, new_godowns, &Godown::name, &new_godown_ids);
    note_renames(master_renames, reading, MasterKind::item, items, new_items, &StockItem::name, &new_item_ids);
    note_renames(master_renames, reading, MasterKind::cost_centre, cost_centres, new_cost_centres, &CostCentre::name,
                 &new_cost_centre_ids);

    // Reached only when every read above succeeded; up to here the members still hold the previous
    // reading.
    groups = std::move(new_groups);
    ledgers = std::move(new_ledgers);
    vtypes = std::move(new_vtypes);
    units = std::move(new_units);
    stock_groups = std::move(new_stock_groups);
    godowns = std::move(new_godowns);
    items = std::move(new_items);
    cost_centres = std::move(new_cost_centres);
    stock_cats = std::move(new_stock_cats);
    group_names = std::move(new_group_names);
    ledger_names = std::move(new_ledger_names);
    vtype_names = std::move(new_vtype_names);
    item_names = std::move(new_item_names);
    unit_symbols = std::move(new_unit_symbols);
    godown_names = std::move(new_godown_names);
    stock_group_names = std::move(new_stock_group_names);
    cost_centre_names = std::move(new_cost_centre_names);
    group_ids = std::move(new_group_ids);
    ledger_ids = std::move(new_ledger_ids);
    item_ids = std::move(new_item_ids);
    godown_ids = std::move(new_godown_ids);
    cost_centre_ids = std::move(new_cost_centre_ids);
    vtype_ids = std::move(new_vtype_ids);
    // The write count taken before the reads, not after: a write that lands during the reads makes
    // master_writes differ from this, so the next follow_file reads again.
    masters_read_at = writes;
    masters_reads = reading;
}

// Returns true when the file changed since the last call, whether or not the masters had to be
// read again.
bool Books::follow_file() {
    if (!db.is_open()) return false;
    // Moves only when another connection commits: this window's own writes keep its memory up.
    const int64_t version = db.scalar("PRAGMA data_version");
    // An unchanged data_version means no other connection committed since the last check.
    if (version == file_seen_version) return false;
    file_seen_version = version;
    read_details();
    // Masters are read again only when the count of master writes moved, so commits that touched
    // no master skip the full reload.
    if (master_writes(db) != masters_read_at) {
        // Rename notes added by this reload start at index known and are marked as coming from
        // another window; e.g. with 5 notes before and 2 added, entries 5 and 6 are flagged.
        const size_t known = master_renames.size();
        reload();
        for (size_t i = known; i < master_renames.size(); ++i) master_renames[i].elsewhere = true;
    }
    return true;
}

// Reads the voucher type straight from the file, bypassing the copy in memory; nullopt when no row
// has that id.
std::optional<VoucherType> Books::vtype_from_file(int64_t id) {
    return load_one<VoucherType>(db, kVtypesSql, id, read_vtype);
}

void Books::refresh_master(MasterKind kind, int64_t id) {
    // A single-record refresh counts as a reading too, so rename notes and readers keyed by
    // masters_reads see that memory moved.
    ++masters_reads;
    bool followed = true;
    // The row is nullopt when the id matched nothing; otherwise put_record decides whether a patch
    // is enough.
    const auto put = [&](auto& records, NameIndex* names, auto field, IdIndex* ids, auto row) {
        if (!row) {
            followed = false;  // gone or never there: only a full read can tell
            return;
        }
        followed = put_record(records, names, field, ids, std::move(*row));
    };
    switch (kind) {
    case MasterKind::group:
        put(groups, &group_names, &Group::name, &group_ids, load_one<Group>(db, kGroupsSql, id, read_group));
        break;
    case MasterKind::ledger:
        put(ledgers, &ledger_names, &Ledger::name, &ledger_ids, load_one<Ledger>(db, kLedgersSql, id, read_ledger));
        break;
    case MasterKind::vtype:
        put(vtypes, &vtype_names, &VoucherType::name, &vtype_ids, load_one<VoucherType>(db, kVtypesSql, id, read_vtype));
        break;
    case MasterKind::unit:
        // Units have no id index, so put_record finds the stored record by a linear scan.
        put(units, &unit_symbols, &Unit::symbol, nullptr, load_one<Unit>(db, kUnitsSql, id, read_unit));
        break;
    case MasterKind::stock_group:
        put(stock_groups, &stock_group_names, &StockGroup::name, nullptr,
            load_one<StockGroup>(db, kStockGroupsSql, id, read_stock_group));
        break;
    case MasterKind::stock_category:
        // Stock categories have neither a name index nor an id index.
        put(stock_cats, nullptr, &StockCategory::name, nullptr,
            load_one<StockCategory>(db, kStockCatsSql, id, read_stock_cat));
        break;
    case MasterKind::godown:
        put(godowns, &godown_names, &Godown::name, &godown_ids, load_one<Godown>(db, kGodownsSql, id, read_godown));
        break;
    case MasterKind::item:
        put(items, &item_names, &StockItem::name, &item_ids, load_one<StockItem>(db, kItemsSql, id, read_item));
        break;
    case MasterKind::cost_centre:
        put(cost_centres, &cost_centre_names, &CostCentre::name, &cost_centre_ids,
            load_one<CostCentre>(db, kCostCentresSql, id, read_cost_centre));
        break;
    }
    // Whenever the record could not be patched in, memory is rebuilt from the file as a whole.
    if (!followed) reload();
}

// While master_batches is above zero, single saves refresh only their own record and leave the
// party-line sync to commit.
MasterBatch::MasterBatch(Books& b) : books(b), tx(std::make_unique<Tx>(b.db)) { ++books.master_batches; }

MasterBatch::~MasterBatch() {
    // A committed batch has already reset tx and decremented the counter, so there is nothing left
    // to undo.
    if (!tx) return;
    --books.master_batches;
    tx.reset();  // rolls the batch back
    // An exception escaping a destructor that runs during unwinding would terminate the program,
    // so a failed reload is swallowed here.
    try {
        books.reload();
    } catch (const std::exception&) {
        // The failure that ends the batch is the one to report; the next reload mends memory.
    }
}

// The party-line sync runs inside the batch's transaction, so it commits or rolls back with the
// saves.
void MasterBatch::commit() {
    books.sync_party_lines();
    // If commit throws, tx stays set and the destructor still rolls back and decrements the
    // counter; the counter is decremented here only after a successful commit, so it never drops
    // twice.
    tx->commit();
    tx.reset();
    --books.master_batches;
    books.reload();
}

const Unit* Books::unit_by_id(int64_t id) const {
    // Id 0 stands for no unit and short-circuits to nullptr; any other id is found by scanning
    // units.
    if (id == 0) return nullptr;
    for (const Unit& u : units)
        if (u.id == id) return &u;
    return nullptr;
}

const StockGroup* Books::stock_group_by_id(int64_t id) const {
    if (id == 0) return nullptr;
    for (const StockGroup& g : stock_groups)
        if (g.id == id) return &g;
    return nullptr;
}

// Unlike the lookups above there is no id 0 shortcut; a category with that id would be returned.
const StockCategory* Books::stock_category_by_id(int64_t id) const {
    for (const StockCategory& c : stock_cats)
        if (c.id == id) return &c;
    return nullptr;
}

const StockCategory* Books::stock_category_by_name(std::string_view n) const {
    // The query is trimmed and lowercased, then compared with each lowercased name in a linear
    // scan, since stock categories have no name index.
    std::string key = lower(trim(std::string(n)));
    for (const StockCategory& c : stock_cats)
        if (lower(c.name) == key) return &c;
    return nullptr;
}

std::string Books::ledger_name(int64_t id) const {
    const Ledger* l = ledger_by_id(id);
    return l ? l->name : std::string();
}

std::string Books::item_unit_symbol(int64_t item) const {
    const StockItem* it = item_by_id(item);
    if (!it) return {};
    const Unit* u = unit_by_id(it->unit);
    return u ? u->symbol : std::string();
}

// Mode 1 prefers the alias, mode 2 shows both, any other mode gives the name. E.g. name "Cash"
// with alias "CH" gives "CH", "Cash (CH)" and "Cash"; with no alias every mode gives "Cash".
std::string Books::ledger_label(int64_t id, int mode) const {
    const Ledger* l = ledger_by_id(id);
    if (!l) return {};
    if (mode == 1) return l->alias.empty() ? l->name : l->alias;
    if (mode == 2) return l->alias.empty() ? l->name : l->name + " (" + l->alias + ")";
    return l->name;
}

bool Books::name_in_use(std::string_view name, int64_t ledger_id, int64_t group_id) const {
    // The name indexes answer at once: a name displaces any alias there, so the entry of a
    // taken name is a record of that name.
    const std::string key = trim(std::string(name));
    // A negative ledger_id asks among groups, skipping group_id; a negative group_id asks among
    // ledgers, skipping ledger_id. With both non-negative the answer is false.
    if (ledger_id < 0) {
        const Group* g = group_by_name(key);
        // The equals_ci check makes a key found through an alias, rather than a name, not count as
        // taken.
        return g && g->id != group_id && equals_ci(g->name, key);
    }
    if (group_id < 0) {
        const Ledger* l = ledger_by_name(key);
        return l && l->id != ledger_id && equals_ci(l->name, key);
    }
    return false;
}

// Climbs parents until a top-level group (parent 0) or an unknown id is reached, and returns the
// last id reached. E.g. 12 under 5 under 1 with parent 0 gives 1. The step bound ends a cycle in a
// damaged file.
int64_t Books::primary_group(int64_t g) const {
    for (int step = 0; step < kMaxTreeDepth; ++step) {
        const Group* grp = group_by_id(g);
        if (!grp || grp->parent == 0) return g;
        g = grp->parent;
    }
    return g;
}

// True when g is the named group or any group above it. A missing name or g of 0 gives false.
bool Books::group_within(int64_t g, std::string_view name) const {
    const Group* target = group_by_name(name);
    if (!target || g == 0) return false;
    for (int step = 0; step < kMaxTreeDepth; ++step) {
        if (g == target->id) return true;
        const Group* grp = group_by_id(g);
        if (!grp || grp->parent == 0) return false;
        g = grp->parent;
    }
    return false;
}

bool Books::ledger_within(int64_t ledger, std::string_view name) const {
    const Ledger* l = ledger_by_id(ledger);
    return l && group_within(l->grp, name);
}

// An unknown ledger gives 'A' and a ledger at group 0 gives 'L'; otherwise the nature comes from
// its top-level group, or 'A' if that group cannot be found.
char Books::ledger_nature(int64_t ledger) const {
    const Ledger* l = ledger_by_id(ledger);
    if (!l) return 'A';
    if (l->grp == 0) return 'L';
    const Group* top = group_by_id(primary_group(l->grp));
    return top ? top->nature : 'A';
}

// A linear scan over all ledgers, keeping their order in memory.
std::vector<const Ledger*> Books::ledgers_in_group(int64_t group) const {
    std::vector<const Ledger*> out;
    for (const Ledger& l : ledgers)
        if (l.grp == group) out.push_back(&l);
    return out;
}

// Direct children only; grandchildren come from recursing through this.
std::vector<const Group*> Books::subgroups(int64_t group) const {
    std::vector<const Group*> out;
    for (const Group& g : groups)
        if (g.parent == group) out.push_back(&g);
    return out;
}

namespace {
// Each level adds its own ledgers before the depth check, so groups at the deepest level still
// contribute their direct ledgers.
void collect_under(const Books& b, int64_t group, std::vector<const Ledger*>& out, int depth) {
    auto direct = b.ledgers_in_group(group);
    out.insert(out.end(), direct.begin(), direct.end());
    // Saves refuse cycles; the depth bound only guards against a damaged file.
    if (depth >= kMaxTreeDepth) return;
    for (const Group* sub : b.subgroups(group))
        if (sub->id != group) collect_under(b, sub->id, out, depth + 1);
}
}  // namespace

// Every level scans all ledgers and all groups, so the cost grows with the subtree's size times
// the size of the masters.
std::vector<const Ledger*> Books::ledgers_under(int64_t group) const {
    std::vector<const Ledger*> out;
    collect_under(*this, group, out, 0);
    return out;
}

// Ledgers with no entry in figures add nothing. Each of the three components is added with
// add_clamped, so the sum saturates instead of wrapping on overflow.
Books::Triple Books::group_sum(int64_t group, const std::unordered_map<int64_t, Triple>& figures) const {
    Triple sum;
    for (const Ledger* l : ledgers_under(group)) {
        auto it = figures.find(l->id);
        if (it == figures.end()) continue;
        sum.a = add_clamped(sum.a, it->second.a);
        sum.b = add_clamped(sum.b, it->second.b);
        sum.c = add_clamped(sum.c, it->second.c);
    }
    return sum;
}
