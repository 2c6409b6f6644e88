#include "core/number_text.h"
#include "core/percent_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/typed_number.h"

namespace number_text_test {

namespace {

TEST(ToPaise, RoundsTheProductHalfAwayFromZeroAndClamps) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double rupees;
        int64_t paise;
    } cases[] = {
        {0.0, 0},
        {0.125, 13},
        {-0.125, -13},
        {1.005, 100},  // 1.005 * 100 lies just below 100.5
        {2.675, 268},
        {0.285, 28},   // 28.499999999999996
        {1234.56, 123456},
        {-0.004, 0},
        {90071992547409.91, 9007199254740991},  // exact product; adding 0.5 first would round up
        {9e16, 9000000000000000000},            // exactly the limit
        {1e17, 9000000000000000000},
        {-1e17, -9000000000000000000},
        {1e300, 9000000000000000000},
        {-1e300, -9000000000000000000},
        {inf, 9000000000000000000},
        {-inf, -9000000000000000000},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(to_paise(c.rupees), c.paise) << c.rupees;
}

// Amounts of outside files go from their digits to paise: no double, so the last paisa below
// the limit stays and an exponent is no number at all.
TEST(DecimalPaise, ReadsPlainDecimalsExactlyAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        int64_t paise;
    } cases[] = {
        {"999999999999999.99", true, 99999999999999999},
        {"-999999999999999.99", true, -99999999999999999},
        {"1.005", true, 101},  // through a double this is 100
        {"-1234.565", true, -123457},
        {"0.004", true, 0},
        {"-0.005", true, -1},
        {" 15000.00 ", true, 1500000},
        {"+.5", true, 50},
        {"12.", true, 1200},
        {"7.12999999", true, 713},
        {"0000000000000000000000001.10", true, 110},
        {"99999999999999999999999", true, INT64_MAX},
        {"-99999999999999999999999", true, INT64_MIN},
        {"1e300", false, 0},
        {"1E5", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"1,234.50", false, 0},
        {"1.2.3", false, 0},
        {"12 34", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"", false, 0},
        {"0x1A", false, 0},
        {"--5", false, 0},
    };
    for (const Case& c : cases) {
        int64_t paise = 0;
        EXPECT_EQ(decimal_paise(c.text, paise), c.ok) << c.text;
        EXPECT_EQ(paise, c.paise) << c.text;
    }
    EXPECT_TRUE(amount_fits(99999999999999999));
}

TEST(MoneyText, IndianGroupingSignAndPaise) {
    struct Case {
        int64_t paise;
        bool blank_zero;
        const char* text;
    } cases[] = {
        {0, false, "0.00"},
        {0, true, ""},
        {5, false, "0.05"},
        {5, true, "0.05"},
        {-5, false, "(-)0.05"},
        {99999, false, "999.99"},
        {100000, false, "1,000.00"},
        {1234500, false, "12,345.00"},
        {-123456, false, "(-)1,234.56"},
        {100000000, false, "10,00,000.00"},
        {1234567800, false, "1,23,45,678.00"},
        {12345678901, false, "12,34,56,789.01"},
        {123456789000, false, "1,23,45,67,890.00"},
        {INT64_MAX, false, "92,23,37,20,36,85,47,758.07"},
        // The most negative amount has no positive counterpart in int64: it must still print.
        {INT64_MIN, false, "(-)92,23,37,20,36,85,47,758.08"},
        {INT64_MIN, true, "(-)92,23,37,20,36,85,47,758.08"},
    };
    for (const auto& c : cases) EXPECT_EQ(money_text(c.paise, c.blank_zero), c.text) << c.paise;
}

TEST(RupeesText, BlankWhenItRoundsToZeroPaise) {
    EXPECT_EQ(rupees_text(0.0), "");
    EXPECT_EQ(rupees_text(0.004), "");
    EXPECT_EQ(rupees_text(-0.004), "");
    EXPECT_EQ(rupees_text(0.005), "0.01");
    EXPECT_EQ(rupees_text(1234567.891), "12,34,567.89");
    EXPECT_EQ(rupees_text(-1.005), "(-)1.00");
    EXPECT_EQ(rupees_text(std::nan("")), "");
}

TEST(IntText, IndianGroupingWithPlainMinus) {
    struct Case {
        int64_t n;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {-1000, "-1,000"},
        {99999, "99,999"},
        {100000, "1,00,000"},
        {12345678, "1,23,45,678"},
        {-1234567, "-12,34,567"},
        {INT64_MAX, "92,23,37,20,36,85,47,75,807"},
        {INT64_MIN, "-92,23,37,20,36,85,47,75,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(int_text(c.n), c.text) << c.n;
}

TEST(QtyText, TrimmedDecimalsNegativeMarkAndUnit) {
    struct Case {
        double q;
        const char* unit;
        const char* text;
    } cases[] = {
        {0, "Nos", ""},
        {-0.0, "Nos", ""},
        {2, "", "2"},
        {2.0000000001, "Kg", "2 Kg"},
        {1.23456, "", "1.235"},
        {-0.5, "Ltr", "(-)0.5 Ltr"},
        {1234567, "", "1234567"},
        {12.75, "Kgs", "12.75 Kgs"},
        {-4, "Nos", "(-)4 Nos"},
        {2.5, "", "2.5"},
        {2.9999, "", "3"},       // "%.3f" gives 3.000
        {0.0004, "", "0"},       // "%.3f" gives 0.000
        {-0.0004, "", "(-)0"},
        {-1e-10, "Nos", "(-)0 Nos"},  // within 1e-9 of zero
        {-2.5, "", "(-)2.5"},
        {1e15, "", "1000000000000000"},
        {1e20, "", "100000000000000000000"},  // beyond long long: still whole digits
        {-1e20, "", "(-)100000000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(qty_text(c.q, c.unit), c.text) << c.q << " " << c.unit;
    // Not numbers: some text, and no crash.
    EXPECT_FALSE(qty_text(std::nan(""), "").empty());
    EXPECT_FALSE(qty_text(std::numeric_limits<double>::infinity(), "").empty());
    EXPECT_FALSE(qty_text(-std::numeric_limits<double>::max(), "Kg").empty());
}

// What a person reads: the whole part grouped as amounts are, the decimals and unit as
// qty_text gives them; zero stays blank.
TEST(NumberText, GroupedQuantityText) {
    const struct {
        double q;
        const char* unit;
        const char* text;
    } cases[] = {
        {0, "Pcs", ""},          {4544, "Pcs", "4,544 Pcs"},     {999, "", "999"},
        {1250, "", "1,250"},     {125000.5, "Kg", "1,25,000.5 Kg"}, {-1234567.125, "", "(-)12,34,567.125"},
        {-999, "Nos", "(-)999 Nos"}, {1e20, "", "10,00,00,00,00,00,00,00,00,000"},
    };
    for (const auto& c : cases) EXPECT_EQ(grouped_qty_text(c.q, c.unit), c.text) << c.q;
    // Read back by the one number reader, a grouped quantity is the same quantity.
    double back = 0;
    EXPECT_TRUE(typed_number("12,34,567.125", &back));
    EXPECT_DOUBLE_EQ(back, 1234567.125);
}

}  // namespace

// Settings and leading numbers: the C library's grammar in the "C" locale, without the words
// and hexadecimal that would make a figure infinite, NaN or surprising.
TEST(ScanNumber, ReadsOnlyDecimalNumbersWithAnOptionalExponent) {
    struct Case {
        const char* text;
        size_t taken;
        double value;
    } cases[] = {
        {"12.5", 4, 12.5},   {"  -3", 4, -3},       {"+7x", 2, 7},          {".5", 2, 0.5},
        {"5.", 2, 5},        {"1e3", 3, 1000},      {"2E-2%", 4, 0.02},     {"5e", 1, 5},
        {"5e+", 1, 5},       {"\t10 Nos", 3, 10},   {"inf", 0, 0},          {"-infinity", 0, 0},
        {"nan", 0, 0},       {"0x10", 1, 0},        {"", 0, 0},             {"abc", 0, 0},
        {"-", 0, 0},         {".", 0, 0},           {"1e999", 5, 1.7976931348623157e308},
        {"1e-999", 6, 0},    {"-1e999", 6, -1.7976931348623157e308},
    };
    for (const Case& c : cases) {
        double v = -99;
        EXPECT_EQ(scan_number(c.text, &v), c.taken) << c.text;
        EXPECT_EQ(number_at_start(c.text), c.value) << c.text;
    }
}

// Percentages are rounded once, halves away from zero, in whole numbers: no double that lands
// just under a half, no cut toward zero for a loss.
TEST(PercentText, RoundsOnceHalvesAwayFromZero) {
    const struct {
        int64_t part, whole;
        int decimals;
        const char* text;
    } cases[] = {
        {100000, 1800000, 2, "5.56"},     // 5.5556: a cut would say 5.55
        {-100000, 1800000, 2, "-5.56"},   // a loss rounds away from zero too
        {100000, -1800000, 2, "-5.56"},   // the sign of the whole counts
        {-100000, -1800000, 2, "5.56"},
        {5555, 100000, 2, "5.56"},        // exactly a half (5.555)
        {-5555, 100000, 2, "-5.56"},
        {5554, 100000, 2, "5.55"},
        {1, 1000000, 2, "0.00"},          // too small to show: no "-0.00"
        {-1, 1000000, 2, "0.00"},
        {100, 100, 2, "100.00"},
        {1000, 100, 0, "1000"},
        {-1000, 10000, 1, "-10.0"},
        {2, 3, 1, "66.7"},
        {7, 0, 2, ""},
        {INT64_MAX, 1, 2, "922337203685477580700.00"},  // no overflow at the ends of the range
    };
    for (const auto& c : cases)
        EXPECT_EQ(percent_text(c.part, c.whole, c.decimals), c.text) << c.part << " / " << c.whole;
}

}  // namespace number_text_test
