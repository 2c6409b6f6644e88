/*
 * Builds drill keys, copies C string arrays into strings and writes a period's subtitle from a
 * request.
 */
#include "reports/report_lines.h"

#include "core/dates.h"

// For example, drill_key("ledger", 12) gives ledger:12.
std::string drill_key(const std::string& kind, int64_t n) { return kind + ":" + std::to_string(n); }

std::vector<std::string> to_strings(const char* const* first, const char* const* last) {
    std::vector<std::string> out;
    for (; first != last; ++first) out.emplace_back(*first);
    return out;
}

std::string period_subtitle(const std::string& head, const RQuery& q) {
    return head + "  " + date_text(q.from) + " to " + date_text(q.to);
}
