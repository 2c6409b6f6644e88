#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/number_text.h"
#include "core/voucher.h"
#include "print/ledger_account.h"
#include "print/pdf_file.h"
#include "print/pdf_page.h"
#include "tests/support/company_fixture.h"
#include "tests/support/page_rules.h"
#include "tests/support/recording_page.h"
#include "tests/support/shell_run.h"
#include "tests/support/two_line_voucher.h"

namespace ledger_account_test {

namespace {

using Call = RecordingPage::Call;

struct LedgerBook {
    CompanyFixture co;
    int64_t cash = 0, sales = 0;
    LedgerBook() {
        cash = co.books.ledger_by_name("Cash")->id;
        sales = co.books.ledger_by_name("Sales")->id;
    }
    // Cash debited by the amount (credited when negative) against Sales.
    int64_t cash_entry(int32_t date, int64_t amount) {
        return save_two_line_voucher(co.books, "Journal", date, cash, sales, amount);
    }
};

std::vector<std::string> texts_of(const RecordingPage& p) {
    std::vector<std::string> out;
    for (const Call& c : p.texts()) out.push_back(c.text);
    return out;
}

int count_of(const std::vector<std::string>& texts, const std::string& text) {
    int n = 0;
    for (const std::string& t : texts)
        if (t == text) ++n;
    return n;
}

TEST(LedgerAccount, OpeningReceiptClosingAndTotals) {
    LedgerBook b;
    b.cash_entry(20260410, 100000);
    b.cash_entry(20260510, -40000);
    RecordingPage p;
    ledger_account_print(p, b.co.books, b.cash, 20260501, 20260531, nullptr);
    const auto texts = texts_of(p);
    EXPECT_EQ(count_of(texts, "Opening Balance"), 1);
    EXPECT_EQ(count_of(texts, "Closing Balance"), 1);
    EXPECT_EQ(count_of(texts, "600.00"), 1);
    EXPECT_EQ(count_of(texts, "400.00"), 2);   // the line and the credit sum
    EXPECT_EQ(count_of(texts, "1,000.00"), 4);  // opening, debit sum, and both totals
    EXPECT_EQ(count_of(texts, "Sales"), 1);
    EXPECT_EQ(count_of(texts, "Ledger Account"), 1);
    // "By" before the closing balance, which stands in the Credit column.
    for (size_t i = 0; i + 1 < texts.size(); ++i)
        if (texts[i + 1] == "Closing Balance") { EXPECT_EQ(texts[i], "By"); }

    RecordingPage none;
    ledger_account_print(none, b.co.books, 987654, 20260501, 20260531, nullptr);
    EXPECT_TRUE(none.calls.empty());
}

TEST(LedgerAccount, SelectedVouchersAndPageBreaks) {
    LedgerBook b;
    std::set<int64_t> only;
    for (int i = 0; i < 90; ++i) {
        const int64_t id = b.cash_entry(20260501 + i % 28, 1000 + i);
        if (i % 30 == 0) only.insert(id);
    }
    RecordingPage sel;
    ledger_account_print(sel, b.co.books, b.cash, 20260501, 20260531, &only);
    const auto texts = texts_of(sel);
    EXPECT_EQ(count_of(texts, "3"), 1);
    EXPECT_EQ(count_of(texts, "4"), 0);

    RecordingPage all;
    ledger_account_print(all, b.co.books, b.cash, 20260501, 20260531, nullptr);
    int begins = 0, ends = 0;
    for (const Call& c : all.calls) {
        begins += c.op == "begin";
        ends += c.op == "end";
        if (c.op == "text") { EXPECT_LE(c.y, all.height - 40) << c.text; }
    }
    EXPECT_GE(begins, 2);
    EXPECT_EQ(begins, ends);
    EXPECT_EQ(count_of(texts_of(all), "Page 2"), 1);
    int serial_90 = 0;  // the serial column at x 34 counts every line
    for (const Call& c : all.texts()) serial_90 += c.text == "90" && c.x == 34;
    EXPECT_EQ(serial_90, 1);
}

// An account over several pages: each later page names the company, the account and the
// period, and brings forward the sums its page before carried; a two-digit day never runs
// into "To" or "By".
TEST(LedgerAccount, LaterPagesNameTheAccountAndBringTheSumsForward) {
    LedgerBook b;
    b.cash_entry(20260410, 500000);  // the opening of May: 5,000.00 Dr
    for (int i = 0; i < 90; ++i) b.cash_entry(20260510 + i % 18, i % 3 == 0 ? -(1000 + i) : 2000 + i);
    RecordingPage p;
    ledger_account_print(p, b.co.books, b.cash, 20260501, 20260531, nullptr);
    std::vector<std::vector<Call>> pages;
    for (const Call& c : p.calls) {
        if (c.op == "begin") pages.emplace_back();
        if (c.op == "text" && !pages.empty()) pages.back().push_back(c);
    }
    ASSERT_GE(pages.size(), 2u);
    auto row_of = [](const std::vector<Call>& texts, const std::string& caption) {
        std::vector<std::string> row;
        for (const Call& c : texts)
            if (c.text == caption)
                for (const Call& d : texts)
                    if (std::abs(d.y - c.y) < 1e-9 && &d != &c) row.push_back(d.text);
        return row;
    };
    for (size_t n = 1; n < pages.size(); ++n) {
        std::vector<std::string> texts;
        for (const Call& c : pages[n]) texts.push_back(c.text);
        EXPECT_GE(count_of(texts, b.co.books.info.name), 1) << "page " << n + 1;
        EXPECT_GE(count_of(texts, "Cash"), 1) << "page " << n + 1;
        EXPECT_GE(count_of(texts, "1-May-26 to 31-May-26"), 1) << "page " << n + 1;
        const std::vector<std::string> carried = row_of(pages[n - 1], "Carried Forward");
        ASSERT_EQ(carried.size(), 2u) << "page " << n;
        EXPECT_EQ(row_of(pages[n], "Brought Forward"), carried) << "page " << n + 1;
    }
    EXPECT_EQ(row_of(pages[1], "Brought Forward").at(0).empty(), false);
    // Each date ends before the "To"/"By" on its line.
    for (const Call& date : p.texts()) {
        if (date.text.size() < 9 || date.text.find("-May-26") == std::string::npos || date.x > 60) continue;
        for (const Call& side : p.texts())
            if ((side.text == "To" || side.text == "By") && std::abs(side.y - date.y) < 1e-9) {
                EXPECT_GT(side.x, date.x + p.text_width(date.text, false, date.size) + 2) << date.text;
            }
    }
}

// Cash's account on A5 with ever more vouchers, so that its closing block (the totals, with the
// closing balance or, where the last voucher closes the account, without) falls at every place
// down a page: the block ends the page it fits on, and where it does not fit the last voucher
// goes over with it; it never stands alone on a page under "Brought Forward". Nothing passes the
// foot and nothing is drawn over anything.
TEST(LedgerAccount, TheClosingBlockEndsThePageItFitsOnOrTakesTheLastVoucherAlong) {
    LedgerBook b;
    b.co.books.set_meta("prt.paper", "A5");
    int64_t balance = 0;
    int moved = 0;  // prints whose last voucher went over with the block
    for (int n = 1; n <= 36; ++n) {
        b.cash_entry(20260501 + n % 28, 1000 + n);
        balance += 1000 + n;
        for (const bool closed : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + " vouchers" + (closed ? " and one that closes the account" : ""));
            const int64_t last = closed ? b.cash_entry(20260530, -balance) : 0;
            RecordingPage p;
            ledger_account_print(p, b.co.books, b.cash, 20260501, 20260531, nullptr);
            if (closed) b.co.books.delete_voucher(last);
            EXPECT_EQ(count_of(texts_of(p), "Closing Balance"), closed ? 0 : 1);
            EXPECT_EQ(pages_without(p, account_voucher_line), std::vector<int>{});
            EXPECT_EQ(drawn_outside(p, p.height - 50), std::vector<std::string>{});
            EXPECT_EQ(overlapping_texts(p), std::vector<std::string>{});
            // The last voucher went over with the block only where the page before had no room
            // left for both: its sums were carried from within a voucher's line (14 points with
            // its gap) and the block (34.6 points with a closing balance, 30.6 without, less the
            // 15 kept for the sums) of the foot (65 points above the paper's edge).
            const auto pages = pages_of(p);
            int on_last = 0;
            for (const Call& c : pages.back()) on_last += account_voucher_line(c);
            if (!closed) {
                // The PDF as an outside reader reads it: its last page holds a voucher's line (its
                // serial and date) and the closing balance.
                PdfPage vector(kA4Short, kA4Long);
                ledger_account_print(vector, b.co.books, b.cash, 20260501, 20260531, nullptr);
                const std::string pdf = saved(b.co.dir, "cash.pdf", write_vector_pdf(vector));
                EXPECT_EQ(run("qpdf --check '" + pdf + "'").status, 0);
                const std::vector<std::string> read = pdf_pages_text(pdf);
                ASSERT_EQ(read.size(), pages.size());
                EXPECT_NE(read.back().find("Closing Balance"), std::string::npos);
                EXPECT_TRUE(std::regex_search(read.back(), std::regex(R"((^|\n)\s*\d+\s+\d{1,2}-May-26)")))
                    << read.back();
            }
            if (pages.size() >= 2 && on_last == 1) {
                ++moved;
                double carried = 0;
                for (const Call& c : pages[pages.size() - 2])
                    if (c.op == "text" && c.text == "Carried Forward") carried = c.y;
                EXPECT_GT(carried - 2 + 14 + (closed ? 30.6 : 34.6) - 15, p.height - 65);
            }
        }
    }
    EXPECT_GT(moved, 0);
}

// A party's account with a crore-sized invoice of a long-named item: the item's name prints
// whole over lines of its own above its quantity and rate, every amount and the voucher number
// print whole, and the detail ledgers give way to their amounts.
TEST(LedgerAccount, FiguresPrintWholeAndLongNamesGiveWay) {
    LedgerBook b;
    const int64_t party = b.co.ledger("Mehta Stores", "Sundry Debtors");
    const int64_t tax = b.co.ledger(std::string(60, 'T') + " Output CGST", "Duties & Taxes");
    const std::string long_name = "Cotton Shirting Fabric Premium Quality Sixty Inch Width Roll Pack";
    const int64_t cloth = b.co.item(long_name, "Kg");
    const int64_t goods = 999999999999;  // 9,99,99,99,999.99
    LedgerEntry sale = CompanyFixture::entry(b.sales, -goods);
    sale.inv = {CompanyFixture::line(cloth, 123456.125, 81000000, goods)};
    Voucher v = b.co.voucher("Sales", 20260410,
                             {CompanyFixture::entry(party, goods + 900000), sale, CompanyFixture::entry(tax, -900000)});
    v.number = "INV/2026-27/0000012345";
    b.co.books.save_voucher(v);
    RecordingPage p;
    ledger_account_print(p, b.co.books, party, 20260401, 20260430, nullptr);
    const auto texts = texts_of(p);
    // The quantity and the rate (on a line of their own or together) whole.
    std::string all;
    for (const std::string& t : texts) all += t + "\n";
    for (const char* whole : {"\nINV/2026-27/0000012345\n", "\n10,00,00,08,999.99\n", "\n1,23,456.125 Kg",
                              "8,10,00,000.00/Kg\n", "\n9,99,99,99,999.99\n", "\n9,000.00 Cr\n"})
        EXPECT_NE(all.find(whole), std::string::npos) << whole << "\n" << testing::PrintToString(texts);
    const Call* name = nullptr;
    const Call* middle = nullptr;
    const std::vector<Call> drawn = p.texts();
    for (const Call& c : drawn) {
        if (c.text.rfind("Cotton", 0) == 0) name = &c;
        if (c.text.rfind("1,23,456.125", 0) == 0) middle = &c;
        if (c.text.find_first_of("0123456789") != std::string::npos) {
            EXPECT_EQ(c.text.find(".."), std::string::npos) << c.text;
        }
    }
    ASSERT_NE(name, nullptr);
    ASSERT_NE(middle, nullptr);
    // The long name prints whole over its own lines, the quantity and rate on the line under it.
    std::string joined;
    double lowest = 0;
    for (const Call& c : drawn)
        if (c.x == name->x && long_name.find(c.text) != std::string::npos) {
            joined += (joined.empty() ? "" : " ") + c.text;
            lowest = std::max(lowest, c.y);
        }
    EXPECT_EQ(joined, long_name);
    EXPECT_GT(middle->y, lowest);
    // The tax ledger's long name ends before its amount, or stands on lines above it.
    const Call* amount = nullptr;
    for (const Call& c : drawn)
        if (c.text == "9,000.00 Cr") amount = &c;
    ASSERT_NE(amount, nullptr);
    int name_lines = 0;
    for (const Call& c : drawn)
        if (c.bold && c.size == 7.8 && (c.text.starts_with("TTT") || c.text.ends_with("CGST"))) {
            ++name_lines;
            if (c.y == amount->y) {
                EXPECT_LE(c.x + p.text_width(c.text, true, 7.8), amount->x) << c.text;
            } else {
                EXPECT_LT(c.y, amount->y) << c.text;
            }
        }
    EXPECT_GE(name_lines, 1);
}

// On A5, the account of a party whose name is long, in books whose company's name and e-mail are
// long: the headings of every page name the company and the account whole over the lines they
// need, and the first item's long name beside "(as per details)" prints whole, never shortened;
// nothing is cut, nothing is drawn over anything.
TEST(LedgerAccount, LongNamesPrintWholeOnSmallPaper) {
    const std::string company = "Shree Mahalaxmi Agro Industrial Products and Engineering Exports Private Limited";
    CompanyFixture co(company);
    co.books.set_meta("prt.paper", "A5");
    CompanyInfo info = co.books.info;
    info.email = "accounts.receivable@shree-mahalaxmi-agro-industrial-exports.example.com";
    co.books.alter_company(info);
    const std::string account = "Maharashtra State Co-operative Agricultural Marketing Federation Limited";
    const std::string goods = "Polyoxyethylenesorbitanmonooleate Technical Grade";
    const int64_t party = co.ledger(account, "Sundry Debtors");
    const int64_t sales = co.books.ledger_by_name("Sales")->id;
    const int64_t cgst = co.books.ledger_by_name("CGST")->id;
    const int64_t poly = co.item(goods, "Kg");
    for (int i = 0; i < 30; ++i) {
        LedgerEntry sale = CompanyFixture::entry(sales, -10'000'000);
        sale.inv = {CompanyFixture::line(poly, 100, 1000, 10'000'000)};
        Voucher v = co.voucher("Sales", 20260410 + i % 20,
                               {CompanyFixture::entry(party, 10'900'000), sale, CompanyFixture::entry(cgst, -900'000)});
        v.party = party;
        co.books.save_voucher(v);
    }
    RecordingPage p;
    ledger_account_print(p, co.books, party, 20260401, 20260430, nullptr);
    EXPECT_EQ(cut_texts(p), std::vector<std::string>{});
    EXPECT_EQ(overlapping_texts(p), std::vector<std::string>{});
    EXPECT_EQ(texts_past(p, p.width - 30), std::vector<std::string>{});
    const auto pages = pages_of(p);
    ASSERT_GE(pages.size(), 2u);
    for (size_t n = 0; n < pages.size(); ++n) {
        std::vector<std::string> texts;
        for (const Call& c : pages[n])
            if (c.op == "text") {
                texts.push_back(c.text);
                EXPECT_EQ(c.text.find("\u2026"), std::string::npos) << c.text;
            }
        EXPECT_TRUE(printed_whole(texts, company)) << "page " << n + 1;
        EXPECT_TRUE(printed_whole(texts, account)) << "page " << n + 1;
        if (std::find(texts.begin(), texts.end(), "(as per details)") != texts.end()) {
            EXPECT_TRUE(printed_whole(texts, goods)) << "page " << n + 1;
        }
        if (n == 0) {
            EXPECT_TRUE(printed_whole(texts, "E-Mail : " + info.email));
        }
    }
}

// Patil's account holding a 60-line invoice (Sales, CGST, SGST and Round Off against the
// items) after a small sale. On A4 and A5 every item line reaches some page above the foot,
// each page that breaks inside the invoice carries its sums to the next, the first page holds
// the invoice's own line, and nothing is set under the least size or drawn over another text.
struct LongInvoiceAccount {
    CompanyFixture co;
    int64_t patil = 0;
    std::vector<std::string> names;
    LongInvoiceAccount(const std::string& paper, bool small_sale_first) {
        co.books.set_meta("prt.paper", paper);
        patil = co.ledger("Patil Hardware and Building Materials", "Sundry Debtors");
        const int64_t sales = co.books.ledger_by_name("Sales")->id;
        const int64_t cgst = co.books.ledger_by_name("CGST")->id;
        const int64_t sgst = co.books.ledger_by_name("SGST")->id;
        const int64_t round = co.books.ledger_by_name("Round Off")->id;
        if (small_sale_first) save_two_line_voucher(co.books, "Sales", 20260402, patil, sales, 310000);
        LedgerEntry goods = CompanyFixture::entry(sales, 0);
        int64_t total = 0;
        for (int i = 1; i <= 60; ++i) {
            names.push_back("Steel Butt Hinge " + std::to_string(i) + " inch Heavy");
            const int64_t item = co.item(names.back(), "Pcs");
            const int64_t amount = i * 41000;
            goods.inv.push_back(CompanyFixture::line(item, i, 410, amount));
            total += amount;
        }
        goods.amount = -total;
        const int64_t tax = total * 9 / 100;
        Voucher v = co.voucher("Sales", 20260410,
                               {CompanyFixture::entry(patil, total + 2 * tax + 40), goods,
                                CompanyFixture::entry(cgst, -tax), CompanyFixture::entry(sgst, -tax),
                                CompanyFixture::entry(round, -40)});
        v.party = patil;
        co.books.save_voucher(v);
    }
};

TEST(LedgerAccount, AVoucherTallerThanAPageGoesOnOverPages) {
    for (const std::string paper : {"A4", "A5"}) {
        for (const bool small_sale_first : {true, false}) {
            SCOPED_TRACE(paper + (small_sale_first ? " after a small sale" : " alone"));
            LongInvoiceAccount a(paper, small_sale_first);
            RecordingPage p;
            ledger_account_print(p, a.co.books, a.patil, 20260401, 20260430, nullptr);
            const auto pages = pages_of(p);
            ASSERT_GE(pages.size(), 2u);
            EXPECT_EQ(drawn_outside(p, p.height - 50), std::vector<std::string>{});
            EXPECT_EQ(texts_below_least_size(p), std::vector<std::string>{});
            EXPECT_EQ(overlapping_texts(p), std::vector<std::string>{});
            // Every item's name, and its amount, on some page.
            const auto texts = texts_of(p);
            for (int i = 1; i <= 60; ++i) {
                EXPECT_TRUE(printed_whole(texts, a.names[static_cast<size_t>(i - 1)])) << i;
                EXPECT_GE(count_of(texts, money_text(i * 41000)), 1) << i;
            }
            for (const char* ledger : {"Sales", "CGST", "SGST", "Round Off"})
                EXPECT_GE(count_of(texts, ledger), 1) << ledger;
            // The invoice's own line is on the first page, not pushed off it.
            const std::vector<std::string> first = page_texts(p, 1);
            EXPECT_NE(std::find(first.begin(), first.end(), "(as per details)"), first.end());
            for (size_t n = 1; n < pages.size(); ++n) {
                const std::vector<std::string> carried = row_beside(pages[n - 1], "Carried Forward");
                ASSERT_EQ(carried.size(), 2u) << "page " << n;
                EXPECT_FALSE(carried[0].empty() && carried[1].empty()) << "page " << n;
                EXPECT_EQ(row_beside(pages[n], "Brought Forward"), carried) << "page " << n + 1;
            }
        }
    }
}

// On A5 the "(as per details)" lines keep their ledgers' names whole beside their amounts, and
// the first item's name never runs into the voucher's type: beside "(as per details)" it stays
// left of the Vch Type column; under it, where the column is empty, it may run on over it.
TEST(LedgerAccount, SmallPaperKeepsTheDetailNames) {
    LongInvoiceAccount a("A5", true);
    RecordingPage p;
    ledger_account_print(p, a.co.books, a.patil, 20260401, 20260430, nullptr);
    const std::vector<Call> drawn = p.texts();
    double type_x = 0;
    for (const Call& c : drawn)
        if (c.text == "Vch Type") type_x = c.x;
    ASSERT_GT(type_x, 0);
    // Each other ledger of the invoice prints whole on its amount's line.
    auto on_line_with = [&drawn](const std::string& name, const std::string& figure) {
        for (const Call& c : drawn)
            if (c.text == figure)
                for (const Call& d : drawn)
                    if (d.text == name && std::abs(d.y - c.y) < 1e-9 && d.x < c.x) return true;
        return false;
    };
    EXPECT_TRUE(on_line_with("Sales", "7,50,300.00 Cr"));
    EXPECT_TRUE(on_line_with("CGST", "67,527.00 Cr"));
    EXPECT_TRUE(on_line_with("SGST", "67,527.00 Cr"));
    EXPECT_TRUE(on_line_with("Round Off", "0.40 Cr"));
    std::vector<double> voucher_lines;
    for (const Call& c : drawn)
        if (c.text == "(as per details)") voucher_lines.push_back(c.y);
    ASSERT_FALSE(voucher_lines.empty());
    for (const Call& c : drawn) {
        EXPECT_EQ(c.text.find(".."), std::string::npos) << c.text;
        const bool beside = std::find(voucher_lines.begin(), voucher_lines.end(), c.y) != voucher_lines.end();
        if (c.text.rfind("Steel Butt Hinge 1", 0) == 0 && c.bold && c.size > 8 && beside) {
            EXPECT_LE(c.x + p.text_width(c.text, true, c.size), type_x) << c.text;
        }
    }
    EXPECT_EQ(overlapping_texts(p), std::vector<std::string>{});
}

// A party's account in crores on A5: invoices of long-named goods at a rate of 12,34,56,789.00
// and in quantities of 10,00,000, with Sales and the taxes beside the party.
struct CroreAccount {
    CompanyFixture co{"Shree Mahalaxmi Agro Industrial Products and Engineering Exports"};
    int64_t party = 0;
    explicit CroreAccount(const std::string& paper) {
        co.books.set_meta("prt.paper", paper);
        party = co.ledger("Maharashtra State Co-operative Agricultural Marketing Federation Limited", "Sundry Debtors");
        const int64_t sales = co.books.ledger_by_name("Sales")->id;
        const int64_t cgst = co.books.ledger_by_name("CGST")->id;
        const int64_t sgst = co.books.ledger_by_name("SGST")->id;
        const int64_t press = co.item("Hydraulic Press Brake Machine with Numerical Control 400 Tonne", "Nos");
        const int64_t rice = co.item("Basmati Rice Premium Long Grain Aged Two Years 25 Kg Bag", "Nos");
        const int64_t bolts = co.item("Bolts", "Nos");
        for (int i = 0; i < 12; ++i) {
            LedgerEntry goods = CompanyFixture::entry(sales, 0);
            goods.inv = {CompanyFixture::line(press, 1, 123456789, 12'345'678'900),
                         CompanyFixture::line(rice, 2500, 45678.90, 11'419'725'000),
                         CompanyFixture::line(bolts, 1'000'000, 12.5, 1'250'000'000)};
            int64_t total = 0;
            for (const InvLine& l : goods.inv) total += l.amount;
            goods.amount = -total;
            const int64_t tax = total * 9 / 100;
            Voucher v = co.voucher("Sales", 20260410 + i, {CompanyFixture::entry(party, total + 2 * tax), goods,
                                                           CompanyFixture::entry(cgst, -tax),
                                                           CompanyFixture::entry(sgst, -tax)});
            v.party = party;
            co.books.save_voucher(v);
        }
    }
};

// That account on A5 and A4, measured in the printer's type: no figure is drawn over or against
// another (a rate and the amount on its line stand apart), the figures print whole, and the
// other ledgers' short names are never broken beside their amounts.
TEST(LedgerAccount, CroreFiguresStandApartAndShortNamesStayWhole) {
    for (const std::string paper : {"A5", "A4"}) {
        SCOPED_TRACE(paper);
        CroreAccount a(paper);
        RecordingPage p;
        p.printer_type = true;
        ledger_account_print(p, a.co.books, a.party, 20260401, 20260430, nullptr);
        EXPECT_EQ(overlapping_texts(p), std::vector<std::string>{});
        EXPECT_EQ(cut_texts(p), std::vector<std::string>{});
        EXPECT_EQ(texts_past(p, p.width - 30), std::vector<std::string>{});
        EXPECT_EQ(texts_below_least_size(p), std::vector<std::string>{});
        const auto texts = texts_of(p);
        // Each of the twelve invoices names its ledgers whole ("Sales" also as its voucher type).
        EXPECT_EQ(count_of(texts, "Sales"), 24);
        for (const char* name : {"CGST", "SGST"}) EXPECT_EQ(count_of(texts, name), 12) << name;
        std::string all;
        for (const std::string& t : texts) all += t + "\n";
        for (const char* figure : {"12,34,56,789.00/Nos", "45,678.90/Nos", "12.50/Nos", "10,00,000 Nos",
                                   "\n12,34,56,789.00\n", "\n11,41,97,250.00\n", "\n1,25,00,000.00\n"})
            EXPECT_NE(all.find(figure), std::string::npos) << figure;
        // Texts side by side on a line keep a gap between them.
        for (const auto& page : pages_of(p))
            for (const Call& a_text : page)
                for (const Call& b_text : page)
                    if (a_text.op == "text" && b_text.op == "text" && &a_text != &b_text && a_text.y == b_text.y &&
                        a_text.x < b_text.x && !a_text.text.empty()) {
                        EXPECT_GE(b_text.x - (a_text.x + p.text_width(a_text.text, a_text.bold, a_text.size)), 2)
                            << a_text.text << " | " << b_text.text;
                    }
    }
}

}  // namespace

}  // namespace ledger_account_test
