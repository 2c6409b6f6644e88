/*
 * Totals cost-centre allocations of posted vouchers in a period, splitting each allocation's
 * amount into a debit side (positive amounts) and a credit side (negative amounts). One grouped
 * query feeds both a per-centre map and a per-ledger map. With q.id set, the query is limited to
 * that centre and the rows are per ledger; otherwise the rows are per centre. Each row shows
 * debit, credit and their difference, and add_row keeps the grand total.
 */
#include "reports/cost_centre_summary.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "reports/report_lines.h"

namespace {

struct DebitCredit {
    int64_t debit = 0;
    int64_t credit = 0;
};

// Adds one row whose closing balance is debit less credit, and carries both sides into the running
// total.
void add_row(RPart& part, DebitCredit& total, std::string name, const DebitCredit& d, std::string key) {
    part.rows.emplace_back(std::vector<std::string>{std::move(name), money_text(d.debit, true),
                                                    money_text(d.credit, true), amount_text(d.debit - d.credit)},
                           0, false, std::move(key));
    total.debit += d.debit;
    total.credit += d.credit;
}

}  // namespace

RTable cost_centre_summary(Books& books, const RQuery& q) {
    RTable t;
    // A nonzero q.id names the cost centre to break up; 0 asks for the summary of all centres.
    const bool breakup = q.id != 0;
    const CostCentre* centre = breakup ? books.cost_centre_by_id(q.id) : nullptr;
    t.title = breakup ? "Cost Centre Breakup" : "Cost Centre Summary";
    t.subtitle = (breakup ? (centre ? centre->name : std::string()) : books.info.name) + "  " + date_text(q.from) +
                 " to " + date_text(q.to);
    RPart part({"Particulars", "Debit", "Credit", "Closing Balance"}, {6, 2, 2, 2}, "lrrr");

    std::map<int64_t, DebitCredit> by_centre, by_ledger;
    const std::string sql =
        "SELECT a.cc, e.ledger, SUM(CASE WHEN a.amount>0 THEN a.amount ELSE 0 END), "
        "SUM(CASE WHEN a.amount<0 THEN -a.amount ELSE 0 END) FROM cc_allocs a JOIN entries e ON e.id=a.entry "
        "JOIN vouchers v ON v.id=e.voucher WHERE v.date BETWEEN ? AND ? AND " +
        books.posted_filter("v") + (breakup ? " AND a.cc=?" : "") + " GROUP BY a.cc, e.ledger";
    Stmt s(books.db, sql.c_str());
    s.bind(q.from).bind(q.to);
    // Bound last, because a.cc=? follows the two date placeholders in the query text.
    if (breakup) s.bind(q.id);
    while (s.step()) {
        const int64_t debit = sqlite3_column_int64(s.stmt, 2), credit = sqlite3_column_int64(s.stmt, 3);
        // Each (centre, ledger) group is counted under its centre and under its ledger; only the
        // map that matches the mode is shown.
        for (DebitCredit* d : {&by_centre[sqlite3_column_int64(s.stmt, 0)], &by_ledger[sqlite3_column_int64(s.stmt, 1)]}) {
            d->debit += debit;
            d->credit += credit;
        }
    }

    DebitCredit total;
    if (breakup) {
        for (const auto& [ledger, d] : by_ledger) add_row(part, total, books.ledger_name(ledger), d, drill_key("ledger", ledger));
    } else {
        // Centres follow the order of books.cost_centres. Those without allocations appear, with
        // zeros, only when q.detailed is set.
        for (const CostCentre& c : books.cost_centres) {
            const auto it = by_centre.find(c.id);
            if (it == by_centre.end() && !q.detailed) continue;
            add_row(part, total, c.name + (c.employee ? "  (Employee)" : ""),
                    it == by_centre.end() ? DebitCredit{} : it->second, drill_key("cc", c.id));
        }
    }
    part.set_total({"Grand Total", money_text(total.debit, true), money_text(total.credit, true),
                    amount_text(total.debit - total.credit)});
    t.parts.push_back(std::move(part));
    return t;
}
