/*
 * Runs the screen on which a voucher is created, altered or duplicated. start_new or load fills
 * the screen's fields (header cells, ledger lines, item lines, pay lines) from a voucher type or a
 * saved voucher. to_voucher turns those fields back into a Voucher whose entries take the form the
 * current mode gives them. accept checks that Voucher and asks for confirmation; save writes it in
 * one transaction and then either closes the screen or starts the next voucher. Posted balances
 * and stock quantities are cached until the books' stamp changes, and the factory functions at the
 * end turn any failure while building the screen into a message and a help screen.
 */
#include "vouchers/voucher_screen.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <stdexcept>
#include <vector>

#include "app/app.h"
#include "app/help_screen.h"
#include "app/typed_date.h"
#include "core/books.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/pay_head_kind.h"
#include "core/text_fold.h"
#include "core/typed_number.h"

namespace {

// A voucher's dates belong to the current period: a year left out is that period's.
int32_t date_of(const App& app, const std::string& text, int32_t def) {
    // Callers treat a zero result as text that gave no date.
    return read_typed_date(app, text, def, app.period_from);
}

// The mode a voucher type is entered in, before its invoice-mode text is looked at.
int mode_of(Books& books, const VoucherType& t) {
    // Exact base names are matched first. Party bases use invoice mode when the inventory feature
    // is on or the base is stock-only, and By/To otherwise. Payment, Receipt and Contra use single
    // entry only when the type is set to it; every other base uses By/To.
    const std::string& b = t.base;
    if (b == "Payroll") return VoucherMode::payroll;
    if (b == "Stock Journal" || b == "Manufacturing Journal") return VoucherMode::stock_journal;
    if (b == "Physical Stock") return VoucherMode::physical_stock;
    if (is_party_base(b)) {
        if (books.info.f_inventory || is_stock_only_base(b)) return VoucherMode::invoice;
        return VoucherMode::by_to;
    }
    if (b == "Payment" || b == "Receipt" || b == "Contra")
        return t.single_entry ? VoucherMode::single_entry : VoucherMode::by_to;
    return VoucherMode::by_to;
}

// The entries of two vouchers agree, ledger by ledger and amount by amount (empty lines with
// nothing on them aside; a line without a ledger never agrees).
bool same_entries(const Voucher& a, const Voucher& b) {
    // An entry is kept if it has an amount, item lines or no ledger. A zero entry on a ledger with
    // no items is therefore left out on both sides, so a zero round-off line on one voucher does
    // not break the match.
    auto kept = [](const Voucher& v) {
        std::vector<const LedgerEntry*> out;
        for (const LedgerEntry& e : v.entries)
            if (e.amount != 0 || !e.inv.empty() || e.ledger == 0) out.push_back(&e);
        return out;
    };
    const auto x = kept(a), y = kept(b);
    // Entries are compared in order, so the same entries in another order do not agree.
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i]->ledger != y[i]->ledger || x[i]->amount != y[i]->amount || x[i]->inv.size() != y[i]->inv.size())
            return false;
    // Voucher-level item lines are compared only by count, next to the party.
    return a.inv.size() == b.inv.size() && a.party == b.party;
}

}  // namespace

// Each nonzero cost-centre allocation takes its entry's sign: an entry of -500 with an allocation
// of +500 ends up with -500. On an entry of 0, a negative allocation turns positive.
void cc_signs_follow_entries(Voucher& v) {
    for (LedgerEntry& e : v.entries)
        for (CcAlloc& c : e.ccs)
            if ((c.amount < 0) != (e.amount < 0) && c.amount != 0) c.amount = -c.amount;
}

std::string outside_period_text(App& app, int32_t date) {
    return "Date " + date_text(date) + " is outside the current period " + date_text(app.period_from) + " to " +
           date_text(app.period_to) + " (Alt+F2 to change the period)";
}

// In invoice mode, amounts are typed as positive figures. For Sales and Debit Note they become
// credits, and the party takes the balancing debit: a Sales item of 1000 is booked as -1000, with
// the party at +1000.
int invoice_sign(const std::string& base) { return base == "Sales" || base == "Debit Note" ? -1 : 1; }

// The pointer to the app's period start means later changes to the period are seen here.
VoucherScreen::VoucherScreen(App& a) : app(&a) { dates_period_from = &a.period_from; }

std::string VoucherScreen::title() {
    std::string t = altering ? "Voucher Alteration" : "Voucher Creation";
    if (voucher.optional) t += "  (Optional)";
    if (voucher.postdated) t += "  (Post-dated)";
    if (voucher.cancelled) t += "  (Cancelled)";
    return t;
}

// Reads a company setting stored as "Yes"/"No" under the type's name, or under the base when the
// type no longer exists. With no company open, the default is returned.
bool VoucherScreen::option(const std::string& key, bool def) {
    if (!app->company_open) return def;
    const VoucherType* t = app->books.vtype_by_id(vtype_id);
    return app->books.meta("cfg.voucher." + (t ? t->name : base) + "." + key, def ? "Yes" : "No") == "Yes";
}

// A date cell that cannot be read falls back to the working date.
int32_t VoucherScreen::voucher_date() {
    const int32_t d = date_of(*app, date_cell, app->books.today);
    return d ? d : app->books.today;
}

bool VoucherScreen::composition() { return app->books.reg_type(voucher_date()) == "Composition"; }

// A nonzero rate_date_ overrides the voucher date.
int32_t VoucherScreen::rate_date() { return rate_date_ != 0 ? rate_date_ : voucher_date(); }

// A kind of -1 counts every kind. Lines with no item name are skipped, and the sum is clamped
// rather than allowed to overflow.
int64_t VoucherScreen::item_total(int kind) {
    int64_t sum = 0;
    for (const InvLine& l : items)
        if (!l.item.empty() && (kind == -1 || l.kind == kind)) sum = add_clamped(sum, amount_of(l.amount));
    return sum;
}

// Applies only with the "rcm" feature on, in invoice mode, on a base that is not stock-only, and
// for one of the four listed bases.
bool VoucherScreen::rcm_applies() {
    return feature_on(app->books, "rcm") && mode == VoucherMode::invoice && !is_stock_only_base(base) &&
           (base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note");
}

// The name is looked up as a type first; failing that, the first type whose base equals it is
// used, so passing "Sales" picks the first Sales type. An automatic number is kept in
// proposed_number, so that save can tell it was left untouched. This method does not clear lines,
// items or the other typed fields; save clears them before calling it.
void VoucherScreen::start_new(const std::string& type_name, int32_t date) {
    Books& b = app->books;
    const VoucherType* t = b.vtype_by_name(type_name);
    if (!t)
        for (const VoucherType& x : b.vtypes)
            if (x.base == type_name) {
                t = &x;
                break;
            }
    // Throws when neither a type nor a base of that name exists; built turns this into a message.
    if (!t) throw std::runtime_error("Voucher type not found: " + type_name);
    vtype_id = t->id;
    base = t->base;
    type_shown = t->name;
    masters_seen = b.masters_reads;
    keep_loaded_taxes_ = false;
    loaded_tax_basis_.reset();
    voucher = Voucher{};
    voucher.vtype = t->id;
    voucher.date = date;
    date_cell = date_text(date);
    number = t->numbering == "Manual" ? "" : b.next_number(t->id);
    proposed_number = number;
    opened.reset();
    // The invoice-mode text of a party type that is not stock-only overrides the mode worked out
    // from the base.
    mode = mode_of(b, *t);
    if (is_party_base(base) && !is_stock_only_base(base)) {
        if (t->inv_mode == "Accounting Invoice") {
            mode = VoucherMode::invoice;
            acc_invoice = true;
        } else if (t->inv_mode == "As Voucher") {
            mode = VoucherMode::by_to;
        }
    }
    if (mode == VoucherMode::invoice && !acc_invoice && !is_stock_only_base(base)) {
        // Takes the ledger of the newest voucher of this type that has an entry carrying item
        // lines. A result of 0 means there is none, and inv_ledger is left as it was.
        const int64_t l = b.db.scalar(
            "SELECT e.ledger FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN inv i ON i.entry=e.id "
            "WHERE v.vtype=? ORDER BY v.id DESC LIMIT 1",
            vtype_id, true);
        if (l) inv_ledger = b.ledger_name(l);
    }
    // Single-entry and payroll vouchers start on the party of the newest voucher of this type, or
    // on "Cash" when that gives no name.
    if (mode == VoucherMode::single_entry || mode == VoucherMode::payroll) {
        const int64_t p = b.db.scalar("SELECT party FROM vouchers WHERE vtype=? AND party<>0 ORDER BY id DESC LIMIT 1",
                                      vtype_id, true);
        if (p) account = b.ledger_name(p);
        if (account.empty()) account = "Cash";
    }
    add_auto_ledgers(true);
}

// opened keeps the voucher as loaded, so save can pass it and accept can check that it still
// exists. With proposed_number cleared, an alteration never takes a fresh number.
void VoucherScreen::load(int64_t id) {
    Books& b = app->books;
    voucher = b.load_voucher(id);
    opened = voucher;
    proposed_number.clear();
    altering = true;
    vtype_id = voucher.vtype;
    const VoucherType* t = b.vtype_by_id(vtype_id);
    if (!t) throw std::runtime_error("Voucher type not found: " + std::to_string(vtype_id));
    base = t->base;
    type_shown = t->name;
    masters_seen = b.masters_reads;
    mode = mode_of(b, *t);
    date_cell = date_text(voucher.date);
    number = voucher.number;
    ref_no = voucher.ref_no;
    narration = voucher.narration;
    ref_date_text = voucher.ref_date ? date_text(voucher.ref_date) : "";
    addl_pct_text = voucher.addl_pct != 0 ? qty_text(voucher.addl_pct, "") : "";
    party = voucher.party ? b.ledger_name(voucher.party) : "";
    ship_name = voucher.ship_name;
    ship_addr = voucher.ship_addr;
    ship_state = voucher.ship_state;
    ship_gstin = voucher.ship_gstin;
    rcm = voucher.rcm;
    eco_gstin = voucher.eco;
    lines.clear();
    items.clear();
    pay_lines.clear();
    party_bills.clear();
    party_bills_set = false;
    // Builds a screen line from an entry, showing the given amount. bills_set is true only when
    // the entry carried bill allocations.
    auto line_of = [&](const LedgerEntry& e, int64_t shown) {
        LedgerLine l;
        l.ledger = b.ledger_name(e.ledger);
        l.amount = money_text(shown, true);
        l.bills = e.bills;
        l.ccs = e.ccs;
        l.bills_set = !e.bills.empty();
        return l;
    };
    // The first entry on the party ledger supplies the party's bill allocations. Entries with item
    // lines become item rows, and every other entry becomes a ledger line with the invoice sign
    // undone: a Sales tax credit of -180 shows as 180.
    if (mode == VoucherMode::invoice && !is_stock_only_base(base)) {
        const int sign = invoice_sign(base);
        bool party_met = false, items_met = false;
        for (const LedgerEntry& e : voucher.entries) {
            if (!party_met && voucher.party && e.ledger == voucher.party) {
                party_met = true;
                party_bills = e.bills;
                party_bills_set = true;
                continue;
            }
            if (!e.inv.empty()) {
                // Every entry with item lines keeps them: the first names the screen's ledger,
                // the others stay on their own ledgers.
                const std::string name = b.ledger_name(e.ledger);
                if (!items_met) inv_ledger = name;
                for (const ::InvLine& il : e.inv) {
                    InvLine sl = screen_inv_line(*this, il);
                    if (items_met) sl.ledger = name;
                    items.push_back(sl);
                }
                items_met = true;
                continue;
            }
            lines.push_back(line_of(e, sign * e.amount));
        }
        // An invoice in which no entry carried item lines is treated as an accounting invoice.
        acc_invoice = !items_met;
        add_auto_ledgers(false);
        // Tax and round-off lines, saved or added, stay as they are until what they are worked
        // out from changes (saving without an edit changes nothing); none counts as typed.
        keep_loaded_taxes_ = true;
        loaded_tax_basis_.reset();
        // An invoice whose entries the invoice layout cannot give back as they are (no party,
        // made in By/To under another setting) is shown in By/To.
        by_to_unless_kept();
    } else if (mode == VoucherMode::invoice || mode == VoucherMode::stock_journal ||
               mode == VoucherMode::physical_stock) {
        for (const ::InvLine& il : voucher.inv) items.push_back(screen_inv_line(*this, il));
    } else if (mode == VoucherMode::single_entry) {
        const auto& es = voucher.entries;
        // A two-entry Contra takes its debit side as the account: with Bank +1000 and Cash -1000,
        // the account is Bank and the line is Cash 1000. Otherwise the last entry is the account,
        // and the entries before it become lines with their amounts made positive.
        if (base == "Contra" && es.size() == 2) {
            const size_t acc = es[0].amount > 0 ? 0 : 1;
            account = b.ledger_name(es[acc].ledger);
            lines.push_back(line_of(es[1 - acc], std::llabs(es[1 - acc].amount)));
        } else if (!es.empty()) {
            account = b.ledger_name(es.back().ledger);
            for (size_t i = 0; i + 1 < es.size(); ++i) lines.push_back(line_of(es[i], std::llabs(es[i].amount)));
        }
        // Entries that single entry cannot give back as they are (a credit among the lines, a
        // TDS line, a voucher made in By/To) are shown in By/To, so saving changes nothing.
        by_to_unless_kept();
    } else if (mode == VoucherMode::payroll) {
        const auto& es = voucher.entries;
        if (!es.empty()) account = b.ledger_name(es.back().ledger);
        // The credits to what employer's contributions are payable to are worked out again on
        // saving: they are no pay lines. One to a ledger that is no pay head was made before its
        // pay head was pointed at another ledger; saving books it where the pay head now says.
        std::set<int64_t> payables;
        bool employer_rows = false;
        for (const LedgerEntry& e : es) {
            const Ledger* head = e.ccs.empty() ? nullptr : b.ledger_by_id(e.ledger);
            if (!head || pay_head_kind(head->payhead_type) != PayHeadKind::employer) continue;
            employer_rows = true;
            payables.insert(head->payhead_payable);
        }
        // A credit is skipped as regenerated when it has no allocations and goes to a collected
        // payable ledger, to a ledger that no longer exists, or to a ledger with no pay head type.
        // This applies only when the voucher has employer rows.
        auto owed_credit = [&](const LedgerEntry& e) {
            if (!employer_rows || !e.ccs.empty() || e.amount >= 0) return false;
            const Ledger* credited = b.ledger_by_id(e.ledger);
            return payables.count(e.ledger) != 0 || !credited || credited->payhead_type.empty();
        };
        // The last entry is the account and is left out. Each cost-centre allocation becomes its
        // own pay line, and an entry with no allocations becomes one line with a blank employee.
        for (size_t i = 0; i + 1 < es.size(); ++i) {
            const LedgerEntry& e = es[i];
            if (owed_credit(e)) continue;
            const std::string head = b.ledger_name(e.ledger);
            if (e.ccs.empty()) pay_lines.push_back({"", head, money_text(std::llabs(e.amount))});
            for (const CcAlloc& c : e.ccs) {
                const CostCentre* cc = b.cost_centre_by_id(c.cc);
                pay_lines.push_back({cc ? cc->name : "", head, money_text(std::llabs(c.amount))});
            }
        }
    }
    // This is a separate if rather than an else, so that when by_to_unless_kept switched an
    // invoice or single-entry voucher to By/To above, this block fills its lines from every entry.
    // Negative amounts are shown as Cr.
    if (mode == VoucherMode::by_to) {
        for (const LedgerEntry& e : voucher.entries) {
            LedgerLine l = line_of(e, std::llabs(e.amount));
            l.side = e.amount < 0 ? "Cr" : "Dr";
            lines.push_back(l);
        }
    }
}

// Rebuilds the voucher leniently, so a missing ledger gives 0 instead of throwing. If the rebuilt
// entries differ from the saved ones, the mode becomes By/To and the fields of the other layouts
// are cleared; load then fills By/To lines.
void VoucherScreen::by_to_unless_kept() {
    Voucher rebuilt;
    to_voucher(rebuilt, true);
    if (same_entries(rebuilt, voucher)) return;
    mode = VoucherMode::by_to;
    lines.clear();
    items.clear();
    party_bills.clear();
    party_bills_set = false;
    inv_ledger.clear();
    account.clear();
    acc_invoice = false;
}

// Starts from a copy of the loaded voucher, so its id and flags carry over. Lenient mode turns
// unreadable input into zeros or defaults; strict mode throws on a bad date, a bad number or a
// missing ledger.
void VoucherScreen::to_voucher(Voucher& out, bool lenient) {
    Books& b = app->books;
    party_bills_dropped = false;
    out = voucher;
    out.vtype = vtype_id;
    out.number = trim(number);
    out.ref_no = ref_no;
    // An unreadable reference date gives voucher.date rather than an error.
    out.ref_date = date_of(*app, ref_date_text, voucher.date);
    out.narration = narration;
    const int32_t d = date_of(*app, date_cell, b.today);
    if (!d && !lenient) throw std::runtime_error("Invalid date: " + date_cell);
    // A lenient build with an unreadable date keeps the voucher's own date.
    out.date = d ? d : voucher.date;
    out.addl_pct = lenient ? typed_number_or_zero(addl_pct_text)
                           : field_number(addl_pct_text, "Additional cost (% of consumption)");
    out.party = 0;
    out.entries.clear();
    out.inv.clear();
    // Ship-to details are kept only when the section is shown and a name is given that differs
    // from the party. The comparison is trimmed and ignores case. Otherwise all four fields are
    // cleared.
    if (shows_ship_to() && !trim(ship_name).empty() && lower(trim(ship_name)) != lower(trim(party))) {
        out.ship_name = trim(ship_name);
        out.ship_addr = ship_addr;
        out.ship_state = ship_state;
        out.ship_gstin = ship_gstin;
    } else {
        out.ship_name.clear();
        out.ship_addr.clear();
        out.ship_state.clear();
        out.ship_gstin.clear();
    }
    // A reverse-charge flag left on from before is dropped once it no longer applies.
    out.rcm = rcm && rcm_applies();
    // The e-commerce GSTIN is kept only on Sales and Credit Note invoices, with the "eco" feature
    // on.
    out.eco = feature_on(b, "eco") && mode == VoucherMode::invoice && !is_stock_only_base(base) &&
                      (base == "Sales" || base == "Credit Note")
                  ? eco_gstin
                  : "";
    auto entry_of = [&](const std::string& name, int64_t amount, const std::vector<BillAlloc>& bills,
                        const std::vector<CcAlloc>& ccs) {
        LedgerEntry e;
        e.ledger = voucher_ledger_id(*this, lenient, name);
        e.amount = amount;
        e.bills = bills;
        e.ccs = ccs;
        return e;
    };
    // Entries come in this order: the party first, then the item entries, then the other lines,
    // with the party amount balancing them all. For Sales, with an item of 1000 and a tax line of
    // 180, the entries are -1000 and -180, the sum is -1180 and the party gets +1180.
    if (mode == VoucherMode::invoice && !is_stock_only_base(base)) {
        const int sign = invoice_sign(base);
        out.party = voucher_ledger_id(*this, lenient, party);
        LedgerEntry pe;
        pe.ledger = out.party;
        if (party_bills_set) pe.bills = party_bills;
        // The item entries: inv_ledger's first, then those of lines kept on other ledgers.
        std::vector<LedgerEntry> item_entries(1);
        std::vector<std::string> item_ledgers{""};
        // In an accounting invoice the first item entry has ledger 0.
        item_entries[0].ledger = acc_invoice ? 0 : voucher_ledger_id(*this, lenient, inv_ledger);
        for (const InvLine& l : items) {
            if (l.item.empty()) continue;
            ::InvLine il = book_inv_line(*this, lenient, out, l);
            // An item line that yields no item id is left out.
            if (!il.item) continue;
            size_t k = 0;
            // A line named on another ledger joins the entry for that ledger, matched without
            // regard to case, and a new entry is added the first time a ledger appears. A blank
            // ledger, or one equal to inv_ledger, leaves k at 0.
            if (!l.ledger.empty() && lower(l.ledger) != lower(inv_ledger)) {
                while (k < item_ledgers.size() && lower(item_ledgers[k]) != lower(l.ledger)) ++k;
                if (k == item_ledgers.size()) {
                    item_ledgers.push_back(l.ledger);
                    item_entries.push_back(LedgerEntry{});
                    item_entries.back().ledger = voucher_ledger_id(*this, lenient, l.ledger);
                }
            }
            item_entries[k].amount = add_clamped(item_entries[k].amount, sign * il.amount);
            item_entries[k].inv.push_back(il);
        }
        std::vector<LedgerEntry> rest;
        int64_t sum = 0;
        for (const LedgerEntry& e : item_entries) sum = add_clamped(sum, e.amount);
        for (const LedgerLine& l : lines) {
            if (l.ledger.empty()) continue;
            LedgerEntry e = entry_of(l.ledger, sign * amount_of(l.amount), l.bills, l.ccs);
            // Zero lines are dropped in a strict build but kept in a lenient one.
            if (e.amount == 0 && !lenient) continue;
            sum = add_clamped(sum, e.amount);
            rest.push_back(e);
        }
        pe.amount = -sum;
        // The party's bills must add up exactly to the party amount. Bills of 1000 against a party
        // amount of 1180 are cleared, and the flag set here makes save add a warning.
        if (!pe.bills.empty()) {
            int64_t bills = 0;
            for (const BillAlloc& a : pe.bills) bills = add_clamped(bills, a.amount);
            if (bills != pe.amount) {
                pe.bills.clear();
                party_bills_dropped = true;
            }
        }
        out.entries.push_back(pe);
        for (LedgerEntry& e : item_entries)
            if (e.ledger || !e.inv.empty()) out.entries.push_back(std::move(e));
        for (LedgerEntry& e : rest) out.entries.push_back(std::move(e));
    } else if (mode == VoucherMode::invoice || mode == VoucherMode::stock_journal ||
               mode == VoucherMode::physical_stock) {
        // In these modes the items go on the voucher itself rather than on entries. Physical stock
        // lines carry no amount, and only invoice mode (a stock-only base here) sets a party.
        for (const InvLine& l : items) {
            if (l.item.empty()) continue;
            ::InvLine il = book_inv_line(*this, lenient, out, l);
            if (!il.item) continue;
            if (mode == VoucherMode::physical_stock) il.amount = 0;
            out.inv.push_back(il);
        }
        if (mode == VoucherMode::invoice) out.party = voucher_ledger_id(*this, lenient, party);
    } else if (mode == VoucherMode::by_to) {
        for (const LedgerLine& l : lines) {
            if (l.ledger.empty()) continue;
            const int64_t a = amount_of(l.amount);
            // Cr lines are negated; any other side is taken as a debit.
            out.entries.push_back(entry_of(l.ledger, l.side == "Cr" ? -a : a, l.bills, l.ccs));
        }
    } else if (mode == VoucherMode::single_entry) {
        // Receipt and Contra lines are credits and Payment lines are debits, with the account
        // entry added last to balance them. Payment lines of 300 and 200 give +300, +200 and an
        // account entry of -500.
        const int sign = base == "Receipt" || base == "Contra" ? -1 : 1;
        int64_t sum = 0;
        for (const LedgerLine& l : lines) {
            if (l.ledger.empty()) continue;
            out.entries.push_back(entry_of(l.ledger, sign * amount_of(l.amount), l.bills, l.ccs));
            sum = add_clamped(sum, out.entries.back().amount);
        }
        out.entries.push_back(entry_of(account, -sum, {}, {}));
    } else if (mode == VoucherMode::payroll) {
        // The account pays the employees their net pay; an employer's contribution is the
        // employer's cost, owed to the ledger its pay head names, one credit per such ledger.
        int64_t net = 0;
        std::vector<LedgerEntry> owed;
        for (const PayLine& p : pay_lines) {
            // A line with neither an employee nor a pay head is skipped.
            if (p.employee.empty() && p.pay_head.empty()) continue;
            const Ledger* head = b.ledger_by_name(p.pay_head);
            const CostCentre* emp = b.cost_centre_by_name(p.employee);
            if (!lenient && !head) refuse_deleted_elsewhere(b.master_renames, MasterKind::ledger, "Pay head", p.pay_head);
            if (!lenient && !emp)
                refuse_deleted_elsewhere(b.master_renames, MasterKind::cost_centre, "Employee", p.employee);
            if (!lenient && (!head || !emp)) throw std::runtime_error("Select employee and pay head on every line");
            if (!head) continue;
            const PayHeadKind kind = pay_head_kind(head->payhead_type);
            const Ledger* payable = kind == PayHeadKind::employer ? b.ledger_by_id(head->payhead_payable) : nullptr;
            if (kind == PayHeadKind::employer && !payable && !lenient)
                throw std::runtime_error("Set the ledger the contribution of '" + head->name +
                                         "' is payable to in the pay head");
            // Deductions are negative, so they lower the net.
            int64_t a = amount_of(p.amount);
            if (kind == PayHeadKind::deduction) a = -a;
            LedgerEntry e;
            e.ledger = head->id;
            e.amount = a;
            if (emp) e.ccs.push_back(CcAlloc{emp->id, a});
            out.entries.push_back(e);
            // An employer contribution stays out of net pay. Its negated amount is added to one
            // credit per payable ledger: an employer contribution of 1300 gives +1300 on the head
            // and -1300 on the payable ledger.
            if (kind != PayHeadKind::employer) {
                net = add_clamped(net, a);
            } else if (payable) {
                auto it = std::find_if(owed.begin(), owed.end(),
                                       [&](const LedgerEntry& o) { return o.ledger == payable->id; });
                if (it == owed.end()) {
                    it = owed.insert(owed.end(), LedgerEntry{});
                    it->ledger = payable->id;
                }
                it->amount = add_clamped(it->amount, -a);
            }
        }
        for (LedgerEntry& e : owed) out.entries.push_back(std::move(e));
        out.entries.push_back(entry_of(account, -net, {}, {}));
    }
}

// Returns an empty string when no company is open or the type still exists.
std::string VoucherScreen::type_gone_text() const {
    if (!app->company_open || app->books.vtype_by_id(vtype_id)) return "";
    return "Voucher type '" + type_shown +
           "' was deleted in another window - this voucher cannot be saved under it; choose another type (F4 to F9)";
}

// Applies every rename recorded after since to each name the screen holds, including ship_name,
// which is followed as a ledger. Returns true when any name, or the shown type name, changed.
bool VoucherScreen::follow_masters(int64_t since) {
    const std::vector<MasterRename>& renames = app->books.master_renames;
    bool changed = false;
    auto follow = [&](MasterKind kind, std::string& name) {
        if (follow_name(renames, kind, since, name)) changed = true;
    };
    for (std::string* name : {&party, &inv_ledger, &account, &ship_name}) follow(MasterKind::ledger, *name);
    for (LedgerLine& l : lines) follow(MasterKind::ledger, l.ledger);
    for (InvLine& l : items) {
        follow(MasterKind::item, l.item);
        follow(MasterKind::godown, l.godown);
        follow(MasterKind::ledger, l.ledger);
    }
    for (PayLine& p : pay_lines) {
        follow(MasterKind::cost_centre, p.employee);
        follow(MasterKind::ledger, p.pay_head);
    }
    if (const VoucherType* t = app->books.vtype_by_id(vtype_id)) {
        if (t->name != type_shown) {
            type_shown = t->name;
            changed = true;
        }
    } else {
        // No number is shown that the save would not take: it takes none under a deleted type.
        number.clear();
        proposed_number.clear();
        error = type_gone_text();
        changed = true;
    }
    return changed;
}

// The checks run in this order: deleted type, deleted voucher, strict build, cost-centre signs,
// period, then validation. Any exception ends up in error rather than leaving the screen.
void VoucherScreen::accept() {
    try {
        if (const std::string gone = type_gone_text(); !gone.empty()) {
            error = gone;
            return;
        }
        // An alteration of a voucher deleted meanwhile is told so before its number is checked:
        // another voucher may have taken the number since.
        if (altering && opened && !app->books.voucher_exists(opened->id)) {
            error = kVoucherDeletedElsewhere;
            return;
        }
        Voucher v;
        to_voucher(v, false);
        cc_signs_follow_entries(v);
        if (v.date < app->period_from || v.date > app->period_to) {
            error = outside_period_text(*app, v.date);
            return;
        }
        // A number the save takes afresh is no duplicate of one the other window took meanwhile.
        Voucher check = v;
        // A fresh number is blanked for validation, since the number checked here is not the one
        // that will be stored.
        if (takes_fresh_number(v)) check.number.clear();
        const std::string err = app->books.validate_voucher(check);
        if (!err.empty()) {
            error = err;
            return;
        }
        // With in_accept set, the voucher is saved at once; otherwise the copy of v captured by
        // the confirmation is saved.
        if (in_accept) {
            save(v);
        } else {
            app->confirm("Accept?", [this, v] { save(v); });
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
}

// Only a new voucher whose trimmed number still equals the automatic number it was given takes a
// fresh one.
bool VoucherScreen::takes_fresh_number(const Voucher& v) const {
    return !altering && !proposed_number.empty() && trim(v.number) == proposed_number;
}

void VoucherScreen::save(Voucher v) {
    try {
        Books& b = app->books;
        // The dropped-bills flag from the strict build is read once, before anything else runs.
        const bool dropped = party_bills_dropped;
        const VoucherType* t = b.vtype_by_id(vtype_id);
        const std::string type_name = t ? t->name : base;
        const bool print_after = t && t->print_after;
        int64_t id = 0;
        const std::string shown = trim(v.number);
        {
            // Everything the save checks is read under its write lock, as the books are now: the
            // number, the voucher an alteration was opened from, the working date.
            Tx tx(b.db);
            // The figures shown are the figures saved: worked out again over a master another
            // window changed since the key that saves them, they are shown, not saved.
            if (const std::string moved = moved_since_shown(v); !moved.empty()) {
                error = moved;
                app->invalidate();
                return;
            }
            // The number shown may have been taken, or the type renumbered, in another window
            // meanwhile: an automatic number left as it was is taken afresh.
            if (takes_fresh_number(v)) {
                const std::string fresh = b.next_number(vtype_id);
                if (!fresh.empty() && fresh != v.number) follow_number(v, v.number, fresh);
            }
            // The opened voucher is passed only for an alteration.
            id = b.save_voucher(v, altering && opened ? &*opened : nullptr);
            // The working date moves with the voucher in one transaction: both or neither, and
            // only forward. A post-dated voucher leaves it: it counts only once the working date
            // reaches it.
            if (!v.postdated) b.keep_today_at_least(v.date);
            tx.commit();
        }
        app->sound(3);
        // The saved voucher is read back, so the message shows the number as stored.
        const Voucher s = b.load_voucher(id);
        // The in-memory working date moves forward to a voucher that is not post-dated, and the
        // period end moves with it when the date passes the end.
        if (s.date > b.today && !s.postdated) {
            b.today = s.date;
            if (s.date > app->period_to) app->period_to = s.date;
        }
        std::string m = std::string(altering ? "Altered " : "Saved ") + type_name + " No. " +
                        (s.number.empty() ? "(blank)" : s.number);
        // A new voucher stored under a number other than the one on screen says so.
        if (!altering && !shown.empty() && s.number != shown)
            m = "Saved " + type_name + " as No. " + s.number + " (the screen showed No. " + shown +
                ": another window saved or renumbered " + type_name + " meanwhile)";
        // This check runs only for single-entry and By/To vouchers, with the "negcash" setting
        // defaulting to Yes. The first cash ledger found with a negative balance up to the voucher
        // date gives the single warning.
        if ((mode == VoucherMode::single_entry || mode == VoucherMode::by_to) && option("negcash", true)) {
            for (const LedgerEntry& e : s.entries) {
                const Ledger* l = b.ledger_by_id(e.ledger);
                if (!l || !b.group_within(l->grp, "Cash-in-Hand")) continue;
                const LedgerBalance bal = b.ledger_balance(l->id, b.info.books_from, s.date);
                const int64_t total = bal.opening + bal.debit - bal.credit;
                if (total < 0) {
                    m += "   -  WARNING: " + l->name + " is negative (" + money_text(-total) + " Cr)";
                    break;
                }
            }
        }
        if (dropped)
            m += "   -  WARNING: the party's bill-wise details no longer added up to the party amount and were "
                 "replaced by the default allocation";
        // A message containing "WARNING" is flagged.
        app->message(m, m.find("WARNING") != std::string::npos);
        // The last type used is remembered separately for stock-only bases ("inv") and all others
        // ("acc").
        b.set_meta(std::string("cfg.last_vtype.") + (is_stock_only_base(base) ? "inv" : "acc"), type_name);
        App* a = app;
        // Captures the app pointer and plain values, so the print step needs nothing from the
        // screen.
        auto print_saved = [a, print_after, id] {
            if (print_after && a->hooks.print_voucher_id) a->hooks.print_voucher_id(*a, id);
        };
        if (altering) {
            app->pop();
            print_saved();
            return;
        }
        // A new voucher keeps its date, invoice ledger and account for the next one. The typed
        // fields are cleared before start_new, which does not clear them itself, and the kept
        // ledgers then override start_new's defaults.
        const int32_t d = voucher_date();
        const std::string keep_ledger = inv_ledger, keep_account = account;
        lines.clear();
        items.clear();
        pay_lines.clear();
        party_bills.clear();
        party_bills_set = false;
        party.clear();
        ref_no.clear();
        ref_date_text.clear();
        narration.clear();
        addl_pct_text.clear();
        eco_gstin.clear();
        ship_name.clear();
        ship_addr.clear();
        ship_state.clear();
        ship_gstin.clear();
        rcm = false;
        start_new(type_name, d);
        if (!keep_ledger.empty()) inv_ledger = keep_ledger;
        if (!keep_account.empty()) account = keep_account;
        dirty = false;
        altering = false;
        error.clear();
        focus_key.clear();
        relayout();
        focus_first();
        print_saved();
    } catch (const std::exception& e) {
        error = e.what();
        app->invalidate();
    }
}

// Turns the loaded voucher into a new, uncancelled one with its own number. Bill allocations are
// dropped from the lines and the party, cost-centre allocations stay, and the screen is marked
// dirty.
void VoucherScreen::duplicate() {
    altering = false;
    voucher.id = 0;
    voucher.cancelled = false;
    const VoucherType* t = app->books.vtype_by_id(vtype_id);
    number = !t || t->numbering == "Manual" ? "" : app->books.next_number(t->id);
    proposed_number = number;
    opened.reset();
    for (LedgerLine& l : lines) {
        l.bills.clear();
        l.bills_set = false;
    }
    party_bills.clear();
    party_bills_set = false;
    dirty = true;
    relayout();
    if (find_cell("date") >= 0) focus("date");
    app->message("Duplicate - change the date or anything else, then Ctrl+A (or Enter to the end) to save");
}

// An unreadable or out-of-period date shows an error and leaves the cell as it was. Otherwise the
// layout is rebuilt and focus returns to the cell that had it.
void VoucherScreen::set_date(const std::string& text) {
    const int32_t d = date_of(*app, text, app->books.today);
    if (!d) return app->message("Invalid date: " + text, true);
    if (d < app->period_from || d > app->period_to) return app->message(outside_period_text(*app, d), true);
    date_cell = date_text(d);
    dirty = true;
    const std::string had = focus_key.empty() ? "date" : focus_key;
    relayout();
    focus(had);
}

void VoucherScreen::cancel_voucher() {
    app->books.cancel_voucher(voucher.id);
    app->message("Voucher cancelled (number kept)");
    app->pop();
}

void VoucherScreen::delete_voucher() {
    app->books.delete_voucher(voucher.id);
    app->message("Voucher deleted");
    app->pop();
}

void VoucherScreen::forget_stale_posted() {
    const BooksStamp now = books_stamp(app->books);
    // Both caches are cleared when the books' stamp differs from the stored one, or when the books
    // are not open.
    if (!(now == posted_stamp) || !now.open()) {
        posted_balances.clear();
        posted_stock.clear();
        posted_stamp = now;
    }
}

// Quantities are cached for each item, godown, batch and date until forget_stale_posted clears
// them.
double VoucherScreen::stock_on_hand(int64_t item, int64_t godown, const std::string& batch, int32_t date) {
    forget_stale_posted();
    const auto key = std::make_tuple(item, godown, batch, date);
    auto kept = posted_stock.find(key);
    if (kept == posted_stock.end()) kept = posted_stock.emplace(key, app->books.stock_qty(item, godown, batch, date)).first;
    return kept->second;
}

std::string VoucherScreen::balance_text(int64_t ledger) {
    Books& b = app->books;
    forget_stale_posted();
    auto kept = posted_balances.find(ledger);
    if (kept == posted_balances.end()) {
        // The posted balance is read once per ledger and then served from the cache until the
        // stamp changes.
        const LedgerBalance lb = b.ledger_balance(ledger, b.info.books_from, 30000101);
        kept = posted_balances.emplace(ledger, lb.opening + lb.debit - lb.credit).first;
    }
    int64_t before = kept->second;
    // While a posted voucher (neither optional nor cancelled) is being altered, its own entries
    // are taken off, so the balance shown is the one before it.
    if (altering && !voucher.optional && !voucher.cancelled)
        for (const LedgerEntry& e : voucher.entries)
            if (e.ledger == ledger) before -= e.amount;
    int64_t p = 0;
    for (const LedgerEntry& e : preview.entries)
        if (e.ledger == ledger) p += e.amount;
    // Zero shows as "0.00"; -2500 shows as money_text(2500) followed by " Cr".
    auto text = [](int64_t x) { return x == 0 ? std::string("0.00") : money_text(std::llabs(x)) + (x > 0 ? " Dr" : " Cr"); };
    // With no preview amount on the ledger, only the current balance is shown; otherwise the
    // balance after the voucher follows an arrow.
    if (p == 0) return "Cur Bal: " + text(before);
    return "Cur Bal: " + text(before) + "  \u2192  " + text(before + p);
}

// Unknown names give 0 when lenient or blank; otherwise a message naming the missing ledger is
// thrown.
int64_t voucher_ledger_id(VoucherScreen& screen, bool lenient, const std::string& name) {
    const Ledger* l = screen.app->books.ledger_by_name(name);
    if (l) return l->id;
    if (lenient || trim(name).empty()) return 0;
    throw std::runtime_error(missing_master_text(screen.app->books.master_renames, MasterKind::ledger, "Ledger", name));
}

namespace {

// The period's bounds applied to a new voucher's date.
int32_t into_period(App& app, int32_t d) {
    // A bound of zero is not applied.
    if (app.period_from && d < app.period_from) d = app.period_from;
    if (app.period_to && d > app.period_to) d = app.period_to;
    return d;
}

// An exception while building the screen is shown as an error message, and a help screen is
// returned in its place.
std::unique_ptr<Screen> built(App& app, const std::function<void(VoucherScreen&)>& make) {
    try {
        auto s = std::make_unique<VoucherScreen>(app);
        make(*s);
        return s;
    } catch (const std::exception& e) {
        app.message(e.what(), true);
        return make_help();
    }
}

}  // namespace

std::unique_ptr<Screen> make_new_voucher(App& app, const std::string& type_name, int32_t date) {
    return built(app, [&](VoucherScreen& s) {
        // A date of 0 falls back to the working date, then to the start of the books, and the
        // result is clamped into the period.
        int32_t d = date ? date : app.books.today;
        if (!d) d = app.books.info.books_from;
        s.start_new(type_name, into_period(app, d));
    });
}

std::unique_ptr<Screen> make_voucher_screen(App& app, const std::string& type_name, int64_t id) {
    // An id of 0 opens a new voucher.
    if (!id) return make_new_voucher(app, type_name, 0);
    return built(app, [&](VoucherScreen& s) { s.load(id); });
}

std::unique_ptr<Screen> make_duplicate_voucher(App& app, int64_t id) {
    // Loads the saved voucher, then turns it into a new copy.
    return built(app, [&](VoucherScreen& s) {
        s.load(id);
        s.duplicate();
    });
}
