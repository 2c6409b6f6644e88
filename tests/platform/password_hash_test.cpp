// Argon2id password hashes: made fresh each time, checked in libsodium's text form, and
// known as outdated when made with weaker limits than today's.
#include "platform/password_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace password_hash_test {

namespace {

// "ravi-pw" at 8 KiB and one pass.
const char* const kWeak =
    "$argon2id$v=19$m=8,t=1,p=1$IvSUM4he9+p+jN2GdgfucA$UCM3nmmBzOZUWAwY3JRJFWECspH3Q7EBvHjBWX483Bo";

TEST(PasswordHash, MadeFreshAndCheckedInItsTextForm) {
    const std::string a = password_hash("ravi-pw"), b = password_hash("ravi-pw");
    EXPECT_EQ(a.rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0), 0u) << a;
    EXPECT_NE(a, b);  // a salt of its own each time
    // Cut short to a digest that still decodes whole (its last digit carries no spare bits).
    std::string cut_whole = a.substr(0, a.size() - 5);
    cut_whole.back() = 'A';
    struct Case {
        std::string stored, password;
        bool matches, ours, outdated;
    };
    const Case cases[] = {
        {a, "ravi-pw", true, true, false},
        {b, "ravi-pw", true, true, false},
        {a, "ravi-pW", false, true, false},
        {a, "", false, true, false},
        {kWeak, "ravi-pw", true, true, true},
        {kWeak, "x", false, true, true},
        // The PBKDF2 digits of before, a cut hash and text that is no hash at all.
        {"7047a6cafbd45aeb33650f43d152c21c92b153259bb0df803d39d78bfea38a77", "password", false, false, true},
        {a.substr(0, a.size() - 5), "ravi-pw", false, true, true},
        {cut_whole, "ravi-pw", false, true, true},
        {"$argon2id$", "", false, true, true},
        {"", "", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored + " / " + c.password);
        EXPECT_EQ(password_matches(c.stored, c.password), c.matches);
        EXPECT_EQ(is_password_hash(c.stored), c.ours);
        EXPECT_EQ(password_hash_outdated(c.stored), c.outdated);
    }
    // Any bytes may be a password, a zero byte inside one included.
    const std::string odd("a\0b\xE0\xA4\xAE", 6);
    const std::string h = password_hash(odd);
    EXPECT_TRUE(password_matches(h, odd));
    EXPECT_FALSE(password_matches(h, "a"));
}

}  // namespace

}  // namespace password_hash_test
