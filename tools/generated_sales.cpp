#include "tools/generated_sales.h"

#include "core/dates.h"

namespace {

constexpr char kCreateLinks[] = "CREATE TABLE IF NOT EXISTS gen_links(sale INTEGER, receipt INTEGER)";

// Sets the quiet flag for one batch and puts back what was there, also when a save throws.
struct QuietBatch {
    Books& books;
    bool was;
    explicit QuietBatch(Books& b) : books(b), was(b.quiet) { books.quiet = true; }
    ~QuietBatch() { books.quiet = was; }
    QuietBatch(const QuietBatch&) = delete;
    QuietBatch& operator=(const QuietBatch&) = delete;
};

}  // namespace

SalesSaver::SalesSaver(Books& b, std::vector<PlannedSale>* list) : books(&b), sales(list) {
    tx = std::make_unique<Tx>(books->db);
    books->step_write_open = true;
}

SalesSaver::~SalesSaver() { close_savepoint(); }

void SalesSaver::close_savepoint() {
    if (!tx) return;
    tx.reset();  // uncommitted: rolled back, failures swallowed
    books->step_write_open = false;
}

void SalesSaver::stop() { close_savepoint(); }

bool SalesSaver::step(int batch) {
    // Stopped or committed: nothing more is written, not even outside the savepoint.
    if (!tx) return false;
    {
        QuietBatch quiet(*books);
        for (int i = 0; i < batch && next < sales->size(); ++i) {
            const PlannedSale& planned = (*sales)[next];
            Voucher copy = planned.voucher;
            const int64_t id = books->save_voucher(copy);
            if (planned.receipt != 0) {
                sql_check(books->db.handle, kCreateLinks);
                Stmt link(books->db, "INSERT INTO gen_links(sale,receipt) VALUES(?,?)");
                link.bind(id).bind(planned.receipt);
                link.step();
            }
            ++next;
        }
    }
    if (next < sales->size()) return true;

    if (!sales->empty()) {
        const PlannedSale& first = sales->front();
        std::string what;
        if (name == "Generate Sales") {
            const VoucherType* type = books->vtype_by_id(first.voucher.vtype);
            what = (type ? type->name : std::string("Sales")) + " vouchers";
        } else {
            what = "entries";
        }
        books->log_history("Voucher", "Generated", std::to_string(sales->size()) + " " + what,
                           date_text(first.voucher.date) + " to " + date_text(sales->back().voucher.date) + "  (" +
                               name + ")");
    }
    tx->commit();
    tx.reset();
    books->step_write_open = false;
    return false;
}

std::set<int64_t> sold_receipts(Db& db) {
    sql_check(db.handle, kCreateLinks);
    std::set<int64_t> out;
    Stmt s(db, "SELECT DISTINCT g.receipt FROM gen_links g WHERE EXISTS(SELECT 1 FROM vouchers v WHERE v.id=g.sale)");
    while (s.step()) out.insert(sqlite3_column_int64(s.stmt, 0));
    return out;
}
