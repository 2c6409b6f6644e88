/*
 * Writes a planned list of vouchers inside one savepoint, a batch per call to SalesSaver::step. It
 * also keeps the gen_links table, which ties each generated sale to the receipt it came from. The
 * first step runs the owner's still_shown check and, when keep_stock is set, check_planned_stock
 * before any write. The last step logs one history line and commits, while stop or destruction
 * drops the savepoint. sold_receipts reads the links back for receipts whose sale still exists.
 */
#include "tools/generated_sales.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "core/dates.h"
#include "core/number_text.h"
#include "tools/sales_planner.h"

namespace {

// The table is created if needed right before each read or write of the links.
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
    // These checks run only while next is 0, so before the first write, with still_shown ahead of
    // the stock check.
    if (next == 0 && still_shown) still_shown();
    if (next == 0 && keep_stock) check_planned_stock(*books, *sales);
    {
        QuietBatch quiet(*books);
        for (int i = 0; i < batch && next < sales->size(); ++i) {
            const PlannedSale& planned = (*sales)[next];
            // The save works on a copy, so the planned voucher stays as planned.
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
        // The history line names the type only for Generate Sales. Twelve sales of type Sales read
        // "12 Sales vouchers", any other saver name gives "12 entries", and both are followed by
        // the first and last dates and the name in brackets.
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

void check_planned_stock(Books& books, const std::vector<PlannedSale>& sales) {
    struct Take {
        int32_t date;
        const InvLine* line;
    };
    std::map<int64_t, std::vector<Take>> takes;
    for (const PlannedSale& s : sales) {
        for (const LedgerEntry& e : s.voucher.entries)
            for (const InvLine& l : e.inv) takes[l.item].push_back({s.voucher.date, &l});
        for (const InvLine& l : s.voucher.inv) takes[l.item].push_back({s.voucher.date, &l});
    }
    for (auto& [item, list] : takes) {
        // The stable sort keeps same-day lines in list order. The moves are read up to the last
        // date taken.
        std::stable_sort(list.begin(), list.end(), [](const Take& a, const Take& b) { return a.date < b.date; });
        ItemStock held;
        held.moves = books.stock_moves(item, list.back().date);
        double taken = 0;
        std::map<std::string, double> taken_of_batch;
        for (const Take& t : list) {
            held.advance_to(t.date);
            taken = round_quantity(taken + t.line->qty);
            // Held and taken are running totals. With 10 on hand, lines of 4 and 7 on one day give
            // taken 11 against 10, and the check throws.
            double have = held.on_hand, need = taken;
            if (!t.line->batch.empty()) {
                double& batch_taken = taken_of_batch[t.line->batch];
                batch_taken = round_quantity(batch_taken + t.line->qty);
                // Where the batch has less room than the item as a whole, the batch's figures are
                // checked instead.
                if (held.batches[t.line->batch] - batch_taken < have - need) {
                    have = held.batches[t.line->batch];
                    need = batch_taken;
                }
            }
            if (round_quantity(have - need) >= 0) continue;
            const StockItem* it = books.item_by_id(item);
            const std::string unit = books.item_unit_symbol(item);
            throw std::runtime_error(
                (it ? it->name : std::string("An item")) +
                (t.line->batch.empty() ? std::string() : " (batch " + t.line->batch + ")") + ": the invoices sell " +
                grouped_qty_text(need, unit) + " by " + date_text(t.date) + ", but the books hold " +
                grouped_qty_text(std::max(0.0, round_quantity(have)), unit) +
                " by then - another window has sold or moved it since the invoices were made. Nothing was saved: "
                "make the invoices again");
        }
    }
}

std::set<int64_t> sold_receipts(Db& db) {
    sql_check(db.handle, kCreateLinks);
    std::set<int64_t> out;
    // Only links whose sale voucher still exists count, so deleting a generated sale frees its
    // receipt.
    Stmt s(db, "SELECT DISTINCT g.receipt FROM gen_links g WHERE EXISTS(SELECT 1 FROM vouchers v WHERE v.id=g.sale)");
    while (s.step()) out.insert(sqlite3_column_int64(s.stmt, 0));
    return out;
}
