// Opens arbitrary bytes as a PDF file the way the bank import does: cross-reference and
// trailer, the security handler with the empty password, the page tree and every page's
// content. Only the reader's own messages may come out, never a crash, hang or other error.
// Seeds: hand-written files, and copies rewritten by qpdf with object streams and with
// encryption (revisions 2, 4 and 6, empty user password), one of them truncated.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bank/pdf/document.h"
#include "bank/pdf/filters.h"
#include "bank/pdf/security.h"
#include "bank/pdf/xref.h"

namespace {

void require_known(const std::exception& e) {
    std::string what = e.what();
    if (what == "This is not a PDF file, or it is damaged" || what == "This PDF has a password" ||
        what == "The password is not correct" || what == "This PDF is locked with a certificate - it cannot be read" || what == pdf::kTooManyPages ||
        what.rfind("damaged file", 0) == 0)
        return;
    std::fprintf(stderr, "pdf document: unexpected error: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    pdf::is_encrypted(bytes);
    pdf::Doc doc(bytes);
    try {
        pdf::open_xref(doc);
        pdf::setup_security(doc, "");
        pdf::Obj* root = pdf::resolve(doc, doc.trailer->get("Root"));
        std::vector<pdf::PageRef> pages;
        pdf::collect_pages(doc, pdf::dict_get(doc, root, "Pages"), nullptr, nullptr, pages, 0);
        for (const auto& page : pages) {
            pdf::Obj* contents = pdf::dict_get(doc, page.page, "Contents");
            if (contents && contents->is_stream) {
                pdf::decode_stream(doc, *contents);
            } else if (contents && contents->kind == pdf::Obj::Array) {
                std::vector<pdf::ObjPtr> items = contents->items;
                for (const auto& item : items)
                    if (pdf::Obj* s = pdf::resolve(doc, item.get()); s && s->is_stream) pdf::decode_stream(doc, *s);
            }
        }
    } catch (const std::exception& e) {
        require_known(e);
    }
    return 0;
}
