/*
 * Turns the bytes of a PDF into the positioned text of each page. extract checks for a header,
 * opens the cross-reference data and applies the password, then collects page references and reads
 * each one into its own PageText slot. Pages come from the tree under the trailer's Root. When
 * that tree yields none, they come from every object in the cross-reference table whose Type is
 * Page. A fault inside one page is caught in read_page, so the pages after it are still read.
 */
#include "bank/pdf/extract.h"

#include <stdexcept>

#include "bank/pdf/filters.h"
#include "bank/pdf/security.h"
#include "bank/pdf/xref.h"

namespace pdf {

namespace {

bool has_header(const std::string& bytes) {
    if (bytes.size() < 8) return false;
    size_t at = bytes.find("%PDF");
    // The "%PDF" marker may start anywhere up to offset 1024, so leading junk is accepted; a file
    // shorter than 8 bytes is refused outright.
    return at != std::string::npos && at <= 1024;
}

std::vector<PageRef> find_pages(Doc& doc) {
    std::vector<PageRef> pages;
    Obj* root = resolve(doc, doc.trailer ? doc.trailer->get("Root") : nullptr);
    collect_pages(doc, dict_get(doc, root, "Pages"), nullptr, nullptr, pages, 0);
    if (!pages.empty()) return pages;
    recover(doc);
    // The object numbers are copied out first, so the loop never walks doc.xref while objects are
    // being loaded. Pages found this way keep the table's order and take only their own MediaBox
    // and Resources.
    std::vector<int32_t> numbers;
    for (const auto& [num, entry] : doc.xref) numbers.push_back(num);
    for (int32_t num : numbers) {
        ObjPtr obj = load_object(doc, num);
        if (obj && obj->kind == Obj::Dict && dict_text(doc, obj.get(), "Type") == "Page") {
            if (pages.size() >= kMaxPages) throw std::runtime_error(kTooManyPages);
            pages.push_back({dict_get(doc, obj.get(), "MediaBox"), dict_get(doc, obj.get(), "Resources"), obj.get()});
        }
    }
    return pages;
}

std::string page_content(Doc& doc, Obj* page) {
    Obj* contents = dict_get(doc, page, "Contents");
    if (!contents) return {};
    if (contents->is_stream) return decode_stream(doc, *contents);
    std::string out;
    if (contents->kind == Obj::Array) {
        std::vector<ObjPtr> items = contents->items;
        for (const auto& item : items)
            if (Obj* s = resolve(doc, item.get()); s && s->is_stream) out += decode_stream(doc, *s) + "\n";
    }
    return out;
}

void read_page(Doc& doc, const PageRef& ref, PageText& out) {
    // Without a usable MediaBox the page is 612 by 792 with its top at 792. With [0 0 595 842] it
    // becomes 595 by 842, with its top at 842.
    double x0 = 0, top = 792;
    out.width = 612;
    out.height = 792;
    Obj* box = resolve(doc, ref.media_box);
    if (box && box->kind == Obj::Array && box->items.size() >= 4) {
        double v[4];
        for (size_t i = 0; i < 4; ++i) {
            Obj* e = resolve(doc, box->items[i].get());
            v[i] = e ? e->num : 0;  // a missing corner counts as 0
        }
        x0 = v[0];
        top = v[3];
        out.width = v[2] - v[0];
        out.height = v[3] - v[1];
    }
    try {
        std::string content = page_content(doc, ref.page);
        RunContext ctx{doc, out, top};
        // The matrix shifts x by minus the box's left edge, so a box starting at x = 36 puts that
        // edge at 0.
        run_content(ctx, content, ref.resources, Matrix{1, 0, 0, 1, -x0, 0});
    } catch (const PageTooComplex& e) {
        out.problem = e.what();
    } catch (const std::exception&) {
        out.problem = "This page is damaged and its text could not be read in full";
    }
}

}  // namespace

std::vector<PageText> extract(const std::string& bytes, const std::string& password) {
    if (!has_header(bytes)) throw std::runtime_error("This is not a PDF file");
    Doc doc(bytes);
    open_xref(doc);
    setup_security(doc, password);
    std::vector<PageRef> pages = find_pages(doc);
    std::vector<PageText> result(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) read_page(doc, pages[i], result[i]);
    return result;
}

}  // namespace pdf
