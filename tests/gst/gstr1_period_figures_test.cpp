#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gst/gstr1_data.h"
#include "tests/support/gst_company.h"

namespace gstr1_period_figures_test {

namespace {

// Every figure and row of a period's GSTR-1 as text, each amount to the last bit, so that a
// change in how the return reads its vouchers shows as a changed line.
std::string figures_text(const Gstr1Data& d) {
    std::ostringstream out;
    auto num = [](double x) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", x);
        return std::string(buf);
    };
    auto invoices = [&](const char* table, const std::vector<GstInvoice>& list) {
        for (const GstInvoice& inv : list) {
            out << table << " " << inv.id << "|" << inv.gstin << "|" << inv.party << "|" << inv.number << "|" << inv.pos
                << "|" << inv.note_type << "|" << inv.eco_gstin << "|" << inv.date << "|" << num(inv.value) << "|"
                << inv.rcm << "|" << inv.interstate << "\n";
            for (const GstRateLine& r : inv.rates)
                out << "  " << num(r.rate) << "|" << num(r.taxable) << "|" << num(r.igst) << "|" << num(r.cgst) << "|"
                    << num(r.sgst) << "|" << num(r.cess) << "\n";
        }
    };
    out << "period " << d.from << " " << d.to << "\n";
    invoices("b2b", d.b2b);
    invoices("b2cl", d.b2cl);
    invoices("cdnr", d.cdnr);
    invoices("cdnur", d.cdnur);
    for (const GstTextRow& r : d.b2cs)
        out << "b2cs " << r.type << "|" << r.pos << "|" << r.supply << "|" << r.eco_gstin << "|" << num(r.rate) << "|"
            << num(r.taxable) << "|" << num(r.igst) << "|" << num(r.cgst) << "|" << num(r.sgst) << "|" << num(r.cess)
            << "\n";
    for (const auto* rows : {&d.hsn_b2b, &d.hsn_b2c})
        for (const GstHsnRow& r : *rows)
            out << (rows == &d.hsn_b2b ? "hsn_b2b " : "hsn_b2c ") << r.hsn << "|" << r.desc << "|" << r.uqc << "|"
                << num(r.qty) << "|" << num(r.total) << "|" << num(r.rate) << "|" << num(r.taxable) << "|"
                << num(r.igst) << "|" << num(r.cgst) << "|" << num(r.sgst) << "|" << num(r.cess) << "\n";
    for (const GstDocRow& r : d.docs)
        out << "doc " << r.nature << "|" << r.from_no << "|" << r.to_no << "|" << r.count << "|" << r.cancelled << "\n";
    for (const GstEcoRow& r : d.supeco)
        out << "eco " << r.gstin << "|" << r.name << "|" << num(r.taxable) << "|" << num(r.igst) << "|" << num(r.cgst)
            << "|" << num(r.sgst) << "|" << num(r.cess) << "\n";
    for (size_t i = 0; i < 4; ++i)
        out << "table8 " << i << " " << num(d.nil[i]) << "|" << num(d.exempt[i]) << "|" << num(d.non_gst[i]) << "\n";
    return out.str();
}

// Gives the party line of a saved voucher one bill of that kind and name for its whole amount.
void party_bill(GstCompany& g, int64_t voucher, const std::string& kind, const std::string& name) {
    Voucher v = g.books.load_voucher(voucher);
    for (LedgerEntry& e : v.entries)
        if (e.ledger == v.party) e.bills = {BillAlloc{0, kind, name, 0, e.amount}};
    g.books.save_voucher(v);
}

// Four months of trade of every kind GSTR-1 sorts: registered and unregistered buyers within
// and across the state, large inter-state invoices, nil-rated, outside-GST and rate-changed
// goods, freight spread over the goods, an e-commerce operator, reverse charge; credit and
// debit notes naming invoices of an earlier month by their bills and by their numbers, a
// purchase return, cancelled and optional vouchers, and invoices altered after saving.
void make_trade(GstCompany& g) {
    g.manual_type("Counter Sale", "Sales");
    const std::vector<int64_t> parties = {
        g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z")),
        g.party("mehta & Sons", "Rajasthan", gstin_with_check("08AAPFU0940F1Z")),
        g.party("Pune Traders", "Maharashtra", gstin_with_check("27AAPFU0941F1Z")),
        g.party("Walk-in", "Rajasthan"),
        g.party("Kerala Walk-in", "Kerala"),
        g.party("Delhi Buyer", "Delhi"),
        g.party("Shop via Portal", "Gujarat", "", "Sundry Debtors",
                [](Ledger& l) { l.eco_gstin = gstin_with_check("24AAACE1234F1Z"); }),
    };
    const int64_t supplier = g.party("Bhilwara Mills", "Rajasthan", gstin_with_check("08AAPFU0950F1Z"),
                                     "Sundry Creditors");
    const std::vector<int64_t> items = {
        g.item("Shirt", 5, "6205"),
        g.item("Television", 18, "8528"),
        g.item("Steel Tumbler", 12, "7323", [](StockItem& it) { it.gst_hist = "20260401|12|7323;20260601|18|7323"; }),
        g.item("Milk", 0, "0401"),
        g.item("Old Books", 0, "4901", [](StockItem& it) { it.gst_app = false; }),
        g.item("Cement", 28, "2523"),
    };
    const int64_t freight = g.ledger("Freight Outward", "Indirect Incomes", [](Ledger& l) { l.gst_applicable = true; });

    std::mt19937_64 rng(71);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    std::vector<int64_t> sales;
    for (int n = 0; n < 90; ++n) {
        // One pick to a statement: the order a compiler takes the operands of one expression
        // in is its own, and the books must be the same whichever built the test.
        const auto month = static_cast<int32_t>(pick(0, 3));
        const auto day = static_cast<int32_t>(pick(1, 28));
        const int32_t date = 20260401 + month * 100 + day;
        const int64_t party = parties[static_cast<size_t>(pick(0, static_cast<int64_t>(parties.size()) - 1))];
        std::vector<InvLine> lines;
        for (int64_t k = pick(1, 3); k > 0; --k) {
            const int64_t amount = pick(1000, 4000000);
            const auto qty = static_cast<double>(pick(1, 9));
            const auto item = static_cast<size_t>(pick(0, 5));
            lines.push_back(GstCompany::line(items[item], qty, amount));
        }
        InvoiceExtras extras;
        if (pick(0, 4) == 0) extras.charges.push_back({freight, pick(500, 50000)});
        const bool counter = pick(0, 3) == 0;
        extras.set = [&, counter, n](Voucher& v) {
            if (counter) v.number = "C-" + std::to_string(n % 7);  // numbers that repeat
        };
        sales.push_back(g.invoice(counter ? "Counter Sale" : "Sales", date, party, lines, extras));
    }
    // A large inter-state invoice and notes that name it from the next months.
    const int64_t large = g.invoice("Sales", 20260405, parties[4], {GstCompany::line(items[1], 2, 15000000)});
    const std::string large_no = g.books.load_voucher(large).number;
    party_bill(g, large, "New Ref", large_no);
    party_bill(g, sales[3], "New Ref", "B-3");
    const int64_t by_bill = g.invoice("Credit Note", 20260512, g.books.load_voucher(sales[3]).party,
                                      {GstCompany::line(items[0], 1, 20000)});
    party_bill(g, by_bill, "Agst Ref", "B-3");
    g.invoice("Credit Note", 20260520, parties[4], {GstCompany::line(items[1], 1, 500000)},
              {{}, {}, [&](Voucher& v) {
                   v.ref_no = large_no;
                   v.ref_date = 20260405;
               }});
    // A note in June on a tumbler invoiced in April, before its rate went up.
    const int64_t april_tumbler =
        g.invoice("Sales", 20260410, parties[0], {GstCompany::line(items[2], 4, 80000)},
                  {{}, {}, [](Voucher& v) { v.number = "T-1"; }});
    g.invoice("Credit Note", 20260605, parties[0], {GstCompany::line(items[2], 1, 20000)},
              {{}, {}, [](Voucher& v) {
                   v.ref_no = "T-1";
                   v.ref_date = 20260410;
               }});
    g.invoice("Debit Note", 20260615, parties[2], {GstCompany::line(items[5], 1, 30000)});
    g.invoice("Debit Note", 20260616, supplier, {GstCompany::line(items[0], 3, 45000)});  // goods sent back
    g.invoice("Credit Note", 20260702, parties[3], {GstCompany::line(items[3], 1, 7000)});
    g.invoice("Sales", 20260703, parties[1], {GstCompany::line(items[1], 1, 90000)},
              {{}, {}, [](Voucher& v) { v.rcm = true; }});
    g.invoice("Sales", 20260704, parties[5], {GstCompany::line(items[0], 1, 60000)},
              {{}, {}, [](Voucher& v) { v.eco = gstin_with_check("07AAACF5678F1Z"); }});
    // Cancelled and optional vouchers, and invoices altered after saving.
    for (size_t i : {5u, 17u}) {
        Voucher v = g.books.load_voucher(sales[i]);
        v.cancelled = true;
        g.books.save_voucher(v);
    }
    {
        Voucher v = g.books.load_voucher(sales[8]);
        v.optional = true;
        g.books.save_voucher(v);
    }
    {
        Voucher v = g.books.load_voucher(sales[11]);
        v.party = parties[1];
        for (LedgerEntry& e : v.entries)
            if (e.ledger == parties[0] || e.ledger == parties[2] || e.ledger == parties[3] || e.ledger == parties[4] ||
                e.ledger == parties[5] || e.ledger == parties[6])
                e.ledger = parties[1];
        g.books.save_voucher(v);
    }
    {
        Voucher v = g.books.load_voucher(sales[20]);
        v.date = v.date / 100 * 100 + 28;
        v.narration = "Amended";
        g.books.save_voucher(v);
    }
    (void)april_tumbler;
}

std::string golden_path() { return std::string(BEXLA_TEST_DATA) + "/gst/gstr1_periods.txt"; }

// The return of a month, of the next months whose notes name its invoices, of a quarter and
// of the year, as the return read them before its reading was made faster.
TEST(Gstr1PeriodFigures, EveryTableOfEveryPeriodStaysAsItWas) {
    GstCompany g;
    make_trade(g);
    const std::vector<std::pair<int32_t, int32_t>> periods = {
        {20260401, 20260430}, {20260501, 20260531}, {20260601, 20260630}, {20260701, 20260731},
        {20260401, 20260630}, {20260401, 20270331}, {20260512, 20260605},
    };
    std::string text;
    for (const auto& [from, to] : periods) text += figures_text(gstr1_data(g.books, from, to));
    if (std::getenv("BEXLA_WRITE_GOLDEN")) std::ofstream(golden_path(), std::ios::binary) << text;
    std::ifstream in(golden_path(), std::ios::binary);
    ASSERT_TRUE(in) << golden_path();
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream got_lines(text), want_lines(expected);
    std::string got, want;
    for (int line = 1; std::getline(want_lines, want); ++line) {
        ASSERT_TRUE(std::getline(got_lines, got)) << "ends before line " << line << ": " << want;
        ASSERT_EQ(got, want) << "line " << line;
    }
    EXPECT_FALSE(std::getline(got_lines, got)) << "more lines than before: " << got;
}

}  // namespace

}  // namespace gstr1_period_figures_test
