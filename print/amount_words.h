#pragma once
// Amounts in words on the Indian scale, as Indian commercial documents state their totals:
// "Indian Rupees One Crore Twenty Three Lakh ... and Ninety paise Only".
#include <cstdint>
#include <string>

// "Indian Rupees " + the rupees in words (+ " and " + the paise in words + " paise" when there
// are paise) + " Only". The sign is not printed.
std::string amount_in_words(int64_t paise);
// "INR " and the words of amount_in_words without their opening "Indian Rupees ", as printed
// under voucher and invoice totals.
std::string inr_words(int64_t paise);
// n in words (crore, lakh, thousand, hundred); "Zero" for 0.
std::string number_words(uint64_t n);
// 0 to 99 in words; empty for 0.
std::string words_below_hundred(int n);
