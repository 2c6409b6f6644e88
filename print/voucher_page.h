#pragma once
// A voucher that is not an invoice on paper: company, title, number and date, its ledger lines,
// bills, stock lines, narration, the total in words and the signature captions.
#include "print/page.h"

class Books;
struct Voucher;
struct VoucherType;

// Draws the voucher between the caller's begin_page and end_page: the cash layout for
// Payment, Receipt and Contra, the journal layout for any other base or a missing type. A
// voucher too long for one page continues on further pages, and the totals and words cover
// every entry.
void voucher_page(Page& page, Books& books, const Voucher& voucher, const VoucherType* type);
