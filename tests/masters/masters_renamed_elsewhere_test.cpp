// A master form, the multiple-masters grid and a budget keep other masters by name while another
// window renames or deletes them: a renamed master is the same master under its new name, and
// one deleted there is refused in words that say so, never taken for "Primary" or dropped.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/grid_popup.h"
#include "core/books.h"
#include "masters/multi_master.h"
#include "tests/support/master_app.h"
#include "tests/support/master_rename.h"

namespace masters_renamed_elsewhere_test {

namespace {

// This window's App, and the other window's connection to the same company file.
struct TwoWindows : MasterApp {
    Books other;
    explicit TwoWindows(const std::function<void(CompanyFixture&)>& prepare) : MasterApp(prepare) {
        other.open(co.file);
    }
    // Any key: the window follows what the other one wrote.
    void any_key() { app.key(Key{0x10, 0, false, false, false}); }
    // The frame the App paints after each key: what the screens show is read at it.
    void paint() { drawn(""); }
    int64_t count(const std::string& sql) { return books().db.scalar(sql.c_str()); }
};

void stock_masters(CompanyFixture& co) {
    StockGroup g;
    g.name = "Fasteners";
    co.books.save_stock_group(g);
    Unit u;
    u.symbol = "Tray";
    u.formal = "Trays";
    co.books.save_unit(u);
    Group north;
    north.name = "North Debtors";
    north.parent = co.group("Sundry Debtors");
    north.nature = 'A';
    co.books.save_group(north);
    co.ledger("Kapoor Stores", "North Debtors");
    co.ledger("Rent", "Indirect Expenses");
}

}  // namespace

// An item's Under and unit, and a ledger's Under, renamed in the other window while the form is
// open: the form shows the new names and saves on the same masters.
TEST(MastersRenamedElsewhere, AFormFollowsRenamedMasters) {
    TwoWindows t(stock_masters);
    FormEditor* f = t.open("item", 0);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(t.set("name", "Hex Bolt"));
    ASSERT_TRUE(t.set("under", "Fasteners"));
    ASSERT_TRUE(t.set("unit", "Tray"));
    t.paint();
    const int64_t group = t.books().stock_group_by_name("Fasteners")->id;
    const int64_t tray = t.books().unit_by_symbol("Tray")->id;
    rename_master(t.other, MasterKind::stock_group, "Fasteners", "Fixings");
    rename_master(t.other, MasterKind::unit, "Tray", "Tr");
    t.any_key();
    EXPECT_EQ(f->values["under"], "Fixings");
    EXPECT_EQ(f->values["unit"], "Tr");
    EXPECT_TRUE(t.drawn("Fixings"));
    t.accept();
    ASSERT_EQ(t.app.message_text, "Created: Hex Bolt") << f->error;
    const StockItem* bolt = t.books().item_by_name("Hex Bolt");
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->grp, group);
    EXPECT_EQ(bolt->unit, tray);
    t.app.pop();

    f = t.open("ledger", 0);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(t.set("name", "Mehta Traders"));
    ASSERT_TRUE(t.set("under", "North Debtors"));
    t.paint();
    const int64_t north = t.books().group_by_name("North Debtors")->id;
    rename_master(t.other, MasterKind::group, "North Debtors", "North Parties");
    t.accept();
    ASSERT_EQ(t.app.message_text, "Created: Mehta Traders") << f->error;
    EXPECT_EQ(t.books().ledger_by_name("Mehta Traders")->grp, north);
}

// The stock group, godown or group an "Under" names is deleted in the other window: the save is
// refused in words that say so, where it used to go under "Primary" without a word (or was
// refused as if nothing had been chosen).
TEST(MastersRenamedElsewhere, AnUnderDeletedElsewhereIsRefusedNotTakenForPrimary) {
    TwoWindows t([](CompanyFixture& co) {
        stock_masters(co);
        Godown g;
        g.name = "Yard";
        co.books.save_godown(g);
        Group west;
        west.name = "West Debtors";
        west.parent = co.group("Sundry Debtors");
        west.nature = 'A';
        co.books.save_group(west);
    });
    FormEditor* f = t.open("item", 0);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(t.set("name", "Hex Bolt"));
    ASSERT_TRUE(t.set("under", "Fasteners"));
    ASSERT_TRUE(t.set("unit", "Tray"));
    t.other.delete_master("sgroup", t.other.stock_group_by_name("Fasteners")->id);
    t.accept();
    EXPECT_EQ(f->error, "Stock group 'Fasteners' was deleted in another window - choose another stock group");
    EXPECT_EQ(t.books().item_by_name("Hex Bolt"), nullptr);
    t.app.pop();

    f = t.open("godown", 0);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(t.set("name", "Shed"));
    ASSERT_TRUE(t.set("under", "Yard"));
    t.other.delete_master("godown", t.other.godown_by_name("Yard")->id);
    t.accept();
    EXPECT_EQ(f->error, "Godown 'Yard' was deleted in another window - choose another godown");
    EXPECT_EQ(t.books().godown_by_name("Shed"), nullptr);
    t.app.pop();

    f = t.open("ledger", 0);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(t.set("name", "Mehta Traders"));
    ASSERT_TRUE(t.set("under", "West Debtors"));
    t.other.delete_master("group", t.other.group_by_name("West Debtors")->id);
    t.accept();
    EXPECT_EQ(f->error, "Group 'West Debtors' was deleted in another window - choose another group");
    EXPECT_EQ(t.books().ledger_by_name("Mehta Traders"), nullptr);
}

// The multiple ledger alteration grid: the other window renames a ledger and its group; the row's
// opening balance changed here saves without putting the old name back, under the same group.
TEST(MastersRenamedElsewhere, TheMultipleMastersGridKeepsTheOtherWindowsRename) {
    TwoWindows t(stock_masters);
    t.app.push(t.app.hooks.multi_master(t.app, "ledger", true));
    auto* g = dynamic_cast<MultiMaster*>(t.app.top());
    ASSERT_NE(g, nullptr);
    t.paint();
    size_t row = 0;
    while (row < g->rows.size() && g->rows[row]["name"] != "Kapoor Stores") ++row;
    ASSERT_LT(row, g->rows.size());
    const int64_t id = t.books().ledger_by_name("Kapoor Stores")->id;
    const int64_t north = t.books().group_by_name("North Debtors")->id;
    rename_master(t.other, MasterKind::ledger, "Kapoor Stores", "Kapoor Traders");
    rename_master(t.other, MasterKind::group, "North Debtors", "North Parties");
    t.any_key();
    EXPECT_EQ(g->rows[row]["name"], "Kapoor Traders");
    EXPECT_EQ(g->rows[row]["under"], "North Parties");
    g->rows[row]["open"] = "750.00";
    g->on_change(*g, static_cast<int>(row), "open");
    t.accept();
    EXPECT_EQ(t.app.message_text, "1 master(s) altered") << g->error;
    const Ledger* l = t.books().ledger_by_id(id);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->name, "Kapoor Traders");
    EXPECT_EQ(l->grp, north);
    EXPECT_EQ(l->opening, 75000);
}

// A budget line names a ledger the other window renames: the line is saved on that ledger, where
// it used to be dropped without a word.
TEST(MastersRenamedElsewhere, ABudgetLineKeepsARenamedLedger) {
    TwoWindows t(stock_masters);
    FormEditor* f = t.open("budget", 0);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(t.set("name", "Plan"));
    ASSERT_TRUE(t.set("lines", f->values["lines"]));
    auto* grid = dynamic_cast<GridPopup*>(t.app.top());
    ASSERT_NE(grid, nullptr);
    grid->rows = {{{"name", "Rent"}, {"type", ""}, {"amt", "12,000.00"}}};
    grid->accept();
    ASSERT_EQ(t.app.top(), f);
    t.paint();
    const int64_t rent = t.books().ledger_by_name("Rent")->id;
    rename_master(t.other, MasterKind::ledger, "Rent", "Shop Rent");
    t.accept();
    ASSERT_EQ(t.app.message_text, "Created: Plan") << f->error;
    EXPECT_EQ(t.count("SELECT ref FROM budget_lines"), rent);
}

}  // namespace masters_renamed_elsewhere_test

namespace masters_renamed_elsewhere_test {

// The other window makes a unit, this window's Stock Item Creation picks it, the other deletes
// it and makes another unit, which takes an id of its own: the form keeps the unit it showed
// and refuses it by name; the item is not made with the new unit.
TEST(MastersRenamedElsewhere, AUnitDeletedAndAnotherMadeIsNotTakenForIt) {
    TwoWindows t([](CompanyFixture&) {});
    Unit crate;
    crate.symbol = "Crt";
    crate.formal = "Crates";
    const int64_t made = t.other.save_unit(crate);
    t.any_key();
    FormEditor* f = t.open("item", 0);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(t.set("name", "Hex Bolt"));
    ASSERT_TRUE(t.set("unit", "Crt"));
    t.paint();
    t.other.delete_master("unit", made);
    Unit tub;
    tub.symbol = "Tub";
    tub.formal = "Tubs";
    EXPECT_NE(t.other.save_unit(tub), made);
    t.any_key();
    EXPECT_EQ(f->values["unit"], "Crt");
    t.accept();
    EXPECT_EQ(f->error, "Unit 'Crt' was deleted in another window - choose another unit");
    EXPECT_EQ(t.books().item_by_name("Hex Bolt"), nullptr);
}

}  // namespace masters_renamed_elsewhere_test

namespace masters_renamed_elsewhere_test {

namespace {

// Books with a godown beside the seeded one, and a party.
void godown_and_party(CompanyFixture& co) {
    Godown g;
    g.name = "Back Store";
    co.books.save_godown(g);
    co.ledger("Gupta Traders", "Sundry Debtors");
}

// The other window does `meanwhile` unseen by this one until after its next save: a change
// committed after this window read the masters and checked its form, before its save's write.
void unseen_until_the_save(TwoWindows& t, const std::function<void()>& meanwhile) {
    meanwhile();
    t.books().file_seen_version = t.books().db.scalar("PRAGMA data_version");
}

// Stock Item Creation with 10 Nos of opening stock allocated to Back Store.
FormEditor* tin_can_in_back_store(TwoWindows& t) {
    FormEditor* f = t.open("item", 0);
    if (!f) return nullptr;
    EXPECT_TRUE(t.set("name", "Tin Can"));
    EXPECT_TRUE(t.set("unit", "Nos"));
    EXPECT_TRUE(t.set("oq", "10"));
    EXPECT_TRUE(t.set("orate", "5"));
    EXPECT_TRUE(t.set("oval", "50"));
    auto* grid = dynamic_cast<GridPopup*>(t.app.top());
    if (!grid) return nullptr;
    grid->rows = {{{"godown", "Back Store"}, {"qty", "10"}, {"rate", "5.00"}, {"val", "50.00"}}};
    grid->accept();
    EXPECT_EQ(t.app.top(), f) << grid->error;
    t.paint();
    return f;
}

}  // namespace

// The godown an item's opening stock is allocated to is deleted in the other window: the save is
// refused by the godown's name, where it used to say "Created: Tin Can" and keep stock in a godown
// the books no longer hold (counted by the Stock Summary, shown by no Godown Summary).
TEST(MastersRenamedElsewhere, OpeningStockInAGodownDeletedElsewhereIsRefusedByName) {
    TwoWindows t(godown_and_party);
    FormEditor* f = tin_can_in_back_store(t);
    ASSERT_NE(f, nullptr);
    t.other.delete_master("godown", t.other.godown_by_name("Back Store")->id);
    t.accept();
    EXPECT_EQ(f->error, "Godown 'Back Store' was deleted in another window - choose another godown");
    EXPECT_EQ(t.books().item_by_name("Tin Can"), nullptr);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM item_openings"), 0);

    // Deleted after the form's own look, before the save's write: the save, under its write
    // lock, finds the godown gone and refuses it in the same words.
    t.app.pop();
    Godown again;
    again.name = "Back Store";
    t.other.save_godown(again);
    t.any_key();
    f = tin_can_in_back_store(t);
    ASSERT_NE(f, nullptr);
    unseen_until_the_save(t, [&] { t.other.delete_master("godown", t.other.godown_by_name("Back Store")->id); });
    t.accept();
    EXPECT_EQ(f->error, "Godown 'Back Store' was deleted in another window - choose another godown");
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM items WHERE name='Tin Can'"), 0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM item_openings"), 0);
}

// A ledger a budget names cannot be deleted, in the other window or this one, where it used to go
// and leave the budget a line without a name; a ledger deleted between the budget form's look and
// its save is refused by name, never saved as a number that names nothing.
TEST(MastersRenamedElsewhere, ALedgerABudgetNamesStaysAndAGoneOneIsRefused) {
    TwoWindows t(godown_and_party);
    const auto plan = [&t](const std::string& name) {
        FormEditor* f = t.open("budget", 0);
        if (!f) return f;
        EXPECT_TRUE(t.set("name", name));
        EXPECT_TRUE(t.set("lines", f->values["lines"]));
        auto* grid = dynamic_cast<GridPopup*>(t.app.top());
        if (!grid) return static_cast<FormEditor*>(nullptr);
        grid->rows = {{{"name", "Gupta Traders"}, {"type", ""}, {"amt", "50,000.00"}}};
        grid->accept();
        t.paint();
        return f;
    };
    FormEditor* f = plan("FY Plan");
    ASSERT_NE(f, nullptr);
    t.accept();
    ASSERT_EQ(t.app.message_text, "Created: FY Plan") << f->error;
    const int64_t gupta = t.books().ledger_by_name("Gupta Traders")->id;
    const std::string said = "Ledger 'Gupta Traders' is used in budget FY Plan; it cannot be deleted";
    try {
        t.other.delete_master("ledger", gupta);
        ADD_FAILURE() << "the ledger was deleted";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), said);
    }
    t.app.pop();  // the next budget's form
    FormEditor* ledger = t.open("ledger", gupta);
    ASSERT_NE(ledger, nullptr);
    t.app.key(Key{'D', 0, false, true, false});  // Alt+D
    ASSERT_NE(t.question(), nullptr);
    t.app.key(Key{0, u'y', false, false, false});
    EXPECT_EQ(t.app.message_text, said);
    EXPECT_NE(t.books().ledger_by_id(gupta), nullptr);
    EXPECT_EQ(t.count("SELECT ref FROM budget_lines"), gupta);
    t.app.pop();

    f = plan("Next Plan");
    ASSERT_NE(f, nullptr);
    unseen_until_the_save(t, [&] {
        t.other.delete_master("budget", t.count("SELECT id FROM budgets"));
        t.other.delete_master("ledger", gupta);
    });
    t.accept();
    EXPECT_EQ(f->error, "Ledger 'Gupta Traders' was deleted in another window - choose another ledger");
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM budgets"), 0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM budget_lines"), 0);
}

}  // namespace masters_renamed_elsewhere_test
