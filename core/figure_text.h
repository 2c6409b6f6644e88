#pragma once
// Which texts of a table are figures: the texts a layout must show whole, on screen and on
// paper, while names and other descriptive text give way.
#include <string_view>

// A figure: its first word holds a digit (an amount, a date, a GSTIN, a voucher or invoice
// number, a rate, a count, a state code) and at most one short word follows a number (its unit,
// "Dr" or "Cr", "invoices"); or two such figures parted by " | " (the inter-state and the
// intra-state value of one row), one of them perhaps blank. Names and other descriptive text
// ("13 - Documents issued") are no figures.
bool figure_text(std::string_view text);
