#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <span>
#include <tuple>
#include <unordered_map>

#include "core/books.h"
#include "core/id_table.h"
#include "core/seed_units.h"
#include "core/dates.h"
#include "core/compensated_sum.h"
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

// How a voucher base moves stock, worked out once per base rather than per line.
struct BaseMoves {
    enum Rule : uint8_t { kNone, kCount, kJournal, kDirection } rule = kNone;
    int8_t direction = 0;
    bool follows_note = false;  // a tracked line of it moved nothing: its note did
    bool debit_note = false;
    explicit BaseMoves(const std::string& base) {
        if (base == "Physical Stock") {
            rule = kCount;
        } else if (base == "Stock Journal" || base == "Manufacturing Journal") {
            rule = kJournal;
        } else {
            direction = static_cast<int8_t>(stock_direction(base));
            rule = direction == 0 ? kNone : kDirection;
            follows_note = ::follows_note(base);
        }
        debit_note = base == "Debit Note";
    }
};

// The signed quantity a stock line moves by its voucher's base; false when it moves none.
// A physical count moves 0 until settle_counts compares it with what its place holds.
bool line_movement(const BaseMoves& base, double line_qty, int64_t role, bool tracked, double& qty,
                   bool& physical) {
    qty = 0;
    physical = false;
    switch (base.rule) {
        case BaseMoves::kNone: return false;
        case BaseMoves::kCount: physical = true; return true;
        case BaseMoves::kJournal: qty = role == 1 ? -line_qty : role == 2 ? line_qty : 0; return true;
        case BaseMoves::kDirection:
            if (base.follows_note && tracked) return false;
            qty = base.direction * line_qty;
            return true;
    }
    return false;
}

// One row of kMoveColumns as a movement; false when the line moves no stock.
bool move_of_row(sqlite3_stmt* r, StockMove& m) {
    std::string base = column_text(r, 2);
    const double line_qty = sqlite3_column_double(r, 7);
    if (!line_movement(BaseMoves(base), line_qty, sqlite3_column_int64(r, 9), sqlite3_column_bytes(r, 10) > 0, m.qty,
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
    std::map<std::pair<int64_t, std::string>, double> running;
    for (StockMove& m : moves) {
        double& on_hand = running[{m.godown, m.batch}];
        if (m.physical) {
            m.qty = round_quantity(m.line_qty - on_hand);
            m.amount = 0;
        }
        on_hand = round_quantity(on_hand + m.qty);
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

std::map<int64_t, StockValue> Books::stock_values(int32_t from, int32_t to, std::map<int64_t, ItemSales>* sales) {
    // The vouchers and the stock lines are each read once, plainly, and joined and ordered
    // here: the same join sorted by SQL costs several times as much. The movements carry
    // what valuing needs; their type name, number and party stay empty.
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
    struct Counted {
        int32_t date = 0;
        const TypeMoves* type = nullptr;  // null: the voucher does not count
        int8_t sale_sign = 0;  // 1 a sale, -1 a credit note, of the sales period; 0 neither
    };
    IdTable<Counted> vouchers(db.scalar("SELECT COALESCE(MAX(id),0) FROM vouchers"),
                              db.scalar("SELECT COUNT(*) FROM vouchers"), Counted{});
    {
        Stmt s(db,
               "SELECT id, date, vtype, posting=1 AND (postdated=0 OR date<=?) FROM vouchers WHERE optional=0 AND "
               "cancelled=0 AND +date<=?");
        s.bind(today).bind(to);
        while (s.step()) {
            auto t = base_of_type.find(sqlite3_column_int64(s.stmt, 2));
            if (t == base_of_type.end()) continue;  // a voucher of no type joins nothing
            Counted c{static_cast<int32_t>(sqlite3_column_int64(s.stmt, 1)), &t->second, 0};
            // The sales side counts what posted_filter admits within the period.
            if (sales && c.date >= from && sqlite3_column_int64(s.stmt, 3) != 0)
                c.sale_sign = t->second.base == "Sales" ? 1 : t->second.base == "Credit Note" ? -1 : 0;
            vouchers.at(sqlite3_column_int64(s.stmt, 0)) = c;
        }
    }
    // Lines are gathered and sorted as small plain records, and each item's movements made
    // once in place: moving whole movements around costs more than the valuation itself.
    struct Line {
        int64_t item, voucher, seq, godown, amount;
        int32_t date;
        bool physical;
        double qty, line_qty;
        const TypeMoves* type;
        uint32_t batch;  // into batches
        bool operator<(const Line& o) const {
            return std::tie(item, date, voucher, seq) < std::tie(o.item, o.date, o.voucher, o.seq);
        }
    };
    struct SalesSum {
        CompensatedSum qty;
        __int128 value = 0;
        bool any = false;
    };
    IdTable<SalesSum> sold(sales ? db.scalar("SELECT COALESCE(MAX(id),0) FROM items") : 0,
                           static_cast<int64_t>(items.size()), SalesSum{});
    std::vector<std::string> batches{""};
    std::unordered_map<std::string, uint32_t> batch_ids{{"", 0}};
    std::vector<Line> lines;
    lines.reserve(static_cast<size_t>(db.scalar("SELECT COUNT(*) FROM inv")));
    {
        Stmt s(db,
               "SELECT voucher, seq, item, godown, batch, qty, amount, role, tracking_no<>'' FROM inv");
        while (s.step()) {
            sqlite3_stmt* r = s.stmt;
            const Counted* v = vouchers.find(sqlite3_column_int64(r, 0));
            if (!v || !v->type) continue;
            Line l{};
            l.line_qty = sqlite3_column_double(r, 5);
            l.amount = sqlite3_column_int64(r, 6);
            l.item = sqlite3_column_int64(r, 2);
            if (v->sale_sign != 0) {
                // As SUM would: a line without a quantity or amount adds nothing to it.
                SalesSum& sum = sold.at(l.item);
                sum.any = true;
                if (sqlite3_column_type(r, 5) != SQLITE_NULL) sum.qty.add(v->sale_sign * l.line_qty);
                sum.value += v->sale_sign * static_cast<__int128>(l.amount);
            }
            if (!line_movement(v->type->moves, l.line_qty, sqlite3_column_int64(r, 7),
                               sqlite3_column_int64(r, 8) != 0, l.qty, l.physical))
                continue;
            l.voucher = sqlite3_column_int64(r, 0);
            l.seq = sqlite3_column_int64(r, 1);
            l.godown = sqlite3_column_int64(r, 3);
            l.date = v->date;
            l.type = v->type;
            if (sqlite3_column_bytes(r, 4) > 0) {
                auto [it, added] = batch_ids.try_emplace(column_text(r, 4), static_cast<uint32_t>(batches.size()));
                if (added) batches.push_back(it->first);
                l.batch = it->second;
            }
            lines.push_back(l);
        }
    }
    if (sales) {
        sales->clear();
        std::vector<std::pair<int64_t, const SalesSum*>> in_order;
        sold.each([&](int64_t item, const SalesSum& sum) {
            if (sum.any) in_order.emplace_back(item, &sum);
        });
        std::sort(in_order.begin(), in_order.end());  // ids beyond the dense run come unordered
        for (const auto& [item, sum] : in_order)
            sales->emplace_hint(sales->end(), item, ItemSales{sum->qty.value(), clamp128(sum->value)});
    }
    // Grouped by item keeping the read order, then each item's lines sorted (they mostly
    // come in order already, vouchers being entered by date).
    std::unordered_map<int64_t, std::vector<uint32_t>> by_item(items.size() + 1);
    int64_t last_item = 0;
    std::vector<uint32_t>* last = nullptr;
    for (uint32_t i = 0; i < lines.size(); ++i) {
        if (!last || lines[i].item != last_item) {
            last_item = lines[i].item;
            last = &by_item[last_item];
        }
        last->push_back(i);
    }
    std::unordered_map<int64_t, std::vector<ItemOpening>> openings;
    for (ItemOpening& o : item_openings(0)) openings[o.item].push_back(std::move(o));

    // Every item of the list, and any other that has openings or moved, in id order.
    std::vector<int64_t> ids;
    ids.reserve(items.size() + by_item.size());
    for (const StockItem& it : items) ids.push_back(it.id);
    for (const auto& [item, at] : openings) ids.push_back(item);
    for (const auto& [item, at] : by_item) ids.push_back(item);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    // One list of movements serves every item in turn: its strings keep their room.
    std::vector<StockMove> moves;
    std::map<int64_t, StockValue> out;
    for (int64_t item : ids) {
        size_t n = 0;
        auto next = [&]() -> StockMove& {
            if (n == moves.size()) moves.emplace_back();
            return moves[n++];
        };
        if (auto o = openings.find(item); o != openings.end())
            for (const ItemOpening& row : o->second) next() = opening_move(row);
        if (auto at = by_item.find(item); at != by_item.end()) {
            auto earlier = [&](uint32_t a, uint32_t b) { return lines[a] < lines[b]; };
            if (!std::is_sorted(at->second.begin(), at->second.end(), earlier))
                std::sort(at->second.begin(), at->second.end(), earlier);
            for (uint32_t i : at->second) {
                const Line& l = lines[i];
                StockMove& m = next();
                m.date = l.date;
                m.voucher = l.voucher;
                m.type.clear();
                m.number.clear();
                m.party = 0;
                m.item = l.item;
                m.godown = l.godown;
                m.batch = batches[l.batch];
                m.qty = l.qty;
                m.amount = l.amount;
                m.physical = l.physical;
                m.line_qty = l.line_qty;
                m.base = l.type->base;
            }
        }
        const std::span<StockMove> item_moves(moves.data(), n);
        settle_counts(item_moves);
        out.emplace_hint(out.end(), item, value_moves(item, item_moves, from, to));
    }
    return out;
}

StockValue Books::value_moves(int64_t item, std::span<const StockMove> moves, int32_t from, int32_t to) {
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

    struct PlaceQty {
        int64_t godown;
        const std::string* batch;
        double qty;
    };
    std::vector<PlaceQty> places;
    int64_t openings_total = 0;
    for (const StockMove& m : moves) {
        if (m.voucher == 0 && m.base == "Opening") openings_total = add_paise(openings_total, m.amount);
        close_years_before(m.date);
        const double q = m.qty;
        on_hand = round_quantity(on_hand + q);
        const bool before = m.date < from;
        if (q > 0) {
            if (!m.physical) {
                double u = static_cast<double>(m.amount) / 100.0 / q;
                layers.push_back({q, u});
                pool = add_paise(pool, m.amount);
                pool_qty = round_quantity(pool_qty + q);
                if (m.amount != 0) last_cost = u;
            }
            if (before) {
                r.opening_qty = round_quantity(r.opening_qty + q);
            } else {
                r.in_qty = round_quantity(r.in_qty + q);
                r.in_value = add_paise(r.in_value, m.amount);
            }
        } else {
            if (std::string_view(m.base) == std::string_view("Debit Note")) {  // lengths first: once per move
                pool = sub_paise(pool, m.amount);
                pool_qty = round_quantity(pool_qty - std::fabs(q));
                take_layers(layers, std::fabs(q), true);
            } else {
                take_layers(layers, std::fabs(q), false);
            }
            if (before) {
                r.opening_qty = round_quantity(r.opening_qty + q);
            } else {
                r.out_qty = round_quantity(r.out_qty + std::fabs(q));
                r.out_value = add_paise(r.out_value, m.amount);
            }
        }
        // An item moves through a handful of places: a short list beats a map lookup per move.
        auto place = std::find_if(places.begin(), places.end(), [&](const PlaceQty& p) {
            return p.godown == m.godown && *p.batch == m.batch;
        });
        if (place == places.end()) place = places.insert(places.end(), PlaceQty{m.godown, &m.batch, 0});
        place->qty = round_quantity(place->qty + q);
    }
    r.closing_qty = round_quantity(r.opening_qty + r.in_qty - r.out_qty);
    for (const PlaceQty& p : places) r.by_place.emplace(std::pair{p.godown, *p.batch}, p.qty);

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
        // They are a leading run when the moves are in date order, as they come from here.
        const auto after = std::find_if(moves.begin(), moves.end(),
                                        [&](const StockMove& m) { return m.date > day_before; });
        if (std::none_of(after, moves.end(), [&](const StockMove& m) { return m.date <= day_before; })) {
            r.opening_value = value_moves(item, moves.first(static_cast<size_t>(after - moves.begin())), books_from,
                                          day_before)
                                  .closing_value;
        } else {
            std::vector<StockMove> earlier;
            for (const StockMove& m : moves)
                if (m.date <= day_before) earlier.push_back(m);
            r.opening_value = value_moves(item, earlier, books_from, day_before).closing_value;
        }
    } else
        r.opening_value = openings_total;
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
    const auto values = stock_values(info.books_from, date);
    for (const StockItem& it : items) total = add_paise(total, values.at(it.id).closing_value);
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
