// The yearly depreciation of fixed assets: the schedule of a period and the one journal that
// posts it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "core/number_text.h"

namespace {

// Journals posted here carry this at the start of their narration; the schedule leaves them
// out of the period's movements, so posting again gives the same figures.
const char* const kAutoMark = "[Auto depreciation]";

// Nearest paise, halves away from zero; kept within the range where whole-rupee rounding
// cannot overflow.
int64_t round_paise(double v) {
    if (std::isnan(v)) return 0;
    if (v > 9e18) return 9000000000000000000LL;
    if (v < -9e18) return -9000000000000000000LL;
    return std::llround(v);
}


struct Asset {
    int64_t id;
    int64_t own_opening;
    double rate;
    bool slm;
    bool half;
};

}  // namespace

std::vector<DepreciationRow> Books::depreciation_for(int32_t from, int32_t to) {
    std::vector<Asset> assets;
    for (const Ledger& l : ledgers)
        if (l.dep_on && l.dep_rate > 0 && group_within(l.grp, "Fixed Assets"))
            assets.push_back({l.id, l.opening, l.dep_rate, l.dep_method == "SLM", l.dep_half});

    const std::string sql =
        "SELECT v.date, e.amount, COALESCE(v.narration,'') FROM entries e JOIN vouchers v ON v.id=e.voucher "
        "WHERE e.ledger=? AND v.date<=? AND " +
        posted_filter("v");
    const int32_t end_day = date_to_days(to);
    std::vector<DepreciationRow> out;
    for (const Asset& a : assets) {
        DepreciationRow row;
        row.ledger = a.id;
        LedgerBalance before = ledger_balance(a.id, from, add_days(from, -1));
        row.opening = clamp128(static_cast<__int128>(before.opening) + before.debit - before.credit);

        __int128 cost = a.own_opening, full = 0, half = 0, deleted = 0;
        Stmt s(db, sql.c_str());
        s.bind(a.id).bind(to);
        while (s.step()) {
            int32_t date = static_cast<int32_t>(sqlite3_column_int64(s.stmt, 0));
            int64_t amount = sqlite3_column_int64(s.stmt, 1);
            bool automatic = column_text(s.stmt, 2).find(kAutoMark) != std::string::npos;
            if (date < from) {
                if (!automatic) cost += amount;
            } else if (automatic) {
                continue;
            } else if (amount <= 0) {
                deleted -= amount;
            } else if (end_day - date_to_days(date) <= 178 && a.half) {
                half += amount;
            } else {
                full += amount;
            }
        }
        row.additions_full = clamp128(full);
        row.additions_half = clamp128(half);
        row.deletions = clamp128(deleted);

        const double r = a.rate / 100;
        const double add_full = static_cast<double>(row.additions_full);
        const double add_half = static_cast<double>(row.additions_half);
        const double dels = static_cast<double>(row.deletions);
        const double opening = static_cast<double>(row.opening);
        int64_t f;
        if (a.slm) {
            // On the cost, and never more than what is left to write off.
            f = round_paise(std::max(0.0, static_cast<double>(cost) + add_full - dels) * r + add_half * r * 0.5);
            f = std::min(f, round_paise(std::max(0.0, opening + add_full + add_half - dels)));
        } else {
            double base_full = opening + add_full - dels;
            if (base_full < 0)
                f = round_paise(std::max(0.0, base_full + add_half) * r * 0.5);
            else
                f = round_paise(std::max(0.0, add_half) * r * 0.5 + base_full * r);
        }
        int64_t q = f / 100;
        row.depreciation = 100 * q + (f - 100 * q >= 50 ? 100 : 0);
        if (row.depreciation > 0) out.push_back(row);
    }
    return out;
}

int64_t Books::post_depreciation(int32_t from, int32_t to, int32_t journal_date) {
    if (depreciation_for(from, to).empty()) return 0;  // earlier journals of the period stay

    // One savepoint for the whole replacement: a journal that cannot be saved leaves the
    // previous one, and everything else, as it was.
    bool made_ledger = false;
    bool committed = false;
    int64_t id = 0;
    try {
        Tx tx(db);
        if (!ledger_by_name("Depreciation")) {
            Ledger l;
            l.name = "Depreciation";
            const Group* g = group_by_name("Indirect Expenses");
            l.grp = g ? g->id : 0;
            made_ledger = true;
            save_ledger(l);
        }
        const Ledger* dep = ledger_by_name("Depreciation");
        require(dep != nullptr, "Could not create the Depreciation ledger");
        const int64_t dep_id = dep->id;

        std::vector<int64_t> old;
        {
            Stmt s(db,
                   "SELECT v.id FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.base='Journal' "
                   "AND v.date BETWEEN ? AND ? AND v.narration LIKE '%[Auto depreciation]%' "
                   // LIKE ignores case; only the marker as the journal writes it is ours.
                   "AND instr(v.narration,'[Auto depreciation]')>0");
            s.bind(from).bind(to);
            while (s.step()) old.push_back(sqlite3_column_int64(s.stmt, 0));
        }
        for (int64_t old_id : old) delete_voucher(old_id);

        // The period's automatic journals never count, so this is the schedule found above;
        // should it come out empty all the same, nothing is replaced.
        auto rows = depreciation_for(from, to);
        if (!rows.empty()) {
            const VoucherType* journal = vtype_by_name("Journal");
            require(journal != nullptr, "Journal voucher type not found");

            Voucher v;
            v.vtype = journal->id;
            v.date = journal_date;
            v.narration = std::string(kAutoMark) + " for " + date_text(from) + " to " + date_text(to);
            LedgerEntry debit;
            debit.ledger = dep_id;
            v.entries.push_back(debit);
            __int128 total = 0;
            for (const auto& r : rows) {
                const Ledger* l = ledger_by_id(r.ledger);
                v.narration += "; " + (l ? l->name : std::string()) + " " + qty_text(l ? l->dep_rate : 0, "") + "%";
                LedgerEntry credit;
                credit.ledger = r.ledger;
                credit.amount = -r.depreciation;
                v.entries.push_back(credit);
                total += r.depreciation;
            }
            v.entries.front().amount = clamp128(total);
            id = save_voucher(v);
            tx.commit();
            committed = true;
        }
    } catch (...) {
        // The rolled-back ledger must not linger in the masters in memory.
        if (made_ledger) {
            try {
                reload();
            } catch (...) {
            }
        }
        throw;
    }
    if (!committed && made_ledger) reload();
    return id;
}
