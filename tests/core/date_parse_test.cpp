#include "core/date_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int32_t parse(const std::string& text, int32_t default_date) {
    return parse_date_text(text.data(), text.size(), default_date);
}

TEST(ParseDateText, CompletesFromTheDefaultAndRefusesWhatIsNoDate) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        {"7", 20240507},
        {"7-6", 20240607},
        {"7/6", 20240607},
        {"7 jun 2025", 20250607},
        {"7-June-25", 20250607},
        {"07.JUN.25", 20250607},
        {"7 -- jun", 20240607},      // a run of separators cuts once
        {"7-Ju-25", 0},              // two letters name no month
        {"7-Xyz-25", 0},
        {"31-4-24", 0},
        {"29-2-24", 20240229},
        {"29-2-23", 0},
        {"1-1-99", 20990101},
        {"1-1-1999", 19990101},
        {"1-1-1900", 0},
        {"31-12-2999", 29991231},
        {"1-1-3000", 0},
        {"1-2-3-4", 0},
        {"", 0},
        {" - / .", 0},
        {"1,4,2024", 20240501},      // a comma does not separate
        {"0-5-24", 0},
        {"32-5-24", 0},
        {"7-13-24", 0},
        {"-7-5-24", 20240507},       // the leading '-' separates, it is no sign
        {"abc", 0},                  // no digits read as day 0
        {"99999999999999999999-1-24", 0},
        {"7\t-6", 20240607},         // a tab stays in the day part; atoi stops at it
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.text, 20240515), c.expected) << c.text;
}

TEST(ParseDateText, SinglePartWithoutDefaultIsNoDate) {
    EXPECT_EQ(parse("7", 0), 0);
    EXPECT_EQ(parse("7-6", 0), 0);  // the year 0 is before 1901
    EXPECT_EQ(parse("7-6-26", 0), 20260607);
}

}  // namespace
