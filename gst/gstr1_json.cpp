/*
 * Turns a computed Gstr1Data into the GSTR-1 JSON text by plain string building. gstr1_json first
 * runs check_return_file, which throws before any text is built, then writes the header and each
 * section. The invoice lists, B2C (Others), e-commerce and documents sections appear only when
 * their lists are non-empty, while nil and hsn are always written. B2B invoices and registered
 * notes are grouped by party GSTIN, and B2C (Large) invoices by state code. std::map gives the
 * groups in key order, and each group keeps the invoices in their list's order.
 */
#include "gst/gstr1_json.h"

#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "core/text_fold.h"
#include "print/gstr1_json_rows.h"

namespace {

std::string quoted(const std::string& text) { return "\"" + json_quote_escape(text) + "\""; }

// The date is read as a yyyymmdd integer: date % 100 is the day, date / 100 % 100 the month and
// date / 10000 the year, written as "dd-mm-yyyy".
std::string date_member(int32_t date) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "\"%02d-%02d-%04d\"", date % 100, date / 100 % 100, date / 10000);
    return buf;
}

// Only exactly two ASCII digits pass, so "8" or "08a" fails.
bool two_digits(const std::string& code) {
    return code.size() == 2 && code[0] >= '0' && code[0] <= '9' && code[1] >= '0' && code[1] <= '9';
}

// The text before the first '-': "08" of "08-Rajasthan".
std::string pos_code(const std::string& pos) { return pos.substr(0, pos.find('-')); }

// Every place of supply the file would carry that is not a state code, named with the
// invoice or row it comes from, so the user can correct them all before exporting again.
void check_places_of(const Gstr1Data& d) {
    // Every bad place is gathered before throwing, so one export attempt names them all rather
    // than one per try.
    std::vector<std::string> bad;
    auto check = [&bad](const std::string& pos, const std::string& what) {
        // A place with no '-' is tested whole: "08-Rajasthan" passes on "08", while "Rajasthan"
        // fails.
        if (!two_digits(pos_code(pos))) bad.push_back(what + ": \"" + pos + "\"");
    };
    for (const auto* list : {&d.b2b, &d.b2cl, &d.cdnr, &d.cdnur})
        for (const GstInvoice& inv : *list) check(inv.pos, inv.number + " (" + inv.party + ")");
    for (const GstTextRow& r : d.b2cs) check(r.pos, "B2C (Others)");
    if (bad.empty()) return;
    std::string text = "Place of supply is not a state of India - correct the party's state before export: ";
    // At most five are named: with 7 bad places the text lists five, then " and 2 more".
    for (size_t i = 0; i < bad.size() && i < 5; ++i) text += (i ? ", " : "") + bad[i];
    if (bad.size() > 5) text += " and " + std::to_string(bad.size() - 5) + " more";
    throw std::runtime_error(text);
}

// Joins the elements with commas in the vector's order; an empty vector gives "[]".
template <class Item>
std::string array_of(const std::vector<Item>& items, const std::function<std::string(const Item&)>& element) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + element(items[i]);
    return out + "]";
}

using Groups = std::map<std::string, std::vector<const GstInvoice*>>;

// The groups hold pointers into list, so they are valid only while that Gstr1Data lives and is not
// changed.
Groups by_gstin(const std::vector<GstInvoice>& list) {
    Groups g;
    for (const GstInvoice& inv : list) g[inv.gstin].push_back(&inv);
    return g;
}

std::string rchrg(const GstInvoice& inv) { return inv.rcm ? "\"Y\"" : "\"N\""; }

// inv_typ is written as "R" for every B2B invoice.
std::string b2b_invoice(const GstInvoice* inv) {
    return "{\"inum\":" + quoted(inv->number) + ",\"idt\":" + date_member(inv->date) +
           ",\"val\":" + fixed2_text(inv->value) + ",\"pos\":\"" + pos_code(inv->pos) + "\",\"rchrg\":" + rchrg(*inv) +
           ",\"inv_typ\":\"R\",\"itms\":" + gstr1_json_items(*inv) + "}";
}

// No pos or rchrg here: the enclosing group already carries the state code.
std::string b2cl_invoice(const GstInvoice* inv) {
    return "{\"inum\":" + quoted(inv->number) + ",\"idt\":" + date_member(inv->date) +
           ",\"val\":" + fixed2_text(inv->value) + ",\"itms\":" + gstr1_json_items(*inv) + "}";
}

std::string note(const GstInvoice* n) {
    return "{\"ntty\":\"" + n->note_type + "\",\"nt_num\":" + quoted(n->number) + ",\"nt_dt\":" + date_member(n->date) +
           ",\"val\":" + fixed2_text(n->value) + ",\"pos\":\"" + pos_code(n->pos) + "\",\"rchrg\":" + rchrg(*n) +
           ",\"inv_typ\":\"R\",\"itms\":" + gstr1_json_items(*n) + "}";
}

// With key_quoted the key is escaped through quoted; otherwise it is written raw, which the pos
// codes can bear because check_places_of has already held them to two digits.
std::string grouped(const Groups& groups, const std::string& key, const std::string& list,
                    const std::function<std::string(const GstInvoice*)>& element, bool key_quoted) {
    std::string out = "[";
    bool first = true;
    for (const auto& [k, invoices] : groups) {
        out += first ? "" : ",";
        first = false;
        out += "{\"" + key + "\":" + (key_quoted ? quoted(k) : "\"" + k + "\"") + ",\"" + list +
               "\":" + array_of<const GstInvoice*>(invoices, element) + "}";
    }
    return out + "]";
}

// An inter-state row carries only iamt, and an intra-state row camt and samt. typ is "E" when an
// e-commerce GSTIN is present, and etin is added only then.
std::string b2cs_row(const GstTextRow& r) {
    const bool eco = !r.eco_gstin.empty();
    std::string out = "{\"sply_ty\":" + quoted(r.supply) + ",\"pos\":\"" + pos_code(r.pos) + "\",\"typ\":\"" +
                      (eco ? "E" : "OE") + "\"";
    if (eco) out += ",\"etin\":" + quoted(r.eco_gstin);
    out += ",\"txval\":" + fixed2_text(r.taxable) + ",\"rt\":" + json_rate(r.rate);
    if (r.supply == "INTER") out += ",\"iamt\":" + fixed2_text(r.igst);
    else out += ",\"camt\":" + fixed2_text(r.cgst) + ",\"samt\":" + fixed2_text(r.sgst);
    return out + ",\"csamt\":" + fixed2_text(r.cess) + "}";
}

// typ is "B2CL" for every unregistered note: gstr1_data puts into cdnur only notes against B2C
// (Large) invoices or notes large themselves.
std::string cdnur_note(const GstInvoice& n) {
    return "{\"typ\":\"B2CL\",\"ntty\":\"" + n.note_type + "\",\"nt_num\":" + quoted(n.number) +
           ",\"nt_dt\":" + date_member(n.date) + ",\"val\":" + fixed2_text(n.value) + ",\"pos\":\"" + pos_code(n.pos) +
           "\",\"itms\":" + gstr1_json_items(n) + "}";
}

std::string eco_row(const GstEcoRow& e) {
    return "{\"etin\":" + quoted(e.gstin) + ",\"suppval\":" + fixed2_text(e.taxable) +
           ",\"igst\":" + fixed2_text(e.igst) + ",\"cgst\":" + fixed2_text(e.cgst) +
           ",\"sgst\":" + fixed2_text(e.sgst) + ",\"cess\":" + fixed2_text(e.cess) + ",\"flag\":\"N\"}";
}

std::string nil_rows(const Gstr1Data& d) {
    // The index matches gstr1_data's place, (registered ? 0 : 2) + (interstate ? 0 : 1): 0 is
    // inter-state B2B, 1 intra-state B2B, 2 inter-state B2C and 3 intra-state B2C.
    static const char* const kTypes[4] = {"INTRB2B", "INTRAB2B", "INTRB2C", "INTRAB2C"};
    std::string out = "[";
    for (size_t i = 0; i < 4; ++i)
        out += std::string(i ? "," : "") + "{\"sply_ty\":\"" + kTypes[i] + "\",\"nil_amt\":" + fixed2_text(d.nil[i]) +
               ",\"expt_amt\":" + fixed2_text(d.exempt[i]) + ",\"ngsup_amt\":" + fixed2_text(d.non_gst[i]) + "}";
    return out + "]";
}

int doc_num(const std::string& nature) {
    // A nature beginning "Invoices" maps to 1, "Debit Note" to 4, and any other nature, such as
    // "Credit Note", to 5.
    if (nature.rfind("Invoices", 0) == 0) return 1;
    return nature == "Debit Note" ? 4 : 5;
}

std::string doc_groups(const std::vector<GstDocRow>& docs) {
    // Rows of the same nature share one doc_num entry, and the map writes the natures in text
    // order. num counts the rows within each nature from 1.
    std::map<std::string, std::vector<const GstDocRow*>> groups;
    for (const GstDocRow& r : docs) groups[r.nature].push_back(&r);
    std::string out = "[";
    bool first = true;
    for (const auto& [nature, rows] : groups) {
        out += first ? "" : ",";
        first = false;
        out += "{\"doc_num\":" + std::to_string(doc_num(nature)) + ",\"docs\":[";
        for (size_t i = 0; i < rows.size(); ++i) {
            const GstDocRow& r = *rows[i];
            out += std::string(i ? "," : "") + "{\"num\":" + std::to_string(i + 1) + ",\"from\":" + quoted(r.from_no) +
                   ",\"to\":" + quoted(r.to_no) + ",\"totnum\":" + std::to_string(r.count) +
                   ",\"cancel\":" + std::to_string(r.cancelled) +
                   ",\"net_issue\":" + std::to_string(r.count - r.cancelled) + "}";
        }
        out += "]}";
    }
    return out + "]";
}

}  // namespace

// The GSTIN check runs before the place checks, so a missing GSTIN is reported alone.
void check_return_file(Books& books, const Gstr1Data& d) {
    // A file without the company's GSTIN is refused by the portal; say so now instead.
    if (trim(books.info.gstin).empty())
        throw std::runtime_error("Enter the company's GSTIN (company details) before exporting the return");
    check_places_of(d);
}

std::string gstr1_json(Books& books, const Gstr1Data& d) {
    check_return_file(books, d);
    const std::string gstin = trim(books.info.gstin);
    char fp[16];
    // The filing period is the month and year of the period's last day, as "mmyyyy".
    std::snprintf(fp, sizeof fp, "%02d%04d", d.to / 100 % 100, d.to / 10000);
    // version and hash are fixed texts, the same in every file.
    std::string out = "{\"gstin\":" + quoted(gstin) + ",\"fp\":\"" + fp + "\",\"version\":\"GST3.2.1\",\"hash\":\"hash\"";
    if (!d.b2b.empty()) out += ",\"b2b\":" + grouped(by_gstin(d.b2b), "ctin", "inv", b2b_invoice, true);
    if (!d.b2cl.empty()) {
        Groups by_pos;
        for (const GstInvoice& inv : d.b2cl) by_pos[pos_code(inv.pos)].push_back(&inv);
        out += ",\"b2cl\":" + grouped(by_pos, "pos", "inv", b2cl_invoice, false);
    }
    if (!d.b2cs.empty()) out += ",\"b2cs\":" + array_of<GstTextRow>(d.b2cs, b2cs_row);
    if (!d.cdnr.empty()) out += ",\"cdnr\":" + grouped(by_gstin(d.cdnr), "ctin", "nt", note, true);
    if (!d.cdnur.empty()) out += ",\"cdnur\":" + array_of<GstInvoice>(d.cdnur, cdnur_note);
    if (!d.supeco.empty()) out += ",\"supeco\":{\"clttx\":" + array_of<GstEcoRow>(d.supeco, eco_row) + "}";
    // Always four rows, even when every figure is zero.
    out += ",\"nil\":{\"inv\":" + nil_rows(d) + "}";
    out += ",\"hsn\":{\"hsn_b2b\":" + gstr1_json_hsn_items(d.hsn_b2b) + ",\"hsn_b2c\":" + gstr1_json_hsn_items(d.hsn_b2c) +
           "}";
    if (!d.docs.empty()) out += ",\"doc_issue\":{\"doc_det\":" + doc_groups(d.docs) + "}";
    return out + "}";
}
