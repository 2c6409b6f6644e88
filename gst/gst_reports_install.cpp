/*
 * Registers, at start-up, the builders of the GST reports under their report keys and the
 * return-file writers under their export labels, each writer with its file extension. Most
 * builders fill a table through the filling adapter. The writers do not read the table's rows:
 * each one rebuilds its data from the table's from and to dates, GSTR-1 data for JSON and the
 * spreadsheet, GSTR-3B figures for the PDF.
 */
#include "gst/gst_reports_install.h"

#include "gst/cmp08_report.h"
#include "gst/gst_checks.h"
#include "gst/gst_rate_setup.h"
#include "gst/gstr1_reports.h"
#include "gst/gstr1_data.h"
#include "gst/gstr1_json.h"
#include "gst/gstr1_offline_xlsx.h"
#include "gst/gstr3b.h"
#include "gst/gstr3b_form.h"
#include "print/pdf_file.h"
#include "print/report_export.h"
#include "reports/report_catalogue.h"

namespace {

// A builder that fills a given table, as the dispatcher's builder that returns one.
ReportBuilder filling(void (*build)(RTable&, Books&, const RQuery&)) {
    // The function pointer is copied into the lambda; every call builds a fresh table and returns
    // it.
    return [build](Books& books, const RQuery& q) {
        RTable t;
        build(t, books, q);
        return t;
    };
}

}  // namespace

void install_gst_reports() {
    set_report_builder("gstr1", filling(gstr1_summary));
    set_report_builder("gstr1sec", filling(gstr1_section));
    set_report_builder("gstr3b", filling(gstr3b));
    // Two keys lead to the same correction-list builder.
    set_report_builder("gstfix", filling(gst_fix_list));
    set_report_builder("gstfix_list", filling(gst_fix_list));
    set_report_builder("cmp08", filling(cmp08));
    // The rate setup takes no query: it shows the masters as they stand, whatever period is asked
    // for.
    set_report_builder("gstsetup", [](Books& books, const RQuery&) {
        RTable t;
        gst_rate_setup(t, books);
        return t;
    });
    set_return_file_writer("JSON - upload on the portal", {".json", [](Books& books, const RTable& t) {
                               // GSTR-1 data is built again for each export, so a file always
                               // reflects the books at the moment it is written.
                               return gstr1_json(books, gstr1_data(books, t.from, t.to));
                           }});
    set_return_file_writer("Spreadsheet - GST offline tool (.xlsx)", {".xlsx", [](Books& books, const RTable& t) {
                               return gstr1_offline_xlsx(books, gstr1_data(books, t.from, t.to));
                           }});
    set_return_file_writer("PDF - FORM GSTR-3B", {".pdf", [](Books& books, const RTable& t) {
                               const Gstr3bFigures figures = gstr3b_classify(books, t.from, t.to);
                               // The figures are classified first and captured by reference; that
                               // holds because pdf_bytes runs the page callback before the writer
                               // returns.
                               return pdf_bytes([&books, &figures](Page& page) { gstr3b_pdf(page, books, figures); });
                           }});
}
