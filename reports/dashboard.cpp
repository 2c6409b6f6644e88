/*
 * Builds the Dashboard, which sets the figures of a period beside those of the period before it.
 * Money figures come from the balances and profit figures of the books. Voucher counts, receipts
 * and payments, and sales by party and by item come from period_activity, which reads whole months
 * from voucher_month_totals and the odd days at each end from the vouchers. PeriodVouchers indexes
 * a stretch's vouchers by id, and add_activity and add_sales use it to fetch their entry and
 * inventory lines, either by one table scan or voucher by voucher. The shown period's activity is
 * read once and shared by figures_of and the top lists.
 */
#include "reports/dashboard.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/id_table.h"
#include "core/party_regroup.h"
#include "core/number_text.h"
#include "core/percent_text.h"
#include "core/voucher_month_totals.h"
#include "reports/profit_figures.h"
#include "reports/report_lines.h"

namespace {

// ASCII letters and digits in lower case; other ASCII dropped, bytes of 128 and above kept.
std::string reduced_name(const std::string& name) {
    // Bytes of 128 and above pass unchanged, so multibyte characters stay whole. Used to find
    // "bankcharge" in names such as "Bank Charges" or "bank-charges".
    std::string out;
    for (unsigned char c : name) {
        if (c >= 128) {
            out += static_cast<char>(c);
        } else if (std::isalnum(c)) {
            out += static_cast<char>(std::tolower(c));
        }
    }
    return out;
}

// Matches a ledger's duty head exactly against the GST heads that count as tax.
bool is_tax_head(const std::string& head) {
    return head == "CGST" || head == "SGST/UTGST" || head == "SGST" || head == "IGST";
}

// Adds a plus only when asked and the count is above zero; negative counts keep the minus from
// std::to_string.
std::string signed_count(int64_t n, bool plus) { return (plus && n > 0 ? "+" : "") + std::to_string(n); }

// value x 10000 / sales as "12.34%"; "" without sales.
std::string share_text(int64_t value, int64_t sales) {
    if (sales == 0) return "";
    return percent_text(value, sales) + "%";
}

struct TopEntry {
    int64_t id = 0;
    int64_t value = 0;
    double qty = 0;
};

// Sorts highest value first. The sort is stable, so equal values keep the order they were given
// in, which is id order from the callers. An empty list adds no heading, and at most five rows are
// shown.
void dash_top_list(const Books& books, RPart& part, const std::string& title, std::vector<TopEntry> list, bool items,
                   int64_t sales) {
    if (list.empty()) return;
    std::stable_sort(list.begin(), list.end(), [](const TopEntry& a, const TopEntry& b) { return a.value > b.value; });
    dash_heading(part, title);
    for (size_t i = 0; i < list.size() && i < 5; ++i) {
        const TopEntry& e = list[i];
        // Item rows show the quantity in the third column; party rows leave it blank.
        if (items) {
            const StockItem* it = books.item_by_id(e.id);
            part.rows.emplace_back(std::vector<std::string>{"  " + (it ? it->name : std::string()), money_text(e.value),
                                                            grouped_qty_text(e.qty, books.item_unit_symbol(e.id)), "",
                                                            share_text(e.value, sales)},
                                   0, false, drill_key("item", e.id));
        } else {
            const Ledger* l = books.ledger_by_id(e.id);
            part.rows.emplace_back(std::vector<std::string>{"  " + (l ? l->name : std::string()), money_text(e.value), "",
                                                            "", share_text(e.value, sales)},
                                   0, false, drill_key("ledger", e.id));
        }
    }
}

// kNone marks a table slot holding no counted voucher; kOther marks a voucher whose type has none
// of the four bases.
enum class Base : uint8_t { kNone, kOther, kSales, kPurchase, kReceipt, kPayment };

// Maps each voucher type id to its base; any base text not matched becomes kOther.
std::unordered_map<int64_t, Base> base_of_types(Books& books) {
    std::unordered_map<int64_t, Base> bases;
    Stmt s(books.db, "SELECT id, base FROM vtypes");
    while (s.step()) {
        const std::string base = column_text(s.stmt, 1);
        bases[sqlite3_column_int64(s.stmt, 0)] = base == "Sales"      ? Base::kSales
                                                 : base == "Purchase" ? Base::kPurchase
                                                 : base == "Receipt"  ? Base::kReceipt
                                                 : base == "Payment"  ? Base::kPayment
                                                                      : Base::kOther;
    }
    return bases;
}

// The vouchers of a period that are neither optional nor cancelled, by id, with their base and
// party, from one plain read.
struct PeriodVouchers {
    struct Counted {
        Base base = Base::kNone;
        int64_t party = 0;
    };
    int32_t first, last;
    int64_t all = 0;      // vouchers in the file
    int64_t highest = 0;  // their highest id
    IdTable<Counted> by_id;
    PeriodVouchers(Books& books, int32_t first_day, int32_t last_day)
        : first(first_day),
          last(last_day),
          all(books.db.scalar("SELECT COUNT(*) FROM vouchers")),
          highest(books.db.scalar("SELECT COALESCE(MAX(id),0) FROM vouchers")),
          by_id(highest, all, Counted{}) {
        const std::unordered_map<int64_t, Base> bases = base_of_types(books);
        // A period holding much of the file is cheaper read straight through than by its dates.
        Stmt in_period(books.db, "SELECT COUNT(*) FROM vouchers WHERE date BETWEEN ? AND ?");
        in_period.bind(first).bind(last);
        // Example: with 1000 vouchers in the file, a period holding 251 or more uses the unary
        // plus form. The plus keeps SQLite from using an index on date, so the table is scanned.
        const bool most = in_period.step() && sqlite3_column_int64(in_period.stmt, 0) * 4 > all;
        Stmt s(books.db, most ? "SELECT id, vtype, COALESCE(party,0) FROM vouchers WHERE +date BETWEEN ? AND ? AND "
                                "optional=0 AND cancelled=0"
                              : "SELECT id, vtype, COALESCE(party,0) FROM vouchers WHERE date BETWEEN ? AND ? AND "
                                "optional=0 AND cancelled=0");
        s.bind(first).bind(last);
        while (s.step()) {
            auto b = bases.find(sqlite3_column_int64(s.stmt, 1));
            if (b == bases.end()) continue;  // a voucher of no type joins nothing
            // Slots left at the default base kNone stand for vouchers not counted, and find treats
            // them as absent.
            by_id.at(sqlite3_column_int64(s.stmt, 0)) = Counted{b->second, sqlite3_column_int64(s.stmt, 2)};
        }
    }
    // The counted vouchers of one base in id order.
    std::vector<int64_t> ids_of(Base base) const {
        std::vector<int64_t> ids;
        by_id.each([&](int64_t id, const Counted& c) {
            if (c.base == base) ids.push_back(id);
        });
        std::sort(ids.begin(), ids.end());  // ids beyond the dense run come unordered
        return ids;
    }
    const Counted* find(int64_t id) const {
        const Counted* c = by_id.find(id);
        return c && c->base != Base::kNone ? c : nullptr;
    }
    // Calls f(voucher, stmt) for every row of `table_sql` (a whole table, its voucher in column 0)
    // whose voucher is one of `ids`. A period holding much of the file reads the table once;
    // a short one looks each voucher's rows up by `one_sql` (the voucher bound first).
    template <class F>
    void each_line(Books& books, const std::vector<int64_t>& ids, const char* table_sql, const char* one_sql,
                   F f) const {
        // Example: with 800 vouchers in the file, 101 or more ids read the whole table once, while
        // 100 or fewer run one_sql per voucher.
        if (static_cast<int64_t>(ids.size()) * 8 > all) {
            // By id like the vouchers themselves, so a file of scattered ids stays small here too.
            IdTable<char> wanted_ids(highest, static_cast<int64_t>(ids.size()), 0);
            for (int64_t id : ids) wanted_ids.at(id) = 1;
            Stmt s(books.db, table_sql);
            while (s.step()) {
                const int64_t v = sqlite3_column_int64(s.stmt, 0);
                const char* w = wanted_ids.find(v);
                // Rows of vouchers outside ids are skipped.
                if (w && *w) f(v, s.stmt);
            }
            return;
        }
        for (int64_t id : ids) {
            Stmt s(books.db, one_sql);
            s.bind(id);
            while (s.step()) f(id, s.stmt);
        }
    }
};

// What a stretch of days holds: its vouchers by base, the money of its receipts and payments,
// and its sales by party and by item (each entry present once a sale or line made it).
struct PeriodActivity {
    int32_t sales_count = 0, purchase_count = 0, receipt_count = 0, payment_count = 0;
    int64_t receipts = 0, payments = 0;
    std::map<int64_t, int64_t> parties;
    std::map<int64_t, TopEntry> items;
};

// The sales of the vouchers by party and by item. A voucher is worth its inventory lines, or
// its party's entry when they come to nothing.
void add_sales(Books& books, const PeriodVouchers& period, PeriodActivity& out) {
    // sale_ids come sorted, which the walk below relies on to match them against the sorted lines.
    const std::vector<int64_t> sale_ids = period.ids_of(Base::kSales);
    // The lines in voucher and line order, as the quantities are added up in it.
    struct Line {
        int64_t voucher, seq, id, item, amount;
        double qty;
    };
    std::vector<Line> lines;
    period.each_line(books, sale_ids, "SELECT voucher, seq, id, item, qty, amount FROM inv WHERE entry IS NOT NULL",
                     "SELECT voucher, seq, id, item, qty, amount FROM inv WHERE voucher=? AND entry IS NOT NULL",
                     [&](int64_t voucher, sqlite3_stmt* r) {
                         lines.push_back({voucher, sqlite3_column_int64(r, 1), sqlite3_column_int64(r, 2),
                                          sqlite3_column_int64(r, 3), sqlite3_column_int64(r, 5),
                                          sqlite3_column_double(r, 4)});
                     });
    // Either read may return lines in any order. This sort puts them by voucher and then by line,
    // so the walk below and the adding up of quantities follow one fixed order.
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return std::tie(a.voucher, a.seq, a.id) < std::tie(b.voucher, b.seq, b.id);
    });
    std::vector<int64_t> without_lines;  // vouchers worth their party's entry
    size_t at = 0;
    for (int64_t voucher : sale_ids) {
        int64_t value = 0;
        // at only moves forward. Every line belongs to a sale in sale_ids and both lists are in
        // voucher order, so each voucher's lines form the next run.
        for (; at < lines.size() && lines[at].voucher == voucher; ++at) {
            const Line& l = lines[at];
            TopEntry& e = out.items.try_emplace(l.item, TopEntry{l.item, 0, 0}).first->second;
            e.value += l.amount;
            e.qty += l.qty;
            value += l.amount;
        }
        // A voucher whose lines are missing or add to zero is valued afterwards from its party's
        // entry.
        if (value != 0) {
            out.parties[period.find(voucher)->party] += value;
        } else {
            without_lines.push_back(voucher);
        }
    }
    for (int64_t voucher : without_lines) {
        // The party's last entry, taken by seq and then id, is the sale's worth. A voucher with no
        // party falls under key 0.
        Stmt s(books.db,
               "SELECT COALESCE(v.party,0), (SELECT e.amount FROM entries e WHERE e.voucher=v.id AND e.ledger=v.party "
               "ORDER BY e.seq DESC, e.id DESC LIMIT 1) FROM vouchers v WHERE v.id=?");
        s.bind(voucher);
        // A voucher with no matching party entry yields NULL for the amount, which
        // sqlite3_column_int64 reads as 0.
        if (s.step()) out.parties[sqlite3_column_int64(s.stmt, 0)] += sqlite3_column_int64(s.stmt, 1);
    }
}

// Counts of sales, purchases, receipts and payments, and the amounts of the last two as
// their register rows give them (the party's lines, else the first line).
void add_activity(Books& books, const PeriodVouchers& period, PeriodActivity& d) {
    std::vector<int64_t> money_ids;  // receipts and payments
    // Counts take every counted voucher of the period; kNone slots fall to the default case.
    period.by_id.each([&](int64_t id, const PeriodVouchers::Counted& c) {
        switch (c.base) {
            case Base::kSales: ++d.sales_count; break;
            case Base::kPurchase: ++d.purchase_count; break;
            case Base::kReceipt: ++d.receipt_count; money_ids.push_back(id); break;
            case Base::kPayment: ++d.payment_count; money_ids.push_back(id); break;
            default: break;
        }
    });
    // The first_ fields track the earliest line seen and party_sum the lines on the voucher's
    // party; any and party_lines record whether each kind was met.
    struct Amounts {
        int64_t first_seq = 0, first_id = 0, first_line = 0, party_sum = 0;
        bool any = false, party_lines = false;
    };
    // One record per receipt or payment; each line updates the record of its voucher id.
    IdTable<Amounts> of(period.highest, static_cast<int64_t>(money_ids.size()), Amounts{});
    period.each_line(books, money_ids, "SELECT voucher, seq, id, ledger, amount FROM entries",
                     "SELECT voucher, seq, id, ledger, amount FROM entries WHERE voucher=?",
                     [&](int64_t voucher, sqlite3_stmt* r) {
                         Amounts& a = of.at(voucher);
                         const int64_t seq = sqlite3_column_int64(r, 1), id = sqlite3_column_int64(r, 2);
                         const int64_t amount = sqlite3_column_int64(r, 4);
                         // Keeps the line lowest by (seq, id) as the first line, whatever order
                         // the rows arrive in.
                         if (!a.any || std::tie(seq, id) < std::tie(a.first_seq, a.first_id)) {
                             a.first_seq = seq;
                             a.first_id = id;
                             a.first_line = amount;
                             a.any = true;
                         }
                         const int64_t party = period.find(voucher)->party;
                         // Lines on the voucher's party are summed; a voucher with party 0 has no
                         // party lines.
                         if (party != 0 && sqlite3_column_int64(r, 3) == party) {
                             a.party_sum += amount;
                             a.party_lines = true;
                         }
                     });
    of.each([&](int64_t voucher, const Amounts& a) {
        if (!a.any) return;
        // Example: a receipt with party lines of -300 and -200 counts 500; one with no party line
        // counts its first line with the sign dropped.
        const int64_t amount = a.party_lines ? a.party_sum : a.first_line;
        (period.find(voucher)->base == Base::kReceipt ? d.receipts : d.payments) += amount < 0 ? -amount : amount;
    });
}

// Whole months from the totals the file keeps, by voucher type; with_sales also reads the sales
// by party and by item that the top lists need.
void add_months(Books& books, int32_t first_month, int32_t last_month, bool with_sales, PeriodActivity& d) {
    const std::unordered_map<int64_t, Base> bases = base_of_types(books);
    Stmt s(books.db,
           "SELECT kind, key, vouchers, amount, qty FROM voucher_month_totals WHERE month BETWEEN ? AND ? AND "
           "vouchers<>0 AND (? OR kind=?) ORDER BY month, kind, key");
    // The third placeholder takes with_sales: when it is true every kind of row is read, otherwise
    // only the per-type totals.
    s.bind(first_month).bind(last_month).bind(static_cast<int64_t>(with_sales))
        .bind(static_cast<int64_t>(VoucherMonthKind::kType));
    while (s.step()) {
        const int64_t key = sqlite3_column_int64(s.stmt, 1), count = sqlite3_column_int64(s.stmt, 2);
        const int64_t amount = sqlite3_column_int64(s.stmt, 3);
        switch (static_cast<VoucherMonthKind>(sqlite3_column_int64(s.stmt, 0))) {
            case VoucherMonthKind::kType: {
                auto b = bases.find(key);
                if (b == bases.end()) break;  // a voucher of no type joins nothing
                switch (b->second) {
                    case Base::kSales: d.sales_count += static_cast<int32_t>(count); break;
                    case Base::kPurchase: d.purchase_count += static_cast<int32_t>(count); break;
                    // Receipts and payments take the kept month amounts as they stand.
                    case Base::kReceipt: d.receipt_count += static_cast<int32_t>(count); d.receipts += amount; break;
                    case Base::kPayment: d.payment_count += static_cast<int32_t>(count); d.payments += amount; break;
                    default: break;
                }
                break;
            }
            case VoucherMonthKind::kSalesParty: d.parties[key] += amount; break;
            case VoucherMonthKind::kSalesItem: {
                TopEntry& e = d.items.try_emplace(key, TopEntry{key, 0, 0}).first->second;
                e.value += amount;
                e.qty += sqlite3_column_double(s.stmt, 4);
                break;
            }
        }
    }
}

// Reads a stretch straight from its vouchers, and its sales only when asked.
void add_vouchers(Books& books, int32_t first, int32_t last, bool with_sales, PeriodActivity& d) {
    const PeriodVouchers period(books, first, last);
    add_activity(books, period, d);
    if (with_sales) add_sales(books, period, d);
}

// The activity of first..last: whole months from the kept totals, the days of a month cut by
// either end from the vouchers themselves. The sales by party and item only with_sales (the
// top lists of the period shown; the earlier period compares counts and amounts only).
PeriodActivity period_activity(Books& books, int32_t first, int32_t last, bool with_sales) {
    PeriodActivity d;
    // An empty or inverted stretch yields zero activity.
    if (last < first) return d;
    // Dates that do not validate are not split into months; their vouchers are read directly.
    if (!valid_date(first) || !valid_date(last)) {
        add_vouchers(books, first, last, with_sales, d);
        return d;
    }
    // Example: first 20240415 and last 20240710 give whole months 20240501 to 20240630. April
    // 15-30 and July 1-10 are read from the vouchers, and May and June from the kept totals.
    const int32_t whole_from = first % 100 == 1 ? first : add_days(month_end(first), 1);
    const int32_t whole_to = last == month_end(last) ? last : add_days(last / 100 * 100 + 1, -1);
    // A stretch within one month, not running from its first day to its last, holds no whole
    // month.
    if (whole_from > whole_to) {
        add_vouchers(books, first, last, with_sales, d);
        return d;
    }
    if (first < whole_from) add_vouchers(books, first, add_days(whole_from, -1), with_sales, d);
    // Months are yyyymm numbers: the dates divided by 100.
    add_months(books, whole_from / 100, whole_to / 100, with_sales, d);
    if (whole_to < last) add_vouchers(books, add_days(whole_to, 1), last, with_sales, d);
    return d;
}

void top_lists(Books& books, RPart& part, const PeriodActivity& period, int64_t sales) {
    std::vector<TopEntry> customers, items;
    // Parties come in id order from the map, and ties in the top list are broken by that order.
    for (const auto& [party, value] : period.parties) customers.push_back({party, value, 0});
    // In id order, as the lists' ties are broken by it.
    for (const auto& [item, e] : period.items) items.push_back(e);
    dash_top_list(books, part, "TOP CUSTOMERS (sales value, share)", std::move(customers), false, sales);
    dash_top_list(books, part, "TOP ITEMS (taxable value, quantity, share)", std::move(items), true, sales);
}

}  // namespace

// A period of whole months is compared with as many whole months just before it; any other period
// is compared with as many days just before it, capped at 4000.
std::pair<int32_t, int32_t> period_before(int32_t from, int32_t to) {
    const int32_t before_to = add_days(from, -1);
    if (from % 100 == 1 && to == month_end(to) && to >= from) {
        // Example: 20240401 to 20250331 gives n = 12. months is then 24291 - 12 = 24279, which is
        // year 2023 and month 4, so the period before is 20230401 to 20240331.
        const int n = (12 * (to / 10000) + to / 100 % 100) - (12 * (from / 10000) + from / 100 % 100) + 1;
        int months = 12 * (from / 10000) + (from / 100 % 100 - 1) - n;
        return {(months / 12) * 10000 + (months % 12 + 1) * 100 + 1, before_to};
    }
    // Example: 20240410 to 20240419 is 10 days, so the period before is 20240331 to 20240409. An
    // inverted period gives from through the day before it.
    const int32_t n = to < from ? 0 : std::min(date_to_days(to) - date_to_days(from) + 1, 4000);
    return {add_days(from, -n), before_to};
}

namespace {

// The figures of first..last; `known` is the activity of first..last when the caller has it.
DashFigures figures_of(Books& books, int32_t first, int32_t last, const PeriodActivity* known) {
    DashFigures d;
    // A period ending before the books begin has no figures.
    if (last < books.info.books_from) return d;
    // first is clamped to the books' first day, so f may be later than first.
    const int32_t f = std::max(books.info.books_from, first);
    const Balances movements = books.all_balances(f, last);
    const PlFigures p = pl_figures(books, f, last, movements);
    d.sales = p.sales;
    d.purchases = p.purchases;
    d.gross_profit = p.gross_profit;
    d.nett_profit = p.nett_profit;
    d.indirect_expenses = p.indirect_expenses;
    d.indirect_incomes = p.indirect_incomes;
    d.closing_stock = p.closing_stock;

    // When f is the books' first day, the movements already run from it and serve as the positions
    // too; otherwise the positions are read again from the first day.
    const Balances positions = f == books.info.books_from ? Balances() : books.all_balances(books.info.books_from, last);
    // Receivables and payables as the Balance Sheet of that day shows its debtors and creditors.
    const PartyRegroup sides(books, books.info.books_from, last);
    for (const auto& [id, b] : f == books.info.books_from ? movements : positions) {
        const Ledger* l = books.ledger_by_id(id);
        if (!l) continue;
        const int64_t c = b.opening + b.debit - b.credit;
        // The tests run in order, so a ledger counts under the first of these groups that holds
        // it.
        if (books.group_within(l->grp, "Cash-in-Hand")) {
            d.cash += c;
        } else if (books.group_within(l->grp, "Bank Accounts") || books.group_within(l->grp, "Bank OD A/c")) {
            d.bank += c;
        } else if (books.group_within(l->grp, "Sundry Debtors")) {
            d.receivables += c;
        } else if (books.group_within(l->grp, "Sundry Creditors")) {
            // Payables are negated so that a credit balance of creditors reads as a positive
            // figure.
            d.payables += -c;
        }
    }
    for (const auto& [id, b] : movements) {
        const Ledger* l = books.ledger_by_id(id);
        if (!l) continue;
        // Tax ledgers add their period credits as output tax and their period debits as input tax.
        if (is_tax_head(l->duty_head)) {
            d.output_tax += b.credit;
            d.input_tax += b.debit;
        }
        if (reduced_name(l->name).find("bankcharge") != std::string::npos) d.bank_charges += b.debit - b.credit;
    }
    // The caller's activity is used only when the period was not clamped, because it covers
    // first..last and not f..last.
    const PeriodActivity own = known && f == first ? PeriodActivity() : period_activity(books, f, last, false);
    const PeriodActivity& a = known && f == first ? *known : own;
    d.sales_count = a.sales_count;
    d.purchase_count = a.purchase_count;
    d.receipt_count = a.receipt_count;
    d.payment_count = a.payment_count;
    d.receipts = a.receipts;
    d.payments = a.payments;
    return d;
}

}  // namespace

// The figures alone, with the activity read afresh.
DashFigures dashboard_figures(Books& books, int32_t first, int32_t last) {
    return figures_of(books, first, last, nullptr);
}

void dash_row(RPart& part, const std::string& label, int64_t now, int64_t before, const std::string& key,
              bool amount) {
    // Example: before -100 and now -50 give a change of 50 against 100, so +50% and a green mark.
    // A zero before with a nonzero now reads "new"; both zero leaves the cell empty.
    const int64_t change = now - before;
    std::string percent;
    if (before != 0) {
        // Against the size of the figure before, so a loss that shrinks reads as a rise.
        percent = percent_text(change, before < 0 ? -before : before, 1);
        // A plus is added to a rise; a fall keeps the minus that percent_text puts first.
        if (percent[0] != '-' && change != 0) percent = "+" + percent;
        percent += "%";
    } else if (now != 0) {
        percent = "new";
    }
    std::vector<std::string> cells;
    if (amount) {
        cells = {label, money_text(now), money_text(before), (change > 0 ? "+" : "") + money_text(change), percent};
    } else {
        cells = {label, signed_count(now, false), signed_count(before, false), signed_count(change, true), percent};
    }
    RLine line(std::move(cells), 0, false, key);
    // The last two cells, change and percent, are coloured green on a rise and red on a fall,
    // whatever the figure is.
    const char code = now > before ? 'g' : now < before ? 'r' : ' ';
    line.colours = std::string("   ") + code + code;
    part.rows.push_back(std::move(line));
}

// A five-cell heading row with its rule flag set, matching the dashboard's five columns.
void dash_heading(RPart& part, const std::string& title) {
    RLine line({title, "", "", "", ""}, 0, true, "");
    line.rule = true;
    part.rows.push_back(std::move(line));
}

RTable dashboard(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Dashboard";
    const auto [before_from, before_to] = period_before(q.from, q.to);
    t.subtitle = books.info.name + "   " + date_text(q.from) + " to " + date_text(q.to) + "   against   " +
                 date_text(before_from) + " to " + date_text(before_to);
    // The period's activity is read once for its figures and its top lists.
    const PeriodActivity period = period_activity(books, q.from, q.to, true);
    // The current period reuses the activity just read; the period before reads its own activity,
    // without sales.
    const DashFigures a = figures_of(books, q.from, q.to, &period);
    const DashFigures b = dashboard_figures(books, before_from, before_to);
    RPart part({"Figure", "This Period", "Period Before", "Change", "Change %"}, {5, 2, 2, 2, 1}, "lrrrr");
    // The pointer-to-member picks the same field from both periods' figures.
    auto row = [&](const char* label, int64_t DashFigures::*field, const char* key) {
        dash_row(part, label, a.*field, b.*field, key, true);
    };
    auto percent_line = [&](const char* label, int64_t DashFigures::*field) {
        auto text = [&](const DashFigures& d) {
            // A period without sales shows 0.00% instead of dividing by zero.
            return (d.sales == 0 ? std::string("0.00") : percent_text(d.*field, d.sales)) + "%";
        };
        part.rows.emplace_back(std::vector<std::string>{label, text(a), text(b), "", ""}, 0, false, "");
    };
    dash_heading(part, "TRADING");
    row("Sales", &DashFigures::sales, "register~Sales");
    row("Purchases", &DashFigures::purchases, "register~Purchase");
    row("Gross Profit", &DashFigures::gross_profit, "pl");
    row("Indirect Expenses", &DashFigures::indirect_expenses, "pl");
    row("Indirect Incomes", &DashFigures::indirect_incomes, "pl");
    row("Net Profit", &DashFigures::nett_profit, "pl");
    percent_line("Gross Profit % of sales", &DashFigures::gross_profit);
    percent_line("Net Profit % of sales", &DashFigures::nett_profit);
    dash_heading(part, "ACTIVITY");
    dash_row(part, "Sales invoices", a.sales_count, b.sales_count, "", false);
    // A whole-paisa average, truncated; 0 when there are no sales invoices.
    auto average = [](const DashFigures& d) { return d.sales_count == 0 ? int64_t{0} : d.sales / d.sales_count; };
    dash_row(part, "Average sale", average(a), average(b), "", true);
    dash_row(part, "Purchase invoices", a.purchase_count, b.purchase_count, "", false);
    row("Receipts", &DashFigures::receipts, "");
    row("Payments", &DashFigures::payments, "");
    dash_heading(part, "POSITION AT THE END");
    row("Cash", &DashFigures::cash, "cashbank");
    row("Bank", &DashFigures::bank, "cashbank");
    row("Receivables (Sundry Debtors)", &DashFigures::receivables, "receivable");
    row("Payables (Sundry Creditors)", &DashFigures::payables, "payable");
    row("Closing Stock", &DashFigures::closing_stock, "stock");
    dash_heading(part, "GST");
    row("Output tax (on sales)", &DashFigures::output_tax, "gstr3b");
    row("Input tax (ITC)", &DashFigures::input_tax, "gstr3b");
    dash_row(part, "Net GST payable", a.output_tax - a.input_tax, b.output_tax - b.input_tax, "gstr3b", true);
    // Bank charges show only when either period has any.
    if (a.bank_charges != 0 || b.bank_charges != 0) row("Bank charges", &DashFigures::bank_charges, "");
    // Shares in the top lists are taken of this period's sales.
    top_lists(books, part, period, a.sales);
    t.parts.push_back(std::move(part));
    return t;
}
