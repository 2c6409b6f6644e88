/*
 * Builds GSTR-1 JSON arrays by string concatenation. Each object is numbered from 1 in "num",
 * amounts go through fixed2_text, rates through json_rate, and text fields through
 * json_quote_escape.
 */
#include "print/gstr1_json_rows.h"

#include "core/json.h"
#include "core/number_text.h"
#include "core/utf16.h"

std::string json_quote_escape(const std::string& text) {
    std::string quoted;
    json_escape(quoted, utf16_to_utf8(utf8_to_utf16(text)));
    // The substr drops the first and last characters of the escaped text, the quotes that
    // json_escape puts round it.
    return quoted.substr(1, quoted.size() - 2);
}

std::string fixed2_text(double value) { return plain_money_text(to_paise(value)); }

std::string json_rate(double rate) {
    if (rate == 0) return "0";
    return qty_text(rate, "");
}

std::string gstr1_json_items(const GstInvoice& invoice) {
    std::string out = "[";
    int num = 0;
    for (const GstRateLine& l : invoice.rates) {
        if (num > 0) out += ",";
        out += "{\"num\":" + std::to_string(++num) + ",\"itm_det\":{\"txval\":" + fixed2_text(l.taxable) +
               ",\"rt\":" + json_rate(l.rate);
        // An interstate invoice's items carry only "iamt"; the others carry "camt" and "samt"
        // instead, so an item never has both sets.
        if (invoice.interstate) out += ",\"iamt\":" + fixed2_text(l.igst);
        else out += ",\"camt\":" + fixed2_text(l.cgst) + ",\"samt\":" + fixed2_text(l.sgst);
        out += ",\"csamt\":" + fixed2_text(l.cess) + "}}";
    }
    return out + "]";
}

std::string gstr1_json_hsn_items(const std::vector<GstHsnRow>& rows) {
    std::string out = "[";
    int num = 0;
    for (const GstHsnRow& r : rows) {
        if (num > 0) out += ",";
        // Unlike invoice items, each HSN row writes all three tax amounts and the cess, whatever
        // the supply.
        out += "{\"num\":" + std::to_string(++num) + ",\"hsn_sc\":\"" + json_quote_escape(r.hsn) + "\",\"uqc\":\"" +
               json_quote_escape(r.uqc) + "\",\"qty\":" + fixed2_text(r.qty) + ",\"rt\":" + json_rate(r.rate) +
               ",\"txval\":" + fixed2_text(r.taxable) + ",\"iamt\":" + fixed2_text(r.igst) +
               ",\"camt\":" + fixed2_text(r.cgst) + ",\"samt\":" + fixed2_text(r.sgst) +
               ",\"csamt\":" + fixed2_text(r.cess) + "}";
    }
    return out + "]";
}
