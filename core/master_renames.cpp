/*
 * Follows a master's name through the rename and deletion records that readings of the masters
 * left, and words the refusal of a name whose master is gone. followed_name chains renames from
 * the first reading after the caller's, and the follow_name overloads apply it in place, one of
 * them first turning a screen's word into a kind. The deleted-elsewhere lookups consider only
 * deletions found in another connection's writes, by name or by id, and they feed the refusal text
 * and exception.
 */
#include "core/master_renames.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

std::string followed_name(const std::vector<MasterRename>& renames, MasterKind kind, int64_t since,
                          const std::string& name, bool* gone) {
    if (gone) *gone = false;
    std::string now = name;
    std::string key = lower(trim(name));
    // A blank name matches no record and comes back as given, untrimmed.
    if (key.empty()) return now;
    // One reading renames a master once: a later record of the same reading (two masters that
    // swapped names) is about another master.
    int64_t applied = since;
    // The binary search needs `renames` in ascending order of reading; it starts at the first
    // record read after `since`.
    auto it = std::upper_bound(renames.begin(), renames.end(), since,
                               [](int64_t at, const MasterRename& r) { return at < r.reading; });
    for (; it != renames.end(); ++it) {
        const MasterRename& r = *it;
        if (r.kind != kind || r.reading <= applied || !equals_ci(r.from, key)) continue;
        // A deletion ends the chain with the last name reached: since 3, records at reading 4
        // "cash"→"Cash A/c" and at reading 6 "cash a/c"→"" give "Cash A/c" with gone set.
        if (r.to.empty()) {
            if (gone) *gone = true;
            return now;
        }
        now = r.to;
        key = lower(trim(r.to));
        applied = r.reading;
    }
    return now;
}

bool follow_name(const std::vector<MasterRename>& renames, MasterKind kind, int64_t since, std::string& name) {
    std::string now = followed_name(renames, kind, since, name);
    // Only the text is compared, so a master deleted without a rename leaves the name and gives
    // false.
    if (now == name) return false;
    name = std::move(now);
    return true;
}

bool master_kind_of(const std::string& word, MasterKind& kind) {
    static const std::pair<const char*, MasterKind> words[] = {
        {"ledger", MasterKind::ledger},        {"payhead", MasterKind::ledger},
        {"group", MasterKind::group},          {"sgroup", MasterKind::stock_group},
        {"unit", MasterKind::unit},            {"godown", MasterKind::godown},
        {"item", MasterKind::item},            {"category", MasterKind::stock_category},
        {"cc", MasterKind::cost_centre},       {"employee", MasterKind::cost_centre},
        {"vtype", MasterKind::vtype},
    };
    for (const auto& [w, k] : words)
        if (word == w) {
            kind = k;
            return true;
        }
    return false;
}

bool follow_name(const std::vector<MasterRename>& renames, const std::string& word, int64_t since, std::string& name) {
    MasterKind kind = MasterKind::ledger;
    // The ledger default is never used: an unknown word gives false before follow_name runs.
    return master_kind_of(word, kind) && follow_name(renames, kind, since, name);
}

bool deleted_elsewhere(const std::vector<MasterRename>& renames, MasterKind kind, const std::string& name) {
    const std::string key = lower(trim(name));
    // The reading is not looked at, so a deletion found at any reading counts.
    return !key.empty() && std::any_of(renames.begin(), renames.end(), [&](const MasterRename& r) {
        return r.kind == kind && r.elsewhere && r.to.empty() && equals_ci(r.from, key);
    });
}

std::string name_deleted_elsewhere(const std::vector<MasterRename>& renames, MasterKind kind, int64_t id) {
    // The search runs from the newest record back, so the last deletion recorded for the id gives
    // the name.
    const auto found = std::find_if(renames.rbegin(), renames.rend(), [&](const MasterRename& r) {
        return r.kind == kind && r.elsewhere && r.to.empty() && r.id == id;
    });
    return found == renames.rend() ? std::string() : found->from;
}

const char* master_word(MasterKind kind) {
    switch (kind) {
    case MasterKind::group: return "Group";
    case MasterKind::ledger: return "Ledger";
    case MasterKind::vtype: return "Voucher type";
    case MasterKind::unit: return "Unit";
    case MasterKind::stock_category: return "Stock category";
    case MasterKind::stock_group: return "Stock group";
    case MasterKind::godown: return "Godown";
    case MasterKind::item: return "Stock item";
    case MasterKind::cost_centre: return "Cost centre";
    }
    return "Master";
}

std::string deleted_elsewhere_text(const std::string& what, const std::string& name) {
    // "Ledger" and " Cash " give "Ledger 'Cash' was deleted in another window - choose another
    // ledger".
    return what + " '" + trim(name) + "' was deleted in another window - choose another " + lower(what);
}

std::string missing_master_text(const std::vector<MasterRename>& renames, MasterKind kind, const std::string& what,
                                const std::string& name) {
    // Here the name goes out as given, untrimmed.
    if (!deleted_elsewhere(renames, kind, name)) return what + " not found: " + name;
    return deleted_elsewhere_text(what, name);
}

void refuse_deleted_elsewhere(const std::vector<MasterRename>& renames, MasterKind kind, const std::string& what,
                              const std::string& name) {
    if (deleted_elsewhere(renames, kind, name)) throw std::runtime_error(missing_master_text(renames, kind, what, name));
}
