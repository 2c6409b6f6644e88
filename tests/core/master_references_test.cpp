// Two windows on one company file: this one (`co.books`) read the masters, then the other
// (`other`) changed the file without this one reading it again. A deletion asks what names the
// master inside its own write, and a save asks for each master it names by id under its write
// lock: neither leaves a number that names nothing.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/books.h"
#include "tests/support/company_fixture.h"
#include "tests/support/error_of.h"

namespace master_references_test {

namespace {

struct TwoWindows {
    CompanyFixture co;
    Books other;
    TwoWindows() { other.open(co.file); }

    // What the other window knows of the file is what it holds now.
    Books& there() {
        other.follow_file();
        return other;
    }
    void sql(Books& b, const std::string& statements) {
        sql_check(b.db.handle, statements.c_str());
        b.follow_file();
    }
    int64_t count(const std::string& sql) { return co.books.db.scalar(sql.c_str()); }
    std::string id(int64_t n) { return std::to_string(n); }

    // Masters saved in this window, under a parent (0: none, or for a group Sundry Debtors).
    template <class T>
    int64_t save(const std::string& name, int64_t parent, int64_t (Books::*saver)(T&)) {
        T record;
        record.name = name;
        record.parent = parent;
        return (co.books.*saver)(record);
    }
    int64_t group(const std::string& name, int64_t parent = 0) {
        return save<Group>(name, parent ? parent : co.group("Sundry Debtors"), &Books::save_group);
    }
    int64_t godown(const std::string& name, int64_t parent = 0) {
        return save<Godown>(name, parent, &Books::save_godown);
    }
    int64_t stock_group(const std::string& name, int64_t parent = 0) {
        return save<StockGroup>(name, parent, &Books::save_stock_group);
    }
    int64_t category(const std::string& name, int64_t parent = 0) {
        return save<StockCategory>(name, parent, &Books::save_stock_category);
    }
    int64_t cost_centre(const std::string& name, int64_t parent = 0) {
        return save<CostCentre>(name, parent, &Books::save_cost_centre);
    }
    int64_t item(const std::string& name, int64_t grp, int64_t unit, const std::string& category = "",
                 const std::vector<ItemOpening>* openings = nullptr) {
        StockItem it;
        it.name = name;
        it.grp = grp;
        it.unit = unit;
        it.category = category;
        return co.books.save_item(it, openings);
    }
    int64_t ledger(const std::string& name, int64_t grp, int64_t payable = 0) {
        Ledger l;
        l.name = name;
        l.grp = grp;
        l.payhead_payable = payable;
        return co.books.save_ledger(l);
    }
    int64_t budget_naming(const std::string& kind, int64_t ref, int64_t cc = 0) {
        sql(other, "INSERT INTO budgets(name,from_d,to_d) VALUES('FY Plan',20260401,20270331)");
        sql(other, "INSERT INTO budget_lines(budget,kind,ref,cc,btype,amount) SELECT id,'" + kind + "'," + id(ref) +
                       "," + id(cc) + ",'On Nett Transactions',100 FROM budgets WHERE name='FY Plan'");
        return ref;
    }
};

}  // namespace

// Each reference a deletion used to leave pointing at nothing, made by the other window after
// this one read the masters: the deletion is refused in words that name the master and what
// names it, and the master stays.
TEST(MasterReferences, ADeletionIsRefusedWhileAnythingNamesTheMaster) {
    struct Case {
        const char* kind;       // as delete_master takes it
        const char* names_it;   // what the other window makes
        // Makes the master in this window, then what names it in the other; gives the master.
        std::function<int64_t(TwoWindows&)> make;
        std::string said;
        const char* table;
    };
    const std::vector<Case> cases = {
        {"ledger", "a budget's line",
         [](TwoWindows& t) { return t.budget_naming("ledger", t.co.ledger("Gupta Traders", "Sundry Debtors")); },
         "Ledger 'Gupta Traders' is used in budget FY Plan; it cannot be deleted", "ledgers"},
        {"group", "a budget's line",
         [](TwoWindows& t) { return t.budget_naming("group", t.group("North Debtors")); },
         "Group 'North Debtors' is used in budget FY Plan; it cannot be deleted", "groups"},
        {"cc", "a budget's line of a cost centre",
         [](TwoWindows& t) {
             const int64_t cc = t.co.cost_centre("Workshop");
             t.budget_naming("ledger", t.co.ledger("Rent", "Indirect Expenses"), cc);
             return cc;
         },
         "Cost centre 'Workshop' is used in budget FY Plan; it cannot be deleted", "cost_centres"},
        {"ledger", "a pay head's payable ledger",
         [](TwoWindows& t) {
             const int64_t payable = t.co.ledger("PF Payable", "Current Liabilities");
             Ledger head;
             head.name = "Employer PF";
             head.grp = t.there().group_by_name("Indirect Expenses")->id;
             head.payhead_type = "Employer's Statutory Contributions";
             head.payhead_payable = payable;
             t.other.save_ledger(head);
             return payable;
         },
         "Ledger 'PF Payable' is used in pay head Employer PF; it cannot be deleted", "ledgers"},
        {"godown", "a godown under it",
         [](TwoWindows& t) {
             const int64_t yard = t.godown("Yard");
             Godown shed;
             shed.name = "Shed";
             shed.parent = yard;
             t.there().save_godown(shed);
             return yard;
         },
         "Godown 'Yard' has godown Shed under it; it cannot be deleted", "godowns"},
        {"godown", "the deletion of every other godown",
         [](TwoWindows& t) {
             const int64_t main = t.co.books.godown_by_name("Main Location")->id;
             const int64_t yard = t.godown("Yard");
             t.there().delete_master("godown", main);
             return yard;
         },
         "At least one godown is required", "godowns"},
        {"ledger", "a voucher of its party",
         [](TwoWindows& t) {
             const int64_t party = t.co.ledger("Gupta Traders", "Sundry Debtors");
             Voucher v = t.co.voucher("Sales", 20260410,
                                      {CompanyFixture::entry(party, 10000),
                                       CompanyFixture::entry(t.co.books.ledger_by_name("Sales")->id, -10000)});
             v.party = party;
             v.vtype = t.there().vtype_by_name("Sales")->id;
             t.other.save_voucher(v);
             return party;
         },
         "Ledger has vouchers; it cannot be deleted", "ledgers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " named by " + c.names_it);
        TwoWindows t;
        const int64_t master = c.make(t);
        EXPECT_EQ(error_of([&] { t.co.books.delete_master(c.kind, master); }), c.said);
        EXPECT_EQ(t.count(std::string("SELECT COUNT(*) FROM ") + c.table + " WHERE id=" + t.id(master)), 1);
    }
}

// What only serves a master goes with it. A voucher type names its tax and rounding ledgers by
// name and follows their renames: the ledger's deletion clears them, where the type used to go on
// naming a ledger the books no longer hold (and take up any later ledger of that name without a
// word). An item's own settings, which name it by id, go with the item.
TEST(MasterReferences, WhatOnlyServesAMasterGoesWithIt) {
    TwoWindows t;
    const int64_t cgst = t.co.ledger("Output CGST", "Duties & Taxes");
    const int64_t rounding = t.co.ledger("Rounding", "Indirect Expenses");
    VoucherType sales = *t.there().vtype_by_name("Sales");
    sales.tax_cgst = "output cgst";
    sales.tax_round = "Rounding";
    t.other.save_vtype(sales);
    t.co.books.delete_master("ledger", cgst);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM ledgers WHERE id=" + t.id(cgst)), 0);
    EXPECT_EQ(t.co.books.vtype_by_name("Sales")->tax_cgst, "");
    EXPECT_EQ(t.co.books.vtype_by_name("Sales")->tax_round, "Rounding");
    EXPECT_NE(t.co.books.ledger_by_id(rounding), nullptr);

    const int64_t wire = t.co.item("Copper Wire");
    const int64_t bar = t.co.item("Zinc Bar");
    for (const int64_t item : {wire, bar}) {
        t.co.books.set_meta("profit_i_" + t.id(item), "12.5");
        t.co.books.set_meta("gen_imax_" + t.id(item), "40");
    }
    t.co.books.delete_master("item", wire);
    const auto settings_of = [&t](int64_t item) {
        const std::string id = t.id(item);
        return t.count("SELECT COUNT(*) FROM meta WHERE k IN ('profit_i_" + id + "','gen_imax_" + id + "')");
    };
    EXPECT_EQ(settings_of(wire), 0);
    EXPECT_EQ(settings_of(bar), 2);
}

// A master already deleted in the other window: this window's deletion says so by its name,
// rather than reporting a deletion it did not make.
TEST(MasterReferences, DeletingAMasterTheOtherWindowDeletedSaysSo) {
    TwoWindows t;
    const int64_t party = t.co.ledger("Gupta Traders", "Sundry Debtors");
    t.there().delete_master("ledger", party);
    EXPECT_EQ(error_of([&] { t.co.books.delete_master("ledger", party); }),
              "Ledger 'Gupta Traders' was deleted in another window");
}

// Each save that names a master by id, the master deleted by the other window after this one read
// it: the save is refused by the master's name in the words a deleted master is refused in,
// and writes nothing.
TEST(MasterReferences, ASaveNamingAMasterDeletedElsewhereIsRefusedUnderItsLock) {
    struct Made {
        const char* kind;  // as delete_master takes it
        int64_t id;
    };
    struct Case {
        const char* what;
        std::function<Made(TwoWindows&)> make;
        // The save naming it, in this window.
        std::function<void(TwoWindows&, int64_t)> save;
        std::string said;
    };
    const auto sales_order = [](TwoWindows& t, int64_t party, int64_t item, int64_t godown) {
        Voucher v;
        v.vtype = t.co.vtype("Sales Order");
        v.date = 20260410;
        v.party = party;
        InvLine l = CompanyFixture::line(item, 2, 50, 10000);
        l.godown = godown;
        v.inv = {l};
        t.co.books.save_voucher(v);
    };
    const auto main_godown = [](TwoWindows& t) { return t.co.books.godown_by_name("Main Location")->id; };
    // 50.00 paid for the expense, allocated to the cost centre when one is given.
    const auto payment = [](TwoWindows& t, int64_t expense, int64_t cc) {
        LedgerEntry e = CompanyFixture::entry(expense, 5000);
        if (cc) e.ccs = {CcAlloc{cc, 5000}};
        Voucher v =
            t.co.voucher("Payment", 20260410, {e, CompanyFixture::entry(t.co.books.ledger_by_name("Cash")->id, -5000)});
        t.co.books.save_voucher(v);
    };
    const std::vector<Case> cases = {
        {"an item's opening stock in a godown", [](TwoWindows& t) { return Made{"godown", t.godown("Back Store")}; },
         [](TwoWindows& t, int64_t godown) {
             std::vector<ItemOpening> openings(1);
             openings[0].godown = godown;
             openings[0].qty = 10;
             openings[0].rate = 5;
             t.item("Tin Can", 0, t.co.books.unit_by_symbol("Nos")->id, "", &openings);
         },
         "Godown 'Back Store' was deleted in another window - choose another godown"},
        {"an item's stock group", [](TwoWindows& t) { return Made{"sgroup", t.stock_group("Fasteners")}; },
         [](TwoWindows& t, int64_t grp) { t.item("Hex Bolt", grp, 0); },
         "Stock group 'Fasteners' was deleted in another window - choose another stock group"},
        {"an item's unit",
         [](TwoWindows& t) {
             Unit u;
             u.symbol = "Tray";
             return Made{"unit", t.co.books.save_unit(u)};
         },
         [](TwoWindows& t, int64_t unit) { t.item("Hex Bolt", 0, unit); },
         "Unit 'Tray' was deleted in another window - choose another unit"},
        {"an item's stock category, by name", [](TwoWindows& t) { return Made{"category", t.category("Wires")}; },
         [](TwoWindows& t, int64_t) { t.item("Copper Wire", 0, 0, "wires"); },
         "Stock category 'wires' was deleted in another window - choose another stock category"},
        {"a group's parent", [](TwoWindows& t) { return Made{"group", t.group("North Debtors")}; },
         [](TwoWindows& t, int64_t parent) { t.group("Delhi Debtors", parent); },
         "Group 'North Debtors' was deleted in another window - choose another group"},
        {"a ledger's group", [](TwoWindows& t) { return Made{"group", t.group("North Debtors")}; },
         [](TwoWindows& t, int64_t grp) { t.ledger("Mehta Traders", grp); },
         "Group 'North Debtors' was deleted in another window - choose another group"},
        {"a pay head's payable ledger",
         [](TwoWindows& t) { return Made{"ledger", t.co.ledger("PF Payable", "Current Liabilities")}; },
         [](TwoWindows& t, int64_t payable) { t.ledger("Employer PF", t.co.group("Indirect Expenses"), payable); },
         "Ledger 'PF Payable' was deleted in another window - choose another ledger"},
        {"a stock group's parent", [](TwoWindows& t) { return Made{"sgroup", t.stock_group("Fasteners")}; },
         [](TwoWindows& t, int64_t parent) { t.stock_group("Bolts", parent); },
         "Stock group 'Fasteners' was deleted in another window - choose another stock group"},
        {"a stock category's parent", [](TwoWindows& t) { return Made{"category", t.category("Wires")}; },
         [](TwoWindows& t, int64_t parent) { t.category("Thin Wires", parent); },
         "Stock category 'Wires' was deleted in another window - choose another stock category"},
        {"a godown's parent", [](TwoWindows& t) { return Made{"godown", t.godown("Yard")}; },
         [](TwoWindows& t, int64_t parent) { t.godown("Shed", parent); },
         "Godown 'Yard' was deleted in another window - choose another godown"},
        {"a cost centre's parent", [](TwoWindows& t) { return Made{"cc", t.cost_centre("Works")}; },
         [](TwoWindows& t, int64_t parent) { t.cost_centre("Paint Shop", parent); },
         "Cost centre 'Works' was deleted in another window - choose another cost centre"},
        {"a voucher's party",
         [](TwoWindows& t) {
             t.co.item("Copper Wire");
             return Made{"ledger", t.co.ledger("Gupta Traders", "Sundry Debtors")};
         },
         [sales_order, main_godown](TwoWindows& t, int64_t party) {
             sales_order(t, party, t.co.books.item_by_name("Copper Wire")->id, main_godown(t));
         },
         "Ledger 'Gupta Traders' was deleted in another window - choose another ledger"},
        {"a voucher's stock item",
         [](TwoWindows& t) {
             t.co.ledger("Gupta Traders", "Sundry Debtors");
             return Made{"item", t.co.item("Copper Wire")};
         },
         [sales_order, main_godown](TwoWindows& t, int64_t item) {
             sales_order(t, t.co.books.ledger_by_name("Gupta Traders")->id, item, main_godown(t));
         },
         "Stock item 'Copper Wire' was deleted in another window - choose another stock item"},
        {"a voucher's godown",
         [](TwoWindows& t) {
             t.co.ledger("Gupta Traders", "Sundry Debtors");
             t.co.item("Copper Wire");
             return Made{"godown", t.godown("Back Store")};
         },
         [sales_order](TwoWindows& t, int64_t godown) {
             sales_order(t, t.co.books.ledger_by_name("Gupta Traders")->id,
                         t.co.books.item_by_name("Copper Wire")->id, godown);
         },
         "Godown 'Back Store' was deleted in another window - choose another godown"},
        {"a voucher's ledger", [](TwoWindows& t) { return Made{"ledger", t.co.ledger("Rent", "Indirect Expenses")}; },
         [payment](TwoWindows& t, int64_t rent) { payment(t, rent, 0); },
         "Ledger 'Rent' was deleted in another window - choose another ledger"},
        {"a voucher's cost centre",
         [](TwoWindows& t) {
             t.co.ledger("Rent", "Indirect Expenses");
             return Made{"cc", t.cost_centre("Works")};
         },
         [payment](TwoWindows& t, int64_t works) { payment(t, t.co.books.ledger_by_name("Rent")->id, works); },
         "Cost centre 'Works' was deleted in another window - choose another cost centre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoWindows t;
        const Made made = c.make(t);
        const int64_t master = made.id;
        t.there().delete_master(made.kind, master);
        const int64_t vouchers = t.count("SELECT COUNT(*) FROM vouchers");
        const int64_t writes = t.count("SELECT n FROM master_writes");
        EXPECT_EQ(error_of([&] { c.save(t, master); }), c.said);
        EXPECT_EQ(t.count("SELECT COUNT(*) FROM vouchers"), vouchers);
        EXPECT_EQ(t.count("SELECT n FROM master_writes"), writes);
        EXPECT_EQ(t.count("SELECT COUNT(*) FROM item_openings"), 0);
    }
}

}  // namespace master_references_test
