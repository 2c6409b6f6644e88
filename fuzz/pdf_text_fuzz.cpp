// Extracts the text of arbitrary bytes the way the bank import does: every page's content run
// through the interpreter (fonts, ToUnicode maps, forms), then grouped into lines. Only the
// reader's own messages may come out, never a crash, hang or unbounded growth.
// Seeds: hand-written files with a Type1 font, a TrueType font with a ToUnicode map, a
// composite Identity-H font, forms drawing forms, kerned TJ arrays and inline images.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bank/pdf/document.h"
#include "bank/pdf/extract.h"
#include "bank/pdf/text_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        for (const auto& page : pdf::extract(bytes, "")) {
            for (const auto& line : pdf::lines(page.runs)) pdf::line_text(line);
        }
    } catch (const std::exception& e) {
        std::string what = e.what();
        if (what == "This is not a PDF file" || what == "This is not a PDF file, or it is damaged" ||
            what == "This PDF has a password" || what == "The password is not correct" ||
            what == "This PDF is locked with a certificate - it cannot be read" || what == pdf::kTooManyPages || what.rfind("damaged file", 0) == 0)
            return 0;
        std::fprintf(stderr, "pdf text: unexpected error: %s\n", what.c_str());
        std::abort();
    }
    return 0;
}
