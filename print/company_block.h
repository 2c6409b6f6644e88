#pragma once
// The company's own particulars as the lines that open printed vouchers and invoices.
#include <functional>
#include <string>
#include <vector>

#include "print/page.h"
#include "print/page_flow.h"

class Books;

struct PrintLine {
    std::string text;
    bool bold = false;
};

// The printed name (bold), the address (print setting "co_addr"), GSTIN, state with its code,
// and phone / e-mail (print setting "co_contact"); the caller places them.
std::vector<PrintLine> company_block(Books& books);

// A captioned value in an invoice's header box of that width: the caption 9 below y, the value
// 20 below, bold and whole (a number or date drawn smaller rather than cut, words over the lines
// they need, 10 apart); y does not move. Gives the height the field takes: 26 for one line.
double box_field(Page& page, double x, double y, double width, const std::string& caption, const std::string& value);

// The buyer or consignee box of an invoice: where it is drawn and what it shows.
struct PartyBox {
    Page& page;
    double y = 0;  // top of the box's content; moved below it
    double left = 0, right = 0;
    bool show_address = true, show_gst = true;
};
// Caption, bold name and address (both wrapped, the address at its line breaks too), GSTIN/UIN
// and State Name lines, then a rule below them.
void party_block(PartyBox& box, const std::string& caption, const std::string& name, const std::string& address,
                 const std::string& gstin, const std::string& state);

// An invoice's item table as it runs down the pages: its rows ask the page flow for their
// room (y is the next row's), and a page break closes the table and opens it again.
struct ItemsTable : PageFlow {
    double top = 0;  // where the table began on this page
    double left = 0, right = 0, text_width = 0;
    // Draws the head of a continuation page (title, page number, the document's number, date
    // and party) and gives the table's top on it.
    std::function<double(int page_no)> page_head{};
    std::vector<InvoiceColumn> columns{};
    std::vector<double> xs{};  // each column's left edge
    // Where the page's frame begins above the table (0: the table has no frame of its own to
    // close at a page break).
    double frame_top = 0;
    // Draws a row of the amounts so far under that caption at y ("Carried Forward" at a page's
    // foot, "Brought Forward" under the next page's heads); none when not set.
    std::function<void(double y, const std::string& caption)> carry{};
};
// The column heads at the table's top: a rule there, each first heading 9 below it and a second
// heading 18 below, a rule 22 below; the next row's y becomes top + 34.
void items_heads(ItemsTable& table);
// When a row of that height does not fit above the page's foot, closes the table with
// "continued to page n" and starts the next page with its head (page_head) and the column heads.
void items_page_break(ItemsTable& table, double height);
