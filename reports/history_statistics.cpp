/*
 * Builds two plain reports. History reads at most the 5000 newest rows of the history table,
 * newest first, and can keep only rows whose text matches q.arg. Statistics counts each voucher
 * type's vouchers in the period, leaving out cancelled ones, with their debit and credit totals,
 * and then counts the masters.
 */
#include "reports/history_statistics.h"

#include <string>
#include <vector>

#include "core/dates.h"
#include "core/db.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "reports/report_lines.h"

namespace {

// The decimal number in ts[at, at + n); 0 when the text is short or holds anything but digits,
// so that a damaged stamp gives a blank date rather than a wrong one.
int32_t digits(const std::string& ts, size_t at, size_t n) {
    // For example, digits("2026-04-05 14:30:12", 5, 2) reads "04" and gives 4.
    if (ts.size() < at + n) return 0;
    int32_t v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (ts[i] < '0' || ts[i] > '9') return 0;
        v = v * 10 + (ts[i] - '0');
    }
    return v;
}

// "2026-04-05 14:30:12" as "5-Apr-26  14:30".
std::string when_text(const std::string& ts) {
    std::string out;
    // The date needs at least ten characters. An impossible month or day leaves the date blank, so
    // "2026-13-05 14:30:12" gives only "  14:30".
    if (ts.size() > 9) {
        const int32_t y = digits(ts, 0, 4), m = digits(ts, 5, 2), d = digits(ts, 8, 2);
        if (y && m >= 1 && m <= 12 && d >= 1 && d <= 31) out = date_text(y * 10000 + m * 100 + d);
    }
    // The time, characters 11 to 15, is added only when the stamp is longer than 15 characters.
    if (ts.size() > 15) out += "  " + ts.substr(11, 5);
    return out;
}

}  // namespace

RTable history_report(Books& books, const RQuery& q) {
    RTable t;
    t.title = "History";
    t.subtitle = books.info.name + "   every create / alter / delete made on this PC (latest first)";
    RPart part({"When", "What", "Action", "Name / Voucher", "Details"}, {3, 2, 2, 5, 4}, "lllll");
    Stmt s(books.db,
           "SELECT ts, kind, action, COALESCE(name,''), COALESCE(info,'') FROM history ORDER BY id DESC LIMIT 5000");
    while (s.step()) {
        std::vector<std::string> cells;
        for (int c = 0; c < 5; ++c) cells.push_back(column_text(s.stmt, c));
        // The When column is not searched. The kind, action, name and details are joined with
        // blanks and matched.
        if (!q.arg.empty() && !contains_ci(cells[1] + " " + cells[2] + " " + cells[3] + " " + cells[4], q.arg))
            continue;
        // This is tested before the cells are moved into the line.
        const bool removed = cells[2] == "Deleted" || cells[2] == "Cancelled";
        cells[0] = when_text(cells[0]);
        RLine line(std::move(cells), 0, false, "");
        if (removed) line.colours = "  r";
        part.rows.push_back(std::move(line));
    }
    // A placeholder row keeps the part from being empty, for example when the filter matches
    // nothing.
    if (part.rows.empty())
        part.rows.emplace_back(std::vector<std::string>{"Nothing recorded yet", "", "", "", ""}, 0, false, "");
    t.parts.push_back(std::move(part));
    return t;
}

RTable statistics(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Statistics";
    t.subtitle = period_subtitle(books.info.name, q);
    RPart vouchers({"Types of Vouchers", "Count", "Debit", "Credit"}, {6, 1, 2, 2}, "lrrr");
    int64_t total = 0;
    for (const VoucherType& vt : books.vtypes) {
        int64_t count = 0, debit = 0, credit = 0;
        // Cancelled vouchers are left out of the count and of both totals.
        for (const RegisterRow& r : books.voucher_register(q.from, q.to, "", 0, vt.id, false)) {
            if (r.cancelled) continue;
            ++count;
            debit += r.debit;
            credit += r.credit;
        }
        // Types with no vouchers appear only in the detailed view, with a blank count.
        if (count > 0 || q.detailed)
            vouchers.rows.emplace_back(std::vector<std::string>{vt.name, count ? std::to_string(count) : "",
                                                                money_text(debit, true), money_text(credit, true)},
                                       0, false, "register~" + vt.name);
        total += count;
    }
    vouchers.set_total({"Total", std::to_string(total), "", ""});
    RPart masters({"Types of Accounts", "Count"}, {6, 1}, "lr");
    // These are the sizes of the lists held in memory, so they do not depend on the period.
    const std::pair<const char*, size_t> counts[] = {{"Groups", books.groups.size()},
                                                     {"Ledgers", books.ledgers.size()},
                                                     {"Stock Items", books.items.size()},
                                                     {"Units", books.units.size()},
                                                     {"Voucher Types", books.vtypes.size()}};
    for (const auto& [name, n] : counts)
        masters.rows.emplace_back(std::vector<std::string>{name, std::to_string(n)}, 0, false, "");
    t.parts.push_back(std::move(vouchers));
    t.parts.push_back(std::move(masters));
    return t;
}
