#pragma once
// A master as the books hold it, as one text: its row and the rows that belong to it (a ledger's
// opening bills, an item's opening stock, a budget's lines). Two windows may alter one master;
// an alteration is saved only over the version its form was opened on.
#include <cstdint>
#include <string>

class Books;

// The text of the master of that kind ("ledger", "item", "vtype" ...); "" when it is gone or
// the kind keeps no rows.
std::string master_version(Books& books, const std::string& kind, int64_t id);
