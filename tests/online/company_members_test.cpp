#include "online/company_members.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/books.h"
#include "online/online_companies.h"
#include "tests/support/least_window.h"
#include "tests/support/online_app.h"

namespace company_members_test {

namespace {

TEST(Members, RoleKeysFromTheirDisplayNames) {
    const std::map<std::string, std::string> cases = {
        {"Administrator", "admin"},
        {"Accountant", "accountant"},
        {"Data Entry", "data_entry"},
        {"Viewer (reports only)", "viewer"},
        {"Office Administrator", ""},  // the owner's role is never given
        {"data entry", ""},
        {"", ""},
    };
    for (const auto& [text, key] : cases) EXPECT_EQ(role_from_display(text), key) << text;
    std::vector<std::string> offered;
    for (const Opt& o : member_role_options()) offered.push_back(o.text);
    EXPECT_EQ(offered, (std::vector<std::string>{"Administrator", "Accountant", "Data Entry", "Viewer (reports only)"}));
}

// Asha (office administrator) has created "Delta Traders" online and has it open; Ravi and
// the administrator Meena are office staff.
struct MembersApp : OnlineApp {
    std::string company;
    UsersScreen* screen = nullptr;

    MembersApp() {
        office.add_user("asha@shop.in", "owner pw", "Asha Rao", true);
        office.add_user("ravi@shop.in", "staff pw", "Ravi Kumar");
        office.add_user("meena@shop.in", "admin pw", "Meena Iyer", true);
        sign_in("asha@shop.in", "owner pw");
        CompanyInfo info;
        info.name = "Delta Traders";
        create_online_company(app, info, nullptr);
        settle();
        company = app.online_company_id;
    }
    std::map<std::string, std::string> roles() const { return office.company(company).roles; }
    // Opens the screen and lets its first load run.
    void open() {
        app.push(make_users_screen());
        screen = dynamic_cast<UsersScreen*>(app.top());
        paint();
        settle();
    }
    // Chooses the row of the top menu with that caption.
    void choose(const std::string& caption) {
        MenuScreen* m = menu();
        ASSERT_NE(m, nullptr);
        for (size_t i = 0; i < m->items.size(); ++i)
            if (m->items[i].caption == caption) m->selected = static_cast<int>(i);
        key(vk::Enter);
        settle();
    }
    // The screen, then Alt+C: the staff are read and the give-access form opens.
    FormEditor* give_access_form() {
        open();
        key('C', false, true);
        settle();
        return form();
    }
    int select(const std::string& email) {
        for (size_t i = 0; i < screen->members.size(); ++i)
            if (screen->members[i].email == email) screen->selected = static_cast<int>(i);
        return screen->selected;
    }
};

TEST(Members, LoadStartsAfterTheFirstPaintAndMarksTheSignedInUser) {
    MembersApp s;
    ASSERT_FALSE(s.company.empty());
    s.app.push(make_users_screen());
    auto* screen = dynamic_cast<UsersScreen*>(s.app.top());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(s.office.calls("company_users").empty());
    // Drawing only asks for the load; the wait box comes afterwards, never during the paint.
    s.paint();
    EXPECT_EQ(s.top_title(), "Users and Roles");
    EXPECT_TRUE(s.office.calls("company_users").empty());
    s.settle();
    ASSERT_EQ(s.office.calls("company_users").size(), 1u);
    ASSERT_EQ(screen->members.size(), 1u);
    const RecordingCanvas c = s.paint();
    bool you = false, role = false;
    for (const auto& t : c.texts()) {
        you = you || t.text == "asha@shop.in  (you)";
        role = role || t.text == "Office Administrator";
    }
    EXPECT_TRUE(you);
    EXPECT_TRUE(role);
    s.settle();
    EXPECT_EQ(s.office.calls("company_users").size(), 1u);  // one load per screen, F5 for more
}

// In the least window (900 x 600) the columns share the room left of the key panel: a long
// login and name end in their mark, the role reads whole, and the notes go on over more lines.
TEST(Members, TheListFitsTheLeastWindow) {
    MembersApp s;
    s.office.add_user("accounts.department.head@shreebalajiricetraders.co.in", "pw",
                      "Venkataraman Subramaniam Iyer Krishnamurthy");
    s.office.set_role(s.company, "accounts.department.head@shreebalajiricetraders.co.in", "accountant");
    s.open();
    ASSERT_NE(s.screen, nullptr);
    ASSERT_EQ(s.screen->members.size(), 2u);
    RecordingCanvas c(least_window::kWidth, least_window::kHeight);
    s.app.paint(c);
    least_window::expect_fits(c);
    for (const char* role : {"Role", "Office Administrator", "Accountant"}) {
        const RecordingCanvas::Text* t = c.find_text(role);
        ASSERT_NE(t, nullptr) << role;
        EXPECT_EQ(t->drawn, t->text);
    }
    // The last note's end is drawn, on a line that shows whole.
    const RecordingCanvas::Text* end = c.find_text_containing("software.");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->drawn, end->text);
}

TEST(Members, GiveAccessChangeTheRoleAndRemove) {
    MembersApp s;
    FormEditor* f = s.give_access_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Give access to Delta Traders");
    // Office administrators reach every company already: only Ravi is offered.
    std::vector<std::string> offered;
    for (const Opt& o : f->fields[0].options()) offered.push_back(o.text);
    EXPECT_EQ(offered, (std::vector<std::string>{"ravi@shop.in"}));
    EXPECT_EQ(f->confirm, "Give access?");
    f->values["email"] = "  ravi@shop.in ";
    s.accept();  // Ctrl+A: without the question
    s.settle();
    EXPECT_EQ(s.app.message_text, "Access given");
    EXPECT_EQ(s.top_title(), "Users and Roles");
    EXPECT_EQ(s.roles()["u-2"], "data_entry");  // the role left as it was offered
    ASSERT_EQ(s.screen->members.size(), 2u);

    // Choosing a role sends it; the role he has already is sent too.
    for (const char* role : {"Accountant", "Accountant"}) {
        s.select("ravi@shop.in");
        s.key(vk::Enter);
        ASSERT_EQ(s.top_title(), "Role for ravi@shop.in");
        s.choose(role);
        EXPECT_EQ(s.roles()["u-2"], "accountant");
    }
    EXPECT_EQ(s.office.calls("add_member").size(), 3u);

    // Removing asks first; No sends nothing.
    s.select("ravi@shop.in");
    s.key(vk::Enter);
    s.choose("Remove from this company");
    ASSERT_NE(dynamic_cast<ConfirmBox*>(s.app.top()), nullptr);
    s.type("n");
    s.settle();
    EXPECT_TRUE(s.office.calls("remove_member").empty());
    EXPECT_EQ(s.top_title(), "Users and Roles");
    s.key(vk::Enter);
    s.choose("Remove from this company");
    s.type("y");
    s.settle();
    EXPECT_EQ(s.roles().count("u-2"), 0u);
    ASSERT_EQ(s.screen->members.size(), 1u);
    EXPECT_EQ(s.screen->selected, 0);  // the list became shorter than the selection
}

TEST(Members, GiveAccessRefusalsKeepTheForm) {
    MembersApp s;
    FormEditor* f = s.give_access_form();
    ASSERT_NE(f, nullptr);
    const struct {
        std::string email, role, error;
    } cases[] = {
        {"   ", "Data Entry", "Pick the login and a role"},
        {"ravi@shop.in", "", "Pick the login and a role"},
        {"nobody@shop.in", "Viewer (reports only)", "No office login with this e-mail"},
    };
    for (const auto& c : cases) {
        f->values["email"] = c.email;
        f->values["role"] = c.role;
        f->error.clear();
        s.accept();
        s.settle();
        EXPECT_EQ(s.form(), f) << c.email;
        EXPECT_EQ(f->error, c.error) << c.email;
    }
    EXPECT_EQ(s.office.calls("add_member").size(), 1u);
    EXPECT_EQ(s.roles().size(), 1u);
}

TEST(Members, ARoleWithoutTheRightSendsNothing) {
    MembersApp s;
    // The same company opened by a login whose role there may only look.
    s.app.open_company(s.app.books.path, OnlineLink{s.company, "viewer", {"view_reports"}});
    s.open();
    s.app.session_admin = false;
    const size_t before = s.office.requests().size();
    s.key('C', false, true);
    EXPECT_EQ(s.app.message_text, "Your role (Viewer (reports only)) cannot manage users in this company");
    EXPECT_EQ(s.top_title(), "Users and Roles");
    s.key(vk::Enter);
    s.choose("Accountant");
    s.key(vk::Enter);
    s.choose("Remove from this company");
    EXPECT_EQ(s.top_title(), "Users and Roles");
    EXPECT_EQ(s.office.requests().size(), before);
}

}  // namespace

}  // namespace company_members_test
