// Every document a user prints from a real business's books, on A5 and on A4, measured in the
// printer's face: each report reached from the menus or by drilling down (condensed and
// detailed), the GSTR-1 tables and FORM GSTR-3B of each month, every voucher as it prints
// (invoice copies or voucher page) and the account of every party, bank and the Sales ledger.
// No page breaks the rules every page keeps, and the vector PDF of them all passes an outside
// reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/hsn_list.h"
#include "gst/gst_reports_install.h"
#include "gst/gstr3b.h"
#include "gst/gstr3b_form.h"
#include "print/gstr1_tables.h"
#include "print/invoice_page.h"
#include "print/ledger_account.h"
#include "print/pdf_file.h"
#include "print/raster_pdf.h"
#include "print/report_pages.h"
#include "reports/report_catalogue.h"
#include "tests/support/every_report.h"
#include "tests/support/gst_company.h"
#include "tests/support/page_rules.h"
#include "tests/support/real_business_books.h"
#include "tests/support/recording_page.h"
#include "tests/support/shell_run.h"

namespace printed_pages_test {

namespace {

// The real business's books open, with the HSN list holding their codes' descriptions.
struct OpenBusiness {
    OpenBusiness() {
        install_gst_reports();
        hsn_load(RealBusinessBooks::hsn_text());
    }
    ~OpenBusiness() { hsn_load(""); }
    GstCompany g;
    RealBusinessBooks b{g.books};
};

struct Document {
    std::string name;
    PageCallback draw;
    // The rules of its own layout: what keeps together on paper. None where there are none.
    std::function<std::vector<std::string>(RecordingPage&)> own_rules{};
};

// The detailed Day Book and registers never leave a voucher's line alone at a page's foot.
std::vector<std::string> voucher_lines_keep_their_entries(RecordingPage& p) {
    std::vector<std::string> out;
    for (const int page : pages_ending_with_a_head(p, p.height - 30, day_book_voucher_line))
        out.push_back("a voucher's line alone at the foot of page " + std::to_string(page));
    return out;
}

// A ledger account's closing block never stands alone on a page.
std::vector<std::string> no_page_without_a_voucher(RecordingPage& p) {
    std::vector<std::string> out;
    for (const int page : pages_without(p, account_voucher_line))
        out.push_back("page " + std::to_string(page) + " holds no voucher");
    return out;
}

std::vector<Document> every_document(OpenBusiness& o) {
    Books& books = o.g.books;
    const RealBusinessBooks& b = o.b;
    std::vector<Document> out;
    const DrilledMasters masters{b.to.sales, b.home_buyer, books.group_by_name("Sundry Debtors")->id, b.rice_bag};
    each_report_view(masters, [&](const RQuery& request, bool detailed) {
        RQuery q = request;
        q.from = 20260401;
        q.to = 20270331;
        q.detailed = detailed;
        out.push_back({q.key + " " + q.text + (detailed ? " detailed" : ""),
                       [&books, q](Page& page) { report_pages(page, books, build_report(books, q)); },
                       q.key == "daybook" && detailed ? voucher_lines_keep_their_entries : nullptr});
    });
    for (const int32_t from : {20260401, 20260501}) {
        const int32_t to = from + 29 + (from == 20260501);
        out.push_back({"GSTR-1 tables " + std::to_string(from),
                       [&books, from, to](Page& page) { gstr1_tables_pdf(page, books, from, to); }});
        out.push_back({"GSTR-3B " + std::to_string(from), [&books, from, to](Page& page) {
                           gstr3b_pdf(page, books, gstr3b_classify(books, from, to));
                       }});
    }
    for (const std::vector<int64_t>* kind :
         {&b.sales, &b.credit_notes, &b.purchases, &b.receipts, &b.payments, &b.journals, &b.stock_journals})
        for (const int64_t id : *kind)
            out.push_back({"voucher " + std::to_string(id),
                           [&books, id](Page& page) { invoice_copies(page, books, books.load_voucher(id)); }});
    for (const int64_t ledger : {b.home_buyer, b.mumbai_buyer, b.surat_buyer, b.delhi_walk_in, b.home_walk_in,
                                 b.rice_mills, b.cable_maker, b.agro_supplier, b.sbi, b.hdfc, b.freight, b.to.sales})
        out.push_back({"account of " + books.ledger_name(ledger),
                       [&books, ledger](Page& page) {
                           ledger_account_print(page, books, ledger, 20260401, 20270331, nullptr);
                       },
                       no_page_without_a_voucher});
    return out;
}

// Every document on the paper keeps the page rules, and their vector PDF passes qpdf.
void every_document_keeps_the_rules(const std::string& paper) {
    OpenBusiness o;
    o.g.books.set_meta("prt.paper", paper);
    // Texts are measured as the page pictures measure them, in the printer's face (by its
    // metrics where no face is installed).
    RasterPdf printer_face;
    PdfPage vector(kA4Short, kA4Long);
    size_t pages = 0;
    for (const Document& d : every_document(o)) {
        RecordingPage p;
        p.printer_type = true;
        if (raster_pages_available()) p.widths_from = &printer_face;
        d.draw(p);
        pages += pages_of(p).size();
        EXPECT_EQ(page_faults(p), std::vector<std::string>{}) << d.name;
        if (d.own_rules) EXPECT_EQ(d.own_rules(p), std::vector<std::string>{}) << d.name;
        // A quantity stays with its unit.
        EXPECT_EQ(texts_opening_with(p, {"Nos", "Kg"}), std::vector<std::string>{}) << d.name;
        d.draw(vector);
    }
    EXPECT_GT(pages, 100u);
    const std::string path = saved(o.g.dir, "every document " + paper + ".pdf", write_vector_pdf(vector));
    const Shell check = run("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.out;
}

// A suite each, so the two papers run side by side.
TEST(PrintedPagesOnA5, EveryDocumentKeepsThePageRules) { every_document_keeps_the_rules("A5"); }
TEST(PrintedPagesOnA4, EveryDocumentKeepsThePageRules) { every_document_keeps_the_rules("A4"); }

}  // namespace

}  // namespace printed_pages_test
