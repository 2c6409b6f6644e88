#pragma once
// The parts of an address such as "https://user@host:port/path?query", read once here for
// every place that must know where a request really goes.
#include <string>
#include <string_view>

struct WebAddress {
    std::string scheme;     // lower case, without "://"
    std::string authority;  // as written: what stands between "://" and the path
    bool has_user = false;  // the authority names a user ("user@host"): the host is after the last '@'
    std::string host;       // lower case; an IPv6 literal keeps its brackets ("[::1]")
    std::string port;       // digits; empty when none is given
    std::string rest;       // the path, query and fragment: from the first '/', '?' or '#' on
};

// Reads "scheme://authority[rest]". False when there is no scheme before "://", the host is
// empty, a bracketed host is not closed, or the port holds anything but digits.
bool parse_web_address(std::string_view text, WebAddress& out);

// Plain "http://" to this machine only: the host is 127.0.0.1, localhost or [::1], with no
// user before it and at most a numeric port. Such an address never leaves the computer, so a
// stand-in server there may go without TLS; anything else must be https.
bool loopback_http(std::string_view url);
