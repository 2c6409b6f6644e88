#pragma once
// The print settings of a company: a fixed table of settings with their defaults, stored per
// company as "prt." + key.
#include <string>
#include <vector>

class Books;

struct PrintSettingDef {
    std::string key;
    std::string label;
    char kind = 't';  // 't' text, 'y' Yes/No, 'c' one of a list
    std::string def;
    std::string section;  // "invoice", "bank", "ledger" or "report"
    int column = 0;
    std::string heading;
};

// The table, in the order of the fields in the section forms.
const std::vector<PrintSettingDef>& print_settings_table();
// The company's value: the stored text, or the table's default when none or empty is stored.
std::string print_setting(Books& books, const std::string& key);
// True when the company's value is exactly "Yes".
bool print_setting_yes(Books& books, const std::string& key);
// The stored value, or the caller's fallback when none or empty is stored (the table is not read).
std::string print_setting_or(Books& books, const std::string& key, const std::string& fallback);
// The texts a 'c' setting is picked from ("copies", "paper", "rpt_orient"); empty for others.
std::vector<std::string> print_setting_choices(const std::string& key);
