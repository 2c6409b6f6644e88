/*
 * Tests the GSTR-1 summary and section reports built from a GstCompany's books for April 2026, and
 * also the GSTR-1 tables PDF and the report dispatcher. Each test posts vouchers through
 * GstCompany, builds an RTable with gstr1_summary or gstr1_section through the april helper, and
 * compares titles, row keys, formatted cells and totals. Amounts go in as paise and come back as
 * strings grouped the Indian way, so 20000000 reads 2,00,000.00 and negatives read (-)200.00. The
 * PDF and dispatcher tests call install_gst_reports before using build_report, and the PDF test
 * runs pdftotext through the shell.
 */
#include "gst/gstr1_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "gst/gst_reports_install.h"
#include "print/gstr1_tables.h"
#include "print/pdf_file.h"
#include "reports/report_catalogue.h"
#include "tests/support/gst_company.h"
#include "tests/support/shell_run.h"

namespace gstr1_reports_test {

namespace {

// Dates are yyyymmdd integers covering all of April 2026; text is empty unless a caller sets it,
// as section does to name the table.
RQuery april(const std::string& key, const std::string& text = "") {
    RQuery q;
    q.key = key;
    q.from = 20260401;
    q.to = 20260430;
    q.text = text;
    return q;
}

// The summary is asked for under the key "gstr1", with no text.
RTable summary(GstCompany& g) {
    RTable t;
    gstr1_summary(t, g.books, april("gstr1"));
    return t;
}

// The section name travels in the query text under the key "gstr1sec"; the summary's row keys take
// the form "gstr1sec~<name>", matching these calls.
RTable section(GstCompany& g, const std::string& key) {
    RTable t;
    gstr1_section(t, g.books, april("gstr1sec", key));
    return t;
}

// Only the first part's rows are searched, on an exact match of the first cell; the result points
// into t and is nullptr when no row matches.
const RLine* row_titled(const RTable& t, const std::string& title) {
    for (const RLine& r : t.parts.at(0).rows)
        if (r.cells.at(0) == title) return &r;
    return nullptr;
}

// With no vouchers every table still gets a bold row, in a fixed order, each keyed for its
// section.
TEST(Gstr1Summary, EmptyPeriodShowsEveryTableWithNoEntries) {
    GstCompany g;
    const RTable t = summary(g);
    EXPECT_EQ(t.title, "GSTR-1");
    // The subtitle joins the company name, its GSTIN and the period written as d-Mon-yy.
    EXPECT_EQ(t.subtitle, "Sharma Traders  GSTIN " + g.books.info.gstin + "   1-Apr-26 to 30-Apr-26");
    EXPECT_TRUE(t.notes.empty());
    EXPECT_EQ(t.corrections, 0);
    ASSERT_EQ(t.parts.size(), 1u);
    const RPart& p = t.parts[0];
    // One letter per column, l for left and r for right, so the summary has eight columns.
    EXPECT_EQ(p.align, "lrrrrrrr");
    std::vector<std::string> titles, entries, keys;
    for (const RLine& r : p.rows) {
        titles.push_back(r.cells[0]);
        entries.push_back(r.cells[1]);
        keys.push_back(r.key);
        // Table 8 has no count: its row, the table's total, reads 0.00 as an empty total does.
        const bool nil = r.key == "gstr1sec~exemp";
        for (size_t i = 2; i < r.cells.size(); ++i) EXPECT_EQ(r.cells[i], nil && i == 2 ? "0.00" : "") << r.cells[0];
        EXPECT_TRUE(r.bold);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{
                          "4A, 4B, 6B, 6C - B2B, SEZ, DE Invoices", "5 - B2C (Large) Invoices", "7 - B2C (Others)",
                          "8 - Nil rated, exempted and non-GST supplies", "9B - Credit / Debit Notes (Registered)",
                          "9B - Credit / Debit Notes (Unregistered)", "12 - HSN-wise summary: B2B",
                          "12 - HSN-wise summary: B2C", "13 - Documents issued (0 cancelled)",
                          "14 - Supplies through e-commerce operators"}));
    // Table 8's entries cell is blank rather than "0", because that table has no count.
    EXPECT_EQ(entries, (std::vector<std::string>{"0", "0", "0", "", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(keys, (std::vector<std::string>{"gstr1sec~b2b", "gstr1sec~b2cl", "gstr1sec~b2cs", "gstr1sec~exemp",
                                              "gstr1sec~cdnr", "gstr1sec~cdnur", "gstr1sec~hsnb2b", "gstr1sec~hsnb2c",
                                              "gstr1sec~docs", "gstr1sec~eco"}));
    // The total row leaves the entries column and the last column blank, and reads 0.00 in the
    // five figure columns between them.
    ASSERT_TRUE(p.has_total);
    EXPECT_EQ(p.total.cells,
              (std::vector<std::string>{"Total liability (net of notes)", "", "0.00", "0.00", "0.00", "0.00", "0.00", ""}));
}

// The liability: B2B + B2C (Large) + B2C (Others) less credit notes, plus debit notes; nil,
// HSN, documents and e-commerce rows stay out of it, and so does the Cess of B2C (Others).
TEST(Gstr1Summary, TotalLiabilityIsInvoicesLessCreditNotesPlusDebitNotes) {
    GstCompany g;
    const int64_t reg = g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
    const int64_t far = g.party("Kerala Walk-in", "Kerala");
    const int64_t walk_in = g.party("Walk-in", "Rajasthan");
    const int64_t shirt = g.item("Shirt", 18, "6205"), milk = g.item("Milk", 0, "0401");
    // The third member of the extras list edits the voucher; this one marks it as reverse charge.
    auto rcm = [](Voucher& v) { v.rcm = true; };
    g.invoice("Sales", 20260402, reg, {GstCompany::line(shirt, 1, 100000)});                            // 1,000 B2B
    g.invoice("Sales", 20260403, reg, {GstCompany::line(shirt, 1, 50000)}, {{}, {}, rcm});             // 500 B2B, RCM
    g.invoice("Sales", 20260404, reg, {GstCompany::line(shirt, 1, 20000)}, {{}, {}, rcm});             // 200 B2B, RCM
    g.invoice("Sales", 20260405, far, {GstCompany::line(shirt, 1, 20000000)});                         // 2,00,000 B2CL
    g.invoice("Sales", 20260406, walk_in, {GstCompany::line(shirt, 1, 300000), GstCompany::line(milk, 1, 7000)},
              {{}, {}, {}, false});                                                                    // 3,000 B2CS + 70 nil
    g.invoice("Credit Note", 20260407, reg, {GstCompany::line(shirt, 1, 10000)});                      // -100 CDNR
    g.invoice("Debit Note", 20260408, reg, {GstCompany::line(shirt, 1, 4000)});                        // +40 CDNR (D)
    const RTable t = summary(g);
    const RPart& p = t.parts.at(0);
    // The reverse-charge sub-row is indented by four spaces, sits at level 1, is not bold and has
    // an empty key.
    const RLine* rcm_row = row_titled(t, "    of which on Reverse Charge (4B)");
    ASSERT_NE(rcm_row, nullptr);
    EXPECT_EQ(rcm_row->cells[1], "2");
    EXPECT_EQ(rcm_row->level, 1);
    EXPECT_FALSE(rcm_row->bold);
    EXPECT_EQ(rcm_row->key, "");
    // Pointer equality proves the sub-row comes immediately after the B2B row, not merely
    // somewhere in the part.
    EXPECT_EQ(&p.rows[1], rcm_row);  // right after the B2B row
    // The B2B row counts all three registered invoices, reverse-charge ones included: 1,000 + 500
    // + 200 = 1,700.
    EXPECT_EQ(p.rows[0].cells[1], "3");
    EXPECT_EQ(p.rows[0].cells[2], "1,700.00");
    // Only the 70 of milk at 0 % reaches table 8, out of a walk-in invoice that also holds 3,000
    // of shirts.
    EXPECT_EQ(row_titled(t, "8 - Nil rated, exempted and non-GST supplies")->cells[2], "70.00");
    // The notes row adds the two notes as 100 + 40 = 140, while the liability total below nets
    // them as -100 + 40.
    EXPECT_EQ(row_titled(t, "9B - Credit / Debit Notes (Registered)")->cells[2], "140.00");
    // 1,700 + 2,00,000 + 3,000 - 100 + 40
    EXPECT_EQ(p.total.cells[2], "2,04,640.00");
    // 18 % of the 2,00,000 interstate sale to Kerala comes to 36,000 of IGST.
    EXPECT_EQ(p.total.cells[3], "36,000.00");  // the B2C (Large) IGST
    EXPECT_EQ(p.total.cells[4], "417.60");     // (1,700 + 3,000 - 100 + 40) x 9 %
    EXPECT_EQ(p.total.cells[5], "417.60");
    EXPECT_EQ(p.total.cells[6], "");
}

// The GSTR-1 tables PDF of a month with crore-sized invoices, read back by pdftotext: every
// GSTIN, invoice number, date and amount of every table prints whole (the wide tables turn the
// page to landscape); only descriptions may be cut.
TEST(Gstr1TablesPdf, EveryGstinAndAmountPrintsWhole) {
    GstCompany g;
    // Registers the GST reports, so build_report can build the tables that the loop compares with
    // the PDF text.
    install_gst_reports();
    const std::string karnataka = gstin_with_check("29AAGCK5678L1Z"), jaipur = gstin_with_check("08AAPFU0939F1Z");
    const int64_t far = g.party("Kaveri Textiles", "Karnataka", karnataka);
    const int64_t near = g.party("Jain Stores", "Rajasthan", jaipur);
    const int64_t walk_in = g.party("Pune Walk-in", "Maharashtra");
    const int64_t cloth = g.item("Cloth", 18, "5208"), rice = g.item("Rice", 5, "1006");
    // The extras set a known voucher number, so the printed numbers can be looked for by exact
    // text.
    auto numbered = [](const std::string& number) {
        return InvoiceExtras{{}, {}, [number](Voucher& v) { v.number = number; }};
    };
    g.invoice("Sales", 20260402, far, {GstCompany::line(cloth, 1000, 997940000)}, numbered("INV/2026-27/000101"));
    g.invoice("Sales", 20260403, near, {GstCompany::line(cloth, 200, 292500000), GstCompany::line(rice, 50, 5000000)},
              numbered("INV/2026-27/000102"));
    g.invoice("Sales", 20260404, walk_in, {GstCompany::line(cloth, 10, 25000000)}, numbered("INV/2026-27/000103"));
    g.invoice("Credit Note", 20260420, far, {GstCompany::line(cloth, 10, 9979400)}, numbered("CN/2026-27/000001"));
    // The RTable built through the dispatcher supplies every cell string that must appear in the
    // PDF.
    const RTable document = gstr1_tables(g.books, 20260401, 20260430, build_report);
    // The page starts A4 portrait, short side across; the check after the call shows the wide
    // tables turned it to landscape.
    PdfPage vector(kA4Short, kA4Long);
    gstr1_tables_pdf(vector, g.books, 20260401, 20260430);
    EXPECT_GT(vector.width, vector.height);
    // The PDF is saved under the company's directory, and pdftotext -layout prints its text to
    // stdout through "-".
    const std::string text =
        run("pdftotext -layout '" + saved(g.dir, "gstr1.pdf", write_vector_pdf(vector)) + "' -").out;
    // Only a description may end cut ("(nothing in this ..." in a narrow first column).
    EXPECT_FALSE(std::regex_search(text, std::regex("[0-9A-Z]\\.\\."))) << text;
    // Every cell with a digit in it and no blank (amounts, GSTINs, numbers, dates, state codes).
    size_t figures = 0;
    for (const RPart& part : document.parts) {
        // The rows are copied so that the part's total, when it has one, can be checked along with
        // them.
        std::vector<RLine> lines = part.rows;
        if (part.has_total) lines.push_back(part.total);
        for (const RLine& line : lines)
            for (const std::string& cell : line.cells) {
                // Only single-token cells holding a digit are looked for, each as a whole
                // substring of the extracted text.
                if (cell.find_first_of("0123456789") == std::string::npos || cell.find(' ') != std::string::npos)
                    continue;
                ++figures;
                EXPECT_NE(text.find(cell), std::string::npos) << part.title << ": " << cell;
            }
    }
    // Guards against the loop passing while it checks almost nothing.
    EXPECT_GT(figures, 40u);
    // Both GSTINs, the credit note's amount and an invoice number are also checked by name.
    for (const std::string& whole : {karnataka, jaipur, std::string("99,79,400.00"), std::string("INV/2026-27/000101")})
        EXPECT_NE(text.find(whole), std::string::npos) << whole;
}

TEST(Gstr1Section, RegisteredInvoiceGivesOneRowPerRateValueOnTheFirstOnly) {
    GstCompany g;
    const int64_t reg = g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
    // One invoice with a 5 % line and an 18 % line gives one row per rate.
    const int64_t id = g.invoice("Sales", 20260402, reg,
                                 {GstCompany::line(g.item("Shoe", 5, "6403"), 1, 10000),
                                  GstCompany::line(g.item("Shirt", 18, "6205"), 1, 20000)});
    const RTable t = section(g, "b2b");
    EXPECT_EQ(t.title, "GSTR-1: B2B Invoices (4A, 4B, 6B, 6C)");
    const RPart& p = t.parts.at(0);
    EXPECT_EQ(p.align, "llllrllrrrrr");
    ASSERT_EQ(p.rows.size(), 2u);
    // The invoice value, 100 + 5 + 200 + 36 = 341.00, is printed on the first row only.
    EXPECT_EQ(p.rows[0].cells[4], "341.00");
    EXPECT_EQ(p.rows[1].cells[4], "");
    EXPECT_EQ(p.rows[0].cells[5], "08-Rajasthan");
    EXPECT_EQ(p.rows[0].cells[6], "N");
    EXPECT_EQ(p.rows[0].cells[7], "5");
    EXPECT_EQ(p.rows[1].cells[7], "18");
    // Both rows carry the same voucher key, so either one leads to the same invoice.
    EXPECT_EQ(p.rows[0].key, "voucher:" + std::to_string(id));
    EXPECT_EQ(p.rows[1].key, p.rows[0].key);
    // Count "1 invoice" in the singular; taxable 300.00; CGST and SGST each 2.50 + 18.00 = 20.50;
    // the IGST column stays blank for a sale inside Rajasthan.
    EXPECT_EQ(p.total.cells, (std::vector<std::string>{"Total", "1 invoice", "", "", "", "", "", "", "300.00", "",
                                                       "20.50", "20.50"}));
}

TEST(Gstr1Section, EmptySectionsAndTheirTotals) {
    GstCompany g;
    // second_total_cell is the count written in the total's second cell, for layouts whose total
    // has one.
    struct Case {
        std::string key, title;
        std::string second_total_cell;  // "" when the layout has no total
    };
    const std::vector<Case> cases = {
        {"b2b", "GSTR-1: B2B Invoices (4A, 4B, 6B, 6C)", "0 invoices"},
        {"cdnr", "GSTR-1: Credit / Debit Notes - Registered (9B)", "0 notes"},
        {"b2cl", "GSTR-1: B2C (Large) Invoices (5)", "0"},
        {"cdnur", "GSTR-1: Credit / Debit Notes - Unregistered (9B)", "0"},
        {"b2cs", "GSTR-1: B2C (Others) (7)", ""},
        {"eco", "GSTR-1: Supplies through e-commerce operators (14)", ""},
        {"hsnb2b", "GSTR-1: HSN-wise summary - B2B (12)", ""},
        {"hsnb2c", "GSTR-1: HSN-wise summary - B2C (12)", ""},
        {"docs", "GSTR-1: Documents issued (13)", ""},
        {"", "GSTR-1: Documents issued (13)", ""},
        {"anything", "GSTR-1: Documents issued (13)", ""},
    };
    // The last two cases show that an empty key and an unknown key both produce the
    // documents-issued table.
    for (const Case& c : cases) {
        const RTable t = section(g, c.key);
        EXPECT_EQ(t.title, c.title) << c.key;
        const RPart& p = t.parts.at(0);
        ASSERT_EQ(p.rows.size(), 1u) << c.key;
        // An empty table shows a single placeholder row holding one cell.
        EXPECT_EQ(p.rows[0].cells, std::vector<std::string>{"(nothing in this table)"});
        if (!c.second_total_cell.empty()) {
            EXPECT_EQ(p.total.cells.at(1), c.second_total_cell) << c.key;
        }
        // An empty table's total reads 0 in the figures it totals, as its count does.
        if (p.has_total) {
            EXPECT_NE(std::find(p.total.cells.begin(), p.total.cells.end(), "0.00"), p.total.cells.end()) << c.key;
        }
        // Every layout gives each column both a heading and an alignment letter, and its total
        // row, when it has one, spans all of them.
        EXPECT_EQ(p.heads.size(), p.align.size()) << c.key;
        if (p.has_total) {
            EXPECT_EQ(p.total.cells.size(), p.heads.size()) << c.key;
        }
    }
    // The nil and exempt table always has its four rows.
    const RTable nil = section(g, "exemp");
    ASSERT_EQ(nil.parts.at(0).rows.size(), 4u);
    EXPECT_EQ(nil.parts[0].rows[3].cells,
              (std::vector<std::string>{"Intra-State supplies to unregistered persons", "", "", ""}));
    // Unlike the other tables, table 8 has no total row.
    EXPECT_FALSE(nil.parts[0].has_total);
}

// A return of a thousand invoices writes its counts one way, grouped, wherever a person reads
// them: the summary's entries, the documents issued, and the table's total.
TEST(Gstr1Summary, CountsAreGroupedWhereverTheReturnShowsThem) {
    GstCompany g;
    const int64_t buyer = g.party("Patil Hardware", "Rajasthan", gstin_with_check("08AAPFP1234K1Z"));
    const int64_t hinge = g.item("Steel Butt Hinge", 18, "8302");
    {
        // The thousand invoices go into one transaction, which is committed before any report
        // reads them.
        Tx tx(g.books.db);
        // i % 28 spreads the invoices over 1 to 28 April, all inside the period.
        for (int i = 0; i < 1000; ++i) g.invoice("Sales", 20260401 + i % 28, buyer, {GstCompany::line(hinge, 1, 41000)});
        tx.commit();
    }
    const RTable t = summary(g);
    const RLine* b2b = row_titled(t, "4A, 4B, 6B, 6C - B2B, SEZ, DE Invoices");
    ASSERT_NE(b2b, nullptr);
    EXPECT_EQ(b2b->cells.at(1), "1,000");
    const RLine* docs = row_titled(t, "13 - Documents issued (0 cancelled)");
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(docs->cells.at(1), "1,000");
    // The B2B total writes its count with the word "invoices" after the grouped number.
    EXPECT_EQ(section(g, "b2b").parts.at(0).total.cells.at(1), "1,000 invoices");
    EXPECT_EQ(section(g, "docs").parts.at(0).rows.at(0).cells.at(3), "1,000");
}

TEST(Gstr1Section, HsnWithoutCodeAndNegativeB2cOthers) {
    GstCompany g;
    const int64_t walk_in = g.party("Walk-in", "Rajasthan");
    // A sales ledger marked GST-applicable at 18 % is posted without an item, so its line carries
    // no HSN code and no quantity.
    const int64_t service = g.ledger("Repair Charges", "Sales Accounts", [](Ledger& l) {
        l.gst_applicable = true;
        l.gst_rate = 18;
    });
    // The first extras member lists ledger lines as {ledger, paise}: a 100 sale and then a 300
    // credit note, which nets to -200.
    g.invoice("Sales", 20260402, walk_in, {}, {{{service, 10000}}, {}, {}});
    g.invoice("Credit Note", 20260403, walk_in, {}, {{{service, 30000}}, {}, {}});
    const RTable hsn = section(g, "hsnb2c");
    ASSERT_EQ(hsn.parts.at(0).rows.size(), 1u);
    const auto& cells = hsn.parts[0].rows[0].cells;
    // A line with no HSN is grouped under "(not given)".
    EXPECT_EQ(cells[0], "(not given)");
    EXPECT_EQ(cells[2], "NA");
    EXPECT_EQ(cells[3], "");  // no quantity
    EXPECT_EQ(cells[6], "(-)200.00");
    const RTable b2cs = section(g, "b2cs");
    ASSERT_EQ(b2cs.parts.at(0).rows.size(), 1u);
    // -200 at 18 % gives -36 of tax, split into -18 of CGST and -18 of SGST, each printed with the
    // (-) sign.
    EXPECT_EQ(b2cs.parts[0].rows[0].cells,
              (std::vector<std::string>{"OE", "INTRA", "08-Rajasthan", "18", "(-)200.00", "", "(-)18.00", "(-)18.00", ""}));
}

TEST(Gstr1Reports, TheDispatcherBuildsTheGstReportsOnceInstalled) {
    GstCompany g;
    install_gst_reports();
    // Every listed key must resolve once installed, giving a titled table that repeats its key and
    // has at least one part.
    for (const char* key : {"gstr1", "gstr1sec", "gstr3b", "gstfix", "gstfix_list", "gstsetup", "cmp08"}) {
        EXPECT_TRUE(report_available(key)) << key;
        const RTable t = build_report(g.books, april(key));
        EXPECT_FALSE(t.title.empty()) << key;
        EXPECT_EQ(t.key, key);
        EXPECT_FALSE(t.parts.empty()) << key;
    }
    // Books with no vouchers give a GSTR-1 reporting no corrections.
    EXPECT_EQ(build_report(g.books, april("gstr1")).corrections, 0);
    EXPECT_EQ(build_report(g.books, april("gstfix_list")).title, "GST - Correction Needed");
}

}  // namespace

}  // namespace gstr1_reports_test
