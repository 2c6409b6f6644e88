/*
 * Drives the sign-in and two-step code forms of an OnlineApp harness against its office stub, then
 * reads the stub's request log to see what was actually sent. Two helpers count password grants
 * and code verifications in that log, so each test checks both the screen state and the number of
 * calls. The tests cover trimming of the e-mail, the code form's length check before any call,
 * refusals that keep the form and its values, a failed company read that undoes the sign-in, and
 * keeping a typed password out of the crash log and the drawing.
 */
#include "online/sign_in_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/online_app.h"

namespace sign_in_screens_test {

namespace {

// The password grants the stub received, as their bodies.
std::vector<Json> password_grants(const OfficeStub& office) {
    // Parses the body of each password-grant request, in the order the stub received them.
    std::vector<Json> out;
    for (const Request& r : office.requests())
        if (r.target == "/auth/v1/token?grant_type=password") out.push_back(Json::parse(r.body));
    return out;
}

// Counts requests whose target ends in /verify, which the code tests compare after each try.
size_t code_checks(const OfficeStub& office) {
    size_t n = 0;
    for (const Request& r : office.requests()) n += r.target.ends_with("/verify") ? 1 : 0;
    return n;
}

TEST(SignIn, WithoutACodeOpensTheCompanyListWithTheOnlineCompanies) {
    OnlineApp s;
    s.office.add_user("asha@shop.in", "owner pw", "Asha Rao");
    s.office.add_user("ravi@shop.in", " two words ", "Ravi Kumar");
    const std::string shared = s.office.add_company("asha@shop.in", "Alpha Traders");
    s.office.set_role(shared, "ravi@shop.in", "accountant");

    // Spaces and a tab around the e-mail, and spaces around the password, show which of the two is
    // trimmed.
    s.sign_in("  ravi@shop.in\t", " two words ");
    // The e-mail is trimmed; the password goes exactly as typed.
    const std::vector<Json> grants = password_grants(s.office);
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].get("email").text, "ravi@shop.in");
    EXPECT_EQ(grants[0].get("password").text, " two words ");

    // Only the company list remains; the sign-in form is gone.
    ASSERT_EQ(s.app.screens.size(), 1u);
    ASSERT_NE(s.list(), nullptr);
    EXPECT_FALSE(s.app.offline);
    EXPECT_TRUE(s.app.signed_in);
    EXPECT_EQ(s.app.message_text, "Signed in as Ravi Kumar");
    ASSERT_EQ(s.app.online_companies.size(), 1u);
    EXPECT_EQ(s.app.online_companies[0].name, "Alpha Traders");
    bool listed = false;
    for (const MenuItem& r : s.list()->items)
        listed = listed || (!r.cells.empty() && r.cells[0] == "Alpha Traders  (first open downloads it)");
    EXPECT_TRUE(listed);
    // The sign-in is kept in the protected session file.
    EXPECT_TRUE(std::filesystem::exists(s.app.session_path));
}

TEST(SignIn, TwoStepCodeWrongThenRight) {
    OnlineApp s;
    // This user has no full name, and the stub is given a code for the second step.
    s.office.add_user("asha@shop.in", "owner pw", "", true, "123456");
    s.sign_in("asha@shop.in", "owner pw");
    // The code form has taken the sign-in form's place.
    ASSERT_EQ(s.top_title(), "Two-step verification");
    ASSERT_EQ(s.app.screens.size(), 2u);
    EXPECT_FALSE(s.app.cloud->pending_factor.empty());

    FormEditor* code = s.form();
    // Checks are cumulative. "12345" and "1234567" fail the length check with no call, while
    // "123-457" counts as six digits once the dash is ignored, so it reaches the stub (checks 1)
    // and is wrong.
    const struct {
        std::string typed;
        std::string error;
        size_t checks;  // verifications the stub has seen afterwards
    } cases[] = {
        {"12345", "Type the 6 digits shown in the authenticator app", 0},
        {"1234567", "Type the 6 digits shown in the authenticator app", 0},
        {"123-457", "Wrong or expired code - try the current one", 1},
    };
    for (const auto& c : cases) {
        code->values["code"] = c.typed;
        // Cleared before each try, so the check sees only this try's error.
        code->error.clear();
        s.accept();
        s.settle();
        EXPECT_EQ(s.form(), code) << c.typed;
        EXPECT_EQ(code->error, c.error) << c.typed;
        EXPECT_EQ(code_checks(s.office), c.checks) << c.typed;
    }
    // The copy stays offline until a code is accepted.
    EXPECT_TRUE(s.app.offline);

    // The factor is still pending, so the next code is checked for it.
    code->values["code"] = "123 456";
    s.accept();
    s.settle();
    ASSERT_EQ(s.app.screens.size(), 1u);
    EXPECT_NE(s.list(), nullptr);
    EXPECT_FALSE(s.app.offline);
    // No full name: the greeting uses the e-mail.
    EXPECT_EQ(s.app.message_text, "Signed in as asha@shop.in (office administrator)");
}

TEST(SignIn, RefusalsStayOnTheForm) {
    // Blank or spaces-only e-mail and an empty password are refused before any call; a wrong
    // password reaches the stub once.
    const struct {
        std::string email, password, error;
        size_t grants;
    } cases[] = {
        {"   ", "x", "Enter e-mail and password", 0},
        {"ravi@shop.in", "", "Enter e-mail and password", 0},
        {"ravi@shop.in", "wrong", "Wrong email or password", 1},
    };
    for (const auto& c : cases) {
        // A fresh harness per case, so grant counts do not carry over.
        OnlineApp s;
        s.office.add_user("ravi@shop.in", "right");
        s.sign_in(c.email, c.password);
        ASSERT_EQ(s.top_title(), "Sign in") << c.email << c.password;
        EXPECT_EQ(s.form()->error, c.error);
        EXPECT_EQ(s.form()->values["pw"], c.password);  // the values stay for another try
        EXPECT_EQ(password_grants(s.office).size(), c.grants);
        EXPECT_TRUE(s.app.offline);
    }
}

TEST(SignIn, CompaniesThatCannotBeReadLeaveTheUserSignedOut) {
    OnlineApp s;
    s.office.add_user("ravi@shop.in", "right", "Ravi Kumar");
    // The failure lands after a good password, and the sign-in is undone: tokens are cleared, the
    // copy is offline, and no session file is written.
    s.office.fail_next_rpc(500, "{\"message\":\"Office is down\"}");
    s.sign_in("ravi@shop.in", "right");
    ASSERT_EQ(s.top_title(), "Sign in");
    EXPECT_EQ(s.form()->error, "Office is down");
    EXPECT_TRUE(s.app.cloud->access_token.empty());
    EXPECT_TRUE(s.app.cloud->refresh_token.empty());
    EXPECT_TRUE(s.app.offline);
    EXPECT_TRUE(s.app.online_companies.empty());
    EXPECT_FALSE(std::filesystem::exists(s.app.session_path));
}

// Keystrokes typed into the password box are logged with ch=0 instead of the character, and the
// box is drawn without the text.
TEST(SignIn, TypedPasswordNeverReachesTheCrashLog) {
    OnlineApp s;
    s.app.push(make_sign_in(s.app));
    s.form()->relayout();
    s.form()->focus("pw");
    s.type("Zq9#secret");
    // The typed text stays in the edit box until it is committed, so the form value is still
    // empty.
    EXPECT_EQ(s.form()->values["pw"], "");  // still in the edit box
    EXPECT_EQ(last_action().find("Zq9"), std::string::npos);
    EXPECT_EQ(last_action().find("secret"), std::string::npos);
    EXPECT_NE(last_action().find("ch=0"), std::string::npos) << last_action();
    // Nor is it drawn: the box shows one bullet per character.
    const RecordingCanvas c = s.paint();
    for (const auto& t : c.texts()) EXPECT_EQ(t.text.find("secret"), std::string::npos) << t.text;
}

}  // namespace

}  // namespace sign_in_screens_test
