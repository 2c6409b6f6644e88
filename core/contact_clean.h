#pragma once
// Cleaning of typed phone numbers and e-mail addresses into lists joined by ", ".
// Bad input throws std::runtime_error with the message the form shows.
#include <string>

// Digits collected; ',' '/' ';' end a number; ' ' '(' ')' '+' '-' are skipped; anything else
// throws "Phone / mobile can have only digits". Each number goes through add_phone.
std::string clean_phones(const std::string& text);
// Appends one number: 91 before 12 digits and 0 before 11 digits are dropped, then it must
// have 10 digits. Empty digits add nothing.
void add_phone(std::string& list, const std::string& digits);
// Each piece between ',' and ';' goes through add_email.
std::string clean_emails(const std::string& text);
// Appends one address, trimmed of spaces and lower-cased; a blank address adds nothing.
void add_email(std::string& list, const std::string& address);
