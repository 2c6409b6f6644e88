// The live Tally import: the exact request bytes, reading Tally's list of companies, and the
// whole job against a stand-in Tally on 127.0.0.1 that answers in UTF-16 as Tally does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/menu_screen.h"
#include "company/company_menus.h"
#include "core/dates.h"
#include "interchange/tally_import_screens.h"
#include "interchange/tally_live.h"
#include "interchange/tally_live_screens.h"
#include "tests/support/fake_tally.h"
#include "tests/support/master_app.h"

namespace tally_live_test {

namespace {

// Tests the live Tally import at three levels: the exact bytes of each request envelope, the
// reading of Tally's company list, and whole import jobs run through the app against a FakeTally
// server on a local port. The first tests call tally_live functions directly and compare their
// output with hand-built strings widened by wire_ascii. The TallyLive fixture drives the app
// through its hooks, form values and keys, then uses wait_for to pump posted window work until a
// screen, error or job end appears. Each job test checks table counts, the message shown, the
// flags on books after the job, and the requests the server recorded, in the order they were sent.
const bool proxies_dropped = [] {
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        unsetenv(name);
    return true;
}();

// An ASCII text as it goes on the wire.
std::string wire_ascii(const std::string& text) {
    // Each char becomes one little-endian UTF-16 unit, the byte followed by a zero byte, so "AB"
    // gives "A\0B\0". This only holds for ASCII input, because bytes above 0x7F are not widened
    // into real code units.
    std::string out;
    for (char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// kHead, kFormat and kTail are the fixed pieces that every envelope shares. The cases below insert
// the type, the id and the static variables between them.
const std::string kHead =
    "<ENVELOPE><HEADER><VERSION>1</VERSION><TALLYREQUEST>Export</TALLYREQUEST><TYPE>";
const std::string kFormat = "</ID></HEADER><BODY><DESC><STATICVARIABLES><SVEXPORTFORMAT>$$SysName:XML</SVEXPORTFORMAT>";
const std::string kTail = "</DESC></BODY></ENVELOPE>";

TEST(TallyLiveRequests, EnvelopesAreExactBytes) {
    const std::string collection =
        "<TDL><TDLMESSAGE><COLLECTION NAME=\"SZBCompanies\"><TYPE>Company</TYPE>"
        "<FETCH>NAME,STARTINGFROM,BOOKSFROM</FETCH></COLLECTION></TDLMESSAGE></TDL>";
    // Fixing the literal at 143 bytes makes an accidental edit to the TDL text fail here as well
    // as in the byte comparison below.
    EXPECT_EQ(collection.size(), 143u);
    struct Case {
        std::u16string request;
        std::string expected;
    };
    // The masters case needs &, ', ", < and > in the name to be escaped as entities. The vouchers
    // case needs dates sent as yyyymmdd. With two empty strings, request adds no static variables
    // between kFormat and the closing tag.
    const Case cases[] = {
        {tally_live::companies_request(),
         kHead + "Collection</TYPE><ID>SZBCompanies" + kFormat + "</STATICVARIABLES>" + collection + kTail},
        {tally_live::masters_request("A & B's \"Co\" <1>"),
         kHead + "Data</TYPE><ID>List of Accounts" + kFormat +
             "<SVCURRENTCOMPANY>A &amp; B&apos;s &quot;Co&quot; &lt;1&gt;</SVCURRENTCOMPANY>"
             "<ACCOUNTTYPE>All Masters</ACCOUNTTYPE></STATICVARIABLES>" + kTail},
        {tally_live::vouchers_request("Shop", 20260401, 20260430),
         kHead + "Data</TYPE><ID>Day Book" + kFormat +
             "<SVCURRENTCOMPANY>Shop</SVCURRENTCOMPANY><SVFROMDATE>20260401</SVFROMDATE><SVTODATE>20260430"
             "</SVTODATE></STATICVARIABLES>" + kTail},
        {tally_live::request("T", "I", "", ""), kHead + "T</TYPE><ID>I" + kFormat + "</STATICVARIABLES>" + kTail},
    };
    // wire turns the UTF-16 request into bytes, and the expected ASCII text is widened the same
    // way, so the whole envelope is compared byte for byte.
    for (const Case& c : cases) EXPECT_EQ(wire(c.request), wire_ascii(c.expected));
}

TEST(TallyLiveRequests, NamesOutsideAsciiGoAsUtf16Units) {
    // "é" is one unit, the rupee sign one, U+1F600 a surrogate pair.
    const std::string bytes = wire(tally_live::masters_request("\xC3\xA9\xE2\x82\xB9\xF0\x9F\x98\x80"));
    // These are the expected little-endian units: E9 00 for é, B9 20 for U+20B9, then the
    // surrogate pair D83D DE00 written as 3D D8 00 DE. The explicit length of 8 keeps the embedded
    // zero bytes in the string.
    const std::string name = std::string("\xE9\x00\xB9\x20\x3D\xD8\x00\xDE", 8);
    EXPECT_NE(bytes.find(wire_ascii("<SVCURRENTCOMPANY>") + name + wire_ascii("</SVCURRENTCOMPANY>")),
              std::string::npos);
}

TEST(TallyLiveCompanies, ParsesTallysList) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
        std::vector<int32_t> starting, books;
    };
    // In the first case &amp; is decoded but &#38; is kept as written, and a missing BOOKSFROM
    // takes the STARTINGFROM value 20240401. An empty name is skipped, and 1-Apr-2025 is not read
    // as a date, so it gives 0. A COMPANY cut off before its closing tag is dropped. 2025-04-01
    // reads as 20250401. Text with no COMPANY element gives an empty list.
    const Case cases[] = {
        {"<COMPANY NAME=\"A &amp; B\"><STARTINGFROM>20250401</STARTINGFROM><BOOKSFROM>20250415</BOOKSFROM>"
         "</COMPANY><COMPANY NAME=\"C &#38; D\"><STARTINGFROM>20240401</STARTINGFROM></COMPANY>",
         {"A & B", "C &#38; D"}, {20250401, 20240401}, {20250415, 20240401}},
        {"<COMPANY NAME=\"\"></COMPANY><COMPANY NAME=\"Next\"><BOOKSFROM>1-Apr-2025</BOOKSFROM></COMPANY>",
         {"Next"}, {0}, {0}},
        {"<COMPANY NAME=\"One\"></COMPANY><COMPANY NAME=\"Cut\"><STARTINGFROM>20250401</STARTINGFROM>",
         {"One"}, {0}, {0}},
        {"<COMPANY NAME=\"Sep\"><STARTINGFROM>2025-04-01</STARTINGFROM></COMPANY>", {"Sep"}, {20250401},
         {20250401}},
        {"<ENVELOPE></ENVELOPE>", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto got = tally_live::parse_companies(c.text);
        // ASSERT stops this case before the index loop below can run past c.names, and printing
        // the text shows which case failed.
        ASSERT_EQ(got.size(), c.names.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.names[i]);
            EXPECT_EQ(got[i].starting_from, c.starting[i]);
            EXPECT_EQ(got[i].books_from, c.books[i]);
        }
    }
}

TEST(TallyLiveCompanies, AnswerMustBeTallyXml) {
    const std::string list = "<ENVELOPE><COMPANY NAME=\"Shop\"><STARTINGFROM>20250401</STARTINGFROM></COMPANY></ENVELOPE>";
    // The same list is sent three ways: as tally_bytes encodes it, as plain UTF-16 bytes from
    // wire, and as raw UTF-8. post must read all three, and the callback records the request so
    // the test can check it was the companies request.
    for (const std::string& answer : {tally_bytes(list), wire(utf8_to_utf16(list)), list}) {
        std::u16string asked;
        const auto got = tally_live::post([&](const std::u16string& r) {
            asked = r;
            return answer;
        });
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].name, "Shop");
        EXPECT_EQ(asked, tally_live::companies_request());
    }
    // An HTML page must throw runtime_error with this exact message. Reaching ADD_FAILURE means
    // post returned without throwing.
    try {
        tally_live::post([](const std::u16string&) { return std::string("<html><body>Hello</body></html>"); });
        ADD_FAILURE() << "an HTML page was taken for Tally";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Tally did not answer with XML. Is this the Tally HTTP port?");
    }
}

TEST(TallyLiveAddress, SchemeAddedOnlyWhenMissing) {
    EXPECT_EQ(tally_live_address("  pc1:9000 "), "http://pc1:9000");
    EXPECT_EQ(tally_live_address("http://pc1:9000"), "http://pc1:9000");
    EXPECT_EQ(tally_live_address("https://pc1"), "https://pc1");
}

struct TallyLive : ::testing::Test {
    MasterApp m;
    App& app = m.app;
    FakeTally tally;

    // install_tally_import registers the import with app, so app.hooks.tally_live_import and the
    // data menu entry exist before any test uses them.
    TallyLive() { install_tally_import(app); }

    int64_t count(const std::string& table) { return app.books.db.scalar(("SELECT COUNT(*) FROM " + table).c_str()); }
    bool wait_for(const std::function<bool()>& done) {
        // This polls up to 10000 times with a 1 ms sleep, so it gives up after at least ten
        // seconds. Each round runs the work posted to the window before checking done.
        for (int i = 0; i < 10000; ++i) {
            m.window.run_posted();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void key(int32_t vk, bool ctrl = false) { app.key(Key{vk, 0, ctrl, false, false}); }
    void type(char16_t ch) { app.key(Key{0, ch, false, false, false}); }
    // Opens the form over the open company and accepts it with the address and end date.
    FormEditor* accept(const std::string& url, int32_t to) {
        // If no form came up, the function returns nullptr, and callers ASSERT on that. relayout
        // runs before the values are set, and Ctrl+A then accepts the form.
        app.hooks.tally_live_import(app, false);
        FormEditor* f = m.form();
        if (!f) return nullptr;
        f->relayout();
        f->values["url"] = url;
        f->values["to"] = date_text(to);
        key('A', true);
        return f;
    }
    // Through the companies list and the question to the running job.
    void start(int32_t to) {
        // url("") is the fake server's base address. The menu caption shows the company name and
        // its books-from date as d-Mon-yy. Picking the company raises a question, and Y starts the
        // job.
        ASSERT_TRUE(accept(tally.server.url(""), to));
        ASSERT_TRUE(wait_for([&] { return app.top()->title() == "Companies open in Tally"; }));
        auto* menu = dynamic_cast<MenuScreen*>(app.top());
        ASSERT_EQ(menu->items.size(), 1u);
        EXPECT_EQ(menu->items[0].caption, "Tally Shop   (books from 1-Apr-25)");
        menu->run(0);
        ASSERT_TRUE(m.question());
        type(u'Y');
    }
    // The job counts as ended when books are no longer held, a message is showing, and only one
    // screen is left.
    bool job_ended() { return app.books_held() == false && app.message_text.size() > 0 && app.screens.size() == 1; }
};

TEST_F(TallyLive, ImportsMastersThenEachMonthIntoTheOpenCompany) {
    const int64_t ledgers = count("ledgers");
    // With books from 20250401 and an end of 20250520, the job asks for April 1-30 and then May
    // 1-20. That gives four requests in all: companies, masters and two months.
    start(20250520);
    ASSERT_TRUE(wait_for([&] { return job_ended(); })) << app.message_text;
    EXPECT_EQ(app.message_text.rfind("Imported from Tally: ", 0), 0u) << app.message_text;
    EXPECT_GT(count("ledgers"), ledgers);
    EXPECT_EQ(count("vouchers"), 3);
    // A company that was already open keeps its own details through the import.
    EXPECT_EQ(app.books.info.state, "Rajasthan");  // a company that was there keeps its details
    // Both flags must be back to normal after the job, and the failing tests below check them too.
    EXPECT_FALSE(app.books.importing);
    EXPECT_TRUE(app.books.permission_hook);
    const auto requests = tally.server.requests();
    ASSERT_EQ(requests.size(), 4u);
    const std::u16string sent[] = {tally_live::companies_request(), tally_live::masters_request("Tally Shop"),
                                   tally_live::vouchers_request("Tally Shop", 20250401, 20250430),
                                   tally_live::vouchers_request("Tally Shop", 20250501, 20250520)};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].body, wire(sent[i])) << i;
        EXPECT_EQ(requests[i].header("Content-Type").value_or(""), "text/xml;charset=utf-16");
    }
}

TEST_F(TallyLive, NewCompanyFromTheDataMenuTakesTallysDates) {
    // Tally's STARTINGFROM 20250101 should become fy_from and BOOKSFROM 20250401 should become
    // books_from. The &amp; in the name is decoded.
    tally.companies =
        "<ENVELOPE><COMPANY NAME=\"Tally &amp; Sons\"><STARTINGFROM>20250101</STARTINGFROM>"
        "<BOOKSFROM>20250401</BOOKSFROM></COMPANY></ENVELOPE>";
    data_menu(app);
    auto* menu = dynamic_cast<MenuScreen*>(app.top());
    ASSERT_TRUE(menu);
    bool found = false;
    for (size_t i = 0; i < menu->items.size() && !found; ++i)
        if (menu->items[i].caption == "Import from Tally - new company (running Tally, live)") {
            menu->run(static_cast<int>(i));
            found = true;
        }
    ASSERT_TRUE(found);
    FormEditor* f = m.form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->title, "New company from running Tally");
    EXPECT_EQ(f->values["url"].rfind("http://", 0), 0u);
    EXPECT_EQ(f->values["url"].substr(f->values["url"].size() - 5), ":9000");
    f->relayout();
    f->values["url"] = tally.server.url("");
    f->values["to"] = date_text(20250430);
    key('A', true);
    ASSERT_TRUE(wait_for([&] { return app.top()->title() == "Companies open in Tally"; }));
    dynamic_cast<MenuScreen*>(app.top())->run(0);  // no question on this road
    ASSERT_TRUE(wait_for([&] { return job_ended(); })) << app.message_text;
    EXPECT_EQ(app.message_text.rfind("Imported from Tally: ", 0), 0u) << app.message_text;
    EXPECT_EQ(app.books.info.name, "Tally & Sons");
    EXPECT_EQ(app.books.info.books_from, 20250401);
    EXPECT_EQ(app.books.info.fy_from, 20250101);
    EXPECT_EQ(app.books.info.state, "Gujarat");  // the company's state from Tally's masters
    EXPECT_EQ(count("vouchers"), 3);
}

TEST_F(TallyLive, TallyNotRunningShowsOnTheForm) {
    // ClosedPort provides a port that nothing listens on. The error stays on the form, and the
    // form stays on top.
    ClosedPort closed;
    const std::string url = "http://127.0.0.1:" + std::to_string(closed.port());
    FormEditor* f = accept(url, 20250520);
    ASSERT_TRUE(f);
    ASSERT_TRUE(wait_for([&] { return !f->error.empty(); }));
    EXPECT_EQ(f->error.rfind("Tally is not answering at " + url + " (", 0), 0u) << f->error;
    EXPECT_EQ(app.top(), f);
}

TEST_F(TallyLive, AnAnswerThatIsNotTallyXmlShowsOnTheForm) {
    // An HTML answer to the companies request must surface the same message that post throws.
    tally.companies = "<html>It works</html>";
    FormEditor* f = accept(tally.server.url(""), 20250520);
    ASSERT_TRUE(f);
    ASSERT_TRUE(wait_for([&] { return !f->error.empty(); }));
    EXPECT_EQ(f->error, "Tally did not answer with XML. Is this the Tally HTTP port?");
}

TEST_F(TallyLive, ADamagedMastersAnswerWritesNothingAndEndsInRed) {
    // The LEDGER element is never closed, so the masters answer cannot be read. No ledgers are
    // written and the message is shown as an error.
    tally.masters = tally_bytes("<ENVELOPE><BODY><TALLYMESSAGE><LEDGER NAME=\"X\"><PARENT>Cash</LEDGER>");
    const int64_t ledgers = count("ledgers");
    start(20250430);
    ASSERT_TRUE(wait_for([&] { return job_ended(); }));
    EXPECT_TRUE(app.message_error) << app.message_text;
    EXPECT_EQ(count("ledgers"), ledgers);
    EXPECT_FALSE(app.books.importing);
    EXPECT_TRUE(app.books.permission_hook);
}

TEST_F(TallyLive, AFailedMonthKeepsWhatCameBeforeAndAsksNoFurther) {
    // The fake answers with error 500 to any request containing this text, which is May's day
    // book. April's three vouchers stay, and June is never requested, so there are four requests.
    tally.refuse = "<SVFROMDATE>20250501";
    start(20250630);
    ASSERT_TRUE(wait_for([&] { return job_ended(); }));
    EXPECT_TRUE(app.message_error);
    EXPECT_NE(app.message_text.find("  - first issue: Tally answered with error 500"), std::string::npos)
        << app.message_text;
    EXPECT_EQ(count("vouchers"), 3);
    EXPECT_EQ(tally.server.requests().size(), 4u);  // June is never asked for
    EXPECT_FALSE(app.books.importing);
    EXPECT_TRUE(app.books.permission_hook);
}

TEST_F(TallyLive, AStoppedJobImportsNothing) {
    // April comes in, May never answers: stopping there takes April and the masters back too.
    tally.hold = "<SVFROMDATE>20250501";
    const int64_t ledgers = count("ledgers");
    start(20250531);
    ASSERT_TRUE(wait_for([&] { return app.top()->title() == "Please wait" && tally.server.requests().size() == 4; }));
    key(vk::Escape);
    type(u'N');  // No goes on waiting
    EXPECT_EQ(app.top()->title(), "Please wait");
    key(vk::Escape);
    type(u'Y');
    ASSERT_TRUE(wait_for([&] { return job_ended(); }));
    EXPECT_EQ(app.message_text, "Stopped - nothing was imported from Tally");
    EXPECT_EQ(count("ledgers"), ledgers);
    EXPECT_EQ(count("vouchers"), 0);
    EXPECT_FALSE(app.books.importing);
    EXPECT_TRUE(app.books.permission_hook);
}

TEST_F(TallyLive, ARoleWithoutTheRightIsRefusedBeforeTallyIsAsked) {
    // The viewer role has no import permission, so accept sets the error on the form at once and
    // the server records no request.
    app.online_company_id = "office-1";
    app.online_role = "viewer";
    app.permissions = {"view_reports"};
    FormEditor* f = accept(tally.server.url(""), 20250520);
    ASSERT_TRUE(f);
    EXPECT_NE(f->error.find("cannot import data"), std::string::npos) << f->error;
    EXPECT_TRUE(tally.server.requests().empty());
}

}  // namespace

}  // namespace tally_live_test
