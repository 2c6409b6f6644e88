// Drill-downs that open a figure on another basis, pressed key by key on the real report
// screen: the opened report keeps its own basis and shows the difference as a line of its
// own, so that its total traces to the figure Enter was pressed on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_screens.h"
#include "app/theme.h"
#include "company/company_screens.h"
#include "company/navigation.h"
#include "core/number_text.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "reports/report_screen.h"
#include "tests/support/sales_shop.h"

namespace drill_basis_test {

namespace {

Key vkey(int code) { return Key{code, 0, false, false, false}; }

// The shop of the sales tests (opening stock of 2,07,500.00) with a cash sale of ten shirts in
// April and one of five in May.
struct ShopReports {
    SalesShop shop;
    ManualWindow window;
    App app{window};

    ShopReports() {
        set_sound_output([](int, const std::string&) {});
        window.set_handler(&app);
        app.set_folders(shop.dir.path().string());
        set_crash_log_path(shop.dir.file("crash.log"));
        set_theme("Bexla", false);
        sell(20260410, 10, 600000);
        sell(20260512, 5, 300000);
        shop.books.close();
        install_app_screens(app);
        install_navigation(app);
        install_company_screens(app);
        install_report_screens(app);
        app.open_company(shop.file);
    }
    void sell(int32_t date, double qty, int64_t amount) {
        Voucher v = shop.voucher("Sales", date, {CompanyFixture::entry(shop.cash, amount),
                                                 CompanyFixture::entry(shop.sales, -amount)});
        v.party = shop.cash;
        v.entries[1].inv.push_back(CompanyFixture::line(shop.items[0], qty, 600, amount));
        shop.books.save_voucher(v);
    }
    ReportScreen* report() { return dynamic_cast<ReportScreen*>(app.top()); }
    void paint() {
        RecordingCanvas c(1280, 800);
        app.paint(c);
    }
    // Opens the report and presses Enter on the first line whose text is `line`.
    ReportScreen* drill(const std::string& key, int32_t from, const std::string& line) {
        RQuery q;
        q.key = key;
        q.from = from;
        q.to = 20270331;
        app.push(make_report_screen(app, q));
        paint();
        ReportScreen* parent = report();
        // Down the lines, and on a two-sided statement down the right side too.
        for (int side : {vk::Left, vk::Right}) {
            app.key(vkey(side));
            app.key(vkey(vk::Home));
            for (int i = 0; i < 40 && !names(parent->current_line(), line); ++i) app.key(vkey(vk::Down));
            if (names(parent->current_line(), line)) break;
        }
        if (!names(parent->current_line(), line)) return nullptr;
        app.key(vkey(vk::Enter));
        paint();
        return report() == parent ? nullptr : report();
    }
    static bool names(const RLine* l, const std::string& text) {
        if (!l) return false;
        for (const std::string& c : l->cells)
            if (c == text) return true;
        return false;
    }
};

// The cells of a line from its text on, without the Sr column's empty first cell.
std::vector<std::string> from_text(const RLine& l) {
    std::vector<std::string> out;
    for (const std::string& c : l.cells)
        if (!out.empty() || (!c.empty() && c.find_first_not_of("0123456789") != std::string::npos)) out.push_back(c);
    return out;
}

const RLine* line_named(const RPart& p, const std::string& text) {
    for (const RLine& l : p.rows)
        if (ShopReports::names(&l, text)) return &l;
    return nullptr;
}

}  // namespace

// The Trial Balance counts its groups without the stock; the group summary of Current Assets
// counts the closing stock in. Opened from the Trial Balance, the stock line says it is not in
// that figure, and the total less it is the figure Enter was pressed on.
TEST(DrillBasis, TrialBalanceGroupToGroupSummary) {
    ShopReports r;
    ReportScreen* child = r.drill("tb", 20260401, "Current Assets");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->table.title, "Group Summary");
    auto* tb = dynamic_cast<ReportScreen*>(r.app.screens[r.app.screens.size() - 2].get());
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(from_text(*tb->current_line()), (std::vector<std::string>{"Current Assets", "9,000.00", ""}));
    const RPart& p = child->table.parts.at(0);
    // Cash 9,000.00 from the two sales; stock 2,01,500.00 (185 shirts at 400.00 left).
    const RLine* stock = line_named(p, "Closing Stock (not in the Trial Balance)");
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(from_text(*stock), (std::vector<std::string>{"Closing Stock (not in the Trial Balance)", "2,01,500.00", ""}));
    EXPECT_EQ(from_text(p.total), (std::vector<std::string>{"Grand Total", "2,10,500.00", ""}));

    // The same summary opened on its own keeps the plain label.
    r.app.pop();
    r.app.pop();
    RQuery q;
    q.key = "group";
    q.id = r.app.books.group_by_name("Current Assets")->id;
    q.from = 20260401;
    q.to = 20270331;
    r.app.push(make_report_screen(r.app, q));
    r.paint();
    EXPECT_NE(line_named(r.report()->table.parts.at(0), "Closing Stock"), nullptr);
}

// Each drill-down across bases, with the line of its own that the opened report shows.
TEST(DrillBasis, LinesOfTheirOwnBelowTheTotal) {
    struct Case {
        const char* parent;
        int32_t from;
        const char* line;     // pressed Enter on
        const char* title;    // of the opened report
        std::vector<std::string> tail;
    } cases[] = {
        // May to March: the Profit & Loss A/c counts May's sale (3,000.00); the group summary
        // counts April's too, shown as the balance before the period.
        {"pl", 20260501, "Sales Accounts", "Group Summary",
         {"Balance before 1-May-26 (not in the Profit & Loss A/c)", "", "6,000.00"}},
        // The Balance Sheet's profit holds April's 2,000.00 besides the period's.
        {"bs", 20260501, "Profit & Loss A/c", "Profit & Loss A/c",
         {"Profit of earlier periods (in the Balance Sheet, not here)", "2,000.00"}},
        // The Trial Balance's opening stock against the stock summary's closing stock.
        {"tb", 20260401, "Opening Stock", "Stock Summary",
         {"Opening Stock on 1-Apr-26 (in the Trial Balance)", "", "", "", "", "2,07,500.00"}},
        {"pl", 20260501, "Opening Stock", "Stock Summary",
         {"Opening Stock on 1-May-26 (in the Profit & Loss A/c)", "", "", "", "", "2,03,500.00"}},
    };
    for (const Case& c : cases) {
        ShopReports r;
        ReportScreen* child = r.drill(c.parent, c.from, c.line);
        ASSERT_NE(child, nullptr) << c.parent << " " << c.line;
        EXPECT_EQ(child->table.title, c.title) << c.parent << " " << c.line;
        ASSERT_FALSE(child->table.parts.empty());
        const RPart& p = child->table.parts.at(0);
        ASSERT_EQ(p.tail_lines.size(), 1u) << c.parent << " " << c.line;
        EXPECT_EQ(from_text(p.tail_lines[0]), c.tail) << c.parent << " " << c.line;
    }
}

}  // namespace drill_basis_test
