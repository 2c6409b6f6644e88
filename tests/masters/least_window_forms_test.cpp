// The master forms in the least window (900 x 600), for a party and an item whose names, address
// and HSN description are long: the form's two columns share the room left of the key panel,
// a value too long for its box ends in "…", and the field being typed in shows its value.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "company/company_form.h"
#include "company/features_form.h"
#include "company/gst_details.h"
#include "core/hsn_list.h"
#include "core/masters.h"
#include "tests/support/gst_company.h"
#include "tests/support/least_window.h"
#include "tests/support/master_app.h"

namespace least_window_forms_test {

namespace {

const char* const kParty = "Mumbai Metal Works and Building Materials Private Limited";
const char* const kAddress = "Central Building, Shop 14, Near Crawford Market, Lokmanya Tilak Marg, Fort, Mumbai - 400001";
const char* const kRack = "Stainless Steel Kitchen Rack with Four Shelves";
const char* const kHsnText = "TABLE, KITCHEN OR OTHER HOUSEHOLD ARTICLES AND PARTS THEREOF, OF IRON OR STEEL";

struct LeastForms : MasterApp {
    LeastForms()
        : MasterApp([](CompanyFixture& co) {
              Ledger l;
              l.name = kParty;
              l.grp = co.group("Sundry Debtors");
              l.address = kAddress;
              l.state = "Maharashtra";
              l.reg_type = "Regular";
              l.gstin = gstin_with_check("27AAACM4567B1Z");
              co.books.save_ledger(l);
              StockItem it;
              it.name = kRack;
              it.unit = co.books.unit_by_symbol("Nos")->id;
              it.hsn = "7323";
              it.gst_rate = 18;
              co.books.save_item(it);
              co.books.info.mailing = "Sharma Traders and Kitchen Steel Wholesale Private Limited";
              co.books.info.address = kAddress;
              co.books.info.state = "Maharashtra";
              co.books.info.gstin = gstin_with_check("27AAACM1234K1Z");
              co.books.alter_company(co.books.info);
          }) {
        hsn_load(std::string("H\t7323\t") + kHsnText + "\n");
    }
    ~LeastForms() { hsn_load(""); }

    RecordingCanvas paint() {
        RecordingCanvas c = least_window::canvas();
        app.paint(c);
        return c;
    }
};

// A value that shows whole, or its start and the mark where it goes on.
void expect_shown(const RecordingCanvas& c, const std::string& value, bool whole) {
    SCOPED_TRACE(value);
    const RecordingCanvas::Text* t = c.find_text(value);
    ASSERT_NE(t, nullptr);
    if (whole) {
        EXPECT_EQ(t->drawn, t->text);
        return;
    }
    ASSERT_GE(t->drawn.size(), 8u);
    EXPECT_EQ(t->drawn.substr(t->drawn.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(value.rfind(t->drawn.substr(0, t->drawn.size() - 3), 0), 0u);
}

}  // namespace

// The ledger's and the stock item's forms, with the first field in focus and then the long one
// of the second column: nothing stands under the key panel or over anything else, the GSTIN and
// the rate read whole, the address and the HSN description end in "…" while another field has
// the focus, and the field in focus shows where its caret stands, inside its box.
TEST(LeastWindowForms, LedgerAndStockItemFit) {
    LeastForms a;
    struct Case {
        const char* kind;
        int64_t id;
        const char* long_key;
        std::string long_value;
        std::string whole_value;
    };
    const Case cases[] = {
        {"ledger", a.ledger_id(kParty), "address", kAddress, a.ledger(kParty)->gstin},
        {"item", a.books().item_by_name(kRack)->id, "hsn", kHsnText, "18"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        FormEditor* f = a.open(k.kind, k.id);
        ASSERT_NE(f, nullptr);
        const RecordingCanvas first = a.paint();
        least_window::expect_fits(first);
        expect_shown(first, k.whole_value, true);
        expect_shown(first, k.long_value, false);

        f->focus(k.long_key);
        const RecordingCanvas typing = a.paint();
        least_window::expect_fits(typing);
        expect_shown(typing, k.whole_value, true);
        if (k.long_key == std::string("hsn")) {
            expect_shown(typing, k.long_value, false);
        } else {
            // The caret stands at the end: the end shows whole after the mark.
            bool end_shown = false;
            for (const auto& t : typing.texts())
                end_shown |= t.drawn == t.text && t.text.size() > 8 && t.text.rfind("\xE2\x80\xA6", 0) == 0 &&
                             k.long_value.ends_with(t.text.substr(3));
            EXPECT_TRUE(end_shown);
        }
        a.app.pop();
    }
}

// The company's own forms that stand in two columns, for a company whose mailing name and
// address are long: its alteration, its features in each section and its GST details.
TEST(LeastWindowForms, CompanyFormsFit) {
    LeastForms a;
    std::map<std::string, std::string> gst = {{"state", "Maharashtra"}, {"reg", "Regular"},
                                              {"gstin", a.books().info.gstin}, {"period", "Monthly"},
                                              {"hist_text", ""}};
    auto check = [&](std::unique_ptr<FormEditor> form, const std::string& what) {
        SCOPED_TRACE(what);
        FormEditor* f = form.get();
        a.app.push(std::move(form));
        for (bool last : {false, true}) {
            if (last) f->focus(f->cells.back().key);
            least_window::expect_fits(a.paint());
        }
        a.app.pop();
    };
    check(make_company_form(a.app, true), "company alteration");
    check(gst_details_form(a.app, &gst), "GST details");
    for (int section = 0; section < 3; ++section) {
        std::unique_ptr<FeatForm> features = make_features(a.app);
        features->show_section(section);
        check(std::move(features), "features " + std::to_string(section));
    }
}

}  // namespace least_window_forms_test
