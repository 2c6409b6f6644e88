// Master forms typed key by key through the real App: a list field opens on the row that
// stores its value and Enter on it keeps that value, and a unit typed or picked by the symbol
// of one the books hold takes that unit.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/key_play.h"
#include "tests/support/master_app.h"

namespace master_keys_test {

namespace {

std::string group_of(MasterApp& m, const std::string& ledger) {
    const Ledger* l = m.ledger(ledger);
    if (!l) return "(no ledger " + ledger + ")";
    const Group* g = m.books().group_by_id(l->grp);
    return g ? g->name : "";
}

// The row the focused list field has selected.
std::string selected_row(FormEditor* f) {
    const std::vector<Opt> rows = f->list_rows();
    return f->list_sel >= 0 && f->list_sel < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(f->list_sel)].text
                                                                            : "";
}

}  // namespace

// After a customer is saved the next ledger form starts under Sundry Debtors, which the list
// shows as its party row "Sundry Debtors / Creditors": the list opens on that row and Enter
// keeps Sundry Debtors. The list once opened on its first row and Enter stored Bank Accounts.
TEST(ListFieldKeys, NewLedgerKeepsThePartyGroupItStartsUnder) {
    MasterApp m;
    m.open("ledger", 0);
    play_keys(m.app, "Mehta Traders{ENTER}{ENTER}Sundry Debtors{ENTER}^a");
    ASSERT_EQ(group_of(m, "Mehta Traders"), "Sundry Debtors");
    FormEditor* next = m.form();
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(next->values["under"], "Sundry Debtors");
    play_keys(m.app, "Verma Stores{ENTER}{ENTER}");
    ASSERT_EQ(next->focus_key, "under");
    EXPECT_EQ(selected_row(next), "Sundry Debtors / Creditors");
    play_keys(m.app, "{ENTER}^a");
    EXPECT_EQ(group_of(m, "Verma Stores"), "Sundry Debtors");
}

// A supplier's Under (Sundry Creditors, folded into the party row) opens on the party row and
// stays Sundry Creditors through Enter; a value that no row spells keeps its value too.
TEST(ListFieldKeys, EnterOnAnUnchangedUnderKeepsIt) {
    MasterApp m([](CompanyFixture& c) {
        c.ledger("Gupta Suppliers", "Sundry Creditors");
        c.ledger("Office Rent", "Indirect Expenses");
    });
    for (const char* name : {"Gupta Suppliers", "Office Rent"}) {
        const std::string before = group_of(m, name);
        FormEditor* f = m.open("ledger", m.ledger_id(name));
        ASSERT_NE(f, nullptr);
        play_keys(m.app, "{ENTER}{ENTER}");
        ASSERT_EQ(f->focus_key, "under") << name;
        EXPECT_EQ(selected_row(f), before == "Sundry Creditors" ? "Sundry Debtors / Creditors" : before) << name;
        play_keys(m.app, "{ENTER}^a");
        EXPECT_EQ(group_of(m, name), before) << name;
    }
}

// The seeded units Pcs and Set, typed as the symbol of a new unit, are taken: from the stock
// item's Units field (Alt+C) the field gets the unit; in a unit form of its own the unit is
// shown for alteration with the focus on its formal name, so the text typed next goes there.
// Once the symbol was refused, the next field's text was appended and "PcsPieces" created.
TEST(ListFieldKeys, TypingASeededUnitTakesIt) {
    MasterApp m;
    const size_t units = m.books().units.size();
    m.open("unit", 0);
    play_keys(m.app, "pcs{ENTER}Pieces{ENTER}");
    FormEditor* f = m.form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Unit Alteration");
    EXPECT_EQ(f->values["symbol"], "Pcs");
    EXPECT_EQ(f->values["formal"], "Pieces");
    EXPECT_EQ(m.books().units.size(), units);
    EXPECT_EQ(m.books().unit_by_symbol("PcsPieces"), nullptr);
    m.app.pop();

    FormEditor* item = m.open("item", 0);
    play_keys(m.app, "Bolt Set{ENTER}{ENTER}{ENTER}Set%c");
    ASSERT_EQ(m.form()->title, "Unit Creation");
    play_keys(m.app, "{ENTER}");
    ASSERT_EQ(m.form(), item);
    EXPECT_EQ(item->values["unit"], "Set");
    EXPECT_EQ(m.books().units.size(), units);
    play_keys(m.app, "^a");
    const StockItem* made = m.books().item_by_name("Bolt Set");
    ASSERT_NE(made, nullptr) << item->error;
    EXPECT_EQ(made->unit, m.books().unit_by_symbol("Set")->id);
}

}  // namespace master_keys_test
