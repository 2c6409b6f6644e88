/*
 * Builds the popup that posts a year's depreciation journal and handles its accept. The form opens
 * on the company year that holds the current period's end, with the journal dated on that year's
 * last day. Its accept checks the three dates, posts through the books, then replaces the form
 * with the saved journal or a message.
 */
#include "tools/depreciation_form.h"

#include <stdexcept>
#include <string>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/typed_date.h"
#include "core/dates.h"
#include "tools/auto_entry_menu.h"
#include "vouchers/voucher_screen.h"

std::pair<int32_t, int32_t> depreciation_year(int32_t fy_from, int32_t period_end) {
    // Dates are yyyymmdd numbers. fy_from 20230401 with period_end 20250215 gives start 20250401,
    // which is after the end, so it steps back to 20240401, and the year ends on
    // add_days(20250401, -1), 20250331.
    int32_t start = fy_from % 10000 + (period_end / 10000) * 10000;
    if (period_end < start) start -= 10000;
    return {start, add_days(start + 10000, -1)};
}

void depreciation_preview(App& app) { app.push(period_report(app, "dep")); }

void depreciation_form(App& app) {
    auto form = std::make_unique<FormEditor>();
    form->title = "Auto Entry: Depreciation";
    form->popup = true;
    form->box_width = 720;
    const auto [start, end] = depreciation_year(app.books.info.fy_from, app.period_to);
    form->values["from"] = date_text(start);
    form->values["to"] = date_text(end);
    form->values["date"] = date_text(end);
    form->fields = {form_field("from", "Year from", CellKind::date, 260),
                    form_field("to", "Year to", CellKind::date, 260),
                    form_field("date", "Date of the journal", CellKind::date, 260)};
    form->show_notes = true;
    form->notes = {
        "Assets: Fixed Assets ledgers with 'Activate depreciation' = Yes (rate, WDV / SLM, half rate under 180 days).",
        "One Journal: Dr Depreciation (Indirect Expenses, created if missing), Cr each asset. Posting again replaces it."};
    App* a = &app;
    form->on_accept = [a](FormEditor& f) { accept_depreciation_form(f, *a); };
    app.push(std::move(form));
}

void accept_depreciation_form(FormEditor& form, App& app) {
    const int32_t today = app.books.today;
    auto read = [&form, &app, today](const char* key) { return read_typed_date(app, form.values[key], today); };
    const int32_t from = read("from"), to = read("to"), date = read("date");
    // A date that could not be read comes back as 0. Each throw here comes before the pop, so the
    // form stays open.
    if (from == 0 || to == 0 || date == 0 || to < from) throw std::runtime_error("Enter valid dates");
    if (date < app.period_from || date > app.period_to)
        throw std::runtime_error("The journal date must be inside the current period (Alt+F2)");
    const int64_t id = app.books.post_depreciation(from, to, date);
    // The form is closed before the result is shown, whether or not anything was posted. An id of
    // 0 means the books posted nothing.
    app.pop();
    if (id == 0) {
        app.message("Nothing to post: no asset has depreciation for this year", true);
        return;
    }
    app.message("Depreciation journal saved");
    app.push(make_voucher_screen(app, "", id));
}
