#pragma once
// Text folding for comparison. Only ASCII A-Z fold; every other byte (UTF-8 included) passes
// unchanged.
#include <string>
#include <string_view>

// Without leading and trailing spaces, tabs, carriage returns and line feeds.
std::string trim(const std::string& text);
std::string lower(std::string text);
std::string upper(std::string text);
// Loose key for matching names: ASCII letters and digits lower-cased, bytes of 0x80 and above
// kept, everything else dropped ("M.K. Textiles (Pvt)" -> "mktextilespvt").
std::string name_key(const std::string& text);
// Equal once ASCII letters are folded; no copy, as name checks compare against every master.
bool equals_ci(std::string_view a, std::string_view b);
bool starts_with_ci(const std::string& text, const std::string& prefix);
bool contains_ci(const std::string& text, const std::string& part);
