#include "gst/period_vouchers.h"

#include <unordered_map>

namespace {

// The vouchers the three reads share; "?1" to "?3" are from, to and the base.
const char* const kChosen =
    " FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ?1 AND ?2 AND t.base=?3 AND "
    "COALESCE(v.optional,0)=0 AND COALESCE(v.cancelled,0)=0";

}  // namespace

std::vector<Voucher> period_vouchers(Books& books, int32_t from, int32_t to, const std::string& base) {
    std::vector<Voucher> out;
    std::unordered_map<int64_t, size_t> at;
    {
        const std::string sql =
            std::string("SELECT v.id,v.vtype,COALESCE(v.number,''),v.date,COALESCE(v.party,0),COALESCE(v.rcm,0),"
                        "COALESCE(v.eco,''),COALESCE(v.ship_state,''),COALESCE(v.postdated,0),COALESCE(v.ref_no,''),"
                        "COALESCE(v.ref_date,0)") +
            kChosen + " ORDER BY v.date,v.id";
        Stmt s(books.db, sql.c_str());
        s.bind(from).bind(to).bind(base);
        while (s.step()) {
            Voucher v;
            v.id = sqlite3_column_int64(s.stmt, 0);
            v.vtype = sqlite3_column_int64(s.stmt, 1);
            v.number = column_text(s.stmt, 2);
            v.date = static_cast<int32_t>(sqlite3_column_int64(s.stmt, 3));
            v.party = sqlite3_column_int64(s.stmt, 4);
            v.rcm = sqlite3_column_int64(s.stmt, 5) != 0;
            v.eco = column_text(s.stmt, 6);
            v.ship_state = column_text(s.stmt, 7);
            v.postdated = sqlite3_column_int64(s.stmt, 8) != 0;
            v.ref_no = column_text(s.stmt, 9);
            v.ref_date = static_cast<int32_t>(sqlite3_column_int64(s.stmt, 10));
            at[v.id] = out.size();
            out.push_back(std::move(v));
        }
    }
    if (out.empty()) return out;
    // Entry id -> (voucher position, entry position), for the inventory lines.
    std::unordered_map<int64_t, std::pair<size_t, size_t>> entry_at;
    {
        const std::string sql = std::string("SELECT e.voucher,e.id,e.ledger,e.amount FROM entries e WHERE e.voucher IN "
                                            "(SELECT v.id") +
                                kChosen + ") ORDER BY e.voucher,e.seq";
        Stmt s(books.db, sql.c_str());
        s.bind(from).bind(to).bind(base);
        while (s.step()) {
            auto it = at.find(sqlite3_column_int64(s.stmt, 0));
            if (it == at.end()) continue;
            LedgerEntry e;
            e.id = sqlite3_column_int64(s.stmt, 1);
            e.ledger = sqlite3_column_int64(s.stmt, 2);
            e.amount = sqlite3_column_int64(s.stmt, 3);
            Voucher& v = out[it->second];
            entry_at[e.id] = {it->second, v.entries.size()};
            v.entries.push_back(std::move(e));
        }
    }
    {
        const std::string sql =
            std::string("SELECT i.entry,i.id,i.item,i.godown,COALESCE(i.batch,''),i.qty,i.rate,i.disc,i.amount FROM inv i "
                        "WHERE i.entry IS NOT NULL AND i.voucher IN (SELECT v.id") +
            kChosen + ") ORDER BY i.voucher,i.seq";
        Stmt s(books.db, sql.c_str());
        s.bind(from).bind(to).bind(base);
        while (s.step()) {
            auto it = entry_at.find(sqlite3_column_int64(s.stmt, 0));
            if (it == entry_at.end()) continue;
            InvLine l;
            l.id = sqlite3_column_int64(s.stmt, 1);
            l.item = sqlite3_column_int64(s.stmt, 2);
            l.godown = sqlite3_column_int64(s.stmt, 3);
            l.batch = column_text(s.stmt, 4);
            l.qty = sqlite3_column_double(s.stmt, 5);
            l.rate = sqlite3_column_double(s.stmt, 6);
            l.disc = sqlite3_column_double(s.stmt, 7);
            l.amount = sqlite3_column_int64(s.stmt, 8);
            out[it->second.first].entries[it->second.second].inv.push_back(std::move(l));
        }
    }
    // A note's bills name the invoice it changes.
    if (base == "Credit Note" || base == "Debit Note") {
        const std::string sql = std::string("SELECT b.entry,b.id,b.kind,COALESCE(b.name,''),b.due,b.amount FROM bills b "
                                            "WHERE b.voucher IN (SELECT v.id") +
                                kChosen + ") ORDER BY b.voucher,b.id";
        Stmt s(books.db, sql.c_str());
        s.bind(from).bind(to).bind(base);
        while (s.step()) {
            auto it = entry_at.find(sqlite3_column_int64(s.stmt, 0));
            if (it == entry_at.end()) continue;
            out[it->second.first].entries[it->second.second].bills.push_back(bill_alloc_at(s.stmt, 1));
        }
    }
    return out;
}
