// While a saver holds its savepoint across the slices of a progress step, the App runs no
// synchronisation round and no "changes waiting" check: a stop must roll back the saver's own
// work and nothing that a round uploaded or wrote meanwhile.
#include <gtest/gtest.h>

#include "tests/support/master_app.h"
#include "tools/generated_sales.h"

namespace saver_app_test {

TEST(SalesSaverInApp, NoSyncRoundWhileTheSavepointIsOpen) {
    MasterApp a;
    int syncs = 0, checks = 0;
    a.app.hooks.sync_now = [&syncs](App&) { ++syncs; };
    a.app.hooks.after_key = [&checks](App&) { ++checks; };
    const int64_t cash = a.ledger_id("Cash"), sales = a.ledger_id("Sales");
    std::vector<PlannedSale> list(150);
    for (PlannedSale& p : list) {
        p.voucher.vtype = a.books().vtype_by_name("Sales")->id;
        p.voucher.date = 20260410;
        p.voucher.entries = {CompanyFixture::entry(cash, 10000), CompanyFixture::entry(sales, -10000)};
    }
    const int64_t before = a.books().db.scalar("SELECT COUNT(*) FROM vouchers");
    {
        SalesSaver saver(a.books(), &list);
        EXPECT_TRUE(saver.step(100));
        a.app.key(Key{vk::Down, 0, false, false, false});
        a.window.set_timer(App::kSyncTimer, 1000);
        a.window.fire(App::kSyncTimer);
        a.window.set_timer(App::kSyncSoonTimer, 10);
        a.window.fire(App::kSyncSoonTimer);
        EXPECT_EQ(syncs, 0);
        EXPECT_EQ(checks, 0);
        saver.stop();
    }
    EXPECT_EQ(a.books().db.scalar("SELECT COUNT(*) FROM vouchers"), before);
    a.app.key(Key{vk::Down, 0, false, false, false});
    a.window.fire(App::kSyncTimer);
    EXPECT_EQ(checks, 1);
    EXPECT_GE(syncs, 1);
}

}  // namespace saver_app_test
