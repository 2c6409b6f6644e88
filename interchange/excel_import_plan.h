#pragma once
// Planning an Excel import of ledgers or stock items: the first sheet's rows become a plan of
// what would be created or altered, with every row's errors and notes, before anything is
// written. Planning reads the books and never changes them.
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/masters.h"
#include "core/xlsx_reader.h"

class Books;

namespace import_xl {

using SheetRows = std::vector<std::vector<std::string>>;

struct PlanRow {
    int32_t row = 0;     // sheet row number, from 1
    std::string name;    // the trimmed Name field
    std::string action;  // "Create", "Alter" or "Error"
    std::string note;    // an Error row's errors, else its notes; joined by "; "
    Ledger ledger;
    StockItem item;
    double open_qty = 0;
    double open_rate = 0;
    int64_t open_value = 0;  // paise
    std::string new_group;   // a stock group to create, when none of the books matched
    std::string new_unit;    // a unit to create, when none of the books matched
    // Notes wait here until the row is finished: an Error row shows its errors alone.
    std::vector<std::string> notes;
};

struct Plan {
    std::string kind;                   // "ledgers" or "items"
    std::vector<std::string> read;      // headings a rule took, in column order
    std::vector<std::string> not_used;  // other non-blank headings, in column order
    std::vector<PlanRow> rows;
};

// A column rule: the field a heading goes to when its normalised text matches.
struct Rule {
    const char* field_key;
    std::function<bool(const std::string& heading)> match;
};

struct ColumnMap {
    std::map<std::string, std::vector<int32_t>> fields;  // field key -> 0-based columns
    int32_t heading_row = -1;
};

const std::vector<Rule>& ledger_rules();
const std::vector<Rule>& item_rules();

// No heading row with a name column: "No 'Name' column found in the first rows of the sheet".
// Its own type, so the screen can say which sheet it read.
struct NoNameColumn : std::runtime_error {
    NoNameColumn();
};

// Finds the heading row among the first 20 rows and maps its columns; fills plan.read and
// plan.not_used. Throws NoNameColumn.
ColumnMap plan_columns(const SheetRows& rows, const std::vector<Rule>& rules, Plan& plan);
// The trimmed texts of the field's columns in the row, the non-empty ones joined by ", ".
std::string field_text(const std::vector<std::string>& cells, const ColumnMap& map, const std::string& key);
// A decimal number after dropping spaces, '%' and ',' and a leading "Rs"/"rs" or rupee sign;
// an empty text is 0. Only sign, digits, point and exponent are read: "nan", "inf" and
// hexadecimal are no numbers. second is false when the text is no number.
std::pair<double, bool> parse_number(const std::string& text);
// "100 Kg" -> ("100", "Kg"); "250/kg" -> ("250", "kg"); "45 per Nos" -> ("45", "Nos").
std::pair<std::string, std::string> split_unit(const std::string& text);
// The field read as a number; second is false when it is empty or no number (then the row
// gets "<label> '<text>' is not a number").
std::pair<double, bool> field_number(const std::vector<std::string>& cells, const ColumnMap& map,
                                     const std::string& key, const std::string& label, PlanRow& row);
std::string title_case(const std::string& text);
// Messages quote the sheet's texts; a control character in them is shown, never passed on.
void add_error(PlanRow& row, const std::string& message);
void add_note(PlanRow& row, const std::string& message);

// The shared row loop: plans every data row below the heading row. `check` fills one named,
// not repeated row from its cells and gives whether an existing master was found. A row with
// a cell of `uncalculated` in a column that is read is an Error row naming the cell: its
// value is unknown, and an empty cell would read as nothing or 0.
using RowCheck = std::function<bool(const std::vector<std::string>& cells, const ColumnMap& map, PlanRow& row)>;
Plan plan_rows(const SheetRows& rows, const std::string& kind, const std::vector<Rule>& rules, const RowCheck& check,
               const std::vector<XlsxCellRef>& uncalculated = {});

// Ledger and stock item plans (kind "ledgers" and "items").
Plan plan_ledgers(const Books& books, const SheetRows& rows, const std::vector<XlsxCellRef>& uncalculated = {});
Plan plan_items(const Books& books, const SheetRows& rows, const std::vector<XlsxCellRef>& uncalculated = {});

// Group search by name_key over names and aliases, in the books' order; null when none.
const Group* group_by_key(const Books& books, const std::string& key);
// The words a sheet may use for the seeded groups ("debtors" -> "Sundry Debtors").
const std::vector<std::pair<const char*, const char*>>& group_synonyms();
// GST rates in per cent that are in use; a rate within 1e-6 of one is usual.
const std::vector<double>& usual_gst_rates();
bool usual_gst_rate(double rate);

// Saves the rows that are not "Error" in one savepoint with one history line; the count saved.
// A refused row throws "Row <n> (<name>): <reason>" and leaves the books, and the masters in
// memory, as they were.
int32_t import_rows(Books& books, const Plan& plan);
// The 15 headings of the blank template of a kind ("ledgers" or "items").
const std::vector<std::string>& template_headings(const std::string& kind);

}  // namespace import_xl
