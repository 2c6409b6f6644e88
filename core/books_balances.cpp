// The read-only queries behind every balance, outstanding, order and register report.
//
// Every value goes into a statement as a bound parameter: the statement cache then holds one
// prepared statement per query shape, whatever the ledger, item or dates asked for. The only
// text that varies is posted_filter's condition, which changes with the working date alone.
#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "core/id_table.h"
#include "core/ledger_line_reads.h"
#include "core/number_text.h"
#include "core/open_bill_groups.h"
#include "core/register_figures.h"
#include "core/text_fold.h"

namespace {

bool income_or_expense(char nature) { return nature == 'I' || nature == 'E'; }

int64_t column_int(Stmt& s, int col) { return sqlite3_column_int64(s.stmt, col); }
int32_t column_date(Stmt& s, int col) { return static_cast<int32_t>(sqlite3_column_int64(s.stmt, col)); }

int64_t magnitude(int64_t v) { return v < 0 ? (v == INT64_MIN ? INT64_MAX : -v) : v; }

}  // namespace

int32_t Books::fy_start(int32_t date) const {
    int32_t start = (date / 10000) * 10000 + info.fy_from % 10000;
    return start > date ? start - 10000 : start;
}

LedgerBalance Books::ledger_balance(int64_t ledger, int32_t from, int32_t to) {
    LedgerBalance out;
    const bool ie = income_or_expense(ledger_nature(ledger));
    const int32_t year_start = fy_start(from);
    if (const Ledger* l = ledger_by_id(ledger); l && (!ie || info.books_from >= year_start)) out.opening = l->opening;

    // An entry up to the last day counts in the opening when it is before the first day (and,
    // for income and expenses, within the first day's year), else in the debits or credits.
    const int32_t counted_from = ie ? year_start : 0;
    __int128 opening = 0, debit = 0, credit = 0;
    int64_t lines = 0;
    auto count = [&](int32_t date, int64_t dr, int64_t cr, int64_t n) {
        if (date > to) return;
        if (date < from) {
            if (date >= counted_from) opening += static_cast<__int128>(dr) - cr;
        } else {
            debit += dr;
            credit += cr;
            lines += n;
        }
    };
    // Whole months come from the kept totals (core/ledger_totals.h); a month that one of the
    // edges cuts is summed from its own entries.
    auto cut = [&](int32_t month) {
        for (int32_t edge : {counted_from, from, add_days(to, 1)})
            if (edge / 100 == month && edge % 100 != 1) return true;
        return false;
    };
    std::vector<int32_t> cut_months;
    {
        Stmt s(db, "SELECT month, day, debit, credit, lines FROM ledger_month_totals WHERE ledger=?");
        s.bind(ledger);
        while (s.step()) {
            const int32_t month = column_date(s, 0), day = column_date(s, 1);
            if (month > to / 100) continue;
            if (cut(month)) {
                if (cut_months.empty() || cut_months.back() != month) cut_months.push_back(month);
                continue;
            }
            // Post-dated lines are kept under their own day and count up to the working date.
            if (day != 0 && day > today) continue;
            count(day != 0 ? day : month * 100 + 1, column_int(s, 2), column_int(s, 3), column_int(s, 4));
        }
    }
    for (int32_t month : cut_months) {
        const int32_t first = month * 100 + 1, last = month * 100 + 31;
        // Only the ledger's lines of the month, read the cheaper way round.
        const std::string sql = std::string("SELECT v.date, e.amount FROM ") +
                                ledger_lines_join(db, ledger, first, last) +
                                " WHERE e.ledger=? AND v.date>=? AND v.date<=? AND " + posted_filter("v");
        Stmt s(db, sql.c_str());
        s.bind(ledger).bind(first).bind(last);
        while (s.step()) {
            const int64_t amount = column_int(s, 1);
            count(column_date(s, 0), amount > 0 ? amount : 0, amount < 0 ? magnitude(amount) : 0, 1);
        }
    }
    out.opening = add_clamped(out.opening, clamp128(opening));
    out.debit = clamp128(debit);
    out.credit = clamp128(credit);
    out.lines = lines;
    return out;
}

namespace {

struct EntrySums {
    __int128 before = 0;   // every counted entry before the first day
    __int128 in_year = 0;  // those of the first day's financial year only
    __int128 debit = 0;
    __int128 credit = 0;
    int64_t lines = 0;     // counted entries up to the last day
};


}  // namespace

std::map<int64_t, LedgerBalance> Books::all_balances(int32_t from, int32_t to) {
    std::map<int64_t, LedgerBalance> out;
    const int32_t year_start = fy_start(from);
    const bool year_openings = info.books_from >= year_start;
    for (const Ledger& l : ledgers) {
        LedgerBalance b;
        if (!income_or_expense(ledger_nature(l.id)) || year_openings) b.opening = l.opening;
        out[l.id] = b;
    }

    // Whole months come from the totals the file keeps (core/ledger_totals.h). A month cut
    // by an edge of the question (the first day, the year start, the day after the last) is
    // summed from its own entries instead, so the figures are exact for any dates; except a
    // month cut only by a last day late in it, which is cheaper as the month's totals less the
    // entries after that day.
    const int32_t last_month = to / 100;
    auto cut_by_start = [&](int32_t month) {
        return (from / 100 == month && from % 100 != 1) || (year_start / 100 == month && year_start % 100 != 1);
    };
    auto cut = [&](int32_t month) {
        return cut_by_start(month) || (last_month == month && add_days(to, 1) / 100 == month);
    };
    const int32_t less_tail = cut(last_month) && !cut_by_start(last_month) && to % 100 > 15 ? last_month : 0;
    IdTable<EntrySums> sums(db.scalar("SELECT COALESCE(MAX(id),0) FROM ledgers"),
                            static_cast<int64_t>(ledgers.size()), EntrySums{});
    auto count = [&](int64_t ledger, int32_t date, int64_t debit, int64_t credit, int64_t lines) {
        EntrySums& e = sums.at(ledger);
        e.lines += lines;
        if (date < from) {
            const __int128 net = static_cast<__int128>(debit) - credit;
            e.before += net;
            if (date >= year_start) e.in_year += net;
        } else {
            e.debit += debit;
            e.credit += credit;
        }
    };
    {
        // Post-dated lines count up to the working date.
        Stmt s(db,
               "SELECT ledger, month, debit, credit, lines FROM ledger_month_totals WHERE month<=? AND (day=0 OR "
               "day<=?)");
        s.bind(last_month).bind(today);
        while (s.step()) {
            const int32_t month = column_date(s, 1);
            if (cut(month) && month != less_tail) continue;
            count(column_int(s, 0), month * 100 + 1, column_int(s, 2), column_int(s, 3), column_int(s, 4));
        }
    }
    // The entries of a stretch of days, counted at their own dates, or taken back from a whole
    // month counted at its first day.
    const std::string raw_sql =
        "SELECT e.ledger, v.date, e.amount FROM vouchers v JOIN entries e ON e.voucher=v.id WHERE v.date>=? AND "
        "v.date<=? AND " +
        posted_filter("v");
    auto add_days_of = [&](int32_t first, int32_t last, bool take_back) {
        Stmt s(db, raw_sql.c_str());
        s.bind(first).bind(last);
        while (s.step()) {
            const int64_t amount = column_int(s, 2);
            const int64_t debit = amount > 0 ? amount : 0, credit = amount < 0 ? magnitude(amount) : 0;
            if (take_back)
                count(column_int(s, 0), first / 100 * 100 + 1, -debit, -credit, -1);
            else
                count(column_int(s, 0), column_date(s, 1), debit, credit, 1);
        }
    };
    std::vector<int32_t> cut_months;
    for (int32_t edge : {year_start, from, to})
        if (edge / 100 <= last_month && cut(edge / 100) && edge / 100 != less_tail) cut_months.push_back(edge / 100);
    std::sort(cut_months.begin(), cut_months.end());
    cut_months.erase(std::unique(cut_months.begin(), cut_months.end()), cut_months.end());
    for (int32_t month : cut_months) add_days_of(month * 100 + 1, std::min(month * 100 + 31, to), false);
    if (less_tail != 0) add_days_of(add_days(to, 1), less_tail * 100 + 31, true);
    sums.each([&](int64_t id, const EntrySums& e) {
        if (e.lines <= 0) return;
        LedgerBalance& b = out[id];
        b.opening = add_clamped(b.opening, clamp128(income_or_expense(ledger_nature(id)) ? e.in_year : e.before));
        b.debit = add_clamped(b.debit, clamp128(e.debit));
        b.credit = add_clamped(b.credit, clamp128(e.credit));
    });
    return out;
}

// A bill is due when the allocation that raised it says (the latest, should several raise it);
// a note, receipt or payment settling part of it never moves that date.
std::vector<PendingBill> Books::pending_bills(int64_t ledger, int32_t date) {
    std::string sql =
        "SELECT b.ledger, COALESCE(b.name,''), MIN(COALESCE(v.date,b.date)), "
        "COALESCE(MAX(CASE WHEN b.kind IN ('New Ref','Advance') THEN b.due END), MAX(b.due)), SUM(b.amount), "
        "MIN(COALESCE(b.voucher,0)) FROM bills b LEFT JOIN vouchers v ON v.id=b.voucher "
        "WHERE (b.voucher IS NULL OR (v.date<=? AND " +
        posted_filter("v") + "))";
    if (ledger != 0) sql += " AND b.ledger=?";
    sql +=
        " GROUP BY b.ledger, CASE WHEN b.kind='On Account' THEN '' ELSE b.name END HAVING SUM(b.amount)<>0 "
        "ORDER BY 3, 1, MIN(b.id)";
    Stmt s(db, sql.c_str());
    s.bind(date);
    if (ledger != 0) s.bind(ledger);
    std::vector<PendingBill> out;
    while (s.step()) {
        PendingBill b;
        b.ledger = column_int(s, 0);
        b.name = column_text(s.stmt, 1);
        b.date = column_date(s, 2);
        b.due = column_date(s, 3);
        b.amount = column_int(s, 4);
        b.voucher = column_int(s, 5);
        out.push_back(std::move(b));
    }
    return out;
}

namespace {

// A bill-wise ledger's open items from its pending bills in date order. A named bill is
// settled only by the allocations the user made against it, so each stays as it stands (a
// credit note's own bill beside the invoice's); the On Account and unnamed amounts then
// settle the oldest bills of the other side first.
std::vector<PendingBill> settled_bills(std::vector<PendingBill> bills) {
    std::vector<PendingBill> out, unnamed;
    out.reserve(bills.size());
    for (auto& b : bills) (b.name.empty() ? unnamed : out).push_back(std::move(b));
    for (PendingBill& left : unnamed) {
        for (auto it = out.begin(); it != out.end() && left.amount != 0;) {
            if ((it->amount > 0) == (left.amount > 0)) {
                ++it;
                continue;
            }
            const int64_t c = std::min(std::llabs(it->amount), std::llabs(left.amount));
            it->amount += it->amount > 0 ? -c : c;
            left.amount += left.amount > 0 ? -c : c;
            it = it->amount == 0 ? out.erase(it) : it + 1;
        }
        if (left.amount != 0) out.push_back(std::move(left));
    }
    return out;
}

// Calls `item` with the first line of each run of one ledger's lines of one voucher (sorted so
// that they lie together) and the run's amounts summed, where they come to something.
template <class Line, class Item>
void each_voucher_item(const std::vector<Line>& lines, Item item) {
    for (size_t i = 0; i < lines.size();) {
        __int128 sum = 0;
        size_t j = i;
        for (; j < lines.size() && lines[j].ledger == lines[i].ledger && lines[j].voucher == lines[i].voucher; ++j)
            sum += lines[j].amount;
        const int64_t amount = clamp128(sum);
        if (amount != 0) item(lines[i], amount);
        i = j;
    }
}

// Runs `select`, which ends in "IN ", for the ids (sorted, distinct) a batch of them at a time,
// and gives `row` each row. One statement run looks up a whole batch in id order: a run per
// id costs more in starting the statement than in the look-up.
template <class Row>
void rows_of_ids(Db& db, const std::string& select, const std::vector<int64_t>& ids, Row row) {
    constexpr size_t kBatch = 256;
    std::string sql = select + "(?";
    for (size_t i = 1; i < kBatch; ++i) sql += ",?";
    sql += ")";
    for (size_t at = 0; at < ids.size(); at += kBatch) {
        Stmt s(db, sql.c_str());
        // The last batch repeats its last id: the one statement text serves every batch.
        for (size_t i = 0; i < kBatch; ++i) s.bind(ids[std::min(at + i, ids.size() - 1)]);
        while (s.step()) row(s);
    }
}

// Each voucher type's name by its id, as the file holds them: the items are named by them.
std::unordered_map<int64_t, std::string> voucher_type_names(Db& db) {
    std::unordered_map<int64_t, std::string> out;
    Stmt s(db, "SELECT id, name FROM vtypes");
    while (s.step()) out[column_int(s, 0)] = column_text(s.stmt, 1);
    return out;
}

// A ledger without bills starts from its opening balance, due after its credit days.
PendingBill opening_item(const Ledger& l, int32_t books_from) {
    PendingBill first;
    first.ledger = l.id;
    first.name = "Opening Balance";
    first.date = books_from;
    first.due = add_days(books_from, l.credit_days);
    first.amount = l.opening;
    return first;
}

// One voucher's lines for a ledger without bills, as one open item named by its type and number.
PendingBill voucher_item(int64_t ledger, int32_t credit_days, int64_t voucher, int32_t date, const std::string& type,
                         const std::string& number, int64_t amount) {
    PendingBill b;
    b.amount = amount;
    b.ledger = ledger;
    b.voucher = voucher;
    b.date = date;
    b.due = add_days(date, credit_days);
    b.name = trim(type + " " + number);
    return b;
}

}  // namespace

std::vector<PendingBill> Books::ledger_statement(int64_t ledger, int32_t date) {
    const Ledger* l = ledger_by_id(ledger);
    if (!l) return {};
    // A copy: the pointer would not survive anything that reloads the masters.
    const Ledger own = *l;

    if (own.billwise && db.scalar("SELECT COUNT(*) FROM bills WHERE ledger=?", ledger, true) > 0)
        return settled_bills(pending_bills(ledger, date));

    std::vector<PendingBill> items;
    if (own.opening != 0) items.push_back(opening_item(own, info.books_from));
    std::string sql =
        "SELECT v.id, v.date, t.name, COALESCE(v.number,''), SUM(e.amount) FROM entries e "
        "JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype WHERE e.ledger=? AND v.date<=? AND " +
        posted_filter("v") + " GROUP BY v.id ORDER BY v.date, v.id";
    Stmt s(db, sql.c_str());
    s.bind(ledger).bind(date);
    while (s.step()) {
        const int64_t amount = column_int(s, 4);
        if (amount == 0) continue;
        items.push_back(voucher_item(ledger, own.credit_days, column_int(s, 0), column_date(s, 1),
                                     column_text(s.stmt, 2), column_text(s.stmt, 3), amount));
    }
    return settled_fifo(std::move(items));
}

std::map<int64_t, std::vector<PendingBill>> Books::ledger_statements(const std::vector<int64_t>& ledgers,
                                                                     int32_t date) {
    enum Path : uint8_t { kNone, kBills, kEntries };
    // The kept bills, the vouchers after the date and the lines all as of one moment.
    ReadSnapshot snapshot(db);
    const int64_t highest_ledger = db.scalar("SELECT COALESCE(MAX(id),0) FROM ledgers");
    IdTable<Path> path(highest_ledger, static_cast<int64_t>(ledgers.size()), kNone);
    std::map<int64_t, std::vector<PendingBill>> out;
    std::vector<const Ledger*> by_bills, by_lines;
    // A bill-wise ledger with any bill row at all takes its items from its bills.
    for (int64_t id : ledgers) {
        const Ledger* l = ledger_by_id(id);
        if (!l || path.at(id) != kNone) continue;
        out[id];
        bool bills = false;
        if (l->billwise) {
            Stmt any_bill(db, "SELECT 1 FROM bills WHERE ledger=? LIMIT 1");
            any_bill.bind(id);
            bills = any_bill.step();
        }
        path.at(id) = bills ? kBills : kEntries;
        (bills ? by_bills : by_lines).push_back(l);
    }
    if (out.empty()) return out;

    // The kept bills hold every counted row whatever its date: the vouchers after the date, and
    // the post-dated ones after the working date, are taken out again bill by bill. When there
    // are many, or many plain lines to look up, one read of everything costs less.
    const int64_t size = std::max<int64_t>(db.scalar("SELECT COALESCE(MAX(id),0) FROM vouchers"), 1);
    std::vector<int64_t> late;
    {
        const std::string sql =
            "SELECT id, date, postdated FROM vouchers v WHERE v.date>? AND v.posting=1 AND v.optional=0 AND "
            "v.cancelled=0";
        Stmt s(db, sql.c_str());
        s.bind(std::min(date, today));
        while (s.step()) {
            const int32_t on = column_date(s, 1);
            if (on > date || (column_int(s, 2) != 0 && on > today)) late.push_back(column_int(s, 0));
            if (static_cast<int64_t>(late.size()) * 8 > size) return ledger_statements_read_whole(ledgers, date);
        }
    }
    // The plain parties whose lines the file keeps read them from there; the others' lines are
    // looked up one by one.
    std::vector<bool> kept_lines(by_lines.size(), false);
    if (!by_lines.empty() && !kept_triggers_dropped) {
        std::unordered_set<int64_t> listed;
        Stmt s(db, "SELECT ledger FROM party_line_ledgers");
        while (s.step()) listed.insert(column_int(s, 0));
        for (size_t i = 0; i < by_lines.size(); ++i) kept_lines[i] = listed.count(by_lines[i]->id) != 0;
    }
    int64_t plain_lines = 0, looked_up = 0;
    for (size_t i = 0; i < by_lines.size(); ++i) {
        Stmt s(db, "SELECT COALESCE(SUM(lines),0) FROM ledger_month_totals WHERE ledger=?");
        s.bind(by_lines[i]->id);
        if (!s.step()) continue;
        plain_lines += column_int(s, 0);
        if (!kept_lines[i]) looked_up += column_int(s, 0);
    }
    if (looked_up * 2 > size) return ledger_statements_read_whole(ledgers, date);

    struct Open {
        PendingBill bill;
        int64_t first_row = 0;
    };
    std::map<int64_t, std::vector<Open>> open_of;
    // A bill's columns as open_bill_groups holds them (ledger, nul, name, amount, date, due,
    // voucher, first_row, last_row); the shown name of the bill named "" is its last row's, as
    // the whole read takes it.
    auto take = [&](Stmt& s) {
        Open o;
        o.bill.ledger = column_int(s, 0);
        o.bill.name = column_text(s.stmt, 2);
        o.bill.amount = column_int(s, 3);
        o.bill.date = column_date(s, 4);
        o.bill.due = column_date(s, 5);
        o.bill.voucher = column_int(s, 6);
        o.first_row = column_int(s, 7);
        if (column_int(s, 1) == 0 && o.bill.name.empty()) {
            Stmt last_name(db, "SELECT COALESCE(name,'') FROM bills WHERE id=?");
            last_name.bind(column_int(s, 8));
            if (last_name.step()) o.bill.name = column_text(last_name.stmt, 0);
        }
        open_of[o.bill.ledger].push_back(std::move(o));
    };
    using GroupKey = std::tuple<int64_t, bool, std::string>;  // ledger, unnamed, name
    std::set<GroupKey> touched;
    {
        for (int64_t voucher : late) {
            Stmt rows(db, "SELECT ledger, kind='On Account', name FROM bills WHERE voucher=?");
            rows.bind(voucher);
            while (rows.step()) {
                const int64_t ledger = column_int(rows, 0);
                const Path* p = path.find(ledger);
                if (!p || *p != kBills) continue;
                const bool on_account = column_int(rows, 1) != 0;
                const bool unnamed = !on_account && sqlite3_column_type(rows.stmt, 2) == SQLITE_NULL;
                touched.emplace(ledger, unnamed, on_account ? std::string() : column_text(rows.stmt, 2));
            }
        }
        const std::string at_date =
            bill_group_select("?1", "?2", "b.voucher IS NULL OR (v.date<=?3 AND " + posted_filter("v") + ")");
        for (const auto& [ledger, unnamed, name] : touched) {
            Stmt s(db, at_date.c_str());
            s.bind(ledger);
            if (unnamed)
                s.bind_null();
            else
                s.bind(name);
            s.bind(date);
            if (s.step()) take(s);
        }
    }
    // Only the asked ledgers' kept bills: Bills Receivable reads no supplier's.
    for (const Ledger* l : by_bills) {
        Stmt s(db,
               "SELECT ledger, nul, name, amount, date, due, voucher, first_row, last_row FROM open_bill_groups "
               "WHERE ledger=?");
        s.bind(l->id);
        while (s.step()) {
            if (!touched.empty() && touched.count(GroupKey{l->id, column_int(s, 1) != 0, column_text(s.stmt, 2)}))
                continue;
            take(s);
        }
    }
    for (auto& [ledger, list] : open_of) {
        // pending_bills' order: bill date, then the bill's first row.
        std::sort(list.begin(), list.end(), [](const Open& a, const Open& b) {
            return std::tie(a.bill.date, a.first_row) < std::tie(b.bill.date, b.first_row);
        });
        std::vector<PendingBill> pending;
        pending.reserve(list.size());
        for (Open& o : list) pending.push_back(std::move(o.bill));
        out[ledger] = settled_bills(std::move(pending));
    }

    // The plain ledgers: each voucher's lines as one item, after the opening balance. Their
    // lines are found by the ledgers' index, then each line and its voucher are looked up in
    // the lines' id order: the tables are walked once from their start, where ledger by ledger
    // the look-ups would leap about them all over again.
    if (by_lines.empty()) return out;
    struct Line {
        int64_t entry;
        int64_t voucher;
        size_t ledger;  // in by_lines
        int64_t amount = 0;
        int32_t date = 0;
        const std::string* type = nullptr;  // null: its voucher does not count at the date
        std::string number;
    };
    std::vector<Line> lines;
    lines.reserve(static_cast<size_t>(plain_lines));
    const std::unordered_map<int64_t, std::string> type_names = voucher_type_names(db);
    for (size_t i = 0; i < by_lines.size(); ++i) {
        if (!kept_lines[i]) continue;
        Stmt s(db, "SELECT voucher, entry, amount, date, vtype, number, postdated FROM party_lines WHERE ledger=?");
        s.bind(by_lines[i]->id);
        while (s.step()) {
            const int32_t on = column_date(s, 3);
            if (on > date || (column_int(s, 6) != 0 && on > today)) continue;
            auto t = type_names.find(column_int(s, 4));
            if (t == type_names.end()) continue;  // a voucher of no type joins nothing
            lines.push_back({column_int(s, 1), column_int(s, 0), i, column_int(s, 2), on, &t->second,
                             column_text(s.stmt, 5)});
        }
    }
    const size_t kept_count = lines.size();
    for (size_t i = 0; i < by_lines.size(); ++i) {
        if (kept_lines[i]) continue;
        Stmt s(db, "SELECT id, voucher FROM entries WHERE ledger=?");
        s.bind(by_lines[i]->id);
        while (s.step()) lines.push_back({column_int(s, 0), column_int(s, 1), i, 0, 0, nullptr, {}});
    }
    // The lines come by ledger and voucher, nearly the order they are settled in; the look-ups
    // go by entry id, and find each line through this.
    std::vector<std::pair<int64_t, size_t>> by_entry;
    by_entry.reserve(lines.size() - kept_count);
    for (size_t i = kept_count; i < lines.size(); ++i) by_entry.emplace_back(lines[i].entry, i);
    std::sort(by_entry.begin(), by_entry.end());
    std::vector<int64_t> ids;
    ids.reserve(by_entry.size());
    for (const auto& [entry, at] : by_entry) ids.push_back(entry);
    // Each line with its voucher in one look-up: a line whose voucher is missing, or does not
    // count, is left without a type and dropped.
    rows_of_ids(db,
                "SELECT e.id, e.amount, v.date, v.vtype, COALESCE(v.number,'') FROM entries e JOIN vouchers v ON "
                "v.id=e.voucher WHERE " +
                    posted_filter("v") + " AND e.id IN ",
                ids, [&](Stmt& s) {
                    if (column_date(s, 2) > date) return;
                    auto t = type_names.find(column_int(s, 3));
                    if (t == type_names.end()) return;  // a voucher of no type joins nothing
                    Line& l = lines[by_entry[static_cast<size_t>(
                        std::lower_bound(ids.begin(), ids.end(), column_int(s, 0)) - ids.begin())].second];
                    l.amount = column_int(s, 1);
                    l.date = column_date(s, 2);
                    l.type = &t->second;
                    l.number = column_text(s.stmt, 4);
                });
    std::erase_if(lines, [](const Line& l) { return l.type == nullptr; });
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return std::tie(a.ledger, a.date, a.voucher) < std::tie(b.ledger, b.date, b.voucher);
    });
    // Each ledger's items in order: its opening balance, then each voucher's lines summed.
    struct Item {
        const Line* first = nullptr;  // null: the opening balance
        int64_t amount = 0;
    };
    std::vector<std::vector<Item>> items(by_lines.size());
    for (size_t i = 0; i < by_lines.size(); ++i)
        if (by_lines[i]->opening != 0) items[i].push_back({nullptr, by_lines[i]->opening});
    each_voucher_item(lines,
                      [&](const Line& first, int64_t amount) { items[first.ledger].push_back({&first, amount}); });
    for (size_t i = 0; i < by_lines.size(); ++i) {
        // Only the items left open are made.
        const Ledger& l = *by_lines[i];
        const std::vector<Item>& own = items[i];
        std::vector<PendingBill>& open = out[l.id];
        open.reserve(own.size());  // nearly all of a party's items are open, grown once
        fifo_left(
            own.size(), [&](size_t k) { return own[k].amount; },
            [&](size_t k, int64_t left) {
                const Line* first = own[k].first;
                open.push_back(first ? voucher_item(l.id, l.credit_days, first->voucher, first->date, *first->type,
                                                    first->number, left)
                                     : opening_item(l, info.books_from));
                open.back().amount = left;
            });
    }
    return out;
}

std::map<int64_t, std::vector<PendingBill>> Books::ledger_statements_read_whole(const std::vector<int64_t>& ledgers,
                                                                                int32_t date) {
    // Plain reads of the vouchers, the bills and the entries, joined and grouped here: a
    // grouped join over every party looks each row up through an index and costs several
    // times as much as asking party by party.
    enum Path : uint8_t { kNone, kBills, kEntries };
    struct Wanted {
        Path path = kNone;
        const Ledger* ledger = nullptr;
    };
    const int64_t highest_ledger = db.scalar("SELECT COALESCE(MAX(id),0) FROM ledgers");
    IdTable<Wanted> wanted(highest_ledger, static_cast<int64_t>(ledgers.size()), Wanted{});
    bool any_wanted = false;
    for (int64_t id : ledgers)
        if (const Ledger* l = ledger_by_id(id)) {
            wanted.at(id) = Wanted{kEntries, l};
            any_wanted = true;
        }
    std::map<int64_t, std::vector<PendingBill>> out;
    if (!any_wanted) return out;
    wanted.each([&](int64_t id, const Wanted& w) {
        if (w.ledger) out[id];
    });

    const std::unordered_map<int64_t, std::string> type_names = voucher_type_names(db);
    // Small records, the numbers side by side in one text: the table is looked into at random
    // for every bill and line.
    struct Counted {
        const std::string* type = nullptr;  // null: the voucher does not count
        int32_t date = 0;
        uint32_t number_at = 0, number_size = 0;  // in numbers
    };
    std::string numbers;
    IdTable<Counted> vouchers(db.scalar("SELECT COALESCE(MAX(id),0) FROM vouchers"),
                              db.scalar("SELECT COUNT(*) FROM vouchers"), Counted{});
    {
        const std::string sql =
            "SELECT id, date, vtype, COALESCE(number,'') FROM vouchers v WHERE +v.date<=? AND " + posted_filter("v");
        Stmt s(db, sql.c_str());
        s.bind(date);
        while (s.step()) {
            auto t = type_names.find(column_int(s, 2));
            if (t == type_names.end()) continue;  // a voucher of no type joins nothing
            Counted& c = vouchers.at(column_int(s, 0));
            c.date = column_date(s, 1);
            c.type = &t->second;
            const auto* number = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 3));
            c.number_at = static_cast<uint32_t>(numbers.size());
            c.number_size = static_cast<uint32_t>(sqlite3_column_bytes(s.stmt, 3));
            if (number) numbers.append(number, c.number_size);
        }
    }

    // Bills, grouped as pending_bills groups them: by ledger and bill name, every On Account
    // row of a ledger in one group. A ledger with any bill row at all takes its items from them.
    struct Group {
        PendingBill bill;
        bool has_date = false, has_amount = false, raised = false;
        int32_t raised_due = 0, any_due = 0;
        __int128 amount = 0;
        int64_t first_row = 0;
    };
    struct Key {
        int64_t ledger;
        bool null_name;
        std::string name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<std::string>()(k.name) ^ (std::hash<int64_t>()(k.ledger) * 31 + k.null_name);
        }
    };
    std::unordered_map<Key, Group, KeyHash> groups;
    groups.reserve(static_cast<size_t>(db.scalar("SELECT COUNT(*) FROM bills")));  // no rehash as it grows
    {
        Stmt s(db,
               "SELECT id, ledger, kind='On Account', name, voucher, date, due, amount, kind IN ('New Ref','Advance') "
               "FROM bills");
        while (s.step()) {
            const int64_t ledger = column_int(s, 1);
            const Wanted* w = wanted.find(ledger);
            if (!w || w->path == kNone) continue;
            if (w->ledger->billwise) wanted.at(ledger).path = kBills;
            int32_t bill_date = column_date(s, 5);
            bool has_date = sqlite3_column_type(s.stmt, 5) != SQLITE_NULL;
            int64_t voucher = 0;
            if (sqlite3_column_type(s.stmt, 4) != SQLITE_NULL) {
                voucher = column_int(s, 4);
                const Counted* v = vouchers.find(voucher);
                if (!v || !v->type) continue;
                bill_date = v->date;
                has_date = true;
            }
            const bool on_account = column_int(s, 2) != 0;
            const bool name_null = sqlite3_column_type(s.stmt, 3) == SQLITE_NULL;
            std::string name = column_text(s.stmt, 3);
            auto [it, added] = groups.try_emplace(Key{ledger, !on_account && name_null, on_account ? "" : name});
            Group& g = it->second;
            if (added) {
                g.bill.ledger = ledger;
                g.bill.voucher = voucher;
                g.first_row = column_int(s, 0);
            }
            g.bill.name = std::move(name);  // as SQL's bare column: any row of the group
            g.bill.voucher = std::min(g.bill.voucher, voucher);
            g.first_row = std::min(g.first_row, column_int(s, 0));
            if (has_date) {
                g.bill.date = g.has_date ? std::min(g.bill.date, bill_date) : bill_date;
                g.has_date = true;
            }
            // The due date of the rows that raised the bill, as pending_bills takes it.
            if (sqlite3_column_type(s.stmt, 6) != SQLITE_NULL) {
                const int32_t due = column_date(s, 6);
                if (column_int(s, 8) != 0) {
                    g.raised_due = g.raised ? std::max(g.raised_due, due) : due;
                    g.raised = true;
                }
                g.any_due = std::max(g.any_due, due);
            }
            if (sqlite3_column_type(s.stmt, 7) != SQLITE_NULL) {
                g.amount += column_int(s, 7);
                g.has_amount = true;
            }
        }
    }
    std::map<int64_t, std::vector<const Group*>> bills_of;
    for (auto& [key, g] : groups) {
        if (wanted.find(key.ledger)->path != kBills || !g.has_amount) continue;
        g.bill.amount = clamp128(g.amount);
        g.bill.due = g.raised ? g.raised_due : g.any_due;
        if (g.bill.amount != 0) bills_of[key.ledger].push_back(&g);
    }
    for (auto& [ledger, list] : bills_of) {
        // pending_bills' order: bill date, then the group's first row.
        std::sort(list.begin(), list.end(), [](const Group* a, const Group* b) {
            return std::tie(a->bill.date, a->first_row) < std::tie(b->bill.date, b->first_row);
        });
        std::vector<PendingBill> pending;
        for (const Group* g : list) pending.push_back(g->bill);
        out[ledger] = settled_bills(std::move(pending));
    }

    // The others: each voucher's lines for the ledger as one item, after the opening balance.
    struct Line {
        int64_t ledger;
        int32_t date;
        int64_t voucher;
        int64_t amount;
    };
    std::vector<Line> lines;
    std::vector<int64_t> by_entries;
    wanted.each([&](int64_t id, const Wanted& w) {
        if (w.path == kEntries) by_entries.push_back(id);
    });
    auto add_line = [&](int64_t ledger, int64_t voucher, int64_t amount) {
        const Counted* v = vouchers.find(voucher);
        if (v && v->type) lines.push_back({ledger, v->date, voucher, amount});
    };
    // Parties kept bill by bill leave few ledgers here: those read their own lines by the
    // ledger's index, where reading the whole table would pass every other line too.
    if (static_cast<int64_t>(by_entries.size()) * 4 < static_cast<int64_t>(this->ledgers.size())) {
        for (int64_t ledger : by_entries) {
            Stmt s(db, "SELECT voucher, amount FROM entries WHERE ledger=?");
            s.bind(ledger);
            while (s.step()) add_line(ledger, column_int(s, 0), column_int(s, 1));
        }
    } else if (!by_entries.empty()) {
        Stmt s(db, "SELECT ledger, voucher, amount FROM entries");
        while (s.step()) {
            const Wanted* w = wanted.find(column_int(s, 0));
            if (w && w->path == kEntries) add_line(column_int(s, 0), column_int(s, 1), column_int(s, 2));
        }
    }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return std::tie(a.ledger, a.date, a.voucher) < std::tie(b.ledger, b.date, b.voucher);
    });
    wanted.each([&](int64_t id, const Wanted& w) {
        if (w.path == kEntries && w.ledger->opening != 0) out[id].push_back(opening_item(*w.ledger, info.books_from));
    });
    each_voucher_item(lines, [&](const Line& first, int64_t amount) {
        const Counted* v = vouchers.find(first.voucher);
        out[first.ledger].push_back(voucher_item(first.ledger, wanted.find(first.ledger)->ledger->credit_days,
                                                 first.voucher, first.date, *v->type,
                                                 numbers.substr(v->number_at, v->number_size), amount));
    });
    wanted.each([&](int64_t id, const Wanted& w) {
        if (w.path == kEntries) out[id] = settled_fifo(std::move(out[id]));
    });
    return out;
}

namespace {

// The order or note lines of one base up to the date, before their met quantity is known.
std::vector<PendingLine> open_lines(Books& books, const char* sql, const std::string& base, int64_t party,
                                    int32_t date, bool with_order_no) {
    std::vector<PendingLine> out;
    Stmt s(books.db, sql);
    s.bind(base).bind(date).bind(party).bind(party);
    while (s.step()) {
        PendingLine p;
        p.ref = column_text(s.stmt, 0);
        p.voucher = column_int(s, 1);
        p.date = column_date(s, 2);
        p.party = column_int(s, 3);
        p.item = column_int(s, 4);
        p.godown = column_int(s, 5);
        p.qty = sqlite3_column_double(s.stmt, 6);
        p.rate = sqlite3_column_double(s.stmt, 7);
        p.due = column_date(s, 8);
        p.base = base;
        if (with_order_no) p.order_no = column_text(s.stmt, 9);
        out.push_back(std::move(p));
    }
    return out;
}

// Fills each line's met quantity and keeps the lines still open, in their order. A line is met
// only by vouchers of its own side (the three bases given) and of its own party: a sales and a
// purchase series that both start at 1 never meet.
std::vector<PendingLine> still_open(Books& books, std::vector<PendingLine> lines, const char* done_sql,
                                    int32_t date, const std::array<const char*, 3>& met_by) {
    std::vector<PendingLine> out;
    for (auto& p : lines) {
        Stmt s(books.db, done_sql);
        s.bind(p.ref).bind(p.item).bind(date).bind(p.party);
        for (const char* b : met_by) s.bind(b);
        p.done = s.step() ? sqlite3_column_double(s.stmt, 0) : 0;
        if (p.qty - p.done > 1e-9) out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

std::vector<PendingLine> Books::pending_orders(const std::string& base, int64_t party, int32_t date) {
    auto lines = open_lines(*this,
                            "SELECT i.order_no, v.id, v.date, v.party, i.item, i.godown, i.qty, i.rate, i.due "
                            "FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype "
                            "WHERE t.base=? AND v.date<=? AND v.cancelled=0 AND v.optional=0 "
                            "AND (?=0 OR v.party=?) ORDER BY v.date, v.id, i.seq",
                            base, party, date, false);
    // Met by notes and by invoices made straight from the order; an invoice line carrying a
    // tracking number was already met by its note.
    const bool sales = base == "Sales Order";
    return still_open(*this, std::move(lines),
                      "SELECT COALESCE(SUM(i.qty),0) FROM inv i JOIN vouchers v ON v.id=i.voucher "
                      "JOIN vtypes t ON t.id=v.vtype WHERE i.order_no=?1 AND i.item=?2 "
                      "AND v.cancelled=0 AND v.optional=0 AND v.date<=?3 AND v.party=?4 AND t.base IN (?5,?6,?7) "
                      "AND NOT (t.base IN ('Sales','Purchase') AND COALESCE(i.tracking_no,'')<>'')",
                      date,
                      sales ? std::array<const char*, 3>{"Delivery Note", "Sales", "Credit Note"}
                            : std::array<const char*, 3>{"Receipt Note", "Purchase", "Debit Note"});
}

std::vector<PendingLine> Books::pending_tracking(const std::string& base, int64_t party, int32_t date) {
    auto lines = open_lines(*this,
                            "SELECT i.tracking_no, v.id, v.date, v.party, i.item, i.godown, i.qty, i.rate, i.due, "
                            "COALESCE(i.order_no,'') FROM inv i JOIN vouchers v ON v.id=i.voucher "
                            "JOIN vtypes t ON t.id=v.vtype WHERE t.base=? AND v.date<=? AND v.cancelled=0 "
                            "AND v.optional=0 AND (?=0 OR v.party=?) ORDER BY v.date, v.id, i.seq",
                            base, party, date, true);
    const bool sales = base == "Delivery Note";
    return still_open(*this, std::move(lines),
                      "SELECT COALESCE(SUM(i.qty),0) FROM inv i JOIN vouchers v ON v.id=i.voucher "
                      "JOIN vtypes t ON t.id=v.vtype WHERE i.tracking_no=?1 AND i.item=?2 "
                      "AND v.cancelled=0 AND v.optional=0 AND v.date<=?3 AND v.party=?4 AND t.base IN (?5,?6,?7)",
                      date,
                      sales ? std::array<const char*, 3>{"Sales", "Credit Note", "Credit Note"}
                            : std::array<const char*, 3>{"Purchase", "Debit Note", "Debit Note"});
}

std::vector<BillAlloc> Books::opening_bills(int64_t ledger) {
    std::vector<BillAlloc> out;
    Stmt s(db, "SELECT id,kind,name,due,amount FROM bills WHERE ledger=? AND voucher IS NULL ORDER BY id");
    s.bind(ledger);
    while (s.step()) out.push_back(bill_alloc_at(s.stmt, 0));
    return out;
}

std::vector<ItemOpening> Books::item_openings(int64_t item) {
    std::vector<ItemOpening> out;
    Stmt s(db,
           "SELECT id,item,godown,COALESCE(batch,''),qty,rate,amount FROM item_openings WHERE ?1=0 OR item=?1 ORDER BY "
           "id");
    s.bind(item);
    while (s.step()) {
        ItemOpening o;
        o.id = column_int(s, 0);
        o.item = column_int(s, 1);
        o.godown = column_int(s, 2);
        o.batch = column_text(s.stmt, 3);
        o.qty = sqlite3_column_double(s.stmt, 4);
        o.rate = sqlite3_column_double(s.stmt, 5);
        o.amount = column_int(s, 6);
        out.push_back(std::move(o));
    }
    return out;
}

namespace {

// The register's select, up to its period condition (`period`, on the date; its parameters come
// first); the rest of the WHERE clause follows.
// Optional, post-dated and cancelled vouchers are listed too, with their flags. The first
// entry's ledger is looked up only for a voucher without a party; the amount and its side are
// the register's one rule (core/register_figures.h), as the file keeps it for each voucher
// (register_day_parts, one look-up by the voucher's id where the rule looks into its lines),
// worked out afresh only for a voucher the kept figures do not hold.
std::string register_select(bool texts, bool by_date = false, const char* period = "v.date BETWEEN ? AND ?") {
    std::string sql = "SELECT v.id,v.date,t.name,t.base,COALESCE(v.number,''),v.party,v.optional,v.postdated,v.cancelled,";
    sql += texts ? "CASE WHEN COALESCE(v.party,0)=0 THEN (SELECT ledger FROM entries WHERE voucher=v.id ORDER BY seq "
                   "LIMIT 1) END,"
                 : "NULL,";
    sql += "COALESCE(p.amount," + register_amount_sql() + ") FROM vouchers v " +
           // A page is read along the date's index and stops at its end; left to itself the
           // planner starts from the types and sorts the whole period for every page.
           (by_date ? "CROSS JOIN" : "JOIN") +
           " vtypes t ON t.id=v.vtype LEFT JOIN register_day_parts p ON p.voucher=v.id WHERE " + period;
    return sql;
}

RegisterRow register_row(Books& books, Stmt& s, bool texts) {
    RegisterRow r;
    r.id = column_int(s, 0);
    r.date = column_date(s, 1);
    r.type = column_text(s.stmt, 2);
    r.base = column_text(s.stmt, 3);
    r.number = column_text(s.stmt, 4);
    const int64_t party = column_int(s, 5);
    r.optional = column_int(s, 6) != 0;
    r.postdated = column_int(s, 7) != 0;
    r.cancelled = column_int(s, 8) != 0;

    if (texts) {
        if (const Ledger* named = books.ledger_by_id(party != 0 ? party : column_int(s, 9)))
            r.particulars = named->name;
        else if (party == 0 && is_stock_only_base(r.base))
            r.particulars = stock_only_particulars(books, r.id);
        if (r.cancelled) r.particulars += " (cancelled)";
    }

    const int64_t amount = column_int(s, 10);
    if (amount > 0) {
        r.debit = amount;
    } else if (amount < 0) {
        r.credit = magnitude(amount);
    }
    return r;
}

}  // namespace

std::vector<RegisterRow> Books::voucher_register(int32_t from, int32_t to, const std::string& base, int64_t ledger,
                                                 int64_t vtype, bool texts) {
    std::string sql = register_select(texts);
    if (!base.empty()) sql += " AND t.base=?";
    if (vtype != 0) sql += " AND v.vtype=?";
    if (ledger != 0) sql += " AND (v.party=? OR EXISTS(SELECT 1 FROM entries x WHERE x.voucher=v.id AND x.ledger=?))";
    sql += " ORDER BY v.date, v.id";
    Stmt s(db, sql.c_str());
    s.bind(from).bind(to);
    if (!base.empty()) s.bind(base);
    if (vtype != 0) s.bind(vtype);
    if (ledger != 0) s.bind(ledger).bind(ledger);

    std::vector<RegisterRow> out;
    while (s.step()) out.push_back(register_row(*this, s, texts));
    return out;
}

std::vector<RegisterRow> Books::voucher_register_page(int32_t from, int32_t to, const RegisterPage& page) {
    // Two reads, each starting where the page does: the rest of the key's day, by the voucher
    // ids the date's index holds in order (the type and date's, for one type), then the days
    // past it. One condition for both leaves the planner two lower (upper) bounds on the date,
    // of which it seeks by the period's: every page would pass over every row before its key.
    std::vector<RegisterRow> out;
    auto read = [&](const char* period, int32_t lo, int32_t hi) {
        if (lo > hi || static_cast<int64_t>(out.size()) >= page.limit) return;
        std::string sql = register_select(true, true, period);
        if (page.vtype != 0) sql += " AND v.vtype=?5";
        sql += page.backwards ? " ORDER BY v.date DESC, v.id DESC LIMIT ?6" : " ORDER BY v.date, v.id LIMIT ?6";
        Stmt s(db, sql.c_str());
        sqlite3_bind_int64(s.stmt, 1, lo);
        sqlite3_bind_int64(s.stmt, 2, hi);
        sqlite3_bind_int64(s.stmt, 4, page.id);
        sqlite3_bind_int64(s.stmt, 5, page.vtype);
        sqlite3_bind_int64(s.stmt, 6, page.limit - static_cast<int64_t>(out.size()));
        while (s.step()) out.push_back(register_row(*this, s, true));
    };
    // The key's own day: no range on the date beside it, or the planner may walk the type's
    // vouchers by id instead.
    if (page.date >= from && page.date <= to)
        read(page.backwards ? "v.date=?1 AND v.id<?4" : "v.date=?1 AND v.id>?4", page.date, page.date);
    if (page.backwards)
        read("v.date BETWEEN ?1 AND ?2", from, std::min(to, page.date - 1));
    else
        read("v.date BETWEEN ?1 AND ?2", std::max(from, page.date + 1), to);
    return out;
}
