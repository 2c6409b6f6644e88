#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/day_book.h"
#include "reports/report_csv.h"
#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"
#include "tests/support/report_columns.h"

namespace day_book_test {

namespace {

using Texts = std::vector<std::string>;

// A small company: sales in cash (one optional, one post-dated, one cancelled), a rent
// payment, and a sale of rice with its inventory line and narration.
struct Books5 : CompanyFixture {
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t sales = books.ledger_by_name("Sales")->id;
    int64_t rent = ledger("Rent", "Indirect Expenses");
    int64_t rice = item("Rice", "Kg");
    int64_t opt = 0, s1 = 0, pay = 0, pd = 0, cx = 0;

    int64_t save(Voucher v) { return books.save_voucher(v); }
    int64_t cash_sale(int64_t amount, int32_t date, bool optional = false, bool postdated = false) {
        Voucher v = voucher("Sales", date, {entry(cash, amount), entry(sales, -amount)});
        v.optional = optional;
        v.postdated = postdated;
        return save(v);
    }
    Books5() {
        opt = cash_sale(3000, 20260404, true);
        s1 = cash_sale(10000, 20260405);
        pay = save(voucher("Payment", 20260406, {entry(rent, 5000), entry(cash, -5000)}));
        pd = cash_sale(2000, 20260408, false, true);
        cx = cash_sale(1000, 20260409);
        books.cancel_voucher(cx);
    }
    RQuery query(const std::string& text = "", const std::string& key = "daybook") {
        RQuery q;
        q.key = key;
        q.text = text;
        q.from = 20260401;
        q.to = 20260430;
        return q;
    }
};

TEST(DayBook, LinesMarkersItalicsAndTotals) {
    Books5 f;
    const RTable t = day_book(f.books, f.query());
    EXPECT_EQ(t.title, "Day Book");
    EXPECT_EQ(t.subtitle, "Sharma Traders  1-Apr-26 to 30-Apr-26");
    ASSERT_EQ(t.parts.size(), 1u);
    const RPart& p = t.parts[0];
    EXPECT_EQ(p.heads, (Texts{"Date", "Particulars", "Vch Type", "Vch No.", "Debit Amount", "Credit Amount"}));
    EXPECT_EQ(p.align, "lllrrr");
    EXPECT_EQ(column(p, 1), (Texts{"Cash  [Optional]", "Cash", "Rent", "Cash  [Post-dated]", "Cash (cancelled)"}));
    EXPECT_EQ(column(p, 0), (Texts{"4-Apr-26", "5-Apr-26", "6-Apr-26", "8-Apr-26", "9-Apr-26"}));
    EXPECT_EQ(column(p, 4), (Texts{"30.00", "100.00", "50.00", "20.00", "10.00"}));
    EXPECT_EQ(column(p, 5), (Texts{"", "", "", "", ""}));
    const bool italics[] = {true, false, false, true, true};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(p.rows[i].italic, italics[i]) << i;
        EXPECT_EQ(p.rows[i].level, 0);
    }
    EXPECT_EQ(p.rows[2].key, "voucher:" + std::to_string(f.pay));
    // Each line shows one ledger of its voucher, a debit here and a credit there: a sum of the
    // columns would read as books out of balance, so the Day Book has no total line.
    EXPECT_FALSE(p.has_total);
    Books5 mixed;
    mixed.save(mixed.voucher("Receipt", 20260410, {mixed.entry(mixed.rent, -700), mixed.entry(mixed.cash, 700)}));
    EXPECT_FALSE(day_book(mixed.books, mixed.query()).parts[0].has_total);
    // A register of journals standing on both sides has none either.
    mixed.save(mixed.voucher("Journal", 20260411, {mixed.entry(mixed.rent, 300), mixed.entry(mixed.cash, -300)}));
    mixed.save(mixed.voucher("Journal", 20260412, {mixed.entry(mixed.cash, -200), mixed.entry(mixed.rent, 200)}));
    EXPECT_FALSE(day_book(mixed.books, mixed.query("Journal")).parts[0].has_total);

    // The filter searches particulars, type and number in any case, not the markers.
    RQuery q = f.query();
    q.arg = "PAYMENT";
    EXPECT_EQ(column(day_book(f.books, q).parts[0], 1), Texts{"Rent"});
    q.arg = "optional";
    EXPECT_TRUE(day_book(f.books, q).parts[0].rows.empty());
    // A ledger filter keeps the vouchers that touch the ledger.
    q = f.query();
    q.id = f.rent;
    EXPECT_EQ(column(day_book(f.books, q).parts[0], 1), Texts{"Rent"});
}

TEST(DayBook, RegistersByTypeWithOneAmountColumnAndRunningTotal) {
    Books5 f;
    RQuery q = f.query("Sales");
    q.running = true;
    RTable t = day_book(f.books, q);
    EXPECT_EQ(t.title, "Sales Register");
    RPart& p = t.parts[0];
    EXPECT_EQ(p.heads, (Texts{"Date", "Particulars", "Vch Type", "Vch No.", "Amount", "Running Total"}));
    EXPECT_EQ(p.weights, (std::vector<int32_t>{2, 6, 2, 2, 2, 2}));
    EXPECT_EQ(p.align, "lllrrr");
    EXPECT_EQ(column(p, 5), (Texts{"0.00", "100.00", "120.00", "120.00"}));
    EXPECT_EQ(p.total.cells, (Texts{"", "Total", "", "", "120.00", ""}));

    // Only credits: the debit column goes, balances lose their side.
    const int64_t contra = f.ledger("Petty Cash", "Cash-in-Hand");
    f.save(f.voucher("Contra", 20260410, {f.entry(f.cash, -700), f.entry(contra, 700)}));
    q = f.query("Contra");
    q.running = true;
    p = day_book(f.books, q).parts[0];
    EXPECT_EQ(p.heads[4], "Amount");
    EXPECT_EQ(column(p, 4), Texts{"7.00"});
    EXPECT_EQ(column(p, 5), Texts{"7.00"});

    // Without a type both columns stay and running has no effect.
    q = f.query();
    q.running = true;
    EXPECT_EQ(day_book(f.books, q).parts[0].heads.size(), 6u);
    EXPECT_EQ(day_book(f.books, q).parts[0].heads[5], "Credit Amount");

    // A type named apart from its base is listed alone; its base lists every type of it.
    VoucherType counter = *f.books.vtype_by_name("Sales");
    counter.id = 0;
    counter.name = "Counter Sale";
    f.books.save_vtype(counter);
    f.save(f.voucher("Counter Sale", 20260412, {f.entry(f.cash, 400), f.entry(f.sales, -400)}));
    EXPECT_EQ(column(day_book(f.books, f.query("Counter Sale")).parts[0], 2), Texts{"Counter Sale"});
    EXPECT_EQ(day_book(f.books, f.query("Sales")).parts[0].rows.size(), 5u);
    EXPECT_TRUE(day_book(f.books, f.query("No Such Type")).parts[0].rows.empty());
}

TEST(DayBook, DetailLinesByRequest) {
    Books5 f;
    Voucher v = f.voucher("Sales", 20260420, {f.entry(f.cash, 10000), f.entry(f.sales, -10000)});
    v.entries[1].inv.push_back(CompanyFixture::line(f.rice, 2, 50, 10000));
    v.narration = "Rice to a walk-in buyer";
    const int64_t id = f.save(v);
    const std::string detail = "    Rice   2 Kg @ 50.00  = 100.00";
    struct Case {
        bool detailed;
        int det;
        bool invdet, narr;
        Texts lines;  // the second cells of the lines under the voucher
    } cases[] = {
        {false, 0, false, false, {}},
        {false, 0, true, false, {detail}},
        {false, 0, false, true, {"    Rice to a walk-in buyer"}},
        {true, 0, false, false, {"    Cash", "    Sales", detail}},
        {true, 1, false, false, {"    Cash", "    Sales"}},
        {true, 1, true, false, {"    Cash", "    Sales", detail}},
        {true, 2, false, true, {detail, "    Rice to a walk-in buyer"}},
    };
    for (const auto& c : cases) {
        RQuery q = f.query();
        q.from = q.to = 20260420;
        q.detailed = c.detailed;
        q.det = c.det;
        q.invdet = c.invdet;
        q.narr = c.narr;
        const RPart p = day_book(f.books, q).parts[0];
        ASSERT_EQ(p.rows.size(), c.lines.size() + 1) << c.detailed << c.det << c.invdet;
        EXPECT_EQ(p.rows[0].key, "voucher:" + std::to_string(id));
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const RLine& l = p.rows[i + 1];
            EXPECT_EQ(l.cells[1], c.lines[i]);
            EXPECT_EQ(l.level, 1);
            EXPECT_TRUE(l.key.empty());
            EXPECT_EQ(l.italic, c.lines[i] != "    Cash" && c.lines[i] != "    Sales");
        }
    }
    RQuery q = f.query();
    q.from = q.to = 20260420;
    q.detailed = true;
    const RPart p = day_book(f.books, q).parts[0];
    EXPECT_EQ(p.rows[1].cells, (Texts{"", "    Cash", "", "", "100.00", ""}));
    EXPECT_EQ(p.rows[2].cells, (Texts{"", "    Sales", "", "", "", "100.00"}));
    // An item without a GST rate: the rate is empty between " @ " and "%".
    q.det_hsn = true;
    EXPECT_EQ(day_book(f.books, q).parts[0].rows[3].cells[1], detail + "   HSN  @ %");
}

TEST(VtypeRegister, MonthsFiguresAndKeys) {
    Books5 f;
    f.cash_sale(5000, 20260520);
    f.cash_sale(2500, 20260602);
    RQuery q = f.query("Sales", "register");
    q.from = 20260403;
    q.to = 20260610;
    q.running = true;
    RTable t = vtype_register(f.books, q);
    EXPECT_EQ(t.title, "Sales Register");
    RPart p = t.parts[0];
    // Only debits: one "Amount" column, running balances without their side.
    EXPECT_EQ(p.heads, (Texts{"Month", "Amount", "Vouchers", "Running Total"}));
    EXPECT_EQ(p.align, "lrrr");
    EXPECT_EQ(column(p, 0), (Texts{"Apr-26", "May-26", "Jun-26"}));
    EXPECT_EQ(column(p, 1), (Texts{"120.00", "50.00", "25.00"}));
    EXPECT_EQ(column(p, 2), (Texts{"2", "1", "1"}));
    EXPECT_EQ(column(p, 3), (Texts{"120.00", "170.00", "195.00"}));
    EXPECT_EQ(p.rows[0].key, "daybook:0:20260403:20260430:Sales");
    EXPECT_EQ(p.rows[2].key, "daybook:0:20260601:20260610:Sales");
    EXPECT_EQ(p.total.cells, (Texts{"Grand Total", "195.00", "4", ""}));

    // Both sides occur: both columns stay, balances keep their side; a month without vouchers
    // repeats the balance; running off drops the last column.
    f.save(f.voucher("Payment", 20260415, {f.entry(f.cash, -900), f.entry(f.rent, 900)}));
    f.save(f.voucher("Payment", 20260601, {f.entry(f.rent, 300), f.entry(f.cash, -300)}));
    q = f.query("Payment", "register");
    q.to = 20260630;
    q.running = true;
    p = vtype_register(f.books, q).parts[0];
    EXPECT_EQ(p.heads, (Texts{"Month", "Debit", "Credit", "Vouchers", "Running Total"}));
    EXPECT_EQ(column(p, 4), (Texts{"41.00 Dr", "41.00 Dr", "44.00 Dr"}));
    EXPECT_EQ(column(p, 3), (Texts{"2", "", "1"}));
    q.running = false;
    p = vtype_register(f.books, q).parts[0];
    EXPECT_EQ(p.heads, (Texts{"Month", "Debit", "Credit", "Vouchers"}));
    EXPECT_EQ(p.total.cells, (Texts{"Grand Total", "53.00", "9.00", "3"}));

    // A period that ends before it starts: no months, a count of 0.
    q.from = 20260501;
    q.to = 20260430;
    p = vtype_register(f.books, q).parts[0];
    EXPECT_TRUE(p.rows.empty());
    EXPECT_EQ(p.total.cells, (Texts{"Grand Total", "", "", "0"}));

    // A type that is nothing: a row for every month, all empty.
    q = f.query("Nothing", "register");
    q.to = 20260630;
    p = vtype_register(f.books, q).parts[0];
    EXPECT_EQ(column(p, 1), (Texts{"", "", ""}));

    // The whole name goes into the key.
    const std::string long_name = "Sales of the north-eastern counters, wholesale and retail";
    q = f.query(long_name, "register");
    EXPECT_EQ(vtype_register(f.books, q).parts[0].rows[0].key, "daybook:0:20260401:20260430:" + long_name);
}

// A workshop's stock journal turns 37,900.00 of wood, plywood and screws into a table and four
// chairs; a manufacturing journal makes the same at 10% additional cost. Each shows the value it
// made and names it, alike in the Day Book read whole or a page at a time, in its type's register
// and month totals, and in the exported text.
TEST(DayBook, StockJournalsShowTheValueMadeAndNameIt) {
    Books5 f;
    const int64_t wood = f.item("Wood", "Kg"), ply = f.item("Plywood"), screws = f.item("Screws");
    const int64_t table = f.item("Dining Table"), chair = f.item("Chair");
    auto line = [](int64_t item, double qty, int64_t amount, int32_t role) {
        return CompanyFixture::stock_line(item, qty, amount, role);
    };
    auto journal = [&](const std::string& type, int32_t date, int64_t table_value, int64_t chairs_value, double addl) {
        Voucher v = f.voucher(type, date, {});
        v.addl_pct = addl;
        v.inv = {line(wood, 100, 2000000, 1), line(ply, 10, 1500000, 1), line(screws, 200, 290000, 1),
                 line(table, 1, table_value, 2), line(chair, 4, chairs_value, 2)};
        return f.save(v);
    };
    const int64_t made = journal("Stock Journal", 20260407, 1790000, 2000000, 0);
    const int64_t costed = journal("Manufacturing Journal", 20260410, 1969000, 2200000, 10);

    const RQuery day = f.query();
    const RPart whole = day_book(f.books, day).parts[0];
    auto row_of = [](const RPart& p, int64_t id) -> Texts {
        for (const RLine& l : p.rows)
            if (l.key == "voucher:" + std::to_string(id)) return l.cells;
        return {};
    };
    EXPECT_EQ(row_of(whole, made), (Texts{"7-Apr-26", "Dining Table, Chair", "Stock Journal", "1", "", "37,900.00"}));
    EXPECT_EQ(row_of(whole, costed),
              (Texts{"10-Apr-26", "Dining Table, Chair", "Manufacturing Journal", "1", "", "41,690.00"}));

    // The Day Book a page at a time reads the same rows.
    std::unique_ptr<ListWindow> window = list_window(f.books, day);
    ASSERT_NE(window, nullptr);
    const std::vector<RLine> paged = window->rows(0, window->count());
    ASSERT_EQ(paged.size(), whole.rows.size());
    for (size_t i = 0; i < paged.size(); ++i) EXPECT_EQ(paged[i].cells, whole.rows[i].cells) << i;

    // The type's own book and its month totals.
    EXPECT_EQ(column(day_book(f.books, f.query("Stock Journal")).parts[0], 4), Texts{"37,900.00"});
    RQuery reg = f.query("Stock Journal", "register");
    reg.to = 20260531;
    RPart months = vtype_register(f.books, reg).parts[0];
    EXPECT_EQ(months.heads[1], "Amount");
    EXPECT_EQ(column(months, 1), (Texts{"37,900.00", ""}));
    EXPECT_EQ(months.total.cells[1], "37,900.00");
    reg.text = "Manufacturing Journal";
    EXPECT_EQ(vtype_register(f.books, reg).parts[0].total.cells[1], "41,690.00");

    // Searching the Day Book finds a journal by what it made.
    RQuery q = f.query();
    q.arg = "chair";
    EXPECT_EQ(column(day_book(f.books, q).parts[0], 2), (Texts{"Stock Journal", "Manufacturing Journal"}));

    // Exported, the amount is the one value.
    const std::string csv = table_csv(day_book(f.books, day));
    const std::string row = "\"7-Apr-26\",\"Dining Table, Chair\",\"Stock Journal\",\"1\",\"\",37900.00\n";
    EXPECT_NE(csv.find(row), std::string::npos) << csv;
    EXPECT_EQ(csv.find("75800.00"), std::string::npos);
}

// A register's vouchers all stand on one side, so it shows one Amount column; the lines under
// them keep their figures in it whatever side they stand on: a manufacturing journal's inputs
// and its product, a godown transfer's two lines, a sale's credited ledger. Alike read whole,
// a page at a time, and exported; the Day Book keeps both columns and the sides.
TEST(DayBook, RegisterDetailLinesKeepTheirAmountsInTheOneColumn) {
    Books5 f;
    const int64_t steel = f.item("Steel", "Kg"), paint = f.item("Paint"), cabinet = f.item("Steel Cabinet");
    Voucher made = f.voucher("Manufacturing Journal", 20260412, {});
    made.addl_pct = 10;
    made.inv = {CompanyFixture::stock_line(steel, 40, 200000, 1), CompanyFixture::stock_line(paint, 5, 125000, 1),
                CompanyFixture::stock_line(cabinet, 10, 357500, 2)};
    f.save(made);
    Godown back;
    back.name = "Back Store";
    const int64_t store = f.books.save_godown(back);
    Voucher moved = f.voucher("Stock Journal", 20260413, {});
    moved.inv = {CompanyFixture::stock_line(f.rice, 50, 110000, 1), CompanyFixture::stock_line(f.rice, 50, 110000, 2)};
    moved.inv[1].godown = store;
    f.save(moved);

    struct Case {
        std::string type;
        std::vector<Texts> lines;  // (particulars, amount) of every line, vouchers and detail lines
    } cases[] = {
        {"Manufacturing Journal",
         {{"Steel Cabinet", "3,575.00"},
          {"    Steel  40 Kg  (consumed)", "2,000.00"},
          {"    Paint  5 Nos  (consumed)", "1,250.00"},
          {"    Steel Cabinet  10 Nos  (produced)", "3,575.00"}}},
        {"Stock Journal",
         {{"Rice", "1,100.00"}, {"    Rice  50 Kg  (consumed)", "1,100.00"}, {"    Rice  50 Kg  (produced)", "1,100.00"}}},
        {"Payment", {{"Rent", "50.00"}, {"    Rent", "50.00"}, {"    Cash", "50.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RQuery q = f.query(c.type);
        q.detailed = true;
        q.running = true;
        const RTable whole = day_book(f.books, q);
        const RPart& p = whole.parts[0];
        ASSERT_EQ(p.heads, (Texts{"Date", "Particulars", "Vch Type", "Vch No.", "Amount", "Running Total"}));
        std::vector<Texts> lines;
        for (const RLine& l : p.rows) lines.push_back({l.cells[1], l.cells[4]});
        EXPECT_EQ(lines, c.lines);

        std::unique_ptr<ListWindow> window = list_window(f.books, q);
        ASSERT_NE(window, nullptr);
        const std::vector<RLine> paged = window->rows(0, window->count());
        ASSERT_EQ(paged.size(), p.rows.size());
        for (size_t i = 0; i < paged.size(); ++i) EXPECT_EQ(paged[i].cells, p.rows[i].cells) << i;

        // Exported, each line carries its amount as a number.
        const std::string csv = table_csv(whole);
        for (const Texts& l : c.lines) {
            if (!l[0].starts_with("    ")) continue;
            std::string figure = l[1];
            std::erase(figure, ',');
            const std::string row = "\"\",\"" + l[0].substr(4) + "\",\"\",\"\"," + figure + ",\"\"\n";
            EXPECT_NE(csv.find(row), std::string::npos) << row << csv;
        }
    }

    // The Day Book keeps both columns: what was consumed on the credit side, what was made on
    // the debit side.
    RQuery q = f.query();
    q.from = q.to = 20260412;
    q.detailed = true;
    const RPart day = day_book(f.books, q).parts[0];
    ASSERT_EQ(day.rows.size(), 4u);
    EXPECT_EQ(day.rows[1].cells, (Texts{"", "    Steel  40 Kg  (consumed)", "", "", "", "2,000.00"}));
    EXPECT_EQ(day.rows[3].cells, (Texts{"", "    Steel Cabinet  10 Nos  (produced)", "", "", "3,575.00", ""}));
}

TEST(StockReports, ItemVouchersAndGodowns) {
    Books5 f;
    RQuery q = f.query("", "item");
    q.id = f.rice;
    RTable t = build_report(f.books, q);
    EXPECT_EQ(t.subtitle, "Stock Item: Rice   1-Apr-26 to 30-Apr-26");
    const RPart& p = t.parts[0];
    EXPECT_TRUE(p.rows.empty());
    ASSERT_EQ(p.head_lines.size(), 1u);
    EXPECT_EQ(p.head_lines[0].cells[1], "Opening Balance");
    EXPECT_EQ(p.total.cells[1], "Totals");
    EXPECT_EQ(p.tail_lines[0].cells[1], "Closing Balance");

    q = f.query("", "godown");
    EXPECT_TRUE(build_report(f.books, q).parts[0].rows.empty());  // no stock anywhere
}

}  // namespace

}  // namespace day_book_test
