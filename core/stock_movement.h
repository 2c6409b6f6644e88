#pragma once
// How a stock line moves stock, and how quantities are added up when stock is valued.
//
// Quantities are added in steps of the finest decimal the books keep (ten-thousandths of a
// unit, core/number_text.h), as whole numbers: a sum is then the same whatever the order of
// its terms, so totals the file keeps month by month and totals added line by line agree to
// the last digit, and equal the quantities rounded as the books round them. A quantity counts
// as the nearest step (halves away from zero); SQL reads it through qty_steps_sql and this
// program through qty_steps, the same operations in the same order.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/number_text.h"

// How the lines of one voucher base move stock.
struct BaseMoves {
    enum Rule : uint8_t {
        kNone,       // moves nothing (orders, quotations, vouchers that only post to ledgers)
        kCount,      // a physical count: moves what it finds different from the books
        kJournal,    // by the line's role: 1 consumed, 2 produced, any other 0
        kDirection,  // in or out by the base's direction
    } rule = kNone;
    int8_t direction = 0;
    bool follows_note = false;  // a tracked line of it moved nothing: its note did
    bool debit_note = false;    // a purchase return: gives its cost back to the average
    bool sales_return = false;  // goods come back at their cost, never at the price they sold at
    // An item on both sides of one voucher moves between places (a godown transfer): it buys
    // nothing, so it neither feeds the average nor adds or takes first-in-first-out layers.
    // Manufacturing (other items consumed and produced) is not this.
    bool transfers = false;
    explicit BaseMoves(std::string_view base);
};

// The SQL test that the inventory line `line` (a row alias of inv) has a line of the same item
// on the other side of its voucher (consumed against produced); `also` is SQL added to the
// search for that line (an AND ... over its alias o), `or_row` a row alias of inv taken as
// one more line of the voucher (a trigger's OLD, gone from the table), or empty. Whether
// it moves only the place needs the voucher's base too (BaseMoves::transfers).
std::string other_side_sql(const std::string& line, const std::string& also = "", const std::string& or_row = "");

// The signed quantity a stock line moves; false when it moves none. A physical count moves 0
// until it is compared with what its place holds (counted_move).
bool line_movement(const BaseMoves& base, double line_qty, int64_t role, bool tracked, double& qty, bool& physical);

// Steps in one unit: 10 to the finest quantity decimals.
inline constexpr double kQtyStepsPerUnit = 10000.0;
static_assert(kFinestQuantityDecimals == 4, "a quantity step is the finest decimal the books keep");
// The quantity in steps (see above); beyond the range of int64 it stops at its ends.
int64_t qty_steps(double qty);
// The SQL expression of qty_steps over the SQL expression `expr` (a REAL).
std::string qty_steps_sql(const std::string& expr);
// Steps back as a quantity.
inline double qty_of(int64_t steps) { return static_cast<double>(steps) / kQtyStepsPerUnit; }

// What a count of `counted` moves at a place holding `on_hand` steps: the difference.
double counted_move(double counted, int64_t on_hand);
