/*
 * Builds the GSTR-1 workbook for the offline tool from a period's Gstr1Data. It first runs the
 * same checks as the JSON file, then appends a help sheet and 21 table sheets in a fixed order,
 * and hands the list to xlsx_workbook for the bytes. Each table sheet comes from
 * add_offline_sheet, which returns its index; summary figures are placed by column index through
 * offline_summary_rows, and entries are pushed onto that sheet's rows. The sheets for amendments,
 * exports and advances get their title and heads but no entries, so the file still holds the
 * tool's full set. The helpers in the anonymous namespace shape cells and sum invoice lists.
 */
#include "gst/gstr1_offline_xlsx.h"

#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "core/dates.h"
#include "gst/gstr1_json.h"
#include "print/gstr1_json_rows.h"

namespace {

// The cell makers differ only in text and flag: amount and count set the flag true, text sets it
// false, and all three pass -1 as the last field. blank() takes the struct's defaults, so an empty
// column still gets a cell and the following cells keep their column positions.
XlsxCell amount(double value) { return {fixed2_text(value), true, -1}; }
XlsxCell count(int64_t value) { return {std::to_string(value), true, -1}; }
XlsxCell text(const std::string& value) { return {value, false, -1}; }
XlsxCell blank() { return {}; }

// The date is packed as yyyymmdd: day = date % 100, month = date / 100 % 100, year = date / 10000.
// The month name is cut to its first three letters, giving day-Mon-year, with the day zero-padded
// to two digits and the year to four.
XlsxCell date_cell(int32_t date) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d-%s-%04d", date % 100, month_name(date / 100 % 100).substr(0, 3).c_str(),
                  date / 10000);
    return text(buf);
}

// Wraps a cell's text as a summary figure for the given column. It always sets the flag true and
// -1, as amount and count do, whichever maker built the cell.
SummaryValue value_of(int column, const XlsxCell& cell) { return {column, cell.text, true, -1}; }

// Turns the books' short unit code into the tool's code-and-name form, such as KGS into
// KGS-KILOGRAMS. A code not in the table goes out unchanged. The result is a reference either into
// the static map or to the caller's own string, so it must not outlive the argument.
const std::string& uqc_text(const std::string& code) {
    // A function-local static: built once, thread-safe on first use.
    static const std::map<std::string, std::string> kUqc = {
        {"NOS", "NOS-NUMBERS"}, {"KGS", "KGS-KILOGRAMS"}, {"PCS", "PCS-PIECES"}, {"MTR", "MTR-METERS"},
        {"LTR", "LTR-LITRES"},  {"BOX", "BOX-BOX"},        {"SET", "SET-SETS"},   {"PAC", "PAC-PACKS"},
        {"BAG", "BAG-BAGS"},    {"TON", "TON-TONNES"},     {"GMS", "GMS-GRAMMES"}, {"OTH", "OTH-OTHERS"},
        {"NA", "NA"}};
    const auto it = kUqc.find(code);
    return it == kUqc.end() ? code : it->second;
}

// Summary figures for an invoice or note list: parties is the number of distinct recipient GSTINs,
// value is the sum of the documents' values, and taxable and cess are sums over all rate lines.
struct InvoiceSums {
    size_t parties = 0;
    double value = 0, taxable = 0, cess = 0;
};

// value is added once per invoice, but taxable and cess are added once per rate line, since an
// invoice holds its value once and splits its tax by rate. The set makes two invoices to the same
// GSTIN count as one party. An empty list gives all zeros.
InvoiceSums sums_of(const std::vector<GstInvoice>& list) {
    InvoiceSums s;
    std::set<std::string> gstins;
    for (const GstInvoice& inv : list) {
        gstins.insert(inv.gstin);
        s.value += inv.value;
        for (const GstRateLine& r : inv.rates) {
            s.taxable += r.taxable;
            s.cess += r.cess;
        }
    }
    s.parties = gstins.size();
    return s;
}

// One entry per rate line: the invoice's own cells, then each line's.
void invoice_entries(XlsxSheet& sheet, const std::vector<GstInvoice>& list,
                     const std::function<std::vector<XlsxCell>(const GstInvoice&, const GstRateLine&)>& row) {
    // Each rate line becomes its own entry, so an invoice at two rates gives two rows. An invoice
    // with no rate lines adds no row, though sums_of and the list's size still count it in the
    // summary.
    for (const GstInvoice& inv : list)
        for (const GstRateLine& r : inv.rates) sheet.rows.push_back(row(inv, r));
}

XlsxCell yes_no(bool yes) { return text(yes ? "Y" : "N"); }

}  // namespace

// Each HSN row becomes one entry, with its unit code widened by uqc_text and the description
// column left blank. The money sums for the summary are gathered in the same pass as the entries,
// so summary and rows can't drift apart.
void offline_hsn_sheet(std::vector<XlsxSheet>& sheets, const std::string& name, const std::vector<GstHsnRow>& rows) {
    const int i = add_offline_sheet(sheets, name, "Summary For HSN(12)",
                                    {"HSN", "Description", "UQC", "Total Quantity", "Total Value", "Rate", "Taxable Value",
                                     "Integrated Tax Amount", "Central Tax Amount", "State/UT Tax Amount", "Cess Amount"});
    double total = 0, taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
    for (const GstHsnRow& r : rows) {
        total += r.total;
        taxable += r.taxable;
        igst += r.igst;
        cgst += r.cgst;
        sgst += r.sgst;
        cess += r.cess;
        sheets[i].rows.push_back({text(r.hsn), blank(), text(uqc_text(r.uqc)), amount(r.qty), amount(r.total),
                                  amount(r.rate), amount(r.taxable), amount(r.igst), amount(r.cgst), amount(r.sgst),
                                  amount(r.cess)});
    }
    // Column 0 holds the number of HSN rows, not a sum. Each other figure sits over the column it
    // totals: 4 Total Value, 6 Taxable Value, and 7 to 10 the integrated, central, state and cess
    // amounts. The quantity and rate columns get no total.
    offline_summary_rows(sheets, i,
                         {{0, "No. of HSN"}, {4, "Total Value"}, {6, "Total Taxable Value"}, {7, "Total Integrated Tax"},
                          {8, "Total Central Tax"}, {9, "Total State/UT Tax"}, {10, "Total Cess"}},
                         {value_of(0, count(static_cast<int64_t>(rows.size()))), value_of(4, amount(total)),
                          value_of(6, amount(taxable)), value_of(7, amount(igst)), value_of(8, amount(cgst)),
                          value_of(9, amount(sgst)), value_of(10, amount(cess))});
}

// Order matters: the checks run before any sheet is built, and the sheets are appended in the
// tool's order because the tool reads them by name and place. Every table follows the same steps:
// add the sheet and keep its index in i, set the summary, push the entries.
std::string gstr1_offline_xlsx(Books& books, const Gstr1Data& d) {
    // Throws here, before anything is built, when the company's GSTIN is not set or a place of
    // supply is not a known state, so a bad return never yields a partial workbook.
    check_return_file(books, d);
    std::vector<XlsxSheet> sheets;
    // The help sheet is built by hand, not through add_offline_sheet, so it has no summary or head
    // rows. It has one wide column, a title line, the GSTIN and period, a blank row and three
    // paragraphs. The style list has one entry for each of its seven rows.
    XlsxSheet help;
    help.name = "Help Instruction";
    help.col_widths = {110.0};
    help.rows = {{text("GSTR-1  -  " + books.info.name)},
                 {text("GSTIN " + books.info.gstin + "    Period " + date_text(d.from) + " to " + date_text(d.to))},
                 {},
                 {text("Help Instructions")},
                 {text("Made by Bexla ERP. The sheets are in the order, names and columns of the GST offline tool: "
                       "import this file in the tool to make the JSON, or upload the JSON made by Bexla ERP.")},
                 {text("Row 1 of every sheet names its table, rows 2-3 give its summary (counts and totals), row 4 the "
                       "column heads; the entries start from row 5.")},
                 {text("Sales through an e-commerce operator (its GSTIN on the sales ledger) show the operator's GSTIN "
                       "in B2B / B2CS and are summed in table 14 (sheet 'eco').")}};
    help.row_styles = {7, 8, 8, 2, 8, 8, 8};
    help.row_heights = {{0, 28}, {4, 32}, {5, 32}, {6, 32}};
    sheets.push_back(help);

    // Recipients in the summary are distinct GSTINs, while invoices count list entries, so two
    // invoices to one party read 1 recipient and 2 invoices.
    const InvoiceSums b2b = sums_of(d.b2b);
    int i = add_offline_sheet(sheets, "b2b,sez,de", "Summary For B2B(4)",
                              {"GSTIN/UIN of Recipient", "Receiver Name", "Invoice Number", "Invoice date", "Invoice Value",
                               "Place Of Supply", "Reverse Charge", "Applicable % of Tax Rate", "Invoice Type",
                               "E-Commerce GSTIN", "Rate", "Taxable Value", "Cess Amount"});
    offline_summary_rows(sheets, i,
                         {{0, "No. of Recipients"}, {2, "No. of Invoices"}, {4, "Total Invoice Value"},
                          {11, "Total Taxable Value"}, {12, "Total Cess"}},
                         {value_of(0, count(static_cast<int64_t>(b2b.parties))),
                          value_of(2, count(static_cast<int64_t>(d.b2b.size()))), value_of(4, amount(b2b.value)),
                          value_of(11, amount(b2b.taxable)), value_of(12, amount(b2b.cess))});
    // Each row repeats the invoice's GSTIN, number, date and full value next to one rate line's
    // taxable value and cess. The applicable-percentage column stays blank, and the invoice type
    // is written as Regular B2B for every invoice.
    invoice_entries(sheets[i], d.b2b, [](const GstInvoice& inv, const GstRateLine& r) {
        return std::vector<XlsxCell>{text(inv.gstin),      text(inv.party),      text(inv.number), date_cell(inv.date),
                                     amount(inv.value),    text(inv.pos),        yes_no(inv.rcm),  blank(),
                                     text("Regular B2B"),  text(inv.eco_gstin),  amount(r.rate),   amount(r.taxable),
                                     amount(r.cess)};
    });
    // Amendment sheet: title and heads only, with no summary and no entries, so the tool finds the
    // sheet where it expects it.
    add_offline_sheet(sheets, "b2ba", "Summary For B2BA",
               {"GSTIN/UIN of Recipient", "Receiver Name", "Original Invoice Number", "Original Invoice date",
                "Revised Invoice Number", "Revised Invoice date", "Invoice Value", "Place Of Supply", "Reverse Charge",
                "Applicable % of Tax Rate", "Invoice Type", "E-Commerce GSTIN", "Rate", "Taxable Value", "Cess Amount"});

    // The B2C large summary counts invoices only, with no recipient count; its taxable value and
    // cess come from the rate lines as in B2B.
    const InvoiceSums b2cl = sums_of(d.b2cl);
    i = add_offline_sheet(sheets, "b2cl", "Summary For B2CL(5)",
                          {"Invoice Number", "Invoice date", "Invoice Value", "Place Of Supply", "Applicable % of Tax Rate",
                           "Rate", "Taxable Value", "Cess Amount", "E-Commerce GSTIN"});
    offline_summary_rows(sheets, i,
                         {{0, "No. of Invoices"}, {2, "Total Inv Value"}, {6, "Total Taxable Value"}, {7, "Total Cess"}},
                         {value_of(0, count(static_cast<int64_t>(d.b2cl.size()))), value_of(2, amount(b2cl.value)),
                          value_of(6, amount(b2cl.taxable)), value_of(7, amount(b2cl.cess))});
    // These rows start with the invoice number and carry no GSTIN or party name. The e-commerce
    // GSTIN goes last, after the cess.
    invoice_entries(sheets[i], d.b2cl, [](const GstInvoice& inv, const GstRateLine& r) {
        return std::vector<XlsxCell>{text(inv.number), date_cell(inv.date), amount(inv.value), text(inv.pos), blank(),
                                     amount(r.rate),   amount(r.taxable),   amount(r.cess),    text(inv.eco_gstin)};
    });
    add_offline_sheet(sheets, "b2cla", "Summary For B2CLA",
               {"Original Invoice Number", "Original Invoice date", "Original Place Of Supply", "Revised Invoice Number",
                "Revised Invoice date", "Invoice Value", "Applicable % of Tax Rate", "Rate", "Taxable Value",
                "Cess Amount", "E-Commerce GSTIN"});

    // B2CS rows come already grouped in d.b2cs, one entry per GstTextRow. The same loop fills the
    // entries and the two totals.
    i = add_offline_sheet(sheets, "b2cs", "Summary For B2CS(7)",
                          {"Type", "Place Of Supply", "Applicable % of Tax Rate", "Rate", "Taxable Value", "Cess Amount",
                           "E-Commerce GSTIN"});
    double b2cs_taxable = 0, b2cs_cess = 0;
    for (const GstTextRow& r : d.b2cs) {
        b2cs_taxable += r.taxable;
        b2cs_cess += r.cess;
        sheets[i].rows.push_back({text(r.type), text(r.pos), blank(), amount(r.rate), amount(r.taxable), amount(r.cess),
                                  text(r.eco_gstin)});
    }
    // The summary has only the taxable and cess totals, at columns 4 and 5, with no count.
    offline_summary_rows(sheets, i, {{4, "Total Taxable  Value"}, {5, "Total Cess"}},
                         {value_of(4, amount(b2cs_taxable)), value_of(5, amount(b2cs_cess))});
    add_offline_sheet(sheets, "b2csa", "Summary For B2CSA",
               {"Financial Year", "Original Month", "Place Of Supply", "Type", "Applicable % of Tax Rate", "Rate",
                "Taxable Value", "Cess Amount", "E-Commerce GSTIN"});

    // Note values and their tax are summed as recorded, with no sign for credit against debit; the
    // sign is kept in the note type column instead.
    const InvoiceSums cdnr = sums_of(d.cdnr);
    i = add_offline_sheet(sheets, "cdnr", "Summary For CDNR(9B)",
                          {"GSTIN/UIN of Recipient", "Receiver Name", "Note Number", "Note Date", "Note Type",
                           "Place Of Supply", "Reverse Charge", "Note Supply Type", "Note Value",
                           "Applicable % of Tax Rate", "Rate", "Taxable Value", "Cess Amount"});
    offline_summary_rows(sheets, i,
                         {{0, "No. of Recipients"}, {2, "No. of Notes"}, {8, "Total Note Value"},
                          {11, "Total Taxable Value"}, {12, "Total Cess"}},
                         {value_of(0, count(static_cast<int64_t>(cdnr.parties))),
                          value_of(2, count(static_cast<int64_t>(d.cdnr.size()))), value_of(8, amount(cdnr.value)),
                          value_of(11, amount(cdnr.taxable)), value_of(12, amount(cdnr.cess))});
    // The note type goes in column 4 as recorded, and the note supply type is written as Regular
    // B2B for every note.
    invoice_entries(sheets[i], d.cdnr, [](const GstInvoice& n, const GstRateLine& r) {
        return std::vector<XlsxCell>{text(n.gstin),    text(n.party), text(n.number),      date_cell(n.date),
                                     text(n.note_type), text(n.pos),  yes_no(n.rcm),       text("Regular B2B"),
                                     amount(n.value),  blank(),       amount(r.rate),      amount(r.taxable),
                                     amount(r.cess)};
    });
    add_offline_sheet(sheets, "cdnra", "Summary For CDNRA",
               {"GSTIN/UIN of Recipient", "Receiver Name", "Original Note Number", "Original Note Date",
                "Revised Note Number", "Revised Note Date", "Note Type", "Place Of Supply", "Reverse Charge",
                "Note Supply Type", "Note Value", "Applicable % of Tax Rate", "Rate", "Taxable Value", "Cess Amount"});

    // Unregistered notes are counted in column 1, the note number column, because column 0 holds
    // the UR type.
    const InvoiceSums cdnur = sums_of(d.cdnur);
    i = add_offline_sheet(sheets, "cdnur", "Summary For CDNUR(9B)",
                          {"UR Type", "Note Number", "Note Date", "Note Type", "Place Of Supply", "Note Value",
                           "Applicable % of Tax Rate", "Rate", "Taxable Value", "Cess Amount"});
    offline_summary_rows(sheets, i,
                         {{1, "No. of Notes/Vouchers"}, {5, "Total Note Value"}, {8, "Total Taxable Value"},
                          {9, "Total Cess"}},
                         {value_of(1, count(static_cast<int64_t>(d.cdnur.size()))), value_of(5, amount(cdnur.value)),
                          value_of(8, amount(cdnur.taxable)), value_of(9, amount(cdnur.cess))});
    // Every unregistered note is written with UR Type B2CL; the rest of the row follows the same
    // per-rate-line pattern as the other note sheet.
    invoice_entries(sheets[i], d.cdnur, [](const GstInvoice& n, const GstRateLine& r) {
        return std::vector<XlsxCell>{text("B2CL"), text(n.number), date_cell(n.date), text(n.note_type), text(n.pos),
                                     amount(n.value), blank(),     amount(r.rate),    amount(r.taxable), amount(r.cess)};
    });
    add_offline_sheet(sheets, "cdnura", "Summary For CDNURA",
               {"UR Type", "Original Note Number", "Original Note Date", "Revised Note Number", "Revised Note Date",
                "Note Type", "Place Of Supply", "Note Value", "Applicable % of Tax Rate", "Rate", "Taxable Value",
                "Cess Amount"});

    // Exports: the sheet gets a summary of zeros and no entries, so each count reads 0 and each
    // amount is amount(0).
    i = add_offline_sheet(sheets, "exp", "Summary For EXP(6)",
                          {"Export Type", "Invoice Number", "Invoice date", "Invoice Value", "Port Code",
                           "Shipping Bill Number", "Shipping Bill Date", "Rate", "Taxable Value", "Cess Amount"});
    offline_summary_rows(sheets, i,
                         {{1, "No. of Invoices"}, {3, "Total Invoice Value"}, {5, "No. of Shipping Bill"},
                          {8, "Total Taxable Value"}, {9, "Total Cess"}},
                         {value_of(1, count(0)), value_of(3, amount(0)), value_of(5, count(0)), value_of(8, amount(0)),
                          value_of(9, amount(0))});
    add_offline_sheet(sheets, "expa", "Summary For EXPA",
               {"Export Type", "Original Invoice Number", "Original Invoice date", "Revised Invoice Number",
                "Revised Invoice date", "Invoice Value", "Port Code", "Shipping Bill Number", "Shipping Bill Date",
                "Rate", "Taxable Value", "Cess Amount"});
    // The advance sheets for table 11B and their amendments get heads only.
    add_offline_sheet(sheets, "at", "Summary For Advance Received (11B) ",
               {"Place Of Supply", "Applicable % of Tax Rate", "Rate", "Gross Advance Received", "Cess Amount"});
    add_offline_sheet(sheets, "ata", "Summary For Amended Tax Liability(Advance Received) ",
               {"Financial Year", "Original Month", "Original Place Of Supply", "Applicable % of Tax Rate", "Rate",
                "Gross Advance Received", "Cess Amount"});
    add_offline_sheet(sheets, "atadj", "Summary For Advance Adjusted (11B) ",
               {"Place Of Supply", "Applicable % of Tax Rate", "Rate", "Gross Advance Adjusted", "Cess Amount"});
    add_offline_sheet(sheets, "atadja", "Summary For Amendement Of Adjustment Advances",
               {"Financial Year", "Original Month", "Original Place Of Supply", "Applicable % of Tax Rate", "Rate",
                "Gross Advance Adjusted", "Cess Amount"});

    i = add_offline_sheet(sheets, "exemp", "Summary For Nil rated, exempted and non GST outward supplies (8)",
                          {"Description", "Nil Rated Supplies", "Exempted (other than nil rated/non GST supply )",
                           "Non-GST supplies"});
    // Four fixed rows in this order: inter-State then intra-State to registered persons, then the
    // same to unregistered persons. Index k reads the same slot in d.nil, d.exempt and d.non_gst.
    static const char* const kNilRows[4] = {
        "Inter-State supplies to registered persons", "Intra-State supplies to registered persons",
        "Inter-State supplies to unregistered persons", "Intra-State supplies to unregistered persons"};
    for (size_t k = 0; k < 4; ++k)
        sheets[i].rows.push_back({text(kNilRows[k]), amount(d.nil[k]), amount(d.exempt[k]), amount(d.non_gst[k])});
    // Each total adds the four slots from left to right, k = 0 to 3, and sits over the column of
    // the rows it sums.
    offline_summary_rows(sheets, i,
                         {{1, "Total Nil Rated Supplies"}, {2, "Total Exempted Supplies"}, {3, "Total Non-GST Supplies"}},
                         {value_of(1, amount(((d.nil[0] + d.nil[1]) + d.nil[2]) + d.nil[3])),
                          value_of(2, amount(((d.exempt[0] + d.exempt[1]) + d.exempt[2]) + d.exempt[3])),
                          value_of(3, amount(((d.non_gst[0] + d.non_gst[1]) + d.non_gst[2]) + d.non_gst[3]))});

    // Both HSN sheets go through offline_hsn_sheet, B2B first, matching the tool's sheet order.
    offline_hsn_sheet(sheets, "hsn(b2b)", d.hsn_b2b);
    offline_hsn_sheet(sheets, "hsn(b2c)", d.hsn_b2c);

    i = add_offline_sheet(sheets, "docs", "Summary of documents issued during the tax period (13)",
                          {"Nature of Document", "Sr. No. From", "Sr. No. To", "Total Number", "Cancelled"});
    // issued and cancelled are 64-bit sums of the rows' counts. Each row's serial numbers are
    // written as text, so the two range columns get no totals.
    int64_t issued = 0, cancelled = 0;
    for (const GstDocRow& r : d.docs) {
        issued += r.count;
        cancelled += r.cancelled;
        sheets[i].rows.push_back({text(r.nature), text(r.from_no), text(r.to_no), count(r.count), count(r.cancelled)});
    }
    offline_summary_rows(sheets, i, {{3, "Total Number"}, {4, "Total Cancelled"}},
                         {value_of(3, count(issued)), value_of(4, count(cancelled))});

    i = add_offline_sheet(sheets, "eco", "Summary For Supplies through ECO-14",
                          {"Nature of Supply", "GSTIN of E-Commerce Operator", "E-Commerce Operator Name",
                           "Net value of supplies", "Integrated tax", "Central tax", "State/UT tax", "Cess"});
    double net = 0, igst = 0, cgst = 0, sgst = 0;
    // Each operator row is marked as liable to collect tax under section 52, with cess written as
    // 0. The net value is the row's taxable amount.
    for (const GstEcoRow& e : d.supeco) {
        net += e.taxable;
        igst += e.igst;
        cgst += e.cgst;
        sgst += e.sgst;
        sheets[i].rows.push_back({text("Liable to collect tax u/s 52(TCS)"), text(e.gstin), text(e.name),
                                  amount(e.taxable), amount(e.igst), amount(e.cgst), amount(e.sgst), amount(0)});
    }
    // Operators are counted by list entries, and the cess total is 0, matching the rows.
    offline_summary_rows(sheets, i,
                         {{1, "No. of E-Commerce Operators"}, {3, "Total Net Value"}, {4, "Total Integrated Tax"},
                          {5, "Total Central Tax"}, {6, "Total State/UT Tax"}, {7, "Total Cess"}},
                         {value_of(1, count(static_cast<int64_t>(d.supeco.size()))), value_of(3, amount(net)),
                          value_of(4, amount(igst)), value_of(5, amount(cgst)), value_of(6, amount(sgst)),
                          value_of(7, amount(0))});
    // The 22 sheets, help first, become the .xlsx bytes.
    return xlsx_workbook(sheets);
}
