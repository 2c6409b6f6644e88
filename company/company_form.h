#pragma once
// The form that creates a company in a new numbered data folder (alter false) or alters the
// details of the open company (alter true).
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"

class App;
class FormEditor;
struct GstinDetails;

// Builds the form; the caller pushes it. The alteration form refuses (throws the permission
// refusal) for a user without the right to alter company details, whichever way it is asked
// for: the company menu, Alt+F3, Go To.
std::unique_ptr<FormEditor> make_company_form(App& app, bool alter);
std::vector<Opt> maintain_options();
// The change hook: a name fills an empty mailing name, a GSTIN its state, the financial year
// the books beginning.
void company_form_changed(FormEditor& form, const std::string& key);
// Alt+L's done action: the names, GSTIN, address, state, PIN, city, proprietor (for a
// proprietorship) and registration type of details fetched from the GST portal.
void fill_company_from_gstin(FormEditor& form, const GstinDetails& details);
// The accept hook. confirmed is the answer to the question about changed dates, kept for the
// life of the form; opened, for an alteration, the details as the books held them when the form
// opened (the save goes only over them).
void accept_company_form(FormEditor& form, App& app, bool alter, bool& confirmed, const CompanyInfo* opened = nullptr);
