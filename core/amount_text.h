#pragma once
// A signed balance as the reports show it: the amount with the side it stands on.
#include <cstdint>
#include <string>

// "" for 0; otherwise money_text of the absolute amount followed by " Dr" when it is positive
// and " Cr" when it is negative. Every int64 is accepted, INT64_MIN included.
std::string amount_text(int64_t paise);
// amount_text with zero as "0.00 Dr": the side is always written, so a credit reads
// "4,000.00 Cr" and never "(-)4,000.00" inside a message's own brackets.
std::string side_amount_text(int64_t paise);
