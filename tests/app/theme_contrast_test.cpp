// Every text colour of every look stands out from each ground the painter draws it on by a
// contrast ratio of at least 4.5 (WCAG AA).
#include <gtest/gtest.h>

#include <string>

#include "app/theme.h"
#include "tests/support/contrast.h"

namespace theme_contrast_test {

namespace {

// One text and ground pairing: a label naming where it is seen, printed when the check fails, and
// pointers to the two colours, so each check reads whatever the current set_theme has put in those
// Theme members.
struct Pair {
    const char* where;
    const Rgba* text;
    const Rgba* ground;
};

// The text and ground roles the screens pair, with where each pair is seen.
const Pair kPairs[] = {
    {"values and hints on a panel", &Theme::text, &Theme::panel},
    {"values in menus, the hint and button bars", &Theme::text, &Theme::surface},
    {"pick-list rows", &Theme::text, &Theme::tint},
    {"form fields on the window", &Theme::text, &Theme::background},
    {"the focused value", &Theme::text, &Theme::input_background},
    {"a value typing will replace", &Theme::text, &Theme::focus},
    {"the report row under the cursor", &Theme::text, &Theme::marked},
    {"labels on a panel", &Theme::text_secondary, &Theme::panel},
    {"labels on a surface", &Theme::text_secondary, &Theme::surface},
    {"labels in pick lists", &Theme::text_secondary, &Theme::tint},
    {"labels on the window", &Theme::text_secondary, &Theme::background},
    {"labels on the report row under the cursor", &Theme::text_secondary, &Theme::marked},
    {"disabled buttons", &Theme::text_faint, &Theme::panel},
    {"faint hints in menus", &Theme::text_faint, &Theme::surface},
    {"(no match) in a pick list", &Theme::text_faint, &Theme::tint},
    {"key texts of buttons and hints", &Theme::accent_text, &Theme::surface},
    {"hotkeys and titles on a panel (Yes / No, form titles)", &Theme::emphasis, &Theme::panel},
    {"the company name in the company panel", &Theme::emphasis, &Theme::panel},
    {"pick-list heads", &Theme::emphasis, &Theme::marked},
    {"pick-list headings and Create", &Theme::emphasis, &Theme::tint},
    {"footers on the window", &Theme::emphasis, &Theme::background},
    {"the voucher's tax notes", &Theme::note, &Theme::panel},
    {"tax notes in a popup", &Theme::note, &Theme::surface},
    {"menu headings on a panel", &Theme::heading, &Theme::panel},
    {"menu headings in a menu box", &Theme::heading, &Theme::surface},
    {"pick-list group headings", &Theme::heading, &Theme::tint},
    {"the calculator's result", &Theme::accent_bright, &Theme::input_background},
    {"error lines and messages", &Theme::error, &Theme::error_background},
    {"red figures", &Theme::error, &Theme::surface},
    {"red figures on a panel", &Theme::error, &Theme::panel},
    {"red figures under the cursor", &Theme::error, &Theme::marked},
    {"green figures", &Theme::success, &Theme::surface},
    {"green figures on a panel", &Theme::success, &Theme::panel},
    {"the all-clear banner", &Theme::success, &Theme::tint},
    {"green figures under the cursor", &Theme::success, &Theme::marked},
    {"the selected row", &Theme::selection_text, &Theme::selection},
    {"notes on the selected row", &Theme::selection_text_secondary, &Theme::selection},
    {"the hotkey of the selected row", &Theme::selection_hotkey, &Theme::selection},
    {"titles on the title strip and popup title bars", &Theme::text_on_accent, &Theme::accent},
    {"information messages", &Theme::text_on_accent, &Theme::accent_deep},
    {"GSTIN and Esc on the title strip", &Theme::text_on_accent_soft, &Theme::accent},
    {"the classic header", &Theme::text_on_accent_soft, &Theme::accent_deep},
};

// Each pair is checked in four looks, both themes in light and dark; a failure names the theme,
// the mode and the place.
TEST(ThemeContrast, EveryTextRoleIsReadableOnItsGroundsInEveryLook) {
    for (const char* theme : {"Bexla", "Classic"}) {
        for (bool dark : {false, true}) {
            // set_theme changes the Theme colours that kPairs points at, so the table needs no
            // rebuilding for each look.
            set_theme(theme, dark);
            for (const Pair& p : kPairs)
                EXPECT_GE(contrast_ratio(*p.text, *p.ground), 4.5)
                    << theme << (dark ? " dark: " : " light: ") << p.where;
        }
    }
    // Puts back the Bexla light look, so tests that run later without setting a theme see the same
    // look the preview tests use.
    set_theme("Bexla", false);
}

TEST(ThemeContrast, RatioOfKnownColours) {
    // Black and white give (1 + 0.05) / (0 + 0.05) = 21, the largest possible ratio, and the order
    // of the two colours does not change it.
    EXPECT_NEAR(contrast_ratio(Rgba{0, 0, 0, 255}, Rgba{255, 255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(Rgba{255, 255, 255, 255}, Rgba{0, 0, 0, 255}), 21.0, 1e-9);
    // A grey of 0x77 on white comes to about 4.48, just under 4.5, so the check above would reject
    // this grey.
    EXPECT_NEAR(contrast_ratio(Rgba{0x77, 0x77, 0x77, 255}, Rgba{255, 255, 255, 255}), 4.48, 0.01);
}

}  // namespace

}  // namespace theme_contrast_test
