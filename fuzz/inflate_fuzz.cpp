// Feeds arbitrary bytes to the inflater, strict and lenient. Damage may only ever show as a
// "damaged file" error; what decodes must decode the same with its size declared, and the
// same size less one must be refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/inflate.h"

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "inflate: %s\n", what);
        std::abort();
    }
}

bool damaged(const std::runtime_error& e) { return std::string_view(e.what()).starts_with("damaged file"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string lenient = inflate_raw(input, 0, true);
    std::string strict;
    try {
        strict = inflate_raw(input, 0, false);
    } catch (const std::runtime_error& e) {
        require(damaged(e), e.what());
        return 0;
    }
    require(lenient == strict, "lenient and strict differ on a sound stream");
    require(inflate_raw(input, strict.size(), false) == strict, "declared size changes the output");
    if (!strict.empty()) {
        try {
            inflate_raw_limited(input, strict.size() - 1, false);
            require(false, "output past the limit accepted");
        } catch (const std::runtime_error& e) {
            require(std::string_view(e.what()) == "damaged file (too large)", e.what());
        }
    }
    return 0;
}
