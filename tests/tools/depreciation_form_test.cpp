// The depreciation journal from Home's Auto Entry menu: the year the form proposes, its
// messages, and the journal posted, replaced on a second post, with a user's journal of the
// same year left as it was.
#include <gtest/gtest.h>

#include "core/dates.h"
#include "tests/tools/auto_entry_app.h"
#include "tools/depreciation_form.h"

namespace depreciation_form_test {

namespace {

// One depreciating asset, written down at 15 % with the half-year flag set, and a Repairs ledger
// for the user's own journal. The posted journal is expected to carry the full 15 % of the
// opening: 10000000 × 15 % = 1500000.
void add_assets(CompanyFixture& co) {
    Ledger l;
    l.name = "Machinery";
    l.grp = co.group("Fixed Assets");
    l.opening = 10000000;  // 1,00,000.00 at 15 % written down: 15,000.00 a year
    l.dep_on = true;
    l.dep_rate = 15;
    l.dep_method = "WDV";
    l.dep_half = true;
    co.books.save_ledger(l);
    co.ledger("Repairs", "Indirect Expenses");
}

struct DepreciationApp : AutoEntryApp {
    DepreciationApp() : AutoEntryApp(add_assets) {}

    // Goes from Home through the Auto Entry menu to the depreciation row, and returns whatever
    // form() then finds on top.
    FormEditor* open_form() {
        open_auto_entry();
        choose("Post depreciation entry for the year");
        return form();
    }
    // The tool's journals are told apart from a user's only by this marker in the narration.
    int64_t auto_journals() {
        return books().db.scalar("SELECT COUNT(*) FROM vouchers WHERE instr(narration,'[Auto depreciation]')>0");
    }
};

// The proposed year starts on fy_from's month and day and is the one holding the period end. With
// fy_from 20250101 and end 20261231 it runs from 20260101 to 20261231. An end of 20260331, one day
// before 1 April 2026, falls in the year from 20250401.
TEST(DepreciationForm, ProposesTheCompanyYearHoldingThePeriodEnd) {
    struct Case {
        int32_t fy_from, period_end, start, end;
    } cases[] = {
        {20260401, 20270331, 20260401, 20270331},
        {20260401, 20260630, 20260401, 20270331},  // a short period still proposes its whole year
        {20250101, 20261231, 20260101, 20261231},
        {20260401, 20260331, 20250401, 20260331},  // the day before the year starts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period_end);
        EXPECT_EQ(depreciation_year(c.fy_from, c.period_end), std::make_pair(c.start, c.end));
    }
}

// The form first proposes the whole company year, with the journal on its last day. Each refused
// set of values must keep the same form open and show the given message.
TEST(DepreciationForm, RefusesDatesItCannotUse) {
    DepreciationApp a;
    FormEditor* f = a.open_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Auto Entry: Depreciation");
    EXPECT_EQ(f->values["from"], "1-Apr-26");
    EXPECT_EQ(f->values["to"], "31-Mar-27");
    EXPECT_EQ(f->values["date"], "31-Mar-27");

    struct Case {
        const char *from, *to, *date, *message;
    } cases[] = {
        {"", "31-3-2027", "31-3-2027", "Enter valid dates"},
        {"1-4-2026", "31-2-2027", "31-3-2027", "Enter valid dates"},
        {"1-4-2026", "31-3-2027", "", "Enter valid dates"},
        {"1-4-2026", "31-3-2026", "31-3-2026", "Enter valid dates"},  // "to" before "from"
        {"1-4-2026", "31-3-2027", "1-4-2027", "The journal date must be inside the current period (Alt+F2)"},
        {"1-4-2026", "31-3-2027", "31-3-2026", "The journal date must be inside the current period (Alt+F2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.date);
        f->values["from"] = c.from;
        f->values["to"] = c.to;
        f->values["date"] = c.date;
        a.accept();
        ASSERT_EQ(a.form(), f);
        EXPECT_EQ(f->error, c.message);
    }
    // No refusal posts a journal or creates the Depreciation ledger.
    EXPECT_EQ(a.auto_journals(), 0);
    EXPECT_EQ(a.books().ledger_by_name("Depreciation"), nullptr);
}

// With the period cut to 30 June, the form still proposes the end of the whole year. That date
// lies outside the period, so accepting the form as proposed is refused.
TEST(DepreciationForm, AShortPeriodRefusesTheProposedDate) {
    DepreciationApp a;
    a.app.period_to = 20260630;
    FormEditor* f = a.open_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->values["date"], "31-Mar-27");
    a.accept();
    EXPECT_EQ(f->error, "The journal date must be inside the current period (Alt+F2)");
}

// A user's journal of the same day mentions depreciation in its narration but lacks the marker,
// and it must survive both posts. The second round must replace the first journal, so one auto
// journal is counted each time.
TEST(DepreciationForm, PostsThenReplacesItsJournalAndLeavesTheUsersOwn) {
    DepreciationApp a;
    Books& b = a.books();
    Voucher own;
    own.vtype = b.vtype_by_name("Journal")->id;
    own.date = 20270331;
    own.narration = "Depreciation of the old scooter, by hand";
    own.entries = {CompanyFixture::entry(b.ledger_by_name("Repairs")->id, 250000),
                   CompanyFixture::entry(b.ledger_by_name("Cash")->id, -250000)};
    const int64_t own_id = b.save_voucher(own);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NE(a.open_form(), nullptr);
        a.accept();
        EXPECT_EQ(a.app.message_text, "Depreciation journal saved");
        EXPECT_FALSE(a.app.message_error);
        ASSERT_NE(dynamic_cast<VoucherScreen*>(a.app.top()), nullptr);
        EXPECT_EQ(a.auto_journals(), 1);
        const int64_t id = b.db.scalar("SELECT id FROM vouchers WHERE instr(narration,'[Auto depreciation]')>0");
        const Voucher v = b.load_voucher(id);
        EXPECT_EQ(v.date, 20270331);
        ASSERT_EQ(v.entries.size(), 2u);
        // Depreciation is debited first and the asset credited, both for 1500000.
        EXPECT_EQ(v.entries[0].ledger, b.ledger_by_name("Depreciation")->id);
        EXPECT_EQ(v.entries[0].amount, 1500000);
        EXPECT_EQ(v.entries[1].ledger, b.ledger_by_name("Machinery")->id);
        EXPECT_EQ(v.entries[1].amount, -1500000);
        // After a post the voucher screen is on top. Escapes, with 'y' to any question, get back
        // past the Auto Entry menu to Home, where the next round's open_form starts.
        a.press(vk::Escape);
        a.press(vk::Escape);  // back to Home from the voucher screen and the menu
        while (a.question()) a.type(u'y');
        while (a.menu() && a.menu()->own_title == "Auto Entry") a.press(vk::Escape);
    }
    const Voucher kept = b.load_voucher(own_id);
    EXPECT_EQ(kept.narration, "Depreciation of the old scooter, by hand");
    ASSERT_EQ(kept.entries.size(), 2u);
    EXPECT_EQ(kept.entries[0].amount, 250000);
    // Two journals in all, the user's and one auto journal, show that the second post replaced its
    // journal rather than adding another.
    EXPECT_EQ(b.db.scalar("SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.base='Journal'"), 2);
}

// With no depreciating asset, accepting closes the form, shows the message as an error and saves
// no voucher at all.
TEST(DepreciationForm, NothingDueClosesTheFormWithARedNote) {
    AutoEntryApp a;  // no depreciating asset
    a.open_auto_entry();
    a.choose("Post depreciation entry for the year");
    ASSERT_NE(a.form(), nullptr);
    a.accept();
    EXPECT_EQ(a.form(), nullptr);
    EXPECT_EQ(a.app.message_text, "Nothing to post: no asset has depreciation for this year");
    EXPECT_TRUE(a.app.message_error);
    EXPECT_EQ(a.books().db.scalar("SELECT COUNT(*) FROM vouchers"), 0);
}

}  // namespace

}  // namespace depreciation_form_test
