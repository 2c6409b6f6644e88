#include "gst/gst_period_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/dates.h"
#include "gst/period_vouchers.h"
#include "tests/support/gst_company.h"

namespace gst_period_data_test {

namespace {

constexpr int32_t kApr1 = 20260401, kApr30 = 20260430, kJun30 = 20260630;

std::vector<GstVoucher> sales_of(GstCompany& g, int32_t from = kApr1, int32_t to = kApr30) {
    return gst_period_data(g.books, from, to, {"Sales"}, "Regular");
}

TEST(GstPeriodData, ChargesWithoutRateAreSpreadOverTheItemsAndChargesWithARateStandAlone) {
    struct Case {
        double freight_rate;
        std::vector<std::pair<double, double>> lines;  // rate, value
    };
    const std::vector<Case> cases = {
        {0, {{18, 105.0}}},
        {5, {{18, 100.0}, {5, 5.0}}},
    };
    for (const Case& c : cases) {
        GstCompany g;
        const int64_t shirt = g.item("Shirt", 18);
        const int64_t freight = g.ledger("Freight Outward", "Indirect Incomes", [&](Ledger& l) {
            l.gst_applicable = true;
            l.gst_rate = c.freight_rate;
        });
        const int64_t party = g.party("Jain Stores", "Rajasthan");
        g.invoice("Sales", 20260410, party, {GstCompany::line(shirt, 1, 10000)}, {{{freight, 500}}, {}, {}});
        const auto data = sales_of(g);
        ASSERT_EQ(data.size(), 1u);
        ASSERT_EQ(data[0].lines.size(), c.lines.size()) << "freight rate " << c.freight_rate;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(data[0].lines[i].rate, c.lines[i].first);
            EXPECT_NEAR(data[0].lines[i].value, c.lines[i].second, 1e-9);
        }
        EXPECT_EQ(data[0].taxable, 10500);
        EXPECT_FALSE(data[0].interstate);
        EXPECT_EQ(data[0].pos_state, "Rajasthan");
    }
}

TEST(GstPeriodData, LinesTakeTheirRateHsnAndSideFromItemsAndLedgers) {
    GstCompany g;
    const int64_t party = g.party("Jain Stores", "Rajasthan");
    // An item without a rate of its own takes the rate of the ledger of its entry, but keeps
    // its own HSN/SAC.
    const int64_t rice = g.item("Rice", 0, "1006");
    Ledger sales = *g.books.ledger_by_id(g.sales);
    sales.gst_rate = 5;
    g.books.save_ledger(sales);
    g.invoice("Sales", 20260405, party, {GstCompany::line(rice, 2, 20000)});
    // A sale without goods whose sales ledger has no rate still has one line, at 0 %.
    const int64_t exempt_sales = g.ledger("Exempt Sales", "Sales Accounts");
    Voucher v;
    v.vtype = g.vtype("Sales");
    v.date = 20260406;
    v.party = party;
    v.entries = {GstCompany::entry(party, 30000), GstCompany::entry(exempt_sales, -30000)};
    g.books.save_voucher(v);
    // Goods taken back on the same invoice count against it.
    const int64_t shirt = g.item("Shirt", 12);
    Voucher back;
    back.vtype = g.vtype("Sales");
    back.date = 20260407;
    back.party = party;
    back.entries = {GstCompany::entry(party, 5000), GstCompany::entry(g.sales, -8000, {GstCompany::line(shirt, 2, 8000)}),
                    GstCompany::entry(g.sales, 3000, {GstCompany::line(shirt, 1, 3000)})};
    g.books.save_voucher(back);

    const auto data = sales_of(g);
    ASSERT_EQ(data.size(), 3u);
    ASSERT_EQ(data[0].lines.size(), 1u);
    EXPECT_EQ(data[0].lines[0].rate, 5);
    EXPECT_EQ(data[0].lines[0].hsn, "1006");
    EXPECT_EQ(data[0].lines[0].qty, 2);
    EXPECT_EQ(data[0].lines[0].item, rice);
    ASSERT_EQ(data[1].lines.size(), 1u);
    EXPECT_EQ(data[1].lines[0].rate, 0);
    EXPECT_EQ(data[1].lines[0].item, 0);
    EXPECT_NEAR(data[1].lines[0].value, 300.0, 1e-9);
    ASSERT_EQ(data[2].lines.size(), 2u);
    EXPECT_NEAR(data[2].lines[0].value, 80.0, 1e-9);
    EXPECT_NEAR(data[2].lines[1].value, -30.0, 1e-9);
    EXPECT_EQ(data[2].taxable, 5000);
}

TEST(GstPeriodData, PartyPlaceOfSupplyTaxesAndOperator) {
    GstCompany g;
    const std::string gstin = gstin_with_check("27AAPFU0939F1Z");
    const int64_t patil = g.party("Patil Agencies", "Maharashtra", gstin);
    const int64_t shirt = g.item("Shirt", 18);
    g.invoice("Sales", 20260410, patil, {GstCompany::line(shirt, 1, 10000)},
              {{}, {}, [](Voucher& v) {
                   v.ship_state = "Gujarat";
                   v.eco = " 24AAACF1234A1Z5 ";
               }});
    // Without a party: the company's state, no GSTIN, no invoice value.
    g.invoice("Sales", 20260411, 0, {GstCompany::line(shirt, 1, 10000)});
    const auto data = sales_of(g);
    ASSERT_EQ(data.size(), 2u);
    const GstVoucher& a = data[0];
    EXPECT_EQ(a.party, "Patil Agencies");
    EXPECT_EQ(a.gstin, gstin);
    EXPECT_EQ(a.reg_type, "Regular");
    EXPECT_TRUE(a.interstate);  // from the party's state, not the ship-to state
    EXPECT_EQ(a.pos_state, "Gujarat");
    EXPECT_EQ(a.eco_gstin, "24AAACF1234A1Z5");
    EXPECT_EQ(a.igst, 1800);
    EXPECT_EQ(a.party_amount, 11800);
    EXPECT_EQ(a.vtype, "Sales");
    EXPECT_FALSE(a.is_note);
    const GstVoucher& b = data[1];
    EXPECT_EQ(b.party, "");
    EXPECT_EQ(b.gstin, "");
    EXPECT_EQ(b.reg_type, "");
    EXPECT_EQ(b.party_amount, 0);
    EXPECT_FALSE(b.interstate);
    EXPECT_EQ(b.pos_state, "Rajasthan");
    EXPECT_EQ(b.cgst + b.sgst, 1800);
}

TEST(GstPeriodData, ReverseChargeVouchersCarryTheTaxTheyWouldHaveHad) {
    GstCompany g;
    const int64_t supplier = g.party("Gupta Transport", "Rajasthan", "", "Sundry Creditors");
    const int64_t shirt = g.item("Shirt", 18);
    g.invoice("Purchase", 20260410, supplier, {GstCompany::line(shirt, 1, 10000)},
              {{}, {}, [](Voucher& v) { v.rcm = true; }});
    const auto data = gst_period_data(g.books, kApr1, kApr30, {"Purchase"}, "Regular");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_TRUE(data[0].rcm);
    EXPECT_EQ(data[0].cgst + data[0].sgst, 0);  // no tax ledger on the voucher
    EXPECT_EQ(data[0].rcm_cgst, 900);
    EXPECT_EQ(data[0].rcm_sgst, 900);
    EXPECT_EQ(data[0].rcm_igst, 0);
}

// A post-dated voucher counts once the working date reaches its date; one beyond it is left
// out as the balances leave it out.
TEST(GstPeriodData, OptionalAndCancelledVouchersAreLeftOutPostDatedOnesUpToTheWorkingDate) {
    GstCompany g;
    g.books.today = 20260405;
    const int64_t party = g.party("Jain Stores", "Rajasthan");
    const int64_t shirt = g.item("Shirt", 18);
    auto sale = [&](int32_t date, int64_t paise, const std::function<void(Voucher&)>& set) {
        return g.invoice("Sales", date, party, {GstCompany::line(shirt, 1, paise)}, {{}, {}, set});
    };
    sale(20260402, 10001, [](Voucher& v) { v.optional = true; });
    const int64_t cancelled = sale(20260403, 10002, {});
    g.books.cancel_voucher(cancelled);
    const int64_t postdated = sale(20260404, 10003, [](Voucher& v) { v.postdated = true; });
    sale(20260405, 10004, [](Voucher& v) { v.optional = true; });  // the same day, before the plain one
    const int64_t plain = sale(20260405, 10005, {});
    sale(20260425, 10006, [](Voucher& v) { v.postdated = true; });
    const auto data = sales_of(g);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].id, postdated);
    EXPECT_EQ(data[1].id, plain);
    // Each keeps its own goods line, not one of a voucher left out.
    ASSERT_EQ(data[0].lines.size(), 1u);
    EXPECT_DOUBLE_EQ(data[0].lines[0].value, 100.03);
    ASSERT_EQ(data[1].lines.size(), 1u);
    EXPECT_DOUBLE_EQ(data[1].lines[0].value, 100.05);
}

// Read as rows a voucher at a time, each voucher is what loading it gives (its entries and
// their stock lines, in order), and the vouchers of every type of the base come by date, then
// id: two sales types interleaved, a voucher without entries, several goods lines.
TEST(GstPeriodData, VouchersOfEveryTypeOfTheBaseComeByDateThenIdEachAsLoaded) {
    GstCompany g;
    g.manual_type("Counter Sale", "Sales");
    const int64_t party = g.party("Jain Stores", "Rajasthan");
    const int64_t shirt = g.item("Shirt", 18), shoe = g.item("Shoe", 5, "6403");
    std::vector<std::pair<int32_t, int64_t>> expected;  // date, id
    for (int i = 0; i < 12; ++i) {
        const int32_t date = 20260420 - (i % 5);
        const char* type = i % 3 == 0 ? "Counter Sale" : "Sales";
        const int64_t id = g.invoice(type, date, party,
                                     {GstCompany::line(shirt, 1 + i, 10000 + i), GstCompany::line(shoe, 2, 500 * i + 1)},
                                     {{}, {}, [i](Voucher& v) { v.number = "N" + std::to_string(i); }});
        expected.emplace_back(date, id);
    }
    const int64_t bare = g.invoice("Sales", 20260410, party, {GstCompany::line(shirt, 1, 100)});
    sql_check(g.books.db.handle, ("DELETE FROM entries WHERE voucher=" + std::to_string(bare)).c_str());
    expected.emplace_back(20260410, bare);
    g.invoice("Sales", 20260501, party, {GstCompany::line(shirt, 1, 100)});  // after the period
    std::sort(expected.begin(), expected.end());

    std::vector<std::pair<int32_t, int64_t>> got;
    each_period_voucher(g.books, kApr1, kApr30, "Sales", [&](const Voucher& v) {
        got.emplace_back(v.date, v.id);
        const Voucher want = g.books.load_voucher(v.id);
        EXPECT_EQ(v.vtype, want.vtype);
        EXPECT_EQ(v.number, want.number);
        EXPECT_EQ(v.party, want.party);
        ASSERT_EQ(v.entries.size(), want.entries.size()) << v.id;
        for (size_t e = 0; e < v.entries.size(); ++e) {
            EXPECT_EQ(v.entries[e].id, want.entries[e].id);
            EXPECT_EQ(v.entries[e].ledger, want.entries[e].ledger);
            EXPECT_EQ(v.entries[e].amount, want.entries[e].amount);
            ASSERT_EQ(v.entries[e].inv.size(), want.entries[e].inv.size()) << v.id;
            for (size_t l = 0; l < v.entries[e].inv.size(); ++l) {
                EXPECT_EQ(v.entries[e].inv[l].item, want.entries[e].inv[l].item);
                EXPECT_EQ(v.entries[e].inv[l].qty, want.entries[e].inv[l].qty);
                EXPECT_EQ(v.entries[e].inv[l].amount, want.entries[e].inv[l].amount);
            }
        }
    });
    EXPECT_EQ(got, expected);
}

TEST(GstPeriodData, OnlyTheDatesOfTheRegistrationTypeCountAndTheNoticeNamesThem) {
    GstCompany g;
    const int64_t party = g.party("Jain Stores", "Rajasthan");
    const int64_t shirt = g.item("Shirt", 18);
    g.company([](CompanyInfo& c) { c.gst_reg_hist = "20260401|Regular;20260615|Composition;20260901|Regular;20261001|Composition"; });
    for (int32_t date : {20260410, 20260620, 20260905, 20261005})
        g.invoice("Sales", date, party, {GstCompany::line(shirt, 1, 10000)});

    struct Case {
        int32_t from, to;
        std::string type;
        size_t vouchers;
        std::string parts;
        std::string notice;  // "" for none
    };
    const std::vector<Case> cases = {
        {20260401, 20261031, "Regular", 2, "1-Apr-26 to 14-Jun-26, 1-Sep-26 to 30-Sep-26",
         "Regular dates in this period: 1-Apr-26 to 14-Jun-26, 1-Sep-26 to 30-Sep-26   (the other dates are in the "
         "Composition return)"},
        {20260401, 20261031, "Composition", 2, "15-Jun-26 to 31-Aug-26, 1-Oct-26 to 31-Oct-26",
         "Composition dates in this period: 15-Jun-26 to 31-Aug-26, 1-Oct-26 to 31-Oct-26   (the other dates are in "
         "the Regular return)"},
        {20260401, 20260430, "Regular", 1, "1-Apr-26 to 30-Apr-26", ""},
        {20260701, 20260731, "Regular", 0, "", "The company was not Regular in this period - see CMP-08 (Composition)"},
        {20260401, 20260430, "Composition", 0, "",
         "The company was not Composition in this period - see GSTR-1 / GSTR-3B (Regular)"},
    };
    for (const Case& c : cases) {
        std::string parts;
        const auto data = gst_period_data(g.books, c.from, c.to, {"Sales"}, c.type, &parts);
        EXPECT_EQ(data.size(), c.vouchers) << c.type << " " << c.from;
        EXPECT_EQ(parts, c.parts);
        RQuery q;
        q.from = c.from;
        q.to = c.to;
        RTable t;
        gst_regime_notice(q, t, c.type, parts);
        if (c.notice.empty()) {
            EXPECT_TRUE(t.notes.empty());
        } else {
            ASSERT_EQ(t.notes.size(), 1u);
            EXPECT_EQ(t.notes[0], c.notice);
        }
    }
}

// Read ahead with nothing made on the reading threads but a copy of each voucher.
void read_ahead(Books& books, int32_t from, int32_t to, const std::string& base,
                const std::function<void(const Voucher&)>& visit, const NumberedVisit* numbered = nullptr) {
    each_period_voucher_made<Voucher>(
        books, from, to, base, [](const Voucher& v, Voucher& kept) { kept = v; }, [&](Voucher& v) { visit(v); },
        numbered);
}

// Read a batch ahead on threads of their own, the vouchers and what `numbered` hears of them come
// as read in turn: in the same order, each as loaded, over several batches, with cancelled,
// optional and post-dated vouchers of two types among them.
TEST(GstPeriodData, ReadAheadGivesWhatReadingInTurnGives) {
    GstCompany g;
    g.manual_type("Counter Sale", "Sales");
    g.books.today = 20260420;
    const int64_t party = g.party("Jain Stores", "Rajasthan");
    const int64_t shirt = g.item("Shirt", 18), shoe = g.item("Shoe", 5, "6403");
    {
        Tx tx(g.books.db);
        for (int i = 0; i < 1300; ++i) {
            const int64_t id = g.invoice(i % 4 == 0 ? "Counter Sale" : "Sales", add_days(kApr1, i % 88), party,
                                         {GstCompany::line(shirt, 1 + i % 3, 1000 + i), GstCompany::line(shoe, 1, 7 * i + 1)},
                                         {{}, {}, [i](Voucher& v) {
                                              v.number = "C" + std::to_string(i);
                                              v.optional = i % 97 == 0;
                                              v.postdated = i % 89 == 0;
                                          }});
            if (i % 101 == 0) g.books.cancel_voucher(id);
        }
        tx.commit();
    }
    // What a reading tells, in order: "v <id> <entries> <lines> <amounts>" or "n <type> <number> <cancelled>".
    const auto line_of = [](const Voucher& v) {
        std::string line = "v " + std::to_string(v.id) + " " + v.number;
        for (const LedgerEntry& e : v.entries) {
            line += " " + std::to_string(e.ledger) + ":" + std::to_string(e.amount);
            for (const InvLine& l : e.inv) line += "/" + std::to_string(l.item) + "x" + std::to_string(l.amount);
        }
        return line;
    };
    enum class Read { in_turn, ahead, made };
    auto told = [&](Read how) {
        std::vector<std::string> out;
        const NumberedVisit numbered = [&](int64_t vtype, const std::string& number, bool cancelled) {
            out.push_back("n " + std::to_string(vtype) + " " + number + " " + (cancelled ? "1" : "0"));
        };
        const auto visit = [&](const Voucher& v) { out.push_back(line_of(v)); };
        if (how == Read::in_turn) each_period_voucher(g.books, kApr1, kJun30, "Sales", visit, &numbered);
        if (how == Read::ahead) read_ahead(g.books, kApr1, kJun30, "Sales", visit, &numbered);
        // The line made on the reading threads, each given back to the calling thread in its place.
        if (how == Read::made)
            each_period_voucher_made<std::string>(
                g.books, kApr1, kJun30, "Sales", [&](const Voucher& v, std::string& made) { made = line_of(v); },
                [&](std::string& made) { out.push_back(std::move(made)); }, &numbered);
        return out;
    };
    const std::vector<std::string> in_turn = told(Read::in_turn);
    EXPECT_GT(std::count_if(in_turn.begin(), in_turn.end(), [](const std::string& l) { return l[0] == 'v'; }), 1100);
    // The quarter is read by several readers a few days at a time, unless the caller's own
    // reading is open or another window holds the file for a save: then by one, the whole quarter.
    EXPECT_EQ(told(Read::ahead), in_turn);
    EXPECT_EQ(told(Read::made), in_turn);
    {
        ReadSnapshot callers(g.books.db);
        EXPECT_GT(g.books.db.scalar("SELECT COUNT(*) FROM vouchers"), 0);
        EXPECT_EQ(told(Read::ahead), in_turn);
        EXPECT_EQ(told(Read::made), in_turn);
    }
    Db other;
    other.open(g.books.path, false);
    {
        Tx saving(other);
        EXPECT_EQ(told(Read::ahead), in_turn);
        EXPECT_EQ(told(Read::made), in_turn);
    }
    // A save landing while the quarter is read is not read: both readers read the file as it
    // stood when the reading began.
    bool saved = false;
    std::vector<std::string> out;
    read_ahead(g.books, kApr1, kJun30, "Sales", [&](const Voucher& v) {
        if (!saved) {
            sql_check(other.handle, ("INSERT INTO vouchers(vtype,number,date) VALUES(" +
                                     std::to_string(g.books.vtype_by_name("Sales")->id) + ",'LATE',20260420)")
                                        .c_str());
            saved = true;
        }
        out.push_back("v " + std::to_string(v.id));
    });
    EXPECT_EQ(static_cast<long>(out.size()),
              std::count_if(in_turn.begin(), in_turn.end(), [](const std::string& l) { return l[0] == 'v'; }));
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM vouchers WHERE number='LATE'"), 1);
}

// While the file is lent to the reading thread, a statement the visitor prepares is refused
// rather than run beside it; a failure on either side ends the call with that failure, and the
// books are whole and readable after.
TEST(GstPeriodData, ReadAheadRefusesTheFileToTheCallerAndEndsCleanlyOnAFailure) {
    GstCompany g;
    const int64_t party = g.party("Jain Stores", "Rajasthan");
    const int64_t shirt = g.item("Shirt", 18);
    int64_t last = 0;
    for (int i = 0; i < 3; ++i) last = g.invoice("Sales", 20260410 + i, party, {GstCompany::line(shirt, 1, 10000)});

    EXPECT_THROW(read_ahead(g.books, kApr1, kApr30, "Sales",
                                           [&](const Voucher& v) { g.books.load_voucher(v.id); }),
                 std::logic_error);
    int visited = 0;
    EXPECT_THROW(read_ahead(g.books, kApr1, kApr30, "Sales",
                                           [&](const Voucher&) {
                                               if (++visited == 2) throw std::runtime_error("stop");
                                           }),
                 std::runtime_error);
    EXPECT_EQ(visited, 2);
    EXPECT_EQ(g.books.load_voucher(last).id, last);
    EXPECT_EQ(sales_of(g).size(), 3u);

    // A failure where a voucher is made on a reading thread reaches the caller too: a quarter
    // of a thousand vouchers and more is shared among the reading threads.
    sql_check(g.books.db.handle,
              ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
               "INSERT INTO vouchers(vtype,number,date) SELECT " +
               std::to_string(g.books.vtype_by_name("Sales")->id) + ",'B'||i,20260501+i%28 FROM n")
                  .c_str());
    EXPECT_THROW(each_period_voucher_made<int>(
                     g.books, kApr1, kJun30, "Sales", [](const Voucher&, int&) { throw std::runtime_error("bad"); },
                     [](int&) {}),
                 std::runtime_error);
    EXPECT_EQ(g.books.load_voucher(last).id, last);

    Books closed;  // the reading thread's own failure reaches the caller
    EXPECT_THROW(read_ahead(closed, kApr1, kApr30, "Sales", [](const Voucher&) {}), std::runtime_error);
}

}  // namespace

}  // namespace gst_period_data_test
