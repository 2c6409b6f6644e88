#pragma once
// The standard security handler: decides whether a password opens a locked PDF (as its user
// or its owner password), computes the file key, and decrypts strings and streams as objects
// are loaded. Revisions 2 to 4 (RC4 and AES-128, keys from MD5) and 5 to 6 (AES-256 with
// SHA-2 password hashes); files locked with a certificate are refused.
#include <stdexcept>
#include <string>

#include "bank/pdf/document.h"

namespace pdf {

// The password is missing ("This PDF has a password") or wrong ("The password is not correct").
class NeedPassword : public std::runtime_error {
public:
    explicit NeedPassword(bool wrong)
        : std::runtime_error(wrong ? "The password is not correct" : "This PDF has a password"), wrong_password(wrong) {}
    bool wrong_password;
};

// What the password is tested against, read from the encryption dictionary.
struct SecurityValues {
    int32_t R = 2;
    std::string O, U;
    int32_t P = 0;
    std::string id;      // the first file identifier
    int key_length = 5;  // bytes
    bool encrypt_metadata = true;
};

// Sets up decryption for `password`; returns normally when the file is not encrypted or the
// password opens it. Throws "This PDF is locked with a certificate - it cannot be read" or
// NeedPassword.
void setup_security(Doc& doc, const std::string& password);
std::string file_key(const SecurityValues& values, const std::string& password);
bool check_password(int32_t R, const std::string& U, const std::string& id, const std::string& key);
std::string hash_r6(const std::string& password, const std::string& salt, const std::string& user_data, bool full);
std::string decrypt_object(const Doc& doc, const std::string& bytes, int32_t num, int32_t gen);
void decrypt_strings(const Doc& doc, Obj& obj, int32_t num, int32_t gen);

}  // namespace pdf
