/*
 * Writes the pieces of Tally's import XML as strings. tally_envelope wraps a body of messages and
 * tally_message wraps one object. xml_tag builds a field element from a value the caller has
 * already escaped with xml_escape or formatted with tally_amount, tally_number or tally_qty.
 * tally_gst_details combines these into one GST rate list.
 */
#include "interchange/tally_xml_text.h"

#include <cstdio>

#include "core/books.h"
#include "core/number_text.h"
#include "print/markup_escape.h"

std::string tally_envelope(std::string_view report, std::string_view company, std::string_view body) {
    std::string out =
        "<ENVELOPE>\n<HEADER><TALLYREQUEST>Import Data</TALLYREQUEST></HEADER>\n<BODY><IMPORTDATA>\n"
        "<REQUESTDESC><REPORTNAME>";
    out += report;
    out += "</REPORTNAME><STATICVARIABLES><SVCURRENTCOMPANY>";
    out += xml_escape(company);
    out += "</SVCURRENTCOMPANY></STATICVARIABLES></REQUESTDESC>\n<REQUESTDATA>\n";
    out += body;
    out += "</REQUESTDATA>\n</IMPORTDATA></BODY>\n</ENVELOPE>\n";
    return out;
}

std::string tally_message(std::string_view element) {
    // The UDF namespace is declared on every message.
    std::string out = "<TALLYMESSAGE xmlns:UDF=\"TallyUDF\">\n";
    out += element;
    out += "\n</TALLYMESSAGE>\n";
    return out;
}

std::string xml_escape(std::string_view text) {
    // markup_escape never writes an apostrophe of its own, so each one left is the text's.
    const std::string escaped = markup_escape(text);
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        if (c == '\'')
            out += "&apos;";
        else
            out += c;
    }
    return out;
}

std::string xml_tag(std::string_view tag, std::string_view value) {
    std::string out;
    // This reserves the exact final size: besides the tag written twice and the value, '<', '>',
    // "</" and '>' make five characters.
    out.reserve(tag.size() * 2 + value.size() + 5);
    out += '<';
    out += tag;
    out += '>';
    out += value;
    out += "</";
    out += tag;
    out += '>';
    return out;
}

const char* tally_flag(bool on) { return on ? "Yes" : "No"; }

std::string tally_amount(int64_t paise) {
    // Unsigned, so the most negative amount has an absolute value too.
    const uint64_t abs = paise < 0 ? 0 - static_cast<uint64_t>(paise) : static_cast<uint64_t>(paise);
    char buf[48];
    // The paise keep two digits with a leading zero: an absolute value of 7 writes 0.07 after the
    // sign.
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", paise > 0 ? "-" : "", static_cast<unsigned long long>(abs / 100),
                  static_cast<unsigned long long>(abs % 100));
    return buf;
}

std::string tally_number(double value) { return fixed_text(value, 4); }

std::string tally_qty(const Books& books, int64_t item, double qty) {
    return " " + tally_number(qty) + " " + xml_escape(books.item_unit_symbol(item));
}

std::string tally_gst_details(double rate, int32_t date) {
    std::string out = "<GSTDETAILS.LIST>";
    out += xml_tag("APPLICABLEFROM", std::to_string(date));
    out += xml_tag("CALCULATIONTYPE", "On Value");
    out += xml_tag("TAXABILITY", "Taxable");
    // "&#4;" marks one of Tally's own values; it is written as it stands.
    out += "<STATEWISEDETAILS.LIST>" + xml_tag("STATENAME", "&#4; Any");
    const struct {
        const char* head;
        double rate;
    } rows[] = {{"CGST", rate * 0.5}, {"SGST/UTGST", rate * 0.5}, {"IGST", rate}};
    for (const auto& r : rows) {
        out += "<RATEDETAILS.LIST>";
        out += xml_tag("GSTRATEDUTYHEAD", r.head);
        out += xml_tag("GSTRATEVALUATIONTYPE", "Based on Value");
        out += xml_tag("GSTRATE", tally_number(r.rate));
        out += "</RATEDETAILS.LIST>";
    }
    out += "</STATEWISEDETAILS.LIST></GSTDETAILS.LIST>";
    return out;
}
