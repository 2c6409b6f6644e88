/*
 * Turns the rows of a sheet into a Plan of rows to create, alter or refuse, without touching the
 * books. plan_columns picks the heading row by running each heading's key through an ordered list
 * of rules, the first match taking the column. plan_rows then walks each row below it, refusing
 * blank, control-character and repeated names and rows with uncalculated formula cells, before
 * handing the rest to the caller's RowCheck. The number helpers read figures in one decimal
 * grammar after dropping separators and currency marks. Errors go straight into a row's note and
 * mark it Error, while notes wait and join only rows that finish without one.
 */
#include "interchange/excel_import_plan.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <set>
#include <stdexcept>

#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/visible_text.h"

namespace import_xl {

namespace {

// Lets the headings sit below title lines, but no lower than the twentieth row.
constexpr int kHeadingSearchRows = 20;

// is_any wants the whole key to equal a word; has_any and has want only that it contains one.
// Headings reach these in name_key form.
bool is_any(const std::string& h, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (h == w) return true;
    return false;
}
bool has_any(const std::string& h, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (h.find(w) != std::string::npos) return true;
    return false;
}
bool has(const std::string& h, const char* word) { return h.find(word) != std::string::npos; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// A heading goes to the first rule that matches, so order decides. A key holding "balancetype"
// goes to drcr before opening can take it, and "registration" goes to regtype. PAN takes only
// whole words or prefixes because "company" contains "pan". Name skips keys with "mailing" or
// "bank", so those columns are not read as the ledger's name.
const std::vector<Rule>& ledger_rules() {
    static const std::vector<Rule> rules = {
        {"drcr", [](const std::string& h) {
             return is_any(h, {"drcr", "crdr", "creditdebit", "debitcredit", "drorcr", "crordr", "openingtype", "type"}) ||
                    has(h, "balancetype");
         }},
        {"credit_days", [](const std::string& h) { return has(h, "credit") && has_any(h, {"period", "days"}); }},
        {"billwise", [](const std::string& h) { return has(h, "bill"); }},
        {"opening", [](const std::string& h) { return has(h, "opening") || is_any(h, {"balance", "obal"}); }},
        {"regtype", [](const std::string& h) {
             return has_any(h, {"registration", "regtype", "dealertype"}) || is_any(h, {"gsttype", "regntype"});
         }},
        {"gstin", [](const std::string& h) { return has_any(h, {"gstin", "gstno", "gstnumber"}) || is_any(h, {"gst", "uin"}); }},
        {"pan", [](const std::string& h) {
             return is_any(h, {"pan", "itpan", "incometaxpan"}) || h.starts_with("panno") || h.starts_with("pannumber");
         }},
        {"alias", [](const std::string& h) { return has(h, "alias"); }},
        {"group", [](const std::string& h) { return has(h, "group") || is_any(h, {"under", "parent"}); }},
        {"pin", [](const std::string& h) { return has_any(h, {"pincode", "postal", "zip"}) || h == "pin"; }},
        {"state", [](const std::string& h) { return has(h, "state"); }},
        {"address", [](const std::string& h) { return has(h, "addr") || is_any(h, {"city", "district", "town"}); }},
        {"phone", [](const std::string& h) {
             return has_any(h, {"phone", "mobile", "contactno", "whatsapp"}) || h == "contact";
         }},
        {"email", [](const std::string& h) { return has(h, "email") || h == "mail"; }},
        {"acno", [](const std::string& h) { return has_any(h, {"accountno", "acno", "accountnumber", "bankaccount"}); }},
        {"ifsc", [](const std::string& h) { return has(h, "ifsc"); }},
        {"name", [](const std::string& h) {
             return (has(h, "name") && !has(h, "mailing") && !has(h, "bank")) ||
                    is_any(h, {"particulars", "ledger", "party", "account"});
         }},
    };
    return rules;
}

// cess_qty is tried before cess, so a per-quantity cess column is not read as the cess rate. The
// gst rule skips keys holding "gstin", so a GSTIN column is never read as a tax rate.
const std::vector<Rule>& item_rules() {
    static const std::vector<Rule> rules = {
        {"alias", [](const std::string& h) { return has(h, "alias"); }},
        {"group", [](const std::string& h) { return has(h, "group") || is_any(h, {"under", "parent"}); }},
        {"category", [](const std::string& h) { return has(h, "categ"); }},
        {"kind", [](const std::string& h) {
             return is_any(h, {"type", "itemtype", "nature", "supplytype"}) || has_any(h, {"goodsservice", "goodsorservice"});
         }},
        {"hsn", [](const std::string& h) { return has_any(h, {"hsn", "sac"}); }},
        {"cess_qty", [](const std::string& h) { return has(h, "cess") && has_any(h, {"unit", "qty", "quantity"}); }},
        {"cess", [](const std::string& h) { return has(h, "cess"); }},
        {"gst", [](const std::string& h) { return (has(h, "gst") && !has(h, "gstin")) || has(h, "taxrate") || h == "tax"; }},
        {"unit", [](const std::string& h) { return has(h, "unit") || is_any(h, {"uom", "uqc"}); }},
        {"open_qty", [](const std::string& h) {
             return (has(h, "opening") && has_any(h, {"qty", "quantity", "stock"})) ||
                    is_any(h, {"qty", "quantity", "stock", "opqty"});
         }},
        {"open_rate", [](const std::string& h) {
             return (has(h, "opening") && has(h, "rate")) || is_any(h, {"rate", "oprate", "costprice", "cost"});
         }},
        {"open_value", [](const std::string& h) {
             return (has(h, "opening") && has_any(h, {"value", "amount", "bal"})) || is_any(h, {"value", "amount", "opvalue"});
         }},
        {"price", [](const std::string& h) {
             return has_any(h, {"selling", "salerate", "salesrate", "saleprice", "standardrate", "stdrate"}) ||
                    is_any(h, {"mrp", "price"});
         }},
        {"part_no", [](const std::string& h) {
             return has_any(h, {"partno", "partnumber"}) || is_any(h, {"sku", "code", "itemcode"});
         }},
        {"reorder", [](const std::string& h) { return has_any(h, {"reorder", "minimumstock", "minstock"}); }},
        {"name", [](const std::string& h) {
             return has(h, "name") || is_any(h, {"particulars", "item", "product", "stockitem", "description"});
         }},
    };
    return rules;
}

// Each of the first rows is tried on its own with a fresh map. The first one in which some heading
// maps to name becomes the heading row, and what earlier rows matched is forgotten.
ColumnMap plan_columns(const SheetRows& rows, const std::vector<Rule>& rules, Plan& plan) {
    const size_t last = std::min(rows.size(), static_cast<size_t>(kHeadingSearchRows));
    for (size_t r = 0; r < last; ++r) {
        ColumnMap map;
        std::vector<std::string> read, not_used;
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const std::string heading = trim(rows[r][c]);
            if (heading.empty()) continue;
            const std::string key = name_key(heading);
            if (key.empty()) continue;
            bool taken = false;
            for (const Rule& rule : rules) {
                const std::string field = rule.field_key;
                if (!rule.match(key)) continue;
                // A field already taken sends the heading on to the next matching rule, not the
                // next column, so a second column for a field lands in a later rule or in
                // not_used. Only address collects every matching column, such as "Address", "City"
                // and "District" together.
                if (map.fields.count(field) != 0 && field != "address") continue;
                map.fields[field].push_back(static_cast<int32_t>(c));
                read.push_back(heading);
                taken = true;
                break;
            }
            if (!taken) not_used.push_back(heading);
        }
        if (map.fields.count("name") != 0) {
            map.heading_row = static_cast<int32_t>(r);
            plan.read = std::move(read);
            plan.not_used = std::move(not_used);
            return map;
        }
    }
    throw NoNameColumn();
}

NoNameColumn::NoNameColumn() : std::runtime_error("No 'Name' column found in the first rows of the sheet") {}

// Columns are read in the order mapped, which is column order. One beyond a short row, or blank
// after trimming, is skipped, so "A", "" and "B" give "A, B". An unmapped key gives "".
std::string field_text(const std::vector<std::string>& cells, const ColumnMap& map, const std::string& key) {
    auto it = map.fields.find(key);
    if (it == map.fields.end()) return "";
    std::string out;
    for (int32_t c : it->second) {
        if (c < 0 || static_cast<size_t>(c) >= cells.size()) continue;
        const std::string t = trim(cells[static_cast<size_t>(c)]);
        if (t.empty()) continue;
        if (!out.empty()) out += ", ";
        out += t;
    }
    return out;
}

namespace {

// The figure of a number cell: spaces, '%' and grouping commas out, a currency mark before it
// dropped.
std::string figure_text(const std::string& text) {
    // Spaces, '%' and commas go wherever they stand: "1,00,000" gives "100000" and "18 %" gives
    // "18". A currency mark is dropped only at the very front.
    std::string t;
    for (char c : text)
        if (c != ' ' && c != '%' && c != ',') t += c;
    if (t.starts_with("Rs") || t.starts_with("rs")) {
        t.erase(0, 2);
        // "Rs." is the abbreviation, not a decimal point: "Rs. 45" is 45, never 0.45.
        if (t.size() > 1 && t[0] == '.' && t[1] != '.') t.erase(0, 1);
    }
    // The mark the header calls the rupee sign is three bytes in UTF-8, dropped together.
    if (t.starts_with("\xE2\x82\xB9")) t.erase(0, 3);
    return t;
}

std::pair<double, bool> figure_number(const std::string& t) {
    // An empty text succeeds as 0, so a cell holding only "%" or "Rs" reads as 0.
    if (t.empty()) return {0.0, true};
    // Read in the "C" form whatever the process locale, and only in the decimal grammar: the
    // library's conversion would also take "nan", "inf" and hexadecimal.
    if (scan_number(t, nullptr) != t.size()) return {0.0, false};
    const char* first = t.data();
    // A leading '+' is stepped over because std::from_chars does not accept one.
    if (*first == '+') ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
    // The whole text must be used and the result finite. A figure too large for a double, such as
    // "1e400", fails through the error code.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return {0.0, false};
    return {value, true};
}

}  // namespace

std::pair<double, bool> parse_number(const std::string& text) { return figure_number(figure_text(text)); }

// decimal_paise is tried on the text first. Only when it refuses is the figure read as a double
// and turned into paise by to_paise. An empty text is 0 paise.
std::pair<int64_t, bool> parse_paise(const std::string& text) {
    const std::string t = figure_text(text);
    if (t.empty()) return {0, true};
    int64_t paise = 0;
    if (decimal_paise(t, paise)) return {paise, true};
    const auto [value, ok] = figure_number(t);
    return {ok ? to_paise(value) : 0, ok};
}

std::pair<std::string, std::string> split_unit(const std::string& text) {
    const std::string t = trim(text);
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == ',' || t[i] == '-' || t[i] == '.' || is_digit(t[i]))) ++i;
    std::string number = trim(t.substr(0, i));
    std::string unit = trim(t.substr(i));
    while (!unit.empty() && (unit[0] == '-' || unit[0] == '.' || unit[0] == '/')) unit = trim(unit.substr(1));
    if (lower(unit).starts_with("per ")) unit = trim(unit.substr(4));
    if (number.empty()) return {t, ""};
    return {number, unit};
}

std::pair<double, bool> field_number(const std::vector<std::string>& cells, const ColumnMap& map,
                                     const std::string& key, const std::string& label, PlanRow& row) {
    std::string text = field_text(cells, map, key);
    // An empty field gives false with no error. A bad one also gives false but marks the row
    // Error, so only the row tells the two apart.
    if (text.empty()) return {0.0, false};
    // Only these three fields may carry a unit, and it is dropped only when it holds an ASCII
    // letter. "100 Kg" reads as 100, while "18 %" stays whole for parse_number, which drops the
    // '%'.
    if (key == "open_qty" || key == "open_rate" || key == "reorder") {
        auto [number, unit] = split_unit(text);
        bool letter = false;
        for (char c : unit) letter = letter || is_ascii_letter(c);
        if (letter) text = number;
    }
    const auto [value, ok] = parse_number(text);
    if (!ok) {
        add_error(row, label + " '" + text + "' is not a number");
        return {0.0, false};
    }
    return {value, true};
}

// A letter at the start or after a space, '(', '-' or '.' goes upper, and every other letter
// lower. A digit or other mark ends the word start, so "ABC (XYZ) pvt.ltd" becomes "Abc (Xyz)
// Pvt.Ltd" and "3RD" becomes "3rd".
std::string title_case(const std::string& text) {
    std::string out = text;
    bool start = true;
    for (char& c : out) {
        if (is_ascii_letter(c)) {
            c = start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                      : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            start = false;
        } else {
            start = c == ' ' || c == '(' || c == '-' || c == '.';
        }
    }
    return out;
}

// Errors gather in note at once, each after "; ", and the row becomes Error whatever action it
// had.
void add_error(PlanRow& row, const std::string& message) {
    row.action = "Error";
    if (!row.note.empty()) row.note += "; ";
    row.note += visible_text(message);
}

// A note only waits in notes; plan_rows joins it to note when the row finishes without an error.
void add_note(PlanRow& row, const std::string& message) { row.notes.push_back(visible_text(message)); }

Plan plan_rows(const SheetRows& rows, const std::string& kind, const std::vector<Rule>& rules, const RowCheck& check,
               const std::vector<XlsxCellRef>& uncalculated) {
    Plan plan;
    plan.kind = kind;
    // plan_columns may throw NoNameColumn before any row is planned.
    const ColumnMap map = plan_columns(rows, rules, plan);
    // The read columns' headings by column, for the messages about formula cells.
    std::map<int32_t, std::string> read_columns;
    // Each mapped column's heading as written in the heading row, keyed by column, so formula
    // messages can name the column.
    for (const auto& [key, columns] : map.fields)
        for (int32_t c : columns) read_columns[c] = trim(rows[static_cast<size_t>(map.heading_row)][static_cast<size_t>(c)]);
    std::multimap<size_t, int32_t> formulas;  // sheet row index -> column
    // Only uncalculated cells below the heading row and in a read column count. One in an unread
    // column leaves its row alone.
    for (const XlsxCellRef& cell : uncalculated)
        if (cell.row > map.heading_row && read_columns.count(cell.column) != 0)
            formulas.emplace(static_cast<size_t>(cell.row), cell.column);
    std::set<std::string> seen;
    for (size_t r = static_cast<size_t>(map.heading_row) + 1; r < rows.size(); ++r) {
        const std::vector<std::string>& cells = rows[r];
        const auto [first_formula, end_formula] = formulas.equal_range(r);
        // A sheet may end far below its data: its empty rows cost nothing.
        if (cells.empty() && first_formula == end_formula) continue;
        PlanRow row;
        // Rows are numbered from 1 as the sheet shows them, so index 4 is row 5.
        row.row = static_cast<int32_t>(r + 1);
        row.name = field_text(cells, map, "name");
        // Formula errors come first, and a named row still goes through the checks below, so all
        // its messages gather.
        for (auto f = first_formula; f != end_formula; ++f)
            add_error(row, uncalculated_cell_text(row.row, read_columns[f->second]));
        // A row with no name is dropped only when every cell is blank and it has no formula cell.
        // Otherwise it becomes an Error row, so stray data is not passed over silently.
        if (row.name.empty()) {
            bool blank = first_formula == end_formula;
            for (const std::string& c : cells) blank = blank && trim(c).empty();
            if (blank) continue;
            add_error(row, "Name is blank");
            plan.rows.push_back(std::move(row));
            continue;
        }
        if (has_control_character(row.name)) {
            // A control character would cut the name in every message and list that shows it.
            add_error(row, "Name '" + row.name + "' has a control character - retype it in the sheet");
            plan.rows.push_back(std::move(row));
            continue;
        }
        // Repeats are found regardless of case, so "abc" after "ABC" is refused. The first row
        // keeps the name even if its own check later fails, while rows refused above never record
        // theirs.
        if (!seen.insert(lower(row.name)).second) {
            add_error(row, "The same name is in an earlier row");
            plan.rows.push_back(std::move(row));
            continue;
        }
        // The check may add errors itself. An action it left empty becomes Alter or Create, by
        // whether it found an existing master.
        const bool existing = check(cells, map, row);
        if (row.action.empty()) row.action = existing ? "Alter" : "Create";
        if (row.action != "Error") {
            for (const std::string& n : row.notes) {
                if (!row.note.empty()) row.note += "; ";
                row.note += n;
            }
        }
        // Cleared in every case, so a finished row carries its notes only in note.
        row.notes.clear();
        plan.rows.push_back(std::move(row));
    }
    return plan;
}

}  // namespace import_xl
