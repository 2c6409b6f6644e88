/*
 * Tests the cloud client against two kinds of server: OfficeStub, which keeps users, companies and
 * tokens and counts the calls it gets, and ScriptedOffice, a local HTTP server that answers each
 * request from a queue of canned replies and records every request body. The tests cover sign-in
 * with and without a second step, token renewal after a 401 or near expiry, limits on stated
 * lifetimes, error texts, address checks, the helper readings of JSON members, request bodies and
 * paged pulls. Each test builds its own client, which is handed a transport callback and, where
 * time matters, a clock callback.
 */
#include "online/office_client.h"

#include <gtest/gtest.h>

#include <deque>

#include "tests/support/error_of.h"
#include "tests/support/local_http_server.h"
#include "tests/support/office_stub.h"

namespace office_client_test {

namespace {

// The status of the cloud::Error a call throws; -1 for any other outcome.
int status_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const cloud::Error& e) {
        return e.status;
    } catch (...) {
    }
    // Reached both when f returns normally and when it throws something other than cloud::Error,
    // so a test expecting -1 cannot tell those two apart.
    return -1;
}

// A client joined to a fresh stub with two users: Ravi signs in with a password alone and load_me
// reports him as admin, while Meena needs a second step whose right code is 123456.
struct StubClient {
    OfficeStub stub;
    cloud::Client client;
    StubClient() {
        stub.add_user("ravi@shop.in", "secret", "Ravi Kumar", true);
        stub.add_user("meena@shop.in", "pass2", "Meena", false, "123456");
        stub.connect(client);
    }
};

// A token whose payload is the given JSON text.
std::string token_with(const std::string& payload) {
    // Three dot-separated parts with the payload base64url-encoded in the middle, as a JWT carries
    // it; only the middle part varies between calls.
    return "e30." + OfficeStub::base64url(payload) + ".sig";
}

// A scripted office: each request takes the next canned answer (the last one repeats).
struct ScriptedOffice {
    std::deque<std::string> answers;
    // answers must hold at least one reply when a request arrives, because front() on an empty
    // deque is undefined. The last reply is never popped, so the queue cannot run dry.
    LocalServer server{[this](const Request&) -> std::optional<std::string> {
        std::string a = answers.front();
        // With {A, B}, the first request gets A and pops it, and the second and every later
        // request get B.
        if (answers.size() > 1) answers.pop_front();
        return a;
    }};
    cloud::Client client;
    explicit ScriptedOffice(std::deque<std::string> list) : answers(std::move(list)) {
        // Sign-in and renewal go to the server root, and rpc calls go under /rpc on the same
        // server.
        client.auth_url = server.url("");
        client.rpc_url = server.url("/rpc");
        client.api_key = "k";
        client.rpc_key = "r";
        client.transport = [](const std::string& m, const std::string& u, const HttpHeaders& h, const std::string& b) {
            return http_request(m, u, h, b, 20000);
        };
        // Both tokens are preset so calls go straight out without a sign-in; a test that wants the
        // renewal path clears access_token first.
        client.access_token = "tok";
        client.refresh_token = "ref";
    }
    std::vector<Json> bodies() const {
        std::vector<Json> out;
        // An empty body is kept as a null Json, so the indexes of bodies() still match the order
        // of the requests.
        for (const Request& r : server.requests()) out.push_back(r.body.empty() ? Json() : Json::parse(r.body));
        return out;
    }
};

// A 200 token grant with an hour's lifetime and a fixed user, for scripts where a renewal is
// expected.
std::string token_reply(const std::string& access, const std::string& refresh) {
    return response(200, "{\"access_token\":\"" + access + "\",\"refresh_token\":\"" + refresh +
                             "\",\"expires_in\":3600,\"user\":{\"id\":\"u1\",\"email\":\"a@b.in\"}}");
}

}  // namespace

TEST(OfficeSignIn, PasswordOnlyLoginSignsInAndReadsProfileAndCompanies) {
    StubClient s;
    s.stub.add_company("ravi@shop.in", "Ravi Traders");
    s.client.sign_in("ravi@shop.in", "secret");
    // No pending factor means the password alone finished the sign-in.
    EXPECT_TRUE(s.client.pending_factor.empty());
    EXPECT_FALSE(s.client.access_token.empty());
    EXPECT_FALSE(s.client.refresh_token.empty());
    EXPECT_EQ(s.client.email, "ravi@shop.in");
    s.client.load_me();
    EXPECT_EQ(s.client.full_name, "Ravi Kumar");
    EXPECT_TRUE(s.client.is_admin);
    auto companies = s.client.my_companies();
    ASSERT_EQ(companies.size(), 1u);
    EXPECT_EQ(companies[0].name, "Ravi Traders");
    EXPECT_EQ(companies[0].role, "owner");
    EXPECT_GT(companies[0].number, 0);
    EXPECT_TRUE(companies[0].perms.count("view_reports"));
}

TEST(OfficeSignIn, TwoStepCodeWrongThenRightCompletesTheSignIn) {
    StubClient s;
    s.client.sign_in("meena@shop.in", "pass2");
    // A user with a second step leaves sign_in with the factor id pending until verify_code
    // succeeds.
    ASSERT_EQ(s.client.pending_factor, "factor/u-2");
    // The factor id goes into the address encoded, so its slash stays inside one segment.
    EXPECT_EQ(error_of([&] { s.client.verify_code("000000"); }), "Wrong or expired code - try the current one");
    // A wrong code keeps the factor pending, so the user can try again.
    EXPECT_EQ(s.client.pending_factor, "factor/u-2");
    s.client.verify_code("123456");
    EXPECT_TRUE(s.client.pending_factor.empty());
    // After the second step, the new access token's aal claim reads aal2.
    EXPECT_EQ(cloud::token_level(s.client.access_token), "aal2");
    EXPECT_NO_THROW(s.client.load_me());
}

TEST(OfficeSignIn, WrongPasswordAndRefusedRenewalGiveTheirMessages) {
    StubClient s;
    EXPECT_EQ(error_of([&] { s.client.sign_in("ravi@shop.in", "nope"); }), "Wrong email or password");
    // The refused password grant keeps its HTTP status, 400, on the error.
    EXPECT_EQ(status_of([&] { s.client.sign_in("ravi@shop.in", "nope"); }), 400);
    // With no session at all, the failure carries 401 and asks for a sign-in.
    EXPECT_EQ(status_of([&] { s.client.load_me(); }), 401);
    EXPECT_EQ(error_of([&] { s.client.load_me(); }), "Please sign in");
    s.client.sign_in("ravi@shop.in", "secret");
    // An unknown refresh token with no access token forces a renewal that the stub refuses.
    s.client.refresh_token = "refresh-unknown";
    s.client.access_token.clear();
    EXPECT_EQ(error_of([&] { s.client.load_me(); }), "Session expired - please sign in again");
    // Refused with 400: both tokens are gone, so the next call asks for a sign-in.
    EXPECT_TRUE(s.client.refresh_token.empty());
    EXPECT_EQ(error_of([&] { s.client.load_me(); }), "Please sign in");
}

TEST(OfficeSignIn, A401IsFollowedByOneRenewalAndOneResend) {
    StubClient s;
    s.client.sign_in("ravi@shop.in", "secret");
    const std::string old_refresh = s.client.refresh_token;
    s.stub.expire_access_tokens();
    EXPECT_NO_THROW(s.client.load_me());
    EXPECT_NE(s.client.refresh_token, old_refresh);
    // The stub saw "me" twice: the first call refused with 401, then a single resend after a
    // single renewal.
    EXPECT_EQ(s.stub.calls("me").size(), 2u);
}

TEST(OfficeSignIn, TokenNearExpiryIsRenewedBeforeTheCall) {
    StubClient s;
    int64_t now = 1000;
    s.client.clock = [&now] { return now; };
    s.client.sign_in("ravi@shop.in", "secret");
    // expires_at is the clock at sign-in plus the reply's expires_in: 1000 + 3600 = 4600.
    EXPECT_EQ(s.client.expires_at, 1000 + 3600);
    const std::string first = s.client.access_token;
    // With 58 seconds left, the token counts as near expiry, so it is renewed before sending; a
    // single "me" call shows there was no 401 round trip.
    now = 1000 + 3600 - 58;
    s.client.load_me();
    EXPECT_NE(s.client.access_token, first);
    EXPECT_EQ(s.stub.calls("me").size(), 1u);
}

// A stated lifetime is held to a sane range before it is added to the clock: 41 digits (which
// overflowed the sum), a negative one, or a week, are a day at most and never before now.
TEST(OfficeSignIn, TokenLifetimesFromTheReplyAreHeldToASaneRange) {
    // Traced: 3600 gives 4600; the huge number, 1e300 and a week (604800) are all capped at 1000 +
    // kMaxTokenLifetime; the huge negative number and a non-number both give exactly 1000.
    const struct Case {
        std::string expires_in;
        int64_t expires_at;
    } cases[] = {
        {"3600", 1000 + 3600},
        {"99999999999999999999999999999999999999999", 1000 + cloud::kMaxTokenLifetime},
        {"1e300", 1000 + cloud::kMaxTokenLifetime},
        {"604800", 1000 + cloud::kMaxTokenLifetime},
        {"-99999999999999999999999999999999999999999", 1000},
        {"\"soon\"", 1000},
    };
    for (const Case& c : cases) {
        // A fresh office for each case, so each sign-in sees only its own reply.
        ScriptedOffice office({response(200, "{\"access_token\":\"t\",\"refresh_token\":\"r\",\"expires_in\":" +
                                                 c.expires_in + ",\"user\":{\"id\":\"u1\"}}")});
        office.client.clock = [] { return int64_t{1000}; };
        office.client.sign_in("a@b.in", "x");
        EXPECT_EQ(office.client.expires_at, c.expires_at) << c.expires_in;
    }
}

TEST(OfficeSignIn, SecondAttemptFailuresAndTokenReplyWithoutAccessToken) {
    // The renewal works but the resend is refused again: the server's message and 401.
    ScriptedOffice twice({response(401, "{\"message\":\"JWT expired\"}"), token_reply("t2", "r2"),
                          response(401, "{\"message\":\"JWT expired\"}")});
    EXPECT_EQ(error_of([&] { twice.client.load_me(); }), "JWT expired");
    // The script's last reply now answers every request, so this call also ends with status 401.
    EXPECT_EQ(status_of([&] { twice.client.load_me(); }), 401);

    ScriptedOffice bare({response(200, "{\"refresh_token\":\"r9\",\"expires_in\":5}")});
    bare.client.access_token.clear();
    // The reply has no access token, so the sign-in fails, yet the refresh token it carried is
    // kept.
    EXPECT_EQ(error_of([&] { bare.client.sign_in("a@b.in", "x"); }), "Sign-in did not return a session");
    EXPECT_TRUE(bare.client.access_token.empty());
    EXPECT_EQ(bare.client.refresh_token, "r9");

    // A renewal answered 500 keeps both tokens.
    ScriptedOffice busy({response(500, "oops")});
    busy.client.access_token.clear();
    // Unlike the refusal with 400 earlier, a 500 from the renewal leaves the refresh token in
    // place.
    EXPECT_EQ(error_of([&] { busy.client.load_me(); }), "Session expired - please sign in again");
    EXPECT_EQ(busy.client.refresh_token, "ref");
}

TEST(OfficeSignIn, NoConnectionAndUnsafeAddressesAreRefused) {
    // A port with nothing listening on it, so the connection itself fails.
    ClosedPort closed;
    cloud::Client c;
    c.auth_url = "http://127.0.0.1:" + std::to_string(closed.port());
    c.rpc_url = c.auth_url + "/rpc";
    c.transport = [](const std::string& m, const std::string& u, const HttpHeaders& h, const std::string& b) {
        return http_request(m, u, h, b, 5000);
    };
    const std::string e = error_of([&] { c.sign_in("a@b.in", "x"); });
    // rfind with position 0 tests that the message starts with this prefix; the details follow in
    // parentheses.
    EXPECT_EQ(e.rfind("No internet connection to the server (", 0), 0u) << e;
    // A failed connection carries status 0.
    EXPECT_EQ(status_of([&] { c.sign_in("a@b.in", "x"); }), 0);
    // Signing out with the server out of reach still forgets the session here.
    c.access_token = "t";
    c.refresh_token = "r";
    c.user_id = "u";
    c.email = "e";
    c.full_name = "Name";
    c.is_admin = true;
    c.expires_at = 99;
    // Logout forgets the tokens, user id, email and expiry but leaves full_name and is_admin as
    // they were.
    c.logout();
    EXPECT_TRUE(c.access_token.empty() && c.refresh_token.empty() && c.user_id.empty() && c.email.empty());
    EXPECT_EQ(c.expires_at, 0);
    EXPECT_EQ(c.full_name, "Name");
    EXPECT_TRUE(c.is_admin);

    struct Case {
        std::string url;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "Online work is not set up on this PC: the office server address is missing in the settings"},
        {"http://office.example.com", "The office server address must start with https://"},
        {"http://localhost:80@office.example.com", "The office server address must start with https://"},
        {"http://127.0.0.1.example.com", "The office server address must start with https://"},
        {"http://localhost:1@evil.example/", "The office server address must start with https://"},
        {"http://127.0.0.1:80@evil.example/x/", "The office server address must start with https://"},
        {"http://[::1]:1@evil.example/", "The office server address must start with https://"},
        {"ftp://127.0.0.1", "The office server address must start with https://"},
    };
    // Counts every send, so the final check proves that no refused address reached the transport.
    int sent = 0;
    c.transport = [&sent](const std::string&, const std::string&, const HttpHeaders&, const std::string&) {
        ++sent;
        return HttpResult{200, "{}", ""};
    };
    for (const Case& k : cases) {
        c.auth_url = k.url;
        EXPECT_EQ(error_of([&] { c.sign_in("a@b.in", "x"); }), k.error) << k.url;
    }
    EXPECT_EQ(sent, 0);
}

TEST(OfficeText, ErrorTextsOfFailedReplies) {
    struct Case {
        HttpResult result;
        std::string text;
    };
    // Status 0 passes on the transport's own error text; invalid_grant becomes the password
    // message; an empty or non-string msg falls through to message or error; a body with no usable
    // text gives the status in "Server error (n)".
    const std::vector<Case> cases = {
        {{0, "", "timed out"}, "timed out"},
        {{400, "{\"error\":\"invalid_grant\",\"error_description\":\"Invalid login credentials\"}", ""},
         "Wrong email or password"},
        {{400, "{\"msg\":\"\",\"message\":\"Bad thing\"}", ""}, "Bad thing"},
        {{403, "{\"msg\":5,\"error\":\"denied\"}", ""}, "denied"},
        {{502, "<html>bad gateway</html>", ""}, "Server error (502)"},
        {{429, "{}", ""}, "Server error (429)"},
        {{-1, "", ""}, "Server error (-1)"},
    };
    for (const Case& c : cases) EXPECT_EQ(cloud::error_text(c.result), c.text) << c.result.body;
}

TEST(OfficeText, UrlEncodingKeepsOnlyTheUnreservedBytes) {
    // Only the unreserved bytes A-Z, a-z, 0-9 and -._~ pass through unchanged. Every other byte,
    // each UTF-8 byte included, becomes % and two uppercase hex digits, and a space becomes %20
    // rather than +.
    EXPECT_EQ(cloud::url_encode("a b/c"), "a%20b%2Fc");
    EXPECT_EQ(cloud::url_encode("\xC3\xBC"), "%C3%BC");
    EXPECT_EQ(cloud::url_encode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(cloud::url_encode("?&=#%"), "%3F%26%3D%23%25");
}

TEST(OfficeText, TokenLevelAndMemberReadings) {
    // A non-string aal is rendered as its JSON text, and a payload that is not JSON, or a token
    // without three parts, gives an empty level.
    EXPECT_EQ(cloud::token_level(token_with("{\"aal\":\"aal2\"}")), "aal2");
    EXPECT_EQ(cloud::token_level(token_with("{\"aal\":true}")), "true");
    EXPECT_EQ(cloud::token_level(token_with("not json")), "");
    EXPECT_EQ(cloud::token_level("onlyone.part"), "");

    const Json v = Json::parse(
        "{\"a\":12,\"b\":\"34x\",\"c\":2.0,\"d\":-7.9,\"e\":true,\"f\":null,\"g\":\"\",\"h\":0.5,\"i\":1e400,"
        "\"j\":\"99999999999999999999\"}");
    struct Case {
        const char* key;
        int64_t value;
        bool truth;
    };
    // member_int truncates toward zero (-7.9 gives -7), reads the leading digits of a string
    // ("34x" gives 34), maps true to 1, caps values too large at INT64_MAX, and gives 0 for null,
    // empty or missing members. In every case here, member_truth is true exactly when that reading
    // is nonzero.
    const std::vector<Case> cases = {
        {"a", 12, true},  {"b", 34, true},  {"c", 2, true},  {"d", -7, true},
        {"e", 1, true},   {"f", 0, false},  {"g", 0, false}, {"h", 0, false},
        {"i", INT64_MAX, true}, {"j", INT64_MAX, true}, {"missing", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cloud::member_int(v, c.key), c.value) << c.key;
        EXPECT_EQ(cloud::member_truth(v, c.key), c.truth) << c.key;
    }
    // A number's text is its digits, but a boolean has no text.
    EXPECT_EQ(cloud::member_text(v, "a"), "12");
    EXPECT_EQ(cloud::member_text(v, "e"), "");
}

TEST(OfficeCalls, CompanyNumbersBecomeFoldersOnlyInTheirRange) {
    struct Case {
        int32_t number;
        bool ok;
    };
    // Only 1 to 499999 make a folder; 0, negatives, 500000 and above throw.
    for (const Case& c : std::vector<Case>{{1, true}, {701, true}, {499999, true}, {0, false}, {-5, false},
                                           {500000, false}, {INT32_MAX, false}}) {
        cloud::Company company;
        company.number = c.number;
        // error_of gives "(no error)" when the call returns without throwing.
        EXPECT_EQ(error_of([&] { cloud::company_folder(company); }) == "(no error)", c.ok) << c.number;
    }
}

TEST(OfficeCalls, RequestBodiesAndReplyReadings) {
    // The reply's number is 4294967297, which is 2^32 + 1, so only the low 32 bits (1) are kept.
    ScriptedOffice office({response(200, "{\"id\":\"c9\",\"name\":\"New Co\",\"number\":4294967297}")});
    cloud::Company made = office.client.create_company("New Co", Json::parse("[1]"));
    EXPECT_EQ(made.number, 1);   // the low 32 bits
    EXPECT_EQ(made.role, "owner");
    // The creator becomes owner with 10 permissions, and the info [1], which is not an object,
    // goes out as {}.
    EXPECT_EQ(made.perms.size(), 10u);
    std::string sent;
    Json::dump(sent, office.bodies().back());
    EXPECT_EQ(sent, "{\"action\":\"create_company\",\"p_name\":\"New Co\",\"p_info\":{}}");

    Json params;
    params.set("action", Json::parse("\"other\""));
    office.answers = {response(200, "")};
    // An empty reply body reads as a null result, and the action the caller put into params is
    // sent as it stands.
    EXPECT_EQ(office.client.call("me", params).kind, Json::Null);
    EXPECT_EQ(office.bodies().back().get("action").text, "other");

    struct Reply {
        std::string body;
        int64_t rev;
    };
    // The revision reads as member_int would: empty gives 0, 17 and "42" read as numbers, true
    // gives 1, and an object or array gives 0.
    for (const Reply& r : std::vector<Reply>{{"", 0}, {"17", 17}, {"\"42\"", 42}, {"true", 1}, {"{}", 0}, {"[]", 0}}) {
        office.answers = {response(200, r.body)};
        EXPECT_EQ(office.client.put_docs("c9", {}, "edit"), r.rev) << r.body;
    }
    docsync::Doc gone{"ledger", "u\"1", true, Json(), 0};
    office.answers = {response(200, "5")};
    office.client.put_docs("c9", {gone}, "import");
    // The quote in the uid is escaped, and the null data goes out as an empty object.
    EXPECT_EQ(office.server.requests().back().body,
              "{\"action\":\"put_docs\",\"p_company\":\"c9\",\"p_mode\":\"import\",\"p_docs\":[{\"kind\":\"ledger\","
              "\"uid\":\"u\\\"1\",\"deleted\":true,\"data\":{}}]}");

    office.answers = {response(403, "{\"message\":\"MFA_REQUIRED\"}")};
    // MFA_REQUIRED becomes a message telling the user to set up the second step, and the 403
    // status is kept on the error.
    EXPECT_EQ(error_of([&] { office.client.load_me(); }),
              "This office login needs two-step verification. Set it up in the office software, then sign in again.");
    EXPECT_EQ(status_of([&] { office.client.load_me(); }), 403);
}

namespace {

// A 200 reply of count ledger docs whose revs rise by one from first_rev, or all equal first_rev
// when rising is false.
std::string page(int64_t first_rev, int count, bool rising = true) {
    std::string body = "[";
    for (int i = 0; i < count; ++i) {
        if (i) body += ",";
        body += "{\"kind\":\"ledger\",\"uid\":\"u" + std::to_string(i) + "\",\"rev\":" +
                std::to_string(rising ? first_rev + i : first_rev) + ",\"data\":{\"name\":\"L\"}}";
    }
    return response(200, body + "]");
}

}  // namespace

TEST(OfficeCalls, PullWalksFullPagesAndStopsWhenThePageIsShortOrStuck) {
    // 1000 docs is a full page (the limit), so the client asks again from rev 1010; the short
    // second page of 3 ends the pull at rev 1013.
    ScriptedOffice paged({page(11, 1000), page(1011, 3)});
    int64_t rev = 0;
    size_t progress = 0;
    auto docs = paged.client.pull("c1", 10, rev, [&progress](size_t n) { progress = n; });
    EXPECT_EQ(docs.size(), 1003u);
    EXPECT_EQ(rev, 1013);
    // The progress callback gets the running total of docs received, not the size of each page.
    EXPECT_EQ(progress, 1003u);
    auto bodies = paged.bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0].get("since").text, "10");
    EXPECT_EQ(bodies[1].get("since").text, "1010");
    EXPECT_EQ(bodies[1].get("limit").text, "1000");

    // A full page that does not raise the revision would be asked for forever.
    ScriptedOffice stuck({page(5, 1000, false)});
    // The full page brings no rev above since (5), so the pull stops after one request and rev
    // stays 5.
    docs = stuck.client.pull("c1", 5, rev, {});
    EXPECT_EQ(stuck.server.requests().size(), 1u);
    EXPECT_EQ(rev, 5);

    // A server that never ends stops after the stated number of pages.
    ScriptedOffice endless({page(1, 1000), page(1001, 1000), page(2001, 1000), page(3001, 1000)});
    // Three full pages end at rev 3000, and the fourth reply is never asked for.
    endless.client.max_pull_pages = 3;
    docs = endless.client.pull("c1", 0, rev, {});
    EXPECT_EQ(endless.server.requests().size(), 3u);
    EXPECT_EQ(rev, 3000);

    ScriptedOffice empty({response(200, "[]")});
    // The -1 preset is overwritten: with no docs, rev comes back equal to since (77).
    rev = -1;
    EXPECT_TRUE(empty.client.pull("c1", 77, rev, {}).empty());
    EXPECT_EQ(rev, 77);
}

TEST(OfficeCalls, MembersAndStaffAgainstTheOffice) {
    StubClient s;
    const std::string co = s.stub.add_company("ravi@shop.in", "Ravi Traders");
    s.client.sign_in("ravi@shop.in", "secret");
    s.client.add_member(co, "meena@shop.in", "accountant");
    auto members = s.client.company_users(co);
    ASSERT_EQ(members.size(), 2u);
    // The owner is listed first and the new member second.
    EXPECT_EQ(members[1].email, "meena@shop.in");
    EXPECT_EQ(members[1].role, "accountant");
    EXPECT_EQ(s.client.office_staff().size(), 2u);
    s.client.remove_member(co, members[1].user_id);
    EXPECT_EQ(s.client.company_users(co).size(), 1u);
    // A company unknown to the office gives the permission message.
    EXPECT_EQ(error_of([&] { s.client.company_users("co-404"); }), "No permission for this company");
}

}  // namespace office_client_test
