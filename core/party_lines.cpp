#include "core/party_lines.h"

#include <string>

namespace {

// The trigger names carry a version: a change to their text gets new names, and a file with
// the old set is rebuilt.
const char* const kLineTables[] = {"party_lines", "party_line_ledgers"};
const char* const kLineTriggers[] = {"pln1_entries_ai",  "pln1_entries_ad",  "pln1_entries_au",
                                     "pln1_vouchers_ai", "pln1_vouchers_ad", "pln1_vouchers_au",
                                     "pln1_ledgers_ai",  "pln1_ledgers_ad",  "pln1_ledgers_au"};
// The triggers find a voucher's lines by it; a ledger's are found by the file's own index.
const char* const kLineIndexes[] = {"ix_e_vl"};

const char kLineColumns[] = "party_lines(ledger,voucher,entry,amount,date,vtype,number,postdated)";

// The ledgers the list should hold.
const char kWanted[] =
    "WITH RECURSIVE g(id) AS (SELECT id FROM groups WHERE name IN ('Sundry Debtors','Sundry Creditors') UNION "
    "SELECT c.id FROM groups c JOIN g ON c.parent=g.id) SELECT id FROM ledgers WHERE grp IN g AND "
    "COALESCE(billwise,0)=0";

// The lines of the entries e that pass `where`, of a listed ledger and a counted voucher. The
// list is looked into for each entry found (`ledger` "+e.ledger"), unless the entries are to be
// found ledger by ledger from it ("e.ledger"): probing every listed ledger for one voucher's
// lines would cost a save a look-up per party.
std::string lines_of(const std::string& where, const char* ledger = "+e.ledger") {
    return std::string("INSERT OR REPLACE INTO ") + kLineColumns +
           " SELECT e.ledger, e.voucher, e.id, e.amount, v.date, v.vtype, COALESCE(v.number,''), "
           "COALESCE(v.postdated,0) FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE " +
           where + " AND v.posting=1 AND v.optional=0 AND v.cancelled=0 AND " + ledger +
           " IN (SELECT ledger FROM party_line_ledgers);";
}

// The lines of a voucher's entries taken away: each is found by its ledger and the voucher.
std::string drop_voucher(const std::string& voucher) {
    return "DELETE FROM party_lines WHERE voucher=" + voucher +
           " AND ledger IN (SELECT ledger FROM entries WHERE voucher=" + voucher + ");";
}

std::string drop_entry(const std::string& row) {
    return "DELETE FROM party_lines WHERE ledger=" + row + ".ledger AND voucher=" + row + ".voucher AND entry=" + row +
           ".id;";
}

std::string listed(const std::string& ledger) {
    return ledger + " IN (SELECT ledger FROM party_line_ledgers)";
}

void create_lines(Db& db) {
    // Not STRICT: a line holds whatever its entry and voucher hold, as a read of them would.
    sql_check(db.handle,
              "CREATE TABLE party_lines(ledger INTEGER NOT NULL, voucher INTEGER NOT NULL, entry INTEGER NOT NULL, "
              "amount INTEGER, date INTEGER, vtype INTEGER, number TEXT, postdated INTEGER, PRIMARY "
              "KEY(ledger,voucher,entry)) WITHOUT ROWID;"
              "CREATE TABLE party_line_ledgers(ledger INTEGER PRIMARY KEY);");
    sql_check(db.handle, (std::string("INSERT INTO party_line_ledgers ") + kWanted).c_str());
    sql_check(db.handle, lines_of("1", "e.ledger").c_str());
    const char* const entry_columns[] = {"id", "voucher", "ledger", "amount"};
    const char* const voucher_columns[] = {"id",      "date",     "vtype",     "number",
                                           "posting", "optional", "cancelled", "postdated"};
    const std::string triggers[] = {
        "CREATE TRIGGER pln1_entries_ai AFTER INSERT ON entries WHEN " + listed("NEW.ledger") + " BEGIN " +
            lines_of("e.id=NEW.id") + " END;",
        "CREATE TRIGGER pln1_entries_ad AFTER DELETE ON entries WHEN " + listed("OLD.ledger") + " BEGIN " +
            drop_entry("OLD") + " END;",
        "CREATE TRIGGER pln1_entries_au AFTER UPDATE OF id,voucher,ledger,amount ON entries WHEN (" +
            row_changed(entry_columns) + ") AND (" + listed("OLD.ledger") + " OR " +
            listed("NEW.ledger") + ") BEGIN " + drop_entry("OLD") + lines_of("e.id=NEW.id") + " END;",
        // Lines written before their voucher (with the foreign keys off) count from when it comes.
        "CREATE TRIGGER pln1_vouchers_ai AFTER INSERT ON vouchers BEGIN " + lines_of("e.voucher=NEW.id") + " END;",
        // With the foreign keys off the lines outlive their voucher, and stop counting.
        "CREATE TRIGGER pln1_vouchers_ad AFTER DELETE ON vouchers BEGIN " + drop_voucher("OLD.id") + " END;",
        "CREATE TRIGGER pln1_vouchers_au AFTER UPDATE OF id,date,vtype,number,posting,optional,cancelled,postdated "
        "ON vouchers WHEN " +
            row_changed(voucher_columns) + " BEGIN " + drop_voucher("OLD.id") +
            lines_of("e.voucher=NEW.id") + " END;",
        "CREATE TRIGGER pln1_ledgers_ai AFTER INSERT ON party_line_ledgers BEGIN " + lines_of("e.ledger=NEW.ledger") +
            " END;",
        "CREATE TRIGGER pln1_ledgers_ad AFTER DELETE ON party_line_ledgers BEGIN DELETE FROM party_lines WHERE "
        "ledger=OLD.ledger; END;",
        "CREATE TRIGGER pln1_ledgers_au AFTER UPDATE ON party_line_ledgers BEGIN DELETE FROM party_lines WHERE "
        "ledger=OLD.ledger; " +
            lines_of("e.ledger=NEW.ledger") + " END;",
    };
    for (const std::string& t : triggers) sql_check(db.handle, t.c_str());
}

}  // namespace

namespace {

// Any write to the groups or ledgers that may move a ledger in or out of the list marks it due
// (party_line_ledgers_due), whoever writes; bringing it up to date clears the mark.
const char* const kDueTables[] = {"party_line_ledgers_due"};
const char* const kDueTriggers[] = {"pld1_groups_ai",  "pld1_groups_ad",  "pld1_groups_au",
                                    "pld1_ledgers_ai", "pld1_ledgers_ad", "pld1_ledgers_au"};

void create_due_mark(Db& db) {
    // Made due at once: what the groups and ledgers did before the mark was kept is not known.
    sql_check(db.handle,
              "CREATE TABLE party_line_ledgers_due(one INTEGER PRIMARY KEY CHECK(one=1)) STRICT;"
              "INSERT INTO party_line_ledgers_due VALUES(1);");
    const std::string mark = " BEGIN INSERT OR IGNORE INTO party_line_ledgers_due VALUES(1); END;";
    const std::string triggers[] = {
        "CREATE TRIGGER pld1_groups_ai AFTER INSERT ON groups" + mark,
        "CREATE TRIGGER pld1_groups_ad AFTER DELETE ON groups" + mark,
        "CREATE TRIGGER pld1_groups_au AFTER UPDATE OF id,name,parent ON groups" + mark,
        "CREATE TRIGGER pld1_ledgers_ai AFTER INSERT ON ledgers" + mark,
        "CREATE TRIGGER pld1_ledgers_ad AFTER DELETE ON ledgers" + mark,
        "CREATE TRIGGER pld1_ledgers_au AFTER UPDATE OF id,grp,billwise ON ledgers" + mark,
    };
    for (const std::string& t : triggers) sql_check(db.handle, t.c_str());
}

}  // namespace

bool party_line_ledgers_differ(Db& db) {
    const std::string sql = std::string("SELECT EXISTS(SELECT 1 FROM (") + kWanted +
                            ") w WHERE w.id NOT IN (SELECT ledger FROM party_line_ledgers)) OR EXISTS(SELECT 1 FROM "
                            "party_line_ledgers WHERE ledger NOT IN (" +
                            kWanted + "))";
    return db.scalar(sql.c_str()) != 0;
}

void sync_party_line_ledgers(Db& db) {
    // Looked into only when a group or ledger was written since the last time: working out the
    // wanted ledgers reads every group and ledger, which an open would pay for nothing.
    write_if_needed(
        db, [&] { return db.scalar("SELECT EXISTS(SELECT 1 FROM party_line_ledgers_due)") != 0; },
        [&] {
            if (party_line_ledgers_differ(db)) {
                sql_check(db.handle,
                          (std::string("DELETE FROM party_line_ledgers WHERE ledger NOT IN (") + kWanted + ")").c_str());
                sql_check(db.handle, (std::string("INSERT INTO party_line_ledgers SELECT id FROM (") + kWanted +
                                      ") WHERE id NOT IN (SELECT ledger FROM party_line_ledgers)")
                                         .c_str());
            }
            sql_check(db.handle, "DELETE FROM party_line_ledgers_due");
        });
}

const KeptTables kPartyLines{kLineTables, kLineTriggers, kPartyLinesTriggers, kLineIndexes, create_lines};
const KeptTables kPartyLineDue{kDueTables, kDueTriggers, kPartyLineDueTriggers, {}, create_due_mark};
