// Feeds arbitrary bytes to the reading of a running Tally's list of open companies, as its
// answer comes off the network: decoded, refused when it is not Tally XML, then scanned.
// Nothing may crash or hang; every company kept has a name and dates of eight digits or 0.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "interchange/tally_live.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        for (const tally_live::Company& c : tally_live::post([&](const std::u16string&) { return bytes; })) {
            const bool date_ok = c.starting_from >= 0 && c.starting_from <= 99999999 && c.books_from >= 0 &&
                                 c.books_from <= 99999999;
            if (c.name.empty() || !date_ok) {
                std::fprintf(stderr, "a company without a name or with a broken date\n");
                std::abort();
            }
        }
    } catch (const std::runtime_error&) {
        // Not Tally XML: refused with its message.
    }
    (void)tally_live::tag_date(bytes, "");
    return 0;
}
