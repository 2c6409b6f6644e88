#pragma once
// Vouchers of the party base types printed as invoices: title and copy label, logo and company,
// number and date cells, consignee and buyer, the item table, the amount in words, reverse
// charge, remarks, the HSN/SAC tax summary, bank details, signature, declaration and footer;
// and the copies (original, duplicate, triplicate) of one voucher.
#include <string>

#include "print/page.h"

class Books;
struct Voucher;
struct VoucherType;

// One copy between the caller's begin_page and end_page; a long item table starts further
// pages itself and everything under the table goes on the last one.
void invoice_page(Page& page, Books& books, const Voucher& voucher, const VoucherType* type,
                  const std::string& copy_label);
// Every page of one voucher: an invoice in the copies of the print settings for a party base
// type, otherwise the voucher page once.
void invoice_copies(Page& page, Books& books, const Voucher& voucher);
