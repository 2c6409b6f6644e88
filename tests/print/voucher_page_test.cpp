/*
 * Drives voucher_page and its helpers against a RecordingPage, which keeps each text and line
 * call, and checks what lands on the page: company heading lines that follow the books' settings,
 * the cash and journal layouts, amounts in words, page breaks that carry sums forward, and long
 * names printed whole inside the page. CompanyFixture supplies books with ledgers such as Cash and
 * Sales. Each test builds a Voucher, calls voucher_page with a voucher type or with nullptr, and
 * then searches the recorded calls. One test also draws onto a PdfPage and checks the written PDF
 * with qpdf and pdftotext.
 */
#include "print/voucher_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "core/voucher.h"
#include "print/amount_words.h"
#include "print/company_block.h"
#include "print/pdf_file.h"
#include "print/pdf_page.h"
#include "tests/support/company_fixture.h"
#include "tests/support/page_rules.h"
#include "tests/support/recording_page.h"
#include "tests/support/shell_run.h"

namespace voucher_page_test {

namespace {

using Call = RecordingPage::Call;

// Only a whole, exact text matches: a phrase drawn in several pieces, or with extra blanks, is not
// found.
bool has_text(const RecordingPage& p, const std::string& text) {
    for (const Call& c : p.texts())
        if (c.text == text) return true;
    return false;
}

// Returns the address of the first matching call in p.calls, so the pointer is valid only while p
// lives and its call list is not changed.
const Call* find_text(const RecordingPage& p, const std::string& text) {
    for (const Call& c : p.calls)
        if (c.op == "text" && c.text == text) return &c;
    return nullptr;
}

// Amounts are in hundredths and signed: 500000 prints as 5,000.00, and the tests pair each
// positive entry with an equal negative one so the voucher balances.
LedgerEntry entry(int64_t ledger, int64_t amount) {
    LedgerEntry e;
    e.ledger = ledger;
    e.amount = amount;
    return e;
}

// The result of ledger_by_name is used without a check, so the name must exist in the fixture's
// books.
int64_t ledger_id(Books& books, const std::string& name) { return books.ledger_by_name(name)->id; }

TEST(CompanyBlock, LinesFollowTheSettings) {
    CompanyFixture co;
    CompanyInfo info = co.books.info;
    info.name = "Sharma Traders";
    // A mailing name of blanks and an empty email: five lines are expected, and the address line
    // joins address, city and PIN but leaves out the state.
    info.mailing = "   ";
    info.address = "12 MI Road";
    info.city = "Jaipur";
    info.pin = "302001";
    info.state = "Rajasthan";
    info.gstin = "08ABCDE1234F1Z5";
    info.phone = "0141-222";
    info.email = "";
    co.books.alter_company(info);
    std::vector<PrintLine> lines = company_block(co.books);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].text,
              "Sharma Traders");  // a mailing name of blanks falls back to the name
    EXPECT_TRUE(lines[0].bold);
    EXPECT_EQ(lines[1].text, "12 MI Road, Jaipur, 302001");
    EXPECT_EQ(lines[2].text, "GSTIN/UIN: 08ABCDE1234F1Z5");
    EXPECT_EQ(lines[3].text, "State Name : Rajasthan, Code : 08");
    EXPECT_EQ(lines[4].text, "Contact : 0141-222");
    // With both settings at "No", the address and contact lines go, leaving three; with the state
    // set to a name it has no code for, the state line has no code even though the GSTIN is
    // unchanged.
    co.books.set_meta("prt.co_addr", "No");
    co.books.set_meta("prt.co_contact", "No");
    info.state = "Atlantis";
    co.books.alter_company(info);
    lines = company_block(co.books);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].text, "GSTIN/UIN: 08ABCDE1234F1Z5");
    EXPECT_EQ(lines[2].text, "State Name : Atlantis");
}

TEST(VoucherPage, PaymentInTheCashLayout) {
    CompanyFixture co;
    VoucherType type;
    type.name = "Payment";
    type.base = "Payment";
    Voucher v;
    v.number = "";
    v.date = 20260415;
    // A Sales debit of 500000 and a Cash credit of -500000 give 5,000.00 and the words for five
    // thousand.
    v.entries = {entry(ledger_id(co.books, "Sales"), 500000), entry(ledger_id(co.books, "Cash"), -500000)};
    RecordingPage p;
    voucher_page(p, co.books, v, &type);
    EXPECT_TRUE(has_text(p, "Account :"));
    EXPECT_TRUE(has_text(p, "Through :"));
    EXPECT_TRUE(has_text(p, "-"));
    EXPECT_TRUE(has_text(p, "Receiver's Signature :"));
    EXPECT_TRUE(has_text(p, "INR Five Thousand Only"));
    EXPECT_TRUE(has_text(p, "\u20B9 5,000.00"));
    // Cash stands under "Through :" without an amount: one 5,000.00 in the list.
    const auto texts = p.texts();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const Call& c) { return c.text == "5,000.00"; }), 1);
    // No "begin" call: a voucher that fits is drawn on the page it is given, without starting a
    // new one.
    EXPECT_EQ(std::count_if(p.calls.begin(), p.calls.end(), [](const Call& c) { return c.op == "begin"; }), 0);

    // The base, not the name, picks the signature labels: a Receipt base adds "Received by :", and
    // a Contra base has neither label.
    type.base = "Receipt";
    RecordingPage r;
    voucher_page(r, co.books, v, &type);
    EXPECT_TRUE(has_text(r, "Received by :"));
    type.base = "Contra";
    RecordingPage c;
    voucher_page(c, co.books, v, &type);
    EXPECT_FALSE(has_text(c, "Received by :"));
    EXPECT_FALSE(has_text(c, "Receiver's Signature :"));
}

// A journal and a receipt of hundreds of crores with paise on A5: their amount in words goes
// over the lines its room needs, inside the frame, printed whole.
TEST(VoucherPage, WordsOfLargeAmountsWrapInsideTheFrameOnA5) {
    CompanyFixture co;
    co.books.set_meta("prt.paper", "A5");
    const int64_t amount = 52'611'912'345'677;
    Voucher v;
    v.date = 20260415;
    v.entries = {entry(ledger_id(co.books, "Cash"), amount), entry(ledger_id(co.books, "Sales"), -amount)};
    VoucherType receipt;
    receipt.name = receipt.base = "Receipt";
    for (const VoucherType* type : std::vector<const VoucherType*>{nullptr, &receipt}) {
        SCOPED_TRACE(type ? "receipt" : "journal");
        RecordingPage p;
        // Sets the page size from the books, so the checks below that use p.width and p.height
        // follow the A5 setting made above.
        p.paper_size(co.books, false);
        voucher_page(p, co.books, v, type);
        EXPECT_EQ(texts_past(p, p.width - 30), std::vector<std::string>{});
        EXPECT_EQ(drawn_outside(p, p.height), std::vector<std::string>{});
        std::vector<std::string> texts;
        for (const Call& c : p.texts()) texts.push_back(c.text);
        // The words may run over several drawn lines, so printed_whole is given every drawn text
        // to find them in.
        EXPECT_TRUE(printed_whole(texts, inr_words(amount))) << inr_words(amount);
    }
}

// A company whose name, address and contact lines are long, as a tester's was.
void long_particulars(CompanyFixture& co) {
    CompanyInfo info = co.books.info;
    info.name = "Shree Mahalaxmi Agro Industrial Products and Engineering Exports Private Limited";
    info.address = "Plot 45, MIDC Industrial Estate, Hadapsar";
    info.city = "Pune";
    info.pin = "411013";
    info.state = "Maharashtra";
    info.phone = "020-26870000";
    info.email = "accounts@mahalaxmi-agro-exports.example.com";
    co.books.alter_company(info);
}

std::vector<std::string> all_texts(const RecordingPage& p) {
    std::vector<std::string> out;
    for (const Call& c : p.texts()) out.push_back(c.text);
    return out;
}

// A receipt of crores from a party whose name is long into a bank ledger named with its account
// number, on A5 and A4: the party, the bank with the whole number and the company's address to
// its PIN print whole over the lines they need, nothing cut with "..", nothing over anything.
TEST(VoucherPage, AReceiptPrintsItsLongNamesWhole) {
    // Each paper gets a fresh fixture, so the paper setting and the ledgers of one pass do not
    // carry into the next.
    for (const std::string paper : {"A5", "A4"}) {
        SCOPED_TRACE(paper);
        CompanyFixture co;
        long_particulars(co);
        co.books.set_meta("prt.paper", paper);
        const std::string party_name = "Maharashtra State Co-operative Agricultural Marketing Federation Limited";
        const std::string bank_name = "State Bank of India Current Account No 30001234567890";
        const int64_t party = co.ledger(party_name, "Sundry Debtors");
        const int64_t bank = co.ledger(bank_name, "Bank Accounts");
        // 1'234'567'890'123 hundredths is 12345678901.23, which the grouping checked below prints
        // as 12,34,56,78,901.23.
        Voucher v = co.voucher("Receipt", 20260412, {entry(party, -1'234'567'890'123), entry(bank, 1'234'567'890'123)});
        v.number = "1";
        RecordingPage p;
        p.paper_size(co.books, false);
        voucher_page(p, co.books, v, co.books.vtype_by_name("Receipt"));
        EXPECT_EQ(cut_texts(p), std::vector<std::string>{});
        EXPECT_EQ(overlapping_texts(p), std::vector<std::string>{});
        EXPECT_EQ(texts_past(p, p.width - 30), std::vector<std::string>{});
        const std::vector<std::string> texts = all_texts(p);
        for (const std::string& whole : {party_name, bank_name, co.books.info.name,
                                         std::string("Plot 45, MIDC Industrial Estate, Hadapsar, Pune, 411013")})
            EXPECT_TRUE(printed_whole(texts, whole)) << whole;
        EXPECT_TRUE(has_text(p, "12,34,56,78,901.23"));
        // As a PDF in the face's own measures: a valid file, the number and the PIN whole.
        PdfPage vector(paper == "A5" ? kA5Short : kA4Short, paper == "A5" ? kA5Long : kA4Long);
        vector.begin_page();
        voucher_page(vector, co.books, v, co.books.vtype_by_name("Receipt"));
        vector.end_page();
        // qpdf checks the file's structure, and pdftotext -layout gives the text searched for the
        // account number, the PIN, the amount and any "..".
        const std::string pdf = saved(co.dir, "receipt-" + paper + ".pdf", write_vector_pdf(vector));
        EXPECT_EQ(run("qpdf --check '" + pdf + "'").status, 0);
        const std::string text = run("pdftotext -layout '" + pdf + "' -").out;
        for (const char* whole : {"30001234567890", "411013", "12,34,56,78,901.23"})
            EXPECT_NE(text.find(whole), std::string::npos) << whole << "\n" << text;
        EXPECT_EQ(text.find(".."), std::string::npos) << text;
    }
}

// A Stock Journal on A5 and A4 of a company whose lines are long: they keep clear of "No. : 1"
// and "Dated", and each stock line's name, quantity and the mark of its side print whole inside
// the Particulars column, before the Debit column begins.
TEST(VoucherPage, AStockJournalPrintsItsQuantitiesAndSidesWhole) {
    for (const std::string paper : {"A5", "A4"}) {
        SCOPED_TRACE(paper);
        CompanyFixture co;
        long_particulars(co);
        co.books.set_meta("prt.paper", paper);
        // The second item has no unit; the expected text shows it as "Nos".
        const int64_t coil = co.item("Hot Rolled Steel Coil", "Kg");
        const int64_t poly = co.item("Polyoxyethylenesorbitanmonooleate Technical Grade");
        Voucher v = co.voucher("Stock Journal", 20260413, {});
        v.number = "1";
        // Quantities 1000 and 1'00'000 print as 1,000 and 1,00,000, and in the expected texts the
        // last argument 1 shows as "(consumed)" and 2 as "(produced)".
        v.inv = {CompanyFixture::stock_line(coil, 1000, 5'000'000, 1),
                 CompanyFixture::stock_line(poly, 1'00'000, 5'000'000, 2)};
        RecordingPage p;
        p.paper_size(co.books, false);
        voucher_page(p, co.books, v, co.books.vtype_by_name("Stock Journal"));
        EXPECT_EQ(cut_texts(p), std::vector<std::string>{});
        EXPECT_EQ(overlapping_texts(p), std::vector<std::string>{});
        EXPECT_EQ(texts_past(p, p.width - 30), std::vector<std::string>{});
        EXPECT_TRUE(has_text(p, "No. : 1"));
        const std::vector<std::string> texts = all_texts(p);
        for (const std::string& whole :
             {std::string("Hot Rolled Steel Coil 1,000 Kg (consumed)"),
              std::string("Polyoxyethylenesorbitanmonooleate Technical Grade 1,00,000 Nos (produced)"),
              co.books.info.name})
            EXPECT_TRUE(printed_whole(texts, whole)) << whole;
        // The Particulars column ends where the Debit column begins.
        for (const Call& c : p.texts())
            if (c.x > 50 && c.x < 60 && c.y > 100) {
                // Texts whose left edge lies between 50 and 60 points, below y 100, are measured
                // at their own boldness and size; each must end at or before p.width - 30 - 200.
                EXPECT_LE(c.x + p.text_width(c.text, c.bold, c.size), p.width - 30 - 200) << c.text;
            }
    }
}

TEST(VoucherPage, ShortJournalTotalsAtFixedPlaces) {
    CompanyFixture co;
    Voucher v;
    // Cancelled and with no type, the heading is " Voucher (Cancelled)", whose leading blank
    // stands where a type name would go, as "Payment Voucher" shows in a later test.
    v.cancelled = true;
    v.date = 20260415;
    v.entries = {entry(ledger_id(co.books, "Cash"), 118000), entry(ledger_id(co.books, "Sales"), -118000)};
    // With f_toby at "1", both the "By " and the "To " prefixes are expected on the lines.
    co.books.set_meta("f_toby", "1");
    RecordingPage p;
    voucher_page(p, co.books, v, nullptr);
    EXPECT_TRUE(has_text(p, " Voucher (Cancelled)"));
    EXPECT_TRUE(has_text(p, "By "));
    EXPECT_TRUE(has_text(p, "To "));
    const Call* words = find_text(p, "INR One Thousand One Hundred Eighty Only");
    ASSERT_NE(words, nullptr);
    // 118000 hundredths is 1,180.00; the words sit at 272 + 25 = 297 and the signature at 272 + 75
    // = 347.
    EXPECT_DOUBLE_EQ(words->y, 272 + 25);
    const Call* sign = find_text(p, "Receiver's Signature");
    ASSERT_NE(sign, nullptr);
    EXPECT_DOUBLE_EQ(sign->y, 272 + 75);
}

TEST(VoucherPage, ALongVoucherContinuesAndTotalsEveryEntry) {
    CompanyFixture co;
    Voucher v;
    v.date = 20260415;
    v.number = "77";
    // 120 Sales lines of 10000 (100.00 each) against one Cash credit of -1200000 give a total of
    // 12,000.00, and the long narration adds to the length.
    v.narration = std::string(600, 'n') + " the rest of a long remark";
    const int64_t cash = ledger_id(co.books, "Cash"), sales = ledger_id(co.books, "Sales");
    for (int i = 0; i < 120; ++i) v.entries.push_back(entry(sales, 10000));
    v.entries.push_back(entry(cash, -1200000));
    VoucherType payment;
    payment.name = "Payment";
    payment.base = "Payment";
    for (const VoucherType* type : std::vector<const VoucherType*>{nullptr, &payment}) {
        SCOPED_TRACE(type ? "cash layout" : "journal layout");
        RecordingPage p;
        voucher_page(p, co.books, v, type);
        // Counting starts at 1 because the first page is the one handed in; each recorded "begin"
        // adds a page.
        int pages = 1;
        for (const Call& c : p.calls)
            if (c.op == "begin") ++pages;
        EXPECT_GE(pages, 3);
        EXPECT_TRUE(has_text(p, "continued to page 2"));
        // A later page says whose lines it holds.
        const std::string mark = " (page 2)   No. : 77   Dated : " + date_text(v.date);
        EXPECT_TRUE(has_text(p, (type ? "Payment Voucher" : " Voucher") + mark));
        // The total of all 120 lines.
        EXPECT_TRUE(has_text(p, type ? "\u20B9 12,000.00" : "12,000.00"));
        EXPECT_TRUE(has_text(p, "INR Twelve Thousand Only"));
        // Nothing below the page's bottom.
        for (const Call& c : p.calls) {
            // Every text baseline, and both ends of every line, must stay at or above 30 points
            // from the page's bottom.
            if (c.op == "text") { EXPECT_LE(c.y, p.height - 30) << c.text; }
            if (c.op == "line") { EXPECT_LE(std::max(c.y, c.y2), p.height - 30); }
        }
        // Each page that breaks carries its sums to the next, which brings them forward.
        const auto drawn_pages = pages_of(p);
        // For each pair of neighbouring pages, the row beside "Carried Forward" on the earlier
        // page must be non-empty, must not start blank, and must equal the row beside "Brought
        // Forward" on the later page.
        for (size_t n = 1; n < drawn_pages.size(); ++n) {
            const std::vector<std::string> carried = row_beside(drawn_pages[n - 1], "Carried Forward");
            ASSERT_FALSE(carried.empty()) << "page " << n;
            EXPECT_NE(carried[0], "") << "page " << n;
            EXPECT_EQ(row_beside(drawn_pages[n], "Brought Forward"), carried) << "page " << n + 1;
        }
    }
}

TEST(PartyBlock, LinesFollowTheFlagsAndMoveY) {
    RecordingPage p;
    PartyBox box{p, 100, 30, 300, true, false};
    party_block(box, "Buyer (Bill to)", "Gupta Stores", "", "08AAAAA0000A1Z5", "Rajasthan");
    // With the last flag off and no address, only the heading and the name are drawn, and y moves
    // down by 30.5 + 2.
    EXPECT_DOUBLE_EQ(box.y, 100 + 30.5 + 2);  // no GST lines with the flag off, no address
    ASSERT_EQ(p.texts().size(), 2u);
    RecordingPage q;
    PartyBox full{q, 100, 30, 300, true, true};
    party_block(full, "Buyer (Bill to)", "Gupta Stores", "Station Road", "08AAAAA0000A1Z5", "Rajasthan");
    // With the last flag on and an address, three more lines of 9.6 each are drawn: 100 + 30.5 +
    // 28.8 + 2 = 161.3.
    EXPECT_DOUBLE_EQ(full.y, 100 + 30.5 + 3 * 9.6 + 2);
    EXPECT_TRUE(has_text(q, ": Rajasthan, Code : 08"));
}

TEST(ItemsPageBreak, ContinuedOnTheNextPageWithHeads) {
    RecordingPage p;
    ItemsTable t{{p}};
    t.left = 30;
    t.right = 565;
    t.text_width = 535;
    // The page head draws its line and returns 68, the y where the table starts again on the new
    // page.
    t.page_head = [&p](int n) {
        p.text(30, 34, "head of page " + std::to_string(n), true, 12, false);
        return 68.0;
    };
    t.columns = {{"Description", "of Goods", 300, 'l'}, {"Amount", "", 235, 'r'}};
    t.xs = {30, 330};
    t.top = 200;
    t.y = 700;
    // At y 700 a row of 12 fits, so nothing is drawn.
    items_page_break(t, 12);
    EXPECT_TRUE(p.calls.empty());  // it fits
    // At 60 points above the bottom, the same row is expected to force a break: a continuation
    // note, the head of page 2 and the repeated column heads, including the second heading line
    // "of Goods".
    t.y = p.height - 60;
    items_page_break(t, 12);
    EXPECT_TRUE(has_text(p, "continued to page 2"));
    EXPECT_TRUE(has_text(p, "head of page 2"));
    EXPECT_TRUE(has_text(p, "of Goods"));
    EXPECT_EQ(t.page_no, 2);
    EXPECT_DOUBLE_EQ(t.top, 68);  // the table starts under the page's head
    // The new top is the head's 68, and y sits 34 points below it, under the repeated column
    // heads.
    EXPECT_DOUBLE_EQ(t.y, 68 + 34);
}

}  // namespace

}  // namespace voucher_page_test
