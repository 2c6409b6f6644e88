// Supplies outside GST (items and ledgers whose GST applicability is "Not Applicable") stand
// apart from exempt and nil-rated ones: their own column of GSTR-1 table 8, GSTR-3B 3.1(e), and
// no HSN summary row. Read back from the written return by Python.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gst/gstr1_data.h"
#include "gst/gstr1_json.h"
#include "gst/gstr3b.h"
#include "tests/support/gst_company.h"
#include "tests/support/shell_run.h"

namespace non_gst_supplies_test {

namespace {

constexpr int32_t kApr1 = 20260401, kApr30 = 20260430;

struct MixedMonth : GstCompany {
    int64_t walk_in = 0, shop = 0, vegetables = 0, rice = 0, petrol = 0, shirt = 0, scrap = 0;
    MixedMonth() {
        company([](CompanyInfo& c) { c.books_from = 20260401; });
        books.set_meta("gst_zero_as", "exempt");
        walk_in = party("Walk-in", "Rajasthan");
        shop = party("Gupta Fuels", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
        vegetables = item("Vegetables", 0, "0709");
        rice = item("Rice", 0, "1006");
        petrol = item("Petrol", 0, "2710", [](StockItem& it) { it.gst_app = false; });
        shirt = item("Shirt", 12, "6205");
        // A sales ledger outside GST, sold through without goods.
        scrap = ledger("Scrap Sales", "Sales Accounts");
    }
};

}  // namespace

TEST(NonGstSupplies, OwnColumnInGstr1OutOfTheHsnSummaryAndIn31e) {
    MixedMonth g;
    g.invoice("Sales", 20260405, g.walk_in,
              {GstCompany::line(g.vegetables, 5, 50000), GstCompany::line(g.petrol, 2, 20000)});
    g.invoice("Sales", 20260406, g.walk_in, {GstCompany::line(g.shirt, 1, 100000), GstCompany::line(g.rice, 1, 30000)});
    g.invoice("Sales", 20260407, g.shop, {GstCompany::line(g.petrol, 10, 90000)});
    g.invoice("Sales", 20260408, g.walk_in, {}, {{{g.scrap, 15000}}, {}, {}});
    g.invoice("Credit Note", 20260409, g.walk_in, {GstCompany::line(g.petrol, 1, 10000)});

    const Gstr1Data d = gstr1_data(g.books, kApr1, kApr30);
    // The petrol to the registered buyer is no B2B invoice: it has no taxable supply.
    EXPECT_TRUE(d.b2b.empty());
    for (const auto* rows : {&d.hsn_b2b, &d.hsn_b2c})
        for (const GstHsnRow& r : *rows) EXPECT_NE(r.hsn, "2710") << "petrol has no HSN summary row";

    const std::string path = saved(g.dir, "april.json", gstr1_json(g.books, d));
    const Shell py = run(
        "python3 -c \"import json,sys; d=json.load(open(sys.argv[1]))\n"
        "for r in d['nil']['inv']: print(r['sply_ty'], r['nil_amt'], r['expt_amt'], r['ngsup_amt'])\n"
        "print(sorted((h['hsn_sc'], h['txval']) for h in d['hsn']['hsn_b2c']))\n"
        "print(sorted((h['hsn_sc'], h['txval']) for h in d['hsn']['hsn_b2b']))\" '" +
        path + "'");
    ASSERT_EQ(py.status, 0) << py.out;
    EXPECT_EQ(py.out,
              "INTRB2B 0.0 0.0 0.0\n"
              "INTRAB2B 0.0 0.0 900.0\n"
              "INTRB2C 0.0 0.0 0.0\n"
              "INTRAB2C 0.0 800.0 250.0\n"
              "[('0709', 500.0), ('1006', 300.0), ('6205', 1000.0)]\n"
              "[]\n");

    const Gstr3bFigures f = gstr3b_classify(g.books, kApr1, kApr30);
    EXPECT_EQ(f.nil_exempt, 80000);
    EXPECT_EQ(f.non_gst, 115000);  // 200 + 900 + 150 less the 100 taken back
    EXPECT_EQ(f.outward.taxable, 100000);
    EXPECT_EQ(f.outward.cgst, 6000);
    RQuery q;
    q.key = "gstr3b";
    q.from = kApr1;
    q.to = kApr30;
    RTable t;
    gstr3b(t, g.books, q);
    const std::vector<RLine>& rows = t.parts.at(0).rows;
    const auto e = std::find_if(rows.begin(), rows.end(),
                                [](const RLine& r) { return r.cells.at(0) == "3.1(e) Non-GST outward supplies"; });
    ASSERT_NE(e, rows.end());
    EXPECT_EQ(e->cells.at(1), "1,150.00");
    EXPECT_EQ(rows.at(1).cells.at(1), "800.00");
}

}  // namespace non_gst_supplies_test
