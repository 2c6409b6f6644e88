/*
 * Tests the GSTR-3B figures that gstr3b_classify gathers from the books, the rows the gstr3b
 * report builds from them, and the tax set-off computed by gst_set_off, all for April 2026. Most
 * tests post vouchers through GstCompany, classify the month into Gstr3bFigures (amounts in
 * paise), then build the RTable and compare its formatted cells. The set-off test leaves the books
 * aside and fills Gstr3bFigures directly; for each tax head it checks the matrix of credit paid,
 * the cash due and the credit carried forward, along with two balances that every month must meet.
 * The last test ties table 3.1(a) to the liability total of the GSTR-1 summary for the same month.
 */
#include "gst/gstr3b.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <tuple>

#include "gst/gstr1_reports.h"
#include "tests/support/gst_company.h"

namespace gstr3b_test {

namespace {

// Inclusive bounds of the April 2026 period, written as yyyymmdd.
constexpr int32_t kApr1 = 20260401, kApr30 = 20260430;

RQuery april(const std::string& key) {
    RQuery q;
    q.key = key;
    q.from = kApr1;
    q.to = kApr30;
    return q;
}

// The first cell of each row in the first part, which is its printed label.
std::vector<std::string> texts_of(const RTable& t) {
    std::vector<std::string> out;
    for (const RLine& r : t.parts.at(0).rows) out.push_back(r.cells.at(0));
    return out;
}

TEST(Gstr3b, ZeroRatedSalesGoTo31cAndCreditNotesCanTurnFiguresNegative) {
    GstCompany g;
    const int64_t walk_in = g.party("Walk-in", "Rajasthan");
    const int64_t milk = g.item("Milk", 0, "0401"), shirt = g.item("Shirt", 18, "6205");
    // Milk at 0 % goes to nil_exempt; the shirt sale of 100 less the 300 credit note leaves -200
    // of taxable value and -18 each of CGST and SGST.
    g.invoice("Sales", 20260402, walk_in, {GstCompany::line(milk, 1, 50000)});
    g.invoice("Sales", 20260403, walk_in, {GstCompany::line(shirt, 1, 10000)});
    g.invoice("Credit Note", 20260404, walk_in, {GstCompany::line(shirt, 1, 30000)});
    const Gstr3bFigures f = gstr3b_classify(g.books, kApr1, kApr30);
    EXPECT_EQ(f.nil_exempt, 50000);
    EXPECT_EQ(f.outward.taxable, -20000);
    EXPECT_EQ(f.outward.cgst, -1800);
    EXPECT_EQ(f.outward.sgst, -1800);
    RTable t;
    gstr3b(t, g.books, april("gstr3b"));
    const RLine& a = t.parts.at(0).rows.at(0);
    EXPECT_EQ(a.cells, (std::vector<std::string>{
                           "3.1(a) Outward taxable supplies (other than zero rated, nil rated and exempted)",
                           "(-)200.00", "", "(-)18.00", "(-)18.00", ""}));
    EXPECT_EQ(a.key, "gstr1:0");
    // The second row, 3.1(c), shows the 500.00 of milk.
    EXPECT_EQ(t.parts[0].rows.at(1).cells.at(1), "500.00");
}

TEST(Gstr3b, ReverseChargeSalesStandApartAndReverseChargePurchasesAreTaxAndCredit) {
    GstCompany g;
    const int64_t reg = g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
    const int64_t far = g.party("Kerala Walk-in", "Kerala");
    const int64_t transporter = g.party("Gupta Transport", "Rajasthan", gstin_with_check("08AAPFU0940F1Z"),
                                        "Sundry Creditors");
    const int64_t shirt = g.item("Shirt", 18, "6205");
    auto rcm = [](Voucher& v) { v.rcm = true; };
    // Both reverse-charge sales go to outward_rcm: 100 + 200 taxable, IGST 18 % of 200 = 36 on the
    // Kerala sale, and CGST 9 % of 100 = 9.
    g.invoice("Sales", 20260402, reg, {GstCompany::line(shirt, 1, 10000)}, {{}, {}, rcm});
    g.invoice("Sales", 20260403, far, {GstCompany::line(shirt, 1, 20000)}, {{}, {}, rcm});
    g.invoice("Purchase", 20260404, transporter, {GstCompany::line(shirt, 1, 50000)}, {{}, {}, rcm});
    g.invoice("Purchase", 20260405, transporter, {GstCompany::line(shirt, 1, 100000)});
    const Gstr3bFigures f = gstr3b_classify(g.books, kApr1, kApr30);
    // 3.1(a) stays at zero because every sale in the month is on reverse charge.
    EXPECT_EQ(f.outward.taxable, 0);
    EXPECT_EQ(f.nil_exempt, 0);
    EXPECT_EQ(f.outward_rcm.taxable, 30000);
    EXPECT_EQ(f.outward_rcm.igst, 3600);
    EXPECT_EQ(f.outward_rcm.cgst, 900);
    // The Kerala walk-in sale is still listed under 3.2 even though it was on reverse charge.
    ASSERT_EQ(f.unreg_inter.size(), 1u);
    EXPECT_EQ(f.unreg_inter.at("Kerala").taxable, 20000);
    // The reverse-charge purchase of 500 raises both the tax owed and the credit by 45 each of
    // CGST and SGST; the ordinary purchase of 1,000 adds 90 of CGST to itc_other.
    EXPECT_EQ(f.inward_rcm.taxable, 50000);
    EXPECT_EQ(f.inward_rcm.cgst, 4500);
    EXPECT_EQ(f.itc_rcm.cgst, 4500);
    EXPECT_EQ(f.itc_rcm.sgst, 4500);
    EXPECT_EQ(f.itc_other.cgst, 9000);
    RTable t;
    gstr3b(t, g.books, april("gstr3b"));
    const auto& rows = t.parts.at(0).rows;
    EXPECT_EQ(texts_of(t),
              (std::vector<std::string>{
                  "3.1(a) Outward taxable supplies (other than zero rated, nil rated and exempted)",
                  "3.1(c) Other outward supplies (nil rated, exempted)", "3.1(d) Inward supplies liable to reverse charge",
                  "    Outward supplies on reverse charge (tax paid by the buyers - GSTR-1 4B, not payable here)",
                  "3.1(e) Non-GST outward supplies", "    3.2 Inter-state to unregistered: Kerala", "4A(3) ITC: inward supplies liable to reverse charge",
                  "4A(5) ITC: all other ITC (net of debit notes)",
                  "5 Inward from composition suppliers / exempt / nil  (inter-state | intra-state)",
                  "Tax payable  (3.1(a) + 3.1(d))", "    Paid through IGST credit", "    Paid through CGST credit",
                  "    Paid through SGST/UTGST credit", "    Paid through Cess credit",
                  "Tax to pay in cash  (reverse charge always in cash)", "ITC carried forward"}));
    // The outward reverse-charge line is an indented sub-row with a blank last cell.
    EXPECT_EQ(rows[3].level, 1);
    EXPECT_EQ(rows[3].cells.at(5), "");
    // Reverse charge on purchases is paid in cash, never from credit; its credit is carried
    // forward with the other.
    EXPECT_EQ(rows[9].cells,
              (std::vector<std::string>{"Tax payable  (3.1(a) + 3.1(d))", "", "", "45.00", "45.00", ""}));
    EXPECT_EQ(rows[11].cells, (std::vector<std::string>{"    Paid through CGST credit", "", "", "", "", ""}));
    EXPECT_EQ(rows[14].cells, (std::vector<std::string>{"Tax to pay in cash  (reverse charge always in cash)", "", "",
                                                        "45.00", "45.00", ""}));
    // 90 of ordinary credit plus the 45 of reverse-charge credit are carried forward whole: 135.00
    // each.
    EXPECT_EQ(rows[15].cells, (std::vector<std::string>{"ITC carried forward", "", "", "135.00", "135.00", ""}));
    // Row 5 prints its inter-state and intra-state figures joined by " | ", and both are blank
    // here.
    EXPECT_EQ(rows[8].cells.at(1), " | ");
}

TEST(Gstr3b, CompositionSuppliersAndUnregisteredSalesByState) {
    GstCompany g;
    const int64_t comp = g.party("Small Supplier", "Gujarat", gstin_with_check("24AAPFU0939F1Z"), "Sundry Creditors",
                                 [](Ledger& l) { l.reg_type = "Composition"; });
    const int64_t local = g.party("Local Farm", "Rajasthan", "", "Sundry Creditors");
    const int64_t kerala = g.party("Kerala Walk-in", "Kerala"), assam = g.party("Assam Walk-in", "Assam");
    const int64_t shirt = g.item("Shirt", 18, "6205"), milk = g.item("Milk", 0, "0401");
    g.invoice("Purchase", 20260402, comp, {GstCompany::line(shirt, 1, 40000)}, {{}, {}, {}, true});
    g.invoice("Debit Note", 20260403, comp, {GstCompany::line(shirt, 1, 10000)}, {{}, {}, {}, true});
    g.invoice("Purchase", 20260404, local, {GstCompany::line(milk, 1, 7000), GstCompany::line(shirt, 1, 1000)});
    g.invoice("Sales", 20260405, kerala, {GstCompany::line(shirt, 1, 10000), GstCompany::line(milk, 1, 500)});
    g.invoice("Sales", 20260406, assam, {GstCompany::line(shirt, 1, 20000)});
    g.invoice("Credit Note", 20260407, assam, {GstCompany::line(shirt, 1, 5000)});
    const Gstr3bFigures f = gstr3b_classify(g.books, kApr1, kApr30);
    // The 400 bought from the Gujarat composition supplier is inter-state; the 100 debit note
    // leaves it at 400.
    EXPECT_EQ(f.exempt_in_inter, 40000);  // the debit note does not reduce it
    // Only the local farm's 70 of milk counts as intra-state; the 10 of shirts from the same party
    // does not.
    EXPECT_EQ(f.exempt_in_intra, 7000);
    ASSERT_EQ(f.unreg_inter.size(), 2u);
    // unreg_inter is keyed by state name and comes back in sorted order, so Assam comes before
    // Kerala.
    EXPECT_EQ(f.unreg_inter.begin()->first, "Assam");
    // 200 of sales less the 50 credit note leaves 150, and 18 % of that is 27 of IGST.
    EXPECT_EQ(f.unreg_inter.at("Assam").taxable, 15000);
    EXPECT_EQ(f.unreg_inter.at("Assam").igst, 2700);
    EXPECT_EQ(f.unreg_inter.at("Kerala").taxable, 10000);  // without its nil-rated milk
    RTable t;
    gstr3b(t, g.books, april("gstr3b"));
    const auto texts = texts_of(t);
    EXPECT_EQ(texts.at(4), "    3.2 Inter-state to unregistered: Assam");
    EXPECT_EQ(texts.at(5), "    3.2 Inter-state to unregistered: Kerala");
    // Row 5 shows the inter-state and intra-state inward totals in that order: 400.00 | 70.00.
    EXPECT_EQ(t.parts[0].rows.at(8).cells.at(1), "400.00 | 70.00");
}

TEST(Gstr3b, PeriodUnderCompositionHasNoFiguresAndPointsToCmp08) {
    GstCompany g;
    const int64_t walk_in = g.party("Walk-in", "Rajasthan");
    g.invoice("Sales", 20260402, walk_in, {GstCompany::line(g.item("Shirt", 18, "6205"), 1, 10000)});
    // The registration history marks the company as Composition from 1 April, so the whole period
    // falls outside regular filing.
    g.company([](CompanyInfo& c) { c.gst_reg_hist = "20260401|Composition"; });
    const Gstr3bFigures f = gstr3b_classify(g.books, kApr1, kApr30);
    EXPECT_EQ(f.outward.taxable, 0);
    EXPECT_EQ(f.outward.cgst, 0);
    RTable t;
    gstr3b(t, g.books, april("gstr3b"));
    EXPECT_EQ(t.title, "GSTR-3B");
    EXPECT_EQ(t.subtitle, "Sharma Traders  1-Apr-26 to 30-Apr-26");
    ASSERT_EQ(t.notes.size(), 1u);
    EXPECT_EQ(t.notes[0], "The company was not Regular in this period - see CMP-08 (Composition)");
    // Every figure cell of the first row is blank, not 0.00.
    for (size_t i = 1; i < 6; ++i) EXPECT_EQ(t.parts.at(0).rows.at(0).cells.at(i), "");
}

// The payment of a month's tax in the order of the law, one month per case of the order.
TEST(Gstr3bSetOff, EachCreditPaysInTheOrderOfTheLaw) {
    // Index order of the tax heads used in every array below.
    enum { I, C, S, X };  // IGST, CGST, SGST/UTGST, Cess
    // One pairing: the credit of head credit paid amount of the tax of head tax.
    struct Paid {
        int credit, tax;
        int64_t amount;
    };
    struct Month {
        const char* name;
        std::function<void(Gstr3bFigures&)> books;
        // cash and carried are indexed by tax head in the enum's order.
        std::vector<Paid> paid;  // every other pairing pays nothing
        std::array<int64_t, 4> cash, carried;
    };
    const std::vector<Month> months = {
        {"IGST tax is paid from CGST and SGST credit, not in cash",
         [](Gstr3bFigures& f) {
             f.outward.igst = 289875;
             f.itc_other.cgst = f.itc_other.sgst = 802404;
         },
         {{C, I, 289875}},
         {0, 0, 0, 0},
         {0, 512529, 802404, 0}},
        {"IGST credit pays IGST first, then what CGST and SGST credit cannot",
         [](Gstr3bFigures& f) {
             // IGST credit of 1,500 pays the 1,000 of IGST; its remaining 500 pays 300 of CGST and
             // 200 of SGST; CGST credit pays the other 200 of CGST, and 300 of SGST is left for
             // cash.
             f.outward.igst = 100000;
             f.outward.cgst = f.outward.sgst = 50000;
             f.itc_other.igst = 150000;
             f.itc_other.cgst = 20000;
         },
         {{I, I, 100000}, {I, C, 30000}, {I, S, 20000}, {C, C, 20000}},
         {0, 0, 30000, 0},
         {0, 0, 0, 0}},
        {"IGST credit left over goes to CGST, then SGST, before their own credit",
         [](Gstr3bFigures& f) {
             f.outward.cgst = f.outward.sgst = 100000;
             f.itc_other.igst = 150000;
             f.itc_other.cgst = f.itc_other.sgst = 100000;
         },
         {{I, C, 100000}, {I, S, 50000}, {S, S, 50000}},
         {0, 0, 0, 0},
         {0, 100000, 50000, 0}},
        {"CGST credit never pays SGST, nor SGST credit CGST",
         [](Gstr3bFigures& f) {
             f.outward.sgst = 100000;
             f.outward.cgst = 30000;
             f.itc_other.cgst = 500000;
             f.itc_other.sgst = 10000;
         },
         {{C, C, 30000}, {S, S, 10000}},
         {0, 0, 90000, 0},
         {0, 470000, 0, 0}},
        {"CGST and then SGST credit pay the IGST that IGST credit leaves",
         [](Gstr3bFigures& f) {
             f.outward.igst = 300000;
             f.itc_other.igst = 100000;
             f.itc_other.cgst = f.itc_other.sgst = 150000;
         },
         {{I, I, 100000}, {C, I, 150000}, {S, I, 50000}},
         {0, 0, 0, 0},
         {0, 0, 100000, 0}},
        {"Cess credit pays cess only, and no other credit pays cess",
         [](Gstr3bFigures& f) {
             f.outward.cess = 50000;
             f.outward.igst = 10000;
             f.itc_other.igst = 1000000;
             f.itc_other.cess = 20000;
         },
         {{I, I, 10000}, {X, X, 20000}},
         {0, 0, 0, 30000},
         {990000, 0, 0, 0}},
        {"Reverse-charge tax is paid in cash; its credit pays the other tax",
         [](Gstr3bFigures& f) {
             // CGST credit of 700 (500 + 200 reverse-charge credit) pays 700 of CGST; cash covers
             // the other 300 plus the 200 of reverse charge, 500 in all, and on the SGST side 800
             // + 200 = 1,000.
             f.outward.cgst = f.outward.sgst = 100000;
             f.inward_rcm.cgst = f.inward_rcm.sgst = 20000;
             f.itc_rcm.cgst = f.itc_rcm.sgst = 20000;
             f.itc_other.cgst = 50000;
         },
         {{C, C, 70000}, {S, S, 20000}},
         {0, 50000, 100000, 0},
         {0, 0, 0, 0}},
        {"Credit below zero (debit notes above the purchases) is paid back in cash",
         [](Gstr3bFigures& f) {
             f.outward.cgst = 100000;
             // Negative credit pays nothing, so cash covers the 1,000 of tax plus the 300
             // shortfall: 1,300.
             f.itc_other.cgst = -30000;
         },
         {},
         {0, 130000, 0, 0},
         {0, 0, 0, 0}},
        {"Credit notes above the sales leave nothing to pay and the credit whole",
         [](Gstr3bFigures& f) {
             f.outward.sgst = -50000;
             f.itc_other.sgst = 20000;
         },
         {},
         {0, 0, 0, 0},
         {0, 0, 20000, 0}},
    };
    for (const Month& m : months) {
        Gstr3bFigures f;
        m.books(f);
        // The set-off is computed from the figures alone, without the books.
        const GstSetOff s = gst_set_off(f);
        std::array<std::array<int64_t, 4>, 4> paid{};
        // The matrix starts at zero, so any pairing a month does not list must come out zero.
        for (const Paid& p : m.paid) paid[p.credit][p.tax] = p.amount;
        EXPECT_EQ(s.paid, paid) << m.name;
        EXPECT_EQ(s.cash, m.cash) << m.name;
        EXPECT_EQ(s.carried, m.carried) << m.name;
        for (int t = 0; t < 4; ++t) {
            // What is owed is paid, by credit or in cash; what each credit paid has left it.
            int64_t by_credit = 0, used = 0;
            for (int c = 0; c < 4; ++c) {
                by_credit += s.paid[c][t];
                used += s.paid[t][c];
            }
            // For each head, credit paid plus cash equals the payable amount, clamped at zero,
            // plus the reverse-charge tax.
            EXPECT_EQ(by_credit + s.cash[t], std::max<int64_t>(s.payable[t], 0) + s.reverse[t]) << m.name << t;
            // For each head, what its credit paid to any tax plus what it carries forward equals
            // the credit that gst_set_off reports.
            EXPECT_EQ(used + s.carried[t], s.credit[t]) << m.name << t;
        }
    }
}

// Table 3.1(a) of GSTR-3B is the liability GSTR-1 reports for the same month.
TEST(Gstr3b, OutwardSuppliesEqualTheGstr1LiabilityOfTheMonth) {
    GstCompany g;
    const int64_t reg = g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
    const int64_t far_reg = g.party("Patil Agencies", "Maharashtra", gstin_with_check("27AAPFU0939F1Z"));
    const int64_t walk_in = g.party("Walk-in", "Rajasthan"), far = g.party("Kerala Walk-in", "Kerala");
    const int64_t shirt = g.item("Shirt", 18, "6205"), shoe = g.item("Shoe", 5, "6403");
    // Amounts in steps of 20.00, so every half of a 5 % or 18 % tax comes to whole paise.
    const std::vector<std::tuple<int64_t, int64_t, int64_t>> sales = {
        {reg, 1000000, 250000},    {far_reg, 1500000, 374000}, {walk_in, 2250000, 562000},
        {far, 3374000, 844000},    {reg, 5062000, 1266000},    {walk_in, 7592000, 1898000}};
    // Each sale has three shirts at 18 % and one shoe at 5 %, to both registered and unregistered
    // buyers in and out of the state.
    for (const auto& [party, shirts, shoes] : sales)
        g.invoice("Sales", 20260410, party, {GstCompany::line(shirt, 3, shirts), GstCompany::line(shoe, 1, shoes)});
    // A single 2,50,000 shirt sale to an unregistered buyer in Kerala.
    g.invoice("Sales", 20260411, far, {GstCompany::line(shirt, 1, 25000000)});
    g.invoice("Credit Note", 20260412, reg, {GstCompany::line(shirt, 1, 200000)});
    g.invoice("Credit Note", 20260413, walk_in, {GstCompany::line(shoe, 1, 80000)});
    // Dated 1 May, so both reports must leave it out.
    g.invoice("Sales", 20260501, walk_in, {GstCompany::line(shirt, 1, 99900)});  // another month

    const Gstr3bFigures f = gstr3b_classify(g.books, kApr1, kApr30);
    RTable r1;
    gstr1_summary(r1, g.books, april("gstr1"));
    const RLine& total = r1.parts.at(0).total;
    RTable r3;
    gstr3b(r3, g.books, april("gstr3b"));
    const RLine& a = r3.parts.at(0).rows.at(0);
    EXPECT_EQ(a.cells.at(1), total.cells.at(2));  // taxable value
    EXPECT_EQ(a.cells.at(2), total.cells.at(3));  // IGST
    EXPECT_EQ(a.cells.at(3), total.cells.at(4));  // CGST
    EXPECT_EQ(a.cells.at(4), total.cells.at(5));  // SGST
    // Guards the equalities above against passing only because both sides are zero.
    EXPECT_GT(f.outward.taxable, 0);
}

}  // namespace

}  // namespace gstr3b_test
