/*
 * Turns a finished report table into spreadsheet text, appended to a string the caller owns.
 * table_csv runs the same steps that a row-at-a-time writer calls one by one: csv_start, then for
 * each part csv_part_start, csv_row for each row and csv_part_end, and finally csv_end. Amount
 * cells leave csv_row unquoted, and every other text goes through csv_field.
 */
#include "reports/report_csv.h"

#include <optional>
#include <string_view>

#include "core/amount_cell.h"
#include "core/text_fold.h"

std::string csv_field(const std::string& text) {
    std::string out = "\"";
    // The mark goes inside the opening quote, so a text =A1 comes out as "'=A1". An empty text
    // gives just two quotes.
    if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos) out += '\'';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void csv_row(std::string& out, const RLine& line) {
    for (size_t i = 0; i < line.cells.size(); ++i) {
        if (i) out += ',';
        const std::string cell = trim(line.cells[i]);
        std::optional<std::string> amount = i == 0 ? std::nullopt : amount_cell_decimal(cell);
        if (!amount) {
            out += csv_field(cell);
            continue;
        }
        // Two decimals at least, as the amount shows on screen; more stay (a quantity's third).
        const size_t decimals = amount->size() - amount->find('.') - 1;
        if (decimals < 2) amount->append(2 - decimals, '0');
        out += *amount;
    }
    out += '\n';
}

void csv_start(std::string& out, const RTable& table) {
    out += csv_field(table.title) + "\n" + csv_field(table.subtitle) + "\n";
}

void csv_part_start(std::string& out, const RPart& part) {
    out += '\n';
    for (size_t i = 0; i < part.heads.size(); ++i) {
        if (i) out += ',';
        out += csv_field(part.heads[i]);
    }
    out += '\n';
    for (const RLine& l : part.head_lines) csv_row(out, l);
}

void csv_part_end(std::string& out, const RPart& part) {
    // The total is written after the part's rows and before its tail lines.
    if (part.has_total) csv_row(out, part.total);
    for (const RLine& l : part.tail_lines) csv_row(out, l);
}

void csv_end(std::string& out, const RTable& table) {
    for (const std::string& note : table.notes) out += csv_field(note) + "\n";
}

std::string table_csv(const RTable& table) {
    std::string out;
    csv_start(out, table);
    for (const RPart& part : table.parts) {
        csv_part_start(out, part);
        for (const RLine& l : part.rows) csv_row(out, l);
        csv_part_end(out, part);
    }
    csv_end(out, table);
    return out;
}
