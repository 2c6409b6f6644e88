#pragma once
// Derived tables the file keeps up to date by triggers (totals a report reads instead of every
// row). They hold nothing of their own, so any doubt about them is settled by building them
// afresh from the rows they are derived from.
#include <functional>
#include <span>

#include "core/db.h"

// Makes sure `tables` and `triggers` all exist. When any is missing (a new file, one from
// before them, an interrupted build, an older set of triggers) every trigger whose name starts
// with `trigger_prefix` and every one of `tables` is dropped and `create` builds them again,
// all in one savepoint. On a file that has them it writes nothing.
void install_kept_tables(Db& db, std::span<const char* const> tables, std::span<const char* const> triggers,
                         const char* trigger_prefix, const std::function<void()>& create);

// Drops every trigger whose name starts with `trigger_prefix`. A bulk write (a large import)
// drops a kept table's triggers so its rows go in without per-row upkeep; install_kept_tables
// then finds a trigger missing and builds the table afresh from the rows, once.
void drop_kept_triggers(Db& db, const char* trigger_prefix);
