#pragma once
// The screens of the Tally XML import: the form "Import Tally XML" over the open company, and
// the prompt "New company from Tally XML" that makes a company first and then opens the form.
#include <memory>
#include <string>

class App;
class FormEditor;

// The import form; the caller pushes it. With new_company the company was made for the import
// and takes the company details (state, address, GSTIN, financial year) the files carry.
std::unique_ptr<FormEditor> make_import(App& app, bool new_company = false);
// The form's accept hook: imports the chosen files in order (masters, then transactions).
// Throws with the message for the form's error line when it cannot start or a file fails.
void run_import(App& app, FormEditor& form);
// After an import into an online company: the next upload is marked as an import (the office
// takes it whole, not as ordinary edits) and a synchronisation round starts.
void sync_after_import(App& app);
// Signed in to the office, only an administrator makes companies.
inline constexpr char kAdministratorsCreate[] = "Only an office administrator can create companies while signed in";
// Pushes the company-name prompt.
void new_company_from_xml(App& app);
// The prompt's accept: creates and opens the company (online when the user is signed in to the
// office, as Create Company does), then pushes the import form.
void new_company_accept(App& app, const std::string& text);

// The one entry of the menus: the form over the open company, or, with new_company, the
// prompt that makes a company for the import first.
void import_tally_xml(App& app, bool new_company);
// Sets App::hooks.tally_xml_import; start-up calls it.
void install_tally_import(App& app);
