/*
 * Builds three reports from the posted vouchers of the books. The Cash Flow Summary reads each
 * voucher's entries in voucher order, nets its cash and bank lines, and spreads that net over the
 * voucher's other lines by their primary groups; positive group totals become inflows and negative
 * ones outflows. The projection starts from the cash and bank balance on its first day and rolls
 * it through six month windows, adding open debtor bills and taking off open creditor bills as
 * they fall due. The Funds Flow compares working capital at each month's edges, remembering each
 * date so that a shared edge is computed once.
 */
#include "reports/cash_funds_flow.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/number_text.h"
#include "reports/bills_outstanding.h"
#include "reports/report_lines.h"

namespace {

// cash x amount / total to the nearest paisa, halves away from zero, without overflow on the
// way.
int64_t share_of(int64_t cash, int64_t amount, int64_t total) {
    // The product is taken in 128 bits because cash x amount of two large paisa figures can pass
    // the 64-bit range; spread never calls this with a zero total.
    const __int128 n = static_cast<__int128>(cash) * amount;
    const __int128 d = total;
    __int128 q = n / d;
    const __int128 r = n % d;
    // Rounds half away from zero. For 200/3, q is 66 and r is 2; twice is 4, which is at least 3,
    // so the result is 67. For -200/3, q is -66 and the signs differ, so the result is -67. For
    // 100/3, r is 1 and twice is 2, under 3, so 33 stands.
    const __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice >= (d < 0 ? -d : d)) q += ((n < 0) != (d < 0)) ? -1 : 1;
    return static_cast<int64_t>(q);
}

// One non-cash line of a voucher: its ledger and its signed amount.
struct Entry {
    int64_t ledger = 0;
    int64_t amount = 0;
};

// Spreads the cash moved by one voucher over its other entries in proportion to their
// amounts. The last share takes what the rounding left, so the shares add up to the cash. Cash
// that the other entries cannot explain (they cancel out, or there are none: only a damaged
// voucher does this) is shown under "Profit & Loss A/c" rather than lost from the report.
void spread(const Books& books, int64_t cash, const std::vector<Entry>& others, std::map<int64_t, int64_t>& flows) {
    // A voucher whose cash lines net to nothing moves no cash and adds no flow. This also covers
    // the first call from cash_flow, which is made before any voucher has been read.
    if (cash == 0) return;
    int64_t total = 0;
    for (const Entry& e : others) total = add_clamped(total, e.amount);
    if (total == 0) {
        flows[0] += cash;
        return;
    }
    int64_t given = 0;
    for (size_t i = 0; i < others.size(); ++i) {
        const Ledger* l = books.ledger_by_id(others[i].ledger);
        // Flows gather by primary group. A ledger that is not found, or that sits in no group,
        // falls under key 0.
        const int64_t key = l && l->grp != 0 ? books.primary_group(l->grp) : 0;
        // Example: cash 100 over three lines of 1 each (total 3) gives 33 and 33 from share_of,
        // and the last line takes 100 - 66 = 34.
        const int64_t share = i + 1 == others.size() ? cash - given : share_of(cash, others[i].amount, total);
        given += share;
        flows[key] += share;
    }
}

}  // namespace

bool is_cash_bank(const Books& books, int64_t ledger) {
    return books.ledger_within(ledger, "Cash-in-Hand") || books.ledger_within(ledger, "Bank Accounts") ||
           books.ledger_within(ledger, "Bank OD A/c");
}

RTable cash_flow(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Cash Flow Summary";
    t.subtitle = period_subtitle(books.info.name, q);
    // Each ledger's group test is done once per report and then remembered, since every entry row
    // asks it.
    std::unordered_map<int64_t, bool> cash_ledgers;
    auto cash_bank = [&](int64_t ledger) {
        auto it = cash_ledgers.find(ledger);
        if (it == cash_ledgers.end()) it = cash_ledgers.emplace(ledger, is_cash_bank(books, ledger)).first;
        return it->second;
    };
    std::map<int64_t, int64_t> flows;
    {
        // Rows come grouped by voucher, so a change of voucher id means the previous voucher is
        // complete.
        const std::string sql =
            "SELECT e.voucher, e.ledger, e.amount FROM vouchers v JOIN entries e ON e.voucher=v.id WHERE v.date "
            "BETWEEN ? AND ? AND " +
            books.posted_filter("v") + " ORDER BY e.voucher, e.id";
        Stmt s(books.db, sql.c_str());
        s.bind(q.from).bind(q.to);
        int64_t voucher = 0, cash = 0;
        std::vector<Entry> others;
        while (s.step()) {
            const int64_t v = sqlite3_column_int64(s.stmt, 0);
            if (v != voucher) {
                spread(books, cash, others, flows);
                voucher = v;
                cash = 0;
                others.clear();
            }
            const Entry e{sqlite3_column_int64(s.stmt, 1), sqlite3_column_int64(s.stmt, 2)};
            // Cash and bank lines sum into the voucher's cash; the remaining lines are what that
            // cash is spread over.
            if (cash_bank(e.ledger)) {
                cash += e.amount;
            } else {
                others.push_back(e);
            }
        }
        // The last voucher has no following row to close it, so it is spread here.
        spread(books, cash, others, flows);
    }
    RPart in({"Inflow", ""}, {6, 2}, "lr"), out({"Outflow", ""}, {6, 2}, "lr");
    int64_t in_total = 0, out_total = 0;
    for (const auto& [key, amount] : flows) {
        // Groups whose shares net to zero over the period are left out.
        if (amount == 0) continue;
        const Group* g = key ? books.group_by_id(key) : nullptr;
        const std::string name = key == 0 ? "Profit & Loss A/c" : (g ? g->name : "");
        const std::string drill = key == 0 ? "" : drill_key("group", key);
        // A positive net is money in. A negative net goes to Outflow with its sign dropped, so
        // both totals are positive and the note is their difference.
        if (amount > 0) {
            in.rows.emplace_back(std::vector<std::string>{name, money_text(amount, true)}, 0, true, drill);
            in_total += amount;
        } else {
            out.rows.emplace_back(std::vector<std::string>{name, money_text(-amount, true)}, 0, true, drill);
            out_total += -amount;
        }
    }
    in.set_total({"Total", money_text(in_total, true)});
    out.set_total({"Total", money_text(out_total, true)});
    t.notes.push_back("Nett Inflow: " + money_text(in_total - out_total));
    t.parts.push_back(std::move(in));
    t.parts.push_back(std::move(out));
    return t;
}

int32_t projection_start(const Books& books, const RQuery& q) { return std::max(books.today, q.from); }

RTable cash_flow_projection(Books& books, const RQuery& q) {
    // Looks forward from the day the books stand at: that day's cash and bank balance, and the
    // bills open on that day in the months from there.
    const int32_t start = projection_start(books, q);
    RTable t;
    t.title = "Cash Flow Projection";
    t.subtitle = books.info.name + "  from " + date_text(start);
    // Six windows: the first runs from start to its month end, and each later one from the day
    // after the previous end to its own month end. Example: start 15 Apr gives 15-30 Apr, then
    // May, June and so on through September.
    std::vector<std::pair<int32_t, int32_t>> windows;
    for (int32_t first = start; windows.size() < 6; first = add_days(windows.back().second, 1))
        windows.emplace_back(first, month_end(first));
    RPart part({"Particulars"}, {4}, "l");
    for (const auto& [s, e] : windows) {
        part.heads.push_back(date_text(s) + " to " + date_text(e));
        part.weights.push_back(3);
        part.align += 'r';
    }
    int64_t balance = 0;
    // The balance is the cash and bank position on start, summed from the books' first day.
    for (const auto& [id, b] : books.all_balances(books.info.books_from, start))
        if (is_cash_bank(books, id)) balance += b.opening + b.debit - b.credit;
    // Each party on its side as the build found it; its items, bill by bill or first in first
    // out, as the bills reports read them.
    std::vector<int64_t> parties;
    std::unordered_map<int64_t, char> side_of;  // 'd' debtor, 'c' creditor
    for (const Ledger& l : books.ledgers) {
        // A ledger under both Sundry Debtors and Sundry Creditors counts as a debtor, because that
        // test comes first.
        const char side = books.ledger_within(l.id, "Sundry Debtors")     ? 'd'
                          : books.ledger_within(l.id, "Sundry Creditors") ? 'c'
                                                                          : 0;
        if (!side) continue;
        parties.push_back(l.id);
        side_of[l.id] = side;
    }
    const std::vector<PendingBill> bills = open_items_of(books, parties, start);
    std::vector<char> side(bills.size(), 0);
    for (size_t i = 0; i < bills.size(); ++i) side[i] = side_of[bills[i].ledger];
    std::vector<std::vector<std::string>> rows = {
        {"A. Current Balance"}, {"B. Receivables"}, {"Total (A+B)"}, {"C. Payables"}, {"Nett Balance (A+B-C)"}};
    for (size_t k = 0; k < windows.size(); ++k) {
        const auto [s, e] = windows[k];
        int64_t receivables = 0, payables = 0;
        for (size_t i = 0; i < bills.size(); ++i) {
            // A bill without a due date falls due on its own date.
            const int32_t when = bills[i].due ? bills[i].due : bills[i].date;
            // The first window also takes every bill due before start. Later windows take only
            // bills falling within them, so no bill is counted twice.
            if (when > e || (k > 0 && when < s)) continue;
            // Only positive items of debtors count as receivable and only negative items of
            // creditors as payable; items of the other sign are left out.
            if (side[i] == 'd' && bills[i].amount > 0) receivables += bills[i].amount;
            if (side[i] == 'c' && bills[i].amount < 0) payables += -bills[i].amount;
        }
        rows[0].push_back(money_text(balance));
        rows[1].push_back(money_text(receivables, true));
        rows[2].push_back(money_text(balance + receivables));
        rows[3].push_back(money_text(payables, true));
        // The nett balance of one window becomes the current balance of the next.
        balance += receivables - payables;
        rows[4].push_back(money_text(balance));
    }
    // Rows 0, 2 and 4 (A, Total and Nett) get true as the third argument; the others get false.
    for (size_t i = 0; i < rows.size(); ++i) part.rows.emplace_back(rows[i], 0, i % 2 == 0, "");
    t.parts.push_back(std::move(part));
    return t;
}

// Ledgers of both groups are summed with their signs, so the liabilities' balances come off the
// assets in one plain sum.
int64_t working_capital_at(Books& books, int32_t date) {
    int64_t w = 0;
    std::string list;
    for (const char* name : {"Current Assets", "Current Liabilities"}) {
        const Group* g = books.group_by_name(name);
        // A group missing from the books adds nothing.
        if (!g) continue;
        for (const Ledger* l : books.ledgers_under(g->id)) {
            // Opening balances come from the ledger records; the query below adds every posted
            // entry up to and including date.
            w += l->opening;
            if (!list.empty()) list += ',';
            list += std::to_string(l->id);
        }
    }
    if (!list.empty()) {
        // The list holds only ledger ids of the books, written as numbers.
        const std::string sql =
            "SELECT COALESCE(SUM(e.amount),0) FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE e.ledger IN (" +
            list + ") AND v.date<=? AND " + books.posted_filter("v");
        Stmt s(books.db, sql.c_str());
        s.bind(date);
        // An aggregate query always returns one row, and COALESCE makes its sum 0 when no entry
        // matches.
        if (s.step()) w += sqlite3_column_int64(s.stmt, 0);
    }
    return books.closing_stock_value(date) + w;
}

RTable funds_flow(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Funds Flow";
    t.subtitle = period_subtitle(books.info.name, q);
    RPart part({"Month", "Opening WC", "Closing WC", "Funds Flow"}, {4, 3, 3, 3}, "lrrr");
    // One month's closing date is the next month's opening date, because add_days of the next
    // first day by -1 gives that same month end. The cache therefore reads each boundary only
    // once.
    std::map<int32_t, int64_t> cache;
    auto wc = [&](int32_t date) {
        auto it = cache.find(date);
        if (it == cache.end()) it = cache.emplace(date, working_capital_at(books, date)).first;
        return it->second;
    };
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Each row covers b to its month end, cut at q.to; an inverted period yields no rows.
    for (int32_t b = q.from; q.to >= q.from && b <= q.to; b = add_days(month_end(b), 1)) {
        const int32_t e = std::min(month_end(b), q.to);
        // Opening capital is taken as at the end of the day before the row's first day.
        const int64_t opening = wc(add_days(b, -1)), closing = wc(e);
        char label[16];
        // Dates are yyyymmdd numbers. For 20240415, month 4 gives index (4 + 11) % 12 = 3 and the
        // year gives 24, so the label is Apr-24.
        std::snprintf(label, sizeof label, "%s-%02d", kMonths[(b / 100 % 100 + 11) % 12], b / 10000 % 100);
        part.rows.emplace_back(
            std::vector<std::string>{label, money_text(opening), money_text(closing), money_text(closing - opening, true)},
            0, false, "");
    }
    t.parts.push_back(std::move(part));
    return t;
}
