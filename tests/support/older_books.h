#pragma once
// Company files as earlier builds of the program left them: in the older data structure
// (without the data upgrade's indexes, its statistics, its data version and the program's mark
// in the file's header), and, from before the kept totals, without those too, which the next
// open then fills from the rows.
#include <string>

#include "core/books.h"
#include "core/upgrade_indexes.h"
#include "tests/support/kept_table_writes.h"

inline void make_older_structure(const std::string& file, bool without_kept_totals) {
    Db db;
    db.open(file);
    for (const UpgradeIndex& index : upgrade_indexes())
        sql_check(db.handle, ("DROP INDEX IF EXISTS " + std::string(index.name)).c_str());
    sql_check(db.handle,
              "DROP TABLE IF EXISTS sqlite_stat1; DELETE FROM meta WHERE k='cfg.data_ver'; PRAGMA application_id=0");
    if (without_kept_totals) drop_kept_tables(db);
}

// Adds `count` cash receipts from one party ("Regular Party", made when missing) straight
// into the tables, without the kept totals' upkeep per row: their triggers are dropped first,
// so the file must be made older (or have them built again) afterwards.
inline void add_party_receipts(const std::string& file, int count) {
    Books b;
    b.open(file);
    if (!b.ledger_by_name("Regular Party")) {
        Ledger party;
        party.name = "Regular Party";
        party.grp = b.group_by_name("Sundry Debtors")->id;
        b.save_ledger(party);
    }
    const int64_t party = b.ledger_by_name("Regular Party")->id;
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t receipt = b.vtype_by_name("Receipt")->id;
    Tx tx(b.db);
    b.drop_kept_triggers();
    Stmt v(b.db, "INSERT INTO vouchers(vtype,number,date,party) VALUES(?,?,?,?)");
    Stmt e(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
    for (int i = 0; i < count; ++i) {
        v.bind(receipt).bind(std::to_string(i + 1)).bind(20260401 + i % 28).bind(party);
        v.run();
        const int64_t id = sqlite3_last_insert_rowid(b.db.handle);
        e.bind(id).bind(1).bind(cash).bind(10000);
        e.run();
        e.bind(id).bind(2).bind(party).bind(-10000);
        e.run();
    }
    tx.commit();
}
