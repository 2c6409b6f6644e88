#pragma once
// The books of a real business, for tests that look at every screen and page as its user would:
// a GST company in Rajasthan whose name is 62 characters long; parties, items and banks whose
// names run to 40-60 characters (some of one word); items at three GST rates with long HSN
// descriptions; invoice lines of 12,34,56,789.00 and quantities of 10,00,000; sales of about
// 1,197 crore over April and May 2026 to registered and unregistered buyers at home and in other
// states; credit notes to both; a stock journal; receipts, payments and a journal against banks
// whose balances run to hundreds of crores. A few dozen vouchers, each written through the books'
// own save.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/hsn_list.h"
#include "tests/support/gst_company.h"

struct RealBusinessBooks {
    static constexpr const char* kCompany = "Shree Balaji Rice and General Provisions Trading Company Ajmer";
    // Buyers: registered at home, in Maharashtra and (one word) in Gujarat; unregistered in Delhi and at home.
    static constexpr const char* kHomeBuyer = "Mahalaxmi Steel and Kitchenware Distributors Private Limited";
    static constexpr const char* kMumbaiBuyer = "Mumbai Metal Works and Building Materials Private Limited";
    static constexpr const char* kSuratBuyer = "Vishwakarmaengineeringandelectricalsupplierssurat";
    static constexpr const char* kDelhiWalkIn = "Walk-in Customers of the Delhi Branch Showroom at Karol Bagh";
    static constexpr const char* kHomeWalkIn = "Walk-in Customers of the Jaipur Main Showroom, Johari Bazar";
    // Suppliers: at home, in Gujarat, and one of one word at home.
    static constexpr const char* kRiceMills = "Rajasthan Rice Mills and Agro Processing Industries Limited";
    static constexpr const char* kCableMaker = "Gujarat Cables and Conductors Manufacturing Company Limited";
    static constexpr const char* kAgroSupplier = "Annapurnaagroindustriesandfoodproductsjodhpur";
    static constexpr const char* kSbi = "State Bank of India Current Account No. 30012345678 Jaipur";
    static constexpr const char* kHdfc = "HDFC Bank Limited Cash Credit Account, Mansarovar Branch";
    static constexpr const char* kFreight = "Freight and Cartage on Goods Sent to Customers Outward";
    static constexpr const char* kCapital = "Capital Account of Shree Balaji Rice and General Provisions";
    // Items: rice at 5% (HSN 1006, loose and in bags), groundnut oil at 5% (1508), a kitchen rack
    // and a cable at 18% (7323, 8544) and tablets, of one word, at 12% (3004).
    static constexpr const char* kLooseRice = "Premium Basmati Rice 1121 Steam Sella Loose by the Quintal";
    static constexpr const char* kRiceBag = "Premium Basmati Rice 1121 Sella Aged Two Years 25 Kg Bag";
    static constexpr const char* kOil = "Cold Pressed Groundnut Oil Double Filtered Fifteen Litre Tin";
    static constexpr const char* kRack = "Stainless Steel Kitchen Rack with Four Shelves and Hooks";
    static constexpr const char* kCable = "Copper Armoured Power Cable Four Core Sixteen Square mm";
    static constexpr const char* kTablets = "Paracetamolanalgesicantipyretictablets500mgstrips";

    // The HSN list's descriptions of the items' codes, as the program's own list gives them.
    static std::string hsn_text() {
        return "H\t1006\tRICE\n"
               "H\t1508\tGROUND-NUT OIL AND ITS FRACTIONS, WHETHER OR NOT REFINED, BUT NOT CHEMICALLY MODIFIED\n"
               "H\t3004\tMEDICAMENTS (EXCLUDING GOODS OF HEADING 3002, 3005 OR 3006) CONSISTING OF MIXED OR UNMIXED "
               "PRODUCTS FOR THERAPEUTIC OR PROPHYLACTIC USES, PUT UP IN MEASURED DOSES (INCLUDING THOSE IN THE FORM "
               "OF TRANSDERMAL ADMINISTRATION SYSTEMS) OR IN FORMS OR PACKINGS FOR RETAIL SALE\n"
               "H\t7323\tTABLE, KITCHEN OR OTHER HOUSEHOLD ARTICLES AND PARTS THEREOF, OF IRON OR STEEL; IRON OR "
               "STEEL WOOL; POT SCOURERS AND SCOURING OR POLISHING PADS, GLOVES AND THE LIKE, OF IRON OR STEEL\n"
               "H\t8544\tINSULATED (INCLUDING ENAMELLED OR ANODISED) WIRE, CABLE (INCLUDING CO-AXIAL CABLE) AND OTHER "
               "INSULATED ELECTRIC CONDUCTORS, WHETHER OR NOT FITTED WITH CONNECTORS, OPTICAL FIBRE CABLES, MADE UP "
               "OF INDIVIDUALLY SHEATHED FIBRES, WHETHER OR NOT ASSEMBLED WITH\n";
    }

    int64_t home_buyer = 0, mumbai_buyer = 0, surat_buyer = 0, delhi_walk_in = 0, home_walk_in = 0;
    int64_t rice_mills = 0, cable_maker = 0, agro_supplier = 0, sbi = 0, hdfc = 0, freight = 0, capital = 0;
    int64_t loose_rice = 0, rice_bag = 0, oil = 0, rack = 0, cable = 0, tablets = 0;
    GstLedgers to;
    std::vector<int64_t> sales, credit_notes, purchases, receipts, payments, journals, stock_journals;

    // Fills the open books of a new company (made by the program with its seeded ledgers).
    explicit RealBusinessBooks(Books& books) : books_(books) {
        CompanyInfo c = books.info;
        c.name = kCompany;
        c.mailing = kCompany;
        c.address = "Plot 14, Mandi Road, Near Kishangarh Bypass, Ajmer";
        c.state = "Rajasthan";
        c.gstin = gstin_with_check("08AAHCS1234K1Z");
        books.alter_company(c);
        to.sales = books.ledger_by_name("Sales")->id;
        to.purchase = books.ledger_by_name("Purchase")->id;
        to.cgst = books.ledger_by_name("CGST")->id;
        to.sgst = books.ledger_by_name("SGST")->id;
        to.igst = books.ledger_by_name("IGST")->id;

        home_buyer = party(kHomeBuyer, "Rajasthan", gstin_with_check("08AABCM4567B1Z"));
        mumbai_buyer = party(kMumbaiBuyer, "Maharashtra", gstin_with_check("27AAACM4567B1Z"));
        surat_buyer = party(kSuratBuyer, "Gujarat", gstin_with_check("24AAFCV7788Q1Z"));
        delhi_walk_in = party(kDelhiWalkIn, "Delhi", "");
        home_walk_in = party(kHomeWalkIn, "Rajasthan", "");
        rice_mills = party(kRiceMills, "Rajasthan", gstin_with_check("08AABCR1234K1Z"), "Sundry Creditors");
        cable_maker = party(kCableMaker, "Gujarat", gstin_with_check("24AABCG5678L1Z"), "Sundry Creditors");
        agro_supplier = party(kAgroSupplier, "Rajasthan", gstin_with_check("08AAJCA9012M1Z"), "Sundry Creditors");
        sbi = ledger(kSbi, "Bank Accounts", 500 * kCrore);
        hdfc = ledger(kHdfc, "Bank OD A/c", 0);
        freight = ledger(kFreight, "Indirect Expenses", 0);
        capital = ledger(kCapital, "Capital Account", -500 * kCrore);

        loose_rice = item(kLooseRice, 5, "1006", "Kg");
        rice_bag = item(kRiceBag, 5, "1006", "Nos");
        oil = item(kOil, 5, "1508", "Nos");
        rack = item(kRack, 18, "7323", "Nos");
        cable = item(kCable, 18, "8544", "Nos");
        tablets = item(kTablets, 12, "3004", "Nos");

        Tx batch(books.db);
        // Stock bought in April: at home, from another state, from the one-word supplier.
        purchases.push_back(invoice("Purchase", 20260402, rice_mills,
                                    {line(loose_rice, 20'00'000, 95), line(oil, 10'000, 1'900)}));
        purchases.push_back(invoice("Purchase", 20260403, cable_maker,
                                    {line(cable, 25'00'000, 2'800), line(rack, 1'20'000, 36'000)}));
        purchases.push_back(invoice("Purchase", 20260404, agro_supplier, {line(tablets, 20'00'000, 60)}));
        // Loose rice packed in bags.
        Voucher pack;
        pack.vtype = books.vtype_by_name("Stock Journal")->id;
        pack.date = 20260408;
        pack.narration = "Loose rice of the April lot cleaned, aged and packed in 25 Kg bags";
        InvLine used = line(loose_rice, 10'00'000, 95);
        used.role = 1;
        InvLine made = line(rice_bag, 8, 11'87'50'000);
        made.role = 2;
        pack.inv = {used, made};
        stock_journals.push_back(books.save_voucher(pack));

        // April's sales: registered at home, in Maharashtra and in Gujarat; unregistered in Delhi
        // (a large one) and at home.
        sales.push_back(invoice("Sales", 20260410, home_buyer,
                                {line(rice_bag, 1, 12'34'56'789.00), line(rack, 2'500, 45'678.90)}));
        sales.push_back(invoice("Sales", 20260412, mumbai_buyer,
                                {line(cable, 10'00'000, 650), line(loose_rice, 10'00'000, 120)}));
        sales.push_back(invoice("Sales", 20260415, surat_buyer,
                                {line(tablets, 10'00'000, 85), line(rice_bag, 1, 12'34'56'789.00)}));
        sales.push_back(invoice("Sales", 20260418, delhi_walk_in,
                                {line(oil, 1'000, 2'450), line(rack, 10, 45'678.90), line(cable, 100, 650)}));
        sales.push_back(invoice("Sales", 20260420, home_walk_in,
                                {line(oil, 500, 2'450), line(loose_rice, 2'000, 120), line(tablets, 1'000, 85)}));
        credit_notes.push_back(invoice("Credit Note", 20260425, home_buyer, {line(rack, 100, 45'678.90)}));
        credit_notes.push_back(invoice("Credit Note", 20260426, delhi_walk_in, {line(oil, 10, 2'450)}));
        receipts.push_back(money("Receipt", 20260430, sbi, home_buyer, 25 * kCrore + 4'13'326'500,
                                 "Part payment of invoice 1 of 10-Apr-2026 received by RTGS, UTR SBINR52026043012345"));

        // May's sales, the year's largest.
        sales.push_back(invoice("Sales", 20260505, home_buyer, {line(rack, 1'00'000, 45'678.90)}));
        sales.push_back(invoice("Sales", 20260512, mumbai_buyer, {line(cable, 4'00'000, 3'500)}));
        sales.push_back(invoice("Sales", 20260520, surat_buyer, {line(cable, 8'57'341, 3'500)}));
        receipts.push_back(money("Receipt", 20260515, hdfc, mumbai_buyer, 400 * kCrore,
                                 "Against invoices of April and May, by RTGS"));
        payments.push_back(money("Payment", 20260506, cable_maker, sbi, 300 * kCrore,
                                 "Advance against cable supplies for the quarter, by RTGS"));
        payments.push_back(money("Payment", 20260507, freight, hdfc, 12'34'567'89, "Freight of April's despatches"));
        Voucher journal;
        journal.vtype = books.vtype_by_name("Journal")->id;
        journal.date = 20260531;
        journal.narration = "Freight borne for the buyer, charged to the buyer's account";
        journal.entries = {GstCompany::entry(mumbai_buyer, 45'67'890'00), GstCompany::entry(freight, -45'67'890'00)};
        journals.push_back(books.save_voucher(journal));
        batch.commit();
    }

    static constexpr int64_t kCrore = 100 * 100'000 * 100;  // paise

private:
    Books& books_;

    static InvLine line(int64_t item, double qty, double rate) {
        InvLine l;
        l.item = item;
        l.qty = qty;
        l.rate = rate;
        l.amount = std::llround(qty * rate * 100);
        return l;
    }
    int64_t ledger(const std::string& name, const std::string& group, int64_t opening) {
        Ledger l;
        l.name = name;
        l.grp = books_.group_by_name(group)->id;
        l.opening = opening;
        return books_.save_ledger(l);
    }
    int64_t party(const std::string& name, const std::string& state, const std::string& gstin,
                  const std::string& group = "Sundry Debtors") {
        Ledger l;
        l.name = name;
        l.grp = books_.group_by_name(group)->id;
        l.state = state;
        l.gstin = gstin;
        l.reg_type = gstin.empty() ? "Unregistered" : "Regular";
        return books_.save_ledger(l);
    }
    int64_t item(const std::string& name, double rate, const std::string& hsn, const std::string& unit) {
        StockItem it;
        it.name = name;
        it.gst_rate = rate;
        it.hsn = hsn;
        it.unit = books_.unit_by_symbol(unit)->id;
        return books_.save_item(it);
    }
    int64_t invoice(const std::string& type, int32_t date, int64_t party, const std::vector<InvLine>& lines) {
        return save_gst_invoice(books_, to, type, date, party, lines);
    }
    // A receipt (or payment) of the amount, debited to `to` and credited to `from`.
    int64_t money(const std::string& type, int32_t date, int64_t to_ledger, int64_t from, int64_t amount,
                  const std::string& narration) {
        Voucher v;
        v.vtype = books_.vtype_by_name(type)->id;
        v.date = date;
        v.narration = narration;
        v.entries = {GstCompany::entry(to_ledger, amount), GstCompany::entry(from, -amount)};
        return books_.save_voucher(v);
    }
};

// The real business's books in a company of their own, closed, with the HSN list holding their
// codes' descriptions while it lives, for tests that open the file in an App.
struct RealBusinessCompany {
    struct HsnDescriptions {
        HsnDescriptions() { hsn_load(RealBusinessBooks::hsn_text()); }
        ~HsnDescriptions() { hsn_load(""); }
    } hsn;
    GstCompany g;
    RealBusinessBooks books{g.books};
    std::string path = g.books.path;

    RealBusinessCompany() { g.books.close(); }
};
