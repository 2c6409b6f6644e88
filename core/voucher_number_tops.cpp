#include "core/voucher_number_tops.h"

namespace {

const char* const kTopTables[] = {"voucher_number_tops"};
const char* const kTopTriggerNames[] = {"vnt1_vouchers_ai", "vnt1_vouchers_ad", "vnt1_vouchers_au",
                                        "vnt1_vtypes_ai",   "vnt1_vtypes_au",   "vnt1_vtypes_ad"};

// number_part in SQL, over a number, prefix and suffix given as expressions: the prefix and the
// suffix are taken off byte by byte where the number has them, and what is left counts when it
// is all digits and fits an int64 (leading zeros aside); -1 otherwise.
std::string number_part_sql(const std::string& number, const std::string& prefix, const std::string& suffix) {
    return "(SELECT CASE WHEN s<>'' AND s NOT GLOB '*[^0-9]*' AND (length(ltrim(s,'0'))<19 OR "
           "(length(ltrim(s,'0'))=19 AND ltrim(s,'0')<='9223372036854775807')) THEN CAST(s AS INTEGER) ELSE -1 END "
           "FROM (SELECT CAST(CASE WHEN length(sf)>0 AND length(s0)>=length(sf) AND substr(s0,length(s0)-length(sf)+1)"
           "=sf THEN substr(s0,1,length(s0)-length(sf)) ELSE s0 END AS TEXT) AS s FROM (SELECT CASE WHEN length(pf)>0 "
           "AND substr(n,1,length(pf))=pf THEN substr(n,length(pf)+1) ELSE n END AS s0, sf FROM (SELECT CAST(" +
           number + " AS BLOB) AS n, CAST(COALESCE(" + prefix + ",'') AS BLOB) AS pf, CAST(COALESCE(" + suffix +
           ",'') AS BLOB) AS sf))))";
}

// The part of a voucher row's number (NEW or OLD), with its type's prefix and suffix.
std::string row_part(const char* row) {
    const std::string type = std::string(row) + ".vtype";
    return number_part_sql(std::string(row) + ".number", "(SELECT prefix FROM vtypes WHERE id=" + type + ")",
                           "(SELECT suffix FROM vtypes WHERE id=" + type + ")");
}

// A number come: the type's kept highest rises to it. A type without a row stays unknown.
std::string number_come(const char* row) {
    const std::string part = row_part(row);
    return "UPDATE voucher_number_tops SET highest=" + part + " WHERE vtype=" + row + ".vtype AND highest<" + part + ";";
}

// A number gone: when it was the highest, the type is no longer known.
std::string number_gone(const char* row) {
    return "DELETE FROM voucher_number_tops WHERE vtype=" + std::string(row) + ".vtype AND highest>=0 AND highest=" +
           row_part(row) + ";";
}

// The type's row read afresh from every number it has (a type's vouchers by ix_v_tn).
std::string type_read(const char* row) {
    const std::string r(row);
    return "INSERT OR REPLACE INTO voucher_number_tops(vtype,highest) SELECT " + r + ".id, COALESCE(MAX(" +
           number_part_sql("v.number", r + ".prefix", r + ".suffix") + "),-1) FROM vouchers v WHERE v.vtype=" + r +
           ".id;";
}

void create_number_tops(Db& db) {
    sql_check(db.handle, "CREATE TABLE voucher_number_tops(vtype INTEGER PRIMARY KEY, highest INTEGER NOT NULL) STRICT");
    const std::string triggers[] = {
        "CREATE TRIGGER vnt1_vouchers_ai AFTER INSERT ON vouchers BEGIN " + number_come("NEW") + " END;",
        "CREATE TRIGGER vnt1_vouchers_ad AFTER DELETE ON vouchers BEGIN " + number_gone("OLD") + " END;",
        "CREATE TRIGGER vnt1_vouchers_au AFTER UPDATE OF vtype,number ON vouchers WHEN OLD.vtype IS NOT NEW.vtype OR "
        "OLD.number IS NOT NEW.number BEGIN " +
            number_gone("OLD") + number_come("NEW") + " END;",
        "CREATE TRIGGER vnt1_vtypes_ai AFTER INSERT ON vtypes BEGIN " + type_read("NEW") + " END;",
        "CREATE TRIGGER vnt1_vtypes_au AFTER UPDATE OF id,prefix,suffix ON vtypes WHEN OLD.id IS NOT NEW.id OR "
        "OLD.prefix IS NOT NEW.prefix OR OLD.suffix IS NOT NEW.suffix BEGIN DELETE FROM voucher_number_tops WHERE "
        "vtype=OLD.id; " +
            type_read("NEW") + " END;",
        "CREATE TRIGGER vnt1_vtypes_ad AFTER DELETE ON vtypes BEGIN DELETE FROM voucher_number_tops WHERE "
        "vtype=OLD.id; END;",
    };
    for (const std::string& t : triggers) sql_check(db.handle, t.c_str());
    const std::string fill = "INSERT INTO voucher_number_tops(vtype,highest) SELECT t.id, COALESCE(MAX(" +
                             number_part_sql("v.number", "t.prefix", "t.suffix") +
                             "),-1) FROM vtypes t LEFT JOIN vouchers v ON v.vtype=t.id GROUP BY t.id";
    sql_check(db.handle, fill.c_str());
}

// A type's numbers are read along the (type, number) index, by the fill and the triggers.
const char* const kTopIndexes[] = {"ix_v_tn"};

}  // namespace

const KeptTables kVoucherNumberTops{kTopTables, kTopTriggerNames, kNumberTopsTriggers, kTopIndexes,
                                    create_number_tops};

std::optional<int64_t> kept_number_top(Db& db, int64_t vtype, const std::string& prefix, const std::string& suffix) {
    Stmt s(db,
           "SELECT n.highest FROM voucher_number_tops n JOIN vtypes t ON t.id=n.vtype WHERE n.vtype=? AND "
           "COALESCE(t.prefix,'')=? AND COALESCE(t.suffix,'')=?");
    s.bind(vtype).bind(prefix).bind(suffix);
    if (!s.step()) return std::nullopt;
    return sqlite3_column_int64(s.stmt, 0);
}

bool number_top_kept(Db& db, int64_t vtype) {
    Stmt s(db, "SELECT 1 FROM voucher_number_tops WHERE vtype=?");
    s.bind(vtype);
    return s.step();
}

void put_number_top(Db& db, int64_t vtype, const std::string& prefix, const std::string& suffix, int64_t highest) {
    Stmt s(db,
           "INSERT OR IGNORE INTO voucher_number_tops(vtype,highest) SELECT id, ? FROM vtypes WHERE id=? AND "
           "COALESCE(prefix,'')=? AND COALESCE(suffix,'')=?");
    s.bind(highest).bind(vtype).bind(prefix).bind(suffix);
    s.run();
}
