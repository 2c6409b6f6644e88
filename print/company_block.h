#pragma once
// The company's own particulars as the lines that open printed vouchers and invoices.
#include <string>
#include <vector>

class Books;

struct PrintLine {
    std::string text;
    bool bold = false;
};

// The printed name (bold), the address (print setting "co_addr"), GSTIN, state with its code,
// and phone / e-mail (print setting "co_contact"); the caller places them.
std::vector<PrintLine> company_block(Books& books);
