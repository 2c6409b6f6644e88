#pragma once
// The Print Settings menu and the forms that edit one section of the print settings table.
#include <map>
#include <string>

class App;
class Books;

// Pushes the Print Settings menu; each row closes it and opens one section form.
void print_settings(App& app);
// Pushes the form of the table rows whose section is the key, titled "Print Settings: " + title.
void print_section(App& app, const std::string& section, const std::string& title);
// Stores the section's values as "prt." + key, all or nothing. The logo value is "none" (remove),
// empty or "(kept)" (unchanged), or a path to a PNG or JPEG of at most 2 MB stored as Base64.
void save_print_section(Books& books, const std::string& section, const std::map<std::string, std::string>& values);
// Sets the App hooks of the Print Settings menu and of a report's print form.
void install_print_screens(App& app);
