#pragma once
// The print forms of a report and of a voucher, and the step that sends a document to a
// printer or into a PDF.
#include <cstdint>
#include <string>
#include <vector>

#include "print/page.h"

class App;
class Books;
struct ReportPrint;
struct Voucher;

// Pushes the "What to print" form of a report screen.
void print_report(App& app, const ReportPrint& request);
// Pushes the print form of one voucher (a copy of it is kept).
void print_voucher_obj(App& app, const Voucher& voucher);
// The print form of the vouchers chosen on a screen: none is refused on the message line
// ("Select vouchers first ..."), one opens its own print form, more the form "Print: n vouchers".
void print_vouchers(App& app, const std::vector<int64_t>& ids);
// Loads the voucher and opens its print form; the loader's failure reaches the caller.
void print_voucher_id(App& app, int64_t id);
// Each voucher on pages of its own, in the order of the ids.
void voucher_pages(Page& page, Books& books, const std::vector<int64_t>& ids);
// "Printer" prints through the printer list; anything else saves a PDF. A failure, raised after
// the form has closed, is shown on the message line as an error.
void print_output(App& app, const std::string& to, const std::string& job, const PageCallback& document, bool report);
