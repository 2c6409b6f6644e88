// Every report screen in the smallest window the program allows (900 x 600), on books whose
// figures run into hundreds of crores: no figure is cut, and nothing of a report runs under
// the key panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "core/figure_text.h"
#include "gst/gst_reports_install.h"
#include "platform/recording_canvas.h"
#include "reports/report_screen.h"
#include "tests/support/every_report.h"
#include "tests/support/gst_company.h"
#include "tests/support/least_window.h"
#include "tests/support/report_app.h"

namespace least_window_reports_test {

namespace {

constexpr int kWidth = 900, kHeight = 600;
// The screen area of that window: left of the key panel, between the title strip and the hints.
constexpr int kAreaRight = kWidth - 196, kAreaTop = 56, kAreaBottom = kHeight - 28;

constexpr int64_t kCrore = 100 * 100'000 * 100;  // paise

// A year of a wholesale steel trader with a few very large invoices: to registered buyers in
// the state and elsewhere, to an unregistered buyer elsewhere (B2C Large) and one at home, a
// credit note, a purchase on credit and a receipt that settles part of a sale.
struct SteelYear {
    GstCompany g;
    std::string path;
    int64_t patil = 0, sales = 0, debtors = 0, coil = 0;

    SteelYear() {
        install_gst_reports();
        patil = g.party("Patil Steel and Building Materials Private Limited", "Rajasthan",
                        gstin_with_check("08AAPFP1234K1Z"));
        const int64_t mumbai = g.party("Mumbai Metal Works", "Maharashtra", gstin_with_check("27AAACM1234K1Z"));
        const int64_t pune = g.party("Walk-in Pune", "Maharashtra");
        const int64_t local = g.party("Walk-in Jaipur", "Rajasthan");
        const int64_t mill = g.party("Rajasthan Rolling Mills", "Rajasthan", gstin_with_check("08AABCR1234K1Z"),
                                     "Sundry Creditors");
        coil = g.item("Hot Rolled Steel Coil", 18, "7208");
        g.invoice("Purchase", 20260402, mill, {GstCompany::line(coil, 25'000'000, 600 * kCrore + 12'345'678)});
        g.invoice("Sales", 20260410, patil, {GstCompany::line(coil, 9'000'000, 226 * kCrore + 11'91'234'56)});
        g.invoice("Sales", 20260615, mumbai, {GstCompany::line(coil, 6'000'000, 150 * kCrore + 7'654'321)});
        g.invoice("Sales", 20260720, pune, {GstCompany::line(coil, 4'000'000, 100 * kCrore + 1'234'567)});
        g.invoice("Sales", 20260801, local, {GstCompany::line(coil, 2'000'000, 50 * kCrore + 98'765)});
        g.invoice("Credit Note", 20260901, patil, {GstCompany::line(coil, 100'000, 2 * kCrore + 5'000)});
        Voucher receipt;
        receipt.vtype = g.vtype("Receipt");
        receipt.date = 20261001;
        LedgerEntry bank, party;
        bank.ledger = g.books.ledger_by_name("Cash")->id;
        bank.amount = 120 * kCrore;
        party.ledger = patil;
        party.amount = -120 * kCrore;
        receipt.entries = {bank, party};
        g.books.save_voucher(receipt);
        sales = g.sales;
        debtors = g.books.group_by_name("Sundry Debtors")->id;
        path = g.books.path;
        g.books.close();
    }
};

struct LeastWindow {
    SteelYear year;
    ReportApp shell{year.g.dir, year.path};
    App& app = shell.app;

    // The report painted in the least window, detailed (Alt+F5) when asked; empty when it
    // cannot open.
    std::vector<RecordingCanvas::Text> paint(const RQuery& q, bool detailed) {
        if (!shell.open_report(q, detailed)) return {};
        RecordingCanvas c = least_window::canvas();
        app.paint(c);
        app.pop();
        return c.texts();
    }
};

}  // namespace

// Each report of the catalogue, and those reached by drilling down (a ledger's account and its
// months, a group, an item, the sections of GSTR-1), and the detailed form of those it changes:
// every figure drawn in the screen area is drawn whole, and no text of the report stands under
// the key panel.
TEST(LeastWindowReports, EveryFigureWholeInTheScreenArea) {
    LeastWindow w;
    size_t figures = 0;
    const DrilledMasters masters{w.year.sales, w.year.patil, w.year.debtors, w.year.coil};
    each_report_view(masters, [&](const RQuery& q, bool detailed) {
        SCOPED_TRACE(q.key + " " + q.text + (detailed ? " detailed" : ""));
        for (const RecordingCanvas::Text& t : w.paint(q, detailed)) {
            if (t.box.top < kAreaTop || t.box.bottom > kAreaBottom || t.box.left >= kAreaRight) continue;
            EXPECT_LE(t.box.right, kAreaRight) << t.text;
            if (!figure_text(t.text)) continue;
            ++figures;
            EXPECT_EQ(t.drawn, t.text);
        }
    });
    EXPECT_GT(figures, 500u);
}

}  // namespace least_window_reports_test
