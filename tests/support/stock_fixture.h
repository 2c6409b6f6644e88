#pragma once
// A new company (financial year and books from 1 April 2026) with the ledgers an invoice needs,
// two godowns, and helpers that save vouchers moving one or more items.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/books.h"
#include "tests/support/company_fixture.h"

struct StockFixture : CompanyFixture {
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t sales = books.ledger_by_name("Sales")->id;
    int64_t purchase = books.ledger_by_name("Purchase")->id;
    int64_t mehta = ledger("Mehta & Sons", "Sundry Debtors");
    int64_t back = godown("Back Store");
    int64_t front = godown("Front Shop");

    int64_t godown(const std::string& name) {
        Godown g;
        g.name = name;
        return books.save_godown(g);
    }
    int64_t valued(const std::string& name, const std::string& valuation, double std_rate = 0, bool batches = false,
                   const std::vector<ItemOpening>* openings = nullptr) {
        StockItem it;
        it.name = name;
        it.unit = books.unit_by_symbol("Nos")->id;
        it.valuation = valuation;
        it.std_rate = std_rate;
        it.batches = batches;
        return books.save_item(it, openings);
    }
    static InvLine at(int64_t item, double qty, int64_t amount, int64_t godown = 0, const std::string& batch = "") {
        InvLine l = line(item, qty, qty != 0 ? amount / 100.0 / qty : 0, amount);
        l.godown = godown;
        l.batch = batch;
        return l;
    }
    static InvLine role(InvLine l, int r) {
        l.role = r;
        return l;
    }
    // A cash invoice or note whose goods ledger line carries the lines.
    int64_t invoice(const std::string& type, int32_t date, std::vector<InvLine> lines,
                    const std::function<void(Voucher&)>& tweak = {}) {
        int64_t total = 0;
        for (const auto& l : lines) total += l.amount;
        const bool sales_side = type == "Sales" || type == "Credit Note";
        const int64_t sign = type == "Purchase" || type == "Credit Note" ? 1 : -1;
        LedgerEntry goods = entry(sales_side ? sales : purchase, sign * total);
        goods.inv = std::move(lines);
        Voucher v = voucher(type, date, {goods, entry(cash, -sign * total)});
        if (tweak) tweak(v);
        return books.save_voucher(v);
    }
    // A voucher of stock lines alone (a note, a count, a journal).
    int64_t stock(const std::string& type, int32_t date, std::vector<InvLine> lines, int64_t party = 0) {
        Voucher v = voucher(type, date, {});
        v.party = party;
        v.inv = std::move(lines);
        return books.save_voucher(v);
    }
};
