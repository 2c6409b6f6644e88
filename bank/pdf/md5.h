#pragma once
// MD5 (RFC 1321): the key computations of password-protected PDF files of revisions 2 to 4.
#include <string>
#include <string_view>

namespace pdf {

// The 16-byte digest, raw bytes.
std::string md5(std::string_view data);

}  // namespace pdf
