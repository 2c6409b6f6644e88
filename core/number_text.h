#pragma once
// The one way amounts, counts and quantities become text, so every screen, report and export
// shows the same characters for the same value.
#include <cstdint>
#include <string>

// Rupees held as a double to paise: the product x * 100 rounded half away from zero; NaN is 0
// and values beyond +-9e18 paise are clamped there.
int64_t to_paise(double rupees);
// "12,34,567.89" with Indian grouping, "(-)" before a negative amount; "" for zero when
// blank_zero is set.
std::string money_text(int64_t paise, bool blank_zero = false);
// money_text of to_paise(rupees), blank when it comes to zero paise.
std::string rupees_text(double rupees);
// Whole number with Indian grouping, "-" before a negative one.
std::string int_text(int64_t n);
// Up to three decimals without trailing zeros, "(-)" before a negative quantity, then a space
// and the unit when there is one; "" for zero.
std::string qty_text(double quantity, const std::string& unit);
