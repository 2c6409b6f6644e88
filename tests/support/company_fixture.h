/*
 * Creates a company through Books::create_company inside a temporary folder, opens it in a Books,
 * and offers helpers that save ledgers, items and cost centres and assemble entries, bill
 * allocations, inventory lines and vouchers for tests. The lookups by name dereference the record
 * they find, so the named group, voucher type or unit must already exist in the new company. count
 * and strings run SQL directly on the company's database for checks the helpers don't cover.
 */
#pragma once
// A new company made the way the program makes one, opened in a Books, with helpers to add
// the masters a test needs.
#include <string>
#include <vector>

#include "core/books.h"
#include "tests/support/temp_folder.h"

struct CompanyFixture {
    // Declared before books, so the folder exists before the company is made and is destroyed only
    // after the Books that opened a file inside it.
    TempFolder dir;
    Books books;
    std::string file;

    explicit CompanyFixture(const std::string& name = "Sharma Traders") {
        CompanyInfo info;
        info.name = name;
        // The returned path of the new company file is kept in file and opened at once.
        file = Books::create_company(dir.file("Data"), info, 0);
        books.open(file);
    }

    int64_t group(const std::string& name) { return books.group_by_name(name)->id; }
    int64_t vtype(const std::string& name) { return books.vtype_by_name(name)->id; }

    // Saves a ledger under the named group and returns its id; bill-wise tracking defaults to off
    // and credit days to zero.
    int64_t ledger(const std::string& name, const std::string& group_name, bool billwise = false,
                   int credit_days = 0) {
        Ledger l;
        l.name = name;
        l.grp = group(group_name);
        l.billwise = billwise;
        l.credit_days = credit_days;
        return books.save_ledger(l);
    }
    int64_t item(const std::string& name, const std::string& unit = "Nos", bool batches = false) {
        StockItem it;
        it.name = name;
        it.unit = books.unit_by_symbol(unit)->id;
        it.batches = batches;
        return books.save_item(it);
    }
    int64_t cost_centre(const std::string& name) {
        CostCentre c;
        c.name = name;
        return books.save_cost_centre(c);
    }

    // Shop's buy and sell pass debits as positive and credits as negative amounts, in hundredths.
    static LedgerEntry entry(int64_t ledger, int64_t amount) {
        LedgerEntry e;
        e.ledger = ledger;
        e.amount = amount;
        return e;
    }
    static BillAlloc bill(const std::string& kind, const std::string& name, int64_t amount, int32_t due = 0) {
        BillAlloc b;
        b.kind = kind;
        b.name = name;
        b.amount = amount;
        b.due = due;
        return b;
    }
    static InvLine line(int64_t item, double qty, double rate, int64_t amount) {
        InvLine l;
        l.item = item;
        l.qty = qty;
        l.rate = rate;
        l.amount = amount;
        return l;
    }
    // A stock line at the rate its amount makes; role 1 consumes, 2 makes (a stock journal's sides).
    static InvLine stock_line(int64_t item, double qty, int64_t amount, int32_t role = 0) {
        // The rate is the amount in hundredths over the quantity: 30000 for 3 units gives 100.0.
        InvLine l = line(item, qty, amount / 100.0 / qty, amount);
        l.role = role;
        return l;
    }
    // Looks up the voucher type by name and takes the entries by move.
    Voucher voucher(const std::string& type, int32_t date, std::vector<LedgerEntry> entries) {
        Voucher v;
        v.vtype = vtype(type);
        v.date = date;
        v.entries = std::move(entries);
        return v;
    }
    int64_t count(const std::string& sql) { return books.db.scalar(sql.c_str()); }
    std::vector<std::string> strings(const std::string& sql) {
        std::vector<std::string> out;
        Stmt s(books.db, sql.c_str());
        while (s.step()) out.push_back(column_text(s.stmt, 0));
        return out;
    }
};
