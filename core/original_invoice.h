#pragma once
// The invoice a credit or debit note reduces, as the books link them: the note's party line
// settles a bill ("Agst Ref") that an earlier invoice raised ("New Ref") or that the party's
// opening balance holds; or else the note's reference number names the party's sales invoice.
#include <cstdint>
#include <optional>
#include <string>

class Books;
struct Voucher;

struct OriginalInvoice {
    std::string number;  // as the party knows it: a sale's own number, a purchase's supplier number
    int32_t date = 0;
    int64_t voucher = 0;  // the invoice's voucher id; 0 for an opening bill
};

// The invoice behind the first "Agst Ref" bill of the voucher's party line: the earliest other
// voucher that raised a bill of that name for the party (a Purchase gives its supplier's invoice
// number and date when it has them), else an opening bill of that name (its name and date).
// When the party line settles no named bill: the one sales invoice of the party whose number
// is the voucher's reference number (and whose date is its reference date, when given).
// Nothing when neither names an invoice, or the reference fits more than one.
std::optional<OriginalInvoice> original_invoice(Books& books, const Voucher& note);

// The date whose GST rates a voucher's lines take: a credit or debit note that names its
// original invoice corrects that supply, at the rates in force on the invoice's date; every
// other voucher takes its own date.
int32_t gst_rate_date(Books& books, const Voucher& v);
