// The transport against a small HTTP server of the test's own on 127.0.0.1. Nothing here
// reaches any other address: proxies from the environment are dropped before the first
// request, and the one name lookup uses a name that cannot be put into a DNS query at all.
#include "platform/http_transport.h"
#include "tests/support/local_http_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace http_transport_test {

namespace {

// Runs during static initialisation, before main and so before any test, to stop a proxy from the
// environment from routing requests elsewhere. The value only forces the lambda to run.
const bool proxies_dropped = [] {
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        unsetenv(name);
    return true;
}();

std::string binary_text(size_t size) {
    std::string s(size, '\0');
    // Includes NUL (at i = 0) and every byte value. The i / 251 term shifts the pattern so it does
    // not repeat every 256 bytes: i = 251 gives 1758 & 0xFF = 222.
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

// A host name no lookup can succeed for: the ".invalid" domain, with a first label longer than
// DNS allows, so the resolver refuses it without sending a query anywhere.
const std::string kUnresolvableHost = std::string(64, 'a') + ".invalid";

TEST(HttpRequest, GetGivesStatusAndBodyAndSendsOnlyItsOwnHeaders) {
    // An embedded NUL makes the body 11 bytes, so any handling that stops at a terminator would
    // come back short.
    const std::string body = std::string("hello\0world", 11);
    LocalServer server([&](const Request&) { return response(200, body); });
    HttpResult r = http_request("GET", server.url("/a/b?q=1&x=%20y"), {}, "", 5000);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, body);

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    // The target reaches the server exactly as written, with %20 neither decoded nor encoded
    // again.
    EXPECT_EQ(seen[0].target, "/a/b?q=1&x=%20y");
    EXPECT_EQ(seen[0].header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(seen[0].header("User-Agent"), "BexlaERP/1.0");
    EXPECT_EQ(seen[0].header("Accept"), std::nullopt);
    // A GET with an empty body sends no Content-Length and no Accept. User-Agent is the one header
    // added besides Host.
    EXPECT_EQ(seen[0].header("Content-Length"), std::nullopt);
    EXPECT_EQ(seen[0].body, "");
}

TEST(HttpRequest, ErrorStatusesComeBackWithTheirBodiesAndNoError) {
    for (int status : {201, 204, 304, 404, 500, 503}) {
        SCOPED_TRACE(status);
        // 204 and 304 carry no body, so an empty one is expected for them.
        std::string body = status == 204 || status == 304 ? "" : "page " + std::to_string(status);
        LocalServer server([&](const Request&) { return response(status, body); });
        HttpResult r = http_request("GET", server.url("/"), {}, "", 5000);
        // Any status, including 4xx and 5xx, counts as a successful exchange: error stays empty
        // and the status is left to the caller.
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.body, body);
    }
}

TEST(HttpRequest, PostSendsHeadersInOrderAndTheBodyAsItIs) {
    // 1 << 20 is 1,048,576 bytes, sent as Content-Length 1048576 and echoed back whole.
    const std::string body = binary_text(1 << 20);  // large enough to go out and come back in many pieces
    LocalServer server([](const Request& q) { return response(200, q.body); });
    HttpResult r = http_request("POST", server.url("/echo"),
                                {{"X-First", "1"}, {"Content-Type", "application/json"}, {"X-Empty", ""}, {"X-Last", "z"}},
                                body, 5000);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body == body) << "answer of " << r.body.size() << " bytes";

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_TRUE(seen[0].body == body);
    EXPECT_EQ(seen[0].header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].header("X-Empty"), "");
    // Not asking for 100-continue means the body goes out at once instead of waiting for an
    // interim answer.
    EXPECT_EQ(seen[0].header("Expect"), std::nullopt);
    std::vector<std::string> ours;
    for (const auto& h : seen[0].headers)
        if (h.first.rfind("X-", 0) == 0) ours.push_back(h.first);
    // Caller headers keep their given order, and an empty value is still sent.
    EXPECT_EQ(ours, (std::vector<std::string>{"X-First", "X-Empty", "X-Last"}));
}

TEST(HttpRequest, EachMethodGoesOutWithItsBody) {
    struct Case {
        std::string method, body, expected_length;
    };
    const std::vector<Case> cases = {
        {"POST", "", "0"},          // an empty POST still says its length
        {"PUT", "{\"a\":1}", "7"},  //
        {"PATCH", "x", "1"},        //
        {"DELETE", "", ""},         // no body, no length
        {"DELETE", "why", "3"},
    };
    // Each case gets a fresh server, so requests() holds only that case's request.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " '" + c.body + "'");
        LocalServer server([](const Request&) { return response(200, "ok"); });
        HttpResult r = http_request(c.method, server.url("/m"), {}, c.body, 5000);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.body, "ok");
        auto seen = server.requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, c.method);
        EXPECT_EQ(seen[0].body, c.body);
        // value_or("") turns a missing header into "", so "no length sent" compares equal to an
        // empty expected length.
        EXPECT_EQ(seen[0].header("Content-Length").value_or(""), c.expected_length);
        EXPECT_EQ(seen[0].header("Content-Type"), std::nullopt);  // none unless the caller gives one
    }
}

TEST(HttpRequest, RedirectsAreFollowedAsBrowsersDo) {
    struct Case {
        int status;
        std::string method, final_method, final_body;
    };
    // 301, 302 and 303 turn a POST into a bodiless GET. 307 and 308 keep the method and body.
    const std::vector<Case> cases = {
        {302, "GET", "GET", ""},
        {301, "POST", "GET", ""},
        {303, "POST", "GET", ""},
        {307, "POST", "POST", "data"},
        {308, "PUT", "PUT", "data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        LocalServer server([&](const Request& q) {
            // The relative Location is resolved against the same server, and the query string is
            // carried across unchanged.
            if (q.target == "/start") return response(c.status, "moved", "Location: /final?n=1\r\n");
            return response(200, "arrived");
        });
        HttpResult r = http_request(c.method, server.url("/start"), {{"X-Kept", "yes"}}, c.method == "GET" ? "" : "data", 5000);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "arrived");
        auto seen = server.requests();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].target, "/final?n=1");
        EXPECT_EQ(seen[1].method, c.final_method);
        EXPECT_EQ(seen[1].body, c.final_body);
        // While the redirect stays on the same server, the caller's headers go with it.
        EXPECT_EQ(seen[1].header("X-Kept"), "yes");
    }
}

TEST(HttpRequest, ARedirectToAnotherServerCarriesNoneOfTheCallersHeaders) {
    LocalServer other([](const Request&) { return response(200, "elsewhere"); });
    LocalServer first([&](const Request&) { return response(302, "moved", "Location: " + other.url("/x") + "\r\n"); });
    HttpResult r = http_request("GET", first.url("/start"), {{"apikey", "secret-key"}, {"x-office-token", "t"}}, "",
                                5000);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.body, "elsewhere");
    ASSERT_EQ(first.requests().size(), 1u);
    EXPECT_EQ(first.requests()[0].header("apikey"), "secret-key");
    auto seen = other.requests();
    ASSERT_EQ(seen.size(), 1u);
    // Neither caller header is forwarded, so a key meant for the first server never reaches the
    // second.
    EXPECT_EQ(seen[0].header("apikey"), std::nullopt);
    EXPECT_EQ(seen[0].header("x-office-token"), std::nullopt);
}

TEST(HttpRequest, EndlessRedirectsFailAndARedirectWithoutLocationIsTheAnswer) {
    LocalServer loop([](const Request&) { return response(302, "again", "Location: /again\r\n"); });
    HttpResult r = http_request("GET", loop.url("/"), {}, "", 5000);
    EXPECT_EQ(r.error, "network error 12156");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
    // 11 requests means the original one and ten followed redirects before the request gives up.
    // The result then carries no status and no body.
    EXPECT_EQ(loop.requests().size(), 11u);

    LocalServer nowhere([](const Request&) { return response(302, "stay"); });
    r = http_request("GET", nowhere.url("/"), {}, "", 5000);
    EXPECT_EQ(r.error, "");
    // A 3xx with no Location is not followed. It comes back as an ordinary answer with its own
    // status and body.
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.body, "stay");
}

TEST(HttpRequest, CookiesSetByAnAnswerGoWithLaterRequestsToTheHost) {
    LocalServer server([](const Request& q) {
        if (q.target == "/jar/set") return response(200, "", "Set-Cookie: portal_session=abc123; Path=/jar\r\n");
        return response(200, "");
    });
    // Two separate calls, so the cookie store outlives the call whose answer set it.
    ASSERT_EQ(http_request("GET", server.url("/jar/set"), {}, "", 5000).error, "");
    ASSERT_EQ(http_request("GET", server.url("/jar/next"), {}, "", 5000).error, "");
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].header("Cookie"), std::nullopt);
    // Path=/jar covers /jar/next. Only name=value is sent back, without the attributes.
    EXPECT_EQ(seen[1].header("Cookie"), "portal_session=abc123");
}

TEST(HttpRequest, AServerThatNeverAnswersTimesOut) {
    LocalServer server([](const Request&) { return std::nullopt; });
    // The timeout is 500 ms, so this test stays short.
    HttpResult r = http_request("POST", server.url("/slow"), {}, "question", 500);
    EXPECT_EQ(r.error, "timed out");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
    // The server's thread writes the request down in its own time.
    for (int i = 0; i < 500 && server.requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpRequest, TransportFailuresComeBackAsTheirTexts) {
    ClosedPort closed;
    // ClosedPort gives a port nobody listens on, so the connection is refused.
    HttpResult r = http_request("GET", "http://127.0.0.1:" + std::to_string(closed.port()) + "/", {}, "", 5000);
    EXPECT_EQ(r.error, "cannot connect");
    EXPECT_EQ(r.status, 0);

    r = http_request("GET", "http://" + kUnresolvableHost + "/", {}, "", 5000);
    EXPECT_EQ(r.error, "no internet / name not resolved");
    EXPECT_EQ(r.status, 0);

    // An empty reply makes the server close without sending a byte.
    LocalServer hangs_up([](const Request&) { return std::string(); });
    r = http_request("GET", hangs_up.url("/"), {}, "", 5000);
    EXPECT_EQ(r.error, "connection dropped");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");

    // Speaking TLS to a plain HTTP server: the handshake gets an HTTP answer back.
    LocalServer plain([](const Request&) { return std::nullopt; }, response(400, "not TLS"));
    r = http_request("GET", "https://127.0.0.1:" + std::to_string(plain.port()) + "/", {}, "", 5000);
    EXPECT_EQ(r.error, "secure connection failed");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
}

TEST(HttpRequest, ABodyThatFailsMidwayKeepsTheStatusAndOnlyTheBytesThatArrived) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n0123456789", "0123456789"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz\r\n", "hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        LocalServer server([&](const Request&) { return c.first; });
        HttpResult r = http_request("GET", server.url("/"), {}, "", 5000);
        // The status already read is kept alongside the error, and the body holds exactly the
        // bytes that arrived.
        EXPECT_EQ(r.error, "connection dropped");
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, c.second);
    }
}

TEST(HttpRequest, AnAnswerThatIsNotHttpIsAnInvalidServerResponse) {
    const std::vector<std::string> answers = {
        "HTTP/1.1 2x0 Odd\r\n\r\n",
        "just some text\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nbody",
    };
    for (const std::string& answer : answers) {
        SCOPED_TRACE(answer);
        LocalServer server([&](const Request&) { return answer; });
        HttpResult r = http_request("GET", server.url("/"), {}, "", 5000);
        EXPECT_EQ(r.error, "network error 12152");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(HttpRequest, AddressesThatDoNotSplitAreBadAddresses) {
    // Covers an empty address, a missing scheme, schemes other than http and https, an empty host,
    // a port above 65535, a 256-character host, a path and a query each reaching 4096 characters
    // with their leading '/' or '?', and an embedded NUL.
    const std::vector<std::string> urls = {
        "",
        "127.0.0.1/no-scheme",
        "ftp://127.0.0.1/file",
        "file:///etc/passwd",
        "http://",
        "http://127.0.0.1:99999/",
        "http://" + std::string(256, 'h') + "/",
        "http://127.0.0.1/" + std::string(4095, 'p'),
        "http://127.0.0.1/?" + std::string(4095, 'q'),
        std::string("http://127.0.0.1/\0tail", 22),
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url.substr(0, 40));
        HttpResult r = http_request("GET", url, {}, "", 5000);
        EXPECT_EQ(r.error, "bad address");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(HttpRequest, HeadersOrMethodsThatWouldForgeTheRequestAreRefusedUnsent) {
    LocalServer server([](const Request&) { return response(200, "ok"); });
    const std::vector<std::pair<std::string, HttpHeaders>> cases = {
        {"GET", {{"X-Token", "abc\r\nX-Admin: yes"}}},
        {"GET", {{"X-Token", "abc\nX-Admin: yes"}}},
        {"GET", {{"X-Evil\r\nX-Admin", "yes"}}},
        {"GET", {{"X-Token", std::string("abc\0def", 7)}}},
        {"GET / HTTP/1.0\r\nX-Admin: yes\r\n", {}},
        {"", {}},
    };
    for (const auto& [method, headers] : cases) {
        HttpResult r = http_request(method, server.url("/"), headers, "", 5000);
        EXPECT_EQ(r.error, "network error 43");
        EXPECT_EQ(r.status, 0);
    }
    // The refusal happens before any connection is made, so the server records nothing.
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpRequest, SeveralThreadsMayRequestAtOnce) {
    LocalServer server([](const Request& q) { return response(200, q.target); });
    std::vector<std::thread> threads;
    std::vector<HttpResult> results(8);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = http_request("GET", server.url("/t" + std::to_string(i)), {}, "", 5000); });
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].error, "");
        // The server echoes the target, so a crossed answer between threads would show up here.
        EXPECT_EQ(results[i].body, "/t" + std::to_string(i));
    }
}

TEST(WinhttpErrorText, KnownCodesHaveTheirTextsAndOthersTheirNumber) {
    const std::vector<std::pair<uint32_t, std::string>> cases = {
        {12002, "timed out"},
        {12007, "no internet / name not resolved"},
        {12029, "cannot connect"},
        {12030, "connection dropped"},
        {12175, "secure connection failed"},
        {12152, "network error 12152"},
        {0, "network error 0"},
        {4294967295u, "network error 4294967295"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(winhttp_error_text(code), text);
}

const std::string kTallyHelp =
    "). Open Tally with the company loaded, and in Tally press F1 > Settings > Connectivity: set 'TallyPrime acts as' "
    "Server, port 9000.";

TEST(TallyPost, PostsTheRequestAsUtf16LittleEndianAndGivesTheAnswerBytes) {
    const std::string answer = std::string("\xFF\xFE<\0E\0>\0", 8);  // Tally answers in UTF-16 too
    LocalServer server([&](const Request&) { return response(200, answer); });
    // The first character takes one UTF-16 unit and the second takes a surrogate pair. Ten units
    // make the 20 bytes below, with no byte order mark in front.
    const std::u16string xml = u"<E>\u20B9\U0001F600</E>";
    // The answer bytes come back as received, with no decoding.
    EXPECT_EQ(tally_post(server.url("/"), xml), answer);

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].header("Content-Type"), "text/xml;charset=utf-16");
    const std::string expected("<\0E\0>\0\xB9\x20\x3D\xD8\x00\xDE<\0/\0E\0>\0", 20);
    EXPECT_EQ(seen[0].body, expected);
}

TEST(TallyPost, LocalhostIsSentToTheLoopbackAddress) {
    LocalServer server([](const Request&) { return response(200, "ok"); });
    const std::string port = std::to_string(server.port());
    EXPECT_EQ(tally_post("http://localhost:" + port + "/", u"<E/>"), "ok");
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header("Host"), "127.0.0.1:" + port);
}

TEST(TallyPost, FailuresRaiseTheirMessagesWithTheAddressAsGiven) {
    LocalServer server([](const Request&) { return response(500, "broken"); });
    try {
        tally_post(server.url("/"), u"<E/>");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // A status other than success becomes an exception naming the status. The body is not
        // included.
        EXPECT_STREQ(e.what(), "Tally answered with error 500");
    }

    ClosedPort closed;
    const std::string url = "http://localhost:" + std::to_string(closed.port());
    try {
        tally_post(url, u"<E/>");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The message keeps the address as the caller wrote it, still localhost, followed by the
        // transport text and the help tail.
        EXPECT_EQ(std::string(e.what()), "Tally is not answering at " + url + " (cannot connect" + kTallyHelp);
    }
}

}  // namespace

}  // namespace http_transport_test
