/*
 * Builds the Tally vouchers import document from the books. tally_vouchers_xml reads the voucher
 * ids of a date range, loads each voucher and its type, and wraps each voucher's XML in a message
 * inside one envelope. voucher_element chooses the view from the voucher's base type and writes
 * the header. It then writes the inventory entries through tally_inventory_entry, then the ledger
 * entries without items through ledger_entry, which adds their bill-wise and cost-centre
 * allocations. What a voucher holds that these elements have no place for is counted in one
 * TallyLeftOut shared by all helpers of an export.
 */
#include "interchange/tally_vouchers.h"

#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "interchange/tally_left_out.h"
#include "interchange/tally_xml_text.h"

namespace {

// True when any ledger entry carries inventory lines; such a voucher is written in the invoice
// view with the Item Invoice entry mode.
bool has_item_lines(const Voucher& v) {
    for (const LedgerEntry& e : v.entries)
        if (!e.inv.empty()) return true;
    return false;
}

// The line fields the inventory entry has no element for.
void count_line_fields(const InvLine& line, TallyLeftOut& missed) {
    if (!line.descr.empty()) missed.add("item line description", "item line descriptions");
    if (line.mfg != 0 || line.expiry != 0)
        missed.add("batch manufacturing or expiry date", "batch manufacturing or expiry dates");
    if (line.due != 0) missed.add("due date of an item line", "due dates of item lines");
}

// The voucher's own GST fields, which are not written: the place of supply comes from the
// party ledger.
void count_voucher_fields(const Voucher& v, TallyLeftOut& missed) {
    if (!v.ship_name.empty() || !v.ship_addr.empty() || !v.ship_state.empty() || !v.ship_gstin.empty())
        missed.add("voucher's ship-to details", "vouchers' ship-to details");
    if (v.rcm) missed.add("reverse charge mark", "reverse charge marks");
    if (!v.eco.empty()) missed.add("e-commerce operator GSTIN", "e-commerce operator GSTINs");
}

// Writes one bill of a ledger entry; an On Account bill gets an empty NAME. The credit period is
// the day count from the voucher date to the due date, and it is written only when the due date is
// later. Voucher date 20240101 with due date 20240131 gives 30 Days; a due date on or before the
// voucher date writes none.
std::string bill_allocation(const BillAlloc& b, int32_t date) {
    std::string out = "<BILLALLOCATIONS.LIST>";
    out += xml_tag("NAME", b.kind == "On Account" ? std::string() : xml_escape(b.name));
    out += xml_tag("BILLTYPE", xml_escape(b.kind));
    out += xml_tag("AMOUNT", tally_amount(b.amount));
    if (b.due != 0 && b.due > date)
        out += xml_tag("BILLCREDITPERIOD", std::to_string(date_to_days(b.due) - date_to_days(date)) + " Days");
    return out + "</BILLALLOCATIONS.LIST>";
}

std::string cost_centre_allocation(const Books& books, const CcAlloc& c) {
    std::string out = "<CATEGORYALLOCATIONS.LIST>";
    out += xml_tag("CATEGORY", "Primary Cost Category");
    out += "<COSTCENTREALLOCATIONS.LIST>";
    out += xml_tag("NAME", tally_name(books.cost_centre_by_id(c.cc)));
    out += xml_tag("AMOUNT", tally_amount(c.amount));
    return out + "</COSTCENTREALLOCATIONS.LIST></CATEGORYALLOCATIONS.LIST>";
}

// Writes one ledger entry under the tag the view chose. A ledger id that names nothing writes an
// empty LEDGERNAME and no rounding fields.
std::string ledger_entry(const Books& books, const Voucher& v, const LedgerEntry& e, const std::string& tag) {
    const Ledger* l = books.ledger_by_id(e.ledger);
    std::string out = "<" + tag + ">";
    out += xml_tag("LEDGERNAME", tally_name(l));
    // A negative (credit) amount is deemed negative, and zero or positive is deemed positive:
    // 50000 paise gives Yes with AMOUNT -500.00.
    out += xml_tag("ISDEEMEDPOSITIVE", e.amount < 0 ? "No" : "Yes");
    out += xml_tag("ISPARTYLEDGER", tally_flag(e.ledger == v.party));
    out += xml_tag("AMOUNT", tally_amount(e.amount));
    if (l && l->roundoff) {
        out += xml_tag("ROUNDTYPE", "Normal Rounding");
        out += xml_tag("ROUNDLIMIT", " 1");
    }
    for (const BillAlloc& b : e.bills) out += bill_allocation(b, v.date);
    for (const CcAlloc& c : e.ccs) out += cost_centre_allocation(books, c);
    return out + "</" + tag + ">";
}

std::string voucher_element(const Books& books, const Voucher& v, const VoucherType& type, TallyLeftOut& missed) {
    const std::string& base = type.base;
    const bool items = has_item_lines(v);
    // An invoice needs both an invoice base and a party: a Sales voucher with party 0 and no items
    // stays in the Accounting Voucher View.
    const bool invoice =
        (base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note") && v.party != 0;
    std::string view = invoice || items ? "Invoice Voucher View" : "Accounting Voucher View";
    // Stock-only bases override the choice: Stock Journal and Manufacturing Journal take the
    // Consumption Voucher View, the other stock-only bases the Invoice Voucher View.
    if (is_stock_only_base(base))
        view = base == "Stock Journal" || base == "Manufacturing Journal" ? "Consumption Voucher View"
                                                                          : "Invoice Voucher View";
    // Only the Accounting Voucher View writes its ledger entries as ALLLEDGERENTRIES.LIST; the
    // invoice and consumption views use LEDGERENTRIES.LIST.
    const std::string entries_tag =
        view == "Accounting Voucher View" ? "ALLLEDGERENTRIES.LIST" : "LEDGERENTRIES.LIST";
    const std::string type_name = xml_escape(type.name);
    const std::string date = std::to_string(v.date);

    std::string out = "<VOUCHER VCHTYPE=\"" + type_name + "\" ACTION=\"Create\" OBJVIEW=\"" + view + "\">";
    out += xml_tag("DATE", date);
    out += xml_tag("EFFECTIVEDATE", date);
    out += xml_tag("VOUCHERTYPENAME", type_name);
    out += xml_tag("VOUCHERNUMBER", xml_escape(v.number));
    out += xml_tag("PERSISTEDVIEW", view);
    if (items || invoice) {
        out += xml_tag("VCHENTRYMODE", items ? "Item Invoice" : "Accounting Invoice");
        out += xml_tag("ISINVOICE", "Yes");
    }
    if (!v.ref_no.empty()) {
        out += xml_tag("REFERENCE", xml_escape(v.ref_no));
        if (v.ref_date != 0) out += xml_tag("REFERENCEDATE", std::to_string(v.ref_date));
    }
    // A non-zero party that names no ledger still writes PARTYLEDGERNAME and PARTYNAME, both
    // empty, but no state or GSTIN.
    const Ledger* party = v.party != 0 ? books.ledger_by_id(v.party) : nullptr;
    if (v.party != 0) {
        const std::string name = tally_name(party);
        out += xml_tag("PARTYLEDGERNAME", name);
        out += xml_tag("PARTYNAME", name);
    }
    // The party's state stands for both the state name and the place of supply, and the country
    // written with it is India.
    if (party && !party->state.empty()) {
        const std::string state = xml_escape(party->state);
        out += xml_tag("STATENAME", state);
        out += xml_tag("PLACEOFSUPPLY", state);
        out += xml_tag("COUNTRYOFRESIDENCE", "India");
    }
    if (party && !party->gstin.empty()) out += xml_tag("PARTYGSTIN", xml_escape(party->gstin));
    if (!v.narration.empty()) out += xml_tag("NARRATION", xml_escape(v.narration));
    if (v.optional) out += xml_tag("ISOPTIONAL", "Yes");
    if (v.postdated) out += xml_tag("ISPOSTDATED", "Yes");
    if (v.cancelled) out += xml_tag("ISCANCELLED", "Yes");
    count_voucher_fields(v, missed);

    // An entry that carries items is named only in their accounting allocations.
    for (const LedgerEntry& e : v.entries) {
        if (e.inv.empty()) continue;
        for (const InvLine& line : e.inv) {
            // Each line's sign follows its entry's amount, where a negative amount gives -1. The
            // line's accounting allocation names the entry's ledger.
            tally_inventory_entry(books, out, line, e.amount < 0 ? -1 : 1, "ALLINVENTORYENTRIES.LIST", true, e.ledger);
            count_line_fields(line, missed);
        }
        // An entry with items has no place for its bills and cost centres, so each allocation is
        // counted once.
        for (size_t i = 0; i < e.bills.size(); ++i)
            missed.add("bill allocation of a line with items", "bill allocations of lines with items");
        for (size_t i = 0; i < e.ccs.size(); ++i)
            missed.add("cost-centre allocation of a line with items", "cost-centre allocations of lines with items");
    }
    // Stock-only vouchers write their own stock lines. In a journal, role 1 lines go out with sign
    // -1 and every other line comes in with +1. Other stock-only bases take their sign from
    // stock_direction.
    if (is_stock_only_base(base)) {
        const bool journal = base == "Stock Journal" || base == "Manufacturing Journal";
        for (const InvLine& line : v.inv) {
            if (journal && line.role == 1)
                tally_inventory_entry(books, out, line, -1, "INVENTORYENTRIESOUT.LIST", false, 0);
            else if (journal)
                tally_inventory_entry(books, out, line, 1, "INVENTORYENTRIESIN.LIST", false, 0);
            else
                tally_inventory_entry(books, out, line, stock_direction(base) < 0 ? -1 : 1, "ALLINVENTORYENTRIES.LIST",
                                      false, 0);
            count_line_fields(line, missed);
        }
    } else {
        // Other bases write no stock line that is not under a ledger entry; each such line is
        // counted instead.
        for (size_t i = 0; i < v.inv.size(); ++i)
            missed.add("stock line not tied to a ledger line", "stock lines not tied to a ledger line");
    }
    for (const LedgerEntry& e : v.entries)
        if (e.inv.empty()) out += ledger_entry(books, v, e, entries_tag);
    return out + "</VOUCHER>";
}

}  // namespace

void tally_inventory_entry(const Books& books, std::string& out, const InvLine& line, int sign, const std::string& tag,
                           bool allocate, int64_t ledger) {
    // A sign of -1 flips the stored amount. Under tally_amount's sign rule, a 1000-paise line with
    // sign -1 gives e = -1000, deemed negative and written as 10.00. With sign +1 it stays 1000,
    // deemed positive and written as -10.00.
    const int64_t e = sign < 0 ? -line.amount : line.amount;
    const std::string unit = xml_escape(books.item_unit_symbol(line.item));
    const std::string qty = tally_qty(books, line.item, line.qty);
    const std::string amount = tally_amount(e);
    out += "<" + tag + ">";
    out += xml_tag("STOCKITEMNAME", tally_name(books.item_by_id(line.item)));
    out += xml_tag("ISDEEMEDPOSITIVE", sign > 0 && e >= 0 ? "Yes" : "No");
    out += xml_tag("RATE", tally_number(line.rate) + "/" + unit);
    out += xml_tag("AMOUNT", amount);
    out += xml_tag("ACTUALQTY", qty);
    out += xml_tag("BILLEDQTY", qty);
    if (line.disc != 0) out += xml_tag("DISCOUNT", tally_number(line.disc));
    out += "<BATCHALLOCATIONS.LIST>";
    // Godown 0 falls back to Main Location and an empty batch to Primary Batch. The batch repeats
    // the entry's amount and quantities.
    out += xml_tag("GODOWNNAME", line.godown == 0 ? std::string("Main Location") : tally_name(books.godown_by_id(line.godown)));
    out += xml_tag("BATCHNAME", line.batch.empty() ? std::string("Primary Batch") : xml_escape(line.batch));
    out += xml_tag("AMOUNT", amount);
    out += xml_tag("ACTUALQTY", qty);
    out += xml_tag("BILLEDQTY", qty);
    if (!line.order_no.empty()) out += xml_tag("ORDERNO", xml_escape(line.order_no));
    if (!line.tracking_no.empty()) out += xml_tag("TRACKINGNUMBER", xml_escape(line.tracking_no));
    out += "</BATCHALLOCATIONS.LIST>";
    // Only lines under a ledger entry carry an accounting allocation. Here the deemed-positive
    // flag follows the sign of e alone.
    if (allocate) {
        out += "<ACCOUNTINGALLOCATIONS.LIST>";
        out += xml_tag("LEDGERNAME", tally_name(books.ledger_by_id(ledger)));
        out += xml_tag("ISDEEMEDPOSITIVE", e < 0 ? "No" : "Yes");
        out += xml_tag("AMOUNT", amount);
        out += "</ACCOUNTINGALLOCATIONS.LIST>";
    }
    out += "</" + tag + ">";
}

std::string tally_vouchers_xml(Books& books, const std::string& company, int32_t from, int32_t to,
                               TallyLeftOut* left_out) {
    // Without a left_out, the counts go to a local record that is then discarded, so the helpers
    // never test for null.
    TallyLeftOut ignored;
    TallyLeftOut& missed = left_out ? *left_out : ignored;
    // Every id is read before the first voucher is loaded, so the statement is back in the
    // cache while the vouchers' own statements run.
    std::vector<int64_t> ids;
    {
        Stmt s(books.db, "SELECT id FROM vouchers WHERE date BETWEEN ? AND ? ORDER BY date, id");
        // A to of 0 becomes the yyyymmdd bound 30000101, so the range has no practical end.
        s.bind(from).bind(to == 0 ? 30000101 : to);
        while (s.step()) ids.push_back(sqlite3_column_int64(s.stmt, 0));
    }
    std::string body;
    // Vouchers come in date order, ties by id. A voucher whose type id names nothing is skipped
    // and counted.
    for (int64_t id : ids) {
        const Voucher v = books.load_voucher(id);
        const VoucherType* type = books.vtype_by_id(v.vtype);
        if (!type) {
            missed.add("voucher of an unknown type", "vouchers of an unknown type");
            continue;
        }
        // Each voucher goes into a TALLYMESSAGE of its own inside the one Vouchers envelope.
        body += tally_message(voucher_element(books, v, *type, missed));
    }
    return tally_envelope("Vouchers", company, body);
}
