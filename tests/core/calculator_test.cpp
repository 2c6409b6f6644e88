#include "core/calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace calculator_test {

namespace {

TEST(Calculator, ValuesAndPercentRules) {
    struct Case {
        std::string text;
        double value;
    } cases[] = {
        {"1200*3+18%", 4248},
        {"500-10%", 450},
        {"18%", 0.18},
        {"200*18%", 36},
        {"50/10%", 500},
        {"1000+(5+5)%", 1100},
        {"1000 + 10% - 10%", 990},  // each percentage applies to the running value
        {"18%*200", 36},            // a marked first operand of a product counts divided
        {"18%+2", 2.18},
        {"1,20,000 x 2", 240000},
        {"1,20,000 X 2", 240000},
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"10-4-3", 3},
        {"100/4/5", 5},
        {"--5", 5},
        {"-5+8", 3},
        {"+5", 5},
        {"5*-2", -10},
        {"1.2.3", 1.2},  // the longest decimal prefix of the run
        {".5+1", 1.5},
        {"  7 , ", 7},
        {"99999999999999", 99999999999999},
        {"-(3)%", -0.03},
    };
    for (const Case& c : cases) {
        double v = -1;
        std::string message = "stale";
        EXPECT_TRUE(calc_result(c.text, v, message)) << c.text << ": " << message;
        EXPECT_NEAR(v, c.value, 1e-9) << c.text;
        EXPECT_EQ(message, "") << c.text;
    }
}

TEST(Calculator, Messages) {
    struct Case {
        std::string text, message;
    } cases[] = {
        {"", "Type a calculation, e.g. 1200*3+18%"},
        {" \t ", "Type a calculation, e.g. 1200*3+18%"},
        {"5/0", "Cannot divide by zero"},
        {"5/(2-2)+1", "Cannot divide by zero"},
        {"(5+3", "Missing )"},
        {"5+", "Incomplete calculation"},
        {"5 5", "Unexpected '5'"},
        {"5)", "Unexpected ')'"},
        {"abc", "Unexpected 'a'"},
        {"5+\xE2\x82\xB9", "Unexpected '\xE2\x82\xB9'"},  // a whole character, not a byte
        {"5+*3", "Unexpected '*'"},
        {"5/0+(1", "Missing )"},  // the last error set is the one reported
        {"1000000000000000", "Too large - the calculator works up to 1,000 lakh crore"},
        {"-1000000000000000", "Too large - the calculator works up to 1,000 lakh crore"},
        {"99999999*99999999", "Too large - the calculator works up to 1,000 lakh crore"},
        {std::string(400, '9'), "Too large - the calculator works up to 1,000 lakh crore"},
    };
    for (const Case& c : cases) {
        double v = 0;
        std::string message;
        EXPECT_FALSE(calc_result(c.text, v, message)) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}

TEST(Calculator, ReadingGoesOnAfterAnError) {
    // A zero divisor ends its term with 0; the rest of the line still counts.
    double v = 0;
    std::string message;
    EXPECT_FALSE(calc_result("5/0+3", v, message));
    EXPECT_EQ(v, 3);
    // A missing bracket keeps the inner value.
    EXPECT_FALSE(calc_result("2*(3+4", v, message));
    EXPECT_EQ(v, 14);
    // The evaluator leaves what it cannot read and the position after what it read.
    size_t pos = 0;
    std::string error;
    EXPECT_EQ(calc_eval("12+3 = x", pos, error), 15);
    EXPECT_EQ(pos, 5u);
    EXPECT_EQ(error, "");
}

TEST(Calculator, DeepNestingStopsInsteadOfOverflowing) {
    double v = 0;
    std::string message;
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_FALSE(calc_result(deep, v, message));
    EXPECT_FALSE(calc_result(std::string(100000, '-') + "1", v, message));
    const std::string fine = std::string(50, '(') + "2" + std::string(50, ')') + "*3";
    EXPECT_TRUE(calc_result(fine, v, message));
    EXPECT_EQ(v, 6);
}

TEST(Calculator, ResultText) {
    struct Case {
        double value;
        std::string text;
    } cases[] = {
        {4248, "4248"}, {1200.5, "1200.5"}, {-0.001, "0"},  {0, "0"},          {0.18, "0.18"},
        {-12.3, "-12.3"}, {100, "100"},     {2.005, "2"},   {1e14, "100000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(calc_value_text(c.value), c.text) << c.value;
}

}  // namespace

}  // namespace calculator_test
