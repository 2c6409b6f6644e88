#pragma once
// A saved voucher of two ledger lines: the first ledger debited by the amount, the second
// credited (the other way round for a negative amount).
#include <cstdint>
#include <string>

#include "core/books.h"
#include "core/voucher.h"

inline int64_t save_two_line_voucher(Books& books, const std::string& type, int32_t date, int64_t debit_ledger,
                                     int64_t credit_ledger, int64_t amount) {
    Voucher v;
    v.vtype = books.vtype_by_name(type)->id;
    v.date = date;
    LedgerEntry a, b;
    a.ledger = debit_ledger;
    a.amount = amount;
    b.ledger = credit_ledger;
    b.amount = -amount;
    v.entries = {a, b};
    return books.save_voucher(v);
}
