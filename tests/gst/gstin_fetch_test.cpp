// The GSTIN details fetch against a stub GST portal on this machine: the captcha, every answer
// of the portal, closing in the middle of a request, and the forms the details fill.
#include "gst/gstin_fetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "app/popup_screens.h"
#include "company/company_form.h"
#include "company/gst_details.h"
#include "tests/support/error_of.h"
#include "tests/support/local_http_server.h"
#include "tests/support/master_app.h"
#include "tests/support/png_bytes.h"

namespace gstin_fetch_test {

namespace {

// The status text the popup shows while its captcha request is in flight. loaded() waits for
// captcha_status to change away from this text, either to "" or to an error.
const char* const kLoading = "Loading captcha...";

// A plain PNG of one grey shade at 116 x 31, the size the box test scales to 232 x 62. Different
// shades give two portals pictures that can be told apart.
std::string picture(uint8_t shade) {
    return png_bytes::rgba(116, 31, std::vector<uint8_t>(116 * 31 * 4, shade));
}

// A taxpayer as the portal describes one: the building name repeats part of the building
// number, the floor number is inside it too, and there is no city.
const char* const kTaxpayer = R"({"stjCd":"TN001","lgnm":"  Ravi Kumar  ","dty":"Regular","gstin":"33ABCDE1234F1Z5",
"rgdt":"01/07/2017","ctb":"Proprietorship","pradr":{"addr":{"bnm":"GREEN TOWER","st":"Anna Salai",
"loc":"Teynampet","bno":"Plot 12, Green Tower","dst":"Chennai","locality":"","pncd":"600018","landMark":"",
"stcd":"TAMIL NADU","flno":"1"},"ntr":"Retail Business"},"tradeNam":"Ravi Stores","sts":"Active"})";

// The GST portal's three addresses. Each answer can be held back until the test lets it go.
struct Portal {
    // The mutex and condition variable are shared by the server thread in answer() and the test
    // thread. A held answer blocks until release() clears its flag and wakes it.
    std::mutex mutex;
    std::condition_variable wake;
    // The status and body of every captcha answer. CaptchaFailures changes them to a 503, a body
    // that is not a picture, and so on.
    int captcha_status = 200;
    std::string captcha_body = picture(90);
    bool hold_captcha = false;
    std::string details_raw;  // a whole raw answer; "" closes without answering
    bool hold_details = false;
    // Declared last so that, since members are built in declaration order, every field the handler
    // reads exists before the server can call answer().
    LocalServer server{[this](const Request& r) { return answer(r); }};

    // By default the details request answers 200 with the Ravi Stores taxpayer.
    Portal() { details(200, kTaxpayer); }
    // Lets any handler waiting on a hold return before the server member is destroyed. Otherwise
    // destroying the server could wait forever on a blocked request.
    ~Portal() { release(); }

    // Stores a whole raw HTTP response built by response(). It is taken under the mutex because
    // the server thread reads details_raw.
    void details(int status, const std::string& body) {
        std::lock_guard<std::mutex> g(mutex);
        details_raw = response(status, body);
    }
    void release() {
        std::lock_guard<std::mutex> g(mutex);
        hold_captcha = hold_details = false;
        wake.notify_all();
    }
    std::string base() const { return server.url("/services/"); }
    // Counts recorded requests whose target starts with the prefix, using the rfind(prefix, 0) ==
    // 0 test. Tests use it to see how many captcha and API requests went out.
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        for (const Request& r : server.requests()) n += r.target.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    std::optional<std::string> answer(const Request& r) {
        // A unique_lock, because wait() must release the mutex while blocked and take it again on
        // waking.
        std::unique_lock<std::mutex> lock(mutex);
        // The search page sets the session cookie that the popup must send back with its captcha
        // request.
        if (r.target == "/services/searchtp")
            return response(200, "<html>search</html>", "Set-Cookie: portal_session=s3ss10n; Path=/\r\n");
        // Captcha targets carry a changing rnd value, so they are matched by prefix.
        if (r.target.rfind("/services/captcha?rnd=", 0) == 0) {
            // Blocks while hold_captcha is set. This is how tests keep a captcha request in
            // flight.
            wake.wait(lock, [this] { return !hold_captcha; });
            return response(captcha_status, captcha_body, "Content-Type: image/png\r\n");
        }
        if (r.target == "/services/api/search/taxpayerDetails") {
            // Blocks while hold_details is set, which lets a test close screens while the POST is
            // unanswered.
            wake.wait(lock, [this] { return !hold_details; });
            return details_raw;
        }
        // Every other target gets a 404.
        return response(404, "");
    }
};

// Each test gets a fresh MasterApp and stub portal. got collects what the completion callback
// receives, and ran adds up the posted tasks the window has run.
struct GstinFetchTest : ::testing::Test {
    MasterApp m;
    App& app = m.app;
    Portal portal;
    std::vector<GstinDetails> got;
    size_t ran = 0;  // completions run so far

    GstinFetchTest() {
        install_gstin_fetch(app);
        // Points the portal setting at the local stub. AddressSetting shows that plain http is
        // allowed only for a loopback host like this one.
        app.books.set_meta(kGstPortalSetting, portal.base());
    }

    // Answers from the portal reach the app only as tasks posted to the window, so this runs them
    // between checks. It polls for up to 10000 tries of about 1 ms each and returns false if
    // done() never becomes true.
    bool wait_for(const std::function<bool()>& done) {
        for (int i = 0; i < 10000; ++i) {
            ran += m.window.run_posted();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    GstinFetch* popup() { return dynamic_cast<GstinFetch*>(app.top()); }
    GstinFetch* open(const std::string& gstin) {
        // The completion callback appends every set of details the popup delivers, so tests can
        // check whether it was called and how often.
        open_gstin_fetch(app, gstin, [this](const GstinDetails& d) { got.push_back(d); });
        return popup();
    }
    bool loaded(GstinFetch* f) {
        // Done once the status text is no longer the loading text, whether a picture came or an
        // error was shown.
        return wait_for([f] { return f->captcha_status != kLoading; });
    }
    // Waits for the details request's wait box to go.
    bool fetched() {
        // A WaitScreen stands over the popup while the details request runs, so it going away
        // means the answer has been handled.
        return wait_for([this] {
            return std::none_of(app.screens.begin(), app.screens.end(),
                                [](const auto& s) { return dynamic_cast<WaitScreen*>(s.get()) != nullptr; });
        });
    }
    void type(const std::string& text) {
        // Code 0 with a character sends the key as typed text.
        for (char c : text) app.key(Key{0, static_cast<char16_t>(c), false, false, false});
    }
    // press('A', true) is Ctrl+A, which accepts the popup, and press('L', false, true) is Alt+L,
    // which the forms use to open the fetch.
    void press(int code, bool ctrl = false, bool alt = false) { app.key(Key{code, 0, ctrl, alt, false}); }
    // Opens the popup over the top screen, waits for its picture, types the captcha and accepts.
    GstinFetch* fetch_with(const std::string& gstin) {
        // The popup leaves focus in the captcha field when a GSTIN is given, so "ab12" is typed
        // into it.
        GstinFetch* f = open(gstin);
        EXPECT_TRUE(loaded(f));
        type("ab12");
        press(vk::Enter);
        return f;
    }
    RecordingCanvas paint() {
        RecordingCanvas c(1280, 800);
        app.paint(c);
        return c;
    }
};

// --- the answer read alone ---

HttpResult answer(int status, const std::string& body) { return HttpResult{status, body, ""}; }

// Every field of the full sample answer, after reading: names trimmed, the state converted from
// capitals to the list's spelling, and the address put together without repeats.
TEST(GstinAnswer, FillsTheTwelveDetails) {
    const GstinDetails d = read_taxpayer_answer(answer(200, kTaxpayer), "33ABCDE1234F1Z5");
    EXPECT_EQ(d.gstin, "33ABCDE1234F1Z5");
    EXPECT_EQ(d.legal_name, "Ravi Kumar");
    EXPECT_EQ(d.trade_name, "Ravi Stores");
    EXPECT_EQ(d.status, "Active");
    EXPECT_EQ(d.taxpayer_type, "Regular");
    EXPECT_EQ(d.constitution, "Proprietorship");
    EXPECT_EQ(d.reg_date, "01/07/2017");
    // The building name and the floor number are already inside the building number.
    EXPECT_EQ(d.address, "Plot 12, Green Tower, Anna Salai, Teynampet");
    // The sample has no city, so the city takes the district's value.
    EXPECT_EQ(d.city, "Chennai");
    EXPECT_EQ(d.district, "Chennai");
    EXPECT_EQ(d.state, "Tamil Nadu");
    EXPECT_EQ(d.pincode, "600018");
}

// Each case gives the answer body, the GSTIN sent, and the GSTIN, address, city, state and PIN
// expected back. When the answer carries no GSTIN, the one sent is used.
TEST(GstinAnswer, SmallerAnswers) {
    struct Case {
        const char* body;
        const char* sent;
        const char* gstin;
        const char* address;
        const char* city;
        const char* state;
        const char* pincode;
    };
    const Case cases[] = {
        // No address parts: the one-line address; a number read as its text.
        {R"({"lgnm":"A","pradr":{"adr":" 5, Main Road, Salem ","addr":{"city":"Salem","pncd":636001}}})",
         "33ABCDE1234F1Z5", "33ABCDE1234F1Z5", "5, Main Road, Salem", "Salem", "Tamil Nadu", "636001"},
        // No state in the answer: the GSTIN's code names it; 28 names no state.
        {R"({"tradeNam":"B","gstin":"33XYZ"})", "", "33XYZ", "", "", "Tamil Nadu", ""},
        {R"({"tradeNam":"B"})", "28ABCDE1234F1Z5", "28ABCDE1234F1Z5", "", "", "", ""},
        // A state text with "and" and odd case still finds the list's name.
        {R"({"lgnm":"C","pradr":{"addr":{"stcd":"dadra and nagar haveli and daman and diu"}}})", "26ABCDE1234F1Z5",
         "26ABCDE1234F1Z5", "", "", "Dadra & Nagar Haveli and Daman & Diu", ""},
        // "addr" that is not an object reads as nothing.
        {R"({"lgnm":"D","pradr":{"addr":"x","adr":"Road"}})", "27ABCDE1234F1Z5", "27ABCDE1234F1Z5", "Road", "",
         "Maharashtra", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const GstinDetails d = read_taxpayer_answer(answer(200, c.body), c.sent);
        EXPECT_EQ(d.gstin, c.gstin);
        EXPECT_EQ(d.address, c.address);
        EXPECT_EQ(d.city, c.city);
        EXPECT_EQ(d.state, c.state);
        EXPECT_EQ(d.pincode, c.pincode);
    }
}

// Each answer must fail, and error_of catches the message thrown. The error codes, an empty
// errorCode, empty names, a non-object body, a bad status, trailing text and a failed connection
// each give their own message.
TEST(GstinAnswer, Refusals) {
    const std::pair<HttpResult, const char*> cases[] = {
        {answer(200, R"({"errorCode":"SWEB_9000","message":"Invalid Captcha"})"),
         "The captcha does not match - type the new one"},
        {answer(200, R"({"errorCode":"SWEB_9035"})"), "No taxpayer is registered with this GSTIN/UIN"},
        {answer(200, R"({"errorCode":"FO8000"})"), "No taxpayer is registered with this GSTIN/UIN"},
        {answer(400, R"({"errorCode":"SWEB_9036","message":"x"})"), "No taxpayer is registered with this GSTIN/UIN"},
        {answer(200, R"({"errorCode":"SWEB_1","message":"Try after some time"})"), "GST portal: Try after some time"},
        {answer(200, R"({"errorCode":"SWEB_1"})"), "GST portal: SWEB_1"},
        {answer(200, R"({"errorCode":null,"lgnm":"A"})"), "GST portal: "},
        {answer(200, R"({"lgnm":"  ","tradeNam":""})"), "GST portal sent no details for this GSTIN/UIN"},
        {answer(200, "[1,2]"), "GST portal sent no details for this GSTIN/UIN"},
        {answer(503, "<html>Down for maintenance</html>"),
         "GST portal answered with error 503 - it may be down for maintenance, try later"},
        {answer(200, R"({"lgnm":"A"} trailing)"),
         "GST portal answered with error 200 - it may be down for maintenance, try later"},
        {answer(200, ""), "GST portal answered with error 200 - it may be down for maintenance, try later"},
        {HttpResult{0, "", "cannot connect"}, "GST portal not reachable (cannot connect)"},
    };
    for (const auto& [result, text] : cases) {
        SCOPED_TRACE(result.body);
        const HttpResult& answered = result;  // a lambda takes a variable, not a binding
        EXPECT_EQ(error_of([&] { read_taxpayer_answer(answered, "33ABCDE1234F1Z5"); }), text);
    }
}

TEST(GstinPortal, AddressSetting) {
    const std::pair<const char*, const char*> cases[] = {
        {"", kGstPortalDefault},
        {"  ", kGstPortalDefault},
        {"https://mirror.example.in/services", "https://mirror.example.in/services/"},
        {"http://127.0.0.1:8123/services/", "http://127.0.0.1:8123/services/"},
        {"http://localhost:80/services", "http://localhost:80/services/"},
        // The GSTIN and captcha never go out in the clear to another machine.
        {"http://mirror.example.in/services/", kGstPortalDefault},
        {"http://localhost.example.in/services/", kGstPortalDefault},
        {"http://localhost:1@evil.example/", kGstPortalDefault},
        {"http://127.0.0.1:80@evil.example/x/", kGstPortalDefault},
        {"http://[::1]:1@evil.example/", kGstPortalDefault},
        {"ftp://127.0.0.1/services/", kGstPortalDefault},
        {"https:///services/", kGstPortalDefault},
    };
    // The setting is printed with a failure to show which case broke.
    for (const auto& [setting, base] : cases) EXPECT_EQ(gst_portal_base(setting), base) << setting;
    EXPECT_EQ(gst_portal_origin(kGstPortalDefault), "https://services.gst.gov.in");
    EXPECT_EQ(gst_portal_host(kGstPortalDefault), "services.gst.gov.in");
    // The headers are built from the base: Accept as given, the search page as Referer, and the
    // portal origin as Origin.
    const HttpHeaders h = portal_headers(kGstPortalDefault, "image/png,image/*,*/*");
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[1], (std::pair<std::string, std::string>{"Accept", "image/png,image/*,*/*"}));
    EXPECT_EQ(h[2].second, "https://services.gst.gov.in/services/searchtp");
    EXPECT_EQ(h[3].second, "https://services.gst.gov.in");
}

// --- the popup over the stub portal ---

TEST_F(GstinFetchTest, ShowsTheCaptchaAfterOpeningTheSession) {
    // The GSTIN given has spaces and lower case. Because it is not empty, focus starts in the
    // captcha field.
    GstinFetch* f = open(" 33abcde1234f1z5 ");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Fetch Details Using GSTIN/UIN");
    EXPECT_EQ(f->focus_key, "captcha");  // a GSTIN was given
    EXPECT_EQ(f->captcha_status, kLoading);
    // The loading text is painted before any answer arrives.
    EXPECT_TRUE(m.drawn(kLoading));
    // The notice names the host and port of the configured portal, here the local stub.
    EXPECT_TRUE(m.drawn("Details come from the GST portal (127.0.0.1:" + std::to_string(portal.server.port()) +
                        ") - an internet connection is needed."));
    ASSERT_TRUE(loaded(f));
    EXPECT_EQ(f->captcha_status, "");
    EXPECT_EQ(f->captcha_png, portal.captcha_body);

    const std::vector<Request> requests = portal.server.requests();
    // Opening makes exactly two requests, the search page and then the captcha, each with its own
    // Accept header.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/services/searchtp");
    EXPECT_EQ(requests[0].header("Accept"), "text/html,*/*");
    EXPECT_EQ(requests[1].header("Accept"), "image/png,image/*,*/*");
    EXPECT_EQ(requests[1].header("Referer"), portal.base() + "searchtp");
    EXPECT_EQ(requests[1].header("Origin"), "http://127.0.0.1:" + std::to_string(portal.server.port()));
    EXPECT_NE(requests[1].header("User-Agent").value_or("").find("Mozilla/5.0"), std::string::npos);
    // The session the search page opened goes with the captcha request.
    EXPECT_NE(requests[1].header("Cookie").value_or("").find("portal_session=s3ss10n"), std::string::npos);

    // The picture fills its box below the "Captcha" label, proportions kept (116 x 31 into 232 x 62).
    RecordingCanvas c = paint();
    const RecordingCanvas::Text* label = c.find_text("Captcha");
    ASSERT_NE(label, nullptr);
    // The header's logo is a picture too: the captcha is the last one drawn over the form.
    ASSERT_FALSE(c.pictures().empty());
    const DeviceRect box = c.pictures().back().box;
    // The picture's left edge is 204 pixels right of the label's and its top 4 pixels lower, and
    // the picture is twice the 116 x 31 PNG.
    EXPECT_EQ(box.left, label->box.left - 24 + 228);
    EXPECT_EQ(box.top, label->box.top - 68 + 72);
    EXPECT_EQ(box.width(), 232);
    EXPECT_EQ(box.height(), 62);
}

// With no GSTIN, the cursor stays on the GSTIN field, and the captcha still loads.
TEST_F(GstinFetchTest, EmptyGstinKeepsTheCursorOnIt) {
    GstinFetch* f = open("  ");
    EXPECT_EQ(f->focus_key, "gstin");
    ASSERT_TRUE(loaded(f));
}

TEST_F(GstinFetchTest, CaptchaFailures) {
    // A port with nothing listening on it, for the cannot-connect case.
    ClosedPort closed;
    struct Case {
        int status;
        std::string body;
        std::string base;
        std::string text;
    };
    // Each case gives a captcha status, a body, a portal base (empty means the stub) and the
    // message expected in both the status and the error.
    const Case cases[] = {
        {503, "<html>maintenance</html>", "",
         "GST portal is not answering (error 503) - it may be down for maintenance - F5 to try again"},
        {200, "1234567", "",
         "GST portal is not answering (error 200) - it may be down for maintenance - F5 to try again"},
        {200, "", "http://127.0.0.1:" + std::to_string(closed.port()) + "/services/",
         "GST portal not reachable (cannot connect) - F5 to try again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        portal.captcha_status = c.status;
        portal.captcha_body = c.body;
        app.books.set_meta(kGstPortalSetting, c.base.empty() ? portal.base() : c.base);
        GstinFetch* f = open("33ABCDE1234F1Z5");
        ASSERT_TRUE(loaded(f));
        // The failure text is both the status drawn in the picture's box and the popup's error.
        EXPECT_EQ(f->captcha_status, c.text);
        EXPECT_EQ(f->error, c.text);
        EXPECT_TRUE(f->captcha_png.empty());
        EXPECT_TRUE(m.drawn("No captcha"));
        EXPECT_TRUE(m.drawn("Check the internet, then F5"));
        // With nothing to type over, the fetch asks for a picture first.
        type("ab12");
        press('A', true);
        EXPECT_EQ(f->error, "No captcha yet - press F5");
        // Takes the popup off the stack before the next case opens a new one.
        app.retire(f);
    }
}

TEST_F(GstinFetchTest, InputChecksSendNothing) {
    // A 14-character GSTIN, and then a 16-character one, are both refused before anything is sent.
    // A blank captcha is refused too, and focus moves to the captcha field.
    GstinFetch* f = open("33ABCDE1234F1Z");  // 14 characters
    ASSERT_TRUE(loaded(f));
    type("ab12");
    press('A', true);
    EXPECT_EQ(f->error, "GSTIN/UIN has 15 characters");
    f->values["gstin"] = "33ABCDE1234F1Z56";
    press('A', true);
    EXPECT_EQ(f->error, "GSTIN/UIN has 15 characters");
    f->values["gstin"] = "33ABCDE1234F1Z5";
    // Focus is put on the GSTIN first, so the test can see the blank captcha pull it back to the
    // captcha field.
    f->focus("gstin");
    f->values["captcha"] = "  ";
    press('A', true);
    EXPECT_EQ(f->error, "Type the characters shown in the picture");
    EXPECT_EQ(f->focus_key, "captcha");
    // No API request went out for any of the refused inputs.
    EXPECT_EQ(portal.count("/services/api"), 0u);
    EXPECT_EQ(app.top(), f);
}

// F5 clears the typed captcha, the edit buffer and the picture, and shows the loading text again.
// Holding the stub keeps the new picture from arriving, so accepting in the meantime is refused.
TEST_F(GstinFetchTest, F5LoadsANewPictureAndEmptiesTheCaptcha) {
    GstinFetch* f = open("33ABCDE1234F1Z5");
    ASSERT_TRUE(loaded(f));
    type("ab");
    portal.hold_captcha = true;
    press(vk::F1 + 4);
    EXPECT_EQ(f->values["captcha"], "");
    EXPECT_TRUE(f->edit.empty());
    EXPECT_TRUE(f->captcha_png.empty());
    EXPECT_TRUE(m.drawn(kLoading));
    // Accepting before the new picture came.
    type("cd");
    press('A', true);
    EXPECT_EQ(f->error, "No captcha yet - press F5");
    portal.release();
    ASSERT_TRUE(loaded(f));
    // One captcha request was made on opening and one on F5.
    EXPECT_EQ(portal.count("/services/captcha"), 2u);
}

// The first captcha request is held on one portal while F5 fetches from a second one. When the
// held answer finally comes, it is ignored, and the newer picture and empty status stay.
TEST_F(GstinFetchTest, NewerCaptchaWinsOverAnOlderOneAnsweringLater) {
    Portal other;
    other.captcha_body = picture(200);
    portal.hold_captcha = true;
    GstinFetch* f = open("33ABCDE1234F1Z5");
    // Waits until the first request has reached the stub, so it is truly in flight before F5.
    ASSERT_TRUE(wait_for([&] { return portal.count("/services/captcha") == 1; }));
    f->portal_base = other.base();
    press(vk::F1 + 4);
    ASSERT_TRUE(loaded(f));
    EXPECT_EQ(f->captcha_png, other.captcha_body);
    // ran goes up when the held answer's completion runs, which is when it could overwrite the
    // picture.
    const size_t before = ran;
    portal.release();
    ASSERT_TRUE(wait_for([&] { return ran > before; }));
    EXPECT_EQ(f->captcha_png, other.captcha_body);
    EXPECT_EQ(f->captcha_status, "");
}

// Esc closes the popup while its captcha is held. The answer's completion still runs afterwards,
// but writes nothing into the closed popup.
TEST_F(GstinFetchTest, EscWhileTheCaptchaLoadsLeavesThePopupAlone) {
    portal.hold_captcha = true;
    GstinFetch* f = open("33ABCDE1234F1Z5");
    ASSERT_TRUE(wait_for([&] { return portal.count("/services/captcha") == 1; }));
    press(vk::Escape);
    ASSERT_NE(app.top(), f);
    portal.release();
    ASSERT_TRUE(wait_for([&] { return ran > 0; }));
    // Closed but not yet deleted (no key since): nothing was written into it.
    EXPECT_TRUE(f->captcha_png.empty());
    EXPECT_EQ(f->captcha_status, kLoading);
}

TEST_F(GstinFetchTest, PortalAnswersThatKeepThePopupOpen) {
    // Each case gives a raw details response and the message expected. An empty response makes the
    // stub close the connection, which reads as connection dropped.
    const std::pair<std::string, std::string> cases[] = {
        {response(200, R"({"errorCode":"SWEB_9000","message":"Invalid captcha"})"),
         "The captcha does not match - type the new one"},
        {response(200, R"({"errorCode":"SWEB_9035"})"), "No taxpayer is registered with this GSTIN/UIN"},
        {response(503, "<html><body>Site under maintenance</body></html>"),
         "GST portal answered with error 503 - it may be down for maintenance, try later"},
        {"", "GST portal not reachable (connection dropped)"},
    };
    for (const auto& [raw, text] : cases) {
        SCOPED_TRACE(text);
        {
            std::lock_guard<std::mutex> g(portal.mutex);
            portal.details_raw = raw;
        }
        const size_t captchas = portal.count("/services/captcha");
        GstinFetch* f = fetch_with(" 33ABCDE1234F1Z5 ");
        ASSERT_TRUE(fetched());
        EXPECT_EQ(app.top(), f);
        EXPECT_EQ(f->error, text);
        // A new picture, the captcha emptied and the cursor in it.
        EXPECT_EQ(f->values["captcha"], "");
        EXPECT_EQ(f->focus_key, "captcha");
        ASSERT_TRUE(loaded(f));
        // Two captcha requests per case: one on opening, and the fresh picture after the refusal.
        EXPECT_EQ(portal.count("/services/captcha"), captchas + 2);
        EXPECT_TRUE(got.empty());
        app.retire(f);
    }
    // The GSTIN went out trimmed, with the captcha, as the portal's JSON.
    const std::vector<Request> requests = portal.server.requests();
    // The last case's POST is third from the end, followed by the requests for the fresh picture.
    const Request& post = requests[requests.size() - 3];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.body, R"({"gstin":"33ABCDE1234F1Z5","captcha":"ab12"})");
    EXPECT_EQ(post.header("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(post.header("Accept"), "application/json, text/plain, */*");
}

// Details with an Active status close the popup, return to the screen below and show a normal
// message. A Cancelled status still delivers the details, but the message names the status and is
// shown as an error.
TEST_F(GstinFetchTest, DetailsGoToTheCallerAndThePopupCloses) {
    Screen* below = app.top();
    GstinFetch* f = fetch_with("33ABCDE1234F1Z5");
    ASSERT_TRUE(fetched());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].trade_name, "Ravi Stores");
    EXPECT_EQ(app.top(), below);
    // The popup is gone from the screen stack, not just covered.
    EXPECT_EQ(std::count_if(app.screens.begin(), app.screens.end(), [f](const auto& s) { return s.get() == f; }), 0);
    EXPECT_EQ(app.message_text, "Details fetched: Ravi Stores");
    EXPECT_FALSE(app.message_error);

    // A cancelled registration still fills the form, with the status in red.
    portal.details(200, R"({"lgnm":"Old Traders","sts":"Cancelled"})");
    fetch_with("33ABCDE1234F1Z5");
    ASSERT_TRUE(fetched());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(app.top(), below);
    EXPECT_EQ(app.message_text, "Details fetched: Old Traders  -  GSTIN status: Cancelled");
    EXPECT_TRUE(app.message_error);
}

// The user (or the program) closed a screen while the portal was slow to answer.
TEST_F(GstinFetchTest, SlowAnswerAfterThePopupOrItsFormClosedTouchesNothing) {
    for (const bool close_popup : {true, false}) {
        SCOPED_TRACE(close_popup ? "popup closed" : "form closed");
        auto opener = std::make_unique<FormEditor>();
        FormEditor* form = opener.get();
        form->title = "Asker";
        form->values["name"] = "as typed";
        app.push(std::move(opener));
        app.message("", false);
        portal.hold_details = true;
        app.hooks.gstin_fetch(app, "33ABCDE1234F1Z5",
                              [form](const GstinDetails& d) { form->values["name"] = d.trade_name; });
        GstinFetch* f = popup();
        ASSERT_TRUE(loaded(f));
        type("ab12");
        press(vk::Enter);
        // The portal keeps its request log across both passes, so the count is 1 in the first pass
        // and 2 in the second.
        ASSERT_TRUE(wait_for([&] { return portal.count("/services/api") == (close_popup ? 1u : 2u); }));
        // The cast gives both branches of the conditional the common type Screen*.
        app.retire(close_popup ? static_cast<Screen*>(f) : form);
        portal.release();
        ASSERT_TRUE(fetched());
        // Both screens are still in memory (no key since), so a stray write would show.
        EXPECT_EQ(form->values["name"], "as typed");
        EXPECT_EQ(app.message_text, "");
        EXPECT_TRUE(std::none_of(app.screens.begin(), app.screens.end(), [&](const auto& s) { return s.get() == f; }));
        while (dynamic_cast<FormEditor*>(app.top())) app.retire(app.top());
        app.retired.clear();
    }
}

// --- the forms that ask ---

TEST_F(GstinFetchTest, FillsTheLedgerForm) {
    // A new ledger form under Sundry Debtors opens the fetch with an empty GSTIN. Because the form
    // already holds the company's state, a comparison screen comes up, and Ctrl+A takes the
    // portal's values.
    FormEditor* ledger = m.open("ledger", 0);
    ASSERT_NE(ledger, nullptr);
    ASSERT_TRUE(m.set("under", "Sundry Debtors"));
    press('L', false, true);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->values["gstin"], "");
    popup()->values["gstin"] = "33ABCDE1234F1Z5";
    ASSERT_TRUE(loaded(popup()));
    popup()->focus("captcha");
    type("ab12");
    press(vk::Enter);
    ASSERT_TRUE(fetched());
    // The new ledger already holds the company's state, so the ledger asks which to keep.
    EXPECT_EQ(ledger->values["state"], app.books.info.state);
    ASSERT_EQ(app.top()->title(), "Details: now and from the GST portal");
    press('A', true);
    ASSERT_EQ(app.top(), ledger);
    EXPECT_EQ(ledger->values["name"], "Ravi Stores");
    EXPECT_EQ(ledger->values["gstin"], "33ABCDE1234F1Z5");
    EXPECT_EQ(ledger->values["state"], "Tamil Nadu");
    EXPECT_EQ(ledger->values["address"].rfind("Plot 12, Green Tower, Anna Salai, Teynampet", 0), 0u);
}

// The alteration and creation company forms each take the portal's details. The expected values
// come from reading the same answer, so the test checks only how the fields are filled.
TEST_F(GstinFetchTest, FillsTheCompanyForms) {
    struct Case {
        bool alter;
        const char* answer;
        const char* prop;
        const char* regtype;
    };
    const Case cases[] = {
        {true, kTaxpayer, "Ravi Kumar", "Regular"},
        {false, R"({"lgnm":"Kaveri Foods Private Limited","ctb":"Private Limited Company","dty":"Composition",
                    "pradr":{"addr":{"bno":"7","pncd":"641001","dst":"Coimbatore","stcd":"Tamil Nadu"}}})",
         "", "Composition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alter ? "alteration" : "creation");
        portal.details(200, c.answer);
        app.push(make_company_form(app, c.alter));
        auto* form = dynamic_cast<FormEditor*>(app.top());
        form->values["prop"] = "";
        form->values["gstin"] = "33ABCDE1234F1Z5";
        press('L', false, true);
        ASSERT_NE(popup(), nullptr);
        ASSERT_TRUE(loaded(popup()));
        type("ab12");
        press(vk::Enter);
        ASSERT_TRUE(fetched());
        ASSERT_EQ(app.top(), form);
        const GstinDetails d = read_taxpayer_answer(answer(200, c.answer), "33ABCDE1234F1Z5");
        // The name is the trade name, or the legal name when there is none, while the mailing name
        // is always the legal name.
        const std::string name = d.trade_name.empty() ? d.legal_name : d.trade_name;
        EXPECT_EQ(form->values["name"], name);
        EXPECT_EQ(form->values["mailing"], d.legal_name);
        EXPECT_EQ(form->values["address"], d.address);
        EXPECT_EQ(form->values["state"], "Tamil Nadu");
        EXPECT_EQ(form->values["pin"], d.pincode);
        EXPECT_EQ(form->values["city"], d.city);
        EXPECT_EQ(form->values["prop"], c.prop);
        EXPECT_EQ(form->values["regtype"], c.regtype);
        EXPECT_TRUE(form->dirty);
        EXPECT_EQ(form->focus_key, "name");
        app.retire(form);
    }
}

// The GST details form sends its GSTIN to the popup as typed, in lower case. After the fetch, the
// GSTIN comes back in upper case, and the state and registration type are replaced.
TEST_F(GstinFetchTest, FillsTheGstDetailsForm) {
    portal.details(200, R"({"lgnm":"Kaveri Foods","gstin":"33ABCDE1234F1Z5","dty":"Composition",
                           "pradr":{"addr":{"stcd":"TAMIL NADU"}}})");
    std::map<std::string, std::string> values{{"state", "Rajasthan"}, {"reg", "Regular"}, {"gstin", "33abcde1234f1z5"}};
    app.push(gst_details_form(app, &values));
    auto* form = dynamic_cast<FormEditor*>(app.top());
    press('L', false, true);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->values["gstin"], "33abcde1234f1z5");
    ASSERT_TRUE(loaded(popup()));
    type("ab12");
    press(vk::Enter);
    ASSERT_TRUE(fetched());
    ASSERT_EQ(app.top(), form);
    EXPECT_EQ(form->values["gstin"], "33ABCDE1234F1Z5");
    EXPECT_EQ(form->values["state"], "Tamil Nadu");
    EXPECT_EQ(form->values["reg"], "Composition");
    EXPECT_EQ(form->focus_key, "gstin");
    EXPECT_TRUE(form->dirty);
    // The composition rate shows for the new type.
    EXPECT_GE(form->find_cell("comp"), 0);
}

// With the fetch hook unset, Alt+L on the GST details form and on the company form only shows a
// message.
TEST_F(GstinFetchTest, FormsSayNotAvailableWithoutTheFetch) {
    app.hooks.gstin_fetch = nullptr;
    std::map<std::string, std::string> values;
    app.push(gst_details_form(app, &values));
    press('L', false, true);
    EXPECT_EQ(app.message_text, "Not available yet");
    app.message("", false);
    app.push(make_company_form(app, true));
    press('L', false, true);
    EXPECT_EQ(app.message_text, "Not available yet");
}

}  // namespace

}  // namespace gstin_fetch_test
