#include "reports/money_parse.h"

#include <string>

#include "core/typed_number.h"

// A report cell holds amount text as a typed amount does: one reader for both.
int64_t parse_money(const char* text, size_t length, bool* ok) { return parse_amount(std::string(text, length), ok); }
