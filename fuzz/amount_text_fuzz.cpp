// Feeds arbitrary bytes to the readers of typed amounts and stored number settings. They never
// fail and never give a figure that is not finite; an amount read back from its own text is
// the same amount.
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
    if (std::llabs(paise) < 1'000'000'000'000'000 && parse_money(text.data(), text.size()) != paise) {
        std::fprintf(stderr, "amount %lld does not read back from %s\n", static_cast<long long>(paise), text.c_str());
        std::abort();
    }
    return 0;
}
