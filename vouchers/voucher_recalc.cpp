// Keeping the amounts the user does not type in step with what was typed: item amounts,
// production rates, tax lines and the round-off.
#include <cmath>
#include <exception>

#include "app/app.h"
#include "core/books.h"
#include "core/number_text.h"
#include "core/original_invoice.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "vouchers/voucher_screen.h"

namespace {

bool is_tax_role(const std::string& key) { return key == "cgst" || key == "sgst" || key == "igst"; }

// What the tax and round-off lines of an invoice are worked out from: its date, party and
// reverse charge, and every other entry with its item lines.
std::string tax_basis(const Books& b, const Voucher& v) {
    std::string s = std::to_string(v.date) + "|" + std::to_string(v.party) + "|" + (v.rcm ? "R" : "") + "|" + v.eco;
    for (const LedgerEntry& e : v.entries) {
        const Ledger* l = b.ledger_by_id(e.ledger);
        if (l && (!l->duty_head.empty() || l->roundoff)) continue;
        if (e.ledger == v.party && e.inv.empty()) continue;  // the sum of the rest
        s += ";" + std::to_string(e.ledger) + ":" + std::to_string(e.amount);
        for (const ::InvLine& il : e.inv)
            s += "," + std::to_string(il.item) + "/" + std::to_string(il.qty) + "/" + std::to_string(il.rate) + "/" +
                 std::to_string(il.amount);
    }
    return s;
}

}  // namespace

void VoucherScreen::recalc() {
    Books& b = app->books;
    // 0. The rates' date: a note's original invoice may be named by its bills or reference.
    rate_date_ = voucher_date();
    if (mode == VoucherMode::invoice && (base == "Credit Note" || base == "Debit Note")) {
        try {
            Voucher v;
            to_voucher(v, true);
            rate_date_ = gst_rate_date(b, v);
        } catch (const std::exception&) {
            // Not yet a voucher the books can read: its own date until it is.
        }
    }
    // 1. Item amounts: worked out, unless the amount was typed.
    for (size_t i = 0; i < items.size(); ++i) {
        const InvLine& l = items[i];
        if (l.item.empty()) continue;
        // A rate typed inclusive of tax shows its share without the tax at the item's rate now.
        if (!l.irate.empty())
            items[i].rate = money_text(to_paise(amount_of(l.irate) / 100.0 / (1 + item_gst(i) / 100)), true);
        if (l.amount_fixed || l.qty.empty()) continue;
        items[i].amount = money_text(worked_amount(i), true);
    }
    // 2. Production rates of a manufacturing journal: the consumption plus the additional cost,
    // spread evenly over the quantity produced.
    if (mode == VoucherMode::stock_journal && base == "Manufacturing Journal") {
        int64_t s = 0;
        double t = 0;
        for (const InvLine& l : items) {
            if (l.item.empty()) continue;
            if (l.kind == 1) s = add_clamped(s, amount_of(l.amount));
            if (l.kind == 2) t += typed_number_or_zero(l.qty);
        }
        const double a = typed_number_or_zero(addl_pct_text);
        if (t > 0) {
            const double rate = ((static_cast<double>(s) / 100) * (a / 100 + 1)) / t;
            for (InvLine& l : items) {
                if (l.item.empty() || l.kind != 2 || l.amount_fixed) continue;
                l.rate = rupees_text(rate);
                l.amount = money_text(to_paise(typed_number_or_zero(l.qty) * rate), true);
            }
        }
    }
    if (mode != VoucherMode::invoice || is_stock_only_base(base)) return;
    // 3. Tax lines from one voucher built before any of them changes, then the round-off
    // lines once every tax line holds its new amount, so the invoice comes to whole rupees.
    Voucher v;
    to_voucher(v, true);
    if (keep_loaded_taxes_) {
        const std::string basis = tax_basis(b, v);
        if (!loaded_tax_basis_) loaded_tax_basis_ = basis;
        if (basis == *loaded_tax_basis_) return;
        keep_loaded_taxes_ = false;
    }

    std::vector<size_t> roundoffs;
    for (size_t i = 0; i < lines.size(); ++i) {
        LedgerLine& line = lines[i];
        const Ledger* l = b.ledger_by_name(line.ledger);
        if (!l || line.manual) continue;
        if (!l->duty_head.empty()) {
            line.amount = money_text(b.tax_amount(v, l->id, rate_date_), true);
        } else if (l->roundoff) {
            roundoffs.push_back(i);
        }
    }
    for (size_t i : roundoffs) {
        int64_t t = 0;
        for (size_t j = 0; j < lines.size(); ++j)
            if (j != i && !lines[j].ledger.empty()) t = add_clamped(t, amount_of(lines[j].amount));
        t = add_clamped(t, item_total(-1));
        const double rupees = std::round(static_cast<double>(t) / 100);
        const int64_t r = to_paise(rupees);
        lines[i].amount = money_text(r - t, true);
    }
}

int64_t VoucherScreen::worked_amount(size_t i) {
    const InvLine& l = items[i];
    const double q = typed_number_or_zero(l.qty);
    // A rate typed inclusive of tax gives the value that, with its tax, comes to quantity x
    // that rate; rounding the plain rate first would move the total by paise per unit.
    const double r = l.irate.empty() ? static_cast<double>(amount_of(l.rate))
                                     : static_cast<double>(amount_of(l.irate)) / (1 + item_gst(i) / 100);
    const double d = typed_number_or_zero(l.disc);
    const double x = ((1 - d / 100) * (q * (r / 100))) * 100 * cost_factor(i);
    return to_paise(x / 100);
}

double VoucherScreen::cost_factor(size_t i) {
    // A composition company takes no credit for the tax its supplier charges: the goods cost
    // their price with the tax.
    if (mode == VoucherMode::invoice && !rcm && (base == "Purchase" || base == "Debit Note") && composition())
        return 1 + item_gst(i) / 100;
    return 1;
}

void VoucherScreen::add_auto_ledgers(bool add_extras) {
    Books& b = app->books;
    const VoucherType* t = b.vtype_by_id(vtype_id);
    if (!t || mode != VoucherMode::invoice || is_stock_only_base(base)) return;
    const VoucherType type = *t;
    const bool gst = feature_on(b, "gst");
    std::vector<std::string> automatic;
    for (const StandardLedger& role : b.standard_ledger()) {
        if (!role.on || !role.ledger || (!gst && is_tax_role(role.key))) continue;
        const std::string name = b.ledger_name(role.ledger);
        if (role.worked_out) {
            automatic.push_back(name);
            continue;
        }
        if (!add_extras) continue;
        bool present = false;
        for (const LedgerLine& l : lines) present = present || lower(l.ledger) == lower(name);
        if (present) continue;
        size_t at = 0;
        while (at < lines.size() && !lines[at].ledger.empty() && !lines[at].auto_) ++at;
        LedgerLine nl;
        nl.ledger = name;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), nl);
    }
    for (const std::string* n : {&type.tax_cgst, &type.tax_sgst, &type.tax_igst, &type.tax_round})
        if (!n->empty()) automatic.push_back(*n);
    for (const std::string& name : automatic) {
        const Ledger* l = b.ledger_by_name(name);
        if (!l) continue;
        bool found = false;
        for (LedgerLine& line : lines)
            if (lower(line.ledger) == lower(name)) {
                line.auto_ = true;
                found = true;
            }
        if (found) continue;
        LedgerLine nl;
        nl.ledger = l->name;
        nl.auto_ = true;
        lines.push_back(nl);
    }
}

bool VoucherScreen::gst_applies(const LedgerLine& line) {
    Books& b = app->books;
    const Ledger* l = b.ledger_by_name(line.ledger);
    if (!l) return false;
    const std::string& h = l->duty_head;
    if (h.empty()) return true;
    // Under composition no tax line is worked out; one that carries an amount (typed, or kept
    // by a voucher saved with it) stays in sight, as it stays in the books.
    if (composition()) return amount_of(line.amount) != 0;
    // So does one that carries an amount elsewhere (typed, or kept from the saved voucher when
    // the party has moved state since): the total counts it, so the screen shows it.
    if (amount_of(line.amount) != 0) return true;
    const Ledger* p = b.ledger_by_name(party);
    const bool inter = p && b.is_interstate(p->id);
    if (h == "IGST") return !p || inter;
    if (h == "CGST" || h == "SGST/UTGST" || h == "SGST") return !inter;
    return true;
}

std::vector<HsnRow> VoucherScreen::hsn_summary() {
    Books& b = app->books;
    const int32_t date = rate_date();
    std::vector<HsnRow> rows;
    auto add = [&rows](const std::string& hsn, double rate, int64_t amount) {
        for (HsnRow& r : rows)
            if (r.hsn == hsn && std::fabs(r.rate - rate) < 1e-9) {
                r.taxable = add_clamped(r.taxable, amount);
                return;
            }
        rows.push_back({hsn, rate, amount});
    };
    for (const InvLine& l : items) {
        if (l.item.empty() || l.kind != 0) continue;
        const StockItem* it = b.item_by_name(l.item);
        add(it ? b.item_hsn(*it, date) : "", it ? b.item_gst_rate(*it, date) : 0, amount_of(l.amount));
    }
    int64_t f = 0;
    for (const HsnRow& r : rows) f = add_clamped(f, r.taxable);
    for (const LedgerLine& line : lines) {
        const Ledger* l = b.ledger_by_name(line.ledger);
        if (!l || !l->duty_head.empty() || l->roundoff || !l->gst_applicable || line.amount.empty()) continue;
        const int64_t a = amount_of(line.amount);
        const double v = b.ledger_gst_rate(*l, date);
        if (v > 0) {
            add(b.ledger_hsn(*l, date), v, a);
        } else if (f != 0) {
            const std::vector<HsnRow> before = rows;
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i].taxable = add_clamped(
                    rows[i].taxable,
                    to_paise(static_cast<double>(before[i].taxable) * static_cast<double>(a) / static_cast<double>(f) / 100));
        }
    }
    return rows;
}
