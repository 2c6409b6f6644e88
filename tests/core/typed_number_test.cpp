/*
 * Checks that the number and amount readers share one grammar. One table of texts goes through
 * typed_number, typed_number_or_zero, parse_amount and field_number, and each text must get the
 * same accept-or-refuse answer and the same value from every reader. A second table checks that
 * field_whole_number names the field in its message and refuses fractions, values past the int32_t
 * range and trailing words. Thrown messages are read through error_of, which gives "(no error)"
 * when the call does not fail.
 */
#include "core/typed_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>

#include "core/number_text.h"
#include "tests/support/error_of.h"

namespace typed_number_test {

namespace {

// One grammar for the number and amount readers: each text is read alike by all four, or
// refused by all four (field_whole_number also refuses fractions).
TEST(TypedNumber, OneGrammarForNumbersAndAmounts) {
    // number is whether the text is accepted. value is what it reads as, and stays 0 for refused
    // texts because typed_number_or_zero and parse_amount both give 0 for those.
    struct Case {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {"1,500", true, 1500},      {"1,50,000.50", true, 150000.5}, {"150,000.50", true, 150000.5},
        {"(-)5", true, -5},         {"(-)1,000.50", true, -1000.5},  {"-2.5", true, -2.5},
        {"+4", true, 4},            {" 7 ", true, 7},                {"1 500", true, 1500},
        {".5", true, 0.5},          {"5.", true, 5},                 {"5,", true, 5},
        {"0", true, 0},             {"1e3", false, 0},               {"12abc", false, 0},
        {"0x10", false, 0},         {"inf", false, 0},               {"nan", false, 0},
        {"", false, 0},             {"(-)", false, 0},               {"-", false, 0},
        {".", false, 0},            {"1.2.3", false, 0},             {"--5", false, 0},
        {"(-)-5", false, 0},        {"5(-)", false, 0},              {"5-", false, 0},
        {"Rs 5", false, 0},         {"5%", false, 0},
    };
    for (const Case& c : cases) {
        // v starts at -99 so that a reader which reports success without writing its result fails
        // the value check; for refused texts v is not checked.
        double v = -99;
        EXPECT_EQ(typed_number(c.text, &v), c.number) << c.text;
        if (c.number) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        EXPECT_EQ(typed_number_or_zero(c.text), c.value) << c.text;
        // ok starts at the opposite of the expected answer, so the check below passes only if
        // parse_amount itself sets it.
        bool ok = !c.number;
        EXPECT_EQ(parse_amount(c.text, &ok), to_paise(c.value)) << c.text;
        EXPECT_EQ(ok, c.number) << c.text;
        // Blank text is not an error for field_number (it reads as 0, as the next test shows), so
        // only refused non-blank text expects the message that names the field and quotes the
        // text.
        const std::string blank_or_refused =
            c.number || std::string(c.text).empty() ? "(no error)"
                                                     : std::string("Qty: '") + c.text + "' is not a number";
        EXPECT_EQ(error_of([&] { field_number(c.text, "Qty"); }), blank_or_refused) << c.text;
    }
    // Digits beyond the double range are held to the largest one, never infinite.
    const std::string huge(400, '9');
    // 400 nines is far past the double range, so the reader gives DBL_MAX rather than infinity;
    // with the "(-)" sign in front it gives -DBL_MAX.
    EXPECT_EQ(typed_number_or_zero(huge), DBL_MAX);
    EXPECT_EQ(typed_number_or_zero("(-)" + huge), -DBL_MAX);
}

TEST(TypedNumber, FieldsNameTheFieldAndWholeNumbersRefuseFractions) {
    // Surrounding spaces are trimmed: "  " reads as 0, " 1,500 " as 1500, and the message quotes
    // the trimmed "12abc".
    EXPECT_EQ(field_number("  ", "Quantity"), 0);
    EXPECT_EQ(field_number(" 1,500 ", "Quantity"), 1500);
    EXPECT_EQ(error_of([] { field_number(" 12abc ", "Quantity of Rice"); }),
              "Quantity of Rice: '12abc' is not a number");
    struct Case {
        const char* text;
        int32_t value;  // 0 with a message: refused
        const char* refused;
    } cases[] = {
        {"", 0, nullptr},
        {"1,500", 1500, nullptr},
        {"(-)30", -30, nullptr},
        {"2,147,483,647", 2147483647, nullptr},
        {"-2147483648", -2147483648, nullptr},
        {"2.5", 0, "Width: '2.5' is not a whole number"},
        {"2,147,483,648", 0, "Width: '2,147,483,648' is not a whole number"},
        {"99,99,99,99,999", 0, "Width: '99,99,99,99,999' is not a whole number"},
        {"3 days", 0, "Width: '3 days' is not a whole number"},
    };
    // The table holds the int32_t edges: 2,147,483,647 and -2147483648 are read, while one past
    // the top is refused with the same "not a whole number" message as a fraction or trailing
    // words.
    for (const Case& c : cases) {
        if (c.refused) {
            EXPECT_EQ(error_of([&] { field_whole_number(c.text, "Width"); }), c.refused) << c.text;
        } else {
            EXPECT_EQ(field_whole_number(c.text, "Width"), c.value) << c.text;
        }
    }
}

}  // namespace

}  // namespace typed_number_test
