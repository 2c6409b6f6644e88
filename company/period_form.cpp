#include "company/period_form.h"

#include <algorithm>
#include <stdexcept>

#include "app/app.h"
#include "app/form_editor.h"
#include "core/date_parse.h"
#include "core/dates.h"
#include "core/text_fold.h"

std::pair<int32_t, int32_t> typed_period(const std::string& from_text, const std::string& to_text, int32_t cur_from,
                                         int32_t cur_to, int32_t fy_from, int32_t books_from, int32_t today) {
    // The first day of the company's financial year that holds x, and the last day of the
    // year that starts on s.
    auto year_start = [fy_from](int32_t x) {
        const int32_t s = (x / 10000) * 10000 + fy_from % 10000;
        return s > x ? s - 10000 : s;
    };
    auto year_end = [](int32_t s) { return add_days(s + 10000, -1); };
    // A date typed without its year falls in the financial year of the period being changed.
    const int32_t inside = valid_date(cur_from) ? cur_from : today;
    const int32_t window = valid_date(inside) && valid_date(fy_from) ? year_start(inside) : 0;

    const bool has_from = !trim(from_text).empty();
    const bool has_to = !trim(to_text).empty();
    int32_t c = parse_date_text(to_text, cur_to, window);
    if (c == 0) c = cur_to;
    if (c == 0) c = today;

    int32_t u = 0, v = 0;
    if (has_from) {
        u = parse_date_text(from_text, cur_from, window);
    } else if (c != 0) {
        // With no date at all there is no year to take the period from.
        u = std::max(books_from, year_start(c));
    }
    if (has_to) {
        v = parse_date_text(to_text, cur_to, window);
    } else if (has_from) {
        if (u != 0) v = year_end(year_start(u));
    } else if (c != 0) {
        v = year_end(year_start(c));
    }
    if (u == 0 || v == 0 || u > v) return {0, 0};
    return {u, v};
}

void accept_period(FormEditor& form, App& app, int32_t* from, int32_t* to, const std::function<void()>& done) {
    const auto [u, v] = typed_period(form.values["from"], form.values["to"], *from, *to, app.books.info.fy_from,
                                     app.books.info.books_from, app.books.today);
    if (u == 0) throw std::runtime_error("Enter a valid period");
    *from = u;
    *to = v;
    // Copied: closing the form retires the hook that holds it.
    const std::function<void()> after = done;
    app.pop();
    if (after) after();
}

std::unique_ptr<FormEditor> make_period(App& app, int32_t* from, int32_t* to, std::function<void()> done) {
    auto form = std::make_unique<FormEditor>();
    form->title = "Change Period";
    form->popup = true;
    form->box_width = 340;
    form->value_x = 70;
    form->confirm = "";
    form->show_notes = true;
    form->notes = {"Now: " + date_text(*from) + " to " + date_text(*to)};
    form->values["from"] = "";
    form->values["to"] = "";
    form->dates_period_from = from;
    for (const char* key : {"from", "to"}) {
        Field f;
        f.key = key;
        f.label = std::string(key) == "from" ? "From" : "To";
        f.kind = CellKind::date;
        f.width = 150;
        form->fields.push_back(f);
    }
    App* a = &app;
    form->on_accept = [a, from, to, done = std::move(done)](FormEditor& f) { accept_period(f, *a, from, to, done); };
    return form;
}
