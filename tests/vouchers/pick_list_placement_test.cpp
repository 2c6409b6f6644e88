// The pick list of a voucher line stands where the focused cell, the figures of its row and the
// totals stay in view, on the Journal, Receipt and Purchase screens.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/theme.h"
#include "platform/recording_canvas.h"
#include "tests/support/voucher_app.h"

namespace pick_list_placement_test {

namespace {

bool overlaps(const DeviceRect& a, const DeviceRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

struct Case {
    const char* type;
    std::function<void(VoucherApp&)> enter;  // fills a line and leaves the focus on its list cell
    const char* list_title;
    std::vector<std::string> figures;  // texts drawn on the focused row
    std::vector<std::string> totals;   // texts of the footer
};

TEST(PickListPlacement, FocusedCellItsRowsFiguresAndTotalsStayInView) {
    const Case cases[] = {
        {"Journal",
         [](VoucherApp& v) {
             v.type("l0:led", "Jain Stores");
             v.type("l0:amt", "1000");
             v.type("l1:led", "Sales");
             v.type("l1:amt", "1000");
             v.screen()->focus("l0:led");
         },
         "List of Ledger Accounts", {"Dr", "1,000.00"}, {"1,000.00"}},
        {"Receipt",
         [](VoucherApp& v) {
             v.type("acct", "Cash");
             v.type("l0:led", "Jain Stores");
             v.type("l0:amt", "500");
             v.screen()->focus("l0:led");
         },
         "List of Ledger Accounts", {"500.00"}, {"500.00"}},
        {"Purchase",
         [](VoucherApp& v) {
             v.type("party", "Jain Stores");
             v.type("sl", "Purchase");
             v.type("i0:item", "Widget");
             v.type("i0:qty", "2");
             v.type("i0:rate", "150");
             v.screen()->focus("i0:item");
         },
         "List of Stock Items", {"2", "150.00", "300.00"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        VoucherApp v(gst_company);
        VoucherScreen* s = v.open(c.type);
        ASSERT_NE(s, nullptr);
        c.enter(v);
        RecordingCanvas canvas(1280, 800);
        v.app.paint(canvas);
        ASSERT_TRUE(s->focus_has_list());

        const auto* title = canvas.find_text(c.list_title);
        ASSERT_NE(title, nullptr);
        DeviceRect panel{};
        for (const auto& f : canvas.fills())
            if (f.colour == Theme::band && f.rect.left == title->box.left - 10 && f.rect.top == title->box.top)
                panel = f.rect;
        ASSERT_GT(panel.height(), 100) << "the list shows some rows";

        const Cell* focused = s->focused();
        ASSERT_NE(focused, nullptr);
        const Rect r = s->cell_rect(*focused);
        const DeviceRect cell{r.left, r.top, r.right, r.bottom};
        EXPECT_FALSE(overlaps(cell, panel)) << "the list covers the focused cell";

        // The figures of the row: texts of the screen drawn on the focused row.
        for (const std::string& figure : c.figures) {
            bool found = false;
            for (const auto& t : canvas.texts()) {
                const int middle = (t.box.top + t.box.bottom) / 2;
                if (t.text != figure || middle < cell.top || middle >= cell.bottom || t.box.left > 1084) continue;
                found = true;
                EXPECT_FALSE(overlaps(t.box, panel)) << "the list covers " << figure;
            }
            EXPECT_TRUE(found) << figure << " on the focused row";
        }
        // The totals at the foot stay in view too.
        for (const std::string& total : c.totals) {
            for (const auto& t : canvas.texts()) {
                if (t.text == total && t.box.top >= 800 - 28 - s->footer_h - 40 && t.box.bottom <= 800 - 28) {
                    EXPECT_FALSE(overlaps(t.box, panel)) << "the list covers the total " << total;
                }
            }
        }
    }
}

}  // namespace

}  // namespace pick_list_placement_test
