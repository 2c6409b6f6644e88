/*
 * Tests of the F12 configuration popup, driven through a `Frame` that builds an app over a
 * temporary folder, can create and open a company, and then pushes a `Configured` screen whose
 * scope and options decide the form. `f12` presses F12 and paints once, so the `FormEditor` has
 * its fields and values before a test reads them. Tests type into the form, then accept with
 * Ctrl+A or leave with Escape. They read back the meta keys named "cfg." + scope + "." + option
 * key, both through `stored` and through `config_yes` / `config_text`, which fall back to the
 * default passed in. `activations` shows whether the screen had its settings applied again.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/app_screens.h"
#include "app/config_screen.h"
#include "app/form_editor.h"
#include "app/painter.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "core/db.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "tests/support/temp_folder.h"

namespace config_screen_test {

namespace {

// A screen with options of its own; counts how often its settings were re-applied.
struct Configured : Screen {
    // `name` defaults to "Trial Balance", and the form title for a report scope is built from it,
    // as in "Configuration (F12): Trial Balance".
    Configured(std::string scope, std::vector<ConfigOption> options, std::string name = "Trial Balance")
        : scope(std::move(scope)), options(std::move(options)), name(std::move(name)) {}
    std::string title() override { return name; }
    void draw(Painter&, Rect) override {}
    bool key(const Key&) override { return false; }
    // The scope becomes the middle of every stored key: scope "report.tb" and option "c_open" give
    // "cfg.report.tb.c_open".
    std::string config_prefix() override { return scope; }
    std::vector<ConfigOption> config_options() override { return options; }
    // Tests expect 1 after a saved configuration and 0 after Escape, a failed write, or a save
    // with no company open.
    void activate() override { ++activations; }

    std::string scope;
    std::vector<ConfigOption> options;
    std::string name;
    int activations = 0;
};

// Each option is a key, a label, a default and its choices; an empty choice list yields a yes/no
// field, and a filled one yields a list titled by the label.
const std::vector<ConfigOption> kOptions{
    {"c_open", "Show opening balance", "No", {}},
    {"names", "Show names as", "Name Only", {"Name Only", "Alias Only"}},
    {"c_close", "Show closing balance", "Yes", {}},
};

// Members are built in declaration order, so `window` exists before `app{window}` takes it, and
// `dir` outlives the app that stores its books there.
struct Frame {
    TempFolder dir;
    ManualWindow window;
    App app{window};
    std::string company;
    Configured* screen = nullptr;

    // With `open` false no company is created, so every read falls back to defaults and a save has
    // nowhere to go; the configured screen is pushed last in either case, so it is on top.
    explicit Frame(bool open = true) {
        set_sound_output([](int, const std::string&) {});
        window.set_handler(&app);
        app.set_folders(dir.path().string());
        set_theme("Bexla", false);
        install_app_screens(app);
        if (open) {
            CompanyInfo info;
            info.name = "Sharma Traders";
            company = Books::create_company(dir.file("Data"), info, 0);
            app.open_company(company);
            EXPECT_TRUE(app.company_open);
        }
        push("report.tb", kOptions);
    }
    // `screen` always points at the newest pushed screen; earlier ones stay on the stack below it.
    Configured* push(const std::string& scope, std::vector<ConfigOption> options, std::string name = "Trial Balance") {
        auto s = std::make_unique<Configured>(scope, std::move(options), std::move(name));
        screen = s.get();
        app.push(std::move(s));
        return screen;
    }
    void key(int code, bool ctrl = false, bool alt = false) { app.key(Key{code, 0, ctrl, alt, false}); }
    void type(const std::u16string& text) {
        for (char16_t c : text) app.key(Key{0, c, false, false, false});
    }
    // Returns null when F12 opens no form, for example on a screen with no options, where the
    // screen stays on top and only a message appears.
    FormEditor* f12() {
        key(vk::F12);
        auto* form = dynamic_cast<FormEditor*>(app.top());
        if (form) {
            // Lay the form out as a paint would.
            RecordingCanvas c(1280, 800);
            app.paint(c);
        }
        return form;
    }
    // "(none)" tells a key that was never written apart from one stored as an empty string.
    std::string stored(const std::string& key) { return app.books.meta(key, "(none)"); }
};

TEST(Config, FormTitleAndFields) {
    Frame f;
    FormEditor* form = f.f12();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title, "Configuration (F12): Trial Balance");
    EXPECT_TRUE(form->is_popup());
    EXPECT_EQ(form->box_width, 760);
    EXPECT_EQ(form->confirm, "Accept?");
    ASSERT_EQ(form->fields.size(), 3u);
    EXPECT_EQ(form->fields[0].key, "c_open");
    EXPECT_EQ(form->fields[0].label, "Show opening balance");
    EXPECT_EQ(form->fields[0].kind, CellKind::yes_no);
    EXPECT_EQ(form->fields[0].width, 160);
    EXPECT_EQ(form->fields[1].kind, CellKind::list);
    EXPECT_EQ(form->fields[1].list_title, "Show names as");
    std::vector<Opt> rows = form->fields[1].options();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "Name Only");
    EXPECT_EQ(rows[1].text, "Alias Only");
    for (const Field& fd : form->fields) EXPECT_EQ(fd.column, 0);
    // The defaults while nothing is stored.
    EXPECT_EQ(form->values["c_open"], "No");
    EXPECT_EQ(form->values["names"], "Name Only");
    EXPECT_EQ(form->values["c_close"], "Yes");

    // A voucher screen is named by its voucher type.
    f.key(vk::Escape);
    f.push("voucher.Sales", kOptions, "Accounting Voucher Creation");
    form = f.f12();
    ASSERT_NE(form, nullptr);
    // A "voucher." scope is titled by the voucher type after the dot, not by the screen's own
    // name.
    EXPECT_EQ(form->title, "Configuration (F12): Voucher type Sales");
}

TEST(Config, NothingToConfigure) {
    Frame f;
    f.push("report.x", {});
    f.key(vk::F12);
    EXPECT_EQ(f.app.top(), f.screen);
    EXPECT_EQ(f.app.message_text, "Nothing to configure on this screen (F12 works in vouchers, reports and master forms)");
}

TEST(Config, AcceptedValuesAreStoredAndShownAgain) {
    Frame f;
    FormEditor* form = f.f12();
    ASSERT_NE(form, nullptr);
    // On a yes/no field, a typed y is stored and the focus moves to the next field.
    f.type(u"y");         // c_open: Yes, moves on
    f.type(u"Alias");     // names: the other choice
    f.key(vk::Enter);
    f.key('A', true);     // Ctrl+A stores without asking
    EXPECT_EQ(f.app.top(), f.screen);
    EXPECT_EQ(f.screen->activations, 1);
    EXPECT_EQ(f.app.message_text, "Configuration saved");
    EXPECT_FALSE(f.app.message_error);
    EXPECT_EQ(f.stored("cfg.report.tb.c_open"), "Yes");
    EXPECT_EQ(f.stored("cfg.report.tb.names"), "Alias Only");
    EXPECT_EQ(f.stored("cfg.report.tb.c_close"), "Yes");  // every option is stored, unchanged ones too

    EXPECT_TRUE(config_yes(f.app, "report.tb", "c_open", false));
    EXPECT_EQ(config_text(f.app, "report.tb", "names", "Name Only"), "Alias Only");

    form = f.f12();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->values["c_open"], "Yes");
    EXPECT_EQ(form->values["names"], "Alias Only");

    // Moving past the last field asks first; No stores nothing.
    f.type(u"n");
    // Here n sets c_open to No, and Enter on the list keeps its value; the n on c_close, the last
    // field, then raises the "Accept?" box.
    f.key(vk::Enter);
    f.type(u"n");
    ASSERT_NE(dynamic_cast<ConfirmBox*>(f.app.top()), nullptr);
    EXPECT_EQ(dynamic_cast<ConfirmBox*>(f.app.top())->question, "Accept?");
    f.type(u"n");
    EXPECT_EQ(f.app.top(), form);
    EXPECT_EQ(f.stored("cfg.report.tb.c_open"), "Yes");
    f.key('A', true);
    EXPECT_EQ(f.stored("cfg.report.tb.c_open"), "No");
    EXPECT_EQ(f.stored("cfg.report.tb.c_close"), "No");
    EXPECT_FALSE(config_yes(f.app, "report.tb", "c_close", true));
}

TEST(Config, EscStoresNothing) {
    Frame f;
    ASSERT_NE(f.f12(), nullptr);
    f.type(u"y");
    f.key(vk::Escape);
    ASSERT_NE(dynamic_cast<ConfirmBox*>(f.app.top()), nullptr);
    f.type(u"y");
    EXPECT_EQ(f.app.top(), f.screen);
    EXPECT_EQ(f.stored("cfg.report.tb.c_open"), "(none)");
    EXPECT_EQ(f.screen->activations, 0);
}

// The trigger refuses only the insert of the names key, so the save fails midway, after c_open was
// already written.
TEST(Config, AFailedWriteStoresNothing) {
    Frame f;
    f.app.books.set_meta("cfg.report.tb.c_open", "No");
    sql_check(f.app.books.db.handle,
              "CREATE TRIGGER refuse_names BEFORE INSERT ON meta WHEN NEW.k = 'cfg.report.tb.names' "
              "BEGIN SELECT RAISE(ABORT, 'meta write refused'); END");
    FormEditor* form = f.f12();
    ASSERT_NE(form, nullptr);
    f.type(u"y");
    f.key('A', true);
    EXPECT_EQ(f.app.top(), form);
    // The form shows the database error message behind a "step: " prefix and stays open.
    EXPECT_EQ(form->error, "step: meta write refused");
    EXPECT_EQ(f.stored("cfg.report.tb.c_open"), "No");  // the first write was taken back
    EXPECT_EQ(f.stored("cfg.report.tb.names"), "(none)");
    EXPECT_EQ(f.stored("cfg.report.tb.c_close"), "(none)");
    EXPECT_EQ(f.screen->activations, 0);
    EXPECT_NE(f.app.message_text, "Configuration saved");

    // The form keeps its values; once the write can succeed they all go in.
    sql_check(f.app.books.db.handle, "DROP TRIGGER refuse_names");
    // Once the trigger is gone, the same values are saved again, and the untouched names default
    // is stored too.
    f.key('A', true);
    EXPECT_EQ(f.app.top(), f.screen);
    EXPECT_EQ(f.stored("cfg.report.tb.c_open"), "Yes");
    EXPECT_EQ(f.stored("cfg.report.tb.names"), "Name Only");
}

// With no company open, the reads return their given defaults, the form shows the option defaults,
// and Ctrl+A leaves the form open with "No company is open".
TEST(Config, DefaultsWithNoCompanyOpen) {
    Frame f(false);
    EXPECT_FALSE(config_yes(f.app, "report.tb", "c_open", false));
    EXPECT_TRUE(config_yes(f.app, "report.tb", "c_close", true));
    EXPECT_EQ(config_text(f.app, "report.tb", "names", "Name Only"), "Name Only");
    FormEditor* form = f.f12();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->values["c_open"], "No");
    EXPECT_EQ(form->values["names"], "Name Only");
    EXPECT_EQ(form->values["c_close"], "Yes");
    // Nowhere to store: the form says so and stays.
    f.type(u"y");
    f.key('A', true);
    EXPECT_EQ(f.app.top(), form);
    EXPECT_EQ(form->error, "No company is open");
    EXPECT_EQ(f.screen->activations, 0);
}

TEST(Config, StoredValuesBelongToTheOpenCompany) {
    Frame f;
    f.app.books.set_meta("cfg.report.tb.c_open", "Yes");
    EXPECT_TRUE(config_yes(f.app, "report.tb", "c_open", false));
    // Books opened for a login are not yet the company the user works in.
    f.app.company_open = false;
    EXPECT_FALSE(config_yes(f.app, "report.tb", "c_open", false));
    FormEditor* form = f.f12();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->values["c_open"], "No");
}

TEST(Config, AScreenGoneFromTheStackIsNotReapplied) {
    Frame f;
    FormEditor* form = f.f12();
    ASSERT_NE(form, nullptr);
    Configured* gone = f.screen;
    // The retired screen is deleted when Ctrl+A arrives, so the save still completes, nothing
    // applies settings to the deleted screen, and the stack is left empty.
    f.app.retire(gone);  // deleted at the start of the next key
    f.key('A', true);
    EXPECT_TRUE(f.app.screens.empty());
    EXPECT_EQ(f.app.message_text, "Configuration saved");
    EXPECT_EQ(f.stored("cfg.report.tb.c_close"), "Yes");
}

// `option_list` keeps every text in order, the empty one included; each row has an empty detail
// and value and is not a heading.
TEST(Config, OptionList) {
    EXPECT_TRUE(option_list({}).empty());
    std::vector<Opt> rows = option_list({"Portrait", "Landscape", ""});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "Portrait");
    EXPECT_EQ(rows[1].text, "Landscape");
    EXPECT_EQ(rows[2].text, "");
    EXPECT_TRUE(rows[0].detail.empty());
    EXPECT_TRUE(rows[0].value.empty());
    EXPECT_FALSE(rows[0].heading);
}

}  // namespace

}  // namespace config_screen_test
