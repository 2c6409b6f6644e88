#include "reports/ledger_vouchers.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/ledger_line_reads.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "reports/report_lines.h"

namespace {

struct OtherEntry {
    int64_t ledger = 0;
    int64_t amount = 0;
};

std::string ledger_subtitle(const Books& books, const RQuery& q) {
    const Ledger* l = books.ledger_by_id(q.id);
    return "Ledger: " + (l ? l->name : std::string()) + "   " + date_text(q.from) + " to " + date_text(q.to);
}

// The other ledger that explains the posting: the only one, else the largest on the other
// side (the first of equals) with a count of the rest.
std::string particulars_of(const Books& books, const std::vector<OtherEntry>& others, int64_t amount) {
    if (others.size() == 1) return books.ledger_name(others[0].ledger);
    const OtherEntry* chosen = nullptr;
    for (const OtherEntry& o : others) {
        if ((o.amount > 0) == (amount > 0)) continue;
        if (o.amount == 0) continue;
        if (!chosen || std::llabs(o.amount) > std::llabs(chosen->amount)) chosen = &o;
    }
    if (!chosen) return "(as per details)";
    return books.ledger_name(chosen->ledger) + " (+" + std::to_string(others.size() - 1) + ")";
}

// A line with the text under Particulars and every other cell blank. Where the text is a name
// and its figures (an item's quantity, rate and value, another ledger's amount), the figures
// stay whole on screen and the name gives way.
RLine particulars_line(size_t columns, std::string text, bool italic) {
    std::vector<std::string> cells(columns);
    cells[1] = std::move(text);
    RLine l(std::move(cells), 1, false, "");
    l.italic = italic;
    return l;
}

// Opening or closing: the balance by side, and the Dr/Cr text under Balance when shown.
RLine balance_line(size_t columns, const std::string& label, int64_t balance) {
    std::vector<std::string> cells(columns);
    cells[1] = label;
    if (balance > 0) cells[4] = money_text(balance, true);
    if (balance < 0) cells[5] = money_text(-balance, true);
    if (columns > 6) cells[6] = amount_text(balance);
    return RLine(std::move(cells), 0, true, "");
}

void inventory_lines(Books& books, const RQuery& q, RPart& part, int64_t voucher, int32_t date) {
    Stmt s(books.db, "SELECT item, qty, rate, amount FROM inv WHERE voucher=? ORDER BY seq");
    s.bind(voucher);
    while (s.step()) {
        const int64_t item = sqlite3_column_int64(s.stmt, 0);
        const double qty = sqlite3_column_double(s.stmt, 1);
        const double rate = sqlite3_column_double(s.stmt, 2);
        const int64_t amount = sqlite3_column_int64(s.stmt, 3);
        const StockItem* it = books.item_by_id(item);
        const std::string name = "    " + (it ? it->name : std::string());
        std::string figures = "   " + grouped_qty_text(qty, books.item_unit_symbol(item)) + " @ " + rupees_text(rate) +
                              "  = " + money_text(amount, true);
        if (q.det_hsn && it)
            figures +=
                "   HSN " + books.item_hsn(*it, date) + " @ " + qty_text(books.item_gst_rate(*it, date), "") + "%";
        RLine line = particulars_line(part.heads.size(), name + figures, true);
        line.figures_cell = 1;
        line.figures_at = name.size();
        part.rows.push_back(std::move(line));
    }
}

// The other ledgers of a voucher, in their order.
void others_of(Books& books, int64_t voucher, int64_t ledger, std::vector<OtherEntry>& out) {
    out.clear();
    Stmt o(books.db, "SELECT ledger, amount FROM entries WHERE voucher=? AND ledger<>? ORDER BY seq");
    o.bind(voucher).bind(ledger);
    while (o.step()) out.push_back({sqlite3_column_int64(o.stmt, 0), sqlite3_column_int64(o.stmt, 1)});
}

// A posting's line: its voucher, the ledger that explains it and its amount by side.
RLine posting_line(int64_t voucher, int32_t date, std::string type, std::string number, int64_t amount,
                   const std::string& particulars) {
    std::vector<std::string> cells = {date_text(date), particulars, std::move(type), std::move(number), "", ""};
    if (amount > 0) cells[4] = money_text(amount, true);
    if (amount < 0) cells[5] = money_text(-amount, true);
    return RLine(std::move(cells), 0, false, drill_key("voucher", voucher));
}

// The account's table without its postings: opening balance, current total, closing balance.
RTable ledger_frame(Books& books, const RQuery& q, const LedgerBalance& bal) {
    RTable t;
    t.title = "Ledger Vouchers";
    t.subtitle = ledger_subtitle(books, q);
    RPart part = q.running ? RPart({"Date", "Particulars", "Vch Type", "Vch No.", "Debit", "Credit", "Balance"},
                                   {2, 6, 2, 2, 2, 2, 3}, "lllrrrr")
                           : RPart({"Date", "Particulars", "Vch Type", "Vch No.", "Debit", "Credit"},
                                   {2, 6, 2, 2, 2, 2}, "lllrrr");
    const size_t columns = part.heads.size();
    part.head_lines.push_back(balance_line(columns, "Opening Balance", bal.opening));
    std::vector<std::string> total = {"", "Current Total", "", "", money_text(bal.debit, true),
                                      money_text(bal.credit, true)};
    if (q.running) total.emplace_back();
    part.set_total(std::move(total));
    part.tail_lines.push_back(balance_line(columns, "Closing Balance", bal.opening + bal.debit - bal.credit));
    t.parts.push_back(std::move(part));
    return t;
}

// The postings of one ledger in a period, read a page at a time in (date, voucher, line)
// order. A busy ledger is read along the vouchers' dates, stopping at the page's end; a quiet
// one through its own lines, the period's few sorted.
class LedgerWindow : public ListWindow {
public:
    LedgerWindow(Books& books, const RQuery& q, const LedgerBalance& bal)
        : ListWindow(ledger_frame(books, q, bal), bal.lines), books_(books), ledger_(q.id), from_(q.from), to_(q.to),
          running_(q.running), opening_(bal.opening) {
        // A page along the dates passes over the vouchers without the ledger: cheap while the
        // ledger is in one voucher of 64 or more.
        by_date_ = bal.lines * 64 >= counted_vouchers(books.db, q.from, q.to);
    }

protected:
    std::vector<ListRow> read(const ListRow* key, bool backwards, int64_t skip, int64_t n) override {
        // A jump far into the list starts at the month that holds its row, counted from the
        // kept totals, and passes over only that month's rows before it.
        int32_t start = from_;
        if (!key && skip > kNearEnd) {
            const int64_t first = backwards ? std::max<int64_t>(count() - skip - n, 0) : skip;
            const int64_t last = backwards ? count() - skip : skip + n;
            int64_t passed = 0;
            std::tie(start, passed) = month_of(first);
            std::vector<ListRow> rows = read_from(nullptr, false, first - passed, last - first, start);
            if (backwards) std::reverse(rows.begin(), rows.end());
            if (running_ && !rows.empty()) balances(nullptr, backwards, rows);
            return rows;
        }
        std::vector<ListRow> rows = read_from(key, backwards, skip, n);
        if (running_ && !rows.empty()) balances(key, backwards, rows);
        return rows;
    }

private:
    static constexpr int64_t kNearEnd = 128;  // a page: nearer an end, the rows are passed over

    // The first day of the month that holds row `index` of the list, and the rows before it.
    std::pair<int32_t, int64_t> month_of(int64_t index) {
        int32_t day = from_;
        int64_t before = 0;
        while (true) {
            const int32_t end = std::min(month_end(day), to_);
            const int64_t through = books_.ledger_balance(ledger_, from_, end).lines;
            if (through > index || end >= to_) return {day, before};
            before = through;
            day = add_days(end, 1);
        }
    }

    // Up to n postings after the key (before it, nearest first, when backwards), or after
    // passing over `skip` from the first (the last) of the period, or of its days from `start`.
    std::vector<ListRow> read_from(const ListRow* key, bool backwards, int64_t skip, int64_t n, int32_t start = 0) {
        std::string sql = std::string("SELECT v.id, v.date, t.name, COALESCE(v.number,''), e.amount, e.seq FROM ") +
                          lines_join(!by_date_) +
                          " CROSS JOIN vtypes t ON t.id=v.vtype WHERE e.ledger=? AND v.date BETWEEN ? AND ? AND " +
                          books_.posted_filter("v");
        if (key) {
            // The voucher's own terms first, so the vouchers before the key on its day are
            // passed over without reading their lines.
            sql += backwards ? " AND v.date<=?4 AND (v.date<?4 OR v.id<=?5) AND (v.date<?4 OR v.id<?5 OR e.seq<?6)"
                             : " AND v.date>=?4 AND (v.date>?4 OR v.id>=?5) AND (v.date>?4 OR v.id>?5 OR e.seq>?6)";
        }
        sql += backwards ? " ORDER BY v.date DESC, v.id DESC, e.seq DESC" : " ORDER BY v.date, v.id, e.seq";
        sql += key ? " LIMIT ?7" : " LIMIT ?7 OFFSET ?8";
        // After (before) a key the period starts (ends) at the key's day: with the period's
        // bound the planner may seek by it and pass over every line before the key.
        int32_t lo = start != 0 ? start : from_, hi = to_;
        if (key && backwards) hi = std::min(hi, key->date);
        if (key && !backwards) lo = std::max(lo, key->date);
        Stmt s(books_.db, sql.c_str());
        s.bind(ledger_).bind(lo).bind(hi);
        if (key) {
            s.bind(key->date).bind(key->id).bind(key->seq).bind(n);
        } else {
            sqlite3_bind_int64(s.stmt, 7, n);
            sqlite3_bind_int64(s.stmt, 8, skip);
        }
        std::vector<ListRow> out;
        std::vector<OtherEntry> others;
        while (s.step()) {
            const int64_t voucher = sqlite3_column_int64(s.stmt, 0);
            const int32_t date = static_cast<int32_t>(sqlite3_column_int64(s.stmt, 1));
            const int64_t amount = sqlite3_column_int64(s.stmt, 4);
            others_of(books_, voucher, ledger_, others);
            ListRow row{date, voucher, sqlite3_column_int64(s.stmt, 5),
                        posting_line(voucher, date, column_text(s.stmt, 2), column_text(s.stmt, 3), amount,
                                     particulars_of(books_, others, amount))};
            row.amount = amount;
            out.push_back(std::move(row));
        }
        return out;
    }

    // The balance after each row: carried on from the row read before when there is one, else
    // from the kept totals up to the first row's day and that day's earlier lines.
    void balances(const ListRow* key, bool backwards, std::vector<ListRow>& rows) {
        int64_t run = 0;
        if (!backwards) {
            run = key ? key->running : before(rows.front());
            for (ListRow& r : rows) {
                run = add_clamped(run, r.amount);
                r.running = run;
            }
        } else {
            // Nearest first: each row's balance is the one after it less that row's amount.
            run = key ? add_clamped(key->running, -key->amount) : add_clamped(before(rows.front()), rows.front().amount);
            for (ListRow& r : rows) {
                r.running = run;
                run = add_clamped(run, -r.amount);
            }
        }
        for (ListRow& r : rows) r.line.cells.push_back(amount_text(r.running));
    }

    // The balance just before a row, from the nearer end of the row's month: the kept totals
    // give the whole months, and only the lines between that end and the row are read.
    int64_t before(const ListRow& row) {
        const int32_t first = std::max(from_, row.date / 100 * 100 + 1);
        const int32_t last = month_end(row.date);
        const bool from_start = row.date - first <= last - row.date;
        int64_t balance = opening_;
        if (from_start && first > from_) {
            const LedgerBalance b = books_.ledger_balance(ledger_, from_, add_days(first, -1));
            balance = add_clamped(b.opening, b.debit - b.credit);
        } else if (!from_start) {
            const LedgerBalance b = books_.ledger_balance(ledger_, from_, last);
            balance = add_clamped(b.opening, b.debit - b.credit);
        }
        const std::string sql =
            std::string("SELECT COALESCE(SUM(e.amount),0) FROM ") +
            lines_join(!by_date_) + " WHERE e.ledger=?1 AND v.date BETWEEN ?2 AND ?3 AND " +
            books_.posted_filter("v") +
            (from_start ? " AND (v.date<?4 OR v.id<?5 OR (v.id=?5 AND e.seq<?6))"
                        : " AND (v.date>?4 OR v.id>?5 OR (v.id=?5 AND e.seq>=?6))");
        Stmt s(books_.db, sql.c_str());
        s.bind(ledger_).bind(from_start ? first : row.date).bind(from_start ? row.date : last);
        s.bind(row.date).bind(row.id).bind(row.seq);
        const int64_t lines = s.step() ? sqlite3_column_int64(s.stmt, 0) : 0;
        return add_clamped(balance, from_start ? lines : -lines);
    }

    Books& books_;
    int64_t ledger_;
    int32_t from_, to_;
    bool running_ = false;
    int64_t opening_ = 0;
    bool by_date_ = true;
};

}  // namespace

std::unique_ptr<ListWindow> ledger_window(Books& books, const RQuery& q) {
    // Lines under the postings, or a filter, need the whole period.
    if (q.detailed || q.narr || q.invdet || !q.arg.empty()) return nullptr;
    return std::make_unique<LedgerWindow>(books, q, books.ledger_balance(q.id, q.from, q.to));
}

RTable ledger_vouchers(Books& books, const RQuery& q) {
    const LedgerBalance bal = books.ledger_balance(q.id, q.from, q.to);
    RTable t = ledger_frame(books, q, bal);
    RPart part = std::move(t.parts.back());
    t.parts.pop_back();
    const size_t columns = part.heads.size();

    const bool ledger_lines = q.detailed && q.det != 2;
    const bool stock_lines = q.invdet || (q.detailed && q.det != 1);
    // The joins in the cheaper order for this ledger and period (core/ledger_line_reads.h).
    const std::string sql =
        std::string("SELECT v.id, v.date, t.name, COALESCE(v.number,''), e.amount, v.postdated, v.optional, "
                    "COALESCE(v.narration,'') FROM ") +
        ledger_lines_join(books.db, q.id, q.from, q.to) +
        " JOIN vtypes t ON t.id=v.vtype WHERE e.ledger=? AND v.date BETWEEN ? AND ? AND " +
        books.posted_filter("v") + " ORDER BY v.date, v.id, e.seq";
    Stmt s(books.db, sql.c_str());
    s.bind(q.id).bind(q.from).bind(q.to);
    int64_t running = bal.opening;
    std::vector<OtherEntry> others;
    while (s.step()) {
        const int64_t voucher = sqlite3_column_int64(s.stmt, 0);
        const int32_t date = static_cast<int32_t>(sqlite3_column_int64(s.stmt, 1));
        const int64_t amount = sqlite3_column_int64(s.stmt, 4);
        others_of(books, voucher, q.id, others);
        const std::string particulars = particulars_of(books, others, amount);
        // The balance moves for hidden rows too, so Balance stays the ledger's true balance.
        running += amount;
        if (!q.arg.empty() && !contains_ci(particulars, q.arg)) continue;

        RLine line = posting_line(voucher, date, column_text(s.stmt, 2), column_text(s.stmt, 3), amount,
                                  particulars);
        if (q.running) line.cells.push_back(amount_text(running));
        part.rows.push_back(std::move(line));
        if (ledger_lines)
            for (const OtherEntry& o : others) {
                const std::string name = "    " + books.ledger_name(o.ledger);
                RLine other = particulars_line(columns, name + "  " + amount_text(o.amount), false);
                other.figures_cell = 1;
                other.figures_at = name.size();
                part.rows.push_back(std::move(other));
            }
        if (stock_lines) inventory_lines(books, q, part, voucher, date);
        const std::string narration = column_text(s.stmt, 7);
        if (q.narr && !narration.empty()) part.rows.push_back(particulars_line(columns, "    " + narration, true));
    }

    t.parts.push_back(std::move(part));
    return t;
}

RTable ledger_monthly(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Ledger Monthly Summary";
    t.subtitle = ledger_subtitle(books, q);
    t.key = "lmonth";
    t.id = q.id;
    t.from = q.from;
    t.to = q.to;
    RPart part({"Particulars", "Debit", "Credit", "Closing Balance"}, {4, 2, 2, 3}, "lrrr");
    int64_t balance = books.ledger_balance(q.id, q.from, q.to).opening;

    std::map<int32_t, std::pair<int64_t, int64_t>> months;
    const std::string sql =
        std::string("SELECT v.date / 100, SUM(CASE WHEN e.amount > 0 THEN e.amount ELSE 0 END), "
                    "SUM(CASE WHEN e.amount < 0 THEN -e.amount ELSE 0 END) FROM ") +
        ledger_lines_join(books.db, q.id, q.from, q.to) +
        " WHERE e.ledger=? AND v.date BETWEEN ? AND ? AND " +
        books.posted_filter("v") + " GROUP BY v.date / 100";
    Stmt s(books.db, sql.c_str());
    s.bind(q.id).bind(q.from).bind(q.to);
    while (s.step())
        months[static_cast<int32_t>(sqlite3_column_int64(s.stmt, 0))] = {sqlite3_column_int64(s.stmt, 1),
                                                                         sqlite3_column_int64(s.stmt, 2)};

    part.head_lines.emplace_back(std::vector<std::string>{"Opening Balance", "", "", amount_text(balance)}, 0, true,
                                 "");
    int64_t debits = 0, credits = 0;
    for (int32_t d = q.from; d <= q.to; d = add_days(month_end(d), 1)) {
        const int32_t e = std::min(month_end(d), q.to);
        int64_t debit = 0, credit = 0;
        if (auto it = months.find(d / 100); it != months.end()) {
            debit = it->second.first;
            credit = it->second.second;
            debits += debit;
            credits += credit;
            balance += debit - credit;
        }
        char key[64];
        std::snprintf(key, sizeof key, "ledgerv:%lld:%d:%d", static_cast<long long>(q.id), d, e);
        part.rows.emplace_back(std::vector<std::string>{month_name((d / 100) % 100) + " " +
                                                            std::to_string(d / 10000),
                                                        money_text(debit, true), money_text(credit, true),
                                                        amount_text(balance)},
                               0, false, key);
    }
    part.set_total({"Total", money_text(debits, true), money_text(credits, true), ""});
    part.tail_lines.emplace_back(std::vector<std::string>{"Closing Balance", "", "", amount_text(balance)}, 0, true,
                                 "");
    t.parts.push_back(std::move(part));
    return t;
}
