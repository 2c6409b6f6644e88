// The voucher screens in the least window (900 x 600), in the real screen type, over a real
// business's books: every voucher of each kind opened for alteration with each of its fields in
// focus in turn (the lists they open too): nothing stands under the key panel or over anything
// else, nothing is cut without its mark, no figure is hidden under a box, and a ledger's
// running balance reads whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/figure_text.h"
#include "tests/support/least_window.h"
#include "tests/support/real_business_books.h"
#include "tests/support/screen_rules.h"
#include "tests/support/voucher_app.h"

namespace least_window_vouchers_test {

namespace {

// The vouchers opened, by type; a base made before the App, which fills it while it makes the books.
struct Vouchers {
    std::vector<std::pair<std::string, int64_t>> opened;
};

struct RealBusinessVouchers : Vouchers, VoucherApp {
    RealBusinessVouchers()
        : VoucherApp([this](CompanyFixture& co) {
              RealBusinessBooks b(co.books);
              for (int64_t id : {b.sales[0], b.sales[1], b.sales[3]}) opened.emplace_back("Sales", id);
              opened.emplace_back("Credit Note", b.credit_notes[0]);
              opened.emplace_back("Purchase", b.purchases[1]);
              opened.emplace_back("Receipt", b.receipts[0]);
              opened.emplace_back("Payment", b.payments[0]);
              opened.emplace_back("Journal", b.journals[0]);
              opened.emplace_back("Stock Journal", b.stock_journals[0]);
          }) {
        books().today = 20260531;
    }

    RecordingCanvas paint() {
        RecordingCanvas c = least_window::canvas();
        app.paint(c);
        return c;
    }
};

}  // namespace

TEST(LeastWindowVouchers, EveryFieldInFocusOverARealBusinesssBooks) {
    RealBusinessVouchers a;
    size_t painted = 0, balances = 0;
    for (const auto& [type, id] : a.opened) {
        SCOPED_TRACE(type + " " + std::to_string(id));
        VoucherScreen* s = a.open(type, id);
        ASSERT_NE(s, nullptr);
        std::vector<std::string> keys;
        for (const Cell& c : s->cells)
            if (c.focusable && c.kind != CellKind::read_only) keys.push_back(c.key);
        for (const std::string& key : keys) {
            SCOPED_TRACE(key);
            if (s->find_cell(key) < 0) continue;
            s->focus(key);
            const RecordingCanvas c = a.paint();
            ++painted;
            least_window::expect_fits(c);
            EXPECT_EQ(screen_rules::figures_hidden(c, least_window::open_list(c, *s)), std::vector<std::string>{});
            for (const auto& t : c.texts()) {
                if (t.text.rfind("Cur Bal:", 0) == 0 || t.text.find("Cur Bal:") != std::string::npos) {
                    ++balances;
                    EXPECT_EQ(t.drawn, t.text);
                }
                if (figure_text(t.text) && t.box.left < least_window::kAreaRight) EXPECT_EQ(t.drawn, t.text);
            }
        }
        a.app.pop();
    }
    EXPECT_GT(painted, 60u);
    EXPECT_GT(balances, 20u);
}

}  // namespace least_window_vouchers_test
