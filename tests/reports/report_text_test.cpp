/*
 * Tests the text side of reports: amount and drill-key formatting, balance total cells, the report
 * catalogue and its dispatch, drill queries built from keys, CSV export, money parsing, period
 * shifting and GST fix keys. Most cases are tables of inputs and expected outputs run through one
 * loop, and the loop tags each failure with its input. The CSV tests write the export, with a
 * byte-order mark first, into a temporary folder and read it back with python3's csv module, so
 * those tests need python3 on the path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/amount_text.h"
#include "core/balance_columns.h"
#include "reports/drill_query.h"
#include "reports/money_parse.h"
#include "reports/report_catalogue.h"
#include "reports/report_csv.h"
#include "reports/report_lines.h"
#include "reports/report_screen.h"
#include "tests/support/company_fixture.h"
#include "tests/support/error_of.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

namespace report_text_test {

namespace {

using Texts = std::vector<std::string>;

// Paise become rupees with Indian grouping and a Dr or Cr side, and zero becomes empty text; for
// example, -12345678 paise reads as 1,23,456.78 Cr.
TEST(ReportText, AmountsDrillKeysAndTotals) {
    struct Amount {
        int64_t paise;
        const char* text;
    } amounts[] = {{0, ""}, {150, "1.50 Dr"}, {-12345678, "1,23,456.78 Cr"}};
    for (const auto& a : amounts) EXPECT_EQ(amount_text(a.paise), a.text) << a.paise;

    struct Drill {
        const char* kind;
        int64_t n;
        const char* key;
    } keys[] = {{"ledger", 0, "ledger:0"}, {"voucher", -7, "voucher:-7"}, {"item", 120045, "item:120045"}};
    for (const auto& k : keys) EXPECT_EQ(drill_key(k.kind, k.n), k.key);

    const char* heads[] = {"Date", "Particulars"};
    EXPECT_EQ(to_strings(heads, heads + 2), (Texts{"Date", "Particulars"}));

    // With these totals, plain columns show the closing debit and credit unsigned (30000 paise as
    // 300.00). Opening and closing columns show the opening as 50.00 Dr and the net closing, 30000
    // - 6000 = 24000 paise, as 240.00 Dr.
    BalTotals t;
    t.opening = 5000;
    t.debit = 20000;
    t.credit = 1000;
    t.closing_debit = 30000;
    t.closing_credit = 6000;
    BalCols plain;
    plain.plain = true;
    EXPECT_EQ(BalCols::total_cells(plain, "Grand Total", t), (Texts{"Grand Total", "300.00", "60.00"}));
    BalCols open_close;
    open_close.opening = open_close.closing = true;
    EXPECT_EQ(BalCols::total_cells(open_close, "Grand Total", t), (Texts{"Grand Total", "50.00 Dr", "240.00 Dr"}));
}

TEST(ReportCatalogue, EntriesTitlesAndDispatch) {
    const auto& c = report_catalogue();
    // The catalogue order is checked by position, so adding or moving an entry changes these
    // indices. A key with no title falls back to the key itself.
    ASSERT_EQ(c.size(), 44u);
    EXPECT_EQ(c[0].title, "Balance Sheet");
    EXPECT_EQ(c[7].arg, "Sales");
    EXPECT_EQ(c[14].title, "Debit Note Register");
    EXPECT_EQ(c[43].key, "dashboard");
    EXPECT_EQ(report_title("register"), "Sales Register");
    EXPECT_EQ(report_title("daybook"), "Day Book");
    EXPECT_EQ(report_title("nosuch"), "nosuch");

    // An unknown key such as "BS" yields a titled but empty table that keeps the key, rather than
    // an error.
    CompanyFixture f;
    RQuery q;
    q.key = "BS";
    RTable t = build_report(f.books, q);
    EXPECT_EQ(t.title, "Unknown report");
    EXPECT_TRUE(t.parts.empty());
    EXPECT_EQ(t.key, "BS");

    // A report whose builder is not in the program is refused, never shown empty as if real.
    EXPECT_FALSE(report_available("gstr3b"));
    EXPECT_TRUE(report_available("daybook") && report_available("register") && report_available("godown"));
    EXPECT_EQ(error_of([&] {
                  RQuery later = q;
                  later.key = "gstr3b";
                  build_report(f.books, later);
              }),
              "Not available yet");
    // A debtor in credit is moved for a balance report and put back after it.
    const int64_t debtor = f.ledger("Mehta & Sons", "Sundry Debtors");
    const int64_t cash = f.books.ledger_by_name("Cash")->id;
    // The receipt credits the debtor with 5000 paise against cash, which leaves the debtor's
    // balance on the credit side.
    Voucher receipt = f.voucher("Receipt", 20260410, {CompanyFixture::entry(cash, 5000), CompanyFixture::entry(debtor, -5000)});
    f.books.save_voucher(receipt);
    q.key = "receivable";
    q.from = 20260401;
    q.to = 20260430;
    build_report(f.books, q);
    // After the build, the ledger must be back in its own group and the regroup counter must read
    // zero.
    EXPECT_EQ(f.books.ledger_by_id(debtor)->grp, f.group("Sundry Debtors"));
    EXPECT_EQ(f.books.party_regroups, 0);

    // The Day Book table keeps the key and the period it was asked for.
    q.key = "daybook";
    q.id = 0;
    q.from = 20260401;
    q.to = 20260430;
    t = build_report(f.books, q);
    EXPECT_EQ(t.key, "daybook");
    EXPECT_EQ(t.from, 20260401);
    EXPECT_EQ(t.to, 20260430);
}

// The parent sets every field so that each case can show which ones the child takes over.
TEST(DrillQuery, FormsOfTheKeys) {
    RQuery parent;
    parent.key = "daybook";
    parent.from = 20260401;
    parent.to = 20270331;
    parent.c_close = false;
    parent.c_open = true;
    parent.names = 2;
    parent.detailed = true;
    parent.arg = "cash";
    parent.running = true;
    parent.text = "Sales";
    struct Case {
        const char* key;
        const char* child_key;
        int64_t id;
        int32_t from, to;
        const char* text;
    } cases[] = {
        {"ledger:12", "lmonth", 12, 20260401, 20270331, ""},
        {"ledger", "lmonth", 0, 20260401, 20270331, ""},
        {"ledgerv:12:20260501:20260531", "ledger", 12, 20260501, 20260531, ""},
        {"ledgerv:12:0:0", "ledger", 12, 20260401, 20270331, ""},
        {"daybook:0:20260501:20260531:Sales", "daybook", 0, 20260501, 20260531, "Sales"},
        {"daybook:0:20260501:20260531:", "daybook", 0, 20260501, 20260531, ""},
        {"register~Credit Note", "register", 0, 20260401, 20270331, "Credit Note"},
        {"gstr1sec~b2cs", "gstr1sec", 0, 20260401, 20270331, "b2cs"},
        {"stock:0", "stock", 0, 20260401, 20270331, ""},
        {"pl", "pl", 0, 20260401, 20270331, ""},
        {"item:abc", "item", 0, 20260401, 20270331, ""},
        {"voucher:-7", "voucher", -7, 20260401, 20270331, ""},
        {"x:1~y:2", "x:1", 0, 20260401, 20270331, "y:2"},
    };
    // The key forms covered are: "kind:id", where ledger turns into lmonth; "ledgerv:id:from:to",
    // where 0:0 keeps the parent's period; "daybook:id:from:to:text"; and "key~text". A "~" splits
    // before any ":" does, so "x:1~y:2" keeps "x:1" as the key. An id that is not a number, as in
    // "item:abc", reads as 0.
    for (const auto& c : cases) {
        const RQuery q = drill_query(parent, c.key);
        EXPECT_EQ(q.key, c.child_key) << c.key;
        EXPECT_EQ(q.id, c.id) << c.key;
        EXPECT_EQ(q.from, c.from) << c.key;
        EXPECT_EQ(q.to, c.to) << c.key;
        EXPECT_EQ(q.text, c.text) << c.key;
        // Inherited: the period and the balance columns; not: detail, filter, running.
        EXPECT_FALSE(q.c_close);
        EXPECT_TRUE(q.c_open);
        EXPECT_EQ(q.names, 2);
        EXPECT_FALSE(q.detailed || q.running);
        EXPECT_TRUE(q.arg.empty());
    }
    // A long type name reaches the Day Book whole, so it never names another type.
    const std::string name(150, 'x');
    EXPECT_EQ(drill_query(parent, "daybook:0:20260501:20260531:" + name).text, name);
}

TEST(ReportCsv, QuotingAndOrder) {
    // A quote inside a field is doubled, and every text field is quoted, the empty one included.
    EXPECT_EQ(csv_field("12\" pipe"), "\"12\"\" pipe\"");
    EXPECT_EQ(csv_field(""), "\"\"");

    // The expected output shows the layout: the title and the subtitle (an empty subtitle still
    // appears as ""). Each part opens with a blank line, followed by its heads, head lines, rows,
    // total and tail lines; the notes come last.
    RTable t;
    t.title = "Day Book";
    RPart one({"Particulars", "Amount"}, {6, 2}, "lr");
    one.head_lines.emplace_back(Texts{"Opening", ""});
    // The leading spaces of an indented name are dropped in the CSV, and an amount carrying Dr
    // stays quoted text.
    one.rows.emplace_back(Texts{"  Cash, petty", "1,23,456.78 Dr"});
    one.rows.emplace_back(Texts{});
    one.rows.emplace_back(Texts{"", ""});
    // A total that is a bare amount goes out unquoted, so "1.00" is written as 1.00.
    one.set_total({"Total", "1.00"});
    one.tail_lines.emplace_back(Texts{"Closing", "line\nbreak"});
    RPart two({"A"}, {1}, "l");
    two.set_total({"Only total"});
    t.parts = {one, two};
    t.notes = {"a \"note\""};
    EXPECT_EQ(table_csv(t),
              "\"Day Book\"\n\"\"\n"
              "\n\"Particulars\",\"Amount\"\n\"Opening\",\"\"\n\"Cash, petty\",\"1,23,456.78 Dr\"\n\n\"\",\"\"\n"
              "\"Total\",1.00\n\"Closing\",\"line\nbreak\"\n"
              "\n\"A\"\n\"Only total\"\n"
              "\"a \"\"note\"\"\"\n");
}

// The file as the export writes it (byte-order mark, then the text), read back by Python's csv
// module as a spreadsheet user's tools would read it.
TEST(ReportCsv, ReadBackByAnOutsideReader) {
    RTable t;
    t.title = "Sales Register";
    t.subtitle = "Sharma Traders  1-Apr-26 to 30-Apr-26";
    RPart p({"Particulars", "Amount"}, {6, 2}, "lr");
    p.rows.emplace_back(Texts{"  12\" pipe, \u0938\u093e\u092e\u093e\u0928", "1,23,456.78 Dr"});
    p.rows.emplace_back(Texts{"two\nlines", ""});
    p.set_total({"Total", "1,23,456.78"});
    t.parts.push_back(p);
    TempFolder dir;
    const std::string file = dir.file("report.csv");
    {
        std::ofstream out(file, std::ios::binary);
        out << "\xEF\xBB\xBF" << table_csv(t);
    }
    // utf-8-sig strips the byte-order mark, and newline='' lets the quoted line break inside a
    // field survive as one value.
    const std::string command =
        "python3 -c \"import csv,json,sys; print(json.dumps(list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', "
        "newline=''))), ensure_ascii=False))\" '" + file + "'";
    std::string got;
    // If popen fails, got stays empty and the comparison below fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) got.append(buffer, n);
        ASSERT_EQ(pclose(pipe), 0) << got;
    }
    // The total's grouping commas are removed ("1,23,456.78" becomes 123456.78), while the row
    // amount with Dr stays text. json escapes the quote and the newline.
    EXPECT_EQ(got,
              "[[\"Sales Register\"], [\"Sharma Traders  1-Apr-26 to 30-Apr-26\"], [], [\"Particulars\", \"Amount\"], "
              "[\"12\\\" pipe, \u0938\u093e\u092e\u093e\u0928\", \"1,23,456.78 Dr\"], [\"two\\nlines\", \"\"], "
              "[\"Total\", \"123456.78\"]]\n");
}

// A spreadsheet sums an amount column only when every amount is a number: Indian grouping in
// quotes ("1,99,420.00") is read as text from a lakh up. Amounts go out plain and unquoted, so
// Python's csv with QUOTE_NONNUMERIC reads them as numbers and every text as text; a text that
// a spreadsheet would run as a formula carries the text mark.
TEST(ReportCsv, AmountsAreNumbersAndFormulasStayText) {
    RTable t;
    t.title = "Day Book";
    // Only the Debit, Credit and Qty cells come back as numbers below; the voucher number "12"
    // stays text.
    RPart p({"Date", "Particulars", "Vch No.", "Debit Amount", "Credit Amount", "Qty"}, {2, 6, 2, 2, 2, 1}, "llrrrr");
    p.rows.emplace_back(Texts{"1-Apr-26", "Mehta & Sons", "12", "1,99,420.00", "", "2.375"});
    p.rows.emplace_back(Texts{"2-Apr-26", "=1+2", "-3", "", "(-)5.00", "1,000.5"});
    p.rows.emplace_back(Texts{"3-Apr-26", "+91 98290", "@SUM(A1)", "0.50", "1,234.50 Dr", ""});
    p.rows.emplace_back(Texts{"4-Apr-26", "-Discount", "", "3,49,138.50", "(-)0.00", ""});
    p.set_total({"", "Total", "", "5,48,559.00", "(-)5.00", ""});
    t.parts.push_back(p);
    TempFolder dir;
    // QUOTE_NONNUMERIC makes Python read unquoted fields as floats, so an amount left in quotes
    // would show up as a string here.
    const std::string file = saved(dir, "day.csv", "\xEF\xBB\xBF" + table_csv(t));
    // Each row as Python sees it: numbers in repr (floats), texts in quotes.
    const Shell python = run(
        "python3 -c \"import csv,sys\n"
        "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), quoting=csv.QUOTE_NONNUMERIC))\n"
        "for r in rows[3:]: print(repr(r))\n"
        "print(sum(r[3] for r in rows[4:8] if r[3] != ''))\" '" + file + "'");
    ASSERT_EQ(python.status, 0) << python.out;
    // A text starting with =, +, - or @ gains a leading apostrophe, even "-3". "(-)0.00" comes out
    // as 0.0 with no sign. The sum of debit rows, 199420 + 0.5 + 349138.5, gives 548559.0,
    // matching the total.
    EXPECT_EQ(python.out,
              "['Date', 'Particulars', 'Vch No.', 'Debit Amount', 'Credit Amount', 'Qty']\n"
              "['1-Apr-26', 'Mehta & Sons', '12', 199420.0, '', 2.375]\n"
              "['2-Apr-26', \"'=1+2\", \"'-3\", '', -5.0, 1000.5]\n"
              "['3-Apr-26', \"'+91 98290\", \"'@SUM(A1)\", 0.5, '1,234.50 Dr', '']\n"
              "['4-Apr-26', \"'-Discount\", '', 349138.5, 0.0, '']\n"
              "['', 'Total', '', 548559.0, -5.0, '']\n"
              "548559.0\n");
    // The file's own text: two decimals, a point and "-" as the sign.
    const std::string text = table_csv(t);
    // Amounts are written with two decimals, so the quantity "1,000.5" is written as 1000.50.
    for (const char* want : {",199420.00,", ",-5.00,", ",1000.50", ",0.50,", ",0.00,", "\"'=1+2\""})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

// Grouping, the "(-)" sign and surrounding spaces are accepted, while a Dr suffix, hex, an
// exponent, a lone "-" and nan all fail with 0. "12.345" rounds to 1235 paise.
TEST(ReportText, ParseMoney) {
    struct Case {
        const char* text;
        int64_t paise;
        bool ok;
    } cases[] = {
        {"1,23,456.78", 12345678, true}, {"(-)5.00", -500, true}, {" 25,000.00 ", 2500000, true},
        {"1,00,000.00 Dr", 0, false},    {"", 0, false},          {"abc", 0, false},
        {"0x10", 0, false},              {"1e3", 0, false},       {"-", 0, false},
        {"12.345", 1235, true},          {"nan", 0, false},
    };
    for (const auto& c : cases) {
        // ok starts as the opposite of the expected result, so a parse that never sets it is
        // caught.
        bool ok = !c.ok;
        EXPECT_EQ(parse_money(c.text, std::string(c.text).size(), &ok), c.paise) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

// A period starting on the 1st moves to whole months, so 1–15 Apr moves to all of May and Jan–Mar
// back to Oct–Dec. The ten days 10–19 Apr move by ten days, forward to 20–29 Apr and back to 31
// Mar–9 Apr.
TEST(ReportText, PeriodShiftsAndGstKeys) {
    struct Case {
        int32_t from, to;
        int n;
        int32_t new_from, new_to;
    } cases[] = {
        {20260401, 20270331, 1, 20270401, 20280331}, {20260401, 20260415, 1, 20260501, 20260531},
        {20260410, 20260419, 1, 20260420, 20260429}, {20260401, 20260430, -1, 20260301, 20260331},
        {20260101, 20260331, -1, 20251001, 20251231}, {20260410, 20260419, -1, 20260331, 20260409},
    };
    for (const auto& c : cases) {
        const auto [from, to] = shifted_period(c.from, c.to, c.n);
        EXPECT_EQ(from, c.new_from) << c.from << " " << c.to << " " << c.n;
        EXPECT_EQ(to, c.new_to) << c.from << " " << c.to << " " << c.n;
    }

    // The outputs start at -1 and "x" so that each field can be seen to be written. Fields missing
    // from a short key are reset to 0 and empty rather than kept.
    int64_t v = -1, l = -1, i = -1;
    std::string code = "x";
    scan_gstfix_key("5:7:9:nohsn", v, l, i, code);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(l, 7);
    EXPECT_EQ(i, 9);
    EXPECT_EQ(code, "nohsn");
    scan_gstfix_key("5:7", v, l, i, code);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(l, 7);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(code, "");
}

}  // namespace

}  // namespace report_text_test
