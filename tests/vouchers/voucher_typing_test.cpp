// Vouchers entered key by key through the real App, the way a bookkeeper types them: the same
// keys reach the same fields in every type, an empty ledger ends the lines, and a changed
// amount offers its bill-wise and cost-centre splits again. What is typed is what is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/grid_popup.h"
#include "tests/support/key_play.h"
#include "tests/support/voucher_app.h"

namespace voucher_typing_test {

namespace {

// A bank, a bill-wise customer, a plain expense, and rent kept by cost centre.
void shop(CompanyFixture& c) {
    c.books.set_meta("f_costcentre", "1");
    c.ledger("State Bank", "Bank Accounts");
    c.ledger("Mehta & Sons", "Sundry Debtors", true);
    c.ledger("Telephone", "Indirect Expenses");
    c.ledger("Rent", "Indirect Expenses");
    Ledger rent = *c.books.ledger_by_name("Rent");
    rent.cost_centres = true;
    c.books.save_ledger(rent);
    c.cost_centre("Office");
}

int64_t saved_contra(VoucherApp& v) {
    Books& b = v.books();
    Voucher c = v.co.voucher("Contra", 20260410,
                             {CompanyFixture::entry(b.ledger_by_name("State Bank")->id, -500000),
                              CompanyFixture::entry(b.ledger_by_name("Cash")->id, 500000)});
    c.narration = "Withdrawn";
    return b.save_voucher(c);
}

std::string row_text(const GridPopup::Row& r) {
    std::string out;
    for (const char* k : {"type", "name", "due", "amt", "side"}) {
        auto it = r.find(k);
        out += std::string(out.empty() ? "" : "|") + (it == r.end() ? "" : it->second);
    }
    return out;
}

}  // namespace

// "Amount, Enter, Enter, narration, Enter, y" saves the narration as typed in every type, new
// or altered: after the last amount comes a blank line, and Enter on its empty ledger goes on
// to the narration. A Contra once went straight to the narration, so the second Enter opened
// "Accept?", which ate the typing up to the "n" of "withdrawn".
TEST(VoucherTyping, SameKeysReachTheNarrationInEveryType) {
    struct Case {
        const char* name;
        const char* type;
        bool altered;      // the keys alter a saved Contra
        bool single_entry;
        const char* keys;
        const char* narration;
        std::vector<std::string> entries;
    } cases[] = {
        {"contra", "Contra", false, true, "{ENTER}{ENTER}State Bank{ENTER}5000{ENTER}{ENTER}Cash withdrawn for shop{ENTER}y",
         "Cash withdrawn for shop", {"State Bank -500000", "Cash 500000"}},
        {"receipt", "Receipt", false, true, "{ENTER}{ENTER}Telephone{ENTER}5000{ENTER}{ENTER}Refund of deposit{ENTER}y",
         "Refund of deposit", {"Telephone -500000", "Cash 500000"}},
        {"contra by/to", "Contra", false, false,
         "{ENTER}{ENTER}Cash{ENTER}5000{ENTER}{ENTER}State Bank{ENTER}{ENTER}{ENTER}{ENTER}Cash withdrawn for shop{ENTER}y",
         "Cash withdrawn for shop", {"Cash 500000", "State Bank -500000"}},
        {"journal", "Journal", false, false,
         "{ENTER}{ENTER}Telephone{ENTER}1000{ENTER}{ENTER}State Bank{ENTER}{ENTER}{ENTER}{ENTER}Bill for April{ENTER}y",
         "Bill for April", {"Telephone 100000", "State Bank -100000"}},
        {"altered, narration retyped", "", true, true, "{ENTER}{ENTER}{ENTER}6000{ENTER}{ENTER}Cash withdrawn for shop{ENTER}y",
         "Cash withdrawn for shop", {"State Bank -600000", "Cash 600000"}},
        {"altered, narration kept", "", true, true, "{ENTER}{ENTER}{ENTER}6000{ENTER}{ENTER}{ENTER}y", "Withdrawn",
         {"State Bank -600000", "Cash 600000"}},
    };
    for (const Case& c : cases) {
        VoucherApp v(shop);
        if (!c.single_entry) {
            VoucherType t = *v.books().vtype_by_name(c.type);
            t.single_entry = false;
            v.books().save_vtype(t);
        }
        const int64_t id = c.altered ? saved_contra(v) : 0;
        ASSERT_NE(v.open(c.altered ? "" : c.type, id), nullptr) << c.name;
        play_keys(v.app, c.keys);
        const int64_t saved = c.altered ? id : v.last_voucher();
        if (saved == 0) {
            ADD_FAILURE() << c.name << ": nothing saved; " << v.screen()->error;
            continue;
        }
        EXPECT_EQ(v.books().load_voucher(saved).narration, c.narration) << c.name;
        EXPECT_EQ(v.entries(saved), c.entries) << c.name;
        EXPECT_EQ(v.count("SELECT COUNT(*) FROM vouchers"), 1) << c.name;
    }
}

// A ledger name typed on the blank line and erased again leaves the lines as an empty name
// does, in a Journal as in a Payment: Enter goes on to the narration and Ctrl+A saves. The
// list once stayed on its Create row and refused "''" as a name to create.
TEST(VoucherTyping, ErasedLedgerOnTheBlankLineEndsTheLines) {
    struct Case {
        const char* type;
        const char* lines;  // keys up to the blank line's ledger
    } cases[] = {
        {"Journal", "{ENTER}{ENTER}Telephone{ENTER}1000{ENTER}{ENTER}State Bank{ENTER}{ENTER}{ENTER}"},
        {"Payment", "{ENTER}{ENTER}Telephone{ENTER}1000{ENTER}"},
    };
    for (const Case& c : cases) {
        for (const char* end : {"{ENTER}", "^a"}) {
            VoucherApp v(shop);
            VoucherScreen* s = v.open(c.type);
            play_keys(v.app, std::string(c.lines) + "Ca{BS}{BS}");
            ASSERT_EQ(v.screen(), s);
            ASSERT_EQ(s->focus_key.substr(s->focus_key.size() - 4), ":led") << c.type;
            play_keys(v.app, end);
            EXPECT_EQ(s->error, "") << c.type << " " << end;
            if (std::string(end) == "^a") {
                EXPECT_EQ(v.count("SELECT COUNT(*) FROM vouchers"), 1) << c.type << ": " << v.app.message_text;
            } else {
                EXPECT_EQ(s->focus_key, "narr") << c.type;
            }
        }
    }
}

// A line allocated bill-wise for 4,000.00 and then changed to 3,000.00 offers its bill-wise
// details again, for the new amount, in a new voucher and in an alteration alike; the voucher
// is then saved with bills that add up. Once no popup came and Ctrl+A refused for ever.
TEST(VoucherTyping, ChangedAmountOffersTheBillsAgain) {
    VoucherApp v(shop);
    VoucherScreen* s = v.open("Receipt");
    play_keys(v.app, "{ENTER}{ENTER}Mehta & Sons{ENTER}4000{ENTER}");
    ASSERT_NE(dynamic_cast<GridPopup*>(v.app.top()), nullptr);
    play_keys(v.app, "^a{BS}3000{ENTER}");
    auto* g = dynamic_cast<GridPopup*>(v.app.top());
    ASSERT_NE(g, nullptr) << "no bill-wise popup after the amount changed";
    EXPECT_EQ(g->title(), "Bill-wise Details for: Mehta & Sons   (3,000.00 Cr)");
    ASSERT_EQ(g->rows.size(), 1u);
    EXPECT_EQ(row_text(g->rows[0]), "On Account|||3,000.00|Cr");
    play_keys(v.app, "^a{ENTER}{ENTER}y");
    ASSERT_EQ(v.screen(), s);
    const int64_t id = v.last_voucher();
    ASSERT_NE(id, 0) << s->error;
    ASSERT_EQ(v.books().load_voucher(id).entries[0].bills.size(), 1u);
    EXPECT_EQ(v.books().load_voucher(id).entries[0].bills[0].amount, -300000);

    // The saved receipt altered to 2,500.00.
    v.open("", id);
    play_keys(v.app, "{ENTER}{ENTER}{ENTER}2500{ENTER}");
    g = dynamic_cast<GridPopup*>(v.app.top());
    ASSERT_NE(g, nullptr) << "no bill-wise popup in the alteration";
    EXPECT_EQ(g->title(), "Bill-wise Details for: Mehta & Sons   (2,500.00 Cr)");
    play_keys(v.app, "^a^a");
    EXPECT_EQ(v.app.message_text.rfind("Altered Receipt", 0), 0u) << v.app.message_text;
    EXPECT_EQ(v.books().load_voucher(id).entries[0].bills[0].amount, -250000);
}

// The cost-centre split of a line whose amount changed opens empty, as for a new line, rather
// than with rows that add up to the old amount and can never be accepted.
TEST(VoucherTyping, ChangedAmountOffersTheCostCentresAgain) {
    VoucherApp v(shop);
    v.open("Payment");
    play_keys(v.app, "{ENTER}{ENTER}Rent{ENTER}1000{ENTER}");
    auto* g = dynamic_cast<GridPopup*>(v.app.top());
    ASSERT_NE(g, nullptr);
    play_keys(v.app, "Office{ENTER}^a{BS}800{ENTER}");
    g = dynamic_cast<GridPopup*>(v.app.top());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title(), "Cost Centre Allocations for: Rent  (800.00)");
    EXPECT_TRUE(g->rows.empty());
    play_keys(v.app, "Office{ENTER}^a^a");
    const int64_t id = v.last_voucher();
    ASSERT_NE(id, 0) << v.app.message_text;
    ASSERT_EQ(v.books().load_voucher(id).entries[0].ccs.size(), 1u);
    EXPECT_EQ(v.books().load_voucher(id).entries[0].ccs[0].amount, 80000);
}

// "Yes" or "No" typed whole on the Reverse Charge cell sets it and moves on, and no letter of
// the word reaches the narration that follows; "Y" and "N" alone do the same. Once "Y" moved
// on at once and "es" landed in the narration.
TEST(VoucherTyping, YesNoCellTakesTheWholeWord) {
    struct Case {
        const char* typed;
        bool rcm;
    } cases[] = {{"Yes", true}, {"yes", true}, {"Y", true}, {"No", false}, {"n", false}};
    for (const Case& c : cases) {
        VoucherApp v(gst_company);
        v.books().set_meta("f_rcm", "1");
        VoucherScreen* s = v.open("Purchase");
        ASSERT_TRUE(v.type("party", "Jain Stores"));
        ASSERT_TRUE(v.type("sl", "Purchase"));
        ASSERT_TRUE(v.type("i0:item", "Widget"));
        ASSERT_TRUE(v.type("i0:qty", "1"));
        ASSERT_TRUE(v.type("i0:rate", "100"));
        if (!c.rcm) {
            ASSERT_TRUE(v.type("rcm", "Yes"));
        }
        s->relayout();
        s->focus("rcm");
        play_keys(v.app, std::string(c.typed) + "Goods on credit");
        EXPECT_EQ(s->rcm, c.rcm) << c.typed;
        EXPECT_EQ(s->focus_key, "narr") << c.typed;
        EXPECT_EQ(utf16_to_utf8(s->edit), "Goods on credit") << c.typed;
    }
}

}  // namespace voucher_typing_test
