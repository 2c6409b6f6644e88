#pragma once
// The "Bank Statement - Entries" preview: one row per statement transaction with the ledger
// chosen for it, the keys that change those choices, and the forms they open. Vouchers are
// written only by the save; ledgers made here are saved at once.
#include <memory>

#include "app/keys.h"
#include "bank/import_job.h"

class App;
class TablePreview;

void show_preview(App& app, const std::shared_ptr<Job>& job);
// Rebuilds the rows, marks, summary boxes, note, warning flag and save label from the job.
void fill_preview(App& app, TablePreview& preview, Job& job);
// After the masters were read again: the rows' types worked out again from their ledgers and
// the preview filled afresh; the message line says which ledger changed and what its rows
// became ("Patel Agency's group was changed in another window: 2 row(s) are now Contra
// entries"), and names a ledger of rows to save deleted there. job.retyped keeps what it said
// of the types.
void follow_rows(App& app, TablePreview& preview, Job& job);
// The refusal of a save asked for over rows whose types were worked out again since they were
// shown (the notice in job.retyped).
std::string retyped_refusal(const std::string& retyped);
// The preview's own keys (Space, Alt+C, Alt+L, Alt+N, Alt+U); true when the key was used.
bool preview_key(App& app, const std::shared_ptr<Job>& job, TablePreview* preview, const Key& k, int row);
// The "Ledger for this row" form and the "New party ledger" form of one row.
void choose_ledger(App& app, const std::shared_ptr<Job>& job, TablePreview* preview, int row);
void new_party(App& app, const std::shared_ptr<Job>& job, TablePreview* preview, int row);
