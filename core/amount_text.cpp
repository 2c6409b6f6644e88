#include "core/amount_text.h"

#include "core/number_text.h"

std::string amount_text(int64_t paise) {
    if (paise == 0) return "";
    if (paise > 0) return money_text(paise) + " Dr";
    // money_text works on the magnitude itself, so dropping its minus mark gives the absolute
    // amount even where negating would overflow.
    const std::string text = money_text(paise);
    const std::string mark = "(-)";
    return (text.compare(0, mark.size(), mark) == 0 ? text.substr(mark.size()) : text) + " Cr";
}

std::string side_amount_text(int64_t paise) { return paise == 0 ? money_text(0) + " Dr" : amount_text(paise); }
