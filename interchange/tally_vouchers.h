#pragma once
// The vouchers document of a Tally export: every voucher of a date range, in date order, with
// its header, ledger entries, inventory entries and their bill-wise and cost-centre allocations,
// for Tally's import of transactions.
#include <cstdint>
#include <string>

class Books;
struct InvLine;
struct TallyLeftOut;

// from and to are inclusive yyyymmdd dates; to 0 means no upper bound. Reads the books only.
// What the format has no place for (vouchers of a type that does not exist, allocations of
// lines that carry items, a voucher's ship-to and other GST fields ...) is counted in left_out
// when given.
std::string tally_vouchers_xml(Books& books, const std::string& company, int32_t from, int32_t to,
                               TallyLeftOut* left_out = nullptr);

// Appends one inventory entry under `tag` to out. sign is +1 or -1; with allocate, the entry
// carries an accounting allocation to the ledger of that id.
void tally_inventory_entry(const Books& books, std::string& out, const InvLine& line, int sign, const std::string& tag,
                           bool allocate, int64_t ledger);
