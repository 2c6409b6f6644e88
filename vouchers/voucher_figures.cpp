// What the voucher screen shows is what its save writes. The figures are worked out from the
// masters as last read; when a reading of the books (another window's commit, the office's
// changes) changes them, the screen works them out again at once and says which master changed,
// and a save that would write other figures than the ones shown writes nothing.
#include <cstdio>
#include <exception>

#include "app/app.h"
#include "core/books.h"
#include "core/number_text.h"
#include "core/pay_head_kind.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "vouchers/voucher_screen.h"

namespace {

std::string fixed_text(double x) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.6f", x);
    return buf;
}

void add_line(std::string& s, const Books& b, const ::InvLine& l) {
    s += "," + std::to_string(l.item) + "/" + std::to_string(l.godown) + "/" + l.batch + "/" +
         fixed_text(b.kept_quantity(l.item, l.qty)) + "/" + fixed_text(l.rate) + "/" + fixed_text(l.disc) + "/" +
         std::to_string(l.amount);
}

// The figures of a voucher as the books would keep them: the party, every entry's ledger and
// amount and every item line's item, place, quantity, rate, discount and value. Two vouchers
// whose texts agree write the same figures.
std::string figures_of(const Books& b, const Voucher& v) {
    std::string s = std::to_string(v.party) + "|";
    for (const LedgerEntry& e : v.entries) {
        s += ";" + std::to_string(e.ledger) + ":" + std::to_string(e.amount);
        for (const ::InvLine& l : e.inv) add_line(s, b, l);
    }
    s += "|";
    for (const ::InvLine& l : v.inv) add_line(s, b, l);
    return s;
}

}  // namespace

FooterSums VoucherScreen::footer_sums() {
    Books& b = app->books;
    FooterSums s;
    if (mode == VoucherMode::single_entry) {
        for (const LedgerLine& l : lines) s.total = add_clamped(s.total, amount_of(l.amount));
    } else if (mode == VoucherMode::by_to) {
        for (const LedgerLine& l : lines) {
            if (l.ledger.empty()) continue;
            int64_t& side = l.side == "Cr" ? s.credit : s.debit;
            side = add_clamped(side, amount_of(l.amount));
        }
        s.total = s.debit;
    } else if (mode == VoucherMode::invoice) {
        for (const InvLine& l : items)
            if (!l.item.empty()) s.qty += typed_number_or_zero(l.qty);
        s.total = item_total(-1);
        s.taxable = s.total;
        if (!is_stock_only_base(base))
            for (const LedgerLine& line : lines) {
                if (line.ledger.empty()) continue;
                const int64_t x = amount_of(line.amount);
                s.total = add_clamped(s.total, x);
                const Ledger* l = b.ledger_by_name(line.ledger);
                if (!l) continue;
                if (!l->duty_head.empty())
                    s.tax = add_clamped(s.tax, x);
                else if (!l->roundoff && (l->gst_applicable || acc_invoice))
                    s.taxable = add_clamped(s.taxable, x);
            }
    } else if (mode == VoucherMode::stock_journal) {
        s.consumption = item_total(1);
        s.production = item_total(2);
        s.total = s.production;
    } else if (mode == VoucherMode::payroll) {
        // The employees' net pay: employer's contributions are owed elsewhere.
        for (const PayLine& l : pay_lines) {
            const Ledger* head = b.ledger_by_name(l.pay_head);
            const int64_t x = amount_of(l.amount);
            const PayHeadKind kind = head ? pay_head_kind(head->payhead_type) : PayHeadKind::earning;
            if (kind == PayHeadKind::employer) continue;
            s.total = add_clamped(s.total, kind == PayHeadKind::deduction ? -x : x);
        }
    } else {
        s.total = item_total(-1);
    }
    return s;
}

std::string VoucherScreen::figures_text() {
    Books& b = app->books;
    try {
        Voucher v;
        to_voucher(v, true);
        return figures_of(b, v);
    } catch (const std::exception& e) {
        return std::string("!") + e.what();
    }
}

std::string VoucherScreen::drawn_text() {
    Books& b = app->books;
    const int32_t date = rate_date();
    std::string s;
    for (size_t i = 0; i < items.size(); ++i) {
        const StockItem* it = b.item_by_name(items[i].item);
        if (!it) continue;
        const Unit* u = b.unit_by_id(it->unit);
        s += ";" + items[i].rate + "/" + fixed_text(item_gst(i)) + "/" + b.item_hsn(*it, date) + "/" +
             (u ? u->symbol : std::string());
    }
    s += "|";
    for (const LedgerLine& l : lines) s += gst_applies(l) ? "+" : "-";
    if (mode == VoucherMode::invoice && !acc_invoice && !is_stock_only_base(base))
        for (const HsnRow& r : hsn_summary())
            s += ";" + r.hsn + "/" + fixed_text(r.rate) + "/" + std::to_string(r.taxable);
    const FooterSums f = footer_sums();
    s += "|" + std::to_string(f.total) + "/" + std::to_string(f.taxable) + "/" + std::to_string(f.tax) + "/" +
         std::to_string(f.credit) + "/" + std::to_string(f.consumption);
    return s;
}

FactSheet VoucherScreen::facts_sheet() {
    Books& b = app->books;
    const int32_t date = rate_date();
    FactSheet sheet;
    add_facts(sheet, company_facts(b, date));
    if (const VoucherType* t = b.vtype_by_id(vtype_id)) add_facts(sheet, vtype_facts(*t));
    auto ledger = [&](const std::string& name) {
        if (const Ledger* l = b.ledger_by_name(name)) add_facts(sheet, ledger_facts(b, *l, date));
    };
    ledger(party);
    ledger(inv_ledger);
    ledger(account);
    for (const InvLine& l : items) {
        if (const StockItem* it = b.item_by_name(l.item)) add_facts(sheet, item_facts(b, *it, date));
        ledger(l.ledger);
    }
    for (const LedgerLine& l : lines) ledger(l.ledger);
    for (const PayLine& p : pay_lines) ledger(p.pay_head);
    return sheet;
}

void VoucherScreen::keep_shown() {
    if (!app->company_open || app->books_held()) return;
    Books& b = app->books;
    Shown s;
    s.opening = b.db.opening;
    s.version = b.file_seen_version;
    s.masters = b.masters_reads;
    s.figures = figures_text();
    s.drawn = drawn_text();
    s.facts = facts_sheet();
    shown_ = std::move(s);
}

VoucherScreen::Moved VoucherScreen::follow_figures() {
    if (!app->company_open || app->books_held()) return {};
    Books& b = app->books;
    if (!shown_) {
        keep_shown();
        return {};
    }
    // What this window did since the last look is kept by the key or return that did it.
    if (shown_->opening == b.db.opening && shown_->version == b.file_seen_version && shown_->masters == b.masters_reads)
        return {};
    // The names follow their masters' renames first, then the figures as they stood are taken
    // over the names as they are now, and worked out again.
    follow_names();
    const std::string figures_before = figures_text();
    const int64_t total_before = footer_sums().total;
    relayout();
    show_loaded_value();
    const Shown before = *shown_;
    keep_shown();
    Moved moved;
    bool lost = false;
    const std::vector<std::string> clauses = changed_facts(before.facts, shown_->facts, &lost);
    // Worked out anew: what the lines kept changed, or a master changed and with it what the
    // save takes from the masters as it goes (a pay head's payable ledger, a line's rate).
    moved.figures = shown_->figures != figures_before || (!clauses.empty() && shown_->figures != before.figures);
    const bool other_window = before.opening != b.db.opening || before.version != b.file_seen_version;
    // A change that moves nothing on the screen (a party's GSTIN on a plain invoice) is no
    // news, and a master deleted is refused by its name when the voucher is saved.
    const bool seen = moved.figures || shown_->drawn != before.drawn;
    if (clauses.empty() ? !(moved.figures && other_window && !lost) : !seen) return {};
    const std::string what =
        clauses.empty() ? std::string("Masters this voucher uses were changed") : changed_facts_text(clauses);
    // Without another window's commit the masters were read again after this window's own
    // change (a master altered from this screen) or the office's, applied only while no screen
    // edits.
    const std::string where = other_window ? " in another window" : "";
    const std::string sum = mode == VoucherMode::payroll ? "the net pay" : "the total";
    const int64_t total = footer_sums().total;
    moved.notice = what + where + ": " + sum + (total == total_before ? " stays " : " is now ") + money_text(total);
    app->message(moved.notice, true);
    last_notice_ = moved.notice;
    return moved;
}

std::string VoucherScreen::moved_since_shown(const Voucher& v) {
    Books& b = app->books;
    // Under the save's write lock: what other windows committed before it shows first.
    b.follow_file();
    std::string notice = follow_figures().notice;
    Voucher now;
    to_voucher(now, false);
    cc_signs_follow_entries(now);
    if (figures_of(b, now) == figures_of(b, v)) return "";
    if (notice.empty()) notice = last_notice_;
    if (notice.empty()) notice = "The voucher's figures were worked out again";
    return figures_moved_refusal(notice);
}

std::string figures_moved_refusal(const std::string& notice) {
    return "Nothing was saved - " + notice + ". Press Ctrl+A again to save the voucher as it now stands";
}

// Back from a screen over this one: what its return put on this screen (a master made, an
// allocation) is what is shown from now on.
void VoucherScreen::activate() {
    Editor::activate();
    follow_figures();
    keep_shown();
}

void VoucherScreen::refresh() {
    Editor::refresh();
    follow_figures();
    keep_shown();
}
