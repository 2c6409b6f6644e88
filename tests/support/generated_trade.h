#pragma once
// A generated stretch of trade in every shape the Day Book and the registers show: sales of two
// types of one base, purchases, receipts and payments with and without a party, delivery and
// receipt notes and stock and manufacturing journals (some at an additional cost, some making
// nothing) of stock alone, stock lines on entries and off them, narrations, optional,
// post-dated and cancelled vouchers, and alterations and deletions among them.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "tests/support/company_fixture.h"
#include "tests/support/random_writes.h"

struct GeneratedTrade {
    std::string counter_type = "Counter Sale";  // a second type of the base Sales
    std::vector<int64_t> saved;                 // the vouchers left, in no order
};

// `count` vouchers dated over `days` days from 1 April 2026.
inline GeneratedTrade generate_trade(CompanyFixture& f, int count, int days, uint64_t seed = 20260401) {
    GeneratedTrade g;
    VoucherType counter;
    counter.name = g.counter_type;
    counter.base = "Sales";
    f.books.save_vtype(counter);
    const int64_t cash = f.books.ledger_by_name("Cash")->id;
    const int64_t sales = f.ledger("Counter Sales", "Sales Accounts");
    const int64_t buying = f.ledger("Goods Bought", "Purchase Accounts");
    const int64_t rent = f.ledger("Rent", "Indirect Expenses");
    const int64_t parties[] = {f.ledger("Mehta & Sons", "Sundry Debtors"), f.ledger("Verma Stores", "Sundry Debtors"),
                               f.ledger("Gupta Traders", "Sundry Creditors")};
    const int64_t items[] = {f.item("Rice", "Kg"), f.item("Oil", "Ltr"), f.item("Soap")};
    const char* const types[] = {"Sales",         "Counter Sale",  "Purchase",     "Receipt",
                                 "Payment",       "Delivery Note", "Stock Journal", "Receipt Note",
                                 "Manufacturing Journal"};

    std::mt19937_64 rng(seed);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    auto lines = [&](int64_t n) {
        std::vector<InvLine> out;
        for (int64_t i = 0; i < n; ++i) {
            const double qty = static_cast<double>(pick(1, 40)) / 4;
            const double rate = static_cast<double>(pick(100, 9000)) / 100;
            out.push_back(CompanyFixture::line(items[pick(0, 2)], qty, rate, static_cast<int64_t>(qty * rate * 100)));
        }
        return out;
    };
    auto worth = [](const std::vector<InvLine>& l) {
        int64_t sum = 0;
        for (const InvLine& x : l) sum += x.amount;
        return sum;
    };
    auto make = [&](const std::string& type, int32_t date) {
        Voucher v;
        v.vtype = f.vtype(type);
        v.date = date;
        if (type == "Sales" || type == "Counter Sale" || type == "Purchase") {
            const bool sale = type != "Purchase";
            const int64_t party = sale ? parties[pick(0, 1)] : parties[2];
            LedgerEntry goods = CompanyFixture::entry(sale ? sales : buying, 0);
            goods.inv = lines(pick(1, 3));
            const int64_t value = worth(goods.inv);
            goods.amount = sale ? -value : value;
            v.entries = {CompanyFixture::entry(party, -goods.amount), goods};
            if (pick(0, 5) == 0) v.inv = lines(1);  // a stock line of no entry
            if (pick(0, 3) > 0) v.party = party;
        } else if (type == "Receipt" || type == "Payment") {
            const int64_t amount = pick(1, 9'000'000);
            const int64_t other = pick(0, 2) == 0 ? rent : parties[pick(0, 2)];
            const int64_t sign = type == "Payment" ? 1 : -1;
            v.entries = {CompanyFixture::entry(other, sign * amount), CompanyFixture::entry(cash, -sign * amount)};
            if (pick(0, 1) && other != rent) v.party = other;
        } else if (type == "Stock Journal" || type == "Manufacturing Journal") {
            // Goods made from what was consumed, some at an additional cost that the made line's
            // value carries, and some consumed with nothing made.
            v.inv = lines(pick(1, 2));
            for (InvLine& l : v.inv) l.role = 1;
            const int64_t shape = pick(0, 3);
            if (shape != 0 || type == "Manufacturing Journal") {
                std::vector<InvLine> made = lines(1);
                made[0].role = 2;
                if (shape == 1 || type == "Manufacturing Journal") {
                    v.addl_pct = 10;
                    made[0].amount = worth(v.inv) * 11 / 10;
                }
                v.inv.push_back(made[0]);
            }
        } else {
            v.inv = lines(pick(1, 3));
            v.party = type == "Receipt Note" ? parties[2] : parties[pick(0, 1)];
        }
        if (pick(0, 2) == 0) v.narration = "Note " + std::to_string(pick(1, 999));
        v.optional = pick(0, 24) == 0;
        v.postdated = pick(0, 14) == 0;
        return v;
    };

    Tx batch(f.books.db);
    for (int n = 0; n < count; ++n) {
        const std::string type = types[pick(0, static_cast<int64_t>(std::size(types)) - 1)];
        Voucher v = make(type, add_days(20260401, static_cast<int32_t>(pick(0, days - 1))));
        g.saved.push_back(f.books.save_voucher(v));
        random_write(f.books, g.saved, rng, 25, [&](Voucher& w) {
            w.date = add_days(20260401, static_cast<int32_t>(pick(0, days - 1)));
            w.narration = pick(0, 1) ? std::string() : "Altered";
            for (LedgerEntry& e : w.entries) e.bills.clear();
        });
    }
    batch.commit();
    return g;
}
