/*
 * Tests the multiple-masters grid, which creates or alters many ledgers, groups, stock groups or
 * items on one screen and saves them with one accept, all or none. The Grids fixture opens a grid
 * through the App's multi_master hook, fills cells the way typing does (text first, then the
 * grid's change rule), and finds rows by name. The tests check the footer counts, refusals that
 * name the row and end in "(nothing saved)", where the refusal is drawn against the count line and
 * an open list, that alteration keeps bills and godown openings it does not show, and leaving with
 * Esc.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/popup_screens.h"
#include "core/books.h"
#include "masters/multi_master.h"
#include "app/theme.h"
#include "tests/support/canvas_queries.h"
#include "tests/support/master_app.h"
#include "tests/support/screen_rules.h"

namespace multi_master_test {

namespace {

// Takes MasterApp's constructors, so a test can pass a function that prepares the company before
// the App opens.
struct Grids : MasterApp {
    using MasterApp::MasterApp;
    // Returns null when the hook makes no screen for the kind; otherwise the dynamic_cast is null
    // if the pushed screen is not a MultiMaster.
    MultiMaster* open_grid(const std::string& kind, bool alter) {
        auto s = app.hooks.multi_master(app, kind, alter);
        if (!s) return nullptr;
        app.push(std::move(s));
        return dynamic_cast<MultiMaster*>(app.top());
    }
    // Sets a cell as typing does: the text, then the grid's rule for the change.
    void type(MultiMaster& g, size_t row, const std::string& key, const std::string& text) {
        while (g.rows.size() <= row) g.rows.emplace_back();
        g.rows[row][key] = text;
        // The change rule runs after the text is stored, so it sees the new value: choosing
        // "Sundry Creditors" as Under fills that row's side with "Cr". Missing rows are added
        // first, so typing into row 3 of a one-row grid works.
        g.on_change(g, static_cast<int>(row), key);
    }
    size_t row_of(MultiMaster& g, const std::string& name) {
        for (size_t i = 0; i < g.rows.size(); ++i)
            if (g.rows[i]["name"] == name) return i;
        // Returns rows.size() when no row has the name; callers check this with ASSERT_LT before
        // indexing.
        return g.rows.size();
    }
};

TEST(MultiMaster, LedgersAreSavedAllOrNone) {
    Grids t;
    // With bill-wise on, a party's opening balance is saved as one "Opening" bill, checked after
    // the save.
    t.books().set_meta("f_billwise", "1");
    MultiMaster* g = t.open_grid("ledger", false);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title(), "Multiple Ledger Creation");
    // The grid is a full screen, not a popup.
    EXPECT_FALSE(g->is_popup());
    EXPECT_EQ(g->footer(), "0 master(s) to create  -  Ctrl+A saves them all");
    t.type(*g, 0, "name", "Gupta Stores");
    t.type(*g, 0, "under", "Sundry Creditors");
    EXPECT_EQ(g->rows[0]["side"], "Cr");
    t.type(*g, 0, "open", "500.00");
    t.type(*g, 1, "name", "Verma & Sons");
    // A new row takes its Under from the row above.
    EXPECT_EQ(g->rows[1]["under"], "Sundry Creditors");
    t.type(*g, 2, "name", "Stray");
    // Set without the change rule, so the bad group name stays in the cell until the save checks
    // it.
    g->rows[2]["under"] = "No Such Group";
    // The clash is found regardless of case, against the existing "Cash".
    t.type(*g, 3, "name", "cash");  // another master's name
    // The count covers every named row, including the two that the save will refuse.
    EXPECT_EQ(g->footer(), "4 master(s) to create  -  Ctrl+A saves them all");
    g->relayout();
    EXPECT_TRUE(t.drawn("Multiple Ledger Creation"));
    EXPECT_TRUE(t.drawn("S.No"));
    EXPECT_TRUE(t.drawn("4."));
    EXPECT_TRUE(t.drawn("Gupta Stores"));
    EXPECT_TRUE(t.drawn("4 master(s) to create  -  Ctrl+A saves them all"));

    // The first refused row stops the whole save, so even the valid "Gupta Stores" is not written.
    g->accept();
    EXPECT_EQ(g->error, "'Stray': select Under  (nothing saved)");
    EXPECT_EQ(t.ledger("Gupta Stores"), nullptr);
    {
        // The error line stands clear of the count line at the foot.
        RecordingCanvas c(1280, 800);
        t.app.paint(c);
        const auto* err = c.find_text(g->error);
        const auto* count = c.find_text("4 master(s) to create  -  Ctrl+A saves them all");
        ASSERT_NE(err, nullptr);
        ASSERT_NE(count, nullptr);
        // The error's text and every error-coloured fill must end above the top of the count line.
        EXPECT_LE(err->box.bottom, count->box.top);
        for (const auto& f : c.fills()) {
            if (f.colour == Theme::error_background) {
                EXPECT_LE(f.rect.bottom, count->box.top);
            }
        }
    }
    // Once Stray is fixed, the next refusal is the name clash in row 3.
    g->rows[2]["under"] = "Sundry Debtors";
    g->accept();
    EXPECT_EQ(g->error, "'cash': 'cash' is already used: Cash. Type another name.  (nothing saved)");
    EXPECT_EQ(t.ledger("Gupta Stores"), nullptr);
    // A row with an empty name is left out of the save, so three rows are created.
    g->rows[3]["name"] = "";
    g->accept();  // a second Ctrl+A creates each row once
    EXPECT_EQ(t.app.message_text, "3 master(s) created");
    // A successful save closes the grid.
    EXPECT_NE(t.app.top(), g);
    const Ledger* gupta = t.ledger("Gupta Stores");
    ASSERT_NE(gupta, nullptr);
    // 500.00 on the credit side is stored as -50000: the amount is in hundredths and negative for
    // Cr.
    EXPECT_EQ(gupta->opening, -50000);
    EXPECT_TRUE(gupta->billwise);
    const std::vector<BillAlloc> bills = t.books().opening_bills(gupta->id);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].name, "Opening");
    EXPECT_EQ(bills[0].amount, -50000);
    // Stray went under the group set on it just before the last save.
    EXPECT_EQ(t.ledger("Stray")->grp, t.books().group_by_name("Sundry Debtors")->id);
}

// A row refused while the group list of another row is open, in the least window: the refusal
// stands beside the list instead of over its rows, whole, and above the count line.
TEST(MultiMaster, TheRefusalStandsBesideTheOpenList) {
    Grids t;
    MultiMaster* g = t.open_grid("ledger", false);
    ASSERT_NE(g, nullptr);
    t.type(*g, 0, "name", "Gupta Stores");
    t.type(*g, 0, "under", "Sundry Creditors");
    t.type(*g, 1, "name", "cash");
    t.type(*g, 1, "under", "Sundry Debtors");
    g->relayout();
    g->accept();
    ASSERT_EQ(g->error, "'cash': 'cash' is already used: Cash. Type another name.  (nothing saved)");
    // Focusing row 0's Under opens the group list beside the grid.
    g->focus("0:under");
    ASSERT_TRUE(g->focus_has_list());
    // A small canvas, so the list and the refusal must share little room.
    RecordingCanvas c(900, 600);
    t.app.paint(c);
    const auto* list_title = c.find_text("List of Groups");
    ASSERT_NE(list_title, nullptr);
    const auto lines = lines_drawn_whole(c, g->error);
    ASSERT_FALSE(lines.empty()) << "the refusal is not drawn whole";
    // Every line of the refusal must be drawn wholly to the left of the list's title.
    for (const auto* t : lines) EXPECT_LT(screen_rules::ink(*t).right, list_title->box.left) << t->text;
    for (const std::string& fault : screen_rules::faults_of(c, lines)) ADD_FAILURE() << fault;
    const auto* count = c.find_text_containing("master(s) to create");
    ASSERT_NE(count, nullptr);
    for (const auto& f : c.fills()) {
        if (f.colour == Theme::error_background) {
            // The error background must stop at least 10 units left of the list and above the
            // count line.
            EXPECT_LE(f.rect.right, list_title->box.left - 10) << "the error covers the list";
            EXPECT_LE(f.rect.bottom, count->box.top);
        }
    }
}

TEST(MultiMaster, AlteringARowKeepsNamedOpeningBillsAndGodownOpenings) {
    // Filled in by the prepare function, which runs before the test body.
    int64_t party = 0, item = 0;
    Grids t([&](CompanyFixture& co) {
        Ledger l;
        l.name = "Mehta Traders";
        l.grp = co.group("Sundry Debtors");
        l.billwise = true;
        // The 1,000.00 opening is split into two bills of 600.00 and 400.00, in hundredths.
        l.opening = 100000;
        std::vector<BillAlloc> bills(2);
        bills[0].kind = bills[1].kind = "New Ref";
        bills[0].name = "INV-1";
        bills[0].amount = 60000;
        bills[1].name = "INV-2";
        bills[1].amount = 40000;
        party = co.books.save_ledger(l, &bills);
        Godown second;
        second.name = "Annexe";
        co.books.save_godown(second);
        StockItem it;
        it.name = "Soap";
        it.unit = co.books.unit_by_symbol("Nos")->id;
        std::vector<ItemOpening> rows(2);
        rows[0].godown = co.books.godowns.front().id;
        rows[0].qty = 3;
        rows[0].rate = 10;
        // 3 at rate 10 is 30.00, stored as 3000; the second row, in Annexe under batch B1, is 2 ×
        // 10 = 2000.
        rows[0].amount = 3000;
        rows[1].godown = second.id;
        rows[1].batch = "B1";
        rows[1].qty = 2;
        rows[1].rate = 10;
        rows[1].amount = 2000;
        item = co.books.save_item(it, &rows);
    });
    MultiMaster* g = t.open_grid("ledger", true);
    EXPECT_EQ(g->title(), "Multiple Ledger Alteration");
    // The alteration grid counts changed lines, not named rows.
    EXPECT_EQ(g->footer(), "0 line(s) changed  -  Ctrl+A saves them all");
    const size_t r = t.row_of(*g, "Mehta Traders");
    ASSERT_LT(r, g->rows.size());
    // 100000 in hundredths shows as 1,000.00.
    EXPECT_EQ(g->rows[r]["open"], "1,000.00");
    // Only the name changes; the save must not drop the two bills the grid does not show.
    t.type(*g, r, "name", "Mehta Traders Pvt");
    EXPECT_EQ(g->footer(), "1 line(s) changed  -  Ctrl+A saves them all");
    g->accept();
    EXPECT_EQ(t.app.message_text, "1 master(s) altered");
    EXPECT_EQ(t.books().ledger_by_id(party)->name, "Mehta Traders Pvt");
    const std::vector<BillAlloc> bills = t.books().opening_bills(party);
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(bills[0].name, "INV-1");

    MultiMaster* items = t.open_grid("item", true);
    const size_t s = t.row_of(*items, "Soap");
    ASSERT_LT(s, items->rows.size());
    // The grid shows the total opening quantity, 3 + 2 = 5, across both godowns.
    EXPECT_EQ(items->rows[s]["oq"], "5");
    EXPECT_EQ(items->rows[s]["orate"], "10.00");
    // Only the HSN changes; both openings, with Annexe's batch, must survive the save.
    t.type(*items, s, "hsn", "3401");
    items->accept();
    EXPECT_EQ(t.books().item_by_id(item)->hsn, "3401");
    const std::vector<ItemOpening> openings = t.books().item_openings(item);
    ASSERT_EQ(openings.size(), 2u);
    EXPECT_EQ(openings[1].batch, "B1");
}

TEST(MultiMaster, GroupsStockGroupsItemsAndLeaving) {
    Grids t;
    MultiMaster* g = t.open_grid("group", false);
    t.type(*g, 0, "name", "Office Costs");
    t.type(*g, 0, "under", "Primary");
    g->accept();
    // The group creation grid refuses Primary as an Under.
    EXPECT_EQ(g->error, "'Office Costs': new groups go under an existing group here  (nothing saved)");
    g->rows[0]["under"] = "Indirect Expenses";
    g->accept();
    // The new group takes nature 'E' from Indirect Expenses.
    EXPECT_EQ(t.books().group_by_name("Office Costs")->nature, 'E');

    MultiMaster* s = t.open_grid("sgroup", false);
    EXPECT_EQ(s->title(), "Multiple Stock Group Creation");
    t.type(*s, 0, "name", "Soaps");
    t.type(*s, 0, "under", "Primary");
    t.type(*s, 1, "name", "Detergents");
    s->accept();
    // Detergents took Primary from the row above, so it is stored with parent 0.
    EXPECT_EQ(t.books().stock_group_by_name("Detergents")->parent, 0);

    MultiMaster* i = t.open_grid("item", false);
    t.type(*i, 0, "name", "Lux");
    i->accept();
    EXPECT_EQ(i->error, "'Lux': 'Lux' has no unit - select one  (nothing saved)");
    t.type(*i, 0, "unit", "Nos");
    t.type(*i, 0, "oq", "4");
    t.type(*i, 0, "orate", "25.50");
    t.type(*i, 1, "name", "Dove");
    // The second row takes the unit of the row above.
    EXPECT_EQ(i->rows[1]["unit"], "Nos");
    i->accept();
    EXPECT_EQ(t.app.message_text, "2 master(s) created");
    const std::vector<ItemOpening> lux = t.books().item_openings(t.books().item_by_name("Lux")->id);
    ASSERT_EQ(lux.size(), 1u);
    // 4 at 25.50 is 102.00, stored as 10200.
    EXPECT_EQ(lux[0].amount, 10200);

    // Leaving: at once when nothing counts, after a question otherwise.
    MultiMaster* e = t.open_grid("group", false);
    // With no named row, Esc leaves at once without asking.
    e->escape();
    EXPECT_NE(t.app.top(), e);
    e = t.open_grid("group", false);
    t.type(*e, 0, "name", "Temp");
    e->escape();
    ASSERT_NE(t.question(), nullptr);
    EXPECT_EQ(t.question()->question, "Quit without saving?");
    // The grid's hints while the question is open; the second is the save.
    const std::vector<Button> hints = e->hints();
    ASSERT_EQ(hints.size(), 3u);
    EXPECT_EQ(hints[1].label, "Accept all");
    // Answering yes leaves the grid and saves nothing.
    t.app.key(Key{0, u'y', false, false, false});
    EXPECT_EQ(dynamic_cast<MultiMaster*>(t.app.top()), nullptr);
    EXPECT_EQ(t.books().group_by_name("Temp"), nullptr);
}

}  // namespace

}  // namespace multi_master_test
