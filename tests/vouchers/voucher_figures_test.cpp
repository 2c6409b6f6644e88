// What the voucher screen works out (tax, round-off, the value of a line) follows the voucher as
// it stands, on the screen while editing and in the books after, new or altered.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/number_text.h"
#include "core/typed_number.h"
#include "tests/support/key_play.h"
#include "tests/support/voucher_app.h"

namespace voucher_figures_test {

namespace {

// The amount shown on the screen's line of that ledger; "-" when there is no such line.
std::string shown(VoucherScreen* s, const std::string& ledger) {
    for (const LedgerLine& l : s->lines)
        if (l.ledger == ledger) return l.amount;
    return "-";
}

// An invoice of 5 Widgets at 400.00 to Jain Stores (same state), typed cell by cell.
int64_t saved_invoice(VoucherApp& v, const std::string& type, const std::string& ledger) {
    VoucherScreen* s = v.open(type);
    EXPECT_TRUE(v.type("party", "Jain Stores"));
    EXPECT_TRUE(v.type("sl", ledger));
    EXPECT_TRUE(v.type("i0:item", "Widget"));
    EXPECT_TRUE(v.type("i0:qty", "5"));
    EXPECT_TRUE(v.type("i0:rate", "400"));
    s->relayout();
    v.accept();
    EXPECT_EQ(s->error, "");
    return v.last_voucher();
}

}  // namespace

// A sale of 5 @ 400 (CGST 180 + SGST 180) altered to 8 @ 450 is taxed on 3,600.00; moved to
// a party of another state it carries IGST and no CGST/SGST. The loaded tax lines once came
// back as typed, so the old 180.00 stayed on the screen and in the books.
TEST(VoucherAlteration, TaxFollowsTheAlteredInvoice) {
    struct Case {
        const char* name;
        const char* type;
        const char* ledger;
        const char* qty;
        const char* rate;
        const char* party;
        const char* cgst_shown;  // the CGST line on the screen before saving
        std::vector<std::string> entries;
    } cases[] = {
        {"quantity and rate", "Sales", "Sales", "8", "450", "", "324.00",
         {"Jain Stores 424800", "Sales -360000", "CGST -32400", "SGST -32400"}},
        {"party of another state", "Sales", "Sales", "", "", "Delhi Mart", "",
         {"Delhi Mart 236000", "Sales -200000", "IGST -36000"}},
        {"both", "Sales", "Sales", "8", "450", "Delhi Mart", "", {"Delhi Mart 424800", "Sales -360000", "IGST -64800"}},
        {"purchase", "Purchase", "Purchase", "8", "450", "", "324.00",
         {"Jain Stores -424800", "Purchase 360000", "CGST 32400", "SGST 32400"}},
        {"credit note", "Credit Note", "Sales", "8", "", "", "288.00",
         {"Jain Stores -377600", "Sales 320000", "CGST 28800", "SGST 28800"}},
    };
    for (const Case& c : cases) {
        VoucherApp v(gst_company);
        v.app.books.today = 20260510;
        const int64_t id = saved_invoice(v, c.type, c.ledger);
        ASSERT_NE(id, 0) << c.name;
        VoucherScreen* s = v.open("", id);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->altering);
        EXPECT_EQ(shown(s, "CGST"), "180.00") << c.name << ": the saved tax until something changes";
        if (*c.party) { ASSERT_TRUE(v.type("party", c.party)); }
        if (*c.qty) { ASSERT_TRUE(v.type("i0:qty", c.qty)); }
        if (*c.rate) { ASSERT_TRUE(v.type("i0:rate", c.rate)); }
        s->relayout();
        EXPECT_EQ(shown(s, "CGST"), c.cgst_shown) << c.name;
        play_keys(v.app, "^a");
        EXPECT_EQ(v.app.message_text.rfind("Altered ", 0), 0u) << c.name << ": " << v.app.message_text << s->error;
        EXPECT_EQ(v.entries(id), c.entries) << c.name;
    }
}

// A tax amount typed by hand in the alteration stays as typed; the round-off still follows.
TEST(VoucherAlteration, TaxTypedInTheAlterationStays) {
    VoucherApp v(gst_company);
    v.app.books.today = 20260510;
    const int64_t id = saved_invoice(v, "Sales", "Sales");
    VoucherScreen* s = v.open("", id);
    ASSERT_TRUE(v.type("i0:qty", "8"));
    size_t cgst = 0;
    while (cgst < s->lines.size() && s->lines[cgst].ledger != "CGST") ++cgst;
    ASSERT_LT(cgst, s->lines.size());
    ASSERT_TRUE(v.type("x" + std::to_string(cgst) + ":amt", "288.40"));
    ASSERT_TRUE(v.type("i0:rate", "400"));
    s->relayout();
    play_keys(v.app, "^a");
    EXPECT_EQ(v.entries(id), (std::vector<std::string>{"Jain Stores 377600", "Sales -320000", "CGST -28840",
                                                       "SGST -28800", "Round Off 40"}));
}

// A line typed at a rate inclusive of tax comes to quantity x that rate, after the invoice's
// own round-off, and the inclusive rate shown stays the one typed, when entered and when the
// saved invoice is opened again. The plain rate was once rounded to the paisa first (84.75 for
// 100.00 at 18 %), so 999 Pcs came to 99,905.00 and the inclusive rate showed 100.01.
TEST(VoucherInclusiveRate, LineComesToQuantityTimesTheTypedRate) {
    struct Case {
        const char* qty;
        const char* irate;
        int64_t party, taxable;
    } cases[] = {
        {"999", "100", 9990000, 8466102},
        {"1,250", "420", 52500000, 44491525},
        {"3", "99.99", 30000, 25421},  // 299.97 rounds to 300.00
    };
    for (const Case& c : cases) {
        VoucherApp v(gst_company);
        v.app.books.today = 20260510;
        VoucherScreen* s = v.open("Sales");
        ASSERT_TRUE(v.type("party", "Jain Stores"));
        ASSERT_TRUE(v.type("sl", "Sales"));
        ASSERT_TRUE(v.type("i0:item", "Widget"));
        ASSERT_TRUE(v.type("i0:qty", c.qty));
        ASSERT_TRUE(v.type("i0:irate", c.irate));
        s->relayout();
        const std::string typed = money_text(parse_amount(c.irate, nullptr));
        EXPECT_EQ(s->cells[static_cast<size_t>(s->find_cell("i0:irate"))].get(), typed) << c.irate;
        play_keys(v.app, "^a");
        const int64_t id = v.last_voucher();
        ASSERT_NE(id, 0) << s->error;
        const Voucher saved = v.books().load_voucher(id);
        EXPECT_EQ(saved.entries[0].amount, c.party) << c.qty << " @ " << c.irate;
        EXPECT_EQ(saved.entries[1].amount, -c.taxable) << c.qty << " @ " << c.irate;
        VoucherScreen* again = v.open("", id);
        EXPECT_EQ(again->cells[static_cast<size_t>(again->find_cell("i0:irate"))].get(), typed) << "reopened";
    }
}

// A purchase of 4 @ 250.00 at 18 %: only a registered supplier charges tax. An unregistered
// supplier or a consumer is owed the bare 1,000.00 (no tax line, no input credit) unless the
// purchase is under reverse charge, where the supplier is still owed 1,000.00 and the tax is
// the buyer's to pay. Tax was once worked out from every supplier alike.
TEST(VoucherSupplierTax, NoTaxFromASupplierWithoutRegistration) {
    struct Case {
        const char* reg;
        bool rcm;
        std::vector<std::string> entries;
        int64_t reported;  // CGST the voucher's taxes report
    } cases[] = {
        {"Regular", false, {"Supplier -118000", "Purchase 100000", "CGST 9000", "SGST 9000"}, 9000},
        {"Unregistered", false, {"Supplier -100000", "Purchase 100000"}, 0},
        {"Consumer", false, {"Supplier -100000", "Purchase 100000"}, 0},
        {"Unregistered", true, {"Supplier -100000", "Purchase 100000"}, 9000},
    };
    for (const Case& c : cases) {
        VoucherApp v(gst_company);
        v.app.books.today = 20260510;
        v.books().set_meta("f_rcm", "1");
        Ledger sup;
        sup.name = "Supplier";
        sup.grp = v.co.group("Sundry Creditors");
        sup.state = "Rajasthan";
        sup.reg_type = c.reg;
        v.books().save_ledger(sup);
        VoucherScreen* s = v.open("Purchase");
        ASSERT_TRUE(v.type("party", "Supplier"));
        ASSERT_TRUE(v.type("sl", "Purchase"));
        ASSERT_TRUE(v.type("i0:item", "Widget"));
        ASSERT_TRUE(v.type("i0:qty", "4"));
        ASSERT_TRUE(v.type("i0:rate", "250"));
        if (c.rcm) {
            ASSERT_TRUE(v.type("rcm", "Yes"));
        }
        s->relayout();
        play_keys(v.app, "^a");
        const int64_t id = v.last_voucher();
        ASSERT_NE(id, 0) << c.reg << ": " << s->error;
        EXPECT_EQ(v.entries(id), c.entries) << c.reg << (c.rcm ? " RCM" : "");
        int64_t igst = 0, cgst = 0, sgst = 0;
        const Voucher saved = v.books().load_voucher(id);
        v.books().voucher_taxes(saved, igst, cgst, sgst);
        EXPECT_EQ(cgst, c.reported) << c.reg << (c.rcm ? " RCM" : "");
    }
}

// A sale dated 25-Apr marked post-dated (Ctrl+T) while the working date is 5-Apr leaves the
// working date where it was, so the sale counts only from its own day. Saving once moved the
// working date to 25-Apr, and the sale counted at once.
TEST(VoucherPostDated, SavingLeavesTheWorkingDate) {
    VoucherApp v(gst_company);
    Books& b = v.books();
    b.today = 20260405;
    b.set_meta("today", "20260405");
    VoucherScreen* s = v.open("Sales");
    ASSERT_TRUE(v.type("date", "25-4-2026"));
    ASSERT_TRUE(v.type("party", "Jain Stores"));
    ASSERT_TRUE(v.type("sl", "Sales"));
    ASSERT_TRUE(v.type("i0:item", "Widget"));
    ASSERT_TRUE(v.type("i0:qty", "1"));
    ASSERT_TRUE(v.type("i0:rate", "600"));
    play_keys(v.app, "^t");
    EXPECT_EQ(s->title(), "Voucher Creation  (Post-dated)");
    play_keys(v.app, "^a");
    const int64_t id = v.last_voucher();
    ASSERT_NE(id, 0) << s->error;
    EXPECT_TRUE(b.load_voucher(id).postdated);
    EXPECT_EQ(b.today, 20260405);
    EXPECT_EQ(b.meta("today", ""), "20260405");
    const int64_t sales = b.ledger_by_name("Sales")->id;
    EXPECT_EQ(b.ledger_balance(sales, 20260401, 20260430).credit, 0);
    b.today = 20260425;
    EXPECT_EQ(b.ledger_balance(sales, 20260401, 20260430).credit, 60000);
}

namespace {

// "name amount due" of each open bill of the party, as Bills Receivable / Payable read them
// (one party, and every party at once); both reads must agree.
std::vector<std::string> open_bills(Books& b, int64_t party) {
    std::vector<std::string> one, all;
    for (const PendingBill& p : b.ledger_statement(party, 30000101))
        one.push_back(p.name + " " + std::to_string(p.amount) + " " + std::to_string(p.due));
    const std::map<int64_t, std::vector<PendingBill>> every = b.ledger_statements({party}, 30000101);
    for (const PendingBill& p : every.at(party))
        all.push_back(p.name + " " + std::to_string(p.amount) + " " + std::to_string(p.due));
    EXPECT_EQ(one, all);
    return one;
}

}  // namespace

// Sales invoices and credit notes (purchases and debit notes) are numbered in series of their
// own. A note without a reference keeps a bill of its own, even when its number is the name
// of an invoice's bill; a note whose Reference No. names the invoice settles it, and the
// invoice's bill stays due when the invoice said. The note once took the default name "1" and
// merged into invoice 1's bill, and a note with a reference moved the bill's due date to its
// own date plus the credit days.
TEST(VoucherBills, NotesKeepTheirOwnBillUnlessTheyNameTheInvoice) {
    struct Case {
        const char* name;
        const char* invoice;     // type of the invoice
        const char* inv_ledger;
        const char* inv_ref;
        const char* note;        // type of the note
        const char* note_ref;
        std::vector<std::string> bills;
    } cases[] = {
        {"credit note, no reference", "Sales", "Sales", "", "Credit Note", "",
         {"1 236000 20260609", "Credit Note 1 -94400 20260624"}},
        {"credit note against invoice 1", "Sales", "Sales", "", "Credit Note", "1", {"1 141600 20260609"}},
        {"debit note against KS/101", "Purchase", "Purchase", "KS/101", "Debit Note", "KS/101",
         {"KS/101 -141600 20260609"}},
        {"debit note, no reference", "Purchase", "Purchase", "KS/101", "Debit Note", "",
         {"KS/101 -236000 20260609", "1 94400 20260624"}},
    };
    for (const Case& c : cases) {
        VoucherApp v(gst_company);
        Books& b = v.books();
        Ledger party = *b.ledger_by_name("Jain Stores");
        party.billwise = true;
        party.credit_days = 30;
        b.save_ledger(party);
        auto enter = [&](const char* type, const char* date, const char* ref, const char* qty) {
            VoucherScreen* s = v.open(type);
            EXPECT_TRUE(v.type("date", date));
            if (*ref) {
                EXPECT_TRUE(v.type("ref", ref));
            }
            EXPECT_TRUE(v.type("party", "Jain Stores"));
            EXPECT_TRUE(v.type("sl", c.inv_ledger));
            EXPECT_TRUE(v.type("i0:item", "Widget"));
            EXPECT_TRUE(v.type("i0:qty", qty));
            EXPECT_TRUE(v.type("i0:rate", "200"));
            play_keys(v.app, "^a");
            EXPECT_EQ(s->error, "") << c.name;
        };
        enter(c.invoice, "10-5-2026", c.inv_ref, "10");
        enter(c.note, "25-5-2026", c.note_ref, "4");
        ASSERT_EQ(v.count("SELECT COUNT(*) FROM vouchers"), 2) << c.name << ": " << v.app.message_text;
        EXPECT_EQ(open_bills(b, party.id), c.bills) << c.name;
    }
}

// A Payment whose only amount is typed "0.001" or "0" comes to nothing: it is refused with a
// message and uses up no number. It was once saved as "Payment No. 1" with every entry 0.00.
TEST(VoucherNothing, AllZeroVoucherIsRefused) {
    for (const char* amount : {"0.001", "0"}) {
        VoucherApp v([](CompanyFixture& c) { c.ledger("Telephone", "Indirect Expenses"); });
        VoucherScreen* s = v.open("Payment");
        play_keys(v.app, std::string("{ENTER}{ENTER}Telephone{ENTER}") + amount + "{ENTER}^a");
        ASSERT_EQ(v.screen(), s);
        EXPECT_EQ(s->error, "Every amount is 0 and no quantity is entered: there is nothing to save") << amount;
        EXPECT_EQ(v.count("SELECT COUNT(*) FROM vouchers"), 0) << amount;
        EXPECT_EQ(s->number, "1");
    }
}

}  // namespace voucher_figures_test
