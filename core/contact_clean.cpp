/*
 * Turns typed phone numbers and e-mail addresses into ", "-joined lists. clean_phones splits on
 * ',', '/' and ';' and hands each run of digits to add_phone; clean_emails splits on ',' and ';'
 * and hands each piece to add_email. Each single-entry function checks one entry, throws the
 * form's message on failure and appends through append.
 */
#include "core/contact_clean.h"

#include <stdexcept>

#include "core/text_fold.h"

namespace {

// The separator goes only between entries, so the first entry starts the list bare.
void append(std::string& list, const std::string& entry) {
    if (!list.empty()) list += ", ";
    list += entry;
}

}  // namespace

// "+91 98290-12345 / 0141 2345678" gives "9829012345, 1412345678".
std::string clean_phones(const std::string& text) {
    std::string list, digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == ',' || c == '/' || c == ';') {
            // Empty digits between two separators add nothing, so "9829012345,," passes with one
            // number.
            add_phone(list, digits);
            digits.clear();
        } else if (c == ' ' || c == '(' || c == ')' || c == '+' || c == '-') {
            continue;
        } else {
            throw std::runtime_error("Phone / mobile can have only digits");
        }
    }
    add_phone(list, digits);
    return list;
}

void add_phone(std::string& list, const std::string& digits) {
    if (digits.empty()) return;
    // Callers outside clean_phones may hand over raw text: letters are no phone number.
    for (char c : digits)
        if (c < '0' || c > '9') throw std::runtime_error("Phone / mobile can have only digits");
    std::string number = digits;
    if (number.size() == 12 && number.starts_with("91"))
        number.erase(0, 2);
    else if (number.size() == 11 && number[0] == '0')
        number.erase(0, 1);
    // The message shows the digits as given, before any prefix was dropped.
    if (number.size() != 10) throw std::runtime_error("Phone / mobile should have 10 digits (" + digits + ")");
    append(list, number);
}

std::string clean_emails(const std::string& text) {
    std::string list;
    size_t start = 0;
    while (true) {
        size_t cut = text.find_first_of(",;", start);
        // Empty text yields one empty piece, which add_email ignores, so the result is "".
        add_email(list, text.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
    return list;
}

void add_email(std::string& list, const std::string& address) {
    size_t b = address.find_first_not_of(' ');
    if (b == std::string::npos) return;
    size_t e = address.find_last_not_of(' ');
    std::string addr = lower(address.substr(b, e - b + 1));

    size_t at = addr.find('@');
    // Exactly one '@', not first, and no space inside once the ends are trimmed.
    bool ok = at != std::string::npos && at > 0 && addr.find('@', at + 1) == std::string::npos &&
              addr.find(' ') == std::string::npos;
    if (ok) {
        // A '.' with at least one character between it and the at sign, and one after it.
        size_t dot = addr.find('.', at + 2);
        ok = dot != std::string::npos && dot + 1 < addr.size() && addr.back() != '.';
    }
    if (!ok) throw std::runtime_error("E-mail should be like name@example.com (" + addr + ")");
    append(list, addr);
}
