/*
 * Checks how the books save, check, rename and delete masters in a freshly made company, and that
 * refusals and failed writes leave nothing behind. The MastersSave fixture makes and opens one
 * company per test and gives helpers that read the file straight through SQL, beside lookups on
 * the masters held in memory. Tests snapshot both sides with file_state and memory_state (and
 * count changed rows), run a refused or failing save, then compare the snapshots. The last test
 * runs saves inside a MasterBatch and checks that, committed or not, the masters in memory end
 * equal to a second Books reading the same file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/gstin.h"
#include "tests/support/temp_folder.h"

namespace books_masters_save_test {

namespace {

// A fresh company (default groups, ledgers, voucher types, units and godown) in a folder of
// its own, open in `books`.
class MastersSave : public ::testing::Test {
protected:
    // Declared before books, so it outlives it: members are destroyed in reverse order, so books
    // is gone before the folder is.
    TempFolder dir;
    Books books;

    // A fresh company per test, so ids, history lines and default masters start the same in every
    // test; the 0 lets create_company pick the folder number itself, and the returned path is
    // opened at once.
    void SetUp() override {
        CompanyInfo info;
        info.name = "Test Traders";
        // LedgerOpeningBills expects opening bills to carry this value as their date.
        info.books_from = 20260401;
        books.open(Books::create_company(dir.path().string(), info, 0));
    }

    // For queries giving one integer, such as the COUNT and SUM queries used here.
    int64_t count(const std::string& sql) { return books.db.scalar(sql.c_str()); }
    // Gives "<no row>" when the query finds nothing, so a test can tell a missing row from a
    // stored empty text.
    std::string text(const std::string& sql) {
        Stmt s(books.db, sql.c_str());
        return s.step() ? column_text(s.stmt, 0) : std::string("<no row>");
    }
    // Each row becomes its columns joined with '|', so whole result sets compare as vectors of
    // strings.
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        Stmt s(books.db, sql.c_str());
        while (s.step()) {
            std::string row;
            // Columns are read through column_text, so a NULL and a number are compared by their
            // text form (e.g. "voucher IS NULL" gives "1").
            for (int c = 0; c < sqlite3_column_count(s.stmt); ++c) row += (c ? "|" : "") + column_text(s.stmt, c);
            out.push_back(row);
        }
        return out;
    }
    // Counts rows changed by every finished statement since the connection opened, including ones
    // later rolled back, so an unchanged count proves no statement wrote a row at all.
    int64_t changes() { return sqlite3_total_changes64(books.db.handle); }
    // Can run several statements in one text, as the trigger and loop setups do.
    void sql(const std::string& statements) { sql_check(books.db.handle, statements.c_str()); }

    // Every master table, child table and the history, row by row.
    std::vector<std::string> file_state() {
        // Rows ordered by id with a "== table" marker before each table, so two snapshots differ
        // exactly where a row was added, lost or altered; history is included so a stray log line
        // shows too.
        std::vector<std::string> out;
        for (const char* table : {"groups", "ledgers", "vtypes", "units", "stock_groups", "stock_cats", "godowns",
                                  "items", "item_openings", "cost_centres", "bills", "budgets", "budget_lines",
                                  "history"}) {
            out.push_back(std::string("== ") + table);
            for (auto& r : rows(std::string("SELECT * FROM ") + table + " ORDER BY id")) out.push_back(r);
        }
        return out;
    }
    // The masters in memory as one text, and what the lookups find.
    std::string memory_state() { return memory_state(books); }
    // Static so the batch test can picture a second Books opened on the same file; the sizes of
    // ledger_names and item_names are added so a lookup entry left over after a rename or rollback
    // also shows as a difference.
    static std::string memory_state(const Books& books) {
        std::string out;
        for (auto& g : books.groups) out += "G" + std::to_string(g.id) + g.name + "/" + g.alias + ";";
        for (auto& l : books.ledgers) out += "L" + std::to_string(l.id) + l.name + "/" + l.alias + ";";
        for (auto& t : books.vtypes) out += "V" + t.name + "/" + t.tax_cgst + ";";
        for (auto& u : books.units) out += "U" + u.symbol + ";";
        for (auto& s : books.stock_groups) out += "S" + s.name + ";";
        for (auto& c : books.stock_cats) out += "C" + c.name + ";";
        for (auto& d : books.godowns) out += "D" + d.name + ";";
        for (auto& i : books.items) out += "I" + i.name + "/" + i.category + ";";
        for (auto& c : books.cost_centres) out += "K" + c.name + ";";
        out += std::to_string(books.ledger_names.size()) + "," + std::to_string(books.item_names.size());
        return out;
    }

    // Gives 0 for a name not found, so a wrong name becomes "no parent" or "no group" and the
    // save's own check answers for it.
    int64_t group(const std::string& name) {
        const Group* g = books.group_by_name(name);
        return g ? g->id : 0;
    }
    int64_t ledger(const std::string& name) {
        const Ledger* l = books.ledger_by_name(name);
        return l ? l->id : 0;
    }
    int64_t vtype(const std::string& name) {
        const VoucherType* t = books.vtype_by_name(name);
        return t ? t->id : 0;
    }

    // Defaults to Sundry Debtors so most tests need only a name; the group is looked up by name
    // each call.
    int64_t add_ledger(const std::string& name, const std::string& grp_name = "Sundry Debtors",
                       const std::string& alias = "") {
        Ledger l;
        l.name = name;
        l.alias = alias;
        l.grp = group(grp_name);
        return books.save_ledger(l);
    }
    int64_t add_group(const std::string& name, int64_t parent, const std::string& alias = "") {
        Group g;
        g.name = name;
        g.alias = alias;
        g.parent = parent;
        return books.save_group(g);
    }
    // No unit is set; ItemOpenings shows unit 0 is accepted.
    int64_t add_item(const std::string& name, const std::string& alias = "") {
        StockItem it;
        it.name = name;
        it.alias = alias;
        return books.save_item(it);
    }
    // A posted voucher of the type with one line on the ledger (and optionally an inventory
    // line of the item in the godown); gives the voucher id.
    int64_t add_voucher(const std::string& type, int64_t ledger_id, int64_t item = 0, int64_t godown = 0) {
        // Writes the voucher, its one entry and optional inventory line straight into the tables,
        // without save_voucher, only so the ledger, voucher type, item and godown count as used;
        // every such voucher carries number '1'.
        Stmt v(books.db, "INSERT INTO vouchers(vtype,number,date,party) VALUES(?,'1',20260410,?)");
        v.bind(vtype(type)).bind(ledger_id);
        v.run();
        int64_t vid = sqlite3_last_insert_rowid(books.db.handle);
        Stmt e(books.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,1,?,100)");
        e.bind(vid).bind(ledger_id);
        e.run();
        // An item of 0 adds no inventory line; a godown of 0 is still bound when an item is given.
        if (item) {
            Stmt i(books.db, "INSERT INTO inv(voucher,seq,item,godown,qty,rate,amount) VALUES(?,1,?,?,1,1,100)");
            i.bind(vid).bind(item).bind(godown);
            i.run();
        }
        return vid;
    }
};

// Catches only std::runtime_error and gives "" when nothing is thrown, so a passing save compares
// equal to an empty expected error; other exception types pass through to the test.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// Only the shown cases are checked: length exactly 15, capitals only, and the last character must
// equal gstin_check_char of the first 14.
TEST(Gstin, CheckCharacter) {
    struct Case {
        const char* gstin;
        bool valid;
    };
    const Case cases[] = {
        {"08ABCDE1234F1Z0", true},
        {"08ABCDE1234F1Z5", false},   // wrong check character
        {"08ABCDE1234F1Z", false},    // 14 characters
        {"08ABCDE1234F1Z00", false},  // 16 characters
        {"08abcde1234f1z0", false},   // capitals only: the caller upper-cases
        {"08ABCDE-234F1Z0", false},   // a character outside the alphabet
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(gstin_valid(c.gstin), c.valid) << c.gstin;
    // The check character is computed from 14 characters; a shorter prefix gives '\0' instead of a
    // character.
    EXPECT_EQ(gstin_check_char("08ABCDE1234F1Z"), '0');
    EXPECT_EQ(gstin_check_char("08ABCDE1234F1"), '\0');
    // Every other last character of a valid number fails.
    std::string g = "08ABCDE1234F1Z0";
    // '0' is left out of the loop because it is the valid last character.
    for (char c : std::string("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        g[14] = c;
        EXPECT_FALSE(gstin_valid(g)) << g;
    }
}

// Names and aliases compare trimmed and without case, and clash only within one kind: ledgers with
// ledgers, groups with groups, items with items.
TEST_F(MastersSave, NameAndAliasClashes) {
    add_ledger("Ramesh Stores", "Sundry Debtors", "Ramesh");
    add_group("Debtors North", group("Sundry Debtors"), "North");
    add_item("Steel Rod", "Rod");
    struct Case {
        const char* what;
        std::function<void()> save;
        std::string error;  // "" when the save must pass
    };
    // With an id the closure alters a copy of that stored ledger, so its own name and alias must
    // not count as clashes; without one it makes a new ledger under Sundry Debtors.
    auto ledger_case = [&](std::string name, std::string alias, int64_t id = 0) {
        return [this, name, alias, id] {
            Ledger l = id ? *books.ledger_by_id(id) : Ledger{};
            l.name = name;
            l.alias = alias;
            if (!id) l.grp = group("Sundry Debtors");
            books.save_ledger(l);
        };
    };
    auto group_case = [&](std::string name, std::string alias) {
        return [this, name, alias] { add_group(name, group("Sundry Debtors"), alias); };
    };
    auto item_case = [&](std::string name, std::string alias) {
        return [this, name, alias] { add_item(name, alias); };
    };
    const int64_t ramesh = ledger("Ramesh Stores");
    // Messages quote the typed text trimmed (" cash " is reported as 'cash') and name the other
    // master as stored ("Ramesh Stores").
    const Case cases[] = {
        {"ledger name of another ledger, other case", ledger_case(" cash ", ""), "Name 'cash' already exists"},
        {"ledger name is another ledger's alias", ledger_case("RAMESH", ""),
         "Name 'RAMESH' is already the alias of ledger 'Ramesh Stores'"},
        {"ledger alias is another ledger's name", ledger_case("Suresh", " CASH "),
         "Alias 'CASH' is already used by ledger 'Cash'"},
        {"ledger alias is another ledger's alias", ledger_case("Suresh", "ramesh"),
         "Alias 'ramesh' is already used by ledger 'Ramesh Stores'"},
        {"ledger alias equal to its own name", ledger_case("Mahesh", "MAHESH"), ""},
        {"ledger named like a group", ledger_case("Sundry Creditors", ""), ""},
        {"ledger alias equal to a group alias", ledger_case("Naresh", "North"), ""},
        {"altering a ledger keeps its own name and alias", ledger_case("Ramesh Stores", "Ramesh", ramesh), ""},
        {"blank ledger name", ledger_case("  \t", ""), "Name cannot be blank"},
        {"group name of another group", group_case(" sundry debtors ", ""), "Name 'sundry debtors' already exists"},
        {"group named like a ledger", group_case("Cash", ""), ""},
        {"group name is another group's alias", group_case("north", ""),
         "Name 'north' is already the alias of group 'Debtors North'"},
        {"group alias is another group's name", group_case("Debtors East", "Capital Account"),
         "Alias 'Capital Account' is already used by group 'Capital Account'"},
        {"group alias is another group's alias", group_case("Debtors East", " NORTH "),
         "Alias 'NORTH' is already used by group 'Debtors North'"},
        {"item name of another item", item_case("STEEL ROD", ""), "Stock item 'STEEL ROD' already exists"},
        {"item name is another item's alias", item_case("rod", ""),
         "Name 'rod' is already the alias of stock item 'Steel Rod'"},
        {"item alias is another item's name", item_case("Iron Rod", "steel rod"),
         "Alias 'steel rod' is already used by stock item 'Steel Rod'"},
        {"item alias is a ledger's name", item_case("Cash Box", "Cash"), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.save), c.error) << c.what;
}

// save_group trims name and alias on the caller's struct as well as in the file, and the alias
// then finds the group without regard to case.
TEST_F(MastersSave, GroupAliasIsTrimmedAndFound) {
    Group g;
    g.name = "  Debtors Abroad ";
    g.alias = "  Abroad\t";
    g.parent = group("Sundry Debtors");
    int64_t id = books.save_group(g);
    EXPECT_EQ(g.name, "Debtors Abroad");
    EXPECT_EQ(g.alias, "Abroad");
    EXPECT_EQ(text("SELECT alias FROM groups WHERE id=" + std::to_string(id)), "Abroad");
    ASSERT_NE(books.group_by_name("abroad"), nullptr);
    EXPECT_EQ(books.group_by_name("abroad")->id, id);
}

// Each of these kinds refuses a name already held without regard to case, and an empty or blank
// one.
TEST_F(MastersSave, OtherKindsRefuseDuplicateNamesAndBlankNames) {
    struct Case {
        const char* what;
        std::function<void()> save;
        std::string error;
    };
    // The stock group and category cases reset id to 0 after the first save, since the save writes
    // the new id back and a second save with it would alter, not create.
    const Case cases[] = {
        {"voucher type", [&] { VoucherType t; t.name = " sales "; t.base = "Sales"; books.save_vtype(t); },
         "Voucher type 'sales' already exists"},
        {"unit", [&] { Unit u; u.symbol = "nos"; books.save_unit(u); }, "Unit 'nos' already exists"},
        {"blank unit", [&] { Unit u; u.symbol = " "; books.save_unit(u); }, "Symbol cannot be blank"},
        {"godown", [&] { Godown d; d.name = "MAIN LOCATION"; books.save_godown(d); },
         "Godown 'MAIN LOCATION' already exists"},
        {"blank godown", [&] { Godown d; books.save_godown(d); }, "Name cannot be blank"},
        {"stock group", [&] { StockGroup s; s.name = "Metals"; books.save_stock_group(s); s.id = 0; s.name = "metals"; books.save_stock_group(s); },
         "Stock group 'metals' already exists"},
        {"stock category", [&] { StockCategory c; c.name = "Raw"; books.save_stock_category(c); c.id = 0; c.name = "RAW"; books.save_stock_category(c); },
         "Stock category 'RAW' already exists"},
        {"cost centre against employee",
         [&] {
             // An employee and a plain cost centre share one set of names.
             CostCentre e; e.name = "Anil"; e.employee = true; books.save_cost_centre(e);
             CostCentre c; c.name = "anil"; books.save_cost_centre(c);
         },
         "'anil' already exists"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.save), c.error) << c.what;
}

// The base must match a known base exactly ("sales" is refused) and is fixed once the type exists.
TEST_F(MastersSave, VoucherTypeAndUnitChecks) {
    VoucherType t;
    t.name = "Cash Sales";
    t.base = "sales";  // bases compare exactly
    EXPECT_EQ(error_of([&] { books.save_vtype(t); }), "Select a valid type of voucher");
    t.base = "Sales";
    // The save writes the new id into t, so the next save of t with another base is an alteration
    // and is refused.
    int64_t id = books.save_vtype(t);
    EXPECT_EQ(books.vtype_by_id(id)->base, "Sales");
    t.base = "Purchase";
    EXPECT_EQ(error_of([&] { books.save_vtype(t); }), "Type of voucher cannot be changed after creation");

    // Decimal places outside 0 to 4 are refused at both ends.
    for (int decimals : {5, -1}) {
        Unit u;
        u.symbol = "Bunch2";
        u.decimals = decimals;
        EXPECT_EQ(error_of([&] { books.save_unit(u); }), "Decimal places must be 0 to 4") << decimals;
    }
    Unit u;
    u.symbol = " Tray ";
    u.decimals = 4;
    // A UQC of "Not Applicable" is stored empty, and the symbol trimmed, giving "Tray/".
    u.uqc = "Not Applicable";
    int64_t uid = books.save_unit(u);
    EXPECT_EQ(text("SELECT symbol||'/'||uqc FROM units WHERE id=" + std::to_string(uid)), "Tray/");
    EXPECT_EQ(books.unit_by_symbol("tray")->id, uid);
}

// A ledger with group 0 or an id no group has is refused alike; the reserved Profit & Loss A/c
// alone is saved with group 0 and stays reserved.
TEST_F(MastersSave, LedgerGroupIsRequiredExceptForTheReservedLedgerOutsideGroups) {
    Ledger l;
    l.name = "Loose";
    EXPECT_EQ(error_of([&] { books.save_ledger(l); }), "Select a group (Under)");
    l.grp = 987654;
    EXPECT_EQ(error_of([&] { books.save_ledger(l); }), "Select a group (Under)");

    Ledger pl = *books.ledger_by_name("Profit & Loss A/c");
    ASSERT_EQ(pl.grp, 0);
    pl.opening = 5000;
    EXPECT_EQ(books.save_ledger(pl), pl.id);
    EXPECT_EQ(books.ledger_by_id(pl.id)->opening, 5000);
    EXPECT_TRUE(books.ledger_by_id(pl.id)->reserved);
}

// For Regular the GSTIN is trimmed, upper-cased and checked; for Unregistered and Consumer it is
// dropped unchecked; an empty GSTIN passes even for Regular.
TEST_F(MastersSave, LedgerGstin) {
    struct Case {
        std::string reg_type, gstin;
        std::string stored;  // what the file holds after a passing save
        std::string error;
    };
    const Case cases[] = {
        {"Regular", " 08abcde1234f1z0 ", "08ABCDE1234F1Z0", ""},
        {"Unregistered", "08ABCDE1234F1Z5", "", ""},  // no GSTIN and no check
        {"Consumer", "junk", "", ""},
        {"Regular", "08ABCDE1234F1Z5", "", "GSTIN '08ABCDE1234F1Z5' is invalid (check digit mismatch)"},
        {"Regular", "08abcde1234f1z", "", "GSTIN '08ABCDE1234F1Z' is invalid (check digit mismatch)"},
        {"Regular", "", "", ""},
    };
    // Numbered names keep each case from clashing with an earlier saved party.
    int n = 0;
    for (const auto& c : cases) {
        Ledger l;
        l.name = "Party " + std::to_string(++n);
        l.grp = group("Sundry Debtors");
        l.reg_type = c.reg_type;
        l.gstin = c.gstin;
        std::string err = error_of([&] { books.save_ledger(l); });
        EXPECT_EQ(err, c.error) << c.gstin;
        // A passing save gives the same GSTIN in the file and in memory; a failing one leaves no
        // ledger of that name.
        if (err.empty()) {
            EXPECT_EQ(text("SELECT gstin FROM ledgers WHERE id=" + std::to_string(l.id)), c.stored) << c.gstin;
            EXPECT_EQ(books.ledger_by_id(l.id)->gstin, c.stored);
        } else {
            EXPECT_EQ(books.ledger_by_name(l.name), nullptr);
        }
    }
}

// Opening bills must add up to the opening balance. Amounts are in hundredths, as the messages
// show: 60000 + 40000 = 100000 reads "1,000.00 Dr" against 90000 as "900.00 Dr"; negative amounts
// read as Cr.
TEST_F(MastersSave, LedgerOpeningBills) {
    Ledger l;
    l.name = "Gupta & Sons";
    l.grp = group("Sundry Debtors");
    l.billwise = true;
    l.opening = 90000;
    std::vector<BillAlloc> bills(2);
    bills[0].name = "INV-1";
    bills[0].due = 20260430;
    bills[0].amount = 60000;
    bills[1].name = "INV-2";
    bills[1].amount = 40000;
    EXPECT_EQ(error_of([&] { books.save_ledger(l, &bills); }),
              "Opening bill-wise allocations (1,000.00 Dr) must equal opening balance (900.00 Dr)");
    // A credit side reads as such, without brackets inside the message's brackets.
    l.opening = -90000;
    std::vector<BillAlloc> credits = bills;
    for (BillAlloc& b : credits) b.amount = -b.amount;
    EXPECT_EQ(error_of([&] { books.save_ledger(l, &credits); }),
              "Opening bill-wise allocations (1,000.00 Cr) must equal opening balance (900.00 Cr)");
    l.opening = 90000;
    // Both refused saves wrote no ledger row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name='Gupta & Sons'"), 0);

    l.opening = 100000;
    int64_t id = books.save_ledger(l, &bills);
    // Stored opening bills are "New Ref" rows dated with books_from (20260401 here), with due 0
    // when unset and no voucher.
    const std::string of = " FROM bills WHERE ledger=" + std::to_string(id) + " ORDER BY id";
    EXPECT_EQ(rows("SELECT kind,name,date,due,amount,voucher IS NULL" + of),
              (std::vector<std::string>{"New Ref|INV-1|20260401|20260430|60000|1", "New Ref|INV-2|20260401|0|40000|1"}));

    // Without a list the stored bills stay; a new list replaces them.
    l.credit_days = 30;
    // A null bills pointer leaves stored bills alone, while a given list, even of one bill,
    // replaces them all.
    books.save_ledger(l);
    EXPECT_EQ(count("SELECT COUNT(*)" + of), 2);
    std::vector<BillAlloc> one(1);
    one[0].name = "OLD";
    one[0].amount = 100000;
    books.save_ledger(l, &one);
    EXPECT_EQ(rows("SELECT name,amount" + of), (std::vector<std::string>{"OLD|100000"}));

    // A ledger without bill-wise keeps whatever bills it is given.
    l.billwise = false;
    // With bill-wise off the given bills are still written; their sum (60000 + 40000) again equals
    // the opening of 100000.
    books.save_ledger(l, &bills);
    EXPECT_EQ(count("SELECT SUM(amount)" + of), 100000);
    EXPECT_EQ(count("SELECT COUNT(*)" + of), 2);
}

// A zero quantity drops an opening line; the amount is quantity times rate in hundredths (10 x
// 12.345 = 123.45, stored 12345) unless one is typed (30000 kept over 2.5 x 100 = 25000). An empty
// kind becomes "Goods" and the category is trimmed.
TEST_F(MastersSave, ItemOpenings) {
    StockItem it;
    it.name = "Copper Wire";
    it.unit = books.unit_by_symbol("Kg")->id;
    it.kind = "";
    it.category = "  Wires ";
    std::vector<ItemOpening> openings(3);
    openings[0].godown = books.godowns[0].id;
    openings[0].qty = 0;  // dropped
    openings[0].rate = 50;
    openings[1].godown = books.godowns[0].id;
    openings[1].batch = "B1";
    openings[1].qty = 10;
    openings[1].rate = 12.345;
    openings[2].godown = books.godowns[0].id;
    openings[2].qty = 2.5;
    openings[2].rate = 100;
    openings[2].amount = 30000;  // a typed amount wins over qty x rate
    int64_t id = books.save_item(it, &openings);
    const std::string of = " FROM item_openings WHERE item=" + std::to_string(id) + " ORDER BY id";
    EXPECT_EQ(rows("SELECT batch,qty,amount" + of), (std::vector<std::string>{"B1|10.0|12345", "|2.5|30000"}));
    EXPECT_EQ(text("SELECT kind||'/'||category FROM items WHERE id=" + std::to_string(id)), "Goods/Wires");
    EXPECT_EQ(books.item_by_id(id)->kind, "Goods");

    // Without a list the openings stay; an empty list clears them.
    books.save_item(it);
    // As with bills, a null list leaves the openings and an empty list removes them.
    EXPECT_EQ(count("SELECT COUNT(*)" + of), 2);
    std::vector<ItemOpening> none;
    books.save_item(it, &none);
    EXPECT_EQ(count("SELECT COUNT(*)" + of), 0);

    StockItem bad;
    bad.name = "Orphan";
    bad.unit = 99999;
    // An unknown unit id is refused while unit 0 means no unit and saves.
    EXPECT_EQ(error_of([&] { books.save_item(bad); }), "Unit not found");
    bad.unit = 0;  // no unit is allowed
    EXPECT_NE(books.save_item(bad), 0);
}

// Renaming a ledger rewrites any voucher type tax field that named it, matched without case, and
// logs "renamed from" with the old stored name.
TEST_F(MastersSave, LedgerRenameCarriesIntoVoucherTypes) {
    VoucherType t = *books.vtype_by_name("Sales");
    t.tax_cgst = "cgst";  // held in another case of letters
    t.tax_sgst = "SGST";
    books.save_vtype(t);

    Ledger cgst = *books.ledger_by_name("CGST");
    cgst.name = "Central Tax";
    books.save_ledger(cgst);
    EXPECT_EQ(books.vtype_by_name("Sales")->tax_cgst, "Central Tax");
    EXPECT_EQ(books.vtype_by_name("Sales")->tax_sgst, "SGST");
    EXPECT_EQ(text("SELECT info FROM history WHERE kind='Ledger' ORDER BY id DESC"), "renamed from CGST");

    // A change of case alone counts as a rename and is carried and logged too.
    cgst.name = "CENTRAL TAX";  // a change of case alone is a rename too
    books.save_ledger(cgst);
    EXPECT_EQ(text("SELECT tax_cgst FROM vtypes WHERE name='Sales'"), "CENTRAL TAX");
    EXPECT_EQ(text("SELECT info FROM history WHERE kind='Ledger' ORDER BY id DESC"), "renamed from Central Tax");

    cgst.alias = "CT";  // no rename: no note
    books.save_ledger(cgst);
    // A save that does not rename leaves the history info empty.
    EXPECT_EQ(text("SELECT info FROM history WHERE kind='Ledger' ORDER BY id DESC"), "");
}

// A category rename follows into items whose category equals the old name in any case ("pipes",
// "PIPES", "Pipes": 3 rows), not into names that only start with it.
TEST_F(MastersSave, StockCategoryRenameCarriesIntoItems) {
    StockCategory c;
    c.name = "Pipes";
    books.save_stock_category(c);
    int n = 0;
    for (const char* held : {"pipes", "PIPES", "Pipes"}) {
        StockItem it;
        it.name = "Item " + std::to_string(++n);
        it.category = held;
        books.save_item(it);
    }
    StockItem other;
    other.name = "Other";
    other.category = "Pipes Large";
    books.save_item(other);

    c.name = "Tubes";
    books.save_stock_category(c);
    EXPECT_EQ(count("SELECT COUNT(*) FROM items WHERE category='Tubes'"), 3);
    EXPECT_EQ(books.item_by_name("Other")->category, "Pipes Large");
    EXPECT_EQ(books.item_by_name("Item 1")->category, "Tubes");
    EXPECT_EQ(rows("SELECT action,name FROM history WHERE kind='Stock Category' ORDER BY id"),
              (std::vector<std::string>{"Created|Pipes", "Altered|Tubes"}));
}

// A reserved group's parent is fixed, but its other fields, such as the alias, may change.
TEST_F(MastersSave, GroupParentRules) {
    const int64_t debtors = group("Sundry Debtors");
    Group reserved = *books.group_by_id(debtors);
    reserved.parent = group("Current Liabilities");
    EXPECT_EQ(error_of([&] { books.save_group(reserved); }), "Cannot change parent of a reserved group");
    reserved = *books.group_by_id(debtors);
    reserved.alias = "Debtors";
    EXPECT_EQ(error_of([&] { books.save_group(reserved); }), "");
    EXPECT_EQ(books.group_by_name("debtors")->id, debtors);

    // A new subgroup takes its parent's nature and gross-profit flag, and sorts after the seeded groups.
    Group sub;
    sub.name = "Local Debtors";
    sub.parent = debtors;
    // The given nature 'E' and gross flag are overwritten by Sundry Debtors' own, so the stored
    // row starts with 'A'.
    sub.nature = 'E';
    sub.gross = true;
    int64_t sub_id = books.save_group(sub);
    EXPECT_EQ(text("SELECT nature||gross||sortkey||reserved FROM groups WHERE id=" + std::to_string(sub_id)),
              "A010000");
    EXPECT_EQ(books.group_by_id(sub_id)->nature, 'A');

    Group missing;
    missing.name = "Nowhere";
    missing.parent = 987654;
    // An unknown parent id is refused with its own message.
    EXPECT_EQ(error_of([&] { books.save_group(missing); }), "Parent group not found");

    // A primary group keeps the nature it is given.
    Group primary;
    primary.name = "Head Office";
    primary.nature = 'L';
    int64_t primary_id = books.save_group(primary);
    EXPECT_EQ(books.group_by_id(primary_id)->nature, 'L');
}

// Each tree kind refuses itself and its own descendants as a parent.
TEST_F(MastersSave, TreesRefuseLoops) {
    struct Tree {
        const char* kind;
        std::function<int64_t(const std::string&, int64_t)> create;   // name, parent -> id
        std::function<void(int64_t, int64_t)> move;                   // id, new parent
        std::string error;
    };
    // Groups without a parent get Indirect Expenses, so all four test groups sit under one branch;
    // the other kinds take 0 as no parent.
    std::vector<Tree> trees = {
        {"group",
         [&](const std::string& n, int64_t p) { return add_group(n, p ? p : group("Indirect Expenses")); },
         [&](int64_t id, int64_t p) { Group g = *books.group_by_id(id); g.parent = p; books.save_group(g); },
         "A group cannot be under itself"},
        {"stock group",
         [&](const std::string& n, int64_t p) { StockGroup s; s.name = n; s.parent = p; return books.save_stock_group(s); },
         [&](int64_t id, int64_t p) { StockGroup s = *books.stock_group_by_id(id); s.parent = p; books.save_stock_group(s); },
         "A group cannot be under itself"},
        {"stock category",
         [&](const std::string& n, int64_t p) { StockCategory c; c.name = n; c.parent = p; return books.save_stock_category(c); },
         [&](int64_t id, int64_t p) { StockCategory c = *books.stock_category_by_id(id); c.parent = p; books.save_stock_category(c); },
         "A category cannot be under itself"},
        {"godown",
         [&](const std::string& n, int64_t p) { Godown d; d.name = n; d.parent = p; return books.save_godown(d); },
         [&](int64_t id, int64_t p) { Godown d = *books.godown_by_id(id); d.parent = p; books.save_godown(d); },
         "A godown cannot be under itself"},
        {"cost centre",
         [&](const std::string& n, int64_t p) { CostCentre c; c.name = n; c.parent = p; return books.save_cost_centre(c); },
         [&](int64_t id, int64_t p) { CostCentre c = *books.cost_centre_by_id(id); c.parent = p; books.save_cost_centre(c); },
         "A cost centre cannot be under itself"},
    };
    // Each kind builds top > mid > low plus a separate aside; moving top under itself or any
    // descendant is refused and changes nothing, and once low is moved under aside, top may go
    // under low.
    for (auto& t : trees) {
        const std::string k = t.kind;
        int64_t top = t.create(k + " top", 0);
        int64_t mid = t.create(k + " mid", top);
        int64_t low = t.create(k + " low", mid);
        int64_t aside = t.create(k + " aside", 0);
        auto state = file_state();
        EXPECT_EQ(error_of([&] { t.move(top, top); }), t.error) << k << " under itself";
        EXPECT_EQ(error_of([&] { t.move(top, mid); }), t.error) << k << " under its child";
        EXPECT_EQ(error_of([&] { t.move(top, low); }), t.error) << k << " under its grandchild";
        EXPECT_EQ(file_state(), state) << k;
        EXPECT_EQ(error_of([&] { t.move(low, aside); }), "") << k << " moved elsewhere";
        EXPECT_EQ(error_of([&] { t.move(top, low); }), "") << k << " under a former descendant";
    }
}

// A loop already in the file (damaged data) does not hang a save: the walk up stops.
TEST_F(MastersSave, DamagedLoopsDoNotHangSaves) {
    // Rows with parents pointing at each other are written straight into the file, then reload
    // reads them into memory.
    sql("INSERT INTO stock_groups(id,name,parent) VALUES(501,'Loop A',502),(502,'Loop B',501);"
        "INSERT INTO godowns(id,name,parent) VALUES(601,'Shed A',602),(602,'Shed B',601);"
        "INSERT INTO cost_centres(id,name,parent) VALUES(701,'CC A',702),(702,'CC B',701);"
        "INSERT INTO stock_cats(id,name,parent) VALUES(801,'Cat A',802),(802,'Cat B',801);");
    books.reload();
    // Each node is first saved alone, taking its id, then re-saved under a member of a loop; the
    // check walks up from the new parent and must end despite the loop.
    StockGroup s;
    s.name = "Outside";
    s.id = books.save_stock_group(s);
    s.parent = 501;
    EXPECT_EQ(error_of([&] { books.save_stock_group(s); }), "");
    Godown d;
    d.name = "Yard";
    d.id = books.save_godown(d);
    d.parent = 601;
    EXPECT_EQ(error_of([&] { books.save_godown(d); }), "");
    CostCentre c;
    c.name = "Branch";
    c.id = books.save_cost_centre(c);
    c.parent = 701;
    EXPECT_EQ(error_of([&] { books.save_cost_centre(c); }), "");
    StockCategory k;
    k.name = "Loose";
    k.id = books.save_stock_category(k);
    k.parent = 801;
    EXPECT_EQ(error_of([&] { books.save_stock_category(k); }), "");
    // A member of the loop is still refused a parent inside it.
    StockGroup a = *books.stock_group_by_id(501);
    EXPECT_EQ(error_of([&] { books.save_stock_group(a); }), "A group cannot be under itself");
}

// Builds masters that are in use or hold others, then checks that each delete is refused and that
// all refusals together change no row, no file content and nothing in memory.
TEST_F(MastersSave, DeleteRefusals) {
    const int64_t party = add_ledger("Busy Party");
    const int64_t idle = add_ledger("Idle Party");
    Unit u;
    u.symbol = "Coil";
    const int64_t coil = books.save_unit(u);
    StockGroup sg;
    sg.name = "Metals";
    const int64_t metals = books.save_stock_group(sg);
    StockGroup sub;
    sub.name = "Ferrous";
    sub.parent = metals;
    books.save_stock_group(sub);
    StockCategory cat;
    cat.name = "Wires";
    const int64_t wires = books.save_stock_category(cat);
    StockCategory subcat;
    subcat.name = "Thin Wires";
    subcat.parent = wires;
    const int64_t thin = books.save_stock_category(subcat);
    StockItem it;
    it.name = "Busy Item";
    it.unit = coil;
    it.grp = metals;
    it.category = "THIN WIRES";
    const int64_t item = books.save_item(it);
    Godown g2;
    g2.name = "Store 2";
    const int64_t store2 = books.save_godown(g2);
    CostCentre cc;
    cc.name = "Dept";
    const int64_t dept = books.save_cost_centre(cc);
    VoucherType vt;
    vt.name = "Counter Sales";
    vt.base = "Sales";
    const int64_t counter = books.save_vtype(vt);
    const int64_t vid = add_voucher("Counter Sales", party, item, store2);
    // Allocates the voucher's entry to the cost centre so Dept counts as in use.
    sql("INSERT INTO cc_allocs(entry,cc,amount) SELECT id," + std::to_string(dept) + ",100 FROM entries WHERE voucher=" +
        std::to_string(vid));
    (void)idle;
    // A group holding a ledger, and a group holding a subgroup.
    const int64_t holds_ledger = add_group("Has Ledgers", group("Sundry Debtors"));
    Ledger inside;
    inside.name = "Inside";
    inside.grp = holds_ledger;
    books.save_ledger(inside);
    const int64_t holds_group = add_group("Has Groups", group("Sundry Debtors"));
    add_group("Child", holds_group);
    // "Sales" has a voucher too.
    add_voucher("Sales", party);

    struct Case {
        const char* kind;
        int64_t id;
        std::string error;
    };
    const int64_t main_godown = books.godown_by_name("Main Location")->id;
    // An unknown ledger id gets the same message as a reserved one, while an unknown category gets
    // "not found"; Thin Wires is in use through an item whose category "THIN WIRES" differs only
    // in case.
    const Case cases[] = {
        {"ledger", ledger("Profit & Loss A/c"), "This ledger cannot be deleted"},
        {"ledger", 987654, "This ledger cannot be deleted"},
        {"ledger", party, "Ledger has vouchers; it cannot be deleted"},
        {"group", group("Sundry Debtors"), "Reserved groups cannot be deleted"},
        {"group", holds_ledger, "Group is not empty; it cannot be deleted"},
        {"group", holds_group, "Group is not empty; it cannot be deleted"},
        {"item", item, "Stock item has vouchers; it cannot be deleted"},
        {"unit", coil, "Unit is used by stock items"},
        {"sgroup", metals, "Stock group is not empty"},
        {"category", 987654, "Stock category not found"},
        {"category", wires, "Stock category has categories under it"},
        {"category", thin, "Stock category is used by stock items"},
        {"godown", store2, "Godown has stock entries"},
        {"cc", dept, "Cost centre is in use"},
        {"vtype", counter, "Voucher type has vouchers"},
        {"vtype", vtype("Sales"), "Voucher type has vouchers"},
        {"vtype", vtype("Journal"), "Predefined voucher types cannot be deleted"},
    };
    auto state = file_state();
    auto memory = memory_state();
    auto before = changes();
    for (const auto& c : cases)
        EXPECT_EQ(error_of([&] { books.delete_master(c.kind, c.id); }), c.error) << c.kind << " " << c.id;
    EXPECT_EQ(changes(), before);
    EXPECT_EQ(file_state(), state);
    EXPECT_EQ(memory_state(), memory);

    // Opening stock alone keeps a godown; the last godown always stays.
    Godown g3;
    // Store 3 holds only an item's opening stock; deleting the item takes its openings, which
    // frees the godown.
    g3.name = "Store 3";
    const int64_t store3 = books.save_godown(g3);
    StockItem stocked;
    stocked.name = "Stocked";
    std::vector<ItemOpening> op(1);
    op[0].godown = store3;
    op[0].qty = 1;
    books.save_item(stocked, &op);
    EXPECT_EQ(error_of([&] { books.delete_master("godown", store3); }), "Godown has stock entries");
    books.delete_master("item", stocked.id);  // its openings go with it
    EXPECT_EQ(count("SELECT COUNT(*) FROM item_openings"), 0);
    books.delete_master("godown", store3);
    // Inventory lines and Store 2 are removed directly and reloaded so Main Location is the last
    // godown.
    sql("DELETE FROM inv; DELETE FROM godowns WHERE id=" + std::to_string(store2));
    books.reload();
    ASSERT_EQ(books.godowns.size(), 1u);
    EXPECT_EQ(error_of([&] { books.delete_master("godown", main_godown); }), "At least one godown is required");
}

// Each delete removes the master from memory and the file with what hangs on it (a ledger's bills,
// a budget's lines), and an unknown kind throws std::invalid_argument.
TEST_F(MastersSave, Deletions) {
    Ledger l;
    l.name = "Gone Party";
    l.grp = group("Sundry Debtors");
    l.billwise = true;
    l.opening = 500;
    std::vector<BillAlloc> bills(1);
    bills[0].name = "B1";
    bills[0].amount = 500;
    books.save_ledger(l, &bills);
    books.delete_master("ledger", l.id);
    EXPECT_EQ(books.ledger_by_name("Gone Party"), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM bills WHERE ledger=" + std::to_string(l.id)), 0);
    // A ledger deletion logs kind, "Deleted" and the name, with empty info.
    EXPECT_EQ(rows("SELECT kind,action,name,info FROM history ORDER BY id DESC LIMIT 1"),
              (std::vector<std::string>{"Ledger|Deleted|Gone Party|"}));

    Unit u;
    u.symbol = "Reel";
    books.save_unit(u);
    books.delete_master("unit", u.id);
    EXPECT_EQ(books.unit_by_symbol("Reel"), nullptr);
    // Deleting a unit logs a line of kind "unit" with an empty name, though saving a unit logs
    // nothing (see HistoryLines).
    EXPECT_EQ(rows("SELECT kind,action,name FROM history ORDER BY id DESC LIMIT 1"),
              (std::vector<std::string>{"unit|Deleted|"}));

    // The budget is inserted directly, as no save for budgets is used here.
    sql("INSERT INTO budgets(id,name,from_d,to_d) VALUES(7,'Plan',20260401,20270331);"
        "INSERT INTO budget_lines(budget,kind,ref,amount) VALUES(7,'Group',1,100),(7,'Ledger',1,200)");
    books.delete_master("budget", 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM budget_lines"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM budgets"), 0);

    VoucherType t;
    t.name = "Spot Sales";
    t.base = "Sales";
    books.save_vtype(t);
    books.delete_master("vtype", t.id);
    EXPECT_EQ(books.vtype_by_name("Spot Sales"), nullptr);

    int64_t gid = add_group("Temporary", group("Indirect Expenses"));
    books.delete_master("group", gid);
    EXPECT_EQ(books.group_by_id(gid), nullptr);

    StockCategory c;
    c.name = "Unused";
    books.save_stock_category(c);
    books.delete_master("category", c.id);
    EXPECT_EQ(books.stock_category_by_name("unused"), nullptr);

    EXPECT_THROW(books.delete_master("gadget", 1), std::invalid_argument);
}

// Counts vouchers, not inventory lines: v1 gets a second line yet the count is 2.
TEST_F(MastersSave, ItemVoucherCount) {
    const int64_t item = add_item("Counted");
    const int64_t party = add_ledger("Buyer");
    EXPECT_EQ(books.item_voucher_count(item), 0);
    int64_t v1 = add_voucher("Sales", party, item);
    add_voucher("Sales", party, item);
    sql("INSERT INTO inv(voucher,seq,item,qty) VALUES(" + std::to_string(v1) + ",2," + std::to_string(item) + ",3)");
    EXPECT_EQ(books.item_voucher_count(item), 2);
}

// Each save and delete asks permission_hook for "manage_masters" before writing, and a throw from
// it leaves file, memory and the change count as they were.
TEST_F(MastersSave, PermissionRefusalWritesNothing) {
    const int64_t cash = ledger("Cash");
    std::vector<std::string> asked;
    books.permission_hook = [&](const std::string& what) {
        asked.push_back(what);
        throw std::runtime_error("You are not allowed to change masters");
    };
    auto state = file_state();
    auto memory = memory_state();
    auto before = changes();
    std::vector<std::function<void()>> ops = {
        [&] { Group g; g.name = "X"; books.save_group(g); },
        [&] { Ledger l = *books.ledger_by_id(cash); l.name = "Till"; books.save_ledger(l); },
        [&] { VoucherType t; t.name = "X"; t.base = "Sales"; books.save_vtype(t); },
        [&] { Unit u; u.symbol = "X"; books.save_unit(u); },
        [&] { StockCategory c; c.name = "X"; books.save_stock_category(c); },
        [&] { StockGroup s; s.name = "X"; books.save_stock_group(s); },
        [&] { Godown d; d.name = "X"; books.save_godown(d); },
        [&] { StockItem it; it.name = "X"; books.save_item(it); },
        [&] { CostCentre c; c.name = "X"; books.save_cost_centre(c); },
        [&] { books.delete_master("ledger", cash); },
        [&] { books.delete_master("budget", 1); },
    };
    for (auto& op : ops) EXPECT_EQ(error_of(op), "You are not allowed to change masters");
    EXPECT_EQ(asked, std::vector<std::string>(ops.size(), "manage_masters"));
    EXPECT_EQ(changes(), before);
    EXPECT_EQ(file_state(), state);
    EXPECT_EQ(memory_state(), memory);
}

// A write that fails part-way rolls the whole change back, and the masters in memory still
// match the file.
TEST_F(MastersSave, FailedWriteLeavesFileAndMemoryAsTheyWere) {
    VoucherType t = *books.vtype_by_name("Sales");
    t.tax_cgst = "CGST";
    books.save_vtype(t);
    // TEMP triggers exist only on this connection and make chosen statements fail part-way through
    // a save or delete.
    sql("CREATE TEMP TRIGGER no_bills BEFORE INSERT ON bills BEGIN SELECT RAISE(ABORT,'bills refused'); END;"
        "CREATE TEMP TRIGGER no_openings BEFORE INSERT ON item_openings BEGIN SELECT RAISE(ABORT,'openings refused'); END;"
        "CREATE TEMP TRIGGER keep_ledgers BEFORE DELETE ON ledgers BEGIN SELECT RAISE(ABORT,'ledger kept'); END;"
        "CREATE TEMP TRIGGER keep_items BEFORE UPDATE ON items WHEN NEW.category='Crash' BEGIN SELECT RAISE(ABORT,'items kept'); END;");
    StockCategory cat;
    cat.name = "Cables";
    books.save_stock_category(cat);
    StockItem cable;
    cable.name = "Cable";
    cable.category = "Cables";
    books.save_item(cable);

    auto state = file_state();
    auto memory = memory_state();

    // A renamed ledger whose opening bills cannot be written: the rename of the ledger and of
    // the voucher type's tax ledger go back together.
    Ledger cgst = *books.ledger_by_name("CGST");
    cgst.name = "Central GST";
    std::vector<BillAlloc> bills(1);
    bills[0].name = "B";
    // The ledger rename and the Sales type's tax_cgst rename happen before the bills insert fails;
    // all of it must be undone, in the file and in memory.
    EXPECT_NE(error_of([&] { books.save_ledger(cgst, &bills); }).find("bills refused"), std::string::npos);

    // A new item whose openings cannot be written: no item, and the record keeps id 0.
    StockItem it;
    it.name = "Half Saved";
    std::vector<ItemOpening> op(1);
    op[0].godown = books.godowns[0].id;
    op[0].qty = 1;
    EXPECT_NE(error_of([&] { books.save_item(it, &op); }).find("openings refused"), std::string::npos);
    // The id is not written back on failure, so saving the same record again creates rather than
    // alters a row that does not exist.
    EXPECT_EQ(it.id, 0);

    // A category rename whose items cannot follow.
    StockCategory crash = cat;
    // The category rename succeeds until the items update to "Crash" fails, so the category keeps
    // its old name.
    crash.name = "Crash";
    EXPECT_NE(error_of([&] { books.save_stock_category(crash); }).find("items kept"), std::string::npos);
    EXPECT_EQ(file_state(), state);
    EXPECT_EQ(memory_state(), memory);
    EXPECT_EQ(books.vtype_by_name("Sales")->tax_cgst, "CGST");

    // A ledger deletion whose second statement fails keeps its opening bills.
    sql("DROP TRIGGER no_bills");
    Ledger billed;
    billed.name = "Billed";
    billed.grp = group("Sundry Debtors");
    billed.billwise = true;
    billed.opening = 700;
    std::vector<BillAlloc> b(1);
    b[0].name = "Open";
    b[0].amount = 700;
    books.save_ledger(billed, &b);
    state = file_state();
    memory = memory_state();
    EXPECT_NE(error_of([&] { books.delete_master("ledger", billed.id); }).find("ledger kept"), std::string::npos);
    EXPECT_EQ(count("SELECT COUNT(*) FROM bills WHERE ledger=" + std::to_string(billed.id)), 1);
    EXPECT_EQ(file_state(), state);
    EXPECT_EQ(memory_state(), memory);
}

TEST_F(MastersSave, FirstFailuresChangeNothing) {
    auto state = file_state();
    auto memory = memory_state();
    // Renaming Cash to the name of the Sales ledger is refused before anything is written.
    EXPECT_NE(error_of([&] { Ledger l = *books.ledger_by_name("Cash"); l.name = "Sales"; books.save_ledger(l); }), "");
    EXPECT_EQ(file_state(), state);
    EXPECT_EQ(memory_state(), memory);
    // An alteration of a row that no longer exists is refused, not reported as saved.
    StockGroup s;
    // Alterations of ids no row holds are refused; the save keeps the given id rather than
    // resetting it.
    s.id = 987654;
    s.name = "Ghost";
    EXPECT_EQ(error_of([&] { books.save_stock_group(s); }), "Stock group not found");
    Ledger l;
    l.id = 987654;
    l.name = "Ghost";
    l.grp = group("Sundry Debtors");
    EXPECT_EQ(error_of([&] { books.save_ledger(l); }), "Ledger not found");
    EXPECT_EQ(l.id, 987654);
    EXPECT_EQ(file_state(), state);
    EXPECT_EQ(memory_state(), memory);
}

// Groups log "Saved" both times, while ledgers and items log "Created" then "Altered": 2 + 2 + 1 +
// 2 = 7 lines in all.
TEST_F(MastersSave, HistoryLines) {
    const std::string last = "SELECT kind||'|'||action||'|'||name FROM history ORDER BY id DESC LIMIT 1";
    int64_t lines = count("SELECT COUNT(*) FROM history");
    Group g;
    g.name = "Agents";
    g.parent = group("Sundry Creditors");
    books.save_group(g);
    EXPECT_EQ(text(last), "Group|Saved|Agents");
    books.save_group(g);
    EXPECT_EQ(text(last), "Group|Saved|Agents");
    Ledger l;
    l.name = "Agent One";
    l.grp = g.id;
    books.save_ledger(l);
    EXPECT_EQ(text(last), "Ledger|Created|Agent One");
    books.save_ledger(l);
    EXPECT_EQ(text(last), "Ledger|Altered|Agent One");
    VoucherType t;
    t.name = "Agent Sales";
    t.base = "Sales";
    books.save_vtype(t);
    EXPECT_EQ(text(last), "Voucher Type|Created|Agent Sales");
    StockItem it;
    it.name = "Widget";
    books.save_item(it);
    EXPECT_EQ(text(last), "Stock Item|Created|Widget");
    books.save_item(it);
    EXPECT_EQ(text(last), "Stock Item|Altered|Widget");
    EXPECT_EQ(count("SELECT COUNT(*) FROM history"), lines + 7);

    // Units, stock groups, godowns and cost centres keep no history.
    Unit u;
    u.symbol = "Pkt";
    books.save_unit(u);
    StockGroup s;
    s.name = "Widgets";
    books.save_stock_group(s);
    Godown d;
    d.name = "Back Room";
    books.save_godown(d);
    CostCentre c;
    c.name = "Sales Team";
    books.save_cost_centre(c);
    EXPECT_EQ(count("SELECT COUNT(*) FROM history"), lines + 7);

    // Nothing while quiet or importing.
    for (bool* flag : {&books.quiet, &books.importing}) {
        *flag = true;
        Ledger q;
        q.name = std::string("Silent ") + (flag == &books.quiet ? "Q" : "I");
        q.grp = g.id;
        books.save_ledger(q);
        books.delete_master("ledger", q.id);
        *flag = false;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM history"), lines + 7);
}

// gst_hist holds rows split by ';' with fields split by '|'. mark_registered fills an empty fourth
// field with a registration type and the fifth with the GSTIN, keeps a filled row
// (Composition|08OLD), drops the empty row and pads a short row out to five fields.
TEST_F(MastersSave, MarkRegistered) {
    Ledger l;
    l.name = "Now Registered";
    l.grp = group("Sundry Debtors");
    l.gstin = "08ABCDE1234F1Z0";
    l.gst_hist = "20250401|18|1001||;20250701|12|1002|Composition|08OLD;;20260101;";
    books.save_ledger(l);
    books.mark_registered(l.id);
    EXPECT_EQ(books.ledger_by_id(l.id)->gst_hist,
              "20250401|18|1001|Regular|08ABCDE1234F1Z0;20250701|12|1002|Composition|08OLD;"
              "20260101|||Regular|08ABCDE1234F1Z0");
    // The change is logged as an alteration of the ledger.
    EXPECT_EQ(text("SELECT action FROM history ORDER BY id DESC"), "Altered");

    // The ledger's own registration type fills an unregistered row.
    Ledger c = *books.ledger_by_id(l.id);
    // An Unregistered row takes the ledger's own reg_type; the first ledger set none and its rows
    // got Regular.
    c.reg_type = "Composition";
    c.gst_hist = "20250401|5|9|Unregistered|";
    books.save_ledger(c);
    books.mark_registered(l.id);
    EXPECT_EQ(books.ledger_by_id(l.id)->gst_hist, "20250401|5|9|Composition|08ABCDE1234F1Z0");

    // A ledger without a GSTIN, or an unknown one, is left alone.
    Ledger plain;
    plain.name = "Plain";
    plain.grp = group("Sundry Debtors");
    plain.gst_hist = "20250401|5";
    books.save_ledger(plain);
    // Neither a ledger without a GSTIN nor an unknown id writes a row.
    auto before = changes();
    books.mark_registered(plain.id);
    books.mark_registered(987654);
    EXPECT_EQ(changes(), before);
}

}  // namespace

// A batch of master saves: each save is found by name, alias and id at once (parents before
// children, duplicates refused, alterations and renames followed), and the batch ends with the
// masters a fresh reading of the file gives, committed or rolled back.
TEST_F(MastersSave, ABatchFindsEachSaveAtOnceAndEndsAsAFreshReading) {
    // A second Books on the same path sees only what is committed to the file.
    const auto fresh = [this] {
        Books other;
        other.open(books.path);
        return memory_state(other);
    };
    int64_t zed = 0;
    {
        // The batch lives until the closing brace; the first is committed before then.
        MasterBatch batch(books);
        Group retail;
        retail.name = "Retail";
        retail.parent = group("Sundry Debtors");
        books.save_group(retail);
        ASSERT_NE(books.group_by_name(" retail "), nullptr);
        Ledger l;
        l.name = "Zed Stores";
        l.alias = "ZS";
        l.grp = books.group_by_name("Retail")->id;
        zed = books.save_ledger(l);
        EXPECT_EQ(ledger("zs"), zed);
        EXPECT_EQ(books.ledger_by_id(zed)->name, "Zed Stores");
        // ledger_within walks up through Retail, saved earlier in this batch, to Sundry Debtors.
        EXPECT_TRUE(books.ledger_within(zed, "Sundry Debtors"));
        Ledger twin;
        twin.name = "zed stores";
        twin.grp = group("Sundry Debtors");
        EXPECT_EQ(error_of([&] { books.save_ledger(twin); }), "Name 'zed stores' already exists");
        Ledger altered = *books.ledger_by_id(zed);
        altered.opening = 50000;
        books.save_ledger(altered);
        EXPECT_EQ(books.ledger_by_name("Zed Stores")->opening, 50000);
        altered.name = "Zed Traders";
        books.save_ledger(altered);
        // After the rename the old name finds nothing, while the new name and the alias find the
        // same id.
        EXPECT_EQ(books.ledger_by_name("Zed Stores"), nullptr);
        EXPECT_EQ(ledger("Zed Traders"), zed);
        EXPECT_EQ(ledger("ZS"), zed);
        Unit box;
        box.symbol = "Crate";
        books.save_unit(box);
        Godown shed;
        shed.name = "Shed";
        books.save_godown(shed);
        StockItem soap;
        soap.name = "Soap";
        soap.unit = books.unit_by_symbol("crate")->id;
        books.save_item(soap);
        EXPECT_EQ(books.item_unit_symbol(books.item_by_name("soap")->id), "Crate");
        EXPECT_NE(books.godown_by_name("SHED"), nullptr);
        // Without this call the batch would be undone when it goes out of scope, as the second
        // block shows.
        batch.commit();
    }
    EXPECT_EQ(memory_state(), fresh());
    EXPECT_EQ(books.master_batches, 0);

    {
        MasterBatch batch(books);
        Ledger gone;
        gone.name = "Gone";
        gone.grp = group("Sundry Debtors");
        books.save_ledger(gone);
        ASSERT_NE(books.ledger_by_name("Gone"), nullptr);
    }
    EXPECT_EQ(books.ledger_by_name("Gone"), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name='Gone'"), 0);
    EXPECT_EQ(memory_state(), fresh());
    EXPECT_EQ(books.master_batches, 0);
}

}  // namespace books_masters_save_test
