#pragma once
// Voucher numbers as the numbering of their type writes them, and changing a stored voucher's
// number together with everything that carries it.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/db.h"

// "Automatic", "Automatic (Manual Override)" and "Multi-user Auto": the methods under which
// the program gives new vouchers their numbers.
bool automatic_numbering(const std::string& method);

// The numeric part of a number written with that prefix and suffix; -1 when it has none.
int64_t number_part(std::string_view number, std::string_view prefix, std::string_view suffix);

// The number n as a type with that prefix, width (held to 0..9 digits, zeros in front) and
// suffix writes it.
std::string voucher_number_text(const std::string& prefix, int32_t width, const std::string& suffix, int64_t n);

// Gives the stored voucher the number `to` in place of `from`, inside the caller's
// transaction; so do its own bills named by the old number, the Agst Ref bills of other
// vouchers that settle them (those vouchers are queued for upload: no row of theirs that a
// trigger watches changes) and the order and tracking numbers of its lines.
void change_voucher_number(Db& db, int64_t voucher, const std::string& from, const std::string& to);
