/*
 * Checks the GSTR-1 offline-tool workbook by reading it back as a consumer would, not by
 * inspecting the writer. Each test builds the return either by hand (april) or from vouchers
 * posted through GstCompany and gstr1_data. It passes the return to gstr1_offline_xlsx and saves
 * the bytes with the Python reader under the company's directory. The reader's output is then
 * matched against expected cell text, as a prefix, as fragments, or row by row through sheet_rows.
 * The later tests also hold the workbook to the JSON, the GSTR-1 reports, the tables PDF and the
 * ledger entries the books saved.
 */
#include "gst/gstr1_offline_xlsx.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>

#include "gst/gst_reports_install.h"
#include "gst/gstr1_data.h"
#include "gst/gstr1_json.h"
#include "gst/gstr1_reports.h"
#include "print/gstr1_json_rows.h"
#include "print/gstr1_tables.h"
#include "print/pdf_file.h"
#include "reports/report_catalogue.h"
#include "print/report_export.h"
#include "tests/support/error_of.h"
#include "tests/support/gst_company.h"
#include "tests/support/shell_run.h"

namespace gstr1_offline_xlsx_test {

namespace {

// Reads the workbook with Python's own zipfile and XML parser: the sheet names in order, then
// for each named sheet its rows as "A1=...;B1=..." lines.
const char* const kReader = R"PY(
import sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main',
      'r': 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'}
z = zipfile.ZipFile(sys.argv[1])
wb = ET.fromstring(z.read('xl/workbook.xml'))
rels = ET.fromstring(z.read('xl/_rels/workbook.xml.rels'))
target = {r.get('Id'): r.get('Target') for r in rels}
sheets = wb.find('m:sheets', ns)
print('|'.join(s.get('name') for s in sheets))
for s in sheets:
    if s.get('name') not in sys.argv[2:]:
        continue
    path = 'xl/' + target[s.get('{%s}id' % ns['r'])].lstrip('/').replace('xl/', '')
    root = ET.fromstring(z.read(path))
    print('#' + s.get('name'))
    for row in root.iter('{%s}row' % ns['m']):
        cells = []
        for c in row.findall('m:c', ns):
            t = c.find('m:is/m:t', ns)
            v = c.find('m:v', ns)
            text = t.text if t is not None else (v.text if v is not None else None)
            if text is not None:
                cells.append(c.get('r') + '=' + text)
        print(';'.join(cells))
)PY";

// Sets only rate, taxable value and cess. Every other GstRateLine field keeps its default, so the
// tax columns the tests read come from the writer and not from here.
GstRateLine line(double rate, double taxable, double cess = 0) {
    GstRateLine l;
    l.rate = rate;
    l.taxable = taxable;
    l.cess = cess;
    return l;
}

// Builds a hand-made April 2024 return full of edge cases. It has an invoice number holding a
// control character, which is expected back as "S1", and a value of -0.001 that must show as 0.00.
// It also has a zero-taxable rate line, an HSN unit code with and without a long name, and sheets
// that are left empty.
Gstr1Data april() {
    Gstr1Data d;
    d.from = 20240401;
    d.to = 20240430;
    GstInvoice a;
    a.gstin = "27AAA";
    a.party = "Mehta & Sons";
    a.number = "S\x01" "1";  // a control character the XML cannot carry
    a.date = 20240405;
    a.pos = "27-Maharashtra";
    a.value = 1234.5;
    a.rcm = true;
    a.rates = {line(5, 100), line(18, 1000, 12.5)};
    // b starts as a copy of a, so both invoices share GSTIN, party, date and place of supply. That
    // is why the B2B summary counts one recipient and two invoices.
    GstInvoice b = a;
    b.number = "S2";
    b.rcm = false;
    // Rounds to 0.00. The test checks that no "-0.00" appears anywhere in the output.
    b.value = -0.001;
    // A rate line with nothing taxable still gets its own row (row 7 of b2b).
    b.rates = {line(18, 0)};
    d.b2b = {a, b};
    GstHsnRow h;
    h.hsn = "1001";
    // Set so the test can show that the workbook does not print this text.
    h.desc = "never written";
    h.uqc = "KGS";
    h.qty = 3;
    // Same HSN and quantity but another unit code: "KGS" comes back as "KGS-KILOGRAMS", while
    // "QTL" comes back unchanged.
    GstHsnRow odd = h;
    odd.uqc = "QTL";
    d.hsn_b2c = {h, odd};
    // Expected back on the docs sheet as B5=S1, C5=S9, D5=9, E5=1.
    d.docs = {{"Invoices for outward supply", "S1", "S9", 9, 1}};
    GstEcoRow e;
    e.gstin = "27ECO";
    e.name = "Shop Online";
    e.cess = 99;
    d.supeco = {e};
    return d;
}

// Writes the reader script and the workbook into the company's directory, then runs python3 on
// them. The sheets string is pasted into the command unquoted, so callers must quote names holding
// commas, spaces or parentheses, as in 'b2b,sez,de'.
Shell read_back(GstCompany& g, const std::string& bytes, const std::string& sheets) {
    const std::string script = saved(g.dir, "read.py", kReader);
    const std::string book = saved(g.dir, "gstr1.xlsx", bytes);
    return run("python3 '" + script + "' '" + book + "' " + sheets);
}

TEST(Gstr1OfflineXlsx, TheToolsSheetsHeadsSummaryAndEntries) {
    GstCompany g;
    // Names the sheets whose rows the reader should print. The sheet-name line is printed whatever
    // is asked.
    const Shell r = read_back(g, gstr1_offline_xlsx(g.books, april()),
                              "'Help Instruction' 'b2b,sez,de' 'hsn(b2c)' docs eco exemp b2cl");
    ASSERT_EQ(r.status, 0) << r.out;
    // The first output line lists all 22 sheet names in workbook order. The period text comes from
    // d.from and d.to.
    const std::string want =
        "Help Instruction|b2b,sez,de|b2ba|b2cl|b2cla|b2cs|b2csa|cdnr|cdnra|cdnur|cdnura|exp|expa|at|ata|atadj|atadja|"
        "exemp|hsn(b2b)|hsn(b2c)|docs|eco\n"
        "#Help Instruction\n"
        "A1=GSTR-1  -  Sharma Traders\n"
        "A2=GSTIN " + g.books.info.gstin + "    Period 1-Apr-24 to 30-Apr-24\n"
        "\n"
        "A4=Help Instructions\n";
    // Matches only the start of the output exactly. The remaining sheets are checked below as
    // fragments found anywhere.
    ASSERT_EQ(r.out.substr(0, want.size()), want) << r.out;
    // The summary totals are worked from april(): invoice value 1234.5 + (-0.001) = 1234.499,
    // shown as 1234.50. Taxable value is 100 + 1000 + 0 = 1100.00 and cess is 12.50. A trailing
    // "#" in a fragment pins that row as the last of its sheet.
    for (const std::string& part : {
             // b2b: summary with one recipient and two invoices, heads, one entry per rate line
             std::string("A1=Summary For B2B(4)\n"
                         "A2=No. of Recipients;C2=No. of Invoices;E2=Total Invoice Value;L2=Total Taxable Value;"
                         "M2=Total Cess\n"
                         "A3=1;C3=2;E3=1234.50;L3=1100.00;M3=12.50\n"
                         "A4=GSTIN/UIN of Recipient;B4=Receiver Name;C4=Invoice Number;D4=Invoice date;"
                         "E4=Invoice Value;F4=Place Of Supply;G4=Reverse Charge;H4=Applicable % of Tax Rate;"
                         "I4=Invoice Type;J4=E-Commerce GSTIN;K4=Rate;L4=Taxable Value;M4=Cess Amount\n"
                         "A5=27AAA;B5=Mehta & Sons;C5=S1;D5=05-Apr-2024;E5=1234.50;F5=27-Maharashtra;G5=Y;"
                         "I5=Regular B2B;K5=5.00;L5=100.00;M5=0.00\n"
                         "A6=27AAA;B6=Mehta & Sons;C6=S1;D6=05-Apr-2024;E6=1234.50;F6=27-Maharashtra;G6=Y;"
                         "I6=Regular B2B;K6=18.00;L6=1000.00;M6=12.50\n"
                         "A7=27AAA;B7=Mehta & Sons;C7=S2;D7=05-Apr-2024;E7=0.00;F7=27-Maharashtra;G7=N;"
                         "I7=Regular B2B;K7=18.00;L7=0.00;M7=0.00\n#"),
             // an empty B2CL list keeps title, zero summary and heads
             std::string("#b2cl\nA1=Summary For B2CL(5)\n"
                         "A2=No. of Invoices;C2=Total Inv Value;G2=Total Taxable Value;H2=Total Cess\n"
                         "A3=0;C3=0.00;G3=0.00;H3=0.00\n"
                         "A4=Invoice Number;B4=Invoice date;C4=Invoice Value;D4=Place Of Supply;"
                         "E4=Applicable % of Tax Rate;F4=Rate;G4=Taxable Value;H4=Cess Amount;I4=E-Commerce GSTIN\n#"),
             std::string("A5=Inter-State supplies to registered persons;B5=0.00;C5=0.00;D5=0.00\n"),
             std::string("A8=Intra-State supplies to unregistered persons;B8=0.00;C8=0.00;D8=0.00\n"),
             std::string("A5=1001;C5=KGS-KILOGRAMS;D5=3.00;"), std::string("A6=1001;C6=QTL;D6=3.00;"),
             std::string("D3=9;E3=1\n"),
             std::string("A5=Invoices for outward supply;B5=S1;C5=S9;D5=9;E5=1\n"),
             std::string("A5=Liable to collect tax u/s 52(TCS);B5=27ECO;C5=Shop Online;D5=0.00;E5=0.00;F5=0.00;"
                         "G5=0.00;H5=0.00\n")})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n---\n" << r.out;
    EXPECT_EQ(r.out.find("-0.00"), std::string::npos);
    EXPECT_EQ(r.out.find("never written"), std::string::npos);
}

// Rows of one sheet as the reader prints them, keyed by their row number ("5" -> "A5=...").
std::map<std::string, std::string> sheet_rows(const std::string& out, const std::string& sheet) {
    // Finds the "#name" header the reader prints and collects lines until the next header. Each
    // line is keyed by the digits after its first character. This takes the first cell's column to
    // be one letter: "B3=1;F3=..." is keyed "3", since the reader omits empty cells. Blank lines,
    // from rows with no text, are skipped.
    std::map<std::string, std::string> rows;
    const size_t at = out.find("#" + sheet + "\n");
    if (at == std::string::npos) return rows;
    // Steps past the '#', the sheet name and the newline.
    size_t pos = at + sheet.size() + 2;
    while (pos < out.size() && out[pos] != '#') {
        const size_t end = out.find('\n', pos);
        const std::string line = out.substr(pos, end - pos);
        size_t digits = 1;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
        if (!line.empty()) rows[line.substr(1, digits - 1)] = line;
        pos = end + 1;
    }
    return rows;
}

// A credit note to an unregistered buyer in another state, naming a B2C (Large) invoice as
// its reference, is an unregistered note in the JSON, the workbook, the GSTR-1 report and the
// tables PDF alike, and takes nothing off B2C (Others).
TEST(Gstr1OfflineXlsx, ANoteAgainstAB2cLargeInvoiceIsAnUnregisteredNoteInEveryFile) {
    GstCompany g;
    install_gst_reports();
    // A walk-in party in Maharashtra, a state other than the one the company's own parties in
    // Rajasthan are treated as local to.
    const int64_t far = g.party("Pune Walk-in", "Maharashtra");
    const int64_t tv = g.item("Television", 18, "8528");
    // Amounts are in paise, so this is a taxable value of 1,50,000.00 rupees on one television.
    // The test treats it as a B2C (Large) invoice.
    g.invoice("Sales", 20260402, far, {GstCompany::line(tv, 1, 15000000)}, {{}, {}, [](Voucher& v) { v.number = "L1"; }});
    // The note's ref_no names invoice L1. That reference is what makes it a note against a B2C
    // (Large) invoice.
    g.invoice("Credit Note", 20260420, far, {GstCompany::line(tv, 1, 500000)}, {{}, {}, [](Voucher& v) {
                  v.number = "CN7";
                  v.ref_no = "L1";
              }});
    const Gstr1Data d = gstr1_data(g.books, 20260401, 20260430);

    const std::string json = saved(g.dir, "r.json", gstr1_json(g.books, d));
    const Shell py = run("python3 -c \"import json,sys; d=json.load(open(sys.argv[1]), parse_float=str); "
                         "n=d['cdnur'][0]; print(n['typ'], n['ntty'], n['nt_num'], n['val'], n['pos'], "
                         "n['itms'][0]['itm_det']['txval'], n['itms'][0]['itm_det']['iamt'], 'b2cs' in d)\" '" +
                         json + "'");
    // Worked from the note: taxable 5000.00 plus IGST at 18% (900.00) gives 5900.00. Place of
    // supply is state code 27, and no b2cs section is written at all.
    EXPECT_EQ(py.out, "B2CL C CN7 5900.00 27 5000.00 900.00 False\n") << py.out;

    const Shell r = read_back(g, gstr1_offline_xlsx(g.books, d), "cdnur b2cs");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto cdnur = sheet_rows(r.out, "cdnur");
    // Row 3 starts at column B because its first cell is empty.
    EXPECT_EQ(cdnur.at("3"), "B3=1;F3=5900.00;I3=5000.00;J3=0.00");
    EXPECT_EQ(cdnur.at("5"), "A5=B2CL;B5=CN7;C5=20-Apr-2026;D5=C;E5=27-Maharashtra;F5=5900.00;H5=18.00;I5=5000.00;J5=0.00");
    // B2C (Others) gets no entry row, so nothing is taken off it for the note.
    EXPECT_EQ(sheet_rows(r.out, "b2cs").count("5"), 0u);

    RQuery q;
    q.key = "gstr1";
    q.from = 20260401;
    q.to = 20260430;
    RTable summary;
    gstr1_summary(summary, g.books, q);
    // Checks only the two summary rows named below. Other rows pass without a check.
    for (const RLine& row : summary.parts.at(0).rows) {
        if (row.cells[0] == "9B - Credit / Debit Notes (Unregistered)") {
            EXPECT_EQ(row.cells[1], "1");
        }
        if (row.cells[0] == "7 - B2C (Others)") {
            EXPECT_EQ(row.cells[1], "0");
        }
    }
    RQuery sq = q;
    sq.key = "gstr1sec";
    sq.text = "cdnur";
    RTable section;
    gstr1_section(section, g.books, sq);
    EXPECT_EQ(section.parts.at(0).rows.at(0).cells,
              (std::vector<std::string>{"CN7", "Pune Walk-in", "20-Apr-26", "5,900.00", "27-Maharashtra", "18",
                                        "5,000.00", "900.00"}));

    // build_report is handed in for gstr1_tables to build the report tables with.
    const RTable tables = gstr1_tables(g.books, q.from, q.to, build_report);
    bool placed = false;
    for (const RPart& part : tables.parts)
        for (const RLine& row : part.rows)
            if (!row.cells.empty() && row.cells[0] == "CN7") {
                EXPECT_NE(part.title.find("Unregistered"), std::string::npos) << part.title;
                placed = true;
            }
    EXPECT_TRUE(placed);
    // The tables PDF as pdftotext reads it: the note under the unregistered notes' heading,
    // before the next table's.
    PdfPage pdf(kA4Short, kA4Long);
    gstr1_tables_pdf(pdf, g.books, q.from, q.to);
    const std::string text = run("pdftotext -layout '" + saved(g.dir, "gstr1.pdf", write_vector_pdf(pdf)) + "' -").out;
    // The text between this heading and the next table's heading is taken as the notes table.
    const size_t heading = text.find("Credit / Debit Notes - Unregistered (9B)");
    const size_t next = text.find("Nil rated, exempted and non-GST supplies (8)");
    ASSERT_LT(heading, next) << text;
    const std::string table = text.substr(heading, next - heading);
    for (const char* cell : {"CN7", "20-Apr-26", "5,900.00", "5,000.00", "900.00"})
        EXPECT_NE(table.find(cell), std::string::npos) << cell << " in " << table;
}

// GSTR-1 holds outward supplies: goods sent back to a supplier on a debit note (and a credit
// note whose lines are purchases) stay out of the notes, the HSN summary and the documents
// issued of the JSON and the workbook alike; a sales return stays in.
TEST(Gstr1OfflineXlsx, APurchaseReturnIsNoOutwardSupply) {
    GstCompany g;
    // gstin_with_check is given the GSTIN without its last character.
    const int64_t buyer = g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
    const int64_t supplier = g.party("Kumar Steels", "Maharashtra", gstin_with_check("27AAACK4321M1Z"),
                                     "Sundry Creditors");
    const int64_t hammer = g.item("Hammer", 18, "8205");
    const auto numbered = [](const std::string& number, const std::string& ref = "") {
        return InvoiceExtras{{}, {}, [=](Voucher& v) {
                                 v.number = number;
                                 v.ref_no = ref;
                             }};
    };
    g.invoice("Purchase", 20260402, supplier, {GstCompany::line(hammer, 10, 500000)}, numbered("KS/101"));
    g.invoice("Sales", 20260405, buyer, {GstCompany::line(hammer, 5, 200000)}, numbered("S1"));
    // Goods sent back to the supplier against purchase KS/101: a purchase return that must not
    // reach GSTR-1.
    g.invoice("Debit Note", 20260410, supplier, {GstCompany::line(hammer, 4, 100000)}, numbered("1", "KS/101"));
    // A buyer's sales return against S1. It is the only note expected in the return.
    g.invoice("Credit Note", 20260412, buyer, {GstCompany::line(hammer, 1, 40000)}, numbered("CN1", "S1"));
    // A supplier's credit note booked on a credit note voucher against purchases.
    g.invoice("Credit Note", 20260415, supplier, {GstCompany::line(hammer, 1, 50000)}, numbered("CN2", "KS/101"));
    {
        // Loads the voucher with the highest id, the CN2 note just posted. It moves its
        // sales-ledger lines to the purchase ledger, so the note's lines become purchases.
        Voucher v = g.books.load_voucher(g.books.db.scalar("SELECT MAX(id) FROM vouchers"));
        for (LedgerEntry& e : v.entries)
            if (e.ledger == g.sales) e.ledger = g.purchase;
        g.books.save_voucher(v);
    }
    const Gstr1Data d = gstr1_data(g.books, 20260401, 20260430);

    const std::string json = saved(g.dir, "r.json", gstr1_json(g.books, d));
    const Shell py = run(
        "python3 -c \"import json,sys; d=json.load(open(sys.argv[1]), parse_float=str); "
        "print([(c['ctin'][:2], n['ntty'], n['nt_num'], n['val']) for c in d.get('cdnr', []) for n in c['nt']]); "
        "print('cdnur' in d); "
        "print([(h['hsn_sc'], h['qty'], h['txval']) for h in d['hsn']['hsn_b2b']]); "
        "print(sorted((x['doc_num'], y['from']) for x in d['doc_issue']['doc_det'] for y in x['docs']))\" '" +
        json + "'");
    ASSERT_EQ(py.status, 0) << py.out;
    // Only CN1 remains, worth 472.00 = 400.00 + 18% tax. HSN 8205 shows 5 sold less 1 returned = 4
    // units and 2000.00 - 400.00 = 1600.00. The documents list holds only S1 and CN1.
    EXPECT_EQ(py.out,
              "[('08', 'C', 'CN1', '472.00')]\nFalse\n[('8205', '4.00', '1600.00')]\n[(1, 'S1'), (5, 'CN1')]\n")
        << py.out;

    const Shell r = read_back(g, gstr1_offline_xlsx(g.books, d), "cdnr 'hsn(b2b)' docs");
    ASSERT_EQ(r.status, 0) << r.out;
    // No name, GSTIN, number or voucher type from the purchase side may appear on any of the three
    // sheets read.
    for (const char* gone : {"Kumar", "27AAACK", "KS/101", "Debit Note", "CN2"})
        EXPECT_EQ(r.out.find(gone), std::string::npos) << gone << " in " << r.out;
    EXPECT_NE(r.out.find("CN1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1600.00"), std::string::npos) << r.out;
}

// The JSON and the workbook write the same figures, rounded once as the books round (halves
// away from zero), also where a figure ends in exactly half a paisa: each HSN row of the month
// has the tax its invoice's ledger holds, and the workbook's totals add up its rows.
TEST(Gstr1OfflineXlsx, TheWorkbookAndTheJsonRoundHalvesAsTheBooksDo) {
    GstCompany g;
    const int64_t far = g.party("Pune Walk-in", "Maharashtra"), local = g.party("Walk-in", "Rajasthan");
    struct Line {
        const char* hsn;
        double rate;
        int64_t party, goods;                      // paise
        const char *taxable, *igst, *cgst, *sgst;  // as every file and the books show them
    };
    // Each amount is chosen so the exact tax ends in half a paisa (shown in the trailing comment),
    // which tests rounding halves away from zero. Parties in Maharashtra draw IGST; parties in
    // Rajasthan draw CGST and SGST split equally.
    const std::vector<Line> lines = {
        {"0713", 5, far, 5350, "53.50", "2.68", "0.00", "0.00"},         // 2.675
        {"1001", 5, far, 441250, "4412.50", "220.63", "0.00", "0.00"},   // 220.625
        {"1006", 5, far, 250, "2.50", "0.13", "0.00", "0.00"},           // 0.125
        {"6205", 18, local, 1250, "12.50", "0.00", "1.13", "1.13"},      // 1.125 each
        {"6403", 5, local, 33350, "333.50", "0.00", "8.34", "8.34"},     // 8.3375 each
    };
    for (const Line& l : lines) {
        const int64_t item = g.item(std::string("Goods ") + l.hsn, l.rate, l.hsn);
        // Posts one single-line sales invoice per HSN. Each HSN therefore gets exactly one row on
        // the B2C HSN sheet, in this order.
        const int64_t id = g.invoice("Sales", 20260410, l.party, {GstCompany::line(item, 1, l.goods)});
        // The books hold the same tax.
        for (const LedgerEntry& e : g.books.load_voucher(id).entries) {
            const std::string head = g.books.ledger_by_id(e.ledger)->duty_head;
            if (head == "IGST") {
                // Tax ledger entries are stored as negative paise, so they are negated and divided
                // by 100 before being formatted.
                EXPECT_EQ(fixed2_text(-e.amount / 100.0), l.igst) << l.hsn;
            }
            if (head == "CGST") {
                EXPECT_EQ(fixed2_text(-e.amount / 100.0), l.cgst) << l.hsn;
            }
        }
    }
    const Gstr1Data d = gstr1_data(g.books, 20260401, 20260430);
    const std::string json = saved(g.dir, "r.json", gstr1_json(g.books, d));
    const Shell py = run("python3 -c \"import json,sys; d=json.load(open(sys.argv[1]), parse_float=str)\n"
                         "for r in d['hsn']['hsn_b2c']: print(r['hsn_sc'], r['txval'], r['iamt'], r['camt'], r['samt'])\" '" +
                         json + "'");
    std::string want;
    for (const Line& l : lines)
        want += std::string(l.hsn) + " " + l.taxable + " " + l.igst + " " + l.cgst + " " + l.sgst + "\n";
    // The JSON must give the same rounded figures the books hold, row for row and in the same
    // order.
    EXPECT_EQ(py.out, want);

    const Shell r = read_back(g, gstr1_offline_xlsx(g.books, d), "'hsn(b2c)'");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto rows = sheet_rows(r.out, "hsn(b2c)");
    int64_t igst = 0, cgst = 0;
    // Entry rows start at row 5, in the order the lines were posted.
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const std::string n = std::to_string(i + 5);
        const std::string row = rows.count(n) ? rows.at(n) : "";
        for (const std::string& cell : {"G" + n + "=" + l.taxable, "H" + n + "=" + l.igst, "I" + n + "=" + l.cgst,
                                        "J" + n + "=" + l.sgst})
            EXPECT_NE(row.find(cell + ";"), std::string::npos) << cell << " in " << row;
        // The expected totals add the rounded row figures in paise instead of rounding the exact
        // sum. For example, IGST is 2.68 + 220.63 + 0.13 = 223.44, while 2.675 + 220.625 + 0.125
        // rounded once would give 223.43. Likewise CGST is 1.13 + 8.34 = 9.47, not 9.46.
        igst += std::llround(std::stod(l.igst) * 100);
        cgst += std::llround(std::stod(l.cgst) * 100);
    }
    EXPECT_NE(rows.at("3").find("H3=" + fixed2_text(igst / 100.0) + ";I3=" + fixed2_text(cgst / 100.0)),
              std::string::npos)
        << rows.at("3");
}

TEST(Gstr1OfflineXlsx, OpenpyxlReadsTheWorkbook) {
    // Skips the test, rather than failing it, where openpyxl cannot be imported.
    if (run("/usr/bin/python3 -c 'import openpyxl'").status != 0) GTEST_SKIP() << "openpyxl is not installed";
    GstCompany g;
    const std::string book = saved(g.dir, "gstr1.xlsx", gstr1_offline_xlsx(g.books, april()));
    const Shell o = run("/usr/bin/python3 -W ignore -c \"import openpyxl,sys\nwb=openpyxl.load_workbook(sys.argv[1])\n"
                        "print(len(wb.sheetnames), wb['b2b,sez,de']['D5'].value, wb['b2b,sez,de']['E5'].value, "
                        "wb['at']['A1'].value+'|')\" '" + book + "'");
    // D5 comes back as date text and E5 as the number 1234.5. The appended "|" shows that the at
    // sheet's title ends with a space.
    EXPECT_EQ(o.out, "22 05-Apr-2024 1234.5 Summary For Advance Received (11B) |\n") << o.out;
}

TEST(Gstr1OfflineXlsx, TheExportRefusesWithoutGstinOrWithAStateThatHasNoCode) {
    GstCompany g;
    install_gst_reports();
    RTable t;
    t.key = "gstr1";
    t.from = 20260401;
    t.to = 20260430;
    // Goes through the export path by its menu label. It must give the .xlsx ending and a zip
    // archive, which starts with "PK".
    const auto [ending, bytes] = export_file("Spreadsheet - GST offline tool (.xlsx)", t, g.books);
    EXPECT_EQ(ending, ".xlsx");
    EXPECT_EQ(bytes.substr(0, 2), "PK");
    Gstr1Data d = april();
    // A place of supply that names no state code makes gstr1_offline_xlsx throw an error naming
    // the cause.
    d.b2b[1].pos = "Bombay State";
    EXPECT_NE(error_of([&] { gstr1_offline_xlsx(g.books, d); }).find("Place of supply is not a state"),
              std::string::npos);
    // With the company's GSTIN cleared, the export through the same label throws an error that
    // mentions GSTIN.
    g.company([](CompanyInfo& c) { c.gstin = ""; });
    EXPECT_NE(error_of([&] { export_file("Spreadsheet - GST offline tool (.xlsx)", t, g.books); }).find("GSTIN"),
              std::string::npos);
}

}  // namespace

}  // namespace gstr1_offline_xlsx_test
