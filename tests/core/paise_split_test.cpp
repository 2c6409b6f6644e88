#include "core/paise_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace paise_split_test {

namespace {

using Parts = std::vector<int64_t>;

std::vector<double> repeated(size_t n, double w) { return std::vector<double>(n, w); }

// Whole paise that add up to the amount: the largest remainders take the paise left over, the
// earlier part first on a tie, for an invoice's few lines and for many.
TEST(PaiseSplit, PartsAddUpWithTheLeftOverToTheLargestRemainders) {
    struct Case {
        std::string what;
        int64_t amount;
        std::vector<double> weights;
        Parts want;
    };
    Parts many_ties(30, 3);
    for (size_t i = 0; i < 10; ++i) many_ties[i] = 4;
    Parts one_heavy(17, 5);
    for (size_t i = 0; i < 9; ++i) one_heavy[i] = 6;
    one_heavy[16] = 11;
    std::vector<double> heavy_last = repeated(16, 1);
    heavy_last.push_back(2);
    const std::vector<Case> cases = {
        {"a tie goes to the earlier part", 100, {1, 1, 1}, {34, 33, 33}},
        {"exact shares", 1000, {3, 1}, {750, 250}},
        {"the larger remainder first", 10, {1, 2}, {3, 7}},
        {"several left over", 10, repeated(7, 1), {2, 2, 2, 1, 1, 1, 1}},
        {"a negative amount", -100, {1, 1, 1}, {-33, -33, -34}},
        {"weights of either sign", 100, {2, -1}, {200, -100}},
        {"no weights", 100, {}, {}},
        {"weights adding up to nothing", 100, {1, -1}, {0, 0}},
        {"one weight takes it all", 57, {0.3}, {57}},
        {"nothing to share", 0, {1, 2}, {0, 0}},
        {"many parts, ties in order", 100, repeated(30, 1), many_ties},
        {"many parts, the larger remainders first", 100, heavy_last, one_heavy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(split_paise(c.amount, c.weights), c.want);
    }
}

}  // namespace

}  // namespace paise_split_test
