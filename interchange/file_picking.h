#pragma once
// Choosing an input file for an import. SZ_PICK_FILE, when set, is the choice (scripts and
// tests); otherwise a keyboard file picker of our own stands over the calling screen.
#include <functional>
#include <string>
#include <vector>

class App;

// One entry of a picker's type list: what the user reads and the pattern it keeps ("*.xlsx").
struct FileFilter {
    std::string description, pattern;
};

// "Excel workbook (*.xlsx)" then "All files"; "Bank statement (*.pdf)" then "All files".
const std::vector<FileFilter>& excel_file_filter();
const std::vector<FileFilter>& bank_statement_filter();

// Asks for a file; `chosen` runs with the path only when one was chosen. A cancel (Esc, or an
// empty SZ_PICK_FILE) runs nothing and shows nothing. The first filter is the one in force.
void pick_file(App& app, const std::vector<FileFilter>& filter, std::function<void(const std::string& path)> chosen);
