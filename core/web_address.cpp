/*
 * Splits an address into scheme, authority, host, port and rest, checking each part, and decides
 * from those parts whether an address is plain http to this machine. loopback_http builds on
 * parse_web_address and trusts only what it returns on success.
 */
#include "core/web_address.h"

#include <algorithm>

#include "core/text_fold.h"

bool parse_web_address(std::string_view text, WebAddress& out) {
    // Cleared first, so a false answer leaves every part empty.
    out = WebAddress{};
    const size_t scheme_end = text.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0) return false;
    const std::string_view scheme = text.substr(0, scheme_end);
    const bool scheme_ok = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
               c == '.';
    });
    if (!scheme_ok) return false;
    const size_t start = scheme_end + 3;
    const size_t end = std::min(text.find_first_of("/?#", start), text.size());
    const std::string_view authority = text.substr(start, end - start);
    // A user name may itself hold ':' or '@' written plainly; the host follows the last '@'.
    const size_t at = authority.rfind('@');
    const std::string_view host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
    std::string_view host = host_port, port;
    // A bracketed host is cut at ']', since its own colons would mislead the search below:
    // "[::1]:8080" gives host "[::1]" and port "8080".
    if (!host_port.empty() && host_port.front() == '[') {
        const size_t close = host_port.find(']');
        if (close == std::string_view::npos) return false;
        host = host_port.substr(0, close + 1);
        const std::string_view after = host_port.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            port = after.substr(1);
        }
    } else if (const size_t colon = host_port.rfind(':'); colon != std::string_view::npos) {
        host = host_port.substr(0, colon);
        port = host_port.substr(colon + 1);
    }
    // A colon with nothing after it ("host:") passes, with an empty port.
    if (host.empty() || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    out.scheme = lower(std::string(scheme));
    out.authority = std::string(authority);
    out.has_user = at != std::string_view::npos;
    out.host = lower(std::string(host));
    out.port = std::string(port);
    out.rest = std::string(text.substr(end));
    return true;
}

bool loopback_http(std::string_view url) {
    WebAddress a;
    if (!parse_web_address(url, a) || a.scheme != "http" || a.has_user) return false;
    // The host is already lower case, so "LOCALHOST" matches too.
    return a.host == "127.0.0.1" || a.host == "localhost" || a.host == "[::1]";
}
