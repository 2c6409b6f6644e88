#include "gst/gstr3b_form.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/indian_states.h"
#include "gst/gst_reports_install.h"
#include "gst/gstr3b.h"
#include "print/pdf_file.h"
#include "print/report_export.h"
#include "tests/support/gst_company.h"
#include "tests/support/recording_page.h"
#include "tests/support/shell_run.h"

namespace {

std::vector<std::string> texts(const RecordingPage& page) {
    std::vector<std::string> out;
    for (const RecordingPage::Call& c : page.calls)
        if (c.op == "text") out.push_back(c.text);
    return out;
}

bool has(const std::vector<std::string>& all, const std::string& text) {
    return std::find(all.begin(), all.end(), text) != all.end();
}

// The texts drawn right after the first cell of a row (its cells in order).
std::vector<std::string> row_after(const std::vector<std::string>& all, const std::string& first, size_t cells) {
    const auto at = std::find(all.begin(), all.end(), first);
    if (at == all.end()) return {};
    return {at + 1, at + 1 + static_cast<long>(std::min<size_t>(cells, static_cast<size_t>(all.end() - at - 1)))};
}

Gstr3bFigures may() {
    Gstr3bFigures f;
    f.from = 20260501;
    f.to = 20260531;
    return f;
}

// Table 6 sets each tax off against its own credit only: IGST 1,000 against 1,500 is all
// paid through credit, CGST 1,000 against 400 leaves 600 in cash, a negative SGST liability
// shows as a negative credit use and no cash.
TEST(Gstr3bForm, PaymentOfTaxSetsEachTaxAgainstItsOwnCredit) {
    GstCompany g;
    Gstr3bFigures f = may();
    f.outward.igst = 100000;
    f.itc_other.igst = 150000;
    f.outward.cgst = 100000;
    f.itc_rcm.cgst = 40000;
    f.outward.sgst = -5000;
    RecordingPage page;
    gstr3b_pdf(page, g.books, f);
    const std::vector<std::string> all = texts(page);
    // The numbers row of table 6 comes first; the tax rows carry their cells after the name.
    const auto six = std::find(all.begin(), all.end(), "6. Payment of tax");
    ASSERT_NE(six, all.end());
    const std::vector<std::string> rest(six, all.end());
    EXPECT_EQ(row_after(rest, "Integrated Tax", 2), (std::vector<std::string>{"1,000.00", "1,000.00"}));
    EXPECT_EQ(row_after(rest, "Central Tax", 3), (std::vector<std::string>{"1,000.00", "400.00", "600.00"}));
    EXPECT_EQ(row_after(rest, "State/UT Tax", 2), (std::vector<std::string>{"(-)50.00", "(-)50.00"}));
    EXPECT_TRUE(has(all, "May"));
    EXPECT_TRUE(has(all, "2026"));
    EXPECT_TRUE(has(all, "Sharma Traders"));  // no mailing name: the name is the legal name
    EXPECT_TRUE(has(all, "Supplies made to Unregistered Persons"));
    EXPECT_TRUE(has(all, "Supplies made to UIN holders"));
}

// Every state as a place of supply on A5 paper: table 3.2 goes on over pages, and nothing
// (text or rule) is drawn below the page's bottom or over the footer line.
TEST(Gstr3bForm, LongTablesContinueOnNewPagesAndNothingPassesTheBottom) {
    GstCompany g;
    Gstr3bFigures f = may();
    for (const IndianState& s : indian_states()) f.unreg_inter[s.name] = {100000, 18000};
    f.unreg_inter["Rajputana"] = {100, 18};
    RecordingPage page;
    page.width = kA5Short;
    page.height = kA5Long;
    page.size_fixed = true;
    gstr3b_pdf(page, g.books, f);
    int pages = 0;
    for (const RecordingPage::Call& c : page.calls) {
        if (c.op == "begin") ++pages;
        if (c.op == "text" && c.text.rfind("Made by Bexla ERP", 0) != 0) {
            EXPECT_LT(c.y, page.height - 36) << c.text;
        }
        if (c.op == "line") {
            EXPECT_LE(std::max(c.y, c.y2), page.height - 36);
        }
    }
    EXPECT_GE(pages, 3);
    const std::vector<std::string> all = texts(page);
    EXPECT_TRUE(has(all, "27-Maharashtra"));
    EXPECT_TRUE(has(all, "Rajputana"));  // a name without a state code is printed alone
    EXPECT_EQ(all.back(), "Made by Bexla ERP from the books of Sharma Traders  (1-May-26 to 31-May-26)");
}

// The export form's "PDF - FORM GSTR-3B": a PDF that qpdf accepts and whose text pdftotext reads.
TEST(Gstr3bForm, TheExportWritesAPdfThatOutsideToolsRead) {
    GstCompany g;
    install_gst_reports();
    g.company([](CompanyInfo& c) { c.mailing = "Sharma Traders Pvt Ltd"; });
    const int64_t far = g.party("Pune Walk-in", "Maharashtra");
    const int64_t shirt = g.item("Shirt", 18, "6205");
    g.invoice("Sales", 20260505, far, {GstCompany::line(shirt, 1, 100000)});
    RTable t;
    t.key = "gstr3b";
    t.from = 20260501;
    t.to = 20260531;
    const auto [ending, bytes] = export_file("PDF - FORM GSTR-3B", t, g.books);
    EXPECT_EQ(ending, ".pdf");
    const std::string path = saved(g.dir, "gstr3b.pdf", bytes);
    EXPECT_EQ(run("qpdf --check '" + path + "'").status, 0);
    // Read back from the text path, where every word is a real character.
    PdfPage vector(kA4Short, kA4Long);
    gstr3b_pdf(vector, g.books, gstr3b_classify(g.books, t.from, t.to));
    const std::string text_pdf = saved(g.dir, "gstr3b-text.pdf", write_vector_pdf(vector));
    EXPECT_EQ(run("qpdf --check '" + text_pdf + "'").status, 0);
    const std::string text = run("pdftotext -layout '" + text_pdf + "' -").out;
    for (const std::string& want : {std::string("FORM GSTR-3B"), std::string("Sharma Traders Pvt Ltd"),
                                    g.books.info.gstin, std::string("27-Maharashtra"), std::string("1,000.00"),
                                    std::string("180.00"), std::string("Verification (by Authorised signatory)"),
                                    std::string("3) Amendment in any details")})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

}  // namespace
