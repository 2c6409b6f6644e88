#pragma once
// Saving the preview's rows as Receipt, Payment and Contra vouchers: all of them in one
// savepoint, a hundred per step under a progress box whose Stop saves none.
#include <memory>
#include <vector>

#include "bank/import_job.h"
#include "tools/generated_sales.h"

class App;
class TablePreview;

// Vouchers saved per step of the progress box.
inline constexpr int kBankEntriesPerStep = 100;

// The saver's list: one planned voucher per row to be entered, in row order. Throws for a row
// to be entered that has no usable ledger, and "No row is to be entered" when none is.
std::vector<PlannedSale> plan_bank_entries(Books& books, const BankBatch& batch);
// The preview's save: checks the right, plans the vouchers and starts the progress box. A
// failure before the box opens is raised and nothing is written.
void save_bank_entries(App& app, const std::shared_ptr<Job>& job, TablePreview* preview);
