#pragma once
// The ledger and pay head form: up to 37 fields in three columns whose visibility follows the
// group under which the ledger lies, defaults filled as the user types, the GSTIN kept in
// step with the state, the GST details history (Alt+W), and its acceptance with the rename and
// "from when" questions and the opening bill-wise allocations grid.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/form_editor.h"
#include "core/gst_records.h"
#include "core/voucher.h"
#include "masters/master_form.h"

class App;

// What the form's callbacks share with its acceptance for the life of the form.
struct LedgerFormState {
    App* app = nullptr;
    int64_t id = 0;
    MasterDone done;
    std::string kind;  // "ledger" or "payhead"
    bool payhead = false;
    std::vector<BillAlloc> bills;  // the opening bills
    bool automatic_bill = false;   // bills holds only the default "Opening" bill the acceptance made
    int answered = 0;              // 0 none, 1 rename confirmed, 2 applicability dates given
    int32_t from = 0, upto = 0;
};

// The Under text of the last master of each kind created in this run.
std::map<std::string, std::string>& last_under();

std::unique_ptr<FormEditor> ledger_form(App& app, const std::string& kind, int64_t id, MasterDone done,
                                        const std::string& name);
void ledger_form_on_change(App& app, FormEditor& form, const std::string& key);
// "" when the GSTIN's state code agrees with the form's state (or either is unknown), else
// the refusal.
std::string check_gstin_state(FormEditor& form, const std::string& typed);
// Whether the group named by the form's Under lies within any of the named groups.
bool under_within(App& app, FormEditor& form, const std::vector<const char*>& groups);

// Takes the portal's details into the form: silently when nothing the ledger already holds
// differs, else through the comparison form.
void merge_portal_details(App& app, FormEditor& form, const GstinDetails& details);
// The comparison form's acceptance: its non-blank values go to the ledger form.
void accept_portal_compare(App& app, FormEditor& compare, FormEditor& form);

// The acceptance: builds the ledger from the values, checks it, asks what it must, saves.
void accept_ledger_form(FormEditor& form, const std::shared_ptr<LedgerFormState>& state);
// The grid that splits the opening balance into opening bills (the Dr/Cr field's follow-up).
void opening_bills_grid(FormEditor& form, const std::shared_ptr<LedgerFormState>& state);
