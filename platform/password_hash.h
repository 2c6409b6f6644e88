#pragma once
// Passwords kept as Argon2id hashes in libsodium's text form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"): the text carries its own random salt and
// the work limits it was made with, so it alone is enough to check a password later.
#include <string>
#include <string_view>

// The hash of a password at libsodium's interactive limits. Throws when the system cannot
// give the memory the hash needs.
std::string password_hash(const std::string& password);

// True when the stored text is such a hash (whatever limits it was made with).
bool is_password_hash(std::string_view stored);

// True when the password gives the stored hash. The comparison takes the same time wherever
// the texts first differ.
bool password_matches(const std::string& stored, const std::string& password);

// True when the stored hash was made with other limits than password_hash uses today, so it
// should be made again while the password is at hand.
bool password_hash_outdated(const std::string& stored);
