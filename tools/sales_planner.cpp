/*
 * Plans generated sales. The SalesPlanner constructor runs plan_sales, which checks the request,
 * lists the working days, reads the profit settings, loads every item's stock state and fills the
 * slots from receipts, from an item list or from an amount spread by weights. step later turns the
 * slots into sales a given number at a time. When a profit amount is asked for, search_profit runs
 * whole trial planners at guessed percentages until one yields it.
 */
#include "tools/sales_planner.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "tools/profit_settings.h"

namespace {

// The weekday of a date by its day count from 1 January 1970, a Thursday.
const std::string& weekday_name(int32_t date) {
    static const std::string names[7] = {"Thursday", "Friday",  "Saturday", "Sunday",
                                         "Monday",   "Tuesday", "Wednesday"};
    const int32_t d = date_to_days(date);
    // The double modulo keeps day counts before 1970 in 0..6: day 0 is a Thursday, and day 4 is a
    // Monday.
    return names[((d % 7) + 7) % 7];
}

// Whole rupees of paise, halves away from zero.
int64_t whole_rupees(double paise) { return static_cast<int64_t>(std::llround(paise / 100.0)) * 100; }

// One invoice of the "avg" and "total" bases before its amount is known.
struct DayWeight {
    int32_t date;
    double weight;
};

double invoice_weight(SalesPlanner& p) {
    const double u = p.draw_unit();
    // Weights run from 0.6 to 1.4, so one invoice is at most about 2.3 times the size of another.
    return u >= 1.0 ? 1.4 : 0.6 + 0.8 * u;
}

void plan_amounts(SalesPlanner& p) {
    const GenPlan& r = p.req;
    const std::vector<int32_t>& days = p.days;
    const int64_t n_days = static_cast<int64_t>(days.size());
    std::vector<DayWeight> invoices;
    // Invoices are spread evenly on the "total" basis when a count is given or no per-day range is
    // set.
    const bool even = r.basis == "total" && (r.count >= 1 || (r.pdmin <= 0 && r.pdmax <= 0));
    if (even) {
        // Without a count, two invoices are made for each working day.
        const int64_t n = r.count >= 1 ? r.count : 2 * n_days;
        invoices.reserve(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) {
            // i*n_days/n places the invoices across the days in order: 5 invoices over 2 days put
            // i=0,1,2 on the first day and i=3,4 on the second.
            const int32_t date = days[static_cast<size_t>(i * n_days / n)];
            invoices.push_back({date, invoice_weight(p)});
        }
    } else {
        // Each day gets k invoices, drawn from pdmin (or per_day, at least 1) up to the larger of
        // pdmax and that value.
        const int64_t k0 = r.pdmin >= 1 ? r.pdmin : std::max(r.per_day, 1);
        const int64_t hi = std::max<int64_t>(r.pdmax, k0);
        for (int32_t date : days) {
            const int64_t k = k0 + static_cast<int64_t>(p.draw() % static_cast<uint64_t>(hi - k0 + 1));
            for (int64_t j = 0; j < k; ++j) invoices.push_back({date, invoice_weight(p)});
        }
    }
    // The "avg" basis multiplies the daily average by the number of working days in 128 bits, then
    // clamps the result back.
    const int64_t amount = r.basis == "avg" ? clamp128(static_cast<__int128>(n_days) * r.avg) : r.total;
    if (amount < 1) throw std::runtime_error("Give the amount of sales");
    double sum = 0;
    for (const DayWeight& d : invoices) sum += d.weight;
    int64_t left = amount;
    for (size_t i = 0; i < invoices.size(); ++i) {
        int64_t share;
        if (i + 1 < invoices.size()) {
            // Each share is its weight's part of the amount, in whole rupees. Shares that round to
            // 0 are skipped. The last invoice takes whatever is left, so the slots add up to the
            // amount when anything remains.
            share = whole_rupees(static_cast<double>(amount) * invoices[i].weight / sum);
            if (share <= 0) continue;
            left -= share;
        } else {
            if (left <= 0) continue;
            share = left;
        }
        SaleSlot s;
        s.date = invoices[i].date;
        s.amount = share;
        s.party = r.party;
        p.slots.push_back(std::move(s));
    }
}

// The profit % that yields the profit amount asked, by trial runs.
void search_profit(SalesPlanner& p) {
    const double want = static_cast<double>(p.req.pamt);
    int64_t taxable = 0;
    // The trial at 10 % is run mainly to learn the sale value without tax, which the profit must
    // stay below.
    const double z0 = p.profit_at(10, &taxable);
    if (p.req.pamt >= taxable)
        throw std::runtime_error("The profit (" + money_text(p.req.pamt, true) +
                                 ") must be less than the sale value without tax (" + money_text(taxable, true) + ")");
    // The first guess treats the profit as on cost: taxable T and profit P give a cost of T-P and
    // a % of 100P/(T-P). For example, T 110,000 and P 10,000 give 10 %.
    double x = 100.0 * want / (static_cast<double>(taxable) - want);
    if (!(x > 0)) x = 0;
    double z = p.profit_at(x, nullptr);
    double prev_x = 10, prev_z = z0;
    // At most six more trials are run, stopping once the profit is within half a percent of what
    // was asked.
    for (int i = 0; i < 6 && std::fabs(z - want) > 0.005 * want; ++i) {
        double m;
        // When the last two trials differ by less than 1, a secant step would divide by almost
        // zero, so x is scaled by want over z instead.
        if (std::fabs(prev_z - z) < 1) {
            m = z > 1 ? x * want / z : x * want;
        } else {
            m = x + (want - z) * (x - prev_x) / (z - prev_z);
        }
        // A NaN step keeps the last x. Any other step is held between 0 and 1000 %.
        m = std::isnan(m) ? x : std::clamp(m, 0.0, 1000.0);
        prev_x = x;
        prev_z = z;
        x = m;
        z = p.profit_at(m, nullptr);
    }
    // The % found applies to every loaded item and to the run as a whole.
    for (auto& [id, s] : p.items) s.pct = x;
    p.pct = x;
}

}  // namespace

bool is_working_day(const GenPlan& req, int32_t date) {
    return !req.hol.count(date) && !req.off.count(weekday_name(date));
}

void ItemStock::advance_to(int32_t date) {
    while (next < moves.size() && moves[next].date <= date) {
        const StockMove& m = moves[next];
        on_hand += m.qty;
        batches[m.batch] += m.qty;
        // Goods moved between godowns or sold and returned cost nothing new.
        if (m.qty > 0 && !m.physical && !m.transfer && m.base != "Credit Note") {
            (m.date == 0 ? open_qty : in_qty) += m.qty;
            in_value += static_cast<double>(m.amount) / 100.0;
        }
        ++next;
    }
}

double ItemStock::unit_cost() const {
    const double q = in_qty + open_qty;
    // The average cost of opening and inward stock, or the standard rate when there is no quantity
    // or no value.
    return q > 0 && in_value > 0 ? in_value / q : std_cost;
}

SalesPlanner::SalesPlanner(Books& b, const GenPlan& request) : books(&b), req(request) { plan_sales(*this); }

double SalesPlanner::draw_unit() {
    const uint64_t first = draw();
    const uint64_t second = draw();
    // The second draw is shifted 32 bits above the first, and the result is scaled by 2^-64.
    // Rounding to a double can reach exactly 1.0, the case invoice_weight checks for.
    return static_cast<double>((second << 32) | first) * 0x1p-64;
}

double SalesPlanner::step_of(const StockItem* item, const std::string& setting) const {
    const std::string dec = trim(setting);
    // The item's own "Yes" or "No" wins. A blank setting follows the run's qdec.
    const bool decimals = dec.empty() ? req.qdec : dec == "Yes";
    if (!decimals || !item) return 1;
    const Unit* unit = books->unit_by_id(item->unit);
    const int d = unit ? std::clamp(unit->decimals, 0, 3) : 0;
    // The unit's decimals are held to 0..3: 2 decimals give a step of 0.01.
    return 1.0 / std::pow(10.0, d);
}

double SalesPlanner::qty_step(int64_t item) const {
    auto it = items.find(item);
    // An item that is not loaded gets a step worked out without its own decimals setting.
    return it == items.end() ? step_of(books->item_by_id(item), "") : it->second.step;
}

ItemStock& SalesPlanner::item_state(int64_t item) {
    auto found = items.find(item);
    if (found != items.end()) return found->second;
    // The first call loads the item and caches it. std::map keeps the entry's address fixed, which
    // the pointers stored in p.order rely on.
    ItemStock& s = items[item];
    s.moves = books->stock_moves(item, req.to);
    // A stable sort keeps same-date moves in the books' order for advance_to to replay.
    std::stable_sort(s.moves.begin(), s.moves.end(),
                     [](const StockMove& a, const StockMove& b) { return a.date < b.date; });
    // The item's own % only in the per-item mode; a % given for the run wins over both.
    s.pct = load_profit_settings(*books, item);
    if (req.ppct >= 0) s.pct = req.ppct;
    const StockItem* it = books->item_by_id(item);
    s.std_cost = it ? it->std_rate : 0;
    s.batched = it && it->batches;
    const ItemLimits limits = item_limits(*books, item);
    s.min = limits.min;
    s.max = limits.max;
    s.dec = limits.dec;
    s.step = step_of(it, s.dec);
    return s;
}

void plan_sales(SalesPlanner& p) {
    GenPlan& r = p.req;
    // A seed of 0 is replaced by a fixed seed.
    p.rng.seed(r.seed == 0 ? 12345u : r.seed);
    p.on_sale = false;
    p.pct = 0;
    if (r.vtype == 0 || r.sales == 0) throw std::runtime_error("Choose the sales voucher type and the sales ledger");
    if (r.basis != "receipts" && r.party == 0)
        throw std::runtime_error("Choose the party (e.g. Cash) for the invoices");
    // An invoice has at least one line, and the maximum never falls below the minimum.
    r.lmin = std::max(r.lmin, 1);
    r.lmax = std::max(r.lmax, r.lmin);

    // A "from" date of 0 or an invalid date leaves the days empty, which throws just below.
    if (r.from != 0 && valid_date(r.from) && valid_date(r.to))
        for (int32_t d = r.from; d <= r.to; d = add_days(d, 1))
            if (is_working_day(r, d)) p.days.push_back(d);
    if (p.days.empty()) throw std::runtime_error("No working day in these dates");

    const std::string mode = p.books->meta("profit_mode", "same");
    // Prices are set on sale value only when no profit amount is asked for.
    p.on_sale = p.books->meta("profit_basis", "cost") == "sale" && r.pamt <= 0;
    // -1 stands for item mode, where each item's own % applies.
    p.pct = r.ppct >= 0 ? r.ppct : mode == "item" ? -1 : setting_number(*p.books, "profit_margin", "10");

    p.first_godown = p.books->godowns.empty() ? 0 : p.books->godowns.front().id;
    p.order.reserve(p.books->items.size());
    // Every item's state is loaded up front, in the books' order.
    for (const StockItem& it : p.books->items) p.order.emplace_back(it.id, &p.item_state(it.id));

    if (r.basis == "receipts") {
        collect_receipts(p);
    } else if (r.basis == "items") {
        parse_item_list(p, p.days);
    } else {
        plan_amounts(p);
    }
    if (r.pamt > 0 && r.basis != "items") search_profit(p);
}

double SalesPlanner::profit_at(double at, int64_t* total) {
    // The trial request has its % fixed and no profit amount, so the nested planner does not start
    // a search of its own.
    GenPlan r = req;
    r.ppct = at;
    r.pamt = 0;
    SalesPlanner trial(*books, r);
    trial.on_sale = false;  // the final run of a profit search prices on cost
    // Runs the trial through all of its slots, 2000 at a time.
    while (trial.step(2000)) {
    }
    __int128 taxable = 0, cost = 0;
    for (const PlannedSale& s : trial.sales) {
        taxable += s.taxable;
        cost += s.cost;
    }
    if (total) *total = clamp128(taxable);
    // The profit is the taxable total minus the cost, both summed in 128 bits.
    return static_cast<double>(taxable - cost);
}

bool SalesPlanner::step(int n) {
    for (int i = 0; i < n && next_slot < slots.size(); ++i) {
        SaleSlot& slot = slots[next_slot];
        ++next_slot;
        // Slots made without lines get them from allocate_stock. Slots that came with lines go to
        // fill_listed.
        if (slot.lines.empty()) {
            allocate_stock(*this, slot);
        } else {
            fill_listed(slot);
        }
    }
    // Returns true while slots remain, so callers keep calling until it returns false.
    return next_slot < slots.size();
}
