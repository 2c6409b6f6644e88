/*
 * Builds the on-screen GSTR-1 report. gstr1_summary gives one row per table of the return with its
 * count and sums, plus the net liability. gstr1_section shows one table's entries. Both rebuild
 * the period's data with gstr1_data from the query's dates. Each summary row carries the drill key
 * "gstr1sec~" plus a section name, using the same names gstr1_section matches in query.text to
 * pick the detail table. The helpers set each table's heads, column widths and alignment letters,
 * and build its total row through total_text.
 */
#include "gst/gstr1_reports.h"

#include <numeric>

#include "core/dates.h"
#include "core/number_text.h"
#include "gst/gst_checks.h"
#include "gst/gst_period_data.h"
#include "gst/gstr1_data.h"
#include "reports/report_lines.h"

namespace {

// A tax rate as a plain number, with no unit after it.
std::string rate_text(double rate) { return qty_text(rate, ""); }

std::string subtitle(const Books& books, const RQuery& q) {
    return books.info.name + "  GSTIN " + books.info.gstin + "   " + date_text(q.from) + " to " + date_text(q.to);
}

// n empty strings, used to pad summary rows and total rows out to the table's width.
std::vector<std::string> blanks(size_t n) { return std::vector<std::string>(n); }

// A figure of a table's total: blank for zero as its rows show them, but 0.00 in an empty
// table's total, which reads 0 as its count does.
std::string total_text(double rupees, bool empty) { return empty ? money_text(0) : rupees_text(rupees); }

// A count of a return's entries as a person reads it: grouped as every count of the return is.
template <class Rows>
std::string count_of(const Rows& rows) {
    return int_text(static_cast<int64_t>(rows.size()));
}

// Sums the five tax fields of any row type that has taxable, igst, cgst, sgst and cess; it is used
// for B2CS, e-commerce and HSN rows. Any other figure, such as an HSN row's total value, the
// caller sums itself.
template <class Row>
Gstr1Totals sum_of(const std::vector<Row>& rows) {
    Gstr1Totals s;
    for (const Row& r : rows) {
        s.taxable += r.taxable;
        s.igst += r.igst;
        s.cgst += r.cgst;
        s.sgst += r.sgst;
        s.cess += r.cess;
    }
    return s;
}

// B2CS detail: one row per GstTextRow as given. The total covers the taxable value and the three
// taxes; the text columns stay empty.
void b2cs_rows(RPart& part, const std::vector<GstTextRow>& rows) {
    part = RPart({"Type", "Supply", "Place Of Supply", "Rate", "Taxable Value", "IGST", "CGST", "SGST", "E-Commerce GSTIN"},
                 {1, 1, 3, 1, 2, 2, 2, 2, 3}, "lllrrrrrl");
    for (const GstTextRow& r : rows)
        part.rows.emplace_back(std::vector<std::string>{r.type, r.supply, r.pos, rate_text(r.rate), rupees_text(r.taxable),
                                                        rupees_text(r.igst), rupees_text(r.cgst), rupees_text(r.sgst),
                                                        r.eco_gstin});
    const Gstr1Totals s = sum_of(rows);
    const bool empty = rows.empty();
    part.set_total({"Total", "", "", "", total_text(s.taxable, empty), total_text(s.igst, empty),
                    total_text(s.cgst, empty), total_text(s.sgst, empty), ""});
}

// Four fixed rows, where index i reads the same slot of d.nil, d.exempt and d.non_gst. The table
// sets no total row.
void nil_rows(RPart& part, const Gstr1Data& d) {
    part = RPart({"Description", "Nil Rated Supplies", "Exempted", "Non-GST supplies"}, {5, 2, 2, 2}, "lrrr");
    static const char* const kPlaces[] = {
        "Inter-State supplies to registered persons", "Intra-State supplies to registered persons",
        "Inter-State supplies to unregistered persons", "Intra-State supplies to unregistered persons"};
    for (size_t i = 0; i < 4; ++i)
        part.rows.emplace_back(
            std::vector<std::string>{kPlaces[i], rupees_text(d.nil[i]), rupees_text(d.exempt[i]), rupees_text(d.non_gst[i])});
}

// Cess is left blank in each row and in the total. The nature of supply is the same fixed text on
// every row.
void eco_rows(RPart& part, const std::vector<GstEcoRow>& rows) {
    part = RPart({"Nature of Supply", "GSTIN of E-Commerce Operator", "Operator", "Net Value of Supplies", "IGST", "CGST",
                  "SGST", "Cess"},
                 {4, 3, 3, 2, 2, 2, 2, 1}, "lllrrrrr");
    for (const GstEcoRow& r : rows)
        part.rows.emplace_back(std::vector<std::string>{"Liable to collect tax u/s 52 (TCS)", r.gstin, r.name,
                                                        rupees_text(r.taxable), rupees_text(r.igst),
                                                        rupees_text(r.cgst), rupees_text(r.sgst), ""});
    const Gstr1Totals s = sum_of(rows);
    const bool empty = rows.empty();
    part.set_total({"Total", "", "", total_text(s.taxable, empty), total_text(s.igst, empty),
                    total_text(s.cgst, empty), total_text(s.sgst, empty), ""});
}

// Net issued = count - cancelled; for example, 50 issued with 3 cancelled shows 47. The table has
// no total row.
void doc_rows(RPart& part, const std::vector<GstDocRow>& rows) {
    part = RPart({"Nature of Document", "Sr. No. From", "Sr. No. To", "Total Number", "Cancelled", "Net Issued"},
                 {4, 2, 2, 1, 1, 1}, "lllrrr");
    for (const GstDocRow& r : rows)
        part.rows.emplace_back(std::vector<std::string>{r.nature, r.from_no, r.to_no, int_text(r.count),
                                                        int_text(r.cancelled), int_text(r.count - r.cancelled)});
}

}  // namespace

// Adds one summary row for a list of invoices or notes and adds its tax into the running
// liability. The row shows unsigned sums; only totals takes a sign. sign is +1 for invoices and -1
// for notes.
void gstr1_sum_rows(Gstr1Totals& totals, RPart& part, const std::string& title, const std::vector<GstInvoice>& invoices,
                    const std::string& section, int sign) {
    Gstr1Totals s;
    double value = 0;
    for (const GstInvoice& inv : invoices) {
        value += inv.value;
        // A debit note raises the liability that a credit note lowers.
        const double into_total = inv.note_type == "D" ? -sign : sign;
        // With sign -1, a credit note of taxable value 1,000 lowers totals.taxable by 1,000, and a
        // debit note of 1,000 raises it by 1,000. With sign +1 a line adds, unless its note type
        // is D.
        for (const GstRateLine& r : inv.rates) {
            s.taxable += r.taxable;
            s.igst += r.igst;
            s.cgst += r.cgst;
            s.sgst += r.sgst;
            s.cess += r.cess;
            totals.taxable += into_total * r.taxable;
            totals.igst += into_total * r.igst;
            totals.cgst += into_total * r.cgst;
            totals.sgst += into_total * r.sgst;
            totals.cess += into_total * r.cess;
        }
    }
    // value adds each invoice's value once, not once per rate line. The drill key sends the row to
    // gstr1_section.
    part.rows.emplace_back(std::vector<std::string>{title, count_of(invoices), rupees_text(s.taxable),
                                                    rupees_text(s.igst), rupees_text(s.cgst), rupees_text(s.sgst),
                                                    rupees_text(s.cess), rupees_text(value)},
                           0, true, "gstr1sec~" + section);
}

// A summary row for an HSN table that leaves the liability totals untouched. The cess column stays
// blank, and the last column holds the sum of the rows' total values instead of an invoice value.
void gstr1_hsn_sum_row(RPart& part, const std::string& title, const std::vector<GstHsnRow>& rows,
                       const std::string& section) {
    const Gstr1Totals s = sum_of(rows);
    double total = 0;
    for (const GstHsnRow& r : rows) total += r.total;
    part.rows.emplace_back(std::vector<std::string>{title, count_of(rows), rupees_text(s.taxable),
                                                    rupees_text(s.igst), rupees_text(s.cgst), rupees_text(s.sgst), "",
                                                    rupees_text(total)},
                           0, true, "gstr1sec~" + section);
}

// Picks one of three layouts: registered notes, registered invoices, and one shared by B2C large
// invoices and unregistered notes. When registered is false the notes flag changes nothing. The
// unregistered layout has no CGST or SGST columns.
void gstr1_invoice_rows(RPart& part, const std::vector<GstInvoice>& invoices, bool registered, bool notes) {
    if (registered && notes) {
        part = RPart({"GSTIN/UIN", "Receiver Name", "Note No.", "Date", "Type", "Place Of Supply", "RCM", "Note Value",
                      "Rate", "Taxable Value", "IGST", "CGST", "SGST"},
                     {3, 4, 2, 2, 1, 3, 1, 2, 1, 2, 2, 2, 2}, "lllllllrrrrrr");
    } else if (registered) {
        part = RPart({"GSTIN/UIN", "Receiver Name", "Invoice No.", "Date", "Invoice Value", "Place Of Supply", "RCM", "Rate",
                      "Taxable Value", "IGST", "CGST", "SGST"},
                     {3, 4, 2, 2, 2, 3, 1, 1, 2, 2, 2, 2}, "llllrllrrrrr");
    } else {
        part = RPart({"Invoice / Note No.", "Party", "Date", "Value", "Place Of Supply", "Rate", "Taxable Value", "IGST"},
                     {2, 4, 2, 2, 3, 1, 2, 2}, "lllrlrrr");
    }
    Gstr1Totals s;
    // Each rate line becomes a row that drills to its voucher. The invoice or note value shows
    // only on the first line of each document, so a reader adding the column down doesn't count it
    // twice.
    for (const GstInvoice& inv : invoices) {
        bool first = true;
        for (const GstRateLine& r : inv.rates) {
            const std::string value = first ? rupees_text(inv.value) : "";
            first = false;
            const std::string rcm = inv.rcm ? "Y" : "N";
            std::vector<std::string> cells;
            if (registered && notes)
                cells = {inv.gstin, inv.party, inv.number, date_text(inv.date), inv.note_type, inv.pos, rcm, value};
            else if (registered)
                cells = {inv.gstin, inv.party, inv.number, date_text(inv.date), value, inv.pos, rcm};
            else
                cells = {inv.number, inv.party, date_text(inv.date), value, inv.pos};
            // The rate and tax cells follow the document's own cells in every layout, matching the
            // order of the heads.
            cells.push_back(rate_text(r.rate));
            cells.push_back(rupees_text(r.taxable));
            cells.push_back(rupees_text(r.igst));
            if (registered) {
                cells.push_back(rupees_text(r.cgst));
                cells.push_back(rupees_text(r.sgst));
            }
            part.rows.emplace_back(std::move(cells), 0, false, drill_key("voucher", inv.id));
            s.taxable += r.taxable;
            s.igst += r.igst;
            s.cgst += r.cgst;
            s.sgst += r.sgst;
        }
    }
    // The total row is padded so each figure sits under its head. For notes: Total, the count and
    // 7 blanks fill 9 columns, then four figures make 13. For invoices 6 blanks give 12. The
    // unregistered layout has Total, the count, 4 blanks and two figures, making 8.
    const std::string count = count_of(invoices);
    std::vector<std::string> total = {"Total"};
    if (registered) {
        const int64_t n = static_cast<int64_t>(invoices.size());
        // Registered tables word the count, choosing note or invoice by the notes flag; the
        // unregistered layout shows the bare number.
        total.push_back(notes ? count_text(n, "note", "notes") : count_text(n, "invoice", "invoices"));
        const auto empty = blanks(notes ? 7 : 6);
        total.insert(total.end(), empty.begin(), empty.end());
        for (double x : {s.taxable, s.igst, s.cgst, s.sgst}) total.push_back(total_text(x, invoices.empty()));
    } else {
        total.push_back(count);
        const auto empty = blanks(4);
        total.insert(total.end(), empty.begin(), empty.end());
        for (double x : {s.taxable, s.igst}) total.push_back(total_text(x, invoices.empty()));
    }
    part.set_total(std::move(total));
}

void gstr1_hsn_rows(RPart& part, const std::vector<GstHsnRow>& rows) {
    part = RPart({"HSN", "Description", "UQC", "Total Quantity", "Total Value", "Rate", "Taxable Value", "IGST", "CGST",
                  "SGST"},
                 {2, 4, 2, 2, 2, 1, 2, 2, 2, 2}, "lllrrrrrrr");
    double total = 0;
    for (const GstHsnRow& r : rows) {
        total += r.total;
        part.rows.emplace_back(std::vector<std::string>{r.hsn.empty() ? "(not given)" : r.hsn, r.desc, r.uqc,
                                                        grouped_qty_text(r.qty, ""), rupees_text(r.total), rate_text(r.rate),
                                                        rupees_text(r.taxable), rupees_text(r.igst),
                                                        rupees_text(r.cgst), rupees_text(r.sgst)});
    }
    const Gstr1Totals s = sum_of(rows);
    const bool empty = rows.empty();
    part.set_total({"Total", "", "", "", total_text(total, empty), "", total_text(s.taxable, empty),
                    total_text(s.igst, empty), total_text(s.cgst, empty), total_text(s.sgst, empty)});
}

// Steps in order: the regime notice, then the problems found while gathering data, then one row
// per section, then the net liability total. Rows for tables 4, 5, 7 and 9B are added into totals.
// Tables 8, 12, 13 and 14 are shown but never enter it.
void gstr1_summary(RTable& table, Books& books, const RQuery& query) {
    table.title = "GSTR-1";
    table.subtitle = subtitle(books, query);
    std::string parts_text;
    // Only the parts text is used here; it feeds the notice for the Regular regime.
    gst_period_data(books, query.from, query.to, {}, "Regular", &parts_text);
    gst_regime_notice(query, table, "Regular", parts_text);
    std::vector<GstProblem> checks;
    // checks is filled while the return's data is gathered, and gst_problem_summary puts those
    // problems on the table before its part is added.
    const Gstr1Data d = gstr1_data(books, query.from, query.to, &checks);
    RPart part({"Table / Section", "Entries", "Taxable Value", "IGST", "CGST", "SGST", "Cess", "Invoice Value"},
               {6, 1, 2, 2, 2, 2, 1, 2}, "lrrrrrrr");
    gst_problem_summary(checks, table);

    Gstr1Totals totals;
    gstr1_sum_rows(totals, part, "4A, 4B, 6B, 6C - B2B, SEZ, DE Invoices", d.b2b, "b2b", 1);
    // Counts the B2B invoices on reverse charge for an indented sub-row. Its figures are already
    // in the B2B row, so it adds nothing to totals and has no drill key.
    size_t reverse_charge = 0;
    for (const GstInvoice& inv : d.b2b) reverse_charge += inv.rcm ? 1 : 0;
    if (reverse_charge > 0) {
        std::vector<std::string> cells = blanks(8);
        cells[0] = "    of which on Reverse Charge (4B)";
        cells[1] = int_text(static_cast<int64_t>(reverse_charge));
        part.rows.emplace_back(std::move(cells), 1, false, "");
    }
    gstr1_sum_rows(totals, part, "5 - B2C (Large) Invoices", d.b2cl, "b2cl", 1);

    // B2CS adds its taxable value and three taxes into totals with a plus sign; its cess and
    // invoice value columns stay blank.
    const Gstr1Totals b2cs = sum_of(d.b2cs);
    part.rows.emplace_back(std::vector<std::string>{"7 - B2C (Others)", count_of(d.b2cs),
                                                    rupees_text(b2cs.taxable), rupees_text(b2cs.igst),
                                                    rupees_text(b2cs.cgst), rupees_text(b2cs.sgst), "", ""},
                           0, true, "gstr1sec~b2cs");
    totals.taxable += b2cs.taxable;
    totals.igst += b2cs.igst;
    totals.cgst += b2cs.cgst;
    totals.sgst += b2cs.sgst;

    // nil_exempt adds all twelve slots of tables 8's three columns. It is shown only as a taxable
    // figure and never enters totals.
    const double nil_exempt = std::accumulate(d.nil.begin(), d.nil.end(), 0.0) +
                              std::accumulate(d.exempt.begin(), d.exempt.end(), 0.0) +
                              std::accumulate(d.non_gst.begin(), d.non_gst.end(), 0.0);
    // The row is table 8's total, and the table has no count of its own: with nothing in it, it
    // reads 0.00 as an empty table's total does.
    part.rows.emplace_back(std::vector<std::string>{"8 - Nil rated, exempted and non-GST supplies", "",
                                                    total_text(nil_exempt, nil_exempt == 0), "", "", "", "", ""},
                           0, true, "gstr1sec~exemp");
    // Notes enter with sign -1, so credit notes lower the liability and debit notes raise it.
    gstr1_sum_rows(totals, part, "9B - Credit / Debit Notes (Registered)", d.cdnr, "cdnr", -1);
    gstr1_sum_rows(totals, part, "9B - Credit / Debit Notes (Unregistered)", d.cdnur, "cdnur", -1);
    gstr1_hsn_sum_row(part, "12 - HSN-wise summary: B2B", d.hsn_b2b, "hsnb2b");
    gstr1_hsn_sum_row(part, "12 - HSN-wise summary: B2C", d.hsn_b2c, "hsnb2c");

    // The documents row puts the number issued in the Entries column and the number cancelled in
    // its title, with no money figures.
    int count = 0, cancelled = 0;
    for (const GstDocRow& r : d.docs) {
        count += r.count;
        cancelled += r.cancelled;
    }
    std::vector<std::string> docs = blanks(8);
    docs[0] = "13 - Documents issued (" + int_text(cancelled) + " cancelled)";
    docs[1] = int_text(count);
    part.rows.emplace_back(std::move(docs), 0, true, "gstr1sec~docs");

    // E-commerce supplies are already in the B2B and B2CS figures, so this row is shown without
    // adding to totals.
    const Gstr1Totals eco = sum_of(d.supeco);
    part.rows.emplace_back(std::vector<std::string>{"14 - Supplies through e-commerce operators",
                                                    count_of(d.supeco), rupees_text(eco.taxable),
                                                    rupees_text(eco.igst), rupees_text(eco.cgst), rupees_text(eco.sgst),
                                                    "", ""},
                           0, true, "gstr1sec~eco");

    // Nothing entered the liability: it reads 0.00, as the empty tables' totals do.
    const bool none = d.b2b.empty() && d.b2cl.empty() && d.b2cs.empty() && d.cdnr.empty() && d.cdnur.empty();
    // The total holds only tables 4, 5, 7 and 9B, net of notes. When all five of those lists are
    // empty, each figure reads 0.00.
    part.set_total({"Total liability (net of notes)", "", total_text(totals.taxable, none),
                    total_text(totals.igst, none), total_text(totals.cgst, none), total_text(totals.sgst, none),
                    total_text(totals.cess, none), ""});
    table.parts.push_back(std::move(part));
}

// Picks one table by query.text. Any key other than the nine named, including docs, shows
// documents issued. The data are rebuilt without problem checks.
void gstr1_section(RTable& table, Books& books, const RQuery& query) {
    const Gstr1Data d = gstr1_data(books, query.from, query.to);
    table.subtitle = subtitle(books, query);
    RPart part;
    const std::string& key = query.text;
    if (key == "b2b") {
        table.title = "GSTR-1: B2B Invoices (4A, 4B, 6B, 6C)";
        gstr1_invoice_rows(part, d.b2b, true, false);
    } else if (key == "b2cl") {
        table.title = "GSTR-1: B2C (Large) Invoices (5)";
        gstr1_invoice_rows(part, d.b2cl, false, false);
    } else if (key == "cdnr") {
        table.title = "GSTR-1: Credit / Debit Notes - Registered (9B)";
        gstr1_invoice_rows(part, d.cdnr, true, true);
    } else if (key == "cdnur") {
        table.title = "GSTR-1: Credit / Debit Notes - Unregistered (9B)";
        // Unregistered notes use the unregistered layout, so their heads match B2C large invoices.
        gstr1_invoice_rows(part, d.cdnur, false, true);
    } else if (key == "b2cs") {
        table.title = "GSTR-1: B2C (Others) (7)";
        b2cs_rows(part, d.b2cs);
    } else if (key == "exemp") {
        table.title = "GSTR-1: Nil rated, exempted and non-GST supplies (8)";
        nil_rows(part, d);
    } else if (key == "eco") {
        table.title = "GSTR-1: Supplies through e-commerce operators (14)";
        eco_rows(part, d.supeco);
    } else if (key == "hsnb2b") {
        table.title = "GSTR-1: HSN-wise summary - B2B (12)";
        gstr1_hsn_rows(part, d.hsn_b2b);
    } else if (key == "hsnb2c") {
        table.title = "GSTR-1: HSN-wise summary - B2C (12)";
        gstr1_hsn_rows(part, d.hsn_b2c);
    } else {
        table.title = "GSTR-1: Documents issued (13)";
        doc_rows(part, d.docs);
    }
    // A table with no rows gets one row saying so, so it never opens blank.
    if (part.rows.empty()) part.rows.emplace_back(std::vector<std::string>{"(nothing in this table)"});
    table.parts.push_back(std::move(part));
}
