#include "gst/gstr1_offline_xlsx.h"

#include <gtest/gtest.h>

#include "gst/gst_reports_install.h"
#include "print/report_export.h"
#include "tests/support/error_of.h"
#include "tests/support/gst_company.h"
#include "tests/support/shell_run.h"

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

GstRateLine line(double rate, double taxable, double cess = 0) {
    GstRateLine l;
    l.rate = rate;
    l.taxable = taxable;
    l.cess = cess;
    return l;
}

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
    GstInvoice b = a;
    b.number = "S2";
    b.rcm = false;
    b.value = -0.001;
    b.rates = {line(18, 0)};
    d.b2b = {a, b};
    GstHsnRow h;
    h.hsn = "1001";
    h.desc = "never written";
    h.uqc = "KGS";
    h.qty = 3;
    GstHsnRow odd = h;
    odd.uqc = "QTL";
    d.hsn_b2c = {h, odd};
    d.docs = {{"Invoices for outward supply", "S1", "S9", 9, 1}};
    GstEcoRow e;
    e.gstin = "27ECO";
    e.name = "Shop Online";
    e.cess = 99;
    d.supeco = {e};
    return d;
}

Shell read_back(GstCompany& g, const std::string& bytes, const std::string& sheets) {
    const std::string script = saved(g.dir, "read.py", kReader);
    const std::string book = saved(g.dir, "gstr1.xlsx", bytes);
    return run("python3 '" + script + "' '" + book + "' " + sheets);
}

TEST(Gstr1OfflineXlsx, TheToolsSheetsHeadsSummaryAndEntries) {
    GstCompany g;
    const Shell r = read_back(g, gstr1_offline_xlsx(g.books, april()),
                              "'Help Instruction' 'b2b,sez,de' 'hsn(b2c)' docs eco exemp b2cl");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string want =
        "Help Instruction|b2b,sez,de|b2ba|b2cl|b2cla|b2cs|b2csa|cdnr|cdnra|cdnur|cdnura|exp|expa|at|ata|atadj|atadja|"
        "exemp|hsn(b2b)|hsn(b2c)|docs|eco\n"
        "#Help Instruction\n"
        "A1=GSTR-1  -  Sharma Traders\n"
        "A2=GSTIN " + g.books.info.gstin + "    Period 1-Apr-24 to 30-Apr-24\n"
        "\n"
        "A4=Help Instructions\n";
    ASSERT_EQ(r.out.substr(0, want.size()), want) << r.out;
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

TEST(Gstr1OfflineXlsx, OpenpyxlReadsTheWorkbook) {
    if (run("/usr/bin/python3 -c 'import openpyxl'").status != 0) GTEST_SKIP() << "openpyxl is not installed";
    GstCompany g;
    const std::string book = saved(g.dir, "gstr1.xlsx", gstr1_offline_xlsx(g.books, april()));
    const Shell o = run("/usr/bin/python3 -W ignore -c \"import openpyxl,sys\nwb=openpyxl.load_workbook(sys.argv[1])\n"
                        "print(len(wb.sheetnames), wb['b2b,sez,de']['D5'].value, wb['b2b,sez,de']['E5'].value, "
                        "wb['at']['A1'].value+'|')\" '" + book + "'");
    EXPECT_EQ(o.out, "22 05-Apr-2024 1234.5 Summary For Advance Received (11B) |\n") << o.out;
}

TEST(Gstr1OfflineXlsx, TheExportRefusesWithoutGstinOrWithAStateThatHasNoCode) {
    GstCompany g;
    install_gst_reports();
    RTable t;
    t.key = "gstr1";
    t.from = 20260401;
    t.to = 20260430;
    const auto [ending, bytes] = export_file("Spreadsheet - GST offline tool (.xlsx)", t, g.books);
    EXPECT_EQ(ending, ".xlsx");
    EXPECT_EQ(bytes.substr(0, 2), "PK");
    Gstr1Data d = april();
    d.b2b[1].pos = "Bombay State";
    EXPECT_NE(error_of([&] { gstr1_offline_xlsx(g.books, d); }).find("Place of supply is not a state"),
              std::string::npos);
    g.company([](CompanyInfo& c) { c.gstin = ""; });
    EXPECT_NE(error_of([&] { export_file("Spreadsheet - GST offline tool (.xlsx)", t, g.books); }).find("GSTIN"),
              std::string::npos);
}

}  // namespace
