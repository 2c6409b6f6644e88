/*
 * Finds the invoice a credit or debit note corrects, and from it the date whose GST rates the note
 * takes. original_invoice first looks for the bill that the note's party line settles. When there
 * is none, it falls back to by_reference and the note's reference number. gst_rate_date calls
 * original_invoice only for credit and debit notes.
 */
#include "core/original_invoice.h"

#include "core/books.h"
#include "core/db.h"
#include "core/text_fold.h"
#include "core/voucher.h"

namespace {

// The party's one sales invoice numbered as the note's reference (on its reference date, when
// one is given); a reference that fits two invoices names neither.
std::optional<OriginalInvoice> by_reference(Books& books, const Voucher& note) {
    const std::string number = trim(note.ref_no);
    // A reference of only blanks names no invoice, so no query is run.
    if (number.empty()) return std::nullopt;
    Stmt s(books.db,
           "SELECT v.id, v.date FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.base='Sales' AND v.number=? "
           "AND v.party=? AND (?=0 OR v.date=?) AND v.optional=0 AND v.cancelled=0 AND v.id<>? LIMIT 2");
    // The reference date is bound twice: a 0 lets any date pass, and any other value must equal
    // the invoice's date. The note itself is left out.
    s.bind(number).bind(note.party).bind(note.ref_date).bind(note.ref_date).bind(note.id);
    if (!s.step()) return std::nullopt;
    OriginalInvoice found;
    found.number = number;
    found.voucher = sqlite3_column_int64(s.stmt, 0);
    found.date = sqlite3_column_int(s.stmt, 1);
    // LIMIT 2 lets a second row show that the reference fits two invoices, such as two sales
    // numbered 15 without a reference date; then neither is named.
    if (s.step()) return std::nullopt;
    return found;
}

}  // namespace

std::optional<OriginalInvoice> original_invoice(Books& books, const Voucher& note) {
    // Without a party there is no party line to read and no party invoice to match.
    if (note.party == 0) return std::nullopt;
    std::string name;
    // Only the first named Agst Ref on the party's lines counts; both loops stop there.
    for (const LedgerEntry& e : note.entries) {
        if (e.ledger != note.party) continue;
        for (const BillAlloc& b : e.bills)
            if (b.kind == "Agst Ref" && !b.name.empty()) {
                name = b.name;
                break;
            }
        if (!name.empty()) break;
    }
    if (name.empty()) return by_reference(books, note);
    // Finds the earliest New Ref of that name, by voucher date (an opening bill's own date) and
    // then row id, that is not the note's own. The LEFT JOINs keep opening bills, whose voucher is
    // NULL.
    Stmt s(books.db,
           "SELECT b.voucher IS NULL, COALESCE(v.number,''), COALESCE(v.date,b.date), COALESCE(t.base,''), "
           "COALESCE(v.ref_no,''), COALESCE(v.ref_date,0), COALESCE(b.voucher,0) FROM bills b "
           "LEFT JOIN vouchers v ON v.id=b.voucher LEFT JOIN vtypes t ON t.id=v.vtype WHERE b.ledger=? AND b.name=? AND b.kind='New Ref' "
           "AND (b.voucher IS NULL OR b.voucher<>?) ORDER BY COALESCE(v.date,b.date), b.id LIMIT 1");
    s.bind(note.party).bind(name).bind(note.id);
    if (!s.step()) return std::nullopt;
    OriginalInvoice found;
    found.date = sqlite3_column_int(s.stmt, 2);
    // An opening bill has no voucher: its name stands as the number and voucher stays 0.
    if (sqlite3_column_int(s.stmt, 0) != 0) {
        found.number = name;
        return found;
    }
    found.number = column_text(s.stmt, 1);
    found.voucher = sqlite3_column_int64(s.stmt, 6);
    const std::string supplier_number = column_text(s.stmt, 4);
    // The supplier's date replaces the voucher date only when it is not 0.
    if (column_text(s.stmt, 3) == "Purchase" && !supplier_number.empty()) {
        found.number = supplier_number;
        if (const int32_t supplier_date = sqlite3_column_int(s.stmt, 5)) found.date = supplier_date;
    }
    return found;
}

int32_t gst_rate_date(Books& books, const Voucher& v) {
    const VoucherType* type = books.vtype_by_id(v.vtype);
    // A voucher of an unknown type also takes its own date.
    if (!type || (type->base != "Credit Note" && type->base != "Debit Note")) return v.date;
    const std::optional<OriginalInvoice> original = original_invoice(books, v);
    return original && original->date != 0 ? original->date : v.date;
}
