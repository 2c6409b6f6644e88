/*
 * Tests the CMP-08 composition statement and the GST rate setup table, each built into an RTable
 * from books filled through the GstCompany helper. cmp08_of runs the report for a date range.
 * CompositionBooks sets the company's registration history and composition rate and posts
 * one-shirt invoices to a walk-in party, so each test states only dates and amounts. The
 * assertions pin rendered cells, row keys, notes and subtitles. They cover how quarters are chosen
 * and labelled, how tax splits between CGST and SGST, and which items and ledgers the setup table
 * lists or marks.
 */
#include <gtest/gtest.h>

#include "gst/cmp08_report.h"
#include "gst/gst_rate_setup.h"
#include "tests/support/gst_company.h"

namespace cmp08_and_setup_test {

namespace {

// Builds the query with key cmp08 and inclusive yyyymmdd bounds, and returns the table cmp08 fills
// from the company's books.
RTable cmp08_of(GstCompany& g, int32_t from, int32_t to) {
    RQuery q;
    q.key = "cmp08";
    q.from = from;
    q.to = to;
    RTable t;
    cmp08(t, g.books, q);
    return t;
}

struct CompositionBooks : GstCompany {
    int64_t walk_in = 0, shirt = 0;
    // hist lists date|type spans separated by semicolons, each in force from its date. rate is the
    // composition percentage, shown as "Rate 1%" in the subtitle.
    CompositionBooks(const std::string& hist, double rate) {
        company([&](CompanyInfo& c) {
            c.gst_reg_hist = hist;
            c.gst_comp_rate = rate;
        });
        walk_in = party("Walk-in", "Rajasthan");
        shirt = item("Shirt", 0, "6205");
    }
    // Each sale is one shirt at the given price in paise, so 20100 is a taxable 201.00.
    void sale(const std::string& type, int32_t date, int64_t paise) {
        invoice(type, date, walk_in, {line(shirt, 1, paise)}, {{}, {}, {}, true});
    }
};

TEST(Cmp08, OneMonthShowsItsQuarterWithTheMonthsFiguresAndDayBookKey) {
    CompositionBooks b("20260401|Composition", 1);
    b.sale("Sales", 20260510, 20100);
    b.sale("Sales", 20260420, 55500);  // another month of the quarter
    // Only the May sale counts, because figures are clipped to the requested range while the label
    // names the whole quarter. The day book key carries the range, not the quarter.
    const RTable t = cmp08_of(b, 20260501, 20260531);
    EXPECT_EQ(t.title, "CMP-08 (Composition)");
    EXPECT_EQ(t.subtitle, "Sharma Traders  GSTIN " + b.books.info.gstin + "   1-May-26 to 31-May-26   Rate 1%");
    EXPECT_TRUE(t.notes.empty());
    const RPart& p = t.parts.at(0);
    ASSERT_EQ(p.rows.size(), 1u);
    // 1 % of 201.00 is 2.01: CGST 1.00 and SGST 1.01.
    EXPECT_EQ(p.rows[0].cells, (std::vector<std::string>{"Quarter 1-Apr-26 to 30-Jun-26", "1", "201.00", "", "1.00", "1.01",
                                                          "2.01"}));
    EXPECT_EQ(p.rows[0].key, "daybook:0:20260501:20260531:Sales");
    EXPECT_TRUE(p.rows[0].bold);
    EXPECT_EQ(p.total.cells, (std::vector<std::string>{"Total", "1", "201.00", "", "1.00", "1.01", "2.01"}));
}

TEST(Cmp08, ASwitchInsideAQuarterNamesTheCompositionDatesAndNotes) {
    // Regular until 14 May, then Composition from 15 May at 2%.
    CompositionBooks b("20260401|Regular;20260515|Composition", 2);
    b.sale("Sales", 20260510, 100000);  // Regular: not here
    b.sale("Sales", 20260520, 300000);
    b.sale("Sales", 20260801, 100000);
    b.sale("Credit Note", 20260802, 250000);  // a quarter with more notes than sales
    const RTable t = cmp08_of(b, 20260401, 20260930);
    const RPart& p = t.parts.at(0);
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[0].cells[0], "Quarter 1-Apr-26 to 30-Jun-26  (15-May-26 to 30-Jun-26)");
    // Only the 20 May sale counts; the 10 May sale falls in the Regular span.
    EXPECT_EQ(p.rows[0].cells[2], "3,000.00");
    // The key spans the quarter within the period, not the composition dates.
    EXPECT_EQ(p.rows[0].key, "daybook:0:20260401:20260630:Sales");
    // 1,000.00 sold less 2,500.00 credited is (-)1,500.00. 2% of that is (-)30.00, split (-)15.00
    // each.
    EXPECT_EQ(p.rows[1].cells, (std::vector<std::string>{"Quarter 1-Jul-26 to 30-Sep-26", "2", "(-)1,500.00", "",
                                                          "(-)15.00", "(-)15.00", "(-)30.00"}));
    // 3,000.00 - 1,500.00 and 60.00 - 30.00. The count adds documents, sales and credit notes
    // alike.
    EXPECT_EQ(p.total.cells, (std::vector<std::string>{"Total", "3", "1,500.00", "", "15.00", "15.00", "30.00"}));
    ASSERT_EQ(t.notes.size(), 1u);
    EXPECT_EQ(t.notes[0],
              "Composition dates in this period: 15-May-26 to 30-Jun-26, 1-Jul-26 to 30-Sep-26   (the other dates are "
              "in the Regular return)");
}

TEST(Cmp08, NegativeTaxSplitsTowardsZeroAndRegularPeriodsGiveOnlyTheTotal) {
    CompositionBooks b("20260401|Composition", 1);
    // 3.00 credited at 1% is (-)0.03. CGST takes half rounded toward zero and SGST the remainder,
    // the same rule that split 2.01 into 1.00 and 1.01.
    b.sale("Credit Note", 20260410, 300);
    const RTable t = cmp08_of(b, 20260401, 20260430);
    EXPECT_EQ(t.parts.at(0).rows.at(0).cells.at(4), "(-)0.01");  // tax (-)0.03
    EXPECT_EQ(t.parts[0].rows[0].cells.at(5), "(-)0.02");

    CompositionBooks regular("20260401|Regular", 1);
    // A whole financial year with Composition never in force.
    const RTable none = cmp08_of(regular, 20260401, 20270331);
    EXPECT_TRUE(none.parts.at(0).rows.empty());
    // A total over no document reads 0.00, as its count reads 0.
    EXPECT_EQ(none.parts[0].total.cells, (std::vector<std::string>{"Total", "0", "0.00", "0.00", "0.00", "0.00", "0.00"}));
    ASSERT_EQ(none.notes.size(), 1u);
    EXPECT_EQ(none.notes[0], "The company was not Composition in this period - see GSTR-1 / GSTR-3B (Regular)");
}

TEST(Cmp08, QuartersStartFromTheFinancialYearAndStopAtEight) {
    CompositionBooks b("20260401|Composition", 1);
    // A period from mid-February: the first quarter is counted from the year's 1 April.
    const RTable feb = cmp08_of(b, 20270215, 20270315);
    ASSERT_EQ(feb.parts.at(0).rows.size(), 1u);
    EXPECT_EQ(feb.parts[0].rows[0].cells[0], "Quarter 1-Jan-27 to 31-Mar-27");
    // The key keeps the requested February to March range.
    EXPECT_EQ(feb.parts[0].rows[0].key, "daybook:0:20270215:20270315:Sales");
    // Three years: eight quarters counted from the year's start.
    const RTable years = cmp08_of(b, 20260401, 20290331);
    // April 2026 to March 2029 spans twelve quarters. Rows stop after eight, the last ending 31
    // March 2028.
    ASSERT_EQ(years.parts.at(0).rows.size(), 8u);
    EXPECT_EQ(years.parts[0].rows.back().cells[0], "Quarter 1-Jan-28 to 31-Mar-28");
}

TEST(Cmp08, InwardSuppliesUnderReverseChargeAreRowTwoAndAddToTheTaxPayable) {
    CompositionBooks b("20260401|Composition", 1);
    // The advocate shares the walk-in party's state and the transporter does not, so the fees give
    // CGST and SGST and the freight gives IGST.
    const int64_t advocate = b.party("Adv. Kulkarni", "Rajasthan", "", "Sundry Creditors");
    const int64_t transport = b.party("Delhi Roadways", "Delhi", "", "Sundry Creditors");
    const int64_t legal = b.ledger("Legal Fees", "Indirect Expenses", [](Ledger& l) {
        l.gst_applicable = true;
        l.gst_rate = 18;
        l.hsn = "998211";
    });
    const int64_t freight = b.ledger("Freight Inward", "Indirect Expenses", [](Ledger& l) {
        l.gst_applicable = true;
        l.gst_rate = 5;
    });
    auto rcm = [](Voucher& v) { v.rcm = true; };
    b.sale("Sales", 20260505, 100000);
    // Amounts in paise: 10,000.00 of fees and 2,000.00 of freight.
    b.invoice("Purchase", 20260510, advocate, {}, {{{legal, 1000000}}, {}, rcm});
    b.invoice("Purchase", 20260512, transport, {}, {{{freight, 200000}}, {}, rcm});
    // A purchase without reverse charge is no part of the statement.
    b.invoice("Purchase", 20260514, advocate, {}, {{{legal, 50000}}, {}, {}});
    const RTable t = cmp08_of(b, 20260401, 20260630);
    const RPart& p = t.parts.at(0);
    ASSERT_EQ(p.rows.size(), 3u);
    // 1 % of 1,000.00 and the tax the company pays itself: 1,800.00 on the fees, 100.00 IGST on the freight.
    EXPECT_EQ(p.rows[0].cells, (std::vector<std::string>{"Quarter 1-Apr-26 to 30-Jun-26", "3", "1,000.00", "100.00",
                                                          "905.00", "905.00", "1,910.00"}));
    // The quarter row's taxable value comes from the outward row alone, while its other columns
    // add both rows. That gives a count of 1 + 2, taxes of 5.00 + 900.00 = 905.00 each, and a
    // total of 10.00 + 1,900.00 = 1,910.00.
    EXPECT_EQ(p.rows[1].cells, (std::vector<std::string>{"    1 Outward supplies (including exempt supplies)", "1",
                                                          "1,000.00", "", "5.00", "5.00", "10.00"}));
    EXPECT_EQ(p.rows[2].cells, (std::vector<std::string>{"    2 Inward supplies liable to reverse charge", "2",
                                                          "12,000.00", "100.00", "900.00", "900.00", "1,900.00"}));
    // Detail rows sit one level under their quarter; the inward row opens the Purchase day book.
    EXPECT_EQ(p.rows[2].level, 1);
    EXPECT_EQ(p.rows[2].key, "daybook:0:20260401:20260630:Purchase");
    EXPECT_EQ(p.total.cells, (std::vector<std::string>{"Total", "3", "1,000.00", "100.00", "905.00", "905.00",
                                                       "1,910.00"}));
}

TEST(GstRateSetup, ItemsMarkedWhenIncompleteAndGstLedgersWithTheirRole) {
    GstCompany g;
    // Item arguments are name, rate and HSN: Rice's 0 rate shows as (not set), and Scarf has no
    // HSN and its unit cleared.
    g.item("Shoe", 5, "6403");
    g.item("Rice", 0, "1006");
    g.item("Scarf", 12, "", [](StockItem& it) { it.unit = 0; });
    g.ledger("Freight", "Indirect Incomes", [](Ledger& l) {
        l.gst_applicable = true;
        l.gst_rate = 18;
    });
    g.ledger("Labour", "Indirect Incomes", [](Ledger& l) { l.gst_applicable = true; });
    // Rent is not GST applicable and does not appear among the ledgers.
    g.ledger("Rent", "Indirect Expenses");
    RTable t;
    gst_rate_setup(t, g.books);
    EXPECT_EQ(t.title, "GST Rate Setup");
    EXPECT_EQ(t.subtitle, "Sharma Traders   Registration: Regular   GSTIN " + g.books.info.gstin);
    ASSERT_EQ(t.parts.size(), 2u);
    const auto& items = t.parts[0].rows;
    ASSERT_EQ(items.size(), 3u);
    // Rows come sorted by name. An item missing its rate, HSN or unit has all five cells marked r,
    // and a complete one has none.
    EXPECT_EQ(items[0].cells, (std::vector<std::string>{"Rice", "1006", "(not set)", "Nos", "NOS"}));
    EXPECT_EQ(items[0].colours, "rrrrr");
    EXPECT_EQ(items[1].cells, (std::vector<std::string>{"Scarf", "(not set)", "12", "", ""}));
    EXPECT_EQ(items[1].colours, "rrrrr");
    EXPECT_EQ(items[2].cells, (std::vector<std::string>{"Shoe", "6403", "5", "Nos", "NOS"}));
    EXPECT_EQ(items[2].colours, "");
    EXPECT_EQ(items[2].key, "ialter:" + std::to_string(g.books.item_by_name("Shoe")->id));
    std::vector<std::vector<std::string>> ledgers;
    for (const RLine& r : t.parts[1].rows) ledgers.push_back(r.cells);
    // Only GST ledgers are listed, sorted by name: the four tax ledgers already in the books with
    // their role, and the applicable ones. Labour has no rate of its own and shows "as per items".
    EXPECT_EQ(ledgers, (std::vector<std::vector<std::string>>{
                           {"Cess", "Duties & Taxes", "Tax ledger", "Cess"},
                           {"CGST", "Duties & Taxes", "Tax ledger", "CGST"},
                           {"Freight", "Indirect Incomes", "Applicable", "18%"},
                           {"IGST", "Duties & Taxes", "Tax ledger", "IGST"},
                           {"Labour", "Indirect Incomes", "Applicable", "as per items"},
                           {"SGST", "Duties & Taxes", "Tax ledger", "SGST/UTGST"}}));
    EXPECT_EQ(t.parts[1].rows[0].key, "lalter:" + std::to_string(g.cess));

    // With no GSTIN and no registration type, the subtitle still reads Regular and points to F11
    // for the GSTIN.
    g.company([](CompanyInfo& c) {
        c.gstin = "";
        c.gst_reg_type = "";
    });
    RTable bare;
    gst_rate_setup(bare, g.books);
    EXPECT_EQ(bare.subtitle, "Sharma Traders   Registration: Regular   (no GSTIN set - F11)");
}

}  // namespace

}  // namespace cmp08_and_setup_test
