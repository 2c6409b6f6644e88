// The voucher screen over a real company: entry through its cells, saving through the books,
// alteration round trips, recalculation and the lifecycle messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/number_text.h"
#include "tests/support/voucher_app.h"

namespace voucher_screen_test {

// Each case replaces the single line and resets its amount to 5.00, so an expected 5.00 shows that
// recalc left the amount alone. Worked: 3 x 33.33 = 99.99, less 10% is 89.991, shown as 89.99, and
// 2 x 10.50 gives 21.00.
TEST(VoucherRecalc, ItemAmountsFromQuantityRateAndDiscount) {
    VoucherApp v;
    v.books().set_meta("f_gst", "0");
    VoucherScreen* s = v.open("Stock Journal");
    ASSERT_NE(s, nullptr);
    struct Case {
        std::string qty, rate, disc, amount;
    } cases[] = {
        {"2", "10.50", "", "21.00"},
        {"3", "33.33", "10", "89.99"},
        {"", "10", "", "5.00"},  // no quantity: the amount stays
    };
    for (const Case& c : cases) {
        VoucherScreen::InvLine l;
        l.item = "Anything";
        l.qty = c.qty;
        l.rate = c.rate;
        l.disc = c.disc;
        l.amount = "5.00";
        // The whole items vector is replaced on each pass, so a case recalculates one line with
        // nothing carried over from the case before.
        s->items = {l};
        s->recalc();
        // The quantity and rate are streamed into the failure text to name the failing case.
        EXPECT_EQ(s->items[0].amount, c.amount) << c.qty << " x " << c.rate;
    }
}

// Kind 1 lines are consumption with fixed amounts, and kind 2 lines take their share. Worked:
// 100.00 + 50.00 = 150.00, plus 10% gives 165.00, spread over a production quantity of 2 + 1 = 3.
// That gives a rate of 55.00, so the lines get 110.00 and 55.00.
TEST(VoucherRecalc, ManufacturingJournalSpreadsConsumptionOverProduction) {
    VoucherApp v;
    VoucherScreen* s = v.open("Manufacturing Journal");
    ASSERT_NE(s, nullptr);
    // Only kind 1 lines are marked amount_fixed, so the kind 2 amounts are left blank for recalc
    // to fill from the spread.
    auto line = [](int kind, const std::string& qty, const std::string& amount) {
        VoucherScreen::InvLine l;
        l.item = "X";
        l.kind = kind;
        l.qty = qty;
        l.amount = amount;
        l.amount_fixed = kind == 1;
        return l;
    };
    s->items = {line(1, "1", "100.00"), line(1, "1", "50.00"), line(2, "2", ""), line(2, "1", "")};
    // The additional percentage is applied to the consumption total before it is spread: 10% of
    // 150.00 adds 15.00.
    s->addl_pct_text = "10";
    s->recalc();
    EXPECT_EQ(s->items[2].rate, "55.00");
    EXPECT_EQ(s->items[2].amount, "110.00");
    EXPECT_EQ(s->items[3].amount, "55.00");
}

// The total is rounded to whole rupees with halves going away from zero, and the Round Off line
// takes the difference. Worked: 1,234.50 gets 0.50 to reach 1,235, 1,234.49 gets (-)0.49, and
// (-)10.50 gets (-)0.50 to reach (-)11. A whole amount leaves the line empty rather than 0.00.
TEST(VoucherRecalc, RoundOffToTheRupee) {
    VoucherApp v(gst_company);
    VoucherScreen* s = v.open("Sales");
    ASSERT_NE(s, nullptr);
    // A Sales voucher on this company is expected to open in invoice mode; the round-off cases
    // assume it.
    ASSERT_EQ(s->mode, VoucherMode::invoice);
    struct Case {
        std::string total, roundoff;
    } cases[] = {{"1,234.50", "0.50"}, {"1,234.49", "(-)0.49"}, {"1,234.00", ""}, {"(-)10.50", "(-)0.50"}};
    for (const Case& c : cases) {
        // Items and lines are both cleared so that only the two lines built below feed the total.
        s->items.clear();
        s->lines.clear();
        LedgerLine typed;
        typed.ledger = "Discount";
        typed.amount = c.total;
        // The typed line is marked manual so its amount is the total the round-off works from.
        typed.manual = true;
        LedgerLine ro;
        ro.ledger = "Round Off";
        ro.auto_ = true;
        s->lines = {typed, ro};
        s->recalc();
        EXPECT_EQ(s->lines[1].amount, c.roundoff) << c.total;
    }
}

// A lowercase cgst line is already present before two calls to add_auto_ledgers. The count
// lowercases each name, so a CGST line added because the case differed would make the count 2.
TEST(VoucherRecalc, AutomaticLinesAddedOnceAndShownByTheParty) {
    VoucherApp v(gst_company);
    VoucherScreen* s = v.open("Sales");
    ASSERT_NE(s, nullptr);
    s->lines.assign(1, LedgerLine{});
    s->lines.back().ledger = "cgst";
    s->add_auto_ledgers(true);
    s->add_auto_ledgers(true);
    int cgst = 0;
    for (const LedgerLine& l : s->lines) cgst += lower(l.ledger) == "cgst";
    EXPECT_EQ(cgst, 1);
    LedgerLine igst;
    igst.ledger = "IGST";
    LedgerLine c;
    c.ledger = "CGST";
    // With no party both tax lines apply. Jain Stores takes CGST but not IGST, and Delhi Mart the
    // reverse, which matches the entries the sales invoice test below expects for each party.
    s->party = "";
    EXPECT_TRUE(s->gst_applies(igst));
    EXPECT_TRUE(s->gst_applies(c));
    s->party = "Jain Stores";
    EXPECT_FALSE(s->gst_applies(igst));
    EXPECT_TRUE(s->gst_applies(c));
    s->party = "Delhi Mart";
    EXPECT_TRUE(s->gst_applies(igst));
    EXPECT_FALSE(s->gst_applies(c));
}

// A sales invoice typed cell by cell: two godowns, a discount on a line, freight, GST and
// the round-off, saved and read back from the books to the paisa.
TEST(VoucherEntry, SalesInvoiceWithItemsAndGstMatchesTheBooks) {
    // Amounts are in paise, with debits positive. Worked: 1,550.00 taxable plus 279.00 GST (18%)
    // gives the party 1,829.00 = 182900. That GST is split as 13950 each to CGST and SGST, or
    // taken whole as 27900 IGST. The total is whole rupees, so no round-off entry appears.
    struct Case {
        std::string party;
        std::vector<std::string> entries;
    } cases[] = {
        // Items 1,000.00 + 450.00 (500 less 10%), freight 100.00: 1,550.00 taxable, 279.00 GST.
        {"Jain Stores",
         {"Jain Stores 182900", "Sales -145000", "Freight Charges -10000", "CGST -13950", "SGST -13950"}},
        {"Delhi Mart", {"Delhi Mart 182900", "Sales -145000", "Freight Charges -10000", "IGST -27900"}},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh company, which is why both cases save as Sales No. 1.
        VoucherApp v(gst_company);
        v.app.books.today = 20260510;
        VoucherScreen* s = v.open("Sales");
        ASSERT_NE(s, nullptr);
        // Cells are addressed by name: iN: prefixes reach item row N, and xN: prefixes reach
        // ledger line N under the items.
        ASSERT_TRUE(v.type("party", c.party));
        ASSERT_TRUE(v.type("sl", "Sales"));
        ASSERT_TRUE(v.type("i0:item", "Widget"));
        ASSERT_TRUE(v.type("i0:god", "North"));
        ASSERT_TRUE(v.type("i0:qty", "10"));
        ASSERT_TRUE(v.type("i0:rate", "100"));
        ASSERT_TRUE(v.type("i1:item", "Widget"));
        ASSERT_TRUE(v.type("i1:god", "South"));
        ASSERT_TRUE(v.type("i1:qty", "5"));
        ASSERT_TRUE(v.type("i1:rate", "100"));
        // A 10% discount on 5 x 100 makes the South row 450.00, which is checked in paise at the
        // end of the loop.
        ASSERT_TRUE(v.type("i1:disc", "10"));
        // The typed line sits at the front of the lines under the items.
        size_t blank = 0;
        while (blank < s->lines.size() && !s->lines[blank].ledger.empty()) ++blank;
        // blank is the index of the first line with no ledger, found by the loop above; the
        // freight ledger and its amount go into that line.
        ASSERT_TRUE(v.type("x" + std::to_string(blank) + ":led", "Freight Charges"));
        ASSERT_TRUE(v.type("x" + std::to_string(blank) + ":amt", "100"));
        s->relayout();
        v.accept();
        EXPECT_EQ(s->error, "");
        EXPECT_EQ(v.app.message_text, "Saved Sales No. 1");
        const int64_t id = v.last_voucher();
        // entries() gives "ledger amount" strings in saved order: the party, then Sales, freight
        // and the tax lines.
        EXPECT_EQ(v.entries(id), c.entries) << c.party;
        const Voucher saved = v.books().load_voucher(id);
        // entries[1] is the Sales entry, and it holds both item rows; inv[1] is the row typed
        // second, in the South godown.
        ASSERT_EQ(saved.entries[1].inv.size(), 2u);
        EXPECT_EQ(v.books().godown_by_id(saved.entries[1].inv[1].godown)->name, "South");
        EXPECT_EQ(saved.entries[1].inv[1].amount, 45000);
    }
}

// 10.10 plus its GST does not come to a whole rupee. If the round-off were worked out before the
// tax lines, the party's amount would keep paise.
TEST(VoucherEntry, RoundOffComesAfterEveryTaxLine) {
    VoucherApp v(gst_company);
    VoucherScreen* s = v.open("Sales");
    ASSERT_NE(s, nullptr);
    // Round Off placed above the tax lines still sees their new amounts.
    std::vector<LedgerLine> reordered;
    // Round Off is inserted at the front and the other lines keep their order behind it.
    for (const LedgerLine& l : s->lines)
        if (l.ledger == "Round Off") reordered.insert(reordered.begin(), l);
        else reordered.push_back(l);
    s->lines = reordered;
    ASSERT_TRUE(v.type("party", "Jain Stores"));
    ASSERT_TRUE(v.type("sl", "Sales"));
    ASSERT_TRUE(v.type("i0:item", "Widget"));
    ASSERT_TRUE(v.type("i0:qty", "1"));
    ASSERT_TRUE(v.type("i0:rate", "10.10"));
    s->relayout();
    v.accept();
    const Voucher saved = v.books().load_voucher(v.last_voucher());
    EXPECT_EQ(saved.entries[0].amount % 100, 0) << "the party amount is in whole rupees";
}

TEST(VoucherLifecycle, MessagesOfSaveCancelAndDelete) {
    VoucherApp v([](CompanyFixture& c) { c.ledger("Rent", "Indirect Expenses"); });
    v.app.books.today = 20260601;
    VoucherScreen* s = v.open("Payment");
    ASSERT_NE(s, nullptr);
    // A Payment opens in single-entry mode with Cash as the account, so typing only the Rent line
    // is enough to balance.
    EXPECT_EQ(s->mode, VoucherMode::single_entry);
    EXPECT_EQ(s->account, "Cash");
    ASSERT_TRUE(v.type("l0:led", "Rent"));
    ASSERT_TRUE(v.type("l0:amt", "500"));
    v.accept();
    // The save succeeds, yet message_error is set because of the negative-cash warning: 500.00
    // paid out of a Cash ledger that has no other entries.
    EXPECT_EQ(v.app.message_text, "Saved Payment No. 1   -  WARNING: Cash is negative (500.00 Cr)");
    EXPECT_TRUE(v.app.message_error);
    EXPECT_EQ(v.entries(v.last_voucher()), (std::vector<std::string>{"Rent 50000", "Cash -50000"}));
    // The last voucher type used is stored in the company meta under cfg.last_vtype.acc.
    EXPECT_EQ(v.books().meta("cfg.last_vtype.acc"), "Payment");
    // The same screen now holds the next voucher, on the same date.
    EXPECT_EQ(v.screen(), s);
    // After a save the same screen is reused with the next number, 2, and blank lines.
    EXPECT_EQ(s->number, "2");
    EXPECT_TRUE(s->lines.empty() || s->lines[0].ledger.empty());

    // A date after the working date moves it, inside the save.
    ASSERT_TRUE(v.type("date", "20-6-2026"));
    ASSERT_TRUE(v.type("l0:led", "Rent"));
    ASSERT_TRUE(v.type("l0:amt", "1"));
    v.accept();
    EXPECT_EQ(v.books().today, 20260620);
    EXPECT_EQ(v.books().meta("today"), "20260620");

    const int64_t id = v.last_voucher();
    s = v.open("Payment", id);
    ASSERT_NE(s, nullptr);
    // Rent holds 500.00 from the first payment and 1.00 from this one. Before painting, only the
    // 500.00 Dr side is shown. After painting, the arrow adds 501.00 Dr, which includes this
    // voucher's 1.00.
    EXPECT_EQ(s->balance_text(v.ledger_id("Rent")), "Cur Bal: 500.00 Dr") << "before the screen is drawn";
    RecordingCanvas canvas(1280, 800);
    v.app.paint(canvas);  // the drawing rebuilds the preview the balance reads
    EXPECT_EQ(s->balance_text(v.ledger_id("Rent")), "Cur Bal: 500.00 Dr  \u2192  501.00 Dr");
    // Cancelling keeps the voucher row with its cancelled flag set; deleting removes the row, as
    // the count of 0 at the end shows.
    s->cancel_voucher();
    EXPECT_EQ(v.app.message_text, "Voucher cancelled (number kept)");
    EXPECT_TRUE(v.books().load_voucher(id).cancelled);
    // The cancelled voucher is opened again and then deleted, so deletion is tried on a voucher
    // that is already cancelled.
    s = v.open("Payment", id);
    s->delete_voucher();
    EXPECT_EQ(v.app.message_text, "Voucher deleted");
    EXPECT_EQ(v.count("SELECT COUNT(*) FROM vouchers WHERE id=" + std::to_string(id)), 0);
}

TEST(VoucherLifecycle, RefusalsShownOnTheErrorLine) {
    VoucherApp v([](CompanyFixture& c) { c.ledger("Rent", "Indirect Expenses"); });
    VoucherScreen* s = v.open("Payment");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(v.type("l0:led", "Rent"));
    ASSERT_TRUE(v.type("l0:amt", "5"));
    // Text that is no date is kept in the cell but never saved under another date.
    s->date_cell = "soon";
    v.accept();
    EXPECT_EQ(s->error, "Invalid date: soon");
    // The two-digit year is read as 2027, as the message's 1-Apr-27 shows. That is one day past
    // the period end of 31-Mar-27, so typing it returns false.
    EXPECT_FALSE(v.type("date", "1-4-27"));
    // One wording wherever a date outside the period is refused: the cell, acceptance, F2.
    const std::string outside =
        "Date 1-Apr-27 is outside the current period 1-Apr-26 to 31-Mar-27 (Alt+F2 to change the period)";
    EXPECT_EQ(s->error, outside);
    // Focus moves to a ledger cell and the error is cleared, so the same outside-period text seen
    // next comes from acceptance itself.
    s->focus("l0:led");
    s->date_cell = "1-4-2027";
    s->error.clear();
    v.accept();
    EXPECT_EQ(s->error, outside);
    // set_date reports through the app message line, not the screen's error field.
    s->set_date("1-4-2027");
    EXPECT_EQ(v.app.message_text, outside);
    s->date_cell = "5-4-2026";
    s->lines[0].ledger = "Nobody";
    v.accept();
    EXPECT_EQ(s->error, "Ledger not found: Nobody");
    // None of the refusals above saved anything: the vouchers table is still empty.
    EXPECT_EQ(v.count("SELECT COUNT(*) FROM vouchers"), 0);
    s->set_date("zz");
    EXPECT_EQ(v.app.message_text, "Invalid date: zz");
}

TEST(VoucherLifecycle, PartyBillsThatNoLongerFitAreReported) {
    VoucherApp v(gst_company);
    VoucherScreen* s = v.open("Sales");
    ASSERT_NE(s, nullptr);
    s->acc_invoice = true;
    ASSERT_TRUE(v.type("party", "Jain Stores"));
    s->party_bills = {BillAlloc{0, "New Ref", "A1", 0, 100000}};
    s->party_bills_set = true;
    s->lines.insert(s->lines.begin(), LedgerLine{});
    s->lines[0].ledger = "Sales";
    s->lines[0].amount = "1,180.00";
    s->lines[0].manual = true;
    // Automatic lines are emptied and marked manual, so they add nothing to the party's amount.
    for (LedgerLine& l : s->lines)
        if (l.auto_) l.amount.clear(), l.manual = true;
    v.accept();
    EXPECT_NE(v.app.message_text.find("bill-wise details no longer added up"), std::string::npos)
        << v.app.message_text;
}

// Every base loaded and saved again without an edit leaves its entries as they were,
// including shapes that single entry cannot show.
TEST(VoucherAlteration, RoundTripsChangeNothing) {
    VoucherApp v(gst_company);
    CompanyFixture& c = v.co;
    Books& b = v.books();
    const int64_t cash = b.ledger_by_name("Cash")->id;
    // L returns the id of an existing ledger, or creates one under Indirect Expenses and returns
    // its new id.
    auto L = [&](const char* n) {
        if (const Ledger* l = b.ledger_by_name(n)) return l->id;
        Ledger l;
        l.name = n;
        l.grp = b.group_by_name("Indirect Expenses")->id;
        return b.save_ledger(l);
    };
    const int64_t rent = L("Rent"), tds = L("TDS Payable"), sales = b.ledger_by_name("Sales")->id;
    const int64_t party = b.ledger_by_name("Jain Stores")->id, widget = b.item_by_name("Widget")->id;
    Ledger svc;
    svc.name = "Service Sales";
    svc.grp = b.group_by_name("Sales Accounts")->id;
    const int64_t service = b.save_ledger(svc);
    std::vector<Voucher> made;
    // Each voucher's entries are in paise and sum to zero, with debits positive.
    made.push_back(c.voucher("Payment", 20260501, {c.entry(rent, 10000), c.entry(cash, -10000)}));
    // A Payment with a TDS credit line: single entry would turn the credit into a debit.
    made.push_back(c.voucher("Payment", 20260502,
                             {c.entry(rent, 10000), c.entry(tds, -1000), c.entry(cash, -9000)}));
    made.push_back(c.voucher("Receipt", 20260503, {c.entry(rent, -2500), c.entry(cash, 2500)}));
    made.push_back(c.voucher("Journal", 20260504, {c.entry(rent, 700), c.entry(tds, -700)}));
    // Two sales ledgers each carry one Widget line whose amount equals the entry: 10000 and 20000.
    Voucher inv = c.voucher("Sales", 20260505, {c.entry(party, 30000), c.entry(sales, -10000), c.entry(service, -20000)});
    inv.party = party;
    inv.entries[1].inv.push_back(CompanyFixture::line(widget, 1, 100, 10000));
    inv.entries[2].inv.push_back(CompanyFixture::line(widget, 2, 100, 20000));
    made.push_back(inv);
    // A sale made in By/To: no party, the ledgers in their own order.
    made.push_back(c.voucher("Sales", 20260507, {c.entry(sales, -4000), c.entry(cash, 4000)}));
    // A party sale with a ledger but no item lines.
    Voucher acc = c.voucher("Sales", 20260506, {c.entry(party, 5000), c.entry(service, -5000)});
    acc.party = party;
    made.push_back(acc);
    for (Voucher& m : made) {
        const int64_t id = b.save_voucher(m);
        const Voucher before = b.load_voucher(id);
        // An empty base name lets the screen take the saved voucher's own type.
        VoucherScreen* s = v.open("", id);
        ASSERT_NE(s, nullptr);
        s->relayout();
        v.accept();
        // After an alteration is accepted the screen may no longer be on top, so its error is read
        // only while it still is.
        ASSERT_EQ(s == v.screen() ? s->error : "", "") << id;
        const Voucher after = b.load_voucher(id);
        // Entries are compared in order for ledger, amount and inventory count, so any reordering
        // or merging fails the test.
        ASSERT_EQ(after.entries.size(), before.entries.size()) << id;
        for (size_t i = 0; i < before.entries.size(); ++i) {
            EXPECT_EQ(after.entries[i].ledger, before.entries[i].ledger) << id << " entry " << i;
            EXPECT_EQ(after.entries[i].amount, before.entries[i].amount) << id << " entry " << i;
            EXPECT_EQ(after.entries[i].inv.size(), before.entries[i].inv.size()) << id << " entry " << i;
        }
        // rfind from position 0 checks that the message starts with "Altered ".
        EXPECT_EQ(v.app.message_text.rfind("Altered ", 0), 0u) << v.app.message_text;
    }
}

// A quantity reads on an altered invoice as it did while it was typed: grouped, and saved
// back unchanged.
TEST(VoucherAlteration, QuantitiesShowGrouped) {
    VoucherApp v(gst_company);
    CompanyFixture& c = v.co;
    Books& b = v.books();
    const int64_t party = b.ledger_by_name("Jain Stores")->id, widget = b.item_by_name("Widget")->id;
    const int64_t sales = b.ledger_by_name("Sales")->id;
    // 1,250 units at 100 come to 125,000.00, which is 12500000 paise.
    Voucher inv = c.voucher("Sales", 20260505, {c.entry(party, 12500000), c.entry(sales, -12500000)});
    inv.party = party;
    inv.entries[1].inv.push_back(CompanyFixture::line(widget, 1250, 100, 12500000));
    const int64_t id = b.save_voucher(inv);
    VoucherScreen* s = v.open("", id);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->items.size() >= 1, true);
    // The quantity shows with a thousands comma, and the check at the end confirms the comma is
    // read back as 1250.
    EXPECT_EQ(s->items[0].qty, "1,250");
    s->relayout();
    v.accept();
    EXPECT_DOUBLE_EQ(b.load_voucher(id).entries.at(1).inv.at(0).qty, 1250);
}

TEST(VoucherLifecycle, DuplicateSavesANewVoucherWithTheNextNumber) {
    VoucherApp v([](CompanyFixture& c) { c.ledger("Rent", "Indirect Expenses"); });
    Books& b = v.books();
    Voucher p;
    // A Journal of 7.00 Rent against Cash is saved directly as No. 1.
    p.vtype = b.vtype_by_name("Journal")->id;
    p.date = 20260505;
    p.entries = {CompanyFixture::entry(b.ledger_by_name("Rent")->id, 700),
                 CompanyFixture::entry(b.ledger_by_name("Cash")->id, -700)};
    const int64_t id = b.save_voucher(p);
    v.app.push(make_duplicate_voucher(v.app, id));
    VoucherScreen* s = v.screen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(v.app.message_text,
              "Duplicate - change the date or anything else, then Ctrl+A (or Enter to the end) to save");
    // The duplicate opens as a new voucher, not an alteration, and takes the next number.
    EXPECT_FALSE(s->altering);
    EXPECT_EQ(s->number, "2");
    v.accept();
    // Cash now has two 7.00 credits, hence 14.00 Cr.
    EXPECT_EQ(v.app.message_text, "Saved Journal No. 2   -  WARNING: Cash is negative (14.00 Cr)");
    EXPECT_EQ(v.entries(v.last_voucher()), (std::vector<std::string>{"Rent 700", "Cash -700"}));
    EXPECT_EQ(v.count("SELECT COUNT(*) FROM vouchers"), 2);
}

namespace {
// Builds a Key from a code with the given Ctrl and Alt flags; the other two fields are 0 and
// false.
Key vkey(int32_t code, bool ctrl = false, bool alt = false) { return Key{code, 0, ctrl, alt, false}; }
}  // namespace

// The keys of a new voucher: what each one says and what it changes; the saved-voucher
// keys are left to the App on a new voucher.
TEST(VoucherKeys, NewVoucherKeysAndTitle) {
    VoucherApp v([](CompanyFixture& c) { c.ledger("Rent", "Indirect Expenses"); });
    v.app.books.today = 20260601;
    VoucherScreen* s = v.open("Payment");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title(), "Voucher Creation");
    // The cases run in sequence on one screen, so each title carries the flags left by the cases
    // before it. Optional goes first in the title, then Post-dated, and each is removed on its
    // second press.
    struct Case {
        Key key;
        std::string message;
        std::string title;
    } cases[] = {
        {vkey(0x22), "This is a new voucher - Page Up opens the earlier ones", "Voucher Creation"},
        {vkey(0x21), "No earlier Payment voucher", "Voucher Creation"},
        {vkey(0x4C, true), "Marked Optional - will not affect books", "Voucher Creation  (Optional)"},
        {vkey(0x54, true), "Marked Post-dated", "Voucher Creation  (Optional)  (Post-dated)"},
        {vkey(0x4C, true), "Optional removed", "Voucher Creation  (Post-dated)"},
        {vkey(0x54, true), "Post-dated removed", "Voucher Creation"},
    };
    for (const Case& c : cases) {
        // The message is cleared first so that the expected text must come from this key.
        v.app.message_text.clear();
        EXPECT_TRUE(s->extra_key(c.key)) << c.message;
        EXPECT_EQ(v.app.message_text, c.message);
        EXPECT_EQ(s->title(), c.title);
        EXPECT_EQ(v.screen(), s) << c.message;
    }
    // These Alt keys return false on a new voucher. SavedVoucherSwitchAndKeys shows the same three
    // returning true while altering.
    for (Key k : {vkey(0x44, false, true), vkey(0x58, false, true), vkey(0x32, false, true)})
        EXPECT_FALSE(s->extra_key(k)) << k.vk;
    std::vector<std::string> labels;
    for (const Button& b : s->buttons()) labels.push_back(b.label);
    EXPECT_EQ(labels.front(), "Date");
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Delete"), 0);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Optional"), 1);
    // The mode button appears only for party bases, and Payment is not one.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Mode: As Voucher"), 0) << "Payment is not a party base";
}

// Two vouchers on one date are visited in id order; Page Down past the last opens a new one.
TEST(VoucherKeys, PageUpAndDownWalkTheType) {
    VoucherApp v([](CompanyFixture& c) { c.ledger("Rent", "Indirect Expenses"); });
    Books& b = v.books();
    b.today = 20260601;
    const int64_t cash = b.ledger_by_name("Cash")->id, rent = b.ledger_by_name("Rent")->id;
    Voucher one = v.co.voucher("Payment", 20260510, {v.co.entry(rent, 100), v.co.entry(cash, -100)});
    Voucher two = v.co.voucher("Payment", 20260510, {v.co.entry(rent, 200), v.co.entry(cash, -200)});
    const int64_t first = b.save_voucher(one);
    const int64_t second = b.save_voucher(two);
    VoucherScreen* s = v.open("Payment");
    ASSERT_NE(s, nullptr);
    v.app.key(vkey(0x21));
    s = v.screen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->voucher.id, second);
    EXPECT_EQ(s->title(), "Voucher Alteration");
    v.app.key(vkey(0x21));
    s = v.screen();
    EXPECT_EQ(s->voucher.id, first);
    // A third step back finds nothing before the first voucher; the screen stays where it was and
    // a message is shown.
    v.app.key(vkey(0x21));
    EXPECT_EQ(v.app.message_text, "No earlier Payment voucher");
    v.app.key(vkey(0x22));
    EXPECT_EQ(v.screen()->voucher.id, second);
    v.app.key(vkey(0x22));
    s = v.screen();
    EXPECT_FALSE(s->altering);
    // The new voucher opened past the last takes that voucher's date, 10 May, not the 1 June
    // working date.
    EXPECT_EQ(s->date_cell, date_text(20260510));
    EXPECT_EQ(v.app.message_text, "Last voucher passed - new voucher");
    // The opening screen plus one voucher screen: each step replaced the voucher screen instead of
    // stacking on it.
    EXPECT_EQ(v.app.screens.size(), 2u) << "each step replaces the screen";
}

// Ctrl+H cycles an empty Sales voucher and refuses once a ledger is typed.
TEST(VoucherKeys, InvoiceModeOnAnEmptyVoucherOnly) {
    VoucherApp v(gst_company);
    VoucherScreen* s = v.open("Sales");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->mode, VoucherMode::invoice);
    ASSERT_FALSE(s->acc_invoice);
    const Key h = vkey(0x48, true);
    // Ctrl+H cycles Item Invoice, then Accounting Invoice, then By/To, then back to Item Invoice.
    ASSERT_TRUE(s->extra_key(h));
    EXPECT_EQ(v.app.message_text, "Accounting Invoice (ledgers with GST)");
    EXPECT_TRUE(s->acc_invoice);
    s->extra_key(h);
    EXPECT_EQ(v.app.message_text, "As Voucher (Dr/Cr lines)");
    EXPECT_EQ(s->mode, VoucherMode::by_to);
    s->extra_key(h);
    EXPECT_EQ(v.app.message_text, "Item Invoice");
    EXPECT_EQ(s->mode, VoucherMode::invoice);
    EXPECT_FALSE(s->acc_invoice);
    // Two presses go through Accounting Invoice to By/To again.
    s->extra_key(h);
    s->extra_key(h);
    ASSERT_EQ(s->mode, VoucherMode::by_to);
    ASSERT_TRUE(v.type("l0:led", "Jain Stores"));
    // Once a ledger is typed, Ctrl+H is refused as an error and the mode stays By/To.
    s->extra_key(h);
    EXPECT_EQ(v.app.message_text, "Change mode on an empty voucher only");
    EXPECT_TRUE(v.app.message_error);
    EXPECT_EQ(s->mode, VoucherMode::by_to);
}

// F7 on a single-entry Payment carries its lines into By/To lines of a Journal, the
// account on the other side with the sum.
TEST(VoucherKeys, TypeSwitchCarriesTheLines) {
    VoucherApp v([](CompanyFixture& c) { c.ledger("Rent", "Indirect Expenses"); });
    v.app.books.today = 20260601;
    VoucherScreen* s = v.open("Payment");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(v.type("l0:led", "Rent"));
    ASSERT_TRUE(v.type("l0:amt", "500"));
    // The new Journal screen replaces the Payment screen. The Payment's account becomes a Cr line
    // carrying the sum, and a blank line follows for typing.
    v.app.key(vkey(0x76));
    VoucherScreen* j = v.screen();
    ASSERT_NE(j, nullptr);
    ASSERT_NE(j, s);
    EXPECT_EQ(j->base, "Journal");
    ASSERT_EQ(j->lines.size(), 3u) << "two carried lines and the blank one for typing";
    EXPECT_TRUE(j->lines[2].ledger.empty());
    EXPECT_EQ(j->lines[0].side + " " + j->lines[0].ledger + " " + j->lines[0].amount, "Dr Rent 500.00");
    EXPECT_EQ(j->lines[1].side + " " + j->lines[1].ledger + " " + j->lines[1].amount, "Cr Cash 500.00");
    EXPECT_TRUE(j->dirty);
    EXPECT_EQ(v.app.screens.size(), 2u) << "the Payment screen was replaced";
}

// By/To lines with two cash and bank lines cannot be one single-entry account: they stay
// By/To lines with every amount; one cash line against the rest becomes the account.
TEST(VoucherKeys, ByToIntoSingleEntryKeepsEveryAmount) {
    VoucherApp v([](CompanyFixture& c) {
        c.ledger("Rent", "Indirect Expenses");
        c.ledger("City Bank", "Bank Accounts");
    });
    v.app.books.today = 20260601;
    // Each call opens a fresh Journal, puts in the given lines marked manual, and presses the key
    // that turns it into a Payment.
    auto journal = [&](std::vector<LedgerLine> typed) {
        VoucherScreen* s = v.open("Journal");
        s->lines = typed;
        for (LedgerLine& l : s->lines) l.manual = true;
        v.app.key(vkey(0x74));
        return v.screen();
    };
    auto line = [](const char* side, const char* ledger, const char* amount) {
        LedgerLine l;
        l.side = side;
        l.ledger = ledger;
        l.amount = amount;
        return l;
    };
    // Cash and City Bank are both credited, so no single account can stand for them and the lines
    // stay By/To.
    VoucherScreen* p = journal({line("Dr", "Rent", "500.00"), line("Cr", "Cash", "300.00"),
                                line("Cr", "City Bank", "200.00")});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->base, "Payment");
    EXPECT_EQ(p->mode, VoucherMode::by_to);
    Voucher out;
    // The entries are in paise, debits positive, in the order of the lines.
    p->to_voucher(out, true);
    std::vector<std::string> got;
    for (const LedgerEntry& e : out.entries) got.push_back(v.books().ledger_name(e.ledger) + " " + std::to_string(e.amount));
    EXPECT_EQ(got, (std::vector<std::string>{"Rent 50000", "Cash -30000", "City Bank -20000"}));

    // One Cash credit against Rent becomes the Payment's account, and Rent becomes the first line.
    p = journal({line("Dr", "Rent", "500.00"), line("Cr", "Cash", "500.00")});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mode, VoucherMode::single_entry);
    EXPECT_EQ(p->account, "Cash");
    ASSERT_FALSE(p->lines.empty());
    EXPECT_EQ(p->lines[0].ledger + " " + p->lines[0].amount, "Rent 500.00");
}

// A saved Payment switched to Receipt and back is the same voucher with its own number;
// the saved-voucher keys answer only when altering.
TEST(VoucherKeys, SavedVoucherSwitchAndKeys) {
    VoucherApp v([](CompanyFixture& c) { c.ledger("Rent", "Indirect Expenses"); });
    Books& b = v.books();
    b.today = 20260601;
    Voucher one = v.co.voucher("Payment", 20260510,
                               {v.co.entry(b.ledger_by_name("Rent")->id, 100), v.co.entry(b.ledger_by_name("Cash")->id, -100)});
    const int64_t id = b.save_voucher(one);
    VoucherScreen* s = v.open("Payment", id);
    ASSERT_NE(s, nullptr);
    const std::string own = s->number;
    std::vector<std::string> labels;
    for (const Button& btn : s->buttons()) labels.push_back(btn.label);
    // A saved voucher's last three buttons are Duplicate, Cancel Vch and Delete.
    EXPECT_EQ(std::vector<std::string>(labels.end() - 3, labels.end()),
              (std::vector<std::string>{"Duplicate", "Cancel Vch", "Delete"}));

    // Switching the type keeps the voucher's id and marks the screen dirty; nothing is saved until
    // Ctrl+A.
    v.app.key(vkey(0x75));
    s = v.screen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->base, "Receipt");
    EXPECT_TRUE(s->altering);
    EXPECT_EQ(s->voucher.id, id);
    EXPECT_TRUE(s->dirty);
    EXPECT_EQ(v.app.message_text,
              "Type changed to Receipt - save (Ctrl+A) to keep it, Esc leaves the voucher as it was");
    // Switching back to the voucher's own type restores its number and clears dirty.
    v.app.key(vkey(0x74));
    s = v.screen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->base, "Payment");
    EXPECT_EQ(v.app.message_text, "Back to the voucher's own type");
    EXPECT_EQ(s->number, own);
    EXPECT_FALSE(s->dirty);

    // Each Alt key pushes a confirmation on top of the screen. Popping it without an answer leaves
    // the voucher uncancelled, as checked after the loop.
    for (Key k : {vkey(0x44, false, true), vkey(0x58, false, true)}) {
        EXPECT_TRUE(s->extra_key(k)) << k.vk;
        EXPECT_NE(v.app.top(), s) << "asks first";
        v.app.pop();
        EXPECT_EQ(v.app.top(), s);
    }
    EXPECT_EQ(b.load_voucher(id).cancelled, false);
    // This key also returns true, and the screen stops altering.
    EXPECT_TRUE(s->extra_key(vkey(0x32, false, true)));
    EXPECT_FALSE(s->altering);
}

}  // namespace voucher_screen_test
