#pragma once
// The item-wise list of Generate Sales: rows naming a stock item or "HSN " + code with a
// quantity, a value and whether the value holds tax, edited in a grid over the form (Alt+I
// reads rows from a workbook) and shared by the form and its accept.
#include <map>
#include <memory>
#include <string>
#include <vector>

class App;
class Books;
class FormEditor;

// Row keys: "what", "unit", "qty", "value", "vt".
using ItemListRow = std::map<std::string, std::string>;
using ItemListRows = std::vector<ItemListRow>;

// Opens the grid over the form on a copy of the list; accepting writes the non-blank rows back
// and the count into the form's "listinfo".
void open_item_list(App& app, FormEditor& form, std::shared_ptr<ItemListRows> list);

// "n line(s)    quantity q    value v" over the rows whose "what" is not blank.
std::string item_list_summary(const ItemListRows& rows);
// "n line(s)", or "(no line yet)".
std::string item_list_info(const ItemListRows& rows);

// Rows read from a sheet: the first row is taken as headings when any cell names a column.
// Names that are neither an item nor a 4-to-8-digit HSN are listed in not_found (", ").
ItemListRows item_rows_from_sheet(const Books& books, const std::vector<std::vector<std::string>>& sheet,
                                  std::string* not_found);
