#include "gst/period_vouchers.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A type's vouchers of the period, one row each, their entries and their stock lines, each in
// voucher order: read through the (type, date) index without sorting. The heads hold the
// cancelled vouchers too, for the count of documents issued.
const char* const kHeads =
    "SELECT v.id,COALESCE(v.number,''),v.date,COALESCE(v.party,0),COALESCE(v.rcm,0),COALESCE(v.eco,''),"
    "COALESCE(v.ship_state,''),COALESCE(v.postdated,0),COALESCE(v.ref_no,''),COALESCE(v.ref_date,0),"
    "COALESCE(v.cancelled,0) FROM vouchers v WHERE v.vtype=?1 AND v.date BETWEEN ?2 AND ?3 AND "
    "COALESCE(v.optional,0)=0 ORDER BY v.date,v.id";
// The entries, like the lines below, are read from the index alone, without each voucher's row
// again: a voucher's columns are read once, not once for each of its entries, and the entries
// of vouchers the heads leave out (optional, cancelled) are passed over by their date and id.
const char* const kEntries =
    "SELECT v.id,e.id,e.ledger,e.amount,v.date FROM vouchers v JOIN entries e ON e.voucher=v.id WHERE "
    "v.vtype=?1 AND v.date BETWEEN ?2 AND ?3 ORDER BY v.date,v.id,e.seq";
const char* const kLines =
    "SELECT v.id,i.entry,i.id,i.item,i.godown,COALESCE(i.batch,''),i.qty,i.rate,i.disc,i.amount,v.date FROM "
    "vouchers v JOIN inv i ON i.voucher=v.id WHERE v.vtype=?1 AND v.date BETWEEN ?2 AND ?3 AND i.entry IS NOT "
    "NULL ORDER BY v.date,v.id,i.seq";
// A note's bills, which name the invoice it changes.
const char* const kBills =
    "SELECT v.id,b.entry,b.id,b.kind,COALESCE(b.name,''),b.due,b.amount FROM vouchers v JOIN bills b ON "
    "b.voucher=v.id WHERE v.vtype=?1 AND v.date BETWEEN ?2 AND ?3 AND COALESCE(v.optional,0)=0 AND "
    "COALESCE(v.cancelled,0)=0 ORDER BY v.date,v.id,b.id";

// Brings a cursor whose rows run in voucher order (date, then id) to the rows of the voucher of
// that date and id, passing over those of vouchers before it that the heads left out; true when
// the voucher has rows there.
bool reach_voucher(Stmt& rows, bool& more, int date_column, int64_t date, int64_t id) {
    sqlite3_stmt* r = rows.stmt;
    while (more) {
        const int64_t row_date = sqlite3_column_int64(r, date_column), row_id = sqlite3_column_int64(r, 0);
        if (row_date > date || (row_date == date && row_id >= id)) return row_id == id;
        more = rows.step();
    }
    return false;
}

// The vouchers of one type, a voucher at a time.
class TypeCursor {
public:
    TypeCursor(Books& books, int64_t vtype, int32_t from, int32_t to, bool notes)
        : heads_(books.db, kHeads), entries_(books.db, kEntries), lines_(books.db, kLines), vtype_(vtype),
          today_(books.today) {
        heads_.bind(vtype).bind(from).bind(to);
        entries_.bind(vtype).bind(from).bind(to);
        lines_.bind(vtype).bind(from).bind(to);
        head_ = heads_.step();
        entry_ = entries_.step();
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
        if (sqlite3_column_int64(h, 10) != 0) {
            if (numbered) (*numbered)(vtype_, column_text(h, 1), true);
            head_ = heads_.step();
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
        v.ref_no = column_text(h, 8);
        v.ref_date = static_cast<int32_t>(sqlite3_column_int64(h, 9));
        if (numbered) (*numbered)(vtype_, v.number, false);
        head_ = heads_.step();
        // The entries are the scratch voucher's own from the last one, refilled.
        size_t n = 0;
        if (reach_voucher(entries_, entry_, 4, v.date, v.id))
            for (; entry_ && sqlite3_column_int64(entries_.stmt, 0) == v.id; entry_ = entries_.step()) {
                sqlite3_stmt* r = entries_.stmt;
                if (n == v.entries.size()) v.entries.emplace_back();
                LedgerEntry& e = v.entries[n++];
                e.id = sqlite3_column_int64(r, 1);
                e.ledger = sqlite3_column_int64(r, 2);
                e.amount = sqlite3_column_int64(r, 3);
                e.inv.clear();
                e.bills.clear();
            }
        v.entries.resize(n);
        if (reach_voucher(lines_, line_, 10, v.date, v.id))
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
    Stmt heads_, entries_, lines_;
    std::unique_ptr<Stmt> bills_;  // only for the note bases
    int64_t vtype_;
    int32_t today_;
    bool head_ = false, entry_ = false, line_ = false, bill_ = false;
};

// A base type's vouchers of a period, merged over its types by date, then id.
class PeriodReader {
public:
    PeriodReader(Books& books, int32_t from, int32_t to, const std::string& base) {
        const bool notes = base == "Credit Note" || base == "Debit Note";
        Stmt s(books.db, "SELECT id FROM vtypes WHERE base=? ORDER BY id");
        s.bind(base);
        while (s.step()) {
            auto c = std::make_unique<TypeCursor>(books, sqlite3_column_int64(s.stmt, 0), from, to, notes);
            if (c->more()) types_.push_back(std::move(c));
        }
    }
    // Reads the next voucher into v, false when none is left; `counts` is false for one that is
    // only told to `numbered` (TypeCursor::read).
    bool next(Voucher& v, bool& counts, const NumberedVisit* numbered) {
        TypeCursor* first = nullptr;
        for (const auto& c : types_)
            if (c->more() && (!first || c->next() < first->next())) first = c.get();
        if (!first) return false;
        counts = first->read(v, numbered);
        return true;
    }

private:
    std::vector<std::unique_ptr<TypeCursor>> types_;
};

// Reading a batch ahead: a thread of its own reads the vouchers into a ring of batches while
// the calling thread visits the batches read before. The books' file is the reading thread's
// until it is joined; a statement prepared meanwhile on the calling thread is refused.
class ReadAhead {
public:
    ReadAhead(Books& books, int32_t from, int32_t to, const std::string& base, bool want_numbers)
        : db_(books.db), batches_(kBatches) {
        db_.lent_from = std::this_thread::get_id();
        try {
            reader_ = std::thread([this, &books, from, to, base, want_numbers] { read(books, from, to, base, want_numbers); });
        } catch (...) {
            db_.lent_from = std::thread::id();
            throw;
        }
    }
    ~ReadAhead() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        reader_.join();
        db_.lent_from = std::thread::id();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Gives each item read, in order, to `take`; rethrows what stopped the reading.
    template <class Take>
    void each(Take take) {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return taken_ < made_ || done_; });
                if (error_) std::rethrow_exception(error_);
                if (taken_ == made_) return;
            }
            const Batch& batch = batches_[taken_ % kBatches];
            for (size_t i = 0; i < batch.size; ++i) take(batch.items[i]);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++taken_;
            }
            changed_.notify_all();
        }
    }

    struct Item {
        Voucher voucher;
        bool counts = false;  // the voucher is visited
        bool told = false;    // `numbered` hears of it
        int64_t vtype = 0;
        std::string number;
        bool cancelled = false;
    };

private:
    static constexpr size_t kBatches = 4, kBatchSize = 512;
    struct Batch {
        std::vector<Item> items = std::vector<Item>(kBatchSize);
        size_t size = 0;
    };

    void read(Books& books, int32_t from, int32_t to, const std::string& base, bool want_numbers) {
        try {
            PeriodReader reader(books, from, to, base);
            Item* item = nullptr;
            const NumberedVisit tell = [&item](int64_t vtype, const std::string& number, bool cancelled) {
                item->told = true;
                item->vtype = vtype;
                item->number = number;
                item->cancelled = cancelled;
            };
            for (bool more = true; more;) {
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    changed_.wait(lock, [this] { return made_ - taken_ < kBatches || stop_; });
                    if (stop_) return;
                }
                Batch& batch = batches_[made_ % kBatches];
                batch.size = 0;
                while (batch.size < kBatchSize) {
                    item = &batch.items[batch.size];
                    item->told = false;
                    if (!reader.next(item->voucher, item->counts, want_numbers ? &tell : nullptr)) {
                        more = false;
                        break;
                    }
                    ++batch.size;
                }
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    ++made_;
                }
                changed_.notify_all();
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            error_ = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
    }

    Db& db_;
    std::vector<Batch> batches_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t made_ = 0, taken_ = 0;  // batches filled and batches visited, counted from the start
    bool done_ = false, stop_ = false;
    std::exception_ptr error_;
    std::thread reader_;
};

}  // namespace

void each_period_voucher(Books& books, int32_t from, int32_t to, const std::string& base,
                         const std::function<void(const Voucher&)>& visit, const NumberedVisit* numbered) {
    PeriodReader reader(books, from, to, base);
    Voucher v;
    bool counts = false;
    while (reader.next(v, counts, numbered))
        if (counts) visit(v);
}

void each_period_voucher_ahead(Books& books, int32_t from, int32_t to, const std::string& base,
                               const std::function<void(const Voucher&)>& visit, const NumberedVisit* numbered) {
    std::optional<ReadAhead> ahead;
    try {
        ahead.emplace(books, from, to, base, numbered != nullptr);
    } catch (const std::system_error&) {  // no thread to be had: read in turn
        each_period_voucher(books, from, to, base, visit, numbered);
        return;
    }
    ahead->each([&](const ReadAhead::Item& item) {
        if (item.told) (*numbered)(item.vtype, item.number, item.cancelled);
        if (item.counts) visit(item.voucher);
    });
}
