/*
 * Small helpers the printed layouts share: a box outline drawn from four lines, the company's
 * printed name, money text that is blank for zero, and the database's last error message.
 */
#include "print/layout_ops.h"

#include "core/books.h"
#include "core/db.h"
#include "core/number_text.h"
#include "core/text_fold.h"

void page_box(Page& page, double top, double width, double height) {
    const double left = 30, right = 30 + width, bottom = top + height;
    page.line(left, top, right, top, 0.7);
    page.line(left, bottom, right, bottom, 0.7);
    page.line(left, top, left, bottom, 0.7);
    page.line(right, top, right, bottom, 0.7);
}

std::string company_print_name(Books& books) {
    const CompanyInfo& info = books.info;
    return trim(info.mailing).empty() ? info.name : info.mailing;
}

std::string money_or_blank(int64_t paise) { return paise == 0 ? std::string() : money_text(paise); }

// With no open handle there is no connection to ask for its error, so a fixed message is returned
// instead.
std::string db_error_text(Db& db) { return db.handle ? sqlite3_errmsg(db.handle) : "sql error"; }
