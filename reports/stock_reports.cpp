/*
 * Builds three stock reports as tables: a stock summary for all items or for one stock group, a
 * list of stock items with closing stock, and item-wise gross profit. Each report reads every
 * item's StockValue once through books.stock_values and then only looks values up, with kNoValue
 * standing in for items that have none. StockSummary walks the stock group tree: walk() emits a
 * group row, totalled with its subgroups through the recursive sum(), and then the group's own
 * items, descending only in detailed mode. Money is held as integer hundredths, divided by 100
 * before a rate is computed and turned back with to_paise.
 */
#include "reports/stock_reports.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/db.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "reports/profit_figures.h"
#include "reports/report_lines.h"

namespace {

using Values = std::map<int64_t, StockValue>;

// The closing value over the closing quantity, as money; "" when either leaves no rate.
std::string rate_text(const StockValue& v) {
    // A zero quantity gives no rate and avoids a division by zero. A closing value of 15000
    // hundredths over 3 units gives 50 per unit, turned back to hundredths for money_text; a rate
    // of exactly 0 also shows blank.
    if (v.closing_qty == 0) return "";
    const double r = (static_cast<double>(v.closing_value) / 100) / v.closing_qty;
    return r == 0 ? std::string() : money_text(to_paise(r));
}

// The rate as a plain quantity with no unit, followed by a percent sign.
std::string gst_text(double rate) { return qty_text(rate, "") + "%"; }

// part as a percentage of whole with two decimals, or "-" when whole is 0: 25 of 200 gives
// "12.50".
std::string percent_text(double part, double whole) {
    if (whole == 0) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", part * 100 / whole);
    return buf;
}

// A default StockValue returned by reference for items with no entry in a values map; being a
// namespace-scope object, it outlives every such reference.
const StockValue kNoValue;

// Items with no opening, inward or outward quantity and no closing value are left out of summary
// rows and group sums.
bool all_zero(const StockValue& v) {
    return v.opening_qty == 0 && v.in_qty == 0 && v.out_qty == 0 && v.closing_value == 0;
}

// Keeps references to the books and the query, so an instance must not outlive either. build()
// fills part_ and moves it into the returned table, so it is meant to be called once per instance.
class StockSummary {
public:
    StockSummary(Books& books, const RQuery& q) : books_(books), q_(q) {}

    RTable build() {
        RTable t;
        // A query id of 0 means the whole stock. An id with no matching group still limits the
        // rows to that id but titles the report as the plain summary.
        const StockGroup* group = q_.id ? books_.stock_group_by_id(q_.id) : nullptr;
        t.title = group ? "Stock Group Summary" : "Stock Summary";
        t.subtitle = (group ? group->name + "   " : books_.info.name + "  ") + date_text(q_.from) + " to " +
                     date_text(q_.to);
        if (q_.c_trans) {
            part_ = RPart({"Particulars", "Opening Qty", "Value", "Inwards Qty", "Value", "Outwards Qty", "Value",
                           "Closing Qty", "Rate", "Value"},
                          {4, 2, 2, 2, 2, 2, 2, 2, 2, 2}, "lrrrrrrrrr");
        } else {
            part_ = RPart({"Particulars", "HSN/SAC", "GST %", "Quantity", "Rate", "Value"}, {6, 2, 1, 2, 2, 2},
                          "lccrrr");
        }
        // Every item valued once, in one pass over the movements; the rows only look values up.
        values_ = books_.stock_values(q_.from, q_.to, nullptr, false);
        walk(q_.id, 0);
        Sum total;
        // A group's total uses sum(), which skips all-zero items. The whole summary adds every
        // item with an empty unit, which never shows, since the total row has no quantity cells.
        if (q_.id != 0) {
            sum(q_.id, total);
        } else {
            for (const StockItem& it : books_.items) add(total, value_of(it.id), "");
        }
        if (q_.c_trans) {
            part_.set_total({"Grand Total", "", money_text(total.opening_value, true), "",
                             money_text(total.in_value, true), "", money_text(total.out_value, true), "",
                             "", money_text(total.closing_value, true)});
        } else {
            part_.set_total({"Grand Total", "", "", "", "", money_text(total.closing_value, true)});
        }
        // Added after set_total, so the line goes to tail_lines below the total.
        opening_stock_line();
        t.parts.push_back(std::move(part_));
        return t;
    }

private:
    // The Trial Balance and the Profit & Loss A/c show an opening stock where this summary
    // totals the closing one: opened from their stock lines, the opening stock stands below
    // the total, so the figure Enter was pressed on is on the screen.
    void opening_stock_line() {
        // Added only for the whole summary opened from the Trial Balance ("tb") or the Profit &
        // Loss A/c ("pl"). The Trial Balance date is the start of the financial year holding
        // q_.from, and the P&L date is q_.from itself. A zero opening value adds nothing, and the
        // figure sits in the last of one cell per heading.
        const bool tb = q_.drilled_from == "tb";
        if (q_.id != 0 || (!tb && q_.drilled_from != "pl")) return;
        const int32_t date = tb ? books_.fy_start(q_.from) : q_.from;
        const int64_t opening = stock_value_at(books_, date);
        if (opening == 0) return;
        std::vector<std::string> cells(part_.heads.size());
        cells.front() = "Opening Stock on " + date_text(date) + (tb ? " (in the Trial Balance)" : " (in the Profit & Loss A/c)");
        cells.back() = money_text(opening, true);
        RLine l(std::move(cells), 0, false, "");
        l.italic = true;
        part_.tail_lines.push_back(std::move(l));
    }

    // same_unit turns false as soon as two added items differ in unit, and group quantities are
    // then shown blank. any marks that at least one item was added.
    struct Sum {
        double opening_qty = 0, in_qty = 0, out_qty = 0, closing_qty = 0;
        int64_t opening_value = 0, in_value = 0, out_value = 0, closing_value = 0;
        bool same_unit = true;
        std::string unit;
        bool any = false;
    };

    // Items missing from values_ read as kNoValue, all zeros.
    const StockValue& value_of(int64_t item) {
        auto it = values_.find(item);
        return it == values_.end() ? kNoValue : it->second;
    }

    static void add(Sum& s, const StockValue& v, const std::string& unit) {
        s.opening_qty += v.opening_qty;
        s.in_qty += v.in_qty;
        s.out_qty += v.out_qty;
        s.closing_qty += v.closing_qty;
        s.opening_value += v.opening_value;
        s.in_value += v.in_value;
        s.out_value += v.out_value;
        s.closing_value += v.closing_value;
        // The first item sets the unit, and any later different unit clears same_unit: adding kg,
        // kg, pcs leaves unit kg and same_unit false.
        if (s.any && unit != s.unit) s.same_unit = false;
        if (!s.any) s.unit = unit;
        s.any = true;
    }

    // Adds the non-zero items of group g, then recurses into each child group. A group listed as
    // its own parent is skipped, which stops it from recursing into itself.
    void sum(int64_t g, Sum& s) {
        for (const StockItem& it : books_.items) {
            if (it.grp != g) continue;
            const StockValue& v = value_of(it.id);
            if (all_zero(v)) continue;
            const Unit* u = books_.unit_by_id(it.unit);
            add(s, v, u ? u->symbol : "");
        }
        for (const StockGroup& sg : books_.stock_groups)
            if (sg.parent == g && sg.id != g) sum(sg.id, s);
    }

    // Group rows come first, then the items directly in g at the same level. A child group is
    // descended into only in detailed mode and only when its row was shown, so a group with no
    // non-zero items hides its whole subtree.
    void walk(int64_t g, int32_t level) {
        for (const StockGroup& sg : books_.stock_groups) {
            if (sg.parent != g || sg.id == g) continue;
            if (group_row(sg, level) && q_.detailed) walk(sg.id, level + 1);
        }
        for (const StockItem& it : books_.items)
            if (it.grp == g) item_row(it, level);
    }

    // Returns false and adds no row when no non-zero item sits anywhere under the group. Names are
    // indented two spaces per level, and the closing rate is shown only when all items share a
    // unit.
    bool group_row(const StockGroup& g, int32_t level) {
        Sum s;
        sum(g.id, s);
        if (!s.any) return false;
        auto qty = [&](double x) { return s.same_unit ? grouped_qty_text(x, s.unit) : std::string(); };
        const std::string name = std::string(2 * level, ' ') + g.name;
        std::vector<std::string> cells;
        if (q_.c_trans) {
            cells = {name,
                     qty(s.opening_qty),
                     money_text(s.opening_value, true),
                     qty(s.in_qty),
                     money_text(s.in_value, true),
                     qty(s.out_qty),
                     money_text(s.out_value, true),
                     qty(s.closing_qty),
                     "",
                     money_text(s.closing_value, true)};
        } else {
            std::string rate;
            if (s.same_unit && s.closing_qty != 0) {
                const double r = (static_cast<double>(s.closing_value) / 100) / s.closing_qty;
                if (r != 0) rate = money_text(to_paise(r));
            }
            cells = {name, "", "", qty(s.closing_qty), rate, money_text(s.closing_value, true)};
        }
        part_.rows.emplace_back(std::move(cells), level, true, drill_key("stock", g.id));
        return true;
    }

    void item_row(const StockItem& it, int32_t level) {
        // The text filter applies only to item rows; group rows and totals still include every
        // item.
        if (!q_.arg.empty() && !contains_ci(it.name, q_.arg)) return;
        const StockValue& v = value_of(it.id);
        if (all_zero(v)) return;
        const std::string unit = books_.item_unit_symbol(it.id);
        const std::string name = std::string(2 * level, ' ') + it.name;
        std::vector<std::string> cells;
        if (q_.c_trans) {
            cells = {name,
                     grouped_qty_text(v.opening_qty, unit),
                     money_text(v.opening_value, true),
                     grouped_qty_text(v.in_qty, unit),
                     money_text(v.in_value, true),
                     grouped_qty_text(v.out_qty, unit),
                     money_text(v.out_value, true),
                     grouped_qty_text(v.closing_qty, unit),
                     rate_text(v),
                     money_text(v.closing_value, true)};
        } else {
            // HSN and GST rate are the ones in force at the period's end date.
            cells = {name,
                     books_.item_hsn(it, q_.to),
                     gst_text(books_.item_gst_rate(it, q_.to)),
                     grouped_qty_text(v.closing_qty, unit),
                     rate_text(v),
                     money_text(v.closing_value, true)};
        }
        // Item rows drill with "item" keys and group rows with "stock" keys.
        part_.rows.emplace_back(std::move(cells), level, false, drill_key("item", it.id));
    }

    Books& books_;
    const RQuery& q_;
    RPart part_;
    Values values_;
};

}  // namespace

RTable stock_summary(Books& books, const RQuery& q) { return StockSummary(books, q).build(); }

// The list stands at q.to, or today when q.to is 0, with values from the start of the books. The
// filter matches the name or the alias, and the total adds only the listed items, all-zero ones
// included.
RTable item_list(Books& books, const RQuery& q) {
    const int32_t d = q.to ? q.to : books.today;
    RTable t;
    t.title = "List of Stock Items";
    t.subtitle = books.info.name + "   stock as at " + date_text(d);
    RPart part({"Stock Item", "Alias", "HSN/SAC", "GST %", "Quantity", "Average Rate", "Taxable Amount"},
               {5, 2, 2, 1, 2, 2, 3}, "lllcrrr");
    const Values values = books.stock_values(books.info.books_from, d, nullptr, false);
    int64_t total = 0;
    for (const StockItem& it : books.items) {
        if (!q.arg.empty() && !contains_ci(it.name + " " + it.alias, q.arg)) continue;
        auto found = values.find(it.id);
        const StockValue& v = found == values.end() ? kNoValue : found->second;  // no copy of its places
        // Each row drills with an "ialter" key, which opens the item form rather than a report.
        part.rows.emplace_back(
            std::vector<std::string>{it.name, it.alias, books.item_hsn(it, d), gst_text(books.item_gst_rate(it, d)),
                                     grouped_qty_text(v.closing_qty, books.item_unit_symbol(it.id)), rate_text(v),
                                     money_text(v.closing_value, true)},
            0, false, drill_key("ialter", it.id));
        total += v.closing_value;
    }
    part.set_total({"Total", "", "", "", "", "", money_text(total, true)});
    t.parts.push_back(std::move(part));
    return t;
}

// For each item sold or returned, the average cost is opening plus inward value over opening plus
// inward quantity. Cost of sales is that average times the sold quantity, and profit is the sales
// value less that cost. Opening 10 units worth 1000 and inwards 10 worth 1400 give an average of
// 120; selling 5 for 750 costs 600 and gives 150 profit, 25.00% on cost and 20.00% on sale.
RTable item_profit(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Item-wise Gross Profit";
    t.subtitle = period_subtitle(books.info.name + " ", q);
    RPart part({"Stock Item", "Sold Qty", "Sales Value", "Avg Cost", "Cost of Sales", "Gross Profit", "% on Cost",
                "% on Sale"},
               {5, 2, 2, 2, 2, 2, 1, 1}, "lrrrrrrr");
    // The sales come from the same read of the stock lines that values every item, in item
    // order; every item sold or returned in the period has a row, also one netting to zero.
    std::map<int64_t, ItemSales> sold;
    const Values values = books.stock_values(q.from, q.to, &sold, false);
    int64_t total_sales = 0, total_cost = 0;
    for (const auto& [item, r] : sold) {
        auto found = values.find(item);
        const StockValue& v = found == values.end() ? kNoValue : found->second;  // no copy of its places
        const double n = v.opening_qty + v.in_qty;
        double a = 0;
        int64_t c = 0;
        // With no opening or inward quantity, the average and cost stay 0, so the whole sale shows
        // as profit and % on cost shows "-".
        if (n > 0) {
            a = static_cast<double>(v.opening_value + v.in_value) / 100 / n;
            c = to_paise(a * r.qty);
        }
        const int64_t p = r.value - c;
        const StockItem* it = books.item_by_id(item);
        // An item or unit no longer found leaves the name or quantity blank, while its figures
        // still count in the totals.
        const Unit* u = it ? books.unit_by_id(it->unit) : nullptr;
        RLine line({it ? it->name : std::string(), u ? grouped_qty_text(r.qty, u->symbol) : std::string(),
                    money_text(r.value, true), a == 0 ? std::string() : money_text(to_paise(a)), money_text(c, true),
                    p == 0 ? std::string() : money_text(p), percent_text(static_cast<double>(p), static_cast<double>(c)),
                    percent_text(static_cast<double>(p), static_cast<double>(r.value))},
                   0, false, drill_key("item", item));
        // One colour character per column: the sixth, Gross Profit, is red for a loss and green
        // otherwise.
        line.colours = std::string(5, ' ') + (p < 0 ? "r" : "g");
        part.rows.push_back(std::move(line));
        total_sales += r.value;
        total_cost += c;
    }
    // Total profit comes from the summed sales and cost, so its percentages are of the totals, not
    // an average of the rows' percentages.
    const int64_t gp = total_sales - total_cost;
    part.set_total({"Total", "", money_text(total_sales, true), "", money_text(total_cost, true), money_text(gp),
                    percent_text(static_cast<double>(gp), static_cast<double>(total_cost)),
                    percent_text(static_cast<double>(gp), static_cast<double>(total_sales))});
    t.parts.push_back(std::move(part));
    return t;
}
