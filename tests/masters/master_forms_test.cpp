/*
 * Tests the master forms and their helpers through a real company opened in the App. The amount,
 * bar-split and ordering readers are checked against tables of worked cases. The GST history
 * functions and their grid popup are checked next, then the pick lists and the cached ledger
 * figures. Last come the ledger, item, unit and pay head forms. Each test builds its own Masters
 * fixture and drives it with m.open, m.set, m.accept or keys. It then checks the form's values and
 * errors, the App's message and what the books hold. The ledger figures depend on the period and
 * on each write to the books, so those tests set the period first and order their writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/grid_popup.h"
#include "app/help_screen.h"
#include "app/menu_screen.h"
#include "app/pickers.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "company/company_screens.h"
#include "company/goto_entries.h"
#include "company/master_menus.h"
#include "core/books.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/typed_number.h"
#include "core/utf16.h"
#include "masters/gst_history.h"
#include "masters/ledger_form.h"
#include "masters/master_form.h"
#include "masters/master_options.h"
#include "masters/master_screens.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "tests/support/company_fixture.h"
#include "tests/support/master_app.h"

namespace master_forms_test {

namespace {

using Texts = std::vector<std::string>;

// A key with a virtual code and the Ctrl and Alt flags, carrying no character; typed below carries
// only a character. The fifth field is false in both.
Key vkey(int code, bool ctrl = false, bool alt = false) { return Key{code, 0, ctrl, alt, false}; }
Key typed(char16_t c) { return Key{0, c, false, false, false}; }

// A real company opened in the program's App, with the company and master screens installed.
// Books with a sales ledger beside the seeded ones.
struct Masters : MasterApp {
    // The prepare callback runs after Cash Sales is added, so a test's own masters sit beside it
    // from the start; an empty callback adds nothing more.
    explicit Masters(const std::function<void(CompanyFixture&)>& prepare = {})
        : MasterApp([&prepare](CompanyFixture& co) {
              co.ledger("Cash Sales", "Sales Accounts");
              if (prepare) prepare(co);
          }) {}
};

// --- the readers ---

TEST(MasterReaders, ParseAmountReadsOnlyDecimalAmounts) {
    // One reader case: the text, the amount expected in paise (hundredths of a rupee), and whether
    // the text is accepted.
    struct Case {
        const char* text;
        int64_t paise;
        bool ok;
    };
    // Worked cases: "1,23,456.78" gives 12345678 paise, "(-)500" is negative and gives -50000, and
    // spaces are dropped so "12 34" is 1234 rupees. "0.005" rounds half up to one paisa and
    // "-0.005" to minus one. Words, hex, exponents, a second point and a tab are refused with 0.
    // Digit strings past the range are still accepted, clamped to plus or minus
    // 9000000000000000000.
    const Case cases[] = {
        {"1,23,456.78", 12345678, true}, {"(-)500", -50000, true}, {"12 34", 123400, true},
        {"0.005", 1, true},               {"-0.005", -1, true},     {"", 0, false},
        {"abc", 0, false},                {"inf", 0, false},        {"-inf", 0, false},
        {"nan", 0, false},                {"0x1A", 0, false},       {"1e3", 0, false},
        {"1.2.3", 0, false},              {"5\t", 0, false},        {"99999999999999999999999", 9000000000000000000, true},
        {"(-)99999999999999999999", -9000000000000000000, true},
        // From the digits, not through a double: the paisa below the limit, 1.005 half up.
        {"99,99,99,99,99,99,999.99", 99999999999999999, true}, {"1.005", 101, true},
    };
    for (const Case& c : cases) {
        // ok starts as the opposite of the expected flag, so a pass proves parse_amount wrote it
        // rather than left it.
        bool ok = !c.ok;
        EXPECT_EQ(parse_amount(c.text, &ok), c.paise) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // A null flag pointer is accepted and the amount still comes back, 12 giving 1200 paise.
    EXPECT_EQ(parse_amount("12", nullptr), 1200);
}

TEST(MasterReaders, SplitBarsKeepsEveryPiece) {
    // Empty pieces are kept at either end and between bars: "" gives one empty piece, "|" gives
    // two, "a||b" gives three.
    const std::vector<std::pair<std::string, Texts>> cases = {
        {"a||b", {"a", "", "b"}}, {"", {""}}, {"a|", {"a", ""}}, {"|", {"", ""}}, {"18|1006", {"18", "1006"}},
    };
    for (const auto& [text, pieces] : cases) EXPECT_EQ(split_bars(text), pieces) << text;
}

// Only "Primary" spelled exactly sorts first. All other names, lowercase "primary" among them,
// compare ignoring case. So "Bank Accounts" comes before "bank charges", which comes before "BANK
// OD A/c".
TEST(MasterReaders, MasterOrderPutsPrimaryFirstThenIgnoresCase) {
    Texts t = {"cherry", "Banana", "primary", "Primary", "apple", "Bank Accounts", "BANK OD A/c", "bank charges"};
    std::stable_sort(t.begin(), t.end(), master_order);
    EXPECT_EQ(t, (Texts{"Primary", "apple", "Banana", "Bank Accounts", "bank charges", "BANK OD A/c", "cherry", "primary"}));
    // Equal names are not less than each other, as std::stable_sort needs of a strict weak
    // ordering.
    EXPECT_FALSE(master_order("Primary", "Primary"));
}

// --- the GST details history ---

TEST(GstHistory, ValuesInForceAndChangesOverRanges) {
    // A history is rows split by ';', each a yyyymmdd start and its values split by '|', with 0 as
    // the beginning row. The row in force is the last one starting on or before the date. Before
    // the first dated row that row still applies, so 20240101 reads "18".
    EXPECT_EQ(hist_at("0|12;20250401|18", 20250331), Texts{"12"});
    EXPECT_EQ(hist_at("0|12;20250401|18", 20250401), Texts{"18"});
    EXPECT_EQ(hist_at("20250401|18;20260401|28", 20240101), Texts{"18"});
    EXPECT_TRUE(hist_at("", 20250101).empty());

    // One hist_format case: the history before, the From and Up to dates (0 for none), the values
    // before the change, the changed values and the history expected.
    struct Case {
        const char* previous;
        int32_t from, upto;
        const char* before;
        const char* change;
        const char* result;
    };
    // With an empty history the values before become the beginning row and the change starts on
    // From. With an Up to date a closing row restores the earlier values on the next day. So
    // 20240228 closes on 20240229 in a leap year, and 20241231 closes on 20250101.
    const Case cases[] = {
        {"", 20250401, 0, "12|1006", "18|1006", "0|12|1006;20250401|18|1006"},
        {"0|12|1006;20250401|18|1006", 20250501, 20250531, "18|1006", "5|1006",
         "0|12|1006;20250401|18|1006;20250501|5|1006;20250601|18|1006"},
        {"0|12", 20240201, 20240228, "12", "5", "0|12;20240201|5;20240229|12"},
        {"0|12", 20241201, 20241231, "12", "5", "0|12;20241201|5;20250101|12"},
        // A row already starting the day after the range stays, and no closing row is added.
        {"0|12;20250601|28", 20250501, 20250531, "12", "5", "0|12;20250501|5;20250601|28"},
        // No up-to date: every later dated row goes; the beginning row never does.
        {"0|12;20250401|18;20250901|28", 20250401, 0, "", "5", "0|12;20250401|5"},
    };
    // The previous history is printed on failure, as it differs between cases.
    for (const Case& c : cases)
        EXPECT_EQ(hist_format(c.previous, c.from, c.upto, c.before, c.change), c.result) << c.previous;
}

// Freight starts with a beginning row at 12% and a row from 1 April 2025 at 18%, both under HSN
// 9965; Alt+W on its form opens the history grid.
TEST(GstHistory, GridRefusesSeparatorsAndEditsTheFormsHistory) {
    Masters m([](CompanyFixture& co) {
        const int64_t id = co.ledger("Freight", "Indirect Expenses");
        Ledger l = *co.books.ledger_by_id(id);
        l.gst_hist = "0|12|9965||;20250401|18|9965||";
        co.books.save_ledger(l);
    });
    FormEditor* f = m.open("ledger", m.ledger_id("Freight"));
    ASSERT_NE(f, nullptr);
    m.app.key(vkey('W', false, true));
    auto* grid = dynamic_cast<GridPopup*>(m.app.top());
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rows.size(), 2u);
    // The beginning row shows as "(beginning)" and dated rows as day-Mon-yy.
    EXPECT_EQ(grid->rows[0]["from"], "(beginning)");
    EXPECT_EQ(grid->rows[1]["from"], "1-Apr-25");
    EXPECT_EQ(grid->rows[1]["rate"], "18");

    // Cells are addressed as "row:column". Setting edit and clearing fresh stands for text typed
    // over the cell, which commit(false) then checks.
    grid->relayout();
    grid->focus("1:hsn");
    grid->edit = u"99|65";
    grid->fresh = false;
    // The refused text is not written: the cell keeps 9965.
    EXPECT_FALSE(grid->commit(false));
    EXPECT_EQ(grid->error, "A GST detail cannot contain '|' or ';'");
    EXPECT_EQ(grid->rows[1]["hsn"], "9965");
    // A rate is a number, as the form reads it when saving the master.
    grid->focus("1:rate");
    grid->edit = u"18 %";
    grid->fresh = false;
    EXPECT_FALSE(grid->commit(false));
    EXPECT_EQ(grid->error, "GST rate %: '18 %' is not a number");
    EXPECT_EQ(grid->rows[1]["rate"], "18");

    // An impossible date passes the cell commit but accept refuses the whole grid, naming the
    // text.
    grid->focus("1:from");
    grid->edit = u"31-13-25";
    grid->fresh = false;
    ASSERT_TRUE(grid->commit(false));
    grid->accept();
    EXPECT_EQ(grid->error, "Not a date: 31-13-25");

    // A date typed as d-m-yy is read on accept as 20250501. The grid closes back to the form, and
    // the history waits in the form's "__hist" value until the master itself is saved.
    grid->rows[1]["from"] = "1-5-25";
    grid->accept();
    EXPECT_EQ(m.form(), f);
    EXPECT_EQ(f->values["__hist"], "0|12|9965||;20250501|18|9965||");
    EXPECT_EQ(m.app.message_text, "History changed - saved with the master (Ctrl+A)");

    // Emptied in the grid: "-", and reopening shows no rows.
    m.app.key(vkey('W', false, true));
    grid = dynamic_cast<GridPopup*>(m.app.top());
    ASSERT_NE(grid, nullptr);
    // A grid emptied of rows stores "-" rather than an empty text, and saving the ledger then
    // writes an empty history.
    grid->rows.clear();
    grid->accept();
    EXPECT_EQ(f->values["__hist"], "-");
    m.app.key(vkey('W', false, true));
    grid = dynamic_cast<GridPopup*>(m.app.top());
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->rows.empty() || grid->rows[0]["from"].empty());
    grid->escape();
    EXPECT_EQ(m.form(), f);

    m.accept();
    EXPECT_EQ(m.books().ledger_by_name("Freight")->gst_hist, "");
}

// ask_applicable opens a question form whose fields are keyed "d" (From) and "t" (Up to). The
// callback gets yyyymmdd numbers, with 0 for a blank Up to.
TEST(GstHistory, ApplicableQuestionRefusesBadDates) {
    Masters m;
    int32_t got_from = -1, got_upto = -1;
    ask_applicable(m.app, "GST rate", [&](int32_t from, int32_t upto) {
        got_from = from;
        got_upto = upto;
    });
    FormEditor* q = m.form();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->fields[0].label, "New GST rate applies from");
    struct Case {
        const char* from;
        const char* upto;
        const char* error;
    };
    // A blank or impossible From is refused as not a date, and an Up to before From or unreadable
    // is refused with the same text. Each refusal leaves the question form on top and the callback
    // uncalled.
    const Case refused[] = {
        {"", "", "Enter a valid date"},
        {"31-2-25", "", "Enter a valid date"},
        {"1-5-25", "1-4-25", "Up to must be on or after the From date"},
        {"1-5-25", "x", "Up to must be on or after the From date"},
    };
    for (const Case& c : refused) {
        q->values["d"] = c.from;
        q->values["t"] = c.upto;
        q->error.clear();
        m.accept();
        EXPECT_EQ(q->error, c.error) << c.from << " " << c.upto;
        EXPECT_EQ(m.form(), q);
    }
    q->values["d"] = "1-5-25";
    q->values["t"] = "";
    m.accept();
    EXPECT_EQ(got_from, 20250501);
    EXPECT_EQ(got_upto, 0);
    EXPECT_NE(m.form(), q);
}

// --- the pick lists ---

TEST(MasterOptions, ListsSortedWithNotesAndTheFoldedPartyRow) {
    // Adds a creditor, a Cash-in-Hand ledger with an alias, and a saved category "Electronics". It
    // also adds items whose categories differ from each other only in case.
    Masters m([](CompanyFixture& co) {
        co.ledger("Zed Traders", "Sundry Creditors");
        Ledger l;
        l.name = "Cash Box";
        l.alias = "CBX";
        l.grp = co.group("Cash-in-Hand");
        co.books.save_ledger(l);
        StockCategory c;
        c.name = "Electronics";
        co.books.save_stock_category(c);
        for (const char* cat : {"electronics", "Tools", "tools"}) {
            StockItem it;
            it.name = std::string("Item ") + cat + std::to_string(co.books.items.size());
            it.unit = co.books.unit_by_symbol("Nos")->id;
            it.category = cat;
            co.books.save_item(it);
        }
    });
    // The kind names are exact: "Group" and "ledgers" give empty lists.
    EXPECT_TRUE(master_options(m.app, "Group").empty());
    EXPECT_TRUE(master_options(m.app, "ledgers").empty());
    const std::vector<Opt> groups = master_options(m.app, "group+primary");
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups[0].text, "Primary");
    // Primary is first; every later pair must be in master_order, so no name comes out before the
    // one ahead of it.
    for (size_t i = 2; i < groups.size(); ++i) EXPECT_FALSE(master_order(groups[i].text, groups[i - 1].text));
    for (const Opt& o : groups) {
        if (o.text == "Capital Account") {
            EXPECT_EQ(o.detail, "Primary");
        }
    }
    bool found = false;
    // Ledger rows carry the alias and, as detail, the group the ledger is under.
    for (const Opt& o : master_options(m.app, "ledger")) {
        if (o.text != "Cash Box") continue;
        found = true;
        EXPECT_EQ(o.alias, "CBX");
        EXPECT_EQ(o.detail, "Cash-in-Hand");
    }
    EXPECT_TRUE(found);
    Texts cats;
    // Categories that differ only in case make one row each, spelled as "Electronics" was saved
    // and "Tools" as first met.
    for (const Opt& o : master_options(m.app, "category")) cats.push_back(o.text);
    EXPECT_EQ(cats, (Texts{"Electronics", "Tools"}));

    // Each Sundry row is printed as text/value/detail.
    auto party_rows = [&] {
        Texts out;
        for (const Opt& o : ledger_group_options(m.app))
            if (o.text.rfind("Sundry", 0) == 0) out.push_back(o.text + "/" + o.value + "/" + o.detail);
        return out;
    };
    // By default the two Sundry groups fold into one party row whose value is Sundry Debtors,
    // detailed as Party.
    EXPECT_EQ(party_rows(), Texts{"Sundry Debtors / Creditors/Sundry Debtors/Party"});
    // With f_party_bal at "0" they are listed apart, each with an empty value and its parent group
    // as detail.
    m.books().set_meta("f_party_bal", "0");
    EXPECT_EQ(party_rows(), (Texts{"Sundry Creditors//Current Liabilities", "Sundry Debtors//Current Assets"}));
}

// Sets a one-year period from the books' start so the voucher dated on that start falls inside it.
TEST(MasterOptions, LedgerInfoIsCachedUntilTheBooksChange) {
    Masters m;
    const int32_t start = m.books().info.books_from;
    m.app.period_from = start;
    m.app.period_to = add_days(start, 364);
    const int64_t cash = m.ledger_id("Cash");
    const int64_t sales = m.ledger_id("Cash Sales");
    // A ledger with no entries shows an empty balance text, not a zero.
    const LedgerInfo& first = ledger_info(m.app);
    EXPECT_EQ(first.balances.at(sales), "");
    Voucher v;
    v.vtype = m.books().vtype_by_name("Receipt")->id;
    v.date = start;
    // Entries are in paise with debit positive: 125050 is 1,250.50, Dr for Cash and Cr for Cash
    // Sales.
    v.entries = {CompanyFixture::entry(cash, 125050), CompanyFixture::entry(sales, -125050)};
    m.books().save_voucher(v);
    const LedgerInfo& second = ledger_info(m.app);
    EXPECT_EQ(second.balances.at(sales), "1,250.50 Cr");
    EXPECT_EQ(second.balances.at(cash), "1,250.50 Dr");

    // A build that fails part way is not served afterwards as if it were complete.
    sql_check(m.books().db.handle, "ALTER TABLE vouchers RENAME TO vouchers_gone");
    m.books().today = add_days(start, 1);
    EXPECT_ANY_THROW(ledger_info(m.app));
    sql_check(m.books().db.handle, "ALTER TABLE vouchers_gone RENAME TO vouchers");
    // Once the table is back, the build is done again rather than the half-built figures being
    // served.
    EXPECT_EQ(ledger_info(m.app).balances.at(sales), "1,250.50 Cr");
}

// Each kind of write refreshes the figures it touches and no others go stale: after every
// one, the kept figures equal figures built from nothing.
TEST(MasterOptions, LedgerInfoFollowsEveryKindOfWrite) {
    // The working date is 200 days in, so a later write can move a voucher past it and back.
    Masters m;
    Books& b = m.books();
    const int32_t start = b.info.books_from;
    m.app.period_from = start;
    m.app.period_to = add_days(start, 364);
    b.today = add_days(start, 200);
    const int64_t cash = m.ledger_id("Cash"), sales = m.ledger_id("Cash Sales"), purchase = m.ledger_id("Purchase");
    auto item = [&](const std::string& name) {
        StockItem it;
        it.name = name;
        it.unit = b.unit_by_symbol("Nos")->id;
        it.gst_rate = 5;
        return b.save_item(it);
    };
    const int64_t rice = item("Rice"), flour = item("Flour");
    // A purchase debits the Purchase ledger with a stock line for the goods and credits Cash with
    // the same amount.
    auto buy = [&](int64_t id, double qty, int64_t amount, int32_t date) {
        LedgerEntry goods = CompanyFixture::entry(purchase, amount);
        goods.inv = {CompanyFixture::stock_line(id, qty, amount)};
        Voucher v;
        v.vtype = b.vtype_by_name("Purchase")->id;
        v.date = date;
        v.entries = {goods, CompanyFixture::entry(cash, -amount)};
        return b.save_voucher(v);
    };
    int64_t receipt = 0, extra = 0;
    auto opening_of = [&](int64_t id, int64_t paise) {
        Ledger l = *b.ledger_by_id(id);
        l.opening = paise;
        b.save_ledger(l);
    };
    // The writes run in order and lean on each other: the receipt id is taken by the next writes,
    // the ledger id by its delete, and the Rice purchases by the Stock Journal and the hand-made
    // update.
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"a receipt",
         [&] {
             Voucher v;
             v.vtype = b.vtype_by_name("Receipt")->id;
             v.date = add_days(start, 10);
             v.entries = {CompanyFixture::entry(cash, 125050), CompanyFixture::entry(sales, -125050)};
             receipt = b.save_voucher(v);
         }},
        {"its date moved past the working date",
         [&] {
             Voucher v = b.load_voucher(receipt);
             v.date = add_days(start, 250);
             b.save_voucher(v);
         }},
        {"its date back", [&] {
             Voucher v = b.load_voucher(receipt);
             v.date = add_days(start, 20);
             b.save_voucher(v);
         }},
        {"cancelled", [&] { b.cancel_voucher(receipt); }},
        {"a ledger's opening", [&] { opening_of(cash, 50000); }},
        {"a new ledger with an opening",
         [&] {
             Ledger l;
             l.name = "Petty Cash";
             l.grp = b.group_by_name("Cash-in-Hand")->id;
             l.opening = 7000;
             extra = b.save_ledger(l);
         }},
        {"that ledger deleted", [&] { b.delete_master("ledger", extra); }},
        {"rice bought", [&] { buy(rice, 10, 40000, add_days(start, 5)); }},
        {"flour made from rice",
         [&] {
             Voucher v;
             v.vtype = b.vtype_by_name("Stock Journal")->id;
             v.date = add_days(start, 30);
             // A Stock Journal turns 4 Rice into 4 Flour at the same 16000 paise; the last number
             // of each line tells consumed from produced as CompanyFixture reads it.
             v.inv = {CompanyFixture::stock_line(rice, 4, 16000, 1), CompanyFixture::stock_line(flour, 4, 16000, 2)};
             b.save_voucher(v);
         }},
        {"rice bought dearer before the flour was made", [&] { buy(rice, 10, 60000, add_days(start, 6)); }},
        {"an amount changed by hand in the file",
         [&] { sql_check(b.db.handle, "UPDATE inv SET amount=amount+5000 WHERE item IN (SELECT id FROM items WHERE name='Rice')"); }},
        {"a unit's symbol",
         [&] {
             Unit u = *b.unit_by_symbol("Nos");
             u.symbol = "Nums";
             b.save_unit(u);
         }},
        {"the receipt deleted", [&] { b.delete_voucher(receipt); }},
        {"a receipt saved after a mark's trigger was lost",
         [&] {
             // With this trigger dropped, a voucher saved afterwards must still show in the kept
             // figures.
             sql_check(b.db.handle, "DROP TRIGGER temp.touched_entries_ai");
             Voucher v;
             v.vtype = b.vtype_by_name("Receipt")->id;
             v.date = add_days(start, 12);
             v.entries = {CompanyFixture::entry(cash, 9900), CompanyFixture::entry(sales, -9900)};
             b.save_voucher(v);
         }},
    };
    auto texts = [](const LedgerInfo& info) {
        std::vector<std::string> out;
        for (const auto& [id, text] : info.balances) out.push_back("L" + std::to_string(id) + " " + text);
        for (const auto& [id, cells] : info.items) {
            std::string row = "I" + std::to_string(id);
            for (const std::string& c : cells) row += " | " + c;
            out.push_back(row);
        }
        return out;
    };
    // A first full build, so the first write has figures to keep up.
    ledger_info(m.app);
    int n = 0;
    for (const auto& [what, write] : writes) {
        write();
        const std::vector<std::string> kept = texts(ledger_info(m.app));
        // Another period's build, then this one's again: built from nothing.
        m.app.period_from = add_days(start, 1);
        ledger_info(m.app);
        m.app.period_from = start;
        EXPECT_EQ(kept, texts(ledger_info(m.app))) << what;
        // The next write finds one part alone built, in turn, as after a list of ledgers or of
        // items alone: that part is kept up with the write, the other built afresh.
        m.app.period_from = add_days(start, 1);
        // n is incremented in the first test, so both calls pick the same part: ledger balances on
        // even passes and item figures on odd. The part not built waits for the next write.
        if (n++ % 2 == 0)
            ledger_balance_texts(m.app);
        else
            item_figure_texts(m.app);
        m.app.period_from = start;
        if (n % 2 == 1)
            ledger_balance_texts(m.app);
        else
            item_figure_texts(m.app);
    }
    // A write by another connection is seen too.
    {
        // A second connection writes the file directly; the scope closes it before the books
        // reload.
        Db other;
        other.open(b.path, false);
        sql_check(other.handle, "UPDATE ledgers SET opening=123400 WHERE name='Cash'");
    }
    b.reload();
    const LedgerBalance now = b.ledger_balance(cash, start, b.today);
    // Less the rice bought for cash, and the last receipt.
    EXPECT_EQ(now.opening + now.debit - now.credit, 123400 - 100000 + 9900);
    EXPECT_EQ(ledger_info(m.app).balances.at(cash), "333.00 Dr");
}

// --- the form framework ---

TEST(MasterForm, KindsGatesAndGstFields) {
    Masters m;
    // A kind with no master form gives a Help screen instead of a form.
    EXPECT_NE(dynamic_cast<Help*>(make_master_form(m.app, "voucher", 0, nullptr, "").get()), nullptr);
    FormEditor* godown = m.open("godown", 0);
    ASSERT_NE(godown, nullptr);
    EXPECT_EQ(godown->title, "Godown Creation");
    EXPECT_TRUE(godown->config_prefix.empty());
    m.app.pop();

    FormEditor* f = m.open("ledger", 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Ledger Creation");
    EXPECT_EQ(f->config_prefix, "master.ledger");
    // The ledger form's options are read from meta keys named "cfg.master.ledger." plus the
    // option, as the bank and credit keys below show.
    EXPECT_EQ(f->config_options.size(), 10u);
    ASSERT_TRUE(m.set("under", "Sundry Debtors"));
    EXPECT_TRUE(m.drawn("A/c No."));
    EXPECT_TRUE(m.drawn("GSTIN/UIN  (Alt+L: fetch)"));
    // The bank gate set to No hides the bank fields once the form is laid out again.
    m.books().set_meta("cfg.master.ledger.bank", "No");
    f->relayout();
    EXPECT_FALSE(m.drawn("A/c No."));
    EXPECT_FALSE(m.drawn("IFS Code"));
    EXPECT_TRUE(m.drawn("PAN/IT No."));
    // A gate and a test of the field's own: shown only when both allow.
    m.books().set_meta("cfg.master.ledger.credit", "No");
    ASSERT_TRUE(m.set("billwise", "Yes"));
    EXPECT_FALSE(m.drawn("Default credit period (days)"));
    m.books().set_meta("cfg.master.ledger.credit", "Yes");
    f->relayout();
    EXPECT_TRUE(m.drawn("Default credit period (days)"));

    // GST off: the GST fields are hidden whatever the gates say.
    m.books().set_meta("f_gst", "0");
    FormEditor* g = m.open("ledger", 0);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(m.set("under", "Sundry Debtors"));
    EXPECT_FALSE(m.drawn("GSTIN/UIN  (Alt+L: fetch)"));
    EXPECT_FALSE(m.drawn("Registration type"));
    EXPECT_TRUE(m.drawn("PAN/IT No."));

    // A pay head has no gates and starts under Indirect Expenses.
    FormEditor* p = m.open("payhead", 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->title, "Pay Head Creation");
    EXPECT_TRUE(p->config_prefix.empty());
    EXPECT_EQ(p->values["under"], "Indirect Expenses");
    EXPECT_EQ(p->values["ptype"], "Earnings for Employees");
}

TEST(MasterForm, LiveNameAndAliasCheck) {
    // Gives Cash the alias CSH so aliases can be checked against new names.
    Masters m([](CompanyFixture& co) {
        Ledger l = *co.books.ledger_by_name("Cash");
        l.alias = "CSH";
        co.books.save_ledger(l);
    });
    FormEditor* f = m.open("ledger", 0);
    ASSERT_NE(f, nullptr);
    // A clashing name is refused as it is set and not stored. The message names the master it
    // clashes with and, if the alias matched, that alias. Group names clash with ledger names too.
    EXPECT_FALSE(m.set("name", "cash"));
    EXPECT_EQ(f->error, "'cash' is already used: Cash. Type another name.");
    EXPECT_EQ(f->values["name"], "");
    EXPECT_FALSE(m.set("name", "CSH"));
    EXPECT_EQ(f->error, "'CSH' is already used: Cash (alias CSH). Type another name.");
    EXPECT_FALSE(m.set("name", "Capital Account"));
    EXPECT_EQ(f->error, "'Capital Account' is already used: Capital Account. Type another name.");
    EXPECT_TRUE(m.set("name", "Cashew Traders"));
    EXPECT_FALSE(m.set("alias", "cash sales"));
    EXPECT_EQ(f->error, "'cash sales' is already used: Cash Sales. Type another name.");

    // Altering Cash: its own name passes however spelled; a kept alias is checked again.
    FormEditor* a = m.open("ledger", m.ledger_id("Cash"));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(m.set("name", "CASH."));
    EXPECT_TRUE(m.set("alias", "CSH"));

    // A group may take the ledger alias; the check of a unit being altered looks at unit
    // symbols (a new unit typed with a known symbol takes that unit instead).
    EXPECT_EQ(check_master_name(m.app, "group", 0, "CSH", ""), "");
    // A bare form with one symbol field, dressed as the form of the unit Kg, gets the unit symbol
    // check as its validator; the validator returns the error text or "".
    FormEditor unit;
    unit.values["symbol"] = "";
    add_field(unit, "symbol", "Symbol", CellKind::text, 0);
    dress_master_form(m.app, "unit", m.books().unit_by_symbol("Kg")->id, unit);
    ASSERT_TRUE(unit.fields[0].validator);
    EXPECT_EQ(unit.fields[0].validator("nos"), "'nos' is already used: Nos. Type another name.");
    EXPECT_EQ(unit.fields[0].validator("Kgs2"), "");
    // Budget names are not checked against ledger names.
    EXPECT_EQ(check_master_name(m.app, "budget", 0, "Cash", ""), "");
}

TEST(MasterForm, SavedFormsReportBackOrOpenAFreshForm) {
    Masters m;
    // A created ledger reports "Created:" and opens a fresh creation form over it, under the group
    // just used.
    FormEditor* f = m.open("ledger", 0);
    ASSERT_TRUE(m.set("name", "Electricity"));
    ASSERT_TRUE(m.set("under", "Indirect Expenses"));
    m.accept();
    EXPECT_EQ(m.app.message_text, "Created: Electricity");
    ASSERT_NE(m.form(), nullptr);
    EXPECT_NE(m.form(), f);
    EXPECT_EQ(m.form()->title, "Ledger Creation");
    // The next new ledger starts under the group of the last one.
    EXPECT_EQ(m.form()->values["under"], "Indirect Expenses");

    std::string got;
    // With a callback and a preset name, the saved name goes to the callback and no new form
    // follows; the creation form left on top is the earlier one.
    m.open("ledger", 0, [&](const std::string& name) { got = name; }, "Water");
    EXPECT_EQ(m.form()->values["name"], "Water");
    m.accept();
    EXPECT_EQ(got, "Water");
    EXPECT_EQ(m.form()->title, "Ledger Creation");  // the one below; nothing new opened

    m.app.message_text.clear();
    m.open("ledger", m.ledger_id("Water"));
    ASSERT_TRUE(m.set("roundoff", "Yes"));
    m.accept();
    EXPECT_EQ(m.app.message_text, "Altered: Water");
}

TEST(MasterForm, OpenFieldMasterAndDisplayForms) {
    Masters m;
    // open_field_master finds the ledger by name ignoring case; an unknown name only sets a
    // message.
    open_field_master(m.app, "ledger", "Nobody");
    EXPECT_EQ(m.app.message_text, "Select a master first");
    open_field_master(m.app, "ledger", "cash sales");
    ASSERT_NE(m.form(), nullptr);
    EXPECT_EQ(m.form()->title, "Ledger Alteration");
    m.app.pop();

    // A login with only view_reports opens masters for display, with no accept or delete handlers;
    // Ctrl+A leaves that form.
    m.app.set_login("viewer", "viewer");
    m.app.permissions = {"view_reports"};
    open_field_master(m.app, "ledger", "Cash Sales");
    FormEditor* d = m.form();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->title, "Ledger Display");
    EXPECT_TRUE(d->display_only);
    EXPECT_FALSE(d->on_accept);
    EXPECT_FALSE(d->on_delete);
    m.app.key(vkey('A', true));
    EXPECT_NE(m.form(), d);
}

TEST(MasterForm, MenusAndGoToOpenMasterForms) {
    Masters m;
    // The l key opens the ledger picker; the typed text narrows it and Enter opens the chosen
    // ledger for alteration.
    masters_menu(m.app, true);
    m.app.key(typed(u'l'));
    auto* picker = dynamic_cast<PickOne*>(m.app.top());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), "Select Ledger");
    for (char c : std::string("cash sa")) m.app.key(typed(static_cast<char16_t>(c)));
    m.app.key(vkey(vk::Enter));
    ASSERT_NE(m.form(), nullptr);
    EXPECT_EQ(m.form()->title, "Ledger Alteration");
    EXPECT_EQ(m.form()->values["name"], "Cash Sales");
    m.app.pop();
    m.app.pop();

    // Go To entries named "Create Master: ..." open creation forms, the stock item one with its
    // own option prefix.
    goto_go(m.app, "goto", "Create Master: Pay Head");
    ASSERT_NE(m.form(), nullptr);
    EXPECT_EQ(m.form()->title, "Pay Head Creation");
    m.app.pop();

    goto_go(m.app, "goto", "Create Master: Stock Item");
    ASSERT_NE(m.form(), nullptr);
    EXPECT_EQ(m.form()->title, "Stock Item Creation");
    EXPECT_EQ(m.form()->config_prefix, "master.item");
}

TEST(MasterForm, MissingMastersGiveClearErrors) {
    // Renaming Indirect Expenses leaves the pay head's default group missing.
    Masters m([](CompanyFixture& co) {
        co.ledger("Old Party", "Sundry Debtors");
        Group g = *co.books.group_by_name("Indirect Expenses");
        g.name = "Overheads";
        co.books.save_group(g);
    });
    // An unknown id gives no form and an error message.
    EXPECT_EQ(m.open("ledger", 999999), nullptr);
    EXPECT_EQ(m.app.message_text, "This ledger no longer exists");
    EXPECT_TRUE(m.app.message_error);

    // No "Indirect Expenses": the pay head starts with an empty Under and asks for one.
    FormEditor* p = m.open("payhead", 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->values["under"], "");
    ASSERT_TRUE(m.set("name", "Basic Pay"));
    m.accept();
    EXPECT_EQ(p->error, "Select Under (group)");

    // Deleted while its form was open.
    FormEditor* f = m.open("ledger", m.ledger_id("Old Party"));
    ASSERT_NE(f, nullptr);
    // The ledger is deleted through the books while its form is open; accept then keeps the form
    // and refuses.
    m.books().delete_master("ledger", m.ledger_id("Old Party"));
    m.accept();
    EXPECT_EQ(m.form(), f);
    EXPECT_EQ(f->error, "This ledger no longer exists; it cannot be altered");
}

// Another window alters the ledger (or the item's opening stock) while its form is open here: the
// alteration here is refused, its typed values stay in the form, and the other window's change
// stays in the books. With nothing changed meanwhile, it saves as ever.
TEST(MasterForm, AnAlterationGoesOnlyOverTheVersionItWasOpenedOn) {
    // Each case opens the form, may let another connection save first, then sets one field and
    // accepts. The refusal is expected only after another save, and an empty refusal means the
    // save should go through.
    Masters m([](CompanyFixture& co) {
        co.ledger("Old Party", "Sundry Debtors");
        co.item("Steel Rod");
    });
    struct Case {
        const char* kind;
        std::function<int64_t()> id;
        std::function<void(Books&)> other;  // the other window's save; null for none
        const char* field;
        const char* typed;
        std::string refusal;
    } cases[] = {
        {"ledger", [&] { return m.ledger_id("Old Party"); },
         [](Books& b) {
             Ledger l = *b.ledger_by_name("Old Party");
             l.address = "Station Road";
             b.save_ledger(l);
         },
         "phone", "9829000000",
         "This ledger was changed in another window after you opened it - nothing was saved. Esc drops your "
         "alteration; open it again to see that change"},
        {"item", [&] { return m.books().item_by_name("Steel Rod")->id; },
         [](Books& b) {
             StockItem it = *b.item_by_name("Steel Rod");
             std::vector<ItemOpening> openings(1);
             openings[0].godown = b.godowns.front().id;
             openings[0].qty = 5;
             b.save_item(it, &openings);
         },
         "part", "SR-1",
         "This stock item was changed in another window after you opened it - nothing was saved. Esc drops your "
         "alteration; open it again to see that change"},
        {"ledger", [&] { return m.ledger_id("Old Party"); }, nullptr, "phone", "9829011111", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.other ? " changed meanwhile" : " alone"));
        FormEditor* f = m.open(c.kind, c.id());
        ASSERT_NE(f, nullptr);
        if (c.other) {
            // A second Books on the same file stands for the other window's connection.
            Books other;  // the other window, on its own connection
            other.open(m.co.file);
            c.other(other);
        }
        ASSERT_TRUE(m.set(c.field, c.typed));
        m.accept();
        if (c.refusal.empty()) {
            EXPECT_NE(m.form(), f);
            EXPECT_EQ(m.books().ledger_by_name("Old Party")->phone, c.typed);
            continue;
        }
        // A refused alteration stays on top with the typed value kept; pop drops it before the
        // next case.
        ASSERT_EQ(m.form(), f);
        EXPECT_EQ(f->error, c.refusal);
        EXPECT_EQ(f->values[c.field], c.typed);
        m.app.pop();
    }
    // The other window's saves both survived the refused alterations here.
    EXPECT_EQ(m.books().ledger_by_name("Old Party")->address, "Station Road");
    EXPECT_EQ(m.books().item_openings(m.books().item_by_name("Steel Rod")->id).size(), 1u);
}

}  // namespace

}  // namespace master_forms_test
