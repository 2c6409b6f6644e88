#include "gst/period_vouchers.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/dates.h"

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

// Vouchers as read, before they are made into Voucher records: plain rows side by side and
// their texts in one buffer. The reading thread fills them and the visiting side makes each
// voucher of them, so the reading does no more than copy what SQLite gives.
struct RawVouchers {
    struct Text {
        uint32_t at = 0, size = 0;
    };
    struct Head {
        int64_t id = 0, vtype = 0, party = 0;
        int32_t date = 0, ref_date = 0;
        bool rcm = false, postdated = false, cancelled = false;
        bool counts = false;  // visited: neither cancelled nor post-dated to a day not come
        Text number, eco, ship_state, ref_no;
        size_t entries_end = 0, lines_end = 0, bills_end = 0;  // its rows end there
    };
    struct Entry {
        int64_t id, ledger, amount;
    };
    struct Line {
        int64_t entry, id, item, godown, amount;
        double qty, rate, disc;
        Text batch;
    };
    std::vector<Head> heads;
    std::vector<Entry> entries;
    std::vector<Line> lines;
    std::vector<std::pair<int64_t, BillAlloc>> bills;  // entry, allocation (the note bases only)
    std::string text;

    void clear() {
        heads.clear();
        entries.clear();
        lines.clear();
        bills.clear();
        text.clear();
    }
    Text keep(sqlite3_stmt* s, int column) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        const Text t{static_cast<uint32_t>(text.size()), static_cast<uint32_t>(p ? sqlite3_column_bytes(s, column) : 0)};
        if (p) text.append(p, t.size);
        return t;
    }
    std::string_view operator[](Text t) const { return std::string_view(text).substr(t.at, t.size); }

    // Makes the voucher of head h into v, whose lists are refilled in place.
    void make(size_t h, Voucher& v) const {
        const Head& head = heads[h];
        v.id = head.id;
        v.vtype = head.vtype;
        v.number = (*this)[head.number];
        v.date = head.date;
        v.party = head.party;
        v.rcm = head.rcm;
        v.eco = (*this)[head.eco];
        v.ship_state = (*this)[head.ship_state];
        v.postdated = head.postdated;
        v.ref_no = (*this)[head.ref_no];
        v.ref_date = head.ref_date;
        const size_t entries_from = h ? heads[h - 1].entries_end : 0, lines_from = h ? heads[h - 1].lines_end : 0,
                     bills_from = h ? heads[h - 1].bills_end : 0;
        const size_t n = head.entries_end - entries_from;
        v.entries.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const Entry& row = entries[entries_from + i];
            LedgerEntry& e = v.entries[i];
            e.id = row.id;
            e.ledger = row.ledger;
            e.amount = row.amount;
            e.inv.clear();
            e.bills.clear();
        }
        for (size_t i = lines_from; i < head.lines_end; ++i) {
            const Line& row = lines[i];
            for (LedgerEntry& e : v.entries) {
                if (e.id != row.entry) continue;
                InvLine& l = e.inv.emplace_back();
                l.id = row.id;
                l.item = row.item;
                l.godown = row.godown;
                l.batch = (*this)[row.batch];
                l.qty = row.qty;
                l.rate = row.rate;
                l.disc = row.disc;
                l.amount = row.amount;
                break;
            }
        }
        for (size_t i = bills_from; i < head.bills_end; ++i)
            for (LedgerEntry& e : v.entries)
                if (e.id == bills[i].first) {
                    e.bills.push_back(bills[i].second);
                    break;
                }
    }
};

// The vouchers of one type, a voucher at a time.
class TypeCursor {
public:
    TypeCursor(Db& db, int32_t today, int64_t vtype, int32_t from, int32_t to, bool notes)
        : heads_(db, kHeads), entries_(db, kEntries), lines_(db, kLines), vtype_(vtype), today_(today) {
        heads_.bind(vtype).bind(from).bind(to);
        entries_.bind(vtype).bind(from).bind(to);
        lines_.bind(vtype).bind(from).bind(to);
        head_ = heads_.step();
        entry_ = entries_.step();
        line_ = lines_.step();
        if (notes) {
            bills_ = std::make_unique<Stmt>(db, kBills);
            bills_->bind(vtype).bind(from).bind(to);
            bill_ = bills_->step();
        }
    }
    bool more() const { return head_; }
    // The date and id of the next voucher.
    std::pair<int64_t, int64_t> next() const {
        return {sqlite3_column_int64(heads_.stmt, 2), sqlite3_column_int64(heads_.stmt, 0)};
    }

    // Adds the next voucher to `out`: its head, and its rows when it counts (neither cancelled
    // nor post-dated to a day that has not come).
    void read(RawVouchers& out) {
        sqlite3_stmt* h = heads_.stmt;
        RawVouchers::Head& head = out.heads.emplace_back();
        head.id = sqlite3_column_int64(h, 0);
        head.vtype = vtype_;
        head.number = out.keep(h, 1);
        head.date = static_cast<int32_t>(sqlite3_column_int64(h, 2));
        head.cancelled = sqlite3_column_int64(h, 10) != 0;
        if (!head.cancelled) {
            head.party = sqlite3_column_int64(h, 3);
            head.rcm = sqlite3_column_int64(h, 4) != 0;
            head.eco = out.keep(h, 5);
            head.ship_state = out.keep(h, 6);
            head.postdated = sqlite3_column_int64(h, 7) != 0;
            head.ref_no = out.keep(h, 8);
            head.ref_date = static_cast<int32_t>(sqlite3_column_int64(h, 9));
            // A post-dated voucher counts from the day the working date reaches its date.
            head.counts = !head.postdated || head.date <= today_;
        }
        head_ = heads_.step();
        if (head.counts) {
            if (reach_voucher(entries_, entry_, 4, head.date, head.id))
                for (; entry_ && sqlite3_column_int64(entries_.stmt, 0) == head.id; entry_ = entries_.step()) {
                    sqlite3_stmt* r = entries_.stmt;
                    out.entries.push_back({sqlite3_column_int64(r, 1), sqlite3_column_int64(r, 2), sqlite3_column_int64(r, 3)});
                }
            if (reach_voucher(lines_, line_, 10, head.date, head.id))
                for (; line_ && sqlite3_column_int64(lines_.stmt, 0) == head.id; line_ = lines_.step()) {
                    sqlite3_stmt* r = lines_.stmt;
                    out.lines.push_back({sqlite3_column_int64(r, 1), sqlite3_column_int64(r, 2), sqlite3_column_int64(r, 3),
                                         sqlite3_column_int64(r, 4), sqlite3_column_int64(r, 9),
                                         sqlite3_column_double(r, 6), sqlite3_column_double(r, 7),
                                         sqlite3_column_double(r, 8), out.keep(r, 5)});
                }
            for (; bill_ && sqlite3_column_int64(bills_->stmt, 0) == head.id; bill_ = bills_->step())
                out.bills.emplace_back(sqlite3_column_int64(bills_->stmt, 1), bill_alloc_at(bills_->stmt, 2));
        }
        head.entries_end = out.entries.size();
        head.lines_end = out.lines.size();
        head.bills_end = out.bills.size();
    }

private:
    Stmt heads_, entries_, lines_;
    std::unique_ptr<Stmt> bills_;  // only for the note bases
    int64_t vtype_;
    int32_t today_;
    bool head_ = false, entry_ = false, line_ = false, bill_ = false;
};

bool note_base(const std::string& base) { return base == "Credit Note" || base == "Debit Note"; }

std::vector<int64_t> types_of(Db& db, const std::string& base) {
    std::vector<int64_t> out;
    Stmt s(db, "SELECT id FROM vtypes WHERE base=? ORDER BY id");
    s.bind(base);
    while (s.step()) out.push_back(sqlite3_column_int64(s.stmt, 0));
    return out;
}

// A base type's vouchers of a period, merged over its types by date, then id.
class PeriodReader {
public:
    PeriodReader(Db& db, int32_t today, const std::vector<int64_t>& types, int32_t from, int32_t to, bool notes) {
        for (int64_t type : types) {
            auto c = std::make_unique<TypeCursor>(db, today, type, from, to, notes);
            if (c->more()) types_.push_back(std::move(c));
        }
    }
    // Adds the next voucher to `out` (TypeCursor::read); false when none is left.
    bool next(RawVouchers& out) {
        TypeCursor* first = nullptr;
        for (const auto& c : types_)
            if (c->more() && (!first || c->next() < first->next())) first = c.get();
        if (!first) return false;
        first->read(out);
        return true;
    }

private:
    std::vector<std::unique_ptr<TypeCursor>> types_;
};

// Reading ahead: threads of their own read the vouchers into rings of batches while the calling
// thread visits the batches read before. A period longer than 45 days is read a few days at a
// time, the stretches taken in turn by up to six readers on connections of their own: a year's
// return waits on the reading no more than on its own work. The readers begin while another
// connection holds the write lock, so no save lands between their starts and they read the file
// as it stood at one moment; when that cannot be had (a transaction of the caller's open,
// another window saving), one reader reads the whole period through the books' connection. The
// books' file is lent to the readers until they are joined; a statement prepared meanwhile on
// the calling thread is refused.
class ReadAhead {
public:
    ReadAhead(Books& books, int32_t from, int32_t to, const std::string& base, const PrepareAt& prepare)
        : db_(books.db), from_(from), to_(to), base_(base), prepare_(prepare) {
        lanes_.push_back(std::make_unique<Lane>());
        lanes_[0]->db = &books.db;
        // The file as the books' connection has it open (a full path), whatever the folder now.
        const char* file = books.db.handle ? sqlite3_db_filename(books.db.handle, "main") : nullptr;
        share_days(file ? file : "");
        if (lanes_.size() == 1) types_ = types_of(db_, base_);
        slices_ = lanes_.size() == 1
                      ? 1
                      : static_cast<size_t>((date_to_days(to) - date_to_days(from)) / kStretchDays + 1);
        today_ = books.today;
        db_.lent_from = std::this_thread::get_id();
        try {
            for (size_t k = 0; k < lanes_.size(); ++k) lanes_[k]->thread = std::thread([this, k] { read(k); });
        } catch (...) {
            stop();
            throw;
        }
    }
    ~ReadAhead() { stop(); }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Tells `numbered` of each voucher read and `visit` of each that counts, in order, where it
    // was prepared; rethrows what stopped the reading.
    void each(const VisitAt& visit, const NumberedVisit* numbered) {
        Voucher v;  // refilled for each voucher prepared here
        for (size_t s = 0; s < slices_; ++s) {
            const size_t k = s % lanes_.size();
            Lane& lane = *lanes_[k];
            for (bool slice_end = false; !slice_end;) {
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    changed_.wait(lock, [&] { return lane.taken < lane.made || lane.done || error_; });
                    if (error_) std::rethrow_exception(error_);
                    if (lane.taken == lane.made) return;
                }
                const size_t at = lane.taken % kBatches;
                const Batch& batch = lane.ring[at];
                for (size_t h = 0; h < batch.rows.heads.size(); ++h) {
                    const RawVouchers::Head& head = batch.rows.heads[h];
                    if (numbered) (*numbered)(head.vtype, std::string(batch.rows[head.number]), head.cancelled);
                    if (!head.counts) continue;
                    if (prepare_here()) {  // prepared and visited in turn, in one place
                        batch.rows.make(h, v);
                        prepare_(v, 0, 0);
                        visit(0, 0);
                    } else {
                        visit(k * kBatches + at, h);
                    }
                }
                slice_end = batch.slice_end;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    ++lane.taken;
                }
                changed_.notify_all();
            }
        }
    }

private:
    // A reader fills its ring with its next stretch of days while the calling thread visits the
    // others': at a busy shop's thousand invoices a day a stretch fits in the ring, so no reader
    // waits for the calling thread to reach its stretch.
    static constexpr size_t kBatches = 16, kBatchSize = kAheadBatchSize;
    // Up to six readers, a core each, leaving one to the calling thread.
    static constexpr size_t kMostReaders = 6;
    static_assert(kMostReaders * kBatches <= kAheadBatches);
    // Opening the readers' connections costs about what a month's return costs at a hundred
    // thousand vouchers a year: only a longer period (a quarter, a year) is shared, and only
    // when it holds enough vouchers to keep the readers busy. Each connection reads the whole
    // schema first (16 ms in all), which at a small shop's quarter is most of the reading.
    static constexpr int32_t kStretchDays = 4, kShareFromDays = 45;
    static constexpr int64_t kShareFromVouchers = 1000;
    // How long the shared readers' start waits for another window's save before one reader
    // reads it all.
    static constexpr int kLockWaitMs = 200;

    struct Batch {
        RawVouchers rows;
        bool slice_end = false;  // the last batch of its stretch (of the period, with one reader)
    };
    struct Lane {
        Db* db = nullptr;
        std::unique_ptr<Db> own;                  // a shared reader's connection
        std::unique_ptr<ReadSnapshot> snapshot;   // ended before `own` closes
        std::vector<Batch> ring = std::vector<Batch>(kBatches);
        size_t made = 0, taken = 0;  // batches filled and batches visited, counted from the start
        bool done = false;
        std::thread thread;
    };

    // A lone reader only reads: with the making and preparing too it would keep the calling
    // thread waiting, where the readers of a shared period have the time for it.
    bool prepare_here() const { return lanes_.size() == 1; }

    static bool real_date(int32_t date) { return days_to_date(date_to_days(date)) == date; }

    // Puts the readers on connections of their own, their readings begun at one state, when the
    // period is long enough to share; the types of the base are read then, at that state. Each
    // has a small cache, since each page of a stretch is read once: read through the books' own
    // connection, a year's return filled its 128 MB cache afresh (a third of that reader's time,
    // and the screens' pages pushed out for pages read once).
    void share_days(const std::string& path) {
        if (path.empty() || std::thread::hardware_concurrency() == 1 || !real_date(from_) || !real_date(to_) ||
            date_to_days(to_) - date_to_days(from_) < kShareFromDays || sqlite3_get_autocommit(db_.handle) == 0 ||
            !holds_vouchers(kShareFromVouchers))
            return;
        try {
            std::vector<std::unique_ptr<Lane>> shared;
            const size_t readers = std::clamp<size_t>(std::thread::hardware_concurrency(), 3, kMostReaders + 1) - 1;
            for (size_t k = 0; k < readers; ++k) shared.push_back(std::make_unique<Lane>());
            Db lock;
            open_at_once(path, shared, lock);
            sqlite3_busy_timeout(lock.handle, kLockWaitMs);
            sql_check(lock.handle, "BEGIN IMMEDIATE");
            for (auto& lane : shared) {
                lane->snapshot = std::make_unique<ReadSnapshot>(*lane->db);
                lane->db->scalar("SELECT COUNT(*) FROM vtypes");
            }
            types_ = types_of(*shared[0]->db, base_);
            sql_check(lock.handle, "ROLLBACK");
            lanes_ = std::move(shared);
        } catch (const std::exception&) {
            types_.clear();
        }
    }

    // Whether the period holds at least `least` vouchers of any type; counting stops there.
    bool holds_vouchers(int64_t least) const {
        Stmt s(db_, "SELECT COUNT(*) FROM (SELECT 1 FROM vouchers WHERE date BETWEEN ? AND ? LIMIT ?)");
        s.bind(from_).bind(to_).bind(least);
        return s.step() && sqlite3_column_int64(s.stmt, 0) >= least;
    }

    // Opens the readers' connections, each on a thread of its own, while the calling thread
    // opens `lock`: each connection reads the whole schema, a company's many triggers with it.
    static void open_at_once(const std::string& path, std::vector<std::unique_ptr<Lane>>& lanes, Db& lock) {
        std::vector<std::exception_ptr> failed(lanes.size());
        std::vector<std::thread> openers;
        const auto open_lane = [&](size_t k) {
            try {
                Lane& lane = *lanes[k];
                lane.own = std::make_unique<Db>();
                lane.own->open(path, false);
                sql_check(lane.own->handle, "PRAGMA cache_size=-8192");
                lane.db = lane.own.get();
            } catch (...) {
                failed[k] = std::current_exception();
            }
        };
        try {
            for (size_t k = 0; k < lanes.size(); ++k) openers.emplace_back(open_lane, k);
            lock.open(path, false);
        } catch (...) {
            for (std::thread& t : openers) t.join();
            throw;
        }
        for (std::thread& t : openers) t.join();
        for (const std::exception_ptr& e : failed)
            if (e) std::rethrow_exception(e);
    }

    // The dates of slice s: with one reader the period, else its stretch s of days (a stored
    // date that is no day of the calendar goes with the day before it, as the period's bounds
    // would take it).
    std::pair<int32_t, int32_t> slice(size_t s) const {
        if (slices_ == 1) return {from_, to_};
        const int32_t day = date_to_days(from_) + static_cast<int32_t>(s) * kStretchDays;
        return {s == 0 ? from_ : days_to_date(day), s + 1 == slices_ ? to_ : days_to_date(day + kStretchDays) - 1};
    }

    void read(size_t k) {
        Lane& lane = *lanes_[k];
        Voucher v;  // refilled for each voucher
        try {
            for (size_t s = k; s < slices_; s += lanes_.size()) {
                const auto [first, last] = slice(s);
                PeriodReader reader(*lane.db, today_, types_, first, last, false);
                for (bool more = true; more;) {
                    {
                        std::unique_lock<std::mutex> lock(mutex_);
                        changed_.wait(lock, [&] { return lane.made - lane.taken < kBatches || stop_; });
                        if (stop_) return;
                    }
                    const size_t at = lane.made % kBatches;
                    Batch& batch = lane.ring[at];
                    batch.rows.clear();
                    while (batch.rows.heads.size() < kBatchSize)
                        if (!reader.next(batch.rows)) {
                            more = false;
                            break;
                        }
                    batch.slice_end = !more;
                    if (!prepare_here())
                        for (size_t h = 0; h < batch.rows.heads.size(); ++h)
                            if (batch.rows.heads[h].counts) {
                                batch.rows.make(h, v);
                                prepare_(v, k * kBatches + at, h);
                            }
                    {
                        std::lock_guard<std::mutex> lock(mutex_);
                        ++lane.made;
                    }
                    changed_.notify_all();
                }
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!error_) error_ = std::current_exception();
        }
        // What was read is in the ring, apart from the file: a reader of its own ends its reading
        // and closes its connection here, beside the calling thread's visits, rather than after
        // them on the calling thread (tens of milliseconds of caches given back).
        lane.snapshot.reset();
        lane.own.reset();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lane.done = true;
        }
        changed_.notify_all();
    }

    // Stops and joins the readers, ends their readings and gives the books' file back.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (auto& lane : lanes_)
            if (lane->thread.joinable()) lane->thread.join();
        for (auto& lane : lanes_) lane->snapshot.reset();
        db_.lent_from = std::thread::id();
    }

    Db& db_;
    const int32_t from_, to_;
    std::string base_;
    const PrepareAt& prepare_;
    int32_t today_ = 0;
    std::vector<int64_t> types_;
    size_t slices_ = 1;
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    std::exception_ptr error_;
};
}  // namespace

size_t period_voucher_estimate(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases) {
    int64_t vouchers = 0;
    for (const std::string& base : bases) {
        Stmt count(books.db,
                   "SELECT COALESCE(SUM(r.vouchers),0) FROM register_day_totals r JOIN vtypes t ON t.id=r.vtype "
                   "WHERE t.base=? AND r.date BETWEEN ? AND ?");
        count.bind(base).bind(from).bind(to);
        if (count.step()) vouchers += sqlite3_column_int64(count.stmt, 0);
    }
    return static_cast<size_t>(std::max<int64_t>(vouchers, 0));
}

void each_period_voucher(Books& books, int32_t from, int32_t to, const std::string& base,
                         const std::function<void(const Voucher&)>& visit, const NumberedVisit* numbered) {
    PeriodReader reader(books.db, books.today, types_of(books.db, base), from, to, note_base(base));
    RawVouchers raw;
    Voucher v;
    while (reader.next(raw)) {
        const RawVouchers::Head& head = raw.heads[0];
        if (numbered) (*numbered)(head.vtype, std::string(raw[head.number]), head.cancelled);
        if (head.counts) {
            raw.make(0, v);
            visit(v);
        }
        raw.clear();
    }
}

void each_period_voucher_at(Books& books, int32_t from, int32_t to, const std::string& base,
                            const PrepareAt& prepare, const VisitAt& visit, const NumberedVisit* numbered) {
    const auto in_turn = [&] {
        each_period_voucher(books, from, to, base, [&](const Voucher& v) {
            prepare(v, 0, 0);
            visit(0, 0);
        }, numbered);
    };
    // A note's visitor looks up the invoice the note changes, so the notes are read in turn.
    if (note_base(base)) return in_turn();
    std::optional<ReadAhead> ahead;
    try {
        ahead.emplace(books, from, to, base, prepare);
    } catch (const std::system_error&) {  // no thread to be had: read in turn
        return in_turn();
    }
    ahead->each(visit, numbered);
}
