// The voucher screen's popups and lists: bill-wise and cost-centre allocations (by grid and by
// default rules), the ship-to form, the pick lists with their columns, and the keys that open
// them, over a real company file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/grid_popup.h"
#include "core/number_text.h"
#include "tests/support/voucher_app.h"

namespace voucher_popups_test {

namespace {

Key vkey(int32_t code, bool ctrl = false, bool alt = false) { return Key{code, 0, ctrl, alt, false}; }

// The row's cells joined by "|": a bill-wise row's five, or a cost-centre row's two.
std::string row_text(const GridPopup::Row& r) {
    const bool cc = r.count("cc") != 0;
    std::string out;
    for (const char* k : cc ? std::vector<const char*>{"cc", "amt"}
                            : std::vector<const char*>{"type", "name", "due", "amt", "side"}) {
        auto it = r.find(k);
        out += std::string(out.empty() ? "" : "|") + (it == r.end() ? "" : it->second);
    }
    return out;
}

// Sorted: the order of bills of one date is not what these tests look at.
std::vector<std::string> bills_of(Books& b, const std::string& ledger) {
    std::vector<std::string> out;
    for (const PendingBill& p : b.pending_bills(b.ledger_by_name(ledger)->id, 30000101))
        out.push_back((p.name.empty() ? "-" : p.name) + " " + std::to_string(p.amount));
    std::sort(out.begin(), out.end());
    return out;
}

// A supplier with bill-wise details, a customer with credit days, two cost centres.
void party_company(CompanyFixture& c) {
    c.books.set_meta("f_costcentre", "1");
    c.ledger("Gupta Suppliers", "Sundry Creditors", true);
    c.ledger("Mehta & Sons", "Sundry Debtors", true, 30);
    c.ledger("Rent", "Indirect Expenses");
    Ledger l = *c.books.ledger_by_name("Rent");
    l.cost_centres = true;
    c.books.save_ledger(l);
    c.cost_centre("Office");
    c.cost_centre("Godown");
}

// A purchase bill of 3,000.00 from Gupta Suppliers, still unpaid.
void pending_purchase_bill(VoucherApp& v) {
    Books& b = v.books();
    LedgerEntry sup = CompanyFixture::entry(b.ledger_by_name("Gupta Suppliers")->id, -300000);
    sup.bills = {CompanyFixture::bill("New Ref", "P-17", -300000)};
    Voucher j = v.co.voucher("Journal", 20260501, {CompanyFixture::entry(b.ledger_by_name("Rent")->id, 300000), sup});
    b.save_voucher(j);
}

// A new Payment with one line of that ledger and amount; the popup the amount opened, if any.
GridPopup* payment_line(VoucherApp& v, const std::string& ledger, const std::string& amount) {
    v.open("Payment");
    if (!v.type("l0:led", ledger) || !v.type("l0:amt", amount)) return nullptr;
    return dynamic_cast<GridPopup*>(v.app.top());
}

}  // namespace

// The first row a Payment line of 5,000.00 to a bill-wise supplier offers: On Account without a
// name cell when nothing is pending, the whole amount against the oldest pending bill otherwise.
TEST(BillWise, DefaultRowOfAPaymentLine) {
    for (bool pending : {false, true}) {
        VoucherApp v(party_company);
        v.books().today = 20260601;
        if (pending) pending_purchase_bill(v);
        VoucherScreen* s = v.open("Payment");
        ASSERT_TRUE(v.type("l0:led", "Gupta Suppliers"));
        ASSERT_TRUE(v.type("l0:amt", "5000"));
        auto* g = dynamic_cast<GridPopup*>(v.app.top());
        ASSERT_NE(g, nullptr) << pending;
        EXPECT_EQ(g->title(), "Bill-wise Details for: Gupta Suppliers   (5,000.00 Dr)");
        ASSERT_EQ(g->rows.size(), 1u);
        EXPECT_EQ(row_text(g->rows[0]), pending ? "Agst Ref|P-17||5,000.00|Dr" : "On Account|||5,000.00|Dr");
        g->relayout();
        EXPECT_EQ(g->find_cell("0:name") >= 0, pending) << "On Account has no name cell";
        EXPECT_EQ(g->footer(), "Allocated 5,000.00 Dr  of  5,000.00 Dr");
        g->accept();
        ASSERT_EQ(v.screen(), s);
        ASSERT_EQ(s->lines[0].bills.size(), 1u);
        EXPECT_TRUE(s->lines[0].bills_set);
        EXPECT_EQ(s->lines[0].bills[0].amount, 500000);
        v.accept();
        EXPECT_EQ(v.app.message_text.rfind("Saved Payment No. 1", 0), 0u) << v.app.message_text;
        EXPECT_EQ(bills_of(v.books(), "Gupta Suppliers"),
                  pending ? std::vector<std::string>{"P-17 200000"} : std::vector<std::string>{"- 500000"});
    }
}

// The grid's refusals keep it open with its rows; a row whose type was cleared is dropped.
TEST(BillWise, RefusalsKeepTheGridOpen) {
    VoucherApp v(party_company);
    v.books().today = 20260601;
    auto* g = payment_line(v, "Gupta Suppliers", "5000");
    VoucherScreen* s = dynamic_cast<VoucherScreen*>(v.app.screens[v.app.screens.size() - 2].get());
    ASSERT_NE(g, nullptr);
    struct Case {
        std::vector<GridPopup::Row> rows;
        std::string error;
    } cases[] = {
        {{{{"type", "New Ref"}, {"name", "A"}, {"amt", "3,000.00"}, {"side", "Dr"}},
          {{"type", "New Ref"}, {"name", "B"}, {"amt", "1,000.00"}, {"side", "Dr"}}},
         "Allocate the full amount: 5,000.00"},
        {{{{"type", "New Ref"}, {"name", " "}, {"amt", "5,000.00"}, {"side", "Dr"}}}, "Enter a bill name"},
        {{{{"type", "New Ref"}, {"name", "A"}, {"amt", "5,000.00"}, {"side", "Cr"}}},
         "Allocate the full amount: 5,000.00"},
        {{{{"type", "Agst Ref"}, {"name", "A"}, {"amt", "4,000.00"}, {"side", "Dr"}},
          {{"type", ""}, {"name", "B"}, {"amt", "1,000.00"}, {"side", "Dr"}}},
         "Allocate the full amount: 5,000.00"},
    };
    for (const Case& c : cases) {
        g->rows = c.rows;
        g->error.clear();
        g->accept();
        EXPECT_EQ(g->error, c.error);
        EXPECT_EQ(v.app.top(), g);
        EXPECT_TRUE(s->lines[0].bills.empty());
    }
    // Typing a type on a blank row fills the side; the Agst Ref name fills the pending amount.
    g->rows.clear();
    ASSERT_TRUE(type_into(g, "0:type", "On Account"));
    EXPECT_EQ(g->rows[0]["side"], "Dr");
    g->rows = {{{"type", "New Ref"}, {"name", "A"}, {"amt", "4,000.00"}, {"side", "Dr"}},
               {{"type", "On Account"}, {"amt", "1,000.00"}, {"side", "Dr"}}};
    g->accept();
    EXPECT_NE(v.app.top(), g);
    ASSERT_EQ(s->lines[0].bills.size(), 2u);
    EXPECT_EQ(s->lines[0].bills[1].kind, "On Account");
}

// With "billdef" a payment is split over the pending bills without a grid; a Sales invoice line
// becomes one New Ref named after the voucher number, due after the credit days.
TEST(BillWise, DefaultRulesWithoutAGrid) {
    VoucherApp v(party_company);
    v.books().today = 20260601;
    pending_purchase_bill(v);
    v.books().set_meta("cfg.voucher.Payment.billdef", "Yes");
    VoucherScreen* s = v.open("Payment");
    ASSERT_TRUE(v.type("l0:led", "Gupta Suppliers"));
    ASSERT_TRUE(v.type("l0:amt", "5000"));
    ASSERT_EQ(v.screen(), s) << "no grid";
    std::vector<std::string> got;
    for (const BillAlloc& b : s->lines[0].bills) got.push_back(b.kind + " " + b.name + " " + std::to_string(b.amount));
    EXPECT_EQ(got, (std::vector<std::string>{"Agst Ref P-17 300000", "On Account  200000"}));

    v.books().set_meta("cfg.voucher.Sales.billdef", "Yes");
    VoucherScreen* inv = v.open("Sales");
    ASSERT_NE(inv, nullptr);
    inv->date_cell = "10-6-2026";
    LedgerLine l;
    l.ledger = "Mehta & Sons";
    l.amount = "1,000.00";
    inv->lines.insert(inv->lines.begin(), l);
    inv->bill_popup(0, false);
    ASSERT_EQ(inv->lines[0].bills.size(), 1u);
    const BillAlloc& b = inv->lines[0].bills[0];
    EXPECT_EQ(b.kind + " " + b.name + " " + std::to_string(b.amount) + " " + std::to_string(b.due),
              "New Ref " + inv->number + " -100000 20260710");
}

// New Ref on a journal, then a Receipt against it with an On Account rest: pending_bills shows
// what is still open of each.
TEST(BillWise, SavedAllocationsShowInPendingBills) {
    VoucherApp v(party_company);
    v.books().today = 20260601;
    v.open("Journal");
    ASSERT_TRUE(v.type("l0:led", "Mehta & Sons"));
    ASSERT_TRUE(v.type("l0:amt", "1000"));
    auto* g = dynamic_cast<GridPopup*>(v.app.top());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(row_text(g->rows[0]), "New Ref|1|1-Jul-26|1,000.00|Dr") << "journal number, 30 credit days";
    g->accept();
    ASSERT_TRUE(v.type("l1:side", "Cr"));
    ASSERT_TRUE(v.type("l1:led", "Sales"));
    EXPECT_EQ(v.screen()->lines[1].amount, "1,000.00");
    v.accept();
    ASSERT_EQ(v.app.message_text, "Saved Journal No. 1") << v.screen()->error;

    v.open("Receipt");
    ASSERT_TRUE(v.type("l0:led", "Mehta & Sons"));
    ASSERT_TRUE(v.type("l0:amt", "700"));
    g = dynamic_cast<GridPopup*>(v.app.top());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title(), "Bill-wise Details for: Mehta & Sons   (700.00 Cr)");
    EXPECT_EQ(row_text(g->rows[0]), "Agst Ref|1||700.00|Cr");
    g->rows[0]["amt"] = "600.00";
    g->rows.push_back({{"type", "On Account"}, {"amt", "100.00"}, {"side", "Cr"}});
    EXPECT_EQ(g->footer(), "Allocated 700.00 Cr  of  700.00 Cr");
    g->accept();
    ASSERT_NE(v.screen(), nullptr);
    v.accept();
    ASSERT_EQ(v.app.message_text, "Saved Receipt No. 1");
    EXPECT_EQ(bills_of(v.books(), "Mehta & Sons"), (std::vector<std::string>{"- -10000", "1 40000"}));
}

// Cost centres for 1,000.00: a picked centre takes what is left; an empty grid clears, a short
// one is refused; the saved entry carries the split.
TEST(CostCentres, SplitOfALine) {
    VoucherApp v(party_company);
    v.books().today = 20260601;
    auto* g = payment_line(v, "Rent", "1000");
    VoucherScreen* s = dynamic_cast<VoucherScreen*>(v.app.screens[v.app.screens.size() - 2].get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title(), "Cost Centre Allocations for: Rent  (1,000.00)");
    ASSERT_TRUE(type_into(g, "0:cc", "Office"));
    EXPECT_EQ(g->rows[0]["amt"], "1,000.00");
    ASSERT_TRUE(type_into(g, "0:amt", "600"));
    ASSERT_TRUE(type_into(g, "1:cc", "Godown"));
    EXPECT_EQ(g->rows[1]["amt"], "400.00");
    EXPECT_EQ(g->footer(), "Allocated 1,000.00 of 1,000.00");
    g->rows[1]["amt"] = "300.00";
    g->accept();
    EXPECT_EQ(g->error, "Allocate the full amount: 1,000.00");
    g->rows[1]["cc"] = "Nowhere";
    g->accept();
    EXPECT_EQ(g->error, "Select a cost centre");
    g->rows[1] = {{"cc", "Godown"}, {"amt", "400.00"}};
    g->accept();
    ASSERT_EQ(v.screen(), s);
    ASSERT_EQ(s->lines[0].ccs.size(), 2u);
    v.accept();
    const Voucher saved = v.books().load_voucher(v.last_voucher());
    ASSERT_EQ(saved.entries[0].ccs.size(), 2u);
    EXPECT_EQ(saved.entries[0].ccs[0].amount, 60000);
    EXPECT_EQ(saved.entries[0].ccs[1].amount, 40000);

    // An empty grid clears the allocations.
    s = v.screen();
    s->lines[0].ledger = "Rent";
    s->lines[0].amount = "50.00";
    s->lines[0].ccs = {CcAlloc{v.books().cost_centre_by_name("Office")->id, 5000}};
    s->cc_popup(0);
    g = dynamic_cast<GridPopup*>(v.app.top());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(row_text(g->rows[0]), "Office|50.00");
    g->rows.clear();
    g->accept();
    EXPECT_TRUE(s->lines[0].ccs.empty());
}

// A popup writes into the line it was opened for even after lines moved, and nothing at all
// once its voucher screen is closed.
TEST(AllocationPopups, StableLineAndClosedScreen) {
    VoucherApp v(party_company);
    v.books().today = 20260601;
    auto* g = payment_line(v, "Rent", "1000");
    VoucherScreen* s = dynamic_cast<VoucherScreen*>(v.app.screens[v.app.screens.size() - 2].get());
    ASSERT_NE(g, nullptr);
    // A line put in front of the one the grid belongs to.
    LedgerLine other;
    other.ledger = "Rent";
    other.amount = "5.00";
    s->lines.insert(s->lines.begin(), other);
    g->rows = {{{"cc", "Office"}, {"amt", "1,000.00"}}};
    g->accept();
    EXPECT_TRUE(s->lines[0].ccs.empty());
    ASSERT_EQ(s->lines[1].ccs.size(), 1u);
    EXPECT_EQ(s->lines[1].ccs[0].amount, 100000);

    // The voucher screen leaves while its grid is open: retired, then deleted.
    s->cc_popup(1);
    g = dynamic_cast<GridPopup*>(v.app.top());
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(v.app.retire(s));
    g->rows = {{{"cc", "Godown"}, {"amt", "1,000.00"}}};
    g->accept();
    EXPECT_EQ(v.app.top(), v.app.screens.front().get()) << "the grid closed";
    v.app.key(vkey(0x7A));  // any key: the retired screens are deleted

    // A bill-wise grid of a deleted screen writes nothing either (ASan sees any touch).
    VoucherScreen* p = v.open("Payment");
    ASSERT_TRUE(v.type("l0:led", "Gupta Suppliers"));
    ASSERT_TRUE(v.type("l0:amt", "10"));
    g = dynamic_cast<GridPopup*>(v.app.top());
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(v.app.retire(p));
    v.app.retired.clear();
    g->accept();
    EXPECT_TRUE(g->error.empty());
}

// The consignee: "Same as party" and the party's own name clear it without a form; another
// customer fills the form from the ledger; a typed name opens it with the company's state.
TEST(ShipTo, NameSetterAndForm) {
    VoucherApp v([](CompanyFixture& c) {
        gst_company(c);
        Ledger l = *c.books.ledger_by_name("Delhi Mart");
        l.address = "12 Chandni Chowk";
        l.gstin = "07AAACD1234F1Z9";
        c.books.save_ledger(l);
    });
    VoucherScreen* s = v.open("Sales");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->shows_ship_to());
    ASSERT_TRUE(v.type("party", "Jain Stores"));
    EXPECT_TRUE(s->extra_key(vkey(0x53, false, true)));
    EXPECT_EQ(v.app.message_text, "Type the consignee in 'Ship to' first");
    EXPECT_TRUE(v.app.message_error);

    ASSERT_TRUE(v.type("ship", "JAIN STORES"));
    EXPECT_EQ(v.app.top(), s) << "the party's own name opens no form";
    ASSERT_TRUE(v.type("ship", "delhi mart"));
    auto* f = dynamic_cast<FormEditor*>(v.app.top());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Ship To (consignee): Delhi Mart");
    EXPECT_EQ(f->values["addr"], "12 Chandni Chowk");
    EXPECT_EQ(f->values["state"], "Delhi");
    struct Case {
        std::string gstin, error, stored;
    } cases[] = {
        {"07AAACD1234F1Z", "GSTIN is invalid (check digit mismatch)", ""},
        {"07AAACD1234F1Z8", "GSTIN is invalid (check digit mismatch)", ""},
        {"07aaacd1234f1z9", "", "07AAACD1234F1Z9"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        s->ship_gstin = "unchanged";
        f->values["gstin"] = c.gstin;
        f->error.clear();
        f->accept();
        EXPECT_EQ(f->error, c.error) << c.gstin;
        EXPECT_EQ(s->ship_gstin, c.error.empty() ? c.stored : "unchanged") << c.gstin;
        if (c.error.empty()) {
            EXPECT_EQ(v.app.top(), s);
            s->ship_popup();
            f = dynamic_cast<FormEditor*>(v.app.top());
            ASSERT_NE(f, nullptr);
        }
    }
    v.app.pop();
    ASSERT_TRUE(v.type("ship", "Same as party"));
    EXPECT_EQ(s->ship_name + s->ship_addr + s->ship_state + s->ship_gstin, "");
    ASSERT_TRUE(v.type("ship", "Site Office"));
    f = dynamic_cast<FormEditor*>(v.app.top());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->values["addr"], "");
    EXPECT_EQ(f->values["state"], "Rajasthan");
    f->values["addr"] = "Plot 4, RIICO";
    f->accept();
    std::vector<Opt> rows = s->ship_options();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1].text, "Same as party");
    EXPECT_EQ(rows[1].detail, "Bill To = Ship To");
    Voucher out;
    s->to_voucher(out, true);
    EXPECT_EQ(out.ship_name + "|" + out.ship_addr + "|" + out.ship_state, "Site Office|Plot 4, RIICO|Rajasthan");
}

// The party list: heads, group note, closing balance with its side, found by GSTIN and alias.
TEST(PickLists, LedgerAndItemRows) {
    VoucherApp v([](CompanyFixture& c) {
        gst_company(c);
        Ledger l = *c.books.ledger_by_name("Delhi Mart");
        l.gstin = "07AAACD1234F1Z9";
        l.alias = "DM";
        c.books.save_ledger(l);
        const int64_t id = l.id;
        Voucher j = c.voucher("Journal", 20260420,
                              {CompanyFixture::entry(c.books.ledger_by_name("Cash")->id, 25000),
                               CompanyFixture::entry(id, -25000)});
        c.books.save_voucher(j);
        StockItem it = *c.books.item_by_name("Widget");
        it.part_no = "WX-9";
        c.books.save_item(it);
    });
    v.books().today = 20260601;
    VoucherScreen* s = v.open("Sales");
    ASSERT_TRUE(v.type("party", "Delhi"));
    EXPECT_EQ(s->party, "Delhi Mart");
    s->focus("party");
    s->fresh = true;
    std::vector<Opt> rows = s->list_rows();
    EXPECT_EQ(s->list_heads, (std::vector<std::string>{"GSTIN", "Closing Balance"}));
    auto row = std::find_if(rows.begin(), rows.end(), [](const Opt& o) { return o.text == "Delhi Mart"; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->detail, "Sundry Debtors");
    EXPECT_EQ(row->columns, (std::vector<std::string>{"07AAACD1234F1Z9", "250.00 Cr"}));
    for (const char* typed : {"07AAAC", "DM"}) {
        s->edit = utf8_to_utf16(typed);
        s->fresh = false;
        rows = s->list_rows();
        ASSERT_FALSE(rows.empty()) << typed;
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const Opt& o) { return o.text == "Delhi Mart"; }))
            << typed;
    }
    std::vector<Opt> items = item_rows(*s);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].columns, (std::vector<std::string>{"HSN|62", "GST|44", "Closing|92", "Avg Rate|78", "Value|96"}));
    EXPECT_EQ(items[1].text, "Widget");
    ASSERT_EQ(items[1].columns.size(), 5u);
    EXPECT_EQ(items[1].columns[0], "8471");
    EXPECT_EQ(items[1].columns[2] + items[1].columns[3] + items[1].columns[4], "") << "no stock";
    EXPECT_NE(items[1].keywords.find("WX-9"), std::string::npos);
}

// Operators listed once each, ledgers first; pending notes then orders of the party.
TEST(PickLists, OperatorsAndPendingLinks) {
    VoucherApp v([](CompanyFixture& c) {
        gst_company(c);
        for (const char* name : {"Jain Stores", "Delhi Mart"}) {
            Ledger l = *c.books.ledger_by_name(name);
            l.eco_gstin = "08AAACF1234A1ZF";
            c.books.save_ledger(l);
        }
    });
    Books& b = v.books();
    b.today = 20260601;
    Voucher used = v.co.voucher("Journal", 20260410,
                                {CompanyFixture::entry(b.ledger_by_name("Cash")->id, 100),
                                 CompanyFixture::entry(b.ledger_by_name("Sales")->id, -100)});
    const int64_t first = b.save_voucher(used);
    used.id = 0;
    used.number.clear();
    const int64_t second = b.save_voucher(used);
    Stmt(b.db, "UPDATE vouchers SET eco=? WHERE id=?").bind(std::string("27AAACE9999Z1ZX")).bind(first).run();
    Stmt(b.db, "UPDATE vouchers SET eco=? WHERE id=?").bind(std::string("08AAACF1234A1ZF")).bind(second).run();
    VoucherScreen* s = v.open("Sales");
    std::vector<std::string> got;
    for (const Opt& o : eco_rows(*s)) got.push_back(o.text + " / " + o.detail);
    EXPECT_EQ(got, (std::vector<std::string>{" / not through an operator", "08AAACF1234A1ZF / on Delhi Mart",
                                             "27AAACE9999Z1ZX / used before"}));

    s->party = "Jain Stores";
    EXPECT_TRUE(link_rows(*s).empty()) << "nothing pending";
    const int64_t widget = b.item_by_name("Widget")->id;
    Voucher note;
    note.vtype = v.co.vtype("Delivery Note");
    note.date = 20260505;
    note.party = b.ledger_by_name("Jain Stores")->id;
    note.number = "DN/1";
    note.inv = {CompanyFixture::line(widget, 4, 100, 40000)};
    note.inv[0].tracking_no = "DN/1";
    b.save_voucher(note);
    Voucher order = note;
    order.id = 0;
    order.vtype = v.co.vtype("Sales Order");
    order.number = "SO/5";
    order.inv = {CompanyFixture::line(widget, 2, 100, 20000)};
    order.inv[0].order_no = "SO/5";
    order.inv[0].tracking_no.clear();
    b.save_voucher(order);
    got.clear();
    for (const Opt& o : link_rows(*s)) got.push_back(o.text + " / " + o.detail);
    ASSERT_EQ(got.size(), 3u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[0], "Not Applicable / ");
    EXPECT_EQ(got[1], "Tracking DN/1 | Widget / 4 Nos");
    EXPECT_EQ(got[2], "Order SO/5 | Widget / 2 Nos");

    // Each new line first offers the links; a picked order fills the line, "Not Applicable"
    // shows the item cell under the link.
    ASSERT_TRUE(v.type("party", "Jain Stores"));
    EXPECT_GE(s->find_cell("i0:link"), 0);
    EXPECT_LT(s->find_cell("i0:item"), 0);
    ASSERT_TRUE(v.type("i0:link", "Order SO/5 | Widget"));
    const VoucherScreen::InvLine& l = s->items[0];
    EXPECT_EQ(l.item + "|" + l.qty + "|" + l.order_no + "|" + l.link_label, "Widget|2|SO/5|Order SO/5 | Widget");
    EXPECT_EQ(s->items[0].amount, "200.00");
    EXPECT_GE(s->find_cell("i0:item"), 0);
    ASSERT_TRUE(v.type("i1:link", "Not Applicable"));
    EXPECT_GE(s->find_cell("i1:item"), 0);
    EXPECT_TRUE(s->items[1].item.empty());
    s->party = "Nobody";
    EXPECT_TRUE(link_rows(*s).empty());
    apply_link(*s, 1, "Order SO/5 | Widget");
    EXPECT_TRUE(s->items[1].item.empty()) << "no party: nothing to link";
}

// Every key this screen adds, as a table: what it says, and whether it was handled.
TEST(VoucherKeys, NarrationPrintAndPopupKeys) {
    VoucherApp v(party_company);
    Books& b = v.books();
    b.today = 20260601;
    std::vector<Voucher> printed;
    v.app.hooks.print_voucher = [&printed](App&, const Voucher& x) { printed.push_back(x); };
    Voucher earlier = v.co.voucher("Payment", 20260510,
                                   {CompanyFixture::entry(b.ledger_by_name("Rent")->id, 100),
                                    CompanyFixture::entry(b.ledger_by_name("Cash")->id, -100)});
    earlier.narration = "Monthly rent";
    const int64_t id = b.save_voucher(earlier);
    VoucherScreen* s = v.open("Payment");
    ASSERT_TRUE(v.type("l0:led", "Rent"));
    s->lines[0].amount = "40.00";
    s->lines[0].ccs = {CcAlloc{b.cost_centre_by_name("Office")->id, 4000}};
    struct Case {
        Key key;
        bool handled;
        std::string message;
    } cases[] = {
        {vkey(0x52, true), true, "Narration repeated"},
        {vkey(0x50, true), true, ""},
        {vkey(0x50, false, true), true, ""},
        {vkey(0x42, false, true), false, ""},  // Alt+B: invoices only
        {vkey(0x53, false, true), false, ""},  // Alt+S: ship-to only
        {vkey(0x48, true), false, ""},         // Ctrl+H: party bases only
    };
    for (const Case& c : cases) {
        v.app.message_text.clear();
        EXPECT_EQ(s->extra_key(c.key), c.handled) << c.key.vk;
        EXPECT_EQ(v.app.message_text, c.message) << c.key.vk;
    }
    EXPECT_EQ(s->narration, "Monthly rent");
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].id, 0);
    ASSERT_EQ(printed[0].entries[0].ccs.size(), 1u);
    EXPECT_EQ(printed[0].entries[0].ccs[0].amount, 4000) << "the sign of its entry";

    s->lines[0].ledger = "Nobody";
    s->extra_key(vkey(0x50, true));
    EXPECT_EQ(v.app.message_text, "Cannot print yet: Ledger not found: Nobody");
    EXPECT_TRUE(v.app.message_error);
    EXPECT_EQ(printed.size(), 2u);

    // The saved voucher's own narration does not count; there is no other.
    v.app.pop();
    s = v.open("Payment", id);
    s->extra_key(vkey(0x52, true));
    EXPECT_EQ(v.app.message_text, "No earlier narration for Payment");
}

// The F12 options follow the type, the mode and the bill-wise feature.
TEST(VoucherKeys, ConfigOptionsPerType) {
    VoucherApp v(gst_company);
    auto keys = [&](const std::string& type) {
        VoucherScreen* s = v.open(type);
        std::vector<std::string> out;
        for (const ConfigOption& o : s->config_options()) out.push_back(o.key + "=" + o.def);
        v.app.pop();
        return out;
    };
    EXPECT_EQ(keys("Sales"), (std::vector<std::string>{"ref=Yes", "disc=Yes", "inclrate=Yes", "shipto=Yes", "descr=No",
                                                       "hsnrows=Yes", "billdef=No", "vchref=Yes", "narr=Yes",
                                                       "bal=Yes", "negwarn=Yes", "skipdate=No"}));
    EXPECT_EQ(keys("Payment"),
              (std::vector<std::string>{"billdef=No", "narr=Yes", "bal=Yes", "negcash=Yes", "skipdate=No"}));
    v.books().set_meta("f_billwise", "0");
    EXPECT_EQ(keys("Payment"), (std::vector<std::string>{"narr=Yes", "bal=Yes", "negcash=Yes", "skipdate=No"}));
    VoucherScreen* p = v.open("Purchase");
    EXPECT_EQ(p->config_options()[0].label, "Provide supplier invoice no. and date");
}

// A type that prints after saving opens the print menu of the saved voucher.
TEST(VoucherLifecycle, PrintAfterSaving) {
    VoucherApp v([](CompanyFixture& c) {
        c.ledger("Rent", "Indirect Expenses");
        VoucherType t = *c.books.vtype_by_name("Payment");
        t.print_after = true;
        c.books.save_vtype(t);
    });
    v.books().today = 20260601;
    std::vector<int64_t> printed;
    v.app.hooks.print_voucher_id = [&printed](App&, int64_t id) { printed.push_back(id); };
    v.open("Payment");
    ASSERT_TRUE(v.type("l0:led", "Rent"));
    ASSERT_TRUE(v.type("l0:amt", "12"));
    v.accept();
    EXPECT_EQ(printed, (std::vector<int64_t>{v.last_voucher()}));
}

// The type keys from an empty Journal: each opens a new voucher of its base (after the type
// picker when the base has several types); the Ctrl variants follow the current base.
TEST(VoucherKeys, TypeKeysOpenTheirBase) {
    VoucherApp v;
    for (const char* f : {"f_orders", "f_payroll", "f_optional", "f_rejections"}) v.books().set_meta(f, "1");
    struct Case {
        Key key;
        std::string from, base;
    } cases[] = {
        {vkey(0x73), "Journal", "Contra"},          {vkey(0x74), "Journal", "Payment"},
        {vkey(0x75), "Journal", "Receipt"},         {vkey(0x76), "Payment", "Journal"},
        {vkey(0x77), "Journal", "Sales"},           {vkey(0x78), "Journal", "Purchase"},
        {vkey(0x77, false, true), "Journal", "Credit Note"},
        {vkey(0x78, false, true), "Journal", "Debit Note"},
        {vkey(0x77, true), "Journal", "Sales Order"},
        {vkey(0x77, true), "Purchase", "Purchase Order"},
        {vkey(0x75, true), "Purchase", "Rejections Out"},
        {vkey(0x75, true), "Journal", "Rejections In"},
        {vkey(0x76, false, true), "Journal", "Stock Journal"},
        {vkey(0x76, true), "Journal", "Physical Stock"},
        {vkey(0x73, true), "Journal", "Payroll"},
        {vkey(0x79, true), "Journal", "Memorandum"},
    };
    for (const Case& c : cases) {
        v.app.pop_to_bottom();
        ASSERT_NE(v.open(c.from), nullptr) << c.from;
        v.app.key(c.key);
        for (int i = 0; i < 2 && !v.screen(); ++i) v.app.key(vkey(13));
        VoucherScreen* s = v.screen();
        ASSERT_NE(s, nullptr) << c.base << ": " << v.app.message_text;
        EXPECT_EQ(s->base, c.base);
        EXPECT_FALSE(s->altering);
    }
}

// Alt+B on an invoice splits the party amount: New Ref under the voucher number by default,
// due after the party's credit days; the footer then counts the allocations.
TEST(BillWise, PartyAmountOfAnInvoice) {
    VoucherApp v([](CompanyFixture& c) {
        party_company(c);
        c.item("Widget");
    });
    v.books().today = 20260601;
    VoucherScreen* s = v.open("Sales");
    ASSERT_NE(s, nullptr);
    s->date_cell = "1-6-2026";
    ASSERT_TRUE(v.type("party", "Mehta & Sons"));
    ASSERT_TRUE(v.type("sl", "Sales"));
    ASSERT_TRUE(v.type("i0:item", "Widget"));
    ASSERT_TRUE(v.type("i0:qty", "4"));
    ASSERT_TRUE(v.type("i0:rate", "250"));
    EXPECT_TRUE(s->extra_key(vkey(0x42, false, true)));
    auto* g = dynamic_cast<GridPopup*>(v.app.top());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title(), "Bill-wise Details for: Mehta & Sons   (1,000.00 Dr)");
    EXPECT_EQ(row_text(g->rows[0]), "New Ref|" + s->number + "|1-Jul-26|1,000.00|Dr");
    g->accept();
    EXPECT_TRUE(s->party_bills_set);
    RecordingCanvas canvas(1280, 800);
    v.app.paint(canvas);
    EXPECT_NE(canvas.find_text("Bill-wise: 1 allocation(s)  (Alt+B)"), nullptr);
    v.accept();
    EXPECT_EQ(v.app.message_text, "Saved Sales No. 1");
    EXPECT_EQ(bills_of(v.books(), "Mehta & Sons"), (std::vector<std::string>{"1 100000"}));
}

// A switch whose new screen cannot be built (its type went while the picker was open) keeps
// the typed voucher on screen, with the reason on the message line.
TEST(VoucherKeys, FailedSwitchKeepsTheTypedVoucher) {
    VoucherApp v(party_company);
    v.books().today = 20260601;
    VoucherScreen* s = v.open("Journal");
    ASSERT_TRUE(v.type("l0:led", "Purchase"));
    ASSERT_TRUE(v.type("l0:amt", "250"));
    v.app.key(vkey(0x78));  // F9: Purchase has several types, so the picker opens
    ASSERT_EQ(v.screen(), nullptr) << "the type picker";
    v.books().delete_master("vtype", v.books().vtype_by_name("Asset Purchase")->id);
    v.app.key(vkey(13));
    for (char c : std::string("Asset Purchase")) v.app.key(Key{0, static_cast<char16_t>(c), false, false, false});
    v.app.key(vkey(13));
    EXPECT_EQ(v.app.top(), s);
    EXPECT_EQ(v.app.message_text, "Voucher type not found: Asset Purchase");
    EXPECT_TRUE(v.app.message_error);
    ASSERT_FALSE(s->lines.empty());
    EXPECT_EQ(s->lines[0].ledger + " " + s->lines[0].amount, "Purchase 250.00");
}

}  // namespace voucher_popups_test
