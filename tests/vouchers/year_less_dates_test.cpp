/*
 * Checks how dates typed without a year get their year from context. The working date typed under
 * F2 at Home takes a year inside the financial year. The Change Period box and a voucher's date
 * take the year of the App's current period. YearApp provides books whose financial year begins
 * 1-Apr-25 and that open on that day, with the App's period covering that whole year. Its press
 * and keys helpers feed key events straight to the App, so each case runs through the same path a
 * user's keys take.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/form_editor.h"
#include "core/dates.h"
#include "tests/support/voucher_app.h"

namespace year_less_dates_test {

namespace {

// Books of 1-Apr-25 to 31-Mar-26 opened on their first day, as the user finds them.
struct YearApp : VoucherApp {
    // The fixture sets both fy_from and books_from to 1-Apr-25 and stores "today" as meta, so the
    // working date starts on the first day of the books. The App's period is then set to the full
    // year, which the period and voucher tests treat as the current period.
    YearApp()
        : VoucherApp([](CompanyFixture& c) {
              c.ledger("Purchase Bills", "Purchase Accounts");
              CompanyInfo info = c.books.info;
              info.fy_from = 20250401;
              info.books_from = 20250401;
              c.books.alter_company(info);
              c.books.set_meta("today", "20250401");
          }) {
        app.period_from = 20250401;
        app.period_to = 20260331;
    }
    // press sends a key code with its modifiers, while keys sends each byte of text as a character
    // with code zero, so only single-byte text arrives as typed.
    void press(int code, bool ctrl = false, bool alt = false) { app.key(Key{code, 0, ctrl, alt, false}); }
    void keys(const std::string& text) {
        for (char c : text) app.key(Key{0, static_cast<char16_t>(c), false, false, false});
    }
};

// In each case F2 opens the form, and the typed date and Enter change the working date. "20-1"
// becomes 20260120 because January falls in the second calendar year of a year that begins in
// April. The working date is reset after each case, so one case's year cannot carry into the next.
TEST(YearLessDates, WorkingDateTakesTheYearInsideItsFinancialYear) {
    struct Case {
        const char* typed;
        int32_t today;
    };
    const Case cases[] = {
        {"20-1", 20260120},     // not 20-Jan-25, before the books begin
        {"31-3", 20260331},
        {"1-4", 20250401},
        {"15-Aug", 20250815},
        {"15-1-25", 20250115},  // a typed year is the user's own
    };
    YearApp v;
    ASSERT_EQ(v.books().today, 20250401);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        v.press(vk::F1 + 1);  // F2 at Home
        ASSERT_NE(v.form(), nullptr);
        v.keys(c.typed);
        v.press(vk::Enter);
        EXPECT_EQ(v.books().today, c.today);
        EXPECT_EQ(v.books().meta("today"), std::to_string(c.today));
        // Back to the first day, so each case starts in the same year.
        v.books().today = 20250401;
    }
}

// Each case builds a fresh YearApp, because an accepted Change Period alters the App's period for
// later cases. As the cases show, an empty From keeps 1-Apr-25 and an empty To keeps 31-Mar-26.
TEST(YearLessDates, PeriodBoxTakesTheYearOfTheCurrentPeriod) {
    struct Case {
        const char* from;
        const char* to;
        int32_t period_from, period_to;
    };
    const Case cases[] = {
        {"1-4", "31-3", 20250401, 20260331},
        {"1-10", "31-12", 20251001, 20251231},
        {"1-1", "", 20260101, 20260331},
        {"", "30-6", 20250401, 20250630},
        {"1-4-24", "31-3-25", 20240401, 20250331},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        YearApp v;
        v.press(vk::F1 + 1, false, true);  // Alt+F2
        FormEditor* f = v.form();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->title, "Change Period");
        v.keys(c.from);
        v.press(vk::Enter);
        v.keys(c.to);
        v.press(vk::Enter);
        EXPECT_NE(v.form(), f) << f->error;
        EXPECT_EQ(v.app.period_from, c.period_from);
        EXPECT_EQ(v.app.period_to, c.period_to);
    }
}

// One app is reused, with the period set directly before each Payment opens. A refused date leaves
// the screen open, so Ctrl+Q closes it. In the last case the period is 2026-27 while the working
// date stays 1-Apr-25, and "15-1" still becomes 20270115.
TEST(YearLessDates, VoucherDateTakesTheYearOfTheCurrentPeriod) {
    YearApp v;
    // The last case: the period moved on to the next year while the working date stays in this
    // one; a voucher's date belongs to the period.
    struct Case {
        int32_t period_from, period_to;
        const char* typed;
        int32_t saved;  // 0 when refused
    };
    const Case cases[] = {
        {20250401, 20260331, "15-1", 20260115},
        {20250401, 20260331, "31-3", 20260331},
        {20250401, 20260331, "2-4", 20250402},
        {20250401, 20260331, "15-1-25", 0},
        {20260401, 20270331, "15-1", 20270115},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        v.app.period_from = c.period_from;
        v.app.period_to = c.period_to;
        VoucherScreen* s = v.open("Payment");
        ASSERT_NE(s, nullptr);
        const bool typed = v.type("date", c.typed);
        if (c.saved == 0) {
            EXPECT_FALSE(typed);
            EXPECT_NE(s->error.find("outside the current period"), std::string::npos) << s->error;
            v.app.key(Key{'Q', 0, true, false, false});  // Ctrl+Q
            continue;
        }
        ASSERT_TRUE(typed) << s->error;
        EXPECT_EQ(s->date_cell, date_text(c.saved));
        ASSERT_TRUE(v.type("l0:led", "Purchase Bills"));
        ASSERT_TRUE(v.type("l0:amt", "100"));
        v.accept();
        EXPECT_EQ(v.app.message_text.rfind("Saved Payment", 0), 0u) << v.app.message_text;
        EXPECT_EQ(v.books().load_voucher(v.last_voucher()).date, c.saved);
        v.app.key(Key{'Q', 0, true, false, false});
    }
}

}  // namespace

}  // namespace year_less_dates_test
