#pragma once
// What each reading of the masters into memory found renamed or gone, by the old name. Screens
// keep masters by name from one key to the next; through this a name follows its master when
// the master is renamed (in another window, by a download), and a master deleted meanwhile is
// told as such instead of as a name nobody knows.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/text_fold.h"

// The kinds of master kept in memory.
enum class MasterKind { group, ledger, vtype, unit, stock_category, stock_group, godown, item, cost_centre };

struct MasterRename {
    int64_t reading = 0;  // the reading of the masters that found it (Books::masters_reads after it)
    MasterKind kind = MasterKind::ledger;
    std::string from;     // the old name (a unit's symbol), trimmed: matched without regard to case
    std::string to;       // the new name; empty when the master is gone
    bool elsewhere = false;  // found while following another connection's writes
    int64_t id = 0;       // the master's, for what holds it by id (a cost-centre allocation)
};

// Adds what became of each record of `before` in `after`, matched by id: a new name (any change
// of its letters) or gone. `name` is the records' name member (Unit::symbol for units); `ids`,
// when given, is `after`'s index of positions by id.
template <class T>
void note_renames(std::vector<MasterRename>& out, int64_t reading, MasterKind kind, const std::vector<T>& before,
                  const std::vector<T>& after, std::string T::*name,
                  const std::unordered_map<int64_t, size_t>* ids = nullptr) {
    if (before.empty()) return;
    std::unordered_map<int64_t, size_t> own;
    if (!ids) {
        own.reserve(after.size());
        for (size_t i = 0; i < after.size(); ++i) own.emplace(after[i].id, i);
        ids = &own;
    }
    for (const T& r : before) {
        const auto found = ids->find(r.id);
        const std::string* now =
            found != ids->end() && found->second < after.size() ? &(after[found->second].*name) : nullptr;
        if (now && *now == r.*name) continue;
        out.push_back(MasterRename{reading, kind, trim(r.*name), now ? *now : std::string(), false, r.id});
    }
}

// The name now of the master that `name` named when the masters had been read `since` times:
// its new name when renamed since (followed through every later rename), else `name` as it is.
// `gone` is set when the master was deleted since.
std::string followed_name(const std::vector<MasterRename>& renames, MasterKind kind, int64_t since,
                          const std::string& name, bool* gone = nullptr);

// The kind of master that a screen's word for it names ("ledger", "payhead", "group", "sgroup",
// "unit", "godown", "item", "category", "cc", "employee", "vtype"); false for any other word.
bool master_kind_of(const std::string& word, MasterKind& kind);

// Follows `name` in place (followed_name); true when it changed. A name left empty stays empty.
bool follow_name(const std::vector<MasterRename>& renames, MasterKind kind, int64_t since, std::string& name);
// The same for a name of the kind a screen's word names (master_kind_of); false for other words.
bool follow_name(const std::vector<MasterRename>& renames, const std::string& word, int64_t since, std::string& name);

// True when following another window's writes found the master of that kind and name deleted
// (while this window had the file open).
bool deleted_elsewhere(const std::vector<MasterRename>& renames, MasterKind kind, const std::string& name);
// The name the master of that kind and id had when following another window's writes found it
// deleted; empty when that was not found.
std::string name_deleted_elsewhere(const std::vector<MasterRename>& renames, MasterKind kind, int64_t id);

// The word a refusal calls a master of the kind by, with a capital ("Ledger", "Stock item").
const char* master_word(MasterKind kind);
// "<what> '<name>' was deleted in another window - choose another <what>".
std::string deleted_elsewhere_text(const std::string& what, const std::string& name);

// The refusal of a name that no master of the kind has: "<what> '<name>' was deleted in another
// window ..." when following another window's writes found it deleted, else
// "<what> not found: <name>". `what` is the kind's word with a capital ("Ledger", "Stock item").
std::string missing_master_text(const std::vector<MasterRename>& renames, MasterKind kind, const std::string& what,
                                const std::string& name);
// Raises missing_master_text when the master of that name was deleted in another window; a
// name nobody deleted is left to the caller.
void refuse_deleted_elsewhere(const std::vector<MasterRename>& renames, MasterKind kind, const std::string& what,
                              const std::string& name);
