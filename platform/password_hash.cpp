#include "platform/password_hash.h"

#include <sodium.h>

#include <cstddef>
#include <stdexcept>

#include "platform/sodium_ready.h"

namespace {

constexpr const char kPrefix[] = crypto_pwhash_argon2id_STRPREFIX;
// The 32-byte digest the library makes, in unpadded base64.
constexpr std::size_t kDigestDigits = 43;

void need_sodium() {
    if (!sodium_ready()) throw std::runtime_error("Passwords cannot be checked on this PC (no random source)");
}

}  // namespace

std::string password_hash(const std::string& password) {
    need_sodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("Not enough memory to protect the password - close other programs and try again");
    return out;
}

bool is_password_hash(std::string_view stored) { return stored.substr(0, sizeof kPrefix - 1) == kPrefix; }

bool password_matches(const std::string& stored, const std::string& password) {
    need_sodium();
    // The library reads the stored text up to its terminating zero.
    if (!is_password_hash(stored) || stored.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

bool password_hash_outdated(const std::string& stored) {
    need_sodium();
    if (!is_password_hash(stored) || stored.size() >= crypto_pwhash_STRBYTES) return true;
    // The library does not look at the digest's length: a hash cut short whose last digit
    // happens to end on a whole byte reads as a shorter digest made with today's limits.
    if (stored.size() - stored.rfind('$') - 1 != kDigestDigits) return true;
    return crypto_pwhash_str_needs_rehash(stored.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}
