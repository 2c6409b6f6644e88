// Feeds arbitrary bytes to the PDF tokenizer. It must never throw, never stand still, and
// always leave its position inside the input (or one past it after an unclosed hex string).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bank/pdf/object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string src(reinterpret_cast<const char*>(data), size);
    pdf::Lexer lx{src, 0};
    while (pdf::ObjPtr o = pdf::scan_token(lx)) {
        size_t before = lx.pos;
        (void)o->get("Type");
        if (lx.pos > src.size() + 1 || lx.pos == 0) {
            std::fprintf(stderr, "pdf lexer: position %zu outside %zu bytes\n", lx.pos, src.size());
            std::abort();
        }
        pdf::ObjPtr next = pdf::scan_token(lx);
        if (next && lx.pos <= before) {
            std::fprintf(stderr, "pdf lexer: no progress at %zu\n", before);
            std::abort();
        }
        if (!next) break;
    }
    return 0;
}
