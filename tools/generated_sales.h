#pragma once
// Vouchers a tool has made and not yet saved (generated sales, bank statement entries), and
// the saver that writes a whole list of them in one savepoint, a batch per step, so that
// either every voucher of the list is saved or none is.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/books.h"

struct PlannedSale {
    Voucher voucher;      // complete, without id or number
    int64_t taxable = 0;  // sum of the inventory line amounts
    int64_t tax = 0;      // positive: the tax entries after the first two, round-off left out
    int64_t total = 0;    // the first entry's amount: the party's debit
    int64_t cost = 0;     // cost of the goods sold
    int lines = 0;
    int64_t receipt = 0;  // receipt voucher the sale was made from; 0 for none
};

class SalesSaver {
public:
    // Opens the savepoint; a failure throws before anything is written. While the savepoint is
    // open the books are marked as written in steps (Books::step_write_open).
    SalesSaver(Books& books, std::vector<PlannedSale>* sales);
    // Rolls back whatever the savepoint still holds; never throws.
    ~SalesSaver();
    SalesSaver(const SalesSaver&) = delete;
    SalesSaver& operator=(const SalesSaver&) = delete;

    // Saves up to batch more; true while some remain, false once all are saved and committed.
    // A failure throws with next at the failing sale and the savepoint still open.
    bool step(int batch);
    // The owner's stop: rolls back every voucher and link of this list; later steps do nothing.
    void stop();

    std::string name = "Generate Sales";
    // Negative stock was not allowed when the sales were planned: before the first sale is
    // written, under the save's write lock, the books must still hold what each sale takes.
    bool keep_stock = false;
    // Asked under the save's write lock before the first voucher is written (before the stock
    // check): throws, writing nothing, when the list is no longer what its screen showed.
    std::function<void()> still_shown;
    Books* books;
    std::vector<PlannedSale>* sales;
    size_t next = 0;
    std::unique_ptr<Tx> tx;

private:
    void close_savepoint();
};

// Throws, naming the first item short, when the books as they are now do not hold what the
// sales take: on each sale's date, what the books hold of the item (and of the line's batch)
// by then covers that sale and the list's earlier ones. The list was planned by this rule from
// the books as they were; another window may have sold or moved the goods since.
void check_planned_stock(Books& books, const std::vector<PlannedSale>& sales);

// Receipt vouchers whose generated sale still exists in the books.
std::set<int64_t> sold_receipts(Db& db);
