#pragma once
// Escaping of texts written into HTML and XML documents (SpreadsheetML, .xlsx parts).
#include <string>
#include <string_view>

// "&", "<", ">" and the double quote become entity references; the apostrophe stays. So the
// document stays well-formed whatever the books hold, control characters that XML 1.0 cannot
// carry (all below 0x20 but tab, line feed and carriage return) are dropped and bytes that are
// not valid UTF-8 become U+FFFD.
std::string markup_escape(std::string_view text);
