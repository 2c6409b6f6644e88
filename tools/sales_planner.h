#pragma once
// Generate Sales without its screens: the request (GenPlan), the planner that turns it into
// invoices to make day by day (SaleSlot) and then into vouchers over the stock the books hold
// (PlannedSale), with one random engine seeded from the request so that one seed always gives
// the same invoices from the same books.
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/books.h"
#include "tools/generated_sales.h"
#include "tools/sales_plan_facts.h"

// One line of the item-wise list of a request.
struct ListLine {
    int64_t item = 0;  // 0 for an HSN line
    std::string hsn;
    int64_t unit = 0;
    double qty = 0;
    int64_t value = 0;  // paise
    bool with_tax = false;
};

struct GenPlan {
    int32_t from = 0, to = 0;
    int64_t vtype = 0;
    int64_t party = 0;
    int64_t sales = 0;
    int64_t cgst = 0, sgst = 0, igst = 0;
    int64_t roundl = 0;
    bool round = false;
    bool neg = false;
    std::string basis = "avg";  // "avg", "receipts", "items" or "total"
    int64_t total = 0;
    int count = 0;
    int64_t avg = 0;
    int per_day = 1;
    int pdmin = 0, pdmax = 0;
    int lmin = 1, lmax = 1;
    bool txro = false;
    bool qdec = false;
    double ppct = -1;  // -1: as the profit settings say
    int64_t pamt = 0;
    std::vector<ListLine> list;
    int ninv = 0;
    // The receipts basis.
    int64_t rledger = 0;
    bool rparty = false;
    int64_t rfrom = 0;
    bool rnet = false;
    int64_t rcap = 0;
    bool rsmall = false;
    int64_t rsmin = 0, rsmax = 0;
    bool skip_sold = true;
    std::set<int32_t> hol;
    std::set<std::string> off;  // "Monday" ... "Sunday"
    unsigned int seed = 0;      // 0 means 12345
};

// One preset line of an invoice of the items basis.
struct SlotLine {
    int64_t item = 0;
    double qty = 0;
    int64_t value = 0;  // paise, before tax
};

// One invoice to make.
struct SaleSlot {
    int32_t date = 0;
    int64_t amount = 0;  // paise with tax; 0 for the items basis
    int64_t party = 0;
    std::vector<SlotLine> lines;
    int64_t receipt = 0;
};

// The stock state of one item during a run.
struct ItemStock {
    std::vector<StockMove> moves;  // up to the run's last date, by date
    size_t next = 0;
    double on_hand = 0;
    double in_qty = 0;
    double open_qty = 0;
    double in_value = 0;  // rupees
    std::map<std::string, double> batches;
    double pct = 0;
    // The item's GST % at gst_date, kept while the run stays on one date.
    int32_t gst_date = -1;
    double gst = 0;
    double std_cost = 0;
    bool batched = false;
    double min = 0, max = 0;
    std::string dec;
    double step = 1;  // the quantity step, fixed for the run

    // Applies the moves dated on or before the date, each once.
    void advance_to(int32_t date);
    // Rupees a unit: what came in over its quantity, else the standard rate.
    double unit_cost() const;
};

// A line of an invoice being made, with what the later steps need of its item.
struct MadeLine {
    InvLine line;
    double gst = 0;
    double step = 1;
    double cost = 0;  // rupees a unit
    ItemStock* state = nullptr;
};

// One stock item that may go into the invoice being made.
struct StockCandidate {
    int64_t item = 0;
    double avail = 0;
    double weight = 1;
    double rate = 0;
    double gst = 0;
    double cost = 0;
    std::string batch;
    double step = 1;
};

class SalesPlanner {
public:
    // Runs plan_sales; throws its messages.
    SalesPlanner(Books& books, const GenPlan& request);
    // Its item order and the lines in the making point into its own item states.
    SalesPlanner(const SalesPlanner&) = delete;
    SalesPlanner& operator=(const SalesPlanner&) = delete;

    // Makes the invoices of up to n more slots; true while slots remain.
    bool step(int n);
    double qty_step(int64_t item) const;
    // A whole trial run at one profit %: the profit made (paise); total gets the taxable sum.
    double profit_at(double pct, int64_t* total);

    // The invoice being made, for take_line and finish_sale.
    bool take_line(const StockCandidate& c, double budget);
    bool fill_listed(SaleSlot& slot);
    bool finish_sale(int32_t date, int64_t party, std::vector<MadeLine>& lines, int64_t target, double cost,
                     int64_t receipt);

    uint32_t draw() { return static_cast<uint32_t>(rng()); }
    // Uniform in [0, 1] from two draws, the first the low half; may round to exactly 1.
    double draw_unit();

    std::vector<PlannedSale> sales;
    // The masters the sales are worked out from, as they were when the run began (taken by
    // the screen that runs it: a trial run of the profit search needs none).
    SalesFacts facts;
    std::string note;
    double pct = 0;
    Books* books;
    GenPlan req;
    std::vector<SaleSlot> slots;
    size_t next_slot = 0;
    std::map<int64_t, ItemStock> items;
    std::mt19937 rng;
    bool on_sale = false;

    // The invoice in the making: its lines, spending (rupees with tax), cost and budget.
    std::vector<MadeLine> made;
    double spent = 0;
    double cost_total = 0;
    double budget_a = 0;
    // Every item by id with its stock state, in the books' master order. By id: the masters in
    // memory may be read again between two steps (another window's commit).
    std::vector<std::pair<int64_t, ItemStock*>> order;
    int64_t first_godown = 0;
    // The working days of the period, in date order.
    std::vector<int32_t> days;

    // The item's state, made on first use as planning makes it.
    ItemStock& item_state(int64_t item);
    // The quantity step of an item by its decimals setting (or none) and unit.
    double step_of(const StockItem* item, const std::string& dec) const;
    // Clears the invoice in the making.
    void start_invoice(double amount_rupees);
};

// Checks the request, works out the days, the item states and the slots, and searches the
// profit % when a profit amount is asked.
void plan_sales(SalesPlanner& p);
// Neither a holiday nor a weekly-off day of the request.
bool is_working_day(const GenPlan& req, int32_t date);
// Fills the planner's slots from the receipts of a cash or bank ledger.
void collect_receipts(SalesPlanner& p);
// Fills the planner's slots from the item-wise list: every line split over its items and into
// pieces, the pieces dealt into invoices on the working days.
void parse_item_list(SalesPlanner& p, const std::vector<int32_t>& days);
// Makes one invoice from stock for the slot; true when a sale was added.
bool allocate_stock(SalesPlanner& p, SaleSlot& slot);

struct SaleContext {
    const GenPlan& req;
    int32_t date;
    int64_t party;
    const std::vector<MadeLine>& lines;
    bool interstate;
    Books& books;
};
// The sales voucher of the lines: party, sales entry with the lines, tax entries and, with a
// round-off b, the round-off entry; the party's debit balances it.
Voucher make_sale(const SaleContext& c, int64_t round_off);
