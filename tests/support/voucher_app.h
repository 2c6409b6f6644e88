#pragma once
// The program's App with a company open and the voucher screens installed, for tests that
// enter vouchers through the voucher screen's cells and keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/utf16.h"
#include "tests/support/master_app.h"
#include "vouchers/voucher_screen.h"

// Types the text into a cell of any editor and commits it as Enter does.
inline bool type_into(Editor* e, const std::string& key, const std::string& text) {
    e->relayout();
    if (e->find_cell(key) < 0) {
        ADD_FAILURE() << "no cell " << key;
        return false;
    }
    e->focus(key);
    e->edit = utf8_to_utf16(text);
    e->fresh = false;
    return e->commit(false);
}

struct VoucherApp : MasterApp {
    explicit VoucherApp(const std::function<void(CompanyFixture&)>& prepare = {}) : MasterApp(prepare) {
        install_voucher_screens(app);
        app.period_from = 20260401;
        app.period_to = 20270331;
    }
    VoucherScreen* screen() { return dynamic_cast<VoucherScreen*>(app.top()); }
    VoucherScreen* open(const std::string& type, int64_t id = 0) {
        app.push(app.hooks.voucher_screen(app, type, id));
        VoucherScreen* s = screen();
        if (s) s->relayout();
        return s;
    }
    // Types the text into the cell of the voucher screen and commits it as Enter does.
    bool type(const std::string& key, const std::string& text) { return type_into(screen(), key, text); }
    int64_t count(const std::string& sql) { return books().db.scalar(sql.c_str()); }
    int64_t last_voucher() { return count("SELECT MAX(id) FROM vouchers"); }
    // "ledger amount" of each entry of a saved voucher, in stored order.
    std::vector<std::string> entries(int64_t id) {
        std::vector<std::string> out;
        for (const LedgerEntry& e : books().load_voucher(id).entries)
            out.push_back(books().ledger_name(e.ledger) + " " + std::to_string(e.amount));
        return out;
    }
};

// Two godowns, a party in the company's state and one in another, and an item at 18% GST.
inline void gst_company(CompanyFixture& c) {
    c.books.info.gstin = "08AAAAA0000A1Z5";
    c.books.info.state = "Rajasthan";
    c.books.alter_company(c.books.info);
    Ledger local;
    local.name = "Jain Stores";
    local.grp = c.group("Sundry Debtors");
    local.state = "Rajasthan";
    c.books.save_ledger(local);
    Ledger far;
    far.name = "Delhi Mart";
    far.grp = c.group("Sundry Debtors");
    far.state = "Delhi";
    c.books.save_ledger(far);
    StockItem it;
    it.name = "Widget";
    it.unit = c.books.unit_by_symbol("Nos")->id;
    it.gst_rate = 18;
    it.hsn = "8471";
    c.books.save_item(it);
    for (const char* name : {"North", "South"}) {
        Godown g;
        g.name = name;
        c.books.save_godown(g);
    }
    struct Made {
        const char* name;
        const char* group;
        const char* duty;
        bool roundoff;
        bool gst;
    } made[] = {{"CGST", "Duties & Taxes", "CGST", false, false},
                {"SGST", "Duties & Taxes", "SGST/UTGST", false, false},
                {"IGST", "Duties & Taxes", "IGST", false, false},
                {"Round Off", "Indirect Expenses", "", true, false},
                {"Discount", "Indirect Expenses", "", false, false},
                {"Freight Charges", "Indirect Expenses", "", false, true}};
    for (const Made& m : made) {
        Ledger l;
        if (const Ledger* have = c.books.ledger_by_name(m.name)) l = *have;
        l.name = m.name;
        l.grp = c.group(m.group);
        l.duty_head = m.duty;
        l.roundoff = m.roundoff;
        l.gst_applicable = m.gst;
        c.books.save_ledger(l);
    }
}

