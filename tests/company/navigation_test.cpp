#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/menu_screen.h"
#include "app/pickers.h"
#include "app/theme.h"
#include "company/company_screens.h"
#include "company/gateway.h"
#include "company/goto_entries.h"
#include "company/info_menus.h"
#include "company/master_menus.h"
#include "company/navigation.h"
#include "company/report_menus.h"
#include "company/users_hooks.h"
#include "core/db.h"
#include "core/report_records.h"
#include "core/voucher.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "tests/support/company_fixture.h"

namespace navigation_test {

namespace {

using Texts = std::vector<std::string>;

// Carries only the character c, with a zero key code and every flag false; menus treat it as a
// typed hotkey.
Key typed(char16_t c) { return Key{0, c, false, false, false}; }
// Carries only a key code, with the character zero; press('G', false, true) sends Alt+G this way.
Key vkey(int code, bool ctrl = false, bool alt = false) { return Key{code, 0, ctrl, alt, false}; }

// Stands for a screen of a later part of the program; Esc closes it.
class PlainScreen : public Screen {
public:
    explicit PlainScreen(std::string name) : name(std::move(name)) {}
    std::string title() override { return name; }
    void draw(Painter&, Rect) override {}
    // Every key is swallowed (returns true) so nothing reaches the screens below; Escape pops only
    // once the screen is attached to an app.
    bool key(const Key& k) override {
        if (k.vk == vk::Escape && app) app->pop();
        return true;
    }
    std::string name;
};

// Only the text is set; heading and detail keep their defaults, so texts_of shows such a row as
// its bare text.
Opt opt(const std::string& text) {
    Opt o;
    o.text = text;
    return o;
}

// A real company opened in the program's App (into Home), with the navigation installed and
// the screens of the later parts standing in as plain screens that record how they were
// opened.
struct Nav {
    // Supplies the folder and company file; its books get two ledgers and an item in the
    // constructor before the company is opened.
    CompanyFixture co;
    ManualWindow window;
    // Built from window, so window must be declared before app; members initialise in declaration
    // order.
    App app{window};
    // One line per hook call, in call order; tests clear it between cases and compare it whole.
    Texts log;

    // The order matters: prepare runs on the fixture before the company opens, so a setting it
    // changes (f_inventory set to "0") is what the opened books read. The later-part hooks and
    // master_options are set before open_company, and open_company runs last, leaving Home on top.
    // With later_parts false, the report, register, voucher and form hooks stay as the three
    // install calls left them.
    explicit Nav(bool later_parts = true, const std::function<void(CompanyFixture&)>& prepare = {}) {
        set_sound_output([](int, const std::string&) {});  // tests make no sound
        app.sounds = false;
        // Window events go to the app, which is the handler of the window.
        window.set_handler(&app);
        app.set_folders(co.dir.path().string());
        set_crash_log_path(co.dir.file("crash.log"));
        set_theme("Bexla", false);
        co.ledger("Kapoor & Sons", "Sundry Debtors");
        co.ledger("Rent", "Indirect Expenses");
        co.item("Rice Bag");
        if (prepare) prepare(co);
        install_company_screens(app);
        install_user_hooks(app);
        install_navigation(app);
        // The pick lists of the master forms: every master of the kind by name.
        app.hooks.master_options = [](Books& b, const std::string& kind) {
            std::vector<Opt> out;
            // Keys match the ones master_types pairs with Ledger, Group, Stock Item and Voucher
            // Type; any other kind, such as "widget", gets an empty list.
            if (kind == "ledger")
                for (const Ledger& l : b.ledgers) out.push_back(opt(l.name));
            if (kind == "group")
                for (const Group& g : b.groups) out.push_back(opt(g.name));
            if (kind == "item")
                for (const StockItem& it : b.items) out.push_back(opt(it.name));
            if (kind == "vtype")
                for (const VoucherType& t : b.vtypes) out.push_back(opt(t.name));
            return out;
        };
        if (later_parts) install_later_parts();
        app.open_company(co.file);
    }

    void install_later_parts() {
        AppHooks& h = app.hooks;
        h.report_screen = [this](App&, RQuery& q) -> std::unique_ptr<Screen> {
            // Format: key, id, quoted text, from-to, " close" when c_close is set, and " more"
            // when any other option or an argument is set. Trial Balance from a menu row gives
            // "report tb 0 '' <from>-<to> close".
            log.push_back("report " + q.key + " " + std::to_string(q.id) + " '" + q.text + "' " +
                          std::to_string(q.from) + "-" + std::to_string(q.to) + (q.c_close ? " close" : "") +
                          (q.c_open || q.c_trans || q.c_net || q.detailed || !q.arg.empty() ? " more" : ""));
            return std::make_unique<PlainScreen>("Report");
        };
        h.vtype_register = [this](App& a, const std::string& name) {
            log.push_back("register " + name);
            a.push(std::make_unique<PlainScreen>("Register"));
        };
        h.voucher_screen = [this](App&, const std::string& name, int64_t id) -> std::unique_ptr<Screen> {
            log.push_back("voucher " + name + " " + std::to_string(id));
            return std::make_unique<PlainScreen>("Voucher");
        };
        h.master_form = [this](App&, const std::string& kind, int64_t id, std::function<void(const std::string&)> done,
                               const std::string& name) -> std::unique_ptr<Screen> {
            // " done" appears only when a callback was passed, and the name only when non-empty;
            // Master Creation's Ledger row logs "form ledger 0".
            log.push_back("form " + kind + " " + std::to_string(id) + (done ? " done" : "") +
                          (name.empty() ? "" : " " + name));
            return std::make_unique<PlainScreen>("Master form");
        };
        h.multi_master = [this](App&, const std::string& kind, bool alter) -> std::unique_ptr<Screen> {
            // Logs "multi <kind> create" or "multi <kind> alter".
            log.push_back(std::string("multi ") + kind + (alter ? " alter" : " create"));
            return std::make_unique<PlainScreen>("Multiple masters");
        };
        h.report_catalogue = [] {
            // Each entry is display name, report key, argument and section. Go To shows them in
            // this order and starts a new heading whenever the section differs from the entry
            // before, so Statements of Accounts heads two separate runs.
            return std::vector<AppHooks::ReportEntry>{
                {"Balance Sheet", "bs", "", "Reports"},
                {"Trial Balance", "tb", "", "Display"},
                {"Day Book", "daybook", "", "Display"},
                {"Sales Register", "register", "Sales", "Account Books"},
                {"Bills Receivable", "receivable", "", "Statements of Accounts"},
                {"Godown Summary", "godown", "", "Statements of Inventory"},
                {"Budgets", "budgets", "", "Statements of Accounts"},
                {"List of Ledgers", "ledgers", "", "List of Accounts"},
            };
        };
    }

    // The from and to numbers joined by a dash, the same tail a report line carries in the log.
    std::string period() const { return std::to_string(app.period_from) + "-" + std::to_string(app.period_to); }
    void key(const Key& k) { app.key(k); }
    void press(int code, bool ctrl = false, bool alt = false) { app.key(vkey(code, ctrl, alt)); }
    void type(const std::string& text) {
        // The cast to unsigned char keeps bytes above 127 from turning into negative code units.
        for (char c : text) app.key(typed(static_cast<unsigned char>(c)));
    }
    // Empty when the stack is empty.
    std::string top_title() { return app.top() ? app.top()->title() : std::string(); }
    // Null when the top screen is not a menu; picker() does the same for GoTo.
    MenuScreen* menu() { return dynamic_cast<MenuScreen*>(app.top()); }
    GoTo* picker() { return dynamic_cast<GoTo*>(app.top()); }
    // Counts every screen, Home included, so 1 means only Home is open.
    size_t depth() const { return app.screens.size(); }
    // Pushes Display More over the current top, as if it were chosen from Home.
    void display_more() { app.push(make_display_more(app)); }
    // Picks the master by typing its name into the picker on top.
    void pick(const std::string& name) {
        type(name);
        press(vk::Enter);
    }
    RecordingCanvas paint() {
        RecordingCanvas c(1280, 800);
        app.paint(c);
        return c;
    }
};

// Rows as "caption" for plain rows (with "/hotkey") and "#caption" for headings.
Texts rows_of(const MenuScreen& m) {
    Texts out;
    for (const MenuItem& r : m.items) {
        if (r.heading) {
            out.push_back("#" + r.caption);
        } else {
            // The hotkey keeps its case, so the rows read "Stock Category/t" and "Unit/U".
            out.push_back(r.caption + "/" + std::string(1, r.hotkey));
        }
    }
    return out;
}

Texts texts_of(const std::vector<Opt>& rows) {
    Texts out;
    for (const Opt& o : rows)
        out.push_back((o.heading ? "#" : "") + o.text + (o.detail.empty() ? "" : " [" + o.detail + "]"));
    return out;
}

bool drew(const RecordingCanvas& c, const std::string& text) {
    // True only when some text draw call matches exactly; a longer string that contains the text
    // does not count.
    for (const auto& t : c.texts())
        if (t.text == text) return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Display More Reports and its sub-menus

TEST(ReportMenus, DisplayMoreRowsFollowTheInventorySwitch) {
    // A new company has inventory on, so this Display More shows the Inventory section.
    Nav on;
    auto menu = make_display_more(on.app);
    EXPECT_EQ(menu->own_title, "Display More Reports");
    EXPECT_EQ(menu->min_width, 380);
    EXPECT_FALSE(menu->standalone);
    EXPECT_EQ(rows_of(*menu), (Texts{"#Accounting", "Trial Balance/T", "Day Book/D", "Account Books/A",
                                     "Statements of Accounts/S", "#Inventory", "Inventory Books/I",
                                     "Statements of Inventory/e", "#Analysis", "Cash/Funds Flow/C", "#Statutory",
                                     "GST Reports/G", "#Exception", "Exception Reports/x", "List of Accounts/L"}));

    // The setting goes into the books before the company opens, so info.f_inventory is already
    // false when the menu is built.
    Nav off(true, [](CompanyFixture& c) { c.books.set_meta("f_inventory", "0"); });
    ASSERT_FALSE(off.app.books.info.f_inventory);
    auto plain = make_display_more(off.app);
    // With the inventory rows gone, Exception Reports shows E where it showed x before.
    EXPECT_EQ(rows_of(*plain), (Texts{"#Accounting", "Trial Balance/T", "Day Book/D", "Account Books/A",
                                      "Statements of Accounts/S", "#Analysis", "Cash/Funds Flow/C", "#Statutory",
                                      "GST Reports/G", "#Exception", "Exception Reports/E", "List of Accounts/L"}));
}

TEST(ReportMenus, SubMenusAreDockedBesideHomeWithTheirRowsAndKeys) {
    Nav n;
    // Cost centres and payroll are switched on so Statements of Accounts also lists Cost Centre
    // Summary and Pay Sheet.
    n.app.books.set_meta("f_costcentre", "1");
    n.app.books.set_meta("f_payroll", "1");
    ASSERT_EQ(n.top_title(), "Home");
    n.display_more();
    // The breadcrumb joins the titles with two spaces on each side of ">".
    EXPECT_EQ(n.top_title(), "Home  >  Display More Reports");

    struct Case {
        char key;
        std::string title;
        Texts rows;
    };
    // Each case gives the key typed on Display More, the sub-menu's title and its rows in order,
    // headings included.
    const std::vector<Case> cases = {
        {'a', "Account Books",
         {"#Books", "Cash/Bank Book(s)/C", "Ledger/L", "Group Summary/G", "#Registers", "Sales Register/S",
          "Purchase Register/P", "Journal Register/J", "Payment Register/a", "Receipt Register/R", "Contra Register/o",
          "Credit Note Register/e", "Debit Note Register/D", "Voucher Register (any voucher type)/V"}},
        {'s', "Statements of Accounts",
         {"#Outstandings", "Receivables/R", "Payables/P", "Ledger Outstanding/L", "#Others",
          "Statistics (vouchers by type)/S", "Interest Calculation/I", "Budgets/B", "Cost Centre Summary/C",
          "Pay Sheet/a"}},
        {'i', "Inventory Books",
         {"#Stock", "Stock Item/S", "Stock Summary/t", "Godown Summary/G", "#Registers",
          "Stock Transfers (Stock Journal Register)/o", "Physical Stock Register/P"}},
        {'e', "Statements of Inventory",
         {"#Orders", "Sales Order Outstanding/S", "Purchase Order Outstanding/P", "#Pending Bills",
          "Sales Bills Pending (Delivery Notes)/a", "Purchase Bills Pending (Receipt Notes)/u", "#Lists",
          "List of Stock Items/L"}},
        {'c', "Cash/Funds Flow", {"#Flow", "Cash Flow/C", "Funds Flow/F", "#Projection", "Cash Flow Projection/a"}},
        {'l', "List of Accounts",
         {"#Accounts", "Chart of Accounts/C", "List of Ledgers/L", "List of Voucher Types/i", "#Inventory",
          "List of Stock Items/s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A lowercase key reaches rows whose hotkeys show in uppercase, such as 'a' for Account
        // Books/A.
        n.key(typed(static_cast<char16_t>(c.key)));
        MenuScreen* m = n.menu();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->own_title, c.title);
        EXPECT_EQ(n.top_title(), "Home  >  Display More Reports  >  " + c.title);
        EXPECT_EQ(rows_of(*m), c.rows);
        EXPECT_EQ(m->min_width, 380);
        EXPECT_TRUE(m->notes.empty());
        // Escape closes only the sub-menu, and Display More is on top again.
        n.press(vk::Escape);
        EXPECT_EQ(n.menu()->own_title, "Display More Reports");
    }
    // Browsing the menus and leaving them opens no report.
    EXPECT_TRUE(n.log.empty());
}

TEST(ReportMenus, EveryRowOpensItsReportOverTheCurrentPeriod) {
    Nav n;
    n.app.books.set_meta("f_costcentre", "1");
    n.app.books.set_meta("f_payroll", "1");
    const std::string p = n.period();
    // A row's report has id 0, empty text, the current period and the close flag, for example
    // "report tb 0 '' <p> close".
    auto report = [&](const std::string& key) { return "report " + key + " 0 '' " + p + " close"; };
    struct Case {
        std::string keys;  // the Display More key, then the sub-menu's (one key: a row of its own)
        std::string opened;
    };
    // One key opens a row of Display More itself; two keys pick a sub-menu, then its row. "as" is
    // Account Books, then Sales Register.
    const std::vector<Case> cases = {
        {"t", report("tb")},
        {"d", report("daybook")},
        {"x", report("exceptions")},
        {"ac", report("cashbank")},
        {"as", "register Sales"},
        {"ap", "register Purchase"},
        {"aj", "register Journal"},
        {"aa", "register Payment"},
        {"ar", "register Receipt"},
        {"ao", "register Contra"},
        {"ae", "register Credit Note"},
        {"ad", "register Debit Note"},
        {"sr", report("receivable")},
        {"sp", report("payable")},
        {"ss", report("stats")},
        {"si", report("interestlist")},
        {"sb", report("budgets")},
        {"sc", report("ccsum")},
        {"sa", report("paysheet")},
        {"it", report("stock")},
        {"ig", report("godown")},
        {"io", "register Stock Journal"},
        {"ip", "register Physical Stock"},
        {"es", report("so_os")},
        {"ep", report("po_os")},
        {"ea", report("dn_os")},
        {"eu", report("rn_os")},
        {"el", report("items")},
        {"cc", report("cashflow")},
        {"cf", report("fundsflow")},
        {"ca", report("cfproj")},
        {"lc", report("coa")},
        {"ll", report("ledgers")},
        {"li", report("vtypes")},
        {"ls", report("items")},
        {"g1", report("gstr1")},
        {"g3", report("gstr3b")},
        {"gc", report("gstfix")},
        {"gt", report("gstsetup")},
    };
    n.display_more();
    // The depth with Display More on top; every case returns to it.
    const size_t base = n.depth();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        n.log.clear();
        // Keys go one by one, so the first opens the sub-menu before the second runs its row.
        for (char k : c.keys) n.key(typed(static_cast<char16_t>(k)));
        EXPECT_EQ(n.log, Texts{c.opened});
        EXPECT_EQ(n.depth(), base + c.keys.size());  // the report over the menu it came from
        while (n.depth() > base) n.press(vk::Escape);
    }
}

TEST(ReportMenus, PickedMastersOpenTheirReportsAndNothingOpensWithoutAPick) {
    Nav n;
    // Ids are read from the books, so expected lines do not depend on how ids are assigned.
    const int64_t kapoor = n.app.books.ledger_by_name("Kapoor & Sons")->id;
    const int64_t rice = n.app.books.item_by_name("Rice Bag")->id;
    const int64_t debtors = n.app.books.group_by_name("Sundry Debtors")->id;
    const std::string p = n.period();
    struct Case {
        std::string keys;
        std::string prompt;
        std::string name;
        std::string opened;
    };
    const std::vector<Case> cases = {
        {"al", "Select Ledger", "Kapoor", "report ledger " + std::to_string(kapoor) + " '' " + p + " close"},
        {"ag", "Select Group", "Sundry Debtors", "report group " + std::to_string(debtors) + " '' " + p + " close"},
        {"sl", "Select Ledger", "Kapoor", "report receivable " + std::to_string(kapoor) + " '' " + p + " close"},
        {"is", "Select Stock Item", "Rice", "report item " + std::to_string(rice) + " '' " + p + " close"},
        {"av", "Select Voucher Type", "Sales", "register Sales"},
    };
    n.display_more();
    const size_t base = n.depth();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        n.log.clear();
        for (char k : c.keys) n.key(typed(static_cast<char16_t>(k)));
        // Rows that need a master push a picker instead of opening anything.
        ASSERT_NE(n.picker(), nullptr);
        EXPECT_EQ(n.top_title(), c.prompt);
        // Leaving the picker opens nothing and the sub-menu shows again.
        n.press(vk::Escape);
        EXPECT_TRUE(n.log.empty());
        // Only the sub-menu is above Display More now.
        EXPECT_EQ(n.depth(), base + 1);
        // Reopens the picker by the sub-menu's own key, the second of the two.
        n.key(typed(static_cast<char16_t>(c.keys[1])));
        n.pick(c.name);
        EXPECT_EQ(n.log, Texts{c.opened});
        EXPECT_EQ(n.depth(), base + 2);  // the report took the picker's place
        while (n.depth() > base) n.press(vk::Escape);
    }
}

// A type of base Sales named B2B Sales: the register gets the type's own name, not the base.
TEST(ReportMenus, TheVoucherRegisterPassesThePickedTypesOwnName) {
    Nav n;
    VoucherType t;
    t.name = "B2B Sales";
    t.base = "Sales";
    n.app.books.save_vtype(t);
    n.display_more();
    for (char k : std::string("av")) n.key(typed(static_cast<char16_t>(k)));
    n.pick("B2B");
    EXPECT_EQ(n.log, Texts{"register B2B Sales"});
}

TEST(ReportMenus, AReportOpensOnThePeriodOfTheMomentItsRowIsChosen) {
    Nav n;
    n.display_more();
    // The first report uses the period the company opened with.
    n.key(typed('t'));
    n.press(vk::Escape);
    // The period changes while the menu is open, so the second choice shows whether the row reads
    // the period at the moment it is chosen.
    n.app.period_from = 20260501;
    n.app.period_to = 20260531;
    n.key(typed('t'));
    ASSERT_EQ(n.log.size(), 2u);
    // Both presses logged a report, and the second carries the new period.
    EXPECT_NE(n.log[0], n.log[1]);
    EXPECT_EQ(n.log[1], "report tb 0 '' 20260501-20260531 close");
}

TEST(ReportMenus, StatementsOfAccountsEndsWithBudgetsWithoutCostCentresAndPayroll) {
    // Without those two switches the Others section stops at Budgets.
    Nav n;  // a new company has both switched off
    n.display_more();
    n.key(typed('s'));
    EXPECT_EQ(rows_of(*n.menu()), (Texts{"#Outstandings", "Receivables/R", "Payables/P", "Ledger Outstanding/L",
                                         "#Others", "Statistics (vouchers by type)/S", "Interest Calculation/I",
                                         "Budgets/B"}));
}

TEST(ReportMenus, GstReportsFollowTheRegistrationOverThePeriod) {
    struct Case {
        std::string name;
        std::string type;
        std::string history;
        Texts rows;
        Texts notes;
    };
    // Each case sets the registration type and its history; the expected rows and notes follow. In
    // "changed", the history names Regular and then Composition, both inside the period set below.
    const std::vector<Case> cases = {
        {"regular", "Regular", "",
         {"#Regular", "GSTR-1/1", "GSTR-3B/3", "Correction Needed (entries to fix before filing)/C", "#Setup",
          "GST Rate Setup (items and ledgers)/T"},
         {}},
        {"composition", "Composition", "",
         {"#Composition", "CMP-08 (quarterly statement)/8", "Correction Needed (entries to fix before filing)/o",
          "#Setup", "GST Rate Setup (items and ledgers)/G"},
         {}},
        {"changed", "Regular", "20260401|Regular;20261001|Composition",
         {"#Regular", "GSTR-1/1", "GSTR-3B/3", "#Composition", "CMP-08 (quarterly statement)/8",
          "Correction Needed (entries to fix before filing)/o", "#Setup", "GST Rate Setup (items and ledgers)/T"},
         {"Registration changed inside this period: each return covers only its own dates."}},
        {"neither", "Unregistered", "",
         {"Correction Needed (entries to fix before filing)/C", "#Setup", "GST Rate Setup (items and ledgers)/G"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Nav n;
        n.app.period_from = 20260401;
        n.app.period_to = 20270331;
        // Set on info directly, not through set_meta, before the menu is built.
        n.app.books.info.gst_reg_type = c.type;
        n.app.books.info.gst_reg_hist = c.history;
        n.display_more();
        n.key(typed('g'));
        MenuScreen* m = n.menu();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->own_title, "GST Reports");
        EXPECT_EQ(rows_of(*m), c.rows);
        EXPECT_EQ(m->notes, c.notes);
        // The digit keys run their rows.
        for (const MenuItem& row : m->items) {
            if (row.heading || !std::isdigit(static_cast<unsigned char>(row.hotkey))) continue;
            n.log.clear();
            n.key(typed(static_cast<char16_t>(row.hotkey)));
            ASSERT_EQ(n.log.size(), 1u);
            // The first twelve characters are "report " plus five more, so "gstr1", "gstr3" (the
            // start of gstr3b) and "cmp08" are what get compared.
            EXPECT_EQ(n.log[0].substr(0, 7 + 5), std::string("report ") + (row.hotkey == '1'   ? "gstr1"
                                                                          : row.hotkey == '3' ? "gstr3"
                                                                                              : "cmp08"));
            n.press(vk::Escape);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Master menus, the alteration picker and voucher types

TEST(MasterMenus, TheTwelveKindsInMenuOrder) {
    Texts shown;
    // Display name and key pairs in menu order; later tests build their expected logs from this
    // same list.
    for (const auto& [display, key] : master_types()) shown.push_back(display + "=" + key);
    EXPECT_EQ(shown, (Texts{"Group=group", "Ledger=ledger", "Voucher Type=vtype", "Cost Centre=cc", "Budget=budget",
                            "Stock Group=sgroup", "Stock Category=category", "Stock Item=item", "Unit=unit",
                            "Godown=godown", "Employee=employee", "Pay Head=payhead"}));
}

TEST(MasterMenus, SectionsFollowInventoryAndTheFeatures) {
    struct Case {
        std::string name;
        bool inventory;
        std::string costcentre, godowns, payroll;
        Texts rows;
    };
    // Each case gives the inventory switch, the cost centre, godown and payroll settings, and the
    // expected rows.
    const std::vector<Case> cases = {
        {"everything", true, "1", "1", "1",
         {"#Accounting Masters", "Group/G", "Ledger/L", "Voucher Type/V", "Cost Centre/C", "Budget/B",
          "#Inventory Masters", "Stock Group/S", "Stock Category/t", "Stock Item/o", "Unit/U", "Godown/d",
          "#Payroll Masters", "Employee/E", "Pay Head/P"}},
        {"new company", true, "0", "0", "0",
         {"#Accounting Masters", "Group/G", "Ledger/L", "Voucher Type/V", "Budget/B", "#Inventory Masters",
          "Stock Group/S", "Stock Category/t", "Stock Item/o", "Unit/U"}},
        {"accounts only", false, "0", "1", "0",
         {"#Accounting Masters", "Group/G", "Ledger/L", "Voucher Type/V", "Budget/B"}},
        {"accounts with cost centres", false, "1", "0", "0",
         {"#Accounting Masters", "Group/G", "Ledger/L", "Voucher Type/V", "Cost Centre/C", "Budget/B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Nav n;
        // Inventory is set on info, and the three features go through set_meta.
        n.app.books.info.f_inventory = c.inventory;
        n.app.books.set_meta("f_costcentre", c.costcentre);
        n.app.books.set_meta("f_godowns", c.godowns);
        n.app.books.set_meta("f_payroll", c.payroll);
        // Creation and alteration get the same rows; only the titles differ.
        for (bool alter : {false, true}) {
            // masters_menu pushes its own menu, so the test reads it from the top.
            masters_menu(n.app, alter);
            MenuScreen* m = n.menu();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->own_title, alter ? "Master Alteration" : "Master Creation");
            EXPECT_EQ(n.top_title(), std::string("Home  >  ") + (alter ? "Master Alteration" : "Master Creation"));
            // 360 wide, narrower than the 380 of the report and info menus.
            EXPECT_EQ(m->min_width, 360);
            EXPECT_EQ(rows_of(*m), c.rows);
            n.press(vk::Escape);
        }
    }
}

TEST(MasterMenus, CreationOpensEmptyFormsAndAlterationPicksTheMasterFirst) {
    Nav n;
    n.app.books.set_meta("f_godowns", "1");
    n.app.books.set_meta("f_payroll", "1");
    n.app.books.set_meta("f_costcentre", "1");
    // One hotkey per row in menu order, in the case the rows show (S, t, o, U, d and so on), with
    // every feature on.
    const std::string keys = "GLVCBStoUdEP";
    masters_menu(n.app, false);
    const size_t base = n.depth();
    for (char k : keys) {
        n.key(typed(static_cast<char16_t>(k)));
        EXPECT_EQ(n.top_title(), "Master form");
        n.press(vk::Escape);
        // Escape closes the form and leaves Master Creation on top.
        EXPECT_EQ(n.depth(), base);
    }
    Texts expected;
    // Creation logs id 0 and no " done", since no callback is passed.
    for (const auto& [display, key] : master_types()) expected.push_back("form " + key + " 0");
    EXPECT_EQ(n.log, expected);

    // Closes Master Creation before Master Alteration is pushed.
    n.press(vk::Escape);
    n.log.clear();
    masters_menu(n.app, true);
    n.key(typed('l'));
    EXPECT_EQ(n.top_title(), "Select Ledger");
    n.pick("Rent");
    // Alteration logs the picked ledger's id in place of 0.
    EXPECT_EQ(n.log, Texts{"form ledger " + std::to_string(n.app.books.ledger_by_name("Rent")->id)});
    n.press(vk::Escape);
    // Leaving the picker opens nothing; the menu stays.
    n.log.clear();
    n.key(typed('o'));
    EXPECT_EQ(n.top_title(), "Select Stock Item");
    n.press(vk::Escape);
    EXPECT_TRUE(n.log.empty());
    EXPECT_EQ(n.menu()->own_title, "Master Alteration");
}

TEST(MasterMenus, TheAlterationPickerOffersCreationOnlyToThoseWhoMayManageMasters) {
    Nav n;
    // Pushes the picker listing ledgers for alteration.
    open_alter_list(n.app, "ledger");
    n.paint();
    ASSERT_NE(n.picker(), nullptr);
    ASSERT_FALSE(n.picker()->list_rows().empty());
    // For the default login the first row carries kListCreateMarker as its detail.
    EXPECT_EQ(n.picker()->list_rows()[0].detail, kListCreateMarker);
    n.press(vk::Escape);

    // After logging in with role "viewer", no row may carry the marker.
    n.app.set_login("Ravi", "viewer");
    open_alter_list(n.app, "ledger");
    n.paint();
    for (const Opt& row : n.picker()->list_rows()) EXPECT_NE(row.detail, kListCreateMarker) << row.text;
}

TEST(MasterMenus, AnUnknownKindStillOpensThePickedMaster) {
    Nav n;
    // Every kind, "widget" included, now gets one option.
    n.app.hooks.master_options = [](Books&, const std::string&) { return std::vector<Opt>{opt("Anything")}; };
    open_alter_list(n.app, "widget");
    // Nothing names the kind, so the title is "Select " with an empty display name.
    EXPECT_EQ(n.top_title(), "Select ");
    // The picker keeps the kind it was given.
    EXPECT_EQ(dynamic_cast<PickOne*>(n.app.top())->master_kind, "widget");
}

// Voucher types added to a new company (which has one active type named like each base).
void add_type(Books& b, const std::string& name, const std::string& base, bool active = true) {
    VoucherType t;
    t.name = name;
    t.base = base;
    t.active = active;
    // Saved as a new type alongside the one per base that a new company already has.
    b.save_vtype(t);
}

// Copies the stored type, changes active and saves it back; the name must exist, as the lookup is
// dereferenced at once.
void set_active(Books& b, const std::string& name, bool active) {
    VoucherType t = *b.vtype_by_name(name);
    t.active = active;
    b.save_vtype(t);
}

TEST(VoucherTypes, FeatureGatesRefuseTheirBasesEvenWithActiveTypes) {
    struct Case {
        std::string base, feature, label;
    };
    const std::vector<Case> cases = {
        {"Credit Note", "cdnotes", "Use debit and credit notes"},
        {"Debit Note", "cdnotes", "Use debit and credit notes"},
        {"Sales Order", "orders", "Enable purchase/sales order processing"},
        {"Purchase Order", "orders", "Enable purchase/sales order processing"},
        {"Delivery Note", "tracking", "Use tracking numbers (delivery and receipt notes)"},
        {"Receipt Note", "tracking", "Use tracking numbers (delivery and receipt notes)"},
        {"Rejections In", "rejections", "Use rejection inward and outward notes"},
        {"Rejections Out", "rejections", "Use rejection inward and outward notes"},
        {"Payroll", "payroll", "Maintain payroll"},
        {"Memorandum", "optional", "Use reversing journals and optional vouchers"},
        {"Reversing Journal", "optional", "Use reversing journals and optional vouchers"},
    };
    Nav n;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        // The base's own type exists and is active in a new company, so only the feature can
        // refuse it.
        ASSERT_NE(n.app.books.vtype_by_name(c.base), nullptr);
        // With the feature off, open_vtype shows an error naming the feature's label and F11, and
        // opens nothing.
        n.app.books.set_meta("f_" + c.feature, "0");
        n.app.message_text.clear();
        open_vtype(n.app, c.base, 0, nullptr);
        EXPECT_EQ(n.app.message_text, "Enable '" + c.label + "' in F11 (Company Features)");
        EXPECT_TRUE(n.app.message_error);
        EXPECT_TRUE(n.log.empty());
        // Turning it back on lets the same call open the voucher, logged with id 0.
        n.app.books.set_meta("f_" + c.feature, "1");
        open_vtype(n.app, c.base, 0, nullptr);
        EXPECT_EQ(n.log, Texts{"voucher " + c.base + " 0"});
        n.press(vk::Escape);
        n.log.clear();
    }
}

TEST(VoucherTypes, TheBasesOwnTypeComesFirstAndTheOthersByTheirBytes) {
    // The type named Sales belongs to the base Purchase; the base Sales keeps its own under
    // another name.
    auto sales_of_purchase = [](Books& b) {
        // The base Sales' own type is renamed Sales Own, then a new "Sales" is added under
        // Purchase.
        VoucherType own = *b.vtype_by_name("Sales");
        own.name = "Sales Own";
        b.save_vtype(own);
        add_type(b, "Sales", "Purchase");
    };
    struct Case {
        std::string name;
        std::function<void(Books&)> setup;
        std::string base;
        Texts offered;  // by the picker when there is a callback; empty: no picker
        std::string direct;  // opened without a callback
    };
    const std::vector<Case> cases = {
        {"own type and another", [](Books& b) { add_type(b, "B2B Sales", "Sales"); }, "Sales",
         {"Sales", "B2B Sales"}, "Sales"},
        {"only another", [](Books& b) {
             add_type(b, "B2B Sales", "Sales");
             set_active(b, "Sales", false);
         }, "Sales", {}, "B2B Sales"},
        {"no own type", [](Books& b) {
             add_type(b, "sales export", "Sales");
             add_type(b, "Sales Local", "Sales");
             set_active(b, "Sales", false);
         }, "Sales", {"Sales Local", "sales export"}, "Sales Local"},
        {"a type named Sales of another base", sales_of_purchase, "Purchase",
         {"Purchase", "Asset Purchase", "Expense Purchase", "Sales"}, "Purchase"},
        {"the base Sales without it", sales_of_purchase, "Sales", {}, "Sales Own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Nav n;
        c.setup(n.app.books);
        // No callback: the chosen type opens through the voucher hook.
        open_vtype(n.app, c.base, 7, nullptr);
        EXPECT_EQ(n.log, Texts{"voucher " + c.direct + " 0"});
        n.press(vk::Escape);
        n.log.clear();

        Texts handed;
        // With a callback, a single choice is handed over at once; several push TypePick.
        open_vtype(n.app, c.base, 0, [&](const std::string& name) { handed.push_back(name); });
        if (c.offered.empty()) {
            EXPECT_EQ(handed, Texts{c.direct});
            EXPECT_EQ(n.top_title(), "Home");
            continue;
        }
        auto* pick = dynamic_cast<TypePick*>(n.app.top());
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(pick->title(), "Select Voucher Type");
        EXPECT_EQ(pick->names, c.offered);
        // The first name is preselected.
        EXPECT_EQ(pick->value, c.offered[0]);
        EXPECT_TRUE(handed.empty());
        // Down moves to the second name, and Enter hands it to the callback and closes the picker
        // without calling the voucher hook.
        n.press(vk::Down);
        n.press(vk::Enter);
        EXPECT_EQ(handed, Texts{c.offered[1]});
        EXPECT_EQ(n.top_title(), "Home");
        EXPECT_TRUE(n.log.empty());
    }
}

TEST(VoucherTypes, NoActiveTypeOfTheBaseIsAnError) {
    Nav n;
    // The only Journal type is made inactive, leaving that base with no active type.
    set_active(n.app.books, "Journal", false);
    open_vtype(n.app, "Journal", 0, nullptr);
    EXPECT_EQ(n.app.message_text, "No active voucher type of type Journal");
    EXPECT_TRUE(n.app.message_error);
    // An unknown base gets the same message.
    open_vtype(n.app, "Nothing Like It", 0, nullptr);
    EXPECT_EQ(n.app.message_text, "No active voucher type of type Nothing Like It");
    EXPECT_TRUE(n.log.empty());
    EXPECT_EQ(n.top_title(), "Home");
}

TEST(VoucherTypes, TheLastTypeOfTheGroupOpensWhileItIsActive) {
    Nav n;
    // Cash Sales belongs to Sales and Transfer to Stock Journal.
    add_type(n.app.books, "Cash Sales", "Sales");
    add_type(n.app.books, "Transfer", "Stock Journal");
    struct Case {
        std::string name;
        std::string group, last, base;
        std::function<void(Books&)> change;
        std::string opened;  // "" when the message below shows instead
        std::string message;
    };
    const std::vector<Case> cases = {
        {"remembered", "acc", "cash sales ", "Sales", nullptr, "voucher Cash Sales 0", ""},
        {"another base is not tested", "acc", "Transfer", "Sales", nullptr, "voucher Transfer 0", ""},
        {"nothing remembered", "inv", "", "Stock Journal", nullptr, "voucher Stock Journal 0", ""},
        {"deleted meanwhile", "acc", "Gone Sales", "Sales", nullptr, "voucher Sales 0", ""},
        {"made inactive", "acc", "Cash Sales", "Sales",
         [](Books& b) {
             set_active(b, "Cash Sales", false);
             set_active(b, "Sales", false);
         },
         "", "No active voucher type of type Sales"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        n.log.clear();
        n.app.message_text.clear();
        // The memory is the meta key "cfg.last_vtype." plus the group.
        n.app.books.set_meta("cfg.last_vtype." + c.group, c.last);
        if (c.change) c.change(n.app.books);
        open_last_vtype(n.app, c.group, c.base);
        EXPECT_EQ(n.log, c.opened.empty() ? Texts{} : Texts{c.opened});
        EXPECT_EQ(n.app.message_text, c.message);
        while (n.depth() > 1) n.press(vk::Escape);
    }
}

// ---------------------------------------------------------------------------------------
// Accounts Info. and Inventory Info.

TEST(InfoMenus, RowsFollowTheFeatures) {
    Nav n;
    // Cost centres, payroll and godowns are off in a new company, so only the basic rows show.
    auto acc = make_accounts_info(n.app);
    EXPECT_EQ(acc->own_title, "Accounts Info.");
    EXPECT_EQ(acc->min_width, 380);
    EXPECT_FALSE(acc->standalone);
    EXPECT_EQ(rows_of(*acc), (Texts{"#Accounting Masters", "Groups/G", "Ledgers/L", "Voucher Types/V", "Budgets/B"}));
    auto inv = make_inventory_info(n.app);
    EXPECT_EQ(inv->own_title, "Inventory Info.");
    EXPECT_EQ(inv->min_width, 380);
    EXPECT_EQ(rows_of(*inv), (Texts{"#Inventory Masters", "Stock Groups/S", "Stock Items/t", "Units of Measure/U",
                                    "Voucher Types/V"}));

    // Switched on after the first menus were built; fresh menus below show the added rows.
    n.app.books.set_meta("f_costcentre", "1");
    n.app.books.set_meta("f_payroll", "1");
    n.app.books.set_meta("f_godowns", "1");
    EXPECT_EQ(rows_of(*make_accounts_info(n.app)),
              (Texts{"#Accounting Masters", "Groups/G", "Ledgers/L", "Voucher Types/V", "Cost Centres/C", "Budgets/B",
                     "Employees/E", "Pay Heads/P"}));
    EXPECT_EQ(rows_of(*make_inventory_info(n.app)),
              (Texts{"#Inventory Masters", "Stock Groups/S", "Stock Items/t", "Units of Measure/U",
                     "Godowns / Locations/G", "Voucher Types/V"}));
}

TEST(InfoMenus, EachKindsMenuCreatesAndAltersSinglyAndSeveralAtOnce) {
    Nav n;
    n.app.books.set_meta("f_costcentre", "1");
    n.app.books.set_meta("f_payroll", "1");
    n.app.books.set_meta("f_godowns", "1");
    struct Case {
        bool inventory;
        char row;
        std::string title, kind, display;
        bool multiple;
    };
    // Only groups, ledgers, stock groups and stock items have the Multiple section.
    const std::vector<Case> cases = {
        {false, 'g', "Groups", "group", "Group", true},
        {false, 'l', "Ledgers", "ledger", "Ledger", true},
        {false, 'v', "Voucher Types", "vtype", "Voucher Type", false},
        {false, 'c', "Cost Centres", "cc", "Cost Centre", false},
        {false, 'b', "Budgets", "budget", "Budget", false},
        {false, 'e', "Employees", "employee", "Employee", false},
        {false, 'p', "Pay Heads", "payhead", "Pay Head", false},
        {true, 's', "Stock Groups", "sgroup", "Stock Group", true},
        {true, 't', "Stock Items", "item", "Stock Item", true},
        {true, 'u', "Units", "unit", "Unit", false},
        {true, 'g', "Godowns", "godown", "Godown", false},
        {true, 'v', "Voucher Types", "vtype", "Voucher Type", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Pushes the info menu, then its row key opens the kind's own menu.
        n.app.push(c.inventory ? make_inventory_info(n.app) : make_accounts_info(n.app));
        n.key(typed(static_cast<char16_t>(c.row)));
        MenuScreen* m = n.menu();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->own_title, c.title);
        EXPECT_EQ(m->min_width, 380);
        Texts rows = {"#Single " + c.display, "Create/C", "Alter/A"};
        if (c.multiple) rows.insert(rows.end(), {"#Multiple " + c.title, "Create/r", "Alter/l"});
        EXPECT_EQ(rows_of(*m), rows);

        n.log.clear();
        // Create opens the form with id 0, and Escape closes it again.
        n.key(typed('c'));
        n.press(vk::Escape);
        // Alter opens the picker first; Escape leaves it with nothing logged.
        n.key(typed('a'));
        EXPECT_EQ(n.top_title(), "Select " + c.display);
        n.press(vk::Escape);
        Texts expected = {"form " + c.kind + " 0"};
        if (c.multiple) {
            // r and l open the screens for several masters at once.
            n.key(typed('r'));
            n.press(vk::Escape);
            n.key(typed('l'));
            n.press(vk::Escape);
            expected.insert(expected.end(), {"multi " + c.kind + " create", "multi " + c.kind + " alter"});
        }
        EXPECT_EQ(n.log, expected);
        while (n.depth() > 1) n.press(vk::Escape);
    }
    // A picked master opens its alteration form.
    n.app.push(make_inventory_info(n.app));
    // Stock Items, then Alter; the log is cleared after, so only the pick is checked.
    for (char k : std::string("ta")) n.key(typed(static_cast<char16_t>(k)));
    n.log.clear();
    n.pick("Rice Bag");
    EXPECT_EQ(n.log, Texts{"form item " + std::to_string(n.app.books.item_by_name("Rice Bag")->id)});
}

// ---------------------------------------------------------------------------------------
// Go To and Change Voucher Type

TEST(GoToScreen, ListsReportsPickedReportsVouchersMastersAndCompanyEntries) {
    Nav n;
    // An inactive type is left out of the Vouchers section.
    set_active(n.app.books, "Memorandum", false);
    n.press('G', false, true);
    GoTo* g = n.picker();
    ASSERT_NE(g, nullptr);
    const RecordingCanvas c = n.paint();
    EXPECT_EQ(g->kind, "goto");
    EXPECT_EQ(g->title(), "Go To");
    // Go To fills the screen; Change Voucher Type below is a popup.
    EXPECT_FALSE(g->is_popup());
    const Texts rows = texts_of(g->list_rows());

    // Catalogue entries come first under their section headings, then the reports that need a
    // picked master, all under one Account Books heading.
    Texts expected = {"#Reports", "Balance Sheet", "#Display", "Trial Balance", "Day Book", "#Account Books",
                      "Sales Register", "#Statements of Accounts", "Bills Receivable", "#Statements of Inventory",
                      "Godown Summary", "#Statements of Accounts", "Budgets", "#List of Accounts", "List of Ledgers",
                      "#Account Books", "Ledger Vouchers [pick ledger]", "Group Summary [pick group]",
                      "Stock Item Vouchers [pick item]", "Ledger Outstanding [pick ledger]",
                      "Budget Variance [pick budget]", "Pay Slip [pick employee]",
                      "Cost Centre Breakup [pick cost centre]", "#Vouchers"};
    for (const VoucherType& t : n.app.books.vtypes)
        if (t.name != "Memorandum") expected.push_back("Create Voucher: " + t.name);
    expected.push_back("#Masters");
    // Each master kind gets a Create row and then an Alter row.
    for (const auto& [display, key] : master_types()) {
        expected.push_back("Create Master: " + display);
        expected.push_back("Alter Master: " + display);
    }
    expected.insert(expected.end(), {"#Company", "Alter Company", "Features (F11)", "Backup Company"});
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(drew(c, "Go To"));
    EXPECT_TRUE(drew(c, "Type a report, voucher or master name"));
}

TEST(GoToScreen, TypingNarrowsAndAPickedLedgerOpensItsReport) {
    Nav n;
    n.press('G', false, true);
    n.type("led");
    const Texts rows = texts_of(n.picker()->list_rows());
    ASSERT_GE(rows.size(), 3u);
    // The two ledger reports that need a pick lead the narrowed list.
    EXPECT_EQ(Texts(rows.begin(), rows.begin() + 2),
              (Texts{"Ledger Vouchers [pick ledger]", "Ledger Outstanding [pick ledger]"}));
    for (const std::string& r : rows) {
        // No headings show while a filter is typed.
        EXPECT_EQ(r[0] == '#', false);
        // "edger" matches both Ledger and ledger, so every remaining row mentions ledgers.
        EXPECT_NE(r.find("edger"), std::string::npos) << r;
    }
    // Enter runs the first row, Ledger Vouchers, which asks for the ledger.
    n.press(vk::Enter);
    EXPECT_EQ(n.top_title(), "Select Ledger");
    EXPECT_EQ(n.depth(), 2u);  // the picker took Go To's place
    n.pick("Kapoor & Sons");
    EXPECT_EQ(n.log, Texts{"report ledger " + std::to_string(n.app.books.ledger_by_name("Kapoor & Sons")->id) +
                           " '' " + n.period() + " close"});
}

TEST(GoToScreen, EveryKindOfEntryOpensWhatItNames) {
    Nav n;
    const std::string p = n.period();
    const std::string kapoor = std::to_string(n.app.books.ledger_by_name("Kapoor & Sons")->id);
    struct Case {
        std::string typed;
        std::string title;  // of the screen opened
        Texts opened;
    };
    // Lowercase text still finds entries written in title case. Cases with an empty log open a
    // picker, or the company form, which logs nothing.
    const std::vector<Case> cases = {
        {"balance sh", "Report", {"report bs 0 '' " + p + " close"}},
        {"sales reg", "Register", {"register Sales"}},
        {"create voucher: sales", "Voucher", {"voucher Sales 0"}},
        {"create master: stock item", "Master form", {"form item 0"}},
        {"alter master: ledger", "Select Ledger", {}},
        {"alter company", "Company Alteration", {}},
        {"ledger outstanding", "Select Ledger", {}},
        {"group summary", "Select Group", {}},
        {"stock item vouchers", "Select Stock Item", {}},
        {"budget variance", "Select Budget", {}},
        {"pay slip", "Select Employee", {}},
        {"cost centre breakup", "Select Cost Centre", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        n.log.clear();
        n.press('G', false, true);
        n.type(c.typed);
        n.press(vk::Enter);
        EXPECT_EQ(n.top_title(), c.title);
        EXPECT_EQ(n.log, c.opened);
        // Whatever opens takes Go To's place, so the depth stays 2.
        EXPECT_EQ(n.depth(), 2u);
        while (n.depth() > 1) n.press(vk::Escape);
    }
    // Alter Master opens the alteration of the picked master.
    n.log.clear();
    n.press('G', false, true);
    n.type("alter master: ledger");
    n.press(vk::Enter);
    n.pick("Kapoor");
    EXPECT_EQ(n.log, Texts{"form ledger " + kapoor});
}

TEST(GoToScreen, TheOpeningRulesByKindAndText) {
    Nav n;
    // Empty text, or a name that no entry has, opens nothing for any kind.
    goto_go(n.app, "goto", "");
    goto_go(n.app, "voucher", "");
    goto_go(n.app, "create", "Nothing");
    goto_go(n.app, "goto", "Something else");
    EXPECT_TRUE(n.log.empty());
    EXPECT_EQ(n.depth(), 1u);
    // The alter kind opens the picker for the named master.
    goto_go(n.app, "alter", "Stock Group");
    EXPECT_EQ(n.top_title(), "Select Stock Group");
    n.press(vk::Escape);
    goto_go(n.app, "voucher", "Receipt");
    goto_go(n.app, "goto", "Day Book");
    // The key, text and id pass straight into the query: "report receivable 42 'north' ...".
    goto_open_report(n.app, "receivable", "north", 42);
    EXPECT_EQ(n.log, (Texts{"voucher Receipt 0", "report daybook 0 '' " + n.period() + " close",
                            "report receivable 42 'north' " + n.period() + " close"}));
}

TEST(GoToScreen, ARefusedTextKeepsTheScreenWithItsMessage) {
    Nav n;
    n.press('G', false, true);
    // Text that matches nothing leaves the list empty.
    n.type("zzz");
    EXPECT_TRUE(n.picker()->list_rows().empty());
    n.press(vk::Enter);
    ASSERT_NE(n.picker(), nullptr);
    // Enter on an empty list keeps Go To open and sets this error.
    EXPECT_EQ(n.picker()->error, "'zzz' is not in the list. Use Alt+C to create.");
    EXPECT_TRUE(drew(n.paint(), "(no match)"));
    // Escape then closes Go To with nothing opened.
    n.press(vk::Escape);
    EXPECT_EQ(n.top_title(), "Home");
    EXPECT_TRUE(n.log.empty());
}

TEST(GoToScreen, AltGNeedsAnOpenCompany) {
    Nav n;
    // With no company open, Alt+G does nothing.
    n.app.shut_company();
    const size_t before = n.depth();
    n.press('G', false, true);
    EXPECT_EQ(n.depth(), before);
    EXPECT_EQ(n.picker(), nullptr);
}

TEST(ChangeVoucherType, ActiveTypesByBaseWithTheBaseAtTheRight) {
    Nav n;
    add_type(n.app.books, "Bank Receipt", "Receipt");
    add_type(n.app.books, "Petty Cash", "Payment");
    // An inactive type is left out.
    add_type(n.app.books, "Old Contra", "Contra", false);
    auto g = make_goto(n.app, "voucher");
    EXPECT_EQ(g->title(), "Change Voucher Type");
    EXPECT_TRUE(g->is_popup());
    n.app.push(std::move(g));
    n.paint();
    const Texts rows = texts_of(n.picker()->list_rows());
    ASSERT_GE(rows.size(), 6u);
    // Bases come in voucher_bases order. A type named like its base shows bare, and the others
    // show the base in brackets; within Receipt, Bank Receipt comes before Receipt, following the
    // order of the books.
    EXPECT_EQ(Texts(rows.begin(), rows.begin() + 6),
              (Texts{"Contra", "Payment", "Petty Cash [Payment]", "Bank Receipt [Receipt]", "Receipt", "Journal"}));
    Texts expected;
    // The same rule, built by base and then by the order of the books, must give the whole list.
    for (const std::string& base : voucher_bases())
        for (const VoucherType& t : n.app.books.vtypes)
            if (t.base == base && t.active) expected.push_back(t.name + (t.name != base ? " [" + base + "]" : ""));
    EXPECT_EQ(rows, expected);
    n.type("petty");
    // "petty" leaves Petty Cash, and Enter opens it in place of the popup.
    n.press(vk::Enter);
    EXPECT_EQ(n.log, Texts{"voucher Petty Cash 0"});
    EXPECT_EQ(n.top_title(), "Voucher");
}

TEST(ChangeVoucherType, NoActiveTypeCommitsNothingAndClosesQuietly) {
    Nav n;
    // Deactivates every type in the database, and reload makes the books read it again.
    sql_check(n.app.books.db.handle, "UPDATE vtypes SET active=0");
    n.app.books.reload();
    n.app.push(make_goto(n.app, "voucher"));
    n.paint();
    EXPECT_TRUE(n.picker()->list_rows().empty());
    // Enter on an empty list closes the popup and opens nothing.
    n.press(vk::Enter);
    EXPECT_EQ(n.top_title(), "Home");
    EXPECT_TRUE(n.log.empty());
}

// ---------------------------------------------------------------------------------------
// Rows whose screens come with later parts of the program

TEST(LaterParts, RowsWithoutTheirScreensSayNotAvailableYet) {
    // No later-part hooks are installed, so the rows meet the hooks as the install calls left
    // them.
    Nav n(false);
    // A catalogue is still given, so Go To has report entries to reach.
    n.app.hooks.report_catalogue = [] {
        return std::vector<AppHooks::ReportEntry>{{"Trial Balance", "tb", "", "Display"},
                                                  {"Sales Register", "register", "Sales", "Account Books"}};
    };
    struct Case {
        std::string name;
        std::function<void()> run;
    };
    App& a = n.app;
    const std::vector<Case> cases = {
        {"report row", R(&a, "tb")},
        {"register row", R(&a, "register", "Sales")},
        {"any voucher register", [&] {
             a.push(make_display_more(a));
             n.key(typed('a'));
             n.key(typed('v'));
         }},
        {"master creation", [&] {
             masters_menu(a, false);
             n.key(typed('l'));
         }},
        {"master alteration", [&] {
             masters_menu(a, true);
             n.key(typed('l'));
         }},
        {"voucher of a base", [&] { open_vtype(a, "Sales", 0, nullptr); }},
        {"last voucher type", [&] { open_last_vtype(a, "acc", "Sales"); }},
        {"info single alter", [&] { master_menu(a, "ledger", "Ledger", "Ledgers", true); n.key(typed('a')); }},
        {"info multiple create", [&] { master_menu(a, "ledger", "Ledger", "Ledgers", true); n.key(typed('r')); }},
        {"go to report", [&] { goto_go(a, "goto", "Trial Balance"); }},
        {"go to register", [&] { goto_go(a, "goto", "Sales Register"); }},
        {"go to voucher", [&] { goto_go(a, "goto", "Create Voucher: Sales"); }},
        {"go to master", [&] { goto_go(a, "goto", "Create Master: Ledger"); }},
        {"change voucher type", [&] { goto_go(a, "voucher", "Sales"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (n.depth() > 1) n.press(vk::Escape);
        a.message_text.clear();
        const size_t before = n.depth();
        c.run();
        // Every route gives the same message, and none as an error.
        EXPECT_EQ(a.message_text, "Not available yet");
        EXPECT_FALSE(a.message_error);
        // Nothing opened over the menu the row stands in (no picker either).
        EXPECT_EQ(n.picker(), nullptr);
        // Either nothing was pushed, or the only new screen is the menu the case opened itself.
        EXPECT_TRUE(n.depth() == before || n.menu() != nullptr);
    }
}

TEST(LaterParts, PickedReportsShowTheirListBeforeTheReportIsThere) {
    Nav n(false);
    App& a = n.app;
    struct Case {
        std::string title, typed;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"Select Ledger", "Rent", [&] { goto_go(a, "goto", "Ledger Vouchers"); }},
        {"Select Ledger", "Rent", RP(&a, "ledger", "Ledger", "ledger")},
        {"Select Stock Item", "Rice", RP(&a, "item", "Stock Item", "item")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        a.message_text.clear();
        // Reports that need a master still list the masters first.
        c.run();
        ASSERT_NE(n.picker(), nullptr);
        EXPECT_EQ(n.picker()->title(), c.title);
        n.type(c.typed);
        n.press(vk::Enter);
        // The pick closes the picker, and then the message shows in place of the report.
        EXPECT_EQ(n.picker(), nullptr);
        EXPECT_EQ(a.message_text, "Not available yet");
    }
}

TEST(LaterParts, TheCompanyEntriesOfGoToOpenTheirForms) {
    Nav n;
    n.press('G', false, true);
    // Backup is a company entry, opened without any hook from install_later_parts.
    n.type("backup");
    n.press(vk::Enter);
    EXPECT_EQ(n.depth(), 2u);
    EXPECT_NE(n.top_title(), "Go To");
    n.press(vk::Escape);
    n.app.hooks.features = [](App&) -> std::unique_ptr<Screen> { return std::make_unique<PlainScreen>("Features"); };
    n.press('G', false, true);
    n.type("features");
    n.press(vk::Enter);
    EXPECT_EQ(n.top_title(), "Features");
}

}  // namespace

}  // namespace navigation_test
