#pragma once
// A finished report as comma-separated text: every field quoted, quotes doubled.
#include <string>

#include "core/report_records.h"

std::string csv_field(const std::string& text);
// Appends the line's trimmed cells, quoted and joined by commas, then "\n".
void csv_row(std::string& out, const RLine& line);
// Title, subtitle, then per part an empty line, the heads and its lines in display order,
// then the notes. No byte-order mark: the file writer adds it.
std::string table_csv(const RTable& table);
