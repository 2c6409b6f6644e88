/*
 * Produces a voucher's signed register amount as SQL text and the item names that stand as the
 * particulars of a stock-only voucher. The SQL expression picks its formula from the type's base.
 * It compares that base against two IN lists of stock-only bases, which are built once on the
 * first call.
 */
#include "core/register_figures.h"

#include <set>
#include <vector>

#include "core/books.h"

namespace {

// The stock-only bases on one side, as a list for SQL's IN: debit when an order comes in or
// stock comes in, credit for the rest.
std::string stock_only_bases(bool debit) {
    std::string in;
    for (const std::string& b : voucher_bases()) {
        if (!is_stock_only_base(b)) continue;
        // Purchase Order stays on the debit side and Sales Order on the credit side whatever
        // stock_direction returns; every other base follows that sign.
        const bool on_debit = b == "Purchase Order" || (b != "Sales Order" && stock_direction(b) > 0);
        if (on_debit == debit) in += (in.empty() ? "'" : ",'") + b + "'";
    }
    return in;
}

}  // namespace

std::string register_amount_sql(const std::string& v, const std::string& t) {
    static const std::string debit_bases = stock_only_bases(true);
    static const std::string credit_bases = stock_only_bases(false);
    // Each lookup runs only for the vouchers that need it.
    const std::string lines = "FROM inv i WHERE i.voucher=" + v + ".id AND i.entry IS NULL";
    // SUM over no production lines (role 2) gives NULL, so COALESCE falls back to the sum of every
    // entry-less line, and to 0 when there is none.
    const std::string value =
        "COALESCE((SELECT SUM(i.amount) " + lines + " AND i.role=2),(SELECT COALESCE(SUM(i.amount),0) " + lines + "))";
    // For ledger vouchers, a party of 0 or NULL, or a party with no entries, falls to the first
    // entry by seq, then to 0.
    return "CASE WHEN " + t + ".base IN (" + debit_bases + ") THEN " + value + " WHEN " + t + ".base IN (" +
           credit_bases + ") THEN -" + value + " ELSE COALESCE(CASE WHEN COALESCE(" + v +
           ".party,0)<>0 THEN (SELECT SUM(e.amount) FROM entries e WHERE e.voucher=" + v + ".id AND e.ledger=" + v +
           ".party) END,(SELECT e.amount FROM entries e WHERE e.voucher=" + v + ".id ORDER BY e.seq LIMIT 1),0) END";
}

std::string stock_only_particulars(Books& books, int64_t voucher) {
    Stmt s(books.db, "SELECT item, role FROM inv WHERE voucher=? AND entry IS NULL ORDER BY seq, id");
    s.bind(voucher);
    std::vector<int64_t> all, made;
    while (s.step()) {
        const int64_t item = sqlite3_column_int64(s.stmt, 0);
        all.push_back(item);
        if (sqlite3_column_int64(s.stmt, 1) == 2) made.push_back(item);
    }
    std::string out;
    std::set<int64_t> named;
    // Production lines are used when there are any, else every line; an item that repeats or is
    // not found adds nothing.
    for (int64_t item : made.empty() ? all : made) {
        if (!named.insert(item).second) continue;
        const StockItem* it = books.item_by_id(item);
        if (!it) continue;
        out += (out.empty() ? "" : ", ") + it->name;
    }
    return out;
}
