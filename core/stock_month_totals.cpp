#include "core/stock_month_totals.h"

#include <string>
#include <vector>

#include "core/kept_tables.h"
#include "core/stock_movement.h"
#include "core/voucher.h"

namespace {

// The names carry a version: changed trigger text gets new names, and a file with the old
// set is rebuilt.
const char* const kStockTables[] = {"stock_month_totals", "stock_place_months", "stock_place_totals"};
const char* const kStockTriggerNames[] = {"smt3_inv_ai",      "smt3_inv_ad",    "smt3_inv_au",    "smt3_vouchers_bd",
                                 "smt3_vouchers_au", "smt3_vtypes_ai", "smt3_vtypes_ad", "smt3_vtypes_au"};
// The places' months by month alone: with the quantity in it, as files made before have it, the
// index moved its entry at every save of a stock line.
const char* const kStockOwnIndexes[] = {"CREATE INDEX stock_place_months_by_month ON stock_place_months(month)"};

std::string counted(const std::string& v) { return v + ".optional=0 AND " + v + ".cancelled=0"; }

// How each voucher base moves stock, as one number an SQL expression tests with & (its low
// bits the rule: 1 a count, 2 a journal, 3 out, 4 in; 8 a line with a tracking number moves
// nothing; 16 a debit note; 32 a sales return; 64 an item on both sides moves only its place).
// A plain CASE, as an IN list would be built anew for every line.
std::string base_rule(const std::string& base) {
    std::string sql = "CASE " + base;
    for (const std::string& b : voucher_bases()) {
        const BaseMoves m(b);
        int rule = 0;
        if (m.rule == BaseMoves::kCount) rule = 1;
        if (m.rule == BaseMoves::kJournal) rule = 2;
        if (m.rule == BaseMoves::kDirection) rule = m.direction < 0 ? 3 : 4;
        if (m.follows_note) rule |= 8;
        if (m.debit_note) rule |= 16;
        if (m.sales_return) rule |= 32;
        if (m.transfers) rule |= 64;
        if (rule != 0) sql += " WHEN '" + b + "' THEN " + std::to_string(rule);
    }
    return sql + " ELSE 0 END";
}

// The stock lines of `source` (a FROM ... WHERE text in which the line is `i`, its voucher's
// row `v` and its voucher type t), one plain row each: kind 0 moves nothing, 1 moves q, 2 is
// a physical count; sale is 1 for a posting sale, -1 for a posting credit note, else 0; moved
// when the line moves only its item's place, by `other_side` (other_side_sql over the line);
// ret for a sales return. Each level is kept apart (LIMIT -1) so that every value is worked
// out once per line.
std::string line_rows(const std::string& i, const std::string& v, const std::string& source,
                      const std::string& other_side) {
    const std::string date = "CAST(" + v + ".date AS INTEGER)";
    const std::string plain =
        "SELECT " + i + ".item AS item, COALESCE(" + i + ".godown,0) AS godown, COALESCE(" + i +
        ".batch,'') AS batch, " + date + "/100 AS month, CASE WHEN " + v + ".postdated=0 THEN 0 ELSE " + date +
        " END AS day, " + base_rule("t.base") + " AS rule, CAST(" + i + ".role AS INTEGER) AS role, " + i +
        ".tracking_no<>'' AS tracked, CAST(COALESCE(" + i + ".qty,0) AS REAL) AS x, CAST(COALESCE(" + i +
        ".amount,0) AS INTEGER) AS amount, " + other_side + " AS other, CASE WHEN " + v +
        ".posting=1 THEN (CASE t.base WHEN 'Sales' THEN 1 WHEN 'Credit Note' THEN -1 ELSE 0 END) ELSE 0 END AS sale " +
        source + " LIMIT -1";
    return "SELECT item, godown, batch, month, day, CASE rule&7 WHEN 1 THEN 2 WHEN 2 THEN 1 WHEN 0 THEN 0 ELSE "
           "(CASE WHEN rule&8 AND tracked THEN 0 ELSE 1 END) END AS kind, CASE rule&7 WHEN 2 THEN (CASE role WHEN 1 "
           "THEN -x WHEN 2 THEN x ELSE 0.0 END) WHEN 3 THEN -x WHEN 4 THEN x ELSE 0.0 END AS q, x, amount, "
           "(rule&16)<>0 AS debit, sale, (rule&64)<>0 AND other AS moved, (rule&32)<>0 AS ret FROM (" + plain +
           ") LIMIT -1";
}

// The figures of a month's row, of a place's month and of a place's whole history, each an
// expression over one line row of line_rows, named by its column.
struct Figure {
    const char* column;
    std::string expr;
};
std::vector<Figure> month_figures() {
    const std::string q = qty_steps_sql("q");
    return {{"moves", "kind=1"},
            {"counts", "kind=2"},
            {"in_qty", "CASE WHEN kind=1 AND q>0 THEN " + q + " ELSE 0 END"},
            {"in_value", "CASE WHEN kind=1 AND q>0 THEN amount ELSE 0 END"},
            {"out_qty", "CASE WHEN kind=1 AND NOT q>0 THEN " + q + " ELSE 0 END"},
            {"out_value", "CASE WHEN kind=1 AND NOT q>0 THEN amount ELSE 0 END"},
            {"debit_qty", "CASE WHEN kind=1 AND NOT q>0 AND debit THEN " + q + " ELSE 0 END"},
            {"debit_value", "CASE WHEN kind=1 AND NOT q>0 AND debit THEN amount ELSE 0 END"},
            {"costed", "kind=1 AND q>0 AND amount<>0 AND NOT moved AND NOT ret"},
            {"sold", "sale<>0"},
            {"sold_qty", "CASE WHEN sale<>0 THEN " + qty_steps_sql("sale*x") + " ELSE 0 END"},
            {"sold_value", "sale*amount"},
            {"moved_in_qty", "CASE WHEN kind=1 AND q>0 AND moved THEN " + q + " ELSE 0 END"},
            {"moved_in_value", "CASE WHEN kind=1 AND q>0 AND moved THEN amount ELSE 0 END"},
            {"returns", "kind=1 AND q>0 AND ret"}};
}
std::vector<Figure> place_figures() { return {{"moves", "1"}, {"qty", qty_steps_sql("q")}}; }

// Adds the figures of the line rows `rows` (those that `where` keeps) into `table` by `keys`.
// A trigger adds each line's row by row at `sign` (1 adds, -1 takes away): a total past the
// int64 range then fails the write (the tables are strict) instead of being held at the
// range's end. Without a sign, the rows are grouped (a fill from every line): those sums stop
// at the ends of the range, so a file whose totals are past it still opens.
std::string add_rows(const char* table, const char* keys, const std::vector<Figure>& figures, const std::string& rows,
                     const char* where, const char* sign) {
    std::string columns, values, update;
    for (const Figure& f : figures) {
        const std::string c(f.column);
        columns += "," + c;
        values += sign ? ", " + std::string(sign) + "*(" + f.expr + ")" : ", SUM(" + f.expr + ")";
        update += (update.empty() ? "" : ", ") + c + "=" + c + "+excluded." + c;
    }
    const std::string k(keys);
    return "INSERT INTO " + std::string(table) + "(" + k + columns + ") SELECT " + k + values + " FROM (" + rows +
           ") WHERE " + where + (sign ? " ON CONFLICT(" + k + ") DO UPDATE SET " + update : " GROUP BY " + k) + ";";
}

std::string change(const std::string& rows, const char* sign) {
    return add_rows("stock_month_totals", "item,month,day", month_figures(), rows, "kind<>0 OR sale<>0", sign) +
           add_rows("stock_place_months", "item,month,godown,batch", place_figures(), rows, "kind=1", sign) +
           add_rows("stock_place_totals", "item,godown,batch", place_figures(), rows, "kind=1", sign);
}

// The rows of the items `items` (an SQL IN list or a single value) left with no lines.
std::string drop_empty(const std::string& items) {
    return "DELETE FROM stock_month_totals WHERE item IN (" + items +
           ") AND moves=0 AND counts=0 AND sold=0; DELETE FROM stock_place_months WHERE item IN (" + items +
           ") AND moves=0; DELETE FROM stock_place_totals WHERE item IN (" + items + ") AND moves=0;";
}

// One line (NEW or OLD) with its voucher as it now stands in the file; nothing when the
// voucher is gone (its lines were taken away before it was deleted) or does not count.
// `also` narrows the search for its other side (other_side_sql).
std::string line_change(const char* row, const char* sign, const std::string& also = "") {
    const std::string r(row);
    return change(line_rows(r, "v", "FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.id=" + r + ".voucher AND " +
                                        counted("v"),
                            other_side_sql(r, also)),
                  sign);
}

// A line written or taken away can turn the lines of its item on the other side of its
// voucher into a transfer or back: those lines (`which`, over their alias r, the changed row
// left out) are taken away as they counted before (their other side searched with `before_also`
// and the row `before_row`) and added as they count now.
std::string other_side_change(const std::string& which, const std::string& before_also,
                              const std::string& before_row) {
    const std::string source =
        "FROM inv r JOIN vouchers v ON v.id=r.voucher JOIN vtypes t ON t.id=v.vtype WHERE " + counted("v") + " AND (" +
        which + ")";
    return change(line_rows("r", "v", source, other_side_sql("r", before_also, before_row)), "-1") +
           change(line_rows("r", "v", source, other_side_sql("r")), "1");
}
// The lines of row's item on the other side of its voucher, as a condition over r.
std::string facing(const std::string& row) {
    return "r.voucher=" + row + ".voucher AND r.item=" + row + ".item AND r.role=3-CAST(" + row +
           ".role AS INTEGER)";
}

// Every line of a voucher, counted by the voucher's row as given (OLD or NEW).
std::string voucher_change(const char* row, const char* sign) {
    const std::string r(row);
    return change(line_rows("i", r, "FROM inv i JOIN vtypes t ON t.id=" + r + ".vtype WHERE i.voucher=" + r + ".id AND " +
                                        counted(r),
                            other_side_sql("i")),
                  sign);
}

std::string fill() {
    return change(line_rows("i", "v", "FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype WHERE " +
                                          counted("v"),
                            other_side_sql("i")),
                  nullptr);
}

void create_all(Db& db) {
    sql_check(db.handle,
              "CREATE TABLE stock_month_totals(item INTEGER NOT NULL, month INTEGER NOT NULL, day INTEGER NOT NULL, "
              "moves INTEGER NOT NULL, counts INTEGER NOT NULL, in_qty INTEGER NOT NULL, in_value INTEGER NOT NULL, "
              "out_qty INTEGER NOT NULL, out_value INTEGER NOT NULL, debit_qty INTEGER NOT NULL, debit_value INTEGER "
              "NOT NULL, costed INTEGER NOT NULL, sold INTEGER NOT NULL, sold_qty INTEGER NOT NULL, sold_value INTEGER "
              "NOT NULL, moved_in_qty INTEGER NOT NULL, moved_in_value INTEGER NOT NULL, returns INTEGER NOT NULL, "
              "PRIMARY KEY(item,month,day)) STRICT, WITHOUT ROWID;"
              "CREATE TABLE stock_place_months(item INTEGER NOT NULL, month INTEGER NOT NULL, godown INTEGER NOT "
              "NULL, batch TEXT NOT NULL, moves INTEGER NOT NULL, qty INTEGER NOT NULL, PRIMARY "
              "KEY(item,month,godown,batch)) STRICT, WITHOUT ROWID;"
              "CREATE TABLE stock_place_totals(item INTEGER NOT NULL, godown INTEGER NOT NULL, batch TEXT NOT NULL, "
              "moves INTEGER NOT NULL, qty INTEGER NOT NULL, PRIMARY KEY(item,godown,batch)) STRICT, WITHOUT ROWID;");
    const std::string voucher_items = "SELECT item FROM inv WHERE voucher=OLD.id OR voucher=NEW.id";
    const std::string rebuild =
        "DELETE FROM stock_month_totals; DELETE FROM stock_place_months; DELETE FROM stock_place_totals;" + fill();
    const std::string triggers[] = {
        "CREATE TRIGGER smt3_inv_ai AFTER INSERT ON inv BEGIN " + line_change("NEW", "1") +
            other_side_change("r.id<>NEW.id AND " + facing("NEW"), " AND o.id<>NEW.id", "") + " END;",
        "CREATE TRIGGER smt3_inv_ad AFTER DELETE ON inv BEGIN " + line_change("OLD", "-1") +
            other_side_change(facing("OLD"), "", "OLD") + drop_empty("OLD.item") + " END;",
        // As the line was, in the file as it was (the row's other side not the row itself).
        "CREATE TRIGGER smt3_inv_au AFTER UPDATE OF voucher,item,godown,batch,qty,amount,role,tracking_no ON inv BEGIN " +
            line_change("OLD", "-1", " AND o.id<>NEW.id") +
            other_side_change("r.id<>NEW.id AND ((" + facing("OLD") + ") OR (" + facing("NEW") + "))",
                              " AND o.id<>NEW.id", "OLD") +
            line_change("NEW", "1") + drop_empty("OLD.item") + drop_empty("NEW.item") + " END;",
        // Before: the cascade deletes the lines after the voucher row is gone, when their own
        // trigger can no longer see its date and flags.
        "CREATE TRIGGER smt3_vouchers_bd BEFORE DELETE ON vouchers BEGIN " + voucher_change("OLD", "-1") +
            drop_empty("SELECT item FROM inv WHERE voucher=OLD.id") + " END;",
        "CREATE TRIGGER smt3_vouchers_au AFTER UPDATE OF id,vtype,date,posting,optional,cancelled,postdated ON "
        "vouchers WHEN OLD.id IS NOT NEW.id OR OLD.vtype IS NOT NEW.vtype OR OLD.date IS NOT NEW.date OR OLD.posting "
        "IS NOT NEW.posting OR OLD.optional IS NOT NEW.optional OR OLD.cancelled IS NOT NEW.cancelled OR "
        "OLD.postdated IS NOT NEW.postdated BEGIN " +
            voucher_change("OLD", "-1") + voucher_change("NEW", "1") + drop_empty(voucher_items) + " END;",
        // How a voucher moves stock follows its type's base: a change of type is rare, and
        // counted again from the start.
        "CREATE TRIGGER smt3_vtypes_ai AFTER INSERT ON vtypes WHEN EXISTS(SELECT 1 FROM vouchers WHERE "
        "vtype=NEW.id) BEGIN " + rebuild + " END;",
        "CREATE TRIGGER smt3_vtypes_ad AFTER DELETE ON vtypes WHEN EXISTS(SELECT 1 FROM vouchers WHERE "
        "vtype=OLD.id) BEGIN " + rebuild + " END;",
        "CREATE TRIGGER smt3_vtypes_au AFTER UPDATE OF id,base ON vtypes WHEN OLD.id IS NOT NEW.id OR OLD.base IS "
        "NOT NEW.base BEGIN " + rebuild + " END;",
    };
    for (const std::string& t : triggers) sql_check(db.handle, t.c_str());
    sql_check(db.handle, fill().c_str());
}

}  // namespace

// A journal line's other side is searched by voucher and item.
const char* const kStockIndexes[] = {"ix_i_iv"};

const KeptTables kStockTotals{kStockTables,  kStockTriggerNames, kStockTotalsTriggers,
                              kStockIndexes, create_all,         kStockOwnIndexes};

void install_stock_totals(Db& db) { install_kept_tables(db, kStockTotals); }
