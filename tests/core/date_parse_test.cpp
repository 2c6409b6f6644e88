#include "core/date_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace date_parse_test {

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

TEST(ParseDateText, AYearLeftOutFallsInsideTheYearThatBeginsOnYearFrom) {
    struct Case {
        const char* text;
        int32_t default_date, year_from, expected;
    };
    const Case cases[] = {
        // Books of April 2025 to March 2026, typed on 1-Apr-25.
        {"20-1", 20250401, 20250401, 20260120},
        {"15-1", 20250401, 20250401, 20260115},
        {"31-3", 20250401, 20250401, 20260331},
        {"1-4", 20250401, 20250401, 20250401},
        {"31-12", 20250401, 20250401, 20251231},
        {"1 jan", 20250401, 20250401, 20260101},
        {"20", 20250401, 20250401, 20250420},    // the month from the default, the year from the window
        {"20", 20260315, 20250401, 20260320},
        {"5", 20250401, 20240401, 20240405},     // a default outside the window follows it too
        {"29-2", 20250401, 20250401, 0},         // no 29-Feb-26
        {"29-2", 20230401, 20230401, 20240229},
        {"15-1-25", 20250401, 20250401, 20250115},  // a typed year is kept
        {"15-1-2025", 20250401, 20250401, 20250115},
        {"15-1", 20250401, 20250701, 20260115},  // a year that begins in July
        {"15-7", 20250401, 20250701, 20250715},
        {"30-6", 20250401, 20250701, 20260630},
        {"15-1", 20250401, 20250101, 20250115},  // calendar years
        {"15-1", 20250401, 0, 20250115},         // no year: the default's
        {"15-1", 20250401, 20251340, 20250115},  // nor any day that is no date
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_date_text(c.text, std::char_traits<char>::length(c.text), c.default_date, c.year_from),
                  c.expected)
            << c.text << " " << c.default_date << " " << c.year_from;
}

}  // namespace

}  // namespace date_parse_test
