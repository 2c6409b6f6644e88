/*
 * Assembles the printable GSTR-1 document. One summary report is built with key "gstr1", then each
 * section is built with key "gstr1sec" and its name in text. The parts of each section are
 * appended, retitled with the section's table name.
 */
#include "print/gstr1_tables.h"

#include "print/report_pages.h"
#include "reports/report_catalogue.h"

void add_gstr1_section(RTable& document, const RTable& section) {
    std::string name = section.title;
    const size_t colon = name.find(':');
    if (colon != std::string::npos) {
        // Erasing through the colon and then one blank: "GSTR-1: B2B Invoices" gives "B2B
        // Invoices".
        name.erase(0, colon + 1);
        if (!name.empty() && name[0] == ' ') name.erase(0, 1);
    }
    for (const RPart& part : section.parts) {
        document.parts.push_back(part);
        document.parts.back().title = name;
    }
}

RTable gstr1_tables(Books& books, int32_t from, int32_t to, const ReportBuilder& build) {
    RQuery q;
    q.key = "gstr1";
    q.from = from;
    q.to = to;
    RTable document = build(books, q);
    // Only the summary's notes are cleared; sections add their parts and never their notes.
    document.notes.clear();
    for (const char* section : {"b2b", "b2cl", "b2cs", "cdnr", "cdnur", "exemp", "hsnb2b", "hsnb2c", "docs"}) {
        RQuery s = q;
        s.key = "gstr1sec";
        s.text = section;
        add_gstr1_section(document, build(books, s));
    }
    return document;
}

void gstr1_tables_pdf(Page& page, Books& books, int32_t from, int32_t to) {
    report_pages(page, books, gstr1_tables(books, from, to, build_report));
}
