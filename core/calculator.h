#pragma once
// The calculator line's arithmetic: + - * / with brackets, signs and the percent rules of
// business arithmetic, where a trailing percentage applies to the running value
// ("1200*3+18%" adds 18 % of 3600).
#include <cstddef>
#include <string>

// Reads one expression of the UTF-8 text from pos, leaving pos after what it read. Reading
// goes on after an error; error holds the last one set (unchanged when none is set).
double calc_eval(const std::string& text, size_t& pos, std::string& error);

// Evaluates a whole line: true with its value, or false with the reason in message. value is
// stored in every case.
bool calc_result(const std::string& text, double& value, std::string& message);

// A result as the calculator writes it: "%.2f" without trailing zeros or a trailing ".",
// and "0" for a negative zero (4248 -> "4248", 1200.5 -> "1200.5", -0.001 -> "0").
std::string calc_value_text(double value);
