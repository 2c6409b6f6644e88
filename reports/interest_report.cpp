/*
 * Builds two interest tables: the ledgers flagged for interest with their rates, and one ledger's
 * spans of constant balance with each span's simple interest. interest_ledger reads the ledger's
 * posted sums by date up to the period's end and walks them in date order. Each span goes to
 * interest_span through a shared InterestSpans, which carries the balance, rate, running total and
 * the part that receives the rows.
 */
#include "reports/interest_report.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "reports/report_lines.h"

RTable interest_list(Books& books) {
    RTable t;
    t.title = "Interest Calculation - Ledgers";
    t.subtitle = books.info.name;
    RPart part({"Ledger", "Rate %"}, {6, 2}, "lr");
    for (const Ledger& l : books.ledgers) {
        if (!l.interest) continue;
        // Each row drills to the ledger's own interest table by its id.
        part.rows.emplace_back(std::vector<std::string>{l.name, qty_text(l.int_rate, "")}, 0, false,
                               drill_key("interest", l.id));
    }
    // An empty list still gets one explanatory row.
    if (part.rows.empty())
        part.rows.emplace_back(std::vector<std::string>{"No ledger has 'Activate interest calculation' = Yes", ""});
    t.parts.push_back(std::move(part));
    return t;
}

void interest_span(InterestSpans& c, int32_t start, int32_t end) {
    // A posting on the period's last day leaves start one day past end, and that empty span is
    // skipped here.
    if (start > end || c.balance == 0) return;
    // Both ends count: the 1st to the 30th is 30 days.
    const int32_t days = date_to_days(end) - date_to_days(start) + 1;
    // Always a year of 365 days, leap years too.
    const double interest = (static_cast<double>(c.balance) / 100.0) * c.rate / 100.0 * days / 365.0;
    c.total += interest;
    c.part->rows.emplace_back(std::vector<std::string>{date_text(start), date_text(end), amount_text(c.balance),
                                                       std::to_string(days), qty_text(c.rate, ""),
                                                       amount_text(to_paise(interest))});
}

RTable interest_ledger(Books& books, const RQuery& q) {
    RTable t;
    const Ledger* l = books.ledger_by_id(q.id);
    t.title = "Interest Calculation";
    t.subtitle = "Ledger: " + (l ? l->name : std::string()) + "   " + date_text(q.from) + " to " + date_text(q.to);
    RPart part({"From", "To", "Balance", "Days", "Rate %", "Interest"}, {2, 2, 3, 1, 1, 2}, "llrrrr");
    InterestSpans c;
    // Without the ledger, rate and balance are zero, so no span adds a row.
    c.rate = l ? l->int_rate : 0;
    c.balance = l ? l->opening : 0;
    c.part = &part;

    std::map<int32_t, int64_t> days;
    const std::string sql =
        "SELECT v.date, SUM(e.amount) FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=? AND "
        "v.date<=? AND " +
        books.posted_filter("v") + " GROUP BY v.date ORDER BY v.date";
    Stmt s(books.db, sql.c_str());
    s.bind(q.id).bind(q.to);
    while (s.step()) {
        const int32_t date = static_cast<int32_t>(sqlite3_column_int64(s.stmt, 0));
        const int64_t sum = sqlite3_column_int64(s.stmt, 1);
        // Postings before the period only set the starting balance. Those within it are summed by
        // date.
        if (date < q.from) {
            c.balance += sum;
        } else {
            days[date] += sum;
        }
    }
    // The day of a posting is charged at the balance before it.
    int32_t start = q.from;
    for (const auto& [date, sum] : days) {
        interest_span(c, start, date);
        c.balance += sum;
        // The next span starts the day after the posting, at the new balance.
        start = add_days(date, 1);
    }
    // The tail from the last posting, or from the period's start, through its end.
    interest_span(c, start, q.to);
    part.set_total({"", "", "", "", "Total", amount_text(to_paise(c.total))});
    // When interest is off, the table is still built at the ledger's rate, and only this note
    // marks it.
    if (l && !l->interest)
        t.notes.push_back("Interest calculation is not activated on this ledger (rate used: " +
                          qty_text(c.rate, "") + "%).");
    t.parts.push_back(std::move(part));
    return t;
}
