// Planning generated sales: the request's checks, working days, invoice days and amounts,
// receipts as the basis, stock allocation with its limits, and whole runs that must sell only
// what the books hold, meet the amounts asked and price at the profit set.
#include "tools/sales_planner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/dates.h"
#include "tests/support/error_of.h"
#include "tests/support/sales_shop.h"

namespace sales_planner_test {

namespace {

std::vector<int32_t> slot_dates(const SalesPlanner& p) {
    std::vector<int32_t> out;
    for (const SaleSlot& s : p.slots) out.push_back(s.date);
    return out;
}

int64_t slot_sum(const SalesPlanner& p) {
    int64_t sum = 0;
    for (const SaleSlot& s : p.slots) sum += s.amount;
    return sum;
}

// The invoices as text: date, entries and lines, to compare two runs.
std::string sales_text(const SalesPlanner& p) {
    std::string out;
    for (const PlannedSale& s : p.sales) {
        out += std::to_string(s.voucher.date) + ":";
        for (const LedgerEntry& e : s.voucher.entries) {
            out += std::to_string(e.ledger) + "=" + std::to_string(e.amount) + ",";
            for (const InvLine& l : e.inv)
                out += "[" + std::to_string(l.item) + " " + std::to_string(l.qty) + " " + std::to_string(l.rate) + " " +
                       std::to_string(l.amount) + " " + l.batch + "]";
        }
        out += "\n";
    }
    return out + p.note;
}

const InvLine& first_line(const PlannedSale& s) { return s.voucher.entries[1].inv.front(); }

}  // namespace

TEST(SalesPlanning, RequestChecks) {
    SalesShop s;
    struct Case {
        const char* what;
        std::function<void(GenPlan&)> change;
        const char* message;
    } cases[] = {
        {"no type", [](GenPlan& r) { r.vtype = 0; }, "Choose the sales voucher type and the sales ledger"},
        {"no sales ledger", [](GenPlan& r) { r.sales = 0; }, "Choose the sales voucher type and the sales ledger"},
        {"no party", [](GenPlan& r) { r.party = 0; }, "Choose the party (e.g. Cash) for the invoices"},
        {"no from date", [](GenPlan& r) { r.from = 0; }, "No working day in these dates"},
        {"to before from", [](GenPlan& r) { r.to = 20260331; }, "No working day in these dates"},
        {"all off",
         [](GenPlan& r) {
             r.to = 20260402;
             r.off = {"Wednesday", "Thursday"};
         },
         "No working day in these dates"},
        {"no amount", [](GenPlan& r) { r.total = 0; }, "Give the amount of sales"},
        {"avg without amount",
         [](GenPlan& r) {
             r.basis = "avg";
             r.avg = 0;
         },
         "Give the amount of sales"},
        {"no cash ledger", [](GenPlan& r) { r.basis = "receipts"; },
         "Choose the cash / bank ledger whose receipts become sales"},
        {"profit too large", [](GenPlan& r) { r.pamt = r.total; },
         "The profit (1,00,000.00) must be less than the sale value without tax ("},
    };
    for (const Case& c : cases) {
        GenPlan r = s.request();
        c.change(r);
        const std::string got = error_of([&] { SalesPlanner p(s.books, r); });
        EXPECT_EQ(got.rfind(c.message, 0), 0u) << c.what << ": " << got;
    }
}

TEST(SalesPlanning, WorkingDaysAndInvoiceDays) {
    SalesShop s;
    GenPlan r = s.request(100000);
    r.from = 20260406;
    r.to = 20260412;
    r.off = {"Sunday"};
    r.hol = {20260407, 20260409};
    r.count = 10;
    SalesPlanner p(s.books, r);
    EXPECT_EQ(p.days, (std::vector<int32_t>{20260406, 20260408, 20260410, 20260411}));
    EXPECT_EQ(slot_dates(p), (std::vector<int32_t>{20260406, 20260406, 20260406, 20260408, 20260408, 20260410,
                                                   20260410, 20260410, 20260411, 20260411}));
    EXPECT_EQ(slot_sum(p), 10000000);
    for (size_t i = 0; i + 1 < p.slots.size(); ++i) EXPECT_EQ(p.slots[i].amount % 100, 0);

    // Per day: between pdmin and pdmax invoices on every working day.
    r.basis = "avg";
    r.avg = 500000;
    r.pdmin = 2;
    r.pdmax = 3;
    SalesPlanner daily(s.books, r);
    std::map<int32_t, int> per_day;
    for (int32_t d : slot_dates(daily)) ++per_day[d];
    EXPECT_EQ(per_day.size(), 4u);
    for (const auto& [day, n] : per_day) EXPECT_TRUE(n >= 2 && n <= 3) << day;
    EXPECT_EQ(slot_sum(daily), 4 * 500000);
}

TEST(SalesPlanning, AmountsAddUpInWholeRupees) {
    SalesShop s;
    struct Case {
        int64_t total;
        int count;
        size_t slots;
    } cases[] = {
        {100000, 3, 3},  // 1,000 rupees in 3: whole-rupee shares, the last takes the rest
        {100, 3, 1},     // shares that round to 0 rupees make no slot; the last takes it all
        {100050, 4, 4},  // paise stay with the last invoice
    };
    for (const Case& c : cases) {
        GenPlan r = s.request();
        r.total = c.total;
        r.count = c.count;
        SalesPlanner p(s.books, r);
        EXPECT_EQ(p.slots.size(), c.slots) << c.total;
        EXPECT_EQ(slot_sum(p), c.total);
        for (size_t i = 0; i + 1 < p.slots.size(); ++i) EXPECT_EQ(p.slots[i].amount % 100, 0) << c.total;
    }
}

TEST(SalesPlanning, OneSeedOneSetOfInvoices) {
    SalesShop s;
    GenPlan r = s.request(50000);
    r.seed = 0;
    SalesPlanner a(s.books, r);
    SalesShop::make_all(a);
    r.seed = 12345;
    SalesPlanner b(s.books, r);
    SalesShop::make_all(b);
    EXPECT_FALSE(a.sales.empty());
    EXPECT_EQ(sales_text(a), sales_text(b));
    r.seed = 99;
    SalesPlanner c(s.books, r);
    SalesShop::make_all(c);
    EXPECT_NE(sales_text(a), sales_text(c));
}

TEST(SalesPlanning, QuantitySteps) {
    SalesShop s;
    Unit kg;
    kg.symbol = "kg2";
    kg.decimals = 2;
    s.books.save_unit(kg);
    Unit fine;
    fine.symbol = "g4";
    fine.decimals = 4;
    s.books.save_unit(fine);
    const auto item_in = [&](const std::string& name, const std::string& unit) {
        StockItem it;
        it.name = name;
        it.unit = s.books.unit_by_symbol(unit)->id;
        return s.books.save_item(it);
    };
    const int64_t rice = item_in("Rice", "kg2");
    const int64_t saffron = item_in("Saffron", "g4");
    struct Case {
        int64_t item;
        bool qdec;
        const char* dec;
        double step;
    } cases[] = {
        {rice, false, "", 1},    {rice, true, "", 0.01},     {rice, false, "Yes", 0.01}, {rice, true, "No", 1},
        {rice, true, "no", 1},   {saffron, true, "", 0.001}, {s.items[0], true, "Yes", 1},
    };
    for (const Case& c : cases) {
        s.books.set_meta("gen_idec_" + std::to_string(c.item), c.dec);
        GenPlan r = s.request();
        r.qdec = c.qdec;
        SalesPlanner p(s.books, r);
        EXPECT_DOUBLE_EQ(p.qty_step(c.item), c.step) << c.item << " " << c.dec;
    }
}

TEST(SalesPlanning, ProfitOnSaleOrOnCost) {
    SalesShop s;
    const int64_t lamp = s.stocked("Desk Lamp", 0, 80, 1000);
    s.books.set_meta("profit_basis", "sale");
    GenPlan r = s.request(10000);
    r.count = 1;
    r.ppct = 20;
    r.lmax = 1;
    for (int64_t other : s.items) s.books.set_meta("gen_imax_" + std::to_string(other), "0.5");  // never chosen
    struct Case {
        const char* basis;
        double qty;  // 10,000 rupees at 100 a unit on sale, at 96 on cost
    } cases[] = {{"sale", 100}, {"cost", 104}};
    for (const Case& c : cases) {
        s.books.set_meta("profit_basis", c.basis);
        SalesPlanner p(s.books, r);
        SalesShop::make_all(p);
        ASSERT_EQ(p.sales.size(), 1u) << p.note;
        EXPECT_EQ(first_line(p.sales[0]).item, lamp);
        EXPECT_DOUBLE_EQ(first_line(p.sales[0]).qty, c.qty) << c.basis;
        EXPECT_EQ(p.sales[0].total, 1000000);
        EXPECT_EQ(p.sales[0].cost, static_cast<int64_t>(c.qty * 8000));
    }
}

TEST(StockAllocation, InvoicesThatCannotBeMade) {
    SalesShop s;
    GenPlan r = s.request(1000);
    r.count = 2;
    r.from = 20260331;  // before the books begin: refused by the voucher check
    r.to = 20260401;
    SalesPlanner p(s.books, r);
    SalesShop::make_all(p);
    ASSERT_EQ(p.sales.size(), 1u);
    EXPECT_EQ(p.note.rfind("31-Mar-26: Date is before books beginning (1-Apr-26)\n", 0), 0u) << p.note;
    // The refused invoice took no stock.
    double sold = 0;
    for (const InvLine& l : p.sales[0].voucher.entries[1].inv)
        if (l.item == s.items[0]) sold += l.qty;
    EXPECT_DOUBLE_EQ(p.items[s.items[0]].on_hand, 200 - sold);

    // No stock at all (and an item kept in batches whose only batch has no name).
    SalesShop empty;
    for (int64_t id : empty.items) empty.books.delete_master("item", id);
    empty.stocked("Loose Nails", 18, 2, 5000, true, "");
    GenPlan e = empty.request(1000);
    e.count = 1;
    SalesPlanner none(empty.books, e);
    SalesShop::make_all(none);
    EXPECT_TRUE(none.sales.empty());
    EXPECT_EQ(none.note, "1-Apr-26: no stock to sell (1,000.00 not made)\n");
}

TEST(StockAllocation, LimitsAndWholeRupees) {
    SalesShop s;
    // Shirts at least 250 a line: more than the 200 held, so never sold without negative stock.
    s.books.set_meta("gen_imin_" + std::to_string(s.items[0]), "250");
    s.books.set_meta("gen_imax_" + std::to_string(s.items[1]), "2");
    GenPlan r = s.request(300000);
    r.count = 30;
    r.txro = true;
    r.round = false;
    r.roundl = 0;
    SalesPlanner p(s.books, r);
    SalesShop::make_all(p);
    ASSERT_FALSE(p.sales.empty());
    for (const PlannedSale& sale : p.sales) {
        ASSERT_EQ(sale.voucher.entries.size() >= 2, true);
        for (const InvLine& l : sale.voucher.entries[1].inv) {
            EXPECT_NE(l.item, s.items[0]);
            if (l.item == s.items[1]) {
                EXPECT_LE(l.qty, 2);
            }
        }
    }
}

TEST(StockAllocation, ReceiptsAreMetExactly) {
    SalesShop s;
    s.receipt(20260410, s.cash, s.customer, 1234567);
    s.receipt(20260411, s.cash, s.customer, 99950);
    for (bool round : {true, false}) {
        GenPlan r = s.request();
        r.basis = "receipts";
        r.rledger = s.cash;
        r.rparty = true;
        r.round = round;
        SalesPlanner p(s.books, r);
        SalesShop::make_all(p);
        ASSERT_EQ(p.sales.size(), 2u) << p.note;
        EXPECT_EQ(p.sales[0].voucher.party, s.customer);
        if (round) {
            EXPECT_EQ(p.sales[0].total, 1234567);
            EXPECT_EQ(p.sales[1].total, 99950);
        } else {
            // The last line takes the difference at its own tax: within a few paise.
            EXPECT_NEAR(static_cast<double>(p.sales[0].total), 1234567, 30);
            EXPECT_EQ(p.sales[0].voucher.entries.back().ledger == s.roundoff, false);
        }
    }
}

TEST(ReceiptSales, SplitsSmallInvoicesAndSoldReceipts) {
    SalesShop s;
    const int64_t big = s.receipt(20260413, s.cash, s.customer, 12000000);  // a Monday
    GenPlan r = s.request();
    r.basis = "receipts";
    r.rledger = s.cash;
    r.off = {"Sunday"};
    r.rcap = 4999900;
    {
        SalesPlanner p(s.books, r);
        ASSERT_EQ(p.slots.size(), 3u);
        EXPECT_EQ(slot_dates(p), (std::vector<int32_t>{20260410, 20260411, 20260413}));
        EXPECT_EQ(slot_sum(p), 12000000);
        for (const SaleSlot& slot : p.slots) {
            EXPECT_LE(slot.amount, r.rcap);
            EXPECT_EQ(slot.amount % 100, 0);
            EXPECT_EQ(slot.receipt, big);
            EXPECT_EQ(slot.party, s.cash);  // not the payer's: rparty is off
        }
    }
    {
        SalesShop t;
        t.receipt(20260415, t.cash, t.customer, 100050);
        GenPlan small = t.request();
        small.basis = "receipts";
        small.rledger = t.cash;
        small.rsmall = true;
        small.rsmin = 10000;
        small.rsmax = 50000;
        for (unsigned seed : {1u, 2u, 3u, 4u}) {
            small.seed = seed;
            SalesPlanner p(t.books, small);
            EXPECT_EQ(slot_sum(p), 100050);
            for (size_t i = 0; i + 1 < p.slots.size(); ++i) {
                EXPECT_EQ(p.slots[i].amount % 100, 0);
                EXPECT_GE(p.slots[i].amount, 10000);
                EXPECT_LE(p.slots[i].amount, 50000 + 99);
            }
        }
    }
    // Sold once: left out with a note while its sale exists.
    r.rcap = 0;
    SalesPlanner first(s.books, r);
    SalesShop::make_all(first);
    ASSERT_EQ(first.sales.size(), 1u) << first.note;
    {
        SalesSaver saver(s.books, &first.sales);
        while (saver.step(100)) {
        }
    }
    SalesPlanner again(s.books, r);
    EXPECT_TRUE(again.slots.empty());
    EXPECT_EQ(again.note,
              "1 receipt(s) already sold earlier - left out (delete their sale to sell them again)\n");
    s.books.delete_voucher(s.books.db.scalar("SELECT sale FROM gen_links"));
    SalesPlanner after_delete(s.books, r);
    EXPECT_EQ(after_delete.slots.size(), 1u);
}

TEST(ReceiptSales, NettingAndUpiSample) {
    SalesShop s;
    const int64_t other = s.ledger("Kumar & Sons", "Sundry Debtors");
    s.receipt(20260402, s.cash, s.customer, 1000000);
    s.receipt(20260403, s.cash, other, 500000);
    s.payment(20260404, s.cash, s.customer, 1200000);  // more than Verma paid in
    s.payment(20260405, s.cash, other, 100000);
    GenPlan r = s.request();
    r.basis = "receipts";
    r.rledger = s.cash;
    r.rparty = true;
    r.rnet = true;
    SalesPlanner p(s.books, r);
    ASSERT_EQ(p.slots.size(), 1u);
    EXPECT_EQ(p.slots[0].party, other);
    EXPECT_EQ(p.slots[0].amount, 400000);
    EXPECT_EQ(p.note, "Verma Stores: received 10,000.00, paid back 12,000.00 - sold \n"
                      "Kumar & Sons: received 5,000.00, paid back 1,000.00 - sold 4,000.00\n");

    // Small invoices following the amounts received into other banks: five are enough.
    r.rnet = false;
    r.rsmall = true;
    const int64_t upi = s.ledger("UPI Account", "Bank Accounts");
    for (int i = 0; i < 4; ++i) s.receipt(20260406 + i, upi, s.customer, 20000 + 1000 * i);
    EXPECT_EQ(error_of([&] { SalesPlanner few(s.books, r); }),
              "Too few UPI receipts to follow: give the invoice amount range (from - to)");
    s.receipt(20260410, upi, s.customer, 30000);
    SalesPlanner enough(s.books, r);
    int64_t from_cash = 0;
    for (const SaleSlot& slot : enough.slots) from_cash += slot.amount;
    EXPECT_EQ(from_cash, 1500000 + 20000 + 21000 + 22000 + 23000 + 30000 - 20000 - 21000 - 22000 - 23000 - 30000);
}

// A year of invoices every working day from the shop's stock and two purchases a month: no
// invoice sells more than the books hold on its date, the totals meet the request within the
// rupee rounding, and the profit is the 10 % set (less than one step of an item per invoice
// goes to fitting the amount).
TEST(SalesPlanning, AYearSellsOnlyWhatTheBooksHold) {
    SalesShop s;
    const int64_t supplier = s.ledger("Mehta Textiles", "Sundry Creditors");
    const int64_t purchase = s.books.ledger_by_name("Purchase")->id;
    for (int32_t month = 20260401; month <= 20270301; month = add_days(month_end(month), 1)) {
        for (int32_t day : {month, add_days(month, 14)}) {
            LedgerEntry buy = SalesShop::entry(purchase, 0);
            int64_t sum = 0;
            for (size_t i = 0; i < s.items.size(); ++i) {
                InvLine l = SalesShop::line(s.items[i], 1000, 300 + 100 * static_cast<double>(i), 0);
                l.amount = static_cast<int64_t>(l.qty * l.rate * 100);
                l.godown = s.books.godowns.front().id;
                sum += l.amount;
                buy.inv.push_back(l);
            }
            buy.amount = sum;
            Voucher v = s.voucher("Purchase", day, {SalesShop::entry(supplier, -sum), buy});
            s.books.save_voucher(v);
        }
    }
    GenPlan r = s.request();
    r.from = 20260401;
    r.to = 20270331;
    r.basis = "avg";
    r.avg = 10000000;
    r.pdmin = 1;
    r.pdmax = 3;
    r.off = {"Sunday"};
    SalesPlanner p(s.books, r);
    SalesShop::make_all(p);
    ASSERT_FALSE(p.sales.empty());

    // Stock on each invoice's date from the books, less what the earlier invoices sold.
    std::map<int64_t, std::vector<StockMove>> moves;
    for (int64_t id : s.items) moves[id] = s.books.stock_moves(id, r.to);
    std::map<int64_t, double> sold;
    int64_t totals = 0, taxable = 0, cost = 0;
    int32_t last_date = 0;
    for (const PlannedSale& sale : p.sales) {
        EXPECT_GE(sale.voucher.date, last_date);
        last_date = sale.voucher.date;
        for (const InvLine& l : sale.voucher.entries[1].inv) {
            sold[l.item] += l.qty;
            double held = 0;
            for (const StockMove& m : moves[l.item])
                if (m.date <= sale.voucher.date) held += m.qty;
            EXPECT_LE(sold[l.item], held + 1e-9) << date_text(sale.voucher.date);
        }
        EXPECT_EQ(sale.total % 100, 0);
        totals += sale.total;
        taxable += sale.taxable;
        cost += sale.cost;
    }
    const int64_t asked = static_cast<int64_t>(p.days.size()) * r.avg;
    EXPECT_EQ(slot_sum(p), asked);
    // Invoices that could not be made are noted; the rest meet their amounts to the rupee.
    int64_t missed = 0;
    size_t made = 0;
    for (const SaleSlot& slot : p.slots) {
        if (made < p.sales.size() && p.sales[made].voucher.date == slot.date &&
            std::llabs(p.sales[made].total - slot.amount) <= 50) {
            ++made;
        } else {
            missed += slot.amount;
        }
    }
    EXPECT_EQ(made, p.sales.size()) << p.note;
    EXPECT_LE(std::llabs(totals + missed - asked), static_cast<int64_t>(p.sales.size()) * 50);
    const double profit = static_cast<double>(taxable - cost) / static_cast<double>(cost);
    EXPECT_NEAR(profit, 0.10, 0.01);

    // Saved, the books never go below zero on any date.
    {
        SalesSaver saver(s.books, &p.sales);
        while (saver.step(100)) {
        }
    }
    for (int64_t id : s.items) {
        double held = 0;
        for (const StockMove& m : s.books.stock_moves(id, r.to)) {
            held += m.qty;
            EXPECT_GE(held, -1e-9) << id << " " << date_text(m.date);
        }
    }
}

// The profit % is searched by trial runs that replay the final run: the invoices made at the %
// found earn exactly what the last trial earned, close to the amount asked.
TEST(SalesPlanning, ProfitAmountSearch) {
    SalesShop s;
    GenPlan r = s.request(200000);
    r.count = 10;
    r.pamt = 3000000;  // 30,000 rupees of profit on about 2 lakh
    SalesPlanner p(s.books, r);
    EXPECT_GT(p.pct, 10);
    for (const auto& [id, state] : p.items) EXPECT_EQ(state.pct, p.pct);
    SalesShop::make_all(p);
    int64_t made_taxable = 0, made_cost = 0;
    for (const PlannedSale& sale : p.sales) made_taxable += sale.taxable, made_cost += sale.cost;
    int64_t trial_taxable = 0;
    EXPECT_EQ(p.profit_at(p.pct, &trial_taxable), static_cast<double>(made_taxable - made_cost));
    EXPECT_EQ(trial_taxable, made_taxable);
    EXPECT_NEAR(static_cast<double>(made_taxable - made_cost), 3000000, 3000000 * 0.1) << p.pct;

    // The items basis has no profit search: its values are given.
    r.basis = "items";
    EXPECT_EQ(error_of([&] { SalesPlanner items(s.books, r); }),
              "List the items (or HSN) with their quantity and value");
}

// The item-wise list: lines split over the items of an HSN by what came in, into pieces dealt
// into invoices on the working days; the quantities and values of each line are kept exactly.
TEST(ItemListPlanning, LinesBecomeInvoicesThatKeepTheirTotals) {
    SalesShop s;
    StockItem shirt = *s.books.item_by_id(s.items[0]);
    shirt.hsn = "6109";
    s.books.save_item(shirt);
    const int64_t polo = s.stocked("Polo Shirt", 5, 300, 0);
    StockItem p2 = *s.books.item_by_id(polo);
    p2.hsn = "6109";
    s.books.save_item(p2);
    s.books.save_item(shirt);
    // Bought: 30 cotton shirts and 10 polos in April; the opening rows are kept as well.
    const int64_t supplier = s.ledger("Mehta Textiles", "Sundry Creditors");
    LedgerEntry buy = SalesShop::entry(s.books.ledger_by_name("Purchase")->id, 1500000);
    InvLine a = SalesShop::line(s.items[0], 30, 400, 1200000);
    InvLine b = SalesShop::line(polo, 10, 300, 300000);
    a.godown = b.godown = s.books.godowns.front().id;
    buy.inv = {a, b};
    Voucher v = s.voucher("Purchase", 20260402, {SalesShop::entry(supplier, -1500000), buy});
    s.books.save_voucher(v);

    GenPlan r = s.request();
    r.basis = "items";
    r.count = 0;
    r.from = 20260406;
    r.to = 20260407;
    r.pdmin = 1;
    r.pdmax = 1;
    r.lmin = 1;
    r.lmax = 1;
    ListLine hsn;
    hsn.hsn = "6109";
    hsn.qty = 100;
    hsn.value = 5000000;
    ListLine belts;
    belts.item = s.items[2];
    belts.qty = 20;
    belts.value = 1180000;
    belts.with_tax = true;  // 18 %: 10,000.00 before tax
    ListLine blank;
    blank.item = s.items[1];
    r.list = {hsn, belts, blank};
    SalesPlanner p(s.books, r);
    EXPECT_EQ(p.note.rfind("Line 3: quantity and value are needed\n", 0), 0u) << p.note;
    EXPECT_NE(p.note.find("More items than invoice lines: some invoices hold more items\n"), std::string::npos);
    ASSERT_EQ(p.slots.size(), 2u);
    std::map<int64_t, double> qty;
    std::map<int64_t, int64_t> value;
    for (const SaleSlot& slot : p.slots)
        for (const SlotLine& l : slot.lines) qty[l.item] += l.qty, value[l.item] += l.value;
    // 30 + 10 bought: 75 and 25 of the hundred (the opening stock is not weighed when some came in).
    EXPECT_DOUBLE_EQ(qty[s.items[0]], 75);
    EXPECT_DOUBLE_EQ(qty[polo], 25);
    EXPECT_EQ(value[s.items[0]] + value[polo], 5000000);
    EXPECT_EQ(value[s.items[0]], 3750000);
    EXPECT_DOUBLE_EQ(qty[s.items[2]], 20);
    EXPECT_EQ(value[s.items[2]], 1000000);
    SalesShop::make_all(p);
    EXPECT_EQ(p.sales.size(), 2u) << p.note;

    // Nothing sellable at all.
    r.list = {blank};
    EXPECT_EQ(error_of([&] { SalesPlanner none(s.books, r); }), "Nothing to sell: Line 1: quantity and value are needed");
    ListLine unknown;
    unknown.hsn = "9999";
    unknown.unit = s.books.unit_by_symbol("Nos")->id;
    unknown.qty = 1;
    unknown.value = 100;
    r.list = {unknown};
    EXPECT_EQ(error_of([&] { SalesPlanner none(s.books, r); }),
              "Nothing to sell: Line 1: no stock item with HSN 9999 in that unit");
}

}  // namespace sales_planner_test
