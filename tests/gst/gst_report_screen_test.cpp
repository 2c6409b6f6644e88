// The GST returns on the report screen: the correction banner, F9 to the correction list and
// the drill-down from the GSTR-1 summary into its tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "app/app_screens.h"
#include "app/keys.h"
#include "app/theme.h"
#include "company/company_screens.h"
#include "company/navigation.h"
#include "gst/gst_reports_install.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "reports/report_screen.h"
#include "tests/support/temp_folder.h"

namespace gst_report_screen_test {

namespace {

struct GstScreens {
    TempFolder dir;
    ManualWindow window;
    App app{window};

    GstScreens() {
        set_sound_output([](int, const std::string&) {});
        window.set_handler(&app);
        app.set_folders(dir.path().string());
        set_crash_log_path(dir.file("crash.log"));
        set_theme("Bexla", false);
        install_app_screens(app);
        install_navigation(app);
        install_company_screens(app);
        install_report_screens(app);
        install_gst_reports();
        app.push(app.hooks.company_list(app));
        CompanyInfo info;
        info.name = "Sharma Traders";
        app.open_company(Books::create_company(app.data_path, info, 0));
        app.period_from = 20260401;
        app.period_to = 20270331;
    }
    ReportScreen* open(const std::string& key) {
        RQuery q;
        q.key = key;
        q.from = 20260401;
        q.to = 20260430;
        auto s = make_report_screen(app, q);
        if (!s) return nullptr;
        app.push(std::move(s));
        return top();
    }
    ReportScreen* top() {
        auto* s = dynamic_cast<ReportScreen*>(app.top());
        if (s) s->title();
        return s;
    }
};

TEST(GstReportScreen, BannerCountF9ListAndSectionDrillDown) {
    GstScreens s;
    Books& b = s.app.books;
    // A credit sale to a party without a state: one correction.
    Ledger party;
    party.name = "Jain Stores";
    party.grp = b.group_by_name("Sundry Debtors")->id;
    b.save_ledger(party);
    Voucher v;
    v.vtype = b.vtype_by_name("Sales")->id;
    v.date = 20260410;
    v.party = b.ledger_by_name("Jain Stores")->id;
    LedgerEntry debit, credit;
    debit.ledger = v.party;
    debit.amount = 10000;
    credit.ledger = b.ledger_by_name("Sales")->id;
    credit.amount = -10000;
    v.entries = {debit, credit};
    b.save_voucher(v);

    ReportScreen* gstr1 = s.open("gstr1");
    ASSERT_NE(gstr1, nullptr);
    EXPECT_EQ(gstr1->table.title, "GSTR-1");
    EXPECT_EQ(gstr1->table.corrections, 1);
    EXPECT_EQ(gstr1->table.corrections_note, "party state missing 1");

    s.app.key(Key{vk::F1 + 8, 0, false, false, false});
    ReportScreen* list = s.top();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list, gstr1);
    EXPECT_EQ(list->query.key, "gstfix_list");
    EXPECT_EQ(list->table.title, "GST - Correction Needed");
    ASSERT_EQ(list->table.parts.at(0).rows.size(), 1u);
    const auto& cells = list->table.parts[0].rows[0].cells;
    EXPECT_NE(std::find(cells.begin(), cells.end(), "Party's state not given (place of supply)"), cells.end());
    EXPECT_EQ(list->table.parts[0].rows[0].key.rfind("gstfix:", 0), 0u);
    s.app.key(Key{vk::Escape, 0, false, false, false});
    ASSERT_EQ(s.top(), gstr1);

    // Enter on the B2C (Others) row opens that table for the same period.
    gstr1->cursors[0] = 2;
    s.app.key(Key{vk::Enter, 0, false, false, false});
    ReportScreen* section = s.top();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->query.key, "gstr1sec");
    EXPECT_EQ(section->query.text, "b2cs");
    EXPECT_EQ(section->table.title, "GSTR-1: B2C (Others) (7)");
    EXPECT_EQ(section->query.from, 20260401);
}

// The GSTR-3B report on a 1280-pixel screen: its row labels are longer than the share of the
// width their column's weight gives, while the figure columns have room to spare; the labels
// column takes that room and every label shows whole, the figures too.
TEST(GstReportScreen, Gstr3bLabelsTakeTheRoomTheFiguresSpare) {
    GstScreens s;
    ReportScreen* r = s.open("gstr3b");
    ASSERT_NE(r, nullptr);
    RecordingCanvas c(1280, 800);
    s.app.paint(c);
    int labels = 0;
    for (const auto& t : c.texts()) {
        if (t.text.rfind("3.1(a)", 0) == 0 || t.text.rfind("5 Inward", 0) == 0 || t.text.rfind("Tax payable", 0) == 0) {
            ++labels;
            EXPECT_EQ(t.drawn, t.text);
        }
        if (t.text == "Taxable Value" || t.text == "IGST") {
            EXPECT_EQ(t.drawn, t.text);
        }
    }
    EXPECT_EQ(labels, 3);
}

}  // namespace

}  // namespace gst_report_screen_test
