#pragma once
// Books as builds before lasting ids left them, for the tests and benchmarks of their first open.
#include <string>

#include "core/db.h"
#include "core/lasting_ids.h"

// The file as builds before lasting ids left it: the same layout and rows, its masters' and
// vouchers' tables declared without AUTOINCREMENT, so the next row made takes the id of a
// deleted highest one.
inline void make_ids_reused(const std::string& file) {
    Db db;
    db.open(file);
    sql_check(db.handle, ("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql=replace(sql,' AUTOINCREMENT','') "
                          "WHERE type='table' AND name IN (" + lasting_id_tables() + "); PRAGMA writable_schema=OFF; "
                          "DELETE FROM sqlite_sequence WHERE name IN (" + lasting_id_tables() + ")")
                             .c_str());
}
