// Typed amounts as the Generate Sales form and its item list read them: the one reader of
// amount texts, which also reads back every text money_text writes.
#include <gtest/gtest.h>

#include <cstring>

#include "core/number_text.h"
#include "reports/money_parse.h"

namespace typed_amounts_test {

TEST(TypedAmounts, ReadsTypedAndWrittenAmounts) {
    struct Case {
        const char* text;
        int64_t paise;
        bool ok;
    } cases[] = {
        {"1,23,456.78", 12345678, true}, {"(-)1,000.50", -100050, true}, {"1 000", 100000, true},
        {"0.125", 13, true},             {"-0.125", -13, true},          {"5,", 500, true},
        {"", 0, false},                  {"12 abc", 0, false},           {"Rs 5", 0, false},
        {"(-)", 0, false},               {"inf", 0, false},              {"-inf", 0, false},
        {"nan", 0, false},               {"0x10", 0, false},             {"1e3", 0, false},
        {"99999999999999999999999", 9000000000000000000, true},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(parse_money(c.text, std::strlen(c.text), &ok), c.paise) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // Every amount text money_text writes comes back as the same amount.
    for (int64_t paise : {int64_t{0}, int64_t{5}, int64_t{-100050}, int64_t{12345678901}, int64_t{-9000000000000000000}}) {
        const std::string text = money_text(paise);
        EXPECT_EQ(parse_money(text.data(), text.size()), paise) << text;
    }
    // The length counts, not a terminating zero.
    EXPECT_EQ(parse_money("12.50xyz", 5), 1250);
}

}  // namespace typed_amounts_test
