#include "print/gstr1_json_rows.h"

#include "core/json.h"
#include "core/number_text.h"
#include "core/utf16.h"

std::string json_quote_escape(const std::string& text) {
    std::string quoted;
    json_escape(quoted, utf16_to_utf8(utf8_to_utf16(text)));
    return quoted.substr(1, quoted.size() - 2);
}

std::string fixed2_text(double value) { return plain_money_text(to_paise(value)); }

std::string json_money(double value) { return fixed2_text(value); }

std::string json_rate(double rate) {
    if (rate == 0) return "0";
    return qty_text(rate, "");
}

std::string gstr1_json_items(const GstInvoice& invoice) {
    std::string out = "[";
    int num = 0;
    for (const GstRateLine& l : invoice.rates) {
        if (num > 0) out += ",";
        out += "{\"num\":" + std::to_string(++num) + ",\"itm_det\":{\"txval\":" + json_money(l.taxable) +
               ",\"rt\":" + json_rate(l.rate);
        if (invoice.interstate) out += ",\"iamt\":" + json_money(l.igst);
        else out += ",\"camt\":" + json_money(l.cgst) + ",\"samt\":" + json_money(l.sgst);
        out += ",\"csamt\":" + json_money(l.cess) + "}}";
    }
    return out + "]";
}

std::string gstr1_json_hsn_items(const std::vector<GstHsnRow>& rows) {
    std::string out = "[";
    int num = 0;
    for (const GstHsnRow& r : rows) {
        if (num > 0) out += ",";
        out += "{\"num\":" + std::to_string(++num) + ",\"hsn_sc\":\"" + json_quote_escape(r.hsn) + "\",\"uqc\":\"" +
               json_quote_escape(r.uqc) + "\",\"qty\":" + json_money(r.qty) + ",\"rt\":" + json_rate(r.rate) +
               ",\"txval\":" + json_money(r.taxable) + ",\"iamt\":" + json_money(r.igst) +
               ",\"camt\":" + json_money(r.cgst) + ",\"samt\":" + json_money(r.sgst) +
               ",\"csamt\":" + json_money(r.cess) + "}";
    }
    return out + "]";
}
