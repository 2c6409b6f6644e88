#pragma once
// A ledger printed as a classic ledger account: heading, opening balance, one numbered line
// per voucher with optional detail, item and narration lines, the sums, the closing balance on
// the short side and equal double-ruled totals.
#include <cstdint>
#include <set>

#include "print/page.h"

class Books;

// Draws every page itself; a ledger the books do not know draws nothing. With `only`, just the
// entries of those vouchers are listed.
void ledger_account_print(Page& page, Books& books, int64_t ledger, int32_t from, int32_t to,
                          const std::set<int64_t>* only);
