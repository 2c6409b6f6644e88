// The reports in the smallest window the program allows (900 x 600), on books whose company,
// parties and items have long names and whose figures run into hundreds of crores: nothing is
// drawn over anything, nothing is cut without its mark, and a shortened label still tells its
// row from the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/calculator.h"
#include "core/figure_text.h"
#include "gst/gst_reports_install.h"
#include "platform/recording_canvas.h"
#include "reports/report_screen.h"
#include "tests/support/every_report.h"
#include "tests/support/gst_company.h"
#include "tests/support/least_window.h"
#include "tests/support/real_business_books.h"
#include "tests/support/report_app.h"
#include "tests/support/screen_rules.h"

namespace least_window_screens_test {

namespace {

constexpr int64_t kCrore = 100 * 100'000 * 100;  // paise

// A rice wholesaler of Jaipur with a long name: two branches of one buyer whose names part
// only at their ends, buyers without a GSTIN in two other states, two rices whose names part
// late, very large invoices, notes on both kinds of buyer, purchases of taxed goods and of
// exempt goods at home and from another state, and a receipt.
struct RiceYear {
    GstCompany g;
    std::string path;
    int64_t mumbai = 0, sales = 0, debtors = 0, basmati = 0;

    RiceYear() {
        install_gst_reports();
        g.company([](CompanyInfo& c) {
            c.name = "Shree Balaji Rice and General Provisions Trading Company Private Limited";
        });
        mumbai = g.party("Mumbai Metal Works Private Limited", "Maharashtra", gstin_with_check("27AAACM4567B1Z"));
        const int64_t thane = g.party("Mumbai Metal Works Private Limited (Thane)", "Maharashtra",
                                      gstin_with_check("27AAACM4567B2Z"));
        const int64_t pune = g.party("Walk-in Buyer Pune", "Maharashtra");
        const int64_t delhi = g.party("Walk-in Buyer Delhi", "Delhi");
        const int64_t mill = g.party("Rajasthan Rice Mills", "Rajasthan", gstin_with_check("08AABCR1234K1Z"),
                                     "Sundry Creditors");
        basmati = g.item("Premium Basmati Rice 1121 Steam Sella", 5, "1006");
        const int64_t golden = g.item("Premium Basmati Rice 1509 Golden Sella", 5, "1006");
        g.invoice("Purchase", 20260402, mill,
                  {GstCompany::line(basmati, 300'000, 600 * kCrore), GstCompany::line(golden, 100'000, 200 * kCrore)});
        // Exempt goods bought at home and from another state.
        const int64_t broken = g.item("Broken Rice Loose", 0, "1006");
        const int64_t grains = g.party("Delhi Grain Traders", "Delhi", gstin_with_check("07AABCD1234K1Z"),
                                       "Sundry Creditors");
        g.invoice("Purchase", 20260403, mill, {GstCompany::line(broken, 100'000, 30 * kCrore + 1'234)});
        g.invoice("Purchase", 20260404, grains, {GstCompany::line(broken, 200'000, 60 * kCrore + 5'678)});
        g.invoice("Sales", 20260410, mumbai,
                  {GstCompany::line(basmati, 50'000, 225 * kCrore), GstCompany::line(golden, 20'000, 90 * kCrore)});
        g.invoice("Sales", 20260512, thane, {GstCompany::line(golden, 30'000, 135 * kCrore + 12'345)});
        g.invoice("Sales", 20260620, pune, {GstCompany::line(basmati, 1'000, 45 * 100'000 * 100)});
        g.invoice("Sales", 20260721, delhi, {GstCompany::line(basmati, 2'000, 90 * 100'000 * 100)});
        g.invoice("Credit Note", 20260901, mumbai, {GstCompany::line(basmati, 100, 45 * 100'000 * 100)});
        g.invoice("Credit Note", 20260902, delhi, {GstCompany::line(basmati, 100, 4'50'000 * 100)});
        Voucher receipt;
        receipt.vtype = g.vtype("Receipt");
        receipt.date = 20261001;
        receipt.entries = {GstCompany::entry(g.books.ledger_by_name("Cash")->id, 120 * kCrore),
                           GstCompany::entry(mumbai, -120 * kCrore)};
        g.books.save_voucher(receipt);
        sales = g.sales;
        debtors = g.books.group_by_name("Sundry Debtors")->id;
        path = g.books.path;
        g.books.close();
    }
};

// The books of the real business, with the masters its drilled reports are of.
struct RealBusinessYear {
    RealBusinessCompany company;
    GstCompany& g = company.g;
    std::string path = company.path;
    int64_t sales = company.books.to.sales, debtors = 0, buyer = company.books.mumbai_buyer,
            item = company.books.rack;
    RealBusinessYear() {
        install_gst_reports();
        Books b;
        b.open(path);
        debtors = b.group_by_name("Sundry Debtors")->id;
    }
    DrilledMasters drilled() const { return {sales, buyer, debtors, item}; }
};

template <class Year>
struct LeastWindowOf {
    Year year;
    ReportApp shell{year.g.dir, year.path};
    App& app = shell.app;

    // The report painted in the least window, detailed (Alt+F5) when asked, and the labels of
    // its rows: the texts of each part's first column past the serial numbers, save notes in
    // italics, where that column holds text (rows that begin with a date, a GSTIN or a number
    // are told apart by it). No canvas when the report cannot open.
    struct Painted {
        RecordingCanvas canvas = least_window::canvas();
        std::set<std::string> labels;
        std::vector<std::pair<std::string, size_t>> named_figures;  // a cell and where its figures start
    };
    std::optional<Painted> paint(const RQuery& q, bool detailed) {
        ReportScreen* report = shell.open_report(q, detailed);
        if (!report) return std::nullopt;
        Painted out;
        app.paint(out.canvas);
        for (const RPart& rp : report->table.parts) {
            const size_t column = !rp.heads.empty() && rp.heads[0] == "Sr" ? 1 : 0;
            std::set<std::string> texts;
            bool figures = false;
            for (const RLine& l : rp.rows) {
                if (l.italic || column >= l.cells.size() || l.cells[column].empty()) continue;
                figures = figures || figure_text(l.cells[column]);
                texts.insert(l.cells[column]);
            }
            if (!figures) out.labels.insert(texts.begin(), texts.end());
            for (const RLine& l : rp.rows)
                if (l.figures_cell >= 0)
                    out.named_figures.emplace_back(l.cells[static_cast<size_t>(l.figures_cell)], l.figures_at);
        }
        app.pop();
        return out;
    }
};
using LeastWindow = LeastWindowOf<RiceYear>;

// Labels that differ but are drawn alike, each with what it was drawn as. A label wrapped over
// two lines is drawn as two texts, one 15 pixels under the other; two such pairs drawn alike,
// shortened, stand for labels drawn alike too.
std::vector<std::string> labels_drawn_alike(const RecordingCanvas& canvas, const std::set<std::string>& labels) {
    std::map<std::string, std::set<std::string>> given;
    const auto& texts = canvas.texts();
    for (const RecordingCanvas::Text& t : texts)
        if (labels.count(t.text)) given[t.drawn].insert(t.text);
    std::map<std::string, int> pairs;
    for (const RecordingCanvas::Text& t : texts)
        for (const RecordingCanvas::Text& u : texts)
            if (t.box.height() == 15 && u.box.height() == 15 && u.box.left == t.box.left &&
                u.box.top == t.box.top + 15 && (t.drawn.ends_with("\xE2\x80\xA6") || u.drawn.ends_with("\xE2\x80\xA6")))
                ++pairs[t.drawn + " / " + u.drawn];
    std::vector<std::string> found;
    for (const auto& [drawn, texts] : given)
        if (texts.size() > 1)
            found.push_back("\"" + drawn + "\" for \"" + *texts.begin() + "\" and \"" + *texts.rbegin() + "\"");
    for (const auto& [drawn, n] : pairs)
        if (n > 1) found.push_back("\"" + drawn + "\" for " + std::to_string(n) + " labels");
    return found;
}

// How many of the cells that run a name into figures were drawn, each with its figures whole
// (a fault for each drawn with its figures cut): drawn whole, or as the name and beside it the
// figures.
template <class Painted>
size_t figures_whole_after_names(const Painted& shown) {
    std::set<std::string> cells, names, figures;
    for (const auto& [cell, at] : shown.named_figures) {
        cells.insert(cell);
        names.insert(cell.substr(0, at));
        figures.insert(cell.substr(at));
    }
    size_t drawn = 0;
    const auto& texts = shown.canvas.texts();
    for (const RecordingCanvas::Text& t : texts) {
        if (cells.count(t.text)) {
            ++drawn;
            EXPECT_EQ(t.drawn, t.text);
        } else if (names.count(t.text)) {
            ++drawn;
            const auto beside = std::find_if(texts.begin(), texts.end(), [&](const RecordingCanvas::Text& u) {
                return u.box.top == t.box.top && u.box.left == t.box.right;
            });
            if (beside == texts.end()) {
                ADD_FAILURE() << "nothing beside " << t.text;
                continue;
            }
            EXPECT_TRUE(figures.count(beside->text)) << beside->text;
            EXPECT_EQ(beside->drawn, beside->text);
        }
    }
    return drawn;
}

// The real business's books open in the least window.
struct RealBusinessWindow {
    RealBusinessCompany company;
    ReportApp shell;
    App& app = shell.app;

    RealBusinessWindow() : shell(company.g.dir, company.path) { install_gst_reports(); }

    RecordingCanvas paint() {
        RecordingCanvas c = least_window::canvas();
        app.paint(c);
        return c;
    }
};

}  // namespace

// The Sales Register opens with a message that wraps over two lines in the least window: the
// register's rows end above the message's box, so its Total stays in sight, and so do the
// figures of the next screen opened while the message still shows (GSTR-1's Total).
TEST(LeastWindowScreens, AMessageOfTwoLinesCoversNoFigure) {
    RealBusinessWindow w;
    open_vtype_register(w.app, "Sales");
    ASSERT_NE(dynamic_cast<ReportScreen*>(w.app.top()), nullptr);
    ASSERT_NE(w.app.message_text.find("F4: month-wise"), std::string::npos);
    const std::string register_message = w.app.message_text;
    const RecordingCanvas reg = w.paint();
    const RecordingCanvas::Text* message = reg.find_text_containing("Sales Register:");
    ASSERT_NE(message, nullptr);
    EXPECT_LT(message->box.top, least_window::kHeight - 28);  // in a box of two lines over the hints
    EXPECT_EQ(screen_rules::figures_hidden(reg), std::vector<std::string>{});
    EXPECT_EQ(screen_rules::texts_drawn_over(reg), std::vector<std::string>{});
    const RecordingCanvas::Text* total = reg.find_text("Total");
    ASSERT_NE(total, nullptr);
    EXPECT_LT(total->box.bottom, message->box.top);

    w.shell.open_report(report_request("gstr1"), false);
    const RecordingCanvas gstr1 = w.paint();
    ASSERT_NE(gstr1.find_text_containing("Sales Register:"), nullptr);
    EXPECT_EQ(screen_rules::figures_hidden(gstr1), std::vector<std::string>{});
    EXPECT_EQ(screen_rules::texts_drawn_over(gstr1), std::vector<std::string>{});

    // With the calculator open, its figures stay in sight too: the box stands above its panel.
    install_calculator(w.app);
    open_calculator(w.app, nullptr, "", "");
    for (const char c : std::string("1234567*1000")) w.app.key(Key{0, static_cast<char16_t>(c), false, false, false});
    w.app.key(Key{vk::Enter, 0, false, false, false});
    ASSERT_NE(calculator_of(w.app), nullptr);
    ASSERT_FALSE(calculator_of(w.app)->calc_history.empty());
    w.app.message(register_message);
    const RecordingCanvas calc = w.paint();
    const RecordingCanvas::Text* boxed = calc.find_text_containing("Sales Register:");
    ASSERT_NE(boxed, nullptr);
    const std::string figure = calculator_of(w.app)->calc_history.back().second;
    const RecordingCanvas::Text* result = calc.find_text(figure);
    ASSERT_NE(result, nullptr) << figure;
    EXPECT_LT(boxed->box.bottom, result->box.top);
    EXPECT_EQ(screen_rules::figures_hidden(calc), std::vector<std::string>{});
    EXPECT_EQ(screen_rules::texts_drawn_over(calc), std::vector<std::string>{});
}

// Every report of the catalogue and those reached by drilling down, condensed and detailed:
// the title strip's name gives way to the screen's title, a party's account heads its name,
// GSTIN and group apart from the title, the Day Book's item lines keep their figures, and the
// returns' labels ("9B - ..." registered and unregistered, "Paid through ..." four times) stay
// apart.
// Each report of the books painted in the least window's real type: nothing drawn over
// anything, nothing cut without its mark, no figure cut or hidden, no text (a column's head
// least of all) shortened to its mark alone, and the rows' labels told apart.
template <class Window>
size_t check_every_report(Window& w, const DrilledMasters& masters) {
    size_t painted = 0;
    each_report_view(masters, [&](const RQuery& q, bool detailed) {
        SCOPED_TRACE(q.key + " " + q.text + (detailed ? " detailed" : ""));
        const auto shown = w.paint(q, detailed);
        if (!shown) return;
        ++painted;
        for (const RecordingCanvas::Text& t : shown->canvas.texts()) {
            if (figure_text(t.text)) {
                EXPECT_EQ(t.drawn, t.text);
            }
            EXPECT_NE(t.drawn, "\xE2\x80\xA6") << t.text;
        }
        EXPECT_EQ(screen_rules::texts_drawn_over(shown->canvas), std::vector<std::string>{});
        EXPECT_EQ(screen_rules::texts_cut_unmarked(shown->canvas), std::vector<std::string>{});
        EXPECT_EQ(screen_rules::figures_hidden(shown->canvas), std::vector<std::string>{});
        EXPECT_EQ(labels_drawn_alike(shown->canvas, shown->labels), std::vector<std::string>{});
    });
    return painted;
}

TEST(LeastWindowScreens, ReportsDrawNothingOverAnythingAndTellTheirRowsApart) {
    LeastWindow w;
    EXPECT_GT(check_every_report(w, {w.year.sales, w.year.mumbai, w.year.debtors, w.year.basmati}), 60u);
}

// The same over a real business's books: a company of a 62-character name, names of 40 to 60
// characters, figures in hundreds of crores, credit notes to registered and unregistered
// buyers. GSTR-1's figure columns take what their figures need, and its labels wrap over two
// lines rather than read alike ("9B - C…" twice).
TEST(LeastWindowScreens, ReportsOfARealBusinessInTheLeastWindow) {
    LeastWindowOf<RealBusinessYear> w;
    EXPECT_GT(check_every_report(w, w.year.drilled()), 60u);
}

// The detailed Day Book, the Sales Register and a party's account list each item under its
// voucher with its quantity, rate and value, and the account each other ledger with its amount:
// in the least window the names give way and the figures stay whole.
TEST(LeastWindowScreens, ItemAndLedgerLinesKeepTheirFiguresWhole) {
    LeastWindow w;
    for (const RQuery& q :
         {report_request("daybook"), report_request("daybook", 0, "Sales"), report_request("ledger", w.year.mumbai)}) {
        SCOPED_TRACE(q.key);
        const auto shown = w.paint(q, true);
        ASSERT_TRUE(shown);
        EXPECT_GE(figures_whole_after_names(*shown), 3u);
        EXPECT_TRUE(shown->canvas.find_text_containing(" Nos @ "));
    }
}

// GSTR-3B's row of inward supplies from composition suppliers and of exempt and nil rated
// goods holds two values in one cell, inter-state and intra-state: both stay whole.
TEST(LeastWindowScreens, BothValuesOfTheExemptInwardRowStayWhole) {
    LeastWindow w;
    const auto shown = w.paint(report_request("gstr3b"), false);
    ASSERT_TRUE(shown);
    const auto* both = shown->canvas.find_text("60,00,00,056.78 | 30,00,00,012.34");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->drawn, both->text);
}

}  // namespace least_window_screens_test
