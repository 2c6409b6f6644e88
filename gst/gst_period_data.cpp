/*
 * Turns loaded vouchers into the GstVoucher records the GST returns read, and walks them period by
 * period. gst_voucher takes the party, tax ledgers and goods lines of one voucher and builds its
 * taxable lines. It shares rate-less charges over the item lines by value and sums the taxable
 * total. A note takes its rates at its original invoice's date. each_gst_voucher goes range by
 * range over the dates under one registration type, base by base, and hands each made voucher to
 * the visitor while recording the range text. gst_period_data keeps those vouchers in a vector,
 * and gst_regime_notice turns the range text into a note for the report.
 */
#include "gst/gst_period_data.h"

#include <cmath>
#include <cstdlib>

#include "core/dates.h"
#include "core/number_text.h"
#include "core/original_invoice.h"
#include "core/place_of_supply.h"
#include "core/text_fold.h"
#include "gst/period_vouchers.h"

namespace {

// The duty heads whose ledger amounts are summed as tax instead of taxable value; both "SGST" and
// "SGST/UTGST" end up in sgst below.
bool is_tax_head(const std::string& head) {
    return head == "IGST" || head == "CGST" || head == "SGST" || head == "SGST/UTGST" || head == "Cess";
}

// The voucher's own operator text wins; otherwise the first entry whose ledger carries an
// eco_gstin supplies it, and an empty result means no operator.
std::string eco_operator(const Books& books, const Voucher& v) {
    const std::string own = trim(v.eco);
    if (!own.empty()) return own;
    for (const LedgerEntry& e : v.entries) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        if (l && !trim(l->eco_gstin).empty()) return trim(l->eco_gstin);
    }
    return "";
}

// +1 when the goods (or, without goods, the first plain charge) are on the debit side.
int main_side(const Books& books, const Voucher& v) {
    // Goods decide first: the first entry with inventory lines gives the side, and a zero amount
    // counts as debit.
    for (const LedgerEntry& e : v.entries)
        if (!e.inv.empty()) return e.amount >= 0 ? 1 : -1;
    // Without goods, the party, duty-head ledgers and round-off are passed over, so a first
    // freight entry of -500 paise makes the main side -1.
    for (const LedgerEntry& e : v.entries) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        if (l && e.ledger != v.party && l->duty_head.empty() && !l->roundoff) return e.amount >= 0 ? 1 : -1;
    }
    return 1;
}

}  // namespace

GstVoucher gst_voucher(Books& books, const Voucher& v, const std::string& base) {
    GstVoucher g;
    g.id = v.id;
    g.date = v.date;
    g.number = v.number;
    const VoucherType* type = books.vtype_by_id(v.vtype);
    g.vtype = type ? type->name : base;
    g.is_note = base == "Credit Note" || base == "Debit Note";
    // A note corrects its original invoice at the rates of that invoice's date.
    int32_t rate_date = v.date;
    // Only a note looks up its original; an original dated 0 leaves the note's own date as the
    // rate date.
    if (g.is_note)
        if (const std::optional<OriginalInvoice> original = original_invoice(books, v)) {
            g.original = original->voucher;
            if (original->date != 0) rate_date = original->date;
        }
    g.rcm = v.rcm;
    if (v.rcm) {
        // voucher_taxes fills the three reverse-charge amounts as of rate_date; their signs follow
        // the entry sides, so only magnitudes are kept.
        books.voucher_taxes(v, g.rcm_igst, g.rcm_cgst, g.rcm_sgst, rate_date);
        g.rcm_igst = std::llabs(g.rcm_igst);
        g.rcm_cgst = std::llabs(g.rcm_cgst);
        g.rcm_sgst = std::llabs(g.rcm_sgst);
    }
    const Ledger* party = books.ledger_by_id(v.party);
    if (party) {
        g.party = party->name;
        // GSTIN and registration type are read as of the voucher's own date, not the original
        // invoice's date.
        g.gstin = books.ledger_gstin(*party, v.date);
        g.reg_type = books.ledger_reg_type(*party, v.date);
    }
    g.interstate = books.is_interstate(v.party);
    g.pos_state = place_of_supply(books, v, party);
    g.eco_gstin = eco_operator(books, v);

    const int sign = main_side(books, v);
    size_t lines = 0;
    for (const LedgerEntry& e : v.entries) lines += e.inv.size() + (e.inv.empty() ? 1 : 0);
    g.lines.reserve(lines);  // at most a line per goods line and per other entry
    double item_sum = 0;
    for (const LedgerEntry& e : v.entries) {
        if (e.inv.empty()) continue;
        const Ledger* entry_ledger = books.ledger_by_id(e.ledger);
        // Goods on the other side of the same invoice (taken back) reduce it.
        const bool against = e.amount * sign < 0;
        for (const InvLine& line : e.inv) {
            GstLine out;
            // Amounts are in paise and lines in rupees: 12345 becomes 123.45.
            out.value = static_cast<double>(line.amount) / 100.0;
            if (against) out.value = -out.value;
            out.rate = books.line_gst_rate(line, entry_ledger, rate_date);
            if (const StockItem* item = books.item_by_id(line.item)) {
                out.hsn = books.item_hsn(*item, rate_date);
                out.non_gst = !item->gst_app;
            }
            out.qty = line.qty;
            out.item = line.item;
            // item_sum is signed, so taken-back goods lower it; it is the base over which
            // rate-less charges are shared.
            item_sum += out.value;
            g.lines.push_back(std::move(out));
        }
    }
    double spread = 0;
    bool bought = false, sold = false;  // a note's lines on purchase or sales accounts
    for (const LedgerEntry& e : v.entries) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        if (!l) continue;
        // Party entries only add to party_amount as a magnitude and never become lines.
        if (e.ledger == v.party) {
            g.party_amount += std::llabs(e.amount);
            continue;
        }
        const std::string& head = l->duty_head;
        // Tax ledgers add their magnitudes in paise by head; any tax head other than IGST, CGST or
        // Cess goes to sgst.
        if (is_tax_head(head)) {
            if (head == "IGST") g.igst += std::llabs(e.amount);
            else if (head == "CGST") g.cgst += std::llabs(e.amount);
            else if (head == "Cess") g.cess += std::llabs(e.amount);
            else g.sgst += std::llabs(e.amount);
            continue;
        }
        // The note's account side is noted before goods entries are skipped, so goods on a
        // purchase ledger also count.
        if (g.is_note && !l->roundoff) {
            if (books.ledger_within(l->id, "Purchase Accounts")) bought = true;
            if (books.ledger_within(l->id, "Sales Accounts")) sold = true;
        }
        if (l->roundoff || !e.inv.empty()) continue;
        // Only ledgers with GST applicable, or ledgers within the Sales or Purchase Accounts
        // groups, give taxable value; any other charge is left out.
        if (!l->gst_applicable && !books.ledger_within(l->id, "Sales Accounts") &&
            !books.ledger_within(l->id, "Purchase Accounts"))
            continue;
        // Multiplying by sign makes the main side positive: with sign -1, an entry of -20000 paise
        // gives +200.00.
        const double value = sign * static_cast<double>(e.amount) / 100.0;
        const double rate = l->gst_applicable ? books.ledger_gst_rate(*l, rate_date) : 0;
        if (!l->gst_applicable) {
            // A sales or purchase ledger outside GST: a supply of its own, never spread over the goods.
            GstLine out;
            out.value = value;
            out.non_gst = true;
            g.lines.push_back(std::move(out));
        } else if (rate > 0 || item_sum == 0) {
            GstLine out;
            out.hsn = books.ledger_hsn(*l, rate_date);
            out.rate = rate;
            out.value = value;
            g.lines.push_back(std::move(out));
        } else {
            // An applicable charge at rate 0 beside goods waits to be shared out. For example,
            // with items of 600 and 400 and a spread of -100, the items become 540 and 360.
            spread += value;
        }
    }
    // Discounts, freight and other charges without a rate of their own are shared out over the
    // items by value and taxed at the items' rates.
    if (spread != 0 && item_sum != 0)
        for (GstLine& line : g.lines)
            if (line.item != 0) line.value += line.value * spread / item_sum;
    // Only a note sets either flag, so any other voucher is never purchase-side; a note touching
    // both account kinds is not purchase-side either.
    g.purchase_side = bought && !sold;
    double total = 0;
    for (const GstLine& line : g.lines) total += line.value;
    // Taxable is the magnitude of the net line total in paise, so the 540 and 360 lines give
    // 90000; with no lines it is 0.
    g.taxable = g.lines.empty() ? 0 : to_paise(std::fabs(total));
    return g;
}

void each_gst_voucher(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases,
                      const std::string& reg_type, const std::function<void(GstVoucher&)>& visit,
                      std::string* parts_text, const NumberedVisit* numbered) {
    // The maker is given the current base, so whether a voucher is treated as a note depends on
    // the base it was read under, not on its voucher type.
    for (const auto& [first, last] : books.reg_periods(from, to, reg_type)) {
        // Only a note reads the file (the invoice it changes), and the notes are read in turn;
        // every other voucher is made a GstVoucher on the reading threads.
        for (const std::string& base : bases)
            each_period_voucher_made<GstVoucher>(
                books, first, last, base, [&](const Voucher& v, GstVoucher& g) { g = gst_voucher(books, v, base); },
                visit, numbered);
        // The range is recorded after its vouchers and even when it had none; ranges are joined by
        // ", ".
        if (parts_text) {
            if (!parts_text->empty()) *parts_text += ", ";
            *parts_text += date_text(first) + " to " + date_text(last);
        }
    }
}

// Moves each visited voucher into the vector; the numbered callback is not passed on.
std::vector<GstVoucher> gst_period_data(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases,
                                        const std::string& reg_type, std::string* parts_text) {
    std::vector<GstVoucher> out;
    each_gst_voucher(
        books, from, to, bases, reg_type, [&out](GstVoucher& v) { out.push_back(std::move(v)); }, parts_text);
    return out;
}

void gst_regime_notice(const RQuery& query, RTable& table, const std::string& reg_type, const std::string& parts_text) {
    const bool regular = reg_type == "Regular";
    // An empty parts_text means the company had no dates of reg_type, so the note points to the
    // other return: CMP-08 for Regular, GSTR-1/3B otherwise.
    if (parts_text.empty()) {
        table.notes.push_back("The company was not " + reg_type + " in this period - see " +
                              (regular ? "CMP-08 (Composition)" : "GSTR-1 / GSTR-3B (Regular)"));
        return;
    }
    // The check is textual: a single range written exactly as the whole query period means there
    // is nothing to say.
    if (parts_text == date_text(query.from) + " to " + date_text(query.to)) return;
    table.notes.push_back(reg_type + " dates in this period: " + parts_text + "   (the other dates are in the " +
                          (regular ? "Composition" : "Regular") + " return)");
}
