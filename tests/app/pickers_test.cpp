/*
 * Exercises the three list pickers, PickOne, TypePick and GoTo, by driving them as a user would. A
 * fixture opens a new company in an App wired to a ManualWindow, silences sound and fixes the
 * theme. It then stubs the App's hooks for master lists, role permissions and creation forms. Each
 * test pushes a picker, sends keys through app.key, and checks four things: the filtered rows and
 * selection, what reached the callback, whether the picker left the screen stack, and where the
 * RecordingCanvas saw text drawn.
 */
#include "app/pickers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "core/db.h"
#include "core/utf16.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "tests/support/temp_folder.h"

namespace pickers_test {

namespace {

// Stands for a master's creation form: remembers how it was opened.
class PlainScreen : public Screen {
public:
    explicit PlainScreen(std::string name) : name(std::move(name)) {}
    std::string title() override { return name; }
    void draw(Painter&, Rect) override {}
    bool key(const Key&) override { return true; }
    std::string name;
};

// ch gives a character key with code 0 and no modifiers; vkey gives a key code with optional Ctrl
// and Alt and no character, so Alt+C is vkey('C', false, true).
Key ch(char16_t c) { return Key{0, c, false, false, false}; }
Key vkey(int code, bool ctrl = false, bool alt = false) { return Key{code, 0, ctrl, alt, false}; }

// Heading rows are the group titles in GoTo's list; they are shown only while nothing is typed.
Opt row(const std::string& text, const std::string& detail = "", bool heading = false) {
    Opt o;
    o.text = text;
    o.detail = detail;
    o.heading = heading;
    return o;
}

// An open company in an App, with the master lists built from the books the way the master
// forms build them: every master of the kind by name, and for categories also the names that
// only stock items carry.
class PickerTest : public ::testing::Test {
protected:
    // app is built on window, which is declared before it, so the window already exists when App's
    // constructor receives it.
    PickerTest() : app(window) {
        // A no-op sound output plus app.sounds off keeps key refusals and picks silent.
        set_sound_output([](int, const std::string&) {});
        app.sounds = false;
        set_theme("Bexla", false);
        // The window passes its events to app; the tests themselves call app.key directly.
        window.set_handler(&app);
        CompanyInfo info;
        info.name = "Sharma Traders";
        app.open_company(Books::create_company(dir.file("Data"), info, 0));
        // Category rows add one row per stock item whose category has no record, so two items
        // sharing such a category give two rows.
        app.hooks.master_options = [](Books& b, const std::string& kind) {
            std::vector<Opt> out;
            if (kind == "ledger")
                for (const Ledger& l : b.ledgers) out.push_back(row(l.name));
            if (kind == "cc")
                for (const CostCentre& c : b.cost_centres) out.push_back(row(c.name));
            if (kind == "category") {
                for (const StockCategory& c : b.stock_cats) out.push_back(row(c.name));
                for (const StockItem& it : b.items)
                    if (!it.category.empty() && !b.stock_category_by_name(it.category)) out.push_back(row(it.category));
            }
            return out;
        };
        // Only the "admin" role gets manage_masters; "viewer" and the empty role get an empty set.
        app.hooks.role_permissions = [](const std::string& role) {
            return role == "admin" ? std::set<std::string>{"manage_masters"} : std::set<std::string>{};
        };
        // The form hook records "kind:name" and keeps the done callback in created, so a test can
        // later play the form saving a master. The id argument is ignored.
        app.hooks.master_form = [this](App&, const std::string& kind, int64_t, std::function<void(const std::string&)> done,
                                       const std::string& name) -> std::unique_ptr<Screen> {
            forms.push_back(kind + ":" + name);
            created = std::move(done);
            return std::make_unique<PlainScreen>("Master form");
        };
    }

    // Every test ledger goes under Sundry Debtors; the id from save_ledger is what a picker must
    // hand back.
    int64_t ledger(const std::string& name) {
        Ledger l;
        l.name = name;
        l.grp = app.books.group_by_name("Sundry Debtors")->id;
        return app.books.save_ledger(l);
    }
    int64_t cost_centre(const std::string& name) {
        CostCentre c;
        c.name = name;
        return app.books.save_cost_centre(c);
    }

    // picked is reset first so that one loop pass's id cannot pass for the next one's. The screen
    // pick_one leaves on top is taken as the PickOne, and it is drawn once so the canvas holds a
    // first frame.
    PickOne& pick(const std::string& kind, const std::string& prompt = "Select") {
        picked.reset();
        pick_one(app, kind, prompt, [this](long long id) { picked = id; });
        auto* p = dynamic_cast<PickOne*>(app.top());
        draw(*p);
        return *p;
    }
    // Clearing the canvas first means find_text sees only this frame. The default 1000 x 600 area
    // is the one the geometry checks below are worked out for.
    void draw(Screen& s, Rect area = Rect{0, 0, 1000, 600}) {
        canvas.clear();
        Painter p(canvas, 1.0);
        s.draw(p, area);
    }
    // Text is sent one UTF-16 code unit at a time, each as a character key.
    void type(const std::string& text) {
        for (char16_t c : utf8_to_utf16(text)) app.key(ch(c));
    }
    void press(int code, bool ctrl = false, bool alt = false) { app.key(vkey(code, ctrl, alt)); }

    // Members are destroyed in reverse order, so app closes the company before the temporary
    // folder holding it goes away.
    TempFolder dir;
    ManualWindow window;
    App app;
    RecordingCanvas canvas{1280, 800};
    // Empty until the picker's callback runs; EXPECT_FALSE(picked) therefore means no callback at
    // all.
    std::optional<long long> picked;
    std::vector<std::string> forms;
    // The done callback of the last creation form the hook opened.
    std::function<void(const std::string&)> created;
};

// --- PickOne ---

TEST_F(PickerTest, TypingNarrowsTheListAndEnterHandsBackTheId) {
    ledger("Verma Stores");
    const int64_t vermilion = ledger("Vermilion Paints");
    ledger("Devendra Verma");
    PickOne& p = pick("ledger", "Select Ledger");
    EXPECT_EQ(p.title(), "Select Ledger");
    EXPECT_TRUE(p.is_popup());
    EXPECT_EQ(p.kind, "pick");

    // All three names contain "ver": the two that start with it come first, then "Devendra Verma".
    type("ver");
    const std::vector<Opt> rows = p.list_rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].text, "Create");  // no login: masters may be made here
    EXPECT_EQ(rows[1].text, "Verma Stores");
    EXPECT_EQ(rows[2].text, "Vermilion Paints");
    EXPECT_EQ(rows[3].text, "Devendra Verma");  // containing matches after the prefix ones
    EXPECT_EQ(p.list_sel, 1);                   // typing selects past the Create row

    // Down moves the selection from row 1 to row 2, so Enter hands back Vermilion Paints' id
    // rather than the first match's.
    press(vk::Down);
    press(vk::Enter);
    EXPECT_EQ(picked, vermilion);
    EXPECT_EQ(app.top(), nullptr);  // the picker closed before calling back
}

TEST_F(PickerTest, EachKindLooksTheNameUpInItsOwnMasters) {
    const int64_t cc = cost_centre("Head Office");
    // Budgets are added straight through SQL, and the id is read back by name.
    sql_check(app.books.db.handle, "INSERT INTO budgets(name) VALUES('Plan 2026')");
    const int64_t budget = app.books.db.scalar("SELECT id FROM budgets WHERE name='Plan 2026'");
    const int64_t party = ledger("Verma Stores");
    struct Case {
        std::string kind, name;
        int64_t id;
    } cases[] = {
        {"ledger", "verma stores", party},
        {"payhead", "Verma Stores", party},
        {"group", "Sundry Debtors", app.books.group_by_name("Sundry Debtors")->id},
        {"unit", "Nos", app.books.unit_by_symbol("Nos")->id},
        {"vtype", "Sales", app.books.vtype_by_name("Sales")->id},
        {"cc", "Head Office", cc},
        {"employee", "Head Office", cc},
        {"budget", "Plan 2026", budget},
    };
    for (const Case& c : cases) {
        // Each pass replaces the list with a single row holding the case's name, so Enter commits
        // just that name. The lower-case "verma stores" still resolves to the ledger. Payheads
        // resolve through ledgers and employees through cost centres.
        app.hooks.master_options = [c](Books&, const std::string&) { return std::vector<Opt>{row(c.name)}; };
        pick(c.kind);
        press(vk::Enter);
        EXPECT_EQ(picked, c.id) << c.kind;
        EXPECT_EQ(app.top(), nullptr) << c.kind;
    }
}

TEST_F(PickerTest, TextNotInTheListIsRefusedAndThePickerStays) {
    ledger("Cash Party");
    // With the viewer role no Create row heads the list, so the refusal is the only outcome.
    app.set_login("viewer1", "viewer");  // no Create row: the plain refusal
    PickOne& p = pick("ledger");
    type("xyz");
    press(vk::Enter);
    EXPECT_FALSE(picked);
    EXPECT_EQ(app.top(), &p);
    EXPECT_EQ(p.error, "'xyz' is not in the list. Use Alt+C to create.");

    // The popup shows the refusal over its hint line; the list shows there is no match.
    draw(p);
    const auto* err = canvas.find_text("'xyz' is not in the list. Use Alt+C to create.");
    ASSERT_NE(err, nullptr);
    // 8 is the box top, as the geometry test below shows; the refusal sits 40 below it.
    EXPECT_EQ(err->box.top, 8 + 40);
    EXPECT_NE(canvas.find_text("(no match)"), nullptr);
}

TEST_F(PickerTest, NamesThatNoLongerResolveOrAnEmptyListCloseWithoutCallingBack) {
    // A stale list: the name was deleted meanwhile.
    app.hooks.master_options = [](Books&, const std::string&) { return std::vector<Opt>{row("Gone Ledger")}; };
    // "Gone Ledger" names no saved ledger, so Enter closes the picker with no id.
    pick("ledger");
    press(vk::Enter);
    EXPECT_FALSE(picked);
    EXPECT_EQ(app.top(), nullptr);

    // No masters and no Create row: Enter with nothing typed commits an empty value.
    app.set_login("viewer1", "viewer");
    app.hooks.master_options = [](Books&, const std::string&) { return std::vector<Opt>{}; };
    pick("cc");
    press(vk::Enter);
    EXPECT_FALSE(picked);
    EXPECT_EQ(app.top(), nullptr);

    // A kind the picker does not know closes it the same way.
    app.hooks.master_options = [](Books&, const std::string&) { return std::vector<Opt>{row("Anything")}; };
    // "colour" is none of the kinds in the lookup test; the row still commits, but nothing
    // resolves.
    pick("colour");
    press(vk::Enter);
    EXPECT_FALSE(picked);
    EXPECT_EQ(app.top(), nullptr);
}

TEST_F(PickerTest, CreateRowOnlyForThoseWhoMayManageMasters) {
    cost_centre("Head Office");

    // A viewer: no Create row, and Alt+C makes nothing.
    app.set_login("viewer1", "viewer");
    PickOne& v = pick("cc", "Select Cost Centre");
    // With no Create row, the cost centre itself is first.
    EXPECT_EQ(v.list_rows().front().text, "Head Office");
    press('C', false, true);
    EXPECT_TRUE(forms.empty());
    EXPECT_EQ(app.top(), &v);
    press(vk::Escape);
    EXPECT_EQ(app.top(), nullptr);
    EXPECT_FALSE(picked);

    // An administrator: the Create row heads the list and Alt+C opens the creation form with
    // what was typed.
    app.set_login("admin1", "admin");
    PickOne& a = pick("cc", "Select Cost Centre");
    EXPECT_EQ(a.list_rows().front().text, "Create");
    draw(a);
    EXPECT_NE(canvas.find_text("Create  (Alt+C)"), nullptr);
    type("Branch");
    // Alt+C passes the typed "Branch" to the form hook as the name.
    press('C', false, true);
    ASSERT_EQ(forms, std::vector<std::string>{"cc:Branch"});
    ASSERT_EQ(app.top()->title(), "Master form");

    // The form saves the master and hands back its name: the picker holds it and Enter picks it.
    app.set_login("", "");
    const int64_t branch = cost_centre("Branch");
    // The form is popped before created runs, so the picker is back on top to take the name.
    app.pop();
    created("Branch");
    EXPECT_EQ(app.top(), &a);
    // The name from the form becomes the picker's typed value, so the following Enter resolves it
    // like typed text.
    EXPECT_EQ(a.value, "Branch");
    press(vk::Enter);
    EXPECT_EQ(picked, branch);
}

TEST_F(PickerTest, CategoryThatOnlyItemsCarryIsMadeOnTheSpot) {
    StockItem it;
    it.name = "Steel Rod";
    it.unit = app.books.unit_by_symbol("Nos")->id;
    it.category = "Hardware";
    app.books.save_item(it);
    // The category exists only as text on the item; the picker must create the record when it is
    // committed.
    ASSERT_EQ(app.books.stock_category_by_name("Hardware"), nullptr);

    pick("category", "Select Stock Category");
    type("hard");
    // "hard" matches only the item-borne "Hardware", which is selected when Enter is pressed.
    press(vk::Enter);
    const StockCategory* made = app.books.stock_category_by_name("Hardware");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(picked, made->id);
    EXPECT_EQ(app.top(), nullptr);
}

TEST_F(PickerTest, CategoryThatCannotBeMadeShowsTheFailureAndPicksNothing) {
    StockItem it;
    it.name = "Steel Rod";
    it.unit = app.books.unit_by_symbol("Nos")->id;
    it.category = "Hardware";
    app.books.save_item(it);
    app.set_login("viewer1", "viewer");

    pick("category");
    press(vk::Enter);  // Hardware is the only row and stands selected
    EXPECT_FALSE(picked);
    EXPECT_EQ(app.top(), nullptr);
    // A failed creation closes the picker anyway, picks nothing, and shows the books' refusal as
    // an error message.
    EXPECT_TRUE(app.message_error);
    EXPECT_EQ(app.message_text, "Your role (Viewer (reports only)) cannot create or alter masters in this company");
    EXPECT_EQ(app.books.stock_category_by_name("Hardware"), nullptr);
}

TEST_F(PickerTest, PopupBoxStandsAtTheRightAndKeepsTheSelectionInView) {
    // Names run Party 00 to Party 29. The company may already hold other ledgers, so the row count
    // is read from list_rows.
    for (int i = 0; i < 30; ++i) ledger("Party " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    app.set_login("viewer1", "viewer");
    PickOne& p = pick("ledger", "Select Ledger");
    // 1000 x 600: the box is 440 wide, 8 px from the right, 584 high; (584 - 104) / 24 rows fit,
    // one less as the list goes on: its last line holds the marks and the position.
    const auto* title = canvas.find_text("Select Ledger");
    ASSERT_NE(title, nullptr);
    // 1000 - 8 - 440 gives the left edge 552; the right edge is 992.
    EXPECT_EQ(title->box.left, 552);
    EXPECT_EQ(title->box.right, 992);
    EXPECT_EQ(title->box.top, 8);
    ASSERT_NE(canvas.find_text("Type to search"), nullptr);
    const int rows = static_cast<int>(p.list_rows().size());
    const auto* pos = canvas.find_text("1 / " + std::to_string(rows));
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->align, 'r');
    // At the top of the list only the "more" mark shows: rows - 19 rows lie below the 19 visible.
    const auto* marks = canvas.find_text("\xE2\x96\xBC " + std::to_string(rows - 19) + " more");
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->box.top, pos->box.top);
    // The marks end before the right-aligned position text begins, so the two never overlap on
    // their shared line.
    EXPECT_LE(marks->box.right, pos->box.right - RecordingCanvas::text_width(pos->text, pos->font));

    // Down 25 times selects row 25 (0-based). The list scrolls just enough to keep it as the last
    // of 19 visible rows: top = 25 - 19 + 1 = 7, which is also the "7 above" count.
    for (int i = 0; i < 25; ++i) press(vk::Down);
    draw(p);
    EXPECT_EQ(p.list_sel, 25);
    EXPECT_EQ(p.list_top, 25 - 19 + 1);
    EXPECT_NE(canvas.find_text("26 / " + std::to_string(rows)), nullptr);
    EXPECT_NE(canvas.find_text("\xE2\x96\xB2 7 above   \xE2\x96\xBC " + std::to_string(rows - 26) + " more"), nullptr);
    const auto* sel = canvas.find_text(p.list_rows()[25].text);
    ASSERT_NE(sel, nullptr);
    // Row 25 is row 18 of the window that starts at 7. Rows are 24 high, and the list starts 96
    // below the box top of 8.
    EXPECT_EQ(sel->box.top, 8 + 96 + 18 * 24);  // the last row that fits
    EXPECT_LE(sel->box.bottom, pos->box.top);    // clear of the position line
    EXPECT_EQ(sel->colour, Theme::selection_text);
    EXPECT_EQ(canvas.find_text(p.list_rows()[0].text), nullptr);  // scrolled out
}

// --- TypePick ---

TEST_F(PickerTest, TypePickStartsOnThePresetNameAndHandsBackTheChosenOne) {
    std::vector<std::string> got;
    // The App owns each TypePick once pushed; the raw pointer is only for checks while it stays on
    // the stack.
    auto make = [&] {
        auto t = std::make_unique<TypePick>();
        t->names = {"Sales", "Sales GST", "Export Sales"};
        t->value = "Sales";
        t->on_pick = [&](const std::string& n) { got.push_back(n); };
        TypePick* raw = t.get();
        app.push(std::move(t));
        draw(*raw);
        return raw;
    };

    TypePick* t = make();
    EXPECT_EQ(t->title(), "Select Voucher Type");
    // The preset value selects "Sales", row 0.
    EXPECT_EQ(t->list_sel, 0);
    press(vk::Enter);
    EXPECT_EQ(got, std::vector<std::string>{"Sales"});
    EXPECT_EQ(app.top(), nullptr);

    t = make();
    // Typing replaces the preset instead of appending to it. "exp" matches only "Export Sales",
    // whereas "Salesexp" would match nothing.
    type("exp");
    press(vk::Enter);
    EXPECT_EQ(got.back(), "Export Sales");

    t = make();
    type("zz");
    press(vk::Enter);
    EXPECT_EQ(app.top(), t);  // refused: stays open
    EXPECT_EQ(t->error, "'zz' is not in the list. Use Alt+C to create.");
    press(vk::Escape);  // closes at once, typed text or not
    EXPECT_EQ(app.top(), nullptr);
    // Neither the refused Enter nor Escape called on_pick, so only the first two picks were
    // recorded.
    EXPECT_EQ(got.size(), 2u);
}

// --- GoTo ---

class GoToTest : public PickerTest {
protected:
    GoTo& open_goto(const std::string& kind = "goto") {
        auto g = std::make_unique<GoTo>(kind);
        // A "goto" GoTo shows full screen; other kinds show as a popup, as the empty-list test
        // shows for "voucher".
        g->own_title = kind == "goto" ? "Go To" : "Change Voucher Type";
        g->entries = [] {
            return std::vector<Opt>{row("Reports", "", true), row("Trial Balance"), row("Day Book"),
                                    row("Account Books", "", true),   row("Ledger Vouchers", "pick ledger"),
                                    row("Ledger Outstanding", "pick ledger"), row("Vouchers", "", true),
                                    row("Create Voucher: Sales")};
        };
        // Each call records kind, text and the title of whatever is on top at call time, or "none"
        // when the stack is empty.
        g->go = [this](App& a, const std::string& kind, const std::string& text) {
            opened.push_back(kind + "|" + text + "|" + (a.top() ? a.top()->title() : "none"));
        };
        GoTo* raw = g.get();
        app.push(std::move(g));
        draw(*raw);
        return *raw;
    }
    std::vector<std::string> opened;
};

TEST_F(GoToTest, TypingFiltersHeadingsOutAndEnterOpensAfterClosing) {
    GoTo& g = open_goto();
    EXPECT_FALSE(g.is_popup());
    EXPECT_EQ(g.title(), "Go To");
    EXPECT_EQ(g.list_rows().size(), 8u);  // headings shown while nothing is typed
    // Row 0 is the "Reports" heading, so the selection starts on "Trial Balance".
    EXPECT_EQ(g.list_sel, 1);             // the first row that is not a heading

    type("led");
    std::vector<std::string> shown;
    for (const Opt& o : g.list_rows()) shown.push_back(o.text);
    // Typed text drops the headings; of the rest only the two "Ledger" entries contain "led".
    EXPECT_EQ(shown, (std::vector<std::string>{"Ledger Vouchers", "Ledger Outstanding"}));
    press(vk::Down);
    press(vk::Enter);
    // The picker was gone when the entry was opened, so what opens takes its place.
    EXPECT_EQ(opened, std::vector<std::string>{"goto|Ledger Outstanding|none"});
    EXPECT_EQ(app.top(), nullptr);
}

TEST_F(GoToTest, FullScreenDrawingAndARefusedText) {
    GoTo& g = open_goto();
    // 1000 x 600: the box is 560 wide, centred by (right - width) / 2, from 24, 552 high.
    const auto* title = canvas.find_text("Go To");
    ASSERT_NE(title, nullptr);
    // (1000 - 560) / 2 gives 220; the box height 552 is 600 less 24 at top and bottom.
    EXPECT_EQ(title->box.left, 220);
    EXPECT_EQ(title->box.top, 24);
    EXPECT_EQ(title->align, 'c');
    EXPECT_NE(canvas.find_text("Type a report, voucher or master name"), nullptr);
    const auto* heading = canvas.find_text("Reports");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->colour, Theme::heading);
    const auto* detail = canvas.find_text("pick ledger");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->align, 'r');
    EXPECT_EQ(canvas.find_text_containing(" / "), nullptr);  // every row fits

    type("nothing");
    press(vk::Enter);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(app.top(), &g);
    draw(g);
    const auto* err = canvas.find_text("'nothing' is not in the list. Use Alt+C to create.");
    ASSERT_NE(err, nullptr);
    // 24 + 552 + 8 = 584: the refusal sits under the box, unlike the PickOne popup, which shows it
    // over the hint line.
    EXPECT_EQ(err->box.top, 24 + 552 + 8);  // under the box
    // The typed text stands on the input line with the caret after it.
    const auto* input = canvas.find_text("nothing");
    ASSERT_NE(input, nullptr);
    // The input line starts 26 in from the box's left edge.
    EXPECT_EQ(input->box.left, 220 + 26);

    press(vk::Escape);
    EXPECT_EQ(app.top(), nullptr);
    EXPECT_TRUE(opened.empty());
}

TEST_F(GoToTest, EmptyListEnterCommitsNothingAndCloses) {
    // No entries source is set, so the list is empty.
    auto g = std::make_unique<GoTo>("voucher");
    g->own_title = "Change Voucher Type";
    g->go = [this](App&, const std::string& kind, const std::string& text) { opened.push_back(kind + "|" + text); };
    GoTo* raw = g.get();
    app.push(std::move(g));
    draw(*raw);
    EXPECT_TRUE(raw->is_popup());
    EXPECT_NE(canvas.find_text("(no match)"), nullptr);
    press(vk::Enter);
    EXPECT_EQ(app.top(), nullptr);
    // Unlike PickOne, GoTo still calls back on an empty commit, passing its kind and empty text.
    EXPECT_EQ(opened, std::vector<std::string>{"voucher|"});
}

}  // namespace

}  // namespace pickers_test
