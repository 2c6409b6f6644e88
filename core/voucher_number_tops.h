#pragma once
// Each voucher type's highest number kept in the company file, so the first new voucher of a
// session finds its number with one look-up instead of reading every number of the type.
//
// The table voucher_number_tops: vtype -> highest, the largest number part (number_part, core/
// voucher_numbers.h) among the type's vouchers, read with the type's present prefix and suffix;
// -1 when none of them has one. A type without a row is not known: the number is found by
// reading the type's numbers, and the next save of that type puts the row back
// (Books::keep_number_top).
//
// Triggers keep it in the same transaction as any write to vouchers or voucher types: a new
// number raises the row; taking away the number that was the highest (a deletion, an
// alteration, a renumbering) removes the row, since the next highest is not known without
// reading them all; a new prefix or suffix reads the type's numbers again.
#include <cstdint>
#include <optional>
#include <string>

#include "core/db.h"
#include "core/kept_tables.h"

// The start of the names of its triggers (drop_kept_triggers).
inline constexpr char kNumberTopsTriggers[] = "vnt";
extern const KeptTables kVoucherNumberTops;

// The kept highest number part of the type, when the row is there and was read with this
// prefix and suffix (the type's as the file holds them).
std::optional<int64_t> kept_number_top(Db& db, int64_t vtype, const std::string& prefix, const std::string& suffix);
// True when the file has a row for the type.
bool number_top_kept(Db& db, int64_t vtype);
// Puts back the row of a type that has none, with the highest found by reading its numbers
// under this prefix and suffix; nothing when the file's type has another prefix or suffix by now.
void put_number_top(Db& db, int64_t vtype, const std::string& prefix, const std::string& suffix, int64_t highest);
