// Planning the rows of a stock item sheet: stock group and unit (found or named for creation),
// kind, HSN/SAC, GST and cess rates, prices and opening stock.
#include <cmath>

#include "core/books.h"
#include "core/gst_rates.h"
#include "core/hsn_list.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "interchange/excel_import_plan.h"

namespace import_xl {

namespace {

// Plans each row of a stock item sheet as an item to update or create, filling a PlanRow with its
// fields, the notes and errors they raise, and any stock group or unit the books lack. plan_items
// hands plan_item_row to plan_rows as the per-row planner. plan_item_row starts from the existing
// item of that name, or a new one, so blank cells leave stored values alone. It then resolves
// group, unit, kind, HSN, rates, prices and opening stock in turn, and the HSN step reads the kind
// set just before it.
bool has_letter(const std::string& text) {
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return false;
}

// The last unit of the books whose symbol, formal name or unit quantity code has this key;
// failing that, for a plural such as "pcs", the last whose symbol is the key less its "s".
const Unit* find_unit(const Books& books, const std::string& key) {
    const Unit* found = nullptr;
    for (const Unit& u : books.units)
        if (name_key(u.symbol) == key || name_key(u.formal) == key || (!u.uqc.empty() && name_key(u.uqc) == key))
            found = &u;
    if (found || key.size() <= 1 || key.back() != 's') return found;
    const std::string single = key.substr(0, key.size() - 1);
    for (const Unit& u : books.units)
        if (name_key(u.symbol) == single) found = &u;
    return found;
}

// A rate written as a fraction (0.18 for 18 %) is brought to per cent.
double as_percent(double rate) { return rate > 0 && rate < 1 ? rate * 100 : rate; }

// A rate alone plans nothing here, since the early return needs a quantity or a value. Otherwise
// the missing one of value and rate is derived from the other two.
void plan_opening_stock(const std::vector<std::string>& cells, const ColumnMap& map, PlanRow& row) {
    auto [q, q_given] = field_number(cells, map, "open_qty", "Opening quantity", row);
    auto [r, r_given] = field_number(cells, map, "open_rate", "Opening rate", row);
    auto [v, v_given] = field_number(cells, map, "open_value", "Opening value", row);
    if (!q_given && !v_given) return;
    if (!v_given) {
        // For example, quantity 10 at rate 25.5 gives a value of 255, kept in paise.
        v = q * r;
        row.open_value = to_paise(v);
    } else {
        // The value as written, to the paisa; the double only for the checks below.
        row.open_value = parse_paise(field_text(cells, map, "open_value")).first;
        // A value of 255 over quantity 10 gives rate 25.5; with quantity 0 the rate falls to 0
        // rather than dividing by zero.
        if (!r_given) r = q != 0 ? v / q : 0;
    }
    row.open_qty = q;
    row.open_rate = r;
    // A gap of up to 1 between quantity x rate and the value passes silently.
    if (q_given && r_given && v_given && std::fabs(q * r - v) > 1)
        add_note(row, "opening value is not quantity x rate - the value is kept");
    if (q < 0) add_error(row, "Opening quantity is below zero");
}

// Returns whether the row names an existing item, which plan_rows receives from the lambda in
// plan_items.
bool plan_item_row(const Books& books, const std::vector<std::string>& cells, const ColumnMap& map, PlanRow& row) {
    auto field = [&](const char* key) { return field_text(cells, map, key); };
    const StockItem* existing = books.item_by_name(row.name);
    // Copying the stored item means only the filled cells below change it.
    if (existing) {
        row.item = *existing;
    } else {
        row.item.name = row.name;
    }
    StockItem& it = row.item;

    if (const std::string alias = field("alias"); !alias.empty()) it.alias = alias;

    if (const std::string group = field("group"); !group.empty()) {
        const std::string key = name_key(group);
        const StockGroup* found = nullptr;
        for (const StockGroup& g : books.stock_groups)
            if (name_key(g.name) == key) found = &g;
        if (found) {
            // The last group with this key wins. When none matches, grp keeps its earlier value
            // and only the new group's name is planned.
            it.grp = found->id;
        } else {
            row.new_group = title_case(group);
            add_note(row, "new stock group " + row.new_group);
        }
    }

    if (const std::string category = field("category"); !category.empty()) it.category = category;

    std::string written_unit;
    // The first of these cells whose unit part has a letter supplies the unit, so "100 Kg" gives
    // "Kg". A Unit column still takes precedence.
    for (const char* key : {"open_qty", "open_rate", "reorder"}) {
        const std::string unit = split_unit(field(key)).second;
        if (has_letter(unit)) {
            written_unit = unit;
            break;
        }
    }
    std::string unit_text = field("unit");
    if (unit_text.empty()) unit_text = written_unit;
    if (!unit_text.empty()) {
        if (const Unit* u = find_unit(books, name_key(unit_text))) {
            it.unit = u->id;
        } else {
            row.new_unit = unit_text;
            add_note(row, "new unit " + unit_text);
        }
    }

    const std::string kind_text = field("kind");
    if (!kind_text.empty()) {
        const std::string key = name_key(kind_text);
        // Service words are tested before goods words, so a text matching both becomes Services.
        if (key.find("serv") != std::string::npos || key == "s" || key == "sac") {
            it.kind = "Services";
        } else if (key.find("good") != std::string::npos || key == "g" || key == "product") {
            it.kind = "Goods";
        } else {
            // The note reports the kind the item keeps: the stored one, or a new item's default.
            add_note(row, "type '" + kind_text + "' not understood (taken as " + it.kind + ")");
        }
    }

    if (const std::string hsn_text = field("hsn"); !hsn_text.empty()) {
        std::string code;
        for (char c : hsn_text)
            if (c != ' ' && c != '.') code += c;
        // Spaces and dots are dropped first, so "9983.11" becomes "998311". A code starting with
        // 99 then means Services only when no kind cell was given.
        if (code.size() > 1 && code.starts_with("99") && kind_text.empty()) it.kind = "Services";
        it.hsn = code;
        if (hsn_loaded())
            if (const std::string message = hsn_check(code, it.kind == "Services"); !message.empty()) add_note(row, message);
    }

    if (auto [rate, given] = field_number(cells, map, "gst", "GST rate", row); given) {
        // 0.25 % and 0.1 % are rates of their own: only a fraction that is no usual rate is
        // taken as a per cent written as a fraction (0.18 for 18 %).
        if (!usual_gst_rate(rate)) rate = as_percent(rate);
        // For example, 0.18 is not a usual rate and becomes 18. 0.25 is usual and stays 0.25. A
        // rate that is allowed but unusual is still kept, with a note.
        if (!gst_rate_allowed(rate)) {
            add_error(row, gst_rate_out_of_range("GST rate", qty_text(rate, "")));
        } else {
            if (!usual_gst_rate(rate)) add_note(row, "GST rate " + qty_text(rate, "") + "% is not a usual rate");
            it.gst_rate = rate;
        }
    }
    // Cess has no list of usual rates, so any value between 0 and 1 is taken as a fraction.
    if (auto [cess, given] = field_number(cells, map, "cess", "Cess", row); given) it.cess_rate = as_percent(cess);
    if (auto [v, given] = field_number(cells, map, "cess_qty", "Cess per unit", row); given) it.cess_qty = v;
    if (auto [v, given] = field_number(cells, map, "price", "Selling price", row); given) it.std_rate = v;
    if (auto [v, given] = field_number(cells, map, "reorder", "Reorder level", row); given) it.reorder = v;

    if (const std::string part = field("part_no"); !part.empty()) it.part_no = part;

    plan_opening_stock(cells, map, row);

    // Only new goods need opening stock. Existing items and services are not held to it.
    if (!existing && it.kind == "Goods") {
        if (row.open_qty <= 0) {
            add_error(row, "Opening quantity is blank - not created");
        } else if (row.open_value <= 0) {
            add_error(row, "Opening value is blank - not created");
        }
    }
    // Unlike the check above, this also stops an existing goods item that has no unit.
    if (it.kind == "Goods" && it.unit == 0 && row.new_unit.empty())
        add_error(row, "Unit is blank - not created (a Unit column, or the unit with the quantity: 100 Kg)");
    return existing != nullptr;
}

}  // namespace

const std::vector<double>& usual_gst_rates() {
    static const std::vector<double> rates = {0, 0.1, 0.25, 1, 1.5, 3, 5, 6, 7.5, 12, 18, 28, 40};
    return rates;
}

// The 1e-6 tolerance lets a rate read as a double, such as 0.1, still match the listed rate.
bool usual_gst_rate(double rate) {
    for (double r : usual_gst_rates())
        if (std::fabs(rate - r) <= 1e-6) return true;
    return false;
}

Plan plan_items(const Books& books, const SheetRows& rows, const std::vector<XlsxCellRef>& uncalculated) {
    return plan_rows(
        rows, "items", item_rules(),
        [&books](const std::vector<std::string>& cells, const ColumnMap& map, PlanRow& row) {
            return plan_item_row(books, cells, map, row);
        },
        uncalculated);
}

}  // namespace import_xl
