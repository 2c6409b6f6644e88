/*
 * Tests the SQLite layout Books keeps: the tables and columns of a new file, the declarations that
 * enforce rules, that opening a current file writes nothing, and how a file in an older layout
 * gains columns and uids while keeping its rows and queueing nothing. Further tests check that a
 * migrated file ends with the same declarations as a new one, the meta, feature-switch and
 * data-version readers, and the upgrade steps. Others check the query plans of the statements that
 * fill the kept totals, the seeding of units and voucher types, history logging and the
 * posted-voucher filter. Most tests start from a BooksFile, whose file is already made and seeded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/ledger_totals.h"
#include "core/stock_month_totals.h"
#include "core/sync_outbox.h"
#include "core/voucher_month_totals.h"
#include "tests/support/books_file.h"
#include "tests/support/older_books.h"

namespace books_schema_test {

namespace {

using Names = std::vector<std::string>;

// Column names of a table in declared order, as docsync reads them.
Names table_columns(Books& b, const std::string& table) { return docsync::columns(b.db, table); }

TEST(BooksSchema, NewFileHasEveryTableWithItsColumnsInOrder) {
    BooksFile f;
    const std::map<std::string, Names> expected = {
        {"meta", {"k", "v"}},
        {"groups", {"id", "name", "alias", "parent", "nature", "gross", "reserved", "subledger", "sortkey", "uid"}},
        {"ledgers", {"id",         "name",     "alias",     "grp",        "opening",      "billwise",
                     "credit_days", "cost_centres", "interest", "int_rate", "inventory",  "roundoff",
                     "reserved",   "address",  "state",     "gstin",      "pan",          "reg_type",
                     "hsn",        "tax_type", "duty_head", "payhead_type", "payhead_calc", "bank_acno",
                     "ifsc",       "phone",    "email",     "gst_applicable", "gst_rate",   "duty_rate",
                     "dep_on",     "dep_rate", "dep_method", "dep_half",  "gst_hist",     "eco_gstin",
                     "cess_type",  "cess_unit", "upi",      "payhead_payable", "uid"}},
        {"vtypes", {"id", "name", "base", "abbr", "numbering", "prefix", "suffix", "width", "start", "prevent_dup",
                    "active", "effective_date", "common_narr", "narr_each", "print_after", "single_entry",
                    "inv_mode", "tax_igst", "tax_cgst", "tax_sgst", "tax_round", "uid"}},
        {"units", {"id", "symbol", "formal", "decimals", "uqc", "uid"}},
        {"stock_cats", {"id", "name", "parent", "uid"}},
        {"stock_groups", {"id", "name", "parent", "addable", "uid"}},
        {"godowns", {"id", "name", "parent", "address", "uid"}},
        {"items", {"id", "name", "alias", "grp", "unit", "hsn", "valuation", "part_no", "gst_rate", "std_rate",
                   "reorder", "batches", "expiry", "kind", "category", "cess_rate", "cess_qty", "gst_hist",
                   "gst_app", "uid"}},
        {"item_openings", {"id", "item", "godown", "batch", "qty", "rate", "amount"}},
        {"cost_centres", {"id", "name", "parent", "employee", "joining", "dob", "designation", "emp_no", "gender",
                          "pan", "aadhaar", "uan", "pf", "esi", "bank", "phone", "email", "address", "uid"}},
        {"vouchers", {"id", "vtype", "number", "date", "ref_no", "ref_date", "party", "narration", "posting",
                      "optional", "postdated", "cancelled", "addl_pct", "created", "altered", "ship_name",
                      "ship_addr", "ship_state", "ship_gstin", "rcm", "eco", "uid"}},
        {"entries", {"id", "voucher", "seq", "ledger", "amount"}},
        {"bills", {"id", "ledger", "voucher", "entry", "kind", "name", "date", "due", "amount"}},
        {"cc_allocs", {"id", "entry", "cc", "amount"}},
        {"inv", {"id", "voucher", "entry", "seq", "item", "godown", "batch", "qty", "rate", "disc", "amount", "role",
                 "order_no", "tracking_no", "due", "mfg", "expiry", "descr"}},
        {"budgets", {"id", "name", "from_d", "to_d", "uid"}},
        {"budget_lines", {"id", "budget", "kind", "ref", "cc", "btype", "amount"}},
        {"history", {"id", "ts", "kind", "action", "name", "info"}},
        {"sync_ctl", {"applying"}},
        {"sync_outbox", {"id", "kind", "uid", "deleted"}},
        {"sync_sent", {"kind", "uid", "version", "rev"}},
        {"sync_notes", {"kind", "uid", "unseen", "kept_for"}},
        {"ledger_month_totals", {"ledger", "month", "day", "lines", "debit", "credit"}},
        {"books_totals", {"one", "debit", "credit", "openings"}},
        {"voucher_month_totals", {"month", "kind", "key", "vouchers", "amount", "qty"}},
        {"voucher_month_parts", {"voucher", "month", "vtype", "party", "money", "sale", "value"}},
        {"stock_month_totals", {"item", "month", "day", "moves", "counts", "in_qty", "in_value", "out_qty",
                                "out_value", "debit_qty", "debit_value", "costed", "sold", "sold_qty", "sold_value",
                                "moved_in_qty", "moved_in_value", "returns"}},
        {"stock_place_months", {"item", "month", "godown", "batch", "moves", "qty"}},
        {"stock_place_totals", {"item", "godown", "batch", "moves", "qty"}},
        {"register_day_totals", {"date", "vtype", "vouchers", "counted", "debit_rows", "credit_rows", "debit", "credit",
                                 "entries", "entry_lines", "lines", "narrated"}},
        {"register_day_parts", {"voucher", "date", "vtype", "counted", "amount", "entries", "entry_lines", "lines",
                                "narrated"}},
        {"register_day_deferred", {"one"}},
        {"voucher_number_tops", {"vtype", "highest"}},
        {"open_bill_groups", {"ledger", "nul", "name", "amount", "date", "due", "voucher", "first_row", "last_row"}},
        {"open_bill_marks", {"ledger", "gkey"}},
        {"party_lines", {"ledger", "voucher", "entry", "amount", "date", "vtype", "number", "postdated"}},
        {"party_line_ledgers", {"ledger"}},
        {"party_line_ledgers_due", {"one"}},
        {"master_writes", {"n"}},
    };
    // Each table must list exactly these columns in this order; the count that follows rules out
    // any table outside the map, sqlite_ internals aside.
    for (const auto& [table, cols] : expected) EXPECT_EQ(table_columns(f.books, table), cols) << table;
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"),
              static_cast<int64_t>(expected.size()));
}

TEST(BooksSchema, DeclarationsThatCarryMeaning) {
    BooksFile f;
    // Names are unique without regard to case.
    f.books.db.scalar("SELECT 1");
    // The name column is unique under NOCASE, so a second name that differs only in case is
    // refused and sql_check throws runtime_error.
    sql_check(f.books.db.handle, "INSERT INTO groups(name,nature) VALUES('Assets Misc','A')");
    EXPECT_THROW(sql_check(f.books.db.handle, "INSERT INTO groups(name,nature) VALUES('ASSETS misc','A')"),
                 std::runtime_error);
    // Deleting a voucher takes its lines with it; the new-row defaults are the declared ones.
    sql_check(f.books.db.handle,
              "INSERT INTO ledgers(name,grp) VALUES('Cash',1);"
              "INSERT INTO items(name) VALUES('Widget');"
              "INSERT INTO vouchers(vtype,date) VALUES(1,20260401);"
              "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(1,0,1,100);"
              "INSERT INTO bills(ledger,voucher,entry,amount) VALUES(1,1,1,100);"
              "INSERT INTO cc_allocs(entry,cc,amount) VALUES(1,1,100);"
              "INSERT INTO inv(voucher,entry,item,qty) VALUES(1,1,1,1);");
    // One voucher and one ledger make the cross join a single row; 1*100+1 = 101 shows posting and
    // dep_half both took their default of 1.
    EXPECT_EQ(f.count("SELECT posting*100+dep_half FROM vouchers, ledgers"), 101);
    EXPECT_EQ(f.count("SELECT gst_app FROM items"), 1);
    EXPECT_EQ(f.count("SELECT length(created) FROM vouchers"), 19);  // "YYYY-MM-DD HH:MM:SS"
    // Deleting the voucher must leave none of its four kinds of line, so the four counts add to 0.
    sql_check(f.books.db.handle, "DELETE FROM vouchers");
    EXPECT_EQ(f.count("SELECT (SELECT COUNT(*) FROM entries)+(SELECT COUNT(*) FROM bills)+"
                      "(SELECT COUNT(*) FROM cc_allocs)+(SELECT COUNT(*) FROM inv)"),
              0);
    // A voucher must name an existing type.
    EXPECT_THROW(sql_check(f.books.db.handle, "INSERT INTO vouchers(vtype,date) VALUES(999,20260401)"),
                 std::runtime_error);
}

TEST(BooksSchema, SecondOpenWritesNothing) {
    BooksFile f;
    // Reopens the closed file through the usual open; total_changes counts rows this connection
    // writes, so an unchanged count shows the schema pass and the seeding wrote nothing.
    f.books.db.close();
    f.open();  // a current file: layout and seeding already done
    int64_t before = f.total_changes();
    f.books.ensure_schema();
    f.books.seed_units_and_types();
    EXPECT_EQ(f.total_changes(), before);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM sync_outbox"), 0);
}

// The tables as files made before the migrated columns and the synchronisation existed.
const char* kOldLayout = R"SQL(
CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT);
CREATE TABLE groups(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, alias TEXT,
  parent INTEGER NOT NULL DEFAULT 0, nature TEXT NOT NULL, gross INTEGER NOT NULL DEFAULT 0,
  reserved INTEGER NOT NULL DEFAULT 0, subledger INTEGER NOT NULL DEFAULT 0, sortkey INTEGER NOT NULL DEFAULT 0);
CREATE TABLE ledgers(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, alias TEXT,
  grp INTEGER NOT NULL, opening INTEGER NOT NULL DEFAULT 0, billwise INTEGER DEFAULT 0, credit_days INTEGER DEFAULT 0,
  cost_centres INTEGER DEFAULT 0, interest INTEGER DEFAULT 0, int_rate REAL DEFAULT 0, inventory INTEGER DEFAULT 0,
  roundoff INTEGER DEFAULT 0, reserved INTEGER DEFAULT 0, address TEXT, state TEXT, gstin TEXT, pan TEXT,
  reg_type TEXT, hsn TEXT, tax_type TEXT, duty_head TEXT, payhead_type TEXT, payhead_calc TEXT, bank_acno TEXT,
  ifsc TEXT, phone TEXT, email TEXT, gst_applicable INTEGER DEFAULT 0, gst_rate REAL DEFAULT 0,
  duty_rate REAL DEFAULT 0);
CREATE TABLE vtypes(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, base TEXT NOT NULL,
  abbr TEXT, numbering TEXT, prefix TEXT, suffix TEXT, width INTEGER DEFAULT 0, start INTEGER DEFAULT 1,
  prevent_dup INTEGER DEFAULT 1, active INTEGER DEFAULT 1, effective_date INTEGER DEFAULT 0,
  common_narr INTEGER DEFAULT 1, narr_each INTEGER DEFAULT 0, print_after INTEGER DEFAULT 0,
  single_entry INTEGER DEFAULT 1);
CREATE TABLE units(id INTEGER PRIMARY KEY, symbol TEXT NOT NULL UNIQUE COLLATE NOCASE, formal TEXT,
  decimals INTEGER DEFAULT 0);
CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, alias TEXT,
  grp INTEGER DEFAULT 0, unit INTEGER DEFAULT 0, hsn TEXT, valuation TEXT, part_no TEXT, gst_rate REAL DEFAULT 0,
  std_rate REAL DEFAULT 0, reorder REAL DEFAULT 0, batches INTEGER DEFAULT 0, expiry INTEGER DEFAULT 0);
CREATE TABLE vouchers(id INTEGER PRIMARY KEY, vtype INTEGER NOT NULL REFERENCES vtypes(id), number TEXT,
  date INTEGER NOT NULL, ref_no TEXT, ref_date INTEGER DEFAULT 0, party INTEGER DEFAULT 0, narration TEXT,
  posting INTEGER NOT NULL DEFAULT 1, optional INTEGER DEFAULT 0, postdated INTEGER DEFAULT 0,
  cancelled INTEGER DEFAULT 0, addl_pct REAL DEFAULT 0, created TEXT DEFAULT (datetime('now','localtime')),
  altered TEXT);
CREATE TABLE entries(id INTEGER PRIMARY KEY, voucher INTEGER NOT NULL REFERENCES vouchers(id) ON DELETE CASCADE,
  seq INTEGER, ledger INTEGER NOT NULL REFERENCES ledgers(id), amount INTEGER NOT NULL);
CREATE TABLE inv(id INTEGER PRIMARY KEY, voucher INTEGER NOT NULL REFERENCES vouchers(id) ON DELETE CASCADE,
  entry INTEGER REFERENCES entries(id) ON DELETE CASCADE, seq INTEGER, item INTEGER NOT NULL REFERENCES items(id),
  godown INTEGER DEFAULT 0, batch TEXT, qty REAL, rate REAL, disc REAL, amount INTEGER, role INTEGER DEFAULT 0,
  order_no TEXT, tracking_no TEXT, due INTEGER DEFAULT 0, mfg INTEGER DEFAULT 0, expiry INTEGER DEFAULT 0);
INSERT INTO meta VALUES('name','Old Traders');
INSERT INTO groups(name,nature,reserved) VALUES('Capital Account','L',1),('Sundry Debtors','A',1);
INSERT INTO ledgers(name,grp,opening,gstin) VALUES('Cash',2,150000,''),('Mehta & Sons',2,-2500,'08ABCDE1234F1Z5');
INSERT INTO vtypes(name,base,numbering) VALUES('Sales','Sales','Automatic'),('Retail','Sales','Manual');
INSERT INTO units(symbol,formal) VALUES('KG','Kilo');
INSERT INTO items(name,unit) VALUES('Rice',1);
INSERT INTO vouchers(vtype,number,date,party) VALUES(1,'1',20250405,2);
INSERT INTO entries(voucher,seq,ledger,amount) VALUES(1,0,2,11800),(1,1,1,-11800);
INSERT INTO inv(voucher,entry,seq,item,qty,rate,amount) VALUES(1,1,0,1,2.5,40,10000);
)SQL";

// A file of the old layout in the folder, opened in b as the program opens it.
void open_old_layout(const TempFolder& dir, Books& b) {
    {
        // The old layout is written through its own connection, whose scope ends before b opens
        // the same file.
        Db old;
        old.open(dir.file("books.db"));
        sql_check(old.handle, kOldLayout);
    }
    b.db.open(dir.file("books.db"));
    // ensure_schema is the step that migrates the old tables.
    b.ensure_schema();
}

TEST(BooksSchema, OldLayoutGainsColumnsAndUidsAndKeepsItsRows) {
    TempFolder dir;
    Books b;
    open_old_layout(dir, b);

    // The meta row of the old file survives the migration.
    EXPECT_EQ(b.meta("name"), "Old Traders");
    Stmt l(b.db, "SELECT name, opening, gstin, dep_on, dep_half, gst_hist, upi, payhead_payable FROM ledgers ORDER BY id");
    ASSERT_TRUE(l.step());
    EXPECT_EQ(column_text(l.stmt, 0), "Cash");
    EXPECT_EQ(sqlite3_column_int64(l.stmt, 1), 150000);
    EXPECT_EQ(sqlite3_column_int64(l.stmt, 3), 0);  // declared defaults fill the old rows
    EXPECT_EQ(sqlite3_column_int64(l.stmt, 4), 1);
    // Old rows read NULL in gst_hist.
    EXPECT_EQ(sqlite3_column_type(l.stmt, 5), SQLITE_NULL);
    EXPECT_EQ(sqlite3_column_int64(l.stmt, 7), 0);  // no pay head's contribution is payable anywhere yet
    ASSERT_TRUE(l.step());
    EXPECT_EQ(column_text(l.stmt, 2), "08ABCDE1234F1Z5");
    EXPECT_EQ(sqlite3_column_int64(l.stmt, 1), -2500);

    // Both old voucher types read NULL in the added tax columns.
    EXPECT_EQ(b.db.scalar("SELECT COUNT(*) FROM vtypes WHERE tax_igst IS NULL AND tax_round IS NULL"), 2);
    // The old lines of 11800 and -11800 still balance to 0, and the stock line keeps its amount
    // with no description.
    EXPECT_EQ(b.db.scalar("SELECT SUM(amount) FROM entries"), 0);
    EXPECT_EQ(b.db.scalar("SELECT amount FROM inv WHERE descr IS NULL"), 10000);
    EXPECT_EQ(b.db.scalar("SELECT rcm FROM vouchers"), 0);
    // Tables the old file lacked are created.
    EXPECT_EQ(b.db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('bills','budgets','history','godowns')"),
              4);

    // Every existing synchronised row gets its own random uid, and nothing is queued.
    int64_t rows = 0;
    // Every table docsync synchronises may hold only 32-character uids; the GLOB finds any
    // character outside 0-9 and a-f.
    for (const auto& k : docsync::doc_kinds()) {
        std::string t = k.table;
        rows += b.db.scalar(("SELECT COUNT(*) FROM " + t).c_str());
        EXPECT_EQ(b.db.scalar(("SELECT COUNT(*) FROM " + t +
                               " WHERE length(uid)<>32 OR uid GLOB '*[^0-9a-f]*'").c_str()),
                  0)
            << t;
    }
    // The synchronised tables hold 9 old rows, and the set below shows each got a distinct uid.
    EXPECT_EQ(rows, 9);
    std::set<std::string> uids;
    for (const auto& k : docsync::doc_kinds()) {
        Stmt s(b.db, ("SELECT uid FROM " + std::string(k.table)).c_str());
        while (s.step()) uids.insert(column_text(s.stmt, 0));
    }
    EXPECT_EQ(uids.size(), 9u);
    // Giving the old rows uids puts nothing in the outbox.
    EXPECT_EQ(docsync::outbox_count(b.db), 0);

    // The migrated file then matches a new one column for column where new columns are appended.
    EXPECT_EQ(docsync::columns(b.db, "ledgers").back(), "uid");
    // And a second pass changes nothing, its uids included.
    std::string cash_uid = column_text(Stmt(b.db, "SELECT uid FROM ledgers WHERE id=1").stmt, 0);
    // A second pass must write no row at all, so no uid is given again.
    int64_t before = sqlite3_total_changes64(b.db.handle);
    b.ensure_schema();
    EXPECT_EQ(sqlite3_total_changes64(b.db.handle), before);
    Stmt again(b.db, "SELECT uid FROM ledgers WHERE id=1");
    ASSERT_TRUE(again.step());
    EXPECT_EQ(column_text(again.stmt, 0).size(), 32u);
}

// Every column of every table as declared: name, type, NOT NULL, default and key, in order.
std::map<std::string, std::vector<std::string>> declarations(Db& db) {
    std::map<std::string, std::vector<std::string>> out;
    std::vector<std::string> tables;
    {
        Stmt t(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
        while (t.step()) tables.push_back(column_text(t.stmt, 0));
    }
    for (const std::string& table : tables) {
        Stmt c(db, ("PRAGMA table_xinfo(" + table + ")").c_str());
        while (c.step())
            out[table].push_back(column_text(c.stmt, 1) + " " + column_text(c.stmt, 2) + " notnull=" +
                                 column_text(c.stmt, 3) + " default=" + column_text(c.stmt, 4) +
                                 " pk=" + column_text(c.stmt, 5));
    }
    return out;
}

// A new file's tables are made with their later columns already in them; an old file's gain
// them one by one. Both roads end in the same declarations.
TEST(BooksSchema, NewFileDeclaresEveryColumnAsAnOldFileGainsIt) {
    // The migrated file is the reference: each of its tables must exist in the new file with the
    // same strings, and equal sizes rule out extra tables in the new one.
    TempFolder dir;
    Books upgraded;
    open_old_layout(dir, upgraded);
    BooksFile made;
    const auto got = declarations(made.books.db), want = declarations(upgraded.db);
    EXPECT_EQ(got.size(), want.size());
    for (const auto& [table, columns] : want) {
        auto it = got.find(table);
        ASSERT_NE(it, got.end()) << table;
        EXPECT_EQ(it->second, columns) << table;
    }
}

TEST(BooksSchema, MetaReadsAndWrites) {
    BooksFile f;
    // A missing key gives the supplied default, while a stored empty string comes back as it is.
    EXPECT_EQ(f.books.meta("nothing", "dflt"), "dflt");
    f.books.set_meta("gstin", "08AAAAA0000A1Z5");
    EXPECT_EQ(f.books.meta("gstin", "x"), "08AAAAA0000A1Z5");
    f.books.set_meta("gstin", "");
    EXPECT_EQ(f.books.meta("gstin", "x"), "");
    sql_check(f.books.db.handle, "INSERT INTO meta(k,v) VALUES('nullkey',NULL)");
    EXPECT_EQ(f.books.meta("nullkey", "dflt"), "");  // a stored NULL is not a missing key
}

TEST(BooksSchema, FeatureSwitches) {
    BooksFile f;
    // With no switch stored, only discount is off; any other key, even an unknown one, reads as
    // on, and switches are stored under the key with f_ in front.
    EXPECT_FALSE(feature_on(f.books, "discount"));
    for (const char* key : {"gst", "billwise", "godowns", "anything"}) EXPECT_TRUE(feature_on(f.books, key)) << key;
    f.books.set_meta("f_gst", "0");
    f.books.set_meta("f_discount", "1");
    f.books.set_meta("f_godowns", "yes");  // only exactly "1" is on
    EXPECT_FALSE(feature_on(f.books, "gst"));
    EXPECT_TRUE(feature_on(f.books, "discount"));
    EXPECT_FALSE(feature_on(f.books, "godowns"));
    // party_regroup_on follows f_party_bal and is on while that key is absent.
    EXPECT_TRUE(party_regroup_on(f.books));
    f.books.set_meta("f_party_bal", "0");
    EXPECT_FALSE(party_regroup_on(f.books));
}

TEST(BooksSchema, DataVersionAndUpgrade) {
    BooksFile f;
    // A new file reads version 2, and a stored value that is not a number reads 0.
    EXPECT_EQ(f.books.data_version(), 2);
    f.books.set_meta("cfg.data_ver", "x");
    EXPECT_EQ(f.books.data_version(), 0);

    auto steps = Books::upgrade_steps();
    // After the upgrade the file has 14 more ix_ indexes than the 9 it had, so the 14 steps before
    // ANALYZE each add one.
    ASSERT_EQ(steps.size(), 15u);
    EXPECT_EQ(steps.front(), "CREATE INDEX IF NOT EXISTS ix_e_vs ON entries(voucher, seq)");
    EXPECT_EQ(steps[13], "CREATE INDEX IF NOT EXISTS ix_i_tn ON inv(tracking_no)");
    EXPECT_EQ(steps.back(), "ANALYZE");

    f.books.upgrade();
    EXPECT_EQ(f.books.data_version(), 4);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'ix_%'"), 9 + 14);
    // Running again leaves the version at 4.
    f.books.upgrade();  // can simply be run again
    EXPECT_EQ(f.books.data_version(), 4);
}

// Every statement the connection runs (the statements of triggers aside), in order.
class StatementLog {
public:
    // SQLITE_TRACE_STMT calls record as each statement starts, with this log as its context.
    explicit StatementLog(sqlite3* handle) : handle_(handle) {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementLog::record, this);
    }
    // Clears the callback, so the connection never calls into a destroyed log.
    ~StatementLog() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    Names sql;

private:
    static int record(unsigned, void* self, void*, void* text) {
        const char* t = static_cast<const char*>(text);
        // SQLite reports statements run by triggers with text starting "--", so those are dropped.
        if (t && std::string(t).rfind("--", 0) != 0) static_cast<StatementLog*>(self)->sql.push_back(t);
        return 0;
    }
    sqlite3* handle_;
};

// The reads of a table in the statement's plan that run once per row of another table (inside a
// correlated subquery), one line each ("SEARCH ..." or "SCAN ...").
Names correlated_searches(Db& db, const std::string& sql) {
    // EXPLAIN QUERY PLAN gives id, parent id and detail in fields 0, 1 and 3, and each parent row
    // comes before its children, so the parent's detail is already recorded when a child is read.
    Stmt s(db, ("EXPLAIN QUERY PLAN " + sql).c_str());
    std::map<int64_t, std::string> detail_of;
    Names out;
    while (s.step()) {
        const int64_t id = sqlite3_column_int64(s.stmt, 0);
        const std::string detail = column_text(s.stmt, 3);
        detail_of[id] = detail;
        const bool read = detail.rfind("SEARCH ", 0) == 0 || detail.rfind("SCAN ", 0) == 0;
        // A read counts when its direct parent's detail starts with CORRELATED; a parent id never
        // seen reads as an empty detail, which does not match.
        if (read && detail_of[sqlite3_column_int64(s.stmt, 1)].rfind("CORRELATED", 0) == 0) out.push_back(detail);
    }
    return out;
}

// The kept totals of a file in the older data structure (none of the upgrade's indexes, no
// statistics) are filled searching each voucher's lines by voucher through an index, made before
// the fill: never all of a party's or an item's lines for each of its vouchers, which froze the
// opening of big books for minutes.
TEST(BooksSchema, KeptTotalsOfAnOlderFileSearchEachVouchersLinesByVoucher) {
    BooksFile f;
    const std::string file = f.books.path;
    f.books.db.close();
    // Rewrites the closed file into the older structure, then reopens it and logs each statement
    // ensure_schema runs.
    make_older_structure(file, true);
    f.books.db.open(file);
    StatementLog log(f.books.db.handle);
    f.books.ensure_schema();

    const KeptTables* const families[] = {&kLedgerTotals, &kVoucherMonthTotals, &kStockTotals};
    // A statement fills a family when it starts with INSERT INTO one of the family's tables
    // followed by its column list.
    auto fills = [](const KeptTables& family, const std::string& sql) {
        for (const char* table : family.tables)
            if (sql.rfind("INSERT INTO " + std::string(table) + "(", 0) == 0) return true;
        return false;
    };
    auto is_fill = [&](const std::string& sql) {
        return std::any_of(std::begin(families), std::end(families), [&](const KeptTables* k) { return fills(*k, sql); });
    };
    for (const KeptTables* family : families) {
        const auto first_fill =
            std::find_if(log.sql.begin(), log.sql.end(), [&](const std::string& sql) { return fills(*family, sql); });
        ASSERT_NE(first_fill, log.sql.end()) << family->tables[0];
        // Each search index of the family must be created before the family's first fill; an index
        // that is never created leaves made at the end, which also fails the check.
        for (const char* index : family->search_indexes) {
            const auto made = std::find_if(log.sql.begin(), log.sql.end(), [&](const std::string& sql) {
                return sql.rfind("CREATE INDEX IF NOT EXISTS " + std::string(index) + " ", 0) == 0;
            });
            EXPECT_LT(made, first_fill) << index << " is not made before the fill of " << family->tables[0];
        }
    }
    int searches = 0;
    for (const std::string& sql : log.sql) {
        if (!is_fill(sql)) continue;
        // The plan of each logged fill is read now, after ensure_schema; every correlated read in
        // it must be an index SEARCH keyed on voucher=?, never a SCAN.
        for (const std::string& search : correlated_searches(f.books.db, sql)) {
            ++searches;
            EXPECT_EQ(search.rfind("SEARCH ", 0), 0u) << search << "\n  in " << sql;
            EXPECT_NE(search.find("voucher=?"), std::string::npos) << search << "\n  in " << sql;
        }
    }
    EXPECT_GE(searches, 3);  // a voucher's money, its sale value, a journal line's other side
}

TEST(BooksSchema, FirstOpenSeedsUnitsAndTypesWithoutQueueing) {
    BooksFile f;
    // A new file holds 45 seeded units and 23 voucher types, 21 of them named the same as their
    // base.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM units"), 45);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM vtypes WHERE name=base"), 21);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM vtypes"), 23);
    // Seeded rows carry fixed uids built from sys-v- or sys-u- and the lowercased name or symbol,
    // so the same seeded row has the same uid in every file.
    EXPECT_EQ(f.strings("SELECT abbr||'|'||single_entry||'|'||uid FROM vtypes WHERE name IN "
                        "('Contra','Sales Order','Payment','Asset Purchase','Expense Purchase') ORDER BY id"),
              (Names{"Cont|1|sys-v-contra", "Paym|1|sys-v-payment", "Sale|0|sys-v-sales order",
                     "APur|0|sys-v-asset purchase", "EPur|0|sys-v-expense purchase"}));
    EXPECT_EQ(f.strings("SELECT base||'|'||inv_mode FROM vtypes WHERE name='Asset Purchase'"),
              Names{"Purchase|Accounting Invoice"});
    EXPECT_EQ(f.strings("SELECT symbol||'|'||formal||'|'||decimals||'|'||uqc||'|'||uid FROM units WHERE id IN (3,14)"),
              (Names{"Kg|Kilograms|3|KGS|sys-u-kg", "Sq.Ft|Square Feet|2|SQF|sys-u-sq.ft"}));
    // Flags in meta record that both seedings ran; the seeding queued nothing and left applying at
    // 0.
    EXPECT_EQ(f.books.meta("seed_units"), "1");
    EXPECT_EQ(f.books.meta("seed_types2"), "1");
    EXPECT_EQ(docsync::outbox_count(f.books.db), 0);
    EXPECT_EQ(f.count("SELECT applying FROM sync_ctl"), 0);
}

TEST(BooksSchema, SeedingLeavesTheUsersChangesAlone) {
    TempFolder dir;
    Books b;
    b.db.open(dir.file("books.db"));
    b.ensure_schema();
    sql_check(b.db.handle, "INSERT INTO units(symbol,formal) VALUES('KG','Kilo')");
    b.seed_units_and_types();
    // The user's KG holds the name Kg under NOCASE, so seeding skips Kg: 44 seeded units plus this
    // one make 45, and its formal name stays Kilo.
    EXPECT_EQ(b.db.scalar("SELECT COUNT(*) FROM units"), 45);  // "Kg" skipped: "KG" holds the name
    Stmt kg(b.db, "SELECT formal FROM units WHERE symbol='Kg'");
    ASSERT_TRUE(kg.step());
    EXPECT_EQ(column_text(kg.stmt, 0), "Kilo");

    // A deleted unit stays deleted; a removed base-named type comes back at the next open.
    sql_check(b.db.handle, "DELETE FROM units WHERE symbol='Box'; DELETE FROM vtypes WHERE name='Journal'");
    // Box, deleted after the units were seeded, is not brought back, while a missing base-named
    // type such as Journal is.
    b.seed_units_and_types();
    EXPECT_EQ(b.db.scalar("SELECT COUNT(*) FROM units WHERE symbol='Box'"), 0);
    EXPECT_EQ(b.db.scalar("SELECT COUNT(*) FROM vtypes WHERE name='Journal'"), 1);

    // ... unless its name or its uid is in use: "Journal" renamed to "memorandum" keeps
    // Journal's uid and takes Memorandum's name.
    sql_check(b.db.handle, "DELETE FROM vtypes WHERE name='Memorandum';"
                           "UPDATE vtypes SET name='memorandum' WHERE name='Journal'");
    // Neither type is recreated: memorandum holds Memorandum's name under NOCASE, and the renamed
    // row keeps Journal's uid. Of the 21 base-named types, the renamed one and the deleted one no
    // longer match, leaving 19.
    b.seed_units_and_types();
    EXPECT_EQ(b.db.scalar("SELECT COUNT(*) FROM vtypes WHERE name IN ('Memorandum','Journal')"), 1);
    EXPECT_EQ(b.db.scalar("SELECT COUNT(*) FROM vtypes WHERE name=base"), 19);
}

TEST(BooksSchema, FailedSeedingRollsBackEverything) {
    TempFolder dir;
    Books b;
    b.db.open(dir.file("books.db"));
    b.ensure_schema();
    // A trigger that refuses the last voucher type makes the seeding fail half-way.
    sql_check(b.db.handle,
              "CREATE TRIGGER refuse BEFORE INSERT ON vtypes WHEN NEW.name='Quotation' "
              "BEGIN SELECT RAISE(ABORT,'refused'); END;");
    // The trigger refuses Quotation, and the throw must undo every unit and type already written,
    // as well as the seed flag and the applying switch.
    EXPECT_THROW(b.seed_units_and_types(), std::runtime_error);
    EXPECT_EQ(b.db.scalar("SELECT COUNT(*) FROM units"), 0);
    EXPECT_EQ(b.db.scalar("SELECT COUNT(*) FROM vtypes"), 0);
    EXPECT_EQ(b.meta("seed_units", "missing"), "missing");
    EXPECT_EQ(b.db.scalar("SELECT applying FROM sync_ctl"), 0);
}

TEST(BooksSchema, HistoryLinesAndBulkRuns) {
    BooksFile f;
    f.books.log_history("Ledger", "Create", "Cash", "");
    f.books.quiet = true;
    f.books.log_history("Ledger", "Create", "Bank", "");
    f.books.quiet = false;
    f.books.importing = true;
    f.books.log_history("Ledger", "Create", "Loan", "");
    f.books.importing = false;
    // Only the first line is kept, because quiet and importing each silence history.
    EXPECT_EQ(f.strings("SELECT kind||'|'||action||'|'||name FROM history"), Names{"Ledger|Create|Cash"});
    sql_check(f.books.db.handle, "DROP TABLE history");
    // With the history table gone, logging must still not throw.
    EXPECT_NO_THROW(f.books.log_history("Ledger", "Delete", "Cash", ""));
}

TEST(BooksSchema, PostedFilter) {
    Books b;
    b.today = 20250331;
    // posted_filter builds text from only the alias and today: posting on, not optional, not
    // cancelled, and either not postdated or dated on or before today; a Books with no file open
    // is enough.
    EXPECT_EQ(b.posted_filter("v"),
              "v.posting=1 AND v.optional=0 AND v.cancelled=0 AND (v.postdated=0 OR v.date<=20250331)");
    b.today = 0;
    // With today 0, a postdated voucher with any positive date falls outside the filter.
    EXPECT_EQ(b.posted_filter("a"),
              "a.posting=1 AND a.optional=0 AND a.cancelled=0 AND (a.postdated=0 OR a.date<=0)");
}

}  // namespace

}  // namespace books_schema_test
