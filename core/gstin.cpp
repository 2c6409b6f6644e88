/*
 * Works out and checks the GSTIN check character from a weighted base-36 sum over the first
 * fourteen characters.
 */
#include "core/gstin.h"

namespace {
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

int alphabet_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}
}  // namespace

char gstin_check_char(std::string_view gstin) {
    if (gstin.size() < 14) return '\0';
    int sum = 0;
    for (int i = 0; i < 14; ++i) {
        int value = alphabet_value(gstin[i]);
        if (value < 0) return '\0';
        int p = value * (i % 2 == 0 ? 1 : 2);
        // Odd positions weigh 2, and the product is folded to the sum of its base-36 digits. Z
        // (35) at an odd position gives 70, which adds 1 + 34 = 35.
        sum += p / 36 + p % 36;
    }
    // The outer % 36 turns a sum that is a multiple of 36 into '0' rather than index 36.
    return kAlphabet[(36 - sum % 36) % 36];
}

bool gstin_valid(std::string_view gstin) {
    if (gstin.size() != 15) return false;
    char check = gstin_check_char(gstin);
    return check != '\0' && gstin[14] == check;
}
