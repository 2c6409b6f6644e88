// Statements laid out as positioned words (the way the PDF reader hands them over), read into
// transactions: dates, amounts, directions from the balance and the columns, narrations over
// several rows, opening rows, years and order, heading facts.
#include <gtest/gtest.h>

#include "bank/statement_parse.h"
#include "core/number_text.h"

namespace statement_parse_test {

namespace {

// A page of words, each word size 10 and 5 points a byte wide.
struct PageBuilder {
    // The page handed to the parser. Runs are kept in the order the test writes them, and the
    // width stays 600 unless a test sets it.
    pdf::PageText page;
    PageBuilder() { page.width = 600; }
    // Returns the builder so calls chain. A word of n bytes spans 5n points, so "1,000.00" placed
    // at 420 ends at 460.
    PageBuilder& word(double x, double y, const std::string& text) {
        pdf::TextRun r;
        r.x0 = x;
        r.x1 = x + 5.0 * static_cast<double>(text.size());
        r.y = y;
        r.size = 10;
        r.text = text;
        page.runs.push_back(r);
        return *this;
    }
    // Words of a phrase one space (5 points) apart.
    PageBuilder& phrase(double x, double y, const std::string& text) {
        size_t start = 0;
        // Walks the text by spaces, each word starting 5 points per byte from x: in "Opening
        // deposit" at 90, the second word lands at 90 + 5×8 = 130. start <= size lets the last
        // word, which has no space after it, be written before start passes the end.
        while (start <= text.size()) {
            size_t end = text.find(' ', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) word(x + 5.0 * static_cast<double>(start), y, text.substr(start, end - start));
            start = end + 1;
        }
        return *this;
    }
    // One table row: date at 20, narration at 90, withdrawal ending near 380, deposit near
    // 460, balance near 560 (amounts right-aligned like a printed statement).
    PageBuilder& row(double y, const std::string& date, const std::string& narration, const std::string& out,
                     const std::string& in, const std::string& balance) {
        phrase(20, y, date);
        if (!narration.empty()) phrase(90, y, narration);
        // Right-aligns an amount so its right edge sits on the column edge: "300.00" in the
        // withdrawal column starts at 380 − 30 = 350. An empty string writes nothing, leaving that
        // column blank.
        auto right = [&](double edge, const std::string& t) {
            if (!t.empty()) word(edge - 5.0 * static_cast<double>(t.size()), y, t);
        };
        right(380, out);
        right(460, in);
        right(560, balance);
        return *this;
    }
};

// Hands the pages to the parser with a fixed today, so dates printed without a year resolve the
// same way on every run.
BankStatement parse(const std::vector<PageBuilder>& builders, int32_t today = 20260601) {
    std::vector<pdf::PageText> pages;
    for (const auto& b : builders) pages.push_back(b.page);
    return parse_statement(pages, today);
}

}  // namespace

// Rows 2 and 3 have a balance before them: 1,000.00 to 1,500.00 is +500.00 and 1,500.00 to
// 1,200.00 is −300.00, and by_balance is expected to be 2. The first row has no earlier balance,
// so its deposit column gives the sign.
TEST(StatementParse, DirectionFromBalanceThenColumns) {
    PageBuilder p;
    p.phrase(20, 40, "Date Narration Withdrawal Deposit Balance");
    p.row(60, "01/04/2024", "Opening deposit", "", "1,000.00", "1,000.00");
    p.row(72, "02/04/2024", "Salary April", "", "500.00", "1,500.00");
    p.row(84, "03/04/2024", "Rent paid", "300.00", "", "1,200.00");
    BankStatement st = parse({p});
    ASSERT_EQ(st.lines.size(), 3u);
    EXPECT_EQ(st.lines[0].amount, 100000);  // money in by its column
    EXPECT_EQ(st.lines[1].amount, 50000);
    EXPECT_EQ(st.lines[2].amount, -30000);
    EXPECT_EQ(st.lines[2].narration, "Rent paid");
    EXPECT_EQ(st.by_balance, 2);
    EXPECT_TRUE(st.has_opening);
    EXPECT_EQ(st.opening, 0);
    EXPECT_EQ(st.closing, 120000);
    EXPECT_EQ(st.from, 20240401);
    EXPECT_EQ(st.to, 20240403);
    EXPECT_TRUE(st.messages.empty());
    for (const auto& l : st.lines) EXPECT_EQ(l.note, "") << l.narration;
}

// Notes give the amount the balance change implies. 1,000.00 to 1,400.00 means 400.00, not the
// 500.00 printed, and an unchanged 1,400.00 means 0.00, not the fee. One summary message counts
// both rows.
TEST(StatementParse, MismatchesAreNotedAndCounted) {
    PageBuilder p;
    p.row(60, "01/04/2024", "Salary", "", "1,000.00", "1,000.00");
    p.row(72, "02/04/2024", "Transfer in", "", "500.00", "1,400.00");
    p.row(84, "03/04/2024", "Fee", "100.00", "", "1,400.00");
    BankStatement st = parse({p});
    ASSERT_EQ(st.lines.size(), 3u);
    EXPECT_EQ(st.lines[1].note, "the balance does not follow from the amount (400.00 expected)");
    EXPECT_EQ(st.lines[2].note, "the balance does not follow from the amount (0.00 expected)");
    EXPECT_EQ(st.mismatches, 2);
    EXPECT_EQ(st.messages, std::vector<std::string>{"2 row(s) where the balance does not follow - check them"});
}

TEST(StatementParse, OpeningRowStartsTheChainAndIsNoLine) {
    // Runs once with plain figures and once with a Dr suffix. The Dr opening is −1000000 paise,
    // and 9,500.00Dr after it is −950000, a rise of 50000 that matches the deposit.
    for (bool dr : {false, true}) {
        PageBuilder p;
        p.row(60, "01/04/2024", "Opening Balance", "", "", dr ? "10,000.00Dr" : "10,000.00");
        p.row(72, "02/04/2024", "Cheque deposit", "", "500.00", dr ? "9,500.00Dr" : "10,500.00");
        BankStatement st = parse({p});
        ASSERT_EQ(st.lines.size(), 1u);
        EXPECT_EQ(st.opening, dr ? -1000000 : 1000000);
        EXPECT_EQ(st.lines[0].amount, 50000);
        EXPECT_EQ(st.by_balance, 1);
    }
}

// There are no balances, so the sign comes from a mark: a separate "Cr" word, or a "Dr" joined to
// the figure. With no mark, the test expects a positive amount with a note.
TEST(StatementParse, OneColumnWithoutBalancesUsesMarksOrAsks) {
    PageBuilder p;
    // The amount at 400 ends at 430, between the withdrawal and deposit edges, and "Cr" starts 2
    // points after it.
    p.row(60, "01/04/2024", "Sale", "", "", "").word(400, 60, "500.00").word(432, 60, "Cr");
    p.row(72, "02/04/2024", "Purchase", "", "", "").word(400, 72, "200.00Dr");
    p.row(84, "03/04/2024", "Unknown", "", "", "").word(400, 84, "300.00");
    BankStatement st = parse({p});
    ASSERT_EQ(st.lines.size(), 3u);
    EXPECT_EQ(st.lines[0].amount, 50000);
    EXPECT_EQ(st.lines[0].note, "");
    EXPECT_EQ(st.lines[1].amount, -20000);
    EXPECT_EQ(st.lines[2].amount, 30000);
    EXPECT_EQ(st.lines[2].note, "money in or out could not be read - check it");
}

// 28 Dec follows 15/12/2024 and gets 2024; 03 Jan comes after December and is expected in 2025.
TEST(StatementParse, YearsAreInferredCheckedAndOrderComparesRealYears) {
    PageBuilder p;
    p.row(60, "15/12/2024", "A one", "", "1.00", "");
    p.row(72, "28 Dec", "B two", "", "2.00", "");
    p.row(84, "03 Jan", "C three", "", "3.00", "");
    p.row(96, "10/01/2025", "D four", "", "4.00", "");
    BankStatement st = parse({p});
    ASSERT_EQ(st.lines.size(), 4u);
    EXPECT_EQ(st.lines[1].date, 20241228);
    EXPECT_EQ(st.lines[2].date, 20250103);

    // Without printed years, 28 Dec then 03 Jan is already oldest first.
    PageBuilder q;
    q.row(60, "28 Dec", "B two", "", "2.00", "");
    q.row(72, "03 Jan", "C three", "", "3.00", "");
    // A today of 1 Feb 2025 is passed here; the rows are expected to stay in printed order.
    st = parse({q}, 20250201);
    ASSERT_EQ(st.lines.size(), 2u);
    EXPECT_EQ(st.lines[0].narration, "B two");
    EXPECT_EQ(st.lines[0].date, 20251228);
    EXPECT_EQ(st.lines[1].date, 20260103);

    // Newest first with years is turned round.
    PageBuilder r;
    // 05/04 printed above 01/04 is newest first, so "Earlier" is expected to come first.
    r.row(60, "05/04/2024", "Later", "", "2.00", "");
    r.row(72, "01/04/2024", "Earlier", "", "1.00", "");
    st = parse({r});
    ASSERT_EQ(st.lines.size(), 2u);
    EXPECT_EQ(st.lines[0].narration, "Earlier");

    // 29 Feb in a common year is no date: the row is left out and the user is told.
    PageBuilder s;
    // The year 2023 from the first row carries to the undated rows, so 29 Feb has no such day; 31
    // Feb has none in any year. Both rows are dropped, and the last message counts them.
    s.row(60, "10/02/2023", "Before", "", "1.00", "");
    s.row(72, "29 Feb", "Leap", "", "2.00", "");
    s.row(84, "31 Feb", "Never", "", "2.00", "");
    st = parse({s});
    ASSERT_EQ(st.lines.size(), 1u);
    EXPECT_EQ(st.messages.back(), "2 row(s) with a date that does not exist were left out - check them");
}

TEST(StatementParse, NarrationRowsAreSharedByTheGaps) {
    // Spacings 10, 10, 18, 10: the first two rows below A are A's, the third is B's.
    PageBuilder p;
    // A's pieces are expected to be joined with no space between them, and B's with one space.
    p.row(100, "01/04/2024", "UPI/DR/123456789012/", "100.00", "", "900.00");
    p.phrase(90, 110, "SHOPNAME/HDFC");
    p.phrase(90, 120, "grocery");
    p.phrase(90, 138, "NEFT second");
    p.row(148, "02/04/2024", "payment", "", "50.00", "950.00");
    BankStatement st = parse({p});
    ASSERT_EQ(st.lines.size(), 2u);
    EXPECT_EQ(st.lines[0].narration, "UPI/DR/123456789012/SHOPNAME/HDFCgrocery");
    EXPECT_EQ(st.lines[1].narration, "NEFT second payment");
}

TEST(StatementParse, SerialNumbersReferencesAndCardTails) {
    PageBuilder p;
    // The serial "1" at 10 ends at 15, left of the date at 20, and is expected in neither
    // narration.
    p.word(10, 60, "1");
    // Of this narration with its long digit runs, the test expects only "POS" to be kept.
    p.row(60, "01/04/2024", "POS 1234567890123456 AT 123456 MUMBAI", "100.00", "", "900.00");
    p.word(10, 72, "2");
    // "000123" at 290 ends at 320, between the narration and the withdrawal edge at 380. It is
    // expected as the reference, not as narration text.
    p.row(72, "02/04/2024", "Cheque deposit", "", "100.00", "1,000.00").word(290, 72, "000123");
    BankStatement st = parse({p});
    ASSERT_EQ(st.lines.size(), 2u);
    EXPECT_EQ(st.lines[0].narration, "POS");
    EXPECT_EQ(st.lines[1].reference, "000123");
    EXPECT_EQ(st.lines[1].narration, "Cheque deposit");
}

TEST(StatementParse, HeadingFacts) {
    PageBuilder p;
    // Heading lines sit above the table at y 10 to 34. The account and IFSC are expected without
    // their labels and separators.
    p.phrase(20, 10, "Statement of account");
    p.phrase(20, 22, "A/C No. : 12345678901");
    p.phrase(20, 34, "IFSC: SBIN0001234");
    p.row(60, "01/04/2024", "Salary", "", "1,000.00", "1,000.00");
    BankStatement st = parse({p});
    EXPECT_EQ(st.account, "12345678901");
    EXPECT_EQ(st.ifsc, "SBIN0001234");
    EXPECT_EQ(st.bank, "State Bank of India");

    PageBuilder q;
    // A masked account number is expected as printed, X's included.
    q.phrase(20, 22, "Account Number XXXXXX1234");
    q.row(60, "01/04/2024", "Salary", "", "1,000.00", "1,000.00");
    EXPECT_EQ(parse({q}).account, "XXXXXX1234");
}

TEST(StatementParse, NothingToRead) {
    // An empty page list, and a page whose only date has no amount beside it, both give no lines
    // and the same single message.
    EXPECT_EQ(parse_statement({}).messages, std::vector<std::string>{"No transactions were found in this PDF"});
    PageBuilder p;
    p.phrase(20, 10, "Just a letter, 01/04/2024 and no money");
    BankStatement st = parse({p});
    EXPECT_TRUE(st.lines.empty());
    EXPECT_EQ(st.messages, std::vector<std::string>{"No transactions were found in this PDF"});
}

TEST(StatementParse, WrappedYearsPaiseMarksAndTheRightHalf) {
    // '05 Apr' with '2024' below it in the same column; '1,234.5' with its paise digit below.
    PageBuilder p;
    // The date ends at 50, and "2024" at 20 sits 10 points below it. "1,234.5" spans 400 to 435
    // and the "5" at 410 lies under it, so the amount reads 1,234.55, that is 123455 paise.
    p.row(60, "05 Apr", "Wrapped parts", "", "", "").word(400, 60, "1,234.5");
    p.word(20, 70, "2024").word(410, 70, "5");
    BankStatement st = parse({p});
    ASSERT_EQ(st.lines.size(), 1u);
    EXPECT_EQ(st.lines[0].date, 20240405);
    EXPECT_EQ(st.lines[0].amount, 123455);
    EXPECT_EQ(st.lines[0].narration, "Wrapped parts");

    // A Cr mark more than three font sizes from its amount is plain text: no direction.
    PageBuilder q;
    // "500.00" ends at 430 and "Cr" starts at 470: a 40-point gap against three font sizes of 30.
    q.row(60, "01/04/2024", "Far mark", "", "", "").word(400, 60, "500.00").word(470, 60, "Cr");
    st = parse({q});
    ASSERT_EQ(st.lines.size(), 1u);
    EXPECT_EQ(st.lines[0].note, "money in or out could not be read - check it");

    // A date in the right half of the page is no transaction; a page of width 0 has no halves.
    PageBuilder r;
    // With width 600, the date at 300 sits at the halfway point and the row is expected to be
    // dropped. With width 0, the same words give one line.
    r.word(300, 60, "01/04/2024").word(400, 60, "Right").word(500, 60, "5.00");
    EXPECT_TRUE(parse({r}).lines.empty());
    r.page.width = 0;
    EXPECT_EQ(parse({r}).lines.size(), 1u);
}

TEST(StatementParse, RepeatedPageHeadersAndBalanceBroughtForward) {
    // Both pages repeat the heading. Page 2 opens with a brought-forward 600.00 that matches page
    // 1's last balance, is no line itself, and lets the refund be signed from the balance.
    PageBuilder one, two;
    one.phrase(20, 40, "Date Narration Withdrawal Deposit Balance");
    one.row(60, "01/04/2024", "Salary", "", "1,000.00", "1,000.00");
    one.row(72, "02/04/2024", "Rent", "400.00", "", "600.00");
    two.phrase(20, 40, "Date Narration Withdrawal Deposit Balance");
    two.row(60, "02/04/2024", "Balance b/f", "", "", "600.00");
    two.row(72, "03/04/2024", "Refund", "", "50.00", "650.00");
    BankStatement st = parse({one, two});
    ASSERT_EQ(st.lines.size(), 3u);
    EXPECT_EQ(st.lines[1].amount, -40000);
    EXPECT_EQ(st.lines[2].amount, 5000);
    // page is expected to count from 1, so the refund on the second page reports 2.
    EXPECT_EQ(st.lines[2].page, 2);
    EXPECT_EQ(st.mismatches, 0);
    EXPECT_EQ(st.closing, 65000);
}

TEST(StatementParse, OneMarkedAmountColumnWithBalancesAndAnUndatedOpening) {
    // One amount column whose figures carry (Cr) or (Dr), a balance column, and an "Opening
    // Balance" line with no date: the line gives the opening and starts the balance chain, and
    // each mark decides its row even where no balance came before it.
    struct Case {
        const char* what;
        bool opening;      // the undated opening line is printed
        bool newest_first;
        bool overdrawn;    // the opening is printed with Dr
    };
    const Case cases[] = {
        {"opening line", true, false, false},
        {"no opening line", false, false, false},
        {"newest first, opening line last", true, true, false},
        {"overdrawn opening", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 9876543 paise is 98,765.43. The overdrawn case opens at −10,000.00, which bal prints
        // with a Dr suffix.
        const int64_t open = c.overdrawn ? -1000000 : 9876543;
        // Prints a balance the way the statement does: the magnitude through money_text, with Dr
        // appended when it is negative.
        auto bal = [&](int64_t paise) {
            std::string t = money_text(paise < 0 ? -paise : paise);
            return paise < 0 ? t + "Dr" : t;
        };
        struct Row {
            const char* date;
            const char* narration;
            const char* amount;
            int64_t balance;
        };
        // Balances are built from the opening so they chain: +92,306.51 first, then −1,000.00
        // gives open + 9130651, then +2,500.00 gives open + 9380651.
        const std::vector<Row> rows = {
            {"01/04/2026", "NEFT from Mehta Traders", "92,306.51(Cr)", open + 9230651},
            {"02/04/2026", "ATM cash withdrawal", "1,000.00(Dr)", open + 9130651},
            {"03/04/2026", "Cheque 000123 Gupta", "2,500.00 (Cr)", open + 9380651},  // the mark printed apart
        };
        PageBuilder p;
        p.phrase(20, 40, "Date Narration Amount Balance");
        double y = 60;
        // Writes the undated opening line at the current y, with its figure right-aligned to 560
        // like the balance column, then moves y down one row.
        auto opening = [&] {
            p.phrase(90, y, "Opening Balance");
            p.word(560 - 5.0 * static_cast<double>(bal(open).size()), y, bal(open));
            y += 12;
        };
        if (c.opening && !c.newest_first) opening();
        for (size_t i = 0; i < rows.size(); ++i) {
            // For newest first the rows are read backwards, so i = 0 writes the 03/04 row. In
            // "2,500.00 (Cr)" the figure spans 400 to 440 and the mark starts at 445.
            const Row& r = rows[c.newest_first ? rows.size() - 1 - i : i];
            p.row(y, r.date, r.narration, "", "", bal(r.balance)).phrase(400, y, r.amount);
            y += 12;
        }
        if (c.opening && c.newest_first) opening();
        BankStatement st = parse({p});
        ASSERT_EQ(st.lines.size(), 3u);
        EXPECT_TRUE(st.has_opening);
        EXPECT_EQ(st.opening, open);
        EXPECT_EQ(st.lines[0].amount, 9230651);
        EXPECT_EQ(st.lines[0].narration, "NEFT from Mehta Traders");  // the opening line is no part of it
        EXPECT_EQ(st.lines[1].amount, -100000);
        EXPECT_EQ(st.lines[2].amount, 250000);
        EXPECT_EQ(st.mismatches, 0);
        EXPECT_TRUE(st.messages.empty());
        for (const auto& l : st.lines) {
            EXPECT_EQ(l.note, "") << l.narration;
            EXPECT_FALSE(l.direction_in_doubt) << l.narration;
        }
    }
}

TEST(StatementParse, AMarkTheBalanceContradictsKeepsTheMarkAndIsInDoubt) {
    PageBuilder p;
    // The brought-forward figure at 515 ends at 560 in the balance column and is expected as the
    // opening of 10,000.00.
    p.phrase(90, 48, "Balance B/F");
    p.word(515, 48, "10,000.00");
    // 10,000.00 to 9,500.00 falls by 500.00 against a Cr mark, 9,500.00 to 9,400.00 agrees with
    // 100.00 Dr, and 9,400.00 to 9,600.00 rises against a Dr mark. Both contradicted rows keep the
    // mark's sign.
    p.row(60, "01/04/2026", "Refund", "", "", "9,500.00").word(400, 60, "500.00(Cr)");
    p.row(72, "02/04/2026", "Fee", "", "", "9,400.00").word(400, 72, "100.00(Dr)");
    p.row(84, "03/04/2026", "Deposit", "", "", "9,600.00").word(400, 84, "200.00(Dr)");
    BankStatement st = parse({p});
    ASSERT_EQ(st.lines.size(), 3u);
    EXPECT_EQ(st.opening, 1000000);
    EXPECT_EQ(st.lines[0].amount, 50000);
    EXPECT_EQ(st.lines[0].note, "marked Cr but the balance went down - check it");
    EXPECT_TRUE(st.lines[0].direction_in_doubt);
    EXPECT_EQ(st.lines[1].amount, -10000);
    EXPECT_EQ(st.lines[1].note, "");
    EXPECT_FALSE(st.lines[1].direction_in_doubt);
    EXPECT_EQ(st.lines[2].amount, -20000);
    EXPECT_EQ(st.lines[2].note, "marked Dr but the balance went up - check it");
    EXPECT_TRUE(st.lines[2].direction_in_doubt);
    EXPECT_EQ(st.mismatches, 2);
    EXPECT_EQ(st.messages, std::vector<std::string>{"2 row(s) where the balance does not follow - check them"});
}

// Three pages whose feet carry the balance forward and whose heads bring it forward again, in
// the spellings banks print, dated or not: those lines move no money, only confirm the chain.
TEST(StatementParse, BalancesCarriedAndBroughtForwardAreNoTransactions) {
    struct Truth {
        int32_t date;
        std::string narration;
        int64_t amount;
    };
    std::vector<Truth> truth;
    // Fifteen rows, every third one money out: i = 1 gives −(123456 + 1000) = −124456 paise. Dates
    // run from 10 to 24 April 2025, and narrations end in a doubled letter such as "aa".
    for (int i = 0; i < 15; ++i) {
        const int64_t amount = (i % 3 == 1 ? -1 : 1) * (123456 + 1000 * i);
        // The word "c/f" inside a UPI handle is no balance line.
        truth.push_back({20250410 + i, i == 4 ? "UPI/ABC/FOOD MART" : "NEFT from Party" + std::string(2, char('a' + i)),
                         amount});
    }
    // Turns a yyyymmdd number into dd/mm/yyyy: 20250410 becomes "10/04/2025".
    auto date_of = [](int32_t d) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", d % 100, d / 100 % 100, d / 10000);
        return std::string(text);
    };
    struct Case {
        std::string name;
        bool dated;
        std::string carried, brought;
        int64_t carried_off;  // paise the printed carried-forward figure is off by
    };
    const std::vector<Case> cases = {
        {"dated", true, "Balance Carried Forward", "Balance Brought Forward", 0},
        {"undated", false, "Balance Carried Forward", "Balance Brought Forward", 0},
        {"dated marks", true, "Balance C/F", "BALANCE B/F", 0},
        {"lower case", true, "balance carried forward", "balance forward", 0},
        {"undated short marks", false, "Bal c/fwd", "Bal B/F.", 0},
        {"carried figure wrong", true, "Balance Carried Forward", "Balance Brought Forward", 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PageBuilder> pages(3);
        // The running balance opens at 500,000.00 and is written on page 1 as an undated row above
        // the rest.
        int64_t balance = 50000000;
        std::vector<int64_t> page_end;
        pages[0].row(60, "", "Opening Balance", "", "", money_text(balance));
        for (int p = 0; p < 3; ++p) {
            double y = 80;
            // Pages 2 and 3 begin with a brought-forward row at the running balance. In dated
            // cases it carries the date of the previous page's last row, which is truth[4] on page
            // 2.
            if (p > 0) {
                pages[p].row(y, c.dated ? date_of(truth[5 * p - 1].date) : "", c.brought, "", "", money_text(balance));
                y += 12;
            }
            // Page p holds truth rows 5p to 5p + 4, each printed with the balance after it.
            for (int i = 5 * p; i < 5 * p + 5; ++i, y += 12) {
                const Truth& t = truth[static_cast<size_t>(i)];
                balance += t.amount;
                const std::string amount = money_text(t.amount < 0 ? -t.amount : t.amount);
                pages[p].row(y, date_of(t.date), t.narration, t.amount < 0 ? amount : "", t.amount > 0 ? amount : "",
                             money_text(balance));
            }
            // The page's true closing balance, kept to build the expected messages.
            page_end.push_back(balance);
            // Pages 1 and 2 end with a carried-forward row 16 points below the last row instead of
            // the usual 12, its figure off by carried_off paise.
            if (p < 2)
                pages[p].row(y + 4, c.dated ? date_of(truth[5 * p + 4].date) : "", c.carried, "", "",
                             money_text(balance + c.carried_off));
        }
        const BankStatement st = parse(pages);
        ASSERT_EQ(st.lines.size(), truth.size());
        for (size_t i = 0; i < truth.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(st.lines[i].date, truth[i].date);
            EXPECT_EQ(st.lines[i].narration, truth[i].narration);
            EXPECT_EQ(st.lines[i].amount, truth[i].amount);
            EXPECT_EQ(st.lines[i].note, "");
        }
        EXPECT_EQ(st.opening, 50000000);
        EXPECT_EQ(st.closing, balance);
        if (c.carried_off == 0) {
            EXPECT_EQ(st.mismatches, 0);
            EXPECT_TRUE(st.messages.empty()) << st.messages.front();
        } else {
            // Each wrong figure is shown once, where it was printed; the chain goes on from the
            // rows, so the right figure brought forward on the next page agrees.
            EXPECT_EQ(st.mismatches, 2);
            std::vector<std::string> shown;
            for (int p = 0; p < 2; ++p)
                shown.push_back("page " + std::to_string(p + 1) + ": the balance carried or brought forward (" +
                                money_text(page_end[static_cast<size_t>(p)] + 10000) +
                                ") does not follow from the rows before it (" +
                                money_text(page_end[static_cast<size_t>(p)]) + " expected) - check them");
            shown.push_back("2 row(s) where the balance does not follow - check them");
            EXPECT_EQ(st.messages, shown);
        }
    }
}

}  // namespace statement_parse_test
