#pragma once
// The company's GST registration in a popup over the features form: state, registration type
// (with the date a changed type applies from and the composition rate), GSTIN, the date GST
// applies from and the GSTR-1 periodicity. It edits the caller's map of texts only; the
// features form saves them. Also the state list the company forms share.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"

class App;
class FormEditor;
struct GstinDetails;

// The 36 states and union territories, in alphabetical order.
std::vector<Opt> state_options();
std::vector<Opt> reg_type_options();
std::vector<Opt> gstr1_period_options();

// The form over the caller's map (keys state, reg, gstin, from, period, regfrom, comp and
// hist_text), which must outlive it. The caller pushes the result.
std::unique_ptr<FormEditor> gst_details_form(App& app, std::map<std::string, std::string>* values);
// The change hook: a GSTIN whose first two characters are a known state code sets the state.
void gst_details_changed(FormEditor& form, const std::string& key);
// The registration type of the portal's taxpayer type ("Composition" or "Regular").
std::string reg_type_of_taxpayer(const std::string& taxpayer_type);
// Alt+L's done action: the GSTIN, state and registration type of details fetched from the
// GST portal.
void fill_gst_details_from_gstin(FormEditor& form, const GstinDetails& details);
// The accept hook: checks the GSTIN, writes the values into the caller's map and closes the
// form. Throws "GSTIN is invalid (check digit mismatch)" and writes nothing for a bad GSTIN.
void accept_gst_details(FormEditor& form, App& app, std::map<std::string, std::string>* values);

// The full GSTIN check on an upper-cased text: 15 letters or digits whose last is the check
// character of the first fourteen.
bool gstin_check(const std::string& gstin);
// "" when the state agrees with the GSTIN's state code (or either is unknown or empty), else
// the message that asks to correct one of them.
std::string gstin_state_mismatch(const std::string& gstin, const std::string& state);
