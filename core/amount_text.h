#pragma once
// A signed balance as the reports show it: the amount with the side it stands on.
#include <cstdint>
#include <string>

// "" for 0; otherwise money_text of the absolute amount followed by " Dr" when it is positive
// and " Cr" when it is negative. Every int64 is accepted, INT64_MIN included.
std::string amount_text(int64_t paise);
