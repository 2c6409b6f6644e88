/*
 * Turns a voucher base into a movement rule (BaseMoves) and applies it to single lines
 * (line_movement). It also builds SQL text for the same tests and the same rounding
 * (other_side_sql, qty_steps_sql). qty_steps and qty_steps_sql perform identical steps, so totals
 * summed in SQL and in C++ agree.
 */
#include "core/stock_movement.h"

#include <cmath>
#include <limits>

#include "core/voucher.h"

BaseMoves::BaseMoves(std::string_view base) {
    if (base == "Physical Stock") {
        rule = kCount;
    } else if (base == "Stock Journal" || base == "Manufacturing Journal") {
        rule = kJournal;
    } else {
        // Any other base moves stock only when stock_direction gives it a nonzero sign, which is
        // kept as direction.
        direction = static_cast<int8_t>(stock_direction(base));
        rule = direction == 0 ? kNone : kDirection;
        // Invoices made from a delivery or receipt note carry its tracking number.
        follows_note = base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note";
    }
    debit_note = base == "Debit Note";
    sales_return = base == "Credit Note";
    transfers = base == "Stock Journal";
}

std::string other_side_sql(const std::string& line, const std::string& also, const std::string& or_row) {
    const std::string role = "CAST(" + line + ".role AS INTEGER)";
    // 3-role pairs 1 with 2. A line of any other role fails the IN (1,2) test, so it never has an
    // other side.
    std::string sql = "(" + role + " IN (1,2) AND (EXISTS(SELECT 1 FROM inv o WHERE o.voucher=" + line +
                      ".voucher AND o.item=" + line + ".item AND o.role=3-" + role + also + ")";
    if (!or_row.empty())
        sql += " OR (" + or_row + ".voucher=" + line + ".voucher AND " + or_row + ".item=" + line + ".item AND " +
               or_row + ".role=3-" + role + ")";
    return sql + "))";
}

bool line_movement(const BaseMoves& base, double line_qty, int64_t role, bool tracked, double& qty, bool& physical) {
    qty = 0;
    physical = false;
    switch (base.rule) {
        case BaseMoves::kNone: return false;
        case BaseMoves::kCount: physical = true; return true;
        case BaseMoves::kJournal: qty = role == 1 ? -line_qty : role == 2 ? line_qty : 0; return true;
        case BaseMoves::kDirection:
            // A tracked line of an invoice that follows a note moves nothing, because its delivery
            // or receipt note already moved the stock.
            if (base.follows_note && tracked) return false;
            qty = base.direction * line_qty;
            return true;
    }
    return false;
}

int64_t qty_steps(double qty) {
    // As SQL's CAST(qty*10000.0 + (±0.5) AS INTEGER): each operation rounded to double, then
    // cut towards zero, stopping at the ends of int64; a NaN (which SQL holds as NULL) is 0.
    const double scaled = qty * kQtyStepsPerUnit;
    // Example: 1.23456 gives 12345.6 + 0.5 = 12346.1, which is cut to 12346.
    const double r = scaled + (qty < 0 ? -0.5 : 0.5);
    if (std::isnan(r)) return 0;
    // Comparing against the int64 ends as doubles before the cast keeps the cast in range.
    if (r <= static_cast<double>(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
    if (r >= static_cast<double>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(r);
}

std::string qty_steps_sql(const std::string& expr) {
    return "COALESCE(CAST((" + expr + ")*10000.0+(CASE WHEN (" + expr + ")<0 THEN -0.5 ELSE 0.5 END) AS INTEGER),0)";
}

double counted_move(double counted, int64_t on_hand) {
    int64_t difference;
    // Example: a count of 5 (50000 steps) against 30000 on hand moves 2.0. On overflow the
    // difference is held at the end it overflowed towards: the maximum when on_hand is negative,
    // otherwise the minimum.
    if (__builtin_sub_overflow(qty_steps(counted), on_hand, &difference))
        difference = on_hand < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return qty_of(difference);
}
