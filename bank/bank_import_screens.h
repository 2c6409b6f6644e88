#pragma once
// The front of the bank statement import: choosing the PDF, reading it (asking for its
// password when it is locked), and the "Bank Statement Import" form whose accept guesses the
// ledgers and opens the entries preview.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "bank/import_job.h"

class App;
class FormEditor;

// The Import menu's "Bank Statement (PDF)": picks a file and imports it.
void import_bank_statement(App& app);
// The import of a chosen file (what the picker's choice runs).
void import_statement_file(App& app, const std::string& path);
// Reads and parses the job's PDF on a background step, then shows the settings form, the
// password form or what went wrong. Called again after every password typed.
void open_file(App& app, const std::shared_ptr<Job>& job);
void settings(App& app, const std::shared_ptr<Job>& job);
// Fills the form's "check" value: the bank ledger's balance in the books and the statement's
// at the From date.
void check_opening(App& app, Job& job, FormEditor& form);
std::vector<Opt> bank_ledger_options(App& app);
std::vector<Opt> upi_mode_options();

// Files over this size are refused before they are read: no bank statement comes near it.
inline constexpr uintmax_t kMaxStatementBytes = uintmax_t{64} << 20;

void install_bank_import(App& app);
