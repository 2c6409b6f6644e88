/*
 * Reads a date typed into a field, taking a year the text leaves out from the open company's
 * financial year.
 */
#include "app/typed_date.h"

#include "app/app.h"
#include "core/date_parse.h"
#include "core/dates.h"

int32_t typed_date_year(const App& app, int32_t period_from) {
    if (!app.company_open) return 0;
    const int32_t inside = valid_date(period_from) ? period_from : app.books.today;
    // With neither a valid date nor a known start of the year, 0 is returned.
    if (!valid_date(inside) || !valid_date(app.books.info.fy_from)) return 0;
    return app.books.fy_start(inside);
}

int32_t read_typed_date(const App& app, const std::string& text, int32_t default_date, int32_t period_from) {
    return parse_date_text(text.data(), text.size(), default_date, typed_date_year(app, period_from));
}
