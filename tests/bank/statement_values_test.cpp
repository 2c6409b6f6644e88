// The cell readers of the statement analysis, as tables of cells and what they read as.
#include <gtest/gtest.h>

#include "bank/statement_values.h"
#include "tests/support/company_fixture.h"

namespace statement_values_test {

// Each case gives the text, whether read_statement_amount accepts it and, when it does, the amount
// in paise and a direction: 1 for a credit mark, -1 for brackets or a debit mark, 0 for none. A
// mark or currency prefix must touch the number, so "1,234.50 Cr" and "Rs. 1,000.00" are refused.
// One or two decimals are required: "1000" and "1000.000" fail, while "1,000.5" reads as 100050.
TEST(StatementValues, AmountsWithMarksCommasAndBrackets) {
    struct Case {
        const char* text;
        bool ok;
        int64_t paise;
        int dir;
    };
    const Case cases[] = {
        {"1,23,456.78", true, 12345678, 0}, {"1,234.50 Cr", false, 0, 0},   {"1,234.50Cr", true, 123450, 1},
        {"(500.00)", true, 50000, -1},      {"500.00(dr)", true, 50000, -1}, {"-500.00 ", false, 0, 0},
        {"Rs.1,000.00", true, 100000, 0},   {"INR1,000.00", true, 100000, 0}, {"\xE2\x82\xB9" "1,000.00", true, 100000, 0},
        {"Rs. 1,000.00", false, 0, 0},      {"1000", false, 0, 0},           {"1000.000", false, 0, 0},
        {".50", false, 0, 0},               {"1,000.5", true, 100050, 0},    {"Cr", false, 0, 0},
        {"(-5.00)", true, 500, -1},         {"12.34Dr.", true, 1234, -1},    {"1.2.3", false, 0, 0},
        {"()", false, 0, 0},                {"-", false, 0, 0},              {"99999999999999999999999.00", true, 9000000000000000000, 0},
    };
    for (const auto& c : cases) {
        int64_t paise = 0;
        int dir = 0;
        bool ok = read_statement_amount(c.text, paise, dir);
        EXPECT_EQ(ok, c.ok) << c.text;
        // Amount and direction are compared only when both sides accept, so a wrong acceptance is
        // reported once, by the ok check.
        if (ok && c.ok) {
            EXPECT_EQ(paise, c.paise) << c.text;
            EXPECT_EQ(dir, c.dir) << c.text;
        }
    }
}

TEST(StatementValues, BlankPlaceholders) {
    // Placeholders match in either case ("na", "DR"), and "0" and "-" count as blank, while
    // "0.00", "00" and the empty text do not.
    for (const char* t : {"NIL", "N/A", "--", "0", "-", "na", ".", "Cr", "DR"}) EXPECT_TRUE(is_blank_amount(t)) << t;
    for (const char* t : {"0.00", "", "nil.", "00"}) EXPECT_FALSE(is_blank_amount(t)) << t;
}

TEST(StatementValues, DatesInTheStatementForms) {
    struct Case {
        const char* text;
        // Dates come back as yyyymmdd with the day first in the text, so "05/04/2024" gives
        // 20240405.
        int32_t date;  // 0: refused
        bool no_year;
    };
    // A date without a year gets year 2000 and no_year set, and "31 Feb" is then kept, while full
    // dates are checked ("29/02/2023" refused, "29/02/2024" kept). Years 1989 and 2100 are
    // refused, and "89" reads as 2089. "05 Apr-24" is taken but "05 Apr 24" is not.
    const Case cases[] = {
        {"05/04/2024", 20240405, false}, {"5-4-24", 20240405, false},       {"05.04.2024", 20240405, false},
        {"2024-04-05", 20240405, false}, {"05 Apr 2024", 20240405, false},  {"05-APR-24", 20240405, false},
        {"05 Apr-24", 20240405, false},  {"05 Apr, 2024", 20240405, false}, {"5 September 2024", 20240905, false},
        {"01/04/2026", 20260401, false}, {"01-Apr-2026", 20260401, false},  {"01 Apr 26", 0, false},
        {"05 Apr", 20000405, true},      {"31 Feb", 20000231, true},        {"31/02/2024", 0, false},
        {"29/02/2023", 0, false},        {"29/02/2024", 20240229, false},   {"05/04/1989", 0, false},
        {"05/04/2100", 0, false},        {"05/04/89", 20890405, false},     {"05 Apr 24", 0, false},
        {"05-Apr 24", 0, false},         {"Apr 05 2024", 0, false},         {"05042024", 0, false},
        {"05 04 2024", 0, false},        {"05 - 04 - 2024", 0, false},      {"123/04/2024", 0, false},
        {"", 0, false},                  {"1 2 3 4", 0, false},             {"00/04/2024", 0, false},
    };
    for (const auto& c : cases) {
        int32_t date = 0;
        bool no_year = false;
        bool ok = read_statement_date(c.text, date, no_year);
        // A zero expected date means the reader must refuse the text.
        EXPECT_EQ(ok, c.date != 0) << c.text;
        if (ok) {
            EXPECT_EQ(date, c.date) << c.text;
            EXPECT_EQ(no_year, c.no_year) << c.text;
        }
    }
}

TEST(StatementValues, TokenTestsMonthsAndMobiles) {
    EXPECT_EQ(month_number("Sept"), 9);
    EXPECT_EQ(month_number("SEP"), 9);
    EXPECT_EQ(month_number("ja"), 0);
    // month_number reads a prefix of at least three letters: "Mayday" gives 5, "ja" gives 0.
    EXPECT_EQ(month_number("Mayday"), 5);
    std::string t = "500.00CR";
    EXPECT_TRUE(cut_suffix_ci(t, "cr"));
    EXPECT_EQ(t, "500.00");
    t = "cr";
    // A suffix that is the whole text is not cut.
    EXPECT_FALSE(cut_suffix_ci(t, "cr"));
    EXPECT_TRUE(all_digits("0123"));
    EXPECT_FALSE(all_digits(""));
    EXPECT_TRUE(has_letters("a1b", 2));
    EXPECT_FALSE(has_letters("a1", 2));
    EXPECT_TRUE(is_month_word("September"));
    EXPECT_FALSE(is_month_word("Septembers"));
    EXPECT_FALSE(is_short_number("12345"));
    EXPECT_EQ(mobile_numbers("call 9876543210 or 919812345678"),
              (std::vector<std::string>{"9876543210", "9812345678"}));
    // Ten digits starting with 9 are taken, and a leading 91 is dropped. A ten-digit run starting
    // with 5 and an eleven-digit run are not.
    EXPECT_TRUE(mobile_numbers("5876543210 98765432101").empty());
}

TEST(StatementValues, FindOrMakeLedger) {
    CompanyFixture co;
    size_t before = co.books.ledgers.size();
    // An unknown group makes find_or_make_ledger return 0 and add no ledger.
    EXPECT_EQ(find_or_make_ledger(co.books, {"Rent Paid"}, "No Such Group", ""), 0);
    EXPECT_EQ(co.books.ledgers.size(), before);

    int64_t upi = upi_common_ledger(co.books);
    ASSERT_NE(upi, 0);
    EXPECT_EQ(co.books.ledger_by_id(upi)->name, "UPI Transaction");
    EXPECT_EQ(co.books.ledger_by_id(upi)->reg_type, "Consumer");
    EXPECT_EQ(co.books.ledger_by_id(upi)->state, co.books.info.state);
    // A second call finds the ledger made by the first one and returns the same id.
    EXPECT_EQ(upi_common_ledger(co.books), upi);

    // A refused right is reported, never turned into "no ledger".
    co.books.permission_hook = [](const std::string&) { throw std::runtime_error("Your role cannot do that"); };
    EXPECT_THROW(find_or_make_ledger(co.books, {"Bank Charges"}, "Indirect Expenses", ""), std::runtime_error);
}

}  // namespace statement_values_test
