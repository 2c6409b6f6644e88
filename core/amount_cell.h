#pragma once
// Reading back an amount that a report cell shows, for the files other programs read: a
// spreadsheet gets the number, not the grouped text.
#include <optional>
#include <string>

// The amount of a cell in money_text's form ("(-)" for minus, commas anywhere, exactly one
// point, blanks around) as plain decimal text with its fraction as written: "(-)1,23,456.50"
// gives "-123456.50", " 0.5 " gives "0.5". Nothing for any other text: "12", "1,234.50 Dr",
// "1.2.3", "-5.00", "(-)".
std::optional<std::string> amount_cell_decimal(const std::string& cell);
