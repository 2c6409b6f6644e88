#pragma once
// The masters a run of generated sales takes its figures from (the company, the voucher type,
// the parties, the sales, tax and round-off ledgers, the items and their godown), as the books
// had them when
// the run was planned, on the dates its invoices fall on; and what became of them since, in
// the user's words. Invoices worked out from masters changed since would be saved with figures
// the books no longer work out, so such a run is not saved.
#include <cstdint>
#include <string>
#include <vector>

#include "core/master_facts.h"

class Books;
class SalesPlanner;
struct PlannedSale;

struct SalesFacts {
    std::vector<int32_t> dates;  // the invoices' dates, ascending, each once
    FactSheet sheet;
    // The reading of the books they were taken from.
    int64_t opening = -1, version = -1;
};

// Every master the planner's run may take figures from, its slots made: the company, the
// voucher type, the request's ledgers, the slots' parties, the godown the lines go to and every
// stock item (the items of the slots' lines where they have any).
SalesFacts sales_facts(Books& books, const SalesPlanner& planner);
// Keeps the masters the sales name (and the company and the voucher type).
void keep_named(SalesFacts& facts, const std::vector<PlannedSale>& sales);
// What became of the masters since, one sentence naming each and saying where it happened
// ("Widget's GST rate was changed in another window", "Ledger 'Cash' was deleted in another
// window"); empty while they are as they were.
std::string sales_facts_moved(Books& books, const SalesFacts& facts);
// The notice of such a change on the preview, and the refusal of the save.
std::string sales_moved_notice(const std::string& moved);
std::string sales_moved_refusal(const std::string& moved);
// The name of a master the sales name: as the books have it, else as it was when it was found
// deleted or when the run was planned; empty when none of them knows it.
std::string sales_master_name(const Books& books, const SalesFacts& facts, const std::string& kind, int64_t id);
