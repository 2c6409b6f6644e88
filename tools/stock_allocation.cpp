/*
 * Turns each slot of a run into a sales voucher over the stock the planner tracks. allocate_stock
 * lists the items saleable on the slot's date, draws some by weight and gives each a share of the
 * slot's amount through take_line. It then tops up and fills in from other items, and closes the
 * gap with single steps and a spread. fill_listed takes the preset lines of the items basis as
 * they stand. Both build the invoice in the planner's made, spent and cost_total, cleared first by
 * start_invoice. finish_sale builds the voucher, rounds or corrects its total, validates it, and
 * only then takes the quantities out of stock.
 */
#include <algorithm>
#include <cmath>

#include "core/dates.h"
#include "core/number_text.h"
#include "tools/profit_settings.h"
#include "tools/sales_planner.h"

namespace {

// The multiplier for a GST percent: 18 gives 1.18.
double with_tax(double gst) { return gst / 100 + 1; }

// Paise a line amount may move by, held within +-9e18 like every generated amount.
int64_t add_paise(int64_t amount, double delta_rupees) {
    return clamp128(static_cast<__int128>(amount) + to_paise(delta_rupees));
}

// Rupees rounded to paise, halves away from zero.
double round_paise(double rupees) { return static_cast<double>(std::llround(rupees * 100)) / 100; }

// One more step of a made line: its value without tax (rupees) at the line's own rate.
double step_value(const MadeLine& m) {
    // Uses the line's own average rate, so a top-up keeps the line's rate. Example: 50000 paise
    // over 10 units with a step of 1 gives 50 rupees a step.
    return static_cast<double>(m.line.amount) / 100.0 / m.line.qty * m.step;
}

// Adds extra steps to a made line at its own rate; what it adds, in rupees without tax.
double add_steps(SalesPlanner& p, MadeLine& m, double extra) {
    const double unit = step_value(m);
    p.cost_total += m.cost * m.step * extra;
    // Quantities are held to three decimals, so repeated fractional steps don't drift.
    m.line.qty = std::round((m.line.qty + m.step * extra) * 1000) / 1000;
    const int64_t before = m.line.amount;
    m.line.amount = add_paise(m.line.amount, unit * extra);
    // Returns what the amount actually moved after paise rounding and clamping, so spent follows
    // the line rather than the value asked for.
    return static_cast<double>(m.line.amount - before) / 100.0;
}

// Candidates of the slot's date: every item with stock (or any item when negative stock is
// allowed) and a sales rate above 0, in the books' item order.
std::vector<StockCandidate> candidates_at(SalesPlanner& p, int32_t date) {
    std::vector<StockCandidate> out;
    const bool neg = p.req.neg;
    for (const auto& [id, state] : p.order) {
        // An item deleted in another window since the run began is sold no more.
        const StockItem* item = p.books->item_by_id(id);
        if (!item) continue;
        ItemStock& s = *state;
        // The item is brought up to the slot's date before its stock is read.
        s.advance_to(date);
        // Without negative stock, an item needs at least one whole step on hand.
        if (!neg && s.on_hand < s.step) continue;
        StockCandidate c;
        c.item = item->id;
        c.step = s.step;
        c.cost = s.unit_cost();
        c.rate = sales_rate(c.cost, s.pct, p.on_sale);
        // The negated test also drops a rate that is not a number.
        if (!(c.rate > 0)) continue;
        // Weight prefers the quantity that came in, then the opening quantity, else 1.
        c.weight = s.in_qty > 0 ? s.in_qty : s.open_qty > 0 ? s.open_qty : 1;
        if (s.batched) {
            // The batch with the most stock is sold from. With negative stock any named batch
            // qualifies, otherwise only one holding more than 0. Unnamed batches are never picked,
            // and an item with no qualifying batch is skipped.
            double best = neg ? -1e18 : 0;
            const std::string* name = nullptr;
            for (const auto& [batch, qty] : s.batches)
                if (!batch.empty() && qty > best) best = qty, name = &batch;
            if (!name) continue;
            c.batch = *name;
            // With negative stock the limit is the item's whole on-hand quantity, not the batch's.
            c.avail = neg ? s.on_hand : best;
        } else {
            c.avail = s.on_hand;
        }
        // GST is looked up once per item per date and reused while slots share that date.
        if (s.gst_date != date) {
            s.gst = p.books->item_gst_rate(*item, date);
            s.gst_date = date;
        }
        c.gst = s.gst;
        out.push_back(std::move(c));
    }
    return out;
}

// The made line whose next step with tax comes closest to what is left, within its limits.
MadeLine* closest_step(SalesPlanner& p, double left) {
    MadeLine* best = nullptr;
    double best_gap = 0;
    for (MadeLine& m : p.made) {
        const double v = step_value(m) * with_tax(m.gst);
        // A step is skipped when its value with tax is not positive or is over twice what is left,
        // since it would then overshoot by more than it closes.
        if (!(v > 0) || v > 2 * left) continue;
        if (m.state->max > 0 && m.line.qty + m.step > m.state->max + 1e-9) continue;
        if (!p.req.neg && m.line.qty + m.step > m.state->on_hand + 1e-9) continue;
        const double gap = std::fabs(v - left);
        // On a tie the earlier line stays.
        if (!best || gap < best_gap) best = &m, best_gap = gap;
    }
    return best;
}

// Spreads what is still off the slot's amount over the lines; the last takes the rest.
void spread_rest(SalesPlanner& p, double rest) {
    const double n = static_cast<double>(p.made.size());
    // Each line but the last takes an equal share with tax. The last takes whatever the others
    // left after their rounding.
    const double share = rest / n;
    for (size_t i = 0; i < p.made.size(); ++i) {
        MadeLine& m = p.made[i];
        const bool last = i + 1 == p.made.size();
        int64_t delta = to_paise((last ? rest : share) / with_tax(m.gst));
        // With txro the other lines move by whole rupees, truncated toward zero. Example: 9.50
        // over two lines at 0% GST gives 4.75, cut to 4.00, and the last line takes 5.50.
        if (!last && p.req.txro) delta = delta / 100 * 100;
        // A line never falls below 1 paisa; what it cannot give up stays in rest for the lines
        // after it.
        if (m.line.amount + static_cast<__int128>(delta) < 1) delta = 1 - m.line.amount;
        m.line.amount = clamp128(static_cast<__int128>(m.line.amount) + delta);
        rest -= static_cast<double>(delta) / 100.0 * with_tax(m.gst);
    }
}

}  // namespace

void SalesPlanner::start_invoice(double amount_rupees) {
    made.clear();
    spent = 0;
    cost_total = 0;
    // budget_a is the whole invoice amount in rupees with tax. take_line checks the
    // minimum-quantity case against it.
    budget_a = amount_rupees;
}

bool SalesPlanner::take_line(const StockCandidate& c, double budget) {
    ItemStock& s = item_state(c.item);
    const double step = s.step;
    const double rate_tax = with_tax(c.gst) * c.rate;
    const auto cap = [&](double q) {
        if (s.max > 0) q = std::min(q, std::floor(s.max / step + 1e-9) * step);
        if (!req.neg) q = std::min(q, std::floor(c.avail / step + 1e-9) * step);
        return q;
    };
    // Whole steps the budget buys at the rate with tax, held to the item's maximum and, without
    // negative stock, to what is available. Example: 1000 at rate 100 and 18% GST buys floor(1000
    // / 118) = 8 units at step 1, valued 800 and adding 944 to spent. The 1e-9 keeps an exact fit
    // from flooring a step short.
    double q = cap(std::floor(budget / rate_tax / step + 1e-9) * step);
    // Below the item's minimum, the quantity is raised to it in whole steps. This holds only when
    // the rest of the whole invoice, not just this line's budget, pays for it with tax; half a
    // paisa of slack lets an exact fit through.
    if (s.min > 0 && s.min > q) {
        q = cap(std::ceil(s.min / step - 1e-9) * step);
        if (budget_a - spent + 0.005 < rate_tax * q || q <= 0) return false;
    } else if (q <= 0) {
        return false;
    }
    double value = c.rate * q;
    // With txro the value is cut to whole rupees, which can leave it at 0 and so refuse the line.
    if (req.txro) value = std::floor(value);
    if (!(value > 0)) return false;
    MadeLine m;
    m.line.item = c.item;
    m.line.godown = first_godown;
    m.line.batch = c.batch;
    m.line.qty = q;
    m.line.amount = to_paise(value);
    m.gst = c.gst;
    m.step = step;
    m.cost = c.cost;
    m.state = &s;
    spent += static_cast<double>(m.line.amount) / 100.0 * with_tax(c.gst);
    cost_total += q * c.cost;
    made.push_back(std::move(m));
    return true;
}

bool allocate_stock(SalesPlanner& p, SaleSlot& slot) {
    // Slot amounts are in paise; the allocation works in rupees with tax.
    const double a = static_cast<double>(slot.amount) / 100.0;
    p.start_invoice(a);
    std::vector<StockCandidate> all = candidates_at(p, slot.date);
    if (all.empty()) {
        p.note += date_text(slot.date) + ": no stock to sell (" + money_text(slot.amount, true) + " not made)\n";
        return false;
    }
    // Only items of which one step fits the amount, unless none does.
    const auto too_dear = [a](const StockCandidate& c) { return with_tax(c.gst) * c.rate * c.step > a; };
    std::vector<StockCandidate> left = std::move(all);
    // Items whose single step costs more than the whole amount are dropped, unless that would drop
    // every item.
    if (!std::all_of(left.begin(), left.end(), too_dear)) std::erase_if(left, too_dear);

    // The line count is uniform in [lmin, lmax] and never more than the items left. Example: lmin
    // 2 and lmax 4 give a span of 3, so 2, 3 or 4 lines.
    const uint64_t span = static_cast<uint64_t>(p.req.lmax) - static_cast<uint64_t>(p.req.lmin) + 1;
    const size_t lines = std::min(left.size(), static_cast<size_t>(p.req.lmin + p.draw() % span));

    // Chosen by weight, without putting back.
    std::vector<StockCandidate> chosen;
    for (size_t n = 0; n < lines; ++n) {
        double sum = 0;
        for (const StockCandidate& c : left) sum += c.weight;
        double u = p.draw_unit();
        // Keeping u below 1 keeps x under the weight sum, so the scan picks an item; the last item
        // is the fallback against float rounding.
        if (u >= 1.0) u = std::nextafter(1.0, 0.0);
        double x = u * sum;
        size_t pick = left.size() - 1;
        for (size_t i = 0; i < left.size(); ++i) {
            x -= left[i].weight;
            if (x <= 0) {
                pick = i;
                break;
            }
        }
        chosen.push_back(left[pick]);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
    }

    std::vector<double> shares;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const double u = p.draw_unit();
        // Each share lies in [0.5, 1.5], so no chosen line is offered more than three times
        // another's share.
        shares.push_back(u >= 1.0 ? 1.5 : 0.5 + u);
    }
    for (size_t i = 0; i < chosen.size(); ++i) {
        double later = 0;
        for (size_t j = i; j < chosen.size(); ++j) later += shares[j];
        // Each line gets its share, among the shares not yet used, of what is still unspent, so
        // the last chosen line is offered all that remains. Example: shares 1.0 and 0.5 of 300
        // give the first 200; if it spends 177, the second is offered 123. A refused item returns
        // to left for the fill-in.
        if (!p.take_line(chosen[i], (a - p.spent) * shares[i] / later)) left.push_back(chosen[i]);
    }

    // Top up the cheapest lines first; ties keep their order so one seed gives one plan.
    std::vector<size_t> by_rate(p.made.size());
    for (size_t i = 0; i < by_rate.size(); ++i) by_rate[i] = i;
    const auto unit_price = [&](size_t i) {
        return static_cast<double>(p.made[i].line.amount) / p.made[i].line.qty;
    };
    // Cheapest per unit first, by paise per unit.
    std::stable_sort(by_rate.begin(), by_rate.end(), [&](size_t x, size_t y) { return unit_price(x) < unit_price(y); });
    for (size_t i : by_rate) {
        MadeLine& m = p.made[i];
        const double unit = step_value(m);
        const double unit_tax = unit * with_tax(m.gst);
        if (!(unit > 0)) continue;
        // Whole steps of this line that fit the unspent amount with tax, held to the item's
        // maximum and to its stock.
        double extra = std::floor((a - p.spent) / unit_tax + 1e-9);
        if (m.state->max > 0) extra = std::min(extra, std::floor((m.state->max - m.line.qty) / m.step + 1e-9));
        if (!p.req.neg) extra = std::min(extra, std::floor((m.state->on_hand - m.line.qty) / m.step + 1e-9));
        if (extra >= 1) p.spent += add_steps(p, m, extra) * with_tax(m.gst);
    }

    // Up to eight random items from left fill in while more than 1% of the amount, and more than 1
    // rupee, is unspent. Example: for 5000 the loop stops once 50 or less remains.
    for (int n = 0; n < 8 && a - p.spent > std::max(0.01 * a, 1.0) && !left.empty(); ++n) {
        const size_t i = p.draw() % left.size();
        const StockCandidate c = left[i];
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
        p.take_line(c, a - p.spent);
    }

    // When no line could be made, one step of the chosen item cheapest with tax is priced so that
    // with tax it comes to the whole amount. spent becomes a, so rest below starts at 0.
    if (p.made.empty() && !chosen.empty()) {
        const StockCandidate* low = &chosen.front();
        for (const StockCandidate& c : chosen)
            if (with_tax(c.gst) * c.rate < with_tax(low->gst) * low->rate) low = &c;
        const double step = low->step;
        if (p.req.neg || step <= low->avail) {
            MadeLine m;
            m.line.item = low->item;
            m.line.godown = p.first_godown;
            m.line.batch = low->batch;
            m.line.qty = step;
            m.line.amount = to_paise(a / with_tax(low->gst));
            m.gst = low->gst;
            m.step = step;
            m.cost = low->cost;
            m.state = &p.item_state(low->item);
            p.cost_total += step * low->cost;
            p.spent = a;
            p.made.push_back(std::move(m));
        }
    }
    if (p.made.empty()) {
        p.note += date_text(slot.date) + ": not enough stock for " + money_text(slot.amount, true) + "\n";
        return false;
    }

    double rest = a - p.spent;
    // Up to three single steps close the gap while more than half a paisa is left. A step may
    // overshoot, leaving rest negative for the spread.
    for (int n = 0; n < 3 && rest > 0.004; ++n) {
        MadeLine* m = closest_step(p, rest);
        if (!m) break;
        const double v = step_value(*m) * with_tax(m->gst);
        add_steps(p, *m, 1);
        rest -= v;
    }
    if (std::fabs(rest) > 0.004) spread_rest(p, rest);

    for (MadeLine& m : p.made)
        m.line.rate = m.line.qty > 0 ? round_paise(static_cast<double>(m.line.amount) / 100.0 / m.line.qty) : 0;
    return p.finish_sale(slot.date, slot.party, p.made, slot.amount, p.cost_total, slot.receipt);
}

bool SalesPlanner::fill_listed(SaleSlot& slot) {
    start_invoice(0);
    for (const SlotLine& l : slot.lines) {
        ItemStock& s = item_state(l.item);
        // Listed lines take quantity and value as given, without take_line's stock or limit
        // checks. The state is still advanced so its batches and unit cost are current.
        s.advance_to(slot.date);
        MadeLine m;
        m.line.item = l.item;
        m.line.godown = first_godown;
        m.line.qty = l.qty;
        m.line.amount = l.value;
        m.line.rate = l.qty > 0 ? round_paise(static_cast<double>(l.value) / 100.0 / l.qty) : 0;
        if (s.batched) {
            double best = -1e18;
            std::string name = "Primary";
            bool any = false;
            for (const auto& [batch, qty] : s.batches)
                if (qty > best) best = qty, name = batch, any = true;
            m.line.batch = any ? name : "Primary";
        }
        m.step = s.step;
        m.cost = s.unit_cost();
        m.state = &s;
        const StockItem* it = books->item_by_id(l.item);
        // An item deleted since the run began is sold at 0% GST.
        m.gst = it ? books->item_gst_rate(*it, slot.date) : 0;
        cost_total += l.qty * m.cost;
        made.push_back(std::move(m));
    }
    // A target of 0 matters only on the receipts basis; otherwise rounding works from the
    // voucher's own total.
    return finish_sale(slot.date, slot.party, made, 0, cost_total, 0);
}

bool SalesPlanner::finish_sale(int32_t date, int64_t party, std::vector<MadeLine>& lines, int64_t target, double cost,
                               int64_t receipt) {
    // Interstate only when the party is a ledger the books have and mark as interstate; otherwise
    // CGST and SGST apply.
    const bool interstate = books->ledger_by_id(party) && books->is_interstate(party);
    const SaleContext ctx{req, date, party, lines, interstate, *books};
    Voucher v = make_sale(ctx, 0);
    // The first entry is the party's debit, which is the invoice total in paise.
    const int64_t total = v.entries.front().amount;
    if (req.round && req.roundl != 0) {
        const int64_t want =
            req.basis == "receipts" ? target : (total >= 0 ? (total + 50) / 100 : (total - 50) / 100) * 100;
        if (want != total) v = make_sale(ctx, want - total);
    } else if (req.basis == "receipts" && total != target && !lines.empty()) {
        // Without rounding, the receipts basis moves the last line's value by the gap and builds
        // the voucher again, with tax worked out afresh.
        lines.back().line.amount = clamp128(static_cast<__int128>(lines.back().line.amount) + target - total);
        v = make_sale(ctx, 0);
    }
    const std::string msg = books->validate_voucher(v);
    // A voucher the books refuse is noted with its date and message and takes no stock.
    if (!msg.empty()) {
        note += date_text(date) + ": " + msg + "\n";
        return false;
    }
    PlannedSale sale;
    for (MadeLine& m : lines) {
        ItemStock& s = m.state ? *m.state : item_state(m.line.item);
        // On-hand and batch quantities fall only here, after validation, so later slots see this
        // sale's quantities gone.
        s.on_hand -= m.line.qty;
        s.batches[m.line.batch] -= m.line.qty;
        sale.taxable = add_clamped(sale.taxable, m.line.amount);
    }
    for (size_t i = 2; i < v.entries.size(); ++i)
        if (v.entries[i].ledger != req.roundl) sale.tax = add_clamped(sale.tax, -v.entries[i].amount);
    sale.total = v.entries.front().amount;
    sale.cost = to_paise(cost);
    sale.lines = static_cast<int>(lines.size());
    sale.receipt = receipt;
    sale.voucher = std::move(v);
    sales.push_back(std::move(sale));
    return true;
}

Voucher make_sale(const SaleContext& c, int64_t round_off) {
    Voucher v;
    v.vtype = c.req.vtype;
    v.date = c.date;
    v.party = c.party;
    v.narration = "Sale (generated)";
    v.entries.resize(2);
    v.entries[0].ledger = c.party;
    LedgerEntry& sales = v.entries[1];
    sales.ledger = c.req.sales;
    int64_t sum = 0;
    for (const MadeLine& m : c.lines) {
        sales.inv.push_back(m.line);
        sum = add_clamped(sum, m.line.amount);
    }
    // The sales credit is the sum of the line values before tax.
    sales.amount = -sum;
    const std::vector<int64_t> taxes =
        c.interstate ? std::vector<int64_t>{c.req.igst} : std::vector<int64_t>{c.req.cgst, c.req.sgst};
    std::vector<LedgerEntry> tax_entries;
    for (int64_t ledger : taxes) {
        if (ledger == 0) continue;
        // tax_amount sees the voucher as built so far, with the party and sales entries but no tax
        // entries; those are added only after every tax is worked out. A tax of 0 gets no entry.
        const int64_t tax = c.books.tax_amount(v, ledger);
        if (tax == 0) continue;
        LedgerEntry e;
        e.ledger = ledger;
        e.amount = -tax;
        tax_entries.push_back(std::move(e));
    }
    for (LedgerEntry& e : tax_entries) v.entries.push_back(std::move(e));
    if (round_off != 0 && c.req.roundl != 0) {
        LedgerEntry e;
        e.ledger = c.req.roundl;
        // A positive round_off is a credit here and so raises the party's debit by that amount.
        e.amount = -round_off;
        v.entries.push_back(std::move(e));
    }
    __int128 rest = 0;
    for (size_t i = 1; i < v.entries.size(); ++i) rest += v.entries[i].amount;
    // The party's debit is minus the sum of the other entries, summed in 128 bits and clamped, so
    // the voucher balances whenever the clamp does not bind.
    v.entries[0].amount = clamp128(-rest);
    return v;
}
