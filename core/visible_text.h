#pragma once
// Text from outside (a sheet, a file) as a message or a preview line shows it: a control
// character would cut the line where it stands or draw as nothing, so none is passed on.
#include <string>

// Tab, line feed and carriage return become a space; every other control character (below
// 0x20, and DEL) becomes U+FFFD, the replacement mark. Everything else is kept as it is.
std::string visible_text(const std::string& text);
// True when the text holds any control character (tab, line feed and carriage return too).
bool has_control_character(const std::string& text);
