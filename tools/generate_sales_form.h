#pragma once
// The "Generate Sales" form: dates, basis, amounts, ledgers and stock rules of a run of sales
// invoices; its accept reads the values into a request, plans the invoices under a progress
// screen and opens the preview that saves them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/item_list_grid.h"
#include "tools/sales_planner.h"

class App;

// The texts of "Make the sales on", shared by the pick list, the visibility tests and the accept.
extern const char* const kBasisTotal;
extern const char* const kBasisAverage;
extern const char* const kBasisReceipts;
extern const char* const kBasisItemwise;

// Opens the "Generate Sales" form over the current screen, every value at its default.
void open_generate_sales(App& app);

// The form's values read into a request, checked in the form's order; the first failing
// check throws its message. vtype_name receives the voucher type's stored name ("" for none).
GenPlan read_generate_sales(const Books& books, int32_t period_from, int32_t period_to,
                            const std::map<std::string, std::string>& values, const ItemListRows& list,
                            std::string* vtype_name);

// The pieces between commas, untrimmed, empty ones kept; one piece for a text without a comma.
std::vector<std::string> split_commas(const std::string& text);
