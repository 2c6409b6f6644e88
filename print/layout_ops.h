#pragma once
// Small operations shared by the printed layouts.
#include <cstdint>
#include <string>

#include "print/page.h"

class Books;
class Db;

// The outline of a box whose left edge is 30 points from the page's left edge: top, bottom,
// left and right lines, 0.7 points wide.
void page_box(Page& page, double top, double width, double height);
// The company as printed: its mailing name when that has more than blanks, else its name.
std::string company_print_name(Books& books);
// "" for zero, else money_text of the amount.
std::string money_or_blank(int64_t paise);
// The connection's last error message (for a layout's own statement that failed).
std::string db_error_text(Db& db);
