#pragma once
// The cross-reference map and trailer of a PDF file: read from the last `startxref` through
// the chain of sections (classic tables, cross-reference streams, hybrid files), and rebuilt
// by scanning the whole file for object headers when that chain leads nowhere.
#include <cstdint>
#include <set>
#include <string>

#include "bank/pdf/document.h"

namespace pdf {

// A chain of sections deeper than this (through Prev and XRefStm) is not followed further.
inline constexpr int kMaxXrefChain = 64;

// Fills `xref` and `trailer`; throws "This is not a PDF file, or it is damaged" when no
// trailer can be found.
void open_xref(Doc& doc);
void read_xref(Doc& doc, int64_t offset, std::set<int64_t>& visited, int depth = 0);
void recover(Doc& doc);
bool is_encrypted(const std::string& bytes);

}  // namespace pdf
