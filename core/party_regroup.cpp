#include "core/party_regroup.h"

namespace {

// The side of the closing balance: 1 debit, -1 credit, 0 settled.
int side_of(const LedgerBalance& b) {
    __int128 v = static_cast<__int128>(b.opening) + b.debit - b.credit;
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

}  // namespace

PartyRegroup::PartyRegroup(Books& b, int32_t from, int32_t to) : books(b) {
    ++books.party_regroups;
    try {
        if (!party_regroup_on(books)) return;
        const Group* debtors = books.group_by_name("Sundry Debtors");
        const Group* creditors = books.group_by_name("Sundry Creditors");
        if (!debtors || !creditors) return;
        const int64_t debtors_id = debtors->id;
        const int64_t creditors_id = creditors->id;
        auto balances = books.all_balances(from, to);
        moved.reserve(books.ledgers.size());
        for (size_t i = 0; i < books.ledgers.size(); ++i) {
            Ledger& l = books.ledgers[i];
            if (l.grp != debtors_id && l.grp != creditors_id) continue;  // sub-groups stay as they are
            auto it = balances.find(l.id);
            int side = it != balances.end() ? side_of(it->second) : (l.opening > 0) - (l.opening < 0);
            int64_t target = side > 0 ? debtors_id : side < 0 ? creditors_id : l.grp;
            if (target == l.grp) continue;
            moved.push_back({i, l.id, l.grp, target});
            l.grp = target;
        }
    } catch (...) {
        restore();
        --books.party_regroups;
        throw;
    }
}

PartyRegroup::~PartyRegroup() {
    restore();
    --books.party_regroups;
}

void PartyRegroup::restore() noexcept {
    // Only where the ledger still stands where it was moved: after a reload the masters
    // already carry the true groups, and the positions may belong to other ledgers.
    for (auto m = moved.rbegin(); m != moved.rend(); ++m) {
        if (m->position >= books.ledgers.size()) continue;
        Ledger& l = books.ledgers[m->position];
        if (l.id == m->ledger && l.grp == m->shown_in) l.grp = m->group;
    }
    moved.clear();
}
