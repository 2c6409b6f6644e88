/*
 * Reads the profit % from stored settings and turns a cost into a sales rate.
 */
#include "core/profit_setting.h"

#include "core/number_text.h"
#include "core/text_fold.h"

double setting_number(Books& books, const std::string& key, const std::string& def) {
    return number_at_start(books.meta(key, def));
}

double load_profit_settings(Books& books, int64_t item) {
    if (books.meta("profit_mode", "same") == "item") {
        const std::string own = books.meta("profit_i_" + std::to_string(item), "");
        if (!trim(own).empty()) return number_at_start(own);
    }
    return setting_number(books, "profit_margin", "10");
}

double sales_rate(double cost, double pct, bool on_sale) {
    // Cost 90 at 10%: 100 as a margin on sale, 99 as a mark-up; from 99% up, only the mark-up
    // applies.
    return on_sale && pct < 99 ? cost / (1 - pct / 100) : cost * (1 + pct / 100);
}
