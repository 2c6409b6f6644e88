#pragma once
// The Day Book (every voucher of a period, or those of one voucher type as its register) and
// the month-wise register of a voucher type.
#include <cstdint>
#include <memory>
#include <string>

#include "core/books.h"
#include "core/report_records.h"
#include "reports/list_window.h"

struct DetailContext {
    const RQuery& query;
    Books& books;
    const Voucher& voucher;
};

struct InvDetailContext {
    Books& books;
    const DetailContext& detail;
    RPart& part;
};

RTable day_book(Books& books, const RQuery& q);
// The Day Book, a register of one voucher type, and either with its detail lines, read a window
// at a time; null when the request needs the whole period (a filter text, a ledger's vouchers).
std::unique_ptr<ListWindow> day_book_window(Books& books, const RQuery& q);
RTable vtype_register(Books& books, const RQuery& q);
// "   HSN " code " @ " rate "%" at the voucher's date; "" when det_hsn is off or no such item.
std::string item_hsn_text(const DetailContext& c, int64_t item);
// Appends the italic detail line of one inventory line to the part.
void inv_detail_line(const InvDetailContext& c, const InvLine& line);
