/*
 * Tells whether a ledger's bill name was already raised by another voucher or an opening. When it
 * was, picks a free name for a voucher's own new bill.
 */
#include "core/own_bill_name.h"

#include "core/books.h"
#include "core/db.h"
#include "core/text_fold.h"

bool bill_raised_elsewhere(Books& books, int64_t ledger, int64_t own, const std::string& name) {
    // A blank name is never reported as taken, so own_bill_name returns it as wanted.
    if (trim(name).empty()) return false;
    Stmt s(books.db,
           "SELECT 1 FROM bills WHERE ledger=? AND name=? AND kind IN ('New Ref','Advance') AND (voucher IS NULL OR "
           "voucher<>?) LIMIT 1");
    s.bind(ledger).bind(name).bind(own);
    return s.step();
}

std::string own_bill_name(Books& books, int64_t ledger, int64_t own, const std::string& wanted,
                          const std::string& type_name, const std::string& number) {
    if (!bill_raised_elsewhere(books, ledger, own, wanted)) return wanted;
    const std::string base = trim(type_name + " " + number);
    std::string name = base;
    // The base name is tried first, then " (2)", " (3)" until one is free: with "Credit Note 1"
    // taken, "Credit Note 1 (2)" follows.
    for (int n = 2; bill_raised_elsewhere(books, ledger, own, name); ++n) name = base + " (" + std::to_string(n) + ")";
    return name;
}
