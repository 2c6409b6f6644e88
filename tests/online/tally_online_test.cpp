// The Tally imports of a signed-in office user, against the office stub: a new company made
// from Tally's data by an administrator is made online (as Create Company makes it), what the
// import writes goes to the office marked as an import, and other office users make none.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "company/company_menus.h"
#include "core/dates.h"
#include "core/sync_outbox.h"
#include "interchange/tally_import_screens.h"
#include "interchange/tally_live_screens.h"
#include "tests/support/fake_tally.h"
#include "tests/support/online_app.h"

namespace tally_online_test {

namespace {

// Signed in as the office administrator Asha (Ravi is office staff), the Tally imports installed.
struct SignedIn : OnlineApp {
    explicit SignedIn(const std::string& email = "asha@shop.in", const std::string& password = "owner pw") {
        office.add_user("asha@shop.in", "owner pw", "Asha Rao", true);
        office.add_user("ravi@shop.in", "staff pw", "Ravi Kumar");
        sign_in(email, password);
        install_tally_import(app);
    }
    // The modes of the uploads the office received for the one company made.
    std::vector<std::string> modes() {
        const auto made = office.companies();
        return made.empty() ? std::vector<std::string>{} : made[0].modes;
    }
    bool has_row(const std::string& caption) {
        MenuScreen* m = menu();
        if (!m) return false;
        for (const auto& item : m->items)
            if (item.caption == caption) return true;
        return false;
    }
};

const char* const kXmlRow = "Import from Tally - new company (XML files)";
const char* const kLiveRow = "Import from Tally - new company (running Tally, live)";

}  // namespace

TEST(TallyOnline, ANewCompanyFromXmlFilesIsMadeOnlineAndItsImportUploadsAsAnImport) {
    SignedIn s;
    const std::string file = s.dir.file("Master.xml");
    std::ofstream(file) << "<ENVELOPE><BODY><DATA>\n"
                           "<TALLYMESSAGE><COMPANY><REMOTECMPINFO.LIST MERGE=\"Yes\"><REMOTECMPNAME>Patel Traders"
                           "</REMOTECMPNAME><REMOTECMPSTATE>Gujarat</REMOTECMPSTATE></REMOTECMPINFO.LIST></COMPANY>"
                           "</TALLYMESSAGE>\n<TALLYMESSAGE><LEDGER NAME=\"Patel Stores\"><PARENT>Sundry Debtors"
                           "</PARENT><OPENINGBALANCE>-2500.00</OPENINGBALANCE></LEDGER></TALLYMESSAGE>\n"
                           "</DATA></BODY></ENVELOPE>\n";
    data_menu(s.app);
    ASSERT_TRUE(s.has_row(kXmlRow));
    new_company_from_xml(s.app);
    ASSERT_EQ(s.top_title(), "New company from Tally XML");
    s.app.pop();
    new_company_accept(s.app, "Patel Traders");
    s.settle();

    const auto made = s.office.companies();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].name, "Patel Traders");
    ASSERT_TRUE(s.app.company_open);
    EXPECT_EQ(s.app.online_company_id, made[0].id);
    ASSERT_EQ(s.top_title(), "Import Tally XML");
    const size_t uploads_before = s.modes().size();

    s.form()->values["masters"] = file;
    run_import(s.app, *s.form());
    s.settle();
    EXPECT_FALSE(s.app.message_error) << s.app.message_text;
    EXPECT_EQ(s.app.books.info.state, "Gujarat");
    ASSERT_NE(s.app.books.ledger_by_name("Patel Stores"), nullptr);
    // The round after the import went as an import, and took everything the import wrote.
    const std::vector<std::string> modes = s.modes();
    ASSERT_GT(modes.size(), uploads_before);
    EXPECT_EQ(modes[uploads_before], "import");
    EXPECT_EQ(docsync::outbox_count(s.app.books.db), 0);
    EXPECT_EQ(s.app.upload_mode, "edit");  // back to ordinary edits once it is all up
}

TEST(TallyOnline, ANewCompanyFromARunningTallyIsMadeOnline) {
    SignedIn s;
    FakeTally tally;
    open_tally_live(s.app, true);
    ASSERT_EQ(s.top_title(), "New company from running Tally");
    s.form()->relayout();
    s.form()->values["url"] = tally.server.url("");
    s.form()->values["to"] = date_text(20250430);
    s.accept();
    s.settle();
    ASSERT_EQ(s.top_title(), "Companies open in Tally");
    s.menu()->run(0);
    s.settle();

    const auto made = s.office.companies();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].name, "Tally Shop");
    ASSERT_TRUE(s.app.company_open);
    EXPECT_EQ(s.app.online_company_id, made[0].id);
    EXPECT_EQ(s.app.message_text.rfind("Imported from Tally: ", 0), 0u) << s.app.message_text;
    EXPECT_EQ(s.app.books.db.scalar("SELECT COUNT(*) FROM vouchers"), 3);
    const std::vector<std::string> modes = s.modes();
    EXPECT_NE(std::find(modes.begin(), modes.end(), "import"), modes.end());
}

// Signed in, only an office administrator makes companies: other users are not offered the rows
// and are told so when they reach the import another way.
TEST(TallyOnline, OfficeStaffMakeNoCompany) {
    SignedIn s("ravi@shop.in", "staff pw");
    ASSERT_TRUE(s.app.signed_in);
    data_menu(s.app);
    EXPECT_FALSE(s.has_row(kXmlRow));
    EXPECT_FALSE(s.has_row(kLiveRow));
    s.app.pop();
    for (bool live : {false, true}) {
        s.app.message_text.clear();
        if (live)
            open_tally_live(s.app, true);
        else
            new_company_from_xml(s.app);
        EXPECT_EQ(s.app.message_text, kAdministratorsCreate);
        EXPECT_TRUE(s.app.message_error);
        EXPECT_NE(s.top_title(), "New company from Tally XML");
        EXPECT_NE(s.top_title(), "New company from running Tally");
    }
    EXPECT_TRUE(s.office.companies().empty());
}

}  // namespace tally_online_test
