#pragma once
// The request side of the link to a running Tally over its HTTP XML interface: the three
// export requests (open companies, all masters, one span of the Day Book) as UTF-16
// envelopes, and the reading of Tally's list of open companies. Tally's data is only read.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tally_live {

// A company open in Tally. Dates are yyyymmdd, 0 when Tally gives none; books_from falls
// back to starting_from.
struct Company {
    std::string name;
    int32_t starting_from = 0;
    int32_t books_from = 0;
};

// Sends one UTF-16 request and gives Tally's raw answer; throws the user-facing text when
// Tally cannot be reached or answers with an HTTP error.
using Transport = std::function<std::string(const std::u16string&)>;

// The export envelope around the type, id, static variables and TDL, as UTF-16.
std::u16string request(const std::string& type, const std::string& id, const std::string& static_variables,
                       const std::string& tdl);
std::u16string companies_request();
std::u16string masters_request(const std::string& company);
// The Day Book of the company from `from` to `to`, both included.
std::u16string vouchers_request(const std::string& company, int32_t from, int32_t to);

// Asks for the open companies through the transport; throws when the answer is not Tally XML.
std::vector<Company> post(const Transport& transport);
// The COMPANY elements of the answer (UTF-8), in order; elements with an empty name are left out.
std::vector<Company> parse_companies(const std::string& text);
// The eight digits inside the first element whose name starts with `tag`; 0 otherwise.
int32_t tag_date(const std::string& text, const std::string& tag);

}  // namespace tally_live
