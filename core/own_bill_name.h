#pragma once
// The name a voucher's own new bill takes when the user names none. Two number series that both
// start at 1 (sales invoices and credit notes) must never meet in one bill of a party: a bill
// is settled against another only where the user linked them.
#include <cstdint>
#include <string>

class Books;

// True when a bill of that name of the ledger was raised ("New Ref", "Advance", or an opening
// bill) by anything but the voucher `own` (0 for a voucher not saved yet).
bool bill_raised_elsewhere(Books& books, int64_t ledger, int64_t own, const std::string& name);

// `wanted` (the reference or the voucher number) unless a bill of that name of the ledger was
// raised elsewhere; then the voucher's type and number ("Credit Note 1"), with " (2)", " (3)" ...
// after it while that name is taken too.
std::string own_bill_name(Books& books, int64_t ledger, int64_t own, const std::string& wanted,
                          const std::string& type_name, const std::string& number);
