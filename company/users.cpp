/*
 * Keeps the users of a company's file in table app_users and answers logins against it. New
 * passwords are stored as password_hash text with an empty salt column; older rows hold a salt and
 * hex PBKDF2 digits, which check_login replaces on the next right login. The functions that change
 * or list users create the table first when it is absent. save refuses to demote or deactivate the
 * only active Administrator, and remove refuses to delete him while other users remain. Roles map
 * to fixed permission sets.
 */
#include "company/users.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "core/hex_text.h"
#include "core/sha256.h"
#include "core/text_fold.h"
#include "platform/password_hash.h"

namespace users {

namespace {

// hash_password makes one HMAC before its loop and 19999 in it, 20000 in all.
constexpr int kRounds = 20000;
// Counted by size(), so this is bytes, not characters.
constexpr size_t kMinPassword = 4;

int64_t count_named(Db& db, const std::string& name) {
    // The name column's NOCASE collation applies, so "Ana" also counts a row stored as "ana". No
    // row counts as 0.
    Stmt s(db, "SELECT COUNT(*) FROM app_users WHERE name=?");
    s.bind(name);
    return s.step() ? sqlite3_column_int64(s.stmt, 0) : 0;
}

int64_t count_all(Db& db) {
    Stmt s(db, "SELECT COUNT(*) FROM app_users");
    return s.step() ? sqlite3_column_int64(s.stmt, 0) : 0;
}

// Whether the user of that name is an active Administrator; false when there is no such user.
bool active_admin(Db& db, const std::string& name, bool* found = nullptr) {
    Stmt s(db, "SELECT role, active FROM app_users WHERE name=?");
    s.bind(name);
    const bool row = s.step();
    if (found) *found = row;
    // The role must be exactly "admin", and any nonzero active value counts as active.
    return row && column_text(s.stmt, 0) == "admin" && sqlite3_column_int64(s.stmt, 1) != 0;
}

// Whether the password gives the stored hash: an Argon2id text, or the salted PBKDF2 digits
// passwords were kept as before it.
bool right_password(const std::string& password, const std::string& salt, const std::string& stored);

// Checks a password against a hash of no user, so an unknown name costs what a wrong password
// costs. Made once, at the first such check.
void spend_a_check(const std::string& password) {
    static const std::string nobody = password_hash("nobody's password");
    (void)password_matches(nobody, password);
}

// Compares every byte whatever the first difference, so the time does not tell where it is.
bool same_secret(const std::string& a, const std::string& b) {
    // Different lengths make d nonzero from the start; only the common prefix is compared byte by
    // byte, so "ab" against "abc" gives d = 1.
    uint32_t d = static_cast<uint32_t>(a.size()) ^ static_cast<uint32_t>(b.size());
    if (!a.empty() && !b.empty()) {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) d |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    }
    return d == 0;
}

bool right_password(const std::string& password, const std::string& salt, const std::string& stored) {
    // Anything not recognised as a password hash is taken as hex PBKDF2 digits made with the row's
    // salt.
    if (is_password_hash(stored)) return password_matches(stored, password);
    return same_secret(hash_password(password, salt), stored);
}

}  // namespace

const std::vector<std::string>& roles() {
    // Also the order in which role_from_label searches.
    static const std::vector<std::string> keys = {"admin", "accountant", "data_entry", "viewer"};
    return keys;
}

std::string role_label(const std::string& role) {
    if (role == "admin") return "Administrator";
    if (role == "accountant") return "Accountant";
    if (role == "data_entry") return "Data Entry";
    if (role == "viewer") return "Viewer (reports only)";
    // An unknown role is shown as its own key.
    return role;
}

std::string role_from_label(const std::string& text) {
    // Accepts either form, so "Data Entry" and "data_entry" both give "data_entry"; any other text
    // gives "".
    for (const std::string& r : roles())
        if (role_label(r) == text || r == text) return r;
    return "";
}

std::set<std::string> permissions(const std::string& role) {
    if (role == "admin")
        return {"view_reports", "enter_vouchers", "alter_vouchers", "delete_vouchers", "manage_masters",
                "import_data",  "backup_data",    "restore_data",   "manage_users",    "alter_company"};
    if (role == "accountant")
        return {"view_reports", "enter_vouchers", "alter_vouchers", "delete_vouchers",
                "manage_masters", "import_data", "backup_data"};
    if (role == "data_entry") return {"view_reports", "enter_vouchers", "manage_masters"};
    if (role == "viewer") return {"view_reports"};
    // An unknown role has no rights, and save reads that as no role chosen.
    return {};
}

std::string hash_password(const std::string& password, const std::string& salt) {
    // One block of 32 bytes is exactly the key length wanted.
    std::string u = hmac_sha256(password, salt + std::string("\0\0\0\1", 4));
    std::string block = u;
    for (int round = 1; round < kRounds; ++round) {
        u = hmac_sha256(password, u);
        // Each round's HMAC is XORed into the running block.
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(block[i] ^ u[i]);
    }
    // 32 bytes give 64 hex characters.
    return to_hex(block.substr(0, 32));
}

void ensure_table(Db& db) {
    // With a NOCASE primary key, names that differ only in case are one user. last_login stays ''
    // until the first login.
    sql_check(db.handle,
              "CREATE TABLE IF NOT EXISTS app_users(name TEXT PRIMARY KEY COLLATE NOCASE, role TEXT NOT NULL, salt "
              "TEXT NOT NULL, hash TEXT NOT NULL, active INTEGER NOT NULL DEFAULT 1, created TEXT DEFAULT "
              "(datetime('now','localtime')), last_login TEXT DEFAULT '')");
}

int other_admins(Db& db, const std::string& name) {
    // Counts active Administrators other than name, with case ignored; save and remove both use
    // it.
    Stmt s(db, "SELECT COUNT(*) FROM app_users WHERE role='admin' AND active=1 AND name<>? COLLATE NOCASE");
    s.bind(name);
    return s.step() ? static_cast<int>(sqlite3_column_int64(s.stmt, 0)) : 0;
}

namespace {

// The row of an active user whose name and password are right, read without writing; found
// false otherwise.
struct LoginRow {
    bool found = false;
    std::string role, stored, name;
};

LoginRow right_login(Db& db, const std::string& name, const std::string& password) {
    LoginRow row;
    std::string salt;
    {
        Stmt s(db, "SELECT role, salt, hash, name FROM app_users WHERE name=? AND active=1");
        // The typed name is trimmed, and only active users can match.
        s.bind(trim(name));
        if (s.step()) {
            row.found = true;
            row.role = column_text(s.stmt, 0);
            salt = column_text(s.stmt, 1);
            row.stored = column_text(s.stmt, 2);
            // The stored spelling is kept, so the later updates find the row whatever case was
            // typed.
            row.name = column_text(s.stmt, 3);
        }
    }
    if (!row.found) {
        spend_a_check(password);
        return row;
    }
    // A wrong password gives a fresh row, found false with an empty role, the same as an unknown
    // name.
    if (!right_password(password, salt, row.stored)) return LoginRow{};
    return row;
}

}  // namespace

std::string check_login(Db& db, const std::string& name, const std::string& password) {
    ensure_table(db);
    const LoginRow row = right_login(db, name, password);
    // An empty role means refused, and nothing is written then.
    if (!row.found) return "";
    // A hash made the old way, or with weaker limits than today's, is made again now that the
    // password is at hand.
    if (password_hash_outdated(row.stored)) {
        // The new hash carries its own salt, so the salt column is cleared.
        Stmt h(db, "UPDATE app_users SET salt='', hash=? WHERE name=?");
        h.bind(password_hash(password)).bind(row.name);
        h.run();
    }
    // Stamped on every right login.
    Stmt u(db, "UPDATE app_users SET last_login=datetime('now','localtime') WHERE name=?");
    u.bind(row.name);
    u.run();
    return row.role;
}

std::string role_of_login(Db& db, const std::string& name, const std::string& password) {
    // The same check without creating the table or writing anything; "" when refused.
    return right_login(db, name, password).role;
}

void save(Db& db, const std::string& old_name, const User& user, const std::string& password) {
    ensure_table(db);
    const std::string name = trim(user.name);
    require(!name.empty(), "User name cannot be blank");
    // The role must be one of the four keys.
    require(!permissions(user.role).empty(), "Choose a role");
    // True only when old_name is given and still names a row.
    const bool exists = !old_name.empty() && count_named(db, old_name) > 0;
    if (count_all(db) == 0) {
        require(user.role == "admin", "The first user must be an Administrator (who manages the other users)");
        // A first Administrator who cannot log in would leave the next users with nobody able
        // to manage them.
        require(user.active, "The first Administrator must be able to log in (he manages the other users)");
    }
    // A rename that changes only case skips this check, so "ana" to "Ana" is allowed although
    // count_named would find the row itself.
    if (old_name.empty() || lower(name) != lower(old_name))
        require(count_named(db, name) == 0, "A user named " + name + " already exists");

    if (exists) {
        // Saving this user as anything but an active Administrator must leave another active
        // Administrator.
        if (!(user.role == "admin" && user.active))
            require(!(active_admin(db, old_name) && other_admins(db, old_name) == 0),
                    "This is the only Administrator: make another Administrator first");
        // An empty password keeps the stored hash and salt.
        if (password.empty()) {
            Stmt s(db, "UPDATE app_users SET name=?, role=?, active=? WHERE name=?");
            s.bind(name).bind(user.role).bind(user.active ? 1 : 0).bind(old_name);
            s.run();
            return;
        }
        require(password.size() >= kMinPassword, "The password needs at least 4 characters");
        // The Argon2id text carries its own salt: the salt column stays empty.
        Stmt s(db, "UPDATE app_users SET name=?, role=?, active=?, salt='', hash=? WHERE name=?");
        s.bind(name).bind(user.role).bind(user.active ? 1 : 0).bind(password_hash(password)).bind(old_name);
        s.run();
        return;
    }
    // A new user always needs a password.
    require(!password.empty(), "Give the new user a password");
    require(password.size() >= kMinPassword, "The password needs at least 4 characters");
    Stmt s(db, "INSERT INTO app_users(name, role, salt, hash, active) VALUES(?,?,'',?,?)");
    s.bind(name).bind(user.role).bind(password_hash(password)).bind(user.active ? 1 : 0);
    s.run();
}

std::vector<User> list(Db& db) {
    ensure_table(db);
    std::vector<User> out;
    Stmt s(db,
           "SELECT name, role, active, COALESCE(last_login,'') FROM app_users ORDER BY CASE role WHEN 'admin' THEN 0 "
           "ELSE 1 END, name COLLATE NOCASE");
    while (s.step()) {
        User u;
        u.name = column_text(s.stmt, 0);
        u.role = column_text(s.stmt, 1);
        u.active = sqlite3_column_int64(s.stmt, 2) != 0;
        u.last_login = column_text(s.stmt, 3);
        out.push_back(std::move(u));
    }
    return out;
}

bool login_required(Db& db) {
    ensure_table(db);
    Stmt s(db, "SELECT COUNT(*) FROM app_users WHERE active=1");
    // With no active users, opening needs no login.
    return s.step() && sqlite3_column_int64(s.stmt, 0) > 0;
}

void remove(Db& db, const std::string& name) {
    ensure_table(db);
    bool found = false;
    const bool admin = active_admin(db, name, &found);
    require(found, "No user named " + name);
    const bool last_admin = admin && other_admins(db, name) == 0;
    // The last active Administrator can be removed only when he is the sole user: with count_all =
    // 1 the delete goes ahead, with 2 it is refused.
    require(!(last_admin && count_all(db) > 1),
            "This is the only Administrator: remove the other users first, or make another Administrator");
    Stmt s(db, "DELETE FROM app_users WHERE name=?");
    s.bind(name);
    s.run();
}

}  // namespace users
