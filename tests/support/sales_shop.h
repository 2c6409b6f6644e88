#pragma once
// A small shop for the generated-sales tests: three items with GST and opening stock, the
// company's default Sales, tax and round-off ledgers, a customer, and a request over April
// that sells from that stock.
#include <string>
#include <vector>

#include "tests/support/company_fixture.h"
#include "tools/sales_planner.h"

struct SalesShop : CompanyFixture {
    int64_t cash = 0, customer = 0, sales = 0, cgst = 0, sgst = 0, igst = 0, roundoff = 0, bank = 0;
    std::vector<int64_t> items;

    SalesShop() {
        cash = books.ledger_by_name("Cash")->id;
        sales = books.ledger_by_name("Sales")->id;
        cgst = books.ledger_by_name("CGST")->id;
        sgst = books.ledger_by_name("SGST")->id;
        igst = books.ledger_by_name("IGST")->id;
        roundoff = books.ledger_by_name("Round Off")->id;
        customer = ledger("Verma Stores", "Sundry Debtors");
        bank = ledger("State Bank", "Bank Accounts");
        items.push_back(stocked("Cotton Shirt", 5, 400, 200));
        items.push_back(stocked("Denim Jeans", 12, 900, 100));
        items.push_back(stocked("Leather Belt", 18, 250, 150));
    }

    // An item at a GST rate with an opening stock of qty units at cost rupees each.
    int64_t stocked(const std::string& name, double gst, double cost, double qty, bool batches = false,
                    const std::string& batch = "") {
        return stocked_item(books, name, gst, cost, qty, batches, batch);
    }

    static int64_t stocked_item(Books& books, const std::string& name, double gst, double cost, double qty,
                                bool batches = false, const std::string& batch = "") {
        StockItem it;
        it.name = name;
        it.unit = books.unit_by_symbol("Nos")->id;
        it.gst_rate = gst;
        it.std_rate = cost;
        it.batches = batches;
        std::vector<ItemOpening> openings;
        if (qty != 0) {
            ItemOpening o;
            o.godown = books.godowns.front().id;
            o.batch = batch;
            o.qty = qty;
            o.rate = cost;
            o.amount = static_cast<int64_t>(qty * cost * 100);
            openings.push_back(o);
        }
        return books.save_item(it, &openings);
    }

    GenPlan request(int64_t total_rupees = 100000) {
        GenPlan r;
        r.from = 20260401;
        r.to = 20260430;
        r.vtype = vtype("Sales");
        r.party = cash;
        r.sales = sales;
        r.cgst = cgst;
        r.sgst = sgst;
        r.igst = igst;
        r.roundl = roundoff;
        r.round = true;
        r.basis = "total";
        r.total = total_rupees * 100;
        r.count = 20;
        r.lmin = 1;
        r.lmax = 3;
        r.seed = 7;
        return r;
    }

    // A receipt of amount paise into the ledger `into` from `from` on the date.
    int64_t receipt(int32_t date, int64_t into, int64_t from, int64_t amount) {
        Voucher v = voucher("Receipt", date, {entry(into, amount), entry(from, -amount)});
        return books.save_voucher(v);
    }
    int64_t payment(int32_t date, int64_t from_ledger, int64_t to, int64_t amount) {
        Voucher v = voucher("Payment", date, {entry(to, amount), entry(from_ledger, -amount)});
        return books.save_voucher(v);
    }

    // Runs a planner to its end.
    static void make_all(SalesPlanner& p) {
        while (p.step(50)) {
        }
    }
};
