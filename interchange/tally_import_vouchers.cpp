// The VOUCHER phase of a Tally import: each voucher with its ledger entries, bill-wise and
// cost-centre allocations and stock lines, saved as Tally had it, or counted as skipped or
// failed with an issue that names it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "interchange/tally_import.h"

namespace {

// Credit periods longer than this are no date of any voucher's bill.
constexpr double kMaxCreditDays = 400000;

// ACTUALQTY is preferred over BILLEDQTY. Quantity and amount are kept as magnitudes, and direction
// is carried by role.
InvLine stock_line(TallyFigures& figures, int64_t item, const XNode* from, int64_t godown, int role, double rate,
                   double disc) {
    InvLine line;
    line.item = item;
    line.godown = godown;
    std::string qty = from->text_of("ACTUALQTY");
    if (qty.empty()) qty = from->text_of("BILLEDQTY");
    line.qty = std::fabs(figures.qty(qty));
    line.rate = rate;
    line.disc = disc;
    line.amount = amount_magnitude(figures.amount(from->text_of("AMOUNT")));
    line.role = role;
    return line;
}

// Cost-centre shares of an allocation, found under its category allocations only; unknown
// centres are left out.
void add_cost_centres(const Books& books, TallyFigures& figures, const XNode* allocation, LedgerEntry& entry) {
    // Only centres nested under category allocations are read, by the first NAME child, trimmed.
    // Unknown names are skipped silently, so the shares need not add up to the entry.
    for (const XNode* category : allocation->all("CATEGORYALLOCATIONS.LIST"))
        for (const XNode* k : category->all("COSTCENTREALLOCATIONS.LIST")) {
            auto names = k->all("NAME");
            const CostCentre* cc = names.empty() ? nullptr : books.cost_centre_by_name(trim(names.front()->text));
            if (!cc) continue;
            entry.ccs.push_back(CcAlloc{cc->id, books_sign(figures.amount(k->text_of("AMOUNT")))});
        }
}

void read_bills(TallyFigures& figures, const XNode* e, const Voucher& v, LedgerEntry& entry) {
    for (const XNode* b : e->all("BILLALLOCATIONS.LIST")) {
        const int64_t a = books_sign(figures.amount(b->text_of("AMOUNT")));
        const std::string kind = b->text_of("BILLTYPE");
        // A bill is skipped only when it has neither an amount nor a type; a typed zero bill is
        // kept.
        if (a == 0 && kind.empty()) continue;
        BillAlloc bill;
        bill.kind = kind.empty() ? "New Ref" : kind;
        bill.name = b->text_of("NAME");
        bill.amount = a;
        // The credit period is clamped to plus or minus 400000 days before the int32_t cast.
        const double days = std::clamp(tally_number(b->text_of("BILLCREDITPERIOD")), -kMaxCreditDays, kMaxCreditDays);
        const int32_t d = static_cast<int32_t>(days);
        // A due date is set only for a non-zero period on a dated voucher, and one valid_date
        // rejects stays 0. For example, 20240101 plus 30 days gives 20240131.
        if (d != 0 && v.date != 0) {
            const int32_t due = add_days(v.date, d);
            bill.due = valid_date(due) ? due : 0;
        }
        entry.bills.push_back(bill);
    }
}

void read_ledger_entries(Books& books, TallyFigures& figures, const XNode* o, Voucher& v, EntryIndex& index,
                         std::string& error) {
    // Both lists are read. Lines for the same ledger sum into one entry through index, with their
    // bills and centres appended. An unknown ledger sets error and reading goes on, so the last
    // unknown name is the one reported.
    for (const char* list : {"ALLLEDGERENTRIES.LIST", "LEDGERENTRIES.LIST"})
        for (const XNode* e : o->all(list)) {
            const std::string name = e->text_of("LEDGERNAME");
            const Ledger* l = books.ledger_by_name(name);
            if (!l) {
                error = "Ledger '" + name + "' not found";
                continue;
            }
            LedgerEntry& entry = index.entry(l->id);
            entry.amount = add_clamped(entry.amount, books_sign(figures.amount(e->text_of("AMOUNT"))));
            read_bills(figures, e, v, entry);
            add_cost_centres(books, figures, e, entry);
        }
}

// The first entry whose stock lines do not add up to its amount, as the issue's text; Tally
// may differ from its own ledger amount, and neither figure is ours to change.
std::string stock_mismatch(const Books& books, const Voucher& v) {
    // Each entry's line amounts are compared with the magnitude of its amount. For example, lines
    // of 500 and 300 against an entry of -750 give "800 but ... 750". Lines on the voucher itself
    // are not checked.
    for (const LedgerEntry& e : v.entries) {
        if (e.inv.empty()) continue;
        int64_t lines = 0;
        for (const InvLine& l : e.inv) lines = add_clamped(lines, l.amount);
        const int64_t amount = e.amount < 0 ? -e.amount : e.amount;
        if (lines != amount)
            return "stock lines add up to " + money_text(lines) + " but " + books.ledger_name(e.ledger) + " has " +
                   money_text(amount) + " (saved as in the file)";
    }
    return "";
}

void settle_bills(Voucher& v) {
    // Entries with no amount, bills or stock are dropped. This must run after every entry is read,
    // since erasing shifts the positions EntryIndex recorded.
    std::erase_if(v.entries, [](const LedgerEntry& e) { return e.amount == 0 && e.bills.empty() && e.inv.empty(); });
    for (LedgerEntry& e : v.entries) {
        if (e.bills.empty()) continue;
        int64_t sum = 0;
        for (const BillAlloc& b : e.bills) sum = add_clamped(sum, b.amount);
        // A bill sum that differs gets an On Account bill for the rest; for example, an entry of
        // -1000 with bills of -600 gets -400.
        if (sum == e.amount) continue;
        BillAlloc rest;
        rest.kind = "On Account";
        rest.amount = clamp128(static_cast<__int128>(e.amount) - sum);
        e.bills.push_back(rest);
    }
}

bool matches_earlier(Books& books, const Voucher& v, int64_t known_before) {
    // A blank number or a known_before of 0 never matches. A match only counts the voucher as a
    // duplicate; it is still saved.
    if (trim(v.number).empty() || known_before == 0) return false;
    Stmt s(books.db, "SELECT COUNT(*) FROM vouchers WHERE vtype=? AND date=? AND number=? AND id<=?");
    s.bind(v.vtype).bind(v.date).bind(v.number).bind(known_before);
    return s.step() && sqlite3_column_int64(s.stmt, 0) > 0;
}

}  // namespace

// Each ledger gets one entry. Callers keep the position or look the entry up afresh, because a
// later push_back may move the entries.
size_t EntryIndex::position(int64_t ledger) {
    auto it = at.find(ledger);
    if (it != at.end()) return it->second;
    const size_t pos = v.entries.size();
    at.emplace(ledger, pos);
    LedgerEntry e;
    e.ledger = ledger;
    v.entries.push_back(std::move(e));
    return pos;
}

void add_inventory_entry(InventoryContext& c, const XNode* entry, int role) {
    const std::string name = entry->text_of("STOCKITEMNAME");
    // An entry without an item name is ignored silently. An unknown item sets error and adds
    // nothing.
    if (name.empty()) return;
    const StockItem* item = c.books.item_by_name(name);
    if (!item) {
        c.error = "Stock item '" + name + "' not found";
        return;
    }
    const int64_t item_id = item->id;
    const bool batches = item->batches;
    const double rate = c.figures.rate(entry->text_of("RATE"));
    const double disc = tally_number(entry->text_of("DISCOUNT"));

    std::vector<InvLine> lines;
    for (const XNode* b : entry->all("BATCHALLOCATIONS.LIST")) {
        const Godown* g = c.books.godown_by_name(tally_parent(b->text_of("GODOWNNAME")));
        InvLine line = stock_line(c.figures, item_id, b, g ? g->id : first_godown(c.books), role, rate, disc);
        line.batch = tally_parent(b->text_of("BATCHNAME"));
        // For an item that is not batch-wise, a "primary batch" label in any letter case is
        // dropped.
        if (!batches && lower(line.batch) == "primary batch") line.batch.clear();
        line.order_no = tally_parent(b->text_of("ORDERNO"));
        line.tracking_no = tally_parent(b->text_of("TRACKINGNUMBER"));
        line.due = tally_date(b->text_of("ORDERDUEDATE"));
        lines.push_back(std::move(line));
    }
    // Without batch allocations, the entry itself becomes one line in the first godown.
    if (lines.empty()) lines.push_back(stock_line(c.figures, item_id, entry, first_godown(c.books), role, rate, disc));
    for (InvLine& line : lines) {
        if (batches && line.batch.empty()) line.batch = "Primary Batch";
        // Lines of a sales or purchase order take the voucher's own number as the order number,
        // over any ORDERNO.
        if (c.vtype.base == "Sales Order" || c.vtype.base == "Purchase Order") line.order_no = c.voucher.number;
    }

    const auto allocs = entry->all("ACCOUNTINGALLOCATIONS.LIST");
    // Lines go on the voucher itself for stock-only vouchers or entries without accounting
    // allocations. Otherwise they go on the first allocation's ledger entry.
    if (c.stock_only || allocs.empty()) {
        for (InvLine& line : lines) c.voucher.inv.push_back(std::move(line));
        return;
    }
    const std::string first_name = allocs.front()->text_of("LEDGERNAME");
    const Ledger* first = c.books.ledger_by_name(first_name);
    // An unknown first ledger drops all of the entry's lines and fails the voucher.
    if (!first) {
        c.error = "Ledger '" + first_name + "' not found";
        return;
    }
    const int64_t first_id = first->id;
    for (const XNode* a : allocs) {
        const std::string ledger_name = a->text_of("LEDGERNAME");
        const Ledger* l = c.books.ledger_by_name(ledger_name);
        if (!l) {
            c.error = "Ledger '" + ledger_name + "' not found";
            continue;
        }
        LedgerEntry& e = c.index.entry(l->id);
        // Each allocation's amount adds into its ledger's entry, so it sums with any ledger line
        // already read for the same ledger.
        e.amount = add_clamped(e.amount, books_sign(c.figures.amount(a->text_of("AMOUNT"))));
        add_cost_centres(c.books, c.figures, a, e);
    }
    // Looked up afresh: entries appended above may have moved the list.
    LedgerEntry& target = c.index.entry(first_id);
    for (InvLine& line : lines) target.inv.push_back(std::move(line));
}

// Dates are yyyymmdd, and years start on 1 April. For example, 20230215 has month 2, before April,
// so the year is 2022 and the books start at 20220401; 20230510 gives 20230401. The start only
// ever moves earlier.
void move_books_beginning(Books& books, int32_t earliest) {
    if (earliest == 0 || earliest >= books.info.books_from) return;
    CompanyInfo details = books.info;
    const int32_t year = earliest / 10000 - (earliest / 100 % 100 < 4 ? 1 : 0);
    details.fy_from = details.books_from = year * 10000 + 401;
    books.alter_company(details);
}

void import_tally_voucher(Books& books, const XNode& voucher, TallyImportResult& r, int64_t known_before,
                          bool bulk) {
    const XNode* o = &voucher;
    // A deleted voucher is counted as skipped, with no issue.
    if (tally_yes(o->text_of("ISDELETED"))) {
        ++r.skipped;
        return;
    }
    // When VOUCHERTYPENAME is blank, the VCHTYPE attribute names the type.
    std::string type_name = o->text_of("VOUCHERTYPENAME");
    if (type_name.empty()) {
        auto it = o->attrs.find("VCHTYPE");
        if (it != o->attrs.end()) type_name = it->second;
    }
    const VoucherType* found = books.vtype_by_name(type_name);
    if (!found) {
        ++r.skipped;
        add_voucher_issue(r, "Voucher type '" + type_name + "' not supported, voucher skipped");
        return;
    }
    const VoucherType type = *found;
    Voucher v;
    v.vtype = type.id;
    v.date = tally_date(o->text_of("DATE"));
    v.number = o->text_of("VOUCHERNUMBER");
    v.ref_no = o->text_of("REFERENCE");
    v.ref_date = tally_date(o->text_of("REFERENCEDATE"));
    v.narration = o->text_of("NARRATION");
    v.optional = tally_yes(o->text_of("ISOPTIONAL"));
    v.cancelled = tally_yes(o->text_of("ISCANCELLED"));
    v.postdated = tally_yes(o->text_of("ISPOSTDATED"));
    const Ledger* party = books.ledger_by_name(o->text_of("PARTYLEDGERNAME"));
    // An unknown party leaves v.party 0 without failing the voucher.
    v.party = party ? party->id : 0;
    const std::string label = date_text(v.date) + " " + type_name + " " + v.number + ": ";

    std::string error;
    TallyFigures figures;
    const bool stock_only = is_stock_only_base(type.base);
    EntryIndex index(v);
    // A stock-only voucher posts to no ledger, so its ledger lines are not even looked up.
    if (!stock_only) read_ledger_entries(books, figures, o, v, index, error);
    InventoryContext context{books, error, figures, type, v, stock_only, index};
    // Plain lists pass role 0, outward lists 1, inward lists 2.
    const std::pair<const char*, int> lists[] = {{"ALLINVENTORYENTRIES.LIST", 0},
                                                {"INVENTORYENTRIES.LIST", 0},
                                                {"INVENTORYENTRIESOUT.LIST", 1},
                                                {"INVENTORYENTRIESIN.LIST", 2}};
    for (const auto& [list, role] : lists)
        for (const XNode* e : o->all(list)) add_inventory_entry(context, e, role);
    // In stock and manufacturing journals, plain lines are taken as inward (role 2).
    if (type.base == "Stock Journal" || type.base == "Manufacturing Journal")
        for (InvLine& line : v.inv)
            if (line.role == 0) line.role = 2;
    // A figure that is no number would be saved as a guess: the voucher fails, naming it.
    if (!figures.fault.empty()) error = figures.fault;
    const std::string mismatch = stock_mismatch(books, v);
    settle_bills(v);
    // A missing ledger or item or an unreadable figure fails the voucher, which reports only the
    // last message.
    if (!error.empty()) {
        ++r.failed;
        add_voucher_issue(r, label + error);
        return;
    }
    // A cancelled voucher is saved with no entries or stock, but only after its figures passed the
    // checks. Its mismatch is never reported.
    if (v.cancelled) {
        v.entries.clear();
        v.inv.clear();
    }
    const bool again = matches_earlier(books, v, known_before);
    const auto refused = [&](const std::exception& e) {
        ++r.failed;
        add_voucher_issue(r, label + e.what());
    };
    // In bulk, a check failure fails just this voucher, while a write failure throws and ends the
    // run.
    if (bulk) {
        VoucherType checked;
        try {
            checked = books.check_for_save(v);  // writes nothing
        } catch (const std::exception& e) {
            refused(e);
            return;
        }
        try {
            books.write_voucher(v, checked, true);
        } catch (const std::exception& e) {
            // Some of its rows may stand in the run's transaction: the run ends, and with it
            // everything it wrote.
            throw std::runtime_error(label + e.what() + ". Nothing was imported");
        }
    } else {
        // Otherwise a refused save counts as failed, and the phase goes on.
        try {
            books.save_voucher(v);
        } catch (const std::exception& e) {
            refused(e);
            return;
        }
    }
    ++r.vouchers;
    // A duplicate is still counted among the imported vouchers.
    if (again) ++r.duplicates;
    if (!mismatch.empty() && !v.cancelled) add_voucher_issue(r, label + mismatch);
}
