// The Tally XML import screens driven as the user does: the form with its file fields, the
// run with its summary, period and permission hook, and the new-company prompt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/menu_screen.h"
#include "company/company_menus.h"
#include "interchange/tally_import_screens.h"
#include "tests/support/canvas_queries.h"
#include "tests/support/least_window.h"
#include "tests/support/master_app.h"
#include "tests/support/screen_rules.h"

namespace tally_import_screens_test {

namespace {

const std::string kData = BEXLA_TEST_DATA "/tally/";

struct TallyScreens : ::testing::Test {
    MasterApp m;
    App& app = m.app;

    TallyScreens() { install_tally_import(app); }
    ~TallyScreens() override { unsetenv("SZ_PICK_FILE"); }

    FormEditor* open_form() {
        app.hooks.tally_xml_import(app, false);
        FormEditor* f = m.form();
        if (f) f->relayout();
        return f;
    }
    void key(int32_t vk, bool ctrl = false) { app.key(Key{vk, 0, ctrl, false, false}); }
    // Runs the row of the menu on top whose caption is given; false when there is none.
    bool run_row(const std::string& caption) {
        auto* menu = dynamic_cast<MenuScreen*>(app.top());
        if (!menu) return false;
        for (size_t i = 0; i < menu->items.size(); ++i)
            if (menu->items[i].caption == caption) {
                menu->run(static_cast<int>(i));
                return true;
            }
        return false;
    }
};

}  // namespace

TEST_F(TallyScreens, TheFormAndItsFileFields) {
    FormEditor* f = open_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Import Tally XML");
    EXPECT_EQ(f->confirm, "Start import?");
    ASSERT_EQ(f->notes.size(), 3u);
    EXPECT_EQ(f->notes[2], "The data goes into the company that is open now: Sharma Traders");

    key('A', true);
    EXPECT_EQ(f->error, "Choose at least one XML file");

    // Enter on an empty field asks for a file; a cancel leaves it empty.
    setenv("SZ_PICK_FILE", "", 1);
    f->focus("masters");
    key(vk::Enter);
    EXPECT_EQ(f->values["masters"], "");
    EXPECT_EQ(f->focus_key, "masters");
    setenv("SZ_PICK_FILE", "/data/Master.xml", 1);
    key(vk::Enter);
    EXPECT_EQ(f->values["masters"], "/data/Master.xml");
    // On a filled field Enter moves on and asks nothing.
    setenv("SZ_PICK_FILE", "/data/Other.xml", 1);
    key(vk::Enter);
    EXPECT_EQ(f->values["masters"], "/data/Master.xml");
    EXPECT_EQ(f->focus_key, "vouchers");
}

TEST_F(TallyScreens, ImportsBothFilesAndShowsTheSummary) {
    FormEditor* f = open_form();
    f->values["masters"] = kData + "masters.xml";
    f->values["vouchers"] = kData + "daybook_utf16.xml";
    f->accept();
    // Accepting asks first.
    auto* question = m.question();
    ASSERT_NE(question, nullptr);
    app.key(Key{0, u'y', false, false, false});
    EXPECT_NE(app.top(), static_cast<Screen*>(f));
    EXPECT_FALSE(app.message_error);
    const std::string masters_part =
        "Groups 1, Ledgers 9, Units 1, Stock groups 1, Godowns 2, Items 2, Voucher types 1, Cost centres 2, "
        "Vouchers 0 (skipped 0, failed 0)  - first issue: Ledger Sharma Suppliers: GSTIN 08AABCS1234Q1Z9 fails check "
        "digit, kept blank  ";
    const std::string vouchers_part =
        "Groups 0, Ledgers 0, Units 0, Stock groups 0, Godowns 0, Items 0, Voucher types 0, Cost centres 0, "
        "Vouchers 3 (skipped 1, failed 0)  ";
    // The vouchers of the whole run first: the masters file's own "Vouchers 0" is not the result.
    EXPECT_EQ(app.message_text, "Vouchers 3 (skipped 1, failed 0)  " + masters_part + vouchers_part);
    EXPECT_EQ(app.period_from, 20250401);
    EXPECT_EQ(app.period_to, 20260331);
    EXPECT_TRUE(static_cast<bool>(app.books.permission_hook));
    EXPECT_FALSE(app.books.importing);
    EXPECT_NE(app.books.ledger_by_name("HDFC Bank"), nullptr);
}

// Masters and vouchers imported in the least window: the summary is drawn whole, over as many
// lines as it needs, the vouchers' count first, nothing of it cut, under the key panel or past
// the window.
TEST_F(TallyScreens, TheSummaryIsReadWholeInTheLeastWindow) {
    FormEditor* f = open_form();
    f->values["masters"] = kData + "masters.xml";
    f->values["vouchers"] = kData + "daybook_utf16.xml";
    key('A', true);
    ASSERT_NE(app.top(), static_cast<Screen*>(f));
    RecordingCanvas canvas(900, 600);
    app.paint(canvas);
    const auto lines = lines_drawn_whole(canvas, app.message_text);
    ASSERT_GT(lines.size(), 1u) << app.message_text;
    EXPECT_EQ(lines.front()->text.rfind("Vouchers 3 (skipped 1, failed 0)", 0), 0u) << lines.front()->text;
    for (const auto* t : lines) {
        EXPECT_LE(screen_rules::ink(*t).right, 900 - 196) << t->text;
        EXPECT_GE(t->box.top, 56) << t->text;
        EXPECT_LE(t->box.bottom, 600) << t->text;
    }
    for (const std::string& fault : screen_rules::faults_of(canvas, lines)) ADD_FAILURE() << fault;
}

// The same summary over Home in the least window's real type: Home's rows end above the
// summary's box, its last row ("Quit") whole and in sight.
TEST_F(TallyScreens, HomeEndsAboveTheSummaryInTheLeastWindow) {
    FormEditor* f = open_form();
    f->values["masters"] = kData + "masters.xml";
    f->values["vouchers"] = kData + "daybook_utf16.xml";
    key('A', true);
    ASSERT_EQ(app.top()->title(), "Home");
    RecordingCanvas canvas = least_window::canvas();
    app.paint(canvas);
    const auto lines = lines_drawn_whole(canvas, app.message_text);
    ASSERT_GE(lines.size(), 4u) << app.message_text;
    least_window::expect_fits(canvas);
    for (const char* row : {"Create", "Day Book", "Display More Reports", "Quit"}) {
        const RecordingCanvas::Text* t = nullptr;  // in the menu, right of the panel (not the key hint "Quit")
        for (const auto& drawn : canvas.texts())
            if (drawn.text == row && drawn.box.left > least_window::kAreaRight / 2 &&
                drawn.box.top < least_window::kAreaBottom)
                t = &drawn;
        ASSERT_NE(t, nullptr) << row;
        const auto ink = screen_rules::visible_ink(canvas, *t);
        ASSERT_TRUE(ink.has_value()) << row;
        EXPECT_EQ(*ink, screen_rules::ink(*t)) << row;
        EXPECT_LE(t->box.bottom, lines.front()->box.top - 3) << row;
    }
}

TEST_F(TallyScreens, AFileThatFailsKeepsTheFormAndTheEarlierFile) {
    FormEditor* f = open_form();
    const std::string missing = kData + "no such file.xml";
    f->values["masters"] = kData + "masters.xml";
    f->values["vouchers"] = missing;
    key('A', true);
    ASSERT_EQ(app.top(), static_cast<Screen*>(f));
    EXPECT_EQ(f->error, "Cannot open " + missing);
    EXPECT_NE(app.books.ledger_by_name("HDFC Bank"), nullptr);  // each file is its own transaction
    EXPECT_TRUE(static_cast<bool>(app.books.permission_hook));
    EXPECT_FALSE(app.books.importing);
}

TEST_F(TallyScreens, ARoleWithoutTheRightImportsNothing) {
    FormEditor* f = open_form();
    f->values["masters"] = kData + "masters.xml";
    app.set_login("clerk", "viewer");
    app.permissions = {"view_reports"};
    key('A', true);
    EXPECT_EQ(f->error.rfind("Your role (", 0), 0u) << f->error;
    EXPECT_NE(f->error.find("cannot import data in this company"), std::string::npos) << f->error;
    EXPECT_EQ(app.books.ledger_by_name("HDFC Bank"), nullptr);
}

TEST_F(TallyScreens, NewCompanyFromTheDataMenu) {
    data_menu(app);
    ASSERT_TRUE(run_row("Import from Tally - new company (XML files)"));
    FormEditor* prompt = m.form();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->title, "New company from Tally XML");

    new_company_accept(app, "   ");
    EXPECT_EQ(app.message_text, "Company name cannot be blank");
    EXPECT_TRUE(app.message_error);

    // A data folder that cannot take a company says so on the message line.
    const std::string data_path = app.data_path;
    app.data_path = "/proc/no-such-folder";
    new_company_accept(app, "Nowhere Traders");
    EXPECT_TRUE(app.message_error);
    EXPECT_FALSE(app.message_text.empty());
    EXPECT_EQ(app.books.info.name, "Sharma Traders");
    app.data_path = data_path;

    new_company_accept(app, " Tally Traders ");
    ASSERT_TRUE(app.company_open);
    EXPECT_EQ(app.books.info.name, "Tally Traders");
    EXPECT_EQ(app.books.info.mailing, "Tally Traders");
    FormEditor* f = m.form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Import Tally XML");
    EXPECT_EQ(f->notes[2], "The data goes into the company that is open now: Tally Traders");
}

}  // namespace tally_import_screens_test
