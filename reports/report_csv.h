#pragma once
// A finished report as comma-separated text for spreadsheets: amounts as plain numbers,
// every other field quoted (quotes doubled) and kept from being read as a formula.
#include <string>

#include "core/report_records.h"

// The text quoted: a double quote, the text with every double quote doubled, a closing double
// quote. A text that begins with "=", "+", "-", "@", a tab or a carriage return gets a single
// quote in front, the mark a spreadsheet takes for "this is text", so a ledger name or a
// narration from a bank statement is never run as a formula.
std::string csv_field(const std::string& text);
// Appends the line's trimmed cells joined by commas, then "\n": the first cell always as text,
// every other cell that shows an amount ("1,99,420.00", "(-)5.00") as a plain number with a
// point and at least two decimals ("199420.00", "-5.00"), unquoted; the rest as csv_field.
void csv_row(std::string& out, const RLine& line);
// Title, subtitle, then per part an empty line, the heads and its lines in display order,
// then the notes. No byte-order mark: the file writer adds it.
std::string table_csv(const RTable& table);
// table_csv in the order a file is written a row at a time: the title and subtitle; a part's
// empty line, heads and head lines; each of its rows (csv_row); its total and tail lines; the
// notes.
void csv_start(std::string& out, const RTable& table);
void csv_part_start(std::string& out, const RPart& part);
void csv_part_end(std::string& out, const RPart& part);
void csv_end(std::string& out, const RTable& table);
