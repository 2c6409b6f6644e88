// The stock figures the file keeps per item and month must always equal what the stock lines
// say: after every kind of write the kept rows equal ones worked out afresh from the lines, and
// the value of every item read from them equals the item valued from its lines alone, for
// periods whole and cut, under every valuation method.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/books.h"
#include "core/bulk_delete.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/stock_month_totals.h"
#include "core/stock_movement.h"
#include "core/sync_outbox.h"
#include "tests/support/company_fixture.h"
#include "tests/support/error_of.h"
#include "tests/support/kept_table_writes.h"
#include "tests/support/random_writes.h"
#include "tests/support/stock_fixture.h"

namespace stock_month_totals_test {

namespace {

using MonthKey = std::tuple<int64_t, int64_t, int64_t>;                // item, month, day
using PlaceKey = std::tuple<int64_t, int64_t, int64_t, std::string>;  // item, month, godown, batch
using MonthRow = std::vector<int64_t>;  // moves .. sold_value, in the table's order
using TotalKey = std::tuple<int64_t, int64_t, std::string>;          // item, godown, batch
// The three kept tables as ordered maps keyed by their identifying columns, so two snapshots
// compare with == whatever the order their rows were read in.
struct Kept {
    // Per item, month and day, the 15 figures of a stock_month_totals row.
    std::map<MonthKey, MonthRow> months;
    // Per item, month, godown and batch: number of moves and quantity in steps.
    std::map<PlaceKey, std::pair<int64_t, int64_t>> places;
    // Per item, godown and batch over all months: number of moves and quantity in steps.
    std::map<TotalKey, std::pair<int64_t, int64_t>> totals;
    bool operator==(const Kept&) const = default;
};

// Reads every row of the three kept tables into a Kept so it can be compared with worked_out.
Kept kept(Books& b) {
    Kept k;
    Stmt s(b.db,
           "SELECT item, month, day, moves, counts, in_qty, in_value, out_qty, out_value, debit_qty, debit_value, "
           "costed, sold, sold_qty, sold_value, moved_in_qty, moved_in_value, returns FROM stock_month_totals");
    while (s.step()) {
        MonthRow row;
        // Columns 3 to 17 are the 15 figures after the three key columns, in the SELECT's order,
        // which must match the slot numbers worked_out writes.
        for (int i = 3; i < 18; ++i) row.push_back(sqlite3_column_int64(s.stmt, i));
        k.months[{sqlite3_column_int64(s.stmt, 0), sqlite3_column_int64(s.stmt, 1), sqlite3_column_int64(s.stmt, 2)}] =
            row;
    }
    Stmt p(b.db, "SELECT item, month, godown, batch, moves, qty FROM stock_place_months");
    while (p.step())
        k.places[{sqlite3_column_int64(p.stmt, 0), sqlite3_column_int64(p.stmt, 1), sqlite3_column_int64(p.stmt, 2),
                  column_text(p.stmt, 3)}] = {sqlite3_column_int64(p.stmt, 4), sqlite3_column_int64(p.stmt, 5)};
    Stmt t(b.db, "SELECT item, godown, batch, moves, qty FROM stock_place_totals");
    while (t.step())
        k.totals[{sqlite3_column_int64(t.stmt, 0), sqlite3_column_int64(t.stmt, 1), column_text(t.stmt, 2)}] = {
            sqlite3_column_int64(t.stmt, 3), sqlite3_column_int64(t.stmt, 4)};
    return k;
}

// Every stock line of a counted voucher, as plain code reads it.
struct Line {
    // tracked is true when the line's tracking number is non-empty; null_qty marks a NULL qty,
    // which reads as 0 in qty.
    int64_t item, godown, amount, role;
    int32_t date;
    std::string batch, base;
    double qty;
    bool tracked, posting, postdated, null_qty;
    int64_t voucher;
};
// Only lines of vouchers that are neither optional nor cancelled count; a missing godown, amount,
// role or batch reads as 0 or empty, so it keys the same as an explicit zero.
std::vector<Line> counted_lines(Books& b) {
    std::vector<Line> out;
    Stmt s(b.db,
           "SELECT i.item, COALESCE(i.godown,0), COALESCE(i.amount,0), COALESCE(i.role,0), v.date, COALESCE(i.batch,''), "
           "t.base, i.qty, COALESCE(i.tracking_no,'')<>'', v.posting, v.postdated, i.qty IS NULL, i.voucher FROM inv i JOIN "
           "vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype WHERE v.optional=0 AND v.cancelled=0");
    while (s.step()) {
        auto c = [&](int i) { return sqlite3_column_int64(s.stmt, i); };
        out.push_back({c(0), c(1), c(2), c(3), static_cast<int32_t>(c(4)), column_text(s.stmt, 5),
                       column_text(s.stmt, 6), sqlite3_column_double(s.stmt, 7), c(8) != 0, c(9) == 1, c(10) != 0,
                       c(11) != 0, c(12)});
    }
    return out;
}

// Works out the kept tables afresh from the counted lines alone, as an independent model of what
// the stored rows must hold. Each line becomes a signed quantity by line_movement and a sale sign
// by its type's base; rows key on month, and on the full date only for post-dated vouchers, with
// day 0 otherwise.
Kept worked_out(Books& b) {
    Kept k;
    // Which (voucher, item) pairs have lines on each side: a stock journal's item on both
    // moves only its place.
    std::set<std::tuple<int64_t, int64_t, int64_t>> sides;
    {
        // Unlike counted_lines this reads every line, whatever its voucher's state, to know which
        // roles each voucher has for each item.
        Stmt s(b.db, "SELECT voucher, item, role FROM inv");
        while (s.step())
            sides.insert({sqlite3_column_int64(s.stmt, 0), sqlite3_column_int64(s.stmt, 1),
                          sqlite3_column_int64(s.stmt, 2)});
    }
    for (const Line& l : counted_lines(b)) {
        const BaseMoves moves(l.base);
        double q = 0;
        bool physical = false;
        // line_movement fills q with the signed quantity and physical for a count; a false result
        // means the line moves no stock.
        const bool moved = line_movement(moves, l.qty, l.role, l.tracked, q, physical);
        // Sales add and credit notes subtract from the sold figures, and only on posting vouchers:
        // a posting Credit Note gives -1, any other type 0.
        const int sale = !l.posting ? 0 : l.base == "Sales" ? 1 : l.base == "Credit Note" ? -1 : 0;
        // A line that neither moves stock nor counts as a sale creates no row, so no all-zero rows
        // are expected.
        if (!moved && sale == 0) continue;
        // A yyyymmdd date divided by 100 leaves yyyymm.
        MonthRow& row = k.months[{l.item, l.date / 100, l.postdated ? l.date : 0}];
        // Slots in the SELECT's order: moves, counts, in_qty, in_value, out_qty, out_value,
        // debit_qty, debit_value, costed, sold, sold_qty, sold_value, moved_in_qty,
        // moved_in_value, returns.
        row.resize(15);
        // A transfer is a role 1 or 2 line in a type that transfers whose voucher also holds the
        // same item in the other role; 3 - role pairs 1 with 2.
        const bool transfer =
            moves.transfers && (l.role == 1 || l.role == 2) && sides.count({l.voucher, l.item, 3 - l.role}) != 0;
        // Quantities are added as integer steps so that sums match the stored integers exactly.
        const int64_t steps = qty_steps(q);
        if (moved && physical) {
            // A count adds only to counts: no quantity, value or place figures.
            ++row[1];
        } else if (moved) {
            ++row[0];
            if (q > 0) {
                // An inward line adds to in; costed counts priced inward lines that are neither
                // transfers nor sales returns, transfers also add to moved_in, and sales returns
                // to returns.
                row[2] += steps, row[3] += l.amount;
                if (l.amount != 0 && !transfer && !moves.sales_return) ++row[8];
                if (transfer) row[12] += steps, row[13] += l.amount;
                if (moves.sales_return) ++row[14];
            } else {
                // An outward line adds to out, and a debit note's outward line is kept again in
                // debit_qty and debit_value.
                row[4] += steps, row[5] += l.amount;
                if (moves.debit_note) row[6] += steps, row[7] += l.amount;
            }
            // Place figures are kept per month and overall, only for lines that moved stock and
            // are not counts.
            auto& place = k.places[{l.item, l.date / 100, l.godown, l.batch}];
            ++place.first;
            place.second += steps;
            auto& total = k.totals[{l.item, l.godown, l.batch}];
            ++total.first;
            total.second += steps;
        }
        // Sale figures: one more sold, steps of sale * qty and sale * amount, so a credit note
        // takes them back.
        if (sale != 0) {
            ++row[9];
            row[10] += qty_steps(sale * l.qty);
            row[11] += sale * l.amount;
        }
    }
    return k;
}

// Each item's sales from the lines, as item-wise profit counts them.
std::map<int64_t, std::pair<double, int64_t>> sales_from_lines(Books& b, int32_t from, int32_t to) {
    // Sums are kept in integer steps and turned back with qty_of only at the end, so their order
    // cannot change the result.
    std::map<int64_t, std::pair<int64_t, int64_t>> steps;
    for (const Line& l : counted_lines(b)) {
        const int sign = l.base == "Sales" ? 1 : l.base == "Credit Note" ? -1 : 0;
        // Skips lines that are not sales or credit notes, lines of non-posting vouchers, lines
        // outside from to to inclusive, and post-dated lines later than b.today.
        if (sign == 0 || !l.posting || l.date < from || l.date > to || (l.postdated && l.date > b.today)) continue;
        auto& m = steps[l.item];
        m.first += qty_steps(sign * l.qty);
        m.second += sign * l.amount;
    }
    std::map<int64_t, std::pair<double, int64_t>> out;
    for (const auto& [item, m] : steps) out[item] = {qty_of(m.first), m.second};
    return out;
}

// Whole years, months cut at either end, a period inside one month, the next year and one
// ending on a year end; under an April year and under one whose years end mid-month; at
// working dates before and after the post-dated vouchers.
void expect_exact(Books& b, const std::string& after) {
    // The kept rows are compared first; then every period is valued under two year starts and two
    // working dates, and b.today and fy_from are put back afterwards for the next write.
    EXPECT_TRUE(kept(b) == worked_out(b)) << after << ": the kept rows differ from the lines";
    const int32_t saved_today = b.today, saved_fy = b.info.fy_from;
    const std::pair<int32_t, int32_t> periods[] = {
        {20260401, 20270331}, {20260415, 20270320}, {20260501, 20260531}, {20260410, 20260420},
        {20270401, 20280331}, {20260601, 20270228}, {20261231, 20270101}, {20250401, 20260731},
    };
    for (int32_t fy : {20260401, 20260415}) {
        b.info.fy_from = fy;
        for (int32_t today : {saved_today, 20260601}) {
            b.today = today;
            for (const auto& [from, to] : periods) {
                const std::string at = after + " " + std::to_string(from) + "-" + std::to_string(to) + " year from " +
                                       std::to_string(fy) + " today " + std::to_string(today);
                std::map<int64_t, ItemSales> sales;
                // The first call also fills each item's sales; the second passes no sales map and
                // false, and its closing values must match while its by_place stays empty.
                const auto all = b.stock_values(from, to, &sales);
                const auto without_places = b.stock_values(from, to, nullptr, false);
                // The items expected in the result: every item, every item with an opening, and
                // every item with a moving line up to the period's end, even one in no item list.
                std::set<int64_t> moved;
                for (const StockItem& it : b.items) moved.insert(it.id);
                for (const ItemOpening& o : b.item_openings(0)) moved.insert(o.item);
                for (const Line& l : counted_lines(b)) {
                    double q = 0;
                    bool physical = false;
                    if (l.date <= to && line_movement(BaseMoves(l.base), l.qty, l.role, l.tracked, q, physical))
                        moved.insert(l.item);
                }
                std::set<int64_t> got_ids;
                for (const auto& [id, v] : all) got_ids.insert(id);
                EXPECT_EQ(got_ids, moved) << at;
                for (const auto& [id, got] : all) {
                    // Each item valued on its own by stock_value is the reference the batch result
                    // must match field by field.
                    const StockValue one = b.stock_value(id, from, to);
                    const StockValue& bare = without_places.at(id);
                    const std::string where = at + " item " + std::to_string(id);
                    EXPECT_EQ(got.opening_qty, one.opening_qty) << where;
                    EXPECT_EQ(got.opening_value, one.opening_value) << where;
                    EXPECT_EQ(got.in_qty, one.in_qty) << where;
                    EXPECT_EQ(got.in_value, one.in_value) << where;
                    EXPECT_EQ(got.out_qty, one.out_qty) << where;
                    EXPECT_EQ(got.out_value, one.out_value) << where;
                    EXPECT_EQ(got.closing_qty, one.closing_qty) << where;
                    EXPECT_EQ(got.closing_value, one.closing_value) << where;
                    EXPECT_EQ(got.by_place, one.by_place) << where;
                    EXPECT_EQ(bare.closing_value, one.closing_value) << where;
                    EXPECT_TRUE(bare.by_place.empty()) << where;
                }
                std::map<int64_t, std::pair<double, int64_t>> got_sales;
                for (const auto& [item, s] : sales) got_sales[item] = {s.qty, s.value};
                // Sales read from the batch call must equal the sales summed from the lines.
                EXPECT_EQ(got_sales, sales_from_lines(b, from, to)) << at;
            }
        }
    }
    b.today = saved_today;
    b.info.fy_from = saved_fy;
}

// Six items, one valued by each method and two more, over two godowns and a batch.
struct Shop : StockFixture {
    // Ids set by the constructor; 0 until then.
    int64_t rice = 0, tea = 0, salt = 0, sugar = 0, oil = 0, dal = 0;

    Shop() {
        // The same two openings, one in each godown and one of them in batch B1, are given to rice
        // and to oil.
        std::vector<ItemOpening> openings = {{0, 0, back, "", 10, 4, 4000}, {0, 0, front, "B1", 5, 4.5, 2250}};
        rice = valued("Rice", "FIFO", 0, false, &openings);
        tea = valued("Tea", "Avg. Cost");
        salt = valued("Salt", "Last Purchase Cost");
        // Sugar is valued at a standard cost of 3.5.
        sugar = valued("Sugar", "Std. Cost", 3.5);
        oil = valued("Oil", "Avg. Cost", 0, false, &openings);
        dal = valued("Dal", "Last Purchase Cost");
    }
};

}  // namespace

// The same operations in the same order on both sides: SQL and this program read a quantity
// as the same number of steps, halves away from zero, stopping at the ends of int64; and a
// step is the finest decimal the books keep, so steps come back as the books round.
TEST(StockQuantities, StepsReadTheSameInSqlAndHere) {
    Shop f;
    const double values[] = {0,          -0.0,     0.1,      0.3,       -0.3,        2.5,        1.0 / 3,
                             5e-5,       -5e-5,    4.999e-5, 1.5e-4,    -2.5e-4,     0.00015,    12.345675,
                             -12.34565,  9.99995,  1e9 + 0.5e-4, 123456789.123456789, 1e13, 9.3e14, 1e19,
                             -1e19,      1e300,    -1e300};
    // qty_steps_sql builds the SQL form of the conversion for parameter ?1, so every value is
    // converted once by SQLite and once here.
    Stmt s(f.books.db, ("SELECT " + qty_steps_sql("?1")).c_str());
    for (double v : values) {
        s.bind(v);
        ASSERT_TRUE(s.step());
        EXPECT_EQ(sqlite3_column_int64(s.stmt, 0), qty_steps(v)) << v;
        s.run();
        if (std::fabs(v) < 1e10) {
            // The round trip through steps must match round_quantity, checked only for magnitudes
            // below 1e10.
            EXPECT_EQ(qty_of(qty_steps(v)), round_quantity(v)) << v;
        }
    }
    // 0.1 is 1000 steps, so a step is 0.0001; 5e-5 is half a step and goes away from zero to 1 or
    // -1; 1e19 is past int64 and stops at INT64_MAX.
    EXPECT_EQ(qty_steps(0.1), 1000);
    EXPECT_EQ(qty_steps(5e-5), 1);
    EXPECT_EQ(qty_steps(-5e-5), -1);
    EXPECT_EQ(qty_steps(1e19), INT64_MAX);
    // Steps add up the same in any order: 0.1 + 0.2 is 0.3 whichever comes first.
    EXPECT_EQ(qty_of(qty_steps(0.1) + qty_steps(0.2)), 0.3);
}

// Runs each kind of write in turn on the same books and calls expect_exact after each, so every
// write is checked against the state left by those before it. The closing counts make sure
// post-dated days, counts, debit notes and transfers were really exercised.
TEST(StockMonthTotals, EqualTheLinesAfterEveryKindOfWrite) {
    Shop f;
    // The working date falls between the two post-dated sales saved later, so one is due by it and
    // one is not.
    f.books.today = 20260915;
    int64_t p1 = 0, s1 = 0, s2 = 0, count = 0, moved = 0;
    std::vector<int64_t> bulk;
    struct Write {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Write> writes = {
        {"save", [&] {
             p1 = f.invoice("Purchase", 20260405,
                            {Shop::at(f.rice, 10, 6000, f.back), Shop::at(f.tea, 8.5, 4250, f.front),
                             Shop::at(f.salt, 3, 300), Shop::at(f.oil, 2.25, 900, f.front, "B1"),
                             Shop::at(f.dal, 20, 2000, f.back)});
             s1 = f.invoice("Sales", 20260410,
                            {Shop::at(f.rice, 12, 12000, f.back), Shop::at(f.tea, 0.1, 60, f.front),
                             Shop::at(f.oil, 0.3, 200, f.front, "B1")});
             f.invoice("Credit Note", 20260418, {Shop::at(f.tea, 0.2, 120, f.front)});
             f.invoice("Debit Note", 20260420, {Shop::at(f.tea, 1, 500, f.front)});
             f.invoice("Purchase", 20260502, {Shop::at(f.salt, 2, 260), Shop::at(f.dal, 5, 600, f.front)});
             count = f.stock("Physical Stock", 20260515, {Shop::at(f.dal, 18, 0, f.back), Shop::at(f.oil, 9, 0, f.back)});
             f.stock("Stock Journal", 20260601,
                     {Shop::role(Shop::at(f.tea, 2, 1000, f.front), 1), Shop::role(Shop::at(f.sugar, 4, 1000), 2)});
             // Goods moved between godowns, for an item at its average and one first in, first out.
             moved = f.stock("Stock Journal", 20260605,
                             {Shop::role(Shop::at(f.tea, 3, 1500, f.front), 1), Shop::role(Shop::at(f.tea, 3, 1500, f.back), 2),
                              Shop::role(Shop::at(f.rice, 2, 1000, f.back), 1),
                              Shop::role(Shop::at(f.rice, 2, 1000, f.front), 2)});
             f.invoice("Credit Note", 20260610, {Shop::at(f.rice, 1, 900, f.back), Shop::at(f.salt, 1, 500)});
             const int64_t note = f.stock("Delivery Note", 20260701, {Shop::at(f.salt, 1, 150)}, f.mehta);
             s2 = f.invoice("Sales", 20260702, {Shop::at(f.salt, 1, 150)}, [&](Voucher& v) {
                 // The sale's first line takes the delivery note's number as its tracking number,
                 // so it is read as tracked.
                 v.entries[0].inv[0].tracking_no = f.books.load_voucher(note).number;
             });
             f.invoice("Purchase", 20260714, {Shop::at(f.dal, 2, 300, f.back)});
             f.stock("Physical Stock", 20260720, {Shop::at(f.dal, 4, 0, f.back)});
             f.invoice("Purchase", 20270501, {Shop::at(f.tea, 5, 3500, f.back), Shop::at(f.salt, 1, 90)});
             // Six small sales a month apart, kept in bulk for the cancel, delete and applying
             // writes that follow.
             for (int i = 0; i < 6; ++i)
                 bulk.push_back(f.invoice("Sales", 20260601 + i * 100, {Shop::at(f.tea, 0.1 * (i + 1), 100 + i, f.back)}));
         }},
        {"alter quantities, items and places", [&] {
             Voucher v = f.books.load_voucher(s1);
             // The second line changes quantity and item, the third godown and batch, so figures
             // move between items and places.
             v.entries[0].inv[1].qty = 3.3;
             v.entries[0].inv[1].item = f.sugar;
             v.entries[0].inv[2].godown = f.back;
             v.entries[0].inv[2].batch = "B2";
             f.books.save_voucher(v);
         }},
        {"alter the date into another month and year", [&] {
             Voucher v = f.books.load_voucher(p1);
             // The purchase moves to another month and the count into the next year.
             v.date = 20260503;
             f.books.save_voucher(v);
             Voucher c = f.books.load_voucher(count);
             c.date = 20270410;
             f.books.save_voucher(c);
         }},
        {"alter to optional and back", [&] {
             Voucher v = f.books.load_voucher(s1);
             // Making vouchers optional drops their lines from the counted ones; switching one
             // back must restore its rows.
             v.optional = true;
             f.books.save_voucher(v);
             Voucher w = f.books.load_voucher(p1);
             w.optional = true;
             f.books.save_voucher(w);
             w = f.books.load_voucher(p1);
             w.optional = false;
             f.books.save_voucher(w);
         }},
        {"save post-dated", [&] {
             f.invoice("Sales", 20260901, {Shop::at(f.tea, 0.5, 400, f.front)}, [](Voucher& v) { v.postdated = true; });
             f.invoice("Sales", 20261001, {Shop::at(f.salt, 1, 300)}, [](Voucher& v) { v.postdated = true; });
         }},
        {"cancel", [&] {
             // A cancelled voucher's lines no longer count.
             f.books.cancel_voucher(s2);
             f.books.cancel_voucher(bulk[5]);
         }},
        {"delete", [&] { f.books.delete_voucher(s1); }},
        {"renumber", [&] { renumber_with_prefix(f.books, "Sales", "S/"); }},
        {"bulk delete cancelled half way", [&] { bulk_delete_cancelled_half_way(f.books, bulk); }},
        {"bulk delete", [&] { bulk_delete(f.books, {bulk[0], bulk[1]}); }},
        {"import inside an outer savepoint", [&] {
             // The import's invoices are saved inside an outer savepoint that is then committed.
             Tx outer(f.books.db);
             f.books.importing = true;
             f.invoice("Purchase", 20260801, {Shop::at(f.rice, 7, 4900, f.front)});
             f.invoice("Sales", 20260802, {Shop::at(f.rice, 2, 2000, f.front), Shop::at(f.salt, 1, 99)});
             f.books.importing = false;
             outer.commit();
         }},
        {"an import rolled back whole", [&] {
             // outer is never committed, and both the purchase and the deletion are expected to be
             // undone.
             Tx outer(f.books.db);
             f.invoice("Purchase", 20260803, {Shop::at(f.tea, 100, 100000)});
             f.books.delete_voucher(bulk[3]);
         }},
        {"applying downloaded documents", [&] {
             // The kept rows must follow writes made with set_applying on as well as off.
             docsync::set_applying(f.books.db, true);
             f.invoice("Purchase", 20260805, {Shop::at(f.oil, 4, 1600, f.back)});
             Voucher v = f.books.load_voucher(bulk[4]);
             v.entries[0].inv[0].qty = 7;
             f.books.save_voucher(v);
             docsync::set_applying(f.books.db, false);
         }},
        {"writes made by hand in SQL", [&] {
             // Hand-written SQL that goes round the program: it changes a quantity and amount,
             // clears a godown and batch, changes a journal line's role, adds a tracking number,
             // nulls a quantity, clears posting, moves a voucher's date and deletes a line.
             sql_check(f.books.db.handle,
                       "UPDATE inv SET qty=qty*2, amount=amount+1 WHERE id=(SELECT MIN(id) FROM inv);"
                       "UPDATE inv SET godown=NULL, batch=NULL WHERE id=(SELECT MAX(id) FROM inv);"
                       "UPDATE inv SET role=0 WHERE id=(SELECT MAX(i.id) FROM inv i JOIN vouchers v ON "
                       "v.id=i.voucher JOIN vtypes t ON t.id=v.vtype WHERE t.base='Stock Journal');"
                       "UPDATE inv SET tracking_no='X1' WHERE id=(SELECT MAX(i.id) FROM inv i JOIN vouchers v ON "
                       "v.id=i.voucher JOIN vtypes t ON t.id=v.vtype WHERE t.base='Purchase');"
                       "UPDATE inv SET qty=NULL WHERE id=(SELECT MIN(i.id) FROM inv i JOIN vouchers v ON "
                       "v.id=i.voucher JOIN vtypes t ON t.id=v.vtype WHERE t.base='Sales');"
                       "UPDATE vouchers SET posting=0 WHERE id=(SELECT MAX(v.id) FROM vouchers v JOIN vtypes t ON "
                       "t.id=v.vtype WHERE t.base='Sales');"
                       "UPDATE vouchers SET date=20260415 WHERE id=(SELECT MAX(id) FROM vouchers);"
                       "DELETE FROM inv WHERE id=(SELECT MIN(id) FROM inv WHERE item IN (SELECT id FROM items WHERE "
                       "name='Tea'));");
             // A line of an item in no list, late in a month: a period to a day before it does
             // not list that item at all.
             const int64_t late = f.invoice("Purchase", 20270325, {Shop::at(f.tea, 1, 100)});
             // Foreign keys are off only while a line for item 99999, which has no item row, is
             // inserted; expect_exact then finds that item through counted_lines.
             sql_check(f.books.db.handle, "PRAGMA foreign_keys=OFF");
             Stmt(f.books.db, "INSERT INTO inv(voucher,seq,item,godown,qty,amount) VALUES(?,9,99999,0,2,300)")
                 .bind(late)
                 .run();
             sql_check(f.books.db.handle, "PRAGMA foreign_keys=ON");
         }},
        {"a transfer's lines written one by one in SQL", [&] {
             // Lines are added to the transfer voucher one statement at a time and their items and
             // roles changed in between, so a transfer forms, breaks and forms again.
             const std::string v = std::to_string(moved);
             const std::string oil = std::to_string(f.oil), sugar = std::to_string(f.sugar);
             sql_check(f.books.db.handle,
                       ("INSERT INTO inv(voucher,seq,item,godown,qty,amount,role) VALUES(" + v + ",90," + sugar +
                        ",0,1,350,1);"
                        "INSERT INTO inv(voucher,seq,item,godown,qty,amount,role) VALUES(" + v + ",91," + sugar +
                        ",0,1,350,2);"
                        "INSERT INTO inv(voucher,seq,item,godown,qty,amount,role) VALUES(" + v + ",92," + oil +
                        ",0,2,800,2);"
                        "UPDATE inv SET item=" + oil + " WHERE voucher=" + v + " AND seq=90;"
                        "UPDATE inv SET role=2 WHERE voucher=" + v + " AND seq=91;"
                        "DELETE FROM inv WHERE voucher=" + v + " AND seq=92;"
                        "UPDATE inv SET role=1 WHERE voucher=" + v + " AND seq=91;")
                           .c_str());
         }},
        {"a voucher type's base changed", [&] {
             // Changing a type's base changes how every line of that type counts.
             sql_check(f.books.db.handle, "UPDATE vtypes SET base='Purchase' WHERE name='Credit Note'");
         }},
        {"a file from before the totals, opened again", [&] {
             // Dropping the kept tables and two triggers and then opening the file again must
             // rebuild them.
             sql_check(f.books.db.handle, "DROP TABLE stock_month_totals; DROP TABLE stock_place_months;"
                                          "DROP TRIGGER smt3_inv_ai; DROP TRIGGER smt3_vouchers_au;");
             f.books.open(f.file);
         }},
        {"a file with only part of the triggers, opened again", [&] {
             sql_check(f.books.db.handle, "DROP TRIGGER smt3_inv_ad; DELETE FROM stock_place_months;");
             f.books.open(f.file);
         }},
        {"a file whose month index holds the quantity, opened again", [&] {
             // An index that also holds qty must be replaced on open by one on month alone, which
             // the count below checks through its SQL.
             sql_check(f.books.db.handle, "DROP INDEX stock_place_months_by_month; CREATE INDEX "
                                          "stock_place_months_by_month ON stock_place_months(month,qty);");
             f.books.open(f.file);
             EXPECT_EQ(f.count("SELECT COUNT(*) FROM sqlite_master WHERE name='stock_place_months_by_month' AND "
                               "sql LIKE '%(month)'"),
                       1);
             f.invoice("Sales", 20260916, {Shop::at(f.dal, 0.5, 100, f.back)});
         }},
        {"restored from a copy", [&] {
             reopen_as_copy(f);
             f.books.today = 20260915;
             f.invoice("Sales", 20260901, {Shop::at(f.dal, 0.5, 100, f.back)});
         }},
    };
    for (const Write& w : writes) {
        w.run();
        expect_exact(f.books, w.name);
    }
    // Each figure below must be non-zero somewhere, so the writes above really exercised it.
    EXPECT_GT(f.count("SELECT COUNT(*) FROM stock_month_totals WHERE day<>0"), 0);
    EXPECT_GT(f.count("SELECT COUNT(*) FROM stock_month_totals WHERE counts<>0"), 0);
    EXPECT_GT(f.count("SELECT COUNT(*) FROM stock_month_totals WHERE debit_qty<>0"), 0);
    EXPECT_GT(f.count("SELECT COUNT(*) FROM stock_month_totals WHERE moved_in_qty<>0"), 0);
}

// Derived rows are nobody's document: building them afresh, as opening an older file does,
// queues nothing for the other computers, and opening a current file writes nothing.
TEST(StockMonthTotals, RebuildingQueuesNothingAndACurrentFileIsLeftAlone) {
    // A purchase is saved and the outbox cleared, so any queued entry afterwards comes from the
    // rebuild.
    Shop f;
    f.invoice("Purchase", 20260405, {Shop::at(f.tea, 8, 4000, f.front)});
    docsync::clear_outbox(f.books.db);
    sql_check(f.books.db.handle, "DROP TABLE stock_place_months");
    f.books.open(f.file);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM sync_outbox"), 0);
    // The one purchase line rebuilds exactly one place row.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM stock_place_months"), 1);
    f.invoice("Sales", 20260406, {Shop::at(f.tea, 1, 600, f.front)});
    docsync::clear_outbox(f.books.db);
    // A type's base changed and changed back: everything counted again, only the type queued.
    sql_check(f.books.db.handle, "UPDATE vtypes SET base='Purchase' WHERE name='Sales';"
                                 "UPDATE vtypes SET base='Sales' WHERE name='Sales';");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM sync_outbox"), 1);
    expect_exact(f.books, "counted again");
    // Installing the stock totals on a current file must write nothing.
    expect_writes_nothing(f, [&] { install_stock_totals(f.books.db); });
}

// A file whose stock amounts went past the int64 range before amounts were checked still
// opens, its kept figures held at the ends of the range; a write that would take them further
// fails whole instead of keeping a figure that is no longer exact.
TEST(StockMonthTotals, AFileAlreadyPastTheEdgeOpensAndAWritePastItFails) {
    Shop f;
    // One purchase with two tea lines, of 2 and 3, in the same godown.
    const int64_t p = f.invoice("Purchase", 20260405, {Shop::at(f.tea, 2, 100, f.front), Shop::at(f.tea, 3, 100, f.front)});
    drop_kept_tables(f.books.db);
    // With the kept tables dropped, every line's amount becomes the int64 maximum, so their sum
    // goes past the range when the file is opened and they are rebuilt.
    sql_check(f.books.db.handle, "UPDATE inv SET amount=9223372036854775807");
    EXPECT_EQ(error_of([&] { f.books.open(f.file); }), "(no error)");
    // The rebuilt in_value is held at INT64_MAX.
    EXPECT_EQ(f.count("SELECT in_value FROM stock_month_totals WHERE item=" + std::to_string(f.tea)), INT64_MAX);
    // 2 + 3 = 5 units at 10000 steps each is 50000.
    EXPECT_EQ(f.count("SELECT in_qty FROM stock_month_totals WHERE item=" + std::to_string(f.tea)), 50000);
    // No figure may have been stored as a REAL.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM stock_month_totals WHERE typeof(in_value)<>'integer'"), 0);
    std::map<int64_t, StockValue> values;
    EXPECT_EQ(error_of([&] { values = f.books.stock_values(20260401, 20270331); }), "(no error)");
    EXPECT_EQ(values.at(f.tea).in_value, INT64_MAX);
    // The quantity is still exact: 2 + 3 = 5.
    EXPECT_EQ(values.at(f.tea).closing_qty, 5);

    const std::string more =
        "INSERT INTO inv(voucher,seq,item,godown,qty,amount) VALUES(" + std::to_string(p) + ",9," +
        std::to_string(f.tea) + "," + std::to_string(f.front) + ",1,1)";
    // One more line would take the kept figure past the range, so the insert must fail with
    // SQLite's type error.
    EXPECT_NE(error_of([&] { sql_check(f.books.db.handle, more.c_str()); }).find("cannot store REAL value in INTEGER"),
              std::string::npos);
    // in_qty is still 50000, so none of the failed insert was kept.
    EXPECT_EQ(f.count("SELECT in_qty FROM stock_month_totals WHERE item=" + std::to_string(f.tea)), 50000);
}

// A generated year of purchases, sales, returns, counts and journals of items under every
// method, over two godowns and a batch, altered, cancelled and deleted at random.
TEST(StockMonthTotals, EqualTheLinesOverAGeneratedYear) {
    Shop f;
    // The working date is late enough that most generated dates come before it.
    f.books.today = 20270131;
    const int64_t items[] = {f.rice, f.tea, f.salt, f.sugar, f.oil, f.dal};
    const int64_t godowns[] = {f.back, f.front};
    const char* const types[] = {"Purchase", "Purchase", "Sales", "Sales", "Credit Note", "Debit Note"};
    // A fixed seed makes the generated year the same on every run.
    std::mt19937_64 rng(20260401);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    auto some_line = [&]() {
        // Quantities in twentieths, from 0.05 to 20.
        const double qty = static_cast<double>(pick(1, 400)) / 20;
        // About one line in four is in batch B1.
        return Shop::at(items[pick(0, 5)], qty, pick(0, 50'000), godowns[pick(0, 1)], pick(0, 3) == 0 ? "B1" : "");
    };
    std::vector<int64_t> saved;
    // All 300 vouchers and their alterations go into one transaction, committed before the check.
    Tx batch(f.books.db);
    for (int n = 0; n < 300; ++n) {
        // Dates span 421 days from the year start, so some fall into the next year.
        const int32_t date = add_days(20260401, static_cast<int32_t>(pick(0, 420)));
        // Roll 0 is a count, 1 a journal, 2 to 9 an invoice: about one, one and eight in ten.
        const int64_t roll = pick(0, 9);
        if (roll == 0) {
            saved.push_back(f.stock("Physical Stock", date, {some_line()}));
        } else if (roll == 1) {
            saved.push_back(f.stock("Stock Journal", date,
                                    {Shop::role(some_line(), 1), Shop::role(some_line(), 2)}));
        } else {
            std::vector<InvLine> lines;
            for (int64_t i = pick(1, 3); i > 0; --i) lines.push_back(some_line());
            saved.push_back(f.invoice(types[pick(0, 5)], date, lines, [&](Voucher& v) {
                // About one voucher in twenty is optional and one in ten post-dated.
                v.optional = pick(0, 19) == 0;
                v.postdated = pick(0, 9) == 0;
            }));
        }
        // The lambda given to random_write moves a voucher's date, adds 0.3 to each entry line's
        // quantity and 0.05 to each direct line's, and picks a new godown for each entry line.
        random_write(f.books, saved, rng, 12, [&](Voucher& w) {
            w.date = add_days(20260401, static_cast<int32_t>(pick(0, 420)));
            for (LedgerEntry& e : w.entries)
                for (InvLine& l : e.inv) {
                    l.qty += 0.3;
                    l.godown = godowns[pick(0, 1)];
                }
            for (InvLine& l : w.inv) l.qty += 0.05;
        });
    }
    batch.commit();
    expect_exact(f.books, "a generated year");
    // Among many items, the few valued first in, first out seek their own lines rather than
    // take them from one pass over all of them.
    for (int i = 0; i < 4; ++i) f.valued("Idle " + std::to_string(i), "Avg. Cost");
    // The four idle average-cost items bring the count to ten, with rice the only one first in,
    // first out.
    expect_exact(f.books, "a generated year, one item in ten first in, first out");
}

}  // namespace stock_month_totals_test
