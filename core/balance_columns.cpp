/*
 * Makes the amount columns of balance reports from the BalCols switches. heads, cells and
 * total_cells add their columns in the same order under the same switches, so a change to one must
 * be made to all three. Sums are worked in 128 bits and passed through clamp128 before they come
 * back as int64. The plain switch replaces every other column with the closing balance split into
 * Debit and Credit.
 */
#include "core/balance_columns.h"

#include "core/amount_text.h"
#include "core/number_text.h"

namespace {


// For example, opening 500, debit 200 and credit 1000 give -300 paise, a credit closing.
int64_t closing_of(const LedgerBalance& b) {
    return clamp128(static_cast<__int128>(b.opening) + b.debit - b.credit);
}

int64_t net_of(int64_t debit, int64_t credit) { return clamp128(static_cast<__int128>(debit) - credit); }

// money_text of the absolute amount, INT64_MIN included; "" for zero.
std::string magnitude_text(int64_t paise) {
    std::string text = money_text(paise, true);
    return paise < 0 ? text.substr(3) : text;  // without the "(-)" mark
}

}  // namespace

// Particulars gets weight 6 and is left-aligned; each amount column gets weight 2 and is
// right-aligned.
void BalCols::heads(RPart& part) const {
    part.heads = {"Particulars"};
    part.weights = {6};
    part.align.assign(1, 'l');  // not = "l": GCC 12 at -O3 warns falsely (-Wrestrict)
    auto add = [&](const char* head) {
        part.heads.emplace_back(head);
        part.weights.push_back(2);
        part.align += 'r';
    };
    if (plain) {
        add("Debit");
        add("Credit");
        return;
    }
    if (opening) add("Opening Balance");
    if (trans) {
        add("Debit");
        add("Credit");
    }
    if (net) add("Net Transactions");
    if (closing) add("Closing Balance");
}

std::vector<std::string> BalCols::cells(const std::string& name, const LedgerBalance& b) const {
    std::vector<std::string> out{name};
    int64_t close = closing_of(b);
    if (plain) {
        // A debit closing fills the first column and a credit closing fills the second, without
        // its sign. A zero closing leaves both blank.
        out.push_back(close > 0 ? magnitude_text(close) : "");
        out.push_back(close < 0 ? magnitude_text(close) : "");
        return out;
    }
    // The other columns carry their side as Dr or Cr, while the period's debit and credit are
    // shown as plain amounts.
    if (opening) out.push_back(amount_text(b.opening));
    if (trans) {
        out.push_back(money_text(b.debit, true));
        out.push_back(money_text(b.credit, true));
    }
    if (net) out.push_back(amount_text(net_of(b.debit, b.credit)));
    if (closing) out.push_back(amount_text(close));
    return out;
}

std::vector<std::string> BalCols::total_cells(const BalCols& cols, const std::string& label, const BalTotals& t) {
    std::vector<std::string> out{label};
    if (cols.plain) {
        // Plain totals are the separate debit and credit closing sums, not a split of one net
        // figure, so both columns may be filled.
        out.push_back(money_text(t.closing_debit, true));
        out.push_back(money_text(t.closing_credit, true));
        return out;
    }
    if (cols.opening) out.push_back(amount_text(t.opening));
    if (cols.trans) {
        out.push_back(money_text(t.debit, true));
        out.push_back(money_text(t.credit, true));
    }
    if (cols.net) out.push_back(amount_text(net_of(t.debit, t.credit)));
    // The total's closing is worked from the totals in the same way as closing_of.
    if (cols.closing) out.push_back(amount_text(clamp128(static_cast<__int128>(t.opening) + t.debit - t.credit)));
    return out;
}
