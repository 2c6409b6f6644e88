#pragma once
// The data menu's Export to Tally: the masters and vouchers documents of the open company
// written as two files in the Exports folder, named after the company.
#include <string>

class App;
class Books;

// The company name with every byte that is not an ASCII letter or digit made "_":
// "A&B Stores" gives "A_B_Stores"; a long name is cut so "-Vouchers.xml" still fits the
// file system's name length.
std::string tally_file_stem(const std::string& company);

// Writes <stem>-Masters.xml and <stem>-Vouchers.xml (every voucher) into the folder, made when
// missing, both or neither, and gives the closing message, which names whatever the files could
// not carry. Throws "Cannot write " and the path with the system's reason when a file cannot be
// written (the folder's own failure when it cannot be made), the program's words for a full
// disk; either way both files there before stay as they were.
std::string export_tally_files(Books& books, const std::string& company, const std::string& folder);

// Sets the App's Tally export hook, which the data menu's row calls.
void install_tally_export(App& app);
