/*
 * Tests the masters Books holds in memory. Each test writes rows with plain SQL through
 * Masters::exec, which reloads, and then checks lookups by name, alias and id, the order and
 * defaults the load gives, and walks of the group tree and their sums. Further tests check that a
 * failed reload keeps the earlier masters and how settled_fifo settles amounts first in, first
 * out. The lookups here read only what the last successful reload loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/books.h"
#include "tests/support/books_file.h"

namespace books_masters_test {

namespace {

using Names = std::vector<std::string>;

// A bare file whose masters are written with plain statements, so these tests see only
// the loading and the lookups.
struct Masters : BooksFile {
    // Runs the statements and then reloads, because the lookups read the loaded copies, not the
    // tables; sql_check throws on a failing statement, so the reload is skipped then.
    void exec(const char* sql) {
        sql_check(books.db.handle, sql);
        books.reload();
    }
    template <class T>
    Names names_of(const std::vector<const T*>& v) {
        Names out;
        for (const T* x : v) out.push_back(x->name);
        return out;
    }
};

TEST(MastersInMemory, LedgerLookupIgnoresCaseAndBlanksAndPrefersNamesOverAliases) {
    Masters m;
    m.exec("INSERT INTO groups(id,name,nature) VALUES(1,'Current Assets','A');"
           "INSERT INTO ledgers(id,name,alias,grp) VALUES(1,'Cash',NULL,1),(2,'Petty Cash','cash box',1),"
           "(3,'Box Account',NULL,1),(4,'Zeta','shared',1),(5,'Alpha','SHARED',1),(6,'Another','box account',1)");
    // Surrounding spaces, tabs, carriage returns and line feeds are ignored along with case, so
    // all four of these find ledger 1.
    for (const char* typed : {"cash", "CASH", "  Cash\t", "\tcAsH \r\n"}) {
        const Ledger* l = m.books.ledger_by_name(typed);
        ASSERT_NE(l, nullptr) << typed;
        EXPECT_EQ(l->id, 1);
    }
    EXPECT_EQ(m.books.ledger_by_name("CASH BOX")->id, 2);     // alias, any case
    EXPECT_EQ(m.books.ledger_by_name("box account")->id, 3);  // a name wins over another's alias
    // Zeta (4) and Alpha (5) both have the alias "shared", in different case; Alpha sorts first,
    // so 5 comes back.
    EXPECT_EQ(m.books.ledger_by_name("shared")->id, 5);       // first alias in name order wins
    EXPECT_EQ(m.books.ledger_by_name("nobody"), nullptr);
    // Unknown ids give a null pointer or an empty name, not an error.
    EXPECT_EQ(m.books.ledger_by_id(99), nullptr);
    EXPECT_EQ(m.books.ledger_name(2), "Petty Cash");
    EXPECT_EQ(m.books.ledger_name(99), "");
}

TEST(MastersInMemory, GroupsAndLedgersKeepSeparateNames) {
    Masters m;
    m.exec("INSERT INTO groups(id,name,nature) VALUES(1,'Misc','A');"
           "INSERT INTO ledgers(id,name,grp) VALUES(7,'Misc',1)");
    EXPECT_EQ(m.books.group_by_name("misc")->id, 1);
    EXPECT_EQ(m.books.ledger_by_name("misc")->id, 7);
    // By these calls' expectations, a -1 second argument checks group names and skips the group
    // whose id is third; a -1 third argument checks ledger names and skips the ledger whose id is
    // second.
    EXPECT_TRUE(m.books.name_in_use("MISC", -1, 0));  // group names
    EXPECT_TRUE(m.books.name_in_use(" misc ", 0, -1));  // ledger names
    EXPECT_FALSE(m.books.name_in_use("Misc", -1, 1));   // the group itself is no clash
    EXPECT_FALSE(m.books.name_in_use("Misc", 7, -1));   // nor the ledger itself
    // Neither number is -1 here, and although a group and a ledger are both named Misc, the result
    // is no clash.
    EXPECT_FALSE(m.books.name_in_use("Misc", 0, 0));
}

TEST(MastersInMemory, LoadOrderAndStoredOddities) {
    Masters m;
    m.exec("INSERT INTO groups(id,name,nature,sortkey) VALUES(1,'Zed','A',5),(2,'Able','',9),(3,'Baker','L',5);"
           "INSERT INTO ledgers(id,name,grp,dep_method) VALUES(1,'Bravo',1,''),(2,'alpha',1,NULL),(3,'Charlie',1,'SLM');"
           "INSERT INTO items(id,name,kind) VALUES(1,'Rice',''),(2,'Consulting','Services')");
    // Groups load by sortkey, then by name: Baker and Zed share sortkey 5 and come before Able's
    // 9.
    EXPECT_EQ(m.names_of(std::vector<const Group*>{&m.books.groups[0], &m.books.groups[1], &m.books.groups[2]}),
              (Names{"Baker", "Zed", "Able"}));
    // An empty stored nature loads as the zero character.
    EXPECT_EQ(m.books.group_by_name("able")->nature, '\0');
    EXPECT_EQ(m.books.ledgers[0].name, "alpha");  // name order ignores case
    // An empty or NULL depreciation method loads as "WDV", and a stored one is kept; dep_half,
    // never written, is on through its column default.
    EXPECT_EQ(m.books.ledger_by_name("Bravo")->dep_method, "WDV");
    EXPECT_EQ(m.books.ledger_by_name("alpha")->dep_method, "WDV");
    EXPECT_EQ(m.books.ledger_by_name("Charlie")->dep_method, "SLM");
    EXPECT_TRUE(m.books.ledger_by_name("alpha")->dep_half);
    // An empty kind loads as "Goods"; gst_app, never written, is on.
    EXPECT_EQ(m.books.item_by_name("rice")->kind, "Goods");
    EXPECT_EQ(m.books.item_by_name("consulting")->kind, "Services");
    EXPECT_TRUE(m.books.item_by_name("rice")->gst_app);
}

TEST(MastersInMemory, SmallHelpers) {
    Masters m;
    m.exec("INSERT INTO groups(id,name,nature) VALUES(1,'G','A');"
           "INSERT INTO ledgers(id,name,alias,grp) VALUES(1,'Cash','Galla',1),(2,'Bank',NULL,1);"
           "INSERT INTO items(id,name,unit) VALUES(1,'Rice',(SELECT id FROM units WHERE symbol='Kg')),(2,'Loose',0),"
           "(3,'Odd',9999);"
           "INSERT INTO stock_cats(id,name) VALUES(4,'Premium')");
    // Mode 0 gives the name, 1 the alias and 2 "name (alias)"; without an alias, modes 1 and 2
    // give the name, and so does an unknown mode such as 7.
    EXPECT_EQ(m.books.ledger_label(1, 0), "Cash");
    EXPECT_EQ(m.books.ledger_label(1, 1), "Galla");
    EXPECT_EQ(m.books.ledger_label(1, 2), "Cash (Galla)");
    EXPECT_EQ(m.books.ledger_label(2, 1), "Bank");
    EXPECT_EQ(m.books.ledger_label(2, 2), "Bank");
    EXPECT_EQ(m.books.ledger_label(1, 7), "Cash");
    EXPECT_EQ(m.books.ledger_label(42, 0), "");
    // Kg comes from the units the file is seeded with; unit 0, the absent unit 9999 and an unknown
    // item all give an empty symbol.
    EXPECT_EQ(m.books.item_unit_symbol(1), "Kg");
    EXPECT_EQ(m.books.item_unit_symbol(2), "");
    EXPECT_EQ(m.books.item_unit_symbol(3), "");
    EXPECT_EQ(m.books.item_unit_symbol(42), "");
    EXPECT_EQ(m.books.unit_by_id(0), nullptr);
    EXPECT_EQ(m.books.stock_group_by_id(0), nullptr);
    EXPECT_EQ(m.books.unit_by_symbol(" kg ")->uqc, "KGS");
    EXPECT_EQ(m.books.stock_category_by_name(" PREMIUM")->id, 4);
    EXPECT_EQ(m.books.stock_category_by_id(4)->name, "Premium");
}

TEST(MastersInMemory, GroupTree) {
    Masters m;
    m.exec("INSERT INTO groups(id,name,nature,parent,sortkey) VALUES"
           "(1,'Current Assets','A',0,1),(2,'Bank Accounts','A',1,2),(3,'Sundry Debtors','A',1,3),"
           "(4,'North','A',3,4),(5,'Expenses','E',0,5);"
           "INSERT INTO ledgers(id,name,grp) VALUES(1,'Cash',1),(2,'SBI',2),(3,'Ajay',4),(4,'Bela',3),(5,'Rent',5),"
           "(6,'P&L',0)");
    // Group 4's parents run 4 to 3 to 1, and 1's parent is 0, so 1 is the primary group; an
    // unknown id comes back unchanged.
    EXPECT_EQ(m.books.primary_group(4), 1);
    EXPECT_EQ(m.books.primary_group(1), 1);
    EXPECT_EQ(m.books.primary_group(99), 99);
    // A group is within itself and within each of its ancestors; group 0 and an unknown name are
    // within nothing.
    EXPECT_TRUE(m.books.group_within(4, "Current Assets"));
    EXPECT_TRUE(m.books.group_within(3, "sundry debtors"));
    EXPECT_FALSE(m.books.group_within(2, "Sundry Debtors"));
    EXPECT_FALSE(m.books.group_within(0, "Current Assets"));
    EXPECT_FALSE(m.books.group_within(4, "No Such Group"));
    EXPECT_TRUE(m.books.ledger_within(3, "Sundry Debtors"));
    EXPECT_FALSE(m.books.ledger_within(99, "Sundry Debtors"));
    // Ajay sits in group 4 and takes A from Current Assets at the top of its chain; P&L in group 0
    // gives L, and the unknown ledger 99 gives A.
    EXPECT_EQ(m.books.ledger_nature(3), 'A');
    EXPECT_EQ(m.books.ledger_nature(5), 'E');
    EXPECT_EQ(m.books.ledger_nature(6), 'L');
    EXPECT_EQ(m.books.ledger_nature(99), 'A');
    EXPECT_EQ(m.names_of(m.books.subgroups(0)), (Names{"Current Assets", "Expenses"}));
    EXPECT_EQ(m.names_of(m.books.ledgers_in_group(3)), Names{"Bela"});
    EXPECT_EQ(m.names_of(m.books.ledgers_under(1)), (Names{"Cash", "SBI", "Bela", "Ajay"}));

    // Entries 2 and 3 count toward group 1, giving {100-10, 50+0, 20+5} = {90, 50, 25}, and entry
    // 5 lies outside it; group 2 takes only its own entry, and an empty map gives a zero triple.
    std::unordered_map<int64_t, Books::Triple> figures = {{2, {100, 50, 20}}, {3, {-10, 0, 5}}, {5, {1, 1, 1}}};
    EXPECT_EQ(m.books.group_sum(1, figures), (Books::Triple{90, 50, 25}));
    EXPECT_EQ(m.books.group_sum(2, figures), (Books::Triple{100, 50, 20}));
    EXPECT_EQ(m.books.group_sum(4, {}), (Books::Triple{}));
}

TEST(MastersInMemory, DamagedParentLinksCannotHangTheWalks) {
    Masters m;
    // Groups 1 and 2 name each other as parent and group 3 names itself, so an unbounded walk up
    // or down would not end; each call only has to return.
    m.exec("INSERT INTO groups(id,name,nature,parent) VALUES(1,'A','A',2),(2,'B','A',1),(3,'Self','A',3);"
           "INSERT INTO ledgers(id,name,grp) VALUES(1,'L',1)");
    m.books.primary_group(1);
    EXPECT_FALSE(m.books.group_within(1, "Self"));
    m.books.ledger_nature(1);
    m.books.ledgers_under(1);  // a cycle of groups below: bounded, not endless
    m.books.ledgers_under(3);
    SUCCEED();
}

TEST(MastersInMemory, FailedReloadKeepsThePreviousMastersWhole) {
    Masters m;
    m.exec("INSERT INTO groups(id,name,nature) VALUES(1,'G','A'); INSERT INTO ledgers(id,name,grp) VALUES(1,'Cash',1)");
    // Writes a second ledger and drops a table the reload needs, without reloading, so the next
    // reload throws.
    sql_check(m.books.db.handle, "INSERT INTO ledgers(id,name,grp) VALUES(2,'Bank',1); DROP TABLE cost_centres");
    EXPECT_THROW(m.books.reload(), std::runtime_error);
    // The earlier load stays whole: one ledger, found by name and by id at the same address, and
    // the Bank row written before the failure unseen.
    ASSERT_EQ(m.books.ledgers.size(), 1u);
    const Ledger* cash = m.books.ledger_by_name("cash");
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash, m.books.ledger_by_id(1));
    EXPECT_EQ(m.books.ledger_by_name("bank"), nullptr);
}

struct Open {
    int64_t amount;
    std::string tag;
};

// An amount after a list left open: what first in, first out leaves of them all.
TEST(MastersInMemory, SettleFifo) {
    struct Case {
        std::vector<int64_t> list;
        int64_t item;
        std::vector<int64_t> expected;
    };
    // Each case lists the open amounts, and the new amount is appended last. For {100,100} with
    // -150, the first 100 is used up and 50 of the second remains. For {-100,0,-50} with 120, -100
    // is cleared, the zero dropped and the remaining 20 taken off -50, leaving -30. Same-signed
    // 500 and 300 both stay, and a zero new amount vanishes.
    const Case cases[] = {
        {{500}, -200, {300}},      {{500}, -700, {-200}},  {{100, 100}, -150, {50}},
        {{}, 0, {}},               {{}, -5, {-5}},         {{500}, 300, {500, 300}},
        {{-100}, 100, {}},         {{-100, -50}, 30, {-70, -50}}, {{0 + 10}, 0, {10}},
        {{-100}, 0, {-100}},       {{-100, 0, -50}, 120, {-30}},
    };
    for (const Case& c : cases) {
        std::vector<Open> list;
        for (int64_t a : c.list) list.push_back({a, "old"});
        list.push_back(Open{c.item, "new"});
        list = settled_fifo(std::move(list));
        std::vector<int64_t> got;
        for (const Open& o : list) got.push_back(o.amount);
        EXPECT_EQ(got, c.expected) << "item " << c.item;
    }
    // The other fields travel with the amounts.
    std::vector<Open> list = settled_fifo(std::vector<Open>{{100, "bill 1"}, {100, "bill 2"}, {-150, "payment"}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].tag, "bill 2");
}

}  // namespace

}  // namespace books_masters_test
