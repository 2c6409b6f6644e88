/*
 * Holds the fixed list of print settings and reads a company's value for one of them. Each row
 * gives a key, its label, its kind, its default, the section form it belongs to, its column there
 * and an optional group heading. Stored values live in the company's meta under "prt." + key.
 * print_setting falls back to the row's default, print_setting_or falls back to the caller's own
 * value, and print_setting_choices supplies the lists for the 'c' rows.
 */
#include "print/print_settings.h"

#include "core/books.h"

const std::vector<PrintSettingDef>& print_settings_table() {
    // Built on the first call and shared by every later caller. The section forms show rows in
    // this order, and a non-empty last field starts a new heading above its row. Only invoice rows
    // use column 1.
    static const std::vector<PrintSettingDef> table = {
        {"logo", "Logo file (none = remove)", 't', "", "invoice", 0, "Header"},
        {"logo_show", "Print the logo", 'y', "Yes", "invoice", 0, ""},
        {"title", "Title (blank: Tax Invoice)", 't', "", "invoice", 0, ""},
        {"co_addr", "Company address", 'y', "Yes", "invoice", 0, ""},
        {"co_contact", "Company phone / e-mail", 'y', "Yes", "invoice", 0, ""},
        {"ref", "Reference No. and date", 'y', "Yes", "invoice", 0, ""},
        {"party_addr", "Buyer / supplier address", 'y', "Yes", "invoice", 0, "Party"},
        {"party_gst", "Party GSTIN and state", 'y', "Yes", "invoice", 0, ""},
        {"consignee", "Consignee (Ship to)", 'y', "Yes", "invoice", 0, ""},
        {"col_hsn", "HSN/SAC column", 'y', "Yes", "invoice", 0, "Items"},
        {"incl_rate", "Rate (Incl. of Tax) column", 'y', "Yes", "invoice", 0, ""},
        {"col_rate", "Rate column", 'y', "Yes", "invoice", 0, ""},
        {"col_per", "per (unit) column", 'y', "Yes", "invoice", 0, ""},
        {"col_disc", "Discount column (when used)", 'y', "Yes", "invoice", 0, ""},
        {"descr", "Item description lines", 'y', "Yes", "invoice", 0, ""},
        {"words", "Amount in words", 'y', "Yes", "invoice", 1, "Totals and tax"},
        {"eoe", "E. & O.E", 'y', "Yes", "invoice", 1, ""},
        {"hsn_summary", "HSN / SAC tax summary", 'y', "Yes", "invoice", 1, ""},
        {"tax_words", "Tax amount in words", 'y', "Yes", "invoice", 1, ""},
        {"narr", "Narration (remarks)", 'y', "No", "invoice", 1, ""},
        {"sign_show", "Signature box", 'y', "Yes", "invoice", 1, "Signature and footer"},
        {"sign", "Signature caption", 't', "Authorised Signatory", "invoice", 1, ""},
        {"footer_show", "Footer line", 'y', "Yes", "invoice", 1, ""},
        {"footer", "Footer text", 't', "This is a Computer Generated Invoice", "invoice", 1, ""},
        {"copies", "Number of copies", 'c', "1", "invoice", 1, "Copies"},
        {"copy_label", "Copy name at the top", 'y', "Yes", "invoice", 1, ""},
        {"copy1", "1st copy", 't', "ORIGINAL FOR RECIPIENT", "invoice", 1, ""},
        {"copy2", "2nd copy", 't', "DUPLICATE FOR TRANSPORTER", "invoice", 1, ""},
        {"copy3", "3rd copy", 't', "TRIPLICATE FOR SUPPLIER", "invoice", 1, ""},
        {"bank_show", "Print bank details", 'y', "Yes", "bank", 0, "Company's Bank Details"},
        {"bank_holder", "A/c Holder's Name", 't', "", "bank", 0, ""},
        {"bank_name", "Bank Name", 't', "", "bank", 0, ""},
        {"bank_acno", "A/c No.", 't', "", "bank", 0, ""},
        {"bank_branch", "Branch & IFS Code", 't', "", "bank", 0, ""},
        {"decl_show", "Print declaration", 'y', "Yes", "bank", 0, "Declaration / terms"},
        {"decl1", "Line 1 (blank: standard)", 't', "", "bank", 0, ""},
        {"decl2", "Line 2", 't', "", "bank", 0, ""},
        {"decl3", "Line 3", 't', "", "bank", 0, ""},
        {"decl4", "Line 4", 't', "", "bank", 0, ""},
        {"led_address", "Party phone, address, GSTIN in heading", 'y', "Yes", "ledger", 0, "Ledger Account"},
        {"led_details", "Other ledgers of each voucher (as per details)", 'y', "Yes", "ledger", 0, ""},
        {"led_items", "Stock items under sales / purchase", 'y', "Yes", "ledger", 0, ""},
        {"led_narr", "Narration", 'y', "No", "ledger", 0, ""},
        {"led_pageno", "Page numbers", 'y', "Yes", "ledger", 0, ""},
        {"paper", "Paper size", 'c', "A4", "report", 0, "Page"},
        {"rpt_orient", "Reports: orientation", 'c', "Portrait", "report", 0, ""},
        {"rpt_company", "Reports: company name and address", 'y', "Yes", "report", 0, "Reports"},
        {"rpt_pageno", "Reports: page numbers", 'y', "Yes", "report", 0, ""},
        {"rpt_printed", "Reports: date of printing", 'y', "Yes", "report", 0, ""},
    };
    return table;
}

// The key is found by a linear scan. A key that is not in the table gets an empty default, so if
// it is unset it reads as empty text.
std::string print_setting(Books& books, const std::string& key) {
    std::string def;
    for (const PrintSettingDef& row : print_settings_table()) {
        if (row.key == key) {
            def = row.def;
            break;
        }
    }
    // Stored empty text counts as unset. A blank "sign" reads back as "Authorised Signatory",
    // while a blank "title" gives its default, which is also empty.
    const std::string value = books.meta("prt." + key, def);
    return value.empty() ? def : value;
}

// The comparison is exact, so a stored "yes" or "Y" reads as No.
bool print_setting_yes(Books& books, const std::string& key) { return print_setting(books, key) == "Yes"; }

std::string print_setting_or(Books& books, const std::string& key, const std::string& fallback) {
    const std::string value = books.meta("prt." + key, fallback);
    return value.empty() ? fallback : value;
}

std::vector<std::string> print_setting_choices(const std::string& key) {
    // These three lists match the table's 'c' rows, and the defaults "1", "A4" and "Portrait" are
    // their first entries. Any other key gets an empty list.
    if (key == "copies") return {"1", "2", "3"};
    if (key == "paper") return {"A4", "A5", "Letter"};
    if (key == "rpt_orient") return {"Portrait", "Landscape"};
    return {};
}
