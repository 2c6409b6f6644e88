// Generate Sales while another window changes the masters the invoices were worked out from:
// the preview says which master changed and refuses to save invoices whose figures the books
// no longer work out, at the key, under the save's write lock and while the run is still
// being made; a master deleted there keeps its name on the preview and is refused by name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/menu_screen.h"
#include "tests/support/canvas_queries.h"
#include "tests/support/master_rename.h"
#include "tests/support/sales_app.h"

namespace generated_sales_masters_test {

namespace {

Key vkey(int code, bool ctrl = false) { return Key{code, 0, ctrl, false, false}; }

// A shop with a customer of the company's own state, and an empty godown first by name: the
// one the invoices' lines go to.
void with_customer(CompanyFixture& co) {
    Ledger l;
    l.name = "Gupta Traders";
    l.grp = co.books.group_by_name("Sundry Debtors")->id;
    l.state = co.books.info.state;
    co.books.save_ledger(l);
    Godown g;
    g.name = "A Shop";
    co.books.save_godown(g);
}

// A week of invoices to the customer, on the preview.
SalesPreview* plan_for_customer(SalesApp& a) {
    FormEditor* f = a.week_form("60,000", "12");
    f->values["party"] = "Gupta Traders";
    a.accept();
    a.run_progress();
    SalesPreview* p = a.preview();
    if (p && p->planner->sales.empty()) ADD_FAILURE() << "no invoice was made";
    return p;
}

// The item of the first invoice's first line: one the invoices surely sell.
std::string first_item(SalesApp& a, const SalesPreview& p) {
    return a.books().item_by_id(p.planner->sales.front().voucher.entries[1].inv.front().item)->name;
}

struct Change {
    const char* what;
    std::function<void(Books&, const std::string& item)> change;  // in the other window
    std::function<std::string(const std::string& item)> moved;    // "" for nothing to say
};

std::vector<Change> changes() {
    return {
        {"the GST rate of an item sold",
         [](Books& b, const std::string& item) {
             StockItem it = *b.item_by_name(item);
             it.gst_rate = 28;
             b.save_item(it);
         },
         [](const std::string& item) { return item + "'s GST rate was changed"; }},
        {"a GST rate in force from a day inside the run",
         [](Books& b, const std::string& item) {
             StockItem it = *b.item_by_name(item);
             it.gst_hist = "20260401|" + qty_text(it.gst_rate, "") + "|;20260404|28|";
             b.save_item(it);
         },
         [](const std::string& item) { return item + "'s GST rate was changed"; }},
        {"the party's state",
         [](Books& b, const std::string&) {
             Ledger l = *b.ledger_by_name("Gupta Traders");
             l.state = "Delhi";
             b.save_ledger(l);
         },
         [](const std::string&) { return std::string("Gupta Traders' state was changed"); }},
        {"the company's state",
         [](Books& b, const std::string&) {
             CompanyInfo info = b.info;
             info.state = "Delhi";
             b.alter_company(info);
         },
         [](const std::string&) { return std::string("The company's state was changed"); }},
        {"the CGST ledger's type of duty",
         [](Books& b, const std::string&) {
             Ledger l = *b.ledger_by_name("CGST");
             l.duty_head = "IGST";
             b.save_ledger(l);
         },
         [](const std::string&) { return std::string("CGST's type of duty was changed"); }},
        {"the party deleted",
         [](Books& b, const std::string&) { b.delete_master("ledger", b.ledger_by_name("Gupta Traders")->id); },
         [](const std::string&) { return std::string("Ledger 'Gupta Traders' was deleted"); }},
        {"the party deleted and made again",
         [](Books& b, const std::string&) {
             b.delete_master("ledger", b.ledger_by_name("Gupta Traders")->id);
             Ledger l;
             l.name = "Gupta Traders";
             l.grp = b.group_by_name("Sundry Debtors")->id;
             l.state = b.info.state;
             b.save_ledger(l);
         },
         [](const std::string&) { return std::string("Gupta Traders was deleted and made again"); }},
        {"the godown of the lines deleted",
         [](Books& b, const std::string&) { b.delete_master("godown", b.godown_by_name("A Shop")->id); },
         [](const std::string&) { return std::string("Godown 'A Shop' was deleted"); }},
        // Nothing the invoices take their figures from: they are saved as shown.
        {"the party renamed",
         [](Books& b, const std::string&) { rename_master(b, MasterKind::ledger, "Gupta Traders", "Gupta & Sons"); },
         [](const std::string&) { return std::string(); }},
        {"an item made",
         [](Books& b, const std::string&) {
             StockItem it;
             it.name = "Brass Lamp";
             it.unit = b.unit_by_symbol("Nos")->id;
             it.gst_rate = 12;
             b.save_item(it);
         },
         [](const std::string&) { return std::string(); }},
    };
}

std::string notice_of(const std::string& moved) {
    return moved + " in another window after these invoices were made: Esc and make them again";
}
std::string refusal_of(const std::string& moved) {
    return "Nothing was saved - " + moved + " in another window after the invoices were made: make them again";
}

}  // namespace

// The preview is on the screen when another window changes a master. At the next key the
// message line says which master and what became of it, and Ctrl+A saves nothing; a Ctrl+A that
// is itself the next key does the same. Changes the invoices' figures do not depend on leave
// the save as it was.
TEST(GeneratedSalesMasters, AMasterChangedInAnotherWindowIsSaidAndTheInvoicesAreNotSaved) {
    for (const bool with_the_save : {false, true})
        for (const Change& c : changes()) {
            SCOPED_TRACE(std::string(c.what) + (with_the_save ? ", with the saving key" : ", then a key"));
            SalesApp a(with_customer);
            SalesPreview* p = plan_for_customer(a);
            ASSERT_NE(p, nullptr) << a.app.message_text;
            a.drawn("");  // the preview as the user sees it
            const std::string item = first_item(a, *p);
            const std::string moved = c.moved(item);
            {
                Books other;
                other.open(a.co.file);
                c.change(other, item);
            }
            if (!with_the_save) {
                a.app.message_text.clear();
                a.app.key(vkey(vk::Down));
                EXPECT_EQ(a.app.message_text, moved.empty() ? "" : notice_of(moved));
            }
            a.app.key(vkey('A', true));
            a.run_progress();
            if (moved.empty()) {
                EXPECT_EQ(a.sales_count(), static_cast<int64_t>(p->planner->sales.size()));
                EXPECT_EQ(a.preview(), nullptr);
                continue;
            }
            EXPECT_EQ(a.app.message_text, refusal_of(moved));
            EXPECT_TRUE(a.app.message_error);
            EXPECT_EQ(a.sales_count(), 0);
            EXPECT_EQ(a.preview(), p);
            EXPECT_FALSE(a.books().step_write_open);
        }
}

// The key that saves read the books just before another window committed its change: the save
// looks again under its write lock, before the first invoice is written, and saves none.
TEST(GeneratedSalesMasters, AChangeCommittedBeforeTheSavesLockIsFoundUnderIt) {
    SalesApp a(with_customer);
    SalesPreview* p = plan_for_customer(a);
    ASSERT_NE(p, nullptr) << a.app.message_text;
    const std::string item = first_item(a, *p);
    {
        Books other;
        other.open(a.co.file);
        changes()[0].change(other, item);
    }
    p->save();  // as the key that saves, its reading of the books done before the commit
    a.run_progress();
    EXPECT_EQ(a.app.message_text, refusal_of(item + "'s GST rate was changed"));
    EXPECT_EQ(a.sales_count(), 0);
    EXPECT_EQ(a.preview(), p);
    EXPECT_FALSE(a.books().step_write_open);
    // Made again from the books as they are now, the invoices are saved.
    a.app.key(vkey(vk::Escape));
    a.app.key(Key{0, u'y', false, false, false});
    ASSERT_NE(a.form(), nullptr);
    a.accept();
    a.run_progress();
    ASSERT_NE(a.preview(), nullptr);
    const size_t made = a.preview()->planner->sales.size();
    a.app.key(vkey('A', true));
    a.run_progress();
    EXPECT_EQ(a.sales_count(), static_cast<int64_t>(made));
}

// Another window changes a master while the invoices are still being made, and a key of this
// window reads the books between two steps of the run: the steps go on over the masters as
// they are now, and the preview says at once that the run began before the change.
TEST(GeneratedSalesMasters, AChangeWhileTheInvoicesAreMadeIsSaidOnThePreview) {
    SalesApp a(with_customer);
    FormEditor* f = a.week_form("60,000", "12");
    f->values["party"] = "Gupta Traders";
    a.accept();
    ASSERT_EQ(a.app.top()->title(), "Making the sales invoices");
    {
        Books other;
        other.open(a.co.file);
        changes()[2].change(other, "");
        // A new item: the masters in memory are read again whole at this window's next key.
        changes().back().change(other, "");
    }
    a.app.key(vkey(vk::Down));
    a.run_progress();
    SalesPreview* p = a.preview();
    ASSERT_NE(p, nullptr);
    a.drawn("");
    EXPECT_EQ(a.app.message_text, notice_of("Gupta Traders' state was changed"));
    a.app.key(vkey('A', true));
    EXPECT_EQ(a.app.message_text, refusal_of("Gupta Traders' state was changed"));
    EXPECT_EQ(a.sales_count(), 0);
}

// The party deleted in another window: the Party column and the invoice's items still name
// it, and the refusal says what became of it, where the column went blank and the save said
// only "Ledger not found".
TEST(GeneratedSalesMasters, APartyDeletedInAnotherWindowIsStillNamedAndRefusedByName) {
    SalesApp a(with_customer);
    SalesPreview* p = plan_for_customer(a);
    ASSERT_NE(p, nullptr) << a.app.message_text;
    {
        Books other;
        other.open(a.co.file);
        other.delete_master("ledger", other.ledger_by_name("Gupta Traders")->id);
    }
    a.app.key(vkey(vk::Down));
    EXPECT_EQ(a.app.message_text, notice_of("Ledger 'Gupta Traders' was deleted"));
    RecordingCanvas c(1280, 800);
    a.app.paint(c);
    EXPECT_TRUE(content_text(c, "Gupta Traders"));
    EXPECT_EQ(p->item_rows(0).front().rfind("#Gupta Traders   ", 0), 0u) << p->item_rows(0).front();
    a.app.key(vkey('A', true));
    EXPECT_EQ(a.app.message_text, refusal_of("Ledger 'Gupta Traders' was deleted"));
    EXPECT_EQ(a.sales_count(), 0);
}

// A voucher type renamed in another window is the same type: the preview names it as it is now
// and the invoices are saved under it.
TEST(GeneratedSalesMasters, AVoucherTypeRenamedInAnotherWindowIsShownByItsNewName) {
    SalesApp a([](CompanyFixture& co) {
        with_customer(co);
        VoucherType t = *co.books.vtype_by_name("Sales");
        t.id = 0;
        t.name = "Counter Sales";
        t.abbr = "Ctr";
        co.books.save_vtype(t);
    });
    FormEditor* f = a.week_form("60,000", "12");
    f->values["party"] = "Gupta Traders";
    f->values["vtype"] = "Counter Sales";
    a.accept();
    a.run_progress();
    SalesPreview* p = a.preview();
    ASSERT_NE(p, nullptr) << a.app.message_text;
    {
        Books other;
        other.open(a.co.file);
        rename_master(other, MasterKind::vtype, "Counter Sales", "Shop Sales");
    }
    const auto made = static_cast<int64_t>(p->planner->sales.size());
    a.app.key(vkey(vk::Down));
    EXPECT_TRUE(a.drawn(a.books().info.name + "   Shop Sales   " + date_text(a.app.period_from) + " to " +
                        date_text(add_days(a.app.period_from, 6))));
    a.app.key(vkey('A', true));
    a.run_progress();
    EXPECT_EQ(a.books().db.scalar("SELECT COUNT(*) FROM vouchers WHERE vtype=?", a.books().vtype_by_name("Shop Sales")->id,
                                  true),
              made);
}

}  // namespace generated_sales_masters_test
