#include "print/invoice_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/number_text.h"
#include "core/voucher.h"
#include "print/amount_words.h"
#include "print/base64_text.h"
#include "print/invoice_table.h"
#include "print/pdf_file.h"
#include "tests/support/company_fixture.h"
#include "tests/support/gst_company.h"
#include "tests/support/page_rules.h"
#include "tests/support/recording_page.h"
#include "tests/support/shell_run.h"

namespace invoice_page_test {

namespace {

using Call = RecordingPage::Call;

constexpr double kW = 595.28, kH = 841.89;

// A company with a party, sales, tax and charge ledgers and two taxed items.
struct InvoiceBooks {
    CompanyFixture co;
    int64_t party = 0, sales = 0, purchase = 0, igst = 0, cgst = 0, sgst = 0, freight = 0, consulting = 0;
    int64_t pen = 0, ink = 0;

    InvoiceBooks() {
        CompanyInfo info = co.books.info;
        info.address = "12 MI Road";
        info.city = "Jaipur";
        co.books.alter_company(info);
        Ledger p = named("Mehta Stores", "Sundry Debtors");
        p.address = "4 Station Road";
        p.phone = "98290";
        p.state = "Maharashtra";
        p.gstin = "27AAPFU0939F1ZV";
        party = co.books.save_ledger(p);
        sales = co.books.ledger_by_name("Sales")->id;
        purchase = co.books.ledger_by_name("Purchase")->id;
        igst = tax("Output IGST", "IGST");
        cgst = tax("Output CGST", "CGST");
        sgst = tax("Output SGST", "SGST");
        Ledger f = named("Freight", "Indirect Incomes");
        f.gst_applicable = true;
        freight = co.books.save_ledger(f);
        Ledger c = named("Consulting", "Sales Accounts");
        c.hsn = "998311";
        c.gst_rate = 18;
        consulting = co.books.save_ledger(c);
        pen = item("Pen", "9608", 18);
        ink = item("Ink", "3215", 12);
    }
    Ledger named(const std::string& name, const std::string& group) {
        Ledger l;
        l.name = name;
        l.grp = co.group(group);
        return l;
    }
    int64_t tax(const std::string& name, const std::string& head) {
        Ledger l = named(name, "Duties & Taxes");
        l.duty_head = head;
        return co.books.save_ledger(l);
    }
    int64_t item(const std::string& name, const std::string& hsn, double rate) {
        StockItem it;
        it.name = name;
        it.unit = co.books.unit_by_symbol("Nos")->id;
        it.hsn = hsn;
        it.gst_rate = rate;
        return co.books.save_item(it);
    }
    static InvLine line(int64_t item, double qty, double rate, double disc = 0) {
        InvLine l = CompanyFixture::line(item, qty, rate, to_paise_of(qty * rate * (1 - disc / 100)));
        l.disc = disc;
        return l;
    }
    static int64_t to_paise_of(double rupees) { return static_cast<int64_t>(rupees * 100 + 0.5); }
    // A voucher of the type: the party debited the total, the sales ledger credited with the
    // stock lines, then the charges (credit amounts negative) as given.
    Voucher voucher(const std::string& type, const std::vector<InvLine>& lines, const std::vector<LedgerEntry>& charges,
                    int64_t goods_ledger = 0) {
        Voucher v;
        v.vtype = co.vtype(type);
        v.number = "7";
        v.date = 20260415;
        v.party = party;
        int64_t total = 0;
        LedgerEntry goods = CompanyFixture::entry(goods_ledger ? goods_ledger : sales, 0);
        for (const InvLine& l : lines) total += l.amount;
        goods.amount = -total;
        goods.inv = lines;
        for (const LedgerEntry& c : charges) total -= c.amount;
        v.entries.push_back(CompanyFixture::entry(party, total));
        if (!lines.empty()) v.entries.push_back(goods);
        for (const LedgerEntry& c : charges) v.entries.push_back(c);
        return v;
    }
    Voucher sale(const std::vector<InvLine>& lines, const std::vector<LedgerEntry>& charges) {
        return voucher("Sales", lines, charges);
    }
    const VoucherType* type_of(const Voucher& v) { return co.books.vtype_by_id(v.vtype); }
    RecordingPage print(const Voucher& v, const std::string& label = "") {
        RecordingPage p;
        p.paper_size(co.books, false);
        p.begin_page();
        invoice_page(p, co.books, v, type_of(v), label);
        p.end_page();
        return p;
    }
};

const Call* find_text(const RecordingPage& p, const std::string& text) {
    for (const Call& c : p.calls)
        if (c.op == "text" && c.text == text) return &c;
    return nullptr;
}
bool has(const RecordingPage& p, const std::string& text) { return find_text(p, text) != nullptr; }
int count_of(const RecordingPage& p, const std::string& op) {
    return static_cast<int>(std::count_if(p.calls.begin(), p.calls.end(), [&](const Call& c) { return c.op == op; }));
}
// The page (from 1) on which the text is drawn; 0 when it is not.
int page_of(const RecordingPage& p, const std::string& text) {
    int page = 0;
    for (const Call& c : p.calls) {
        if (c.op == "begin") ++page;
        if (c.op == "text" && c.text == text) return page;
    }
    return 0;
}
bool has_line(const RecordingPage& p, double x1, double y1, double x2, double y2) {
    for (const Call& c : p.calls)
        if (c.op == "line" && std::abs(c.x - x1) < 1e-6 && std::abs(c.y - y1) < 1e-6 && std::abs(c.x2 - x2) < 1e-6 &&
            std::abs(c.y2 - y2) < 1e-6)
            return true;
    return false;
}

TEST(InvoicePage, TitlesByBaseRegistrationAndState) {
    InvoiceBooks b;
    Voucher v = b.sale({InvoiceBooks::line(b.pen, 2, 50)}, {CompanyFixture::entry(b.igst, -1800)});
    v.cancelled = true;
    EXPECT_TRUE(has(b.print(v), "Tax Invoice (Cancelled)"));
    b.co.books.set_meta("prt.title", "Retail Invoice");
    v.cancelled = false;
    EXPECT_TRUE(has(b.print(v), "Retail Invoice"));

    b.co.books.info.gst_reg_type = "Composition";
    v.cancelled = true;
    RecordingPage comp = b.print(v);
    EXPECT_TRUE(has(comp, "Bill of Supply (Cancelled)"));
    EXPECT_TRUE(has(comp, "Composition taxable person, not eligible to collect tax on supplies"));
    EXPECT_FALSE(has(comp, "(Incl. of Tax)"));
    EXPECT_FALSE(has(comp, "Taxable"));  // no tax summary under composition
    b.co.books.info.gst_reg_type = "Regular";

    // A purchase: its own title and labels, and no declaration unless one is set.
    Voucher p = b.voucher("Purchase", {InvoiceBooks::line(b.pen, 1, 10)}, {}, b.purchase);
    p.number = "";
    p.ref_no = "SUP/9";
    RecordingPage pur = b.print(p);
    EXPECT_TRUE(has(pur, "Purchase Invoice"));
    EXPECT_TRUE(has(pur, "Voucher No."));
    EXPECT_TRUE(has(pur, "-"));
    EXPECT_TRUE(has(pur, "Supplier (Bill from)"));
    EXPECT_TRUE(has(pur, "Supplier's Invoice No."));
    const Call* ref_date = find_text(pur, "Reference Date");
    ASSERT_NE(ref_date, nullptr);
    const Call* blank = nullptr;
    for (const Call& c : pur.calls)
        if (c.op == "text" && std::abs(c.x - ref_date->x) < 1e-6 && std::abs(c.y - (ref_date->y + 11)) < 1e-6) blank = &c;
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->text, "");  // a reference without a date
    EXPECT_FALSE(has(pur, "Declaration"));

    Voucher c = b.voucher("Credit Note", {InvoiceBooks::line(b.pen, 1, 10)}, {});
    EXPECT_TRUE(has(b.print(c), "Credit Note"));
    RecordingPage none;
    none.begin_page();
    invoice_page(none, b.co.books, v, nullptr, "");
    EXPECT_FALSE(has(none, "Tax Invoice"));  // a missing type gives an empty title
    EXPECT_TRUE(has(none, "Invoice No."));
}

TEST(InvoicePage, HeaderBlocksAndTheirPlaces) {
    InvoiceBooks b;
    Voucher v = b.sale({InvoiceBooks::line(b.pen, 2, 50)}, {CompanyFixture::entry(b.igst, -1800)});
    v.ship_name = "Mehta Godown";
    v.ship_addr = "Plot 9";
    v.ship_state = "Gujarat";
    RecordingPage p = b.print(v, "ORIGINAL FOR RECIPIENT");
    const Call* label = find_text(p, "(ORIGINAL FOR RECIPIENT)");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->italic);
    EXPECT_NEAR(find_text(p, "Invoice No.")->x, 30 + 0.52 * (kW - 60) + 3, 1e-9);
    EXPECT_TRUE(has(p, "Consignee (Ship to)"));
    EXPECT_TRUE(has(p, "Buyer (Bill to)"));
    EXPECT_TRUE(has(p, "4 Station Road, Ph 98290"));
    EXPECT_TRUE(has(p, ": 27AAPFU0939F1ZV"));
    EXPECT_TRUE(has(p, ": Maharashtra, Code : 27"));
    EXPECT_LT(page_of(p, "Consignee (Ship to)"), page_of(p, "Buyer (Bill to)") + 1);
    EXPECT_LT(find_text(p, "Consignee (Ship to)")->y, find_text(p, "Buyer (Bill to)")->y);
    EXPECT_EQ(count_of(p, "image"), 0);

    // With a logo and a two-line company block the rule under the block lies at 104.
    b.co.books.set_meta("prt.logo", base64_encode("\x89PNG fake picture bytes"));
    b.co.books.set_meta("prt.co_contact", "No");
    CompanyInfo info = b.co.books.info;
    info.state = "";
    b.co.books.alter_company(info);
    RecordingPage logo = b.print(v);
    ASSERT_EQ(count_of(logo, "image"), 1);
    const Call* img = nullptr;
    for (const Call& c : logo.calls)
        if (c.op == "image") img = &c;
    EXPECT_EQ(img->text, "\x89PNG fake picture bytes");
    EXPECT_EQ(find_text(logo, "Sharma Traders")->x, 110);
    EXPECT_TRUE(has_line(logo, 30, 104, 30 + 0.52 * (kW - 60), 104));
    b.co.books.set_meta("prt.logo_show", "No");
    EXPECT_EQ(count_of(b.print(v), "image"), 0);
}

TEST(InvoiceTable, ColumnsFollowTheSettingsAndTheVoucher) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> settings;
        double discount;
        bool composition;
        std::vector<std::string> heads;
        bool igst = false;  // an inter-state invoice: its lines show their IGST rate
    };
    const std::vector<Case> cases = {
        {{}, 0, false, {"Sl", "Description of", "HSN/SAC", "Quantity", "Rate", "Rate", "per", "Amount"}},
        {{}, 0, false, {"Sl", "Description of", "HSN/SAC", "IGST", "Quantity", "Rate", "Rate", "per", "Amount"}, true},
        {{}, 5, false, {"Sl", "Description of", "HSN/SAC", "Quantity", "Rate", "Rate", "per", "Disc. %", "Amount"}},
        {{}, 0, true, {"Sl", "Description of", "HSN/SAC", "Quantity", "Rate", "per", "Amount"}},
        {{{"col_hsn", "No"}, {"col_rate", "No"}, {"col_per", "No"}, {"incl_rate", "No"}, {"col_disc", "No"}},
         5,
         false,
         {"Sl", "Description of", "Quantity", "Amount"}},
    };
    for (const Case& c : cases) {
        InvoiceBooks b;
        for (const auto& [key, value] : c.settings) b.co.books.set_meta("prt." + key, value);
        std::vector<LedgerEntry> tax;
        if (c.igst) tax.push_back(CompanyFixture::entry(b.igst, -1800));
        const Voucher v = b.sale({InvoiceBooks::line(b.pen, 2, 50, c.discount)}, tax);
        RecordingPage p;
        p.begin_page();
        InvoiceTable t(p);
        invoice_items(t, b.co.books, v, "Sales", c.composition, 120, 0);
        std::vector<std::string> heads;
        double width = 0;
        for (const InvoiceColumn& col : t.flow.columns) {
            heads.push_back(col.head);
            width += col.width;
        }
        EXPECT_EQ(heads, c.heads);
        EXPECT_NEAR(width, kW - 60, 1e-9);
        EXPECT_DOUBLE_EQ(t.edges.back(), kW - 30);
        EXPECT_EQ(t.flow.columns[1].head2, "Goods / Services");
        EXPECT_EQ(t.amount, static_cast<int>(heads.size()) - 1);
        if (c.heads.size() >= 8) {
            EXPECT_EQ(t.flow.columns[t.incl_rate].head2, "(Incl. of Tax)");
            EXPECT_TRUE(t.flow.columns[t.rate].head2.empty());
        }
    }
}

// A credit note says what it is, numbers itself "Note No." and names the invoice it reduces
// (the bill its party line settles); a debit note names the supplier's invoice. Every invoice
// prints its place of supply with the state's code.
TEST(InvoicePage, NotesNameTheirOriginalInvoiceAndThePlaceOfSupply) {
    InvoiceBooks b;
    Ledger party = *b.co.books.ledger_by_id(b.party);
    party.billwise = true;
    b.co.books.save_ledger(party);
    Voucher sale = b.sale({InvoiceBooks::line(b.pen, 2, 50)}, {});
    sale.date = 20260410;
    const int64_t sale_id = b.co.books.save_voucher(sale);
    const std::string invoice_no = b.co.books.load_voucher(sale_id).number;
    ASSERT_FALSE(invoice_no.empty());

    auto settling = [&](const std::string& type, const std::string& bill) {
        Voucher note = b.voucher(type, {InvoiceBooks::line(b.pen, 1, 50)}, {});
        note.number = "N-1";
        for (LedgerEntry& e : note.entries)
            if (e.ledger == b.party) e.bills = {BillAlloc{0, "Agst Ref", bill, 0, e.amount}};
        return note;
    };
    RecordingPage p = b.print(settling("Credit Note", invoice_no));
    for (const std::string& text : {std::string("Credit Note"), std::string("Note No."), std::string("N-1"),
                                   std::string("Original Invoice No."), invoice_no, std::string("10-Apr-26"),
                                   std::string("Place of Supply"), std::string("Maharashtra, Code : 27")})
        EXPECT_TRUE(has(p, text)) << text;
    EXPECT_FALSE(has(p, "Invoice No."));

    // Its reference, when it is that invoice, prints once: as the original invoice. A
    // reference of its own (the buyer's return note) keeps its row.
    Voucher referenced = settling("Credit Note", invoice_no);
    referenced.ref_no = invoice_no;
    referenced.ref_date = 20260410;
    RecordingPage once = b.print(referenced);
    EXPECT_FALSE(has(once, "Reference No."));
    int shown = 0;
    for (const Call& c : once.texts()) shown += c.text == invoice_no;
    EXPECT_EQ(shown, 1);
    referenced.ref_no = "RET-4";
    RecordingPage both = b.print(referenced);
    EXPECT_TRUE(has(both, "Reference No.") && has(both, "RET-4") && has(both, "Original Invoice No."));

    // A note that settles no bill of that name, or none at all, names no original invoice.
    EXPECT_FALSE(has(b.print(settling("Credit Note", "NO-SUCH-BILL")), "Original Invoice No."));
    const Voucher plain = b.voucher("Credit Note", {InvoiceBooks::line(b.pen, 1, 50)}, {});
    EXPECT_FALSE(has(b.print(plain), "Original Invoice No."));

    // A purchase raises its bill under the supplier's number: the debit note names that number
    // and the supplier's date.
    Voucher bought = b.voucher("Purchase", {InvoiceBooks::line(b.pen, 5, 40)}, {}, b.purchase);
    for (LedgerEntry& e : bought.entries) e.amount = -e.amount;
    bought.date = 20260405;
    bought.ref_no = "SUP/99";
    bought.ref_date = 20260402;
    b.co.books.save_voucher(bought);
    RecordingPage d = b.print(settling("Debit Note", "SUP/99"));
    for (const char* text : {"Debit Note", "Note No.", "Original Invoice No.", "SUP/99", "2-Apr-26"})
        EXPECT_TRUE(has(d, text)) << text;

    // The place of supply follows the ship-to state when there is one.
    Voucher shipped = b.sale({InvoiceBooks::line(b.pen, 2, 50)}, {});
    shipped.ship_name = "Depot";
    shipped.ship_state = "Gujarat";
    EXPECT_TRUE(has(b.print(shipped), "Gujarat, Code : 24"));
}

// Line breaks in an address (Alt+Enter in a spreadsheet cell) print as lines on the picture
// page and the text page alike, never as a box or run together.
TEST(InvoicePage, AddressLineBreaksPrintAsLines) {
    InvoiceBooks b;
    Ledger party = *b.co.books.ledger_by_id(b.party);
    party.address = "4 Station Road\r\nShivaji Nagar\nPune";
    b.co.books.save_ledger(party);
    CompanyInfo info = b.co.books.info;
    info.address = "12 MI Road\nNear Ajmeri Gate";
    b.co.books.alter_company(info);
    const Voucher v = b.sale({InvoiceBooks::line(b.pen, 2, 50)}, {});
    RecordingPage p = b.print(v);
    for (const char* text : {"4 Station Road", "Shivaji Nagar", "Pune, Ph 98290", "12 MI Road",
                             "Near Ajmeri Gate, Jaipur"})
        EXPECT_TRUE(has(p, text)) << text;
    for (const Call& c : p.texts()) EXPECT_EQ(c.text.find_first_of("\r\n"), std::string::npos) << c.text;

    TempFolder dir;
    PdfPage vector(kA4Short, kA4Long);
    invoice_copies(vector, b.co.books, v);
    const std::string pdf = saved(dir, "address.pdf", write_vector_pdf(vector));
    const std::string text = run("pdftotext -layout '" + pdf + "' -").out;
    for (const char* line : {"4 Station Road\n", "Shivaji Nagar\n", "Pune, Ph 98290\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// Amounts, quantities, rates and the invoice number are never cut: their columns widen (the
// description gives way), and past that they print smaller, whole.
TEST(InvoiceTable, FiguresPrintWhole) {
    InvoiceBooks b;
    InvLine big = InvoiceBooks::line(b.pen, 123456.125, 81000000);
    big.amount = 999999999999999;  // 99,99,99,99,99,999.99
    Voucher v = b.sale({big}, {CompanyFixture::entry(b.igst, -99999999999)});
    v.number = "INV/2026-27/0000012345";
    RecordingPage p = b.print(v);
    for (const char* text : {"99,99,99,99,99,999.99", "\u20B9 1,00,00,99,99,99,999.98", "1,23,456.125 Nos",
                             "8,10,00,000.00", "99,99,99,999.99", "INV/2026-27/0000012345"})
        EXPECT_TRUE(has(p, text)) << text;
    for (const Call& c : p.texts()) EXPECT_EQ(c.text.find(".."), std::string::npos) << c.text;
    // Each figure stays inside its own column: right-aligned amounts end before the border.
    const Call* total = find_text(p, "\u20B9 1,00,00,99,99,99,999.98");
    ASSERT_NE(total, nullptr);
    EXPECT_LE(total->x + RecordingPage().text_width(total->text, true, total->size), kW - 30);
}

TEST(InvoiceTable, ItemRowCells) {
    InvoiceBooks b;
    InvLine l = InvoiceBooks::line(b.pen, 2, 50, 10);
    l.batch = "B-12";
    l.descr = " blue ink ;; fine tip";
    InvLine stray = InvoiceBooks::line(999, 1, 0);  // an item the books no longer have
    stray.amount = 500;
    const Voucher v = b.sale({stray, l}, {CompanyFixture::entry(b.igst, -1620)});
    RecordingPage p = b.print(v);
    for (const char* text : {"Pen", "9608", "2 Nos", "59.00", "50.00", "10 %", "90.00", "Batch : B-12", "blue ink",
                             "fine tip", "5.00", "Output IGST", "16.20"})
        EXPECT_TRUE(has(p, text)) << text;
    EXPECT_TRUE(find_text(p, "blue ink")->italic);
    EXPECT_TRUE(find_text(p, "Output IGST")->italic);
    EXPECT_TRUE(has(p, "1"));
    EXPECT_TRUE(has(p, "2"));  // the stray line still gets its row and serial
    EXPECT_TRUE(has(p, "\u20B9 111.20"));
    EXPECT_TRUE(has(p, "INR One Hundred Eleven and Twenty paise Only"));
    EXPECT_FALSE(has(p, "3 Nos"));  // a line without a unit beside one in Nos: no total
    b.co.books.set_meta("prt.descr", "No");
    EXPECT_FALSE(has(b.print(v), "blue ink"));

    // A description of more pieces than a page holds runs on over further pages.
    b.co.books.set_meta("prt.descr", "Yes");
    InvLine tall = InvoiceBooks::line(b.pen, 1, 10);
    for (int i = 0; i < 100; ++i) tall.descr += "part " + std::to_string(i) + ";";
    RecordingPage q = b.print(b.sale({tall}, {}));
    EXPECT_GE(count_of(q, "begin"), 2);
    for (const Call& c : q.texts()) EXPECT_LT(c.y, kH - 20) << c.text;
    EXPECT_TRUE(has(q, "part 99"));
}

TEST(InvoiceTable, ServicesInvoiceNumbersItsLedgerLines) {
    InvoiceBooks b;
    Voucher v = b.sale({}, {CompanyFixture::entry(b.consulting, -100000), CompanyFixture::entry(b.cgst, -9000),
                            CompanyFixture::entry(b.sgst, -9000)});
    RecordingPage page;
    page.begin_page();
    InvoiceTable t(page);
    invoice_items(t, b.co.books, v, "Sales", false, 120, 0);
    EXPECT_EQ(t.flow.columns[1].head2, "Services");
    EXPECT_EQ(t.serial, 1);
    const Call* name = find_text(page, "Consulting");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->bold);
    EXPECT_FALSE(name->italic);
    EXPECT_TRUE(has(page, "998311"));
    EXPECT_TRUE(find_text(page, "Output CGST")->italic);
    EXPECT_EQ(t.hsn_sums.at("998311").total, 100000);
    EXPECT_EQ(t.duty_sums.at("CGST"), 9000);
    EXPECT_EQ(t.grand_total, 118000);
    EXPECT_TRUE(t.summary);
}

TEST(InvoiceTable, FreightWithoutARateSpreadsOverTheGoods) {
    InvoiceBooks b;
    const Voucher v = b.sale({InvoiceBooks::line(b.pen, 6, 100), InvoiceBooks::line(b.ink, 4, 100)},
                             {CompanyFixture::entry(b.freight, -10000), CompanyFixture::entry(b.igst, -12000)});
    RecordingPage page;
    page.begin_page();
    InvoiceTable t(page);
    invoice_items(t, b.co.books, v, "Sales", false, 120, 0);
    EXPECT_EQ(t.hsn_sums.at("9608").total, 66000);
    EXPECT_EQ(t.hsn_sums.at("3215").total, 44000);
    EXPECT_EQ(t.hsn_sums.size(), 2u);
    EXPECT_EQ(t.grand_total, 122000);
}

TEST(InvoiceTable, TaxSummaryHalvesAnOddTax) {
    InvoiceBooks b;
    // 1.01 of tax at 18 %: taxable value 5.61 gives 1.0098, rounded 1.01.
    InvLine l = InvoiceBooks::line(b.pen, 1, 5.61);
    const Voucher v = b.sale({l}, {CompanyFixture::entry(b.cgst, -50), CompanyFixture::entry(b.sgst, -51)});
    RecordingPage p = b.print(v);
    for (const char* text : {"CGST", "SGST/UTGST", "9%", "0.50", "0.51", "1.01", "5.61", "Tax Amount"})
        EXPECT_TRUE(has(p, text)) << text;
    EXPECT_TRUE(has(p, "INR One and One paise Only"));
    // An IGST invoice has the three-column layout and no CGST head.
    const Voucher inter = b.sale({l}, {CompanyFixture::entry(b.igst, -101)});
    RecordingPage q = b.print(inter);
    EXPECT_TRUE(has(q, "IGST"));
    EXPECT_TRUE(has(q, "18%"));
    EXPECT_FALSE(has(q, "SGST/UTGST"));
    b.co.books.set_meta("prt.hsn_summary", "No");
    EXPECT_FALSE(has(b.print(inter), "Taxable"));
}

// The tax summary as drawn: each row's cells keyed by where they end (right-aligned figures
// of one column end at one x), the HSN/SAC cell left out; the Total row apart.
struct DrawnSummary {
    std::vector<std::map<long, std::string>> rows;
    std::map<long, std::string> total;
};

DrawnSummary drawn_summary(RecordingPage& page, size_t from, double top) {
    std::map<double, std::vector<Call>> by_line;
    for (size_t i = from; i < page.calls.size(); ++i)
        if (page.calls[i].op == "text" && page.calls[i].y > top + 23 && !page.calls[i].text.empty())
            by_line[page.calls[i].y].push_back(page.calls[i]);
    DrawnSummary out;
    for (auto& [y, calls] : by_line) {
        std::sort(calls.begin(), calls.end(), [](const Call& a, const Call& b) { return a.x < b.x; });
        std::map<long, std::string> cells;
        for (size_t i = 1; i < calls.size(); ++i)
            cells[std::lround((calls[i].x + page.text_width(calls[i].text, calls[i].bold, calls[i].size)) * 10)] =
                calls[i].text;
        if (calls[0].text == "Total") {
            out.total = cells;
            break;
        }
        out.rows.push_back(cells);
    }
    return out;
}

int64_t paise_in(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    return std::llround(std::stod(digits) * 100);
}

// Each row of the HSN/SAC tax summary shows the tax the books hold for its lines: the rows add
// up to the Total row column by column, each row's taxes add up to its total, and the Total row
// is the invoice's tax ledgers. Every row's GST stays within a paisa a tax of its own value.
TEST(InvoiceTable, TaxSummaryRowsAreTheBooksTaxAndAddUpToTheTotal) {
    GstCompany g;
    const int64_t local = g.party("Walk-in", "Rajasthan"), far = g.party("Pune Traders", "Maharashtra");
    const int64_t sofa = g.item("Sofa", 18, "9401"), bag = g.item("Bag", 18, "4202"), rice = g.item("Rice", 5, "1006"),
                  pen = g.item("Pen", 12, "9608");
    const int64_t cola = g.item("Cola", 28, "2202", [](StockItem& it) { it.cess_rate = 12; });
    const int64_t freight = g.ledger("Freight", "Indirect Incomes", [](Ledger& l) { l.gst_applicable = true; });
    struct Case {
        const char* name;
        int64_t party;
        std::vector<InvLine> lines;
        std::vector<std::pair<int64_t, int64_t>> charges;
    };
    const std::vector<Case> cases = {
        {"one line of 812.40 at 18 %", local, {GstCompany::line(sofa, 1, 81240)}, {}},
        {"an invoice of 35,999.97", local, {GstCompany::line(sofa, 1, 3050845)}, {}},
        {"two codes at 18 % whose halves each round up",
         local,
         {GstCompany::line(sofa, 1, 10005), GstCompany::line(bag, 1, 10005), GstCompany::line(bag, 2, 10005)},
         {}},
        {"several rates within the state",
         local,
         {GstCompany::line(sofa, 3, 123455), GstCompany::line(rice, 7, 99999), GstCompany::line(pen, 1, 1001)},
         {}},
        {"several rates to another state",
         far,
         {GstCompany::line(sofa, 3, 123455), GstCompany::line(rice, 7, 99999), GstCompany::line(pen, 1, 1001)},
         {}},
        {"cess beside GST", local, {GstCompany::line(cola, 24, 57613), GstCompany::line(sofa, 1, 81240)}, {}},
        {"cess to another state", far, {GstCompany::line(cola, 24, 57613), GstCompany::line(pen, 3, 33333)}, {}},
        {"freight without a rate spread over the goods",
         far,
         {GstCompany::line(sofa, 1, 60001), GstCompany::line(rice, 1, 40003)},
         {{freight, 10001}}},
    };
    for (const Case& c : cases) {
        const int64_t id = g.invoice("Sales", 20260410, c.party, c.lines, {c.charges, {}, {}});
        const Voucher v = g.books.load_voucher(id);
        std::map<std::string, int64_t> ledgers;  // tax by duty head, as the books hold it
        for (const LedgerEntry& e : v.entries)
            if (const Ledger* l = g.books.ledger_by_id(e.ledger); l && !l->duty_head.empty())
                ledgers[l->duty_head == "SGST/UTGST" ? "SGST" : l->duty_head] -= e.amount;
        RecordingPage page;
        page.begin_page();
        InvoiceTable t(page);
        invoice_items(t, g.books, v, "Sales", false, 120, 0);
        const size_t from = page.calls.size();
        const double top = t.flow.y + 10;
        invoice_tax_summary(t, g.books, top);
        const DrawnSummary s = drawn_summary(page, from, top);
        ASSERT_FALSE(s.rows.empty()) << c.name;
        ASSERT_FALSE(s.total.empty()) << c.name;

        // The Total row: taxable value, then the taxes by head in the order of the columns,
        // then their sum; all as the books hold them.
        std::vector<int64_t> want;
        int64_t all = 0;
        for (const char* head : {"IGST", "CGST", "SGST", "Cess"})
            if (ledgers.count(head)) {
                want.push_back(ledgers[head]);
                all += ledgers[head];
            }
        want.push_back(all);
        std::vector<int64_t> total;
        for (auto it = std::next(s.total.begin()); it != s.total.end(); ++it) total.push_back(paise_in(it->second));
        EXPECT_EQ(total, want) << c.name;

        for (const auto& [at, text] : s.total) {
            int64_t sum = 0;
            for (const auto& row : s.rows)
                if (row.count(at)) sum += paise_in(row.at(at));
            EXPECT_EQ(sum, paise_in(text)) << c.name << ": the rows do not add up to " << text;
        }
        const long tax_total = s.total.rbegin()->first, taxable = s.total.begin()->first;
        for (const auto& row : s.rows) {
            int64_t taxes = 0, gst = 0;
            double rate = 0;
            for (const auto& [at, text] : row) {
                if (text.back() == '%') {
                    rate += std::stod(text);
                } else if (at != taxable && at != tax_total) {
                    taxes += paise_in(text);
                    if (!s.total.count(at) || at != std::prev(s.total.end(), 2)->first || !ledgers.count("Cess"))
                        gst += paise_in(text);
                }
            }
            EXPECT_EQ(taxes, row.count(tax_total) ? paise_in(row.at(tax_total)) : 0) << c.name;
            const double own = static_cast<double>(paise_in(row.at(taxable))) * rate / 100;
            EXPECT_LE(std::fabs(static_cast<double>(gst) - own), 2.0) << c.name << " " << row.at(taxable);
        }
    }
}

// A line's IGST rate, its rate including tax and its HSN/SAC summary row all show the rate the
// books tax it at: an item without a rate of its own is taxed at its sales ledger's 18 %, one
// with its own 12 % at that.
TEST(InvoiceTable, LineRatesAreTheRatesTheBooksTaxAt) {
    InvoiceBooks b;
    const int64_t refill = b.item("Refill", "9609", 0);
    const Voucher v = b.voucher("Sales", {InvoiceBooks::line(refill, 2, 50), InvoiceBooks::line(b.ink, 1, 100)},
                                {CompanyFixture::entry(b.igst, -3000)}, b.consulting);
    ASSERT_EQ(b.co.books.tax_amount(v, b.igst), 3000);  // 18 % of 100.00 and 12 % of 100.00
    RecordingPage p;
    p.begin_page();
    InvoiceTable t(p);
    invoice_items(t, b.co.books, v, "Sales", false, 120, 0);
    ASSERT_GE(t.igst_rate, 0);
    // The texts drawn on the row that begins with the text, from the first call on.
    auto row_of = [&p](const std::string& first, size_t from) {
        std::vector<std::string> row;
        const Call* at = nullptr;
        for (size_t i = from; i < p.calls.size() && !at; ++i)
            if (p.calls[i].op == "text" && p.calls[i].text == first) at = &p.calls[i];
        if (!at) return row;
        for (size_t i = from; i < p.calls.size(); ++i)
            if (p.calls[i].op == "text" && p.calls[i].y == at->y && &p.calls[i] != at) row.push_back(p.calls[i].text);
        return row;
    };
    auto igst_cell = [&](const std::string& name) {
        const Call* row = find_text(p, name);
        for (const Call& c : p.calls)
            if (row && c.op == "text" && c.y == row->y && c.x >= t.edges[t.igst_rate] &&
                c.x < t.edges[t.igst_rate + 1])
                return c.text;
        return std::string();
    };
    EXPECT_EQ(igst_cell("Refill"), "18 %");
    EXPECT_EQ(igst_cell("Ink"), "12 %");
    const std::vector<std::string> refill_row = row_of("Refill", 0);
    EXPECT_NE(std::find(refill_row.begin(), refill_row.end(), "59.00"), refill_row.end());  // 50.00 and 18 %

    const size_t from = p.calls.size();
    invoice_tax_summary(t, b.co.books, t.flow.y + 10);
    EXPECT_EQ(row_of("9609", from), (std::vector<std::string>{"100.00", "18%", "18.00", "18.00"}));
    EXPECT_EQ(row_of("3215", from), (std::vector<std::string>{"100.00", "12%", "12.00", "12.00"}));
}

TEST(InvoicePage, BlocksUnderTheTable) {
    InvoiceBooks b;
    Voucher v = b.sale({InvoiceBooks::line(b.pen, 2, 50)}, {CompanyFixture::entry(b.igst, -1800)});
    v.rcm = true;
    v.narration = "   ";
    b.co.books.set_meta("prt.narr", "Yes");
    b.co.books.set_meta("prt.bank_acno", "001122");
    RecordingPage p = b.print(v);
    EXPECT_TRUE(has(p, "Whether tax is payable on reverse charge basis :  Yes"));
    EXPECT_FALSE(has(p, "Remarks :"));  // a narration of blanks only
    EXPECT_TRUE(has(p, "Company's Bank Details"));
    EXPECT_TRUE(has(p, ": Sharma Traders"));  // holder defaults to the printed company name
    EXPECT_TRUE(has(p, ": 001122"));
    int bare = 0;
    for (const Call& c : p.texts())
        if (c.text == ": ") ++bare;
    EXPECT_EQ(bare, 2);  // bank name and branch rows are drawn empty
    EXPECT_TRUE(has(p, "for Sharma Traders"));
    EXPECT_TRUE(has(p, "Authorised Signatory"));
    EXPECT_TRUE(has(p, "This is a Computer Generated Invoice"));
    // A sale's two default lines; the first wraps on this page's wide measure, and the one
    // piece more lifts the heading 10 above the two lines' H - 94.
    EXPECT_NEAR(find_text(p, "Declaration")->y, kH - 104, 1e-9);
    EXPECT_TRUE(has(p, "and that all particulars are true and correct."));
    b.co.books.set_meta("prt.decl1", "Goods once sold are not taken back.");
    EXPECT_NEAR(find_text(b.print(v), "Declaration")->y, kH - 94, 1e-9);
    EXPECT_TRUE(has_line(p, 30, 42, kW - 30, 42));  // the frame's top
    EXPECT_TRUE(has_line(p, 30, kH - 40, kW - 30, kH - 40));

    v.narration = "Deliver by Friday";
    b.co.books.set_meta("prt.sign_show", "No");
    b.co.books.set_meta("prt.footer_show", "No");
    RecordingPage q = b.print(v);
    EXPECT_TRUE(has(q, "Remarks :"));
    EXPECT_FALSE(has(q, "Authorised Signatory"));
    EXPECT_FALSE(has(q, "This is a Computer Generated Invoice"));
}

// On A5 paper the figure columns narrow with the page, so the goods' names, the bank's
// details and the seller's GSTIN print whole; nothing of them is cut to a stub.
TEST(InvoicePage, SmallPaperPrintsTheParticularsWhole) {
    InvoiceBooks b;
    b.co.books.set_meta("prt.paper", "A5");
    b.co.books.info.gstin = "08AAACS1234K1Z5";
    b.co.books.set_meta("prt.bank_name", "HDFC Bank");
    b.co.books.set_meta("prt.bank_acno", "50200012345678");
    b.co.books.set_meta("prt.bank_branch", "Shivajinagar, Pune & HDFC0001234");
    StockItem it;
    it.name = "Stainless Steel Tumbler Set of Six with Gift Box";
    it.unit = b.co.books.unit_by_symbol("Nos")->id;
    it.hsn = "7323";
    it.gst_rate = 18;
    const int64_t tumbler = b.co.books.save_item(it);
    const Voucher v = b.sale({InvoiceBooks::line(tumbler, 1250, 420), InvoiceBooks::line(b.pen, 3, 10)},
                             {CompanyFixture::entry(b.igst, -94505)});
    RecordingPage p = b.print(v);
    EXPECT_LT(p.width, 420);
    std::string name;
    for (const Call& c : p.texts()) {
        EXPECT_FALSE(c.text.ends_with("..")) << c.text;
        EXPECT_LE(c.x, p.width - 30) << c.text;
        if (it.name.find(c.text) != std::string::npos && c.text.size() > 4) name += (name.empty() ? "" : " ") + c.text;
    }
    EXPECT_EQ(name, it.name);
    EXPECT_TRUE(has(p, "GSTIN/UIN: 08AAACS1234K1Z5"));
    bool ifsc = false;
    for (const Call& c : p.texts()) ifsc = ifsc || c.text.find("HDFC0001234") != std::string::npos;
    EXPECT_TRUE(ifsc);
    EXPECT_TRUE(has(p, "1,250 Nos"));
}

// Each document says what it is: a note or our record of a supplier's bill is no invoice, and
// that record goes to no recipient. A footer the user typed prints as typed.
TEST(InvoicePage, WordsFitTheDocument) {
    struct Case {
        std::string type, footer, words;
    };
    const std::vector<Case> cases = {
        {"Sales", "This is a Computer Generated Invoice", "Amount Chargeable (in words)"},
        {"Credit Note", "This is a Computer Generated Credit Note", "Amount Credited (in words)"},
        {"Debit Note", "This is a Computer Generated Debit Note", "Amount Debited (in words)"},
        {"Purchase", "This is a Computer Generated Purchase Voucher", "Amount Payable (in words)"},
    };
    for (const Case& c : cases) {
        InvoiceBooks b;
        const Voucher v = b.voucher(c.type, {InvoiceBooks::line(b.pen, 2, 50)}, {},
                                    c.type == "Purchase" || c.type == "Debit Note" ? b.purchase : 0);
        RecordingPage p;
        invoice_copies(p, b.co.books, v);
        EXPECT_TRUE(has(p, c.footer)) << c.type;
        EXPECT_TRUE(has(p, c.words)) << c.type;
        EXPECT_EQ(has(p, "(ORIGINAL FOR RECIPIENT)"), c.type != "Purchase") << c.type;
        if (c.type != "Sales") {
            EXPECT_FALSE(has(p, "This is a Computer Generated Invoice")) << c.type;
            EXPECT_FALSE(has(p, "Amount Chargeable (in words)")) << c.type;
        }
        b.co.books.set_meta("prt.footer", "Thank you for your business");
        RecordingPage q;
        invoice_copies(q, b.co.books, v);
        EXPECT_TRUE(has(q, "Thank you for your business")) << c.type;
    }
}

// Bank details, signature box and declaration sit at the page's foot; however many blocks the
// invoice puts under its table, none of them reaches into those.
TEST(InvoicePage, BlocksUnderTheTableStayClearOfTheFoot) {
    InvoiceBooks b;
    b.co.books.set_meta("prt.bank_name", "State Bank of India");
    b.co.books.set_meta("prt.bank_acno", "0011223344");
    b.co.books.set_meta("prt.narr", "Yes");
    struct Case {
        int rows;
        bool rcm;
    };
    for (const Case& c : std::vector<Case>{{2, false}, {2, true}, {30, true}, {45, false}}) {
        std::vector<InvLine> lines;
        for (int i = 0; i < c.rows; ++i) lines.push_back(InvoiceBooks::line(i % 2 ? b.pen : b.ink, 1, 10));
        Voucher v = b.sale(lines, {CompanyFixture::entry(b.cgst, -900), CompanyFixture::entry(b.sgst, -900)});
        v.rcm = c.rcm;
        v.narration = "Deliver by Friday";
        const RecordingPage p = b.print(v);
        // The blocks at the foot are on the last page; what stands above them there ends above.
        const std::vector<Call> last = pages_of(p).back();
        auto on_last = [&last](const std::string& text) -> const Call* {
            for (const Call& c : last)
                if (c.op == "text" && c.text == text) return &c;
            return nullptr;
        };
        const Call* bank = on_last("Company's Bank Details");
        const Call* branch = on_last("Branch & IFS Code");
        const Call* heading = on_last("Declaration");
        ASSERT_TRUE(bank && branch && heading) << c.rows;
        EXPECT_LT(branch->y, kH - 86 - 2) << c.rows;  // above the signature box's top rule
        double lowest = 0;
        for (const Call& t : last)
            if (t.op == "text" && (t.text.rfind("INR ", 0) == 0 || t.text == "Remarks :" || t.text == "Total"))
                lowest = std::max(lowest, t.y);
        EXPECT_LT(lowest, bank->y - 8) << c.rows;
        EXPECT_LT(lowest, heading->y - 8) << c.rows;
    }
}

TEST(InvoicePage, AWrappedDeclarationStaysInsideTheFrame) {
    InvoiceBooks b;
    const std::string long_text(
        "Goods once sold will not be taken back or exchanged under any circumstances whatsoever, and every "
        "dispute is subject to the courts of Jaipur only, as agreed by the buyer on ordering.");
    for (int i = 1; i <= 4; ++i) b.co.books.set_meta("prt.decl" + std::to_string(i), long_text);
    std::vector<InvLine> lines;
    for (int i = 0; i < 40; ++i) lines.push_back(InvoiceBooks::line(b.pen, 1, 10));
    const Voucher v = b.sale(lines, {CompanyFixture::entry(b.igst, -7200)});
    RecordingPage p = b.print(v);
    const std::vector<Call> last = pages_of(p).back();
    double lowest = 0, heading = 0;
    for (const Call& c : last) {
        if (c.op != "text") continue;
        if (c.text.rfind("Goods once", 0) == 0 || c.text.find("Jaipur") != std::string::npos) lowest = std::max(lowest, c.y);
        if (c.text == "Declaration") heading = c.y;
    }
    EXPECT_GT(heading, 0);
    EXPECT_LT(lowest, kH - 40);
    // Nothing of the table or the blocks under it reaches the declaration's heading.
    for (const Call& c : last) {
        if (c.op == "text" && (c.text == "INR Four Hundred Seventy Two Only" || c.text == "\u20B9 472.00")) {
            EXPECT_LT(c.y, heading - 8);
        }
    }
}

TEST(InvoicePage, LongTableContinuesWithTotalsOnTheLastPage) {
    InvoiceBooks b;
    std::vector<InvLine> lines;
    for (int i = 0; i < 60; ++i) lines.push_back(InvoiceBooks::line(i % 2 ? b.pen : b.ink, 1, 10));
    const Voucher v = b.sale(lines, {CompanyFixture::entry(b.igst, -9000)});
    RecordingPage p = b.print(v);
    EXPECT_EQ(count_of(p, "begin"), 2);
    EXPECT_EQ(page_of(p, "continued to page 2"), 1);
    EXPECT_EQ(page_of(p, "Page 1 of 2"), 1);
    EXPECT_EQ(page_of(p, "Page 2 of 2"), 2);
    EXPECT_EQ(page_of(p, "60"), 2);  // serial numbers run on
    EXPECT_EQ(page_of(p, "\u20B9 690.00"), 2);
    EXPECT_EQ(page_of(p, "INR Six Hundred Ninety Only"), 2);
    for (const Call& c : p.texts()) EXPECT_LT(c.y, kH - 20) << c.text;

    // When the last row leaves less than the blocks under the table need, the table still
    // closes under it with its totals, and the blocks go on over the next page: no page holds
    // an empty grid.
    for (int rows = 44; rows <= 52; ++rows) {
        std::vector<InvLine> some(lines.begin(), lines.begin() + rows);
        const Voucher w = b.sale(some, {});
        RecordingPage q = b.print(w);
        const int total_page = page_of(q, "Total");
        const int last_row = page_of(q, std::to_string(rows));
        EXPECT_EQ(total_page, last_row) << rows;
        EXPECT_EQ(count_of(q, "begin"), page_of(q, "Authorised Signatory")) << rows;
        for (const Call& c : q.texts()) EXPECT_LT(c.y, kH - 20) << rows << " " << c.text;
    }
}

// The texts drawn on one page (from 1).
std::vector<std::string> texts_on(const RecordingPage& p, int page) {
    std::vector<std::string> out;
    int at = 0;
    for (const Call& c : p.calls) {
        if (c.op == "begin") ++at;
        if (c.op == "text" && at == page) out.push_back(c.text);
    }
    return out;
}
bool on_page(const RecordingPage& p, int page, const std::string& text) {
    const std::vector<std::string> texts = texts_on(p, page);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A 40-line invoice over two pages: page 1 is framed like a one-page invoice, carries its
// amounts forward and page 2 brings them forward; page 2 names the seller and its GSTIN.
TEST(InvoicePage, LaterPagesCarryTheSellerAndTheAmountsForward) {
    InvoiceBooks b;
    b.co.books.info.gstin = "08AAACS1234K1Z5";
    std::vector<InvLine> lines;
    for (int i = 0; i < 60; ++i) lines.push_back(InvoiceBooks::line(b.pen, 1, 10 + i));
    const Voucher v = b.sale(lines, {CompanyFixture::entry(b.igst, -9000)});
    RecordingPage p = b.print(v);
    ASSERT_EQ(count_of(p, "begin"), 2);
    // The amounts of the rows on page 1 add up to the carried figure, brought forward on page 2.
    int64_t on_first = 0;
    std::string carried, brought;
    int page = 0;
    const Call* carried_call = nullptr;
    for (const Call& c : p.calls) {
        if (c.op == "begin") ++page;
        if (c.op != "text") continue;
        if (c.text == "Carried Forward") carried_call = &c;
    }
    ASSERT_NE(carried_call, nullptr);
    page = 0;
    double brought_y = -1;
    for (const Call& c : p.calls) {
        if (c.op == "begin") ++page;
        if (c.op == "text" && c.text == "Brought Forward") brought_y = c.y;
    }
    ASSERT_GT(brought_y, 0);
    page = 0;
    for (const Call& c : p.calls) {
        if (c.op == "begin") ++page;
        if (c.op != "text" || c.text == "Carried Forward" || c.text == "Brought Forward") continue;
        if (page == 1 && std::abs(c.y - carried_call->y) < 1e-9) carried = c.text;
        if (page == 2 && std::abs(c.y - brought_y) < 1e-9) brought = c.text;
    }
    for (int i = 0; i < 60; ++i) {
        // Pen rows 1.. on page 1 carry their serial beside them: sum the amounts of those rows.
        if (page_of(p, std::to_string(i + 1)) == 1) on_first += (10 + i) * 100;
    }
    EXPECT_EQ(carried, money_text(on_first, true));
    EXPECT_EQ(brought, carried);
    EXPECT_EQ(page_of(p, "Carried Forward"), 1);
    EXPECT_EQ(page_of(p, "Brought Forward"), 2);
    EXPECT_TRUE(on_page(p, 2, "Sharma Traders"));
    EXPECT_TRUE(on_page(p, 2, "GSTIN/UIN: 08AAACS1234K1Z5"));
    // Page 1's frame: its top and both sides from the top of the heading down to the foot.
    int frame = 0;
    page = 0;
    for (const Call& c : p.calls) {
        if (c.op == "begin") ++page;
        if (page != 1 || c.op != "line") continue;
        if (std::abs(c.y - 42) < 1e-9 && std::abs(c.y2 - 42) < 1e-9 && std::abs(c.x - 30) < 1e-9 &&
            std::abs(c.x2 - (kW - 30)) < 1e-9)
            ++frame;
        if (std::abs(c.y - 42) < 1e-9 && std::abs(c.x - c.x2) < 1e-9 &&
            (std::abs(c.x - 30) < 1e-9 || std::abs(c.x - (kW - 30)) < 1e-9))
            ++frame;
    }
    EXPECT_GE(frame, 3);
}

// A page torn from a long invoice still says whose invoice it is: every page carries the
// title, the copy's label, "Page n of m", and on the pages after the first the number, the
// date and the buyer in a band above the continued table. Each copy counts its own pages.
TEST(InvoicePage, EveryPageNamesTheInvoiceAndCountsThePages) {
    InvoiceBooks b;
    b.co.books.set_meta("prt.copies", "2");
    std::vector<InvLine> lines;
    for (int i = 0; i < 110; ++i) lines.push_back(InvoiceBooks::line(b.pen, 1, 10));
    Voucher v = b.sale(lines, {});
    v.number = "INV/2026-27/000123";
    RecordingPage p;
    invoice_copies(p, b.co.books, v);
    ASSERT_EQ(count_of(p, "begin"), 6);  // three pages a copy
    const std::string labels[2] = {"(ORIGINAL FOR RECIPIENT)", "(DUPLICATE FOR TRANSPORTER)"};
    for (int copy = 0; copy < 2; ++copy) {
        for (int n = 1; n <= 3; ++n) {
            const int page = copy * 3 + n;
            EXPECT_TRUE(on_page(p, page, "Page " + std::to_string(n) + " of 3")) << page;
            EXPECT_TRUE(on_page(p, page, "Tax Invoice")) << page;
            EXPECT_TRUE(on_page(p, page, labels[copy])) << page;
            for (const char* text : {"Invoice No.", "INV/2026-27/000123", "Dated", "15-Apr-26", "Buyer (Bill to)",
                                     "Mehta Stores"})
                EXPECT_TRUE(on_page(p, page, text)) << page << " " << text;
        }
    }
    // The continued table starts under the band, never over it.
    double band_bottom = 0;
    int page = 0;
    for (const Call& c : p.calls) {
        if (c.op == "begin") ++page;
        if (page == 2 && c.op == "text" && c.text == "Mehta Stores") band_bottom = c.y;
        if (page == 2 && c.op == "text" && c.text == "Pen") {
            EXPECT_GT(c.y, band_bottom + 20);
        }
    }
    EXPECT_GT(band_bottom, 0);
}

// The total quantity adds only like with like: different units (or a line without one beside
// one with a unit) leave the total blank.
TEST(InvoiceTable, TotalQuantityOnlyForOneUnit) {
    InvoiceBooks b;
    StockItem rice;
    rice.name = "Rice";
    rice.unit = b.co.books.unit_by_symbol("Kg")->id;
    const int64_t kg = b.co.books.save_item(rice);
    struct Case {
        std::vector<InvLine> lines;
        std::string total;  // "" for none
    } cases[] = {
        {{InvoiceBooks::line(b.pen, 3, 10), InvoiceBooks::line(b.ink, 7, 10)}, "10 Nos"},
        {{InvoiceBooks::line(b.pen, 3, 10), InvoiceBooks::line(b.ink, 7, 10), InvoiceBooks::line(kg, 2.375, 40)}, ""},
        {{InvoiceBooks::line(kg, 2.375, 40), InvoiceBooks::line(kg, 1, 40)}, "3.375 Kg"},
    };
    for (const Case& c : cases) {
        RecordingPage p = b.print(b.sale(c.lines, {}));
        const Call* total = find_text(p, "Total");
        ASSERT_NE(total, nullptr);
        std::vector<std::string> on_total_line;
        for (const Call& t : p.texts())
            if (t.y == total->y && t.text != "Total" && t.text.rfind("\u20B9", 0) != 0) on_total_line.push_back(t.text);
        EXPECT_EQ(on_total_line, c.total.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.total})
            << c.lines.size();
        EXPECT_FALSE(has(p, "12.375 Kg"));
    }
}

TEST(InvoiceCopies, CopiesAndLabels) {
    struct Case {
        std::string copies, label_on;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases = {
        {"2", "Yes", {"(ORIGINAL FOR RECIPIENT)", "(DUPLICATE FOR TRANSPORTER)"}},
        {"5", "Yes", {"(ORIGINAL FOR RECIPIENT)", "(DUPLICATE FOR TRANSPORTER)", "(TRIPLICATE FOR SUPPLIER)"}},
        {"0", "Yes", {"(ORIGINAL FOR RECIPIENT)"}},
        {"-1", "Yes", {"(ORIGINAL FOR RECIPIENT)"}},
        {"two", "Yes", {"(ORIGINAL FOR RECIPIENT)"}},
        {"3", "No", {}},
    };
    for (const Case& c : cases) {
        InvoiceBooks b;
        b.co.books.set_meta("prt.copies", c.copies);
        b.co.books.set_meta("prt.copy_label", c.label_on);
        b.co.books.set_meta("prt.copy2", "");  // an empty setting prints the table's default
        const Voucher v = b.sale({InvoiceBooks::line(b.pen, 2, 50)}, {});
        RecordingPage p;
        invoice_copies(p, b.co.books, v);
        std::vector<std::string> labels;
        for (const Call& t : p.texts())
            if (t.text.rfind("(", 0) == 0 && t.italic) labels.push_back(t.text);
        EXPECT_EQ(labels, c.labels) << c.copies;
        const int pages = c.label_on == "No" ? 3 : static_cast<int>(c.labels.size());
        EXPECT_EQ(count_of(p, "begin"), pages) << c.copies;
        EXPECT_EQ(count_of(p, "end"), pages) << c.copies;
    }

    // Any other voucher prints once on the voucher page, whatever the copies say.
    InvoiceBooks b;
    b.co.books.set_meta("prt.copies", "3");
    Voucher pay;
    pay.vtype = b.co.vtype("Payment");
    pay.date = 20260415;
    pay.entries = {CompanyFixture::entry(b.sales, 500000),
                   CompanyFixture::entry(b.co.books.ledger_by_name("Cash")->id, -500000)};
    RecordingPage p;
    invoice_copies(p, b.co.books, pay);
    EXPECT_EQ(count_of(p, "begin"), 1);
    EXPECT_TRUE(has(p, "Receiver's Signature :"));
}

// 60 item lines written as a PDF: the text path read back by pdftotext with the totals on the
// last page; the picture path checked as a file.
TEST(InvoicePdf, SixtyLinesReadBackByOutsideTools) {
    InvoiceBooks b;
    std::vector<InvLine> lines;
    for (int i = 0; i < 60; ++i) lines.push_back(InvoiceBooks::line(i % 2 ? b.pen : b.ink, 1, 10));
    const Voucher v = b.sale(lines, {CompanyFixture::entry(b.igst, -9000)});
    TempFolder dir;
    PdfPage vector(595, 842);
    invoice_copies(vector, b.co.books, v);
    ASSERT_EQ(vector.pages.size(), 2u);
    const std::string text_pdf = saved(dir, "invoice-text.pdf", write_vector_pdf(vector));
    EXPECT_EQ(run("qpdf --check '" + text_pdf + "'").status, 0);
    const std::string first = run("pdftotext -layout -f 1 -l 1 '" + text_pdf + "' -").out;
    const std::string last = run("pdftotext -layout -f 2 -l 2 '" + text_pdf + "' -").out;
    EXPECT_NE(first.find("Mehta Stores"), std::string::npos) << first;
    EXPECT_NE(first.find("continued to page 2"), std::string::npos) << first;
    EXPECT_EQ(first.find("690.00"), std::string::npos);
    for (const char* text : {"Tax Invoice", "Page 2 of 2", "Invoice No.", "Mehta Stores"})
        EXPECT_NE(last.find(text), std::string::npos) << text << "\n" << last;
    EXPECT_NE(last.find("690.00"), std::string::npos) << last;
    EXPECT_NE(last.find("INR Six Hundred Ninety Only"), std::string::npos) << last;

    const std::string picture_pdf =
        saved(dir, "invoice.pdf", pdf_bytes([&](Page& page) { invoice_copies(page, b.co.books, v); }));
    const Shell check = run("qpdf --check '" + picture_pdf + "'");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(run("qpdf --show-npages '" + picture_pdf + "'").out.find("2"), std::string::npos);
}

// A 60-line invoice on A5 whose figures run into hundreds of crores: the amount and the tax in
// words go over the lines the frame's width needs, none passing its right line, each printed
// whole; nothing is set under the least size or drawn past the paper.
TEST(InvoicePage, WordsWrapInsideTheFrameOnA5) {
    InvoiceBooks b;
    b.co.books.set_meta("prt.paper", "A5");
    std::vector<InvLine> lines;
    for (int i = 0; i < 60; ++i) lines.push_back(InvoiceBooks::line(i % 2 ? b.pen : b.ink, 1'000, 877'987.37));
    const Voucher v = b.sale(lines, {CompanyFixture::entry(b.igst, -947'377'777'720)});
    RecordingPage p;
    invoice_copies(p, b.co.books, v);
    EXPECT_EQ(texts_past(p, p.width - 30), std::vector<std::string>{});
    EXPECT_EQ(texts_below_least_size(p), std::vector<std::string>{});
    EXPECT_EQ(drawn_outside(p, p.height), std::vector<std::string>{});
    std::vector<std::string> texts;
    for (const Call& c : p.texts()) texts.push_back(c.text);
    int64_t grand = 0;
    for (const LedgerEntry& e : v.entries)
        if (e.ledger == b.party) grand = e.amount;
    for (const std::string& words : {inr_words(grand), inr_words(947'377'777'720)}) {
        EXPECT_TRUE(printed_whole(texts, words)) << words;
        EXPECT_NE(words.find("paise"), std::string::npos) << words;
    }
    // As a PDF, read back by outside tools: a valid file whose last page ends the tax in words.
    TempFolder dir;
    PdfPage vector(kA5Short, kA5Long);
    invoice_copies(vector, b.co.books, v);
    const std::string pdf = saved(dir, "invoice-a5.pdf", write_vector_pdf(vector));
    EXPECT_EQ(run("qpdf --check '" + pdf + "'").status, 0);
    const std::string last = run("pdftotext -layout -f " + std::to_string(vector.pages.size()) + " -l " +
                                 std::to_string(vector.pages.size()) + " '" + pdf + "' -").out;
    EXPECT_NE(last.find("Twenty paise Only"), std::string::npos) << last;
}

// A small bill on A5 stays on one page, and a long one on A5 or A4 never breaks onto a page
// whose item grid is empty: each page with the column heads holds an item row, and the totals
// follow the last one. Nothing is set under the least size.
TEST(InvoicePage, SmallBillsOnA5AndNoEmptyGrid) {
    for (const std::string paper : {"A5", "A4"}) {
        SCOPED_TRACE(paper);
        InvoiceBooks b;
        b.co.books.set_meta("prt.paper", paper);
        b.co.books.set_meta("prt.bank_name", "HDFC Bank");
        b.co.books.set_meta("prt.bank_acno", "50200012345678");
        Voucher small = b.voucher("Purchase",
                                  {InvoiceBooks::line(b.pen, 3, 100), InvoiceBooks::line(b.ink, 2, 410),
                                   InvoiceBooks::line(b.pen, 1, 1230)},
                                  {CompanyFixture::entry(b.cgst, 21150), CompanyFixture::entry(b.sgst, 21150)},
                                  b.purchase);
        for (LedgerEntry& e : small.entries) e.amount = -e.amount;
        RecordingPage one;
        invoice_copies(one, b.co.books, small);
        EXPECT_EQ(count_of(one, "begin"), 1);
        EXPECT_FALSE(has(one, "Carried Forward"));
        EXPECT_EQ(texts_below_least_size(one), std::vector<std::string>{});

        for (const int rows : {30, 60, 61, 62, 63}) {
            std::vector<InvLine> lines;
            for (int i = 0; i < rows; ++i) lines.push_back(InvoiceBooks::line(i % 2 ? b.pen : b.ink, 1 + i, 10));
            const Voucher v = b.sale(lines, {CompanyFixture::entry(b.cgst, -9000), CompanyFixture::entry(b.sgst, -9000)});
            RecordingPage p;
            invoice_copies(p, b.co.books, v);
            EXPECT_EQ(texts_below_least_size(p), std::vector<std::string>{}) << rows;
            const auto pages = pages_of(p);
            for (size_t n = 0; n < pages.size(); ++n) {
                bool heads = false, row = false;
                for (const Call& c : pages[n]) {
                    if (c.op != "text") continue;
                    heads = heads || c.text == "Description of";
                    row = row || c.text == "Pen" || c.text == "Ink";
                }
                EXPECT_TRUE(!heads || row) << rows << " rows, page " << n + 1;
            }
            EXPECT_EQ(page_of(p, "Total"), page_of(p, std::to_string(rows))) << rows;
        }
    }
}

// Each document prints what belongs to it: our bank account only where the other side pays
// us, our signatory on what we issue, and on our record of a supplier's bill (or of goods
// received) neither, but the box for whoever received it.
TEST(InvoicePage, EachDocumentPrintsWhatBelongsToIt) {
    struct Case {
        std::string type;
        bool bank, signatory, eoe;
    };
    const std::vector<Case> cases = {
        {"Sales", true, true, true},          {"Debit Note", true, true, true},
        {"Credit Note", false, true, true},   {"Purchase Order", false, true, true},
        {"Purchase", false, false, false},    {"Receipt Note", false, false, false},
    };
    for (const Case& c : cases) {
        InvoiceBooks b;
        b.co.books.set_meta("prt.bank_name", "HDFC Bank");
        b.co.books.set_meta("prt.bank_acno", "50200012345678");
        const bool supplier_side = c.type == "Purchase" || c.type == "Purchase Order" || c.type == "Receipt Note";
        Voucher v = b.voucher(c.type, {InvoiceBooks::line(b.pen, 2, 50)}, {}, supplier_side ? b.purchase : 0);
        RecordingPage p;
        invoice_copies(p, b.co.books, v);
        EXPECT_EQ(has(p, "Company's Bank Details"), c.bank) << c.type;
        EXPECT_EQ(has(p, ": 50200012345678"), c.bank) << c.type;
        EXPECT_EQ(has(p, "for Sharma Traders"), c.signatory) << c.type;
        EXPECT_EQ(has(p, "Authorised Signatory"), c.signatory) << c.type;
        EXPECT_EQ(has(p, "Received by"), !c.signatory) << c.type;
        EXPECT_EQ(has(p, "E. & O.E"), c.eoe) << c.type;
    }
}

// On A5 and A4, a long invoice of a company whose lines are long, to a buyer whose name is one long
// word, of goods whose name is a long word, at rates of crores: the names go over the lines
// their boxes and columns need (set smaller first, then broken with a hyphen) and never cross
// a rule; every figure stays inside its cell, set smaller but never under the least size; the
// bank's name and number and the remarks print whole; nothing is cut with "..", nothing is drawn
// over anything.
TEST(InvoicePage, LongNamesAndCroresStayInsideTheirCells) {
    for (const std::string paper : {"A5", "A4"}) {
        SCOPED_TRACE(paper);
        InvoiceBooks b;
        b.co.books.set_meta("prt.paper", paper);
        b.co.books.set_meta("prt.bank_name", "State Bank of India, Hadapsar Industrial Estate Branch");
        b.co.books.set_meta("prt.bank_acno", "30001234567890");
        b.co.books.set_meta("prt.narr", "Yes");
        CompanyInfo info = b.co.books.info;
        info.name = "Shree Mahalaxmi Agro Industrial Products and Engineering Exports Private Limited";
        info.address = "Plot 45, MIDC Industrial Estate, Hadapsar";
        info.city = "Pune";
        info.pin = "411013";
        info.state = "Maharashtra";
        info.email = "accounts@mahalaxmi-agro-exports.example.com";
        b.co.books.alter_company(info);
        const std::string buyer = "SuperCalifragilisticExpialidociousTradingCompanyPvtLtd";
        Ledger party = b.named(buyer, "Sundry Debtors");
        party.state = "Karnataka";
        party.gstin = gstin_with_check("29AAACM1234K1Z");
        party.address = "No 12, 4th Cross, Peenya Industrial Area Phase II";
        b.party = b.co.books.save_ledger(party);
        const std::string goods = "Polyoxyethylenesorbitanmonooleate Technical Grade";
        const int64_t poly = b.item(goods, "3402", 18);
        // Enough lines to go on over pages, carrying their amounts forward.
        std::vector<InvLine> lines = {InvoiceBooks::line(poly, 1, 9'876'543'210.99),
                                      InvoiceBooks::line(b.pen, 1'000, 98'765'432.10)};
        for (int i = 0; i < 40; ++i) lines.push_back(InvoiceBooks::line(b.ink, 1, 9'876'543.21));
        int64_t goods_total = 0;
        for (const InvLine& l : lines) goods_total += l.amount;
        Voucher v = b.sale(lines, {CompanyFixture::entry(b.igst, -goods_total * 18 / 100)});
        v.narration = "Against purchase order PO/MSCAMF/2026-27/000123 dated 1-Apr-26, delivered to Peenya godown";
        v.ship_name = "Mahalaxmi Agro Exports Silvassa Warehouse and Container Freight Station";
        v.ship_state = "Dadra & Nagar Haveli and Daman & Diu";
        RecordingPage p;
        invoice_copies(p, b.co.books, v);
        EXPECT_EQ(cut_texts(p), std::vector<std::string>{});
        EXPECT_EQ(overlapping_texts(p), std::vector<std::string>{});
        EXPECT_EQ(texts_across_rules(p), std::vector<std::string>{});
        EXPECT_EQ(texts_past(p, p.width - 30), std::vector<std::string>{});
        EXPECT_EQ(texts_below_least_size(p), std::vector<std::string>{});
        EXPECT_EQ(drawn_outside(p, p.height), std::vector<std::string>{});
        std::vector<std::string> texts;
        for (const Call& c : p.texts()) texts.push_back(c.text);
        for (const std::string& whole :
             {buyer, goods, info.name, v.narration, v.ship_name,
              std::string("Dadra & Nagar Haveli and Daman & Diu, Code : 26"),
              std::string("Plot 45, MIDC Industrial Estate, Hadapsar, Pune, 411013"),
              std::string(": State Bank of India, Hadapsar Industrial Estate Branch"),
              std::string("9,87,65,43,210.99"), std::string("11,65,43,20,988.97"), std::string("98,76,54,32,100.00")})
            EXPECT_TRUE(printed_whole(texts, whole)) << whole;
        EXPECT_TRUE(has(p, ": 30001234567890"));
        // As a PDF in the faces' own measures: a valid file, its figures whole, nothing cut.
        PdfPage vector(paper == "A5" ? kA5Short : kA4Short, paper == "A5" ? kA5Long : kA4Long);
        invoice_copies(vector, b.co.books, v);
        const std::string pdf = saved(b.co.dir, "invoice-" + paper + ".pdf", write_vector_pdf(vector));
        EXPECT_EQ(run("qpdf --check '" + pdf + "'").status, 0);
        const std::string text = run("pdftotext -layout '" + pdf + "' -").out;
        for (const char* figure : {"9,87,65,43,210.99", "11,65,43,20,988.97", "98,76,54,32,100.00", "30001234567890"})
            EXPECT_NE(text.find(figure), std::string::npos) << figure << "\n" << text;
        EXPECT_EQ(text.find(".."), std::string::npos) << text;
    }
}

// Small alignment: the carried and brought forward captions, and every right-aligned italic
// caption of the table, keep the cell padding upright texts keep from the column rule; the
// tax summary's HSN/SAC codes stand as far in from the frame as the blocks around them; on A5
// the two-line heads ("No.", "(Incl. of Tax)") are set at their size, never under 6 points.
TEST(InvoicePage, TextsKeepTheirCellPadding) {
    InvoiceBooks b;
    b.co.books.set_meta("prt.paper", "A5");
    std::vector<InvLine> lines;
    for (int i = 0; i < 40; ++i) lines.push_back(InvoiceBooks::line(b.pen, 1, 10));
    const Voucher v = b.sale(lines, {CompanyFixture::entry(b.cgst, -3600), CompanyFixture::entry(b.sgst, -3600)});
    RecordingPage p = b.print(v);
    // The description column's right rule: the column rule nearest left of the HSN/SAC head.
    const Call* hsn_head = find_text(p, "HSN/SAC");
    ASSERT_NE(hsn_head, nullptr);
    double rule = 0;
    for (const Call& c : p.calls)
        if (c.op == "line" && c.x == c.x2 && c.x < hsn_head->x) rule = std::max(rule, c.x);
    ASSERT_GT(rule, 60);
    for (const Call& c : p.texts()) {
        if (c.text == "Carried Forward" || c.text == "Brought Forward" || c.text == "Output CGST") {
            const double right = c.x + p.text_width(c.text, c.bold, c.size) + 0.15 * c.size;
            EXPECT_LE(right, rule - 3 + 1e-9) << c.text;
        }
        if (c.text == "No." || c.text == "(Incl. of Tax)") {
            EXPECT_DOUBLE_EQ(c.size, 6.6) << c.text;
        }
        if (c.text == "9608" && c.size == 7.6) {  // the summary's row, not the item's
            EXPECT_DOUBLE_EQ(c.x, 34) << c.text;  // the blocks under the table begin at 34
        }
    }
    EXPECT_TRUE(has(p, "Carried Forward"));
    EXPECT_TRUE(has(p, "9608"));
}

}  // namespace

}  // namespace invoice_page_test
