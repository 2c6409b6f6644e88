/*
 * Tests the print settings stored as company meta under the prt. prefix. Covered are the lookup
 * helpers, the settings table, base64 storage of the logo, and save_print_section's trimming, logo
 * and all-or-nothing rules. The tests also cover the section forms reached from the Print Settings
 * menu, their fit in the least window, and the rights check that stops roles which may not alter
 * the company from saving. Forms are filled by setting FormEditor values, then accepted by calling
 * on_accept or pressing Ctrl+A.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/menu_screen.h"
#include "app/theme.h"
#include "company/users_hooks.h"
#include "core/report_records.h"
#include "core/books.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "print/base64_text.h"
#include "print/print_settings.h"
#include "print/print_settings_form.h"
#include "reports/report_screen.h"
#include "tests/support/company_fixture.h"
#include "tests/support/error_of.h"
#include "tests/support/least_window.h"
#include "tests/support/png_bytes.h"
#include "tests/support/print_app.h"
#include "tests/support/temp_folder.h"

namespace print_settings_form_test {

namespace {

// Writes in binary so picture bytes arrive unchanged.
void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A 2 x 2 RGBA picture needs 2 × 2 × 4 = 16 channel bytes, here all 200.
std::string small_png() { return png_bytes::rgba(2, 2, std::vector<uint8_t>(16, 200)); }

TEST(PrintSettingLookups, YesOrAndChoices) {
    CompanyFixture co;
    // eoe is on by default. narr, led_narr and unknown keys are off.
    EXPECT_TRUE(print_setting_yes(co.books, "eoe"));
    EXPECT_FALSE(print_setting_yes(co.books, "narr"));
    EXPECT_FALSE(print_setting_yes(co.books, "led_narr"));
    EXPECT_FALSE(print_setting_yes(co.books, "no_such_key"));
    co.books.set_meta("prt.eoe", "yes");  // only "Yes" exactly is on
    EXPECT_FALSE(print_setting_yes(co.books, "eoe"));
    co.books.set_meta("prt.eoe", "Yes ");
    EXPECT_FALSE(print_setting_yes(co.books, "eoe"));
    // The caller's fallback, never the table's default.
    EXPECT_EQ(print_setting_or(co.books, "footer", "Mine"), "Mine");
    co.books.set_meta("prt.footer", "Thank you");
    EXPECT_EQ(print_setting_or(co.books, "footer", "Mine"), "Thank you");
    // Only list settings have choices; a free-text setting such as title gives none.
    EXPECT_EQ(print_setting_choices("copies"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(print_setting_choices("paper"), (std::vector<std::string>{"A4", "A5", "Letter"}));
    EXPECT_EQ(print_setting_choices("rpt_orient"), (std::vector<std::string>{"Portrait", "Landscape"}));
    EXPECT_TRUE(print_setting_choices("title").empty());
}

TEST(PrintSettingsTable, SectionSizes) {
    std::map<std::string, int> rows, second;
    // Counts rows per section, and how many of them sit in column 1. For the invoice that is 14 of
    // its 29 fields.
    for (const PrintSettingDef& d : print_settings_table()) {
        ++rows[d.section];
        if (d.column == 1) ++second[d.section];
    }
    EXPECT_EQ(rows["invoice"], 29);
    EXPECT_EQ(second["invoice"], 14);
    EXPECT_EQ(rows["bank"], 10);
    EXPECT_EQ(rows["ledger"], 5);
    EXPECT_EQ(rows["report"], 5);
}

TEST(Base64, KnownTexts) {
    EXPECT_EQ(base64_encode(""), "");
    // Each three bytes become four characters. One or two leftover bytes end in == or =, and bytes
    // 0xff and 0 encode like any others.
    EXPECT_EQ(base64_encode("f"), "Zg==");
    EXPECT_EQ(base64_encode("fo"), "Zm8=");
    EXPECT_EQ(base64_encode("foo"), "Zm9v");
    EXPECT_EQ(base64_encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(base64_encode(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(SavePrintSection, ValuesTrimmedAndLogoRules) {
    CompanyFixture co;
    const std::string png = small_png();
    const std::string logo = co.dir.file("logo.png");
    write_bytes(logo, png);
    // The logo path arrives in double quotes, which are stripped before the file is read. The
    // title is trimmed at both ends, and the logo is stored as base64 of the file's bytes.
    save_print_section(co.books, "invoice", {{"logo", "\"" + logo + "\""}, {"title", "  Bill of Supply "}, {"footer", ""}});
    EXPECT_EQ(co.books.meta("prt.logo"), base64_encode(png));
    EXPECT_EQ(co.books.meta("prt.title"), "Bill of Supply");
    // A cleared text is stored empty and reads as the default.
    EXPECT_EQ(print_setting(co.books, "footer"), "This is a Computer Generated Invoice");

    // "(kept)" and an empty value both keep the stored logo. "NoNe", in mixed case, still clears
    // it.
    save_print_section(co.books, "invoice", {{"logo", "(kept)"}});
    EXPECT_EQ(co.books.meta("prt.logo"), base64_encode(png));
    save_print_section(co.books, "invoice", {{"logo", ""}});
    EXPECT_EQ(co.books.meta("prt.logo"), base64_encode(png));
    save_print_section(co.books, "invoice", {{"logo", "NoNe"}});
    EXPECT_EQ(co.books.meta("prt.logo"), "");

    // An empty file removes the logo.
    co.books.set_meta("prt.logo", "abcd");
    write_bytes(co.dir.file("empty.png"), "");
    save_print_section(co.books, "invoice", {{"logo", co.dir.file("empty.png")}});
    EXPECT_EQ(co.books.meta("prt.logo"), "");
}

TEST(SavePrintSection, ABadLogoStoresNothingOfTheSection) {
    CompanyFixture co;
    co.books.set_meta("prt.title", "Old");
    co.books.set_meta("prt.logo", "abcd");
    struct Case {
        std::string file, bytes, error;
    };
    // 2,097,153 bytes is one more than 2 × 1,048,576, the smallest size over the limit.
    const std::string big(2'097'153, 'x');
    const std::vector<Case> cases = {
        {"big.png", big, "Logo file is larger than 2 MB; use a smaller picture"},
        {"text.png", "not a picture", "The logo file is not a usable PNG or JPEG picture: "},
        {"", "", "Cannot open the logo file: "},
        {"(KEPT)", "", "Cannot open the logo file: (KEPT)"},
    };
    // "(KEPT)" in capitals is not the keep word, so it is read as a path. Texts ending in a colon
    // are matched only as a prefix, since a path or a reason follows.
    for (const Case& c : cases) {
        std::string path = c.file;
        // Files with bytes are written to the folder. The empty-name case points at a file that is
        // never created.
        if (!c.bytes.empty()) {
            path = co.dir.file(c.file);
            write_bytes(path, c.bytes);
        } else if (path.empty()) {
            path = co.dir.file("missing.png");
        }
        // Title and logo are saved together, so a bad logo must leave the title Old as well as the
        // logo abcd.
        const std::string err = error_of([&] { save_print_section(co.books, "invoice", {{"logo", path}, {"title", "New"}}); });
        EXPECT_EQ(err.substr(0, c.error.size()), c.error) << c.file;
        EXPECT_EQ(co.books.meta("prt.title"), "Old") << c.file;
        EXPECT_EQ(co.books.meta("prt.logo"), "abcd") << c.file;
    }
    // A single double quote is a path of its own.
    EXPECT_EQ(error_of([&] { save_print_section(co.books, "invoice", {{"logo", "\""}}); }),
              "Cannot open the logo file: \"");
}

// The section form takes the menu's place on the screen stack. Saving closes it and leaves the
// stack as it was before the menu.
TEST(PrintSectionForm, FieldsValuesGeometryAndSave) {
    PrintApp s;
    s.app.books.set_meta("prt.logo", "abcd");
    s.app.books.set_meta("prt.eoe", "yes");
    ASSERT_TRUE(s.app.hooks.print_settings);
    s.app.hooks.print_settings(s.app);
    auto* menu = dynamic_cast<MenuScreen*>(s.app.top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Print Settings");
    const size_t below = s.app.screens.size() - 1;
    menu->run(1);  // Invoice / voucher print
    auto* form = dynamic_cast<FormEditor*>(s.app.top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(s.app.screens.size(), below + 1);  // the form took the menu's place
    EXPECT_EQ(form->title, "Print Settings: Invoice");
    EXPECT_EQ(form->fields.size(), 29u);
    EXPECT_EQ(form->box_width, 1040);
    EXPECT_EQ(form->value_x, 210);
    // A stored logo shows as (kept) rather than its base64, and accepting that value keeps it. A
    // stored "yes" that is not exactly "Yes" shows as No.
    EXPECT_EQ(form->values["logo"], "(kept)");
    EXPECT_EQ(form->values["eoe"], "No");
    EXPECT_EQ(form->values["sign"], "Authorised Signatory");
    EXPECT_EQ(form->fields[0].heading, "Header");
    EXPECT_EQ(form->fields[24].key, "copies");
    EXPECT_EQ(form->fields[24].kind, CellKind::list);
    EXPECT_EQ(form->fields[24].options().size(), 3u);
    form->values["copies"] = "3";
    form->on_accept(*form);
    EXPECT_EQ(s.app.screens.size(), below);
    EXPECT_EQ(s.app.message_text, "Print settings saved");
    EXPECT_EQ(print_setting(s.app.books, "copies"), "3");
    EXPECT_EQ(s.app.books.meta("prt.logo"), "abcd");

    // print_section opens a section form directly. The report section's box is narrower, with its
    // values further right.
    print_section(s.app, "report", "Page and Reports");
    form = dynamic_cast<FormEditor*>(s.app.top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->fields.size(), 5u);
    EXPECT_EQ(form->box_width, 700);
    EXPECT_EQ(form->value_x, 300);
    EXPECT_EQ(form->values["paper"], "A4");
}

// Every section's form in the least window (900 x 600), the invoice's in two columns and with a
// long footer: it stands left of the key panel with nothing drawn over anything, the footer
// ending in its mark, with its first field in focus and with its last.
TEST(PrintSectionForm, EverySectionFitsTheLeastWindow) {
    PrintApp s;
    s.app.books.set_meta("prt.footer", "This is a Computer Generated Invoice and needs no signature; subject to Jaipur jurisdiction");
    const std::pair<const char*, const char*> sections[] = {
        {"invoice", "Invoice"}, {"bank", "Bank and Declaration"}, {"ledger", "Ledger Account"}, {"report", "Page and Reports"}};
    for (const auto& [section, title] : sections) {
        SCOPED_TRACE(section);
        print_section(s.app, section, title);
        auto* form = dynamic_cast<FormEditor*>(s.app.top());
        ASSERT_NE(form, nullptr);
        for (bool last : {false, true}) {
            if (last) form->focus(form->cells.back().key);
            RecordingCanvas c(least_window::kWidth, least_window::kHeight);
            s.app.paint(c);
            least_window::expect_fits(c);
            // Only the invoice's long footer is checked, and only in the first-field painting.
            if (section == std::string("invoice") && !last) {
                const RecordingCanvas::Text* footer = c.find_text(s.app.books.meta("prt.footer"));
                ASSERT_NE(footer, nullptr);
                // The footer drawn ends in the mark, showing it was cut to fit.
                EXPECT_TRUE(footer->drawn.ends_with("\xE2\x80\xA6")) << footer->drawn;
            }
        }
        s.app.pop();
    }
}

// A user whose role may not alter the company changes no print setting on any road: the
// report's print question, the settings menu's hook, or a section form reached directly.
TEST(PrintSettingsRights, RefusedAtEveryDoorForRolesThatMayNotAlterTheCompany) {
    struct Case {
        const char* role;
        const char* refusal;  // "" when the role may change print settings
    };
    const Case cases[] = {
        {"viewer", "Your role (Viewer (reports only)) cannot alter company details in this company"},
        {"data_entry", "Your role (Data Entry) cannot alter company details in this company"},
        {"accountant", "Your role (Accountant) cannot alter company details in this company"},
        {"admin", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        PrintApp s;
        install_user_hooks(s.app);
        install_report_screens(s.app);
        s.app.set_login("Ravi", c.role);
        // An empty refusal marks a role that may change settings.
        const bool refused = *c.refusal != 0;

        RQuery q;
        q.key = "tb";
        q.from = 20260401;
        q.to = 20270331;
        s.app.push(make_report_screen(s.app, q));
        const size_t depth = s.app.screens.size();
        // Alt+P on the report opens the print question. With cfg set to Yes, Ctrl+A accepts it,
        // which for an allowed role opens the settings menu.
        s.app.key(Key{'P', 0, false, true, false});  // Alt+P
        auto* form = dynamic_cast<FormEditor*>(s.app.top());
        ASSERT_NE(form, nullptr);
        form->values["cfg"] = "Yes";
        s.app.key(Key{'A', 0, true, false, false});  // Ctrl+A
        if (refused) {
            ASSERT_EQ(s.app.top(), form);  // the print question stays, saying why
            EXPECT_EQ(form->error, c.refusal);
            s.app.pop();
        } else {
            EXPECT_EQ(s.app.top()->title(), "Print Settings");
            s.app.pop();
        }
        // Either way the stack returns to the report screen's depth before the next road is tried.
        ASSERT_EQ(s.app.screens.size(), depth);

        // The menu hook refuses by message alone and pushes nothing.
        s.app.hooks.print_settings(s.app);
        if (refused) {
            EXPECT_EQ(s.app.screens.size(), depth);
            EXPECT_EQ(s.app.message_text, c.refusal);
            EXPECT_TRUE(s.app.message_error);
        } else {
            s.app.pop();
        }

        // A section form however reached: its save asks for the right itself.
        print_section(s.app, "bank", "Bank and Declaration");
        form = dynamic_cast<FormEditor*>(s.app.top());
        ASSERT_NE(form, nullptr);
        form->values["bank_acno"] = "99990000111";
        s.app.key(Key{'A', 0, true, false, false});
        if (refused) {
            EXPECT_EQ(s.app.top(), form);
            EXPECT_EQ(form->error, c.refusal);
            // meta's second argument is returned when the key is unset, so "(none)" shows that
            // nothing was stored.
            EXPECT_EQ(s.app.books.meta("prt.bank_acno", "(none)"), "(none)");
            // save_print_section itself throws the same refusal, so the check holds even without
            // the form.
            EXPECT_EQ(error_of([&] { save_print_section(s.app.books, "bank", {{"bank_acno", "1"}}); }), c.refusal);
            EXPECT_EQ(s.app.books.meta("prt.bank_acno", "(none)"), "(none)");
        } else {
            EXPECT_EQ(s.app.message_text, "Print settings saved");
            EXPECT_EQ(print_setting(s.app.books, "bank_acno"), "99990000111");
        }
    }
}

}  // namespace

}  // namespace print_settings_form_test
