// The company session through the App: the login asked for by a company with active users,
// what each role may do once logged in, the Users and Passwords screens, the features form,
// deleting a company and the Switch Company popup. Password hashing is slow under the
// sanitizers, so every test keeps its number of hashes small.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/menu_screen.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "company/company_delete.h"
#include "company/company_screens.h"
#include "company/company_select.h"
#include "company/features_form.h"
#include "company/gateway.h"
#include "company/login_form.h"
#include "company/users.h"
#include "company/users_hooks.h"
#include "company/users_screens.h"
#include "core/books.h"
#include "core/dates.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "tests/support/company_queries.h"
#include "tests/support/error_of.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_folder.h"

namespace session_test {

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

// Builds a Key that carries only a character, with key code 0 and no modifier flags; type() sends
// text to the App this way, one byte per key.
Key typed(char16_t c) { return Key{0, c, false, false, false}; }
// Builds a Key for a virtual key code with no character; ctrl and alt set the second and third
// flags, and the last flag is always false.
Key vkey(int code, bool ctrl = false, bool alt = false) { return Key{code, 0, ctrl, alt, false}; }

// F2, F3 and F11 are derived as offsets from vk::F1, so they hold only while the function key
// codes run on without gaps: kF11 is F1 + 10.
constexpr int kF2 = vk::F1 + 1;
constexpr int kF3 = vk::F1 + 2;
constexpr int kF11 = vk::F1 + 10;

// Builds the text a refused role is shown, e.g. refusal("Accountant", "alter company details")
// gives "Your role (Accountant) cannot alter company details in this company"; the role test
// compares App messages against it.
std::string refusal(const std::string& label, const std::string& words) {
    return "Your role (" + label + ") cannot " + words + " in this company";
}

// The program's App over a manual window with the company screens and the user hooks
// installed, the company list on the stack, on a data folder of its own.
struct Session {
    // Declared first, so it is built first and destroyed last, after the App and the window that
    // use files in it.
    TempFolder dir;
    ManualWindow window;
    // Built from window, so it must be declared after window: members are constructed in
    // declaration order.
    App app{window};

    Session() {
        set_sound_output([](int, const std::string&) {});  // tests make no sound
        // Routes the window's events to the App.
        window.set_handler(&app);
        // Points the App's folders at this test's own folder, so companies made by company() with
        // no folder land in app.data_path there.
        app.set_folders(dir.path().string());
        set_crash_log_path(dir.file("crash.log"));
        set_theme("Bexla", false);
        // The hooks and the company screens are installed before the push below, which takes the
        // company list from app.hooks.
        install_user_hooks(app);
        install_company_screens(app);
        // Every test starts with the company list as the bottom screen; a login form opened later
        // sits on top of it, giving two screens.
        app.push(app.hooks.company_list(app));
    }

    // Creates a company with only its name set and returns the path of its books file; the file's
    // parent folder is the company folder that the deletion tests look at.
    std::string company(const std::string& name, const std::string& folder = "") {
        CompanyInfo info;
        info.name = name;
        // An empty folder argument means the App's data folder.
        return Books::create_company(folder.empty() ? app.data_path : folder, info, 0);
    }
    // A user stored straight into the company's file, as another session would have made him.
    void add_user(const std::string& path, const std::string& name, const std::string& role, const std::string& pw,
                  bool active = true) {
        // A separate Books on the same file, so the App's own open books see the new user only
        // when the company is opened again.
        Books b;
        b.open(path);
        users::save(b.db, "", users::User{name, role, active, ""}, pw);
        b.close();
    }

    void key(const Key& k) { app.key(k); }
    void type(const std::string& text) {
        // Each byte is cast to unsigned char before it widens to char16_t, so bytes above 127
        // arrive as 128..255 rather than as negative values; UTF-8 text is therefore sent byte by
        // byte.
        for (char c : text) app.key(typed(static_cast<unsigned char>(c)));
    }
    // Replaces the focused field's text with the typed one and stores it.
    void enter(const std::string& text) {
        type(text);
        key(vkey(vk::Enter));
    }
    // Gives an empty title when no screen is on the stack, so tests can compare without a null
    // check.
    std::string top_title() { return app.top() ? app.top()->title() : std::string(); }
    template <class T>
    T* top_as() {
        // Null when the top screen is not a T or there is no screen, which lets tests both fetch a
        // screen and assert its kind.
        return dynamic_cast<T*>(app.top());
    }
    FormEditor* form() { return top_as<FormEditor>(); }
    ConfirmBox* question() { return top_as<ConfirmBox>(); }
    MenuScreen* menu() { return top_as<MenuScreen>(); }
    void open(const std::string& path) { app.open_company(path); }
    // Opens the company and logs in through its login form.
    void login(const std::string& path, const std::string& name, const std::string& pw) {
        // Opening a company that has active users must show the login form.
        open(path);
        // ASSERT_ in a void helper returns from the helper only; the calling test keeps running,
        // which is why callers check the top title afterwards.
        ASSERT_NE(top_as<LoginForm>(), nullptr);
        // The first Enter stores the name and moves the focus to the password field; the second
        // Enter submits.
        enter(name);
        enter(pw);
    }
    // Reads one key straight from the file on disk, apart from the App's open books; a key that is
    // not stored reads as "(none)".
    std::string meta(const std::string& path, const std::string& key) { return file_meta(path, key); }
};


// Chooses the menu row with that caption.
void choose(Session& s, const std::string& caption) {
    // Works only on a menu on top; otherwise the ASSERT ends this helper.
    MenuScreen* m = s.menu();
    ASSERT_NE(m, nullptr);
    for (size_t i = 0; i < m->items.size(); ++i) {
        // Heading rows are skipped, so a heading with the same caption never runs; the first
        // matching row wins.
        if (!m->items[i].heading && m->items[i].caption == caption) {
            m->run(static_cast<int>(i));
            return;
        }
    }
    // FAIL() returns from this void helper after marking the test as failed.
    FAIL() << "no row " << caption;
}

// ---------------------------------------------------------------------------------------
// Login

TEST(CompanyLogin, AskedOnlyWhileAUserIsActiveAndEscClosesTheBooks) {
    Session s;
    const std::string path = s.company("Kavya Stores");
    // A company with no users opens straight to Home.
    s.open(path);
    EXPECT_EQ(s.top_title(), "Home");
    EXPECT_TRUE(s.app.company_open);

    // Once a single active user exists, the next opening asks for a login.
    s.add_user(path, "Ravi", "admin", "ravi-pw");
    s.open(path);
    LoginForm* login = s.top_as<LoginForm>();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(s.app.company_open);
    // The login form sits over the company list, and the company is not counted as open until the
    // login succeeds.
    ASSERT_EQ(s.app.screens.size(), 2u);
    EXPECT_NE(dynamic_cast<CompanySelect*>(s.app.screens[0].get()), nullptr);
    EXPECT_EQ(login->title, "Login - Kavya Stores");
    EXPECT_TRUE(login->popup);
    EXPECT_TRUE(login->confirm.empty());
    // The notes tell the user that Esc goes back to the list.
    EXPECT_EQ(login->notes, (Texts{"This company asks for a user name and password.", "Esc: back to Select Company."}));
    ASSERT_EQ(login->fields.size(), 2u);
    EXPECT_FALSE(login->fields[0].masked);
    EXPECT_TRUE(login->fields[1].masked);
    Texts hints;
    for (const Button& b : login->hints()) hints.push_back(b.label);
    // Only Quit and Accept are offered on the login form.
    EXPECT_EQ(hints, (Texts{"Quit", "Accept"}));

    // Esc and Ctrl+Q both give up: the books close and the list is back.
    for (const Key& out : {vkey(vk::Escape), vkey('Q', true)}) {
        // The second pass needs a fresh login form, because the first key closed it.
        if (!s.top_as<LoginForm>()) s.open(path);
        ASSERT_NE(s.top_as<LoginForm>(), nullptr);
        s.key(out);
        EXPECT_NE(s.top_as<CompanySelect>(), nullptr);
        // The books file is really closed, not just hidden under the list.
        EXPECT_FALSE(s.app.books.db.is_open());
        EXPECT_EQ(s.app.message_text, "Company not opened");
        // The closing note is plain text, not an error.
        EXPECT_FALSE(s.app.message_error);
    }

    // With every user switched off nobody is asked.
    {
        Books b;
        b.open(path);
        // Switches every user off in SQL, going past the users screen, which refuses to switch off
        // the only Administrator.
        sql_check(b.db.handle, "UPDATE app_users SET active=0");
        b.close();
    }
    s.open(path);
    EXPECT_EQ(s.top_title(), "Home");
    // No login took place, so no user is recorded for the session.
    EXPECT_TRUE(s.app.login_user.empty());
}

TEST(CompanyLogin, WrongPasswordKeepsTheNameAndARightOneEntersUnderTheStoredSpelling) {
    Session s;
    const std::string path = s.company("Kavya Stores");
    s.add_user(path, "Ravi Kumar", "admin", "ravi-pw");
    s.open(path);
    LoginForm* login = s.top_as<LoginForm>();
    ASSERT_NE(login, nullptr);
    // The name is typed in lower case; the match ignores case, as the stored spelling becoming the
    // login user below shows.
    s.enter("ravi kumar");
    EXPECT_EQ(login->focus_key, "pw");
    s.type("wrong-pw");
    {
        // The form is drawn with its title and notes; the typed password never shows.
        RecordingCanvas c(1280, 800);
        s.app.paint(c);
        EXPECT_NE(c.find_text("Login - Kavya Stores"), nullptr);
        EXPECT_NE(c.find_text("Esc: back to Select Company."), nullptr);
        // The masked password text must not appear anywhere in the drawn output.
        EXPECT_EQ(c.find_text_containing("wrong"), nullptr);
    }
    s.key(vkey(vk::Enter));
    // The same form object stays on top; a failed try does not build a new one.
    ASSERT_EQ(s.top_as<LoginForm>(), login);
    EXPECT_EQ(login->error, "Wrong user name or password");
    // After a failure the name is kept, the password emptied and the focus left on it; failures
    // counts the misses.
    EXPECT_EQ(login->values["user"], "ravi kumar");
    EXPECT_EQ(login->values["pw"], "");
    EXPECT_EQ(login->focus_key, "pw");
    EXPECT_EQ(login->failures, 1);
    EXPECT_FALSE(s.app.company_open);

    // Typed into the now empty password field.
    s.enter("ravi-pw");
    EXPECT_EQ(s.top_title(), "Home");
    EXPECT_TRUE(s.app.company_open);
    EXPECT_EQ(s.app.login_user, "Ravi Kumar");
    EXPECT_EQ(s.app.login_role, "admin");
    // The welcome gives the role's label, not the stored role key.
    EXPECT_EQ(s.app.message_text, "Welcome, Ravi Kumar (Administrator)");
    // Both the login form and the company list are gone, leaving Home alone.
    EXPECT_EQ(s.app.screens.size(), 1u);
}

// ---------------------------------------------------------------------------------------
// What each role may do after its login

TEST(CompanyLogin, EachRoleIsAllowedItsOwnWorkAndRefusedTheRest) {
    Session s;
    const std::string path = s.company("Role Traders");
    {
        // The four users and a Rent ledger are made in one Books session, so the voucher operation
        // has an expense ledger to post to.
        Books b;
        b.open(path);
        for (const auto& [name, role] : std::vector<std::pair<std::string, std::string>>{
                 {"Asha", "admin"}, {"Arun", "accountant"}, {"Dev", "data_entry"}, {"Vimal", "viewer"}})
            users::save(b.db, "", users::User{name, role, true, ""}, name + "-pw");
        Ledger rent;
        rent.name = "Rent";
        rent.grp = b.group_by_name("Indirect Expenses")->id;
        b.save_ledger(rent);
        b.close();
    }

    // Each operation gives "" when it went through, else the message the user saw.
    struct Op {
        std::string name;
        std::function<std::string(Session&)> run;
    };
    // error_of reports "(no error)" when nothing is thrown; that becomes "" so an operation that
    // went through equals none.
    auto thrown = [](const std::function<void()>& f) {
        const std::string e = error_of(f);
        return e == "(no error)" ? std::string() : e;
    };
    // Numbers each new ledger so that runs by several users never collide on a ledger name.
    int made = 0;
    const std::vector<Op> ops = {
        {"create a ledger",
         [&](Session& x) {
             return thrown([&] {
                 Ledger l;
                 l.name = "Rent " + std::to_string(++made);
                 l.grp = x.app.books.group_by_name("Indirect Expenses")->id;
                 x.app.books.save_ledger(l);
             });
         }},
        {"enter a voucher",
         [&](Session& x) {
             return thrown([&] {
                 Books& b = x.app.books;
                 Voucher v;
                 v.vtype = b.vtype_by_name("Payment")->id;
                 v.date = 20260410;
                 LedgerEntry a, c;
                 a.ledger = b.ledger_by_name("Rent")->id;
                 c.ledger = b.ledger_by_name("Cash")->id;
                 a.amount = 500;
                 c.amount = -500;
                 // A balanced payment: 500 on Rent and -500 on Cash add up to zero, so only the
                 // role can refuse it.
                 v.entries = {a, c};
                 b.save_voucher(v);
             });
         }},
        {"alter the company",
         [&](Session& x) { return thrown([&] { x.app.books.alter_company(x.app.books.info); }); }},
        {"save the features",
         [&](Session& x) {
             // F11 opens the features form.
             x.key(vkey(kF11));
             FeatForm* f = x.top_as<FeatForm>();
             if (!f) return std::string("no form");
             // Ctrl+A accepts the form.
             x.key(vkey('A', true));
             // If the form has left the top, the save went through; otherwise its error is the
             // refusal, and the form is popped so the next operation starts from Home.
             if (x.top_as<FeatForm>() != f) return std::string();
             const std::string e = f->error;
             x.app.pop();
             return e;
         }},
        {"open Users and Passwords",
         [&](Session& x) {
             // Cleared first, so a stale message cannot pass as this operation's refusal.
             x.app.message_text.clear();
             open_company_users(x.app);
             // Reaching the Users and Passwords menu counts as allowed; it is popped at once.
             if (x.menu() && x.menu()->own_title == "Users and Passwords") {
                 x.app.pop();
                 return std::string();
             }
             return x.app.message_text;
         }},
        {"delete the company",
         [&](Session& x) {
             x.app.message_text.clear();
             // Reaching the warning form counts as allowed; popping it deletes nothing.
             delete_company(x.app);
             if (x.form() && x.form()->title == "WARNING:  Delete Company") {
                 x.app.pop();
                 return std::string();
             }
             return x.app.message_text;
         }},
    };
    const std::string none;
    const std::string masters = "create or alter masters", vouchers = "enter vouchers", company = "alter company details";
    // The Administrator passes all six operations; Accountant and Data Entry may do books work but
    // no company work; the Viewer is refused every one.
    const struct {
        std::string user, label;
        Texts expected;  // one per operation
    } cases[] = {
        {"Asha", "Administrator", {none, none, none, none, none, none}},
        {"Arun",
         "Accountant",
         {none, none, refusal("Accountant", company), refusal("Accountant", company),
          "Only an Administrator can manage users", refusal("Accountant", company)}},
        {"Dev",
         "Data Entry",
         {none, none, refusal("Data Entry", company), refusal("Data Entry", company),
          "Only an Administrator can manage users", refusal("Data Entry", company)}},
        {"Vimal",
         "Viewer (reports only)",
         {refusal("Viewer (reports only)", masters), refusal("Viewer (reports only)", vouchers),
          refusal("Viewer (reports only)", company), refusal("Viewer (reports only)", company),
          "Only an Administrator can manage users", refusal("Viewer (reports only)", company)}},
    };
    for (const auto& c : cases) {
        // Each pass opens the company again and logs in as the next user.
        s.login(path, c.user, c.user + "-pw");
        ASSERT_EQ(s.top_title(), "Home") << c.user;
        EXPECT_EQ(s.app.message_text, "Welcome, " + c.user + " (" + c.label + ")");
        for (size_t i = 0; i < ops.size(); ++i) {
            EXPECT_EQ(ops[i].run(s), c.expected[i]) << c.user << ": " << ops[i].name;
            // Every operation, allowed or refused, must leave Home on top.
            EXPECT_EQ(s.top_title(), "Home") << c.user << ": " << ops[i].name;
        }
        // The menus offer the rows of the role only.
        s.key(vkey('K', false, true));
        ASSERT_NE(s.menu(), nullptr);
        bool users_row = false, alter_row = false;
        for (const MenuItem& r : s.menu()->items) {
            users_row |= r.caption == "Users and Passwords (company login)";
            alter_row |= r.caption == "Alter Company  (Alt+F3)";
        }
        // Only the Administrator is offered the Users row and the Alter Company row.
        EXPECT_EQ(users_row, c.user == "Asha") << c.user;
        EXPECT_EQ(alter_row, c.user == "Asha") << c.user;
        // Esc closes the menu, ready for the next user.
        s.key(vkey(vk::Escape));
    }
}

// ---------------------------------------------------------------------------------------
// Users and Passwords

TEST(UsersScreen, FirstAdministratorTurnsTheLoginOnAndTheRulesReachTheForm) {
    Session s;
    const std::string path = s.company("Blue Lake Foods");
    // No users yet, so the company opens without a login.
    s.open(path);
    s.key(vkey('K', false, true));
    choose(s, "Users and Passwords (company login)");
    MenuScreen* m = s.menu();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->standalone);
    EXPECT_EQ(captions(m->items),
              (Texts{"#No login yet: anyone using this PC can open Blue Lake Foods.",
                     "#Create the first user (an Administrator) to ask for a password every time it is opened.",
                     "Create Administrator"}));
    choose(s, "Create Administrator");
    FormEditor* f = s.form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Create Administrator");
    // The first user can only be an Administrator: the role list offers that single choice.
    EXPECT_EQ(f->values["role"], "Administrator");
    ASSERT_TRUE(f->fields[1].options);
    ASSERT_EQ(f->fields[1].options().size(), 1u);
    EXPECT_EQ(f->fields[1].options()[0].text, "Administrator");
    EXPECT_EQ(f->fields[2].label, "Password");
    EXPECT_EQ(f->hints().size(), 2u);  // no Delete on a new user

    // Mismatched passwords: nothing stored, the repeat emptied.
    f->values = {{"name", "Ravi"}, {"role", "Administrator"}, {"pw", "ravi-pw"}, {"pw2", "ravi-px"}, {"active", "Yes"}};
    s.key(vkey('A', true));
    EXPECT_EQ(f->error, "The two passwords are not the same");
    // Only the repeated password is emptied; the first one stays.
    EXPECT_EQ(f->values["pw2"], "");
    // The first Administrator switched off would leave nobody to log in: refused, no login.
    f->values["pw2"] = "ravi-pw";
    f->values["active"] = "No";
    s.key(vkey('A', true));
    EXPECT_EQ(f->error, "The first Administrator must be able to log in (he manages the other users)");
    // Refused before anything is stored: no login starts and the users table stays empty.
    EXPECT_TRUE(s.app.login_role.empty());
    EXPECT_TRUE(users::list(s.app.books.db).empty());

    f->values["active"] = "Yes";
    s.key(vkey('A', true));
    // Saving the first Administrator logs this session in as that user at once, with the right to
    // manage users.
    EXPECT_EQ(s.app.message_text, "Company login is on: Blue Lake Foods asks for a password from now on");
    EXPECT_EQ(s.app.login_user, "Ravi");
    EXPECT_EQ(s.app.login_role, "admin");
    EXPECT_TRUE(s.app.can("manage_users"));
    m = s.menu();
    ASSERT_NE(m, nullptr);
    // The menu now lists users by name and role label and offers Create User.
    EXPECT_EQ(captions(m->items), (Texts{"#Users of Blue Lake Foods", "Ravi   -   Administrator", "#", "Create User",
                                         "#A forgotten password is not read back: an Administrator sets a new one."}));

    // A second user; he shows switched off and with no last login.
    choose(s, "Create User");
    f = s.form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Create User");
    // Later users start as Data Entry and may take any of four roles.
    EXPECT_EQ(f->values["role"], "Data Entry");
    EXPECT_EQ(f->fields[1].options().size(), 4u);
    f->values = {{"name", "Meena"}, {"role", "Viewer (reports only)"}, {"pw", "meena-pw"}, {"pw2", "meena-pw"},
                 {"active", "No"}};
    s.key(vkey('A', true));
    EXPECT_EQ(s.app.message_text, "User saved");
    ASSERT_NE(s.menu(), nullptr);
    // Index 2 is the new user's row, after the heading and the Administrator's row, marked as
    // switched off.
    EXPECT_EQ(captions(s.menu()->items)[2], "Meena   -   Viewer (reports only)   (switched off)");

    // The only active Administrator may not switch himself off; his form offers Delete.
    choose(s, "Ravi   -   Administrator");
    f = s.form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "User Alteration - Ravi");
    EXPECT_EQ(f->fields[2].label, "New password (blank: keep)");
    // Three hints now: Delete is offered for an existing user.
    EXPECT_EQ(f->hints().size(), 3u);
    f->values["active"] = "No";
    s.key(vkey('A', true));
    EXPECT_EQ(f->error, "This is the only Administrator: make another Administrator first");
    // Deleting himself while another user remains is refused in red; the form stays.
    s.key(vkey('D', false, true));
    ASSERT_NE(s.question(), nullptr);
    s.key(vkey(vk::Enter));
    EXPECT_EQ(s.app.message_text, "You cannot delete the user you are logged in as - another Administrator can");
    EXPECT_TRUE(s.app.message_error);
    EXPECT_EQ(s.form(), f);
    // A new name keeps him logged in under it, with the same rights and the old password.
    f->values["active"] = "Yes";
    f->values["name"] = "Ravi K";
    s.key(vkey('A', true));
    EXPECT_EQ(s.app.message_text, "User saved");
    // The session's login name follows the rename.
    EXPECT_EQ(s.app.login_user, "Ravi K");
    EXPECT_EQ(s.app.login_role, "admin");

    // Meena deleted, then Ravi as the last user: the login record is cleared and the company
    // opens without asking.
    choose(s, "Meena   -   Viewer (reports only)   (switched off)");
    s.key(vkey('D', false, true));
    s.key(vkey(vk::Enter));
    EXPECT_EQ(s.app.message_text, "Deleted");
    // A delete closes the users screen back to Home, so it is opened again for the second delete.
    EXPECT_EQ(s.top_title(), "Home");
    open_company_users(s.app);
    choose(s, "Ravi K   -   Administrator");
    s.key(vkey('D', false, true));
    s.key(vkey(vk::Enter));
    EXPECT_EQ(s.app.message_text, "Deleted");
    // Removing the last user clears the session's user, role and rights.
    EXPECT_TRUE(s.app.login_user.empty());
    EXPECT_TRUE(s.app.login_role.empty());
    EXPECT_TRUE(s.app.permissions.empty());
    // With no users left, reopening the company asks for no login.
    s.open(path);
    EXPECT_EQ(s.top_title(), "Home");
}

TEST(UsersScreen, OnlyARoleThatManagesUsersOpensIt) {
    Session s;
    // An empty folder argument means the data folder.
    const std::string path = s.company("Online Copy", "");
    {
        Books b;
        b.open(path);
        // Links the file to an online company id; the first two cases open it with an OnlineLink
        // carrying the same id.
        b.set_meta("sync_company", "c-9");
        b.close();
    }
    // Each case opens with an OnlineLink of id, role and permissions; the first lacks the users
    // right, the second has the admin set, the third is empty, so the company is local.
    const struct {
        std::string name;
        OnlineLink link;
        bool opens;
    } cases[] = {
        {"an office member without the right", {"c-9", "data_entry", {"view_reports", "enter_vouchers"}}, false},
        {"an office member with the right", {"c-9", "admin", users::permissions("admin")}, true},
        {"a local company without users", {}, true},
    };
    for (const auto& c : cases) {
        // Opening with a link goes straight to Home without the login form.
        s.app.open_company(path, c.link);
        ASSERT_EQ(s.top_title(), "Home") << c.name;
        s.app.message_text.clear();
        s.key(vkey('K', false, true));
        // The Users row appears only where the role may manage users.
        bool row = false;
        for (const MenuItem& r : s.menu()->items) row |= r.caption == "Users and Passwords (company login)";
        EXPECT_EQ(row, c.opens) << c.name;
        s.key(vkey(vk::Escape));
        // Called directly as well, so the refusal is checked at the entry point and not only by
        // the hidden row.
        open_company_users(s.app);
        if (c.opens) {
            ASSERT_NE(s.menu(), nullptr) << c.name;
            EXPECT_EQ(s.menu()->own_title, "Users and Passwords");
            s.key(vkey(vk::Escape));
        } else {
            EXPECT_EQ(s.top_title(), "Home") << c.name;
            EXPECT_EQ(s.app.message_text, "Only an Administrator can manage users") << c.name;
            // The refusal is shown as an error.
            EXPECT_TRUE(s.app.message_error);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Company features

TEST(Features, OpensFromTheStoredSwitchesAndShowsOneSectionAtATime) {
    Session s;
    const std::string path = s.company("Feature Co");
    {
        Books b;
        b.open(path);
        // Removes every stored f_ switch except f_inventory, and every inv_ key, so the form must
        // fall back to the defaults checked below; '!' escapes the underscore, which LIKE
        // otherwise takes as any one character.
        sql_check(b.db.handle, "DELETE FROM meta WHERE (k LIKE 'f!_%' ESCAPE '!' AND k<>'f_inventory') OR k LIKE 'inv!_%' ESCAPE '!'");
        b.close();
    }
    s.open(path);
    // F11 opens the features form, starting on the accounting section.
    s.key(vkey(kF11));
    FeatForm* f = s.top_as<FeatForm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Company Features - Feature Co  -  Accounting Features   (F1 / F2 / F3)");
    for (const char* key : {"billwise", "costcentre", "interest", "cdnotes", "optional", "payroll", "godowns", "batches",
                            "orders", "tracking", "rejections", "gst", "rcm", "eco", "partybal"})
        EXPECT_EQ(f->values[key], "Yes") << key;
    for (const char* key : {"discount", "tds", "tcs", "toby", "gstset", "inv_discount", "inv_labour", "inv_freight"})
        EXPECT_EQ(f->values[key], "No") << key;
    for (const char* key : {"inv_cgst", "inv_sgst", "inv_igst", "inv_roundoff"}) EXPECT_EQ(f->values[key], "Yes") << key;
    Texts buttons;
    // Each button is shown as its key followed by its label.
    for (const Button& b : f->buttons()) buttons.push_back(b.key_text + " " + b.label);
    EXPECT_EQ(buttons, (Texts{"F1 Accounting", "F2 Inventory", "F3 Statutory & Taxation"}));

    // relayout rebuilds the cells from the current values and section, so it runs before each read
    // of the visible field keys.
    auto shown = [&] {
        f->relayout();
        Texts out;
        for (const Cell& c : f->cells) out.push_back(c.key);
        return out;
    };
    EXPECT_EQ(shown(), (Texts{"billwise", "costcentre", "interest", "cdnotes", "optional", "payroll", "toby", "partybal"}));
    // F2 moves to the inventory section, with the focus on its first field.
    s.key(vkey(kF2));
    EXPECT_EQ(f->title, "Company Features - Feature Co  -  Inventory Features   (F1 / F2 / F3)");
    EXPECT_EQ(shown().size(), 7u);
    EXPECT_EQ(f->focus_key, "inventory");
    s.type("n");  // no inventory: the other six go at once, and the last field asks to accept
    EXPECT_EQ(shown(), (Texts{"inventory"}));
    ASSERT_NE(s.question(), nullptr);
    EXPECT_EQ(s.question()->question, "Accept?");
    // Esc answers no to the question and leaves the form open.
    s.key(vkey(vk::Escape));
    ASSERT_EQ(s.top_as<FeatForm>(), f);
    s.key(vkey(vk::F1, true));  // Ctrl+F1 is no section key
    // Section 1 is inventory, so the section has not changed.
    EXPECT_EQ(f->section, 1);
    // F3 moves to the statutory section.
    s.key(vkey(kF3));
    EXPECT_EQ(shown(), (Texts{"gst", "gstset", "gstinfo", "rcm", "eco", "tds", "tcs", "pan", "cin", "inv_discount",
                              "inv_labour", "inv_freight", "inv_cgst", "inv_sgst", "inv_igst", "inv_roundoff"}));
    // The summary line shows the registration, "(no GSTIN)" when none is stored, and the state.
    EXPECT_EQ(f->values["gstinfo"], "Regular  (no GSTIN)  Rajasthan");
    // Each letter answers the focused Yes/No field and moves on; after GST goes off its rows hide,
    // so the focus reaches tds and then tcs.
    s.type("n");  // GST off
    s.type("n");  // TDS stays off
    s.type("y");  // TCS on shows the TAN
    // GST off hides its own rows and the three tax rows, while TCS on adds the TAN.
    EXPECT_EQ(shown(), (Texts{"gst", "tds", "tcs", "tan", "pan", "cin", "inv_discount", "inv_labour", "inv_freight",
                              "inv_roundoff"}));
}

TEST(Features, SavedTogetherOrNotAtAll) {
    Session s;
    const std::string path = s.company("Feature Co");
    s.open(path);
    s.key(vkey(kF11));
    FeatForm* f = s.top_as<FeatForm>();
    ASSERT_NE(f, nullptr);
    // F3 opens the statutory section, where the focus starts on the GST switch.
    s.key(vkey(kF3));
    // Set/alter GST details opens the details over the form and reads No again.
    s.key(vkey(vk::Enter));  // GST stays on
    s.type("y");
    FormEditor* gst = s.form();
    ASSERT_NE(gst, nullptr);
    ASSERT_NE(gst, f);
    EXPECT_EQ(gst->title, "Company GST Details");
    EXPECT_EQ(f->values["gstset"], "No");
    gst->values["reg"] = "Composition";
    gst->values["regfrom"] = "1-7-26";
    // A negative composition rate does not stop the details form; the rate stored after saving is
    // 1.
    gst->values["comp"] = "-2";
    s.key(vkey('A', true));
    ASSERT_EQ(s.top_as<FeatForm>(), f);
    // Accepting the details returns to the features form with its summary line updated.
    EXPECT_EQ(f->values["gstinfo"], "Composition  (no GSTIN)  Rajasthan");

    // Several changes at once, with a PAN in the wrong shape, so Accept stops on the PAN check
    // before anything is written.
    f->values["pan"] = "abcde 1234";
    f->values["billwise"] = "No";
    f->values["tds"] = "Yes";
    f->values["tan"] = "JPRA12345B";
    f->values["inv_discount"] = "Yes";
    s.key(vkey('A', true));
    EXPECT_EQ(f->error, "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)");
    // Lower case and spaces are accepted: the PAN stored at the end is upper case with the spaces
    // removed.
    f->values["pan"] = "abcde 1234 f";

    // A write that fails part-way (the TDS switch, after the record and the bill-wise switch)
    // leaves the file and the open books exactly as they were.
    sql_check(s.app.books.db.handle,
              "CREATE TRIGGER no_tds_i BEFORE INSERT ON meta WHEN NEW.k='f_tds' BEGIN SELECT RAISE(ABORT,'disk says no'); "
              "END; CREATE TRIGGER no_tds_u BEFORE UPDATE ON meta WHEN NEW.k='f_tds' BEGIN SELECT "
              "RAISE(ABORT,'disk says no'); END;");
    // Counted so that a Discount ledger made by the discount switch can be seen to be undone as
    // well.
    const size_t ledgers = s.app.books.ledgers.size();
    s.key(vkey('A', true));
    ASSERT_EQ(s.top_as<FeatForm>(), f);
    EXPECT_EQ(f->error, "step: disk says no");
    EXPECT_EQ(s.app.books.info.pan, "");
    EXPECT_EQ(s.app.books.info.gst_reg_type, "Regular");
    // The open books hold their old info and ledgers, and the file keeps its old keys, even
    // f_billwise, which is written before the failing key.
    EXPECT_EQ(s.app.books.ledgers.size(), ledgers);
    EXPECT_EQ(s.meta(path, "pan"), "");
    EXPECT_EQ(s.meta(path, "gst_reg_type"), "Regular");
    EXPECT_EQ(s.meta(path, "f_tds"), "0");
    EXPECT_EQ(s.meta(path, "f_billwise"), "1");
    EXPECT_EQ(s.meta(path, "inv_discount"), "(none)");
    EXPECT_FALSE(s.app.books.ledger_by_name("Discount"));

    // With the triggers gone, the same values that were rolled back are saved.
    sql_check(s.app.books.db.handle, "DROP TRIGGER no_tds_i; DROP TRIGGER no_tds_u");
    s.key(vkey('A', true));
    EXPECT_EQ(s.app.message_text, "Features saved");
    // A successful save closes the form back to Home.
    EXPECT_EQ(s.top_title(), "Home");
    EXPECT_EQ(s.meta(path, "pan"), "ABCDE1234F");
    EXPECT_EQ(s.meta(path, "tan"), "JPRA12345B");
    EXPECT_EQ(s.meta(path, "gst_reg_type"), "Composition");
    // The registration history gains an entry for the new registration, which
    // registration_history_text turns back into periods.
    EXPECT_EQ(s.meta(path, "gst_reg_hist"), "0|Regular;20260701|Composition");
    EXPECT_EQ(s.meta(path, "gst_comp_rate"), "1");
    EXPECT_EQ(s.meta(path, "f_tds"), "1");
    EXPECT_EQ(s.meta(path, "f_tcs"), "0");
    EXPECT_EQ(s.meta(path, "f_billwise"), "0");
    // A switch left as it was shown is not written: one never stored keeps its default.
    EXPECT_EQ(s.meta(path, "f_party_bal"), "(none)");
    // The party balance switch was not written, so it stays at its default, which is on.
    EXPECT_TRUE(party_regroup_on(s.app.books));
    EXPECT_EQ(s.meta(path, "inv_discount"), "1");
    // Turning on the discount setting also creates a Discount ledger.
    EXPECT_TRUE(s.app.books.ledger_by_name("Discount"));

    // The history reads back as periods on the next opening.
    s.key(vkey(kF11));
    f = s.top_as<FeatForm>();
    ASSERT_NE(f, nullptr);
    s.key(vkey(kF3));
    // Enter keeps GST on, and "y" opens the details form again.
    s.key(vkey(vk::Enter));
    s.type("y");
    ASSERT_NE(s.form(), nullptr);
    EXPECT_EQ(s.form()->values["hist"], "Regular till 30-Jun-26, Composition from 1-Jul-26");
}

TEST(Features, RegistrationHistoryTextAndGstLine) {
    const struct {
        std::string history, text;
    } cases[] = {
        {"", ""},
        {"0|Regular;20260701|Composition", "Regular till 30-Jun-26, Composition from 1-Jul-26"},
        {"20270101|Regular;0|Regular;20260701|Composition;junk",
         "Regular till 30-Jun-26, Composition from 1-Jul-26 till 31-Dec-26, Regular from 1-Jan-27"},
        {"x1|Regular", "Regular"},
    };
    // An empty history gives an empty text; entries are ordered by their start, a later start ends
    // the period before it, and an entry without '|' is dropped.
    for (const auto& c : cases) EXPECT_EQ(registration_history_text(c.history), c.text) << c.history;
    // The GST line joins registration, GSTIN and state with two spaces between them.
    EXPECT_EQ(gst_label({{"reg", "Regular"}, {"gstin", "27AAPFU0939F1ZV"}, {"state", "Maharashtra"}}),
              "Regular  27AAPFU0939F1ZV  Maharashtra");
}

// ---------------------------------------------------------------------------------------
// Company deletion

TEST(CompanyDeletion, TypedNameAndLastQuestionThenTheWholeFolderIsKept) {
    Session s;
    // A name with a slash, which cannot be used as it is in a file name.
    const std::string path = s.company("Blue Lake Foods/North");
    // The company folder is the parent of its books file.
    const fs::path folder = fs::path(path).parent_path();
    // Extra files in the company folder, which must be kept along with the books.
    fs::create_directories(folder / "docs");
    std::ofstream(folder / "docs" / "note.txt") << "kept";
    std::ofstream(folder / "books-before-upgrade.db") << "old";
    s.open(path);
    // Today's date text, as it appears in the names of the kept copies.
    const std::string date = date_text(s.app.books.today);

    s.key(vkey(kF3, false, true));  // Alt+F3: the alteration form
    ASSERT_NE(s.form(), nullptr);
    // Alt+D on the alteration form opens the delete warning.
    s.key(vkey('D', false, true));
    FormEditor* w = s.form();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title, "WARNING:  Delete Company");
    EXPECT_TRUE(w->warning);
    EXPECT_EQ(w->values["what"], "Blue Lake Foods/North");
    // The summary counts vouchers, ledgers and stock items of the open books.
    EXPECT_EQ(w->values["data"], "0 vouchers, " + std::to_string(s.app.books.ledgers.size()) + " ledgers, 0 stock items");
    // The last note names the Backup folder where the copy goes.
    EXPECT_EQ(w->notes.back(), s.app.backups_path);
    {
        RecordingCanvas c(1280, 800);
        s.app.paint(c);
        EXPECT_NE(c.find_text("WARNING:  Delete Company"), nullptr);
        EXPECT_NE(c.find_text("This cannot be undone from the program. A copy of the file is kept in the Backup folder:"),
                  nullptr);
    }

    // A doubled space makes the typed name differ, so nothing is deleted.
    s.enter("Blue Lake  Foods/North");
    EXPECT_EQ(w->error, "The name does not match - nothing is deleted");
    // Leading and trailing spaces and differences of case are ignored in the typed name.
    w->values["typed"] = "  blue lake foods/north ";
    w->focus("typed");
    s.key(vkey('A', true));
    ASSERT_NE(s.question(), nullptr);
    EXPECT_EQ(s.question()->question, "Delete 'Blue Lake Foods/North' for ever?");
    s.key(vkey(vk::Escape));  // No
    EXPECT_EQ(s.form(), w);
    // The answer No leaves the books file in place.
    EXPECT_TRUE(fs::exists(path));

    s.key(vkey('A', true));
    s.key(vkey(vk::Enter));  // Yes
    // The slash becomes an underscore in the copy's name, followed by the date in parentheses; the
    // other files go to a folder of the same name ending in " files".
    const fs::path copy = fs::path(s.app.backups_path) / ("Blue Lake Foods_North (deleted " + date + ").db");
    const fs::path others = fs::path(s.app.backups_path) / ("Blue Lake Foods_North (deleted " + date + ") files");
    // The whole company folder is removed, not just the books file.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(s.app.company_open);
    EXPECT_NE(s.top_as<CompanySelect>(), nullptr);
    EXPECT_EQ(s.app.message_text, "Company 'Blue Lake Foods/North' deleted.  Copy kept: " + copy.string() +
                                      "  Other files: " + others.string());
    // The kept copy is a working books file whose stored name can be read back.
    EXPECT_EQ(s.meta(copy.string(), "name"), "Blue Lake Foods/North");
    std::ifstream note(others / "docs" / "note.txt");
    std::string text;
    note >> text;
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(fs::exists(others / "books-before-upgrade.db"));

    // A second company of that name deleted the same day keeps its copy beside the first; with
    // no Backup folder set the copy goes into the Data folder.
    s.app.backups_path.clear();
    s.open(s.company("Blue Lake Foods/North"));
    // Deletes without the warning form or the last question.
    delete_company_files(s.app, "Blue Lake Foods/North");
    const fs::path second = fs::path(s.app.data_path) / ("Blue Lake Foods_North (deleted " + date + ").db");
    // With nothing else in the folder, the message has no Other files part.
    EXPECT_EQ(s.app.message_text, "Company 'Blue Lake Foods/North' deleted.  Copy kept: " + second.string());
    // The Backup folder goes back to where the first copy was kept, so the next copy's name
    // collides and gets " 2".
    s.app.backups_path = (s.dir.path() / "Backups").string();
    s.open(s.company("Blue Lake Foods/North"));
    delete_company_files(s.app, "Blue Lake Foods/North");
    EXPECT_TRUE(fs::exists(fs::path(s.app.backups_path) / ("Blue Lake Foods_North (deleted " + date + ") 2.db")));
    // The first copy is left untouched by the numbered one.
    EXPECT_TRUE(fs::exists(copy));
}

TEST(CompanyDeletion, RemovesNothingButANumberedFolderOfTheDataFolder) {
    Session s;
    // A company created outside the data folder.
    const std::string outside = s.company("Far Away", s.dir.file("elsewhere"));
    const fs::path outside_folder = fs::path(outside).parent_path();
    // A link inside the data folder that leads to the company outside it.
    fs::create_directories(s.app.data_path);
    // The link has a numbered name, so the refusal below shows that a link is not taken as a
    // company folder.
    fs::create_directory_symlink(outside_folder, fs::path(s.app.data_path) / "10007");
    // A company file in a folder that is not numbered.
    const std::string inside = s.company("Shop");
    // The same books file copied into a folder of the data folder whose name is not a number.
    fs::create_directories(fs::path(s.app.data_path) / "Shop");
    fs::copy_file(inside, fs::path(s.app.data_path) / "Shop" / "books.db");

    // The outside company, the same company reached through the link, and the copy in the folder
    // with the unnumbered name.
    const std::string paths[] = {outside, (fs::path(s.app.data_path) / "10007" / "books.db").string(),
                                 (fs::path(s.app.data_path) / "Shop" / "books.db").string()};
    for (const std::string& p : paths) {
        s.open(p);
        ASSERT_EQ(s.top_title(), "Home") << p;
        // The refusal names the books file's own folder and the data folder.
        const std::string refused =
            "Nothing deleted: " + fs::path(p).parent_path().string() + " is not a numbered company folder in " +
            s.app.data_path;
        // The form's entry point refuses at once, with no warning form.
        delete_company(s.app);
        EXPECT_EQ(s.app.message_text, refused) << p;
        EXPECT_EQ(s.top_title(), "Home");
        s.app.message_text.clear();
        // The direct delete refuses with the same words and leaves the company open.
        delete_company_files(s.app, s.app.books.info.name);
        EXPECT_EQ(s.app.message_text, refused) << p;
        EXPECT_TRUE(s.app.company_open);
        EXPECT_TRUE(fs::exists(p)) << p;
    }
    EXPECT_TRUE(fs::exists(outside_folder / "books.db"));
    // No Backup folder was made, so each refusal comes before any copying.
    EXPECT_FALSE(fs::exists(s.app.backups_path));

    // An online copy is kept on the server: no form.
    OnlineLink link;
    link.id = "c-1";
    link.role = "admin";
    link.permissions = users::permissions("admin");
    // Opened with an online link, so the company counts as online.
    s.app.open_company(inside, link);
    delete_company(s.app);
    EXPECT_EQ(s.app.message_text,
              "This is an online company: it is kept on the server, so it cannot be deleted from this PC");
    EXPECT_EQ(s.top_title(), "Home");
    EXPECT_TRUE(fs::exists(inside));
}

TEST(CompanyDeletion, BackupFolderInsideTheCompanyFolderKeepsTheCompany) {
    // The copy would be made inside the folder about to be removed and go with it.
    Session s;
    const std::string path = s.company("Lotus Stores");
    const fs::path folder = fs::path(path).parent_path();
    s.open(path);
    // The company folder itself, a folder in it, and a path that reaches the company folder again
    // through "..": each would place the copy inside the folder that is removed.
    for (const fs::path& backups : {folder, folder / "backups", folder / "backups" / ".." / "x"}) {
        s.app.backups_path = backups.string();
        s.app.message_text.clear();
        delete_company_files(s.app, "Lotus Stores");
        // rfind at position 0 tests that the message starts with these words.
        EXPECT_EQ(s.app.message_text.rfind("Could not keep a copy, nothing deleted: ", 0), 0u) << s.app.message_text;
        EXPECT_TRUE(s.app.company_open) << backups;
        EXPECT_TRUE(fs::exists(path)) << backups;
    }
    // The books are still open under the same company.
    EXPECT_EQ(s.app.books.info.name, "Lotus Stores");
}

// What is kept before deleting does not fit on the Backup folder's disk (the books' copy, or a
// letterhead picture beside the books): the user reads the words every save uses, nothing is
// deleted, and no cut or half copy is left there for the restore list to offer.
TEST(CompanyDeletion, ACopyThatDoesNotFitKeepsTheCompanyAndLeavesNoCutCopy) {
    for (const bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "a picture beside the books" : "the books' copy");
        Session s;
        const std::string path = s.company("Lotus Stores");
        const fs::path folder = fs::path(path).parent_path();
        // For the books' copy the disk has half the file's size, so the copy cannot fit; with a
        // picture the disk holds four times the books plus 1 MiB, so the books fit and the
        // picture, 1 MiB larger than the disk, does not. A 100000-byte file gives 50000 bytes of
        // room.
        const size_t room = beside ? fs::file_size(path) * 4 + (1 << 20) : fs::file_size(path) / 2;
        if (beside) {
            fs::create_directories(folder / "pictures");
            std::ofstream(folder / "pictures" / "letterhead.png", std::ios::binary)
                << std::string(room + (1 << 20), 'p');
        }
        const std::string backups = (s.dir.path() / "Pen").string();
        // Mounts a size-limited disk at the Backup folder; where none can be mounted the case is
        // skipped.
        SmallDisk disk(backups, room);
        if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here";
        s.open(path);
        s.app.backups_path = backups;
        delete_company_files(s.app, "Lotus Stores");
        // The same disk-full words as any save, after the deletion prefix.
        EXPECT_EQ(s.app.message_text,
                  "Could not keep a copy, nothing deleted: The disk is full: nothing was saved; free some space and "
                  "save again");
        EXPECT_TRUE(s.app.company_open);
        EXPECT_TRUE(fs::exists(path));
        if (beside) {
            EXPECT_TRUE(fs::exists(folder / "pictures" / "letterhead.png"));
        }
        // Nothing is left on the small disk, so no cut copy remains there.
        EXPECT_TRUE(fs::is_empty(backups));
    }
}

// ---------------------------------------------------------------------------------------
// Switch Company

TEST(SwitchCompany, RowsAndAnotherCompanyThatAsksForALogin) {
    Session s;
    const std::string first = s.company("Anand Traders");
    const std::string second = s.company("Bharat Mills");
    const std::string linked = s.company("Linked Co");
    {
        Books b;
        b.open(linked);
        // An online link, which keeps this company out of the switch list below.
        b.set_meta("sync_company", "c-3");
        b.close();
    }
    s.add_user(second, "Ravi", "admin", "ravi-pw");
    s.open(first);
    // F3 on Home opens the Switch Company popup.
    s.key(vkey(kF3));
    MenuScreen* m = s.menu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->own_title, "Switch Company");
    // The open company is marked and the linked one is not listed; headings separate the companies
    // from the exit row.
    EXPECT_EQ(captions(m->items), (Texts{"#Companies in " + s.app.data_path, "Anand Traders  (10000)  - open now",
                                         "Bharat Mills  (10001)", "#Current company",
                                         "Exit Anand Traders - go to Select Company"}));
    // Selection starts on row 2, the company that is not open.
    EXPECT_EQ(m->selected, 2);
    // Typing a letter selects without opening.
    s.key(typed(u'e'));
    EXPECT_EQ(s.menu(), m);
    EXPECT_EQ(m->selected, 4);
    m->selected = 2;
    // Enter on the other company closes the current one and opens the chosen one, which has a user
    // and so asks for a login.
    s.key(vkey(vk::Enter));
    ASSERT_NE(s.top_as<LoginForm>(), nullptr);
    EXPECT_EQ(s.top_as<LoginForm>()->title, "Login - Bharat Mills");
    EXPECT_FALSE(s.app.company_open);
    // The login form sits over the company list, which replaced Home.
    EXPECT_EQ(s.app.screens.size(), 2u);
    s.key(vkey(vk::Escape));
    EXPECT_NE(s.top_as<CompanySelect>(), nullptr);
    // Giving up the login leaves no company open at all.
    EXPECT_FALSE(s.app.books.db.is_open());
}

}  // namespace

}  // namespace session_test
