/*
 * Exercises the books' stock queries against figures worked by hand: the list of movements for an
 * item, balances by godown and batch, valuation over a period under FIFO, average, last purchase
 * and standard cost, the company's closing stock, the all-items read, and the sorted list of unit
 * quantity codes. Tests build their own fixture, create items through valued, then post vouchers
 * through invoice or stock with lines made by at and role. Dates are yyyymmdd integers and amounts
 * are in hundredths, so 5000 for 10 units is 5.00 each. Expected figures are traced in the
 * comments beside each check.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/books.h"
#include "core/stock_records.h"
#include "tests/support/company_fixture.h"
#include "tests/support/stock_fixture.h"
#include "tests/support/error_of.h"

namespace books_stock_test {

namespace {

using Place = std::pair<int64_t, std::string>;

// With the value of an item over the financial year 2026-27.
struct Stock : StockFixture {
    // The defaults span 1 April 2026 to 31 March 2027; a caller narrows from or to when it needs a
    // period cut inside a year or running across two. The result is whatever books.stock_value
    // returns for that item and span.
    StockValue value(int64_t item, int32_t from = 20260401, int32_t to = 20270331) {
        return books.stock_value(item, from, to);
    }
};

// Keeps only the signed qty of each move, in the order stock_moves returned them, so one vector
// comparison checks both which rows appear and their sequence.
std::vector<double> quantities(const std::vector<StockMove>& moves) {
    std::vector<double> out;
    for (const auto& m : moves) out.push_back(m.qty);
    return out;
}

// The sale is saved before the purchase but dated after it. The expected order (opening rows, then
// the 10 April purchase, then the 20 April sale) therefore shows that moves are sorted by date,
// not by saving order.
TEST(StockMoves, OpeningRowsThenVoucherLinesWithTheirDetails) {
    Stock f;
    // Two opening rows, the back godown first. Their moves keep that order and carry date 0,
    // voucher 0 and each row's own amount (2000 for the first).
    std::vector<ItemOpening> openings = {{0, 0, f.back, "", 4, 5, 2000}, {0, 0, f.front, "", 6, 5, 3000}};
    int64_t rice = f.valued("Rice", "Avg. Cost", 0, false, &openings);
    // The lambda edits the voucher before it is saved. Here it gives the sale a party and the
    // number S-9, which the sale's move must report.
    int64_t sale = f.invoice("Sales", 20260420, {f.at(rice, 3, 2400, f.back)}, [&](Voucher& v) {
        v.party = f.mehta;
        v.number = "S-9";
    });
    int64_t buy = f.invoice("Purchase", 20260410, {f.at(rice, 10, 5000, f.front)});

    // Four rows up to 30 April: two opening rows, the purchase and the sale.
    auto moves = f.books.stock_moves(rice, 20260430);
    ASSERT_EQ(moves.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(moves[i].date, 0);
        EXPECT_EQ(moves[i].voucher, 0);
        EXPECT_EQ(moves[i].type, "Opening");
        EXPECT_EQ(moves[i].base, "Opening");
        EXPECT_EQ(moves[i].number, "");
        EXPECT_EQ(moves[i].party, 0);
        EXPECT_EQ(moves[i].line_qty, 0);
        EXPECT_EQ(moves[i].item, rice);
    }
    EXPECT_EQ(moves[0].godown, f.back);
    EXPECT_EQ(moves[0].amount, 2000);
    EXPECT_EQ(moves[1].godown, f.front);
    // Vouchers by date, whatever order they were saved in.
    EXPECT_EQ(moves[2].voucher, buy);
    EXPECT_EQ(moves[2].qty, 10);
    EXPECT_EQ(moves[2].base, "Purchase");
    const StockMove& s = moves[3];
    EXPECT_EQ(s.voucher, sale);
    EXPECT_EQ(s.date, 20260420);
    EXPECT_EQ(s.type, "Sales");
    EXPECT_EQ(s.base, "Sales");
    EXPECT_EQ(s.number, "S-9");
    EXPECT_EQ(s.party, f.mehta);
    EXPECT_EQ(s.godown, f.back);
    // qty is the signed change to stock (-3 for goods going out), while line_qty keeps the
    // quantity as typed on the line (3).
    EXPECT_EQ(s.qty, -3);
    EXPECT_EQ(s.line_qty, 3);
    EXPECT_EQ(s.amount, 2400);
    EXPECT_FALSE(s.physical);

    // The last date is inclusive.
    EXPECT_EQ(f.books.stock_moves(rice, 20260419).size(), 3u);
    // Cut off on 9 April, before the 10 April purchase, only the two opening rows remain.
    EXPECT_EQ(f.books.stock_moves(rice, 20260409).size(), 2u);
}

// Each kind of voucher moves a different quantity, so the expected sequence shows which ones
// count: purchase 100, Rejections In +1, Rejections Out -2, Receipt Note +8, Credit Note +3, Debit
// Note -5 and the post-dated sale -4. The optional sale, the cancelled sale, both orders and the
// quotation give no row.
TEST(StockMoves, WhichVouchersAndLinesMoveStock) {
    Stock f;
    int64_t rice = f.valued("Rice", "Avg. Cost");
    f.invoice("Purchase", 20260401, {f.at(rice, 100, 50000)});
    f.invoice("Sales", 20260402, {f.at(rice, 1, 700)}, [](Voucher& v) { v.optional = true; });
    int64_t cancelled = f.invoice("Sales", 20260403, {f.at(rice, 2, 1400)});
    f.books.cancel_voucher(cancelled);
    // Post-dated vouchers count like any other, even beyond the working date.
    f.invoice("Sales", 20270101, {f.at(rice, 4, 2800)}, [](Voucher& v) { v.postdated = true; });
    f.stock("Sales Order", 20260404, {f.at(rice, 50, 35000)}, f.mehta);
    f.stock("Purchase Order", 20260404, {f.at(rice, 50, 25000)}, f.mehta);
    f.stock("Quotation", 20260404, {f.at(rice, 50, 35000)}, f.mehta);
    f.stock("Rejections In", 20260405, {f.at(rice, 1, 700)}, f.mehta);
    f.stock("Rejections Out", 20260406, {f.at(rice, 2, 1000)}, f.mehta);
    f.stock("Receipt Note", 20260407, {f.at(rice, 8, 4000)}, f.mehta);
    f.invoice("Credit Note", 20260408, {f.at(rice, 3, 2100)});
    f.invoice("Debit Note", 20260409, {f.at(rice, 5, 2500)});

    EXPECT_EQ(quantities(f.books.stock_moves(rice, 20271231)), (std::vector<double>{100, 1, -2, 8, 3, -5, -4}));
    // 100 + 1 - 2 + 8 + 3 - 5 - 4 = 101 at the end of 2027.
    EXPECT_DOUBLE_EQ(f.books.stock_qty(rice, 0, "", 20271231), 101);
    // Before 1 January 2027 the post-dated sale of 4 is out of range, so the balance is 101 + 4 =
    // 105.
    EXPECT_DOUBLE_EQ(f.books.stock_qty(rice, 0, "", 20261231), 105);
}

// Goods leave on the note's date. The sales invoice that names the note by tracking number adds no
// second movement, and the outward value is counted once.
TEST(StockMoves, ADeliveryNoteAndItsInvoiceMoveTheStockOnce) {
    Stock f;
    int64_t rice = f.valued("Rice", "FIFO");
    f.invoice("Purchase", 20260401, {f.at(rice, 20, 10000)});
    Voucher dn = f.voucher("Delivery Note", 20260410, {});
    dn.party = f.mehta;
    dn.inv = {f.at(rice, 5, 3500)};
    f.books.save_voucher(dn);
    InvLine billed = f.at(rice, 5, 3500);
    // Setting tracking_no to the note's number is what ties the invoice line to the delivery note;
    // without it the sale would move another 5.
    billed.tracking_no = dn.number;
    f.invoice("Sales", 20260415, {billed}, [&](Voucher& v) { v.party = f.mehta; });

    auto moves = f.books.stock_moves(rice, 20260430);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].base, "Delivery Note");
    EXPECT_EQ(moves[1].date, 20260410);
    EXPECT_EQ(moves[1].qty, -5);
    // Already 15 on 12 April, between the note and the invoice: 20 bought less 5 delivered.
    EXPECT_DOUBLE_EQ(f.books.stock_qty(rice, 0, "", 20260412), 15);
    EXPECT_DOUBLE_EQ(f.books.stock_qty(rice, 0, "", 20260430), 15);
    StockValue v = f.value(rice);
    EXPECT_DOUBLE_EQ(v.out_qty, 5);
    EXPECT_EQ(v.out_value, 3500);
    // The out value is the note's 35.00. The 15 left of 20 bought at 5.00 each give 75.00.
    EXPECT_EQ(v.closing_value, 7500);

    // The same holds on the buying side: a receipt note, then the purchase made from it.
    Voucher rn = f.voucher("Receipt Note", 20260416, {});
    rn.party = f.mehta;
    rn.inv = {f.at(rice, 4, 2000)};
    f.books.save_voucher(rn);
    InvLine bought = f.at(rice, 4, 2000);
    bought.tracking_no = rn.number;
    f.invoice("Purchase", 20260418, {bought});
    // The 15 on hand plus the 4 received on the note; the purchase tracked to the note adds
    // nothing, giving 19.
    EXPECT_DOUBLE_EQ(f.books.stock_qty(rice, 0, "", 20260430), 19);
}

// In both the stock journal and the manufacturing journal, role 1 lines take goods out and role 2
// lines bring them in. A line with role 0 keeps its line_qty but moves nothing.
TEST(StockMoves, StockJournalLinesMoveByTheirRole) {
    Stock f;
    int64_t wheat = f.valued("Wheat", "Avg. Cost");
    int64_t flour = f.valued("Flour", "Avg. Cost");
    f.invoice("Purchase", 20260401, {f.at(wheat, 10, 3000)});
    int64_t sj = f.stock("Stock Journal", 20260405, {f.role(f.at(wheat, 3, 900), 1), f.role(f.at(flour, 3, 1200), 2)});
    f.stock("Manufacturing Journal", 20260406, {f.role(f.at(wheat, 2, 600), 1), f.role(f.at(flour, 2, 800), 2)});
    // A line without a role (the checks refuse one on entry; an older file may hold it).
    f.books.insert_inv_line(f.at(wheat, 4, 1200), sj, 0, 2);

    auto moves = f.books.stock_moves(wheat, 20260430);
    // Wheat: 10 bought, 3 out on the stock journal, the role-less line of that same journal as 0,
    // then 2 out on the manufacturing journal.
    EXPECT_EQ(quantities(moves), (std::vector<double>{10, -3, 0, -2}));
    EXPECT_EQ(moves[2].line_qty, 4);
    EXPECT_EQ(quantities(f.books.stock_moves(flour, 20260430)), (std::vector<double>{3, 2}));
    // 10 - 3 - 2 = 5; the line with no role leaves the balance alone.
    EXPECT_DOUBLE_EQ(f.books.stock_qty(wheat, 0, "", 20260430), 5);
    StockValue flour_value = f.value(flour);
    // Flour comes only from role 2 lines: 3 + 2 units valued 12.00 + 8.00 = 20.00. With nothing
    // going out, the closing value is the same 20.00.
    EXPECT_DOUBLE_EQ(flour_value.in_qty, 5);
    EXPECT_EQ(flour_value.in_value, 2000);
    EXPECT_EQ(flour_value.closing_value, 2000);
}

// A Physical Stock line records a counted quantity for one godown and batch. The move it yields is
// the difference from that place's balance on the count's date, so a later count is measured
// against the earlier one.
TEST(StockMoves, PhysicalStockAdjustsToTheCountedQuantityOfItsPlace) {
    Stock f;
    int64_t oil = f.valued("Oil", "FIFO", 0, true);
    // One purchase puts 10 at 5.00 into back B1 and 7 at 6.00 into front B1.
    f.invoice("Purchase", 20260401, {f.at(oil, 10, 5000, f.back, "B1"), f.at(oil, 7, 4200, f.front, "B1")});
    // Back B1 holds 10, so a count of 8 yields -2.
    f.stock("Physical Stock", 20260410, {f.at(oil, 8, 9999, f.back, "B1")});
    // The 12 counted is measured against the 8 set two days earlier, yielding +4.
    f.stock("Physical Stock", 20260412, {f.at(oil, 12, 0, f.back, "B1")});
    // A count of a place that never held the batch sets it from nothing.
    f.stock("Physical Stock", 20260413, {f.at(oil, 3, 0, f.back, "B2")});

    auto moves = f.books.stock_moves(oil, 20260430);
    ASSERT_EQ(moves.size(), 5u);
    EXPECT_FALSE(moves[1].physical);
    EXPECT_TRUE(moves[2].physical);
    EXPECT_EQ(moves[2].qty, -2);
    EXPECT_EQ(moves[2].amount, 0);  // whatever the line holds
    EXPECT_EQ(moves[2].line_qty, 8);
    EXPECT_EQ(moves[2].base, "Physical Stock");
    EXPECT_EQ(quantities(moves), (std::vector<double>{10, 7, -2, 4, 3}));  // 12 counted after 8
    // Cut off before the second count, the first is still a shortage of 2.
    EXPECT_EQ(quantities(f.books.stock_moves(oil, 20260411)), (std::vector<double>{10, 7, -2}));

    // Godown 0 stands for every godown and an empty batch for every batch, as the front total of 7
    // (all in B1) and the B2 total of 3 show.
    EXPECT_DOUBLE_EQ(f.books.stock_qty(oil, f.back, "B1", 20260430), 12);
    EXPECT_DOUBLE_EQ(f.books.stock_qty(oil, f.front, "", 20260430), 7);
    EXPECT_DOUBLE_EQ(f.books.stock_qty(oil, 0, "B2", 20260430), 3);

    // The shortage of 2 leaves the oldest units at 5.00; the surpluses add no cost layer, so
    // 8 @ 5.00 + 7 @ 6.00 remain against 22 on hand.
    StockValue v = f.value(oil);
    EXPECT_DOUBLE_EQ(v.closing_qty, 22);
    EXPECT_EQ(v.closing_value, 8200);
    // In quantity counts every inward movement, 10 + 7 + 4 + 3 = 24, but in value only the
    // purchases' 50.00 + 42.00 = 92.00; the counted surpluses bring quantity without value.
    EXPECT_DOUBLE_EQ(v.in_qty, 24);
    EXPECT_EQ(v.in_value, 9200);
    // The shortage of 2 is the only outward movement, and it carries no value.
    EXPECT_DOUBLE_EQ(v.out_qty, 2);
    EXPECT_EQ(v.out_value, 0);
    // by_place is keyed by (godown, batch) and holds every place the item touched, including back
    // B2, which only a count created.
    std::map<Place, double> places = {{{f.back, "B1"}, 12}, {{f.back, "B2"}, 3}, {{f.front, "B1"}, 7}};
    EXPECT_EQ(v.by_place, places);
}

// Oil is bought into two batches across two godowns and then sold so that the front godown goes
// negative. Each case below asks stock_qty for one godown and batch filter.
TEST(StockQuantities, ByGodownAndBatch) {
    Stock f;
    int64_t oil = f.valued("Oil", "Avg. Cost", 0, true);
    std::vector<ItemOpening> openings = {{0, 0, f.back, "", 2, 1, 200}};
    int64_t soap = f.valued("Soap", "Avg. Cost", 0, false, &openings);
    f.invoice("Purchase", 20260401,
              {f.at(oil, 10, 1000, f.back, "B2"), f.at(oil, 5, 500, f.front, "B1"), f.at(oil, 4, 400, f.back, "B1")});
    f.invoice("Sales", 20260405, {f.at(oil, 4, 800, f.back, "B1"), f.at(oil, 6, 1200, f.front, "B1")});

    struct Case {
        int64_t godown;
        const char* batch;
        double qty;
    } cases[] = {
        {0, "", 9}, {f.back, "", 10}, {f.front, "", -1}, {0, "B1", -1}, {f.back, "B1", 0}, {0, "B2", 10}, {0, "b2", 0},
    };
    // Worked from the vouchers: all godowns 19 - 10 = 9; back 10 + 4 - 4 = 10; front 5 - 6 = -1;
    // B1 everywhere 5 + 4 - 4 - 6 = -1; B2 10. Batch names match by exact case, so b2 finds
    // nothing.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(f.books.stock_qty(oil, c.godown, c.batch, 20260430), c.qty) << c.godown << " " << c.batch;
    // On 4 April the sales of 5 April are not yet counted: 10 + 5 + 4 = 19.
    EXPECT_DOUBLE_EQ(f.books.stock_qty(oil, 0, "", 20260404), 19);

    using Balances = std::map<std::string, double>;
    // batch_balances groups by batch name within the given godown, where 0 means all godowns.
    EXPECT_EQ(f.books.batch_balances(oil, 0, 20260430), (Balances{{"B1", -1}, {"B2", 10}}));
    // A batch that nets to zero, here B1 in the back godown, still appears with 0.
    EXPECT_EQ(f.books.batch_balances(oil, f.back, 20260430), (Balances{{"B1", 0}, {"B2", 10}}));
    EXPECT_EQ(f.books.batch_balances(oil, f.front, 20260430), (Balances{{"B1", -1}}));
    // Soap has no batches, so its opening of 2 sits under the empty name.
    EXPECT_EQ(f.books.batch_balances(soap, 0, 20260430), (Balances{{"", 2}}));
    // On 31 March oil has neither movements nor an opening row, so the map is empty.
    EXPECT_TRUE(f.books.batch_balances(oil, 0, 20260331).empty());
}

// Quantities are kept as the program shows them, so tenths in and out come to nought and not
// to a trace; magnitudes no stock can have are refused.
TEST(StockQuantities, KeptAsShownSoTenthsInAndOutComeToNought) {
    Stock f;
    const int64_t rice = f.valued("Rice", "FIFO"), dal = f.valued("Dal", "Avg. Cost");
    for (int i = 0; i < 3; ++i) f.invoice("Purchase", 20260410 + i, {Stock::at(rice, 0.1, 10'00, f.back, "")});
    f.invoice("Sales", 20260420, {Stock::at(rice, 0.3, 45'00, f.back)});
    // The comparison is exact on purpose: in double arithmetic 0.1 + 0.1 + 0.1 - 0.3 is not 0, so
    // an exact zero shows the totals are kept at the shown decimals.
    EXPECT_EQ(f.books.stock_qty(rice, 0, "", 20270331), 0.0);
    EXPECT_EQ(f.books.stock_qty(rice, f.back, "", 20270331), 0.0);
    EXPECT_EQ(f.books.batch_balances(rice, 0, 20270331).at(""), 0.0);
    const StockValue v = f.value(rice);
    EXPECT_EQ(v.in_qty, 0.3);
    EXPECT_EQ(v.out_qty, 0.3);
    EXPECT_EQ(v.closing_qty, 0.0);
    EXPECT_EQ(v.closing_value, 0);
    EXPECT_EQ(v.by_place.at(Place{f.back, ""}), 0.0);
    // A count of what is left in tenths moves nothing more.
    f.invoice("Purchase", 20260501, {Stock::at(rice, 0.7, 70'00, f.back)});
    f.invoice("Sales", 20260502, {Stock::at(rice, 0.6, 60'00, f.back)});
    // 0.7 - 0.6 leaves 0.1, so a count of 0.1 yields a last move of exactly 0.
    f.stock("Physical Stock", 20260503, {Stock::at(rice, 0.1, 0, f.back)});
    EXPECT_EQ(quantities(f.books.stock_moves(rice, 20260503)).back(), 0.0);

    // Stored to three decimals, or to a finer unit's own (up to four).
    Unit fine;
    fine.symbol = "Ct";
    fine.formal = "Carats";
    // A unit with 4 decimals lets its items keep one more place than the default 3.
    fine.decimals = 4;
    StockItem gem;
    gem.name = "Gem";
    gem.unit = f.books.save_unit(fine);
    const int64_t gem_id = f.books.save_item(gem);
    struct Case {
        int64_t item;
        double typed, kept;
    };
    // Dal keeps 3 decimals, so 1.23456 becomes 1.235 and 0.0004 rounds away to 0. The gem's unit
    // keeps 4, so 1.23456 becomes 1.2346, while 0.00004 still becomes 0.
    const Case kept[] = {
        {dal, 2.5, 2.5}, {dal, 1.23456, 1.235}, {dal, 0.0004, 0.0}, {gem_id, 1.23456, 1.2346}, {gem_id, 0.00004, 0.0},
    };
    for (const Case& c : kept) {
        InvLine l = Stock::at(c.item, c.typed, 100);
        const int64_t id = f.invoice("Purchase", 20260601, {l});
        // The quantity is read back from the saved voucher, so the check covers what was stored,
        // not what was typed.
        EXPECT_EQ(f.books.load_voucher(id).entries[0].inv[0].qty, c.kept) << c.typed;
    }

    struct Refusal {
        double qty, rate;
        const char* message;
    };
    // Quantities of 1e10 and above are refused whatever the sign, even at rate 0. A rate of 1e15
    // is refused under the amount limit, and the message names the rate.
    const Refusal refused[] = {
        {1e300, 1, "Quantity of Dal is too large - quantities go up to 1,000 crore"},
        {1e10, 0, "Quantity of Dal is too large - quantities go up to 1,000 crore"},
        {-1e10, 0, "Quantity of Dal is too large - quantities go up to 1,000 crore"},
        {1, 1e300, "Rate of Dal is too large - amounts go up to 1,000 lakh crore"},
        {1, 1e15, "Rate of Dal is too large - amounts go up to 1,000 lakh crore"},
    };
    for (const Refusal& r : refused) {
        InvLine l = Stock::line(dal, r.qty, r.rate, 100);
        EXPECT_EQ(error_of([&] { f.invoice("Purchase", 20260601, {l}); }), r.message) << r.qty << " " << r.rate;
    }
    // 9,999,999,999.999 sits just under the limit and saves; error_of returns (no error) when the
    // call does not fail.
    InvLine largest = Stock::line(dal, 9'999'999'999.999, 1, 100);
    EXPECT_EQ(error_of([&] { f.invoice("Purchase", 20260601, {largest}); }), "(no error)");
    std::vector<ItemOpening> openings(1);
    openings[0].qty = 1e300;
    StockItem oil;
    oil.name = "Oil";
    // Opening rows passed to save_item go through the same quantity limit as voucher lines.
    EXPECT_EQ(error_of([&] { f.books.save_item(oil, &openings); }),
              "Opening quantity is too large - quantities go up to 1,000 crore");
    // In double arithmetic 0.1 + 0.2 is not 0.3; the stored opening reads back as exactly 0.3,
    // rounded like line quantities.
    openings[0].qty = 0.1 + 0.2;
    openings[0].amount = 3000;
    // The retry gives the item the Nos unit, looked up by its symbol.
    oil.unit = f.books.unit_by_symbol("Nos")->id;
    const int64_t oil_id = f.books.save_item(oil, &openings);
    EXPECT_EQ(f.books.item_openings(oil_id).at(0).qty, 0.3);
}

TEST(StockValuation, FifoTakesTheOldestAndPurchaseReturnsTheNewest) {
    Stock f;
    int64_t rice = f.valued("Rice", "FIFO");
    f.invoice("Purchase", 20260405, {f.at(rice, 10, 5000)});
    f.invoice("Purchase", 20260406, {f.at(rice, 10, 6000)});
    f.invoice("Sales", 20260410, {f.at(rice, 15, 13500)});
    StockValue v = f.value(rice);
    EXPECT_DOUBLE_EQ(v.closing_qty, 5);
    // 10 @ 5.00 and 10 @ 6.00 are bought. The sale of 15 takes all 10 of the older layer and 5 of
    // the newer, leaving 5 @ 6.00 = 30.00.
    EXPECT_EQ(v.closing_value, 3000);
    EXPECT_DOUBLE_EQ(v.in_qty, 20);
    // 50.00 + 60.00 = 110.00.
    EXPECT_EQ(v.in_value, 11000);
    EXPECT_DOUBLE_EQ(v.out_qty, 15);
    EXPECT_EQ(v.out_value, 13500);  // at the sale's own value
    EXPECT_EQ(v.opening_value, 0);

    // A purchase return of 4 worth 24.00 before the sale comes out of the 6.00 layer: the
    // sale then takes 10 @ 5.00 and 5 @ 6.00 and leaves 1 @ 6.00.
    int64_t dal = f.valued("Dal", "FIFO");
    f.invoice("Purchase", 20260405, {f.at(dal, 10, 5000)});
    f.invoice("Purchase", 20260406, {f.at(dal, 10, 6000)});
    f.invoice("Debit Note", 20260407, {f.at(dal, 4, 2400)});
    f.invoice("Sales", 20260410, {f.at(dal, 15, 13500)});
    StockValue d = f.value(dal);
    EXPECT_DOUBLE_EQ(d.closing_qty, 1);
    EXPECT_EQ(d.closing_value, 600);
    // Out counts both the return of 4 and the sale of 15, valued at their own amounts: 24.00 +
    // 135.00 = 159.00.
    EXPECT_DOUBLE_EQ(d.out_qty, 19);
    EXPECT_EQ(d.out_value, 15900);
}

TEST(StockValuation, AverageCostIsPooledWithinEachFinancialYear) {
    Stock f;
    int64_t rice = f.valued("Rice", "Avg. Cost");
    f.invoice("Purchase", 20260405, {f.at(rice, 10, 5000)});
    f.invoice("Purchase", 20260406, {f.at(rice, 10, 6000)});
    f.invoice("Sales", 20260410, {f.at(rice, 15, 13500)});
    StockValue first = f.value(rice);
    EXPECT_DOUBLE_EQ(first.closing_qty, 5);
    // The purchases pool to 110.00 over 20 units, 5.50 a unit, so the 5 left are worth 27.50.
    EXPECT_EQ(first.closing_value, 2750);
    // Valued at a day of the next year, the stock keeps the closed year's rate.
    EXPECT_EQ(f.value(rice, 20260401, 20270415).closing_value, 2750);

    // The next year's pool starts with 5 @ 5.50 and takes 5 @ 7.00.
    f.invoice("Purchase", 20270410, {f.at(rice, 5, 3500)});
    StockValue next = f.value(rice, 20270401, 20280331);
    // The closed year's 5 @ 5.50 becomes the new year's opening.
    EXPECT_DOUBLE_EQ(next.opening_qty, 5);
    EXPECT_EQ(next.opening_value, 2750);
    EXPECT_DOUBLE_EQ(next.in_qty, 5);
    EXPECT_EQ(next.in_value, 3500);
    EXPECT_DOUBLE_EQ(next.closing_qty, 10);
    // 62.50 over 10 units is 6.25 a unit.
    EXPECT_EQ(next.closing_value, 6250);
    // Outward movements never change the rate; a purchase return gives its value back.
    f.invoice("Sales", 20270420, {f.at(rice, 2, 2000)});
    EXPECT_EQ(f.value(rice, 20270401, 20280331).closing_value, 5000);  // 8 @ 6.25
    f.invoice("Debit Note", 20270425, {f.at(rice, 2, 1300)});
    // Pool 62.50 - 13.00 over 8 units: 6.1875 a unit, 6 left.
    EXPECT_EQ(f.value(rice, 20270401, 20280331).closing_value, 3713);
}

TEST(StockValuation, AverageCostYearsFollowTheCompanysFinancialYear) {
    Stock f;
    // A calendar-year company whose books begin in the middle of its year.
    f.books.info.fy_from = 20260101;
    f.books.info.books_from = 20260601;
    int64_t rice = f.valued("Rice", "Avg. Cost");
    f.invoice("Purchase", 20261201, {f.at(rice, 10, 5000)});
    f.invoice("Sales", 20261215, {f.at(rice, 5, 4000)});
    f.invoice("Purchase", 20270105, {f.at(rice, 5, 4000)});
    // 5 @ 5.00 carried into 2027, then 5 @ 8.00: 6.50.
    EXPECT_EQ(f.books.stock_value(rice, 20260601, 20270131).closing_value, 6500);
    // Under the April year both purchases share one pool: 90.00 over 15, 6.00.
    f.books.info.fy_from = 20260401;
    // Only fy_from changed, and the same call now yields 6000, so the year boundary of the average
    // pool is read from info when valuing.
    EXPECT_EQ(f.books.stock_value(rice, 20260601, 20270131).closing_value, 6000);
}

TEST(StockValuation, LastPurchaseAndStandardCost) {
    Stock f;
    std::vector<ItemOpening> openings = {{0, 0, 0, "", 10, 4, 4000}};
    int64_t last = f.valued("Sugar", "Last Purchase Cost", 0, false, &openings);
    EXPECT_EQ(f.value(last).closing_value, 4000);  // an opening row counts
    f.invoice("Purchase", 20260405, {f.at(last, 10, 5000)});
    f.invoice("Purchase", 20260406, {f.at(last, 2, 0)});  // free goods leave the cost alone
    EXPECT_EQ(f.value(last).closing_value, 11000);        // 22 @ 5.00
    f.invoice("Credit Note", 20260407, {f.at(last, 2, 1400)});
    f.invoice("Sales", 20260408, {f.at(last, 4, 4000)});
    EXPECT_EQ(f.value(last).closing_value, 10000);  // 20 @ 5.00: a sales return is no purchase
    // Valued at an earlier date, the later costs do not count.
    EXPECT_EQ(f.value(last, 20260401, 20260405).closing_value, 10000);

    // Salt's only purchase cost nothing, so its 10 units are valued at 0.
    int64_t nothing = f.valued("Salt", "Last Purchase Cost");
    f.invoice("Purchase", 20260405, {f.at(nothing, 10, 0)});
    EXPECT_DOUBLE_EQ(f.value(nothing).closing_qty, 10);
    EXPECT_EQ(f.value(nothing).closing_value, 0);

    // The third argument is the standard rate, 7.25, which Std. Cost uses for the closing value.
    int64_t standard = f.valued("Tea", "Std. Cost", 7.25);
    f.invoice("Purchase", 20260405, {f.at(standard, 10, 5000)});
    f.invoice("Sales", 20260406, {f.at(standard, 2, 5000)});
    StockValue s = f.value(standard);
    EXPECT_EQ(s.closing_value, 5800);  // 8 @ 7.25 whatever was paid
    // The in value still shows the 50.00 actually paid; only the closing uses the standard rate.
    EXPECT_EQ(s.in_value, 5000);
}

TEST(StockValuation, UnknownMethodsAndItemsCountAsAverage) {
    Stock f;
    // Method names match exactly, so lowercase fifo is not FIFO and is valued as average. The
    // result is the 27.50 of the average test, not FIFO's 30.00.
    int64_t odd = f.valued("Odd", "fifo");
    f.invoice("Purchase", 20260405, {f.at(odd, 10, 5000)});
    f.invoice("Purchase", 20260406, {f.at(odd, 10, 6000)});
    f.invoice("Sales", 20260410, {f.at(odd, 15, 13500)});
    EXPECT_EQ(f.value(odd).closing_value, 2750);

    // An id with no item yields an all-zero value and no moves rather than an error.
    StockValue none = f.value(424242);
    EXPECT_EQ(none.closing_qty, 0);
    EXPECT_EQ(none.closing_value, 0);
    EXPECT_EQ(none.opening_value, 0);
    EXPECT_TRUE(none.by_place.empty());
    EXPECT_TRUE(f.books.stock_moves(424242, 20991231).empty());
}

TEST(StockValuation, OpeningValueOfAPeriod) {
    Stock f;
    std::vector<ItemOpening> openings = {{0, 0, f.back, "", 10, 4, 4000}, {0, 0, f.front, "", 5, 4, 2500}};
    int64_t rice = f.valued("Rice", "FIFO", 0, false, &openings);
    f.invoice("Purchase", 20260405, {f.at(rice, 10, 6000)});
    f.invoice("Sales", 20260410, {f.at(rice, 12, 12000)});

    // From the first day of the books: the opening rows' own amounts.
    StockValue whole = f.value(rice);
    // Opening rows in both godowns: 10 worth 40.00 and 5 worth 25.00, so 15 units worth 65.00.
    EXPECT_DOUBLE_EQ(whole.opening_qty, 15);
    EXPECT_EQ(whole.opening_value, 6500);
    // A period that starts before the books still takes the opening rows as its opening.
    EXPECT_EQ(f.value(rice, 20250101, 20270331).opening_value, 6500);
    // 10 @ 4.00 and 2 @ 5.00 go first: 3 @ 5.00 and 10 @ 6.00 remain.
    EXPECT_EQ(whole.closing_value, 7500);

    // A later period takes its opening from the valuation of the day before.
    StockValue later = f.value(rice, 20260406, 20270331);
    // From 6 April the opening is the 15 opening units plus the 10 bought on 5 April: 40.00 +
    // 25.00 + 60.00 = 125.00.
    EXPECT_DOUBLE_EQ(later.opening_qty, 25);
    EXPECT_EQ(later.opening_value, 12500);
    EXPECT_DOUBLE_EQ(later.in_qty, 0);
    // Only the sale of 12 falls inside the period, and the closing matches the whole-year figure.
    EXPECT_DOUBLE_EQ(later.out_qty, 12);
    EXPECT_EQ(later.closing_value, 7500);
}

TEST(StockValuation, ZeroAndNegativeStock) {
    Stock f;
    struct Case {
        const char* method;
        int64_t negative;  // 10 bought at 5.00, 12 sold
        int64_t after;     // then 10 more bought at 6.00: 8 on hand
    } cases[] = {
        {"FIFO", -1000, 4800},
        {"Avg. Cost", -1000, 4400},
        {"Last Purchase Cost", -1000, 4800},
        {"Std. Cost", -900, 3600},
    };
    for (const auto& c : cases) {
        // Each method gets its own item named after it; 4.5 is the standard rate that the Std.
        // Cost case uses.
        int64_t it = f.valued(std::string("Item ") + c.method, c.method, 4.5);
        f.invoice("Purchase", 20260405, {f.at(it, 10, 5000)});
        f.invoice("Sales", 20260406, {f.at(it, 10, 9000)});
        // After 10 bought and 10 sold, zero on hand is worth 0 under every method.
        EXPECT_EQ(f.value(it, 20260401, 20260406).closing_value, 0) << c.method;
        f.invoice("Sales", 20260407, {f.at(it, 2, 1800)});
        StockValue v = f.value(it, 20260401, 20260407);
        EXPECT_DOUBLE_EQ(v.closing_qty, -2) << c.method;
        // Short by 2, each method values the deficit at its own rate: 5.00 for FIFO, average and
        // last purchase, and 4.50 for standard, giving -10.00 and -9.00.
        EXPECT_EQ(v.closing_value, c.negative) << c.method;
        // After selling stock not yet bought, FIFO values only the units on hand.
        f.invoice("Purchase", 20260408, {f.at(it, 10, 6000)});
        // With 8 on hand after buying 10 @ 6.00: FIFO and last purchase give 8 @ 6.00 = 48.00;
        // average gives 110.00 / 20 = 5.50, so 44.00; standard gives 8 @ 4.50 = 36.00.
        EXPECT_EQ(f.value(it).closing_value, c.after) << c.method;
    }

    // Nothing bought at all: FIFO has neither layers nor a pool to take a rate from.
    int64_t bare = f.valued("Bare", "FIFO");
    f.invoice("Sales", 20260406, {f.at(bare, 3, 900)});
    // Three sold with none bought leaves -3 on hand, but the value is 0.
    EXPECT_EQ(f.value(bare).closing_value, 0);
}

TEST(StockValuation, ClosingStockOfTheCompany) {
    Stock f;
    std::vector<ItemOpening> openings = {{0, 0, 0, "", 10, 3, 3000}};
    int64_t rice = f.valued("Rice", "FIFO", 0, false, &openings);
    int64_t tea = f.valued("Tea", "Std. Cost", 2);
    f.valued("Idle", "Avg. Cost");
    f.invoice("Purchase", 20260405, {f.at(rice, 10, 5000), f.at(tea, 4, 1000)});
    f.invoice("Sales", 20260410, {f.at(rice, 12, 9000)});

    EXPECT_EQ(f.books.closing_stock_value(20260331), 3000);  // the opening stock
    // Through 5 April: opening 30.00, rice bought 50.00, and tea 4 @ 2.00 standard.
    EXPECT_EQ(f.books.closing_stock_value(20260405), 3000 + 5000 + 800);
    EXPECT_EQ(f.books.closing_stock_value(20260430), 4000 + 800);  // 8 @ 5.00 and 4 @ 2.00
    EXPECT_EQ(f.books.closing_stock_value(20260430),
              f.value(rice, 20260401, 20260430).closing_value + f.value(tea, 20260401, 20260430).closing_value);

    // The stock query is bound, not written per item or date: one statement text in the cache.
    int texts = 0;
    // The loop finds the stock read by two fragments of its text. Valuing several items at several
    // dates above would leave more than one matching text if values were written into the SQL.
    for (const auto& [sql, idle] : f.books.db.cache)
        if (sql.find("FROM inv i JOIN vouchers v") != std::string::npos && sql.find("i.role") != std::string::npos)
            ++texts;
    EXPECT_EQ(texts, 1);
}

// Every item valued from one read gives, field by field, what each item valued alone gives.
TEST(StockValuation, EveryItemInOnePassEqualsEachItemAlone) {
    Stock f;
    std::vector<ItemOpening> openings = {{0, 0, f.back, "", 10, 4, 4000}, {0, 0, f.front, "B1", 5, 4, 2500}};
    const int64_t rice = f.valued("Rice", "FIFO", 0, false, &openings);
    const int64_t tea = f.valued("Tea", "Avg. Cost");
    const int64_t salt = f.valued("Salt", "Last Purchase Cost");
    const int64_t sugar = f.valued("Sugar", "Std. Cost", 3.5);
    f.valued("Idle", "Avg. Cost");
    f.invoice("Purchase", 20260405, {f.at(rice, 10, 6000), f.at(tea, 8, 4000), f.at(salt, 3, 300)});
    f.invoice("Sales", 20260410, {f.at(rice, 12, 12000, f.back), f.at(tea, 2, 1600)});
    f.invoice("Debit Note", 20260412, {f.at(tea, 1, 500)});
    f.stock("Physical Stock", 20260501, {f.at(rice, 2, 0, f.front, "B1")});
    f.stock("Stock Journal", 20260601, {Stock::role(f.at(tea, 2, 1000), 1), Stock::role(f.at(sugar, 4, 1000), 2)});
    const int64_t note = f.stock("Delivery Note", 20260701, {f.at(salt, 1, 150)}, f.mehta);
    f.invoice("Sales", 20260702, {f.at(salt, 1, 150)},
              [&](Voucher& v) { v.entries[0].inv[0].tracking_no = f.books.load_voucher(note).number; });
    f.books.cancel_voucher(f.invoice("Purchase", 20260801, {f.at(tea, 100, 100000)}));
    f.invoice("Purchase", 20270501, {f.at(tea, 5, 3500)});  // the next year

    // Three periods: the whole year, one starting mid-April, and one starting in August that runs
    // past the year end into 2027.
    for (const auto& [from, to] : {std::pair{20260401, 20270331}, {20260406, 20260630}, {20260801, 20270630}}) {
        const auto all = f.books.stock_values(from, to);
        // stock_values holds an entry for every item, Idle included.
        ASSERT_EQ(all.size(), f.books.items.size());
        for (const StockItem& it : f.books.items) {
            const StockValue one = f.books.stock_value(it.id, from, to);
            const StockValue& got = all.at(it.id);
            const std::string at = it.name + " " + std::to_string(from) + "-" + std::to_string(to);
            EXPECT_EQ(got.opening_qty, one.opening_qty) << at;
            EXPECT_EQ(got.opening_value, one.opening_value) << at;
            EXPECT_EQ(got.in_qty, one.in_qty) << at;
            EXPECT_EQ(got.in_value, one.in_value) << at;
            EXPECT_EQ(got.out_qty, one.out_qty) << at;
            EXPECT_EQ(got.out_value, one.out_value) << at;
            EXPECT_EQ(got.closing_qty, one.closing_qty) << at;
            EXPECT_EQ(got.closing_value, one.closing_value) << at;
            EXPECT_EQ(got.by_place, one.by_place) << at;
        }
    }
    // Rice still has stock at the year end, so the equalities above are not all passing on zeros.
    EXPECT_NE(f.books.stock_values(20260401, 20270331).at(rice).closing_value, 0);
}

// The sales the stock read gives equal the plain grouped query over the vouchers that count:
// credit notes subtract, and optional, cancelled, post-dated (past the working date) and
// out-of-period vouchers stay out; a sale made from a delivery note counts once as a sale.
TEST(StockValuation, SalesFromTheStockReadEqualTheGroupedQuery) {
    Stock f;
    const int64_t rice = f.valued("Rice", "FIFO");
    const int64_t tea = f.valued("Tea", "Avg. Cost");
    const int64_t salt = f.valued("Salt", "Avg. Cost");
    const int64_t idle = f.valued("Idle", "Avg. Cost");
    // today is the working date. Post-dated vouchers count up to it, so the 1 September sale
    // counts and the 1 October one does not.
    f.books.today = 20260915;
    f.invoice("Purchase", 20260402, {f.at(rice, 50, 50000), f.at(tea, 40, 20000), f.at(salt, 10, 1000)});
    f.invoice("Sales", 20260410, {f.at(rice, 12.25, 18000), f.at(tea, 2, 1600), f.at(rice, 0.5, 700)});
    f.invoice("Credit Note", 20260415, {f.at(rice, 2, 3000)});
    f.invoice("Credit Note", 20260416, {f.at(idle, 1, 500)});  // returned, never sold
    f.invoice("Sales", 20260420, {f.at(tea, 3, 2400)}, [](Voucher& v) { v.optional = true; });
    f.books.cancel_voucher(f.invoice("Sales", 20260421, {f.at(tea, 4, 3200)}));
    f.invoice("Sales", 20260901, {f.at(tea, 5, 4000)}, [](Voucher& v) { v.postdated = true; });
    f.invoice("Sales", 20261001, {f.at(tea, 6, 4800)}, [](Voucher& v) { v.postdated = true; });  // past today
    const int64_t note = f.stock("Delivery Note", 20260501, {f.at(salt, 1, 150)}, f.mehta);
    f.invoice("Sales", 20260502, {f.at(salt, 1, 150)},
              [&](Voucher& v) { v.entries[0].inv[0].tracking_no = f.books.load_voucher(note).number; });
    f.invoice("Sales", 20270405, {f.at(salt, 2, 400)});  // after the period

    for (const auto& [from, to] : {std::pair{20260401, 20270331}, {20260411, 20260930}, {20270101, 20270331}}) {
        std::map<int64_t, std::pair<double, int64_t>> expected;
        // posted_filter supplies the books' own rule for which vouchers count, so the query and
        // the stock read apply the same exclusions.
        const std::string sql =
            "SELECT i.item, SUM(CASE WHEN t.base='Sales' THEN i.qty ELSE -i.qty END), SUM(CASE WHEN t.base='Sales' "
            "THEN i.amount ELSE -i.amount END) FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON "
            "t.id=v.vtype WHERE t.base IN ('Sales','Credit Note') AND v.date BETWEEN ? AND ? AND " +
            f.books.posted_filter("v") + " GROUP BY i.item";
        Stmt s(f.books.db, sql.c_str());
        s.bind(from).bind(to);
        while (s.step())
            expected[sqlite3_column_int64(s.stmt, 0)] = {sqlite3_column_double(s.stmt, 1),
                                                         sqlite3_column_int64(s.stmt, 2)};
        std::map<int64_t, ItemSales> sales;
        // The third argument asks stock_values to fill in sales per item as it reads; the returned
        // valuation is not used here.
        f.books.stock_values(from, to, &sales);
        std::map<int64_t, std::pair<double, int64_t>> got;
        for (const auto& [item, s2] : sales) got[item] = {s2.qty, s2.value};
        // Map equality also means the read adds no entry for an item without sales in the period,
        // as the empty 2027 quarter shows.
        EXPECT_EQ(got, expected) << from << "-" << to;
    }
    std::map<int64_t, ItemSales> year;
    f.books.stock_values(20260401, 20270331, &year);
    // Rice: 12.25 + 0.5 sold less 2 returned; value 180.00 + 7.00 - 30.00 = 157.00.
    EXPECT_EQ(year.at(rice).qty, 10.75);
    EXPECT_EQ(year.at(rice).value, 15700);
    // Tea: 16.00 plus the post-dated 40.00 dated before today; the optional, cancelled and later
    // post-dated sales stay out.
    EXPECT_EQ(year.at(tea).value, 1600 + 4000);
    // Salt: the sale made from the note counts once, and the April 2027 sale falls outside the
    // period.
    EXPECT_EQ(year.at(salt).value, 150);
    // A return of an item that was never sold gives a negative quantity.
    EXPECT_EQ(year.at(idle).qty, -1);
}

TEST(UnitQuantityCodes, SortedOnceWithNamesFromTheUnitTable) {
    const auto& list = uqc_names();
    // The same address on a second call shows the list is built once and kept.
    EXPECT_EQ(&list, &uqc_names());
    ASSERT_EQ(list.size(), 46u);
    // The first entry is the Not Applicable choice with no name; the 45 codes after it come
    // sorted.
    EXPECT_EQ(list[0], (std::pair<std::string, std::string>{"Not Applicable", ""}));
    const std::vector<std::string> codes = {
        "BAG", "BAL", "BDL", "BKL", "BOU", "BOX", "BTL", "BUN", "CAN", "CBM", "CCM", "CMS", "CTN", "DOZ", "DRM",
        "GGK", "GMS", "GRS", "GYD", "KGS", "KLR", "KME", "LTR", "MLT", "MTR", "MTS", "NOS", "OTH", "PAC", "PCS",
        "PRS", "QTL", "ROL", "SET", "SQF", "SQM", "SQY", "TBS", "TGM", "THD", "TON", "TUB", "UGS", "UNT", "YDS",
    };
    std::vector<std::string> got;
    for (size_t i = 1; i < list.size(); ++i) got.push_back(list[i].first);
    EXPECT_EQ(got, codes);

    struct Case {
        size_t index;
        const char *code, *name;
    } cases[] = {{1, "BAG", "Bags"}, {5, "BOU", "Billion of Units"}, {20, "KGS", "Kilograms"},
                 {27, "NOS", "Numbers"}, {35, "SQF", "Square Feet"}, {45, "YDS", "Yards"}};
    for (const auto& c : cases) {
        EXPECT_EQ(list[c.index].first, c.code);
        EXPECT_EQ(list[c.index].second, c.name);
    }

    // The same pairs as the units a new company is seeded with.
    CompanyFixture f;
    std::vector<std::pair<std::string, std::string>> seeded;
    Stmt s(f.books.db, "SELECT uqc, formal FROM units ORDER BY uqc");
    while (s.step()) seeded.emplace_back(column_text(s.stmt, 0), column_text(s.stmt, 1));
    // Apart from the first entry, the list equals the seeded unit table ordered by code, pair for
    // pair.
    EXPECT_EQ(std::vector(list.begin() + 1, list.end()), seeded);
}

}  // namespace

// Moving goods between godowns inside one stock journal buys nothing, and goods sold and
// returned come back at their cost: the value from the lines, the value from the kept month
// totals and the company's closing stock all give the figure worked out by hand. Making other
// items out of an item still costs them as it did.
TEST(StockValuation, TransfersAndReturnsKeepTheCost) {
    Stock f;
    using Build = std::function<int64_t(Stock&, const std::string& method)>;
    // Each Build posts one item's vouchers for the given method and returns the item to be valued.
    const int64_t main = f.front;
    // 100 @ 40 in one godown, 50 moved at the offered 40, 100 bought @ 50, 120 sold.
    const auto moved_item = [main](Stock& s, const std::string& name, const std::string& method) {
        std::vector<ItemOpening> openings = {{0, 0, main, "", 100, 40, 400000}};
        const int64_t it = s.valued(name + " " + method, method, 0, false, &openings);
        s.stock("Stock Journal", 20260405,
                {Stock::role(Stock::at(it, 50, 200000, main), 1), Stock::role(Stock::at(it, 50, 200000, s.back), 2)});
        s.invoice("Purchase", 20260410, {Stock::at(it, 100, 500000, main)});
        s.invoice("Sales", 20260520, {Stock::at(it, 120, 720000, s.back)});
        return it;
    };
    // The 50 moved in do not join the average pool: 9,000.00 over 200 units is 45.00. FIFO's sale
    // takes the 100 @ 40.00 and 20 @ 50.00.
    const Build transfer = [&](Stock& s, const std::string& method) { return moved_item(s, "Moved", method); };
    // The same, then 20 of the purchase sent back at 50.
    const Build transfer_then_return = [&](Stock& s, const std::string& method) {
        // Average: 8,000.00 over 180 is 44.444 a unit, so 60 of them come to 2,666.67. Under FIFO
        // the return comes off the 80 @ 50.00 left after the sale.
        const int64_t it = moved_item(s, "Returned", method);
        // The debit note sends 20 back from the main godown at 50.00 each, worth 1,000.00.
        s.invoice("Debit Note", 20260525, {Stock::at(it, 20, 100000, main)});
        return it;
    };
    // 500 hammers @ 250, 5 sold @ 400, 2 of them returned on a credit note @ 400.
    const Build sold_and_back = [](Stock& s, const std::string& method) {
        const int64_t it = s.valued("Hammer " + method, method);
        s.invoice("Purchase", 20260405, {Stock::at(it, 500, 12500000)});
        s.invoice("Sales", 20260410, {Stock::at(it, 5, 200000)});
        // The return at 400 comes back at the 250.00 cost, so under both methods 497 remain at
        // 250.00 = 124,250.00.
        s.invoice("Credit Note", 20260415, {Stock::at(it, 2, 80000)});
        return it;
    };
    // A return at 20 between purchases of one month: it comes back at the average of its day
    // (10.00), so 100 @ 10 and 10 back @ 10 then 100 @ 16 average 2,700 / 210.
    const Build back_between_buys = [](Stock& s, const std::string& method) {
        const int64_t it = s.valued("Bolt " + method, method);
        s.invoice("Purchase", 20260402, {Stock::at(it, 100, 100000)});
        s.invoice("Sales", 20260403, {Stock::at(it, 50, 100000)});
        s.invoice("Credit Note", 20260404, {Stock::at(it, 10, 20000)});
        // Average: 2,700.00 / 210 x 160 = 2,057.14.
        s.invoice("Purchase", 20260420, {Stock::at(it, 100, 160000)});
        return it;
    };
    // 10 flour @ 40 made into 5 loaves valued at the flour's 400.00, 2 loaves sold.
    const Build made = [](Stock& s, const std::string& method) {
        const int64_t flour = s.valued("Flour " + method, method);
        const int64_t bread = s.valued("Bread " + method, method);
        s.invoice("Purchase", 20260402, {Stock::at(flour, 10, 40000)});
        s.stock("Stock Journal", 20260403,
                {Stock::role(Stock::at(flour, 10, 40000), 1), Stock::role(Stock::at(bread, 5, 40000), 2)});
        s.invoice("Sales", 20260404, {Stock::at(bread, 2, 30000)});
        return bread;
    };
    // Each case names its build, its method, and the hand-worked closing quantity and value over
    // the whole year.
    const struct {
        const char* name;
        const char* method;
        Build build;
        double qty;
        int64_t value;
    } cases[] = {
        {"a transfer at average", "Avg. Cost", transfer, 80, 360000},            // 80 @ 45.00
        {"a transfer first in first out", "FIFO", transfer, 80, 400000},          // 80 @ 50.00
        {"a transfer then a purchase return", "Avg. Cost", transfer_then_return, 60, 266667},  // 8,000 / 180
        {"a transfer then a purchase return", "FIFO", transfer_then_return, 60, 300000},  // 60 @ 50.00
        {"a sales return at average", "Avg. Cost", sold_and_back, 497, 12425000},
        {"a sales return first in first out", "FIFO", sold_and_back, 497, 12425000},
        {"a sales return between purchases", "Avg. Cost", back_between_buys, 160, 205714},
        {"a sales return between purchases", "FIFO", back_between_buys, 160, 220000},  // 60 @ 10, 100 @ 16
        {"manufacturing", "Avg. Cost", made, 3, 24000},
        {"manufacturing", "FIFO", made, 3, 24000},
    };
    std::vector<std::pair<int64_t, int64_t>> valued;  // item, value
    for (const auto& c : cases) {
        // Every build adds new items, named with the method, to the one fixture, so the company
        // total below covers all of them.
        const int64_t it = c.build(f, c.method);
        const std::string at = std::string(c.name) + " " + c.method;
        const StockValue lines = f.value(it);
        EXPECT_DOUBLE_EQ(lines.closing_qty, c.qty) << at;
        EXPECT_EQ(lines.closing_value, c.value) << at;
        valued.emplace_back(it, c.value);
    }
    // The kept totals give the same, over the year taken whole and over periods cut inside
    // the months that moved.
    for (const auto& [from, to] : {std::pair{20260401, 20270331}, {20260403, 20260521}, {20260501, 20260531}}) {
        // The whole year, a span from 3 April to 21 May cut inside the months with movement, and
        // May alone.
        const auto all = f.books.stock_values(from, to);
        for (const auto& [it, value] : valued) {
            const StockValue one = f.books.stock_value(it, from, to);
            const std::string at = f.books.item_by_id(it)->name + " " + std::to_string(from) + "-" + std::to_string(to);
            EXPECT_EQ(all.at(it).closing_value, one.closing_value) << at;
            EXPECT_EQ(all.at(it).opening_value, one.opening_value) << at;
            EXPECT_EQ(all.at(it).by_place, one.by_place) << at;
            // Only over the whole year must stock_value match the hand figure; the shorter periods
            // are checked against stock_values alone.
            if (to == 20270331) {
                EXPECT_EQ(one.closing_value, value) << at;
            }
        }
    }
    // Sums every item's whole-year closing value, including the flour and bread from both
    // manufacturing cases.
    int64_t total = 0;
    for (const StockItem& it : f.books.items) total += f.value(it.id).closing_value;
    EXPECT_EQ(f.books.closing_stock_value(20270331), total);
    // The transfer moved 50 to the back store; the sale took 120 from there.
    const StockValue moved = f.value(valued[0].first);
    // Front: 100 opening - 50 moved + 100 bought = 150. Back: 50 moved in - 120 sold = -70.
    EXPECT_EQ(moved.by_place, (std::map<Place, double>{{{f.front, ""}, 150}, {{f.back, ""}, -70}}));
}

}  // namespace books_stock_test
