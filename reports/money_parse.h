#pragma once
// Reading an amount back from the text of a report cell.
#include <cstddef>
#include <cstdint>

// Paise of a text such as "1,23,456.78" or "(-)5.00": commas and blanks dropped, "(-)" a minus
// sign; the rest must be a whole decimal number. Unreadable text gives 0 and clears ok.
int64_t parse_money(const char* text, size_t length, bool* ok = nullptr);
