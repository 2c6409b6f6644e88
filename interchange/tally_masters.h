#pragma once
// The masters document of a Tally export: groups, units in use, stock groups, godowns,
// ledgers, stock items, voucher types and cost centres of the open books, each as an object of
// its own for Tally's import of masters.
#include <string>

class Books;
struct TallyLeftOut;

// Reads the books only. Masters the format has no place for (employees, stock categories, the
// opening balance of a ledger that is not written) are counted in left_out when given.
std::string tally_masters_xml(Books& books, const std::string& company, TallyLeftOut* left_out = nullptr);
