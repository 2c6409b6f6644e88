// The voucher screen of a company under the composition scheme (its purchases cost their tax,
// its bills of supply carry none) and of a note that corrects an invoice made before the
// item's GST rate changed: what the screen shows is what the books and the returns keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/books.h"
#include "platform/recording_canvas.h"
#include "tests/support/gst_company.h"
#include "tests/support/least_window.h"
#include "tests/support/voucher_app.h"

namespace gst_regimes_test {

namespace {

// gst_company's books, under composition (1 %) from 1-Apr-26, with a local supplier.
void composition_company(CompanyFixture& c) {
    gst_company(c);
    c.books.info.gst_reg_hist = "20260401|Composition";
    c.books.info.gst_comp_rate = 1;
    c.books.alter_company(c.books.info);
    Ledger supplier;
    supplier.name = "Patel Metals";
    supplier.grp = c.group("Sundry Creditors");
    supplier.state = "Rajasthan";
    c.books.save_ledger(supplier);
}

// gst_company's books with the same local supplier, under the regular scheme.
void regular_company(CompanyFixture& c) {
    gst_company(c);
    Ledger supplier;
    supplier.name = "Patel Metals";
    supplier.grp = c.group("Sundry Creditors");
    supplier.state = "Rajasthan";
    c.books.save_ledger(supplier);
}

// Runs of spaces as one: the words of a note read the same whichever line they went to.
std::string words_of(const std::string& text) {
    std::string out;
    for (char ch : text)
        if (ch != ' ' || (!out.empty() && out.back() != ' ')) out += ch;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::vector<std::string> column_keys(VoucherScreen* s) {
    std::vector<std::string> keys;
    for (const ItemColumn& c : s->columns) keys.push_back(c.key);
    return keys;
}

bool has(const std::vector<std::string>& list, const std::string& what) {
    return std::find(list.begin(), list.end(), what) != list.end();
}

// The ledger names of the lines the screen lays out under the items.
std::vector<std::string> lines_shown(VoucherScreen* s) {
    std::vector<std::string> shown;
    s->relayout();
    for (const Cell& c : s->cells)
        if (c.key.size() > 4 && c.key[0] == 'x' && c.key.compare(c.key.size() - 4, 4, ":led") == 0) {
            const std::string name = c.get();
            if (!name.empty()) shown.push_back(name);
        }
    return shown;
}

// Types the party, the sales or purchase ledger and one line of Widget from the North godown.
void enter_widgets(VoucherApp& v, const std::string& party, const std::string& ledger, const std::string& qty,
                   const std::string& rate) {
    ASSERT_TRUE(v.type("party", party));
    ASSERT_TRUE(v.type("sl", ledger));
    ASSERT_TRUE(v.type("i0:item", "Widget"));
    ASSERT_TRUE(v.type("i0:god", "North"));
    ASSERT_TRUE(v.type("i0:qty", qty));
    ASSERT_TRUE(v.type("i0:rate", rate));
}

}  // namespace

TEST(CompositionVoucher, PurchaseTaxIsPartOfTheCostAndNoTaxLedgerIsDebited) {
    VoucherApp v(composition_company);
    v.app.books.today = 20260510;
    VoucherScreen* s = v.open("Purchase");
    ASSERT_NE(s, nullptr);
    ASSERT_NO_FATAL_FAILURE(enter_widgets(v, "Patel Metals", "Purchase", "20", "60"));
    // 20 x 60 with the supplier's 18 %: 1,416.00, and no tax line to take credit in.
    EXPECT_EQ(s->items[0].amount, "1,416.00");
    // Enter through the amount as shown leaves it worked out, at the price typed.
    ASSERT_TRUE(v.type("i0:amt", "1,416.00"));
    EXPECT_EQ(s->items[0].rate, "60.00");
    EXPECT_FALSE(s->items[0].amount_fixed);
    const std::vector<std::string> shown = lines_shown(s);
    EXPECT_FALSE(has(shown, "CGST"));
    EXPECT_FALSE(has(shown, "SGST"));
    s->relayout();
    v.accept();
    EXPECT_EQ(s->error, "");
    const int64_t id = v.last_voucher();
    EXPECT_EQ(v.entries(id), (std::vector<std::string>{"Patel Metals -141600", "Purchase 141600"}));
    const int64_t widget = v.books().item_by_name("Widget")->id;
    EXPECT_EQ(v.books().stock_value(widget, 20260401, 20260531).closing_value, 141600);
}

TEST(CompositionVoucher, BillOfSupplyTakesThePriceTypedWithoutRatesOrTaxLines) {
    VoucherApp v(composition_company);
    v.app.books.today = 20260510;
    VoucherScreen* s = v.open("Sales");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(v.type("party", "Jain Stores"));
    ASSERT_TRUE(v.type("sl", "Sales"));
    s->relayout();
    const std::vector<std::string> columns = column_keys(s);
    EXPECT_FALSE(has(columns, "irate")) << "no tax to take out of a price";
    EXPECT_FALSE(has(columns, "gst"));
    EXPECT_TRUE(has(columns, "hsn"));
    ASSERT_TRUE(v.type("i0:item", "Widget"));
    ASSERT_TRUE(v.type("i0:god", "North"));
    ASSERT_TRUE(v.type("i0:qty", "10"));
    ASSERT_TRUE(v.type("i0:rate", "118"));
    EXPECT_EQ(s->items[0].amount, "1,180.00");
    const std::vector<std::string> shown = lines_shown(s);
    for (const char* tax : {"CGST", "SGST", "IGST"}) EXPECT_FALSE(has(shown, tax)) << tax;
    s->relayout();
    v.accept();
    EXPECT_EQ(s->error, "");
    EXPECT_EQ(v.entries(v.last_voucher()), (std::vector<std::string>{"Jain Stores 118000", "Sales -118000"}));
}

TEST(CompositionVoucher, RegularDatesKeepTaxLinesAndTheInclusiveRate) {
    // The same books before the switch: a regular company's invoice as ever.
    VoucherApp v([](CompanyFixture& c) {
        composition_company(c);
        c.books.info.gst_reg_hist = "20260401|Regular;20260701|Composition";
        c.books.alter_company(c.books.info);
    });
    v.app.books.today = 20260510;
    VoucherScreen* s = v.open("Purchase");
    ASSERT_NE(s, nullptr);
    ASSERT_NO_FATAL_FAILURE(enter_widgets(v, "Patel Metals", "Purchase", "20", "60"));
    EXPECT_EQ(s->items[0].amount, "1,200.00");
    EXPECT_TRUE(has(column_keys(s), "irate"));
    s->relayout();
    v.accept();
    EXPECT_EQ(v.entries(v.last_voucher()),
              (std::vector<std::string>{"Patel Metals -141600", "Purchase 120000", "CGST 10800", "SGST 10800"}));
}

TEST(CompositionVoucher, ReverseChargeNoteNamesTheStatementTheCompanyFiles) {
    VoucherApp v(composition_company);
    v.app.books.today = 20260510;
    VoucherScreen* s = v.open("Purchase");
    ASSERT_NE(s, nullptr);
    ASSERT_NO_FATAL_FAILURE(enter_widgets(v, "Patel Metals", "Purchase", "10", "100"));
    ASSERT_TRUE(v.type("rcm", "Yes"));
    // Under reverse charge the supplier is paid the price alone; the company pays the tax.
    EXPECT_EQ(s->items[0].amount, "1,000.00");
    RecordingCanvas canvas{1280, 800};
    v.app.paint(canvas);
    const auto* drawn = canvas.find_text_containing("Tax on reverse charge");
    ASSERT_NE(drawn, nullptr);
    const std::string note = drawn->text;
    EXPECT_NE(note.find("CMP-08"), std::string::npos) << note;
    EXPECT_EQ(note.find("GSTR-3B"), std::string::npos) << note;
    EXPECT_NE(note.find("CGST 90.00   SGST 90.00"), std::string::npos) << note;
    s->relayout();
    v.accept();
    EXPECT_EQ(s->error, "");
    EXPECT_EQ(v.entries(v.last_voucher()), (std::vector<std::string>{"Patel Metals -100000", "Purchase 100000"}));
}

// An invoice of over a hundred crores under reverse charge, in the least window: the note goes
// on over as many lines as it needs inside the screen area, every word and figure of it read,
// the amounts kept together, and the row below it (a sale's e-commerce operator) moved down
// clear of it.
TEST(ReverseChargeNote, ReadWholeInTheLeastWindow) {
    struct Case {
        const char* name;
        void (*books)(CompanyFixture&);
        const char* type;
        const char* party;
        const char* sentence;
    } cases[] = {
        {"regular purchase", regular_company, "Purchase", "Patel Metals",
         "Tax on reverse charge (paid by the company, shown in GSTR-3B 3.1(d) and ITC 4A(3)):"},
        {"composition purchase", composition_company, "Purchase", "Patel Metals",
         "Tax on reverse charge (paid by the company, shown in CMP-08 row 2, inward supplies under reverse "
         "charge):"},
        {"regular sale", regular_company, "Sales", "Jain Stores", "Tax on reverse charge (paid by the buyer, GSTR-1 4B):"},
    };
    const std::string amounts = "CGST 11,11,11,110.10   SGST 11,11,11,110.10";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoucherApp v(c.books);
        v.app.books.today = 20260510;
        VoucherScreen* s = v.open(c.type);
        ASSERT_NE(s, nullptr);
        // 1,000 at 12,34,567.89: 1,23,45,67,890.00 taxable, 9 % of it each of CGST and SGST.
        ASSERT_NO_FATAL_FAILURE(enter_widgets(v, c.party, c.type, "1000", "1234567.89"));
        ASSERT_TRUE(v.type("rcm", "Yes"));
        const std::string operator_gstin = gstin_with_check("29AABCF1234K1Z");
        if (std::string(c.type) == "Sales") {
            ASSERT_TRUE(v.type("eco", operator_gstin));
        }
        ASSERT_TRUE(v.type("narr", "Steel coils for the new shed"));
        RecordingCanvas canvas{least_window::kWidth, least_window::kHeight};
        v.app.paint(canvas);
        least_window::expect_fits(canvas);

        const auto& texts = canvas.texts();
        size_t first = texts.size();
        for (size_t i = 0; i < texts.size() && first == texts.size(); ++i)
            if (texts[i].text.rfind("Tax on reverse charge", 0) == 0) first = i;
        ASSERT_LT(first, texts.size());
        std::string joined;
        bool amounts_together = false;
        for (size_t i = first; i < texts.size() && texts[i].box.left == texts[first].box.left &&
                               texts[i].colour == texts[first].colour;
             ++i) {
            EXPECT_EQ(texts[i].drawn, texts[i].text) << "cut";
            joined += texts[i].drawn + " ";
            if (texts[i].drawn.find(amounts) != std::string::npos) amounts_together = true;
        }
        EXPECT_EQ(words_of(joined), words_of(std::string(c.sentence) + " " + amounts));
        EXPECT_TRUE(amounts_together) << joined;
        if (std::string(c.type) == "Sales") {
            EXPECT_NE(canvas.find_text_containing(operator_gstin), nullptr);
        }
    }
}

TEST(NoteAfterRateChange, CreditNoteTakesTheRateOfItsOriginalInvoice) {
    VoucherApp v([](CompanyFixture& c) {
        gst_company(c);
        Ledger shop = *c.books.ledger_by_name("Jain Stores");
        shop.gstin = gstin_with_check("08AAPFU0939F1Z");
        shop.reg_type = "Regular";
        c.books.save_ledger(shop);
        StockItem widget = *c.books.item_by_name("Widget");
        widget.gst_hist = "20260401|12|8471;20260922|18|8471";
        c.books.save_item(widget);
    });
    v.app.books.today = 20260910;
    VoucherScreen* s = v.open("Sales");
    ASSERT_NE(s, nullptr);
    ASSERT_NO_FATAL_FAILURE(enter_widgets(v, "Jain Stores", "Sales", "10", "100"));
    s->relayout();
    v.accept();
    EXPECT_EQ(v.entries(v.last_voucher()),
              (std::vector<std::string>{"Jain Stores 112000", "Sales -100000", "CGST -6000", "SGST -6000"}));

    // Two returned on 6-Oct-26, after the rate went up: the note names invoice 1 of 10-Sep-26.
    v.app.books.today = 20261006;
    s = v.open("Credit Note");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(v.type("ref", "1"));
    ASSERT_TRUE(v.type("refdate", "10-9-2026"));
    ASSERT_NO_FATAL_FAILURE(enter_widgets(v, "Jain Stores", "Sales", "2", "100"));
    EXPECT_EQ(s->rate_date(), 20260910);
    s->relayout();
    v.accept();
    EXPECT_EQ(s->error, "");
    EXPECT_EQ(v.entries(v.last_voucher()),
              (std::vector<std::string>{"Jain Stores -22400", "Sales 20000", "CGST 1200", "SGST 1200"}));

    // A note that names no invoice takes the rates of its own date.
    s = v.open("Credit Note");
    ASSERT_NE(s, nullptr);
    ASSERT_NO_FATAL_FAILURE(enter_widgets(v, "Jain Stores", "Sales", "1", "100"));
    s->relayout();
    v.accept();
    EXPECT_EQ(v.entries(v.last_voucher()),
              (std::vector<std::string>{"Jain Stores -11800", "Sales 10000", "CGST 900", "SGST 900"}));
}

}  // namespace gst_regimes_test
