// Generate Sales and its screens in the least window (900 x 600), on a shop whose names are long
// and whose figures run into crores: the form in each of its bases, the item-wise list and Item
// Setting with their pick lists open, and the preview of the invoices made.
#include <gtest/gtest.h>

#include <string>

#include "app/popup_screens.h"
#include "core/dates.h"
#include "core/figure_text.h"
#include "tests/support/least_window.h"
#include "tests/support/sales_shop.h"
#include "tests/tools/auto_entry_app.h"
#include "tools/generate_sales_form.h"
#include "tools/item_setting.h"
#include "tools/profit_setting_screens.h"
#include "tools/sales_preview.h"

namespace least_window_tools_test {

namespace {

const char* const kRack = "Stainless Steel Kitchen Rack with Four Shelves and Hooks";
const char* const kParty = "Mumbai Metal Works and Building Materials Private Limited";

struct LeastTools : AutoEntryApp {
    LeastTools()
        : AutoEntryApp([](CompanyFixture& co) {
              SalesShop::stocked_item(co.books, kRack, 18, 4'50'000, 25'000);
              SalesShop::stocked_item(co.books, "Cast Iron Tawa", 5, 12'500, 90'000);
              co.ledger(kParty, "Sundry Debtors");
              co.ledger("State Bank of India Current Account No. 30012345678", "Bank Accounts");
          }) {}

    RecordingCanvas paint() {
        RecordingCanvas c = least_window::canvas();
        app.paint(c);
        return c;
    }
    FormEditor* generate_sales() {
        open_generate_sales(app);
        return form();
    }
};

}  // namespace

// The form in each basis, with its first field and its last in focus: nothing of it stands
// under the key panel or over anything else, nothing is cut without "…".
TEST(LeastWindowTools, GenerateSalesFormInEveryBasis) {
    LeastTools a;
    FormEditor* f = a.generate_sales();
    ASSERT_NE(f, nullptr);
    for (const char* basis : {kBasisTotal, kBasisAverage, kBasisReceipts, kBasisItemwise}) {
        SCOPED_TRACE(basis);
        ASSERT_TRUE(a.set("basis", basis));
        f->values["rledger"] = "State Bank of India Current Account No. 30012345678";
        f->values["party"] = kParty;
        f->relayout();
        for (bool last : {false, true}) {
            if (last) f->focus(f->cells.back().key);
            else f->focus_first();
            const RecordingCanvas c = a.paint();
            least_window::expect_fits(c);
            // At the last field the notes under the fields come into view, the last one too.
            if (!last) continue;
            const RecordingCanvas::Text* note = c.find_text_containing("Rate: average cost");
            ASSERT_NE(note, nullptr);
            EXPECT_LE(note->box.bottom, least_window::kAreaBottom) << f->focus_key;
        }
    }
}

// Amounts typed plain read grouped while another field has the focus, and a choice in focus
// shows the beginning of its value, in the least window's real type.
TEST(LeastWindowTools, GenerateSalesAmountsGroupedAndChoicesFromTheirStart) {
    LeastTools a;
    FormEditor* f = a.generate_sales();
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* basis;
        const char* key;
        const char* typed;
        const char* shown;
    } cases[] = {{kBasisTotal, "total", "500000000", "50,00,00,000.00"},
                 {kBasisAverage, "avg", "25000000", "2,50,00,000.00"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.basis);
        ASSERT_TRUE(a.set("basis", k.basis));
        ASSERT_TRUE(a.set(k.key, k.typed));
        f->focus("from");
        const RecordingCanvas unfocused = a.paint();
        const RecordingCanvas::Text* amount = unfocused.find_text(k.shown);
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(amount->drawn, amount->text);
        for (const char* key : {"basis", "pmode"}) {
            f->focus(key);
            const RecordingCanvas focused = a.paint();
            least_window::expect_fits(focused);
            // The value's text: the one drawn from the value's left edge on the field's row.
            const Cell* cell = f->focused();
            ASSERT_NE(cell, nullptr);
            const int top = f->cell_rect(*cell).top;
            const RecordingCanvas::Text* choice = nullptr;
            for (const auto& t : focused.texts())
                if (t.box.left == cell->value_x && t.box.top == top) choice = &t;
            ASSERT_NE(choice, nullptr) << key;
            const std::string value = f->values[key];
            EXPECT_EQ(choice->drawn.rfind(value.substr(0, 6), 0), 0u) << choice->drawn;
        }
    }
}

// The item-wise list over the form, and Item Setting, each with the pick list of its blank row
// open: they fit the least window, the list hides neither their column heads nor the line under
// the rows, and quantities typed plain read grouped, as the summary under them reads.
TEST(LeastWindowTools, ItemWiseListAndItemSettingWithTheirListsOpen) {
    LeastTools a;
    FormEditor* f = a.generate_sales();
    ASSERT_TRUE(a.set("basis", kBasisItemwise));
    f->focus("list");
    a.type(u'y');
    GridPopup* g = a.grid();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(a.set_cell(*g, "0:what", kRack));
    ASSERT_TRUE(a.set_cell(*g, "0:qty", "2500"));
    ASSERT_TRUE(a.set_cell(*g, "0:value", "12,34,56,789"));
    ASSERT_TRUE(a.set_cell(*g, "1:what", "Cast Iron Tawa"));
    ASSERT_TRUE(a.set_cell(*g, "1:qty", "1201"));
    g->focus("2:what");
    RecordingCanvas list = a.paint();
    least_window::expect_fits(list);
    ASSERT_TRUE(g->focus_has_list());
    ASSERT_NE(list.find_text("Items and HSN"), nullptr);
    for (const char* figure : {"2,500", "1,201", "12,34,56,789.00"}) {
        const RecordingCanvas::Text* t = list.find_text(figure);
        ASSERT_NE(t, nullptr) << figure;
        EXPECT_EQ(t->drawn, t->text);
    }
    const RecordingCanvas::Text* summary = list.find_text_containing("quantity 3,701");
    ASSERT_NE(summary, nullptr);
    // The pick list's panel: the fill behind the band of its title.
    auto under_a_list = [](const RecordingCanvas& c, const DeviceRect& r) {
        for (const char* title : {"Items and HSN", "Stock Items"}) {
            const RecordingCanvas::Text* t = c.find_text(title);
            if (!t) continue;
            for (const auto& fill : c.fills())
                if (fill.colour == Theme::band && fill.rect.top == t->box.top && fill.rect.left == t->box.left - 10 &&
                    screen_rules::intersects(fill.rect, r))
                    return true;
        }
        return false;
    };
    for (const char* head : {"Item / HSN", "Unit", "Quantity", "Value", "Value is"}) {
        ASSERT_NE(list.find_text(head), nullptr) << head;
        EXPECT_FALSE(under_a_list(list, list.find_text(head)->box)) << head;
    }
    EXPECT_FALSE(under_a_list(list, summary->box));
    a.app.pop();
    a.app.pop();

    item_setting_grid(a.app);
    g = a.grid();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(a.set_cell(*g, "0:item", kRack));
    ASSERT_TRUE(a.set_cell(*g, "0:min", "1000"));
    ASSERT_TRUE(a.set_cell(*g, "0:max", "250000"));
    g->focus("1:item");
    RecordingCanvas setting = a.paint();
    least_window::expect_fits(setting);
    ASSERT_TRUE(g->focus_has_list());
    ASSERT_NE(setting.find_text("Stock Items"), nullptr);
    for (const char* figure : {"1,000", "2,50,000"}) EXPECT_NE(setting.find_text(figure), nullptr) << figure;
    for (const char* head : {"Stock Item", "At least", "At most", "Decimals"}) {
        ASSERT_NE(setting.find_text(head), nullptr) << head;
        EXPECT_FALSE(under_a_list(setting, setting.find_text(head)->box)) << head;
    }
}

// The preview of invoices worth crores, made for a party with a long name: its cards, its
// summary and its table fit the least window, every figure whole.
TEST(LeastWindowTools, GeneratedSalesPreview) {
    LeastTools a;
    FormEditor* f = a.generate_sales();
    f->values["from"] = date_text(a.app.period_from);
    f->values["to"] = date_text(add_days(a.app.period_from, 6));
    f->values["off"] = "";
    f->values["party"] = kParty;
    f->values["total"] = "50,00,00,000";
    f->values["count"] = "12";
    a.accept();
    for (int i = 0; i < 200 && dynamic_cast<ProgressScreen*>(a.app.top()); ++i) a.window.fire(App::kProgressTimer);
    SalesPreview* preview = dynamic_cast<SalesPreview*>(a.app.top());
    ASSERT_NE(preview, nullptr) << a.app.message_text;
    ASSERT_FALSE(preview->planner->sales.empty());
    const RecordingCanvas c = a.paint();
    least_window::expect_fits(c);
    size_t figures = 0;
    for (const auto& t : c.texts()) {
        if (t.box.left >= least_window::kAreaRight || !figure_text(t.text)) continue;
        ++figures;
        EXPECT_EQ(t.drawn, t.text);
    }
    EXPECT_GT(figures, 20u);
}

// Item-wise profit %: its columns, built for a wide window, move into the least one, so each
// item's average cost and sales rate read whole left of the key panel.
TEST(LeastWindowTools, ItemWiseProfitGrid) {
    LeastTools a;
    a.open_auto_entry();
    ASSERT_TRUE(a.choose("Profit Setting (profit % for Generate Sales)"));
    ASSERT_TRUE(a.choose("Item-wise profit % (all items; new items separately)"));
    ASSERT_NE(dynamic_cast<ProfitGrid*>(a.app.top()), nullptr);
    const RecordingCanvas c = a.paint();
    least_window::expect_fits(c);
    for (const char* head : {"Average cost", "Profit %", "Sales rate"}) {
        const RecordingCanvas::Text* t = c.find_text(head);
        ASSERT_NE(t, nullptr) << head;
        EXPECT_LE(t->box.right, least_window::kAreaRight) << head;
    }
    size_t rates = 0;
    for (const auto& t : c.texts())
        if (t.box.top > least_window::kAreaTop + 60 && figure_text(t.text)) {
            ++rates;
            EXPECT_EQ(t.drawn, t.text);
        }
    EXPECT_GE(rates, 2u);
}

}  // namespace least_window_tools_test
