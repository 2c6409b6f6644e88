// What the screens draw is readable in every look: each text against the fill it stands on has
// a contrast ratio of at least 4.5, on the Home menu, a voucher with its pick list, tax notes
// and totals, a question, the messages, the Change Period popup and the company list.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/theme.h"
#include "company/company_select.h"
#include "company/period_form.h"
#include "tests/support/contrast.h"
#include "tests/support/voucher_app.h"

namespace screen_contrast_test {

namespace {

TEST(ScreenContrast, EveryDrawnTextIsReadableInEveryLook) {
    for (const char* theme : {"Bexla", "Classic"}) {
        for (bool dark : {false, true}) {
            const std::string look = std::string(theme) + (dark ? " dark" : " light");
            VoucherApp v(gst_company);
            set_theme(theme, dark);
            v.app.theme = theme;
            v.app.dark = dark;
            int checked = 0;
            auto check = [&](const std::string& what) {
                RecordingCanvas c(1280, 800);
                v.app.paint(c);
                for (const TextOnGround& g : texts_on_grounds(c)) {
                    ++checked;
                    EXPECT_GE(contrast_ratio(g.text->colour, g.ground), 4.5)
                        << look << ", " << what << ": \"" << g.text->drawn << "\"";
                }
            };
            check("Home");
            VoucherScreen* s = v.open("Journal");
            v.type("l0:led", "Jain Stores");
            v.type("l0:amt", "1000");
            s->focus("l1:led");
            check("Journal with its pick list");
            v.app.pop();
            s = v.open("Sales");
            v.type("party", "Jain Stores");
            v.type("sl", "Sales");
            v.type("i0:item", "Widget");
            v.type("i0:qty", "2");
            v.type("i0:rate", "100");
            s->focus("narr");
            check("Sales invoice with tax notes");
            v.app.message("Saved Sales No. 1", false);
            check("an information message");
            v.app.message("Error: the date is outside the period", true);
            check("an error message");
            v.app.confirm("Accept?", [] {});
            check("the Yes / No question");
            v.app.pop();
            v.app.pop();
            int32_t from = 20260401, to = 20270331;
            v.app.push(make_period(v.app, &from, &to, nullptr));
            check("Change Period");
            v.app.pop();
            v.app.push(std::make_unique<CompanySelect>(v.app));
            check("the company list");
            EXPECT_GT(checked, 200) << look;
        }
    }
    set_theme("Bexla", false);
}

}  // namespace

}  // namespace screen_contrast_test
