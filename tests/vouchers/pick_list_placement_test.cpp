// The pick list of a voucher line stands where the focused cell, the figures of its row and the
// totals stay in view, on the Journal, Receipt and Purchase screens.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/keys.h"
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

// The key bar along the right edge of a 1280 px window.
constexpr int kKeyBarLeft = 1280 - 196;

// The panel of the pick list titled so: the band fill the title stands on.
DeviceRect list_panel_drawn(const RecordingCanvas& canvas, const std::string& title) {
    const auto* t = canvas.find_text(title);
    if (!t) return {};
    for (const auto& f : canvas.fills())
        if (f.colour == Theme::band && f.rect.left == t->box.left - 10 && f.rect.top == t->box.top) return f.rect;
    return {};
}

// A ledger list longer than its panel says how many rows lie above and below, and leaves the key
// bar beside it in view.
TEST(PickListPlacement, ALongListSaysItGoesOnAndLeavesTheKeyBarInView) {
    VoucherApp v([](CompanyFixture& c) {
        gst_company(c);
        for (int i = 1; i <= 60; ++i) c.ledger("Supplier " + std::to_string(100 + i), "Sundry Creditors");
    });
    for (const char* type : {"Journal", "Sales"}) {
        SCOPED_TRACE(type);
        VoucherScreen* s = v.open(type);
        ASSERT_NE(s, nullptr);
        const std::string key = std::string(type) == "Sales" ? "party" : "l0:led";
        s->focus(key);
        ASSERT_TRUE(s->focus_has_list());
        const int rows = static_cast<int>(s->list_rows().size());

        RecordingCanvas canvas(1280, 800);
        v.app.paint(canvas);
        const DeviceRect panel = list_panel_drawn(canvas, "List of Ledger Accounts");
        ASSERT_GT(panel.height(), 100);
        EXPECT_LE(panel.right, kKeyBarLeft) << "the list covers the key bar";
        // Every entry of the key bar is drawn and nothing of the list stands over it.
        int keys = 0;
        for (const auto& t : canvas.texts()) {
            if (t.box.left < kKeyBarLeft || t.box.top < 56 || t.box.bottom > 800 - 28) continue;
            ++keys;
            EXPECT_FALSE(overlaps(t.box, panel)) << t.text;
        }
        EXPECT_GT(keys, 4);

        // The last line of the panel counts the rows below; none are above yet.
        auto mark_in_panel = [&](const RecordingCanvas& c) -> const RecordingCanvas::Text* {
            for (const auto& t : c.texts())
                if (overlaps(t.box, panel) && (t.text.find(" more") != std::string::npos ||
                                               t.text.find(" above") != std::string::npos))
                    return &t;
            return nullptr;
        };
        const auto* mark = mark_in_panel(canvas);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(s->list_top, 0);
        int last_row_bottom = 0;
        for (const auto& t : canvas.texts())
            if (t.box.left >= panel.left && t.box.right <= panel.right && t.box.top > panel.top + 24 &&
                t.box.top < mark->box.top)
                last_row_bottom = std::max(last_row_bottom, t.box.bottom);
        EXPECT_LE(last_row_bottom, mark->box.top) << "the mark stands over a row";
        const int visible = (mark->box.top - (panel.top + 48)) / 20;
        EXPECT_EQ(mark->text, "\xE2\x96\xBC " + std::to_string(rows - visible) + " more");

        // Down to the last row: the rows above are counted, none below.
        for (int i = 0; i < rows; ++i) ASSERT_TRUE(s->key(Key{vk::Down, 0, false, false, false}));
        RecordingCanvas end(1280, 800);
        v.app.paint(end);
        mark = mark_in_panel(end);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->text, "\xE2\x96\xB2 " + std::to_string(rows - visible) + " above");
        v.app.pop();
    }
}

// A voucher refused at its narration: the error line stands above the footer, so the narration
// being typed and the totals the error speaks of stay in view.
TEST(PickListPlacement, TheErrorLineLeavesTheFieldAndTheTotalsInView) {
    VoucherApp v(gst_company);
    VoucherScreen* s = v.open("Sales");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(v.type("sl", "Sales"));
    ASSERT_TRUE(v.type("i0:item", "Widget"));
    ASSERT_TRUE(v.type("i0:qty", "17"));
    ASSERT_TRUE(v.type("i0:rate", "500"));
    s->focus("narr");
    s->accept();  // no party
    ASSERT_FALSE(s->error.empty());

    RecordingCanvas canvas(1280, 800);
    v.app.paint(canvas);
    const auto* err = canvas.find_text(s->error);
    ASSERT_NE(err, nullptr);
    DeviceRect band{};
    for (const auto& f : canvas.fills())
        if (f.colour == Theme::error_background && overlaps(f.rect, err->box)) band = f.rect;
    ASSERT_GT(band.height(), 0);
    const Cell* narr = s->focused();
    ASSERT_NE(narr, nullptr);
    const Rect r = s->cell_rect(*narr);
    EXPECT_FALSE(overlaps(band, DeviceRect{r.left, r.top, r.right, r.bottom})) << "the error covers the narration";
    int footer_texts = 0;
    for (const auto& t : canvas.texts()) {
        if (t.box.top < 800 - 28 - s->footer_h || t.box.bottom > 800 - 28 || t.box.left >= kKeyBarLeft) continue;
        if (t.text.empty() || t.text == s->error) continue;
        ++footer_texts;
        EXPECT_FALSE(overlaps(t.box, band)) << "the error covers " << t.text;
    }
    EXPECT_GT(footer_texts, 2);
    ASSERT_NE(canvas.find_text_containing("Tax: 1,530.00"), nullptr);
    EXPECT_LE(band.right, kKeyBarLeft);
}

}  // namespace

}  // namespace pick_list_placement_test
