// Runs arbitrary bytes as a page's content stream, with resources that hold a simple font, a
// TrueType font with a ToUnicode map, a composite font and a form that draws itself, then
// groups the runs into lines. Nothing may crash or hang; only the page budget may end a run.
// Seeds: page streams with text operators, TJ kerning, forms, inline images and cut strings.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bank/pdf/content.h"
#include "bank/pdf/text_lines.h"
#include "bank/pdf/xref.h"

namespace {

std::string resources_file() {
    auto stream = [](const std::string& data, const std::string& extra) {
        return "<</Length " + std::to_string(data.size()) + extra + ">>\nstream\n" + data + "\nendstream";
    };
    std::string objects[] = {
        "<</Font <</F1 2 0 R /F2 3 0 R /F3 5 0 R>> /XObject <</X1 7 0 R>>>>",
        "<</Type /Font /Subtype /Type1 /Encoding <</Differences [65 /X /rupee]>>>>",
        "<</Type /Font /Subtype /TrueType /FirstChar 32 /Widths [250 333 500] /ToUnicode 4 0 R>>",
        stream("1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfrange <21> <7F> <0020> endbfrange", ""),
        "<</Type /Font /Subtype /Type0 /DescendantFonts [<</DW 600 /W [1 [500 600] 10 20 700]>>] /ToUnicode 6 0 R>>",
        stream("1 beginbfrange <0000> <00FF> <0000> endbfrange", ""),
        stream("BT /F1 10 Tf 0 0 Td (F) Tj ET /X1 Do", " /Subtype /Form /Matrix [1 0 0 1 5 5]"),
    };
    std::string out = "%PDF-1.4\n";
    std::string xref = "xref\n0 8\n0000000000 65535 f \n";
    for (int i = 0; i < 7; ++i) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", out.size());
        xref += line;
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t at = out.size();
    return out + xref + "trailer\n<</Size 8 /Root 1 0 R>>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = resources_file();
    std::string content(reinterpret_cast<const char*>(data), size);
    pdf::Doc doc(file);
    pdf::open_xref(doc);
    pdf::PageText page;
    pdf::RunContext ctx{doc, page, 792};
    try {
        pdf::run_content(ctx, content, pdf::load_object(doc, 1).get(), pdf::Matrix{});
    } catch (const pdf::PageTooComplex&) {
    }
    for (const auto& line : pdf::lines(page.runs)) pdf::line_text(line);
    return 0;
}
