#pragma once
// Derived tables the file keeps up to date by triggers (totals a report reads instead of every
// row). They hold nothing of their own, so any doubt about them is settled by building them
// afresh from the rows they are derived from.
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "core/db.h"

// One family of kept tables: its tables, its triggers (all named from trigger_prefix), and what
// builds them.
struct KeptTables {
    std::span<const char* const> tables;
    std::span<const char* const> triggers;
    const char* trigger_prefix;
    // The indexes of the data upgrade (upgrade_indexes.h) that the fill and the triggers search
    // by. They are made before the tables, on every file, one still in the older data structure
    // too: without them the planner may search a whole party's or item's rows for each voucher.
    std::span<const char* const> search_indexes;
    // Creates the tables and triggers and fills the tables from the rows.
    void (*create)(Db& db);
    // Its own indexes (on its tables, or on the rows its triggers search), each "CREATE INDEX
    // name ON ..." exactly as the file keeps it: made after create, and made again on a file
    // that holds one by another definition or lacks it.
    std::span<const char* const> own_indexes = {};
};

// The names the file's layout holds and its indexes' definitions, read in one look for the
// checks of many families (each check would otherwise read the whole layout again).
class KeptLayout {
public:
    explicit KeptLayout(Db& db);
    bool has(const char* type, const char* name) const;
    // The index of that "CREATE INDEX name ON ..." is missing or defined otherwise.
    bool index_differs(const char* create) const;
    bool indexes_missing(const KeptTables& kept) const;  // search indexes
    bool tables_missing(const KeptTables& kept) const;   // tables and triggers
    bool own_indexes_differ(const KeptTables& kept) const;
    // Any of the three: install_kept_tables would build something.
    bool missing(const KeptTables& kept) const;

private:
    std::set<std::pair<std::string, std::string>> names_;  // (type, name)
    std::map<std::string, std::string> index_sql_;
};

// True when any table, trigger or search index of the family is missing, or one of its own
// indexes is missing or differs, so that install_kept_tables would build something. Reads only.
bool kept_tables_missing(Db& db, const KeptTables& kept);

// Makes the family's search indexes when any is missing, then makes sure its tables and
// triggers all exist. When any is missing (a new file, one from before them, an interrupted
// build, an older set of triggers) every trigger whose name starts with its prefix and every one
// of its tables is dropped and create builds them again, all in one savepoint. An own index
// missing or of another definition is then made again alone. On a file that has them all it
// writes nothing.
void install_kept_tables(Db& db, const KeptTables& kept);
// The same when `seen`, read before, shows anything of the family missing; else nothing is read.
void install_kept_tables(Db& db, const KeptTables& kept, const KeptLayout& seen);

// Drops every trigger whose name starts with `trigger_prefix`. A bulk write (a large import)
// drops a kept table's triggers so its rows go in without per-row upkeep; install_kept_tables
// then finds a trigger missing and builds the table afresh from the rows, once.
void drop_kept_triggers(Db& db, const char* trigger_prefix);

// The condition that the voucher of alias `v` counts in the ledgers' figures: posted, neither
// optional nor cancelled.
std::string counted_voucher(const std::string& v);

// A trigger's WHEN condition: any of the columns differs between OLD and NEW.
std::string row_changed(std::span<const char* const> columns);

// Runs each of `statements` (separated by ';', which none of them holds inside) with ?1 bound
// to `id`: one at a time, so each text is prepared once and cached.
void run_each_for(Db& db, const std::string& statements, int64_t id);
