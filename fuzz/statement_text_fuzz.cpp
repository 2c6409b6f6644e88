// Reads arbitrary text as a bank statement: each input line becomes a row of words placed left
// to right (a line starting with a form feed begins a new page), and the whole is given to the
// statement analysis; every line also goes through the cell and narration readers. Nothing may
// crash, hang or grow without bound, whatever the text.
// Seeds: statements in the layouts the import meets (slashed, named-month and year-less dates,
// Dr/Cr marks, opening rows, wrapped narrations, UPI and NEFT narrations) and hostile lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bank/narration.h"
#include "bank/statement_parse.h"
#include "bank/statement_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<pdf::PageText> pages(1);
    pages[0].width = 600;
    double y = 20;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] == '\f') {
            pages.emplace_back();
            pages.back().width = 600;
            y = 20;
            line.erase(0, 1);
        }
        int64_t paise = 0;
        int dir = 0;
        int32_t date = 0;
        bool no_year = false;
        read_statement_amount(line, paise, dir);
        read_statement_date(line, date, no_year);
        mobile_numbers(line);
        party_key(line);
        party_name(line);
        BankRow row;
        row.narration = line;
        classify_narration(row);
        // Words at their byte position, 5 points a byte, so spacing in the text is spacing on the page.
        size_t w = 0;
        while (w < line.size()) {
            while (w < line.size() && line[w] == ' ') ++w;
            size_t e = w;
            while (e < line.size() && line[e] != ' ') ++e;
            if (e > w) {
                pdf::TextRun r;
                r.x0 = 5.0 * static_cast<double>(w);
                r.x1 = 5.0 * static_cast<double>(e);
                r.y = y;
                r.size = 10;
                r.text = line.substr(w, e - w);
                pages.back().runs.push_back(r);
            }
            w = e;
        }
        y += 12;
    }
    parse_statement(pages, 20260401);
    return 0;
}
