#include "reports/drill_query.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace {

// A signed decimal number at the start of text (after optional blanks, as the C library reads
// one); false when there is none. pos moves past it.
bool read_number(const std::string& text, size_t& pos, long long& out) {
    size_t i = pos;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t digits = i;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
    size_t end = digits;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end == digits) return false;
    out = std::strtoll(text.substr(i, end - i).c_str(), nullptr, 10);
    pos = end;
    return true;
}

bool read_colon(const std::string& text, size_t& pos) {
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        return true;
    }
    return false;
}

// "id:from:to" and, with want_text, ":text" up to the end of the line. Parts not read keep
// what the child already has.
void read_fields(const std::string& rest, RQuery& child, bool want_text) {
    size_t pos = 0;
    long long id = 0, from = 0, to = 0;
    if (!read_number(rest, pos, id)) return;
    child.id = id;
    if (!read_colon(rest, pos) || !read_number(rest, pos, from)) return;
    if (from != 0) child.from = static_cast<int32_t>(from);
    if (!read_colon(rest, pos) || !read_number(rest, pos, to)) return;
    if (to != 0) child.to = static_cast<int32_t>(to);
    if (!want_text || !read_colon(rest, pos)) return;
    // The whole type name, however long: a name cut short could name another type.
    const size_t end = rest.find('\n', pos);
    child.text = rest.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
}

}  // namespace

RQuery drill_query(const RQuery& parent, const std::string& key) {
    RQuery child;
    child.from = parent.from;
    child.to = parent.to;
    child.c_open = parent.c_open;
    child.c_trans = parent.c_trans;
    child.c_net = parent.c_net;
    child.c_close = parent.c_close;
    child.names = parent.names;
    child.drilled_from = parent.key;

    const size_t tilde = key.find('~');
    if (tilde != std::string::npos) {
        child.key = key.substr(0, tilde);
        child.text = key.substr(tilde + 1);
        return child;
    }
    const size_t colon = key.find(':');
    child.key = key.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : key.substr(colon + 1);
    if (child.key == "daybook") {
        read_fields(rest, child, true);
    } else if (child.key == "ledgerv") {
        read_fields(rest, child, false);
        child.key = "ledger";
    } else {
        size_t pos = 0;
        long long id = 0;
        if (read_number(rest, pos, id)) child.id = id;
        if (child.key == "ledger") child.key = "lmonth";
    }
    return child;
}
