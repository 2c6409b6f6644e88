#pragma once
// Deleting the open company: a warning form that asks for the company's name, a last question,
// then a copy of everything in the company's folder is kept and the folder is removed.
#include <string>

class App;

// Opens the warning form for the open company; refuses an online company and a role without
// the right to alter company details.
void delete_company(App& app);
// The deletion itself, after the last question: keeps the copy, closes and removes the
// company's numbered folder, and shows the company list. Reports on the message line.
void delete_company_files(App& app, const std::string& name);
// "Blue Lake Foods_North (deleted 5-Apr-26)": the stem of the kept copy's name, before any
// number that makes it free and before ".db".
std::string deleted_copy_stem(const std::string& company_name, int32_t working_date);
