/*
 * Turns the item-wise list of a sales plan into invoice slots. Each valid line becomes one or more
 * targets, each an item's quantity and pre-tax value; an HSN line is split across its items by
 * what came in of each. Targets are cut into pieces, with the number of pieces following value and
 * the total following invoice line counts drawn from the plan's ranges. The pieces are shuffled
 * with the planner's engine and dealt into invoices spread over the days, replacing the planner's
 * slots. Problems with single lines go into the planner's note; a list with nothing sellable
 * throws.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/text_fold.h"
#include "tools/sales_planner.h"

namespace {

// What one line of the list sells of one item.
struct ListTarget {
    int64_t item = 0;
    double qty = 0;
    int64_t value = 0;  // paise, before tax
    double step = 1;    // the smallest piece of it: the item's own quantity step
};

// The items a list line names: its item, or every item with its HSN (and unit) at the start.
std::vector<int64_t> line_items(SalesPlanner& p, const ListLine& l) {
    // An explicit item wins. Otherwise trimmed HSN codes are compared as of the plan's start date,
    // and a unit of 0 accepts items in any unit.
    if (l.item != 0) return {l.item};
    std::vector<int64_t> out;
    const std::string hsn = trim(l.hsn);
    for (const StockItem& it : p.books->items)
        if (trim(p.books->item_hsn(it, p.req.from)) == hsn && (l.unit == 0 || it.unit == l.unit)) out.push_back(it.id);
    return out;
}

// The line split over its items by what came in of each.
void add_targets(SalesPlanner& p, const ListLine& l, const std::vector<int64_t>& items,
                 std::vector<ListTarget>& targets) {
    std::vector<double> weights;
    double total = 0;
    for (int64_t id : items) {
        ItemStock& s = p.item_state(id);
        s.advance_to(p.req.to);
        // Each item's stock is advanced to the plan's end first. Its weight is the quantity that
        // came in, else its opening quantity, else 1, so an item with no movement still gets a
        // share.
        weights.push_back(s.in_qty > 0 ? s.in_qty : s.open_qty > 0 ? s.open_qty : 1);
        total += weights.back();
    }
    double q_left = l.qty;
    int64_t v_left = l.value;
    for (size_t i = 0; i < items.size(); ++i) {
        const double step = p.qty_step(items[i]);
        double q;
        int64_t v;
        if (i + 1 < items.size()) {
            // Every item but the last gets its weighted share floored to whole steps, and the
            // value in proportion. The last item takes what is left, so quantity and value add up
            // exactly. For 10 units over weights 30 and 10 at step 1, 7.5 floors to 7 and the last
            // item gets 3. The 1e-9 keeps a share such as 2.9999999 from flooring to 2.
            q = step * std::floor(l.qty * weights[i] / total / step + 1e-9);
            // A share that floors to zero is skipped, and its part stays for the last item.
            if (q <= 0) continue;
            v = std::llround(static_cast<double>(l.value) * q / l.qty);
            v_left -= v;
            q_left -= q;
        } else {
            if (q_left <= 0) continue;
            q = q_left;
            v = v_left;
        }
        // A with-tax value is brought down to pre-tax at the item's GST rate on the start date:
        // 1180 at 18% gives 1000.
        if (l.with_tax) {
            const StockItem* it = p.books->item_by_id(items[i]);
            const double rate = it ? p.books->item_gst_rate(*it, p.req.from) : 0;
            v = std::llround(static_cast<double>(v) / (1 + rate / 100));
        }
        targets.push_back({items[i], q, v, step});
    }
}

double unit_fraction(SalesPlanner& p) {
    const double f = p.draw_unit();
    // A draw of 1.0 or more is pulled just under 1, so 0.5 plus this stays below 1.5.
    return f >= 1.0 ? std::nextafter(1.0, 0.0) : f;
}

}  // namespace

void parse_item_list(SalesPlanner& p, const std::vector<int32_t>& days) {
    const GenPlan& r = p.req;
    if (r.list.empty()) throw std::runtime_error("List the items (or HSN) with their quantity and value");
    std::vector<ListTarget> targets;
    for (size_t n = 1; n <= r.list.size(); ++n) {
        const ListLine& l = r.list[n - 1];
        const std::string line = "Line " + std::to_string(n) + ": ";
        // A line without a positive quantity and value is noted and skipped. Writing !(l.qty > 0)
        // also rejects a NaN quantity.
        if (!(l.qty > 0) || l.value <= 0) {
            p.note += line + "quantity and value are needed\n";
            continue;
        }
        const std::vector<int64_t> items = line_items(p, l);
        if (items.empty()) {
            p.note += line + "no stock item with HSN " + l.hsn + (l.unit != 0 ? " in that unit" : "") + "\n";
            continue;
        }
        add_targets(p, l, items, targets);
    }
    // When every line was skipped, the first line of the note is given as the reason.
    if (targets.empty())
        throw std::runtime_error("Nothing to sell: " +
                                 (p.note.empty() ? std::string("the list is empty") : p.note.substr(0, p.note.find('\n'))));

    // Invoices and their line counts.
    int64_t invoices = r.ninv;
    if (invoices < 1) {
        invoices = 0;
        // With no fixed invoice count, each day draws a count from a up to pdmax, or exactly a
        // when pdmax is lower. For example, pdmin 2 and pdmax 5 give a span of 4, so 2 to 5
        // invoices a day.
        const int64_t a = r.pdmin >= 1 ? r.pdmin : std::max(r.per_day, 1);
        const uint64_t span = static_cast<uint64_t>(std::max<int64_t>(a, r.pdmax) - a + 1);
        for (size_t d = 0; d < days.size(); ++d) invoices += a + static_cast<int64_t>(p.draw() % span);
    }
    std::vector<int64_t> lines_of;
    int64_t all_lines = 0;
    const uint64_t line_span = static_cast<uint64_t>(r.lmax - r.lmin) + 1;
    for (int64_t i = 0; i < invoices; ++i) {
        lines_of.push_back(r.lmin + static_cast<int64_t>(p.draw() % line_span));
        all_lines += lines_of.back();
    }
    const int64_t t_count = static_cast<int64_t>(targets.size());
    // Every target needs at least one line, so the total is raised to the target count. The last
    // invoice then takes the surplus pieces.
    if (all_lines < t_count) {
        p.note += "More items than invoice lines: some invoices hold more items\n";
        all_lines = t_count;
    }

    // Pieces per target: by value, within what its quantity allows.
    std::vector<int64_t> pieces(targets.size(), 1), caps(targets.size(), 1);
    std::vector<std::pair<double, size_t>> remainders;
    double value_sum = 0;
    for (const ListTarget& t : targets) value_sum += static_cast<double>(t.value);
    if (value_sum < 1) value_sum = 1;
    // Each target starts with one piece, and the spare lines are shared by value, truncated. A cap
    // keeps any piece from falling below one step. With 8 spare lines and values 300 and 100, the
    // shares are 6 and 2, giving 7 and 3 pieces.
    int64_t placed = t_count;
    for (size_t i = 0; i < targets.size(); ++i) {
        const double m = std::floor(targets[i].qty / targets[i].step + 1e-9);
        caps[i] = m > 1 ? static_cast<int64_t>(std::min(m, 9e18)) : 1;
        const double extra = m > 1 ? m - 1 : 0;
        const double x = static_cast<double>(targets[i].value) * static_cast<double>(all_lines - t_count) / value_sum;
        const int64_t more = static_cast<int64_t>(std::min(extra, std::trunc(x)));
        pieces[i] += more;
        placed += more;
        remainders.emplace_back(x - std::trunc(x), i);
    }
    // Leftover lines go by largest remainder, ties to the higher index, one per target per pass.
    // There are at most four passes and no target passes its cap, so placed may end below
    // all_lines.
    std::sort(remainders.begin(), remainders.end(),
              [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second > b.second; });
    for (int pass = 0; pass < 4 && placed < all_lines; ++pass)
        for (const auto& [rest, i] : remainders) {
            if (placed >= all_lines) break;
            if (pieces[i] < caps[i]) ++pieces[i], ++placed;
        }

    // Cutting each target into its pieces by random weights.
    std::vector<SlotLine> cut;
    for (size_t t = 0; t < targets.size(); ++t) {
        const ListTarget& target = targets[t];
        const int64_t b = pieces[t];
        std::vector<double> weights;
        double g = 0;
        for (int64_t j = 0; j < b; ++j) {
            // Weights between 0.5 and 1.5 keep one target's pieces within about a factor of three
            // of each other.
            weights.push_back(0.5 + unit_fraction(p));
            g += weights.back();
        }
        double q_left = target.qty;
        int64_t v_left = target.value;
        const double st = p.qty_step(target.item);
        for (int64_t j = 1; j <= b; ++j) {
            double x;
            int64_t y;
            if (j < b) {
                // Each piece but the last is at least one step. It is cut back when taking it
                // would leave less than one step for each piece still to come, and a piece that
                // falls to zero is skipped.
                x = std::max(st * std::floor(weights[static_cast<size_t>(j - 1)] * target.qty / g / st + 1e-9), target.step);
                const double need = static_cast<double>(b - j) * target.step;
                if (need - 1e-9 > q_left - x) x = st * std::floor((q_left - need) / st + 1e-9);
                if (x <= 0) continue;
                y = std::llround(static_cast<double>(target.value) * x / target.qty);
                // With txro set, each such value is rounded to the nearest 100 paise. The last
                // piece absorbs the difference, so the target's value is kept.
                if (r.txro) y = (y + 50) / 100 * 100;
                v_left -= y;
                q_left -= x;
            } else {
                if (q_left <= 0) continue;
                x = q_left;
                y = v_left;
            }
            cut.push_back({target.item, std::round(x * 1000) / 1000, y});
        }
    }
    // A uniform shuffle drawn from the run's engine, the same on every machine.
    for (size_t i = cut.size(); i > 1; --i) std::swap(cut[i - 1], cut[p.draw() % i]);

    p.slots.clear();
    size_t next = 0;
    const int64_t n_days = static_cast<int64_t>(days.size());
    // The loop also stops when the pieces run out, so there can be fewer slots than invoices.
    for (int64_t i = 0; i < invoices && next < cut.size(); ++i) {
        SaleSlot slot;
        // Invoices are spread evenly over the days. With 3 days and 6 invoices, invoices 0-1 fall
        // on the first day, 2-3 on the second and 4-5 on the third.
        slot.date = days[static_cast<size_t>(n_days * i / invoices)];
        slot.party = r.party;
        // The last invoice takes every remaining piece, whatever count it drew.
        const size_t take = i == invoices - 1 ? cut.size() - next : static_cast<size_t>(lines_of[static_cast<size_t>(i)]);
        for (size_t k = 0; k < take && next < cut.size(); ++k, ++next) {
            const SlotLine& piece = cut[next];
            // Pieces of one item dealt into the same invoice merge into one line, so an invoice
            // can show fewer lines than it drew.
            auto same = std::find_if(slot.lines.begin(), slot.lines.end(),
                                     [&](const SlotLine& l) { return l.item == piece.item; });
            if (same != slot.lines.end()) {
                same->qty += piece.qty;
                same->value += piece.value;
            } else {
                slot.lines.push_back(piece);
            }
        }
        p.slots.push_back(std::move(slot));
    }
}
