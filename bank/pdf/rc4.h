#pragma once
// RC4: the stream cipher of password-protected PDF files of revisions 2 to 4.
#include <string>
#include <string_view>

namespace pdf {

// `data` combined with the key stream of `key`; the same call encrypts and decrypts. An empty
// key returns the bytes unchanged.
std::string rc4(std::string_view key, std::string_view data);

}  // namespace pdf
