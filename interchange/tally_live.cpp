/*
 * Builds Tally export requests as UTF-16 envelopes and reads Tally's list of open companies using
 * plain string searches instead of an XML parser. request wraps a type, an id, static variables
 * and optional TDL in one fixed envelope, and the three request builders fill in those parts. post
 * sends the company request through the caller's transport, decodes the reply to UTF-8 text and
 * checks that it holds an envelope. It then hands the text to parse_companies, which takes each
 * COMPANY element's name and reads its dates with tag_date.
 */
#include "interchange/tally_live.h"

#include <stdexcept>

#include "core/utf16.h"
#include "interchange/tally_reader.h"
#include "interchange/tally_xml_text.h"

namespace tally_live {

std::u16string request(const std::string& type, const std::string& id, const std::string& static_variables,
                       const std::string& tdl) {
    // The parts are pasted in as given, so the caller must escape anything that needs escaping;
    // here only company names are escaped, inside current_company.
    std::string xml = "<ENVELOPE><HEADER><VERSION>1</VERSION><TALLYREQUEST>Export</TALLYREQUEST><TYPE>";
    xml += type;
    xml += "</TYPE><ID>";
    xml += id;
    xml += "</ID></HEADER><BODY><DESC><STATICVARIABLES><SVEXPORTFORMAT>$$SysName:XML</SVEXPORTFORMAT>";
    xml += static_variables;
    xml += "</STATICVARIABLES>";
    xml += tdl;
    xml += "</DESC></BODY></ENVELOPE>";
    return utf8_to_utf16(xml);
}

std::u16string companies_request() {
    // The request defines its own collection, so it works on any Tally without a TDL file.
    return request("Collection", "SZBCompanies", "",
                   "<TDL><TDLMESSAGE><COLLECTION NAME=\"SZBCompanies\"><TYPE>Company</TYPE>"
                   "<FETCH>NAME,STARTINGFROM,BOOKSFROM</FETCH></COLLECTION></TDLMESSAGE></TDL>");
}

namespace {
std::string current_company(const std::string& company) {
    // The name is escaped so that a company name holding & or < keeps the envelope well formed.
    return "<SVCURRENTCOMPANY>" + xml_escape(company) + "</SVCURRENTCOMPANY>";
}
}  // namespace

std::u16string masters_request(const std::string& company) {
    return request("Data", "List of Accounts", current_company(company) + "<ACCOUNTTYPE>All Masters</ACCOUNTTYPE>",
                   "");
}

std::u16string vouchers_request(const std::string& company, int32_t from, int32_t to) {
    return request("Data", "Day Book",
                   current_company(company) + "<SVFROMDATE>" + std::to_string(from) + "</SVFROMDATE><SVTODATE>" +
                       std::to_string(to) + "</SVTODATE>",
                   "");
}

std::vector<Company> post(const Transport& transport) {
    std::string text = tally_text_decode(transport(companies_request()));
    // Any reply without "<ENVELOPE" is refused here, so parse_companies only ever sees text that
    // carries a Tally envelope.
    if (text.find("<ENVELOPE") == std::string::npos)
        throw std::runtime_error("Tally did not answer with XML. Is this the Tally HTTP port?");
    return parse_companies(text);
}

namespace {
// Only the five named references; anything else between '&' and ';' stays as written.
std::string decode_name(const std::string& name) {
    static const std::pair<const char*, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    size_t at = 0;
    while (at < name.size()) {
        // An '&' with no later ';' ends the loop, and the rest from `at` is copied unchanged
        // below; for example "A &amp; B" gives "A & B", while "A &x; B" keeps "&x;".
        size_t amp = name.find('&', at);
        if (amp == std::string::npos) break;
        size_t semi = name.find(';', amp);
        if (semi == std::string::npos) break;
        out.append(name, at, amp - at);
        std::string ref = name.substr(amp, semi - amp + 1);
        bool known = false;
        for (const auto& [text, ch] : kNamed) {
            if (ref == text) {
                out += ch;
                known = true;
                break;
            }
        }
        if (!known) out += ref;
        at = semi + 1;
    }
    out.append(name, at, std::string::npos);
    return out;
}
}  // namespace

std::vector<Company> parse_companies(const std::string& text) {
    static const std::string kOpen = "<COMPANY NAME=\"";
    static const std::string kClose = "</COMPANY>";
    std::vector<Company> out;
    size_t pos = 0;
    for (;;) {
        size_t open = text.find(kOpen, pos);
        if (open == std::string::npos) break;
        size_t name_at = open + kOpen.size();
        // The name runs up to the next raw quote, because a quote inside an escaped name appears
        // as &quot;.
        size_t quote = text.find('"', name_at);
        if (quote == std::string::npos) break;
        size_t close = text.find(kClose, quote);
        if (close == std::string::npos) break;
        // The next search starts at this close tag, so each COMPANY element is read exactly once.
        pos = close;
        Company c;
        c.name = decode_name(text.substr(name_at, quote - name_at));
        // The body starts at the closing quote of the name, so tag_date only searches inside this
        // company's element.
        std::string body = text.substr(quote, close - quote);
        c.starting_from = tag_date(body, "STARTINGFROM");
        c.books_from = tag_date(body, "BOOKSFROM");
        // For example, when BOOKSFROM is missing or does not hold eight digits, tag_date gives 0,
        // and books_from then takes the starting_from date.
        if (c.books_from == 0) c.books_from = c.starting_from;
        // A company with an empty name is dropped, but pos has already moved past it, so the scan
        // goes on.
        if (!c.name.empty()) out.push_back(std::move(c));
    }
    return out;
}

int32_t tag_date(const std::string& text, const std::string& tag) {
    size_t at = text.find("<" + tag);
    if (at == std::string::npos) return 0;
    size_t gt = text.find('>', at);
    if (gt == std::string::npos) return 0;
    size_t lt = text.find('<', gt);
    if (lt == std::string::npos) return 0;
    std::string digits;
    // Only digits between the first '>' and the next '<' are kept, so " 20240401" and "2024-04-01"
    // both give 20240401, and any other number of digits gives 0.
    for (size_t i = gt + 1; i < lt; ++i)
        if (text[i] >= '0' && text[i] <= '9') digits += text[i];
    return digits.size() == 8 ? std::stoi(digits) : 0;
}

}  // namespace tally_live
