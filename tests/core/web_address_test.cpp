// Where an address really goes: the host after any user name, the port, and which addresses
// may be used without TLS because they never leave the computer.
#include <gtest/gtest.h>

#include <string>

#include "core/web_address.h"

namespace web_address_test {

namespace {

// Each case lists what parse_web_address must fill in: scheme and host come back lowercased, the
// port as its digits, has_user when a user part comes before the host, and rest from the first
// '/', '?' or '#' after the host.
TEST(WebAddress, PartsOfAnAddress) {
    struct Case {
        const char* text;
        bool ok;
        const char* scheme;
        const char* host;
        const char* port;
        bool user;
        const char* rest;
    };
    const Case cases[] = {
        {"https://services.gst.gov.in/services/", true, "https", "services.gst.gov.in", "", false, "/services/"},
        {"HTTP://LocalHost:8080?x=1", true, "http", "localhost", "8080", false, "?x=1"},
        {"http://localhost:1@evil.example/", true, "http", "evil.example", "", true, "/"},
        {"http://127.0.0.1:80@evil.example/x/", true, "http", "evil.example", "", true, "/x/"},
        {"http://[::1]:1@evil.example/", true, "http", "evil.example", "", true, "/"},
        {"http://a@b@evil.example:81#f", true, "http", "evil.example", "81", true, "#f"},
        {"http://[::1]:9000/", true, "http", "[::1]", "9000", false, "/"},
        {"http://[::1/", false, "", "", "", false, ""},
        {"http://[::1]x/", false, "", "", "", false, ""},
        {"http://localhost:80x/", false, "", "", "", false, ""},
        {"https:///services/", false, "", "", "", false, ""},
        {"://host/", false, "", "", "", false, ""},
        {"localhost:80", false, "", "", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WebAddress a;
        ASSERT_EQ(parse_web_address(c.text, a), c.ok);
        // On failure the fields of a are not compared.
        if (!c.ok) continue;
        EXPECT_EQ(a.scheme, c.scheme);
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.has_user, c.user);
        EXPECT_EQ(a.rest, c.rest);
    }
}

TEST(WebAddress, OnlyPlainHttpToThisComputerCountsAsLoopback) {
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8123/services/", true},
        {"http://localhost/", true},
        {"http://LOCALHOST:80", true},
        {"http://[::1]:9000/x", true},
        // A user name before another host: the request goes to that host.
        {"http://localhost:1@evil.example/", false},
        {"http://127.0.0.1:80@evil.example/x/", false},
        {"http://[::1]:1@evil.example/", false},
        {"http://user@localhost/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://localhost.example.in/", false},
        {"http://localhost\\evil.example/", false},
        {"https://localhost/", false},
        {"ftp://127.0.0.1/", false},
        {"http://127.0.0.2/", false},
    };
    for (const auto& [url, loopback] : cases) EXPECT_EQ(loopback_http(url), loopback) << url;
}

}  // namespace

}  // namespace web_address_test
