#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/company_books.h"
#include "core/db_fault.h"
#include "core/kept_tables.h"
#include "core/lasting_ids.h"
#include "core/ledger_totals.h"
#include "core/master_writes.h"
#include "core/open_bill_groups.h"
#include "core/party_lines.h"
#include "core/register_day_totals.h"
#include "core/seed_units.h"
#include "core/stock_month_totals.h"
#include "core/sync_outbox.h"
#include "core/text_fold.h"
#include "core/upgrade_indexes.h"
#include "core/voucher_month_totals.h"
#include "core/voucher_number_tops.h"
#include "core/voucher.h"

namespace {

// The tables and indexes of the first layout. Columns added after it are appended by the
// migrations below (on a new file, written into its tables from the start: see
// complete_base_script), so column order follows history.
const char* const kBaseScript = R"SQL(
CREATE TABLE IF NOT EXISTS meta(k TEXT PRIMARY KEY, v TEXT);
CREATE TABLE IF NOT EXISTS groups(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  alias TEXT,
  parent INTEGER NOT NULL DEFAULT 0,
  nature TEXT NOT NULL,
  gross INTEGER NOT NULL DEFAULT 0,
  reserved INTEGER NOT NULL DEFAULT 0,
  subledger INTEGER NOT NULL DEFAULT 0,
  sortkey INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS ledgers(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  alias TEXT,
  grp INTEGER NOT NULL,
  opening INTEGER NOT NULL DEFAULT 0,
  billwise INTEGER DEFAULT 0,
  credit_days INTEGER DEFAULT 0,
  cost_centres INTEGER DEFAULT 0,
  interest INTEGER DEFAULT 0,
  int_rate REAL DEFAULT 0,
  inventory INTEGER DEFAULT 0,
  roundoff INTEGER DEFAULT 0,
  reserved INTEGER DEFAULT 0,
  address TEXT, state TEXT, gstin TEXT, pan TEXT, reg_type TEXT, hsn TEXT, tax_type TEXT,
  duty_head TEXT, payhead_type TEXT, payhead_calc TEXT, bank_acno TEXT, ifsc TEXT, phone TEXT,
  email TEXT,
  gst_applicable INTEGER DEFAULT 0,
  gst_rate REAL DEFAULT 0,
  duty_rate REAL DEFAULT 0);
CREATE TABLE IF NOT EXISTS vtypes(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  base TEXT NOT NULL,
  abbr TEXT,
  numbering TEXT,
  prefix TEXT,
  suffix TEXT,
  width INTEGER DEFAULT 0,
  start INTEGER DEFAULT 1,
  prevent_dup INTEGER DEFAULT 1,
  active INTEGER DEFAULT 1,
  effective_date INTEGER DEFAULT 0,
  common_narr INTEGER DEFAULT 1,
  narr_each INTEGER DEFAULT 0,
  print_after INTEGER DEFAULT 0,
  single_entry INTEGER DEFAULT 1,
  inv_mode TEXT);
CREATE TABLE IF NOT EXISTS units(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  symbol TEXT NOT NULL UNIQUE COLLATE NOCASE,
  formal TEXT,
  decimals INTEGER DEFAULT 0,
  uqc TEXT);
CREATE TABLE IF NOT EXISTS stock_cats(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  parent INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS stock_groups(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  parent INTEGER DEFAULT 0,
  addable INTEGER DEFAULT 1);
CREATE TABLE IF NOT EXISTS godowns(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  parent INTEGER DEFAULT 0,
  address TEXT);
CREATE TABLE IF NOT EXISTS items(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  alias TEXT,
  grp INTEGER DEFAULT 0,
  unit INTEGER DEFAULT 0,
  hsn TEXT,
  valuation TEXT,
  part_no TEXT,
  gst_rate REAL DEFAULT 0,
  std_rate REAL DEFAULT 0,
  reorder REAL DEFAULT 0,
  batches INTEGER DEFAULT 0,
  expiry INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS item_openings(
  id INTEGER PRIMARY KEY,
  item INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE,
  godown INTEGER,
  batch TEXT,
  qty REAL,
  rate REAL,
  amount INTEGER);
CREATE TABLE IF NOT EXISTS cost_centres(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  parent INTEGER DEFAULT 0,
  employee INTEGER DEFAULT 0,
  joining INTEGER DEFAULT 0,
  dob INTEGER DEFAULT 0,
  designation TEXT, emp_no TEXT, gender TEXT, pan TEXT, aadhaar TEXT, uan TEXT, pf TEXT,
  esi TEXT, bank TEXT, phone TEXT, email TEXT, address TEXT);
CREATE TABLE IF NOT EXISTS vouchers(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  vtype INTEGER NOT NULL REFERENCES vtypes(id),
  number TEXT,
  date INTEGER NOT NULL,
  ref_no TEXT,
  ref_date INTEGER DEFAULT 0,
  party INTEGER DEFAULT 0,
  narration TEXT,
  posting INTEGER NOT NULL DEFAULT 1,
  optional INTEGER DEFAULT 0,
  postdated INTEGER DEFAULT 0,
  cancelled INTEGER DEFAULT 0,
  addl_pct REAL DEFAULT 0,
  created TEXT DEFAULT (datetime('now','localtime')),
  altered TEXT);
CREATE TABLE IF NOT EXISTS entries(
  id INTEGER PRIMARY KEY,
  voucher INTEGER NOT NULL REFERENCES vouchers(id) ON DELETE CASCADE,
  seq INTEGER,
  ledger INTEGER NOT NULL REFERENCES ledgers(id),
  amount INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS bills(
  id INTEGER PRIMARY KEY,
  ledger INTEGER NOT NULL,
  voucher INTEGER REFERENCES vouchers(id) ON DELETE CASCADE,
  entry INTEGER REFERENCES entries(id) ON DELETE CASCADE,
  kind TEXT,
  name TEXT,
  date INTEGER,
  due INTEGER,
  amount INTEGER);
CREATE TABLE IF NOT EXISTS cc_allocs(
  id INTEGER PRIMARY KEY,
  entry INTEGER NOT NULL REFERENCES entries(id) ON DELETE CASCADE,
  cc INTEGER NOT NULL,
  amount INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS inv(
  id INTEGER PRIMARY KEY,
  voucher INTEGER NOT NULL REFERENCES vouchers(id) ON DELETE CASCADE,
  entry INTEGER REFERENCES entries(id) ON DELETE CASCADE,
  seq INTEGER,
  item INTEGER NOT NULL REFERENCES items(id),
  godown INTEGER DEFAULT 0,
  batch TEXT,
  qty REAL,
  rate REAL,
  disc REAL,
  amount INTEGER,
  role INTEGER DEFAULT 0,
  order_no TEXT,
  tracking_no TEXT,
  due INTEGER DEFAULT 0,
  mfg INTEGER DEFAULT 0,
  expiry INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS budgets(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  from_d INTEGER,
  to_d INTEGER);
CREATE TABLE IF NOT EXISTS budget_lines(
  id INTEGER PRIMARY KEY,
  budget INTEGER NOT NULL REFERENCES budgets(id) ON DELETE CASCADE,
  kind TEXT,
  ref INTEGER,
  cc INTEGER DEFAULT 0,
  btype TEXT,
  amount INTEGER);
CREATE INDEX IF NOT EXISTS ix_v_date ON vouchers(date);
CREATE INDEX IF NOT EXISTS ix_v_type ON vouchers(vtype);
CREATE INDEX IF NOT EXISTS ix_e_v ON entries(voucher);
CREATE INDEX IF NOT EXISTS ix_e_l ON entries(ledger);
CREATE INDEX IF NOT EXISTS ix_b_l ON bills(ledger);
CREATE INDEX IF NOT EXISTS ix_i_item ON inv(item);
CREATE INDEX IF NOT EXISTS ix_i_v ON inv(voucher);
CREATE INDEX IF NOT EXISTS ix_cc_e ON cc_allocs(entry);
)SQL";

struct Migration {
    const char* table;
    const char* column;  // the first column the statements add
    const char* sql;
};

// In the order files of older layouts gain them.
const Migration kMigrations[] = {
    {"units", "uqc", "ALTER TABLE units ADD COLUMN uqc TEXT"},
    {"vtypes", "inv_mode", "ALTER TABLE vtypes ADD COLUMN inv_mode TEXT"},
    {"vtypes", "tax_igst", "ALTER TABLE vtypes ADD COLUMN tax_igst TEXT"},
    {"vtypes", "tax_cgst", "ALTER TABLE vtypes ADD COLUMN tax_cgst TEXT"},
    {"vtypes", "tax_sgst", "ALTER TABLE vtypes ADD COLUMN tax_sgst TEXT"},
    {"vtypes", "tax_round", "ALTER TABLE vtypes ADD COLUMN tax_round TEXT"},
    {"ledgers", "dep_on",
     "ALTER TABLE ledgers ADD COLUMN dep_on INTEGER DEFAULT 0; ALTER TABLE ledgers ADD COLUMN dep_rate REAL "
     "DEFAULT 0;ALTER TABLE ledgers ADD COLUMN dep_method TEXT; ALTER TABLE ledgers ADD COLUMN dep_half INTEGER "
     "DEFAULT 1;"},
    {"ledgers", "gst_hist", "ALTER TABLE ledgers ADD COLUMN gst_hist TEXT"},
    {"ledgers", "eco_gstin", "ALTER TABLE ledgers ADD COLUMN eco_gstin TEXT"},
    {"ledgers", "cess_type",
     "ALTER TABLE ledgers ADD COLUMN cess_type TEXT; ALTER TABLE ledgers ADD COLUMN cess_unit REAL DEFAULT 0;"},
    {"ledgers", "upi", "ALTER TABLE ledgers ADD COLUMN upi TEXT"},
    {"items", "kind",
     "ALTER TABLE items ADD COLUMN kind TEXT; ALTER TABLE items ADD COLUMN category TEXT;ALTER TABLE items ADD "
     "COLUMN cess_rate REAL DEFAULT 0; ALTER TABLE items ADD COLUMN cess_qty REAL DEFAULT 0;"},
    {"items", "gst_hist", "ALTER TABLE items ADD COLUMN gst_hist TEXT"},
    {"items", "gst_app", "ALTER TABLE items ADD COLUMN gst_app INTEGER DEFAULT 1"},
    {"inv", "descr", "ALTER TABLE inv ADD COLUMN descr TEXT"},
    {"vouchers", "ship_name", "ALTER TABLE vouchers ADD COLUMN ship_name TEXT"},
    {"vouchers", "ship_addr", "ALTER TABLE vouchers ADD COLUMN ship_addr TEXT"},
    {"vouchers", "ship_state", "ALTER TABLE vouchers ADD COLUMN ship_state TEXT"},
    {"vouchers", "ship_gstin", "ALTER TABLE vouchers ADD COLUMN ship_gstin TEXT"},
    {"vouchers", "rcm", "ALTER TABLE vouchers ADD COLUMN rcm INTEGER DEFAULT 0"},
    {"vouchers", "eco", "ALTER TABLE vouchers ADD COLUMN eco TEXT"},
    {"ledgers", "payhead_payable", "ALTER TABLE ledgers ADD COLUMN payhead_payable INTEGER DEFAULT 0"},
};




// The column list of the base script's table `table`: where it ends (at its closing
// parenthesis; npos when the script has no such table) and the names it declares.
struct ColumnList {
    size_t end = std::string::npos;
    std::vector<std::string> names;
};

ColumnList column_list(const std::string& script, const std::string& table) {
    ColumnList list;
    const std::string head = "CREATE TABLE IF NOT EXISTS " + table + "(";
    const size_t at = script.find(head);
    if (at == std::string::npos) return list;
    int depth = 1;
    bool quoted = false;
    size_t piece = at + head.size();
    for (size_t i = piece; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '\'') quoted = !quoted;
        if (quoted) continue;
        if (c == '(') ++depth;
        if ((c == ',' && depth == 1) || (c == ')' && depth == 1)) {
            const std::string declared = trim(script.substr(piece, i - piece));
            list.names.push_back(declared.substr(0, declared.find_first_of(" \n")));
            piece = i + 1;
        }
        if (c == ')' && --depth == 0) {
            list.end = i;
            break;
        }
    }
    return list;
}

// The base script with every column the migrations and the synchronisation add later already
// in its tables, in the order they would be added. A new file is then made without an ALTER
// TABLE per column, each of which has SQLite read the whole layout again: a fifth of making a
// company. An existing table is left as it is (IF NOT EXISTS), and gains its columns
// from the migrations as before, so both roads give the same columns in the same order.
const std::string& complete_base_script() {
    static const std::string script = [] {
        std::string out = kBaseScript;
        // A column the first layout already declares (which a migration adds only to files
        // older still) is not declared twice.
        auto add = [&out](const std::string& table, const std::string& column) {
            const ColumnList list = column_list(out, table);
            const std::string name = column.substr(0, column.find(' '));
            if (list.end == std::string::npos ||
                std::find(list.names.begin(), list.names.end(), name) != list.names.end())
                return;
            out.insert(list.end, ",\n  " + column);
        };
        const std::string alter = "ALTER TABLE ";
        for (const Migration& m : kMigrations) {
            const std::string sql = m.sql;
            for (size_t at = sql.find(alter); at != std::string::npos; at = sql.find(alter, at + 1)) {
                const std::string prefix = alter + m.table + " ADD COLUMN ";
                if (sql.compare(at, prefix.size(), prefix) != 0) continue;
                const size_t from = at + prefix.size();
                const size_t to = sql.find(';', from);
                add(m.table, trim(sql.substr(from, to == std::string::npos ? std::string::npos : to - from)));
            }
        }
        for (const docsync::DocKind& k : docsync::doc_kinds()) add(k.table, docsync::kUidColumn);
        return out;
    }();
    return script;
}

}  // namespace

namespace {

// Creates what the file lacks of this version's layout: tables, columns, indexes, lasting ids,
// the synchronisation objects, the kept tables and the program's mark. Writes nothing on a
// current file.
void lay_out_for_this_version(Books& books) {
    Db& db = books.db;
    sql_check(db.handle, complete_base_script().c_str());
    // Each column group is added whole or not at all, and only once when two windows open an
    // older file together.
    for (const Migration& m : kMigrations)
        write_if_needed(db, [&] { return !books.has_column(m.table, m.column); }, [&] { sql_check(db.handle, m.sql); });
    keep_ids_lasting(db);
    // An item's opening rows are found by item on every save; an older file gets the index at
    // its first open, under the write lock like the columns.
    write_if_needed(
        db, [&] { return db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name='ix_io_item'") == 0; },
        [&] { sql_check(db.handle, "CREATE INDEX IF NOT EXISTS ix_io_item ON item_openings(item)"); });
    sql_check(db.handle,
              "CREATE TABLE IF NOT EXISTS history(id INTEGER PRIMARY KEY, ts TEXT DEFAULT "
              "(datetime('now','localtime')), kind TEXT, action TEXT, name TEXT, info TEXT)");
    docsync::install(db);
    books.ensure_kept_tables();
    // The books are marked as the program's in the file's header (older books at their next
    // open), so that no other program's file is ever taken for them.
    write_if_needed(
        db, [&] { return db.scalar("PRAGMA application_id") != kBooksApplicationId; },
        [&] { sql_check(db.handle, ("PRAGMA application_id=" + std::to_string(kBooksApplicationId)).c_str()); });
}

// The foreign keys off while tables that still reuse ids are rebuilt inside the transaction
// around the whole layout (a connection turns them off only outside one), on again after it.
struct KeysOffToRebuild {
    Db& db;
    bool off;
    explicit KeysOffToRebuild(Db& d) : db(d), off(ids_reused(d)) {
        if (off) sql_check(db.handle, "PRAGMA foreign_keys=OFF");
    }
    ~KeysOffToRebuild() {
        if (off) sqlite3_exec(db.handle, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    }
    KeysOffToRebuild(const KeysOffToRebuild&) = delete;
    KeysOffToRebuild& operator=(const KeysOffToRebuild&) = delete;
};

// How many looks an open takes at a file that another window makes ready meanwhile.
constexpr int kLooksAgain = 3;

}  // namespace

void Books::ensure_schema() {
    // Within the caller's transaction (new books laid out in one) it is part of that.
    if (!sqlite3_get_autocommit(db.handle)) {
        lay_out_for_this_version(*this);
        return;
    }
    // Whatever the first open of books of an earlier build writes to make them ready for this
    // version goes in as one transaction, so a failure half-way (a full disk) leaves the file
    // exactly as it was. It is begun without a lock: an open with nothing to write waits for no
    // other window. One that must write while another window writes (making the same file
    // ready), or after that window left its look at the file behind, looks again under the
    // write lock, waiting for the other as long as an open waits.
    const KeysOffToRebuild keys_off(db);
    for (int look = 1;; ++look) {
        const int64_t seen = db.scalar("PRAGMA data_version");
        try {
            if (look == 1) {
                sql_check(db.handle, "BEGIN");
                lay_out_for_this_version(*this);
                sql_check(db.handle, "COMMIT");
            } else {
                write_if_needed(db, [] { return true; }, [this] { lay_out_for_this_version(*this); });
            }
            return;
        } catch (const std::exception& e) {
            const bool writing = sqlite3_txn_state(db.handle, "main") == SQLITE_TXN_WRITE;
            sqlite3_exec(db.handle, "ROLLBACK", nullptr, nullptr, nullptr);
            if (look < kLooksAgain && (std::string(e.what()) == kCompanyBusy || db.scalar("PRAGMA data_version") != seen))
                continue;
            const auto* fault = dynamic_cast<const SqlFailure*>(&e);
            const std::string why = fault ? db_fault_preparing_message(fault->code, fault->system_errno) : "";
            // A full disk comes only of writing, whatever became of the transaction.
            if (why.empty() || !(writing || db_fault_reason(fault->code, fault->system_errno) == "the disk is full"))
                throw;
            std::string name;
            try {
                name = meta("name", "");
            } catch (const std::exception&) {
            }
            throw SqlFailure("The books of " + (name.empty() ? std::string("this company") : name) +
                                 " could not be prepared for this version: " + why,
                             fault->code, fault->system_errno);
        }
    }
}

namespace {

// The register's day figures first: their deferral mark is read by the months' voucher figures.
const KeptTables* const kKeptFamilies[] = {&kLedgerTotals, &kRegisterDayTotals, &kVoucherMonthTotals, &kStockTotals,
                                             &kVoucherNumberTops, &kOpenBillGroups, &kPartyLines, &kPartyLineDue};

}  // namespace

void Books::ensure_kept_tables() {
    kept_triggers_dropped = false;
    // One look at the file's layout for every family: an open that has nothing to build reads
    // it once.
    const KeptLayout layout(db);
    for (const KeptTables* family : kKeptFamilies) install_kept_tables(db, *family, layout);
    // The count of master writes is kept by triggers too, and never dropped by a bulk write: a
    // window that followed it must not see it start again.
    install_master_writes(db, layout);
    // A group or ledger changed behind the books' back (another program, a download) moves
    // parties in or out of the kept lines' list.
    sync_party_lines();
}

void Books::sync_party_lines() {
    if (!kept_triggers_dropped) sync_party_line_ledgers(db);
}

void Books::drop_kept_triggers() {
    kept_triggers_dropped = true;
    // The families ensure_kept_tables builds, each made whole again there.
    for (const KeptTables* family : kKeptFamilies) ::drop_kept_triggers(db, family->trigger_prefix);
}

Books::OpeningBuilds Books::opening_builds(Db& probe, const std::string& file, int64_t vouchers) {
    OpeningBuilds builds;
    try {
        open_company_books(probe, file);
        const KeptLayout layout(probe);
        bool missing = false;
        for (const KeptTables* family : kKeptFamilies) missing = missing || layout.missing(*family);
        const bool reused = ids_reused(probe);
        if ((missing || reused) && probe.scalar("SELECT COUNT(*) FROM vouchers") >= vouchers) {
            builds.kept_totals = missing;
            builds.lasting_ids = reused;
            Stmt name(probe, "SELECT v FROM meta WHERE k='name'");
            if (name.step()) builds.company = column_text(name.stmt, 0);
        }
    } catch (const std::exception&) {
        builds = {};
        probe.close();  // opening it says what is wrong
    }
    if (builds) probe.close();
    return builds;
}

bool Books::has_column(const std::string& table, const std::string& column) {
    std::string sql = "PRAGMA table_info(" + table + ")";
    Stmt s(db, sql.c_str());
    while (s.step())
        if (column_text(s.stmt, 1) == column) return true;
    return false;
}

std::string Books::meta(std::string_view key, std::string_view def) {
    Stmt s(db, "SELECT v FROM meta WHERE k=?");
    s.bind(key);
    if (s.step()) return column_text(s.stmt, 0);
    return std::string(def);
}

void Books::set_meta(std::string_view key, std::string_view value) {
    Stmt s(db, "INSERT INTO meta(k,v) VALUES(?,?) ON CONFLICT(k) DO UPDATE SET v=excluded.v WHERE v IS NOT excluded.v");
    s.bind(key).bind(value);
    s.run();
}

int Books::data_version() { return stored_data_version(db); }

void Books::set_data_version() { set_meta("cfg.data_ver", std::to_string(kDataVersion)); }

std::vector<std::string> Books::upgrade_steps() {
    std::vector<std::string> steps;
    for (const UpgradeIndex& index : upgrade_indexes()) steps.push_back(upgrade_index_statement(index.name));
    steps.push_back("ANALYZE");
    return steps;
}

void Books::upgrade() {
    for (const std::string& step : upgrade_steps()) sql_check(db.handle, step.c_str());
    set_data_version();
}

void Books::seed_units_and_types() {
    const bool units_done = meta("seed_units", "") == "1";
    const bool types_done = meta("seed_types2", "") == "1";
    const int64_t named = db.scalar("SELECT COUNT(*) FROM vtypes WHERE name=base");
    if (units_done && types_done && named >= static_cast<int64_t>(voucher_bases().size())) return;

    Tx tx(db);
    docsync::set_applying(db, true);
    if (!units_done) {
        Stmt ins(db, "INSERT OR IGNORE INTO units(symbol,formal,decimals,uqc,uid) VALUES(?,?,?,?,?)");
        for (const SeedUnit& u : seed_units()) {
            ins.bind(u.symbol).bind(u.formal).bind(u.decimals).bind(u.uqc).bind("sys-u-" + lower(u.symbol));
            ins.run();
        }
        sql_check(db.handle, "INSERT INTO meta(k,v) VALUES('seed_units','1') ON CONFLICT(k) DO UPDATE SET v='1'");
    }
    {
        Stmt ins(db, "INSERT OR IGNORE INTO vtypes(name,base,abbr,numbering,single_entry,uid) VALUES(?,?,?,?,?,?)");
        for (const std::string& base : voucher_bases()) {
            const bool single = base == "Payment" || base == "Receipt" || base == "Contra";
            ins.bind(base).bind(base).bind(base.substr(0, 4)).bind("Automatic").bind(single ? 1 : 0).bind(
                "sys-v-" + lower(base));
            ins.run();
        }
    }
    if (!types_done) {
        Stmt ins(db,
                 "INSERT OR IGNORE INTO vtypes(name,base,abbr,numbering,single_entry,inv_mode,uid) "
                 "VALUES(?,?,?,?,0,'Accounting Invoice',?)");
        for (const std::string name : {"Asset Purchase", "Expense Purchase"}) {
            ins.bind(name).bind("Purchase").bind(name.substr(0, 1) + "Pur").bind("Automatic").bind("sys-v-" + lower(name));
            ins.run();
        }
        sql_check(db.handle, "INSERT INTO meta(k,v) VALUES('seed_types2','1') ON CONFLICT(k) DO UPDATE SET v='1'");
    }
    docsync::set_applying(db, false);
    tx.commit();
}

void Books::log_history(std::string_view kind, std::string_view action, std::string_view name,
                        std::string_view info) {
    if (importing || quiet) return;
    try {
        Stmt s(db, "INSERT INTO history(kind,action,name,info) VALUES(?,?,?,?)");
        s.bind(kind).bind(action).bind(name).bind(info);
        s.run();
    } catch (...) {
        // A history line that cannot be written must never fail the change it records.
    }
}

std::string Books::posted_filter(std::string_view alias) const {
    std::string a(alias);
    return a + ".posting=1 AND " + a + ".optional=0 AND " + a + ".cancelled=0 AND (" + a + ".postdated=0 OR " + a +
           ".date<=" + std::to_string(today) + ")";
}

bool feature_on(Books& books, std::string_view key) {
    std::string k = "f_" + std::string(key);
    return books.meta(k, key == "discount" ? "0" : "1") == "1";
}

bool party_regroup_on(Books& books) { return books.meta("f_party_bal", "1") == "1"; }
