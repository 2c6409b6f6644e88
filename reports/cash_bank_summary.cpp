/*
 * Builds the Cash/Bank Summary for a period. Every ledger's balances are fetched once. Then, for
 * each of the three cash and bank groups in a fixed order, the member ledgers are listed in the
 * balance columns the query asks for. A group's subtotal row is inserted above its ledgers only
 * after they are summed, and groups with no ledgers are skipped. A grand total over every listed
 * ledger closes the part.
 */
#include "reports/cash_bank_summary.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/balance_columns.h"
#include "core/dates.h"
#include "reports/report_lines.h"

namespace {

// The balance columns the request's options choose; the closing column when none is chosen.
BalCols columns_of(const RQuery& q) {
    BalCols c;
    c.opening = q.c_open;
    c.trans = q.c_trans;
    c.net = q.c_net;
    // With no column chosen, closing is shown anyway so the table is never empty.
    c.closing = q.c_close || !(q.c_open || q.c_trans || q.c_net || q.c_close);
    // Plain is set when closing is the only column shown.
    c.plain = !q.c_open && !q.c_trans && !q.c_net;
    return c;
}

void add_to(BalTotals& t, const LedgerBalance& b) {
    t.opening += b.opening;
    t.debit += b.debit;
    t.credit += b.credit;
    // Closing is split by sign. For example, opening 500, debit 200 and credit 900 give −200,
    // which adds 200 to closing_credit.
    const int64_t closing = b.opening + b.debit - b.credit;
    if (closing > 0) t.closing_debit += closing;
    if (closing < 0) t.closing_credit -= closing;
}

}  // namespace

RTable cash_bank_summary(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Cash/Bank Summary";
    t.subtitle = books.info.name + "  " + date_text(q.from) + " to " + date_text(q.to);
    const std::map<int64_t, LedgerBalance> balances = books.all_balances(q.from, q.to);
    const BalCols cols = columns_of(q);
    RPart part;
    cols.heads(part);

    BalTotals grand;
    for (const char* group : {"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"}) {
        BalTotals sums;
        const size_t first = part.rows.size();
        const bool bank = std::string(group) == "Bank Accounts";
        for (const Ledger& l : books.ledgers) {
            if (!books.group_within(l.grp, group)) continue;
            // An overdraft account placed below the bank accounts shows once, under Bank OD.
            if (bank && books.group_within(l.grp, "Bank OD A/c")) continue;
            const auto it = balances.find(l.id);
            // A ledger with no balance record is still listed, with zeros.
            const LedgerBalance b = it == balances.end() ? LedgerBalance{} : it->second;
            part.rows.emplace_back(cols.cells("  " + books.ledger_label(l.id, q.names), b), 0, false,
                                   drill_key("ledger", l.id));
            add_to(sums, b);
            add_to(grand, b);
        }
        // A group with no ledgers gets no subtotal row.
        if (part.rows.size() == first) continue;
        // The subtotal row goes at the group's first position because the sums are known only
        // after its ledgers are added.
        part.rows.insert(part.rows.begin() + static_cast<long>(first),
                         RLine(BalCols::total_cells(cols, group, sums), 0, true, ""));
    }
    part.set_total(BalCols::total_cells(cols, "Grand Total", grand));
    t.parts.push_back(std::move(part));
    return t;
}
