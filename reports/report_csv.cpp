#include "reports/report_csv.h"

#include <optional>
#include <string_view>

#include "core/amount_cell.h"
#include "core/text_fold.h"

std::string csv_field(const std::string& text) {
    std::string out = "\"";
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

std::string table_csv(const RTable& table) {
    std::string out = csv_field(table.title) + "\n" + csv_field(table.subtitle) + "\n";
    for (const RPart& part : table.parts) {
        out += '\n';
        for (size_t i = 0; i < part.heads.size(); ++i) {
            if (i) out += ',';
            out += csv_field(part.heads[i]);
        }
        out += '\n';
        for (const RLine& l : part.head_lines) csv_row(out, l);
        for (const RLine& l : part.rows) csv_row(out, l);
        if (part.has_total) csv_row(out, part.total);
        for (const RLine& l : part.tail_lines) csv_row(out, l);
    }
    for (const std::string& note : table.notes) out += csv_field(note) + "\n";
    return out;
}
