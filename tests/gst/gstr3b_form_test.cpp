#include "gst/gstr3b_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/indian_states.h"
#include "gst/gst_reports_install.h"
#include "gst/gstr3b.h"
#include "print/pdf_file.h"
#include "print/report_export.h"
#include "tests/support/gst_company.h"
#include "tests/support/recording_page.h"
#include "tests/support/shell_run.h"

namespace gstr3b_form_test {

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

Gstr3bFigures may() {
    Gstr3bFigures f;
    f.from = 20260501;
    f.to = 20260531;
    return f;
}

// The cells of table 6's row that follows the one beginning with `after` and starts with
// `first`, by column (1 the
// tax payable ... 7 the credit carried forward); a blank cell is absent. Columns are told
// apart by where their right-aligned texts end.
std::map<int, std::string> payment_row(RecordingPage& page, const std::string& after, const std::string& first) {
    const std::vector<double> weights = {2.2, 1.5, 1.4, 1.4, 1.4, 1.2, 1.5, 1.5};
    double all = 0;
    for (double w : weights) all += w;
    std::vector<double> edges = {40};
    for (double w : weights) edges.push_back(edges.back() + w * (page.width - 80) / all);
    bool in_table = false, in_part = false;
    double y = -1;
    std::map<int, std::string> cells;
    for (const RecordingPage::Call& c : page.calls) {
        if (c.op != "text") continue;
        if (c.text == "6. Payment of tax") in_table = true;
        if (in_table && c.text.rfind(after, 0) == 0) in_part = true;
        if (in_part && y < 0 && c.text == first) {
            y = c.y;
            continue;
        }
        if (y < 0 || c.y != y) continue;
        const double right = c.x + page.text_width(c.text, c.bold, c.size);
        for (size_t i = 1; i + 1 < edges.size(); ++i)
            if (std::abs(right - (edges[i + 1] - 4)) < 0.01) cells[static_cast<int>(i)] = c.text;
    }
    return cells;
}

// Table 6 pays in the order of the law: the month's IGST is paid from its own credit and then
// from CGST credit, not in cash; reverse-charge tax is paid in cash; what is left of each
// credit is carried forward.
TEST(Gstr3bForm, PaymentOfTaxFollowsTheOrderOfTheLaw) {
    GstCompany g;
    Gstr3bFigures f = may();
    f.outward.igst = 289875;
    f.itc_other.cgst = f.itc_other.sgst = 802404;
    f.inward_rcm.igst = 10000;
    f.itc_rcm.igst = 10000;
    RecordingPage page;
    gstr3b_pdf(page, g.books, f);
    using Cells = std::map<int, std::string>;
    const std::string forward = "(A) Other than", reverse = "(B) Reverse";
    EXPECT_EQ(payment_row(page, forward, "Integrated Tax"), (Cells{{1, "2,898.75"}, {2, "100.00"}, {3, "2,798.75"}}));
    EXPECT_EQ(payment_row(page, forward, "Central Tax"), (Cells{{7, "5,225.29"}}));
    EXPECT_EQ(payment_row(page, forward, "State/UT Tax"), (Cells{{7, "8,024.04"}}));
    EXPECT_EQ(payment_row(page, forward, "Cess"), Cells{});
    EXPECT_EQ(payment_row(page, reverse, "Integrated Tax"), (Cells{{1, "100.00"}, {6, "100.00"}}));
    EXPECT_EQ(payment_row(page, reverse, "Central Tax"), Cells{});
    const std::vector<std::string> all = texts(page);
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
        if (c.op == "text" && c.text.rfind("Made by Bexla ERP", 0) != 0 && c.text.rfind("Page ", 0) != 0) {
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
    // Every page carries the foot and its number of the whole; the signatory's lines close the form.
    const std::string made = "Made by Bexla ERP from the books of Sharma Traders  (1-May-26 to 31-May-26)";
    int page_no = 0, feet = 0;
    for (const RecordingPage::Call& c : page.calls) {
        if (c.op == "begin") ++page_no;
        if (c.op != "text") continue;
        if (c.text == made) ++feet;
        if (c.text == "Page " + std::to_string(page_no) + " of " + std::to_string(pages)) ++feet;
    }
    EXPECT_EQ(feet, 2 * pages);
    for (const char* line : {"Place :", "Date :", "Signature of Authorised Signatory :",
                             "Name of Authorised Signatory :", "Designation / Status :"})
        EXPECT_TRUE(has(all, line)) << line;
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

}  // namespace gstr3b_form_test
