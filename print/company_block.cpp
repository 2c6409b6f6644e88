#include "print/company_block.h"

#include "core/books.h"
#include "print/layout_ops.h"
#include "print/output_files.h"
#include "print/print_settings.h"

std::vector<PrintLine> company_block(Books& books) {
    const CompanyInfo& info = books.info;
    std::vector<PrintLine> lines;
    // The same name as every other print: a mailing name of blanks falls back to the name.
    lines.push_back({company_print_name(books), true});
    if (print_setting_yes(books, "co_addr") && !info.address.empty()) {
        std::string text = info.address;
        if (!info.city.empty()) text += ", " + info.city;
        if (!info.pin.empty()) text += ", " + info.pin;
        lines.push_back({text, false});
    }
    if (!info.gstin.empty()) lines.push_back({"GSTIN/UIN: " + info.gstin, false});
    if (!info.state.empty()) {
        std::string text = "State Name : " + info.state;
        const std::string code = print_state_code(info.state);
        if (!code.empty()) text += ", Code : " + code;
        lines.push_back({text, false});
    }
    if (print_setting_yes(books, "co_contact")) {
        std::string text;
        if (!info.phone.empty()) text += "Contact : " + info.phone;
        if (!info.email.empty()) text += std::string(text.empty() ? "" : "  ") + "E-Mail : " + info.email;
        if (!text.empty()) lines.push_back({text, false});
    }
    return lines;
}
