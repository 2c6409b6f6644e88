// Feeds arbitrary bytes to the reading of the GST portal's taxpayer answer, as it comes off the
// network. Nothing may crash or hang; a refusal is always one of the user-facing messages, and
// an accepted answer always names the taxpayer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "gst/gstin_fetch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const GstinDetails d = read_taxpayer_answer(HttpResult{200, bytes, ""}, "33ABCDE1234F1Z5");
        if (d.legal_name.empty() && d.trade_name.empty()) {
            std::fprintf(stderr, "details without a name\n");
            std::abort();
        }
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        if (text.rfind("GST portal", 0) != 0 && text.rfind("The captcha", 0) != 0 && text.rfind("No taxpayer", 0) != 0) {
            std::fprintf(stderr, "unexpected refusal: %s\n", text.c_str());
            std::abort();
        }
    }
    return 0;
}
