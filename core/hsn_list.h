#pragma once
// The GST list of HSN codes (goods) and SAC codes (services) with their descriptions: one
// process-wide table, filled once at start-up and only read afterwards, so any thread may
// read it without a lock.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct HsnEntry {
    char kind = 'H';          // 'H' goods (HSN code), 'S' a service (SAC code)
    std::string code;         // digits
    std::string description;  // UTF-8
};

// Replaces the list with the entries of `text`: one per line, "kind<TAB>code<TAB>description".
// Lines with fewer than two tabs or an empty code are skipped.
void hsn_load(std::string_view text);
// Start-up: `blob` is the packed list (4-byte little-endian size of the text, then raw
// DEFLATE). Unpacks and loads it; any failure is swallowed and leaves the list empty.
// Returns whether the list is loaded.
bool hsn_load_packed(std::string_view blob) noexcept;
bool hsn_loaded();
// The entry of exactly this code (the first one when listed twice), or nullptr. The pointer
// stays valid until the list is loaded again.
const HsnEntry* hsn_find(std::string_view code);
// "" when the code is acceptable for a stock item of this kind, else the message to show.
std::string hsn_check(std::string_view code, bool is_service);
// Suggested GST rates in percent for the code's chapter (its first two digits), the usual
// one first; empty when the code does not begin with two digits.
std::vector<double> hsn_rates(std::string_view code);
// Up to `max` entries in list order: by code prefix for an all-digit query, else by
// description text (case-insensitive); an empty query matches every entry.
std::vector<HsnEntry> hsn_search(std::string_view query, size_t max);
