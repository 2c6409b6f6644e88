// The balances beside a voucher's ledgers: what the books say now, kept between frames but read
// again after any write (through the screen or not) and when the working date moves.
#include <gtest/gtest.h>

#include <string>

#include "core/number_text.h"
#include "tests/support/voucher_app.h"

namespace voucher_balances_test {

namespace {

// A ledger's balance straight from its entries: the opening and every line that counts.
int64_t from_entries(Books& b, int64_t ledger) {
    const std::string sql = "SELECT COALESCE(SUM(e.amount),0) FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE "
                            "e.ledger=? AND " +
                            b.posted_filter("v");
    return b.ledger_by_id(ledger)->opening + b.db.scalar(sql.c_str(), ledger, true);
}

std::string shown(int64_t x) {
    return "Cur Bal: " + (x == 0 ? std::string("0.00") : money_text(x < 0 ? -x : x) + (x > 0 ? " Dr" : " Cr"));
}

}  // namespace

TEST(VoucherBalances, FollowTheBooksAcrossWritesAndTheWorkingDate) {
    int64_t rent = 0, bank = 0;
    VoucherApp v([&](CompanyFixture& c) {
        rent = c.ledger("Rent", "Indirect Expenses");
        Ledger l;
        l.name = "HDFC Bank";
        l.grp = c.group("Bank Accounts");
        l.opening = 10'000'00;
        bank = c.books.save_ledger(l);
        struct Made {
            int32_t date;
            int64_t amount;
            bool optional, cancelled, postdated;
        };
        const Made made[] = {{20260405, 1'000'00, false, false, false}, {20260510, 250'00, false, false, false},
                             {20260520, 77'00, true, false, false},     {20260521, 88'00, false, true, false},
                             {20260901, 400'00, false, false, true},    {20270315, 5'00, false, false, false}};
        for (const Made& m : made) {
            Voucher j = c.voucher("Journal", m.date, {CompanyFixture::entry(rent, m.amount),
                                                      CompanyFixture::entry(bank, -m.amount)});
            j.optional = m.optional;
            j.cancelled = m.cancelled;
            j.postdated = m.postdated;
            c.books.save_voucher(j);
        }
        c.books.today = 20260601;
        c.books.set_meta("today", "20260601");
    });
    VoucherScreen* s = v.open("Payment");
    ASSERT_NE(s, nullptr);
    Books& b = v.books();
    auto expect_now = [&](const char* when) {
        for (int64_t id : {rent, bank}) EXPECT_EQ(s->balance_text(id), shown(from_entries(b, id))) << when;
    };
    expect_now("as opened");
    EXPECT_EQ(s->balance_text(rent), shown(1'255'00)) << "the optional, cancelled and post-dated ones left out";
    RecordingCanvas canvas(1280, 800);
    v.app.paint(canvas);
    expect_now("after a frame");

    // A voucher saved elsewhere (another screen, an import) shows at once.
    Voucher more;
    more.vtype = b.vtype_by_name("Journal")->id;
    more.date = 20260415;
    more.entries = {CompanyFixture::entry(rent, 3'00), CompanyFixture::entry(bank, -3'00)};
    b.save_voucher(more);
    expect_now("after another save");
    EXPECT_EQ(s->balance_text(rent), shown(1'258'00));

    // The post-dated voucher counts once the working date reaches it.
    b.today = 20260901;
    expect_now("on the post-dated voucher's day");
    EXPECT_EQ(s->balance_text(rent), shown(1'658'00));
    b.today = 20260601;
    expect_now("back before it");
}

}  // namespace voucher_balances_test
