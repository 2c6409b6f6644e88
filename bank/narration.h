#pragma once
// Pure readers of a statement row's narration: the joining of narration pieces, the UPI and
// IMPS/NEFT/RTGS patterns, the party key ("the same party" across rows and imports), the UPI
// id, a readable party name and the keyword class of a row.
#include <initializer_list>
#include <string>

#include "core/bank_records.h"

struct NarrationParts {
    std::string name;
    std::string bank;
    std::string account;
};

// Joins a continuation piece to a narration being collected; `previous` remembers the piece.
void append_narration_piece(std::string& text, std::string& previous, const std::string& piece);
bool parse_upi_narration(const std::string& narration, NarrationParts& parts);
bool parse_imps_narration(const std::string& narration, NarrationParts& parts);
std::string party_key(const std::string& narration);
// The party key when it holds "@", else "".
std::string upi_id(const std::string& narration);
std::string party_name(const std::string& narration);
bool is_upi_text(const std::string& narration);
// Whether any of the parts occurs in the text (narrations are compared in upper case).
bool contains_any(const std::string& text, std::initializer_list<const char*> parts);
// Whether the part occurs in the text as it stands.
bool contains_part(const std::string& text, const char* part);
// "loan", "interest", "cash", "upi", "emi", "charges" or "".
std::string classify_narration(const BankRow& row);
