#pragma once
// A stand-in for a running Tally on 127.0.0.1: one company, the masters of
// tests/data/tally/masters.xml, the day book of April 2025 and an empty day book for any other
// month, answered in UTF-16 as Tally answers. `hold` names a request (by a text it contains)
// never answered; `refuse` one answered with HTTP 500.
#include <fstream>
#include <sstream>
#include <string>

#include "core/utf16.h"
#include "interchange/tally_reader.h"
#include "tests/support/local_http_server.h"

// The wire form: each UTF-16 unit as two bytes, low byte first, no byte-order mark.
inline std::string wire(const std::u16string& units) {
    std::string out;
    for (char16_t u : units) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    return out;
}
// Tally's own answer form: UTF-16LE with a byte-order mark.
inline std::string tally_bytes(const std::string& utf8) { return "\xFF\xFE" + wire(utf8_to_utf16(utf8)); }

inline std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct FakeTally {
    std::string companies =
        "<ENVELOPE><COMPANY NAME=\"Tally Shop\"><STARTINGFROM>20250401</STARTINGFROM></COMPANY></ENVELOPE>";
    std::string masters = file_bytes(BEXLA_TEST_DATA "/tally/masters.xml");
    std::string hold;
    std::string refuse;
    LocalServer server{[this](const Request& r) -> std::optional<std::string> {
        const std::string body = tally_text_decode(r.body);
        if (!hold.empty() && body.find(hold) != std::string::npos) return std::nullopt;
        if (!refuse.empty() && body.find(refuse) != std::string::npos) return response(500, "");
        if (body.find("SZBCompanies") != std::string::npos) return response(200, tally_bytes(companies));
        if (body.find("List of Accounts") != std::string::npos) return response(200, masters);
        if (body.find("<SVFROMDATE>20250401") != std::string::npos)
            return response(200, file_bytes(BEXLA_TEST_DATA "/tally/daybook_utf16.xml"));
        return response(200, tally_bytes("<ENVELOPE><BODY></BODY></ENVELOPE>"));
    }};
};
