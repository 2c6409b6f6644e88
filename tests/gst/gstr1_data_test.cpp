/*
 * Builds small companies through the GstCompany helper, posts sales, notes and purchases into
 * April 2026, and checks the tables gstr1_data reads from the books for that period: B2B, B2C
 * (Large), B2C (Others), registered and unregistered notes, the HSN summaries, the documents
 * issued, the nil and exempt heads and e-commerce supplies. Money goes into the books in paise and
 * comes out of the tables in rupees as doubles, so expected figures are paise divided by 100.
 * Later tests add the tables back up against the tax ledgers. The last test checks that collecting
 * GST problems during the read gives the same list as gst_problems and leaves the GSTR-1 JSON and
 * GSTR-3B figures unchanged.
 */
#include "gst/gstr1_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "core/dates.h"
#include "core/number_text.h"
#include "gst/gst_checks.h"
#include "gst/gstr1_json.h"
#include "gst/gstr3b.h"
#include "tests/support/gst_company.h"

namespace gstr1_data_test {

namespace {

// Dates are yyyymmdd integers, so April 2026 runs from 20260401 to 20260430.
constexpr int32_t kApr1 = 20260401, kApr30 = 20260430;

// Reads the April tables of a test company; most tests below look only at this one month.
Gstr1Data april(GstCompany& g) { return gstr1_data(g.books, kApr1, kApr30); }

// B2C (Large) takes only inter-state sales above 1,00,000.00. A sale of 5,00,000.00 within the
// state stays in B2C (Others), and so does one of exactly 1,00,000.00 to another state.
TEST(Gstr1Data, B2cLargeStartsAboveOneLakhInterStateOnly) {
    struct Case {
        const char* state;
        int64_t goods, tax;  // paise; the invoice value is their sum
        bool large;
    };
    const std::vector<Case> cases = {
        {"Rajasthan", 42372881, 7627119, false},  // 5,00,000.00 within the state
        {"Maharashtra", 8474576, 1525424, false},  // exactly 1,00,000.00
        {"Maharashtra", 8474577, 1525424, true},   // 1,00,000.01
    };
    for (const Case& c : cases) {
        GstCompany g;
        const int64_t party = g.party("Walk-in", c.state);
        const int64_t tv = g.item("Television", 18);
        // Tax within the state posts to CGST and tax to another state posts to IGST, so the case's
        // tax amount lands on the head that matches its supply.
        const int64_t tax = std::string(c.state) == "Rajasthan" ? g.cgst : g.igst;
        // The extras are ledger lines, tax postings and a voucher edit. Here only the tax posting
        // is given, so the tax on the invoice is exactly c.tax.
        g.invoice("Sales", 20260410, party, {GstCompany::line(tv, 1, c.goods)}, {{}, {{tax, c.tax}}, {}});
        const Gstr1Data d = april(g);
        EXPECT_EQ(d.b2cl.size(), c.large ? 1u : 0u) << c.goods + c.tax;
        EXPECT_EQ(d.b2cs.size(), c.large ? 0u : 1u) << c.goods + c.tax;
        EXPECT_TRUE(d.b2b.empty());
        if (c.large) {
            // The invoice value is the sum of goods and tax, turned from paise into rupees.
            EXPECT_NEAR(d.b2cl[0].value, (c.goods + c.tax) / 100.0, 1e-9);
            EXPECT_EQ(d.b2cl[0].pos, "27-Maharashtra");
        } else {
            EXPECT_EQ(d.b2cs[0].supply, std::string(c.state) == "Rajasthan" ? "INTRA" : "INTER");
            // A B2C (Others) row without an e-commerce GSTIN has type "OE". The notes test below
            // sets one and gets "E".
            EXPECT_EQ(d.b2cs[0].type, "OE");
        }
    }
}

// Runs once with gst_zero_as set to "nil", once with "exempt" and once with no setting. The
// expectations treat every setting other than "nil", no setting included, as exempt.
TEST(Gstr1Data, ZeroRatedValuesGoToNilOrExemptByTheSetting) {
    for (const char* setting : {"nil", "exempt", ""}) {
        GstCompany g;
        if (*setting) g.books.set_meta("gst_zero_as", setting);
        // gstin_with_check completes the 14 characters with their check character, so the party
        // counts as registered.
        const int64_t registered = g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
        const int64_t milk = g.item("Milk", 0, "0401");
        const int64_t shirt = g.item("Shirt", 18);
        // Only 0 %: neither B2B nor B2C (Others).
        g.invoice("Sales", 20260410, registered, {GstCompany::line(milk, 1, 40000)});
        // 0 % and 18 %: B2B with two rate lines, the 0 % part also counted as nil / exempt.
        g.invoice("Sales", 20260411, registered, {GstCompany::line(milk, 1, 10000), GstCompany::line(shirt, 1, 20000)});
        // The 40000 paise of milk in the first invoice and the 10000 in the second add up to the
        // 500.00 counted below. Only the second invoice has a taxed line, so only it reaches B2B.
        const Gstr1Data d = april(g);
        ASSERT_EQ(d.b2b.size(), 1u) << setting;
        ASSERT_EQ(d.b2b[0].rates.size(), 2u);
        // The rate lines come out in rising rate order: 0 first, then 18.
        EXPECT_EQ(d.b2b[0].rates[0].rate, 0);
        EXPECT_EQ(d.b2b[0].rates[1].rate, 18);
        // Within the state, 18 % on 200.00 of shirt splits into 18.00 of CGST and 18.00 of SGST.
        EXPECT_NEAR(d.b2b[0].rates[1].cgst, 18.0, 1e-9);
        EXPECT_TRUE(d.b2cs.empty());
        const auto& counted = std::string(setting) == "nil" ? d.nil : d.exempt;
        const auto& other = std::string(setting) == "nil" ? d.exempt : d.nil;
        // Head index 1 holds the intra-state supplies to registered parties. The other three heads
        // and the other table must stay zero.
        EXPECT_NEAR(counted[1], 500.0, 1e-9) << setting;  // intra-state, registered
        EXPECT_EQ(counted[0] + counted[2] + counted[3], 0);
        EXPECT_EQ(other[0] + other[1] + other[2] + other[3], 0);
    }
}

// A note reduces or raises the figures by its base type; the type's name plays no part.
TEST(Gstr1Data, NotesMoveB2cOthersHsnOperatorAndNilByTheirBaseType) {
    // Each voucher type is paired with the base type it is made on and the sign its amounts should
    // carry in the tables.
    struct Case {
        const char* type;
        const char* base;
        int sign;
    };
    const std::vector<Case> cases = {
        {"Credit Note", "Credit Note", -1},
        {"Debit Note", "Debit Note", 1},
        {"Debit Memo", "Credit Note", -1},  // named "Debit", but a credit note
        {"Sales Return", "Credit Note", -1},
        {"Price Rise", "Debit Note", 1},
    };
    for (const Case& c : cases) {
        GstCompany g;
        // Credit Note and Debit Note already exist in the company, so only the other names are
        // created here, on the base type given.
        if (!g.books.vtype_by_name(c.type)) g.manual_type(c.type, c.base);
        const int64_t party = g.party("Walk-in", "Rajasthan");
        const int64_t shirt = g.item("Shirt", 18, "6205");
        const int64_t milk = g.item("Milk", 0, "0401");
        // Sets an e-commerce GSTIN on the voucher and gives it a number when it has none. This
        // sends both vouchers into the supeco table and makes the B2C row's type "E".
        const auto eco = [](Voucher& v) {
            v.eco = "08AAACF1234A1Z5";
            if (v.number.empty()) v.number = "N1";
        };
        // The sale: ten shirts for 10000.00 and milk for 100.00, within the state, to an
        // unregistered party.
        g.invoice("Sales", 20260405, party, {GstCompany::line(shirt, 10, 1000000), GstCompany::line(milk, 1, 10000)},
                  {{}, {}, eco});
        // The note: one shirt for 1000.00 and milk for 20.00. It moves every figure by these
        // amounts, in the direction of its base type.
        g.invoice(c.type, 20260410, party, {GstCompany::line(shirt, 1, 100000), GstCompany::line(milk, 1, 2000)},
                  {{}, {}, eco});
        const Gstr1Data d = april(g);
        ASSERT_EQ(d.b2cs.size(), 1u) << c.type;
        // Taxable value is 10000 ± 1000. CGST is 9 % of that, 900 ± 90, and SGST matches it.
        EXPECT_NEAR(d.b2cs[0].taxable, 10000.0 + c.sign * 1000.0, 1e-6) << c.type;
        EXPECT_NEAR(d.b2cs[0].cgst, 900.0 + c.sign * 90.0, 1e-6) << c.type;
        EXPECT_NEAR(d.b2cs[0].sgst, 900.0 + c.sign * 90.0, 1e-6) << c.type;
        EXPECT_EQ(d.b2cs[0].type, "E");
        // HSN rows sort by code, so milk's 0401 comes before the shirt's 6205.
        ASSERT_EQ(d.hsn_b2c.size(), 2u);
        EXPECT_EQ(d.hsn_b2c[0].hsn, "0401");
        EXPECT_NEAR(d.hsn_b2c[1].taxable, 10000.0 + c.sign * 1000.0, 1e-6) << c.type;
        EXPECT_NEAR(d.hsn_b2c[1].qty, 10.0 + c.sign * 1.0, 1e-9) << c.type;
        ASSERT_EQ(d.supeco.size(), 1u);
        // The e-commerce total includes the milk: 10000 + 100 = 10100 for the sale and 1000 + 20 =
        // 1020 for the note.
        EXPECT_NEAR(d.supeco[0].taxable, 10100.0 + c.sign * 1020.0, 1e-6) << c.type;
        // With no gst_zero_as setting, the milk's 100.00 ± 20.00 goes to the fourth exempt head.
        EXPECT_NEAR(d.exempt[3], 100.0 + c.sign * 20.0, 1e-9) << c.type;
        // A note to an unregistered party whose sale sat in B2C (Others) stays there, not in the
        // unregistered notes.
        EXPECT_TRUE(d.cdnur.empty());
        ASSERT_EQ(d.docs.size(), 2u);
        // The second document row is the note's type, and its nature is named after the base type.
        EXPECT_EQ(d.docs[1].nature, c.base);
    }
}

// Notes to a registered party go to CDNR as "C" or "D" by base type, whatever their name. Two
// notes to an unregistered party in another state split by size: 2,00,000.00 goes to CDNUR, and
// 200.00 is netted into B2C (Others) as -200.
TEST(Gstr1Data, RegisteredNotesGoToCdnrWithTheirNoteTypeAndLargeUnregisteredOnesToCdnur) {
    GstCompany g;
    g.manual_type("Debit Memo", "Credit Note");
    const int64_t registered = g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
    const int64_t far = g.party("Kerala Walk-in", "Kerala");
    const int64_t tv = g.item("Television", 18);
    g.invoice("Debit Memo", 20260410, registered, {GstCompany::line(tv, 1, 10000)},
              {{}, {}, [](Voucher& v) { v.number = "DM1"; }});
    g.invoice("Debit Note", 20260411, registered, {GstCompany::line(tv, 1, 10000)});
    // 20000000 paise is 2,00,000.00; its IGST at 18 % is the 36000.00 checked below.
    g.invoice("Credit Note", 20260412, far, {GstCompany::line(tv, 1, 20000000)});
    g.invoice("Credit Note", 20260413, far, {GstCompany::line(tv, 1, 20000)});  // small: B2C (Others)
    const Gstr1Data d = april(g);
    // The CDNR rows follow date order here: the 10th before the 11th.
    ASSERT_EQ(d.cdnr.size(), 2u);
    EXPECT_EQ(d.cdnr[0].note_type, "C");
    EXPECT_EQ(d.cdnr[1].note_type, "D");
    ASSERT_EQ(d.cdnur.size(), 1u);
    EXPECT_EQ(d.cdnur[0].gstin, "");
    EXPECT_EQ(d.cdnur[0].pos, "32-Kerala");
    EXPECT_NEAR(d.cdnur[0].rates[0].igst, 36000.0, 1e-6);
    ASSERT_EQ(d.b2cs.size(), 1u);
    EXPECT_NEAR(d.b2cs[0].taxable, -200.0, 1e-9);
    EXPECT_EQ(d.b2cs[0].supply, "INTER");
}

// Gives the party line of a saved voucher one bill of that kind and name for its whole amount.
void bill_of(GstCompany& g, int64_t voucher, const std::string& kind, const std::string& name) {
    Voucher v = g.books.load_voucher(voucher);
    for (LedgerEntry& e : v.entries)
        if (e.ledger == v.party) e.bills = {BillAlloc{0, kind, name, 0, e.amount}};
    g.books.save_voucher(v);
}

// A note to a party without GSTIN goes beside the invoice it changes: to the unregistered notes
// when that invoice is a B2C (Large) one, else into B2C (Others). A credit note that names no
// invoice (or one it cannot tell from another) is listed by the GST checks; it goes to the
// unregistered notes only when it is large itself.
TEST(Gstr1Data, AnUnregisteredNoteGoesBesideTheInvoiceItChanges) {
    // Each case names one way of tying the note to an invoice, the note's goods in paise, whether
    // it should land in CDNUR, and whether the checks should list it as naming no invoice.
    struct Case {
        const char* name;
        std::function<void(GstCompany&, int64_t note)> refer;
        int64_t goods;  // of the note, paise
        bool cdnur, listed;
    };
    // Builds a case action that writes a reference number and date onto the saved note. A date of
    // 0 means the note gives no date.
    auto ref = [](const std::string& number, int32_t date) {
        return [number, date](GstCompany& g, int64_t note) {
            Voucher v = g.books.load_voucher(note);
            v.ref_no = number;
            v.ref_date = date;
            g.books.save_voucher(v);
        };
    };
    const std::vector<Case> cases = {
        {"reference number of the large invoice", ref("L1", 0), 500000, true, false},
        {"its number and date", ref(" L1 ", 20260402), 500000, true, false},
        {"its number with another date", ref("L1", 20260403), 500000, false, true},
        {"the bill of the large invoice",
         [](GstCompany& g, int64_t note) { bill_of(g, note, "Agst Ref", "L1"); }, 500000, true, false},
        {"reference number of a small invoice", ref("S1", 0), 500000, false, false},
        {"a number two invoices carry", ref("D1", 0), 500000, false, true},
        {"no invoice, small", [](GstCompany&, int64_t) {}, 500000, false, true},
        {"no invoice, large itself", [](GstCompany&, int64_t) {}, 11000000, true, true},
    };
    for (const Case& c : cases) {
        GstCompany g;
        const int64_t far = g.party("Pune Walk-in", "Maharashtra");
        const int64_t tv = g.item("Television", 18);
        const auto numbered = [](const std::string& number) { return [number](Voucher& v) { v.number = number; }; };
        const int64_t large =
            g.invoice("Sales", 20260402, far, {GstCompany::line(tv, 1, 15000000)}, {{}, {}, numbered("L1")});
        bill_of(g, large, "New Ref", "L1");
        g.invoice("Sales", 20260403, far, {GstCompany::line(tv, 1, 1000000)}, {{}, {}, numbered("S1")});
        g.manual_type("Counter Sales", "Sales");
        // Two invoices both numbered D1: the 2,00,000.00 sale is large, and the 10000.00 counter
        // sale is small.
        g.invoice("Sales", 20260404, far, {GstCompany::line(tv, 1, 20000000)}, {{}, {}, numbered("D1")});
        g.invoice("Counter Sales", 20260404, far, {GstCompany::line(tv, 1, 1000000)}, {{}, {}, numbered("D1")});
        const int64_t note = g.invoice("Credit Note", 20260420, far, {GstCompany::line(tv, 1, c.goods)});
        c.refer(g, note);

        const Gstr1Data d = april(g);
        ASSERT_EQ(d.cdnur.size(), c.cdnur ? 1u : 0u) << c.name;
        // The small invoices' B2C (Others) row, less the note when it is placed there.
        ASSERT_EQ(d.b2cs.size(), 1u) << c.name;
        // The B2C (Others) row holds the two small invoices, S1 and the counter-sale D1, which
        // come to 20000.00. When the note is not placed in CDNUR, its own value is subtracted from
        // this.
        EXPECT_NEAR(d.b2cs[0].taxable, 20000.0 - (c.cdnur ? 0 : c.goods / 100.0), 1e-6) << c.name;
        if (c.cdnur) {
            EXPECT_EQ(d.cdnur[0].id, note);
            EXPECT_NEAR(d.cdnur[0].rates.at(0).taxable, c.goods / 100.0, 1e-6);
        }
        int listed = 0;
        // Only the note_noinv findings are counted. The sales themselves may raise other findings.
        for (const GstProblem& p : gst_problems(g.books, kApr1, kApr30))
            if (p.code == "note_noinv") {
                ++listed;
                EXPECT_EQ(p.voucher, note);
                EXPECT_EQ(p.text, "Credit note names no original invoice");
            }
        EXPECT_EQ(listed, c.listed ? 1 : 0) << c.name;
    }
}

// A credit note equal to the only sale nets that B2C (Others) key to zero, and a zero key produces
// no row at all.
TEST(Gstr1Data, B2cOthersKeyThatNotesCancelHasNoRow) {
    GstCompany g;
    const int64_t party = g.party("Walk-in", "Rajasthan");
    const int64_t shirt = g.item("Shirt", 18);
    g.invoice("Sales", 20260405, party, {GstCompany::line(shirt, 1, 50000)});
    g.invoice("Credit Note", 20260406, party, {GstCompany::line(shirt, 1, 50000)});
    EXPECT_TRUE(april(g).b2cs.empty());
}

// B2B rows sort by party name ignoring case, so "alpha" comes before "Beta". Within a party they
// sort by date, then by number compared as text.
TEST(Gstr1Data, InvoicesSortByPartyWithoutCaseThenDateThenNumberAsText) {
    GstCompany g;
    g.manual_type("Counter Sale", "Sales");
    const int64_t a = g.party("alpha Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
    const int64_t b = g.party("Beta Traders", "Rajasthan", gstin_with_check("08AAPFU0940F1Z"));
    const int64_t shirt = g.item("Shirt", 18);
    auto sale = [&](int64_t party, int32_t date, const std::string& number) {
        g.invoice("Counter Sale", date, party, {GstCompany::line(shirt, 1, 10000)},
                  {{}, {}, [number](Voucher& v) { v.number = number; }});
    };
    sale(b, 20260401, "1");
    sale(a, 20260402, "9");
    sale(a, 20260402, "10");
    // Invoice 11 is dated the 1st, so it leads. On the 2nd, "10" comes before "9" because the
    // numbers are compared as text.
    sale(a, 20260401, "11");
    std::vector<std::string> order;
    for (const GstInvoice& inv : april(g).b2b) order.push_back(inv.party + " " + inv.number);
    EXPECT_EQ(order, (std::vector<std::string>{"alpha Stores 11", "alpha Stores 10", "alpha Stores 9", "Beta Traders 1"}));
}

// Forty invoices spread over four parties, nine dates and five repeated numbers. Every invoice
// must appear exactly once in B2B, in gstr1_row_order. Where two rows tie, the one entered first
// must come first.
TEST(Gstr1Data, ManyInvoicesAreEachListedOnceInOrderWithTiesInEntryOrder) {
    GstCompany g;
    g.manual_type("Counter Sale", "Sales");
    const std::vector<int64_t> parties = {
        g.party("Zeta Mart", "Rajasthan", gstin_with_check("08AAPFU0941F1Z")),
        g.party("ALPHA STORES PVT", "Rajasthan", gstin_with_check("08AAPFU0942F1Z")),
        g.party("alpha Stores", "Rajasthan", gstin_with_check("08AAPFU0943F1Z")),
        g.party("Mehta & Sons", "Rajasthan", gstin_with_check("08AAPFU0944F1Z"))};
    const int64_t shirt = g.item("Shirt", 18);
    std::vector<int64_t> made;
    for (int n = 0; n < 40; ++n) {
        // Because 7 and 5 share no factor, n*7 mod 5 takes all five values. The same holds for
        // n*11 mod 9 over nine dates and n*3 mod 4 over four parties, so each list is fully used.
        const std::string number = std::to_string((n * 7) % 5);  // numbers repeat: ties kept in entry order
        made.push_back(g.invoice("Counter Sale", 20260401 + (n * 11) % 9, parties[(n * 3) % 4],
                                 {GstCompany::line(shirt, 1, 10000 + n)},
                                 {{}, {}, [number](Voucher& v) { v.number = number; }}));
    }
    const std::vector<GstInvoice> b2b = april(g).b2b;
    std::vector<int64_t> ids;
    for (const GstInvoice& inv : b2b) ids.push_back(inv.id);
    // Comparing sorted ids proves each invoice appears once, none dropped or repeated.
    std::vector<int64_t> sorted_ids = ids;
    std::sort(sorted_ids.begin(), sorted_ids.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(sorted_ids, made);
    EXPECT_TRUE(std::is_sorted(b2b.begin(), b2b.end(), gstr1_row_order));
    for (size_t i = 1; i < b2b.size(); ++i) {
        // If the earlier row is not strictly before the later one, the two are tied, so entry
        // order must decide. Ids were handed out in entry order.
        if (!gstr1_row_order(b2b[i - 1], b2b[i])) {
            EXPECT_LT(b2b[i - 1].id, b2b[i].id) << i;
        }
    }
}

// The 10.00 of cess is shared between the rate lines in proportion to taxable value. Both lines
// are 1000.00, so each gets 5.00.
TEST(Gstr1Data, CessIsSharedOverTheRatesByTaxableValue) {
    GstCompany g;
    const int64_t party = g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
    const int64_t car = g.item("Car", 28);
    const int64_t bike = g.item("Bike", 12);
    // The tax postings are 200.00 CGST and 200.00 SGST, which is 28 % of 1000 plus 12 % of 1000
    // split in halves. The cess ledger gets 1000 paise.
    g.invoice("Sales", 20260410, party, {GstCompany::line(car, 1, 100000), GstCompany::line(bike, 1, 100000)},
              {{}, {{g.cgst, 20000}, {g.sgst, 20000}, {g.cess, 1000}}, {}});
    const Gstr1Data d = april(g);
    ASSERT_EQ(d.b2b.size(), 1u);
    ASSERT_EQ(d.b2b[0].rates.size(), 2u);
    EXPECT_NEAR(d.b2b[0].rates[0].cess, 5.0, 1e-9);
    EXPECT_NEAR(d.b2b[0].rates[1].cess, 5.0, 1e-9);
    ASSERT_EQ(d.hsn_b2b.size(), 2u);
    EXPECT_NEAR(d.hsn_b2b[0].cess + d.hsn_b2b[1].cess, 10.0, 1e-9);
    // The first HSN row is the bike at 12 %: 1000 taxable, 120 tax and 5 of cess.
    EXPECT_NEAR(d.hsn_b2b[0].total, 1000 + 120 + 5, 1e-9);  // 12 %: taxable, tax, cess
}

// A ledger line with no HSN gives an HSN row with an empty code, unit "NA" and no description. An
// item without a unit gets "OTH".
TEST(Gstr1Data, HsnRowsOfLedgerLinesAndItemsWithoutUnitCode) {
    GstCompany g;
    const int64_t party = g.party("Walk-in", "Rajasthan");
    const int64_t service = g.ledger("Repair Charges", "Sales Accounts", [](Ledger& l) {
        l.gst_applicable = true;
        l.gst_rate = 18;
    });
    const int64_t bolt = g.item("Bolt", 18, "7318", [&](StockItem& it) { it.unit = 0; });
    // The sale carries only a ledger line: 100.00 on the taxable service ledger, with no stock
    // items.
    g.invoice("Sales", 20260410, party, {}, {{{service, 10000}}, {}, {}});
    g.invoice("Sales", 20260411, party, {GstCompany::line(bolt, 5, 5000)});
    const Gstr1Data d = april(g);
    ASSERT_EQ(d.hsn_b2c.size(), 2u);
    EXPECT_EQ(d.hsn_b2c[0].hsn, "");
    EXPECT_EQ(d.hsn_b2c[0].uqc, "NA");
    EXPECT_EQ(d.hsn_b2c[0].desc, "");
    EXPECT_EQ(d.hsn_b2c[1].hsn, "7318");
    EXPECT_EQ(d.hsn_b2c[1].uqc, "OTH");
    EXPECT_EQ(d.hsn_b2c[1].desc, "Bolt");  // no HSN/SAC list loaded: the item's name
    EXPECT_NEAR(d.hsn_b2c[1].qty, 5.0, 1e-9);
}

// Documents are counted per voucher type. The Counter Sale row counts all four vouchers, including
// the unnumbered one and the cancelled C9. Its range runs from C7 to C9.
TEST(Gstr1Data, DocumentsCountEveryVoucherOfTheRegularDates) {
    GstCompany g;
    g.manual_type("Counter Sale", "Sales");
    const int64_t party = g.party("Walk-in", "Rajasthan");
    const int64_t shirt = g.item("Shirt", 18);
    std::vector<int64_t> ids;
    for (const char* number : {"", "C7", "C8", "C9"})
        ids.push_back(g.invoice("Counter Sale", 20260410, party, {GstCompany::line(shirt, 1, 10000)},
                                {{}, {}, [number](Voucher& v) { v.number = number; }}));
    // Cancelling the last voucher adds it to the cancelled count, and it still stays in the count
    // and the range.
    g.books.cancel_voucher(ids.back());
    g.invoice("Sales", 20260411, party, {GstCompany::line(shirt, 1, 10000)});
    const Gstr1Data d = april(g);
    ASSERT_EQ(d.docs.size(), 2u);
    // By type id: the seeded Sales type before the new one.
    EXPECT_EQ(d.docs[0].nature, "Invoices for outward supply");
    EXPECT_EQ(d.docs[0].count, 1);
    EXPECT_EQ(d.docs[1].from_no, "C7");
    EXPECT_EQ(d.docs[1].to_no, "C9");
    EXPECT_EQ(d.docs[1].count, 4);
    EXPECT_EQ(d.docs[1].cancelled, 1);
}

// A registration history that makes the company Composition from the first day of April leaves no
// Regular date in the period. Every table is then empty even though a sale was posted.
TEST(Gstr1Data, PeriodWithoutRegularDatesIsEmpty) {
    GstCompany g;
    const int64_t party = g.party("Walk-in", "Rajasthan");
    const int64_t shirt = g.item("Shirt", 18);
    g.invoice("Sales", 20260410, party, {GstCompany::line(shirt, 1, 10000)});
    // History entries are date|type pairs. The last test below chains two of them with ';'.
    g.company([](CompanyInfo& c) { c.gst_reg_hist = "20260401|Composition"; });
    const Gstr1Data d = april(g);
    EXPECT_TRUE(d.b2b.empty() && d.b2cl.empty() && d.b2cs.empty() && d.cdnr.empty() && d.cdnur.empty());
    EXPECT_TRUE(d.hsn_b2b.empty() && d.hsn_b2c.empty() && d.docs.empty() && d.supeco.empty());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.nil[i] + d.exempt[i], 0);
}

// What GSTR-1 reports out of the books is what the books hold: every sale and note of the
// month, its taxable value and its tax ledgers.
TEST(Gstr1Data, TotalsEqualTheSalesAndNotesOfTheBooks) {
    GstCompany g;
    const int64_t reg = g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
    const int64_t far_reg = g.party("Patil Agencies", "Maharashtra", gstin_with_check("27AAPFU0939F1Z"));
    const int64_t walk_in = g.party("Walk-in", "Rajasthan");
    const int64_t far = g.party("Kerala Walk-in", "Kerala");
    const int64_t shirt = g.item("Shirt", 18), shoe = g.item("Shoe", 5, "6403");
    const std::vector<std::pair<const char*, int64_t>> vouchers = {
        {"Sales", reg},        {"Sales", far_reg},      {"Sales", walk_in},    {"Sales", far},
        {"Credit Note", reg},  {"Credit Note", walk_in}, {"Debit Note", far_reg}};
    // Shirt amounts start at 12345.00 in paise and each later voucher takes 7/5 of the previous
    // one, rounded down by integer division. Each shoe line is a third of the shirt amount.
    int64_t amount = 1234500;
    for (const auto& [type, party] : vouchers) {
        g.invoice(type, 20260415, party, {GstCompany::line(shirt, 2, amount), GstCompany::line(shoe, 1, amount / 3)});
        amount = amount * 7 / 5;
    }
    g.invoice("Sales", 20260416, far, {GstCompany::line(shirt, 1, 15000000)});  // B2C (Large)
    const Gstr1Data d = april(g);

    // The books: credits less debits on the goods and tax ledgers of sales and notes (a
    // debit note credits them like a sale).
    int64_t taxable = 0, tax = 0;
    // The books' side: credits are negative amounts, so subtracting each entry gives credits less
    // debits on the goods and tax ledgers.
    for (const RegisterRow& row : g.books.voucher_register(kApr1, kApr30, "", 0, 0, false))
        for (const LedgerEntry& e : g.books.load_voucher(row.id).entries) {
            if (e.ledger == g.sales || e.ledger == g.purchase) taxable -= e.amount;
            if (e.ledger == g.cgst || e.ledger == g.sgst || e.ledger == g.igst) tax -= e.amount;
        }
    double got_taxable = 0, got_tax = 0;
    auto add = [&](const std::vector<GstInvoice>& list, double sign) {
        for (const GstInvoice& inv : list)
            for (const GstRateLine& r : inv.rates) {
                // Notes are added with a sign of -1. A debit note ("D") flips that back to +1,
                // because it credits the ledgers like a sale does.
                const double s = inv.note_type == "D" ? -sign : sign;
                got_taxable += s * r.taxable;
                got_tax += s * (r.igst + r.cgst + r.sgst);
            }
    };
    add(d.b2b, 1);
    add(d.b2cl, 1);
    add(d.cdnr, -1);
    add(d.cdnur, -1);
    // B2C (Others) rows already carry their notes netted in, as
    // B2cOthersKeyThatNotesCancelHasNoRow shows, so they are added unsigned.
    for (const GstTextRow& r : d.b2cs) {
        got_taxable += r.taxable;
        got_tax += r.igst + r.cgst + r.sgst;
    }
    EXPECT_NEAR(got_taxable, taxable / 100.0, 0.005);
    EXPECT_NEAR(got_tax, tax / 100.0, 0.005);
    double hsn_taxable = 0;
    // HSN rows are also compared without a sign. The test expects them to hold the notes already
    // netted, like B2C (Others).
    for (const auto* rows : {&d.hsn_b2b, &d.hsn_b2c})
        for (const GstHsnRow& r : *rows) hsn_taxable += r.taxable;
    EXPECT_NEAR(hsn_taxable, taxable / 100.0, 0.005);
}

}  // namespace

namespace {

// Each invoice's tax is rounded once, as the books round it, so every table adds up to the tax
// ledgers to the paisa: seven small sales whose halves each round up (73.116 to 73.12) sum to
// 511.84 in B2C (Others) and the HSN summary, not the 511.81 of their unrounded sum.
TEST(Gstr1Data, EveryTableAddsUpToTheTaxLedgersToThePaisa) {
    GstCompany g;
    const int64_t walk_in = g.party("Walk-in", "Rajasthan"), far = g.party("Kerala Walk-in", "Kerala");
    const int64_t reg = g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
    const int64_t sofa = g.item("Sofa", 18, "9401"), rice = g.item("Rice", 5, "1006"), bag = g.item("Bag", 18, "4202");
    // Each sofa sale is 812.40 at 18 %. Its CGST half is 73.116, which the books round to 73.12.
    for (int i = 0; i < 7; ++i) g.invoice("Sales", 20260410, walk_in, {GstCompany::line(sofa, 1, 81240)});
    // 53.50 of rice at 5 % to another state gives 2.675 of IGST on each invoice.
    for (int i = 0; i < 3; ++i) g.invoice("Sales", 20260411, far, {GstCompany::line(rice, 1, 5350)});  // 2.675 each
    for (int i = 0; i < 3; ++i)
        g.invoice("Sales", 20260412, reg,
                  {GstCompany::line(sofa, 1, 10005), GstCompany::line(bag, 1, 10005), GstCompany::line(rice, 3, 33333)});
    g.invoice("Credit Note", 20260413, walk_in, {GstCompany::line(sofa, 1, 81240)});
    const Gstr1Data d = april(g);

    // Summing every entry by ledger also sums the goods and party ledgers, but only the three tax
    // ledgers are read below.
    std::map<int64_t, int64_t> books;  // tax ledger -> credits less debits
    for (const RegisterRow& row : g.books.voucher_register(kApr1, kApr30, "", 0, 0, false))
        for (const LedgerEntry& e : g.books.load_voucher(row.id).entries) books[e.ledger] -= e.amount;
    // Adds one table row's IGST, CGST and SGST with a sign, so notes can be subtracted.
    struct Heads {
        double igst = 0, cgst = 0, sgst = 0;
        void add(double sign, double i, double c, double s) {
            igst += sign * i;
            cgst += sign * c;
            sgst += sign * s;
        }
    } tables, hsn;
    for (const auto* list : {&d.b2b, &d.b2cl})
        for (const GstInvoice& inv : *list)
            for (const GstRateLine& r : inv.rates) tables.add(1, r.igst, r.cgst, r.sgst);
    // Registered and unregistered notes reduce the tax. The credit note here is 812.40 to an
    // unregistered party within the state.
    for (const auto* list : {&d.cdnr, &d.cdnur})
        for (const GstInvoice& inv : *list)
            for (const GstRateLine& r : inv.rates) tables.add(-1, r.igst, r.cgst, r.sgst);
    for (const GstTextRow& r : d.b2cs) tables.add(1, r.igst, r.cgst, r.sgst);
    for (const auto* rows : {&d.hsn_b2b, &d.hsn_b2c})
        for (const GstHsnRow& r : *rows) hsn.add(1, r.igst, r.cgst, r.sgst);
    // Both the return tables and the HSN summary must match each tax ledger exactly in paise after
    // to_paise.
    for (const Heads* h : {&tables, &hsn}) {
        EXPECT_EQ(to_paise(h->igst), books[g.igst]);
        EXPECT_EQ(to_paise(h->cgst), books[g.cgst]);
        EXPECT_EQ(to_paise(h->sgst), books[g.sgst]);
    }
    ASSERT_EQ(d.b2cs.size(), 2u);  // by supply: 5 % inter-state, then 18 % within the state
    // Seven sofa sales less the one credit note leave six, each 73.12 of CGST: 6 × 7312 paise.
    EXPECT_EQ(to_paise(d.b2cs[1].cgst), 6 * 7312);
}

}  // namespace

// A credit note against an invoice made before the item's rate went up corrects that supply:
// its lines, its tax and its HSN row take the invoice date's rate, not the note's.
TEST(Gstr1Data, NoteNamingItsInvoiceTakesTheRateOfThatInvoicesDate) {
    GstCompany g;
    const int64_t buyer = g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
    // The item's history gives 12 % with HSN 7323 from 20260401 and 18 % from 20260922.
    const int64_t tumbler =
        g.item("Steel Tumbler", 12, "7323", [](StockItem& it) { it.gst_hist = "20260401|12|7323;20260922|18|7323"; });
    g.invoice("Sales", 20260910, buyer, {GstCompany::line(tumbler, 10, 100000)},
              {{}, {}, [](Voucher& v) { v.number = "1"; }});
    // Posts a credit note dated 20261006 for two tumblers at 200.00, with 12.00 each of CGST and
    // SGST. A non-empty reference also gets the invoice's date of 20260910.
    auto note = [&](const std::string& ref) {
        return g.invoice("Credit Note", 20261006, buyer, {GstCompany::line(tumbler, 2, 20000)},
                         {{}, {{g.cgst, 1200}, {g.sgst, 1200}}, [ref](Voucher& v) {
                              v.ref_no = ref;
                              v.ref_date = ref.empty() ? 0 : 20260910;
                          }});
    };
    note("1");
    note("");  // names no invoice: the rate of its own date
    // Only October is read, so the September sale is left out and only the two notes appear.
    const Gstr1Data d = gstr1_data(g.books, 20261001, 20261031);
    ASSERT_EQ(d.cdnr.size(), 2u);
    std::vector<double> rates;
    for (const GstInvoice& inv : d.cdnr) {
        ASSERT_EQ(inv.rates.size(), 1u);
        rates.push_back(inv.rates[0].rate);
        // On the note tied to the September invoice, 6 % of 200.00 gives 12.00 of CGST.
        if (inv.rates[0].rate == 12) {
            EXPECT_DOUBLE_EQ(inv.rates[0].cgst, 12);
        }
    }
    std::sort(rates.begin(), rates.end());
    EXPECT_EQ(rates, (std::vector<double>{12, 18}));
    // The two notes split into two HSN rows by rate. The 12 % row holds only the note naming
    // invoice 1, at -200.00 taxable.
    ASSERT_EQ(d.hsn_b2b.size(), 2u);
    EXPECT_EQ(d.hsn_b2b[0].rate, 12);
    EXPECT_DOUBLE_EQ(d.hsn_b2b[0].taxable, -200);
}

// The GSTR-1 and GSTR-3B screens take their GST checks from the return's own reading when the
// company was Regular throughout: the same findings, fields and order as the checks read on
// their own, and the same return. An item first failing on a purchase dated after a debit note that carries it
// is told on the purchase, as purchases are checked before debit notes.
TEST(Gstr1Data, ChecksReadWithTheReturnEqualTheChecksOnTheirOwn) {
    GstCompany g;
    g.manual_type("Counter Sale", "Sales");
    g.manual_type("Goods Return", "Debit Note");
    const int64_t shirt = g.item("Shirt", 18, "6205"), scarf = g.item("Scarf", 18, "");
    const int64_t bolt = g.item("Bolt", 18, "12"), washer = g.item("Washer", 18, "99");
    const int64_t jain = g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
    const int64_t walk_in = g.party("Walk-in", "Rajasthan");
    const int64_t far = g.party("Pune Walk-in", "Maharashtra");
    const int64_t supplier = g.party("Local Supplier", "Rajasthan", "", "Sundry Creditors");
    const auto numbered = [](const std::string& n) { return InvoiceExtras{{}, {}, [n](Voucher& v) { v.number = n; }}; };
    const auto on = [](int day) { return add_days(kApr1, day); };
    // Every third day for 120 days: a Sales invoice, to Jain Stores on odd days and to the walk-in
    // on even ones, plus a Counter Sale the next day.
    for (int day = 0; day < 120; day += 3) {
        g.invoice("Sales", on(day), day % 2 ? jain : walk_in, {GstCompany::line(shirt, 1, 10000 + day)});
        g.invoice("Counter Sale", on(day + 1), walk_in, {GstCompany::line(shirt, 1, 5000)},
                  numbered("C" + std::to_string(day % 36)));  // repeats from the thirteenth on
    }
    // The scarf has no HSN and the bolt a two-digit one. The sale on day 70 has no party.
    g.invoice("Sales", on(10), jain, {GstCompany::line(scarf, 1, 10000), GstCompany::line(bolt, 1, 100)});
    g.invoice("Sales", on(70), 0, {GstCompany::line(scarf, 1, 10000)});
    // A credit note naming no invoice gives the single note_noinv finding.
    g.invoice("Credit Note", on(20), far, {GstCompany::line(bolt, 1, 500000)});
    // Two Goods Returns numbered R1 give the single duplicate-number finding for that type. The
    // washer's short HSN first appears on the one dated day 15.
    g.invoice("Goods Return", on(15), supplier, {GstCompany::line(washer, 1, 1000)}, numbered("R1"));
    g.invoice("Goods Return", on(80), supplier, {GstCompany::line(shirt, 1, 1000)}, numbered("R1"));
    // The washer purchase on day 60 comes after that return. Yet the washer is told on the
    // purchase, because purchases are checked before debit notes.
    g.invoice("Purchase", on(60), supplier, {GstCompany::line(washer, 1, 10000)},
              {{}, {{g.cgst, 900}, {g.sgst, 900}}, {}});
    g.invoice("Purchase", on(30), supplier, {GstCompany::line(shirt, 1, 20000)},
              {{}, {}, [](Voucher& v) { v.rcm = true; }});

    // Writes every field of a finding into one string, so that order, content and hints all take
    // part in the comparison.
    const auto lines = [](const std::vector<GstProblem>& found) {
        std::vector<std::string> out;
        for (const GstProblem& p : found)
            out.push_back(std::to_string(p.voucher) + "|" + std::to_string(p.party) + "|" +
                          std::to_string(p.item) + "|" + std::to_string(p.date) + "|" + p.vtype + "|" + p.number +
                          "|" + p.party_name + "|" + p.code + "|" + p.text + "|" + p.hint);
        return out;
    };
    // GSTR-3B's figures as text, paise each.
    const auto figures = [](const Gstr3bFigures& f) {
        std::string out;
        const auto add = [&out](std::initializer_list<int64_t> paise) {
            for (const int64_t p : paise) out += std::to_string(p) + " ";
        };
        for (const GstSum* s : {&f.outward, &f.inward_rcm, &f.outward_rcm})
            add({s->taxable, s->igst, s->cgst, s->sgst, s->cess});
        for (const ItcSum* s : {&f.itc_rcm, &f.itc_other}) add({s->igst, s->cgst, s->sgst, s->cess});
        for (const auto& [pos, s] : f.unreg_inter) {
            out += pos + " ";
            add({s.taxable, s.igst});
        }
        add({f.nil_exempt, f.non_gst, f.exempt_in_inter, f.exempt_in_intra});
        return out;
    };
    // For one period, checks that both return readers collect the same findings as gst_problems,
    // and that passing the collector changes neither the JSON nor the figures. It returns the
    // standalone findings for further checks.
    const auto compare = [&](int32_t from, int32_t to) {
        const std::vector<GstProblem> alone = gst_problems(g.books, from, to);
        std::vector<GstProblem> checks;
        const Gstr1Data d = gstr1_data(g.books, from, to, &checks);
        EXPECT_EQ(lines(checks), lines(alone)) << from << ".." << to;
        // The JSON from the data read with checks must equal that from a plain read.
        EXPECT_EQ(gstr1_json(g.books, d), gstr1_json(g.books, gstr1_data(g.books, from, to))) << from << ".." << to;
        std::vector<GstProblem> checks_3b;
        const Gstr3bFigures f = gstr3b_classify(g.books, from, to, &checks_3b);
        EXPECT_EQ(lines(checks_3b), lines(alone)) << from << ".." << to;
        EXPECT_EQ(figures(f), figures(gstr3b_classify(g.books, from, to))) << from << ".." << to;
        return alone;
    };
    // A month is read by one reader, a quarter and a year by several.
    compare(kApr1, kApr30);
    // The quarter covers days 0 to 90, where the counter-sale numbers start repeating. The
    // expected counts below apply only to this period.
    const std::vector<GstProblem> quarter = compare(kApr1, 20260630);
    std::vector<std::string> codes;
    for (const GstProblem& p : quarter) codes.push_back(p.code + " " + p.vtype);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "dupno Counter Sale"), 12);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "dupno Goods Return"), 1);
    const auto washer_told =
        std::find_if(quarter.begin(), quarter.end(), [&](const GstProblem& p) { return p.item == washer; });
    ASSERT_NE(washer_told, quarter.end());
    EXPECT_EQ(washer_told->vtype, "Purchase");
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "itc_unreg Purchase"), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "note_noinv Credit Note"), 1);
    // A year is read by several readers, yet the findings must still come out the same.
    compare(kApr1, 20270331);
    // Under Composition from June the return reads only the Regular dates, the checks every date.
    g.company([](CompanyInfo& c) { c.gst_reg_hist = "20260401|Regular;20260601|Composition"; });
    compare(kApr1, 20260630);
}

}  // namespace gstr1_data_test
