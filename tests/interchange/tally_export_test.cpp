// The Tally XML export: its text forms byte for byte, the masters and vouchers documents, the
// files of the data menu's action, and a read-back of both files by a small XML reader.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "core/xml_scan.h"
#include "interchange/tally_export.h"
#include "interchange/tally_import.h"
#include "interchange/tally_left_out.h"
#include "interchange/tally_masters.h"
#include "interchange/tally_vouchers.h"
#include "interchange/tally_xml_text.h"
#include "tests/support/company_fixture.h"
#include "tests/support/error_of.h"
#include "tests/support/folder_picture.h"
#include "tests/support/shell_run.h"
#include "tests/support/small_disk.h"

namespace tally_export_test {

namespace {

using Texts = std::vector<std::string>;

// ---- a small XML reader for the read-back: elements, attributes and text, nothing more ----

struct Node {
    // Element name as written, without the angle brackets.
    std::string tag;
    // Attribute values are stored already unescaped, so NAME="A&amp;B" is kept as "A&B".
    std::map<std::string, std::string> attrs;
    // The element's own character data, with any child elements cut out and the pieces joined:
    // "<A>x<B/>y</A>" gives "xy".
    std::string text;
    // Child elements in document order; the lookups below return pointers into this vector.
    std::vector<Node> kids;

    // Searches direct children only and returns the first match, or null when no child has that
    // tag.
    const Node* child(const std::string& t) const {
        for (const Node& k : kids)
            if (k.tag == t) return &k;
        return nullptr;
    }
    // Every direct child with the tag, in document order; the pointers stay valid only while this
    // node is unchanged.
    std::vector<const Node*> all(const std::string& t) const {
        std::vector<const Node*> out;
        for (const Node& k : kids)
            if (k.tag == t) out.push_back(&k);
        return out;
    }
    // An absent child and an empty one both give "", so a test that must tell them apart uses
    // child() instead.
    std::string value(const std::string& t) const {
        const Node* k = child(t);
        return k ? k->text : std::string();
    }
};

// Throws on anything that is not a plain element tree.
Node parse_node(const std::string& s, size_t& i) {
    // i is in and out: it must point at '<' on entry and is left one past the element's end on
    // return.
    if (s[i] != '<') throw std::runtime_error("element expected at " + std::to_string(i));
    Node n;
    // The tag ends at the first space, '>' or '/': "<GROUP NAME=..." gives "GROUP".
    size_t j = s.find_first_of(" >/", i + 1);
    n.tag = s.substr(i + 1, j - i - 1);
    i = j;
    // Each attribute is one space, a name, '=' and a double-quoted value; any other spacing or
    // quoting is not read as an attribute.
    while (s[i] == ' ') {
        const size_t eq = s.find('=', i);
        const std::string name = s.substr(i + 1, eq - i - 1);
        if (s[eq + 1] != '"') throw std::runtime_error("quoted attribute expected");
        const size_t end = s.find('"', eq + 2);
        // The value is taken up to the next double quote, so a raw quote inside a value would end
        // it early; escaped ones arrive as &quot;.
        n.attrs[name] = xml_unescape(s.substr(eq + 2, end - eq - 2));
        i = end + 1;
    }
    // A self-closing element ends here with no text and no children.
    if (s.compare(i, 2, "/>") == 0) {
        i += 2;
        return n;
    }
    if (s[i] != '>') throw std::runtime_error("'>' expected after <" + n.tag);
    ++i;
    std::string raw;
    while (true) {
        if (i >= s.size()) throw std::runtime_error("unclosed <" + n.tag + ">");
        // End tags of nested children are consumed by the recursive calls, so the first "</" met
        // here must close this element or the parse throws.
        if (s.compare(i, 2, "</") == 0) {
            const size_t end = s.find('>', i);
            if (s.substr(i + 2, end - i - 2) != n.tag) throw std::runtime_error("mismatched end of <" + n.tag + ">");
            i = end + 1;
            break;
        }
        // A child is parsed in place and the loop resumes after it; the text around children keeps
        // accumulating in raw.
        if (s[i] == '<') {
            n.kids.push_back(parse_node(s, i));
            continue;
        }
        raw += s[i++];
    }
    // Unescaping once at the end works on the joined text, so an entity is never split between two
    // pieces.
    n.text = xml_unescape(raw);
    return n;
}

// The document must be exactly one root element, with nothing after it but newlines.
Node parse_xml(const std::string& s) {
    size_t i = 0;
    Node root = parse_node(s, i);
    while (i < s.size() && s[i] == '\n') ++i;
    if (i != s.size()) throw std::runtime_error("text after the root element");
    return root;
}

// The objects of a document: the element inside each TALLYMESSAGE.
std::vector<Node> objects(const std::string& doc) {
    // The path ENVELOPE, BODY, IMPORTDATA, REQUESTDATA is followed without null checks, so the
    // document must have that shape.
    const Node root = parse_xml(doc);
    std::vector<Node> out;
    for (const Node* m : root.child("BODY")->child("IMPORTDATA")->child("REQUESTDATA")->all("TALLYMESSAGE")) {
        // A message that wraps other than exactly one element records a test failure but does not
        // stop the walk; an empty message adds nothing.
        EXPECT_EQ(m->kids.size(), 1u);
        if (!m->kids.empty()) out.push_back(m->kids[0]);
    }
    return out;
}

// A Tally amount back in the books' signs: "-1234.50" is a debit of 123450 paise.
int64_t books_amount(const std::string& text) {
    // Tally's signs are the reverse of the books': "-1234.50" has debit set, digits "1234.50", dot
    // at 4, 1234*100 + 50 = 123450, returned positive; "250.50" comes back as -25050.
    const bool debit = !text.empty() && text[0] == '-';
    const std::string digits = debit ? text.substr(1) : text;
    const size_t dot = digits.find('.');
    // The fraction is read as paise, so this relies on exactly two decimals, as tally_amount
    // writes them: "0.05" gives 5.
    const int64_t paise = std::stoll(digits.substr(0, dot)) * 100 + std::stoll(digits.substr(dot + 1));
    return debit ? paise : -paise;
}

// The text of the element of that kind and name, from its opening tag to its closing tag.
std::string element(const std::string& doc, const std::string& kind, const std::string& name) {
    // The name must be given as the file carries it, escaped, because the match is on raw text;
    // only the first element of that kind and name is found.
    const std::string open = "<" + kind + " NAME=\"" + name + "\"";
    const size_t at = doc.find(open);
    // An empty result means no such element was written, which the tests use to check that
    // something is left out.
    if (at == std::string::npos) return {};
    const std::string close = "</" + kind + ">";
    // The element ends at the first closing tag of its kind after it, which holds because these
    // kinds do not nest inside themselves.
    return doc.substr(at, doc.find(close, at) + close.size() - at);
}

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    // The search restarts one byte after each hit, so overlapping hits count: "aa" is found twice
    // in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string read_all(const std::string& path) {
    // Binary mode keeps every byte as written, so the later byte checks see the file itself.
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// xmllint's verdict on a document. Tally marks its own values with the reference "&#4;",
// which Tally needs and XML 1.0 does not allow; every other byte must be well-formed.
Shell xmllint(const TempFolder& dir, std::string doc) {
    // The search resumes at the same spot after each replacement, which is sound because "&#9;" (a
    // tab, allowed in XML) never contains "&#4;".
    for (size_t at = doc.find("&#4;"); at != std::string::npos; at = doc.find("&#4;", at)) doc.replace(at, 4, "&#9;");
    // The document is saved as check.xml in the folder; a zero status means xmllint found it
    // well-formed.
    return run("xmllint --noout '" + saved(dir, "check.xml", doc) + "'");
}

// ---- a company with one of everything the export writes ----

// A stock item in a unit of its own, made with no GST unit code.
int64_t item_in_new_unit(Books& books, const std::string& item, const std::string& symbol, const std::string& formal) {
    // Only the symbol and the formal name are set, so the unit has no GST unit code.
    Unit u;
    u.symbol = symbol;
    u.formal = formal;
    StockItem it;
    it.name = item;
    // The unit is saved first so its id can go on the item.
    it.unit = books.save_unit(u);
    return books.save_item(it);
}

struct TallyBooks : CompanyFixture {
    // The books' start date, used in expected APPLICABLEFROM and BILLDATE values.
    int32_t from = 0;
    // Ids of the ledgers the constructor makes, for use in vouchers and lookups.
    int64_t sales = 0, purchase = 0, party = 0, supplier = 0, cgst = 0, sgst = 0, cash = 0, rent = 0;
    // Ids of the two items, the extra godown and the cost centre.
    int64_t soap = 0, oil = 0, store = 0, centre = 0;

    explicit TallyBooks(const std::string& name = "A&B Stores") : CompanyFixture(name) {
        from = books.info.books_from;
        // A new company may already hold the trading ledgers.
        sales = have("Sales", "Sales Accounts");
        purchase = have("Purchase", "Purchase Accounts");
        // The names carry an apostrophe and angle brackets, so escaping shows up in every element
        // that names these parties.
        party = party_ledger("Ram's Shop", "Sundry Debtors", "Rajasthan", "08ABCDE1234F1Z0");
        supplier = party_ledger("Vendor <One>", "Sundry Creditors", "Gujarat", "");
        // Both duty ledgers have tax type GST; the head decides GSTDUTYHEAD in the masters.
        cgst = duty("Output CGST", "CGST");
        sgst = duty("Output SGST", "SGST");
        // Cash is taken from the new company as found; the pointer is used without a check.
        cash = books.ledger_by_name("Cash")->id;
        rent = ledger("Rent", "Indirect Expenses");
        soap = item("Soap");
        // Oil gets the unit Ltr; Soap takes the item helper's default, which the expected text
        // shows as Nos.
        oil = item("Oil", "Ltr");
        Godown g;
        g.name = "Store Room";
        store = books.save_godown(g);
        // The ampersand makes the centre's name appear escaped, as "Branch &amp; Co", wherever it
        // is written.
        centre = cost_centre("Branch & Co");
    }
    // Reusing a ledger that is already there keeps names single; only a missing one is created
    // under the group given.
    int64_t have(const std::string& name, const std::string& group_name) {
        const Ledger* l = books.ledger_by_name(name);
        return l ? l->id : ledger(name, group_name);
    }
    int64_t party_ledger(const std::string& name, const std::string& group_name, const std::string& state,
                         const std::string& gstin) {
        Ledger l;
        l.name = name;
        l.grp = group(group_name);
        l.state = state;
        l.gstin = gstin;
        // Bill-wise is on, so voucher entries for these parties can carry bill allocations.
        l.billwise = true;
        return books.save_ledger(l);
    }
    int64_t duty(const std::string& name, const std::string& head) {
        Ledger l;
        l.name = name;
        l.grp = group("Duties & Taxes");
        l.tax_type = "GST";
        l.duty_head = head;
        return books.save_ledger(l);
    }
    // A sales invoice to the party: two items on the sales line, CGST and SGST, bill-wise.
    int64_t sales_invoice(int32_t date) {
        // The entries balance: 118000 - 100000 - 9000 - 9000 = 0, with the debit to the party
        // positive.
        LedgerEntry p = entry(party, 118000);
        // Due 14 days after the voucher date, which the export writes as the bill's credit period
        // "14 Days".
        p.bills = {bill("New Ref", "INV-1", 118000, add_days(date, 14))};
        LedgerEntry s = entry(sales, -100000);
        // 10 at 50 and 5 at 100 give 50000 paise each, together the sales line's 100000.
        s.inv = {line(soap, 10, 50, 50000), line(oil, 5, 100, 50000)};
        Voucher v = voucher("Sales", date, {p, s, entry(cgst, -9000), entry(sgst, -9000)});
        v.party = party;
        v.narration = "Goods sold";
        return books.save_voucher(v);
    }
    int64_t purchase_invoice(int32_t date) {
        LedgerEntry p = entry(purchase, 20000);
        // 8 at 25 rupees is 200.00, that is 20000 paise, the whole purchase line.
        p.inv = {line(soap, 8, 25, 20000)};
        p.inv[0].godown = store;
        p.inv[0].batch = "B-7";
        Voucher v = voucher("Purchase", date, {p, entry(supplier, -20000)});
        v.party = supplier;
        return books.save_voucher(v);
    }
    int64_t payment(int32_t date) {
        LedgerEntry r = entry(rent, 50000);
        // The whole 500.00 goes to the one centre.
        r.ccs = {CcAlloc{centre, 50000}};
        Voucher v = voucher("Payment", date, {r, entry(cash, -50000)});
        // The reference number becomes the voucher's REFERENCE element.
        v.ref_no = "R/1";
        return books.save_voucher(v);
    }
};

// ---- text forms ----

TEST(TallyXmlText, EscapesAndFieldElements) {
    // Each input with its expected escaped text; tab is the only control character here that
    // survives.
    const struct {
        std::string in, out;
    } cases[] = {
        {"R&D <A>", "R&amp;D &lt;A&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"Ram's", "Ram&apos;s"},
        {"\xE0\xA4\x95 ok", "\xE0\xA4\x95 ok"},          // UTF-8 as stored
        {"a\x01" "b\x1F" "c\td", "abc\td"},               // control characters XML cannot carry
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},       // not UTF-8
        {"", ""},
        {"  spaced  ", "  spaced  "},                    // nothing trimmed
    };
    // The input is streamed with the failure, so a failing case names itself.
    for (const auto& c : cases) EXPECT_EQ(xml_escape(c.in), c.out) << c.in;
    // xml_tag does not escape its value: an already escaped "A&amp;B" goes in unchanged, so
    // callers escape first.
    EXPECT_EQ(xml_tag("NAME", "A&amp;B"), "<NAME>A&amp;B</NAME>");
    EXPECT_EQ(xml_tag("PARENT", ""), "<PARENT></PARENT>");
}

// Amounts come in paise with the books' signs and go out in rupees with the sign reversed: 123450
// gives "-1234.50".
TEST(TallyXmlText, AmountsNumbersAndQuantities) {
    const struct {
        int64_t paise;
        const char* text;
    } amounts[] = {{123450, "-1234.50"}, {-5, "0.05"}, {0, "0.00"}, {-25050, "250.50"},
                   {100000, "-1000.00"}, {INT64_MIN, "92233720368547758.08"}};
    // Each failure names the paise value it came from.
    for (const auto& a : amounts) EXPECT_EQ(tally_amount(a.paise), a.text) << a.paise;
    const struct {
        double value;
        const char* text;
    } numbers[] = {{18.0, "18"}, {2.5, "2.5"},   {0.125, "0.125"}, {1.23456, "1.2346"},
                   {0.00001, "0"}, {-0.00001, "-0"}, {100, "100"},   {-3.5, "-3.5"}};
    for (const auto& n : numbers) EXPECT_EQ(tally_number(n.value), n.text) << n.value;

    CompanyFixture co;
    const int64_t nos = co.item("Bolt");
    const int64_t nut = item_in_new_unit(co.books, "Nut", "R&R", "R and R");
    // A quantity is a space, the number, another space and the item's unit symbol.
    EXPECT_EQ(tally_qty(co.books, nos, 12), " 12 Nos");
    // The unit symbol is escaped, so "R&R" is written "R&amp;R".
    EXPECT_EQ(tally_qty(co.books, nut, 1.5), " 1.5 R&amp;R");
    // An id with no item behind it leaves the symbol empty but keeps the trailing space.
    EXPECT_EQ(tally_qty(co.books, 987654, 3), " 3 ");
}

TEST(TallyXmlText, GstDetailsList) {
    // A rate of 5 goes out as 2.5 for CGST and for SGST/UTGST and the full 5 for IGST; the date
    // goes in as given.
    EXPECT_EQ(tally_gst_details(5, 20260401),
              "<GSTDETAILS.LIST><APPLICABLEFROM>20260401</APPLICABLEFROM><CALCULATIONTYPE>On Value</CALCULATIONTYPE>"
              "<TAXABILITY>Taxable</TAXABILITY><STATEWISEDETAILS.LIST><STATENAME>&#4; Any</STATENAME>"
              "<RATEDETAILS.LIST><GSTRATEDUTYHEAD>CGST</GSTRATEDUTYHEAD><GSTRATEVALUATIONTYPE>Based on Value"
              "</GSTRATEVALUATIONTYPE><GSTRATE>2.5</GSTRATE></RATEDETAILS.LIST>"
              "<RATEDETAILS.LIST><GSTRATEDUTYHEAD>SGST/UTGST</GSTRATEDUTYHEAD><GSTRATEVALUATIONTYPE>Based on Value"
              "</GSTRATEVALUATIONTYPE><GSTRATE>2.5</GSTRATE></RATEDETAILS.LIST>"
              "<RATEDETAILS.LIST><GSTRATEDUTYHEAD>IGST</GSTRATEDUTYHEAD><GSTRATEVALUATIONTYPE>Based on Value"
              "</GSTRATEVALUATIONTYPE><GSTRATE>5</GSTRATE></RATEDETAILS.LIST>"
              "</STATEWISEDETAILS.LIST></GSTDETAILS.LIST>");
    const struct {
        double rate;
        const char *half, *whole;
    } rates[] = {{18, "9", "18"}, {0.25, "0.125", "0.25"}};
    for (const auto& r : rates) {
        const std::string list = tally_gst_details(r.rate, 20260401);
        // The half rate appears twice (CGST and SGST/UTGST) and the whole rate once (IGST).
        EXPECT_EQ(count_of(list, std::string("<GSTRATE>") + r.half + "</GSTRATE>"), 2) << r.rate;
        EXPECT_EQ(count_of(list, std::string("<GSTRATE>") + r.whole + "</GSTRATE>"), 1) << r.rate;
    }
}

TEST(TallyXmlText, EnvelopeAndMessage) {
    // The fixed start of every envelope, up to the report name.
    const std::string head =
        "<ENVELOPE>\n<HEADER><TALLYREQUEST>Import Data</TALLYREQUEST></HEADER>\n<BODY><IMPORTDATA>\n"
        "<REQUESTDESC><REPORTNAME>";
    // Pins the prefix at 113 bytes, so any change to it shows.
    EXPECT_EQ(head.size(), 113u);
    // The company name is escaped but the report name is not, and an empty body leaves REQUESTDATA
    // holding only newlines.
    EXPECT_EQ(tally_envelope("All Masters", "A&B Stores", ""),
              head + "All Masters</REPORTNAME><STATICVARIABLES><SVCURRENTCOMPANY>A&amp;B Stores"
                     "</SVCURRENTCOMPANY></STATICVARIABLES></REQUESTDESC>\n<REQUESTDATA>\n</REQUESTDATA>\n"
                     "</IMPORTDATA></BODY>\n</ENVELOPE>\n");
    // The report name goes in as given; the body unchanged.
    EXPECT_NE(tally_envelope("A&B", "x", "<X/>").find("<REPORTNAME>A&B</REPORTNAME>"), std::string::npos);
    EXPECT_NE(tally_envelope("Vouchers", "x", "<X/>").find("<REQUESTDATA>\n<X/></REQUESTDATA>"), std::string::npos);
    // Each object is wrapped with the UDF namespace and sits on its own line.
    EXPECT_EQ(tally_message("<GROUP/>"), "<TALLYMESSAGE xmlns:UDF=\"TallyUDF\">\n<GROUP/>\n</TALLYMESSAGE>\n");
}

// ---- masters ----

TEST(TallyMasters, GroupsParentsFirstAndPredefinedOnesLeftOut) {
    // Alpha's name sorts before Zeta, but Zeta is its parent, so the parents-first order shows
    // against the alphabet.
    CompanyFixture co;
    Group zeta;
    zeta.name = "Zeta";
    co.books.save_group(zeta);
    Group alpha;
    alpha.name = "Alpha";
    alpha.parent = co.group("Zeta");
    co.books.save_group(alpha);
    Group retail;
    retail.name = "Retail Debtors";
    // The alias is written as a second NAME inside NAME.LIST.
    retail.alias = "RD";
    // The parent is predefined, so the group refers to it by name and it is not written itself.
    retail.parent = co.group("Sundry Debtors");
    retail.subledger = true;
    co.books.save_group(retail);

    const std::string doc = tally_masters_xml(co.books, "Co");
    EXPECT_EQ(element(doc, "GROUP", "Zeta"),
              "<GROUP NAME=\"Zeta\" ACTION=\"Create\"><NAME.LIST><NAME>Zeta</NAME></NAME.LIST><PARENT></PARENT>"
              "<ISSUBLEDGER>No</ISSUBLEDGER></GROUP>");
    EXPECT_EQ(element(doc, "GROUP", "Retail Debtors"),
              "<GROUP NAME=\"Retail Debtors\" ACTION=\"Create\"><NAME.LIST><NAME>Retail Debtors</NAME><NAME>RD</NAME>"
              "</NAME.LIST><PARENT>Sundry Debtors</PARENT><ISSUBLEDGER>Yes</ISSUBLEDGER></GROUP>");
    // The predefined parent is absent; only the three groups made here are written.
    EXPECT_EQ(element(doc, "GROUP", "Sundry Debtors"), "");
    EXPECT_LT(doc.find("<GROUP NAME=\"Zeta\""), doc.find("<GROUP NAME=\"Alpha\""));
    EXPECT_EQ(count_of(doc, "<GROUP "), 3);
    // Every message opened is closed.
    EXPECT_EQ(count_of(doc, "<TALLYMESSAGE"), count_of(doc, "</TALLYMESSAGE>"));
}

TEST(TallyMasters, LedgerElements) {
    TallyBooks co;
    Ledger ab;
    ab.name = "A&B";
    ab.grp = co.group("Sundry Debtors");
    // Opening debit 1000.00, split into two opening bills of 600.00 and 400.00.
    ab.opening = 100000;
    ab.billwise = true;
    ab.credit_days = 30;
    ab.address = "1 Main Road, Jaipur";
    ab.state = "Rajasthan";
    ab.pan = "ABCDE1234F";
    std::vector<BillAlloc> bills = {CompanyFixture::bill("New Ref", "OB/1", 60000),
                                    CompanyFixture::bill("New Ref", "OB/2", 40000)};
    // The bills go in beside the ledger, so they come out as the ledger's opening bill
    // allocations.
    co.books.save_ledger(ab, &bills);
    Ledger loan;
    loan.name = "Loan";
    loan.grp = co.group("Loans (Liability)");
    // A credit opening, written as "250.50" because of the sign reversal.
    loan.opening = -25050;
    co.books.save_ledger(loan);
    Ledger cess;
    cess.name = "Cess Ledger";
    cess.grp = co.group("Duties & Taxes");
    cess.duty_head = "Cess";
    cess.duty_rate = 1;
    co.books.save_ledger(cess);
    Ledger freight;
    freight.name = "Freight";
    freight.grp = co.group("Indirect Expenses");
    freight.gst_applicable = true;
    co.books.save_ledger(freight);
    Ledger svc;
    svc.name = "Service Income";
    svc.grp = co.group("Sales Accounts");
    svc.gst_applicable = true;
    svc.gst_rate = 18;
    svc.hsn = "9983";
    co.books.save_ledger(svc);
    co.have("Round Off", "Indirect Expenses");
    // The pointer from ledger_by_name is copied, so the change is made on the copy and then saved.
    Ledger round = *co.books.ledger_by_name("Round Off");
    round.roundoff = true;
    co.books.save_ledger(round);

    const std::string doc = tally_masters_xml(co.books, "A&B Stores");
    // APPLICABLEFROM and the opening bills' BILLDATE carry the books' start date.
    const std::string d = std::to_string(co.from);
    EXPECT_EQ(element(doc, "LEDGER", "A&amp;B"),
              "<LEDGER NAME=\"A&amp;B\" ACTION=\"Create\"><NAME.LIST><NAME>A&amp;B</NAME></NAME.LIST>"
              "<PARENT>Sundry Debtors</PARENT><OPENINGBALANCE>-1000.00</OPENINGBALANCE><ISBILLWISEON>Yes</ISBILLWISEON>"
              "<AFFECTSSTOCK>No</AFFECTSSTOCK><ISCOSTCENTRESON>No</ISCOSTCENTRESON>"
              "<BILLCREDITPERIOD>30 Days</BILLCREDITPERIOD>"
              "<COUNTRYNAME>India</COUNTRYNAME><LEDSTATENAME>Rajasthan</LEDSTATENAME>"
              "<GSTREGISTRATIONTYPE>Unregistered</GSTREGISTRATIONTYPE>"
              "<ADDRESS.LIST TYPE=\"String\"><ADDRESS>1 Main Road, Jaipur</ADDRESS></ADDRESS.LIST>"
              "<LEDMAILINGDETAILS.LIST><APPLICABLEFROM>" + d + "</APPLICABLEFROM>"
              "<ADDRESS.LIST TYPE=\"String\"><ADDRESS>1 Main Road, Jaipur</ADDRESS></ADDRESS.LIST>"
              "<MAILINGNAME>A&amp;B</MAILINGNAME><STATE>Rajasthan</STATE><COUNTRY>India</COUNTRY>"
              "</LEDMAILINGDETAILS.LIST><LEDGSTREGDETAILS.LIST><APPLICABLEFROM>" + d + "</APPLICABLEFROM>"
              "<GSTREGISTRATIONTYPE>Unregistered</GSTREGISTRATIONTYPE><PLACEOFSUPPLY>Rajasthan</PLACEOFSUPPLY>"
              "</LEDGSTREGDETAILS.LIST><INCOMETAXNUMBER>ABCDE1234F</INCOMETAXNUMBER>"
              "<BILLALLOCATIONS.LIST><NAME>OB/1</NAME><BILLDATE>" + d + "</BILLDATE>"
              "<OPENINGBALANCE>-600.00</OPENINGBALANCE></BILLALLOCATIONS.LIST>"
              "<BILLALLOCATIONS.LIST><NAME>OB/2</NAME><BILLDATE>" + d + "</BILLDATE>"
              "<OPENINGBALANCE>-400.00</OPENINGBALANCE></BILLALLOCATIONS.LIST></LEDGER>");

    // For each ledger, text that must appear in its element and text that must not; names are
    // given escaped as the file carries them.
    const struct {
        std::string ledger;
        Texts has, lacks;
    } cases[] = {
        {"Loan", {"<OPENINGBALANCE>250.50</OPENINGBALANCE>"}, {"COUNTRYNAME", "BILLALLOCATIONS", "GSTAPPLICABLE"}},
        {"Output SGST",
         {"<TAXTYPE>GST</TAXTYPE><GSTDUTYHEAD>SGST/UTGST</GSTDUTYHEAD>"},
         {"RATEOFTAXCALCULATION"}},
        {"Cess Ledger", {"<GSTDUTYHEAD>Cess</GSTDUTYHEAD><RATEOFTAXCALCULATION>1</RATEOFTAXCALCULATION>"}, {}},
        // A sales ledger without the GST flag: the flag alone.
        {"Sales", {"<GSTAPPLICABLE>&#4; Applicable</GSTAPPLICABLE>"}, {"GSTTYPEOFSUPPLY"}},
        {"Rent", {}, {"GSTAPPLICABLE"}},
        {"Freight",
         {"<GSTAPPLICABLE>&#4; Applicable</GSTAPPLICABLE><GSTTYPEOFSUPPLY>Services</GSTTYPEOFSUPPLY>"
          "<APPROPRIATEFOR>GST</APPROPRIATEFOR><GSTAPPROPRIATETO>&#4; Goods and Services</GSTAPPROPRIATETO>"
          "<EXCISEALLOCTYPE>&#4; Based on Value</EXCISEALLOCTYPE>"},
         {}},
        {"Service Income",
         {"<GSTTYPEOFSUPPLY>Goods</GSTTYPEOFSUPPLY>" + tally_gst_details(18, co.from) +
          "<HSNDETAILS.LIST><APPLICABLEFROM>" + d + "</APPLICABLEFROM><HSNCODE>9983</HSNCODE></HSNDETAILS.LIST>"},
         {"APPROPRIATEFOR"}},
        {"Round Off",
         {"<TYPEOFLEDGER>Invoice Rounding</TYPEOFLEDGER><ROUNDINGMETHOD>Normal Rounding</ROUNDINGMETHOD>"
          "<ROUNDINGLIMIT>1</ROUNDINGLIMIT>"},
         {}},
        {"Ram&apos;s Shop",
         {"<GSTREGISTRATIONTYPE>Regular</GSTREGISTRATIONTYPE><PARTYGSTIN>08ABCDE1234F1Z0</PARTYGSTIN>"},
         {"ADDRESS.LIST"}},
        {"Vendor &lt;One&gt;", {"<GSTREGISTRATIONTYPE>Unregistered</GSTREGISTRATIONTYPE>"}, {"PARTYGSTIN", "<GSTIN>"}},
    };
    for (const auto& c : cases) {
        // The element is taken once and every fragment is looked for inside it only, not in the
        // whole document.
        const std::string e = element(doc, "LEDGER", c.ledger);
        ASSERT_FALSE(e.empty()) << c.ledger;
        for (const std::string& h : c.has) EXPECT_NE(e.find(h), std::string::npos) << c.ledger << ": " << h;
        for (const std::string& l : c.lacks) EXPECT_EQ(e.find(l), std::string::npos) << c.ledger << ": " << l;
    }
    // The predefined Profit & Loss A/c is not written; Cash is an ordinary ledger.
    EXPECT_EQ(element(doc, "LEDGER", "Profit &amp; Loss A/c"), "");
    EXPECT_NE(element(doc, "LEDGER", "Cash"), "");
}

// A bank ledger's account number and IFSC go out under Tally's own names, and the import reads
// them back into a fresh company.
TEST(TallyMasters, ABankLedgerCarriesItsAccountAndIfscBothWays) {
    // A bank ledger with its account number and IFSC set, exported and then read back through the
    // Tally import.
    TallyBooks co;
    Ledger bank;
    bank.name = "HDFC Current";
    bank.grp = co.group("Bank Accounts");
    bank.bank_acno = "50100012345678";
    bank.ifsc = "HDFC0000123";
    co.books.save_ledger(bank);
    const std::string doc = tally_masters_xml(co.books, "A&B Stores");
    const std::string written = element(doc, "LEDGER", "HDFC Current");
    EXPECT_NE(written.find("<BANKDETAILS>50100012345678</BANKDETAILS><IFSCODE>HDFC0000123</IFSCODE>"), std::string::npos)
        << written;

    CompanyFixture fresh;
    // The masters document is read back as text, straight from memory.
    const TallyImportResult r = import_tally_text(fresh.books, doc, nullptr);
    // The streamed message is evaluated only when the expectation fails, so front() is reached
    // only when issues is not empty.
    EXPECT_TRUE(r.issues.empty()) << r.issues.front();
    const Ledger* read = fresh.books.ledger_by_name("HDFC Current");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->bank_acno, "50100012345678");
    EXPECT_EQ(read->ifsc, "HDFC0000123");
}

TEST(TallyMasters, UnitsGodownsItemsVoucherTypesAndCostCentres) {
    TallyBooks co;
    StockItem flat;
    flat.name = "Flat Stock";
    flat.unit = co.books.unit_by_symbol("Nos")->id;
    // A quarter-percent rate, so the GST details carry 0.125 halves.
    flat.gst_rate = 0.25;
    flat.hsn = "7113";
    const int64_t main_godown = co.books.godown_by_name("Main Location")->id;
    // Two openings that cancel, 10 and -10 at 1 with values 1000 and -1000, so the item's element
    // has no opening at all.
    std::vector<ItemOpening> cancel = {{0, 0, main_godown, "", 10, 1, 1000}, {0, 0, main_godown, "", -10, 1, -1000}};
    co.books.save_item(flat, &cancel);
    StockItem packed;
    packed.name = "Packed";
    packed.unit = co.books.unit_by_symbol("Nos")->id;
    // Two openings of 5 at 10 (5000 each) add to " 10 Nos" worth -100.00; the one with an empty
    // batch is written as "Primary Batch".
    std::vector<ItemOpening> two = {{0, 0, main_godown, "", 5, 10, 5000}, {0, 0, co.store, "Lot A", 5, 10, 5000}};
    co.books.save_item(packed, &two);
    // A unit with no GST code still goes out, only without GSTREPUOM.
    item_in_new_unit(co.books, "Boxed", "Box2", "Boxes");  // a unit with no GST code
    VoucherType cash_sale;
    cash_sale.name = "Cash Sale";
    cash_sale.base = "Sales";
    // "None" is written as Automatic numbering.
    cash_sale.numbering = "None";
    co.books.save_vtype(cash_sale);
    VoucherType manual;
    manual.name = "Hand Bills";
    manual.base = "Receipt";
    manual.numbering = "Manual";
    co.books.save_vtype(manual);
    CostCentre sub;
    sub.name = "Sub Branch";
    sub.parent = co.centre;
    co.books.save_cost_centre(sub);

    TallyLeftOut left;
    // Passing the left-out record collects anything the format drops; here it must stay empty.
    const std::string doc = tally_masters_xml(co.books, "A&B Stores", &left);
    const std::string d = std::to_string(co.from);
    EXPECT_EQ(element(doc, "UNIT", "Nos"),
              "<UNIT NAME=\"Nos\" ACTION=\"Create\"><NAME>Nos</NAME><ORIGINALNAME>Numbers</ORIGINALNAME>"
              "<ISSIMPLEUNIT>Yes</ISSIMPLEUNIT><DECIMALPLACES>0</DECIMALPLACES><GSTREPUOM>NOS-NUMBERS</GSTREPUOM></UNIT>");
    EXPECT_NE(element(doc, "UNIT", "Ltr").find("<GSTREPUOM>LTR-LITRE</GSTREPUOM>"), std::string::npos);
    EXPECT_EQ(element(doc, "UNIT", "Box2").find("GSTREPUOM"), std::string::npos);
    // Kg is used by no item here, so no element is written for it.
    EXPECT_EQ(element(doc, "UNIT", "Kg"), "");  // used by no item
    // Main Location is not written; the items still name it in their batch allocations.
    EXPECT_EQ(element(doc, "GODOWN", "Main Location"), "");
    EXPECT_EQ(element(doc, "GODOWN", "Store Room"),
              "<GODOWN NAME=\"Store Room\" ACTION=\"Create\"><NAME.LIST><NAME>Store Room</NAME></NAME.LIST>"
              "<PARENT></PARENT></GODOWN>");
    EXPECT_EQ(element(doc, "STOCKITEM", "Flat Stock"),
              "<STOCKITEM NAME=\"Flat Stock\" ACTION=\"Create\"><NAME.LIST><NAME>Flat Stock</NAME></NAME.LIST>"
              "<PARENT></PARENT><BASEUNITS>Nos</BASEUNITS><COSTINGMETHOD>Avg. Cost</COSTINGMETHOD>"
              "<ISBATCHWISEON>No</ISBATCHWISEON><GSTAPPLICABLE>&#4; Applicable</GSTAPPLICABLE>"
              "<GSTTYPEOFSUPPLY>Goods</GSTTYPEOFSUPPLY>" + tally_gst_details(0.25, co.from) +
              "<HSNDETAILS.LIST><APPLICABLEFROM>" + d + "</APPLICABLEFROM><HSNCODE>7113</HSNCODE>"
              "</HSNDETAILS.LIST></STOCKITEM>");
    EXPECT_NE(element(doc, "STOCKITEM", "Packed")
                  .find("<OPENINGBALANCE> 10 Nos</OPENINGBALANCE><OPENINGVALUE>-100.00</OPENINGVALUE>"
                        "<OPENINGRATE>10/Nos</OPENINGRATE><BATCHALLOCATIONS.LIST><GODOWNNAME>Main Location</GODOWNNAME>"
                        "<BATCHNAME>Primary Batch</BATCHNAME><OPENINGBALANCE> 5 Nos</OPENINGBALANCE>"
                        "<OPENINGVALUE>-50.00</OPENINGVALUE><OPENINGRATE>10/Nos</OPENINGRATE></BATCHALLOCATIONS.LIST>"
                        "<BATCHALLOCATIONS.LIST><GODOWNNAME>Store Room</GODOWNNAME><BATCHNAME>Lot A</BATCHNAME>"),
              std::string::npos);
    // The Sales voucher type is not written; only types made here go out, each under its base as
    // parent.
    EXPECT_EQ(element(doc, "VOUCHERTYPE", "Sales"), "");
    EXPECT_EQ(element(doc, "VOUCHERTYPE", "Cash Sale"),
              "<VOUCHERTYPE NAME=\"Cash Sale\" ACTION=\"Create\"><NAME.LIST><NAME>Cash Sale</NAME></NAME.LIST>"
              "<PARENT>Sales</PARENT><NUMBERINGMETHOD>Automatic</NUMBERINGMETHOD><ISACTIVE>Yes</ISACTIVE>"
              "</VOUCHERTYPE>");
    EXPECT_NE(element(doc, "VOUCHERTYPE", "Hand Bills").find("<NUMBERINGMETHOD>Manual</NUMBERINGMETHOD>"),
              std::string::npos);
    EXPECT_EQ(element(doc, "COSTCENTRE", "Sub Branch"),
              "<COSTCENTRE NAME=\"Sub Branch\" ACTION=\"Create\"><NAME.LIST><NAME>Sub Branch</NAME></NAME.LIST>"
              "<PARENT>Branch &amp; Co</PARENT><CATEGORY>Primary Cost Category</CATEGORY></COSTCENTRE>");
    // A centre comes after its parent.
    EXPECT_LT(doc.find("<COSTCENTRE NAME=\"Branch &amp; Co\""), doc.find("<COSTCENTRE NAME=\"Sub Branch\""));
    // Kinds in their order: groups, units, stock groups, godowns, ledgers, items, types, centres.
    EXPECT_LT(doc.find("<UNIT "), doc.find("<GODOWN "));
    EXPECT_LT(doc.find("<GODOWN "), doc.find("<LEDGER "));
    EXPECT_LT(doc.find("<LEDGER "), doc.find("<STOCKITEM "));
    EXPECT_LT(doc.find("<STOCKITEM "), doc.find("<VOUCHERTYPE "));
    EXPECT_LT(doc.find("<VOUCHERTYPE "), doc.find("<COSTCENTRE "));
    // The streamed text lists what was dropped, if anything was.
    EXPECT_TRUE(left.empty()) << left.text();
}

// Damaged books: parents that lead round in a circle, made behind the program's back.
TEST(TallyMasters, ParentCyclesExportWithoutEndlessWalks) {
    CompanyFixture co;
    // The groups are saved with no parent, and the loops below are made directly in the database.
    for (const char* name : {"Ring A", "Ring B", "Ring C", "Self"}) {
        Group g;
        g.name = name;
        co.books.save_group(g);
    }
    StockGroup sa, sb;
    sa.name = "Stock A";
    const int64_t a = co.books.save_stock_group(sa);
    sb.name = "Stock B";
    sb.parent = a;
    const int64_t b = co.books.save_stock_group(sb);
    Godown ga, gb;
    ga.name = "Shed A";
    const int64_t shed_a = co.books.save_godown(ga);
    gb.name = "Shed B";
    gb.parent = shed_a;
    const int64_t shed_b = co.books.save_godown(gb);
    const int64_t ra = co.group("Ring A"), rb = co.group("Ring B"), rc = co.group("Ring C"), self = co.group("Self");
    // Ring A to B to C to A, Self to itself, and two-long loops for stock groups and godowns.
    const std::string sql = "UPDATE groups SET parent=" + std::to_string(rb) + " WHERE id=" + std::to_string(ra) +
                            "; UPDATE groups SET parent=" + std::to_string(rc) + " WHERE id=" + std::to_string(rb) +
                            "; UPDATE groups SET parent=" + std::to_string(ra) + " WHERE id=" + std::to_string(rc) +
                            "; UPDATE groups SET parent=" + std::to_string(self) + " WHERE id=" + std::to_string(self) +
                            "; UPDATE stock_groups SET parent=" + std::to_string(b) + " WHERE id=" + std::to_string(a) +
                            "; UPDATE godowns SET parent=" + std::to_string(shed_b) + " WHERE id=" +
                            std::to_string(shed_a) + ";";
    sql_check(co.books.db.handle, sql.c_str());
    // The books are reloaded so their copies in memory hold the looped parents.
    co.books.reload();
    ASSERT_EQ(co.books.group_by_id(ra)->parent, rb);

    const std::string doc = tally_masters_xml(co.books, "Co");
    for (const char* name : {"Ring A", "Ring B", "Ring C", "Self"})
        EXPECT_EQ(count_of(doc, std::string("<GROUP NAME=\"") + name + "\""), 1) << name;
    EXPECT_EQ(count_of(doc, "<STOCKGROUP NAME="), 2);
    EXPECT_EQ(count_of(doc, "<GODOWN NAME="), 2);
    // A group whose parent is itself is written naming itself as parent.
    EXPECT_NE(element(doc, "GROUP", "Self").find("<PARENT>Self</PARENT>"), std::string::npos);
    TempFolder dir;
    const Shell lint = xmllint(dir, doc);
    // The output of the looped books must still be well-formed XML.
    EXPECT_EQ(lint.status, 0) << lint.out;
}

// ---- vouchers ----

TEST(TallyExportVouchers, EmptyPeriodGivesTheBareEnvelope) {
    TallyBooks co;
    co.payment(20260501);
    // A range with no vouchers in it gives the envelope with an empty body.
    EXPECT_EQ(tally_vouchers_xml(co.books, "A&B Stores", 20260601, 20260630),
              tally_envelope("Vouchers", "A&B Stores", ""));
    // Zero for both dates takes every voucher, here the one May payment.
    EXPECT_EQ(count_of(tally_vouchers_xml(co.books, "A&B Stores", 0, 0), "<VOUCHER "), 1);
}

TEST(TallyExportVouchers, PaymentWithCostCentresAndReference) {
    TallyBooks co;
    co.payment(20260501);
    const std::string doc = tally_vouchers_xml(co.books, "A&B Stores", 0, 0);
    // The whole document byte for byte: the debited Rent line is "Yes" with -500.00 and its cost
    // centre; Cash, credited, is "No" with 500.00.
    EXPECT_EQ(doc, tally_envelope(
                       "Vouchers", "A&B Stores",
                       tally_message(
                           "<VOUCHER VCHTYPE=\"Payment\" ACTION=\"Create\" OBJVIEW=\"Accounting Voucher View\">"
                           "<DATE>20260501</DATE><EFFECTIVEDATE>20260501</EFFECTIVEDATE>"
                           "<VOUCHERTYPENAME>Payment</VOUCHERTYPENAME><VOUCHERNUMBER>1</VOUCHERNUMBER>"
                           "<PERSISTEDVIEW>Accounting Voucher View</PERSISTEDVIEW><REFERENCE>R/1</REFERENCE>"
                           "<ALLLEDGERENTRIES.LIST><LEDGERNAME>Rent</LEDGERNAME><ISDEEMEDPOSITIVE>Yes"
                           "</ISDEEMEDPOSITIVE><ISPARTYLEDGER>No</ISPARTYLEDGER><AMOUNT>-500.00</AMOUNT>"
                           "<CATEGORYALLOCATIONS.LIST><CATEGORY>Primary Cost Category</CATEGORY>"
                           "<COSTCENTREALLOCATIONS.LIST><NAME>Branch &amp; Co</NAME><AMOUNT>-500.00</AMOUNT>"
                           "</COSTCENTREALLOCATIONS.LIST></CATEGORYALLOCATIONS.LIST></ALLLEDGERENTRIES.LIST>"
                           "<ALLLEDGERENTRIES.LIST><LEDGERNAME>Cash</LEDGERNAME><ISDEEMEDPOSITIVE>No"
                           "</ISDEEMEDPOSITIVE><ISPARTYLEDGER>No</ISPARTYLEDGER><AMOUNT>500.00</AMOUNT>"
                           "</ALLLEDGERENTRIES.LIST></VOUCHER>")));
}

TEST(TallyExportVouchers, SalesInvoiceWithItems) {
    TallyBooks co;
    co.sales_invoice(20260410);
    const std::string doc = tally_vouchers_xml(co.books, "A&B Stores", 0, 0);
    // From the voucher's opening tag up to, but not including, its closing tag.
    const std::string v = doc.substr(doc.find("<VOUCHER "), doc.find("</VOUCHER>") - doc.find("<VOUCHER "));
    EXPECT_EQ(v.substr(0, v.find("<ALLINVENTORYENTRIES.LIST>")),
              "<VOUCHER VCHTYPE=\"Sales\" ACTION=\"Create\" OBJVIEW=\"Invoice Voucher View\"><DATE>20260410</DATE>"
              "<EFFECTIVEDATE>20260410</EFFECTIVEDATE><VOUCHERTYPENAME>Sales</VOUCHERTYPENAME>"
              "<VOUCHERNUMBER>1</VOUCHERNUMBER><PERSISTEDVIEW>Invoice Voucher View</PERSISTEDVIEW>"
              "<VCHENTRYMODE>Item Invoice</VCHENTRYMODE><ISINVOICE>Yes</ISINVOICE>"
              "<PARTYLEDGERNAME>Ram&apos;s Shop</PARTYLEDGERNAME><PARTYNAME>Ram&apos;s Shop</PARTYNAME>"
              "<STATENAME>Rajasthan</STATENAME><PLACEOFSUPPLY>Rajasthan</PLACEOFSUPPLY>"
              "<COUNTRYOFRESIDENCE>India</COUNTRYOFRESIDENCE><PARTYGSTIN>08ABCDE1234F1Z0</PARTYGSTIN>"
              "<NARRATION>Goods sold</NARRATION>");
    // Items on the credited sales line: sign -1, "No", a positive amount, allocated to Sales.
    EXPECT_NE(v.find("<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Soap</STOCKITEMNAME><ISDEEMEDPOSITIVE>No"
                     "</ISDEEMEDPOSITIVE><RATE>50/Nos</RATE><AMOUNT>500.00</AMOUNT><ACTUALQTY> 10 Nos</ACTUALQTY>"
                     "<BILLEDQTY> 10 Nos</BILLEDQTY><BATCHALLOCATIONS.LIST><GODOWNNAME>Main Location</GODOWNNAME>"
                     "<BATCHNAME>Primary Batch</BATCHNAME><AMOUNT>500.00</AMOUNT><ACTUALQTY> 10 Nos</ACTUALQTY>"
                     "<BILLEDQTY> 10 Nos</BILLEDQTY></BATCHALLOCATIONS.LIST><ACCOUNTINGALLOCATIONS.LIST>"
                     "<LEDGERNAME>Sales</LEDGERNAME><ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE><AMOUNT>500.00</AMOUNT>"
                     "</ACCOUNTINGALLOCATIONS.LIST></ALLINVENTORYENTRIES.LIST>"),
              std::string::npos);
    // One inventory entry per item line.
    EXPECT_EQ(count_of(v, "<ALLINVENTORYENTRIES.LIST>"), 2) << v;
    // Party and taxes as ledger entries; the sales line is named only in the allocations.
    EXPECT_NE(v.find("<LEDGERENTRIES.LIST><LEDGERNAME>Ram&apos;s Shop</LEDGERNAME><ISDEEMEDPOSITIVE>Yes"
                     "</ISDEEMEDPOSITIVE><ISPARTYLEDGER>Yes</ISPARTYLEDGER><AMOUNT>-1180.00</AMOUNT>"
                     "<BILLALLOCATIONS.LIST><NAME>INV-1</NAME><BILLTYPE>New Ref</BILLTYPE><AMOUNT>-1180.00</AMOUNT>"
                     "<BILLCREDITPERIOD>14 Days</BILLCREDITPERIOD></BILLALLOCATIONS.LIST></LEDGERENTRIES.LIST>"),
              std::string::npos);
    // The party, CGST and SGST; the sales ledger is not a ledger entry of its own.
    EXPECT_EQ(count_of(v, "<LEDGERENTRIES.LIST>"), 3);
    // Once in each item's accounting allocation.
    EXPECT_EQ(count_of(v, "<LEDGERNAME>Sales</LEDGERNAME>"), 2);
    // The invoice view uses LEDGERENTRIES.LIST, never ALLLEDGERENTRIES.LIST.
    EXPECT_EQ(v.find("ALLLEDGERENTRIES"), std::string::npos);
}

TEST(TallyExportVouchers, ViewsAndHeaderFlagsByKind) {
    TallyBooks co;
    co.purchase_invoice(20260405);
    // A sales voucher with a party and no items; a receipt; a stock journal; notes.
    Voucher acc = co.voucher("Sales", 20260406, {co.entry(co.party, 5000), co.entry(co.sales, -5000)});
    acc.party = co.party;
    acc.ref_no = "PO-9";
    acc.ref_date = 20260402;
    co.books.save_voucher(acc);
    Voucher sj = co.voucher("Stock Journal", 20260407, {});
    sj.inv = {co.line(co.soap, 2, 25, 5000), co.line(co.oil, 1, 50, 5000)};
    // Roles 1 and 2 split the stock journal's lines between an out list and an in list.
    sj.inv[0].role = 1;
    sj.inv[1].role = 2;
    co.books.save_voucher(sj);
    Voucher dn = co.voucher("Delivery Note", 20260408, {});
    dn.party = co.party;
    dn.inv = {co.line(co.soap, 1, 50, 5000)};
    co.books.save_voucher(dn);
    Voucher rn = co.voucher("Receipt Note", 20260408, {});
    rn.party = co.supplier;
    rn.inv = {co.line(co.oil, 3, 20, 6000)};
    co.books.save_voucher(rn);
    Voucher rc = co.voucher("Receipt", 20260409, {co.entry(co.cash, 1000), co.entry(co.party, -1000)});
    rc.entries[1].bills = {CompanyFixture::bill("On Account", "", -1000, 20260401)};
    // The receipt is cancelled after saving; it is still exported.
    co.books.cancel_voucher(co.books.save_voucher(rc));

    // By date and then id: purchase, sales, stock journal, delivery note, receipt note, receipt.
    const std::vector<Node> vs = objects(tally_vouchers_xml(co.books, "A&B Stores", 0, 0));
    ASSERT_EQ(vs.size(), 6u);
    const struct {
        const char *type, *view, *mode;
        Texts lists;
    } cases[] = {
        {"Purchase", "Invoice Voucher View", "Item Invoice", {"ALLINVENTORYENTRIES.LIST", "LEDGERENTRIES.LIST"}},
        {"Sales", "Invoice Voucher View", "Accounting Invoice", {"LEDGERENTRIES.LIST", "LEDGERENTRIES.LIST"}},
        {"Stock Journal", "Consumption Voucher View", "", {"INVENTORYENTRIESOUT.LIST", "INVENTORYENTRIESIN.LIST"}},
        {"Delivery Note", "Invoice Voucher View", "", {"ALLINVENTORYENTRIES.LIST"}},
        {"Receipt Note", "Invoice Voucher View", "", {"ALLINVENTORYENTRIES.LIST"}},
        {"Receipt", "Accounting Voucher View", "", {"ALLLEDGERENTRIES.LIST", "ALLLEDGERENTRIES.LIST"}},
    };
    // cases[i] lines up with vs[i] because of the date order above.
    for (size_t i = 0; i < vs.size(); ++i) {
        const Node& v = vs[i];
        const auto& c = cases[i];
        EXPECT_EQ(v.attrs.at("VCHTYPE"), c.type);
        EXPECT_EQ(v.attrs.at("OBJVIEW"), c.view) << c.type;
        EXPECT_EQ(v.value("PERSISTEDVIEW"), c.view) << c.type;
        EXPECT_EQ(v.value("VCHENTRYMODE"), c.mode) << c.type;
        // ISINVOICE is written exactly when an entry mode is.
        EXPECT_EQ(v.child("ISINVOICE") != nullptr, *c.mode != 0) << c.type;
        Texts lists;
        // Only .LIST children, in order, so both the kind and the order of the lists are checked.
        for (const Node& k : v.kids)
            if (k.tag.ends_with(".LIST")) lists.push_back(k.tag);
        EXPECT_EQ(lists, c.lists) << c.type;
    }
    // Purchase items: debit line, so "Yes" and a "-" amount, in the godown and batch.
    const Node* pin = vs[0].child("ALLINVENTORYENTRIES.LIST");
    EXPECT_EQ(pin->value("ISDEEMEDPOSITIVE"), "Yes");
    EXPECT_EQ(pin->value("AMOUNT"), "-200.00");
    EXPECT_EQ(pin->child("BATCHALLOCATIONS.LIST")->value("GODOWNNAME"), "Store Room");
    EXPECT_EQ(pin->child("BATCHALLOCATIONS.LIST")->value("BATCHNAME"), "B-7");
    // The allocation carries the same -200.00 as the inventory entry.
    EXPECT_EQ(pin->child("ACCOUNTINGALLOCATIONS.LIST")->value("AMOUNT"), "-200.00");
    EXPECT_EQ(vs[1].value("REFERENCE"), "PO-9");
    // The reference date goes out as written in the books.
    EXPECT_EQ(vs[1].value("REFERENCEDATE"), "20260402");
    // Stock-only vouchers carry no accounting allocation; the delivery note goes out, the
    // receipt note comes in; their numbers go with the lines.
    EXPECT_EQ(vs[2].child("INVENTORYENTRIESOUT.LIST")->value("ISDEEMEDPOSITIVE"), "No");
    EXPECT_EQ(vs[2].child("INVENTORYENTRIESIN.LIST")->value("ISDEEMEDPOSITIVE"), "Yes");
    EXPECT_EQ(vs[2].child("INVENTORYENTRIESIN.LIST")->child("ACCOUNTINGALLOCATIONS.LIST"), nullptr);
    // Goods out: 1 at 50 is a positive 50.00 with "No".
    EXPECT_EQ(vs[3].child("ALLINVENTORYENTRIES.LIST")->value("AMOUNT"), "50.00");
    EXPECT_EQ(vs[3].child("ALLINVENTORYENTRIES.LIST")->value("ISDEEMEDPOSITIVE"), "No");
    // The tracking number "1" goes on the batch allocation.
    EXPECT_EQ(vs[3].child("ALLINVENTORYENTRIES.LIST")->child("BATCHALLOCATIONS.LIST")->value("TRACKINGNUMBER"), "1");
    // Goods in: 3 at 20 is 6000 paise, written -60.00 with "Yes".
    EXPECT_EQ(vs[4].child("ALLINVENTORYENTRIES.LIST")->value("AMOUNT"), "-60.00");
    EXPECT_EQ(vs[4].child("ALLINVENTORYENTRIES.LIST")->value("ISDEEMEDPOSITIVE"), "Yes");
    // On Account: empty name; a due date before the voucher adds no credit period. Cancelled last.
    const Node* bill = vs[5].all("ALLLEDGERENTRIES.LIST")[1]->child("BILLALLOCATIONS.LIST");
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->value("NAME"), "");
    // NAME is present but empty, which value() alone cannot tell from an absent NAME.
    EXPECT_NE(bill->child("NAME"), nullptr);
    // The due date is before the voucher's date, so no credit period is written.
    EXPECT_EQ(bill->child("BILLCREDITPERIOD"), nullptr);
    EXPECT_EQ(vs[5].value("ISCANCELLED"), "Yes");
    // ISCANCELLED comes third from last, after it only the two ledger entry lists.
    EXPECT_EQ(vs[5].kids[vs[5].kids.size() - 3].tag, "ISCANCELLED");
}

TEST(TallyExportVouchers, SameDateVouchersFollowTheirIds) {
    TallyBooks co;
    // Saved first but dated later, so it must come last.
    const int64_t later = co.payment(20260502);
    const int64_t first = co.payment(20260501);
    const int64_t second = co.payment(20260501);
    ASSERT_LT(first, second);
    const std::vector<Node> vs = objects(tally_vouchers_xml(co.books, "A&B Stores", 0, 0));
    ASSERT_EQ(vs.size(), 3u);
    const Texts numbers = {vs[0].value("VOUCHERNUMBER"), vs[1].value("VOUCHERNUMBER"), vs[2].value("VOUCHERNUMBER")};
    // The numbers come from the books, so this checks order, not the numbering.
    EXPECT_EQ(numbers, (Texts{co.books.load_voucher(first).number, co.books.load_voucher(second).number,
                              co.books.load_voucher(later).number}));
}

// ---- the files, what was left out, and the read-back ----

TEST(TallyExportFiles, StemsOfCompanyNames) {
    const struct {
        std::string name, stem;
    } cases[] = {{"A&B Stores", "A_B_Stores"}, {"Sharma-Traders 2", "Sharma_Traders_2"}, {"\xE0\xA4\x95", "___"}};
    for (const auto& c : cases) EXPECT_EQ(tally_file_stem(c.name), c.stem) << c.name;
    // A company name of 300 characters: the stem leaves room for "-Vouchers.xml".
    EXPECT_EQ(tally_file_stem(std::string(300, 'K')), std::string(255 - 13, 'K'));
}

TEST(TallyExportFiles, ALongCompanyNameStillWritesBothFiles) {
    TallyBooks co;
    co.sales_invoice(20260410);
    // 293 + 7 = 300 characters, so the cut stem is 242 K's and " Stores" is lost.
    const std::string name = std::string(293, 'K') + " Stores";  // 300 characters
    const std::string folder = co.dir.file("Exports");
    // "(no error)" means the call threw nothing.
    EXPECT_EQ(error_of([&] { export_tally_files(co.books, name, folder); }), "(no error)");
    const std::string stem(242, 'K');
    for (const char* kind : {"-Masters.xml", "-Vouchers.xml"})
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + stem + kind)) << kind;
}

TEST(TallyExportFiles, LeftOutPartsAreNamedInTheClosingMessage) {
    TallyBooks co;
    co.sales_invoice(20260410);
    // A line with items whose bill and cost centre the inventory entry has no place for.
    LedgerEntry p = CompanyFixture::entry(co.purchase, 20000);
    p.inv = {co.line(co.soap, 8, 25, 20000)};
    p.inv[0].descr = "Blue wrap";
    // A cost-centre allocation on a line with items, which the inventory entry has no place for.
    p.ccs = {CcAlloc{co.centre, 20000}};
    Voucher pv = co.voucher("Purchase", 20260411, {p, CompanyFixture::entry(co.supplier, -20000)});
    pv.party = co.supplier;
    pv.ship_name = "Depot";
    pv.rcm = true;
    co.books.save_voucher(pv);
    const int64_t orphan = co.payment(20260412);
    co.payment(20260413);
    // With foreign keys off, the payment's type is pointed at a voucher type that does not exist,
    // so it is left out as a voucher of an unknown type.
    sql_check(co.books.db.handle, ("PRAGMA foreign_keys=OFF; UPDATE vouchers SET vtype=987654 WHERE id=" +
                                   std::to_string(orphan) + "; PRAGMA foreign_keys=ON;")
                                      .c_str());
    CostCentre emp;
    emp.name = "Asha";
    // An employee centre is not written to the masters.
    emp.employee = true;
    co.books.save_cost_centre(emp);

    // The folder is two levels deep and not there yet, so it is made on the way.
    const std::string folder = co.dir.file("Exports/deep");
    const std::string message = export_tally_files(co.books, "A&B Stores", folder);
    EXPECT_EQ(message, "Saved A_B_Stores-Masters.xml and -Vouchers.xml in " + folder +
                           ". In Tally: Import > Masters, then Import > Transactions. Left out (Tally's format has no "
                           "place for them): 1 employee, 1 voucher's ship-to details, 1 reverse charge mark, 1 item "
                           "line description, 1 cost-centre allocation of a line with items, 1 voucher of an unknown "
                           "type.");
    const std::string vouchers = read_all(folder + "/A_B_Stores-Vouchers.xml");
    // Sales, purchase and the second payment; the payment with no type is dropped.
    EXPECT_EQ(count_of(vouchers, "<VOUCHER "), 3);
    EXPECT_EQ(element(read_all(folder + "/A_B_Stores-Masters.xml"), "COSTCENTRE", "Asha"), "");

    // Books with nothing the format drops say only where the files are.
    TallyBooks plain("Plain Co");
    plain.payment(20260501);
    // The same folder takes a second company's pair beside the first's.
    EXPECT_EQ(export_tally_files(plain.books, "Plain Co", folder),
              "Saved Plain_Co-Masters.xml and -Vouchers.xml in " + folder +
                  ". In Tally: Import > Masters, then Import > Transactions.");
}

TEST(TallyExportFiles, AFileThatCannotBeWrittenIsNamed) {
    TallyBooks co;
    const std::string blocker = co.dir.file("Exports");
    // A plain file where the folder should be, so making the folder fails.
    std::ofstream(blocker) << "a file where the folder should be";
    EXPECT_EQ(error_of([&] { export_tally_files(co.books, "A&B Stores", blocker); }),
              "Cannot make the folder " + blocker + ": Not a directory");
    // A folder under that file fails the same way, and the message names the full path asked for.
    EXPECT_EQ(error_of([&] { export_tally_files(co.books, "A&B Stores", blocker + "/deep"); }),
              "Cannot make the folder " + blocker + "/deep: Not a directory");
}

// Tally imports the masters and the vouchers together: a disk that fills while they are written
// leaves both files as they were (an earlier export's pair, or none), never today's masters
// beside yesterday's vouchers, and the words say that nothing was saved.
TEST(TallyExportFiles, ADiskFullMidwayLeavesBothFilesAsTheyWere) {
    TallyBooks co;
    co.payment(20260412);
    const std::filesystem::path folder = co.dir.path() / "Exports";
    // A 4 MiB disk mounted on the export folder, so that running out of room can be caused.
    SmallDisk disk(folder, 4 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here";
    // This pair is what must survive the failed export.
    export_tally_files(co.books, "A&B Stores", folder.string());  // yesterday's pair
    for (int day = 0; day < 150; ++day) co.payment(add_days(20260413, day));
    const size_t masters = tally_masters_xml(co.books, "A&B Stores").size();
    // Makes sure the vouchers are over 64 KiB larger than the masters, so the space left below
    // holds the masters but not the vouchers.
    ASSERT_GT(tally_vouchers_xml(co.books, "A&B Stores", 0, 0).size(), masters + (64 << 10));
    // Leaves the masters' size plus 16 KiB free.
    disk.leave(masters + (16 << 10));  // room for the masters, not for the vouchers

    const std::string full = "The disk is full: nothing was saved; free some space and save again";
    const auto yesterday = folder_picture(folder);
    EXPECT_EQ(error_of([&] { export_tally_files(co.books, "A&B Stores", folder.string()); }), full);
    // The folder holds the same pair as before, with no half-written or extra file.
    EXPECT_EQ(folder_picture(folder), yesterday);

    for (const char* kind : {"-Masters.xml", "-Vouchers.xml"})
        std::filesystem::remove(folder / ("A_B_Stores" + std::string(kind)));
    const auto none = folder_picture(folder);
    EXPECT_EQ(error_of([&] { export_tally_files(co.books, "A&B Stores", folder.string()); }), full);
    EXPECT_EQ(folder_picture(folder), none);
}

// Marks a file as one nobody may change, not even its owner, for as long as it lives (where the
// test may: it runs as root on a file system that keeps the mark).
class UnchangeableFile {
public:
    // marked_ records whether the mark was set, so the destructor clears only a mark it set.
    explicit UnchangeableFile(const std::filesystem::path& file) : file_(file) { marked_ = set(true); }
    ~UnchangeableFile() {
        if (marked_) set(false);
    }
    // Not copyable, so the mark is cleared once, by the one owner.
    UnchangeableFile(const UnchangeableFile&) = delete;
    UnchangeableFile& operator=(const UnchangeableFile&) = delete;
    bool marked() const { return marked_; }

private:
    // Reads the file's flags, sets or clears the immutable bit and writes them back; false if
    // opening, reading or writing fails, and the descriptor is closed in every case after it
    // opens.
    bool set(bool on) {
        const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    std::filesystem::path file_;
    bool marked_ = false;
};

// Tally imports the two files together: when an earlier export's vouchers file cannot be
// replaced (a folder of its name, a file nobody may change), the new masters do not stay beside
// it; the words say why and what the folder holds, and nothing else is left there.
TEST(TallyExportFiles, AVouchersFileThatCannotBeReplacedLeavesBothFilesAsTheyWere) {
    namespace fs = std::filesystem;
    TallyBooks co;
    co.payment(20260412);
    const fs::path folder = co.dir.path() / "Exports";
    // The earlier pair, which must stay as it is after each failure below.
    export_tally_files(co.books, "A&B Stores", folder.string());  // the earlier pair
    co.payment(20260413);
    Ledger later;  // the masters change too
    later.name = "Later Supplier";
    later.grp = co.group("Sundry Creditors");
    // A new ledger makes the new masters differ from the earlier ones, so a masters file left
    // behind would show.
    co.books.save_ledger(later);
    const fs::path vouchers = folder / "A_B_Stores-Vouchers.xml";
    const std::string kept = "; A_B_Stores-Masters.xml and A_B_Stores-Vouchers.xml are as they were";
    {
        // The block's end clears the mark, so the file can be removed after it.
        UnchangeableFile unchangeable(vouchers);
        // Where the mark cannot be set (not root, or a file system that does not keep it), this
        // half is skipped.
        if (unchangeable.marked()) {
            const auto before = folder_picture(folder);
            EXPECT_EQ(error_of([&] { export_tally_files(co.books, "A&B Stores", folder.string()); }),
                      "Cannot write " + vouchers.string() + ": Operation not permitted" + kept);
            EXPECT_EQ(folder_picture(folder), before);
        }
    }
    fs::remove(vouchers);
    // A folder of the vouchers file's name makes writing it fail with EISDIR.
    fs::create_directory(vouchers);
    const auto before = folder_picture(folder);
    EXPECT_EQ(error_of([&] { export_tally_files(co.books, "A&B Stores", folder.string()); }),
              "Cannot write " + vouchers.string() + ": Is a directory" + kept);
    EXPECT_EQ(folder_picture(folder), before);

    // With the folder gone the pair is written, and only the pair is there.
    fs::remove(vouchers);
    export_tally_files(co.books, "A&B Stores", folder.string());
    // Exactly the two files: nothing temporary is left beside them.
    EXPECT_EQ(folder_picture(folder).size(), 2u);
    // Both payments, the earlier one and the later one.
    EXPECT_EQ(count_of(read_all(vouchers.string()), "<VOUCHER "), 2);
    EXPECT_NE(read_all((folder / "A_B_Stores-Masters.xml").string()).find("Later Supplier"), std::string::npos);
}

TEST(TallyExportFiles, BothFilesAreWellFormedAndReadBackToTheSameBooks) {
    TallyBooks co;
    co.sales_invoice(20260410);
    co.purchase_invoice(20260411);
    co.payment(20260412);
    Ledger odd;
    // A control character, quotes, an ampersand and angle brackets in one name; the control byte
    // must be dropped from the output.
    odd.name = "Odd\x01Name \"Q\" & <Co>";
    odd.grp = co.group("Sundry Creditors");
    // A newline and a control byte in the address.
    odd.address = "Line 1\nLine 2\x02";
    // A credit opening of 777.77, to check the signs on the way back.
    odd.opening = -77777;
    co.books.save_ledger(odd);
    Voucher j = co.voucher("Journal", 20260413,
                           {CompanyFixture::entry(co.rent, 12345), CompanyFixture::entry(odd.id, -12345)});
    // A bell that must be dropped and a tab that must be kept.
    j.narration = "Bell\x07 and tab\t";
    co.books.save_voucher(j);
    StockItem opened;
    opened.name = "Opened";
    opened.unit = co.books.unit_by_symbol("Kg")->id;
    // 2.5 Kg at 40 is 10000 paise, written as an opening value of -100.00.
    std::vector<ItemOpening> rows = {{0, 0, co.store, "", 2.5, 40, 10000}};
    co.books.save_item(opened, &rows);

    const std::string folder = co.dir.file("Exports");
    export_tally_files(co.books, "A&B Stores", folder);
    const std::string masters = read_all(folder + "/A_B_Stores-Masters.xml");
    const std::string vouchers = read_all(folder + "/A_B_Stores-Vouchers.xml");
    for (const std::string* doc : {&masters, &vouchers}) {
        const Shell lint = xmllint(co.dir, *doc);
        EXPECT_EQ(lint.status, 0) << lint.out;
        // No raw control byte reaches either file.
        EXPECT_EQ(doc->find("\x01"), std::string::npos);
        EXPECT_TRUE(doc->starts_with("<ENVELOPE>\n"));
    }

    // Masters: every written one once, under the same parent, with the same opening.
    std::map<std::string, std::pair<std::string, int64_t>> ledgers;
    std::map<std::string, std::string> items;
    Texts units, types;
    for (const Node& o : objects(masters)) {
        if (o.tag == "LEDGER")
            ledgers[o.attrs.at("NAME")] = {o.value("PARENT"), books_amount(o.value("OPENINGBALANCE"))};
        // Item name to "unit|opening value"; an item with no opening has an empty value, as Soap
        // shows.
        if (o.tag == "STOCKITEM") items[o.attrs.at("NAME")] = o.value("BASEUNITS") + "|" + o.value("OPENINGVALUE");
        if (o.tag == "UNIT") units.push_back(o.attrs.at("NAME"));
        EXPECT_EQ(o.attrs.at("ACTION"), "Create");
    }
    size_t written = 0;
    for (const Ledger& l : co.books.ledgers) {
        // Reserved ledgers are not written, so they are skipped here and in the count.
        if (l.reserved) continue;
        ++written;
        // Escaping and unescaping drops the control characters, giving the name as the file
        // carries it: "Odd\x01Name ..." becomes "OddName ...".
        const std::string name = xml_unescape(xml_escape(l.name));
        ASSERT_TRUE(ledgers.contains(name)) << l.name;
        EXPECT_EQ(ledgers[name].first, co.books.group_by_id(l.grp)->name) << l.name;
        EXPECT_EQ(ledgers[name].second, l.opening) << l.name;
    }
    // Equal counts mean no ledger is written twice or written without being in the books.
    EXPECT_EQ(ledgers.size(), written);
    EXPECT_TRUE(ledgers.contains("OddName \"Q\" & <Co>"));
    EXPECT_EQ(items["Opened"], "Kg|-100.00");
    EXPECT_EQ(items["Soap"], "Nos|");
    // Kg is used now, by Opened, so all three units are written, in this order.
    EXPECT_EQ(units, (Texts{"Kg", "Ltr", "Nos"}));

    // Vouchers: same type, date and number, and per ledger and per item the same amounts.
    const std::vector<Node> vs = objects(vouchers);
    std::vector<int64_t> ids;
    {
        // The same order as the export, by date and then id, so the i-th voucher in the file
        // matches ids[i].
        Stmt s(co.books.db, "SELECT id FROM vouchers ORDER BY date, id");
        while (s.step()) ids.push_back(sqlite3_column_int64(s.stmt, 0));
    }
    ASSERT_EQ(vs.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        const Voucher v = co.books.load_voucher(ids[i]);
        const Node& x = vs[i];
        EXPECT_EQ(x.attrs.at("VCHTYPE"), co.books.vtype_by_id(v.vtype)->name);
        EXPECT_EQ(x.value("DATE"), std::to_string(v.date));
        EXPECT_EQ(x.value("VOUCHERNUMBER"), v.number);
        EXPECT_EQ(x.value("NARRATION"), xml_unescape(xml_escape(v.narration)));
        std::map<std::string, int64_t> want, got;
        std::map<std::string, std::pair<double, int64_t>> want_items, got_items;
        // Expected sums per ledger name and per item, from the books' own entries.
        for (const LedgerEntry& e : v.entries) {
            // Names come back as the file carries them: without control characters.
            want[xml_unescape(xml_escape(co.books.ledger_by_id(e.ledger)->name))] += e.amount;
            for (const InvLine& l : e.inv) {
                auto& w = want_items[co.books.item_by_id(l.item)->name];
                w.first += l.qty;
                w.second += l.amount;
            }
        }
        for (const Node& k : x.kids) {
            // Ledger entries of either kind count straight, in the books' signs.
            if (k.tag == "LEDGERENTRIES.LIST" || k.tag == "ALLLEDGERENTRIES.LIST")
                got[k.value("LEDGERNAME")] += books_amount(k.value("AMOUNT"));
            if (k.tag != "ALLINVENTORYENTRIES.LIST") continue;
            // For an item line the ledger's amount comes from its accounting allocation, so every
            // inventory entry must have one.
            const Node* alloc = k.child("ACCOUNTINGALLOCATIONS.LIST");
            ASSERT_NE(alloc, nullptr);
            got[alloc->value("LEDGERNAME")] += books_amount(alloc->value("AMOUNT"));
            auto& g = got_items[k.value("STOCKITEMNAME")];
            // stod skips the leading space and stops at the unit: " 10 Nos" gives 10.
            g.first += std::stod(k.value("ACTUALQTY"));
            // Item amounts are compared without sign, since the sign depends on which side the
            // line is on.
            g.second += std::llabs(books_amount(k.value("AMOUNT")));
        }
        EXPECT_EQ(got, want) << "voucher " << v.number << " of " << x.attrs.at("VCHTYPE");
        EXPECT_EQ(got_items, want_items) << "voucher " << v.number;
    }
}

}  // namespace

}  // namespace tally_export_test
