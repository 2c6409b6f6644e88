// Feeds arbitrary bytes to the readers of typed amounts, stored number settings and amounts in
// outside files. They never fail and never give a figure that is not finite; an amount read
// back from its own text is the same amount, every amount now that it is read from its digits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/number_text.h"
#include "reports/money_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    double v = 0;
    const size_t taken = scan_number(input, &v);
    if (taken > size || !std::isfinite(v) || !std::isfinite(number_at_start(input))) {
        std::fprintf(stderr, "number scan out of bounds or not finite\n");
        std::abort();
    }
    bool ok = false;
    const int64_t paise = parse_money(input.data(), input.size(), &ok);
    if (!ok && paise != 0) std::abort();
    // Within the doubles' exact integers every amount text reads back to its amount.
    const std::string text = money_text(paise);
    if (parse_money(text.data(), text.size()) != paise) {
        std::fprintf(stderr, "amount %lld does not read back from %s\n", static_cast<long long>(paise), text.c_str());
        std::abort();
    }
    // An amount of a file: only a plain decimal is taken, and its plain text reads back to it.
    int64_t exact = 0;
    if (decimal_paise(input, exact)) {
        if (input.find_first_of("eEnNxX,") != std::string_view::npos) {
            std::fprintf(stderr, "a text that is no plain decimal was read as an amount\n");
            std::abort();
        }
        const uint64_t magnitude = exact < 0 ? 0 - static_cast<uint64_t>(exact) : static_cast<uint64_t>(exact);
        char digits[48];
        std::snprintf(digits, sizeof digits, "%s%llu.%02llu", exact < 0 ? "-" : "",
                      static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
        int64_t again = 0;
        if (!decimal_paise(digits, again) || again != exact) {
            std::fprintf(stderr, "amount %s does not read back\n", digits);
            std::abort();
        }
    }
    return 0;
}
