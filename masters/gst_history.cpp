/*
 * Reads, rewrites and edits a master's dated GST history, which is a set of rows, each a from-date
 * with values kept as text. hist_format merges one change over a date range into the parsed rows
 * and writes them back through hist_text. hist_at picks the row in force at a date. ask_applicable
 * and edit_history push popups on the App: the first hands its two dates to a callback, and the
 * second leaves the edited text in the form's "__hist" value for the master's own acceptance to
 * save.
 */
#include "masters/gst_history.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/grid_popup.h"
#include "core/gst_rates.h"
#include "core/date_parse.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "masters/master_form.h"

namespace {

// Rows are taken in order: the first always, and each later one only when it is dated on or before
// the date. On sorted rows the result is the last row not after the date. With rows dated 0, D1
// and D2 and D1 <= date < D2, the values of D1 come back. A date before every dated row still gets
// the first row.
std::vector<std::string> in_force(const std::vector<GstHistRow>& rows, int32_t date) {
    std::vector<std::string> out;
    bool any = false;
    for (const GstHistRow& r : rows) {
        if (r.from > date && any) continue;
        out = r.fields;
        any = true;
    }
    return out;
}

// The default date fills in what the text leaves out; callers here treat a result of 0 as no date.
int32_t read_date(const std::string& text, int32_t default_date) {
    return parse_date_text(text.data(), text.size(), default_date);
}

// Values may hold neither separator of the history text, or a saved history would split
// into further values or rows.
std::string history_value_refusal(const std::string& t) {
    if (t.find_first_of("|;") == std::string::npos) return "";
    return "A GST detail cannot contain '|' or ';'";
}

// A rate must be a typed number from 0 to 100; it is kept as plain digits, the form in which
// the tax figures read a rate back from the history.
std::string history_rate_refusal(const std::string& t) { return gst_rate_refusal(t, "GST rate %"); }

// Text that does not read as a number comes back as typed.
std::string history_rate_text(const std::string& t) {
    double rate = 0;
    return typed_number(t, &rate) ? fixed_text(rate, 6) : t;
}

}  // namespace

std::vector<std::string> hist_at(const std::string& history, int32_t date) {
    return in_force(parse_gst_hist(history), date);
}

// Values are written exactly as they stand between the '|' and ';' separators, which is why a
// value holding either separator is refused.
std::string hist_text(const std::vector<GstHistRow>& rows) {
    std::string out;
    for (const GstHistRow& r : rows) {
        if (!out.empty()) out += ';';
        out += std::to_string(r.from);
        for (const std::string& v : r.fields) out += "|" + v;
    }
    return out;
}

std::string hist_format(const std::string& previous, int32_t from, int32_t upto, const std::string& before,
                        const std::string& change) {
    // A master never given a history gets a row from the beginning holding the values in force
    // before the change, so those values still answer for dates before `from`.
    std::vector<GstHistRow> rows = parse_gst_hist(previous);
    if (rows.empty()) rows.push_back(GstHistRow{0, split_bars(before)});
    int32_t after = 0;
    std::vector<std::string> resumed;
    // With an end date, the day after it must go back to what was in force then. resumed is read
    // from the old rows before any of them are dropped.
    if (upto != 0) {
        after = add_days(upto, 1);
        resumed = in_force(rows, after);
    }
    std::vector<GstHistRow> kept;
    // Rows dated inside the changed range are dropped, which means every row from `from` on when
    // the change runs onwards. The row from the beginning is always kept.
    for (GstHistRow& r : rows)
        if (r.from == 0 || r.from < from || (upto != 0 && r.from > upto)) kept.push_back(std::move(r));
    kept.push_back(GstHistRow{from, split_bars(change)});
    // A row already dated the day after upto governs from there, so no resumed row is added.
    // Example: history 0|18|h with 12 from F up to U gives 0|18|h;F|12|h;U+1|18|h.
    if (upto != 0 && std::none_of(kept.begin(), kept.end(), [&](const GstHistRow& r) { return r.from == after; }))
        kept.push_back(GstHistRow{after, resumed});
    // The sort is stable, so rows sharing a date keep their order and in_force then takes the
    // later one.
    std::stable_sort(kept.begin(), kept.end(), [](const GstHistRow& a, const GstHistRow& b) { return a.from < b.from; });
    return hist_text(kept);
}

// From defaults to today; a blank up-to date means the change runs onwards and reaches done as 0.
void ask_applicable(App& app, const std::string& what, std::function<void(int32_t, int32_t)> done) {
    auto form = std::make_unique<FormEditor>();
    form->title = "Applicable";
    form->popup = true;
    form->box_width = 620;
    form->value_x = 300;
    form->confirm.clear();
    const int32_t today = app.books.today;
    form->values["d"] = date_text(today);
    form->values["t"] = "";
    add_field(*form, "d", "New " + what + " applies from", CellKind::date, 0);
    add_field(*form, "t", "up to (blank = onwards)", CellKind::date, 0);
    App* a = &app;
    form->on_accept = [a, today, done = std::move(done)](FormEditor& f) {
        const int32_t from = read_date(f.values["d"], today);
        const std::string t = trim(f.values["t"]);
        const int32_t upto = t.empty() ? 0 : read_date(t, today);
        // An unreadable from date, or an up-to date that is unreadable or earlier than from,
        // throws, and done is never called.
        if (from == 0) throw std::runtime_error("Enter a valid date");
        if (!t.empty() && (upto == 0 || upto < from)) throw std::runtime_error("Up to must be on or after the From date");
        // The popup is popped before done runs, so done works on the form beneath it.
        a->pop();
        if (done) done(from, upto);
    };
    app.push(std::move(form));
}

// Each history row becomes a grid row, with a text column for its date and one text column per
// value.
void edit_history(App& app, FormEditor* form, const std::vector<std::pair<std::string, std::string>>& columns,
                  std::function<std::string()> stored) {
    auto grid = std::make_unique<GridPopup>();
    grid->own_title = "GST details history (each line applies from its date)";
    // Typed as text: the row from the beginning shows "(beginning)", which no date cell takes.
    GridColumn from;
    from.key = "from";
    from.heading = "Applicable from";
    from.kind = CellKind::text;
    from.width = 120;
    grid->columns.push_back(from);
    for (const auto& [key, heading] : columns) {
        GridColumn c;
        c.key = key;
        c.heading = heading;
        c.kind = CellKind::text;
        c.width = key == "gstin" ? 170 : 110;
        c.validator = key == "rate" ? history_rate_refusal : history_value_refusal;
        grid->columns.push_back(std::move(c));
    }
    // Text already edited in this form wins over the stored history; "-" marks a history emptied
    // here and shows as no rows.
    std::string text = form->values["__hist"];
    if (text.empty() && stored) text = stored();
    if (text == "-") text.clear();
    for (const GstHistRow& r : parse_gst_hist(text)) {
        GridPopup::Row row;
        row["from"] = r.from == 0 ? "(beginning)" : date_text(r.from);
        // A row with fewer values than there are columns shows blanks for the rest.
        for (size_t i = 0; i < columns.size(); ++i) row[columns[i].first] = i < r.fields.size() ? r.fields[i] : "";
        grid->rows.push_back(std::move(row));
    }
    App* a = &app;
    // Rows read from the stored text never passed the cell validators, so every value is checked
    // again here. A refusal throws and leaves the form's value unchanged.
    grid->on_accept = [a, form, columns](GridPopup& g) {
        std::vector<GstHistRow> rows;
        for (GridPopup::Row& row : g.rows) {
            const std::string when = trim(row["from"]);
            GstHistRow h;
            bool any = !when.empty();
            for (const auto& col : columns) {
                h.fields.push_back(trim(row[col.first]));
                any = any || !h.fields.back().empty();
                const bool rate = col.first == "rate";
                const std::string refusal =
                    rate ? history_rate_refusal(h.fields.back()) : history_value_refusal(h.fields.back());
                if (!refusal.empty()) throw std::runtime_error(refusal);
                if (rate) h.fields.back() = history_rate_text(h.fields.back());
            }
            // A row with no date and no values counts as blank and is dropped.
            if (!any) continue;
            // Only a date not starting with '(' is read; the "(beginning)" marker and a blank date
            // leave from as the row was built.
            if (!when.empty() && when[0] != '(') {
                h.from = read_date(when, a->books.today);
                if (h.from == 0) throw std::runtime_error("Not a date: " + when);
            }
            rows.push_back(std::move(h));
        }
        std::stable_sort(rows.begin(), rows.end(), [](const GstHistRow& x, const GstHistRow& y) { return x.from < y.from; });
        // An emptied grid stores "-" rather than an empty value, because an empty value means not
        // edited and would fall back to the stored history.
        form->values["__hist"] = rows.empty() ? "-" : hist_text(rows);
        form->dirty = true;
        a->message("History changed - saved with the master (Ctrl+A)");
    };
    app.push(std::move(grid));
}
