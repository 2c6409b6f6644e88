/*
 * Turns a report's amount text back into plain decimal text. It strips blanks, a leading "(-)" and
 * commas, and requires digits with exactly one point. Leading zeros of the whole part are dropped,
 * and the minus is written only for a value that is not zero.
 */
#include "core/amount_cell.h"

#include "core/text_fold.h"

std::optional<std::string> amount_cell_decimal(const std::string& cell) {
    std::string t = trim(cell);
    bool negative = false;
    if (t.rfind("(-)", 0) == 0) {
        negative = true;
        t.erase(0, 3);
    }
    std::string kept;
    int points = 0;
    for (char c : t) {
        if (c == ',') continue;
        if (c == '.') ++points;
        else if (c < '0' || c > '9') return std::nullopt;
        kept += c;
    }
    // Amounts always carry paise; a second point makes the text no number at all.
    if (points != 1 || kept.size() < 2) return std::nullopt;
    const size_t point = kept.find('.');
    std::string whole = kept.substr(0, point);
    whole.erase(0, whole.find_first_not_of('0'));
    // ".50" keeps "0" as its whole part: "0.50".
    if (whole.empty()) whole = "0";
    std::string value = whole + kept.substr(point);
    // "(-)0.00" gives "0.00", never "-0.00".
    if (negative && value.find_first_not_of("0.") != std::string::npos) value.insert(0, "-");
    return value;
}
