#include "gst/period_vouchers.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// A type's vouchers of the period with their entries, and their stock lines, both in voucher
// order: each read through the (type, date) index without sorting. The heads hold the cancelled
// vouchers too, for the count of documents issued; their entries are passed over.
const char* const kHeads =
    "SELECT v.id,COALESCE(v.number,''),v.date,COALESCE(v.party,0),COALESCE(v.rcm,0),COALESCE(v.eco,''),"
    "COALESCE(v.ship_state,''),COALESCE(v.postdated,0),e.id,e.ledger,e.amount,COALESCE(v.ref_no,''),"
    "COALESCE(v.ref_date,0),COALESCE(v.cancelled,0) FROM vouchers v LEFT JOIN entries e ON "
    "e.voucher=v.id WHERE v.vtype=?1 AND v.date BETWEEN ?2 AND ?3 AND COALESCE(v.optional,0)=0 "
    "ORDER BY v.date,v.id,e.seq";
// The lines are read from the index alone, without each voucher's row: those of vouchers the
// heads leave out (optional, cancelled) are passed over by their date and id.
const char* const kLines =
    "SELECT v.id,i.entry,i.id,i.item,i.godown,COALESCE(i.batch,''),i.qty,i.rate,i.disc,i.amount,v.date FROM "
    "vouchers v JOIN inv i ON i.voucher=v.id WHERE v.vtype=?1 AND v.date BETWEEN ?2 AND ?3 AND i.entry IS NOT "
    "NULL ORDER BY v.date,v.id,i.seq";
// A note's bills, which name the invoice it changes.
const char* const kBills =
    "SELECT v.id,b.entry,b.id,b.kind,COALESCE(b.name,''),b.due,b.amount FROM vouchers v JOIN bills b ON "
    "b.voucher=v.id WHERE v.vtype=?1 AND v.date BETWEEN ?2 AND ?3 AND COALESCE(v.optional,0)=0 AND "
    "COALESCE(v.cancelled,0)=0 ORDER BY v.date,v.id,b.id";

// The vouchers of one type, a voucher at a time.
class TypeCursor {
public:
    TypeCursor(Books& books, int64_t vtype, int32_t from, int32_t to, bool notes)
        : heads_(books.db, kHeads), lines_(books.db, kLines), vtype_(vtype), today_(books.today) {
        heads_.bind(vtype).bind(from).bind(to);
        lines_.bind(vtype).bind(from).bind(to);
        head_ = heads_.step();
        line_ = lines_.step();
        if (notes) {
            bills_ = std::make_unique<Stmt>(books.db, kBills);
            bills_->bind(vtype).bind(from).bind(to);
            bill_ = bills_->step();
        }
    }
    bool more() const { return head_; }
    // The date and id of the next voucher.
    std::pair<int64_t, int64_t> next() const {
        return {sqlite3_column_int64(heads_.stmt, 2), sqlite3_column_int64(heads_.stmt, 0)};
    }

    // Reads the next voucher into v; false for a cancelled one, which is only told to `numbered`,
    // and for a post-dated one whose day has not come.
    bool read(Voucher& v, const NumberedVisit* numbered) {
        sqlite3_stmt* h = heads_.stmt;
        if (sqlite3_column_int64(h, 13) != 0) {
            const int64_t id = sqlite3_column_int64(h, 0);
            if (numbered) (*numbered)(vtype_, column_text(h, 1), true);
            do head_ = heads_.step();
            while (head_ && sqlite3_column_int64(h, 0) == id);
            return false;
        }
        v.id = sqlite3_column_int64(h, 0);
        v.vtype = vtype_;
        v.number = column_text(h, 1);
        v.date = static_cast<int32_t>(sqlite3_column_int64(h, 2));
        v.party = sqlite3_column_int64(h, 3);
        v.rcm = sqlite3_column_int64(h, 4) != 0;
        v.eco = column_text(h, 5);
        v.ship_state = column_text(h, 6);
        v.postdated = sqlite3_column_int64(h, 7) != 0;
        v.ref_no = column_text(h, 11);
        v.ref_date = static_cast<int32_t>(sqlite3_column_int64(h, 12));
        if (numbered) (*numbered)(vtype_, v.number, false);
        // The entries are the scratch voucher's own from the last one, refilled.
        size_t n = 0;
        do {
            if (sqlite3_column_type(h, 8) == SQLITE_NULL) continue;  // a voucher without entries
            if (n == v.entries.size()) v.entries.emplace_back();
            LedgerEntry& e = v.entries[n++];
            e.id = sqlite3_column_int64(h, 8);
            e.ledger = sqlite3_column_int64(h, 9);
            e.amount = sqlite3_column_int64(h, 10);
            e.inv.clear();
            e.bills.clear();
        } while ((head_ = heads_.step()) && sqlite3_column_int64(h, 0) == v.id);
        v.entries.resize(n);
        const std::pair<int64_t, int64_t> at{v.date, v.id};
        while (line_ && std::pair<int64_t, int64_t>{sqlite3_column_int64(lines_.stmt, 10),
                                                    sqlite3_column_int64(lines_.stmt, 0)} < at)
            line_ = lines_.step();
        for (; line_ && sqlite3_column_int64(lines_.stmt, 0) == v.id; line_ = lines_.step()) {
            sqlite3_stmt* r = lines_.stmt;
            const int64_t entry = sqlite3_column_int64(r, 1);
            for (LedgerEntry& e : v.entries) {
                if (e.id != entry) continue;
                InvLine& l = e.inv.emplace_back();
                l.id = sqlite3_column_int64(r, 2);
                l.item = sqlite3_column_int64(r, 3);
                l.godown = sqlite3_column_int64(r, 4);
                l.batch = column_text(r, 5);
                l.qty = sqlite3_column_double(r, 6);
                l.rate = sqlite3_column_double(r, 7);
                l.disc = sqlite3_column_double(r, 8);
                l.amount = sqlite3_column_int64(r, 9);
                break;
            }
        }
        for (; bill_ && sqlite3_column_int64(bills_->stmt, 0) == v.id; bill_ = bills_->step()) {
            const int64_t entry = sqlite3_column_int64(bills_->stmt, 1);
            for (LedgerEntry& e : v.entries)
                if (e.id == entry) {
                    e.bills.push_back(bill_alloc_at(bills_->stmt, 2));
                    break;
                }
        }
        // A post-dated voucher counts from the day the working date reaches its date.
        return !v.postdated || v.date <= today_;
    }

private:
    Stmt heads_, lines_;
    std::unique_ptr<Stmt> bills_;  // only for the note bases
    int64_t vtype_;
    int32_t today_;
    bool head_ = false, line_ = false, bill_ = false;
};

}  // namespace

void each_period_voucher(Books& books, int32_t from, int32_t to, const std::string& base,
                         const std::function<void(const Voucher&)>& visit, const NumberedVisit* numbered) {
    std::vector<std::unique_ptr<TypeCursor>> types;
    const bool notes = base == "Credit Note" || base == "Debit Note";
    {
        Stmt s(books.db, "SELECT id FROM vtypes WHERE base=? ORDER BY id");
        s.bind(base);
        while (s.step()) {
            auto c = std::make_unique<TypeCursor>(books, sqlite3_column_int64(s.stmt, 0), from, to, notes);
            if (c->more()) types.push_back(std::move(c));
        }
    }
    // The types' vouchers merged by date, then id.
    Voucher v;
    while (true) {
        TypeCursor* first = nullptr;
        for (const auto& c : types)
            if (c->more() && (!first || c->next() < first->next())) first = c.get();
        if (!first) break;
        if (first->read(v, numbered)) visit(v);
    }
}
