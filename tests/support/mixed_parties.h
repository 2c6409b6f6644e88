#pragma once
// Parties made the way the ledger form's one party row makes them, all filed under Sundry
// Debtors: a supplier kept bill by bill, a customer kept bill by bill and one who is not. The
// books stand at 27-Nov-26 with cash brought in and their bills open.
#include <string>

#include "core/report_records.h"
#include "tests/support/company_fixture.h"

struct MixedParties : CompanyFixture {
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t sales = books.ledger_by_name("Sales")->id;
    int64_t purchase = books.ledger_by_name("Purchase")->id;
    int64_t capital = ledger("Capital", "Capital Account");
    int64_t supplier = ledger("Kumar Steels", "Sundry Debtors", true, 30);
    int64_t customer = ledger("Arora Traders", "Sundry Debtors", true, 30);
    int64_t walk_in = ledger("Bose & Co", "Sundry Debtors", false, 30);

    MixedParties() {
        books.today = 20261127;
        save(voucher("Receipt", 20261015, {entry(cash, 9000000), entry(capital, -9000000)}));
        save(voucher("Sales", 20261105, {billed(customer, 944000, "AT/1", 20261205),
                                                       entry(sales, -944000)}));
        save(voucher("Sales", 20261110, {entry(walk_in, 1062000), entry(sales, -1062000)}));
        save(voucher("Purchase", 20261118, {entry(purchase, 2360000),
                                                          billed(supplier, -2360000, "KS/101", 20261218)}));
    }

    int64_t save(Voucher v) { return books.save_voucher(v); }
    static LedgerEntry billed(int64_t party, int64_t amount, const std::string& name, int32_t due) {
        LedgerEntry e = entry(party, amount);
        e.bills = {bill("New Ref", name, amount, due)};
        return e;
    }
    RQuery query(const std::string& key, int64_t id = 0, int32_t from = 20260401, int32_t to = 20270331) const {
        RQuery q;
        q.key = key;
        q.id = id;
        q.from = from;
        q.to = to;
        return q;
    }
};
