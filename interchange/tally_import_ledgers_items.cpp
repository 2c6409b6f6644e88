// The LEDGER and STOCKITEM phases of a Tally import. A ledger or item the books hold is kept
// as it is, except for an existing ledger's opening balance when the text gives one.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "core/gst_rates.h"
#include "core/gstin.h"
#include "core/indian_states.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "interchange/tally_import.h"

namespace {

// Each ADDRESS child is trimmed and appended after whatever address already holds, with ", "
// between lines, so a caller can add to a partly built address.
void append_address(std::string& address, const XNode* list) {
    for (const XNode* line : list->all("ADDRESS")) {
        const std::string t = trim(line->text);
        if (!address.empty()) address += ", ";
        address += t;
    }
}

// Only the first ADDRESS.LIST directly under the ledger is read. The mailing-details lists are a
// fallback: the loop checks before each one and stops once address has text, so the first mailing
// list that yields any text wins.
std::string ledger_address(const XNode* o) {
    std::string address;
    if (auto lists = o->all("ADDRESS.LIST"); !lists.empty()) append_address(address, lists.front());
    for (const XNode* mailing : o->all("LEDMAILINGDETAILS.LIST")) {
        if (!address.empty()) break;
        if (auto lists = mailing->all("ADDRESS.LIST"); !lists.empty()) append_address(address, lists.front());
    }
    return address;
}

// The first non-empty text of `field` among the children named `list`.
std::string first_in(const XNode* o, const std::string& list, const std::string& field) {
    // Children are tried in document order. A child whose field is blank is passed over instead of
    // ending the search.
    for (const XNode* c : o->all(list))
        if (std::string t = c->text_of(field); !t.empty()) return t;
    return "";
}

// Tests only for presence: an OPENINGBALANCE tag with empty text still counts, which is what lets
// update_opening tell an absent opening from a given one.
bool has_child(const XNode* o, const std::string& name) { return !o->all(name).empty(); }

// An existing ledger takes the opening balance of the text, and nothing else. Without an
// opening in the text it keeps its own: an absent tag is not a zero.
void update_opening(Books& books, const Ledger& stored, const XNode* o, TallyImportResult& r) {
    // Reserved ledgers keep their stored opening. The one exception is Profit & Loss A/c, whose
    // opening the text may still set.
    if (stored.reserved && stored.name != "Profit & Loss A/c") return;
    if (!has_child(o, "OPENINGBALANCE")) return;
    // The stored ledger is copied whole, so the save changes only the opening and every other
    // field goes back as stored.
    Ledger copy = stored;
    TallyFigures figures;
    // A fresh TallyFigures collects a parse failure in its fault text instead of throwing. On a
    // fault the stored ledger is left untouched and the fault becomes the issue.
    copy.opening = books_sign(figures.amount(o->text_of("OPENINGBALANCE")));
    if (!figures.fault.empty()) {
        r.issues.push_back("Ledger " + stored.name + ": opening balance not updated: " + figures.fault);
        return;
    }
    // An unchanged opening skips the save, so re-importing the same file writes nothing for
    // existing ledgers.
    if (copy.opening == stored.opening) return;
    // A refused save becomes an issue, so one ledger never stops the phase.
    try {
        books.save_ledger(copy);
    } catch (const std::exception& e) {
        r.issues.push_back("Ledger " + stored.name + ": opening balance not updated: " + e.what());
    }
}

// Builds the Ledger without saving it. Parse faults of amounts stay in figures for the caller to
// check, while a missing group, a bad GSTIN or a non-Indian state is reported as an issue and the
// ledger is still returned.
Ledger new_ledger(Books& books, TallyFigures& figures, const XNode* o, const std::string& n, TallyImportResult& r) {
    Ledger l;
    l.name = n;
    const std::string parent = o->text_of("PARENT");
    if (const Group* g = books.group_by_name(parent)) {
        l.grp = g->id;
    } else {
        const Group* suspense = books.group_by_name("Suspense A/c");
        // Without a Suspense A/c the save refuses the ledger, and says so as its issue.
        l.grp = suspense ? suspense->id : 0;
        r.issues.push_back("Ledger " + n + ": group '" + parent + "' not found, put under Suspense A/c");
    }
    l.opening = books_sign(figures.amount(o->text_of("OPENINGBALANCE")));
    l.billwise = tally_yes(o->text_of("ISBILLWISEON"));
    // The credit period is clamped to plus or minus 1e9 before the cast, so an absurd figure
    // cannot overflow int32_t; for example, "5e12" becomes 1000000000.
    l.credit_days = static_cast<int32_t>(std::clamp(tally_number(o->text_of("BILLCREDITPERIOD")), -1e9, 1e9));
    l.cost_centres = tally_yes(o->text_of("ISCOSTCENTRESON"));
    l.interest = tally_yes(o->text_of("ISINTERESTON"));
    l.inventory = tally_yes(o->text_of("AFFECTSSTOCK"));
    l.address = ledger_address(o);
    // The state falls back from LEDSTATENAME to STATENAME to the first non-blank STATE of the
    // mailing details.
    l.state = o->text_of("LEDSTATENAME");
    if (l.state.empty()) l.state = o->text_of("STATENAME");
    if (l.state.empty()) l.state = first_in(o, "LEDMAILINGDETAILS.LIST", "STATE");
    l.gstin = o->text_of("PARTYGSTIN");
    if (l.gstin.empty()) l.gstin = first_in(o, "LEDGSTREGDETAILS.LIST", "GSTIN");
    l.reg_type = o->text_of("GSTREGISTRATIONTYPE");
    if (l.reg_type.empty()) l.reg_type = first_in(o, "LEDGSTREGDETAILS.LIST", "GSTREGISTRATIONTYPE");
    l.pan = o->text_of("INCOMETAXNUMBER");
    l.phone = o->text_of("LEDGERPHONE");
    if (l.phone.empty()) l.phone = o->text_of("LEDGERMOBILE");
    l.email = o->text_of("EMAIL");
    l.tax_type = o->text_of("TAXTYPE");
    l.duty_head = tally_duty_head(o->text_of("GSTDUTYHEAD"));
    l.duty_rate = tally_number(o->text_of("RATEOFTAXCALCULATION"));
    // Yes only when the lowered text contains "applicable" and no "not": "Applicable" gives true,
    // "Not Applicable" and an empty tag give false.
    const std::string applicable = lower(o->text_of("GSTAPPLICABLE"));
    l.gst_applicable = applicable.find("applicable") != std::string::npos && applicable.find("not") == std::string::npos;
    const std::string rounding = o->text_of("ROUNDINGMETHOD");
    // A ledger whose TYPEOFLEDGER mentions "round" is a round-off ledger whatever its rounding
    // method. Otherwise any non-empty ROUNDINGMETHOD without "not" in it turns round-off on.
    if (lower(o->text_of("TYPEOFLEDGER")).find("round") != std::string::npos)
        l.roundoff = true;
    else
        l.roundoff = !rounding.empty() && lower(rounding).find("not") == std::string::npos;
    l.bank_acno = o->text_of("BANKDETAILS");
    l.ifsc = o->text_of("IFSCODE");
    // A ledger within Duties & Taxes that has a duty head but no tax type is taken as a GST
    // ledger.
    if (books.group_within(l.grp, "Duties & Taxes") && l.tax_type.empty() && !l.duty_head.empty()) l.tax_type = "GST";
    // The check runs on the upper-cased GSTIN, but a valid one is kept as given. A failing one is
    // cleared before party_state sees it, so it cannot supply the state.
    if (!l.gstin.empty() && !gstin_valid(upper(l.gstin))) {
        r.issues.push_back("Ledger " + n + ": GSTIN " + l.gstin + " fails check digit, kept blank");
        l.gstin.clear();
    }
    // Tally's "Not Applicable" is no state. One that names no Indian state is never kept: the
    // tax of every voucher of the party would be worked out from it.
    const std::string given = tally_parent(l.state);
    l.state = party_state(given, l.gstin);
    // The issue is raised only when a state was given and party_state returned blank; a blank
    // given state stays silent.
    if (l.state.empty() && !given.empty())
        r.issues.push_back("Ledger " + n + ": state '" + given + "' is not an Indian state, kept blank");
    return l;
}

// Opening bills of a bill-wise ledger, topped up so that they always equal the opening.
std::vector<BillAlloc> opening_bills(TallyFigures& figures, const XNode* o, const Ledger& l) {
    std::vector<BillAlloc> bills;
    int64_t sum = 0;
    for (const XNode* b : o->all("BILLALLOCATIONS.LIST")) {
        const int64_t a = figures.amount(b->text_of("OPENINGBALANCE"));
        // Bills with a zero opening are dropped.
        if (a == 0) continue;
        BillAlloc bill;
        bill.kind = "New Ref";
        bill.name = b->text_of("NAME");
        bill.due = tally_date(b->text_of("BILLDATE"));
        bill.amount = books_sign(a);
        sum = add_clamped(sum, bill.amount);
        bills.push_back(bill);
    }
    // One "Opening Balance" bill takes any difference. For example, an opening of 1000 with bills
    // of 600 and 300 gets a bill of 100, and with no bills at all it gets the whole 1000. An
    // opening of 0 with no bills adds nothing.
    if (sum != l.opening) {
        BillAlloc rest;
        rest.kind = "New Ref";
        rest.name = "Opening Balance";
        // The difference is worked in 128 bits and then clamped, so an opening near the int64
        // limit against an opposite-signed sum cannot overflow.
        rest.amount = clamp128(static_cast<__int128>(l.opening) - sum);
        bills.push_back(rest);
    }
    return bills;
}

// The match is by case-sensitive substring, in this order. Any other text, including an empty one,
// gives Avg. Cost.
std::string valuation_of(const std::string& costing) {
    if (costing.find("FIFO") != std::string::npos) return "FIFO";
    if (costing.find("Last Purchase") != std::string::npos) return "Last Purchase Cost";
    if (costing.find("Std") != std::string::npos) return "Std. Cost";
    return "Avg. Cost";
}

// The latest GST details give the HSN code and the integrated rate; HSN details win.
void read_gst_details(const XNode* o, StockItem& it) {
    // Lists are read in document order. One dated before the latest already read is skipped, and
    // one of equal or later date overrides the HSN if it has one and the rate if it has an IGST
    // head. A later list without an IGST head therefore keeps the earlier rate.
    int32_t latest = -1;
    for (const XNode* g : o->all("GSTDETAILS.LIST")) {
        const int32_t d = tally_date(g->text_of("APPLICABLEFROM"));
        if (d < latest) continue;
        if (std::string hsn = g->text_of("HSNCODE"); !hsn.empty()) it.hsn = hsn;
        for (const XNode* state : g->all("STATEWISEDETAILS.LIST"))
            for (const XNode* rate : state->all("RATEDETAILS.LIST")) {
                auto heads = rate->all("GSTRATEDUTYHEAD");
                // Only the IGST rate is taken, judged by the first GSTRATEDUTYHEAD of each rate
                // detail.
                if (!heads.empty() && tally_duty_head(trim(heads.front()->text)) == "IGST")
                    it.gst_rate = tally_number(rate->text_of("GSTRATE"));
            }
        latest = d;
    }
    // Any non-empty HSN details code replaces one from GST details, and the last one in document
    // order wins.
    for (const XNode* h : o->all("HSNDETAILS.LIST"))
        if (std::string hsn = h->text_of("HSNCODE"); !hsn.empty()) it.hsn = hsn;
}

// One opening row from an element holding OPENINGBALANCE, OPENINGRATE and OPENINGVALUE.
ItemOpening opening_row(TallyFigures& figures, int64_t godown, double qty, const XNode* from) {
    ItemOpening row;
    row.godown = godown;
    row.qty = qty;
    row.rate = figures.rate(from->text_of("OPENINGRATE"));
    // The caller has already parsed the quantity. The value is kept as a magnitude and the rate as
    // figures reads it.
    row.amount = amount_magnitude(figures.amount(from->text_of("OPENINGVALUE")));
    return row;
}

std::vector<ItemOpening> item_openings(const Books& books, TallyFigures& figures, const XNode* o, bool batches) {
    std::vector<ItemOpening> rows;
    for (const XNode* b : o->all("BATCHALLOCATIONS.LIST")) {
        const double q = figures.qty(b->text_of("OPENINGBALANCE"));
        if (q == 0) continue;
        // A batch whose godown is unknown or unnamed goes to first_godown.
        const Godown* g = books.godown_by_name(tally_parent(b->text_of("GODOWNNAME")));
        ItemOpening row = opening_row(figures, g ? g->id : first_godown(books), q, b);
        row.batch = tally_parent(b->text_of("BATCHNAME"));
        rows.push_back(row);
    }
    // The item's own OPENINGBALANCE is used only when no batch had a non-zero quantity, so the
    // item total is never counted on top of its batches.
    if (rows.empty()) {
        const double q = figures.qty(o->text_of("OPENINGBALANCE"));
        if (q != 0) rows.push_back(opening_row(figures, first_godown(books), q, o));
    }
    // Batch-wise items get "Primary Batch" on rows that named no batch.
    if (batches)
        for (ItemOpening& row : rows)
            if (row.batch.empty()) row.batch = "Primary Batch";
    return rows;
}

// An opening value with no quantity anywhere (on the item or its batches): stock of no
// quantity cannot be kept, so it is not imported, and said. "" when there is no such value.
std::string value_without_quantity(const std::vector<ItemOpening>& rows, const XNode* o) {
    // Any row means some quantity exists, so there is nothing to report.
    if (!rows.empty()) return "";
    int64_t value = 0;
    std::vector<const XNode*> holders{o};
    for (const XNode* b : o->all("BATCHALLOCATIONS.LIST")) holders.push_back(b);
    for (const XNode* h : holders) {
        int64_t v = 0;
        // Values tally_amount cannot read are passed over here, not reported.
        if (tally_amount(h->text_of("OPENINGVALUE"), v)) value = add_clamped(value, amount_magnitude(v));
        if (h == o && value != 0) break;  // the item's own value already sums its batches
    }
    if (value == 0) return "";
    return "opening value " + money_text(value) + " has no quantity, not imported";
}

}  // namespace

void import_tally_ledgers(Books& books, const std::vector<const XNode*>& objects, TallyImportResult& r) {
    for (const XNode* o : objects) {
        const std::string n = o->master_name();
        if (n.empty()) continue;
        if (const Ledger* stored = books.ledger_by_name(n)) {
            // An existing ledger is only offered its opening. No other field, group or bill is
            // touched.
            update_opening(books, Ledger(*stored), o, r);
            continue;
        }
        try {
            // One TallyFigures covers the ledger and its bills, so an unreadable bill amount also
            // keeps the ledger out.
            TallyFigures figures;
            Ledger l = new_ledger(books, figures, o, n, r);
            const std::vector<BillAlloc> bills = l.billwise ? opening_bills(figures, o, l) : std::vector<BillAlloc>();
            // A balance that is no number is not guessed at: the ledger is left out, said.
            if (!figures.fault.empty()) {
                r.issues.push_back("Ledger " + n + ": " + figures.fault + ", not imported");
                continue;
            }
            // Bills are passed only for a bill-wise ledger, and r.ledgers counts only saves that
            // did not throw.
            books.save_ledger(l, l.billwise ? &bills : nullptr);
            ++r.ledgers;
        } catch (const std::exception& e) {
            r.issues.push_back("Ledger " + n + ": " + e.what());
        }
    }
}

void import_tally_items(Books& books, const std::vector<const XNode*>& objects, TallyImportResult& r) {
    for (const XNode* o : objects) {
        const std::string n = o->master_name();
        // Unlike ledgers, an existing item is skipped entirely, with no issue.
        if (n.empty() || books.item_by_name(n)) continue;
        try {
            StockItem it;
            it.name = n;
            const std::string parent = tally_parent(o->text_of("PARENT"));
            const StockGroup* g = books.stock_group_by_name(parent);
            // An unknown parent gives group 0 with an issue. A blank parent gives 0 silently.
            it.grp = g ? g->id : 0;
            if (!parent.empty() && !g)
                r.issues.push_back("Item " + n + ": stock group '" + parent + "' not found, put under Primary");
            const Unit* u = books.unit_by_symbol(o->text_of("BASEUNITS"));
            // An unknown unit symbol gives unit 0 with no issue.
            it.unit = u ? u->id : 0;
            it.valuation = valuation_of(o->text_of("COSTINGMETHOD"));
            it.batches = tally_yes(o->text_of("ISBATCHWISEON"));
            it.expiry = tally_yes(o->text_of("ISPERISHABLEON"));
            read_gst_details(o, it);
            // A rate gst_rate_allowed rejects is reported and zeroed, and the item is still
            // imported.
            if (!gst_rate_allowed(it.gst_rate)) {
                r.issues.push_back("Item " + n + ": " + gst_rate_out_of_range("GST rate", qty_text(it.gst_rate, "")) +
                                   ", kept blank");
                it.gst_rate = 0;
            }
            TallyFigures figures;
            const std::vector<ItemOpening> rows = item_openings(books, figures, o, it.batches);
            // A quantity, rate or value that cannot be read keeps the whole item out.
            if (!figures.fault.empty()) {
                r.issues.push_back("Item " + n + ": " + figures.fault + ", not imported");
                continue;
            }
            // The issue is raised for the same batches item_openings moved: a named godown not in
            // the books, with a non-zero quantity. A separate probe re-reads the quantity so
            // figures, already checked, is left alone.
            for (const XNode* b : o->all("BATCHALLOCATIONS.LIST")) {
                const std::string godown = tally_parent(b->text_of("GODOWNNAME"));
                TallyFigures probe;
                if (godown.empty() || books.godown_by_name(godown) || probe.qty(b->text_of("OPENINGBALANCE")) == 0)
                    continue;
                // first_godown may name no godown in the books, and then the issue says "no
                // godown".
                const Godown* first = books.godown_by_id(first_godown(books));
                r.issues.push_back("Item " + n + ": godown '" + godown + "' not found, its opening stock put in " +
                                   (first ? first->name : std::string("no godown")));
            }
            // Rows are passed even when empty.
            books.save_item(it, &rows);
            ++r.items;
            // The lost opening value is reported only after the item was saved.
            if (std::string lost = value_without_quantity(rows, o); !lost.empty())
                r.issues.push_back("Item " + n + ": " + lost);
        } catch (const std::exception& e) {
            r.issues.push_back("Item " + n + ": " + e.what());
        }
    }
}
