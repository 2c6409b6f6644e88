#pragma once
// Making a company online: creating it on the office and here at once, or moving the open
// local company online. Either way the office gives the company its id and number, the books
// live in the data folder of that number, carry the online id, queue every document for
// upload, and open as the open online company.
#include <functional>
#include <memory>
#include <string>

#include "core/company_info.h"
#include "core/json.h"
#include "core/online_records.h"

class App;

// The details the office keeps with a company: state, GSTIN, financial year and books start.
Json company_info_json(const CompanyInfo& info);

// Creates the company online, then here, opens it and runs then (may be empty) once it is open.
void create_online_company(App& app, CompanyInfo info, std::function<void()> then);
// Moves the open local company online; nothing when none is open or it is online already.
void upload_company(App& app);

// The completions, on the UI thread.
void online_company_created(App& app, const CompanyInfo& info, const cloud::Company& company,
                            const std::function<void()>& then);
void upload_company_done(App& app, const cloud::Company& company);
