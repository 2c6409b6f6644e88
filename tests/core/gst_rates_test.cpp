#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/books.h"
#include "core/gst_rates.h"
#include "core/gstin.h"
#include "tests/support/temp_folder.h"

namespace gst_rates_test {

namespace {

using Periods = std::vector<std::pair<int32_t, int32_t>>;

std::string with_check(const std::string& first14) { return first14 + gstin_check_char(first14); }

// A company in Rajasthan (GSTIN state code 08) with its seeded Sales, Purchase, CGST, SGST,
// IGST and Round Off ledgers, a party in the same state and one in Maharashtra.
struct GstBooks {
    TempFolder dir;
    Books books;
    int64_t sales = 0, purchase = 0, cgst = 0, sgst = 0, igst = 0, roundoff = 0;
    int64_t local = 0, outside = 0;

    GstBooks() {
        CompanyInfo c;
        c.name = "Sharma Traders";
        c.state = "Rajasthan";
        c.gstin = with_check("08ABCDE1234F1Z");
        books.open(Books::create_company(dir.file("Data"), c, 0));
        sales = id_of("Sales");
        purchase = id_of("Purchase");
        cgst = id_of("CGST");
        sgst = id_of("SGST");
        igst = id_of("IGST");
        roundoff = id_of("Round Off");
        local = party("Jain Stores", "Rajasthan");
        outside = party("Patil Agencies", "Maharashtra");
    }
    int64_t id_of(const char* ledger) {
        const Ledger* l = books.ledger_by_name(ledger);
        EXPECT_NE(l, nullptr) << ledger;
        return l ? l->id : 0;
    }
    int64_t group_id(const char* name) { return books.group_by_name(name)->id; }
    int64_t ledger(const std::string& name, const char* group, const std::function<void(Ledger&)>& set = {}) {
        Ledger l;
        l.name = name;
        l.grp = group_id(group);
        if (set) set(l);
        return books.save_ledger(l);
    }
    int64_t party(const std::string& name, const std::string& state, const std::string& gstin = "") {
        return ledger(name, "Sundry Debtors", [&](Ledger& l) {
            l.state = state;
            l.gstin = gstin;
        });
    }
    // A charge without goods (freight, discount, service) that GST applies to.
    int64_t charge(const std::string& name, double rate, const char* group = "Indirect Incomes") {
        return ledger(name, group, [&](Ledger& l) {
            l.gst_applicable = true;
            l.gst_rate = rate;
        });
    }
    int64_t item(const std::string& name, double rate, const std::function<void(StockItem&)>& set = {}) {
        StockItem it;
        it.name = name;
        it.gst_rate = rate;
        if (set) set(it);
        return books.save_item(it);
    }
    const StockItem& item_rec(int64_t id) { return *books.item_by_id(id); }
    const Ledger& ledger_rec(int64_t id) { return *books.ledger_by_id(id); }
    void company(const std::function<void(CompanyInfo&)>& set) {
        CompanyInfo c = books.info;
        set(c);
        books.alter_company(c);
    }
    int64_t vtype(const char* name) { return books.vtype_by_name(name)->id; }
};

InvLine line(int64_t item, double qty, int64_t amount) {
    InvLine l;
    l.item = item;
    l.qty = qty;
    l.amount = amount;
    return l;
}

LedgerEntry entry(int64_t ledger, int64_t amount, std::vector<InvLine> inv = {}) {
    LedgerEntry e;
    e.ledger = ledger;
    e.amount = amount;
    e.inv = std::move(inv);
    return e;
}

Voucher voucher(int64_t vtype, int64_t party, std::vector<LedgerEntry> entries, int32_t date = 20240601) {
    Voucher v;
    v.vtype = vtype;
    v.party = party;
    v.date = date;
    v.entries = std::move(entries);
    return v;
}

struct Taxes {
    int64_t igst = 0, cgst = 0, sgst = 0;
    bool operator==(const Taxes&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Taxes& t) {
    return os << "{igst " << t.igst << ", cgst " << t.cgst << ", sgst " << t.sgst << "}";
}

// What each seeded tax ledger gets, and what voucher_taxes reports; the two must agree on a
// voucher without reverse charge.
Taxes taxes(GstBooks& g, const Voucher& v) {
    Taxes t{g.books.tax_amount(v, g.igst), g.books.tax_amount(v, g.cgst), g.books.tax_amount(v, g.sgst)};
    Taxes all;
    g.books.voucher_taxes(v, all.igst, all.cgst, all.sgst);
    if (!v.rcm) {
        EXPECT_EQ(all, t);
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// History texts

TEST(GstHistory, ParsesRowsSortedByDateWithEmptyValuesKept) {
    struct Case {
        std::string text;
        std::vector<std::pair<int, std::vector<std::string>>> rows;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {";;", {}},
        {";", {}},
        {"20240101|18|1002;20230401|12|1001",
         {{20230401, {"12", "1001"}}, {20240101, {"18", "1002"}}}},
        // One date twice: text order kept.
        {"20240101|b;20230401|a;20240101|c", {{20230401, {"a"}}, {20240101, {"b"}}, {20240101, {"c"}}}},
        {"20240101", {{20240101, {}}}},
        {"20240101|", {{20240101, {""}}}},
        {"20240101||1001", {{20240101, {"", "1001"}}}},
        {"20240101|5;;20250101|12;", {{20240101, {"5"}}, {20250101, {"12"}}}},
        // The date as atoi reads it: leading blanks and digits; anything else is 0.
        {"x2024|5;20240101|12", {{0, {"5"}}, {20240101, {"12"}}}},
        {"|5", {{0, {"5"}}}},
        {" 20240101abc|5", {{20240101, {"5"}}}},
        {"-1|5", {{-1, {"5"}}}},
        // Beyond int: held at its limit rather than overflowing.
        {"99999999999999999999|5;20240101|6", {{20240101, {"6"}}, {INT_MAX, {"5"}}}},
        {"||", {{0, {"", ""}}}},
    };
    for (const auto& c : cases) {
        auto rows = parse_gst_hist(c.text);
        ASSERT_EQ(rows.size(), c.rows.size()) << c.text;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].from, c.rows[i].first) << c.text << " row " << i;
            EXPECT_EQ(rows[i].fields, c.rows[i].second) << c.text << " row " << i;
        }
    }
}

TEST(GstHistory, ValueInForceAtADate) {
    const std::string item = "20240101|18|1002;20230401|12|1001";
    struct Case {
        std::string text;
        int32_t date;
        int column;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {item, 20230601, 0, "12"},
        {item, 20230601, 1, "1001"},
        {item, 20231231, 0, "12"},
        {item, 20240101, 0, "18"},  // a row applies from its own day
        {item, 20240101, 1, "1002"},
        {item, 20220101, 0, "12"},  // the earliest row also covers the time before it
        {item, 20230601, 2, "fb"},  // no such column
        {item, 20230601, -1, "fb"},
        {"20240101||1002", 20240601, 0, ""},  // an empty value is a value
        {"20240101||1002", 20240601, 1, "1002"},
        {"", 20240601, 0, "fb"},
        {";;", 20240601, 0, "fb"},
        {"20240101", 20240601, 0, "fb"},  // a bare date has no values
        {"20240101", 20230601, 1, "fb"},
        // A later row of the same date wins; a row without the column gives the fallback even
        // when an earlier row had it.
        {"20240101|5;20240101|12", 20240601, 0, "12"},
        {"20230101|5|a;20240101|12", 20240601, 1, "fb"},
        {"junk|7;20240101|12", 20230601, 0, "7"},  // a malformed date applies from the beginning
    };
    for (const auto& c : cases)
        EXPECT_EQ(gst_hist_value(c.text, c.date, c.column, "fb"), c.expected)
            << c.text << " @" << c.date << " col " << c.column;
}

// ---------------------------------------------------------------------------------------------
// Rates, HSN, registration type and GSTIN by date

TEST(GstByDate, ItemRateAndHsnFollowTheHistoryWithThePlainFieldsAsFallback) {
    GstBooks g;
    const StockItem& dated = g.item_rec(g.item("Shirt", 5, [](StockItem& it) {
        it.hsn = "6205";
        it.gst_hist = "20240101|18|1002;20230401|12|1001";
    }));
    EXPECT_EQ(g.books.item_gst_rate(dated, 20230601), 12);
    EXPECT_EQ(g.books.item_gst_rate(dated, 20240101), 18);
    EXPECT_EQ(g.books.item_gst_rate(dated, 20220101), 12);
    EXPECT_EQ(g.books.item_hsn(dated, 20230601), "1001");
    EXPECT_EQ(g.books.item_hsn(dated, 20250101), "1002");

    const StockItem& plain = g.item_rec(g.item("Cap", 12.5, [](StockItem& it) { it.hsn = "6505"; }));
    EXPECT_EQ(g.books.item_gst_rate(plain, 20240601), 12.5);
    EXPECT_EQ(g.books.item_hsn(plain, 20240601), "6505");

    // The plain rate counts to three decimals.
    EXPECT_DOUBLE_EQ(g.books.item_gst_rate(g.item_rec(g.item("Belt", 12.3456)), 20240601), 12.346);

    // A row without a rate reads 0; the row's HSN still counts.
    const StockItem& blank = g.item_rec(g.item("Tie", 5, [](StockItem& it) { it.gst_hist = "20240101||1003"; }));
    EXPECT_EQ(g.books.item_gst_rate(blank, 20240601), 0);
    EXPECT_EQ(g.books.item_hsn(blank, 20240601), "1003");

    // A rate that is not a number reads as its leading number.
    const StockItem& odd = g.item_rec(g.item("Sock", 5, [](StockItem& it) { it.gst_hist = "20240101|2.5%;20250101|abc"; }));
    EXPECT_EQ(g.books.item_gst_rate(odd, 20240601), 2.5);
    EXPECT_EQ(g.books.item_gst_rate(odd, 20250601), 0);

    // GST that does not apply to the item gives 0 whatever its rate.
    const StockItem& exempt = g.item_rec(g.item("Book", 12, [](StockItem& it) {
        it.gst_app = false;
        it.gst_hist = "20230401|18";
    }));
    EXPECT_EQ(g.books.item_gst_rate(exempt, 20240601), 0);
}

TEST(GstByDate, LedgerDetailsComeFromTheirOwnColumns) {
    GstBooks g;
    const std::string gstin_a = with_check("27AAAAA1111A1Z");
    const std::string gstin_b = with_check("27AAAAA1111A2Z");
    const Ledger& l = g.ledger_rec(g.ledger("Shah Exports", "Sundry Debtors", [&](Ledger& l) {
        l.gst_rate = 5;
        l.hsn = "9983";
        l.reg_type = "Regular";
        l.gstin = gstin_a;
        l.gst_applicable = false;  // not consulted for the rate
        l.gst_hist = "20240101|18|9984|Composition|" + gstin_b + ";20250101|12";
    }));
    EXPECT_EQ(g.books.ledger_gst_rate(l, 20231231), 18);  // the earliest row covers the time before
    EXPECT_EQ(g.books.ledger_hsn(l, 20240601), "9984");
    EXPECT_EQ(g.books.ledger_reg_type(l, 20240601), "Composition");
    EXPECT_EQ(g.books.ledger_gstin(l, 20240601), gstin_b);
    // The 2025 row holds a rate only: the other details fall back to the plain fields.
    EXPECT_EQ(g.books.ledger_gst_rate(l, 20250601), 12);
    EXPECT_EQ(g.books.ledger_hsn(l, 20250601), "9983");
    EXPECT_EQ(g.books.ledger_reg_type(l, 20250601), "Regular");
    EXPECT_EQ(g.books.ledger_gstin(l, 20250601), gstin_a);

    const Ledger& plain = g.ledger_rec(g.charge("Freight", 12));
    EXPECT_EQ(g.books.ledger_gst_rate(plain, 20240601), 12);
    EXPECT_EQ(g.books.ledger_gst_rate(g.ledger_rec(g.sales), 20240601), 0);
}

TEST(GstByDate, CompanyRegistrationType) {
    GstBooks g;
    EXPECT_EQ(g.books.reg_type(20240601), "Regular");
    g.company([](CompanyInfo& c) { c.gst_reg_type = ""; });
    EXPECT_EQ(g.books.reg_type(20240601), "Regular");
    g.company([](CompanyInfo& c) { c.gst_reg_type = "Composition"; });
    EXPECT_EQ(g.books.reg_type(20240601), "Composition");
    g.company([](CompanyInfo& c) {
        c.gst_reg_type = "Composition";
        c.gst_reg_hist = "20240401|Regular;20241001|;20250101|Unregistered;20250401";
    });
    EXPECT_EQ(g.books.reg_type(20240101), "Regular");
    EXPECT_EQ(g.books.reg_type(20241015), "Regular");  // an empty value
    EXPECT_EQ(g.books.reg_type(20250115), "Unregistered");
    EXPECT_EQ(g.books.reg_type(20250415), "Composition");  // a bare date: the plain field
}

TEST(GstByDate, InterstateByStateNameElseByGstinStateCode) {
    GstBooks g;
    const std::string gstin08 = with_check("08AAAAA1111A1Z");
    const std::string gstin27 = with_check("27AAAAA1111A1Z");
    struct Case {
        const char* what;
        std::string state;
        std::string gstin;
        bool inter;
    };
    const std::vector<Case> cases = {
        {"same state, other case", "rajasthan", "", false},
        {"other state", "Maharashtra", "", true},
        {"state wins over GSTIN", "Rajasthan", gstin27, false},
        {"state wins over GSTIN the other way", "Gujarat", gstin08, true},
        {"blanks count", "Rajasthan ", "", true},
        {"no state, GSTIN of the same state", "", gstin08, false},
        {"no state, GSTIN of another state", "", gstin27, true},
        {"no state, no GSTIN", "", "", false},
    };
    for (const auto& c : cases) {
        int64_t id = g.party(c.what, c.state, c.gstin);
        EXPECT_EQ(g.books.is_interstate(id), c.inter) << c.what;
    }
    EXPECT_FALSE(g.books.is_interstate(0));
    EXPECT_FALSE(g.books.is_interstate(987654));

    // A company GSTIN shorter than a state code: only state names can tell.
    int64_t by_gstin = g.party("By GSTIN", "", gstin27);
    int64_t by_state = g.party("By State", "Gujarat");
    g.company([](CompanyInfo& c) { c.gstin = "0"; });
    EXPECT_FALSE(g.books.is_interstate(by_gstin));
    EXPECT_TRUE(g.books.is_interstate(by_state));
    // Without a company state every party with a state is outside it.
    g.company([](CompanyInfo& c) { c.state = ""; });
    EXPECT_TRUE(g.books.is_interstate(g.local));
}

// ---------------------------------------------------------------------------------------------
// The tax of a voucher

TEST(VoucherTax, OneItemIntraAndInterStateEachHalfRoundedOnItsOwn) {
    GstBooks g;
    int64_t shirt = g.item("Shirt", 18);
    auto sale = [&](int64_t party) {
        return voucher(g.vtype("Sales"), party,
                       {entry(party, 11860), entry(g.sales, -10050, {line(shirt, 1, 10050)})});
    };
    EXPECT_EQ(taxes(g, sale(g.local)), (Taxes{0, 905, 905}));  // 18.09 split: 9.045 each way up
    EXPECT_EQ(taxes(g, sale(g.outside)), (Taxes{1809, 0, 0}));
}

TEST(VoucherTax, RatesAreTakenAtTheVoucherDate) {
    GstBooks g;
    int64_t shirt = g.item("Shirt", 5, [](StockItem& it) { it.gst_hist = "20230401|12;20240101|18"; });
    auto sale = [&](int32_t date) {
        return voucher(g.vtype("Sales"), g.outside, {entry(g.sales, -100000, {line(shirt, 1, 100000)})}, date);
    };
    EXPECT_EQ(g.books.tax_amount(sale(20231201), g.igst), 12000);
    EXPECT_EQ(g.books.tax_amount(sale(20240115), g.igst), 18000);
}

TEST(VoucherTax, ItemWithoutARateTakesTheSalesLedgerRate) {
    GstBooks g;
    int64_t blank = g.item("Blank Row", 5, [](StockItem& it) { it.gst_hist = "20240101||1003"; });
    int64_t exempt = g.item("Not Applicable", 18, [](StockItem& it) { it.gst_app = false; });
    int64_t sales12 = g.ledger("Sales 12%", "Sales Accounts", [](Ledger& l) { l.gst_rate = 12; });
    for (int64_t it : {blank, exempt, int64_t{0}, int64_t{424242}}) {  // 0 and 424242: no such item
        Voucher v = voucher(g.vtype("Sales"), g.outside, {entry(sales12, -100000, {line(it, 1, 100000)})});
        EXPECT_EQ(g.books.tax_amount(v, g.igst), 12000) << it;
    }
    // With a rate on neither, nothing.
    Voucher v = voucher(g.vtype("Sales"), g.outside, {entry(g.sales, -100000, {line(blank, 1, 100000)})});
    EXPECT_EQ(g.books.tax_amount(v, g.igst), 0);
}

TEST(VoucherTax, ReverseChargeLeavesTheLedgersAtZeroButVoucherTaxesReportIt) {
    GstBooks g;
    int64_t cement = g.item("Cement", 28);
    Voucher v = voucher(g.vtype("Purchase"), g.local,
                        {entry(g.local, -100000), entry(g.purchase, 100000, {line(cement, 10, 100000)})});
    v.rcm = true;
    EXPECT_EQ(g.books.tax_amount(v, g.cgst), 0);
    EXPECT_EQ(g.books.tax_amount(v, g.sgst), 0);
    EXPECT_EQ(g.books.tax_amount(v, g.igst), 0);
    EXPECT_EQ(taxes(g, v), (Taxes{}));
    Taxes all;
    g.books.voucher_taxes(v, all.igst, all.cgst, all.sgst);
    EXPECT_EQ(all, (Taxes{0, 14000, 14000}));
    EXPECT_TRUE(v.rcm);  // the caller's voucher is left as it was
}

TEST(VoucherTax, CompositionDealerBooksNoTaxOnAnyInvoice) {
    GstBooks g;
    int64_t shirt = g.item("Shirt", 12);
    auto on = [&](const char* type, int32_t date = 20240601) {
        return voucher(g.vtype(type), g.local, {entry(g.sales, -100000, {line(shirt, 1, 100000)})}, date);
    };
    // What the tax ledgers get, and the tax at the lines' rates (a supplier's, or reverse charge).
    auto booked = [&](const Voucher& v) {
        return Taxes{g.books.tax_amount(v, g.igst), g.books.tax_amount(v, g.cgst), g.books.tax_amount(v, g.sgst)};
    };
    auto at_rates = [&](const Voucher& v) {
        Taxes t;
        g.books.voucher_taxes(v, t.igst, t.cgst, t.sgst);
        return t;
    };
    g.company([](CompanyInfo& c) { c.gst_reg_type = "Composition"; });
    // No tax on what it sells; what it buys costs the supplier's tax, with no credit to book.
    for (const char* type : {"Sales", "Credit Note", "Purchase", "Debit Note"}) {
        EXPECT_EQ(booked(on(type)), (Taxes{})) << type;
        EXPECT_EQ(at_rates(on(type)), (Taxes{0, 6000, 6000})) << type;
    }

    // The registration type at the voucher's date decides.
    g.company([](CompanyInfo& c) {
        c.gst_reg_type = "Regular";
        c.gst_reg_hist = "20240401|Regular;20241001|Composition";
    });
    EXPECT_EQ(taxes(g, on("Sales", 20240930)), (Taxes{0, 6000, 6000}));
    EXPECT_EQ(taxes(g, on("Purchase", 20240930)), (Taxes{0, 6000, 6000}));
    EXPECT_EQ(booked(on("Sales", 20241001)), (Taxes{}));
    EXPECT_EQ(booked(on("Purchase", 20241001)), (Taxes{}));
}

TEST(VoucherTax, RatesOfAnotherDateForANoteCorrectingAnEarlierInvoice) {
    GstBooks g;
    int64_t tumbler = g.item("Tumbler", 12, [](StockItem& it) { it.gst_hist = "20240401|12|7323;20240922|18|7323"; });
    const Voucher note =
        voucher(g.vtype("Credit Note"), g.local, {entry(g.sales, 20000, {line(tumbler, 2, 20000)})}, 20241006);
    EXPECT_EQ(taxes(g, note), (Taxes{0, 1800, 1800}));
    EXPECT_EQ(g.books.tax_amount(note, g.cgst, 20240910), 1200);
    Taxes then;
    g.books.voucher_taxes(note, then.igst, then.cgst, then.sgst, 20240910);
    EXPECT_EQ(then, (Taxes{0, 1200, 1200}));
}

TEST(VoucherTax, ChargeWithoutARateIsSpreadOverTheItemsByValue) {
    GstBooks g;
    int64_t rice = g.item("Rice", 5);
    int64_t oil = g.item("Oil", 18);
    int64_t freight = g.charge("Freight Outward", 0);
    auto sale = [&](int64_t party, int64_t freight_ledger) {
        return voucher(g.vtype("Sales"), party,
                       {entry(party, 50000), entry(g.sales, -40000, {line(rice, 1, 10000), line(oil, 1, 30000)}),
                        entry(freight_ledger, -10000)});
    };
    // 5 + 54 on the goods; freight 100: 5 % on a quarter (1.25) and 18 % on three quarters (13.50).
    EXPECT_EQ(taxes(g, sale(g.outside, freight)), (Taxes{7375, 0, 0}));
    EXPECT_EQ(taxes(g, sale(g.local, freight)), (Taxes{0, 3688, 3688}));  // 36.875 each

    // The sums run in one fixed order, which decides a paisa at the half: 5 % of 75.75 + 16.75
    // + 22.60 is 5.755 exactly, and the order gives 5.75; half of 5 % of 99.65 + 8.65 + 39.90
    // is 3.705 exactly, and the order gives 3.70.
    struct Spread {
        int64_t first, second, freight;
        int64_t party;
        Taxes expected;
    };
    int64_t rice2 = g.item("Rice Bran", 5);
    for (const Spread& c : {Spread{7575, 1675, 2260, g.outside, {575, 0, 0}},
                            Spread{9965, 865, 3990, g.local, {0, 370, 370}}}) {
        Voucher v = voucher(g.vtype("Sales"), c.party,
                            {entry(g.sales, -(c.first + c.second), {line(rice, 1, c.first), line(rice2, 1, c.second)}),
                             entry(freight, -c.freight)});
        EXPECT_EQ(taxes(g, v), c.expected) << c.first << "+" << c.second << "+" << c.freight;
    }

    // A charge with a rate of its own is taxed at that rate.
    int64_t packing = g.charge("Packing", 12);
    EXPECT_EQ(taxes(g, sale(g.outside, packing)), (Taxes{5900 + 1200, 0, 0}));

    // A charge on which GST is not applicable, a round-off line and the party add nothing.
    int64_t untaxed = g.ledger("Postage", "Indirect Incomes", [](Ledger& l) { l.gst_rate = 18; });
    EXPECT_EQ(taxes(g, sale(g.outside, untaxed)), (Taxes{5900, 0, 0}));
    Ledger round = g.ledger_rec(g.roundoff);
    round.gst_applicable = true;
    round.gst_rate = 18;
    g.books.save_ledger(round);
    EXPECT_EQ(taxes(g, sale(g.outside, g.roundoff)), (Taxes{5900, 0, 0}));
    int64_t taxed_party = g.ledger("Party With Rate", "Sundry Debtors", [](Ledger& l) {
        l.state = "Maharashtra";
        l.gst_applicable = true;
        l.gst_rate = 18;
    });
    EXPECT_EQ(taxes(g, sale(taxed_party, freight)), (Taxes{7375, 0, 0}));

    // Without goods a charge without a rate has nothing to follow.
    Voucher only_freight = voucher(g.vtype("Sales"), g.outside, {entry(g.outside, 10000), entry(freight, -10000)});
    EXPECT_EQ(taxes(g, only_freight), (Taxes{}));
}

TEST(VoucherTax, LinesOnTheOtherSideCountAgainstTheInvoice) {
    GstBooks g;
    int64_t shirt = g.item("Shirt", 18);
    int64_t discount = g.charge("Discount Allowed", 0, "Indirect Expenses");
    auto sale = [&](int64_t discount_paise) {
        return voucher(g.vtype("Sales"), g.outside,
                       {entry(g.outside, 100000 - discount_paise), entry(g.sales, -100000, {line(shirt, 1, 100000)}),
                        entry(discount, discount_paise)});
    };
    EXPECT_EQ(g.books.tax_amount(sale(0), g.igst), 18000);
    EXPECT_EQ(g.books.tax_amount(sale(10000), g.igst), 16200);  // 18 % of 900
    EXPECT_EQ(g.books.tax_amount(sale(150000), g.igst), 0);     // net below zero: nothing

    // Goods returned inside an invoice: an entry with items on the opposite side.
    Voucher with_return = voucher(g.vtype("Sales"), g.outside,
                                  {entry(g.sales, -100000, {line(shirt, 1, 100000)}),
                                   entry(g.sales, 20000, {line(shirt, 1, 20000)}), entry(g.outside, 80000)});
    EXPECT_EQ(g.books.tax_amount(with_return, g.igst), 14400);  // 18 % of 800

    // The first entry with goods sets the sign even when it is not taxable (here the party).
    Voucher party_first = voucher(g.vtype("Sales"), g.outside,
                                  {entry(g.outside, 100000, {line(shirt, 1, 100000)}),
                                   entry(g.sales, -100000, {line(shirt, 1, 100000)})});
    EXPECT_EQ(g.books.tax_amount(party_first, g.igst), 0);  // the sales line counts as negative

    // A purchase (goods on the debit side) works the same way round.
    Voucher purchase = voucher(g.vtype("Purchase"), g.outside,
                               {entry(g.outside, -90000), entry(g.purchase, 100000, {line(shirt, 1, 100000)}),
                                entry(discount, -10000)});
    EXPECT_EQ(g.books.tax_amount(purchase, g.igst), 16200);
}

TEST(VoucherTax, ServiceInvoiceTakesItsSignFromTheFirstCharge) {
    GstBooks g;
    int64_t consulting = g.charge("Consulting Fees", 18, "Direct Incomes");
    int64_t refund = g.charge("Fee Refund", 18, "Direct Incomes");
    Voucher v = voucher(g.vtype("Sales"), g.local,
                        {entry(g.local, 9440), entry(consulting, -10000), entry(refund, 2000)});
    EXPECT_EQ(taxes(g, v), (Taxes{0, 720, 720}));  // 18 % of 80, halved
    std::swap(v.entries[1], v.entries[2]);           // now the refund side counts as positive
    EXPECT_EQ(taxes(g, v), (Taxes{}));
}

TEST(VoucherTax, CessOnValueAndOnQuantity) {
    GstBooks g;
    auto cess_ledger = [&](const std::string& name, const std::string& type) {
        return g.ledger(name, "Duties & Taxes", [&](Ledger& l) {
            l.tax_type = "GST";
            l.duty_head = "Cess";
            l.cess_type = type;
            l.duty_rate = 12;
            l.cess_unit = 400;
        });
    };
    int64_t both = cess_ledger("Cess Both", "On Value and Quantity");
    int64_t value = cess_ledger("Cess Value", "On Value");
    int64_t qty = cess_ledger("Cess Quantity", "On Quantity");
    int64_t blank = cess_ledger("Cess Blank", "");
    int64_t car = g.item("Car", 28);
    int64_t tobacco = g.item("Tobacco", 28, [](StockItem& it) {
        it.cess_rate = 5;
        it.cess_qty = 10;
    });
    auto sale = [&](int64_t party, int64_t item, int64_t paise, double units) {
        return voucher(g.vtype("Sales"), party, {entry(g.sales, -paise, {line(item, units, paise)})});
    };
    // 2 units worth 10,000: 12 % is 1,200 and 400 a unit is 800; never halved.
    struct Case {
        int64_t ledger;
        int64_t item;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {both, car, 200000}, {value, car, 120000}, {qty, car, 80000}, {blank, car, 120000},
        // The item's own 5 % and 10 a unit win, whatever the ledger's valuation text.
        {both, tobacco, 52000}, {value, tobacco, 52000}, {qty, tobacco, 52000}, {blank, tobacco, 52000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g.books.tax_amount(sale(g.local, c.item, 1000000, 2), c.ledger), c.expected)
            << g.ledger_rec(c.ledger).name << " on " << g.item_rec(c.item).name;
        EXPECT_EQ(g.books.tax_amount(sale(g.outside, c.item, 1000000, 2), c.ledger), c.expected);
    }
    // A negative quantity counts by its size.
    EXPECT_EQ(g.books.tax_amount(sale(g.local, car, 1000000, -2), both), 200000);

    // A returned line takes its per-unit cess back too: 3 units sold, 1 returned.
    Voucher with_return = voucher(g.vtype("Sales"), g.local,
                                  {entry(g.sales, -1500000, {line(car, 3, 1500000)}),
                                   entry(g.sales, 500000, {line(car, 1, 500000)})});
    EXPECT_EQ(g.books.tax_amount(with_return, both), 200000);

    // A charge with a rate of its own bears cess at the cess ledger's rate; one without a rate
    // follows the goods' cess rates.
    int64_t freight = g.charge("Freight", 18);
    int64_t packing = g.charge("Packing", 0);
    Voucher charges = voucher(g.vtype("Sales"), g.local,
                              {entry(g.sales, -1000000, {line(tobacco, 2, 1000000)}), entry(freight, -10000),
                               entry(packing, -10000)});
    EXPECT_EQ(g.books.tax_amount(charges, qty), 52000 + 1200 + 500);
    // Cess is not one of the three heads voucher_taxes reports: (2,800 + 18 + 28) / 2 each.
    EXPECT_EQ(taxes(g, charges), (Taxes{0, 142300, 142300}));
}

TEST(VoucherTax, LedgersThatAreNotTaxLedgers) {
    GstBooks g;
    int64_t shirt = g.item("Shirt", 18);
    int64_t vat = g.ledger("VAT", "Duties & Taxes", [](Ledger& l) { l.duty_head = "VAT"; });
    int64_t lower_igst = g.ledger("Igst Lower", "Duties & Taxes", [](Ledger& l) { l.duty_head = "igst"; });
    auto sale = [&](int64_t party) {
        return voucher(g.vtype("Sales"), party, {entry(g.sales, -100000, {line(shirt, 1, 100000)})});
    };
    for (int64_t party : {g.local, g.outside}) {
        EXPECT_EQ(g.books.tax_amount(sale(party), g.sales), 0);  // no duty head
        EXPECT_EQ(g.books.tax_amount(sale(party), 0), 0);
        EXPECT_EQ(g.books.tax_amount(sale(party), 555555), 0);
        // A head of no named kind is charged on both sides and halved.
        EXPECT_EQ(g.books.tax_amount(sale(party), vat), 9000);
        EXPECT_EQ(g.books.tax_amount(sale(party), lower_igst), 9000);  // heads compare exactly
    }
    // Lines on a tax ledger (a manual tax line) and a voucher without a party are handled.
    Voucher no_party = voucher(g.vtype("Sales"), 0,
                               {entry(g.sales, -100000, {line(shirt, 1, 100000)}), entry(g.igst, -18000),
                                entry(g.cgst, -9000, {line(shirt, 1, 50000)})});
    EXPECT_EQ(taxes(g, no_party), (Taxes{0, 9000, 9000}));
    // Lines tied to no entry play no part.
    Voucher loose = voucher(g.vtype("Sales"), g.outside, {entry(g.sales, -100000)});
    loose.inv.push_back(line(shirt, 1, 100000));
    EXPECT_EQ(taxes(g, loose), (Taxes{}));
}

TEST(VoucherTax, VoucherTaxesTakeTheFirstNonZeroLedgerOfEachHead) {
    GstBooks g;
    int64_t shirt = g.item("Shirt", 18);
    // "UTGST" sorts after "SGST": the seeded SGST (SGST/UTGST) answers first; both heads count.
    g.ledger("UTGST", "Duties & Taxes", [](Ledger& l) { l.duty_head = "SGST"; });
    Voucher v = voucher(g.vtype("Sales"), g.local, {entry(g.sales, -10050, {line(shirt, 1, 10050)})});
    EXPECT_EQ(taxes(g, v), (Taxes{0, 905, 905}));
    // With only an "SGST" ledger left the result is the same.
    g.books.delete_master("ledger", g.sgst);
    Taxes t;
    g.books.voucher_taxes(v, t.igst, t.cgst, t.sgst);
    EXPECT_EQ(t, (Taxes{0, 905, 905}));
    // Results are reset, whatever the caller passed in.
    Taxes stale{1, 2, 3};
    Voucher nothing = voucher(g.vtype("Sales"), g.local, {});
    g.books.voucher_taxes(nothing, stale.igst, stale.cgst, stale.sgst);
    EXPECT_EQ(stale, (Taxes{}));
}

// ---------------------------------------------------------------------------------------------
// Registration periods

TEST(GstRegistration, PeriodsOfOneRegistrationType) {
    GstBooks g;
    g.company([](CompanyInfo& c) {
        c.gst_reg_hist = "20241001|Composition;20240401|Regular;20250101|Regular";
    });
    struct Case {
        int32_t from, to;
        std::string type;
        Periods expected;
    };
    const std::vector<Case> cases = {
        {20240401, 20250331, "Regular", {{20240401, 20240930}, {20250101, 20250331}}},
        {20240401, 20250331, "Composition", {{20241001, 20241231}}},
        {20240401, 20250331, "composition", {}},  // exact text
        {20240401, 20250331, "Unregistered", {}},
        {20230401, 20240331, "Regular", {{20230401, 20240331}}},  // before the first row
        {20241001, 20241001, "Composition", {{20241001, 20241001}}},
        {20241231, 20250101, "Regular", {{20250101, 20250101}}},
        {20241231, 20250101, "Composition", {{20241231, 20241231}}},
        {20250331, 20240401, "Regular", {}},  // an upside-down period
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.books.reg_periods(c.from, c.to, c.type), c.expected) << c.from << "-" << c.to << " " << c.type;

    // Neighbouring rows of the same type join into one stretch; rows of one day cut nothing.
    g.company([](CompanyInfo& c) {
        c.gst_reg_hist = "20240401|Regular;20240701|Regular;20240701|Regular;20241001|Composition";
    });
    EXPECT_EQ(g.books.reg_periods(20240401, 20250331, "Regular"), (Periods{{20240401, 20240930}}));

    // Without a history the plain type covers the whole period.
    g.company([](CompanyInfo& c) {
        c.gst_reg_hist = "";
        c.gst_reg_type = "";
    });
    EXPECT_EQ(g.books.reg_periods(20240401, 20250331, "Regular"), (Periods{{20240401, 20250331}}));
}

}  // namespace

}  // namespace gst_rates_test
