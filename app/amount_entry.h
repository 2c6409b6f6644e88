#pragma once
// Reading amounts and numbers as users type them into forms and grids: plain decimal notation
// only, so "inf", "nan", "0x1A" or "1e5" never become a figure.
#include <cstdint>
#include <string>

// An optional sign, digits with at most one point, at least one digit; value (when given)
// receives the number.
bool decimal_number(const std::string& text, double* value);
// Paise of a typed amount: commas and blanks dropped, a leading "(-)" read as minus, rounded
// from its digits to the paisa half away from zero (decimal_paise) and held within +-9e18. 0 with ok false when the text is
// empty or not a decimal number. ok may be null.
int64_t parse_amount(const std::string& text, bool* ok);
