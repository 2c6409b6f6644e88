/*
 * Tests the ledger and pay head master forms by driving them as a user would, through MasterApp on
 * a company built by LedgerForms. Each test opens a form by kind and id (0 creates), writes fields
 * either through t.set, which returns whether the field took the value, or straight into values,
 * and then accepts. Whatever accepting brings up (a date question, bill grid, rename question or
 * menu) lands on top of the app's screen stack, where t.form(), t.question() and t.app.top() read
 * it. The saved result is then read back from t.books().
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/grid_popup.h"
#include "app/menu_screen.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "company/company_screens.h"
#include "core/books.h"
#include "core/dates.h"
#include "core/gstin.h"
#include "core/utf16.h"
#include "masters/ledger_form.h"
#include "masters/master_screens.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/sound.h"
#include "tests/support/company_fixture.h"
#include "tests/support/master_app.h"

namespace ledger_form_test {

namespace {

// A key press by virtual code, with Ctrl and Alt as asked; typed gives a plain character with no
// code.
Key vkey(int code, bool ctrl = false, bool alt = false) { return Key{code, 0, ctrl, alt, false}; }
Key typed(char16_t c) { return Key{0, c, false, false, false}; }

// A GSTIN of the state code with a right check character.
std::string gstin_of(const std::string& state_code) {
    // The state code and a fixed twelve-character body make fourteen characters, and
    // gstin_check_char supplies the fifteenth, so each result passes the check while only the
    // state prefix varies.
    std::string g = state_code + "AAPFU0939F1Z";
    return g + gstin_check_char(g);
}

// A company with a sale to one customer, opened in the program's App with the master screens.
// Books with one receipt into a sales ledger.
struct LedgerForms : MasterApp {
    LedgerForms()
        : MasterApp([](CompanyFixture& co) {
              // The receipt debits Cash 50000 and credits Cash Sales 50000, so the entries sum to
              // zero. Amounts are in hundredths, as "10,000" below is saved as 1000000. This one
              // voucher is what the rename question counts and what stops Cash Sales from being
              // deleted.
              const int64_t sales = co.ledger("Cash Sales", "Sales Accounts");
              Voucher v = co.voucher("Receipt", co.books.info.books_from,
                                     {CompanyFixture::entry(co.books.ledger_by_name("Cash")->id, 50000),
                                      CompanyFixture::entry(sales, -50000)});
              co.books.save_voucher(v);
          }) {}
    // Opens the alteration form of an existing ledger, finding its id by name.
    FormEditor* alter(const std::string& name) { return open("ledger", ledger_id(name)); }
};

TEST(LedgerForm, PartyWithGstinStateOpeningBillsAndADatedGstChange) {
    LedgerForms t;
    FormEditor* f = t.open("ledger", 0);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(t.set("name", "Mehta Traders"));
    // The combined group name resolves to Sundry Debtors, and the side follows that group's Dr
    // default.
    ASSERT_TRUE(t.set("under", "Sundry Debtors / Creditors"));
    EXPECT_EQ(f->values["under"], "Sundry Debtors");
    EXPECT_EQ(f->values["side"], "Dr");
    ASSERT_TRUE(t.set("billwise", "Yes"));
    ASSERT_TRUE(t.set("state", "Gujarat"));
    // State code 27 does not match the Gujarat already chosen, so the field refuses the GSTIN and
    // keeps the state.
    EXPECT_FALSE(t.set("gstin", gstin_of("27")));
    EXPECT_EQ(f->error, "GSTIN 27... is of Maharashtra, but the state is Gujarat - check the GSTIN or change the state first");
    // Clearing the state directly, without passing the field, lets the next GSTIN fill it from its
    // state code.
    f->values["state"] = "";
    ASSERT_TRUE(t.set("gstin", gstin_of("27")));
    EXPECT_EQ(f->values["state"], "Maharashtra");
    // Typed in lower case with spaces; the save keeps it upper case with no spaces.
    ASSERT_TRUE(t.set("pan", "aapfu 0939 f"));
    ASSERT_TRUE(t.set("open", "10,000"));
    // With bill-wise on and an opening balance given, setting the side opens the opening bills
    // grid, so the grid is on top after this call.
    ASSERT_TRUE(t.set("side", "Dr"));

    auto* grid = dynamic_cast<GridPopup*>(t.app.top());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->title(), "Opening bill-wise allocations for Mehta Traders");
    ASSERT_GE(grid->rows.size(), 1u);
    EXPECT_EQ(grid->rows[0]["name"], "Opening");
    EXPECT_EQ(grid->rows[0]["amt"], "10,000");
    EXPECT_EQ(grid->rows[0]["side"], "Dr");
    const int32_t start = t.books().info.books_from;
    // The two bills, 6,500 and 3,500, sum to the 10,000 Dr opening, so the footer shows it fully
    // allocated. Only the first bill has a due date, 30 days after the books begin.
    grid->rows = {{{"name", "INV-7"}, {"due", date_text(add_days(start, 30))}, {"amt", "6,500.00"}, {"side", "Dr"}},
                  {{"name", "INV-9"}, {"due", ""}, {"amt", "3,500.00"}, {"side", "Dr"}}};
    EXPECT_EQ(grid->footer(), "Allocated: 10,000.00 Dr   of 10,000 Dr");
    grid->accept();
    // Accepting the grid returns to the ledger form that opened it.
    ASSERT_EQ(t.form(), f);

    t.accept();
    EXPECT_EQ(t.app.message_text, "Created: Mehta Traders");
    const Ledger* l = t.ledger("Mehta Traders");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->grp, t.books().group_by_name("Sundry Debtors")->id);
    EXPECT_EQ(l->gstin, gstin_of("27"));
    EXPECT_EQ(l->state, "Maharashtra");
    EXPECT_EQ(l->pan, "AAPFU0939F");
    EXPECT_TRUE(l->billwise);
    EXPECT_EQ(l->opening, 1000000);
    // A new ledger gets no GST history; entries appear only with a dated change.
    EXPECT_EQ(l->gst_hist, "");
    const std::vector<BillAlloc> bills = t.books().opening_bills(l->id);
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(bills[0].name, "INV-7");
    EXPECT_EQ(bills[0].due, add_days(start, 30));
    EXPECT_EQ(bills[0].amount, 650000);
    EXPECT_EQ(bills[1].name, "INV-9");
    EXPECT_EQ(bills[1].amount, 350000);

    // Altering only the address asks nothing; the registration type asks from when.
    t.app.pop();  // the fresh creation form
    t.alter("Mehta Traders");
    ASSERT_TRUE(t.set("address", "12 Station Road"));
    // The address change alone would ask nothing. The registration type change makes the accept
    // push the "Applicable" date question before saving.
    ASSERT_TRUE(t.set("regtype", "Composition"));
    t.accept();
    FormEditor* q = t.form();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->title, "Applicable");
    EXPECT_EQ(q->fields[0].label, "New GST registration applies from");
    const int32_t from = add_days(t.books().today, -10);
    q->values["d"] = date_text(from);
    t.accept();
    EXPECT_EQ(t.app.message_text, "Altered: Mehta Traders");
    l = t.ledger("Mehta Traders");
    const std::string g = gstin_of("27");
    // History entries are split by ';' and their fields by '|', starting with a date, where 0 is
    // the start. The start entry keeps Regular and the second, from the answered date, has
    // Composition, both with the same GSTIN.
    EXPECT_EQ(l->gst_hist, "0|||Regular|" + g + ";" + std::to_string(from) + "|||Composition|" + g);
    EXPECT_EQ(l->reg_type, "Composition");
    EXPECT_EQ(l->address, "12 Station Road");
    // One day before the change date, the ledger still reads as Regular.
    EXPECT_EQ(t.books().ledger_reg_type(*l, add_days(from, -1)), "Regular");
    EXPECT_EQ(t.books().opening_bills(l->id).size(), 2u);
}

TEST(LedgerForm, RenameQuestionAnsweredBothWays) {
    LedgerForms t;
    const int64_t id = t.ledger("Cash Sales")->id;
    FormEditor* f = t.alter("Cash Sales");
    ASSERT_TRUE(t.set("name", "Counter Sales"));
    // Ctrl+A skips "Accept?", but renaming a used ledger still asks about its vouchers; the count
    // of 1 is the fixture's receipt.
    t.app.key(vkey('A', true));  // Ctrl+A accepts without "Accept?"
    ASSERT_NE(t.question(), nullptr);
    EXPECT_EQ(t.question()->question, "Rename 'Cash Sales' to 'Counter Sales' in all 1 voucher(s)?");
    // Answering no leaves the form open and saves nothing, not even the name.
    t.app.key(typed(u'n'));
    EXPECT_EQ(t.form(), f);
    EXPECT_EQ(t.books().ledger_by_id(id)->name, "Cash Sales");

    // The question comes back on the next accept, so a refusal is not remembered.
    t.app.key(vkey('A', true));
    ASSERT_NE(t.question(), nullptr);  // asked again
    t.app.key(typed(u'y'));
    EXPECT_EQ(t.books().ledger_by_id(id)->name, "Counter Sales");
    EXPECT_EQ(t.app.message_text, "Altered: Counter Sales");
    // Entries refer to the ledger by id, so after the rename the one entry still counts under the
    // same id.
    EXPECT_EQ(t.books().db.scalar("SELECT COUNT(*) FROM entries WHERE ledger=?", id, true), 1);

    // No vouchers: no question.
    t.open("ledger", 0);
    ASSERT_TRUE(t.set("name", "Spare"));
    ASSERT_TRUE(t.set("under", "Indirect Expenses"));
    t.accept();
    t.app.pop();
    t.alter("Spare");
    ASSERT_TRUE(t.set("name", "Spares"));
    t.accept();
    EXPECT_EQ(t.question(), nullptr);
    EXPECT_NE(t.ledger("Spares"), nullptr);
}

TEST(LedgerForm, AlterationDeletesAnUnusedLedgerButNotAReservedOrUsedOne) {
    LedgerForms t;
    FormEditor* reserved = t.alter("Profit & Loss A/c");
    // A reserved ledger gets no delete handler, so Alt+D has nothing to offer it.
    EXPECT_FALSE(reserved->on_delete);
    EXPECT_EQ(reserved->values["under"], "Primary");
    // It saves while shown under Primary, which an ordinary ledger would not be allowed.
    t.accept();  // a reserved ledger keeps its place without a group
    EXPECT_EQ(t.app.message_text, "Altered: Profit & Loss A/c");
    t.alter("Cash Sales");
    // Alt+D, then 'y' to confirm; deletion is refused because the ledger has vouchers.
    t.app.key(vkey('D', false, true));
    t.app.key(typed(u'y'));
    EXPECT_EQ(t.app.message_text, "Ledger has vouchers; it cannot be deleted");
    EXPECT_NE(t.ledger("Cash Sales"), nullptr);
    t.app.pop();

    t.open("ledger", 0)->values["under"] = "Indirect Expenses";
    ASSERT_TRUE(t.set("name", "Spare"));
    t.accept();
    t.app.pop();
    t.alter("Spare");
    t.app.key(vkey('D', false, true));
    t.app.key(typed(u'y'));
    EXPECT_EQ(t.app.message_text, "Deleted");
    EXPECT_EQ(t.ledger("Spare"), nullptr);
}

TEST(LedgerForm, AcceptanceChecksAndCleansTheDetails) {
    LedgerForms t;
    struct Case {
        const char* under;
        const char* key;
        const char* value;
        const char* error;
    };
    // Each case leaves the acceptance refused: the form stays on top with the error, and no
    // "Checked" ledger exists. The form is popped so the next case starts fresh. An empty group is
    // refused whatever the other fields say.
    const Case refused[] = {
        {"Sundry Creditors", "pan", "ABCDE1234", "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)"},
        {"Sundry Creditors", "pan", "ABCD51234F", "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)"},
        {"Sundry Creditors", "phone", "98x", "Phone / mobile can have only digits"},
        {"Sales Accounts", "eco", "27AAPFU0939F1ZA", "E-commerce operator GSTIN is invalid (check digit mismatch)"},
        {"Fixed Assets", "dep", "Yes", "Enter the depreciation rate % (or set Activate depreciation = No)"},
        {"", "name", "Anything", "Select Under (group)"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        FormEditor* f = t.open("ledger", 0);
        f->values["name"] = "Checked";
        f->values["under"] = c.under;
        f->values[c.key] = c.value;
        t.accept();
        EXPECT_EQ(t.form(), f);
        EXPECT_EQ(f->error, c.error);
        EXPECT_EQ(t.ledger("Checked"), nullptr);
        t.app.pop();
    }

    FormEditor* f = t.open("ledger", 0);
    f->values["name"] = "Clean Party";
    f->values["under"] = "Sundry Creditors";
    // Accepting cleans each value. The PAN is upper-cased with spaces gone. The phone keeps its
    // ten digits without the "+91". Emails are trimmed, lower-cased and freed of empty pieces
    // between ';' and ',', then joined with ", ". UPI ids are lower-cased and joined with a bare
    // ",".
    f->values["pan"] = "abcde 1234 f";
    f->values["phone"] = "+91 98200 12345";
    f->values["email"] = " Sales@Shop.IN; ,a@b.co";
    f->values["upi"] = "Shop@SBI, x@HDFC";
    // The e-commerce GSTIN and depreciation are valid here but dropped on save, since the group is
    // neither a sales nor a fixed-asset group.
    f->values["eco"] = gstin_of("27");
    f->values["dep"] = "Yes";
    t.accept();
    EXPECT_EQ(f->error, "");
    const Ledger* l = t.ledger("Clean Party");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->pan, "ABCDE1234F");
    EXPECT_EQ(l->phone, "9820012345");
    EXPECT_EQ(l->email, "sales@shop.in, a@b.co");
    EXPECT_EQ(l->upi, "shop@sbi,x@hdfc");
    EXPECT_EQ(l->eco_gstin, "");  // not a sales ledger
    EXPECT_FALSE(l->dep_on);      // not a fixed asset
}

// A typed state is kept as the Indian state it names; with a GSTIN the GSTIN's state decides a
// text that names none; without one, such a text is refused and nothing is saved.
TEST(LedgerForm, TypedStatesAreKeptAsIndianStatesOrRefused) {
    LedgerForms t;
    struct Case {
        std::string name, state, gstin, kept, error;
    };
    // "MH" and "ka" are short forms of states. A misspelling is settled by the GSTIN's state when
    // there is one. A blank state takes state code 18's state. The same misspelling with no GSTIN
    // is refused.
    const std::vector<Case> cases = {
        {"Patil Steels", "MH", gstin_of("27"), "Maharashtra", ""},
        {"Kale Stores", "ka", "", "Karnataka", ""},
        {"Pawar Metals", "Mahrashtra", gstin_of("27"), "Maharashtra", ""},
        {"Gupta Mart", "", gstin_of("18"), "Assam", ""},
        {"More Agencies", "Mahrashtra", "", "",
         "State 'Mahrashtra' is not an Indian state - pick one from the List of States"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor* f = t.open("ledger", 0);
        f->values["name"] = c.name;
        f->values["under"] = "Sundry Debtors";
        f->values["state"] = c.state;
        // The registration type follows whether a GSTIN is given, so only the state decides each
        // case.
        f->values["regtype"] = c.gstin.empty() ? "Unregistered" : "Regular";
        f->values["gstin"] = c.gstin;
        t.accept();
        EXPECT_EQ(f->error, c.error);
        const Ledger* l = t.ledger(c.name);
        if (c.error.empty()) {
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->state, c.kept);
        } else {
            EXPECT_EQ(l, nullptr);
            t.app.pop();
        }
    }
}

TEST(LedgerForm, PartiesGoUnderTheSideOfTheirOpeningBalance) {
    // A fresh company for each value, so the meta flag set for one run never reaches the other.
    for (const char* regroup : {"1", "0"}) {
        LedgerForms t;
        t.books().set_meta("f_party_bal", regroup);
        FormEditor* f = t.open("ledger", 0);
        f->values["name"] = "Supplier";
        f->values["under"] = "Sundry Debtors";
        f->values["open"] = "5,000";
        // With the flag "1", a Cr opening under Sundry Debtors moves the party to Sundry
        // Creditors; with "0" it stays put. Either way, a Cr opening is saved negative, as
        // -500000.
        f->values["side"] = "Cr";
        t.accept();
        const Ledger* l = t.ledger("Supplier");
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->opening, -500000);
        EXPECT_EQ(t.books().group_by_id(l->grp)->name,
                  std::string(regroup) == "1" ? "Sundry Creditors" : "Sundry Debtors");
    }
}

TEST(LedgerForm, TheDefaultOpeningBillFollowsABalanceChangedAfterAFailure) {
    LedgerForms t;
    FormEditor* f = t.open("ledger", 0);
    f->values["name"] = "Cash";  // taken: the save fails after the default bill was made
    f->values["under"] = "Sundry Debtors";
    f->values["billwise"] = "Yes";
    f->values["open"] = "5,000";
    f->values["side"] = "Dr";
    // The first accept makes the default "Opening" bill for 5,000 before the duplicate name fails
    // the save. The second accept must rebuild that bill for 7,000 rather than keep the stale
    // 5,000 one.
    t.accept();
    EXPECT_EQ(f->error, "Name 'Cash' already exists");
    f->values["name"] = "Kapoor & Sons";
    f->values["open"] = "7,000";
    t.accept();
    EXPECT_NE(t.form(), f);
    const Ledger* l = t.ledger("Kapoor & Sons");
    ASSERT_NE(l, nullptr);
    const std::vector<BillAlloc> bills = t.books().opening_bills(l->id);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].name, "Opening");
    EXPECT_EQ(bills[0].amount, 700000);
}

TEST(LedgerForm, TheApplicabilityDatesServeOneAcceptanceOnly) {
    LedgerForms t;
    FormEditor* f = t.open("ledger", 0);
    f->values["name"] = "Freight Inward";
    f->values["under"] = "Indirect Expenses";
    f->values["gstapp"] = "Applicable";
    f->values["gstrate"] = "12";
    t.accept();
    t.app.pop();
    f = t.alter("Freight Inward");
    f->values["gstrate"] = "18";
    // The rate change asks for its date first, and then the taken name fails the save, which
    // leaves the form open with the error.
    f->values["name"] = "Cash";  // refused by the save, after the dates were given
    t.accept();
    ASSERT_EQ(t.form()->title, "Applicable");
    t.accept();
    EXPECT_EQ(t.form(), f);
    EXPECT_EQ(f->error, "Name 'Cash' already exists");
    f->values["name"] = "Freight Inward";
    // The earlier answer is not reused: a new change asks for its date again.
    f->values["gstrate"] = "5";
    t.accept();
    ASSERT_NE(t.form(), f);
    EXPECT_EQ(t.form()->title, "Applicable");  // asked again for the new change
    t.accept();
    const Ledger* l = t.ledger("Freight Inward");
    EXPECT_EQ(l->gst_rate, 5);
    // Accepting the question as shown dates the change today. The refused rate of 18 leaves no
    // entry in the history; only the starting 12 and today's 5 remain.
    EXPECT_EQ(l->gst_hist, "0|12||Regular|;" + std::to_string(t.books().today) + "|5||Regular|");
}

TEST(LedgerForm, ChangeStepsFillDefaults) {
    LedgerForms t;
    FormEditor* f = t.open("ledger", 0);
    ASSERT_TRUE(t.set("under", "Capital Account"));
    // Choosing a group fills defaults: Cr for Capital Account, and inventory Yes with two notes
    // for Sales Accounts. Moving on to a party group clears the notes but keeps inventory as it
    // was.
    EXPECT_EQ(f->values["side"], "Cr");
    ASSERT_TRUE(t.set("under", "Sales Accounts"));
    EXPECT_EQ(f->values["inventory"], "Yes");
    EXPECT_EQ(f->notes.size(), 2u);
    ASSERT_TRUE(t.set("under", "Sundry Debtors / Creditors"));
    EXPECT_EQ(f->values["inventory"], "Yes");
    EXPECT_TRUE(f->notes.empty());

    ASSERT_TRUE(t.set("under", "Duties & Taxes"));
    // The duty type is picked from the name only while none is chosen. A later name mentioning
    // CGST leaves SGST/UTGST in place.
    ASSERT_TRUE(t.set("name", "Output utgst 9%"));
    EXPECT_EQ(f->values["duty"], "SGST/UTGST");
    ASSERT_TRUE(t.set("name", "Output CGST 9%"));
    EXPECT_EQ(f->values["duty"], "SGST/UTGST");  // a chosen duty stays

    FormEditor* g = t.open("ledger", 0);
    g->values["state"] = "";
    ASSERT_TRUE(t.set("under", "Sundry Debtors"));
    // Even a partial GSTIN fills the state from its first two digits when they are a known state
    // code; an unknown code leaves the state blank.
    ASSERT_TRUE(t.set("gstin", "99ABC"));  // no state has code 99
    EXPECT_EQ(g->values["state"], "");
    ASSERT_TRUE(t.set("gstin", "26ABC"));  // every state code fills it, as the acceptance reads it
    EXPECT_EQ(g->values["state"], "Dadra & Nagar Haveli and Daman & Diu");

    // Alt+L outside the party groups asks which side the GSTIN is of first.
    FormEditor* h = t.open("ledger", 0);
    ASSERT_TRUE(t.set("under", "Capital Account"));
    t.app.key(vkey('L', false, true));
    auto* menu = dynamic_cast<MenuScreen*>(t.app.top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "The GSTIN is of");
    // Both choices in the "The GSTIN is of" menu begin with 's', so the test accepts either party
    // group.
    t.app.key(typed(u's'));
    t.app.key(typed(u's'));
    EXPECT_EQ(t.form(), h);
    EXPECT_TRUE(h->values["under"] == "Sundry Debtors" || h->values["under"] == "Sundry Creditors");
}

}  // namespace

namespace {

GstinDetails portal_details(const std::string& gstin) {
    GstinDetails d;
    d.gstin = gstin;
    d.legal_name = "Mehta Traders Private Limited";
    d.trade_name = "Mehta Traders";
    d.taxpayer_type = "Composition";
    d.address = "12 Station Road";
    d.city = "Pune";
    d.district = "PUNE";
    d.state = "Maharashtra";
    d.pincode = "411001";
    return d;
}

TEST(LedgerForm, PortalDetailsFillABlankLedgerOrAreComparedFirst) {
    LedgerForms t;
    std::string asked;
    // Replaces the fetch hook: it records the GSTIN asked for and answers at once, before
    // returning, always with the details for a state 27 GSTIN.
    t.app.hooks.gstin_fetch = [&](App& a, const std::string& gstin, std::function<void(const GstinDetails&)> done) {
        asked = gstin;
        done(portal_details(gstin_of("27")));
        a.invalidate();
    };
    FormEditor* f = t.open("ledger", 0);
    f->values["state"] = "";
    ASSERT_TRUE(t.set("under", "Capital Account"));
    f->values["gstin"] = gstin_of("27");
    t.app.key(vkey('L', false, true));
    auto* menu = dynamic_cast<MenuScreen*>(t.app.top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "The GSTIN is of");
    // Down then Enter picks the second menu entry, which puts the ledger under Sundry Creditors.
    t.app.key(vkey(vk::Down));
    t.app.key(vkey(vk::Enter));
    ASSERT_EQ(t.form(), f);
    EXPECT_EQ(asked, gstin_of("27"));
    EXPECT_EQ(f->values["under"], "Sundry Creditors");
    EXPECT_EQ(f->values["name"], "Mehta Traders");
    // The address is built as "address, city - pincode" from the portal fields.
    EXPECT_EQ(f->values["address"], "12 Station Road, Pune - 411001");
    // The reply carries no PAN; it is filled from the GSTIN. With the ten-character GSTIN further
    // down, the offered PAN stays blank.
    EXPECT_EQ(f->values["pan"], "AAPFU0939F");
    EXPECT_EQ(f->values["regtype"], "Composition");
    EXPECT_EQ(f->values["state"], "Maharashtra");

    // A name the ledger already has otherwise: compared first; a blanked value keeps the ledger's.
    FormEditor* g = t.open("ledger", 0);
    g->values["name"] = "Mehta & Co";
    g->values["state"] = "";
    g->values["address"] = "";
    // Merged directly, without the menu. Because the form already has a different name, the
    // details are shown for comparison first instead of being written in.
    GstinDetails d = portal_details("27AAPFU093");
    merge_portal_details(t.app, *g, d);
    FormEditor* cmp = t.form();
    ASSERT_NE(cmp, g);
    EXPECT_EQ(cmp->title, "Details: now and from the GST portal");
    EXPECT_EQ(cmp->values["was_name"], "Mehta & Co");
    // A blank current value is shown as "(blank)" so it is not mistaken for a missing row.
    EXPECT_EQ(cmp->values["was_address"], "(blank)");
    EXPECT_EQ(cmp->values["new_pan"], "");
    EXPECT_EQ(cmp->focus_key, "new_name");
    // Blanking a proposed value keeps what the ledger has, so the name stays. The address, blank
    // on the ledger, takes the portal's.
    cmp->values["new_name"] = "";
    t.accept();
    EXPECT_EQ(t.form(), g);
    EXPECT_EQ(g->values["name"], "Mehta & Co");
    EXPECT_EQ(g->values["address"], "12 Station Road, Pune - 411001");
    EXPECT_EQ(t.app.message_text, "Details taken from the GST portal");
}

}  // namespace

// A pay head of an employer's type names the liability its contribution is owed to: the field
// shows for those types only, offers liability ledgers, is saved, read back and cleared when
// the type changes; the named ledger cannot then be deleted.
TEST(LedgerForm, EmployersPayHeadNamesTheLedgerItsContributionIsPayableTo) {
    LedgerForms t;
    for (const char* name : {"PF Payable", "Salary Payable"}) {
        Ledger l;
        l.name = name;
        // Two liability ledgers for the payable list, one under Duties & Taxes and one under
        // Current Liabilities.
        l.grp = t.books().group_by_name(name == std::string("PF Payable") ? "Duties & Taxes" : "Current Liabilities")->id;
        t.books().save_ledger(l);
    }
    FormEditor* f = t.open("payhead", 0);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(t.set("name", "Employer PF"));
    // Under the pay head type the form starts with, the field is not drawn.
    EXPECT_FALSE(t.drawn("Contribution payable to"));
    for (const char* type : {"Employer's Statutory Contributions", "Employer's Other Charges"}) {
        f->values["ptype"] = type;
        // Writing ptype straight into values does not rebuild the form, so relayout is called to
        // show or hide the field.
        f->relayout();
        EXPECT_TRUE(t.drawn("Contribution payable to")) << type;
    }
    ASSERT_TRUE(t.set("ptype", "Employer's Statutory Contributions"));
    std::vector<std::string> offered;
    for (const Field& field : f->fields)
        if (field.key == "payable")
            for (const Opt& o : field.options()) offered.push_back(o.text);
    // The list holds the liability ledgers in name order, including tax ledgers the company
    // already has; Cash Sales is not among them, so it is refused.
    EXPECT_EQ(offered, (std::vector<std::string>{"CGST", "IGST", "PF Payable", "Salary Payable", "SGST"}));
    EXPECT_FALSE(t.set("payable", "Cash Sales"));  // not a liability
    ASSERT_TRUE(t.set("payable", "PF Payable"));
    t.accept();
    EXPECT_EQ(f->error, "");
    const Ledger* head = t.ledger("Employer PF");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->payhead_payable, t.ledger_id("PF Payable"));
    // While a pay head names it, the liability ledger cannot be deleted.
    EXPECT_THROW(t.books().delete_master("ledger", t.ledger_id("PF Payable")), std::runtime_error);
    t.app.pop_to_bottom();

    // Read back into the alteration form; a type not of the employer's keeps no such ledger.
    FormEditor* g = t.open("payhead", t.ledger_id("Employer PF"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->values["payable"], "PF Payable");
    // A type outside the employer's hides the field, and saving clears the stored ledger to 0,
    // after which the deletion goes through.
    ASSERT_TRUE(t.set("ptype", "Earnings for Employees"));
    EXPECT_FALSE(t.drawn("Contribution payable to"));
    t.accept();
    EXPECT_EQ(g->error, "");
    EXPECT_EQ(t.ledger("Employer PF")->payhead_payable, 0);
    t.books().delete_master("ledger", t.ledger_id("PF Payable"));
    EXPECT_EQ(t.ledger("PF Payable"), nullptr);
}

}  // namespace ledger_form_test
