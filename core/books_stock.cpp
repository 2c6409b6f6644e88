#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>

#include "core/books.h"
#include "core/seed_units.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/stock_records.h"

namespace {

constexpr double kTiny = 1e-9;

// Amount sums clamp at the ends of int64 rather than wrap.
int64_t add_paise(int64_t a, int64_t b) {
    int64_t r;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
int64_t sub_paise(int64_t a, int64_t b) {
    int64_t r;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Invoices made from a delivery or receipt note carry its tracking number; the note moved
// the stock already.
bool follows_note(const std::string& base) {
    return base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note";
}

struct Layer {
    double qty;
    double cost;  // rupees per unit
};

// Takes qty out of the layers, oldest first or (purchase returns) newest first.
void take_layers(std::deque<Layer>& layers, double qty, bool newest_first) {
    double left = qty;
    while (left > kTiny && !layers.empty()) {
        Layer& l = newest_first ? layers.back() : layers.front();
        if (l.qty < left) {
            left -= l.qty;
            l.qty = 0;
        } else {
            l.qty -= left;
            left = 0;
        }
        if (l.qty <= kTiny) {
            if (newest_first)
                layers.pop_back();
            else
                layers.pop_front();
        }
    }
}

// The last day of the financial year that starts on the month and day of fy_from in the
// given year.
int32_t year_end(int32_t start_year, int32_t fy_from) {
    int32_t next_start = (start_year + 1) * 10000 + fy_from % 10000;
    return add_days(next_start, -1);
}

}  // namespace

namespace {

// The columns of a voucher's stock line that make a movement; the item is the last one.
constexpr const char* kMoveColumns =
    "SELECT v.date,v.id,t.base,COALESCE(v.number,''),v.party,i.godown,COALESCE(i.batch,''),i.qty,i.amount,"
    "i.role,COALESCE(i.tracking_no,''),t.name,i.item FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON "
    "t.id=v.vtype ";

StockMove opening_move(const ItemOpening& o) {
    StockMove m;
    m.type = "Opening";
    m.base = "Opening";
    m.item = o.item;
    m.godown = o.godown;
    m.batch = o.batch;
    m.qty = o.qty;
    m.amount = o.amount;
    return m;
}

// One row of kMoveColumns as a movement; false when the line moves no stock.
bool move_of_row(sqlite3_stmt* r, StockMove& m) {
    std::string base = column_text(r, 2);
    double line_qty = sqlite3_column_double(r, 7);
    double qty = 0;
    bool physical = false;
    if (base == "Physical Stock") {
        physical = true;
    } else if (base == "Stock Journal" || base == "Manufacturing Journal") {
        int64_t role = sqlite3_column_int64(r, 9);
        qty = role == 1 ? -line_qty : role == 2 ? line_qty : 0;
    } else {
        int dir = stock_direction(base);
        if (dir == 0) return false;
        if (follows_note(base) && sqlite3_column_bytes(r, 10) > 0) return false;
        qty = dir * line_qty;
    }
    m.date = static_cast<int32_t>(sqlite3_column_int64(r, 0));
    m.voucher = sqlite3_column_int64(r, 1);
    m.type = column_text(r, 11);
    m.number = column_text(r, 3);
    m.party = sqlite3_column_int64(r, 4);
    m.item = sqlite3_column_int64(r, 12);
    m.godown = sqlite3_column_int64(r, 5);
    m.batch = column_text(r, 6);
    m.qty = qty;
    m.amount = sqlite3_column_int64(r, 8);
    m.physical = physical;
    m.line_qty = line_qty;
    m.base = std::move(base);
    return true;
}

// A count sets the stock of its place: it moves by the difference from what the earlier
// movements left there.
void settle_counts(std::vector<StockMove>& moves) {
    std::map<std::pair<int64_t, std::string>, double> running;
    for (StockMove& m : moves) {
        double& on_hand = running[{m.godown, m.batch}];
        if (m.physical) {
            m.qty = m.line_qty - on_hand;
            m.amount = 0;
        }
        on_hand += m.qty;
    }
}

}  // namespace

std::vector<StockMove> Books::stock_moves(int64_t item, int32_t date) {
    std::vector<StockMove> moves;
    for (const ItemOpening& o : item_openings(item)) moves.push_back(opening_move(o));
    const std::string sql = std::string(kMoveColumns) +
                            "WHERE i.item=? AND v.date<=? AND v.optional=0 AND v.cancelled=0 ORDER BY v.date, v.id, i.seq";
    Stmt s(db, sql.c_str());
    s.bind(item).bind(date);
    StockMove m;
    while (s.step())
        if (move_of_row(s.stmt, m)) moves.push_back(std::move(m));
    settle_counts(moves);
    return moves;
}

std::map<int64_t, std::vector<StockMove>> Books::all_stock_moves(int32_t date) {
    std::map<int64_t, std::vector<StockMove>> out;
    for (const StockItem& it : items) out[it.id];
    for (const ItemOpening& o : item_openings(0)) out[o.item].push_back(opening_move(o));
    // One read of every line, in the order each item's own read would give them.
    const std::string sql = std::string(kMoveColumns) +
                            "WHERE v.date<=? AND v.optional=0 AND v.cancelled=0 ORDER BY v.date, v.id, i.seq";
    Stmt s(db, sql.c_str());
    s.bind(date);
    StockMove m;
    while (s.step())
        if (move_of_row(s.stmt, m)) out[m.item].push_back(std::move(m));
    for (auto& [item, moves] : out) settle_counts(moves);
    return out;
}

double Books::stock_qty(int64_t item, int64_t godown, const std::string& batch, int32_t date) {
    double total = 0;
    for (const StockMove& m : stock_moves(item, date)) {
        if (godown != 0 && m.godown != godown) continue;
        if (!batch.empty() && m.batch != batch) continue;
        total += m.qty;
    }
    return total;
}

std::map<std::string, double> Books::batch_balances(int64_t item, int64_t godown, int32_t date) {
    std::map<std::string, double> out;
    for (const StockMove& m : stock_moves(item, date)) {
        if (godown != 0 && m.godown != godown) continue;
        out[m.batch] += m.qty;
    }
    return out;
}

StockValue Books::stock_value(int64_t item, int32_t from, int32_t to) {
    return value_moves(item, stock_moves(item, to), from, to);
}

std::map<int64_t, StockValue> Books::stock_values(int32_t from, int32_t to) {
    std::map<int64_t, StockValue> out;
    for (auto& [item, moves] : all_stock_moves(to)) out[item] = value_moves(item, moves, from, to);
    return out;
}

StockValue Books::value_moves(int64_t item, const std::vector<StockMove>& moves, int32_t from, int32_t to) {
    StockValue r;

    std::deque<Layer> layers;
    int64_t pool = 0;      // P: paise of the year's average pool
    double pool_qty = 0;   // Q
    double on_hand = 0;    // S
    double carried = 0;    // A: the last closed year's average rate
    double last_cost = 0;  // R

    // Financial years close at E; the pool then restarts with the stock on hand at the
    // closed year's average.
    const int32_t books_from = info.books_from;
    const int32_t fy_md = info.fy_from % 10000;
    int32_t fy_year = books_from / 10000;
    if (fy_year * 10000 + fy_md > books_from) --fy_year;
    int32_t year_last = year_end(fy_year, info.fy_from);
    auto close_years_before = [&](int32_t date) {
        while (year_last < date) {
            if (pool_qty > 0) carried = static_cast<double>(pool) / 100.0 / pool_qty;
            if (on_hand > 0) {
                pool = to_paise(on_hand * carried);
                pool_qty = on_hand;
            } else {
                pool = 0;
                pool_qty = 0;
            }
            ++fy_year;
            year_last = year_end(fy_year, info.fy_from);
        }
    };

    int64_t openings_total = 0;
    for (const StockMove& m : moves) {
        if (m.voucher == 0 && m.base == "Opening") openings_total = add_paise(openings_total, m.amount);
        close_years_before(m.date);
        const double q = m.qty;
        on_hand += q;
        const bool before = m.date < from;
        if (q > 0) {
            if (!m.physical) {
                double u = static_cast<double>(m.amount) / 100.0 / q;
                layers.push_back({q, u});
                pool = add_paise(pool, m.amount);
                pool_qty += q;
                if (m.amount != 0) last_cost = u;
            }
            if (before) {
                r.opening_qty += q;
            } else {
                r.in_qty += q;
                r.in_value = add_paise(r.in_value, m.amount);
            }
        } else {
            if (m.base == "Debit Note") {
                pool = sub_paise(pool, m.amount);
                pool_qty -= std::fabs(q);
                take_layers(layers, std::fabs(q), true);
            } else {
                take_layers(layers, std::fabs(q), false);
            }
            if (before) {
                r.opening_qty += q;
            } else {
                r.out_qty += std::fabs(q);
                r.out_value = add_paise(r.out_value, m.amount);
            }
        }
        r.by_place[{m.godown, m.batch}] += q;
    }
    r.closing_qty = r.opening_qty + r.in_qty - r.out_qty;

    const StockItem* it = item_by_id(item);
    const std::string method = it ? it->valuation : "Avg. Cost";
    if (method == "FIFO") {
        if (r.closing_qty > 0) {
            // The units on hand are the newest ones. After a sale out of stock not yet bought
            // the layers can hold more than is on hand; only the closing quantity is valued.
            double value = 0, left = r.closing_qty;
            for (auto l = layers.rbegin(); l != layers.rend() && left > kTiny; ++l) {
                double q = std::min(l->qty, left);
                value += q * l->cost;
                left -= q;
            }
            r.closing_value = to_paise(value);
        } else {
            double layer_qty = 0, layer_value = 0;
            for (const Layer& l : layers) {
                layer_qty += l.qty;
                layer_value += l.qty * l.cost;
            }
            double rate = 0;
            if (layer_qty > 0)
                rate = layer_value / layer_qty;
            else if (pool_qty != 0)
                rate = static_cast<double>(pool) / 100.0 / pool_qty;
            r.closing_value = to_paise(rate * r.closing_qty);
        }
    } else if (method == "Last Purchase Cost") {
        r.closing_value = to_paise(last_cost * r.closing_qty);
    } else if (method == "Std. Cost") {
        r.closing_value = to_paise(it->std_rate * r.closing_qty);
    } else {
        close_years_before(to);
        double rate = pool_qty > 0 ? static_cast<double>(pool) / 100.0 / pool_qty : carried;
        r.closing_value = to_paise(rate * r.closing_qty);
    }

    if (books_from < from) {
        // The movements up to the day before are those the value of that day would read.
        const int32_t day_before = add_days(from, -1);
        std::vector<StockMove> earlier;
        for (const StockMove& m : moves)
            if (m.date <= day_before) earlier.push_back(m);
        r.opening_value = value_moves(item, earlier, books_from, day_before).closing_value;
    } else
        r.opening_value = openings_total;
    return r;
}

int64_t Books::closing_stock_value(int32_t date) {
    int64_t total = 0;
    const auto values = stock_values(info.books_from, date);
    for (const StockItem& it : items) total = add_paise(total, values.at(it.id).closing_value);
    return total;
}

const std::vector<std::pair<std::string, std::string>>& uqc_names() {
    static const std::vector<std::pair<std::string, std::string>> list = [] {
        // The codes and formal names of the units every company is seeded with.
        std::vector<std::pair<std::string, std::string>> codes;
        for (const SeedUnit& u : seed_units()) codes.emplace_back(u.uqc, u.formal);
        std::sort(codes.begin(), codes.end());
        std::vector<std::pair<std::string, std::string>> out;
        out.emplace_back("Not Applicable", "");
        for (auto& c : codes)
            if (out.back().first != c.first) out.push_back(std::move(c));
        return out;
    }();
    return list;
}
