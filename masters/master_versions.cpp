/*
 * Builds one text for a master: its own row and, for ledgers, items and budgets, the rows that
 * belong to it. Each value is tagged with its SQLite column type. Two texts are equal only when
 * the stored rows are, so a form can compare the version it was opened on with the current one
 * before it saves.
 */
#include "masters/master_versions.h"

#include <sqlite3.h>

#include <string_view>

#include "core/books.h"

namespace {

struct KindRows {
    std::string_view kind;
    const char* row;      // the master's own row
    const char* belongs;  // the rows that belong to it, or null
};

// Payheads and employees read the same tables as ledgers and cost centres. A kind not listed here
// gives an empty version.
const KindRows kKinds[] = {
    {"ledger", "SELECT * FROM ledgers WHERE id=?", "SELECT * FROM bills WHERE ledger=? AND voucher IS NULL ORDER BY id"},
    {"payhead", "SELECT * FROM ledgers WHERE id=?", nullptr},
    {"group", "SELECT * FROM groups WHERE id=?", nullptr},
    {"vtype", "SELECT * FROM vtypes WHERE id=?", nullptr},
    {"unit", "SELECT * FROM units WHERE id=?", nullptr},
    {"sgroup", "SELECT * FROM stock_groups WHERE id=?", nullptr},
    {"godown", "SELECT * FROM godowns WHERE id=?", nullptr},
    {"category", "SELECT * FROM stock_cats WHERE id=?", nullptr},
    {"item", "SELECT * FROM items WHERE id=?", "SELECT * FROM item_openings WHERE item=? ORDER BY id"},
    {"cc", "SELECT * FROM cost_centres WHERE id=?", nullptr},
    {"employee", "SELECT * FROM cost_centres WHERE id=?", nullptr},
    {"budget", "SELECT * FROM budgets WHERE id=?", "SELECT * FROM budget_lines WHERE budget=? ORDER BY id"},
};

// Every row of the statement, each value with its type, so no two versions read alike.
std::string rows_text(Books& books, const char* sql, int64_t id) {
    std::string out;
    Stmt s(books.db, sql);
    s.bind(id);
    while (s.step()) {
        for (int c = 0; c < sqlite3_column_count(s.stmt); ++c) {
            // The type number keeps values apart that read alike, such as the integer 1 and the
            // text "1". Byte 0x1f ends each value and 0x1e ends each row.
            out += std::to_string(sqlite3_column_type(s.stmt, c)) + ":" + column_text(s.stmt, c);
            out += '\x1f';
        }
        out += '\x1e';
    }
    return out;
}

}  // namespace

std::string master_version(Books& books, const std::string& kind, int64_t id) {
    for (const KindRows& k : kKinds) {
        if (k.kind != kind) continue;
        std::string out = rows_text(books, k.row, id);
        // With no own row the master is gone, and "" is returned even if rows belonging to it
        // remain. Otherwise byte 0x1d separates the own row from those rows.
        if (out.empty()) return "";
        if (k.belongs) out += "\x1d" + rows_text(books, k.belongs, id);
        return out;
    }
    return "";
}
