#pragma once
// The local users of one company: the app_users table of its books, salted password hashes,
// the four roles with their rights, and the rules that keep the company manageable (the first
// user is an active Administrator; the last active Administrator is never demoted or switched
// off, and is removed only as the last user). Every call reads the table afresh.
#include <set>
#include <string>
#include <vector>

#include "core/db.h"

namespace users {

struct User {
    std::string name;
    std::string role;
    bool active = true;
    std::string last_login;
};

// "admin", "accountant", "data_entry", "viewer": the order of every role list.
const std::vector<std::string>& roles();
// "Administrator" ... ; any other text comes back unchanged.
std::string role_label(const std::string& role);
// The role whose label or key is exactly the text; "" when none.
std::string role_from_label(const std::string& text);
// The rights of the role; empty for an unknown or empty role.
std::set<std::string> permissions(const std::string& role);

// PBKDF2-HMAC-SHA-256 of the password over the salt text, 20000 rounds: 64 hexadecimal digits.
// Passwords were kept this way before Argon2id (platform/password_hash.h), which every new or
// changed password gets; a user whose row still holds such a hash gets an Argon2id one at the
// next right login.
std::string hash_password(const std::string& password, const std::string& salt);

void ensure_table(Db& db);
// Active Administrators other than that user.
int other_admins(Db& db, const std::string& name);
// The role of an active user whose name and password are right; "" otherwise (never throws
// for a wrong name or password). A right login records its time, and stores the password's hash
// afresh when it was made the old way.
std::string check_login(Db& db, const std::string& name, const std::string& password);
// The same role, read without writing anything (books that may only be read): nothing is
// recorded. The table must be there.
std::string role_of_login(Db& db, const std::string& name, const std::string& password);
// Creates the user (old name empty or unknown) or alters the user of the old name. An empty
// password keeps the old one when altering. Throws the rule it breaks; writes nothing then.
void save(Db& db, const std::string& old_name, const User& user, const std::string& password);
// Administrators first, then the others, each by name without regard to letter case.
std::vector<User> list(Db& db);
// True when at least one user is active.
bool login_required(Db& db);
void remove(Db& db, const std::string& name);

}  // namespace users
