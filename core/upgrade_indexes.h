#pragma once
// The composite indexes of the data upgrade (version 4), in their order. A file in the older
// data structure gets them all when the user takes the upgrade; the few the kept tables search
// by are made before those tables are filled, on every file (KeptTables::search_indexes).
#include <span>
#include <string>
#include <string_view>

struct UpgradeIndex {
    const char* name;  // "ix_e_vl"
    const char* on;    // "entries(voucher, ledger)"
};

std::span<const UpgradeIndex> upgrade_indexes();
// "CREATE INDEX IF NOT EXISTS ix_e_vl ON entries(voucher, ledger)"; throws for a name that is
// not one of them.
std::string upgrade_index_statement(std::string_view name);
