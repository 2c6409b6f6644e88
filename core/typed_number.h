#pragma once
// The one grammar of numbers and amounts as the user types them into a cell. Every number and
// amount cell checks its text with it and every screen reads the text back with it, so a cell
// never holds a text that the books read as another number.
#include <cstdint>
#include <string>
#include <string_view>

// Whether the text is one typed number: every ',' and ' ' counts as digit grouping (Indian
// "1,50,000.50", Western "150,000.50", blanks around the number), a leading "(-)" or "-" (or
// "+") gives the sign, then digits with at most one point. No exponent, "inf", "nan" or
// hexadecimal. value (when given) gets the number, held to the largest finite double.
bool typed_number(std::string_view text, double* value);
// The typed number, 0 for an empty text or one that is no number: for the figures worked out
// while the user types, whose cells have already refused any other text.
double typed_number_or_zero(std::string_view text);
// The number typed into a field, 0 when it is blank; any other text is refused with
// "<field>: '<text>' is not a number" (std::runtime_error), the text without blanks around it.
double field_number(std::string_view text, const std::string& field);
// A whole number typed into a field (a count of days, a width, a starting number), 0 when it
// is blank; a text that is no number, a fraction or a figure beyond the int32 range is refused
// with "<field>: '<text>' is not a whole number".
int32_t field_whole_number(std::string_view text, const std::string& field);
// Paise of a typed amount: a typed number read from its digits (decimal_paise), rounded to the
// paisa half away from zero and held within +-9e18. 0 with ok false when the text is empty or not a typed number. ok may be null.
int64_t parse_amount(const std::string& text, bool* ok);
