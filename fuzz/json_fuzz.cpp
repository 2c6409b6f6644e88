// Feeds arbitrary bytes to the JSON reader. Whatever it accepts must write out as text that
// reads back to the very same text, so nothing read from a reply can come out as broken JSON.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    Json value;
    try {
        value = Json::parse(input);
    } catch (const std::runtime_error&) {
        return 0;  // refusing is fine; crashing or hanging is not
    }
    std::string first;
    Json::dump(first, value);
    Json again = Json::parse(first);  // must not throw: the writer only writes valid JSON
    std::string second;
    Json::dump(second, again);
    if (first != second) {
        std::fprintf(stderr, "unstable JSON text:\n%s\n%s\n", first.c_str(), second.c_str());
        std::abort();
    }
    return 0;
}
