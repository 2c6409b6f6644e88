/*
 * Lists the inventory lines still pending at q.to for one voucher base. With bills it reads Books'
 * pending tracking lines; otherwise it reads its pending orders. Each row shows the ordered and
 * pending quantity with the item's unit symbol, the rate, the pending value and any due date, and
 * it drills to its voucher. The values are summed into the total row.
 */
#include "reports/orders_pending.h"

#include <string>
#include <vector>

#include "core/dates.h"
#include "core/number_text.h"
#include "reports/report_lines.h"

RTable orders_pending(Books& books, const RQuery& q, const std::string& base, bool bills) {
    RTable t;
    if (bills) {
        // With bills, only "Delivery Note" is titled as sales; any other base is titled as
        // purchase.
        t.title = base == "Delivery Note" ? "Sales Bills Pending" : "Purchase Bills Pending";
    } else {
        t.title = base + " Outstanding";
    }
    t.subtitle = books.info.name + "  as at " + date_text(q.to);
    RPart part({"Date", bills ? "Tracking No." : "Order No.", "Party", "Item", "Ordered", "Pending", "Rate", "Value",
                "Due on"},
               {2, 2, 4, 3, 2, 2, 2, 2, 2}, "lllllrrrl");
    const auto lines = bills ? books.pending_tracking(base, q.id, q.to) : books.pending_orders(base, q.id, q.to);
    int64_t total = 0;
    for (const PendingLine& l : lines) {
        const StockItem* item = books.item_by_id(l.item);
        const Unit* u = item ? books.unit_by_id(item->unit) : nullptr;
        const std::string unit = u ? u->symbol : "";
        const Ledger* party = books.ledger_by_id(l.party);
        // Ordered 10 with 4 done leaves 6 pending, and the value is the rate times 6 turned into
        // paise.
        const double pending = l.qty - l.done;
        const int64_t value = to_paise(l.rate * pending);
        total += value;
        std::string due;
        // A due date of 0 leaves the cell blank. A line due on q.to itself is not marked overdue.
        if (l.due != 0) due = date_text(l.due) + (l.due < q.to ? " (overdue)" : "");
        part.rows.emplace_back(
            std::vector<std::string>{date_text(l.date), l.ref, party ? party->name : "", item ? item->name : "",
                                     grouped_qty_text(l.qty, unit), grouped_qty_text(pending, unit),
                                     l.rate == 0 ? std::string() : money_text(to_paise(l.rate)),
                                     money_text(value, true), due},
            0, false, drill_key("voucher", l.voucher));
    }
    part.set_total({"", "", "", "Total", "", "", "", money_text(total, true), ""});
    t.parts.push_back(std::move(part));
    return t;
}
