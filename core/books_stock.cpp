#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <set>
#include <span>
#include <tuple>
#include <unordered_map>

#include "core/books.h"
#include "core/dates.h"
#include "core/id_table.h"
#include "core/number_text.h"
#include "core/seed_units.h"
#include "core/stock_movement.h"
#include "core/stock_records.h"

namespace {

constexpr double kTiny = 1e-9;

// Sums of paise and of quantity steps clamp at the ends of int64 rather than wrap
// (add_clamped, core/number_text.h).
int64_t sub_clamped(int64_t a, int64_t b) {
    int64_t r;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

struct Layer {
    double qty;
    double cost;  // rupees per unit
};

// Takes qty out of the layers, oldest first or (purchase returns) newest first; `cost` is
// left at the cost of the last unit taken.
void take_layers(std::deque<Layer>& layers, double qty, bool newest_first, double& cost) {
    double left = qty;
    while (left > kTiny && !layers.empty()) {
        Layer& l = newest_first ? layers.back() : layers.front();
        cost = l.cost;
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

enum class Method : uint8_t { kAverage, kFifo, kLastCost, kStandard };

// Any text but the other three, and an unknown item, is valued at the average cost.
Method method_of(const StockItem* it) {
    if (!it) return Method::kAverage;
    if (it->valuation == "FIFO") return Method::kFifo;
    if (it->valuation == "Last Purchase Cost") return Method::kLastCost;
    if (it->valuation == "Std. Cost") return Method::kStandard;
    return Method::kAverage;
}

// A whole month of an item's movements, as the file keeps it (core/stock_month_totals.h).
struct MonthFigures {
    int64_t moves = 0, counts = 0, in_qty = 0, in_value = 0, out_qty = 0, out_value = 0, debit_qty = 0,
            debit_value = 0, costed = 0, moved_in_qty = 0, moved_in_value = 0, returns = 0;
};

// One item's valuation as its movements come in date order, one by one or a whole month at a
// time. Quantities are added in steps (core/stock_movement.h), so a month's totals give
// what its movements give one by one.
class ValueWalk {
public:
    ValueWalk(const CompanyInfo& info, const StockItem* item) : info_(info), item_(item), method_(method_of(item)) {
        // Financial years close at E; the pool then restarts with the stock on hand at the
        // closed year's average.
        pool_.fy_year = info.books_from / 10000;
        if (pool_.fy_year * 10000 + info.fy_from % 10000 > info.books_from) --pool_.fy_year;
        pool_.year_last = year_end(pool_.fy_year, info.fy_from);
    }

    void move(const StockMove& m, int32_t from) {
        if (m.voucher == 0 && m.base == "Opening") openings_total_ = add_clamped(openings_total_, m.amount);
        close_years(pool_, m.date);
        const double q = m.qty;
        const int64_t k = qty_steps(q);
        on_hand_ = add_clamped(on_hand_, k);
        const bool before = m.date < from;
        if (m.transfer) {
            // Goods moved between places keep their cost: no average, no layer.
        } else if (q > 0) {
            if (std::string_view(m.base) == std::string_view("Credit Note")) {  // lengths first
                come_back(q, k);
            } else if (!m.physical) {
                const double u = static_cast<double>(m.amount) / 100.0 / q;
                if (method_ == Method::kFifo) layers_.push_back({q, u});
                pool_.value = add_clamped(pool_.value, m.amount);
                pool_.qty = add_clamped(pool_.qty, k);
                if (m.amount != 0) {
                    last_cost_ = u;
                    cost_known_ = true;
                }
            }
        } else if (std::string_view(m.base) == std::string_view("Debit Note")) {  // lengths first: once per move
            pool_.value = sub_clamped(pool_.value, m.amount);
            pool_.qty = add_clamped(pool_.qty, k);
            if (method_ == Method::kFifo) take_layers(layers_, std::fabs(q), true, taken_cost_);
        } else if (method_ == Method::kFifo) {
            take_layers(layers_, std::fabs(q), false, taken_cost_);
        }
        add_figures(q > 0, before, k, m.amount);
        place(m.godown, m.batch) = add_clamped(place(m.godown, m.batch), k);
    }

    // A month with no year end inside it, whose first day is given. The inward halves of
    // transfers stay out of the average; a month with sales returns of an item at its average
    // cost is walked from its lines, as a return comes back at the average of its own day.
    void month(const MonthFigures& f, int32_t first_day, bool before) {
        close_years(pool_, first_day);
        pool_.value = sub_clamped(add_clamped(pool_.value, sub_clamped(f.in_value, f.moved_in_value)), f.debit_value);
        pool_.qty = add_clamped(add_clamped(pool_.qty, sub_clamped(f.in_qty, f.moved_in_qty)), f.debit_qty);
        on_hand_ = add_clamped(on_hand_, add_clamped(f.in_qty, f.out_qty));
        if (f.costed != 0) cost_known_ = false;  // which purchase came last is in the lines
        add_figures(true, before, f.in_qty, f.in_value);
        add_figures(false, before, f.out_qty, f.out_value);
    }
    // The movements of a place in a month taken whole.
    void place_month(int64_t godown, const std::string& batch, int64_t qty) {
        place(godown, batch) = add_clamped(place(godown, batch), qty);
    }
    int64_t& place(int64_t godown, const std::string& batch) {
        // An item moves through a handful of places: a short list beats a map lookup per move.
        auto p = std::find_if(places_.begin(), places_.end(),
                              [&](const Place& p) { return p.godown == godown && p.batch == batch; });
        if (p == places_.end()) p = places_.insert(places_.end(), Place{godown, batch, 0});
        return p->qty;
    }

    // The closing value by the item's method of the stock on hand now, as at `day`; false
    // when it needs the last purchase cost and that came in a month taken whole.
    bool value_at(int32_t day, int64_t& value) const {
        const double closing = qty_of(on_hand_);
        switch (method_) {
            case Method::kFifo: value = fifo_value(closing); return true;
            case Method::kLastCost: value = to_paise(last_cost_ * closing); return cost_known_;
            case Method::kStandard: value = to_paise(item_->std_rate * closing); return true;
            case Method::kAverage: break;
        }
        Pool closed = pool_;
        close_years(closed, day);
        const double rate =
            closed.qty > 0 ? static_cast<double>(closed.value) / 100.0 / qty_of(closed.qty) : closed.carried;
        value = to_paise(rate * closing);
        return true;
    }

    // The quantities and the lines' own amounts (the values by method left to the caller).
    StockValue figures(bool with_places) const {
        StockValue r;
        r.opening_qty = qty_of(opening_qty_);
        r.in_qty = qty_of(in_qty_);
        r.in_value = in_value_;
        r.out_qty = qty_of(-out_qty_);
        r.out_value = out_value_;
        r.closing_qty = qty_of(add_clamped(opening_qty_, add_clamped(in_qty_, out_qty_)));
        if (with_places)
            for (const Place& p : places_) r.by_place.emplace(std::pair{p.godown, p.batch}, qty_of(p.qty));
        return r;
    }
    int64_t openings_total() const { return openings_total_; }
    Method method() const { return method_; }

private:
    // The average pool of a year: its value P in paise and quantity Q in steps, the
    // last closed year's average rate A, and the year's last day E.
    struct Pool {
        int64_t value = 0, qty = 0;
        double carried = 0;
        int32_t fy_year = 0, year_last = 0;
    };
    // Closes every year that ended before the date: the pool restarts with the stock on hand
    // at the closed year's average.
    void close_years(Pool& p, int32_t date) const {
        while (p.year_last < date) {
            if (p.qty > 0) p.carried = static_cast<double>(p.value) / 100.0 / qty_of(p.qty);
            if (on_hand_ > 0) {
                p.value = to_paise(qty_of(on_hand_) * p.carried);
                p.qty = on_hand_;
            } else {
                p.value = 0;
                p.qty = 0;
            }
            ++p.fy_year;
            p.year_last = year_end(p.fy_year, info_.fy_from);
        }
    }
    // Goods sold and returned come back at the item's cost on the day of the return: at the
    // average so far (the average stays as it was), or into the oldest layer at its cost (the
    // cost of the last units taken out when none is left). With no cost known yet they join
    // the stock on hand alone, valued at whatever cost the item is given next.
    void come_back(double q, int64_t k) {
        if (pool_.qty > 0) {
            const double share = qty_of(k) / qty_of(pool_.qty);
            pool_.value = add_clamped(pool_.value, to_paise(static_cast<double>(pool_.value) / 100.0 * share));
            pool_.qty = add_clamped(pool_.qty, k);
        } else if (pool_.carried != 0) {
            pool_.value = add_clamped(pool_.value, to_paise(pool_.carried * q));
            pool_.qty = add_clamped(pool_.qty, k);
        }
        if (method_ != Method::kFifo) return;
        if (!layers_.empty())
            layers_.front().qty += q;
        else if (taken_cost_ >= 0)
            layers_.push_back({q, taken_cost_});
    }
    void add_figures(bool inward, bool before, int64_t qty, int64_t amount) {
        if (before) {
            opening_qty_ = add_clamped(opening_qty_, qty);
        } else if (inward) {
            in_qty_ = add_clamped(in_qty_, qty);
            in_value_ = add_clamped(in_value_, amount);
        } else {
            out_qty_ = add_clamped(out_qty_, qty);
            out_value_ = add_clamped(out_value_, amount);
        }
    }
    int64_t fifo_value(double closing) const {
        if (closing > 0) {
            // The units on hand are the newest ones. After a sale out of stock not yet bought
            // the layers can hold more than is on hand; only the closing quantity is valued.
            double value = 0, left = closing;
            for (auto l = layers_.rbegin(); l != layers_.rend() && left > kTiny; ++l) {
                double q = std::min(l->qty, left);
                value += q * l->cost;
                left -= q;
            }
            return to_paise(value);
        }
        double layer_qty = 0, layer_value = 0;
        for (const Layer& l : layers_) {
            layer_qty += l.qty;
            layer_value += l.qty * l.cost;
        }
        double rate = 0;
        if (layer_qty > 0)
            rate = layer_value / layer_qty;
        else if (pool_.qty != 0)
            rate = static_cast<double>(pool_.value) / 100.0 / qty_of(pool_.qty);
        return to_paise(rate * closing);
    }

    struct Place {
        int64_t godown;
        std::string batch;
        int64_t qty;
    };
    const CompanyInfo& info_;
    const StockItem* item_;
    Method method_;
    std::deque<Layer> layers_;  // FIFO only
    double taken_cost_ = -1;    // FIFO: the cost of the last unit taken out; below 0 before any
    Pool pool_;
    int64_t on_hand_ = 0;       // S, in steps
    double last_cost_ = 0;      // R
    bool cost_known_ = true;    // R is that of the last purchase so far
    int64_t opening_qty_ = 0, in_qty_ = 0, out_qty_ = 0, in_value_ = 0, out_value_ = 0, openings_total_ = 0;
    std::vector<Place> places_;
};

// The columns of a voucher's stock line that make a movement; the item, then whether the
// voucher holds the item on its other side too.
std::string move_columns() {
    return "SELECT v.date,v.id,t.base,COALESCE(v.number,''),v.party,i.godown,COALESCE(i.batch,''),i.qty,i.amount,"
           "i.role,COALESCE(i.tracking_no,''),t.name,i.item," +
           other_side_sql("i") + " FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype ";
}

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

// One row of move_columns as a movement; false when the line moves no stock.
bool move_of_row(sqlite3_stmt* r, StockMove& m) {
    std::string base = column_text(r, 2);
    const double line_qty = sqlite3_column_double(r, 7);
    const BaseMoves moves(base);
    m.transfer = moves.transfers && sqlite3_column_int64(r, 13) != 0;
    if (!line_movement(moves, line_qty, sqlite3_column_int64(r, 9), sqlite3_column_bytes(r, 10) > 0, m.qty,
                       m.physical))
        return false;
    m.date = static_cast<int32_t>(sqlite3_column_int64(r, 0));
    m.voucher = sqlite3_column_int64(r, 1);
    m.type = column_text(r, 11);
    m.number = column_text(r, 3);
    m.party = sqlite3_column_int64(r, 4);
    m.item = sqlite3_column_int64(r, 12);
    m.godown = sqlite3_column_int64(r, 5);
    m.batch = column_text(r, 6);
    m.amount = sqlite3_column_int64(r, 8);
    m.line_qty = line_qty;
    m.base = std::move(base);
    return true;
}

// A count sets the stock of its place: it moves by the difference from what the earlier
// movements left there.
void settle_counts(std::span<StockMove> moves) {
    if (std::none_of(moves.begin(), moves.end(), [](const StockMove& m) { return m.physical; })) return;
    std::map<std::pair<int64_t, std::string>, int64_t> running;
    for (StockMove& m : moves) {
        int64_t& on_hand = running[{m.godown, m.batch}];
        if (m.physical) {
            m.qty = counted_move(m.line_qty, on_hand);
            m.amount = 0;
        }
        on_hand = add_clamped(on_hand, qty_steps(m.qty));
    }
}

}  // namespace

std::vector<StockMove> Books::stock_moves(int64_t item, int32_t date) {
    std::vector<StockMove> moves;
    for (const ItemOpening& o : item_openings(item)) moves.push_back(opening_move(o));
    static const std::string sql = move_columns() +
                            "WHERE i.item=? AND v.date<=? AND v.optional=0 AND v.cancelled=0 ORDER BY v.date, v.id, i.seq";
    Stmt s(db, sql.c_str());
    s.bind(item).bind(date);
    StockMove m;
    while (s.step())
        if (move_of_row(s.stmt, m)) moves.push_back(std::move(m));
    settle_counts(moves);
    return moves;
}

double Books::stock_qty(int64_t item, int64_t godown, const std::string& batch, int32_t date) {
    double total = 0;
    for (const StockMove& m : stock_moves(item, date)) {
        if (godown != 0 && m.godown != godown) continue;
        if (!batch.empty() && m.batch != batch) continue;
        total = round_quantity(total + m.qty);
    }
    return total;
}

std::map<std::string, double> Books::batch_balances(int64_t item, int64_t godown, int32_t date) {
    std::map<std::string, double> out;
    for (const StockMove& m : stock_moves(item, date)) {
        if (godown != 0 && m.godown != godown) continue;
        double& at = out[m.batch];
        at = round_quantity(at + m.qty);
    }
    return out;
}

StockValue Books::stock_value(int64_t item, int32_t from, int32_t to) {
    return value_moves(item, stock_moves(item, to), from, to);
}

namespace {

// The months of a period the kept totals cannot give whole, and the lines read for them.
struct StockLine {
    int64_t voucher, seq, godown, amount;
    int32_t date;
    uint32_t batch;  // into the read's batch names
    bool physical, transfer;
    double qty, line_qty;
    const std::string* base;
    bool operator<(const StockLine& o) const {
        return std::tie(date, voucher, seq) < std::tie(o.date, o.voucher, o.seq);
    }
};

}  // namespace

std::map<int64_t, StockValue> Books::stock_values(int32_t from, int32_t to, std::map<int64_t, ItemSales>* sales,
                                                  bool places) {
    // Whole months come from the totals the file keeps; the lines are read only for the months
    // the period cuts (its first and last, a year end inside a month), for the months of an
    // item's physical counts, for the last purchases of an item valued at its last cost, and
    // for every movement of an item valued first in, first out.
    struct TypeMoves {
        std::string base;
        BaseMoves moves;
    };
    std::unordered_map<int64_t, TypeMoves> base_of_type;
    {
        Stmt s(db, "SELECT id, base FROM vtypes");
        while (s.step()) {
            std::string base = column_text(s.stmt, 1);
            BaseMoves moves(base);
            base_of_type.insert_or_assign(sqlite3_column_int64(s.stmt, 0), TypeMoves{std::move(base), moves});
        }
    }
    const int32_t from_month = from / 100, to_month = to / 100;
    const bool from_cut = from % 100 != 1 && from_month <= to_month;
    const bool to_cut = to != month_end(to);
    // Sales count over the months from..to; the cut ones come from the lines.
    auto sales_month_whole = [&](int32_t m) {
        return m >= from_month && m <= to_month && !(from_cut && m == from_month) && !(to_cut && m == to_month);
    };
    std::set<int32_t> cut_months;
    if (from_cut) cut_months.insert(from_month);
    if (to_cut) cut_months.insert(to_month);
    const std::set<int32_t> sales_cut = cut_months;
    {
        int32_t fy_year = info.books_from / 10000;
        if (fy_year * 10000 + info.fy_from % 10000 > info.books_from) --fy_year;
        for (int32_t e = year_end(fy_year, info.fy_from); e <= to && fy_year < 9999; e = year_end(++fy_year, info.fy_from))
            if (e != month_end(e)) cut_months.insert(e / 100);
    }

    // Every item's months up to the last one, their sales as they go.
    struct KeptMonth {
        int32_t month;
        MonthFigures f;
    };
    struct SalesSum {
        int64_t qty = 0, value = 0;
        bool any = false;
    };
    std::unordered_map<int64_t, std::vector<KeptMonth>> months(items.size() + 1);
    std::map<int64_t, SalesSum> sold;
    {
        Stmt s(db,
               "SELECT item, month, day, moves, counts, in_qty, in_value, out_qty, out_value, debit_qty, debit_value, "
               "costed, sold, sold_qty, sold_value, moved_in_qty, moved_in_value, returns FROM stock_month_totals "
               "WHERE month<=?");
        s.bind(to_month);
        int64_t last_item = 0;
        std::vector<KeptMonth>* list = nullptr;
        while (s.step()) {
            sqlite3_stmt* r = s.stmt;
            auto c = [&](int i) { return sqlite3_column_int64(r, i); };
            const int64_t item = c(0);
            const int32_t month = static_cast<int32_t>(c(1));
            const int64_t day = c(2);
            if (!list || item != last_item) {
                last_item = item;
                list = &months[item];
            }
            if (list->empty() || list->back().month != month) list->push_back(KeptMonth{month, {}});
            MonthFigures& f = list->back().f;
            f.moves = add_clamped(f.moves, c(3));
            f.counts = add_clamped(f.counts, c(4));
            f.in_qty = add_clamped(f.in_qty, c(5));
            f.in_value = add_clamped(f.in_value, c(6));
            f.out_qty = add_clamped(f.out_qty, c(7));
            f.out_value = add_clamped(f.out_value, c(8));
            f.debit_qty = add_clamped(f.debit_qty, c(9));
            f.debit_value = add_clamped(f.debit_value, c(10));
            f.costed = add_clamped(f.costed, c(11));
            f.moved_in_qty = add_clamped(f.moved_in_qty, c(15));
            f.moved_in_value = add_clamped(f.moved_in_value, c(16));
            f.returns = add_clamped(f.returns, c(17));
            // A post-dated voucher's sales count once the working date reaches it.
            if (sales && c(12) != 0 && sales_month_whole(month) && (day == 0 || day <= today)) {
                SalesSum& sum = sold[item];
                sum.any = true;
                sum.qty = add_clamped(sum.qty, c(13));
                sum.value = add_clamped(sum.value, c(14));
            }
        }
    }

    // Which months of which item are read from the lines: every month of an item valued first
    // in, first out.
    std::set<int64_t> fifo_items;
    for (const StockItem& it : items)
        if (method_of(&it) == Method::kFifo) fifo_items.insert(it.id);
    std::map<int32_t, std::set<int64_t>> own_months;  // month -> items besides the cut months
    std::set<int64_t> counted_items;  // items with physical counts: their places walk month by month
    auto last_costed = [](const std::vector<KeptMonth>& list, int32_t upto, int n, std::set<int32_t>& out) {
        for (auto m = list.rbegin(); m != list.rend() && n > 0; ++m)
            if (m->month <= upto && m->f.costed != 0) {
                out.insert(m->month);
                --n;
            }
    };
    for (const auto& [item, list] : months) {
        const Method method = method_of(item_by_id(item));
        if (method == Method::kFifo) continue;
        std::set<int32_t> own;
        for (const KeptMonth& m : list) {
            if (m.f.counts != 0) {
                own.insert(m.month);
                counted_items.insert(item);
            }
            if (m.f.returns != 0 && method == Method::kAverage) own.insert(m.month);
        }
        // The last purchase before each end of the period is valued from its line; when it
        // falls after the cut in a cut month, the one before it is.
        if (method == Method::kLastCost) {
            last_costed(list, to_month, 2, own);
            last_costed(list, from_month, 2, own);
        }
        for (int32_t m : own)
            if (!cut_months.count(m)) own_months[m].insert(item);
    }

    // The lines of those months, up to the last day.
    std::vector<std::string> batches{""};
    std::unordered_map<std::string, uint32_t> batch_ids{{"", 0}};
    std::unordered_map<int64_t, std::vector<StockLine>> lines;
    // A row of the line statements below (voucher, date, type, posting, item, seq, godown,
    // batch, qty, amount, role, tracked, other side), of a voucher of that date, as the item's
    // movement; false when it moves nothing.
    auto line_of = [&](sqlite3_stmt* r, const TypeMoves& t, int32_t date, StockLine& l) {
        l = StockLine{};
        l.line_qty = sqlite3_column_double(r, 8);
        if (!line_movement(t.moves, l.line_qty, sqlite3_column_int64(r, 10), sqlite3_column_int64(r, 11) != 0, l.qty,
                           l.physical))
            return false;
        l.voucher = sqlite3_column_int64(r, 0);
        l.date = date;
        l.seq = sqlite3_column_int64(r, 5);
        l.godown = sqlite3_column_int64(r, 6);
        l.amount = sqlite3_column_int64(r, 9);
        l.base = &t.base;
        l.transfer = t.moves.transfers && sqlite3_column_int64(r, 12) != 0;
        if (sqlite3_column_bytes(r, 7) > 0) {
            auto [it, added] = batch_ids.try_emplace(column_text(r, 7), static_cast<uint32_t>(batches.size()));
            if (added) batches.push_back(it->first);
            l.batch = it->second;
        }
        return true;
    };
    {
        std::set<int32_t> read(cut_months.begin(), cut_months.end());
        for (const auto& [m, ids] : own_months) read.insert(m);
        StockLine l;
        for (int32_t m : read) {
            static const std::string sql =
                "SELECT v.id, v.date, v.vtype, v.posting=1 AND (v.postdated=0 OR v.date<=?3), i.item, i.seq, i.godown, "
                "i.batch, i.qty, i.amount, i.role, i.tracking_no<>'', " +
                other_side_sql("i") +
                " FROM vouchers v JOIN inv i ON i.voucher=v.id WHERE v.date BETWEEN ?1 AND ?2 AND v.optional=0 AND "
                "v.cancelled=0";
            Stmt s(db, sql.c_str());
            const bool cut = cut_months.count(m) != 0;
            const bool sales_here = sales && sales_cut.count(m) != 0;
            const std::set<int64_t>* own = nullptr;
            if (auto o = own_months.find(m); o != own_months.end()) own = &o->second;
            s.bind(static_cast<int64_t>(m) * 100).bind(std::min<int64_t>(static_cast<int64_t>(m) * 100 + 99, to)).bind(today);
            while (s.step()) {
                sqlite3_stmt* r = s.stmt;
                auto t = base_of_type.find(sqlite3_column_int64(r, 2));
                if (t == base_of_type.end()) continue;  // a voucher of no type counts nowhere
                const int64_t item = sqlite3_column_int64(r, 4);
                if (sales_here && sqlite3_column_int64(r, 1) >= from && sqlite3_column_int64(r, 3) != 0) {
                    const int sign = t->second.base == "Sales" ? 1 : t->second.base == "Credit Note" ? -1 : 0;
                    if (sign != 0) {
                        SalesSum& sum = sold[item];
                        sum.any = true;
                        sum.qty = add_clamped(sum.qty, qty_steps(sign * sqlite3_column_double(r, 8)));
                        sum.value = add_clamped(sum.value, sign * sqlite3_column_int64(r, 9));
                    }
                }
                if (fifo_items.count(item) || (!cut && !own->count(item))) continue;
                if (line_of(r, t->second, static_cast<int32_t>(sqlite3_column_int64(r, 1)), l))
                    lines[item].push_back(l);
            }
        }
        // Every line of the items valued first in, first out, up to the last day: their
        // layers follow each purchase and sale in turn. A few such items seek their own
        // lines; when they are more than an eighth of the items, one pass over the vouchers
        // and the lines in the file's order costs less than seeking all over the file.
        if (fifo_items.size() * 8 > items.size()) {
            struct Counted {
                int32_t date = 0;
                const TypeMoves* type = nullptr;  // null: the voucher does not count
            };
            IdTable<Counted> counted(db.scalar("SELECT COALESCE(MAX(id),0) FROM vouchers"),
                                     db.scalar("SELECT COUNT(*) FROM vouchers"), Counted{});
            {
                Stmt v(db, "SELECT id, date, vtype FROM vouchers WHERE optional=0 AND cancelled=0 AND +date<=?");
                v.bind(to);
                while (v.step())
                    if (auto t = base_of_type.find(sqlite3_column_int64(v.stmt, 2)); t != base_of_type.end())
                        counted.at(sqlite3_column_int64(v.stmt, 0)) =
                            Counted{static_cast<int32_t>(sqlite3_column_int64(v.stmt, 1)), &t->second};
            }
            // Each item's list made once at the size its kept months give.
            IdTable<std::vector<StockLine>*> list_of(db.scalar("SELECT COALESCE(MAX(id),0) FROM items"),
                                                     static_cast<int64_t>(items.size()), nullptr);
            for (int64_t item : fifo_items) {
                std::vector<StockLine>& list = lines[item];
                list_of.at(item) = &list;
                size_t n = 0;
                if (auto k = months.find(item); k != months.end())
                    for (const KeptMonth& m : k->second)
                        n += static_cast<size_t>(std::max<int64_t>(m.f.moves + m.f.counts, 0));
                list.reserve(n);
            }
            static const std::string sql =
                "SELECT voucher, 0, 0, 0, item, seq, godown, batch, qty, amount, role, tracking_no<>'', " +
                other_side_sql("inv") + " FROM inv";
            Stmt s(db, sql.c_str());
            while (s.step()) {
                std::vector<StockLine>* const* list = list_of.find(sqlite3_column_int64(s.stmt, 4));
                if (!list || !*list) continue;
                const Counted* c = counted.find(sqlite3_column_int64(s.stmt, 0));
                if (c && c->type && line_of(s.stmt, *c->type, c->date, l)) (*list)->push_back(l);
            }
        } else {
            for (int64_t item : fifo_items) {
                static const std::string sql =
                    "SELECT v.id, v.date, v.vtype, 0, i.item, i.seq, i.godown, i.batch, i.qty, i.amount, i.role, "
                    "i.tracking_no<>'', " +
                    other_side_sql("i") +
                    " FROM inv i JOIN vouchers v ON v.id=i.voucher WHERE i.item=? AND v.date<=? AND v.optional=0 AND "
                    "v.cancelled=0";
                Stmt s(db, sql.c_str());
                s.bind(item).bind(to);
                while (s.step()) {
                    auto t = base_of_type.find(sqlite3_column_int64(s.stmt, 2));
                    if (t != base_of_type.end() &&
                        line_of(s.stmt, t->second, static_cast<int32_t>(sqlite3_column_int64(s.stmt, 1)), l))
                        lines[item].push_back(l);
                }
            }
        }
        for (auto& [item, list] : lines) std::stable_sort(list.begin(), list.end());
    }

    if (sales) {
        sales->clear();
        for (const auto& [item, sum] : sold)
            if (sum.any) sales->emplace_hint(sales->end(), item, ItemSales{qty_of(sum.qty), sum.value});
    }

    // The places of an item with physical counts, month by month: a count compares with what
    // its place holds at that day.
    struct PlaceMonth {
        int32_t month;
        int64_t godown;
        std::string batch;
        int64_t qty;
    };
    std::unordered_map<int64_t, std::vector<PlaceMonth>> place_months;
    for (int64_t item : counted_items) {
        Stmt s(db, "SELECT month, godown, batch, qty FROM stock_place_months WHERE item=? AND month<=?");
        s.bind(item).bind(to_month);
        while (s.step())
            place_months[item].push_back(PlaceMonth{static_cast<int32_t>(sqlite3_column_int64(s.stmt, 0)),
                                                    sqlite3_column_int64(s.stmt, 1), column_text(s.stmt, 2),
                                                    sqlite3_column_int64(s.stmt, 3)});
    }
    // Every other item's places, when asked for: the totals of all months less the months
    // after the last one and the months walked from their lines.
    struct PlaceSum {
        int64_t godown;
        std::string batch;
        int64_t moves, qty;
    };
    std::unordered_map<int64_t, std::vector<PlaceSum>> place_sums;
    if (places) {
        auto add = [&](int64_t item, int64_t godown, std::string batch, int64_t moves, int64_t qty) {
            if (counted_items.count(item) || fifo_items.count(item)) return;
            std::vector<PlaceSum>& list = place_sums[item];
            auto p = std::find_if(list.begin(), list.end(),
                                  [&](const PlaceSum& p) { return p.godown == godown && p.batch == batch; });
            if (p == list.end()) p = list.insert(list.end(), PlaceSum{godown, std::move(batch), 0, 0});
            p->moves = add_clamped(p->moves, moves);
            p->qty = add_clamped(p->qty, qty);
        };
        auto read = [&](Stmt& s, int64_t sign) {
            while (s.step()) {
                auto c = [&](int i) { return sqlite3_column_int64(s.stmt, i); };
                add(c(0), c(1), column_text(s.stmt, 2), sign * c(3), sign * c(4));
            }
        };
        {
            Stmt s(db, "SELECT item, godown, batch, moves, qty FROM stock_place_totals");
            read(s, 1);
        }
        {
            Stmt s(db, "SELECT item, godown, batch, moves, qty FROM stock_place_months WHERE month>?");
            s.bind(to_month);
            read(s, -1);
        }
        for (int32_t month : cut_months) {
            Stmt s(db, "SELECT item, godown, batch, moves, qty FROM stock_place_months WHERE month=?");
            s.bind(month);
            read(s, -1);
        }
        for (const auto& [month, own] : own_months)
            for (int64_t item : own) {
                Stmt s(db, "SELECT item, godown, batch, moves, qty FROM stock_place_months WHERE item=? AND month=?");
                s.bind(item).bind(month);
                read(s, -1);
            }
    }

    std::unordered_map<int64_t, std::vector<ItemOpening>> openings;
    for (ItemOpening& o : item_openings(0)) openings[o.item].push_back(std::move(o));

    // Every item of the list, and any other that has openings or moved, in id order.
    std::vector<int64_t> ids;
    ids.reserve(items.size() + openings.size());
    for (const StockItem& it : items) ids.push_back(it.id);
    for (const auto& [item, at] : openings) ids.push_back(item);
    for (const auto& [item, list] : lines) ids.push_back(item);
    for (const auto& [item, list] : months)
        for (const KeptMonth& m : list)
            if ((m.f.moves != 0 || m.f.counts != 0) && !cut_months.count(m.month)) {
                ids.push_back(item);
                break;
            }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    static const std::vector<KeptMonth> kNoMonths;
    static const std::vector<StockLine> kNoLines;
    static const std::vector<PlaceMonth> kNoPlaces;
    static const std::vector<PlaceSum> kNoSums;
    std::map<int64_t, StockValue> out;
    StockMove m;
    for (int64_t item : ids) {
        const StockItem* it = item_by_id(item);
        const bool fifo = fifo_items.count(item) != 0;
        auto find_or = [item](const auto& map, const auto& none) -> const auto& {
            auto f = map.find(item);
            return f == map.end() ? none : f->second;
        };
        const std::vector<KeptMonth>& kept = find_or(months, kNoMonths);
        const std::vector<StockLine>& item_lines = find_or(lines, kNoLines);
        const std::vector<PlaceMonth>& item_places = find_or(place_months, kNoPlaces);
        const std::vector<PlaceSum>& item_sums = find_or(place_sums, kNoSums);
        const auto own = [&](int32_t month) {
            if (fifo || cut_months.count(month)) return true;
            auto o = own_months.find(month);
            return o != own_months.end() && o->second.count(item) != 0;
        };

        ValueWalk walk(info, it);
        for (const PlaceSum& p : item_sums)
            if (p.moves > 0) walk.place_month(p.godown, p.batch, p.qty);
        if (auto o = openings.find(item); o != openings.end())
            for (const ItemOpening& row : o->second) walk.move(opening_move(row), from);
        // The value of the day before the period, at the first movement inside it.
        const bool opening_by_value = info.books_from < from;
        bool opened = false, known = true;
        int64_t opening_value = 0;
        auto open_period = [&]() {
            if (opened) return;
            opened = true;
            if (opening_by_value) known = walk.value_at(add_days(from, -1), opening_value) && known;
        };
        // A line read for its month: a count moves the difference from what its place holds.
        auto walk_line = [&](const StockLine& l) {
            if (l.date >= from) open_period();
            m.date = l.date;
            m.voucher = l.voucher;
            m.item = item;
            m.godown = l.godown;
            m.batch = batches[l.batch];
            m.physical = l.physical;
            m.line_qty = l.line_qty;
            m.base = *l.base;
            m.transfer = l.transfer;
            m.qty = l.physical ? counted_move(l.line_qty, walk.place(l.godown, m.batch)) : l.qty;
            m.amount = l.physical ? 0 : l.amount;
            walk.move(m, from);
        };
        size_t next_line = 0, next_place = 0;
        for (const KeptMonth& km : kept) {
            const int32_t month = km.month;
            while (next_place < item_places.size() && item_places[next_place].month < month) ++next_place;
            if (own(month)) {
                for (; next_line < item_lines.size() && item_lines[next_line].date / 100 <= month; ++next_line)
                    walk_line(item_lines[next_line]);
                continue;
            }
            if (month >= from_month) open_period();
            walk.month(km.f, month * 100 + 1, month < from_month);
            for (; next_place < item_places.size() && item_places[next_place].month == month; ++next_place)
                walk.place_month(item_places[next_place].godown, item_places[next_place].batch,
                                 item_places[next_place].qty);
        }
        // Lines of a month the totals do not hold (an item outside the list may have only
        // those).
        for (; next_line < item_lines.size(); ++next_line) walk_line(item_lines[next_line]);
        open_period();
        StockValue v = walk.figures(places);
        known = walk.value_at(to, v.closing_value) && known;
        v.opening_value = opening_by_value ? opening_value : walk.openings_total();
        if (!known) {
            // A purchase cost that came in a month taken whole: the item from its lines.
            v = stock_value(item, from, to);
            if (!places) v.by_place.clear();
        }
        out.emplace_hint(out.end(), item, std::move(v));
    }
    return out;
}

StockValue Books::value_moves(int64_t item, std::span<const StockMove> moves, int32_t from, int32_t to) {
    ValueWalk walk(info, item_by_id(item));
    for (const StockMove& m : moves) walk.move(m, from);
    StockValue r = walk.figures(true);
    walk.value_at(to, r.closing_value);

    if (info.books_from < from) {
        // The movements up to the day before are those the value of that day would read.
        const int32_t day_before = add_days(from, -1);
        // They are a leading run when the moves are in date order, as they come from here.
        const auto after = std::find_if(moves.begin(), moves.end(),
                                        [&](const StockMove& m) { return m.date > day_before; });
        if (std::none_of(after, moves.end(), [&](const StockMove& m) { return m.date <= day_before; })) {
            r.opening_value = value_moves(item, moves.first(static_cast<size_t>(after - moves.begin())), info.books_from,
                                          day_before)
                                  .closing_value;
        } else {
            std::vector<StockMove> earlier;
            for (const StockMove& m : moves)
                if (m.date <= day_before) earlier.push_back(m);
            r.opening_value = value_moves(item, earlier, info.books_from, day_before).closing_value;
        }
    } else
        r.opening_value = walk.openings_total();
    return r;
}

int64_t Books::closing_stock_value(int32_t date) {
    // A balance sheet, its profit figures and the next rebuild of the same screen all ask for
    // the same dates; valuing every item is the costly part of them.
    std::vector<int64_t> stamp = {sqlite3_total_changes64(db.handle), db.scalar("PRAGMA data_version"),
                                  info.books_from, info.fy_from};
    if (stamp != closing_stock_stamp) {
        closing_stock_cache.clear();
        closing_stock_stamp = std::move(stamp);
    }
    if (auto it = closing_stock_cache.find(date); it != closing_stock_cache.end()) return it->second;
    int64_t total = 0;
    const auto values = stock_values(info.books_from, date, nullptr, false);
    for (const StockItem& it : items) total = add_clamped(total, values.at(it.id).closing_value);
    closing_stock_cache[date] = total;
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
