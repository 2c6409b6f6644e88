// Two windows of the program on one company, each with its own connection to the books: what one
// saves, the other's saves and lists see at once, and nothing typed in either is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/theme.h"
#include "core/gstin.h"
#include "core/number_text.h"
#include "tests/support/canvas_queries.h"
#include "tests/support/screen_rules.h"
#include "tests/support/master_rename.h"
#include "tests/support/voucher_app.h"

namespace two_windows_test {

namespace {

// A second window on the company of a VoucherApp: its own App and connection, on the same file
// and program folder.
struct OtherWindow {
    ManualWindow window;
    App app{window};

    explicit OtherWindow(VoucherApp& first) {
        app.sounds = false;
        window.set_handler(&app);
        app.set_folders(first.co.dir.path().string());
        install_company_screens(app);
        install_master_screens(app);
        install_voucher_screens(app);
        app.period_from = 20260401;
        app.period_to = 20270331;
        app.open_company(first.co.file);
    }
    VoucherScreen* open(const std::string& type, int64_t id = 0) {
        app.push(app.hooks.voucher_screen(app, type, id));
        auto* s = dynamic_cast<VoucherScreen*>(app.top());
        if (s) s->relayout();
        return s;
    }
    bool type(const std::string& key, const std::string& text) {
        return type_into(dynamic_cast<Editor*>(app.top()), key, text);
    }
    void accept() { app.key(Key{'A', 0, true, false, false}); }
};

// A company with an income ledger whose receipts are entered a line at a time, the Receipt type
// numbered by `method`, refusing duplicate numbers.
void receipts_company(CompanyFixture& c, const std::string& method) {
    c.ledger("Commission", "Indirect Incomes");
    VoucherType t = *c.books.vtype_by_name("Receipt");
    t.numbering = method;
    t.prevent_dup = true;
    t.single_entry = true;
    c.books.save_vtype(t);
}

// Fills a receipt of the amount into the open single-entry screen.
template <class Window>
void fill(Window& w, const std::string& amount) {
    ASSERT_TRUE(w.type("l0:led", "Commission"));
    ASSERT_TRUE(w.type("l0:amt", amount));
}

// A Salary Payable account, an employee and an earnings pay head, besides the GST company.
void payroll_masters(CompanyFixture& c) {
    c.books.set_meta("f_payroll", "1");
    c.books.set_meta("f_costcentre", "1");
    CostCentre e;
    e.name = "Asha";
    e.employee = true;
    c.books.save_cost_centre(e);
    c.ledger("Salary Payable", "Current Liabilities");
    Ledger head;
    head.name = "Basic Salary";
    head.grp = c.group("Indirect Expenses");
    head.payhead_type = "Earnings for Employees";
    head.cost_centres = true;
    c.books.save_ledger(head);
    c.ledger("Commission", "Indirect Incomes");
    c.ledger("HDFC Bank", "Bank Accounts");
    c.item("Gadget");
}

std::vector<std::string> numbers(Books& b) {
    std::vector<std::string> out;
    Stmt s(b.db, "SELECT number FROM vouchers ORDER BY id");
    while (s.step()) out.push_back(column_text(s.stmt, 0));
    return out;
}

}  // namespace

// Both windows open a new receipt and show the same number. The second to save does not lose
// its receipt: an automatic number the user left as it was is taken afresh inside the save, and
// the message says which it became. A number the user typed is kept, and refused in plain words
// when the other window has it.
TEST(TwoWindows, NewVouchersOfBothWindowsAreKeptUnderTheirOwnNumbers) {
    for (const std::string method : {"Automatic", "Multi-user Auto", "Automatic (Manual Override)"}) {
        SCOPED_TRACE(method);
        VoucherApp a([&](CompanyFixture& c) { receipts_company(c, method); });
        OtherWindow b(a);
        VoucherScreen* sa = a.open("Receipt");
        VoucherScreen* sb = b.open("Receipt");
        ASSERT_NE(sa, nullptr);
        ASSERT_NE(sb, nullptr);
        EXPECT_EQ(sa->number, "1");
        EXPECT_EQ(sb->number, "1");
        fill(a, "100");
        fill(b, "200");
        b.accept();
        EXPECT_EQ(b.app.message_text, "Saved Receipt No. 1");
        a.accept();
        EXPECT_EQ(a.app.message_text,
                  "Saved Receipt as No. 2 (the screen showed No. 1: another window saved or renumbered Receipt "
                  "meanwhile)");
        EXPECT_EQ(numbers(a.books()), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(a.count("SELECT amount FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE v.number='2' AND "
                          "e.amount>0"),
                  10000);
        EXPECT_EQ(sa->number, "3");  // the next receipt

        if (method == "Automatic (Manual Override)") {
            // A typed number stays as typed: taken by the other window, it is refused and can be
            // changed.
            EXPECT_EQ(sb->number, "2");
            fill(b, "300");
            ASSERT_TRUE(b.type("no", "1"));
            b.accept();
            EXPECT_EQ(sb->error, "Duplicate voucher number '1' for Receipt");
            ASSERT_TRUE(b.type("no", "7"));
            b.accept();
            EXPECT_EQ(b.app.message_text, "Saved Receipt No. 7");
        }
    }
}

// An invoice's own bill is named after its number: when the number is taken afresh, the bill
// follows it.
TEST(TwoWindows, ABillNamedAfterTheNumberFollowsTheNumberTakenAfresh) {
    VoucherApp a([](CompanyFixture& c) {
        gst_company(c);
        Ledger party = *c.books.ledger_by_name("Jain Stores");
        party.billwise = true;
        c.books.save_ledger(party);
    });
    OtherWindow b(a);
    VoucherScreen* sa = a.open("Sales");
    VoucherScreen* sb = b.open("Sales");
    ASSERT_NE(sa, nullptr);
    ASSERT_NE(sb, nullptr);
    for (auto* s : {sa, sb}) {
        s->acc_invoice = true;
        s->party = "Jain Stores";
        s->lines.insert(s->lines.begin(), LedgerLine{});
        s->lines[0].ledger = "Sales";
        s->lines[0].amount = "1,000.00";
        s->lines[0].manual = true;
        for (LedgerLine& l : s->lines)
            if (l.auto_) l.amount.clear(), l.manual = true;
    }
    sa->party_bills = {BillAlloc{0, "New Ref", "1", 0, 100000}};
    sa->party_bills_set = true;
    b.accept();
    EXPECT_EQ(b.app.message_text, "Saved Sales No. 1");
    a.accept();
    EXPECT_EQ(a.app.message_text,
              "Saved Sales as No. 2 (the screen showed No. 1: another window saved or renumbered Sales meanwhile)");
    std::multiset<std::string> bills;
    Stmt s(a.books().db, "SELECT name FROM bills WHERE ledger=?");
    s.bind(a.ledger_id("Jain Stores"));
    while (s.step()) bills.insert(column_text(s.stmt, 0));
    EXPECT_EQ(bills, (std::multiset<std::string>{"1", "2"}));
}

// B alters a receipt that A has open for alteration too; A's save is refused, its typed change
// stays on the screen, and B's change stays in the books. Deleted meanwhile, the same.
TEST(TwoWindows, AnAlterationGoesOnlyOverTheVersionItWasOpenedFrom) {
    VoucherApp a([](CompanyFixture& c) {
        receipts_company(c, "Automatic");
        Voucher v = c.voucher("Receipt", 20260410, {c.entry(c.books.ledger_by_name("Cash")->id, 50000),
                                                   c.entry(c.books.ledger_by_name("Commission")->id, -50000)});
        c.books.save_voucher(v);
    });
    OtherWindow b(a);
    const int64_t id = a.last_voucher();
    VoucherScreen* sa = a.open("Receipt", id);
    VoucherScreen* sb = b.open("Receipt", id);
    ASSERT_NE(sa, nullptr);
    ASSERT_NE(sb, nullptr);
    ASSERT_TRUE(b.type("narr", "Changed in B"));
    b.accept();
    ASSERT_EQ(b.app.message_text, "Altered Receipt No. 1") << sb->error;

    ASSERT_TRUE(a.type("narr", "Paid by cheque"));
    a.accept();
    ASSERT_EQ(a.screen(), sa);  // still open, with what was typed
    EXPECT_EQ(sa->error, kVoucherChangedElsewhere);
    EXPECT_EQ(sa->narration, "Paid by cheque");
    EXPECT_EQ(a.books().load_voucher(id).narration, "Changed in B");

    b.app.books.delete_voucher(id);
    sa->error.clear();
    a.accept();
    EXPECT_EQ(sa->error, kVoucherDeletedElsewhere);
    EXPECT_EQ(a.screen(), sa);
    EXPECT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), 0);

    // Opened after the other window's change, an alteration saves as ever.
    Voucher again = a.co.voucher("Receipt", 20260411, {CompanyFixture::entry(a.ledger_id("Cash"), 100),
                                                      CompanyFixture::entry(a.ledger_id("Commission"), -100)});
    const int64_t second = b.app.books.save_voucher(again);
    a.app.pop();
    VoucherScreen* s2 = a.open("Receipt", second);
    ASSERT_TRUE(a.type("narr", "Kept"));
    a.accept();
    EXPECT_EQ(a.app.message_text, "Altered Receipt No. 1");  // the deleted one's number, free again
    EXPECT_EQ(a.books().load_voucher(second).narration, "Kept");
    (void)s2;
}

// A has a receipt open for alteration; B deletes it and enters the same receipt again, which
// takes an id of its own: A's save is refused as of a deleted voucher and B's receipt is kept
// as B entered it, where A's alteration used to go over it.
TEST(TwoWindows, AnAlterationOfAVoucherDeletedAndEnteredAgainIsRefused) {
    auto receipt = [](CompanyFixture& c, Books& b) {
        return c.voucher("Receipt", 20260410, {c.entry(b.ledger_by_name("Cash")->id, 50000),
                                               c.entry(b.ledger_by_name("Commission")->id, -50000)});
    };
    VoucherApp a([&](CompanyFixture& c) {
        receipts_company(c, "Automatic");
        Voucher v = receipt(c, c.books);
        c.books.save_voucher(v);
    });
    OtherWindow b(a);
    const int64_t id = a.last_voucher();
    VoucherScreen* sa = a.open("Receipt", id);
    ASSERT_NE(sa, nullptr);
    b.app.books.delete_voucher(id);
    Voucher again = receipt(a.co, b.app.books);
    const int64_t entered = b.app.books.save_voucher(again);
    EXPECT_NE(entered, id);

    ASSERT_TRUE(a.type("narr", "Paid by cheque"));
    a.accept();
    EXPECT_EQ(sa->error, kVoucherDeletedElsewhere);
    EXPECT_EQ(a.screen(), sa);
    EXPECT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), 1);
    EXPECT_EQ(a.books().load_voucher(entered).narration, "");
}

// The refusal of an alteration that the other window changed meanwhile, given while the Ship To
// list is open beside it in the least window: every word of it drawn whole, beside the list and
// never over it.
TEST(TwoWindows, TheRefusalIsReadWholeBesideAnOpenList) {
    VoucherApp a(gst_company);
    VoucherScreen* made = a.open("Sales");
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(a.type("party", "Jain Stores"));
    ASSERT_TRUE(a.type("sl", "Sales"));
    ASSERT_TRUE(a.type("i0:item", "Widget"));
    ASSERT_TRUE(a.type("i0:qty", "2"));
    ASSERT_TRUE(a.type("i0:rate", "150"));
    a.accept();
    const int64_t id = a.last_voucher();
    ASSERT_GT(id, 0) << made->error;
    while (a.app.top() && dynamic_cast<VoucherScreen*>(a.app.top())) a.app.pop();

    OtherWindow b(a);
    VoucherScreen* sa = a.open("Sales", id);
    VoucherScreen* sb = b.open("Sales", id);
    ASSERT_NE(sa, nullptr);
    ASSERT_NE(sb, nullptr);
    ASSERT_TRUE(b.type("narr", "Changed in B"));
    b.accept();
    ASSERT_TRUE(a.type("narr", "Sent by road"));
    sa->focus("ship");
    a.accept();
    ASSERT_EQ(sa->error, kVoucherChangedElsewhere);
    sa->focus("ship");
    ASSERT_TRUE(sa->focus_has_list());

    RecordingCanvas canvas(900, 600);
    a.app.paint(canvas);
    const auto* list_title = canvas.find_text("Ship To (blank = same as party)");
    ASSERT_NE(list_title, nullptr);
    const auto lines = lines_drawn_whole(canvas, kVoucherChangedElsewhere);
    ASSERT_FALSE(lines.empty()) << "the refusal is not drawn whole";
    for (const auto* t : lines) {
        EXPECT_LT(screen_rules::ink(*t).right, list_title->box.left) << t->text;  // beside the list
        EXPECT_EQ(t->colour, Theme::error);
    }
    for (const std::string& fault : screen_rules::faults_of(canvas, lines)) ADD_FAILURE() << fault;
    // The band stays off the list: its title is not covered.
    for (const auto& fill : canvas.fills()) {
        if (fill.colour == Theme::error_background) {
            EXPECT_LE(fill.rect.right, list_title->box.left - 10);
        }
    }
}

// A renumbers the receipts with a prefix while B's receipt shows the old style: B's save takes
// the number as the type is numbered now.
TEST(TwoWindows, ASaveNumbersAsTheTypeIsNumberedInTheBooksThen) {
    VoucherApp a([](CompanyFixture& c) {
        receipts_company(c, "Automatic");
        Voucher v = c.voucher("Receipt", 20260410, {c.entry(c.books.ledger_by_name("Cash")->id, 100),
                                                   c.entry(c.books.ledger_by_name("Commission")->id, -100)});
        c.books.save_voucher(v);
    });
    OtherWindow b(a);
    VoucherScreen* sb = b.open("Receipt");
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(sb->number, "2");
    VoucherType t = *a.books().vtype_by_name("Receipt");
    t.prefix = "INV/";
    int renumbered = 0;
    a.books().save_vtype(t, &renumbered);
    EXPECT_EQ(renumbered, 1);
    fill(b, "5");
    b.accept();
    EXPECT_EQ(b.app.message_text,
              "Saved Receipt as No. INV/2 (the screen showed No. 2: another window saved or renumbered Receipt "
              "meanwhile)");
    EXPECT_EQ(sb->number, "INV/3");
    EXPECT_EQ(numbers(a.books()), (std::vector<std::string>{"INV/1", "INV/2"}));
}

// A ledger made in the other window after this window's voucher opened is found when its name
// is typed, without a refresh; so is the company's new name, on the next key.
TEST(TwoWindows, MastersAndDetailsOfTheOtherWindowAreSeen) {
    VoucherApp a([](CompanyFixture& c) { receipts_company(c, "Automatic"); });
    OtherWindow b(a);
    VoucherScreen* sa = a.open("Receipt");
    ASSERT_NE(sa, nullptr);
    Ledger joshi;
    joshi.name = "Joshi Traders";
    joshi.grp = b.app.books.group_by_name("Sundry Debtors")->id;
    b.app.books.save_ledger(joshi);
    ASSERT_TRUE(a.type("l0:led", "Joshi Traders")) << sa->error;
    ASSERT_TRUE(a.type("l0:amt", "10"));
    a.accept();
    EXPECT_EQ(a.app.message_text, "Saved Receipt No. 1");

    CompanyInfo renamed = b.app.books.info;
    renamed.name = "Joshi & Sons";
    b.app.books.alter_company(renamed);
    a.app.key(Key{vk::Escape, 0, false, false, false});
    EXPECT_EQ(a.books().info.name, "Joshi & Sons");
    EXPECT_TRUE(a.drawn("Joshi & Sons"));
}

// B saves a receipt dated later than A's working date; A's later save of an earlier date leaves
// the stored working date where B put it.
TEST(TwoWindows, TheWorkingDateOnlyMovesForward) {
    VoucherApp a([](CompanyFixture& c) { receipts_company(c, "Automatic"); });
    a.books().today = 20260416;
    OtherWindow b(a);
    b.open("Receipt");
    ASSERT_TRUE(b.type("date", "23-4-2026"));
    fill(b, "1");
    b.accept();
    EXPECT_EQ(a.books().meta("today"), "20260423");
    a.open("Receipt");
    ASSERT_TRUE(a.type("date", "18-4-2026"));
    fill(a, "1");
    a.accept();
    EXPECT_EQ(a.books().meta("today"), "20260423");
    EXPECT_EQ(a.books().today, 20260418);  // this window's own date follows its own voucher
}

// B changes the company's GSTIN while A has the company's alteration form (or its features) open:
// A's save is refused, and B's GSTIN stays. Opened afresh, A's form shows it and saves.
TEST(TwoWindows, CompanyDetailsGoOnlyOverWhatTheFormWasOpenedOn) {
    for (const bool features : {false, true}) {
        SCOPED_TRACE(features ? "features (F11)" : "company alteration (Alt+F3)");
        VoucherApp a([](CompanyFixture& c) {
            c.books.info.state = "Maharashtra";
            c.books.alter_company(c.books.info);
        });
        OtherWindow b(a);
        auto open_form = [&] {
            a.app.push(features ? a.app.hooks.features(a.app) : a.app.hooks.company_form(a.app, true));
            return dynamic_cast<FormEditor*>(a.app.top());
        };
        FormEditor* f = open_form();
        ASSERT_NE(f, nullptr);
        CompanyInfo changed = b.app.books.info;
        changed.gstin = "27AAPFU0939F1ZV";
        b.app.books.alter_company(changed);
        if (!features) f->values["name"] = "Renamed Here";
        a.accept();
        ASSERT_EQ(a.app.top(), f);
        EXPECT_EQ(f->error, kDetailsChangedElsewhere);
        EXPECT_EQ(a.books().meta("gstin"), "27AAPFU0939F1ZV");
        EXPECT_NE(a.books().meta("name"), "Renamed Here");
        a.app.pop();

        f = open_form();
        ASSERT_NE(f, nullptr);
        if (!features) f->values["name"] = "Renamed Here";
        a.accept();
        EXPECT_NE(a.app.top(), f) << f->error;
        EXPECT_EQ(a.books().meta("gstin"), "27AAPFU0939F1ZV");
        if (!features) {
            EXPECT_EQ(a.books().meta("name"), "Renamed Here");
        }
    }
}

// B renames masters that A's open voucher names (a party, a sales ledger, an item, a godown, an
// account, a line's ledger, an employee and a pay head): they are the same masters under new
// names, so A's voucher shows the new names and saves on those masters.
TEST(TwoWindows, AVoucherFollowsMastersRenamedInTheOtherWindow) {
    struct Case {
        const char* type;
        std::vector<std::pair<const char*, const char*>> typed;  // cell, text
        std::vector<std::tuple<MasterKind, const char*, const char*>> renamed;
        std::vector<std::string> entries;  // the saved voucher's, by the masters' names now
    };
    const Case cases[] = {
        {"Sales",
         {{"party", "Jain Stores"}, {"sl", "Sales"}, {"i0:item", "Widget"}, {"i0:god", "South"}, {"i0:qty", "2"},
          {"i0:rate", "100"}},
         {{MasterKind::ledger, "Jain Stores", "Jain & Sons"},
          {MasterKind::ledger, "Sales", "Sales Local"},
          {MasterKind::item, "Widget", "Steel Rod"},
          {MasterKind::godown, "South", "South Yard"}},
         {"Jain & Sons 23600", "Sales Local -20000", "CGST -1800", "SGST -1800"}},
        {"Receipt",
         {{"acct", "HDFC Bank"}, {"l0:led", "Commission"}, {"l0:amt", "75"}},
         {{MasterKind::ledger, "HDFC Bank", "HDFC Current"}, {MasterKind::ledger, "Commission", "Brokerage"}},
         {"Brokerage -7500", "HDFC Current 7500"}},
        {"Payroll",
         {{"acct", "Salary Payable"}, {"p0:emp", "Asha"}, {"p0:head", "Basic Salary"}, {"p0:amt", "900"}},
         {{MasterKind::cost_centre, "Asha", "Asha Rao"}, {MasterKind::ledger, "Basic Salary", "Basic Pay"}},
         {"Basic Pay 90000", "Salary Payable -90000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        VoucherApp a([](CompanyFixture& f) {
            gst_company(f);
            payroll_masters(f);
            VoucherType receipt = *f.books.vtype_by_name("Receipt");
            receipt.single_entry = true;
            f.books.save_vtype(receipt);
        });
        OtherWindow b(a);
        VoucherScreen* sa = a.open(c.type);
        ASSERT_NE(sa, nullptr);
        for (const auto& [cell, text] : c.typed) ASSERT_TRUE(a.type(cell, text)) << cell << ": " << sa->error;
        for (const auto& [kind, from, to] : c.renamed) rename_master(b.app.books, kind, from, to);
        a.app.key(Key{0x10, 0, false, false, false});  // any key: the window follows the file
        for (const auto& [kind, from, to] : c.renamed) EXPECT_TRUE(a.drawn(to)) << to;
        a.accept();
        ASSERT_EQ(a.app.message_text.rfind("Saved " + std::string(c.type) + " No. 1", 0), 0u) << sa->error;
        std::vector<std::string> got = a.entries(a.last_voucher());
        std::sort(got.begin(), got.end());
        std::vector<std::string> want = c.entries;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        if (std::string(c.type) == "Sales") {
            Stmt s(a.books().db, "SELECT i.item, i.godown FROM inv i");
            ASSERT_TRUE(s.step());
            EXPECT_EQ(sqlite3_column_int64(s.stmt, 0), a.books().item_by_name("Steel Rod")->id);
            EXPECT_EQ(sqlite3_column_int64(s.stmt, 1), a.books().godown_by_name("South Yard")->id);
        }
    }
}

// B deletes masters that A's open voucher names and no voucher uses: A's save is refused in
// words that say so, nothing is saved, and once another is chosen the voucher saves. A line's
// godown stays to be chosen even when one godown is left.
TEST(TwoWindows, AMasterDeletedInTheOtherWindowIsRefusedInWordsThatSaySo) {
    struct Case {
        const char* deleted_kind;
        std::vector<const char*> deleted;
        const char* refusal;
        std::pair<const char*, const char*> chosen;  // cell, text
    };
    const Case cases[] = {
        {"ledger", {"Delhi Mart"}, "Ledger 'Delhi Mart' was deleted in another window - choose another ledger",
         {"party", "Jain Stores"}},
        {"item", {"Gadget"}, "Stock item 'Gadget' was deleted in another window - choose another stock item",
         {"i0:item", "Widget"}},
        {"godown", {"South", "North"}, "Godown 'South' was deleted in another window - choose another godown",
         {"i0:god", "Main Location"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        VoucherApp a([](CompanyFixture& f) {
            gst_company(f);
            payroll_masters(f);
        });
        OtherWindow b(a);
        VoucherScreen* sa = a.open("Sales");
        ASSERT_NE(sa, nullptr);
        const std::string item = std::string(c.deleted_kind) == "item" ? "Gadget" : "Widget";
        for (const auto& [cell, text] : std::vector<std::pair<std::string, std::string>>{
                 {"party", "Delhi Mart"}, {"sl", "Sales"}, {"i0:item", item}, {"i0:god", "South"}, {"i0:qty", "1"},
                 {"i0:rate", "50"}})
            ASSERT_TRUE(a.type(cell, text)) << cell << ": " << sa->error;
        for (const char* name : c.deleted) {
            const std::string kind = c.deleted_kind;
            Books& bb = b.app.books;
            const int64_t id = kind == "ledger" ? bb.ledger_by_name(name)->id
                               : kind == "item" ? bb.item_by_name(name)->id
                                                : bb.godown_by_name(name)->id;
            bb.delete_master(kind, id);
        }
        a.accept();
        EXPECT_EQ(sa->error, c.refusal);
        EXPECT_EQ(a.screen(), sa);
        EXPECT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), 0);
        if (std::string(c.deleted_kind) == "godown") {
            EXPECT_GE(sa->find_cell("i0:god"), 0) << "no godown to choose";
        }

        ASSERT_TRUE(a.type(c.chosen.first, c.chosen.second)) << sa->error;
        a.accept();
        EXPECT_EQ(a.app.message_text, "Saved Sales No. 1") << sa->error;
        EXPECT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), 1);
    }
}

namespace {

// A Payment of 1,000 to Rent allocated whole to the centre, left open; null (with the test's
// failure) when any step of it is refused.
VoucherScreen* payment_allocated_to(VoucherApp& a, const std::string& centre) {
    VoucherScreen* s = a.open("Payment");
    if (!s || !a.type("l0:led", "Rent") || !a.type("l0:amt", "1000")) return nullptr;
    auto* g = dynamic_cast<GridPopup*>(a.app.top());
    if (!g || !type_into(g, "0:cc", centre)) return nullptr;
    g->accept();
    EXPECT_EQ(a.screen(), s) << g->error;
    return a.screen() == s ? s : nullptr;
}

// Cost centres on, and a Rent ledger whose lines are allocated to them.
void rent_by_centres(CompanyFixture& f) {
    f.books.set_meta("f_costcentre", "1");
    f.ledger("Rent", "Indirect Expenses");
    Ledger rent = *f.books.ledger_by_name("Rent");
    rent.cost_centres = true;
    f.books.save_ledger(rent);
}

}  // namespace

// A's payment allocates its line to a cost centre, held by id, that B then deletes (no voucher
// uses it): A's save names the centre as A read it and says it was deleted in another window,
// nothing is saved, and the line keeps its ledger and amount; its allocations show the centre
// and refuse it the same way; once another centre is allocated the payment saves.
TEST(TwoWindows, ACostCentreDeletedInTheOtherWindowIsRefusedByName) {
    VoucherApp a([](CompanyFixture& f) {
        rent_by_centres(f);
        f.cost_centre("Delhi Branch");
        f.cost_centre("Mumbai Branch");
    });
    a.books().today = 20260601;
    OtherWindow b(a);
    VoucherScreen* sa = payment_allocated_to(a, "Delhi Branch");
    ASSERT_NE(sa, nullptr);
    ASSERT_EQ(sa->lines[0].ccs.size(), 1u);

    b.app.books.delete_master("cc", b.app.books.cost_centre_by_name("Delhi Branch")->id);
    a.accept();
    EXPECT_EQ(sa->error, "Cost centre 'Delhi Branch' was deleted in another window - choose another cost centre");
    EXPECT_EQ(a.screen(), sa);
    EXPECT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), 0);
    EXPECT_EQ(sa->lines[0].ledger, "Rent");
    EXPECT_EQ(sa->lines[0].amount, "1,000.00");
    EXPECT_EQ(sa->lines[0].ccs.size(), 1u);

    // The allocation shows the centre it had, refused the same way until another is chosen.
    sa->cc_popup(0);
    auto* g = dynamic_cast<GridPopup*>(a.app.top());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->rows.size(), 1u);
    EXPECT_EQ(g->rows[0]["cc"], "Delhi Branch");
    g->accept();
    EXPECT_EQ(g->error, "Cost centre 'Delhi Branch' was deleted in another window - choose another cost centre");
    ASSERT_EQ(a.app.top(), g);
    ASSERT_TRUE(type_into(g, "0:cc", "Mumbai Branch"));
    g->accept();
    ASSERT_EQ(a.screen(), sa) << g->error;
    a.accept();
    EXPECT_EQ(a.app.message_text.rfind("Saved Payment No. 1", 0), 0u) << sa->error;
    const Voucher saved = a.books().load_voucher(a.last_voucher());
    ASSERT_EQ(saved.entries[0].ccs.size(), 1u);
    EXPECT_EQ(saved.entries[0].ccs[0].cc, a.books().cost_centre_by_name("Mumbai Branch")->id);
}

// B deletes an unused voucher type while A has a new voucher of it open: A is told the type
// was deleted, its header shows no number the save would not take (the type's own No. 1 is
// Sales' too), and the voucher goes on under another type.
TEST(TwoWindows, AVoucherTypeDeletedInTheOtherWindowIsSaid) {
    VoucherApp a([](CompanyFixture& f) {
        gst_company(f);
        VoucherType cash;
        cash.name = "Cash Sales";
        cash.base = "Sales";
        cash.numbering = "Automatic";
        f.books.save_vtype(cash);
        Voucher v = f.voucher("Sales", 20260410,
                              {f.entry(f.books.ledger_by_name("Jain Stores")->id, -1000),
                               f.entry(f.books.ledger_by_name("Sales")->id, 1000)});
        v.party = f.books.ledger_by_name("Jain Stores")->id;
        f.books.save_voucher(v);
    });
    OtherWindow b(a);
    VoucherScreen* sa = a.open("Cash Sales");
    ASSERT_NE(sa, nullptr);
    EXPECT_EQ(sa->number, "1");
    ASSERT_TRUE(a.type("party", "Jain Stores"));
    ASSERT_TRUE(a.type("sl", "Sales"));
    ASSERT_TRUE(a.type("i0:item", "Widget"));
    ASSERT_TRUE(a.type("i0:qty", "3"));
    ASSERT_TRUE(a.type("i0:rate", "10"));
    b.app.books.delete_master("vtype", b.app.books.vtype_by_name("Cash Sales")->id);

    const std::string said =
        "Voucher type 'Cash Sales' was deleted in another window - this voucher cannot be saved under it; choose "
        "another type (F4 to F9)";
    a.app.key(Key{0x10, 0, false, false, false});
    EXPECT_EQ(sa->error, said);
    EXPECT_TRUE(a.drawn("Cash Sales"));
    EXPECT_EQ(sa->number, "") << "a number the save would not take";
    a.accept();
    EXPECT_EQ(sa->error, said);
    EXPECT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), 1);

    // F8: the same typing as a Sales invoice, under Sales' next number.
    a.app.key(Key{vk::F1 + 7, 0, false, false, false});
    VoucherScreen* sales = a.screen();
    ASSERT_NE(sales, nullptr);
    ASSERT_NE(sales, sa);
    EXPECT_EQ(sales->number, "2");
    EXPECT_EQ(sales->party, "Jain Stores");
    ASSERT_EQ(sales->items.size(), 2u);  // Widget and the blank row for the next
    EXPECT_EQ(sales->items[0].item, "Widget");
    ASSERT_TRUE(a.type("sl", "Sales"));
    a.accept();
    EXPECT_EQ(a.app.message_text, "Saved Sales No. 2") << sales->error;
}

}  // namespace two_windows_test

namespace two_windows_test {

namespace {

// In the other window's books: a new master of the kind, the newest of its table.
int64_t make_master(Books& b, const std::string& kind, const std::string& name) {
    if (kind == "ledger") {
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name(name == "Office Rent" || name == "Staff Welfare" ? "Indirect Expenses" : "Sundry Debtors")->id;
        l.state = "Rajasthan";
        return b.save_ledger(l);
    }
    if (kind == "item") {
        StockItem it;
        it.name = name;
        it.unit = b.unit_by_symbol("Nos")->id;
        it.gst_rate = name == "Copper Wire" ? 18 : 12;
        return b.save_item(it);
    }
    if (kind == "godown") {
        Godown g;
        g.name = name;
        return b.save_godown(g);
    }
    if (kind == "cc") {
        CostCentre c;
        c.name = name;
        return b.save_cost_centre(c);
    }
    VoucherType t;
    t.name = name;
    t.base = name == "Cash Sale" ? "Sales" : "Credit Note";
    t.numbering = "Automatic";
    return b.save_vtype(t);
}

}  // namespace

// B makes a master, A picks it, B deletes it as a mistake and makes another of its kind under
// another name, which takes an id of its own: A's save is refused by the name A chose, in words
// that say it was deleted, and nothing is written; the new master is never taken for it.
TEST(TwoWindows, AMasterDeletedAndAnotherMadeInItsPlaceIsNotTakenForIt) {
    struct Case {
        const char* kind;
        const char* made;
        const char* made_after;
        const char* type;
        std::vector<std::pair<const char*, const char*>> typed;  // cell, text
        const char* refusal;
    };
    const Case cases[] = {
        {"ledger", "Gupta Traders", "Zeta Agencies", "Sales",
         {{"party", "Gupta Traders"}, {"sl", "Sales"}, {"i0:item", "Widget"}, {"i0:qty", "1"}, {"i0:rate", "150"}},
         "Ledger 'Gupta Traders' was deleted in another window - choose another ledger"},
        {"ledger", "Office Rent", "Staff Welfare", "Journal",
         {{"l0:led", "Office Rent"}, {"l0:amt", "500"}, {"l1:side", "Cr"}, {"l1:led", "Cash"}},
         "Ledger 'Office Rent' was deleted in another window - choose another ledger"},
        {"item", "Copper Wire", "Zinc Bar", "Sales",
         {{"party", "Jain Stores"}, {"sl", "Sales"}, {"i0:item", "Copper Wire"}, {"i0:qty", "1"}, {"i0:rate", "150"}},
         "Stock item 'Copper Wire' was deleted in another window - choose another stock item"},
        {"godown", "North Store", "South Store", "Sales",
         {{"party", "Jain Stores"}, {"sl", "Sales"}, {"i0:item", "Widget"}, {"i0:god", "North Store"}, {"i0:qty", "1"},
          {"i0:rate", "150"}},
         "Godown 'North Store' was deleted in another window - choose another godown"},
        {"vtype", "Cash Sale", "Credit Note B", "Cash Sale",
         {{"party", "Jain Stores"}, {"sl", "Sales"}, {"i0:item", "Widget"}, {"i0:qty", "1"}, {"i0:rate", "150"}},
         "Voucher type 'Cash Sale' was deleted in another window - this voucher cannot be saved under it; choose "
         "another type (F4 to F9)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        VoucherApp a(gst_company);
        OtherWindow b(a);
        const std::string kind = c.kind;
        const int64_t made = make_master(b.app.books, kind, c.made);
        a.app.key(Key{0x10, 0, false, false, false});  // A reads the masters B wrote
        VoucherScreen* sa = a.open(c.type);
        ASSERT_NE(sa, nullptr);
        for (const auto& [cell, text] : c.typed) ASSERT_TRUE(a.type(cell, text)) << cell << ": " << sa->error;
        const int64_t vouchers = a.count("SELECT COUNT(*) FROM vouchers");

        b.app.books.delete_master(kind, made);
        const int64_t after = make_master(b.app.books, kind, c.made_after);
        EXPECT_NE(after, made) << "an id once a master's is given to another";
        a.app.key(Key{0x10, 0, false, false, false});
        // The fields keep the name typed, never the new master's.
        for (const auto& [cell, text] : c.typed) {
            if (std::string(text) != c.made) continue;
            const int at = sa->find_cell(cell);
            ASSERT_GE(at, 0) << cell;
            EXPECT_EQ(sa->cells[at].get(), c.made) << cell;
        }
        a.accept();
        EXPECT_EQ(sa->error, c.refusal);
        EXPECT_EQ(a.screen(), sa);
        EXPECT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), vouchers) << "a voucher was written";
    }
}

// A payment's allocation holds its cost centre by id: B deletes the centre A allocated to and
// makes another, and A's save is refused by the centre's name with nothing written.
TEST(TwoWindows, ACostCentreDeletedAndAnotherMadeIsNotTakenForIt) {
    VoucherApp a(rent_by_centres);
    a.books().today = 20260601;
    OtherWindow b(a);
    const int64_t east = make_master(b.app.books, "cc", "Branch East");
    a.app.key(Key{0x10, 0, false, false, false});
    VoucherScreen* sa = payment_allocated_to(a, "Branch East");
    ASSERT_NE(sa, nullptr);

    b.app.books.delete_master("cc", east);
    EXPECT_NE(make_master(b.app.books, "cc", "Branch West"), east);
    a.accept();
    EXPECT_EQ(sa->error, "Cost centre 'Branch East' was deleted in another window - choose another cost centre");
    EXPECT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), 0);
    EXPECT_EQ(a.count("SELECT COUNT(*) FROM cc_allocs"), 0);
}

}  // namespace two_windows_test

namespace two_windows_test {

namespace {

// The sale of the example on A's screen: 2 Widgets at 400.00 to a party of the
// company's state, 944.00 with CGST and SGST.
VoucherScreen* widget_sale(VoucherApp& a, const std::string& party = "Jain Stores", const std::string& item = "Widget",
                           const std::string& qty = "2", const std::string& rate = "400",
                           const std::vector<std::pair<std::string, std::string>>& more = {}) {
    VoucherScreen* s = a.open("Sales");
    if (!s) return nullptr;
    std::vector<std::pair<std::string, std::string>> typed{
        {"party", party}, {"sl", "Sales"}, {"i0:item", item}, {"i0:qty", qty}, {"i0:rate", rate}};
    typed.insert(typed.end(), more.begin(), more.end());
    for (const auto& [cell, text] : typed)
        if (!a.type(cell, text)) ADD_FAILURE() << cell << ": " << s->error;
    RecordingCanvas shown(1200, 800);  // what the user has seen
    a.app.paint(shown);
    return s;
}

// The invoice's total as drawn.
std::string drawn_total(VoucherApp& a) {
    RecordingCanvas canvas(1200, 800);
    a.app.paint(canvas);
    for (const auto& t : canvas.texts())
        if (t.text.rfind("Total: ", 0) == 0) return t.text.substr(7);
    return "";
}

// "ledger amount" of each tax line A's screen shows, the lines out of sight left out.
std::vector<std::string> shown_taxes(VoucherScreen& s) {
    std::vector<std::string> out;
    s.relayout();
    for (const LedgerLine& l : s.lines) {
        const Ledger* led = s.app->books.ledger_by_name(l.ledger);
        if (!led || led->duty_head.empty() || !s.gst_applies(l) || amount_of(l.amount) == 0) continue;
        out.push_back(l.ledger + " " + l.amount);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// "ledger amount" of each tax entry of the voucher saved last, as positive paise.
std::vector<std::string> saved_taxes(VoucherApp& a) {
    std::vector<std::string> out;
    for (const LedgerEntry& e : a.books().load_voucher(a.last_voucher()).entries) {
        const Ledger* l = a.books().ledger_by_id(e.ledger);
        if (l && !l->duty_head.empty()) out.push_back(l->name + " " + money_text(std::llabs(e.amount), true));
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct MasterChange {
    const char* what;
    std::function<void(Books&)> change;  // in the other window
    std::string notice;                  // A's message line at its next key
    std::string total;                   // A's total after it
    std::vector<std::string> taxes;      // A's tax lines after it, and the books' after the save
    std::string item = "Widget";
    std::string rate = "400";
    std::vector<std::pair<std::string, std::string>> more = {};  // typed after the sale
    bool saved_figures_move = true;  // false: only what is drawn beside them moves
};

std::vector<MasterChange> master_changes() {
    return {
        {"the item's GST rate",
         [](Books& b) {
             StockItem it = *b.item_by_name("Widget");
             it.gst_rate = 12;
             b.save_item(it);
         },
         "Widget's GST rate was changed in another window: the total is now 896.00", "896.00",
         {"CGST 48.00", "SGST 48.00"}},
        {"the party's state",
         [](Books& b) {
             Ledger l = *b.ledger_by_name("Jain Stores");
             l.state = "Delhi";
             b.save_ledger(l);
         },
         "Jain Stores' state was changed in another window: the total stays 944.00", "944.00", {"IGST 144.00"}},
        {"the company's state",
         [](Books& b) {
             CompanyInfo info = b.info;
             info.state = "Delhi";
             info.gstin = "07AAAAA0000A1Z7";
             b.alter_company(info);
         },
         "The company's state and GSTIN were changed in another window: the total stays 944.00", "944.00",
         {"IGST 144.00"}},
        {"an item deleted and made again under its name",
         [](Books& b) {
             b.delete_master("item", b.item_by_name("Copper Wire")->id);
             StockItem it;
             it.name = "Copper Wire";
             it.unit = b.unit_by_symbol("Nos")->id;
             it.gst_rate = 12;
             b.save_item(it);
         },
         "Copper Wire was deleted and made again in another window: the total is now 168.00", "168.00",
         {"CGST 9.00", "SGST 9.00"}, "Copper Wire", "150"},
        {"the party deleted and made again under another group",
         [](Books& b) {
             b.delete_master("ledger", b.ledger_by_name("Jain Stores")->id);
             Ledger l;
             l.name = "Jain Stores";
             l.grp = b.group_by_name("Sundry Creditors")->id;
             l.state = "Delhi";
             b.save_ledger(l);
         },
         "Jain Stores was deleted and made again in another window: the total stays 944.00", "944.00",
         {"IGST 144.00"}},
        {"a duty ledger's rate",
         [](Books& b) {
             Ledger l = *b.ledger_by_name("Compensation Cess");
             l.duty_rate = 2;
             b.save_ledger(l);
         },
         "Compensation Cess' rate of duty was changed in another window: the total is now 960.00", "960.00",
         {"CGST 72.00", "Compensation Cess 16.00", "SGST 72.00"}, "Widget", "400", {{"x0:led", "Compensation Cess"}}},
        {"the item's HSN code, drawn under the tax lines",
         [](Books& b) {
             StockItem it = *b.item_by_name("Widget");
             it.hsn = "8473";
             b.save_item(it);
         },
         "Widget's HSN/SAC was changed in another window: the total stays 944.00", "944.00",
         {"CGST 72.00", "SGST 72.00"}, "Widget", "400", {}, false},
    };
}

void copper_wire(CompanyFixture& c) {
    gst_company(c);
    Ledger cess;
    cess.name = "Compensation Cess";
    cess.grp = c.group("Duties & Taxes");
    cess.duty_head = "Cess";
    cess.duty_rate = 1;
    c.books.save_ledger(cess);
    c.item("Copper Wire");
    StockItem it = *c.books.item_by_name("Copper Wire");
    it.gst_rate = 18;
    it.unit = c.books.unit_by_symbol("Nos")->id;
    c.books.save_item(it);
}

}  // namespace

// A has a sale on its screen when another window changes a master its figures come from. At
// A's next key the tax lines, the total and every figure are worked out again, the message line
// says which master changed and what the total became, and the save writes what is shown. When
// the change arrives with the very key that saves, nothing is saved and the screen says so; the
// next Ctrl+A saves what it now shows.
TEST(TwoWindows, FiguresFollowAMasterChangedInTheOtherWindowAndTheMessageSaysWhich) {
    for (const bool with_the_save : {false, true})
        for (const MasterChange& c : master_changes()) {
            SCOPED_TRACE(std::string(c.what) + (with_the_save ? ", with the saving key" : ", then a key"));
            VoucherApp a(copper_wire);
            OtherWindow b(a);
            VoucherScreen* sa = widget_sale(a, "Jain Stores", c.item, c.item == "Widget" ? "2" : "1", c.rate, c.more);
            ASSERT_NE(sa, nullptr);
            c.change(b.app.books);
            if (with_the_save && !c.saved_figures_move) {
                // Nothing the save writes moved: it saves what is shown, and says what moved.
                a.accept();
                EXPECT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), 1) << sa->error;
                EXPECT_EQ(saved_taxes(a), c.taxes);
                continue;
            }
            if (with_the_save) {
                a.accept();
                EXPECT_EQ(sa->error,
                          "Nothing was saved - " + c.notice + ". Press Ctrl+A again to save the voucher as it now stands");
                EXPECT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), 0);
            } else {
                a.app.key(Key{0x10, 0, false, false, false});  // any key
            }
            EXPECT_EQ(a.app.message_text, c.notice);
            EXPECT_TRUE(a.app.message_error);
            EXPECT_EQ(drawn_total(a), c.total);
            EXPECT_EQ(shown_taxes(*sa), c.taxes);
            a.accept();
            ASSERT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), 1) << sa->error;
            EXPECT_EQ(money_text(std::llabs(a.books().load_voucher(a.last_voucher()).entries[0].amount)), c.total);
            EXPECT_EQ(saved_taxes(a), c.taxes);
        }
}

// A change of a master the voucher names that moves nothing on the screen (the party's GSTIN on
// a sale the screen shows no differently) is no news: no message, and the key that brings it
// saves.
TEST(TwoWindows, AMasterChangeThatMovesNothingShownIsNoNews) {
    VoucherApp a(copper_wire);
    OtherWindow b(a);
    VoucherScreen* sa = widget_sale(a);
    ASSERT_NE(sa, nullptr);
    Ledger party = *b.app.books.ledger_by_name("Jain Stores");
    party.gstin = "08AABCJ1234K1Z" + std::string(1, gstin_check_char("08AABCJ1234K1Z"));
    b.app.books.save_ledger(party);
    a.accept();
    EXPECT_EQ(a.app.message_text, "Saved Sales No. 1") << sa->error;
    EXPECT_EQ(saved_taxes(a), (std::vector<std::string>{"CGST 72.00", "SGST 72.00"}));
}

// "Accept?" was asked over the figures as they stood; a change that another window commits
// before the answer is worked out on the screen under the question, and the answer saves
// nothing: it would have written figures other than those the question was asked over.
TEST(TwoWindows, AnAcceptAnsweredAfterAMasterChangedSavesNothing) {
    VoucherApp a(copper_wire);
    OtherWindow b(a);
    VoucherScreen* sa = widget_sale(a);
    ASSERT_NE(sa, nullptr);
    sa->accept();  // Enter at the end: "Accept?"
    ASSERT_NE(a.app.top(), sa);
    master_changes()[0].change(b.app.books);
    // Another window's commit slips in between the answer's key and the save's write lock.
    a.books().follow_file();
    a.app.key(Key{0, u'y', false, false, false});
    EXPECT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), 0);
    EXPECT_EQ(sa->error, "Nothing was saved - Widget's GST rate was changed in another window: the total is now "
                         "896.00. Press Ctrl+A again to save the voucher as it now stands");
    a.accept();
    ASSERT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), 1) << sa->error;
    EXPECT_EQ(saved_taxes(a), (std::vector<std::string>{"CGST 48.00", "SGST 48.00"}));
}

}  // namespace two_windows_test

namespace two_windows_test {

// A payroll's employer's contribution is owed to the ledger its pay head names: B points the
// pay head at another ledger while A's payroll is on the screen. The key that brings the change
// saves nothing and says so; the next saves the contribution where the pay head now says.
TEST(TwoWindows, APayrollFollowsAPayHeadChangedInTheOtherWindow) {
    VoucherApp a([](CompanyFixture& c) {
        payroll_masters(c);
        c.ledger("PF Payable", "Duties & Taxes");
        c.ledger("ESI Payable", "Duties & Taxes");
        Ledger head;
        head.name = "Employer PF";
        head.grp = c.group("Indirect Expenses");
        head.payhead_type = "Employer's Statutory Contributions";
        head.cost_centres = true;
        head.payhead_payable = c.books.ledger_by_name("PF Payable")->id;
        c.books.save_ledger(head);
    });
    OtherWindow b(a);
    VoucherScreen* sa = a.open("Payroll");
    ASSERT_NE(sa, nullptr);
    for (const auto& [cell, text] : std::vector<std::pair<std::string, std::string>>{{"acct", "Salary Payable"},
                                                                                      {"p0:emp", "Asha"},
                                                                                      {"p0:head", "Basic Salary"},
                                                                                      {"p0:amt", "900"},
                                                                                      {"p1:emp", "Asha"},
                                                                                      {"p1:head", "Employer PF"},
                                                                                      {"p1:amt", "100"}})
        ASSERT_TRUE(a.type(cell, text)) << cell << ": " << sa->error;
    RecordingCanvas shown(1200, 800);
    a.app.paint(shown);

    Ledger head = *b.app.books.ledger_by_name("Employer PF");
    head.payhead_payable = b.app.books.ledger_by_name("ESI Payable")->id;
    b.app.books.save_ledger(head);
    a.accept();
    EXPECT_EQ(sa->error,
              "Nothing was saved - Employer PF's payable ledger was changed in another window: the net pay stays "
              "900.00. Press Ctrl+A again to save the voucher as it now stands");
    EXPECT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), 0);
    a.accept();
    ASSERT_EQ(a.count("SELECT COUNT(*) FROM vouchers"), 1) << sa->error;
    std::vector<std::string> got = a.entries(a.last_voucher());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Basic Salary 90000", "ESI Payable -10000", "Employer PF 10000",
                                             "Salary Payable -90000"}));
}

}  // namespace two_windows_test
