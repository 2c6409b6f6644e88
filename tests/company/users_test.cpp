/*
 * Exercises the users module of a company file: how passwords are hashed and stored, how roles map
 * to labels and permission sets, how a login is checked and recorded, and which saves and removals
 * are refused. Most tests build a company through UsersFile, call the users functions on its
 * database, and then read the app_users row directly with stored to see what was written. A
 * refusal is checked by the exact message that failure catches, and the table is read again
 * afterwards to show that the refused call kept nothing. The last two tests run an App with the
 * user hooks installed and a stub login screen, so opening a company and each role's rights can be
 * seen through the App and through the books.
 */
#include "company/users.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "company/users_hooks.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/password_hash.h"
#include "platform/sound.h"
#include "tests/support/books_file.h"
#include "tests/support/company_fixture.h"

namespace users_test {

namespace {

using users::User;

// Builds a User from a name, a role and the switch, with the fourth field empty; the tests pass it
// to save, which decides what is stored.
User user(const std::string& name, const std::string& role, bool active = true) { return User{name, role, active, ""}; }

// The message a call raises; "" when it raises nothing.
template <class F>
std::string failure(F&& call) {
    // Only std::exception is caught, so any other throw escapes and fails the test instead of
    // passing as a message.
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    // Reached only when the call returns normally; no real refusal in these tests has an empty
    // message, so "" means success.
    return "";
}

struct UsersFile : BooksFile {
    // Shortcut so that every users call goes through the same open database as the fixture's
    // books.
    Db& db() { return books.db; }
    // The first Administrator, as every company with users starts.
    void admin(const std::string& name = "Ravi", const std::string& pw = "ravi-pw") {
        // An empty old name asks save to add a new user rather than alter one.
        users::save(db(), "", user(name, "admin"), pw);
    }
    std::string stored(const std::string& column, const std::string& name) {
        // The column name is pasted into the SQL, so it must be one of the literal column names
        // the tests pass; only the user name is bound.
        Stmt s(books.db, ("SELECT " + column + " FROM app_users WHERE name=?").c_str());
        s.bind(name);
        return s.step() ? column_text(s.stmt, 0) : "<none>";
    }
};

// Pins hash_password to fixed digests, so any change to its rounds, encoding or salt handling
// shows up here.
TEST(Users, HashIsPbkdf2OverTheSaltText) {
    // Reference values from an independent PBKDF2-HMAC-SHA-256 with 20000 rounds; the salt is
    // used as its hexadecimal text, and a key over 64 bytes is hashed first by HMAC.
    EXPECT_EQ(users::hash_password("password", "0123456789abcdef0123456789abcdef"),
              "7047a6cafbd45aeb33650f43d152c21c92b153259bb0df803d39d78bfea38a77");
    // A non-ASCII password with a one-character salt checks that the bytes are used as given and
    // that a short salt is accepted.
    EXPECT_EQ(users::hash_password("\xE0\xA4\xAA\xE0\xA4\xBE\xE0\xA4\xB8\xE0\xA4\xB5\xE0\xA4\xB0\xE0\xA5\x8D\xE0\xA4\xA1",
                                   "x"),
              "97f9536333b4b76659d23b79fb9cf02c9eab6a892bea26a36bf35adf5a27cf86");
    // Seventy bytes is more than the 64-byte HMAC block, which exercises the key-shortening path.
    EXPECT_EQ(users::hash_password(std::string(70, 'a'), "00112233445566778899aabbccddeeff"),
              "30e54363c08878db4394d653bc4d5a6f97e793f0500a634506061e4de071ac3b");
}

TEST(Users, NewAndChangedPasswordsAreKeptAsArgon2idAndSamePasswordsStoreApart) {
    UsersFile f;
    f.admin("Ravi", "same-pw");
    users::save(f.db(), "", user("Meena", "viewer"), "same-pw");
    for (const char* name : {"Ravi", "Meena"}) {
        // The Argon2id hash carries its own salt and limits in the text, so the separate salt
        // column is left empty.
        EXPECT_EQ(f.stored("hash", name).rfind("$argon2id$", 0), 0u) << f.stored("hash", name);
        EXPECT_EQ(f.stored("salt", name), "");
        EXPECT_FALSE(password_hash_outdated(f.stored("hash", name)));
    }
    // The two users have the same password, yet the hashes differ, so each save uses a fresh salt.
    EXPECT_NE(f.stored("hash", "Ravi"), f.stored("hash", "Meena"));
    EXPECT_TRUE(password_matches(f.stored("hash", "Ravi"), "same-pw"));
    // Naming the existing user in old_name and giving a non-empty password replaces the stored
    // hash.
    users::save(f.db(), "Meena", user("Meena", "viewer"), "other-pw");
    EXPECT_EQ(f.stored("hash", "Meena").rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(users::check_login(f.db(), "Meena", "other-pw"), "viewer");
}

// Rows kept before Argon2id hold a salt and PBKDF2 digits: they still log in as they are, and
// the first right login stores the password anew; a wrong one changes nothing.
TEST(Users, OldPbkdf2HashesLogInAndAreStoredAnewAtTheNextRightLogin) {
    UsersFile f;
    f.admin("Ravi", "ravi-pw");
    const std::string salt = "0123456789abcdef0123456789abcdef";
    {
        Stmt s(f.books.db, "INSERT INTO app_users(name, role, salt, hash, active) VALUES('Old', 'accountant', ?, ?, 1)");
        s.bind(salt).bind(users::hash_password("old-pw", salt));
        s.run();
    }
    const std::string old_hash = f.stored("hash", "Old");
    struct Case {
        const char* password;
        const char* role;
        bool stored_anew;
    };
    // The cases run in order and depend on one another. The wrong and empty passwords leave the
    // old hash. The first right login stores a new hash. The second right login shows that the new
    // hash works. The last wrong login still reports a change, because the comparison is always
    // against the original PBKDF2 hash.
    const Case cases[] = {
        {"wrong-pw", "", false},
        {"", "", false},
        {"old-pw", "accountant", true},
        {"old-pw", "accountant", true},  // the new hash logs in too
        {"wrong-pw", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(users::check_login(f.db(), "Old", c.password), c.role);
        EXPECT_EQ(f.stored("hash", "Old") != old_hash, c.stored_anew);
    }
    // After the rehash, the row holds the self-describing Argon2id form and the old salt is
    // cleared.
    EXPECT_EQ(f.stored("hash", "Old").rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(f.stored("salt", "Old"), "");
    // A hash made with weaker limits than today's (8 KiB, one pass) is made again too.
    sql_check(f.books.db.handle,
              "UPDATE app_users SET hash='$argon2id$v=19$m=8,t=1,p=1$IvSUM4he9+p+jN2GdgfucA$"
              "UCM3nmmBzOZUWAwY3JRJFWECspH3Q7EBvHjBWX483Bo' WHERE name='Ravi'");
    // The planted hash has lower memory and pass counts than new hashes use, so
    // password_hash_outdated flags it even though it is already Argon2id.
    EXPECT_TRUE(password_hash_outdated(f.stored("hash", "Ravi")));
    EXPECT_EQ(users::check_login(f.db(), "Ravi", "ravi-pw"), "admin");
    EXPECT_FALSE(password_hash_outdated(f.stored("hash", "Ravi")));
    // A second login with the hash made again still succeeds, so the rehash kept the same
    // password.
    EXPECT_EQ(users::check_login(f.db(), "Ravi", "ravi-pw"), "admin");
}

TEST(Users, RolesLabelsAndPermissionSets) {
    EXPECT_EQ(users::roles(), (std::vector<std::string>{"admin", "accountant", "data_entry", "viewer"}));
    struct Case {
        std::string text, role;
    } from_label[] = {
        {"Data Entry", "data_entry"}, {"data_entry", "data_entry"}, {"data entry", ""},   {"DATA ENTRY", ""},
        {"Administrator", "admin"},   {"Viewer (reports only)", "viewer"},               {"", ""},
    };
    // role_from_label accepts an exact label or an exact role key; other case or spacing, as in
    // "data entry" and "DATA ENTRY", gives "".
    for (const Case& c : from_label) EXPECT_EQ(users::role_from_label(c.text), c.role) << c.text;
    EXPECT_EQ(users::role_label("accountant"), "Accountant");
    // An unknown role has no label, so its key is returned as it is.
    EXPECT_EQ(users::role_label("owner"), "owner");

    EXPECT_EQ(users::permissions("admin").size(), 10u);
    EXPECT_EQ(users::permissions("accountant").size(), 7u);
    EXPECT_EQ(users::permissions("data_entry").size(), 3u);
    EXPECT_EQ(users::permissions("viewer"), (std::set<std::string>{"view_reports"}));
    EXPECT_TRUE(users::permissions("").empty());
    // Role keys are case-sensitive: "Admin" is not "admin" and holds no rights.
    EXPECT_TRUE(users::permissions("Admin").empty());
}

TEST(Users, LoginRequiredOnlyWithAnActiveUser) {
    UsersFile f;
    EXPECT_FALSE(users::login_required(f.db()));  // also makes the empty table
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM sqlite_master WHERE name='app_users'"), 1);
    f.admin();
    EXPECT_TRUE(users::login_required(f.db()));
    // This user starts switched off with a password; the next save turns the user into an active
    // Administrator with a blank password, which keeps the existing one.
    users::save(f.db(), "", user("Meena", "accountant", false), "meena-pw");
    users::save(f.db(), "Meena", user("Meena", "admin", true), "");
    // The first Administrator may be switched off here only because another active Administrator
    // now exists.
    users::save(f.db(), "Ravi", user("Ravi", "admin", false), "");  // Meena is now an active Administrator
    EXPECT_TRUE(users::login_required(f.db()));
    users::save(f.db(), "", user("Om", "viewer"), "om-pw1");
    users::remove(f.db(), "Om");
    // Adding and then removing a viewer leaves the active Administrator, so a login is still
    // required.
    EXPECT_TRUE(users::login_required(f.db()));
}

TEST(Users, LoginChecksNamePasswordAndSwitch) {
    UsersFile f;
    f.admin("Ravi Kumar", "ravi-pw");
    users::save(f.db(), "", user("Meena", "accountant"), "meena pw");
    users::save(f.db(), "", user("Off", "viewer", false), "off-pw");
    struct Case {
        std::string name, password, role;
    } cases[] = {
        {"Ravi Kumar", "ravi-pw", "admin"},
        {"  ravi KUMAR\t", "ravi-pw", "admin"},  // blanks around and ASCII case do not matter
        {"Ravi Kumar", "ravi-pw ", ""},          // the password is used exactly as typed
        {"Ravi Kumar", "Ravi-pw", ""},
        {"Ravi Kumar", "", ""},
        {"Meena", "meena pw", "accountant"},
        {"Nobody", "ravi-pw", ""},
        {"Off", "off-pw", ""},  // switched off: refused with the right password
    };
    // A refused login returns the empty role rather than throwing, for an unknown name, a wrong
    // password and a switched-off user alike.
    for (const Case& c : cases) EXPECT_EQ(users::check_login(f.db(), c.name, c.password), c.role) << c.name;
    // Only a right login is recorded, under the stored name.
    EXPECT_NE(f.stored("last_login", "Ravi Kumar"), "");
    EXPECT_EQ(f.stored("last_login", "Off"), "");
    const auto listed = users::list(f.db());
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].name, "Ravi Kumar");
    // A right login stores a 19-character time text.
    EXPECT_EQ(listed[0].last_login.size(), 19u);
    // The Administrator is listed first, and then the others follow by name, so the switched-off
    // viewer is third.
    EXPECT_EQ(listed[2].name, "Off");
    EXPECT_EQ(listed[2].last_login, "");
}

TEST(Users, FirstUserMustBeAnActiveAdministrator) {
    UsersFile f;
    EXPECT_EQ(failure([&] { users::save(f.db(), "", user("Meena", "accountant"), "meena-pw"); }),
              "The first user must be an Administrator (who manages the other users)");
    // A first Administrator who cannot log in would let the next user lock everyone out of
    // the users screens.
    EXPECT_EQ(failure([&] { users::save(f.db(), "", user("Ravi", "admin", false), "ravi-pw"); }),
              "The first Administrator must be able to log in (he manages the other users)");
    // Neither refused first user left a row, so the company still needs no login.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM app_users"), 0);
    EXPECT_FALSE(users::login_required(f.db()));
    f.admin();
    EXPECT_TRUE(users::login_required(f.db()));
}

TEST(Users, SaveRefusals) {
    UsersFile f;
    f.admin("Ravi");
    users::save(f.db(), "", user("Meena", "accountant"), "meena-pw");
    struct Case {
        std::string old_name;
        User u;
        std::string password, message;
    } cases[] = {
        {"", user("  ", "viewer"), "abcd", "User name cannot be blank"},
        {"", user("Om", ""), "abcd", "Choose a role"},
        {"", user("Om", "owner"), "abcd", "Choose a role"},
        {"", user("MEENA ", "viewer"), "abcd", "A user named MEENA already exists"},
        {"Ravi", user("meena", "admin"), "", "A user named meena already exists"},
        {"", user("Om", "viewer"), "", "Give the new user a password"},
        {"", user("Om", "viewer"), "abc", "The password needs at least 4 characters"},
        {"Meena", user("Meena", "accountant"), "abc", "The password needs at least 4 characters"},
        {"Ravi", user("Ravi", "viewer"), "", "This is the only Administrator: make another Administrator first"},
        {"ravi", user("Ravi", "admin", false), "", "This is the only Administrator: make another Administrator first"},
    };
    // Each case is tried against the same two users. The messages show the order of checks: name,
    // role, duplicate name, password presence and length, and then the last-Administrator rule.
    // Duplicates are found after trimming and with ASCII case folded, and old_name is matched
    // without case, so "ravi" finds the first Administrator.
    for (const Case& c : cases)
        EXPECT_EQ(failure([&] { users::save(f.db(), c.old_name, c.u, c.password); }), c.message) << c.u.name;
    // No refused save added, renamed or changed anyone: both users still log in with their
    // original passwords and roles.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM app_users"), 2);
    EXPECT_EQ(users::check_login(f.db(), "Ravi", "ravi-pw"), "admin");
    EXPECT_EQ(users::check_login(f.db(), "Meena", "meena-pw"), "accountant");
}

TEST(Users, AlterationsKeepOrChangeThePassword) {
    UsersFile f;
    f.admin("Ravi", "ravi-pw");
    // The only Administrator may change his name (other case too) and password.
    users::save(f.db(), "Ravi", user("RAVI", "admin"), "");
    EXPECT_EQ(users::check_login(f.db(), "ravi", "ravi-pw"), "admin");
    EXPECT_EQ(f.stored("name", "ravi"), "RAVI");
    users::save(f.db(), "ravi", user("Ravi K", "admin"), "new-pw");
    // The old password now fails and the new one works, so the hash was replaced along with the
    // rename.
    EXPECT_EQ(users::check_login(f.db(), "Ravi K", "ravi-pw"), "");
    EXPECT_EQ(users::check_login(f.db(), "Ravi K", "new-pw"), "admin");
    // Two Devanagari letters are six bytes: long enough.
    users::save(f.db(), "", user("Meena", "data_entry"), "\xE0\xA4\xAE\xE0\xA5\x80");
    // The minimum length is counted in bytes, so two letters that take six bytes pass the
    // four-character rule.
    EXPECT_EQ(users::check_login(f.db(), "Meena", "\xE0\xA4\xAE\xE0\xA5\x80"), "data_entry");
    // Names differing only in a non-ASCII letter's case are different users.
    users::save(f.db(), "", user("\xC3\x89mile", "viewer"), "abcd");  // Émile
    users::save(f.db(), "", user("\xC3\xA9mile", "viewer"), "abcd");  // émile
    // Both accented spellings were kept because case folding is ASCII only; together with the two
    // earlier users, that makes four.
    EXPECT_EQ(users::list(f.db()).size(), 4u);
    // Another active Administrator lets the first one step down.
    users::save(f.db(), "Meena", user("Meena", "admin"), "");
    users::save(f.db(), "Ravi K", user("Ravi K", "viewer", false), "");
    EXPECT_EQ(users::check_login(f.db(), "Ravi K", "new-pw"), "");
    const auto listed = users::list(f.db());
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].name, "Meena");  // Administrators first
    // By byte order, "Ravi K" sorts before both names that start with a multi-byte letter, so it
    // is second.
    EXPECT_EQ(listed[1].name, "Ravi K");  // then by name; only ASCII letters fold
    EXPECT_FALSE(listed[1].active);
    EXPECT_EQ(listed[1].role, "viewer");
}

TEST(Users, LastActiveAdministratorStaysWhileOthersRemain) {
    UsersFile f;
    f.admin("Ravi");
    users::save(f.db(), "", user("Meena", "accountant"), "meena-pw");
    users::save(f.db(), "", user("Old Admin", "admin"), "old-pw");
    users::save(f.db(), "Old Admin", user("Old Admin", "admin", false), "");
    const std::string only = "This is the only Administrator: remove the other users first, or make another Administrator";
    // A switched-off Administrator does not count as another one.
    EXPECT_EQ(failure([&] { users::remove(f.db(), "RAVI"); }), only);
    EXPECT_EQ(failure([&] { users::save(f.db(), "Ravi", user("Ravi", "admin", false), ""); }),
              "This is the only Administrator: make another Administrator first");
    EXPECT_EQ(failure([&] { users::remove(f.db(), "Nobody"); }), "No user named Nobody");
    // Removing the switched-off Administrator is allowed, and the name is matched without ASCII
    // case.
    users::remove(f.db(), "old admin");
    // With the other Administrator gone, the remaining one still cannot leave while another user
    // remains.
    EXPECT_EQ(failure([&] { users::remove(f.db(), "Ravi"); }), only);
    users::remove(f.db(), "Meena");
    EXPECT_TRUE(users::login_required(f.db()));
    // The lone Administrator as the only user may go; the company then asks for no login.
    users::remove(f.db(), "Ravi");
    // With the table empty, login_required is false again and anyone may open the company.
    EXPECT_FALSE(users::login_required(f.db()));
    EXPECT_TRUE(users::list(f.db()).empty());
}

TEST(Users, SecretsNeverShown) {
    UsersFile f;
    const std::string secret = "Zq9-secret-77";
    f.admin("Ravi", secret);
    // The three refusals are for a duplicate name, demoting the only Administrator and a blank
    // name, and each carries the typed secret as its password.
    for (const std::string& msg : {
             failure([&] { users::save(f.db(), "", user("Ravi", "viewer"), secret); }),
             failure([&] { users::save(f.db(), "Ravi", user("Ravi", "viewer"), secret); }),
             failure([&] { users::save(f.db(), "", user("", "viewer"), secret); }),
         }) {
        EXPECT_FALSE(msg.empty());
        EXPECT_EQ(msg.find(secret), std::string::npos) << msg;
    }
    // The plain password never reaches the hash or salt columns, not even in part.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM app_users WHERE hash LIKE '%Zq9%' OR salt LIKE '%Zq9%'"), 0);
}

// --- the App with the user hooks ---

struct LoginScreen : Screen {
    // Stub login screen: its title is what the App test looks for, and key returns true so every
    // key is taken while it is on top.
    std::string title() override { return "Login"; }
    void draw(Painter&, Rect) override {}
    bool key(const Key&) override { return true; }
    bool is_popup() override { return true; }
};

struct AppCompany {
    CompanyFixture company;
    ManualWindow window;
    App app{window};
    // The setup order matters: sound is silenced and the crash log goes into the fixture's folder
    // before the App is wired to the window and folders. The user hooks are installed first and
    // their login hook is then replaced by the stub, and the fixture's books are closed so that
    // open_company opens the file itself.
    AppCompany() {
        set_sound_output([](int, const std::string&) {});
        set_crash_log_path(company.dir.file("crash.log"));
        window.set_handler(&app);
        app.set_folders(company.dir.path().string());
        install_user_hooks(app);
        app.hooks.login = [](App&) { return std::make_unique<LoginScreen>(); };
        company.books.close();
    }
};

TEST(UsersInApp, OpeningAsksForALoginOnlyWithActiveUsers) {
    AppCompany a;
    a.app.open_company(a.company.file);
    // With no users, opening goes straight in without a login screen.
    EXPECT_TRUE(a.app.company_open);  // no users: straight in
    // The Administrator is saved through the App's own database, so the next open sees an active
    // user.
    users::save(a.app.books.db, "", user("Ravi", "admin"), "ravi-pw");
    a.app.open_company(a.company.file);
    // The company stays closed while the login screen waits on top.
    EXPECT_FALSE(a.app.company_open);
    ASSERT_NE(a.app.top(), nullptr);
    EXPECT_EQ(a.app.top()->title(), "Login");
    // login_done opens the company and sets the welcome text and the permissions from the role's
    // set.
    a.app.login_done("Ravi", "admin");
    EXPECT_TRUE(a.app.company_open);
    EXPECT_EQ(a.app.message_text, "Welcome, Ravi (Administrator)");
    EXPECT_EQ(a.app.permissions, users::permissions("admin"));
}

TEST(UsersInApp, EachRoleIsAllowedAndRefusedItsRights) {
    AppCompany a;
    a.app.open_company(a.company.file);
    const std::vector<std::string> rights = {"view_reports",   "enter_vouchers", "alter_vouchers", "delete_vouchers",
                                             "manage_masters", "import_data",    "backup_data",    "restore_data",
                                             "manage_users",   "alter_company"};
    struct Case {
        std::string role;
        // Each letter lines up with the rights list by index, so "xx..x....." gives data_entry
        // view_reports, enter_vouchers and manage_masters.
        std::string granted;  // one letter per right above: x granted
    } cases[] = {
        {"admin", "xxxxxxxxxx"},
        {"accountant", "xxxxxxx..."},
        {"data_entry", "xx..x....."},
        {"viewer", "x........."},
        {"clerk", ".........."}  // an unknown role holds nothing,
    };
    for (const Case& c : cases) {
        a.app.set_login("Someone", c.role);
        for (size_t i = 0; i < rights.size(); ++i) {
            const std::string refused = failure([&] { a.app.require(rights[i]); });
            if (c.granted[i] == 'x') {
                EXPECT_EQ(refused, "") << c.role << " " << rights[i];
            } else {
                // Refusals start with the role's label; an unknown role such as "clerk" shows its
                // raw key, because role_label returns unknown keys as they are.
                EXPECT_EQ(refused.rfind("Your role (" + users::role_label(c.role) + ") cannot ", 0), 0u)
                    << c.role << " " << rights[i] << ": " << refused;
            }
            // can and require must agree on every right for every role.
            EXPECT_EQ(a.app.can(rights[i]), c.granted[i] == 'x') << c.role << " " << rights[i];
        }
    }
    a.app.set_login("Meena", "viewer");
    EXPECT_EQ(failure([&] { a.app.require("enter_vouchers"); }),
              "Your role (Viewer (reports only)) cannot enter vouchers in this company");
    // The books refuse the change itself, with the same words.
    Ledger l;
    l.name = "New Party";
    // The ledger is otherwise valid, so the only reason for refusal is the viewer role of the
    // login.
    l.grp = a.app.books.group_by_name("Sundry Debtors")->id;
    EXPECT_EQ(failure([&] { a.app.books.save_ledger(l); }),
              "Your role (Viewer (reports only)) cannot create or alter masters in this company");
    // The refused save left no ledger of that name.
    EXPECT_EQ(a.app.books.ledger_by_name("New Party"), nullptr);
}

}  // namespace

}  // namespace users_test
