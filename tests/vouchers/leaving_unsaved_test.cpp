#include <gtest/gtest.h>

#include <string>

#include "app/form_editor.h"
#include "app/menu_screen.h"
#include "app/popup_screens.h"
#include "tests/support/voucher_app.h"

namespace leaving_unsaved_test {

namespace {

// Runs the row of the menu on top whose caption begins with the text, as Enter on it does.
bool choose(App& app, const std::string& caption) {
    auto* menu = dynamic_cast<MenuScreen*>(app.top());
    if (!menu) return false;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        if (menu->items[i].caption.rfind(caption, 0) == 0) {
            menu->selected = static_cast<int>(i);
            app.key(Key{vk::Enter, 0, false, false, false});
            return true;
        }
    }
    return false;
}

std::string top_question(App& app) {
    auto* q = dynamic_cast<ConfirmBox*>(app.top());
    return q ? q->question : "";
}

// A Payment typed in full and not saved: Cash to Purchase 5,000.00.
VoucherScreen* typed_payment(VoucherApp& v) {
    VoucherScreen* s = v.open("Payment");
    if (!s) return nullptr;
    EXPECT_TRUE(v.type("l0:led", "Purchase"));
    EXPECT_TRUE(v.type("l0:amt", "5000"));
    EXPECT_TRUE(s->dirty);
    return s;
}

TEST(LeavingUnsavedInput, CompanyMenuRowsAskFirstAndNoKeepsTheVoucher) {
    struct Case {
        const char* row;
        const char* top_after_yes;  // the title of the screen the row leads to
    };
    const Case cases[] = {
        {"Shut Company", "Select Company"},
        {"Switch Company", "Switch Company"},
        {"Create Company", "Company Creation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        VoucherApp v;
        VoucherScreen* s = typed_payment(v);
        ASSERT_NE(s, nullptr);
        const size_t depth = v.app.screens.size();

        v.app.key(Key{'K', 0, false, true, false});  // Alt+K
        ASSERT_TRUE(choose(v.app, c.row));
        EXPECT_EQ(top_question(v.app), "Quit without saving?");
        v.app.key(Key{0, u'n', false, false, false});
        ASSERT_EQ(v.screen(), s);  // No: the voucher and what was typed stay
        EXPECT_EQ(v.app.screens.size(), depth);
        EXPECT_TRUE(v.app.company_open);
        EXPECT_TRUE(s->dirty);
        EXPECT_EQ(s->lines[0].ledger, "Purchase");

        // Esc answers No as well: nothing typed is given up by a key that means "back".
        v.app.key(Key{'K', 0, false, true, false});
        ASSERT_TRUE(choose(v.app, c.row));
        v.app.key(Key{vk::Escape, 0, false, false, false});
        ASSERT_EQ(v.screen(), s);

        v.app.key(Key{'K', 0, false, true, false});
        ASSERT_TRUE(choose(v.app, c.row));
        v.app.key(Key{0, u'y', false, false, false});
        ASSERT_NE(v.app.top(), nullptr);
        EXPECT_EQ(v.app.top()->title(), c.top_after_yes);
        for (const auto& screen : v.app.screens) EXPECT_NE(screen.get(), s);
        Books after;
        after.open(v.co.file);
        EXPECT_EQ(after.db.scalar("SELECT COUNT(*) FROM vouchers"), 0);
    }
}

TEST(LeavingUnsavedInput, ShutAndSwitchKeysAskOverAnUnsavedMasterForm) {
    VoucherApp v;
    FormEditor* f = v.MasterApp::open("ledger", 0);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(v.set("name", "Kapoor & Sons"));
    ASSERT_TRUE(f->dirty);

    // F3 switches company from any screen.
    v.app.key(Key{vk::F1 + 2, 0, false, false, false});
    EXPECT_EQ(top_question(v.app), "Quit without saving?");
    v.app.key(Key{0, u'n', false, false, false});
    ASSERT_EQ(v.form(), f);
    EXPECT_EQ(f->values["name"], "Kapoor & Sons");

    // Ctrl+F3 shuts: its own question first, then the one about the form.
    v.app.key(Key{vk::F1 + 2, 0, true, false, false});
    v.app.key(Key{0, u'y', false, false, false});
    EXPECT_EQ(top_question(v.app), "Quit without saving?");
    v.app.key(Key{0, u'n', false, false, false});
    ASSERT_EQ(v.form(), f);
    EXPECT_TRUE(v.app.company_open);

    v.app.key(Key{vk::F1 + 2, 0, true, false, false});
    v.app.key(Key{0, u'y', false, false, false});
    v.app.key(Key{0, u'y', false, false, false});
    EXPECT_FALSE(v.app.company_open);
    EXPECT_EQ(v.app.top()->title(), "Select Company");
}

TEST(LeavingUnsavedInput, RestoreAsksOverAnUnsavedVoucherAndCtrlQStillQuitsIt) {
    VoucherApp v;
    VoucherScreen* s = typed_payment(v);
    ASSERT_NE(s, nullptr);
    v.app.key(Key{'Y', 0, false, true, false});  // Alt+Y
    ASSERT_TRUE(choose(v.app, "Restore"));
    EXPECT_EQ(top_question(v.app), "Quit without saving?");
    v.app.key(Key{0, u'n', false, false, false});
    ASSERT_EQ(v.screen(), s);

    // Ctrl+Q leaves the voucher without a question, as it always did.
    v.app.key(Key{'Q', 0, true, false, false});
    EXPECT_NE(v.screen(), s);
    EXPECT_FALSE(dynamic_cast<ConfirmBox*>(v.app.top()));
    EXPECT_EQ(v.count("SELECT COUNT(*) FROM vouchers"), 0);
}

}  // namespace

}  // namespace leaving_unsaved_test
