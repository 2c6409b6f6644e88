// What the voucher screen draws besides its cells, read back from the recording canvas: the
// GST summary of an invoice, the heads of each mode, the footer totals and the notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/theme.h"
#include "tests/support/canvas_queries.h"
#include "tests/support/company_fixture.h"
#include "tests/support/voucher_app.h"

namespace voucher_drawing_test {

namespace {

struct Painted {
    RecordingCanvas canvas{1280, 800};
    explicit Painted(VoucherApp& v) { v.app.paint(canvas); }
    bool has(const std::string& text) const { return canvas.find_text(text) != nullptr; }
    bool has_part(const std::string& part) const { return canvas.find_text_containing(part) != nullptr; }
};

// gst_company with a second item at 12% under another HSN code.
void two_rate_company(CompanyFixture& c) {
    gst_company(c);
    StockItem it;
    it.name = "Gadget";
    it.unit = c.books.unit_by_symbol("Nos")->id;
    it.gst_rate = 12;
    it.hsn = "8517";
    c.books.save_item(it);
}

}  // namespace

// An intra-state invoice of two items at 18% and 12%: each tax line shows one row per HSN code
// with its half rate, taxable value and tax; the footer adds it all up.
TEST(VoucherDrawing, GstSummaryOfAnInvoice) {
    VoucherApp v(two_rate_company);
    v.books().today = 20260510;
    VoucherScreen* s = v.open("Sales");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(v.type("party", "Jain Stores"));
    ASSERT_TRUE(v.type("sl", "Sales"));
    ASSERT_TRUE(v.type("i0:item", "Widget"));
    ASSERT_TRUE(v.type("i0:qty", "2"));
    ASSERT_TRUE(v.type("i0:rate", "500"));
    ASSERT_TRUE(v.type("i1:item", "Gadget"));
    ASSERT_TRUE(v.type("i1:qty", "1"));
    ASSERT_TRUE(v.type("i1:rate", "1000"));
    s->focus("narr");
    Painted p(v);
    for (const char* text : {"HSN 8471", "HSN 8517", "@ 9%", "@ 6%", "Taxable 1,000.00", "Tax 90.00", "Tax 60.00",
                             "Taxable Value", "2,000.00", "Total: 2,300.00",
                             "Taxable Value: 2,000.00     Tax: 300.00", "18%", "12%", "Nos", "1", "2"})
        EXPECT_TRUE(p.has(text)) << text;
    const auto* cgst = p.canvas.find_text("@ 9%");
    ASSERT_NE(cgst, nullptr);
    EXPECT_EQ(cgst->colour, Theme::note);
    const auto* total = p.canvas.find_text("Total: 2,300.00");
    EXPECT_EQ(total->colour, Theme::text);
    EXPECT_TRUE(p.has_part("Cur Bal: 0.00  \u2192  2,300.00 Dr")) << "the party's balance before and after";

    // With one HSN code the tax line carries it in its note instead of rows.
    s->items.erase(s->items.begin() + 1);
    s->relayout();
    Painted one(v);
    EXPECT_TRUE(one.has_part("HSN 8471  @ 9%  (fixed in voucher type)    Cur Bal: "));
    EXPECT_FALSE(one.has("Taxable 1,000.00"));

    // Without balances: no balance texts, no GST notes; heads and totals stay.
    v.books().set_meta("cfg.voucher.Sales.bal", "No");
    Painted plain(v);
    EXPECT_FALSE(plain.has_part("Cur Bal:"));
    EXPECT_FALSE(plain.has_part("@ 9%"));
    EXPECT_TRUE(plain.has("Name of Item"));
    EXPECT_TRUE(plain.has("Total: 1,180.00"));
}

// The heads, footer and notes of the other modes.
TEST(VoucherDrawing, HeadsFootersAndNotesByMode) {
    VoucherApp v([](CompanyFixture& c) {
        gst_company(c);
        c.ledger("City Bank", "Bank Accounts");
        c.ledger("Rent", "Indirect Expenses");
    });
    v.books().today = 20260510;  // a Sunday
    struct Case {
        std::string type;
        std::function<void(VoucherScreen&)> fill;
        std::vector<std::string> drawn;
    } cases[] = {
        {"Contra", [](VoucherScreen&) {}, {"From (Cr)", "Amount", "Contra", "No.", "Sunday"}},
        {"Journal",
         [&v](VoucherScreen&) {
             ASSERT_TRUE(v.type("l0:led", "Rent"));
             ASSERT_TRUE(v.type("l0:amt", "300"));
             ASSERT_TRUE(v.type("l1:side", "Cr"));
             ASSERT_TRUE(v.type("l1:led", "Cash"));
             ASSERT_TRUE(v.type("l1:amt", "200"));
         },
         {"Particulars", "Debit", "Credit", "300.00", "200.00", "Difference: 100.00 Dr"}},
        {"Payment",
         [&v](VoucherScreen&) {
             ASSERT_TRUE(v.type("l0:led", "Rent"));
             ASSERT_TRUE(v.type("l0:amt", "75"));
         },
         {"Particulars", "75.00", "Cur Bal: 0.00  \u2192  75.00 Cr"}},
    };
    for (const Case& c : cases) {
        VoucherScreen* s = v.open(c.type);
        ASSERT_NE(s, nullptr);
        c.fill(*s);
        Painted p(v);
        for (const std::string& t : c.drawn) EXPECT_TRUE(p.has(t) || p.has_part(t)) << c.type << ": " << t;
        if (const auto* d = p.canvas.find_text("Difference: 100.00 Dr")) {
            EXPECT_EQ(d->colour, Theme::error);
        }
        v.app.pop();
    }

    // A ship-to name that is the party's in other letters shows as the party's; more than the
    // stock on hand is flagged on a new invoice only.
    VoucherScreen* s = v.open("Sales");
    ASSERT_TRUE(v.type("party", "Jain Stores"));
    s->ship_name = "JAIN STORES";
    ASSERT_TRUE(v.type("i0:item", "Widget"));
    ASSERT_TRUE(v.type("i0:qty", "3"));
    Painted p(v);
    EXPECT_TRUE(p.has("Same as Bill To (party)"));
    EXPECT_TRUE(p.has("Stock  - will go negative")) << "no stock at all";
    // Stock bought meanwhile (say, on another screen) shows on the next frame.
    auto buy = [&](double qty) {
        Books& b = v.app.books;
        LedgerEntry goods = CompanyFixture::entry(b.ledger_by_name("Purchase")->id, static_cast<int64_t>(qty * 1000));
        goods.inv = {CompanyFixture::line(b.item_by_name("Widget")->id, qty, 10, static_cast<int64_t>(qty * 1000))};
        Voucher bought;
        bought.vtype = b.vtype_by_name("Purchase")->id;
        bought.date = b.today;
        bought.entries = {goods, CompanyFixture::entry(b.ledger_by_name("Cash")->id, -static_cast<int64_t>(qty * 1000))};
        b.save_voucher(bought);
    };
    buy(2);
    EXPECT_TRUE(Painted(v).has_part("Stock 2 Nos - will go negative"));
    buy(5);
    EXPECT_FALSE(Painted(v).has_part("will go negative")) << "7 in stock, 3 sold";
    s->altering = true;
    Painted altering(v);
    EXPECT_FALSE(altering.has_part("will go negative"));
}

// The stock note marks only the lines that take stock out, each against what the lines above
// already took: a journal's consumption and the lines of an outward voucher, never production
// or inward lines. Wood: 10 in stock; everything else: none.
TEST(VoucherDrawing, TheNegativeStockNoteOnlyWhereStockLeaves) {
    VoucherApp v([](CompanyFixture& c) {
        gst_company(c);
        ItemOpening ten;
        ten.qty = 10;
        ten.rate = 200;
        ten.amount = 200000;
        std::vector<ItemOpening> openings{ten};
        StockItem wood;
        wood.name = "Wood";
        wood.unit = c.books.unit_by_symbol("Nos")->id;
        c.books.save_item(wood, &openings);
        for (const char* name : {"Plywood", "Dining Table", "Chair"}) c.item(name);
    });
    struct Line {
        int kind;  // 0 an invoice line, 1 consumption, 2 production
        const char* item;
        const char* qty;
        bool noted;
    };
    struct Case {
        const char* type;
        std::vector<Line> lines;
    } cases[] = {
        {"Stock Journal",
         {{1, "Wood", "4", false},
          {1, "Plywood", "2", true},
          {2, "Dining Table", "1", false},
          {2, "Chair", "4", false}}},
        // Six and six of ten: the second line takes it below nothing; moving twelve in does not.
        {"Stock Journal", {{1, "Wood", "6", false}, {1, "Wood", "6", true}, {2, "Wood", "12", false}}},
        {"Manufacturing Journal", {{1, "Plywood", "1", true}, {2, "Chair", "1", false}}},
        {"Sales", {{0, "Plywood", "1", true}, {0, "Wood", "3", false}}},
        {"Debit Note", {{0, "Plywood", "1", true}}},
        {"Delivery Note", {{0, "Wood", "11", true}}},
        {"Purchase", {{0, "Plywood", "5", false}}},
        {"Credit Note", {{0, "Chair", "1", false}}},
        {"Receipt Note", {{0, "Plywood", "5", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        VoucherScreen* s = v.open(c.type);
        ASSERT_NE(s, nullptr);
        if (s->find_cell("party") >= 0) {
            ASSERT_TRUE(v.type("party", "Jain Stores"));
        }
        std::vector<std::string> keys;
        for (const Line& l : c.lines) {
            // Into the blank line its kind keeps at its end.
            size_t at = s->items.size();
            for (size_t i = 0; i < s->items.size(); ++i)
                if (s->items[i].kind == l.kind && s->items[i].item.empty()) at = i;
            ASSERT_LT(at, s->items.size());
            const std::string key = "i" + std::to_string(at);
            ASSERT_TRUE(v.type(key + ":item", l.item));
            ASSERT_TRUE(v.type(key + ":qty", l.qty));
            keys.push_back(key + ":item");
        }
        s->focus("narr");
        Painted p(v);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const int at = s->find_cell(keys[i]);
            ASSERT_GE(at, 0);
            const Rect row = s->cell_rect(s->cells[static_cast<size_t>(at)]);
            bool noted = false;
            for (const auto& t : p.canvas.texts())
                noted = noted || (t.box.top == row.top && t.text.find("will go negative") != std::string::npos);
            EXPECT_EQ(noted, c.lines[i].noted) << c.lines[i].item << " " << c.lines[i].qty;
        }
        v.app.pop();
    }
}

// A type named in Tamil: the badge is as wide as its shaped name (not its UTF-8 bytes, three to a
// letter), the "No." label and the number cell follow it.
TEST(VoucherDrawing, TheBadgeFitsItsNameAndTheNumberFollowsIt) {
    const std::string tamil = "\xE0\xAE\x95\xE0\xAE\x9F\xE0\xAF\x8D\xE0\xAE\x9F\xE0\xAE\xA3\xE0\xAE\xAE\xE0\xAF\x8D";
    for (const std::string& name : {std::string("Payment"), tamil}) {
        SCOPED_TRACE(name);
        VoucherApp v([&name](CompanyFixture& c) {
            VoucherType t = *c.books.vtype_by_name("Payment");
            t.name = name;
            c.books.save_vtype(t);
        });
        VoucherScreen* s = v.open(name);
        ASSERT_NE(s, nullptr);
        Painted p(v);
        const RecordingCanvas::Text* badge = nullptr;
        for (const auto& t : p.canvas.texts())
            if (t.text == name && t.colour == Theme::text_on_accent) badge = &t;
        ASSERT_NE(badge, nullptr);
        const int need = RecordingCanvas::text_width(name, badge->font);
        EXPECT_GE(badge->box.width(), need);
        EXPECT_LE(badge->box.width(), need + 40);
        EXPECT_EQ(badge->drawn, name);
        const auto* no = content_text(p.canvas, "No.");
        ASSERT_NE(no, nullptr);
        EXPECT_GT(no->box.left, badge->box.right);
        const int at = s->find_cell("no");
        ASSERT_GE(at, 0);
        EXPECT_GT(s->cells[static_cast<size_t>(at)].value_x, no->box.left);
        EXPECT_LT(s->cells[static_cast<size_t>(at)].value_x, no->box.left + 80);
    }
}

// A quantity typed without grouping reads grouped in the item grid once the focus has left
// it, as the totals under the grid and the printed invoice write it; while it is typed in it
// reads as the user types it.
TEST(VoucherDrawing, QuantitiesReadGroupedOnceTyped) {
    VoucherApp v(gst_company);
    v.books().today = 20260510;
    VoucherScreen* s = v.open("Sales");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(v.type("party", "Jain Stores"));
    ASSERT_TRUE(v.type("sl", "Sales"));
    ASSERT_TRUE(v.type("i0:item", "Widget"));
    ASSERT_TRUE(v.type("i0:qty", "2500"));
    ASSERT_TRUE(v.type("i0:rate", "10"));
    s->focus("narr");
    Painted done(v);
    EXPECT_TRUE(done.has("2,500"));
    EXPECT_FALSE(done.has("2500"));
    s->focus("i0:qty");
    s->edit = utf8_to_utf16("12500");
    s->fresh = false;
    Painted typing(v);
    EXPECT_TRUE(typing.has("12500"));
}

// The ship-to line under the party, for a long address, in the smallest window (900 x 600):
// it ends inside the screen area, narrowed or with its mark, never under the key panel.
TEST(VoucherDrawing, TheShipToLineEndsInsideTheLeastWindow) {
    VoucherApp v(gst_company);
    v.books().today = 20260510;
    VoucherScreen* s = v.open("Sales");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(v.type("party", "Jain Stores"));
    ASSERT_TRUE(s->shows_ship_to());
    s->ship_name = "Jain Stores Warehouse";
    s->ship_addr = "Plot 14, RIICO Industrial Area, Sitapura Phase Two, Tonk Road, Near Chokhi Dhani, Jaipur - 302022";
    s->ship_state = "Rajasthan";
    RecordingCanvas c(900, 600);
    v.app.paint(c);
    const RecordingCanvas::Text* t = c.find_text_containing("Sitapura Phase Two");
    ASSERT_NE(t, nullptr);
    EXPECT_LE(t->box.right, 900 - 196);
    EXPECT_TRUE(t->drawn == t->text || t->drawn.ends_with("\xE2\x80\xA6")) << t->drawn;
}

// The balance lines in the smallest window (900 x 600), their figures in crores: a payment's
// account balance and an invoice's sales ledger balance end inside the screen area, whole.
TEST(VoucherDrawing, TheBalanceLinesEndInsideTheLeastWindow) {
    VoucherApp v([](CompanyFixture& c) {
        gst_company(c);
        c.ledger("Rent", "Indirect Expenses");
    });
    v.books().today = 20260510;
    struct Case {
        std::string type;
        std::function<void()> fill;
        std::string balance;
    } cases[] = {
        {"Payment",
         [&v] {
             ASSERT_TRUE(v.type("l0:led", "Rent"));
             ASSERT_TRUE(v.type("l0:amt", "1,23,45,67,890"));
         },
         "Cur Bal: 0.00  \u2192  1,23,45,67,890.00 Cr"},
        {"Sales",
         [&v] {
             ASSERT_TRUE(v.type("party", "Jain Stores"));
             ASSERT_TRUE(v.type("sl", "Sales"));
             ASSERT_TRUE(v.type("i0:item", "Widget"));
             ASSERT_TRUE(v.type("i0:qty", "1000"));
             ASSERT_TRUE(v.type("i0:rate", "1234567.89"));
         },
         "Cur Bal: 0.00  \u2192  1,23,45,67,890.00 Cr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_NE(v.open(c.type), nullptr);
        ASSERT_NO_FATAL_FAILURE(c.fill());
        RecordingCanvas canvas(900, 600);
        v.app.paint(canvas);
        const RecordingCanvas::Text* t = canvas.find_text(c.balance);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->drawn, t->text);
        EXPECT_LE(t->box.right, 900 - 196);
        v.app.pop();
    }
}

// A sales invoice in the smallest window (900 x 600) of a company with godowns and batches, its
// line worth hundreds of crores: every head of the item grid stands inside the screen area,
// "Amount" too, the line's figures are whole, and the key panel's keys end inside the panel,
// down to "F1: Help". Narrowing the window lays the grid out again.
TEST(VoucherDrawing, EveryColumnAndKeyInTheLeastWindow) {
    for (bool batches : {false, true}) {
        SCOPED_TRACE(batches ? "with batches" : "without batches");
        VoucherApp v(gst_company);
        if (batches) v.books().set_meta("f_batches", "1");
        v.books().today = 20260510;
        VoucherScreen* s = v.open("Sales");
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(v.type("party", "Jain Stores"));
        ASSERT_TRUE(v.type("sl", "Sales"));
        ASSERT_TRUE(v.type("i0:item", "Widget"));
        ASSERT_TRUE(v.type("i0:qty", "90,00,000"));
        ASSERT_TRUE(v.type("i0:rate", "2,512.35"));
        s->focus("narr");
        RecordingCanvas wide(1280, 800);
        v.app.paint(wide);
        RecordingCanvas c(900, 600);
        v.app.paint(c);
        const int right = 900 - 196;
        std::vector<std::string> heads;
        for (const ItemColumn& col : s->columns) {
            heads.push_back(col.head);
            EXPECT_LE(col.x + col.width, right) << col.key;
        }
        EXPECT_EQ(heads.back(), "Amount");
        EXPECT_EQ(s->columns.size(), batches ? 11u : 10u);
        for (const std::string& head : heads) {
            if (head.empty()) continue;
            const RecordingCanvas::Text* t = c.find_text(head);
            ASSERT_NE(t, nullptr) << head;
            EXPECT_LE(t->box.right, right) << head;
        }
        for (const char* figure : {"90,00,000", "2,512.35", "22,61,11,50,000.00", "18%", "8471"}) {
            const RecordingCanvas::Text* t = c.find_text(figure);
            ASSERT_NE(t, nullptr) << figure;
            EXPECT_EQ(t->drawn, t->text);
            EXPECT_LE(t->box.right, right) << figure;
        }
        bool help = false;
        for (const auto& t : c.texts()) {
            if (t.box.left < right || t.box.top < 56) continue;
            EXPECT_LE(t.box.bottom, 600 - 28) << t.text;
            help = help || t.text == "F1:";
        }
        EXPECT_TRUE(help);
    }
}

}  // namespace voucher_drawing_test
