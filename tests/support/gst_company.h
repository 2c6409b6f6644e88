#pragma once
// A regular GST company in Rajasthan (GSTIN state code 08) with its seeded Sales, Purchase,
// CGST, SGST and IGST ledgers and a Cess ledger, and helpers that save invoices, notes and
// purchases the way the voucher screen makes them: goods and charges on one side, the taxes
// the books work out for them (or the ones given), and the party with the total.
#include <functional>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/gstin.h"
#include "tests/support/temp_folder.h"

inline std::string gstin_with_check(const std::string& first14) { return first14 + gstin_check_char(first14); }

// What an invoice carries besides its goods.
struct InvoiceExtras {
    std::vector<std::pair<int64_t, int64_t>> charges;  // ledger, amount on the goods' side
    std::vector<std::pair<int64_t, int64_t>> taxes;    // tax ledger, amount; none: the books' own
    std::function<void(Voucher&)> set;                 // number, reverse charge, operator ...
    bool untaxed = false;                              // no tax lines at all
};

// The ledgers an invoice's goods and taxes go to (a tax ledger of id 0 takes none).
struct GstLedgers {
    int64_t sales = 0, purchase = 0, cgst = 0, sgst = 0, igst = 0, cess = 0;
};

// A voucher of the type (its base decides the sides: the goods are credited on sales and
// debit notes, debited on purchases and credit notes) whose goods are the lines, each worth its
// amount in paise, on the Sales or Purchase ledger, with the taxes the books work out for them.
inline int64_t save_gst_invoice(Books& books, const GstLedgers& to, const std::string& type, int32_t date,
                                int64_t party, const std::vector<InvLine>& lines, const InvoiceExtras& extras = {}) {
    auto entry = [](int64_t ledger, int64_t amount, std::vector<InvLine> inv = {}) {
        LedgerEntry e;
        e.ledger = ledger;
        e.amount = amount;
        e.inv = std::move(inv);
        return e;
    };
    const VoucherType* t = books.vtype_by_name(type);
    // A debit note raised on a customer (a price rise) is an outward supply on the sales
    // ledger; one to a supplier sends goods back on the purchase ledger.
    const bool outward = t->base == "Sales" || t->base == "Credit Note" ||
                         (t->base == "Debit Note" && party != 0 && books.ledger_within(party, "Sundry Debtors"));
    const int side = (t->base == "Sales" || t->base == "Debit Note") ? -1 : 1;
    Voucher v;
    v.vtype = t->id;
    v.date = date;
    v.party = party;
    int64_t goods = 0;
    for (const InvLine& l : lines) goods += l.amount;
    if (!lines.empty())
        v.entries.push_back(entry(outward ? to.sales : to.purchase, side * goods, lines));
    for (const auto& [ledger_id, amount] : extras.charges) v.entries.push_back(entry(ledger_id, side * amount));
    if (extras.set) extras.set(v);
    if (!extras.untaxed && extras.taxes.empty())
        for (int64_t tax : {to.igst, to.cgst, to.sgst, to.cess}) {
            const int64_t amount = tax != 0 ? books.tax_amount(v, tax) : 0;
            if (amount != 0) v.entries.push_back(entry(tax, side * amount));
        }
    for (const auto& [ledger_id, amount] : extras.taxes) v.entries.push_back(entry(ledger_id, side * amount));
    int64_t total = 0;
    for (const LedgerEntry& e : v.entries) total += e.amount;
    // Without a party the cash ledger takes the total.
    const int64_t payer = party != 0 ? party : books.ledger_by_name("Cash")->id;
    v.entries.insert(v.entries.begin(), entry(payer, -total));
    return books.save_voucher(v);
}

struct GstCompany {
    TempFolder dir;
    Books books;
    int64_t sales = 0, purchase = 0, cgst = 0, sgst = 0, igst = 0, cess = 0;

    GstCompany() {
        CompanyInfo c;
        c.name = "Sharma Traders";
        c.state = "Rajasthan";
        c.gstin = gstin_with_check("08ABCDE1234F1Z");
        books.open(Books::create_company(dir.file("Data"), c, 0));
        sales = books.ledger_by_name("Sales")->id;
        purchase = books.ledger_by_name("Purchase")->id;
        cgst = books.ledger_by_name("CGST")->id;
        sgst = books.ledger_by_name("SGST")->id;
        igst = books.ledger_by_name("IGST")->id;
        cess = ledger("Cess", "Duties & Taxes", [](Ledger& l) { l.duty_head = "Cess"; });
    }

    int64_t ledger(const std::string& name, const std::string& group, const std::function<void(Ledger&)>& set = {}) {
        Ledger l;
        l.name = name;
        l.grp = books.group_by_name(group)->id;
        if (set) set(l);
        return books.save_ledger(l);
    }
    // A customer (or, under "Sundry Creditors", a supplier); with a GSTIN it is Regular.
    int64_t party(const std::string& name, const std::string& state, const std::string& gstin = "",
                  const std::string& group = "Sundry Debtors", const std::function<void(Ledger&)>& set = {}) {
        return ledger(name, group, [&](Ledger& l) {
            l.state = state;
            l.gstin = gstin;
            l.reg_type = gstin.empty() ? "Unregistered" : "Regular";
            if (set) set(l);
        });
    }
    int64_t item(const std::string& name, double rate, const std::string& hsn = "1001",
                 const std::function<void(StockItem&)>& set = {}) {
        StockItem it;
        it.name = name;
        it.gst_rate = rate;
        it.hsn = hsn;
        it.unit = books.unit_by_symbol("Nos")->id;
        if (set) set(it);
        return books.save_item(it);
    }
    int64_t vtype(const std::string& name) { return books.vtype_by_name(name)->id; }
    // A voucher type of the base whose numbers are typed and may repeat.
    int64_t manual_type(const std::string& name, const std::string& base) {
        VoucherType t;
        t.name = name;
        t.base = base;
        t.numbering = "Manual";
        t.prevent_dup = false;
        return books.save_vtype(t);
    }
    void company(const std::function<void(CompanyInfo&)>& set) {
        CompanyInfo c = books.info;
        set(c);
        books.alter_company(c);
    }

    static InvLine line(int64_t item, double qty, int64_t amount) {
        InvLine l;
        l.item = item;
        l.qty = qty;
        l.amount = amount;
        return l;
    }
    static LedgerEntry entry(int64_t ledger, int64_t amount, std::vector<InvLine> inv = {}) {
        LedgerEntry e;
        e.ledger = ledger;
        e.amount = amount;
        e.inv = std::move(inv);
        return e;
    }

    using Extras = InvoiceExtras;

    // A voucher of the type whose goods are the lines, written as `save_gst_invoice` writes one.
    int64_t invoice(const std::string& type, int32_t date, int64_t party, const std::vector<InvLine>& lines,
                    const Extras& extras = {}) {
        return save_gst_invoice(books, {sales, purchase, cgst, sgst, igst, cess}, type, date, party, lines, extras);
    }
};
