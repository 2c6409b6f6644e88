#include "app/grid_popup.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "core/utf16.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "tests/support/canvas_queries.h"
#include "tests/support/screen_rules.h"

namespace grid_popup_test {

namespace {

using Rows = std::vector<GridPopup::Row>;

Key ch(char16_t c) { return Key{0, c, false, false, false}; }
Key vkey(int code, bool ctrl = false, bool alt = false) { return Key{code, 0, ctrl, alt, false}; }

// A screen below the grid, as the voucher or form that opened it.
class Below : public Screen {
public:
    std::string title() override { return "Below"; }
    void draw(Painter&, Rect) override {}
    bool key(const Key&) override { return true; }
};

// A grid of bills: a name and an amount per row, as a builder makes one.
class GridTest : public ::testing::Test {
protected:
    GridTest() : app(window) {
        set_sound_output([](int, const std::string&) {});
        app.sounds = false;
        set_theme("Bexla", false);
        window.set_handler(&app);
        app.push(std::make_unique<Below>());
    }

    GridPopup& open(Rows rows = {}) {
        auto g = std::make_unique<GridPopup>();
        g->own_title = "Bill-wise Details";
        g->columns = {GridColumn{"name", "Bill", CellKind::text, 200, 'l', {}, "", "", {}},
                      GridColumn{"amt", "Amount", CellKind::amount, 120, 'r', {}, "", "", {}}};
        g->rows = std::move(rows);
        g->on_accept = [this](GridPopup& grid) {
            ++accepted;
            handed = grid.rows;
        };
        grid = g.get();
        app.push(std::move(g));
        draw();
        return *grid;
    }
    void draw(Rect area = Rect{0, 0, 1000, 600}) {
        canvas.clear();
        Painter p(canvas, 1.0);
        grid->draw(p, area);
    }
    void type(const std::string& text) {
        for (char16_t c : utf8_to_utf16(text)) app.key(ch(c));
    }
    void press(int code, bool ctrl = false, bool alt = false) { app.key(vkey(code, ctrl, alt)); }
    // Replaces the focused cell's text and commits it with Enter.
    void enter(const std::string& text) {
        press(vk::Delete);
        type(text);
        press(vk::Enter);
    }
    bool grid_open() const { return app.top() == grid; }

    ManualWindow window;
    App app;
    RecordingCanvas canvas{1280, 800};
    GridPopup* grid = nullptr;
    int accepted = 0;
    std::optional<Rows> handed;
};

TEST_F(GridTest, EmptyGridShowsOneBlankRowAndEnterAcceptsAtOnce) {
    GridPopup& g = open();
    ASSERT_EQ(g.rows.size(), 1u);
    ASSERT_EQ(g.cells.size(), 1u);  // the blank row holds only its first cell
    EXPECT_EQ(g.focus_key, "0:name");
    EXPECT_TRUE(g.is_popup());
    EXPECT_EQ(g.title(), "Bill-wise Details");

    press(vk::Enter);
    EXPECT_EQ(accepted, 1);
    ASSERT_TRUE(handed);
    EXPECT_TRUE(handed->empty());
    EXPECT_EQ(app.top()->title(), "Below");
}

TEST_F(GridTest, AddingRowsAndAcceptanceHandsBackEveryRowInOrder) {
    GridPopup& g = open();
    type("Bill 1");
    press(vk::Enter);
    // The row's other cells appear, and a new blank row below it.
    EXPECT_EQ(g.focus_key, "0:amt");
    EXPECT_GE(g.find_cell("1:name"), 0);
    EXPECT_LT(g.find_cell("1:amt"), 0);
    EXPECT_EQ(g.cells[static_cast<size_t>(g.find_cell("1:name"))].y, 76 + 22);

    enter("1500");
    EXPECT_EQ(g.rows[0].at("amt"), "1,500.00");
    EXPECT_EQ(g.focus_key, "1:name");
    type("Bill 2");
    press(vk::Enter);
    type("250.5");
    press(vk::Enter);
    type("Bill 3");
    press(vk::Enter);
    type("1200*3+18");  // the editor's calculation, then the money text
    press(vk::Enter);
    EXPECT_EQ(g.focus_key, "3:name");
    EXPECT_EQ(g.rows.size(), 4u);

    press(vk::Enter);  // the empty first cell of the blank row ends the entry
    EXPECT_EQ(accepted, 1);
    ASSERT_TRUE(handed);
    EXPECT_EQ(*handed, (Rows{{{"name", "Bill 1"}, {"amt", "1,500.00"}},
                             {{"name", "Bill 2"}, {"amt", "250.50"}},
                             {{"name", "Bill 3"}, {"amt", "3,618.00"}}}));
    EXPECT_FALSE(grid_open());
}

TEST_F(GridTest, AmountCellsStoreMoneyTextAndBlankForEmptyOrZero) {
    GridPopup& g = open({{{"name", "A"}, {"amt", "10.00"}}});
    g.focus("0:amt");
    struct Case {
        std::string typed, stored;
    } cases[] = {{"1500", "1,500.00"}, {"", ""}, {"0", ""}, {"(-)1,234.5", "(-)1,234.50"}, {"123456.789", "1,23,456.79"}};
    for (const Case& c : cases) {
        g.focus("0:amt");
        press(vk::Delete);
        type(c.typed);
        press(vk::Enter);
        EXPECT_EQ(g.rows[0].at("amt"), c.stored) << c.typed;
    }
    g.focus("0:amt");
    press(vk::Delete);
    type("12x");
    press(vk::Enter);
    EXPECT_EQ(g.error, "Not a number: 12x");
    EXPECT_EQ(g.focus_key, "0:amt");
}

// An emptied first cell above the blank row does not end the entry: Enter moves on, the row
// stays, and nothing is handed back until the user accepts.
TEST_F(GridTest, ClearingTheFirstCellOfAMiddleRowMovesOnAndKeepsTheGridOpen) {
    GridPopup& g = open({{{"name", "Bill 1"}, {"amt", "100.00"}},
                         {{"name", "Bill 2"}, {"amt", "200.00"}},
                         {{"name", "Bill 3"}, {"amt", "300.00"}}});
    g.focus("1:name");
    press(vk::Delete);
    press(vk::Enter);
    ASSERT_TRUE(grid_open());
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(g.focus_key, "1:amt");
    EXPECT_EQ(g.rows.size(), 4u);
    EXPECT_EQ(g.rows[1].at("name"), "");
    EXPECT_EQ(g.rows[1].at("amt"), "200.00");

    // Typing a name again brings the row back as it was.
    g.focus("1:name");
    type("Bill 2A");
    press(vk::Tab);
    EXPECT_EQ(g.focus_key, "1:amt");
    EXPECT_EQ(g.rows[1].at("name"), "Bill 2A");

    // Deleting a row is clearing its first cell and then accepting.
    g.focus("0:name");
    press(vk::Delete);
    press(vk::Tab);
    ASSERT_TRUE(grid_open());
    press('A', true);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(*handed, (Rows{{{"name", "Bill 2A"}, {"amt", "200.00"}}, {{"name", "Bill 3"}, {"amt", "300.00"}}}));
}

TEST_F(GridTest, EndOfListOnAMiddleRowMovesOnAndOnTheBlankRowAccepts) {
    auto g = std::make_unique<GridPopup>();
    g->own_title = "Cost Centres";
    std::vector<int> asked_rows;
    g->columns = {GridColumn{"cc", "Cost Centre", CellKind::list, 200, 'l',
                             [&asked_rows](int r) {
                                 asked_rows.push_back(r);
                                 std::vector<Opt> out(2);
                                 out[0].text = "Head Office";
                                 out[1].text = "Branch";
                                 return out;
                             },
                             "", "Cost Centres", {}},
                  GridColumn{"amt", "Amount", CellKind::amount, 120, 'r', {}, "", "", {}}};
    g->rows = {{{"cc", "Head Office"}, {"amt", "5.00"}}, {{"cc", "Branch"}, {"amt", "7.00"}}};
    g->on_accept = [this](GridPopup& grid) {
        ++accepted;
        handed = grid.rows;
    };
    grid = g.get();
    app.push(std::move(g));
    draw();

    // The list of a row's cell is that row's list.
    asked_rows.clear();
    grid->focus("1:cc");
    EXPECT_EQ(grid->list_rows().size(), 3u);  // End of List, Head Office, Branch
    EXPECT_EQ(asked_rows, std::vector<int>{1});
    draw();
    EXPECT_NE(canvas.find_text("Cost Centres"), nullptr);  // the list panel's title

    // End of List chosen in the first row: stored empty, on to the amount.
    grid->focus("0:cc");
    press(vk::Up);
    EXPECT_EQ(grid->list_rows()[static_cast<size_t>(grid->list_sel)].text, "End of List");
    press(vk::Enter);
    ASSERT_TRUE(grid_open());
    EXPECT_EQ(grid->focus_key, "0:amt");
    EXPECT_EQ(grid->rows[0].at("cc"), "");

    // On the blank row the End of List row stands selected and Enter accepts.
    grid->focus("2:cc");
    press(vk::Enter);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(*handed, (Rows{{{"cc", "Branch"}, {"amt", "7.00"}}}));
}

TEST_F(GridTest, EscOnAChangedGridAsksBeforeLeavingWithoutAccepting) {
    GridPopup& g = open({{{"name", "Bill 1"}, {"amt", "100.00"}}});
    enter("Bill 9");
    ASSERT_TRUE(g.dirty);
    press(vk::Escape);
    auto* box = dynamic_cast<ConfirmBox*>(app.top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->question, "Quit without saving?");

    app.key(ch(u'n'));  // No: back to the grid, nothing lost
    ASSERT_TRUE(grid_open());
    EXPECT_EQ(g.rows[0].at("name"), "Bill 9");

    press(vk::Escape);
    app.key(ch(u'y'));  // Yes: the grid goes, nothing is handed back
    EXPECT_EQ(app.top()->title(), "Below");
    EXPECT_EQ(accepted, 0);
}

TEST_F(GridTest, EscRevertsTypingFirstAndAcceptsAnUnchangedGrid) {
    GridPopup& g = open({{{"name", "Bill 1"}, {"amt", "100.00"}}});
    type("Oops");
    press(vk::Escape);  // the typing is undone, the grid stays
    ASSERT_TRUE(grid_open());
    EXPECT_EQ(g.edit, u"Bill 1");
    press(vk::Escape);  // nothing changed: accepted as it stands
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(*handed, (Rows{{{"name", "Bill 1"}, {"amt", "100.00"}}}));
    EXPECT_FALSE(grid_open());
}

TEST_F(GridTest, CtrlQLeavesWithoutAccepting) {
    open({{{"name", "Bill 1"}, {"amt", "100.00"}}});
    enter("Bill 2");
    press('Q', true);
    EXPECT_FALSE(grid_open());
    EXPECT_EQ(accepted, 0);
}

TEST_F(GridTest, RefusedAcceptanceKeepsEveryRowAndShowsTheReason) {
    GridPopup& g = open({{{"name", "Bill 1"}, {"amt", "100.00"}}, {{"name", "Bill 2"}, {"amt", "200.00"}}});
    g.on_accept = [](GridPopup&) { throw std::runtime_error("Allocations do not match the amount"); };
    g.focus("0:name");
    press(vk::Delete);
    press(vk::Enter);  // the first row's name emptied, on to its amount
    press('A', true);
    ASSERT_TRUE(grid_open());
    EXPECT_EQ(g.error, "Allocations do not match the amount");
    // Every row is back, the emptied one and the blank row included.
    ASSERT_EQ(g.rows.size(), 3u);
    EXPECT_EQ(g.rows[0].at("amt"), "100.00");
    EXPECT_TRUE(g.rows[2].empty());
    EXPECT_GE(g.find_cell("2:name"), 0);

    draw();
    const auto* err = canvas.find_text("Allocations do not match the amount");
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->box.top, 20 + 110 + 22 * 3 + 4);  // just under the box of three rows
    EXPECT_EQ(err->box.left, 52);
    EXPECT_EQ(err->colour, Theme::error_text);
    // A box that reaches the foot of the area keeps its footer line, the total the error
    // speaks of, in view.
    g.footer = [] { return std::string("Allocated 300.00 of 250.00"); };
    draw(Rect{0, 0, 1000, 210});
    err = canvas.find_text("Allocations do not match the amount");
    const auto* foot = canvas.find_text("Allocated 300.00 of 250.00");
    ASSERT_NE(err, nullptr);
    ASSERT_NE(foot, nullptr);
    EXPECT_LE(err->box.bottom, foot->box.top);
}

// A refusal while the bill list is open beside the box, in the screen area of the least window:
// the error line stands beside the list, never over its rows, and is drawn whole.
TEST_F(GridTest, TheRefusalStandsBesideTheOpenList) {
    GridPopup& g = open({{{"name", "Bill 1"}, {"amt", "100.00"}}});
    g.columns[0].kind = CellKind::list;
    g.columns[0].options = [](int) { return std::vector<Opt>{Opt{"Bill 1", "", {}, false, {}, {}, {}, {}}}; };
    g.columns[0].list_title = "Pending Bills";
    g.on_accept = [](GridPopup&) { throw std::runtime_error("Allocate the full amount: 1,000.00"); };
    g.relayout();
    press('A', true);
    ASSERT_EQ(g.error, "Allocate the full amount: 1,000.00");
    g.focus("0:name");
    ASSERT_TRUE(g.focus_has_list());
    canvas.resize(900, 600);
    draw(Rect{0, 56, 900 - 196, 600 - 28});
    const auto* list_title = canvas.find_text("Pending Bills");
    ASSERT_NE(list_title, nullptr);
    const auto lines = lines_drawn_whole(canvas, g.error);
    ASSERT_FALSE(lines.empty()) << "the refusal is not drawn whole";
    for (const auto* t : lines) EXPECT_LT(screen_rules::ink(*t).right, list_title->box.left) << t->text;
    for (const std::string& fault : screen_rules::faults_of(canvas, lines)) ADD_FAILURE() << fault;
    for (const auto& f : canvas.fills()) {
        if (f.colour == Theme::error_background) {
            EXPECT_LE(f.rect.right, list_title->box.left - 10) << "the error covers the list";
        }
    }
}

TEST_F(GridTest, ChangeHookSeesEachStoredCellAndMayRefuse) {
    GridPopup& g = open({{{"name", "Bill 1"}, {"amt", "100.00"}}});
    std::vector<std::string> seen;
    g.on_change = [&seen](GridPopup& grid, int row, const std::string& key) {
        seen.push_back(std::to_string(row) + ":" + key + "=" + grid.rows[static_cast<size_t>(row)].at(key));
        if (key == "amt" && grid.rows[static_cast<size_t>(row)].at(key) == "999.00")
            throw std::runtime_error("Too much");
    };
    g.focus("0:amt");
    enter("50");
    EXPECT_EQ(seen, std::vector<std::string>{"0:amt=50.00"});
    g.focus("0:amt");
    enter("999");
    EXPECT_EQ(g.error, "Too much");
    EXPECT_EQ(g.focus_key, "0:amt");       // the focus stays
    EXPECT_EQ(g.rows[0].at("amt"), "999.00");  // the text is already in the row
}

TEST_F(GridTest, SkippedCellsAreNotMadeButTheBlankRowKeepsItsFirstCell) {
    auto g = std::make_unique<GridPopup>();
    g->columns = {GridColumn{"name", "Bill", CellKind::text, 200, 'l', {}, "", "", {}},
                  GridColumn{"amt", "Amount", CellKind::amount, 120, 'r', {}, "", "", {}},
                  GridColumn{"days", "Days", CellKind::number, 60, 'r', {}, "", "", {}}};
    g->rows = {{{"name", "New Ref"}}, {{"name", "On Account"}}};
    g->skip = [](int row, const std::string& key) { return key == "name" || (row == 1 && key == "days"); };
    grid = g.get();
    app.push(std::move(g));
    draw();
    std::vector<std::string> keys;
    for (const Cell& c : grid->cells) keys.push_back(c.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"0:amt", "0:days", "1:amt", "2:name"}));
    // x advances past a skipped column all the same.
    EXPECT_EQ(grid->cells[1].value_x, 60 + 216 + 136);
    EXPECT_EQ(grid->focus_key, "0:amt");
}

TEST_F(GridTest, OwnKeysRunWithoutCommittingAndFillTheButtonBar) {
    GridPopup& g = open({{{"name", "Bill 1"}, {"amt", "100.00"}}});
    int ran = 0;
    g.keys = {KeyAction{"Alt+D", "Delete Row", 'D', false, true, true, [&ran] { ++ran; }}};
    type("Half typed");
    press('D', false, true);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(g.rows[0].at("name"), "Bill 1");  // not committed first
    press('D', true, false);                     // other modifiers: not the grid's key
    EXPECT_EQ(ran, 1);

    const std::vector<Button> b = g.buttons();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].key_text, "Alt+D");
    EXPECT_EQ(b[0].label, "Delete Row");
    EXPECT_EQ(b[0].code, 'D');
    EXPECT_TRUE(b[0].alt);
    const std::vector<Button> h = g.hints();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].key_text, "Enter");
    EXPECT_EQ(h[0].code, 0);
    EXPECT_EQ(h[1].label, "Accept");
    EXPECT_EQ(h[1].code, 65);
    EXPECT_TRUE(h[1].ctrl);
}

TEST_F(GridTest, DrawingTheBoxHeadsFooterAndFocusedCell) {
    GridPopup& g = open({{{"name", "Bill 1"}, {"amt", "100.00"}}, {{"name", "Bill 2"}, {"amt", "200.00"}}});
    g.footer = [&g] { return "Total: " + std::to_string(g.rows.size() - 1) + " bills"; };
    draw(Rect{0, 10, 1000, 600});
    // W = 40 + (200 + 16) + (120 + 16) = 392; three rows (the blank one included): 176 high.
    const int W = 392, T = 10;
    bool box = false;
    for (const auto& f : canvas.fills())
        if (f.rect.left == 40 && f.rect.top == T + 20 && f.rect.right == 40 + W && f.rect.bottom == T + 20 + 176 &&
            f.colour == Theme::panel)
            box = true;
    EXPECT_TRUE(box);
    const auto* title = canvas.find_text("Bill-wise Details");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->box.left, 52);
    const auto* head = canvas.find_text("Amount");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->box.left, 60 + 216);
    EXPECT_EQ(head->box.top, T + 50);
    EXPECT_EQ(head->align, 'r');
    const auto* foot = canvas.find_text("Total: 2 bills");
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(foot->box.top, T + 20 + 176 - 30);
    const auto* second = canvas.find_text("200.00");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->box.top, T + 76 + 22);
    EXPECT_EQ(second->box.left, 60 + 216);

    // The focused cell: an input band, and a caret once it is edited.
    auto caret_count = [this] {
        int n = 0;
        for (const auto& f : canvas.fills())
            if (f.rect.right - f.rect.left == 1 && f.rect.bottom - f.rect.top == 14) ++n;
        return n;
    };
    EXPECT_EQ(caret_count(), 0);  // fresh with a value: no caret
    type("Bi");
    draw(Rect{0, 10, 1000, 600});
    EXPECT_EQ(caret_count(), 1);
    bool band = false;
    for (const auto& f : canvas.fills())
        if (f.rect.left == 57 && f.rect.top == T + 76 + 1 && f.colour == Theme::input) band = true;
    EXPECT_TRUE(band);
}

// A grid built wider than the least window (900 x 600), as the item-wise list of Generate Sales
// is: the box stands inside the screen area, the columns of names give way while the figures'
// keep their width, and nothing is drawn over anything or cut without "…". The pick list of the
// row being typed in hides neither the column heads, that row, nor the line under the rows:
// under the box while there is room there, else between the heads and the row.
TEST_F(GridTest, ABoxWiderThanTheLeastWindowFitsItAndItsListHidesNothing) {
    auto g = std::make_unique<GridPopup>();
    g->own_title = "Item-wise list: what to sell (an item, or an HSN - its items are picked by what was bought)";
    g->columns = {GridColumn{"what", "Item / HSN", CellKind::list, 260, 'l', {}, "", "Items and HSN", {}},
                  GridColumn{"unit", "Unit", CellKind::list, 70, 'l', {}, "", "Units", {}},
                  GridColumn{"qty", "Quantity", CellKind::number, 100, 'r', {}, "", "", {}},
                  GridColumn{"value", "Value", CellKind::amount, 140, 'r', {}, "", "", {}},
                  GridColumn{"vt", "Value is", CellKind::list, 110, 'l', {}, "", "Value is", {}}};
    g->columns[0].options = [](int) {
        std::vector<Opt> out;
        for (const char* name : {"Stainless Steel Kitchen Rack with Four Shelves", "HSN 7323", "HSN 7418"})
            out.push_back(Opt{name, "", "", false, "", {}, "", ""});
        return out;
    };
    for (int i = 0; i < 2; ++i)
        g->rows.push_back({{"what", "Stainless Steel Kitchen Rack with Four Shelves"},
                           {"unit", "Nos"},
                           {"qty", "2,500"},
                           {"value", "12,34,56,789.00"},
                           {"vt", "Taxable"}});
    g->footer = [] { return "2 line(s)    quantity 5,000    value 24,69,13,578.00"; };
    grid = g.get();
    app.push(std::move(g));
    auto paint = [this] {
        canvas.resize(900, 600);
        canvas.clear();
        app.paint(canvas);
    };
    auto hidden_by_the_list = [this](const DeviceRect& r) {
        for (const auto& f : canvas.fills())
            if (f.colour == Theme::band && screen_rules::intersects(f.rect, r)) return true;
        return false;
    };
    for (int rows : {3, 16}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        while (static_cast<int>(grid->rows.size()) < rows) grid->rows.push_back(grid->rows.front());
        grid->relayout();
        grid->focus(std::to_string(rows) + ":what");  // the blank row, with its list open
        paint();
        ASSERT_TRUE(grid->focus_has_list());
        for (const std::string& s : screen_rules::texts_drawn_over(canvas)) ADD_FAILURE() << s;
        for (const std::string& s : screen_rules::texts_cut_unmarked(canvas)) ADD_FAILURE() << s;
        for (const auto& f : canvas.fills())
            if (f.colour == Theme::panel && f.rect.top == 56 + 20) {
                EXPECT_GE(f.rect.left, 24);
                EXPECT_LE(f.rect.right, 900 - 196 - 24);
            }
        const Cell& qty = grid->cells.at(static_cast<size_t>(grid->find_cell("0:qty")));
        const Cell& value = grid->cells.at(static_cast<size_t>(grid->find_cell("0:value")));
        EXPECT_EQ(qty.value_w, 100);
        EXPECT_EQ(value.value_w, 140);
        EXPECT_LE(value.value_x + value.value_w, 900 - 196 - 24);
        const RecordingCanvas::Text* figure = canvas.find_text("12,34,56,789.00");
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->drawn, figure->text);
        ASSERT_NE(canvas.find_text("Items and HSN"), nullptr);
        for (const char* kept : {"Item / HSN", "Unit", "Quantity", "Value", "Value is",
                                 "2 line(s)    quantity 5,000    value 24,69,13,578.00"}) {
            const RecordingCanvas::Text* t = canvas.find_text(kept);
            ASSERT_NE(t, nullptr) << kept;
            EXPECT_FALSE(hidden_by_the_list(t->box)) << kept;
        }
        const Rect row = grid->cell_rect(grid->cells.at(static_cast<size_t>(grid->find_cell(grid->focus_key))));
        EXPECT_FALSE(hidden_by_the_list({row.left, row.top, row.right, row.bottom}));
    }
}

}  // namespace

}  // namespace grid_popup_test
