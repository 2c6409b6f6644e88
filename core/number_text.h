#pragma once
// The one way amounts, counts and quantities become text, so every screen, report and export
// shows the same characters for the same value.
#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

// An ASCII digit, whatever the locale.
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The largest amount the program takes, in paise: 1,000 lakh crore rupees, where the
// calculator stops too. Far enough below the int64 range that sums of a few stay exact.
inline constexpr int64_t kLargestAmount = 100'000'000'000'000'000;
inline bool amount_fits(int64_t paise) { return paise > -kLargestAmount && paise < kLargestAmount; }
// The message for an amount beyond kLargestAmount; `what` names it ("Opening balance").
inline std::string amount_too_large(const std::string& what) {
    return what + " is too large - amounts go up to 1,000 lakh crore";
}
// The most the books add up, in paise: 40,000 lakh crore. Every counted debit together, and
// every counted credit together, each with the ledgers' openings (without sign) on top, stay
// within it; so any balance, and any sum of balances, debits or credits a report takes, fits
// an int64 exactly with room to spare. A save that would pass it is refused.
inline constexpr int64_t kBooksTotalLimit = 4'000'000'000'000'000'000;
// The refusal of a save that would take the books past kBooksTotalLimit, naming the ledger
// whose amount it is.
inline std::string books_total_too_large(const std::string& ledger) {
    return "Not saved: with this amount for " + ledger +
           " the totals of the books would pass 40,000 lakh crore, more than they can add up exactly";
}

// Quantities are kept to three decimals, as every screen and report shows them, or to the
// unit's own decimals where it has more; at most four.
inline constexpr int kQuantityDecimals = 3;
inline constexpr int kFinestQuantityDecimals = 4;
inline int quantity_decimals(int unit_decimals) {
    return unit_decimals > kQuantityDecimals ? (unit_decimals < kFinestQuantityDecimals ? unit_decimals
                                                                                       : kFinestQuantityDecimals)
                                             : kQuantityDecimals;
}
// The largest quantity a line or an opening may hold: 1,000 crore units.
inline constexpr double kLargestQuantity = 1e10;
inline bool quantity_fits(double q) { return q > -kLargestQuantity && q < kLargestQuantity; }
// The quantity rounded, half away from zero, to that many decimals. A sum of quantities kept
// this way is rounded the same way before use, so 0.1 + 0.1 + 0.1 - 0.3 is 0 and not a trace.
// NaN and infinities come back as they are.
double round_quantity(double q, int decimals = kFinestQuantityDecimals);

// A sum that cannot overflow: a total beyond the int64 range stops at its end.
inline int64_t add_clamped(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
}
// A sum taken wide (in 128 bits) brought back into the int64 range, stopping at its ends
// rather than wrapping to the other side.
inline int64_t clamp128(__int128 v) {
    if (v > INT64_MAX) return INT64_MAX;
    if (v < INT64_MIN) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// Reads the decimal number at the start of the text the way the C library reads one in the "C"
// locale: blanks first, an optional sign, digits with at most one point, an optional exponent.
// Only that grammar: "inf", "nan" and hexadecimal are no numbers here, so a setting or a typed
// figure can never become infinite or NaN. Answers how many characters the number took (blanks
// included), 0 when the text does not begin with one; value (when given) gets the number, held
// to the largest finite double on overflow.
size_t scan_number(std::string_view text, double* value);
// The number at the start of the text as scan_number reads it; 0 when there is none.
double number_at_start(std::string_view text);

// Paise of an amount written as plain decimal text: blanks around it, an optional sign, digits
// with at most one point and at least one digit ("-1234.565", ".5", "12."). Read from the digits
// themselves, never through a double, and rounded once, half away from zero; a value past the
// int64 range stops at its end (amount_fits refuses it). False, with paise untouched, for any
// other text: exponents, "inf", a second point, grouping commas and currency marks (callers
// that allow grouping take it out first).
bool decimal_paise(std::string_view text, int64_t& paise);
// Rupees held as a double to paise: the product x * 100 rounded half away from zero; NaN is 0
// and values beyond +-9e18 paise are clamped there.
int64_t to_paise(double rupees);
// Rupees rounded to whole paise the way to_paise rounds, still as rupees: where the GST return
// figures, held as doubles, are rounded.
double round_rupees(double rupees);
// Paise as a plain decimal for files other programs read: "1234.50", "-0.13", "0.00".
std::string plain_money_text(int64_t paise);
// "12,34,567.89" with Indian grouping, "(-)" before a negative amount; "" for zero when
// blank_zero is set.
std::string money_text(int64_t paise, bool blank_zero = false);
// money_text of to_paise(rupees), blank when it comes to zero paise.
std::string rupees_text(double rupees);
// Whole number with Indian grouping, "-" before a negative one.
std::string int_text(int64_t n);
// A count with its noun agreeing: "1 note", "2 notes", "1,250 invoices".
std::string count_text(int64_t n, const std::string& one, const std::string& many);
// The value printed with that many decimals (at most 6), then its trailing zeros and a trailing
// point taken off: 18.50 gives "18.5", 2.00 gives "2"; a sign stays ("-0").
std::string fixed_text(double value, int decimals);
// Up to three decimals without trailing zeros, "(-)" before a negative quantity, then a space
// and the unit when there is one; "" for zero.
std::string qty_text(double quantity, const std::string& unit);
// The quantity as a person reads it on screen, on paper and in an export's text: qty_text with
// the whole part grouped as amounts are ("1,25,000.5 Kg"). Stored and machine texts keep
// qty_text's plain digits.
std::string grouped_qty_text(double quantity, const std::string& unit);
