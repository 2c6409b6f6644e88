/*
 * Tests that gstr1_json turns a Gstr1Data period into the portal's upload text, comparing exact
 * bytes for a month with every section and for an empty month. A Python script parses the same
 * output to confirm it is valid JSON, with the top-level members in order and an escaped voucher
 * number intact. Other tests check that it refuses a blank company GSTIN or a place of supply that
 * names no state. The last test checks that the report export form builds the file from posted
 * vouchers.
 */
#include "gst/gstr1_json.h"

#include <gtest/gtest.h>

#include "gst/gst_reports_install.h"
#include "gst/gstr1_data.h"
#include "print/report_export.h"
#include "tests/support/error_of.h"
#include "tests/support/gst_company.h"
#include "tests/support/shell_run.h"

namespace gstr1_json_test {

namespace {

// Builds one invoice or note for the fixtures. kFullMonth writes iamt alone for the entries built
// with inter true, and camt and samt for the rest, even when every amount is zero, as in C1.
GstInvoice invoice(const std::string& gstin, const std::string& number, int32_t date, const std::string& pos,
                   double value, std::vector<GstRateLine> rates, bool inter = false) {
    GstInvoice inv;
    inv.gstin = gstin;
    inv.number = number;
    inv.date = date;
    inv.pos = pos;
    inv.value = value;
    inv.interstate = inter;
    inv.rates = std::move(rates);
    return inv;
}

// In the output, rt is printed without forced decimals (18, 12.5, 0) while the amounts always take
// two, so 3.125 appears as 3.13.
GstRateLine rate(double r, double taxable, double igst, double cgst, double sgst) {
    GstRateLine l;
    l.rate = r;
    l.taxable = taxable;
    l.igst = igst;
    l.cgst = cgst;
    l.sgst = sgst;
    return l;
}

// A month with every section, small enough to write out whole.
Gstr1Data full_month() {
    // Only the month and year of from reach the header, so 20260401 gives fp "042026".
    Gstr1Data d;
    d.from = 20260401;
    d.to = 20260430;
    // The invoices are listed unsorted on purpose. The expected text groups them by buyer GSTIN in
    // ascending order, 08AAA before 08BBB, and keeps S/1 before S/3 within 08BBB. The number S"2
    // checks that a quote is escaped as \".
    d.b2b = {invoice("08BBB", "S/1", 20260405, "08-Rajasthan", 1180, {rate(18, 1000, 0, 90, 90)}),
             invoice("08AAA", "S\"2", 20260406, "08-Rajasthan", 112.5, {rate(0, 50, 0, 0, 0), rate(12.5, 50, 0, 3.125, 3.125)}),
             invoice("08BBB", "S/3", 20260407, "27-Maharashtra", 118, {rate(18, 100, 18, 0, 0)}, true)};
    // B2CL groups by the state code at the front of pos. L2's "08-RAJASTHAN" joins L3 under "08",
    // and group 08 comes before 27 even though L1 is listed first.
    d.b2cl = {invoice("", "L1", 20260408, "27-Maharashtra", 300000, {rate(18, 254237.29, 45762.71, 0, 0)}, true),
              invoice("", "L2", 20260409, "08-RAJASTHAN", 250000, {rate(18, 211864.41, 38135.59, 0, 0)}, true),
              invoice("", "L3", 20260410, "08-Rajasthan", 260000, {rate(18, 220338.98, 39661.02, 0, 0)}, true)};
    GstTextRow intra;
    intra.pos = "08-Rajasthan";
    intra.supply = "INTRA";
    intra.rate = 18;
    intra.taxable = 100;
    intra.cgst = 9;
    intra.sgst = 9;
    // The INTER row keeps the cgst and sgst copied from intra, yet kFullMonth writes only iamt for
    // it. It gets typ "E" with etin, while the row without an e-commerce GSTIN gets typ "OE".
    GstTextRow inter = intra;
    inter.supply = "INTER";
    inter.pos = "27-Maharashtra";
    inter.eco_gstin = "27ECO";
    inter.igst = 18;
    d.b2cs = {intra, inter};
    GstInvoice debit = invoice("08AAA", "D1", 20260411, "08-Rajasthan", 11.8, {rate(18, 10, 0, 0.9, 0.9)});
    debit.note_type = "D";
    // The value -0.001 must come out as 0.00, never -0.00, which the Python test also checks
    // across the whole file. Setting rcm turns rchrg into "Y".
    GstInvoice credit = invoice("08AAA", "C1", 20260412, "08-Rajasthan", -0.001, {rate(18, 0, 0, 0, 0)});
    credit.note_type = "C";
    credit.rcm = true;
    d.cdnr = {debit, credit};
    // With an empty gstin the note goes to cdnur, written with typ "B2CL" and no ctin.
    GstInvoice unreg = invoice("", "C2", 20260413, "27-Maharashtra", 118, {rate(18, 100, 18, 0, 0)}, true);
    unreg.note_type = "C";
    d.cdnur = {unreg};
    GstHsnRow h;
    h.hsn = "6205";
    h.uqc = "NOS";
    h.qty = 2;
    h.rate = 18;
    h.taxable = 1000;
    h.cgst = 90;
    h.sgst = 90;
    d.hsn_b2b = {h};
    GstEcoRow eco;
    eco.gstin = "27ECO";
    // The name never reaches the output. The supeco row carries only etin, the amounts and flag
    // "N".
    eco.name = "not written";
    eco.taxable = 100;
    eco.igst = 18;
    d.supeco = {eco};
    // The four nil values fill nil_amt of INTRB2B, INTRAB2B, INTRB2C and INTRAB2C in that order.
    // exempt fills expt_amt the same way, so 5.5 lands on INTRAB2C.
    d.nil = {1, 2, 3, 4};
    d.exempt = {0, 0, 0, 5.5};
    // The expected text gives the invoice row doc_num 1, the debit note row 4 and the credit note
    // row 5, listed as 5, 4, 1. net_issue is totnum minus cancel, so 10 - 2 gives 8 for S/1 to
    // S/10.
    d.docs = {{"Invoices for outward supply", "S/1", "S/10", 10, 2}, {"Debit Note", "D1", "D1", 1, 0},
              {"Credit Note", "C1", "C2", 2, 0}};
    return d;
}

// This is the exact text expected from full_month under JsonCompany. It is compact with no spaces,
// and version and hash are fixed strings.
const char* const kFullMonth =
    R"({"gstin":"08ABCDE1234F1ZX","fp":"042026","version":"GST3.2.1","hash":"hash",)"
    R"("b2b":[{"ctin":"08AAA","inv":[{"inum":"S\"2","idt":"06-04-2026","val":112.50,"pos":"08","rchrg":"N","inv_typ":"R","itms":[{"num":1,"itm_det":{"txval":50.00,"rt":0,"camt":0.00,"samt":0.00,"csamt":0.00}},{"num":2,"itm_det":{"txval":50.00,"rt":12.5,"camt":3.13,"samt":3.13,"csamt":0.00}}]}]},)"
    R"({"ctin":"08BBB","inv":[{"inum":"S/1","idt":"05-04-2026","val":1180.00,"pos":"08","rchrg":"N","inv_typ":"R","itms":[{"num":1,"itm_det":{"txval":1000.00,"rt":18,"camt":90.00,"samt":90.00,"csamt":0.00}}]},)"
    R"({"inum":"S/3","idt":"07-04-2026","val":118.00,"pos":"27","rchrg":"N","inv_typ":"R","itms":[{"num":1,"itm_det":{"txval":100.00,"rt":18,"iamt":18.00,"csamt":0.00}}]}]}],)"
    R"("b2cl":[{"pos":"08","inv":[{"inum":"L2","idt":"09-04-2026","val":250000.00,"itms":[{"num":1,"itm_det":{"txval":211864.41,"rt":18,"iamt":38135.59,"csamt":0.00}}]},)"
    R"({"inum":"L3","idt":"10-04-2026","val":260000.00,"itms":[{"num":1,"itm_det":{"txval":220338.98,"rt":18,"iamt":39661.02,"csamt":0.00}}]}]},)"
    R"({"pos":"27","inv":[{"inum":"L1","idt":"08-04-2026","val":300000.00,"itms":[{"num":1,"itm_det":{"txval":254237.29,"rt":18,"iamt":45762.71,"csamt":0.00}}]}]}],)"
    R"("b2cs":[{"sply_ty":"INTRA","pos":"08","typ":"OE","txval":100.00,"rt":18,"camt":9.00,"samt":9.00,"csamt":0.00},)"
    R"({"sply_ty":"INTER","pos":"27","typ":"E","etin":"27ECO","txval":100.00,"rt":18,"iamt":18.00,"csamt":0.00}],)"
    R"("cdnr":[{"ctin":"08AAA","nt":[{"ntty":"D","nt_num":"D1","nt_dt":"11-04-2026","val":11.80,"pos":"08","rchrg":"N","inv_typ":"R","itms":[{"num":1,"itm_det":{"txval":10.00,"rt":18,"camt":0.90,"samt":0.90,"csamt":0.00}}]},)"
    R"({"ntty":"C","nt_num":"C1","nt_dt":"12-04-2026","val":0.00,"pos":"08","rchrg":"Y","inv_typ":"R","itms":[{"num":1,"itm_det":{"txval":0.00,"rt":18,"camt":0.00,"samt":0.00,"csamt":0.00}}]}]}],)"
    R"("cdnur":[{"typ":"B2CL","ntty":"C","nt_num":"C2","nt_dt":"13-04-2026","val":118.00,"pos":"27","itms":[{"num":1,"itm_det":{"txval":100.00,"rt":18,"iamt":18.00,"csamt":0.00}}]}],)"
    R"("supeco":{"clttx":[{"etin":"27ECO","suppval":100.00,"igst":18.00,"cgst":0.00,"sgst":0.00,"cess":0.00,"flag":"N"}]},)"
    R"("nil":{"inv":[{"sply_ty":"INTRB2B","nil_amt":1.00,"expt_amt":0.00,"ngsup_amt":0.00},{"sply_ty":"INTRAB2B","nil_amt":2.00,"expt_amt":0.00,"ngsup_amt":0.00},)"
    R"({"sply_ty":"INTRB2C","nil_amt":3.00,"expt_amt":0.00,"ngsup_amt":0.00},{"sply_ty":"INTRAB2C","nil_amt":4.00,"expt_amt":5.50,"ngsup_amt":0.00}]},)"
    R"("hsn":{"hsn_b2b":[{"num":1,"hsn_sc":"6205","uqc":"NOS","qty":2.00,"rt":18,"txval":1000.00,"iamt":0.00,"camt":90.00,"samt":90.00,"csamt":0.00}],"hsn_b2c":[]},)"
    R"("doc_issue":{"doc_det":[{"doc_num":5,"docs":[{"num":1,"from":"C1","to":"C2","totnum":2,"cancel":0,"net_issue":2}]},)"
    R"({"doc_num":4,"docs":[{"num":1,"from":"D1","to":"D1","totnum":1,"cancel":0,"net_issue":1}]},)"
    R"({"doc_num":1,"docs":[{"num":1,"from":"S/1","to":"S/10","totnum":10,"cancel":2,"net_issue":8}]}]}})";

// A test company whose GSTIN fills the header's gstin. Tests that blank it expect a refusal.
struct JsonCompany : GstCompany {
    JsonCompany() {
        company([](CompanyInfo& c) { c.gstin = "08ABCDE1234F1ZX"; });
    }
};

// The output must match kFullMonth exactly, so any change to grouping, rounding, escaping or
// member order fails here.
TEST(Gstr1Json, AMonthWithEverySectionIsWrittenByteForByte) {
    JsonCompany g;
    EXPECT_EQ(gstr1_json(g.books, full_month()), kFullMonth);
}

TEST(Gstr1Json, PythonReadsTheFileWithTheMembersInThePortalsOrder) {
    JsonCompany g;
    Gstr1Data d = full_month();
    // b2b[0] is the 08BBB invoice S/1. After grouping by ctin it becomes d['b2b'][1]['inv'][0] in
    // the file, the element the script compares against the same characters built with chr.
    d.b2b[0].number = "S\x01\t1\\";  // control characters and a backslash in a voucher number
    const std::string path = saved(g.dir, "r.json", gstr1_json(g.books, d));
    // The script prints the top-level keys in file order and whether the voucher number survives
    // the round trip. It then runs two checks on the raw text: whether "-0.00" occurs and whether
    // any space remains.
    const Shell py = run(
        "python3 -c \"import json,sys,re; d=json.load(open(sys.argv[1],encoding='utf-8')); "
        "print(','.join(d)); print(d['b2b'][1]['inv'][0]['inum']==chr(83)+chr(1)+chr(9)+'1'+chr(92)); "
        "t=open(sys.argv[1]).read(); print(bool(re.search(r'-0\\.00',t)), ' ' in t.replace('for outward',''))\" '" +
        path + "'");
    EXPECT_EQ(py.status, 0) << py.out;
    EXPECT_EQ(py.out,
              "gstin,fp,version,hash,b2b,b2cl,b2cs,cdnr,cdnur,supeco,nil,hsn,doc_issue\nTrue\nFalse False\n");
}

// Sections with no rows are left out entirely. nil still has its four rows and hsn still has both
// arrays, here empty. fp is taken from 20270301 as "032027".
TEST(Gstr1Json, AnEmptyPeriodHasTheHeaderFourNilRowsAndTwoEmptyHsnArrays) {
    JsonCompany g;
    Gstr1Data d;
    d.from = 20270301;
    d.to = 20270331;
    EXPECT_EQ(gstr1_json(g.books, d),
              R"({"gstin":"08ABCDE1234F1ZX","fp":"032027","version":"GST3.2.1","hash":"hash",)"
              R"("nil":{"inv":[{"sply_ty":"INTRB2B","nil_amt":0.00,"expt_amt":0.00,"ngsup_amt":0.00},)"
              R"({"sply_ty":"INTRAB2B","nil_amt":0.00,"expt_amt":0.00,"ngsup_amt":0.00},)"
              R"({"sply_ty":"INTRB2C","nil_amt":0.00,"expt_amt":0.00,"ngsup_amt":0.00},)"
              R"({"sply_ty":"INTRAB2C","nil_amt":0.00,"expt_amt":0.00,"ngsup_amt":0.00}]},)"
              R"("hsn":{"hsn_b2b":[],"hsn_b2c":[]}})");
}

TEST(Gstr1Json, RefusesWithoutTheCompanysGstinOrWithAPlaceOfSupplyThatIsNoState) {
    JsonCompany g;
    Gstr1Data d = full_month();
    // Both faults are set at once, and the single error must name each: the first by its voucher
    // L2 and the second by the B2C (Others) section.
    d.b2cl[1].pos = "Rajputana";
    d.b2cs[0].pos = "";
    const std::string bad = error_of([&] { gstr1_json(g.books, d); });
    EXPECT_NE(bad.find("Place of supply is not a state of India"), std::string::npos) << bad;
    EXPECT_NE(bad.find("L2"), std::string::npos) << bad;
    EXPECT_NE(bad.find("B2C (Others)"), std::string::npos) << bad;
    // A GSTIN that is only a space counts as missing.
    g.company([](CompanyInfo& c) { c.gstin = " "; });
    EXPECT_NE(error_of([&] { gstr1_json(g.books, full_month()); }).find("GSTIN"), std::string::npos);
}

// The export form's "JSON - upload on the portal" builds the period's return from the books.
TEST(Gstr1Json, TheExportWritesTheReturnOfTheReportsPeriod) {
    GstCompany g;
    // The GST reports are installed before export_file is called with the key "gstr1".
    install_gst_reports();
    const int64_t buyer = g.party("Jain Stores", "Maharashtra", gstin_with_check("27AAPFU0939F1Z"));
    const int64_t shirt = g.item("Shirt", 18, "6205");
    g.invoice("Sales", 20260405, buyer, {GstCompany::line(shirt, 2, 100000)});
    RTable t;
    t.key = "gstr1";
    t.from = 20260401;
    t.to = 20260430;
    // export_file returns the file ending together with the bytes built for the period from t.from
    // to t.to.
    const auto [ending, bytes] = export_file("JSON - upload on the portal", t, g.books);
    EXPECT_EQ(ending, ".json");
    EXPECT_NE(bytes.find(R"("b2b":[{"ctin":")" + gstin_with_check("27AAPFU0939F1Z") + R"(","inv":[{"inum":")"),
              std::string::npos)
        << bytes;
    // Here pos 27 comes from the buyer party's state, Maharashtra, not from a hand-built
    // Gstr1Data.
    EXPECT_NE(bytes.find(R"("idt":"05-04-2026","val":1180.00,"pos":"27")"), std::string::npos) << bytes;
    // The same GSTIN refusal must also hold on the export path.
    g.company([](CompanyInfo& c) { c.gstin = ""; });
    EXPECT_NE(error_of([&] { export_file("JSON - upload on the portal", t, g.books); }).find("GSTIN"),
              std::string::npos);
}

}  // namespace

}  // namespace gstr1_json_test
