#include "app/editor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/key_script.h"
#include "app/painter.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"

namespace editor_test {

namespace {

// A form of plain cells, each kept in `values` by its key; the test fills `make` with the
// cells and may change any cell's functions before the first draw.
class TestEditor : public Editor {
public:
    std::string title() override { return "Test Editor"; }
    void layout(std::vector<Cell>& out) override {
        for (const Cell& c : make) {
            if (hidden.count(c.key)) continue;
            out.push_back(c);
        }
    }
    void accept() override {
        ++accepted;
        accepted_in_ctrl_a = in_accept;
    }

    // A cell whose value lives in `values[key]`.
    Cell& add(const std::string& key, int32_t kind, int32_t y = -1) {
        Cell c;
        c.key = key;
        c.kind = kind;
        c.label = key;
        c.label_x = 10;
        c.value_x = 150;
        c.y = y >= 0 ? y : static_cast<int32_t>(make.size()) * 24;
        c.value_w = 200;
        c.get = [this, key] { return values[key]; };
        c.set = [this, key](const std::string& v) { values[key] = v; };
        make.push_back(c);
        return make.back();
    }

    std::vector<Cell> make;
    std::map<std::string, std::string> values;
    std::map<std::string, bool> hidden;
    int accepted = 0;
    bool accepted_in_ctrl_a = false;
};

// A screen that stands for a master form or any other screen opened over the editor.
class PlainScreen : public Screen {
public:
    explicit PlainScreen(std::string name) : name(std::move(name)) {}
    std::string title() override { return name; }
    void draw(Painter&, Rect) override {}
    bool key(const Key&) override { return false; }
    std::string name;
};

Key ch(char16_t c) { return Key{0, c, false, false, false}; }
Key vkey(int code, bool ctrl = false, bool alt = false, bool shift = false) { return Key{code, 0, ctrl, alt, shift}; }

std::vector<Opt> opts(const std::vector<std::string>& texts) {
    std::vector<Opt> out;
    for (const std::string& t : texts) out.push_back(Opt{t, "", "", false, "", {}, "", ""});
    return out;
}

std::vector<std::string> texts_of(const std::vector<Opt>& rows) {
    std::vector<std::string> out;
    for (const Opt& o : rows) out.push_back(o.text);
    return out;
}

class EditorTest : public ::testing::Test {
protected:
    EditorTest() : app(window) {
        app.sounds = false;
        window.set_handler(&app);
    }

    // Pushes the editor and lays it out as its first paint would, over a 1000 x 600 area.
    TestEditor& open() {
        auto e = std::make_unique<TestEditor>();
        editor = e.get();
        app.push(std::move(e));
        return *editor;
    }
    void draw(Rect area = Rect{0, 0, 1000, 600}) {
        canvas.clear();
        Painter p(canvas, 1.0);
        editor->draw(p, area);
    }
    void type(const std::string& text) {
        for (char16_t c : utf8_to_utf16(text)) app.key(ch(c));
    }
    void press(int code, bool ctrl = false, bool alt = false, bool shift = false) {
        app.key(vkey(code, ctrl, alt, shift));
    }
    // Empties the focused field and types the text into it.
    void retype(const std::string& text) {
        press(vk::Delete);
        type(text);
    }

    ManualWindow window;
    App app;
    RecordingCanvas canvas{1280, 800};
    TestEditor* editor = nullptr;
};

// --- pick lists ---

TEST_F(EditorTest, ListRowsOrderExactThenPrefixThenContaining) {
    TestEditor& e = open();
    std::vector<Opt> rows = opts({"Bank Cash", "Cash", "Casual Leave", "Petty"});
    rows[3].alias = "Cashbox";          // matched like the text: a prefix
    rows.push_back(Opt{"Tin", "", "", false, "", {}, "", "cash drawer"});  // keywords: containment only
    rows.push_back(Opt{"Heading", "", "", true, "", {}, "", ""});
    e.add("acct", CellKind::list).options = [rows] { return rows; };
    draw();

    struct Case {
        std::string typed;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"cas", {"Cash", "Casual Leave", "Petty", "Bank Cash", "Tin"}},
        {"cash", {"Cash", "Petty", "Bank Cash", "Tin"}},
        {"CASHBOX", {"Petty"}},              // the alias matched exactly
        {"leave", {"Casual Leave"}},
        {"drawer", {"Tin"}},
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        e.focus("acct");
        type(c.typed);
        EXPECT_EQ(texts_of(e.list_rows()), c.shown) << c.typed;
    }
    // The last exact row of the provider comes first.
    e.make[0].options = [] { return opts({"Cash", "Cashier", "cash"}); };
    e.relayout();
    e.focus("acct");
    type("cash");
    std::vector<Opt> got = e.list_rows();
    EXPECT_EQ(texts_of(got), (std::vector<std::string>{"cash", "Cash", "Cashier"}));
}

TEST_F(EditorTest, ListRowsCreateEndOfListHeadingsAndColumns) {
    TestEditor& e = open();
    Cell& c = e.add("party", CellKind::list);
    c.master = "ledger";
    c.ends_group = true;
    c.options = [] {
        std::vector<Opt> rows = opts({"Group A", "Cash", "Bank"});
        rows[0].heading = true;
        Opt heads{"", kListHeadsMarker, "", false, "", {"Balance|120", "Code"}, "", ""};
        rows.insert(rows.begin(), heads);
        return rows;
    };
    draw();
    // Fresh and empty: Create, End of List, then every row, headings included.
    EXPECT_EQ(texts_of(e.list_rows()), (std::vector<std::string>{"Create", "End of List", "Group A", "Cash", "Bank"}));
    EXPECT_EQ(e.list_heads, (std::vector<std::string>{"Balance", "Code"}));
    EXPECT_EQ(e.list_widths, (std::vector<int32_t>{120, 80}));
    EXPECT_EQ(e.list_sel, 1);  // the End of List row for an empty value
    // Typed text drops headings and End of List; Create stays first.
    type("a");
    EXPECT_EQ(texts_of(e.list_rows()), (std::vector<std::string>{"Create", "Cash", "Bank"}));
    EXPECT_EQ(e.list_sel, 1);  // typing selects the first row that is not Create
    // The column heads are drawn over the panel: W = 316 + 200, x = right - W.
    draw();
    const RecordingCanvas::Text* head = canvas.find_text("Balance");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->box.left, 1000 - 516 + 308);
    EXPECT_NE(canvas.find_text("Create  (Alt+C)"), nullptr);
}

TEST_F(EditorTest, FocusSelectsTheRowOfTheValueElseTheFirstPlainRow) {
    TestEditor& e = open();
    e.values["a"] = "bank";
    e.values["b"] = "Nowhere";
    auto rows = [] {
        std::vector<Opt> r = opts({"Accounts", "Cash", "Bank"});
        r[0].heading = true;
        return r;
    };
    Cell& a = e.add("a", CellKind::list);
    a.options = rows;
    a.master = "ledger";
    e.add("b", CellKind::list).options = rows;
    draw();
    EXPECT_EQ(e.focus_key, "a");
    EXPECT_EQ(e.list_sel, 3);  // Create, Accounts, Cash, Bank: the value, without regard to case
    e.focus("b");
    EXPECT_EQ(e.list_sel, 1);  // no row matches: the first that is neither a heading nor Create
}

// A row shown under another text than the value it stores is found by that value, and Enter
// on a list field left as it was keeps its value whichever row is shown: a value no row spells
// (a consignee typed freely, a group the list folds away) is never swapped for the first row.
TEST_F(EditorTest, UnchangedListFieldOpensOnItsRowAndKeepsItsValue) {
    TestEditor& e = open();
    e.values["under"] = "Sundry Debtors";
    e.values["strict"] = "Nowhere";
    e.values["open"] = "Walk-in";
    Cell& under = e.add("under", CellKind::list);
    under.options = [] {
        std::vector<Opt> r = opts({"Bank Accounts", "Sundry Debtors / Creditors"});
        r[1].value = "Sundry Debtors";
        return r;
    };
    e.add("strict", CellKind::list).options = [] { return opts({"Cash", "Bank"}); };
    e.add("open", CellKind::rate).options = [] { return opts({"Same as party", "Mehta"}); };
    e.add("end", CellKind::text);
    draw();
    EXPECT_EQ(e.list_sel, 1);
    press(vk::Enter);
    EXPECT_EQ(e.values["under"], "Sundry Debtors");
    EXPECT_EQ(e.focus_key, "strict");
    press(vk::Enter);
    EXPECT_EQ(e.values["strict"], "Nowhere");
    press(vk::Enter);
    EXPECT_EQ(e.values["open"], "Walk-in");
    // A row moved to is taken.
    e.focus("strict");
    press(vk::Down);
    press(vk::Enter);
    EXPECT_EQ(e.values["strict"], "Bank");
}

// An erased name selects rows as typing does: with a Create row in front, an erased ledger of
// a new line selects End of List and Enter leaves the group, and Enter with the Create row
// selected by nothing typed stores nothing rather than asking to create ''.
TEST_F(EditorTest, ErasedNameNeverAsksToCreateANameless) {
    TestEditor& e = open();
    Cell& led = e.add("led", CellKind::list);
    led.options = [] { return opts({"Cash", "Bank"}); };
    led.master = "ledger";
    led.ends_group = true;
    led.group = "lines";
    Cell& other = e.add("other", CellKind::list);
    other.options = [] { return opts({"Cash", "Bank"}); };
    other.master = "ledger";
    e.add("narration", CellKind::text);
    draw();
    type("Ca");
    press(vk::Back);
    press(vk::Back);
    EXPECT_EQ(e.list_rows()[static_cast<size_t>(e.list_sel)].text, "End of List");
    press(vk::Enter);
    EXPECT_EQ(e.error, "");
    EXPECT_EQ(e.focus_key, "other");  // past the group
    type("x");
    press(vk::Back);
    e.list_sel = 0;  // the Create row, reached without the list keys
    press(vk::Enter);
    EXPECT_EQ(e.error, "");
    EXPECT_EQ(e.values["other"], "");
}

TEST_F(EditorTest, EmptyListShowsNoMatch) {
    TestEditor& e = open();
    e.add("x", CellKind::rate).options = [] { return std::vector<Opt>{}; };
    draw();
    const RecordingCanvas::Text* t = canvas.find_text("(no match)");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->colour, Theme::text_faint);
    EXPECT_TRUE(t->font.italic);
    const RecordingCanvas::Text* title = canvas.find_text("List");
    ASSERT_NE(title, nullptr);
}

TEST_F(EditorTest, ListSelectionMovesOverHeadingsAndStopsAtTheEnds) {
    TestEditor& e = open();
    e.add("x", CellKind::list).options = [] {
        std::vector<Opt> r = opts({"H1", "A", "H2", "B", "C"});
        r[0].heading = true;
        r[2].heading = true;
        return r;
    };
    draw();
    EXPECT_EQ(e.list_sel, 1);
    press(vk::Down);
    EXPECT_EQ(e.list_sel, 3);  // over the heading
    EXPECT_TRUE(e.list_moved);
    press(vk::Up);
    EXPECT_EQ(e.list_sel, 1);
    press(vk::Up);
    EXPECT_EQ(e.list_sel, 1);  // row 0 is a heading
    press(vk::PageDown);
    EXPECT_EQ(e.list_sel, 4);
    press(vk::Enter);
    EXPECT_EQ(e.values["x"], "C");
}

// --- commit by kind ---

TEST_F(EditorTest, CommitByKind) {
    TestEditor& e = open();
    app.books.today = 20240515;
    e.add("text", CellKind::text);
    e.add("num", CellKind::number);
    e.add("amt", CellKind::amount);
    e.add("date", CellKind::date);
    e.add("yn", CellKind::yes_no);
    e.add("list", CellKind::list).options = [] {
        std::vector<Opt> r = opts({"Cash", "Bank", "Head Office"});
        r[2].value = "HO";
        return r;
    };
    e.add("rate", CellKind::rate).options = [] { return opts({"Cash", "Bank"}); };
    Cell& master_list = e.add("mlist", CellKind::list);
    master_list.options = [] { return opts({"Cash", "Bank"}); };
    master_list.master = "ledger";
    e.add("after", CellKind::text);
    draw();

    struct Case {
        std::string key;
        std::string typed;
        std::string stored;  // when error is empty
        std::string error;
    };
    const Case cases[] = {
        {"text", "  hello \t", "hello", ""},
        {"amt", "1,200*3+18", "3618", ""},
        {"amt", "10/0", "10", ""},
        {"amt", "-5+2", "-3", ""},
        {"amt", "1/3", "0.3333", ""},
        {"amt", "2.5*2", "5", ""},
        {"amt", "0*-1", "0", ""},
        {"amt", "(-)1,500.50", "(-)1,500.50", ""},
        {"amt", "1 500", "1 500", ""},
        {"amt", "", "", ""},
        {"amt", "100-20", "", "Not a number: 100-20"},
        {"amt", "12abc", "", "Not a number: 12abc"},
        {"num", "inf", "", "Not a number: inf"},
        {"num", "nan", "", "Not a number: nan"},
        {"num", "0x1A", "", "Not a number: 0x1A"},
        {"num", "1e5", "", "Not a number: 1e5"},
        {"num", "-", "", "Not a number: -"},
        {"num", "1.2.3", "", "Not a number: 1.2.3"},
        {"num", "5*abc", "", "Not a number: 5*abc"},
        {"num", "5*", "", "Not a number: 5*"},
        {"num", "2+1e5", "", "Not a number: 2+1e5"},
        {"num", "2+inf", "", "Not a number: 2+inf"},
        {"num", "3*0x10", "", "Not a number: 3*0x10"},
        {"date", "7", "7-May-24", ""},
        {"date", "7.6", "7-Jun-24", ""},
        {"date", "7 jun 2025", "7-Jun-25", ""},
        {"date", "7-June-25", "7-Jun-25", ""},
        {"date", "", "", ""},
        {"date", "31-4", "", "Invalid date: 31-4"},
        {"date", "7-Ju", "", "Invalid date: 7-Ju"},
        {"date", "0-5-24", "", "Invalid date: 0-5-24"},
        {"list", "ca", "Cash", ""},
        {"list", "BANK", "Bank", ""},
        {"list", "head", "HO", ""},
        {"list", "xyz", "", "'xyz' is not in the list. Use Alt+C to create."},
        {"mlist", "xyz", "", "'xyz' is not in the list. Press Alt+C (or choose Create) to create it."},
        {"rate", "ca", "Cash", ""},
        {"rate", "xyz", "xyz", ""},
        {"rate", "as", "as", ""},  // a contained match is offered but not taken
    };
    for (const Case& c : cases) {
        e.values[c.key] = "old";
        e.focus(c.key);
        retype(c.typed);
        const bool ok = e.commit(false);
        if (c.error.empty()) {
            EXPECT_TRUE(ok) << c.key << " " << c.typed << ": " << e.error;
            EXPECT_EQ(e.values[c.key], c.stored) << c.key << " " << c.typed;
            EXPECT_TRUE(e.fresh);
        } else {
            EXPECT_FALSE(ok) << c.key << " " << c.typed;
            EXPECT_EQ(e.error, c.error);
            EXPECT_EQ(e.values[c.key], "old") << c.key << " " << c.typed;  // nothing stored
            EXPECT_EQ(utf16_to_utf8(e.edit), c.typed);                       // what was typed stays
            EXPECT_EQ(e.focus_key, c.key);
        }
    }
    // The working date falls back to 1 April 2026.
    app.books.today = 0;
    e.focus("date");
    retype("7");
    ASSERT_TRUE(e.commit(false));
    EXPECT_EQ(e.values["date"], "7-Apr-26");
}

TEST_F(EditorTest, ErrorLineIsDrawnAndClearedByTheNextCommit) {
    TestEditor& e = open();
    e.add("amt", CellKind::amount);
    e.add("b", CellKind::text);
    draw();
    type("abc");
    press(vk::Enter);
    EXPECT_EQ(e.focus_key, "amt");
    draw();
    const RecordingCanvas::Text* t = canvas.find_text("Not a number: abc");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->colour, Theme::error);
    EXPECT_EQ(t->box.top, 600 - 28);
    retype("12");
    press(vk::Enter);
    EXPECT_EQ(e.error, "");
    EXPECT_EQ(e.values["amt"], "12");
    EXPECT_EQ(e.focus_key, "b");
}

TEST_F(EditorTest, YesNoTakesOnlyYAndN) {
    TestEditor& e = open();
    e.add("yn", CellKind::yes_no);
    e.add("next", CellKind::text);
    draw();
    type("x1 ");
    EXPECT_EQ(e.focus_key, "yn");
    EXPECT_TRUE(e.fresh);
    type("y");
    EXPECT_EQ(e.values["yn"], "Yes");
    EXPECT_EQ(e.focus_key, "next");
    e.focus("yn");
    press(vk::Delete);  // an emptied yes/no field is stored as No
    press(vk::Enter);
    EXPECT_EQ(e.values["yn"], "No");
    EXPECT_TRUE(e.dirty);
}

TEST_F(EditorTest, SetterFailureKeepsFocusAndText) {
    TestEditor& e = open();
    e.add("gstin", CellKind::text).set = [](const std::string&) { throw std::runtime_error("GSTIN is not valid"); };
    e.add("next", CellKind::text);
    draw();
    type("27abc");
    press(vk::Enter);
    EXPECT_EQ(e.error, "GSTIN is not valid");
    EXPECT_EQ(e.focus_key, "gstin");
    EXPECT_EQ(utf16_to_utf8(e.edit), "27abc");
    EXPECT_FALSE(e.dirty);
}

TEST_F(EditorTest, EndsGroupEmptyValueLeavesTheGroup) {
    TestEditor& e = open();
    e.values["item1"] = "Cash";
    Cell& item = e.add("item1", CellKind::list);
    item.options = [] { return opts({"Cash", "Bank"}); };
    item.ends_group = true;
    item.group = "line1";
    e.add("qty1", CellKind::number).group = "line1";
    e.add("narration", CellKind::text);
    draw();
    EXPECT_EQ(e.list_sel, 1);  // End of List, then Cash
    press(vk::Back);           // fresh: moves back, nothing before it
    press(vk::End);
    for (int i = 0; i < 4; ++i) press(vk::Back);
    EXPECT_TRUE(e.edit.empty());
    EXPECT_EQ(e.list_rows()[static_cast<size_t>(e.list_sel)].text, "End of List");
    press(vk::Enter);
    EXPECT_EQ(e.values["item1"], "");
    EXPECT_EQ(e.focus_key, "narration");
    // With nothing after the group, accept runs.
    e.hidden["narration"] = true;
    e.relayout();
    e.focus("item1");
    press(vk::Delete);
    press(vk::Enter);
    EXPECT_EQ(e.accepted, 1);
}

// --- keys ---

TEST_F(EditorTest, CtrlAAccepts) {
    TestEditor& e = open();
    e.add("amt", CellKind::amount);
    e.add("name", CellKind::text);
    draw();
    // A fresh field is not committed.
    e.values["amt"] = "1";
    e.focus("amt");
    press('A', true);
    EXPECT_EQ(e.accepted, 1);
    EXPECT_TRUE(e.accepted_in_ctrl_a);
    EXPECT_FALSE(e.in_accept);
    EXPECT_FALSE(e.dirty);
    // A field that fails its check shows why and does not accept.
    type("x");
    press('A', true);
    EXPECT_EQ(e.accepted, 1);
    EXPECT_EQ(e.error, "Not a number: x");
    // A good edit is stored, then the form accepted.
    retype("25");
    press('A', true);
    EXPECT_EQ(e.values["amt"], "25");
    EXPECT_EQ(e.accepted, 2);
    EXPECT_TRUE(e.dirty);
    // Alt+A is no accept.
    EXPECT_FALSE(e.key(vkey('A', false, true)));
    EXPECT_EQ(e.accepted, 2);
}

TEST_F(EditorTest, EscapeRevertsThenAsksBeforeLeavingADirtyEditor) {
    TestEditor& e = open();
    e.values["a"] = "one";
    e.add("a", CellKind::text);
    e.add("b", CellKind::text);
    draw();
    // A changed buffer is reverted and the editor stays.
    type("two");
    press(vk::Escape);
    EXPECT_EQ(app.top(), &e);
    EXPECT_EQ(utf16_to_utf8(e.edit), "one");
    EXPECT_TRUE(e.fresh);
    // Nothing changed: leave at once.
    press(vk::Escape);
    EXPECT_TRUE(app.screens.empty());

    TestEditor& d = open();
    d.add("a", CellKind::text);
    draw();
    type("x");
    press(vk::Enter);
    ASSERT_TRUE(d.dirty);
    press(vk::Escape);
    ASSERT_EQ(app.screens.size(), 2u);
    auto* box = dynamic_cast<ConfirmBox*>(app.top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->question, "Quit without saving?");
    ASSERT_TRUE(box->yes);
    app.pop();  // the box closes itself before its Yes runs
    box->yes();
    EXPECT_TRUE(app.screens.empty());
}

TEST_F(EditorTest, CtrlQLeavesWithoutAsking) {
    TestEditor& e = open();
    e.add("a", CellKind::text);
    draw();
    type("x");
    press(vk::Enter);
    ASSERT_TRUE(e.dirty);
    press('Q', true);
    EXPECT_TRUE(app.screens.empty());
}

TEST_F(EditorTest, CaretTypingAndDeleting) {
    TestEditor& e = open();
    e.values["a"] = "abc";
    Cell& a = e.add("a", CellKind::text);
    a.upper = true;
    draw();
    press(vk::Home);  // keeps the value, caret at the start
    EXPECT_FALSE(e.fresh);
    type("x");
    EXPECT_EQ(utf16_to_utf8(e.edit), "Xabc");
    EXPECT_EQ(e.caret, 1);
    press(vk::Right);
    press(vk::Right);
    press(vk::Right);
    EXPECT_EQ(e.caret, -1);  // reached the end
    press(vk::Left);
    EXPECT_EQ(e.caret, 3);
    press(vk::Delete);
    EXPECT_EQ(utf16_to_utf8(e.edit), "Xab");
    EXPECT_EQ(e.caret, -1);
    press(vk::Left);
    press(vk::Back);
    EXPECT_EQ(utf16_to_utf8(e.edit), "Xb");
    EXPECT_EQ(e.caret, 1);
    // A fresh field: the first character replaces the value.
    e.focus("a");
    type("q");
    EXPECT_EQ(utf16_to_utf8(e.edit), "Q");
}

TEST_F(EditorTest, MovingWithArrowsTabAndBackspace) {
    TestEditor& e = open();
    e.add("a", CellKind::text);
    e.add("ro", CellKind::read_only);
    e.add("b", CellKind::text);
    Cell& hidden = e.add("c", CellKind::text);
    hidden.focusable = false;
    draw();
    type("1");
    press(vk::Down);  // commits and moves on, over the read-only cell
    EXPECT_EQ(e.values["a"], "1");
    EXPECT_EQ(e.focus_key, "b");
    type("2");
    press(vk::Up);  // moves back and drops what was typed
    EXPECT_EQ(e.focus_key, "a");
    EXPECT_EQ(e.values["b"], "");
    press(vk::Up);  // nothing before the first
    EXPECT_EQ(e.focus_key, "a");
    press(vk::Tab, false, false, true);  // Shift+Tab commits and moves forward like Tab
    EXPECT_EQ(e.focus_key, "b");
    press(vk::Tab, true, false, true);  // Ctrl+Shift+Tab moves back
    EXPECT_EQ(e.focus_key, "a");
    press(vk::Tab);
    press(vk::Back);  // fresh: moves back
    EXPECT_EQ(e.focus_key, "a");
    press(vk::Tab);
    EXPECT_EQ(e.accepted, 0);
    press(vk::Enter);  // past the last editable cell
    EXPECT_EQ(e.accepted, 1);
    // Typing into the read-only cell is swallowed.
    e.focus("ro");
    type("z");
    EXPECT_TRUE(e.edit.empty());
}

TEST_F(EditorTest, EditorWithoutFocusableCells) {
    TestEditor& e = open();
    e.add("ro", CellKind::read_only);
    e.values["ro"] = "shown";
    draw();
    EXPECT_EQ(e.focused(), nullptr);
    const RecordingCanvas::Text* t = canvas.find_text("shown");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->colour, Theme::label);
    EXPECT_FALSE(e.key(ch(u'x')));
    press(vk::Escape);
    EXPECT_TRUE(app.screens.empty());
}

TEST_F(EditorTest, ClipboardCopyAndPaste) {
    TestEditor& e = open();
    e.add("list", CellKind::list).options = [] { return opts({"Cash", "Bank"}); };
    e.add("empty", CellKind::text);
    e.values["text"] = "abc";
    e.add("text", CellKind::text);
    e.add("yn", CellKind::yes_no);
    draw();
    press(vk::Down);
    press('C', true);  // fresh list: the selected row
    EXPECT_EQ(window.clipboard_text(), "Bank");
    EXPECT_EQ(app.message_text, "Copied: Bank");
    press(vk::Enter);
    app.message_text.clear();
    window.set_clipboard_text("stale");
    press(vk::Insert, true);  // Ctrl+Insert on an empty field: empty clipboard, no message
    EXPECT_EQ(window.clipboard_text(), "");
    EXPECT_EQ(app.message_text, "");

    press(vk::Tab);
    window.set_clipboard_text("first line\r\nsecond line");
    press('V', true);  // replaces the fresh value
    EXPECT_EQ(utf16_to_utf8(e.edit), "first line");
    press(vk::Home);
    window.set_clipboard_text("X\nY");
    press(vk::Insert, false, false, true);  // Shift+Insert at the caret
    EXPECT_EQ(utf16_to_utf8(e.edit), "Xfirst line");
    EXPECT_EQ(e.caret, 1);
    press(vk::Enter);
    EXPECT_EQ(e.values["text"], "Xfirst line");
    // Not on a yes/no cell.
    EXPECT_EQ(e.focus_key, "yn");
    EXPECT_FALSE(e.key(vkey('V', true)));
}

// A password is never copied: neither to the clipboard nor into the "Copied:" message.
TEST_F(EditorTest, CopyOnAMaskedFieldGivesNothingAway) {
    TestEditor& e = open();
    e.values["pw"] = "stored-secret";
    e.add("pw", CellKind::text).masked = true;
    draw();
    window.set_clipboard_text("before");
    press('C', true);  // the stored value
    type("typed-secret");
    press('C', true);  // the buffer
    press(vk::Insert, true);
    EXPECT_EQ(window.clipboard_text(), "before");
    EXPECT_EQ(app.message_text.find("secret"), std::string::npos);
}

TEST_F(EditorTest, MastersFromAListField) {
    TestEditor& e = open();
    std::vector<std::string> names = {"Cash", "Bank"};
    Cell& c = e.add("party", CellKind::list);
    c.master = "ledger";
    c.options = [&names] {
        std::vector<Opt> r;
        for (const std::string& n : names) r.push_back(Opt{n, "", "", false, "", {}, "", ""});
        return r;
    };
    e.add("next", CellKind::text);
    std::function<void(const std::string&)> done;
    std::string asked_kind, asked_name;
    app.hooks.master_form = [&](App&, const std::string& kind, int64_t id, std::function<void(const std::string&)> cb,
                                const std::string& name) -> std::unique_ptr<Screen> {
        EXPECT_EQ(id, 0);
        asked_kind = kind;
        asked_name = name;
        done = std::move(cb);
        return std::make_unique<PlainScreen>("Ledger Creation");
    };
    std::string opened;
    app.hooks.open_field_master = [&](App&, const std::string& kind, const std::string& name) {
        opened = kind + ":" + name;
    };
    draw();

    // Typed text that matches nothing leaves only the Create row; Enter explains.
    type("Petty");
    press(vk::Enter);
    EXPECT_EQ(e.error, "'Petty' is not in the list. Press Alt+C (or choose Create) to create it.");
    EXPECT_EQ(app.top(), &e);
    // Alt+C opens the creation form with the typed name; its callback stores the new name.
    press('C', false, true);
    ASSERT_EQ(app.top()->title(), "Ledger Creation");
    EXPECT_EQ(asked_kind, "ledger");
    EXPECT_EQ(asked_name, "Petty");
    names.push_back("Petty Cash");
    app.pop();
    done("Petty Cash");
    EXPECT_EQ(e.values["party"], "Petty Cash");
    EXPECT_TRUE(e.dirty);
    EXPECT_EQ(e.focus_key, "next");

    // The Create row chosen with the arrow keys opens the form too, with an empty name.
    e.focus("party");
    EXPECT_EQ(e.list_sel, 3);  // Create, Cash, Bank, Petty Cash
    press(vk::PageUp);
    ASSERT_EQ(e.list_sel, 0);
    EXPECT_FALSE(e.commit(true));
    ASSERT_EQ(app.top()->title(), "Ledger Creation");
    EXPECT_EQ(asked_name, "");
    app.pop();
    done("Cash");
    EXPECT_EQ(e.values["party"], "Cash");
    EXPECT_EQ(e.focus_key, "next");

    // Ctrl+Enter opens the master of the selected row.
    e.focus("party");
    press(vk::Down);
    press(vk::Enter, true);
    EXPECT_EQ(opened, "ledger:Bank");
}

TEST_F(EditorTest, AltCOnANumberOpensTheCalculator) {
    TestEditor& e = open();
    e.values["amt"] = "100";
    e.add("amt", CellKind::amount);
    std::string got;
    app.hooks.open_calculator = [&](App&, Screen* target, const std::string& key, const std::string& text) {
        EXPECT_EQ(target, &e);
        got = key + "|" + text;
    };
    draw();
    press('C', false, true);
    EXPECT_EQ(got, "amt|");  // the fresh buffer is not handed over
    type("12*3");
    press('C', false, true);
    EXPECT_EQ(got, "amt|12*3");
}

TEST_F(EditorTest, ChangeHookThatOpensAScreenAdvancesWhenItCloses) {
    TestEditor& e = open();
    e.add("a", CellKind::text).on_change = [this] { app.push(std::make_unique<PlainScreen>("Details")); };
    e.add("b", CellKind::text);
    draw();
    type("x");
    press(vk::Enter);
    EXPECT_EQ(app.top()->title(), "Details");
    EXPECT_EQ(e.focus_key, "a");
    EXPECT_TRUE(e.advance_on_refresh);
    app.pop();  // refreshes the editor
    EXPECT_EQ(e.focus_key, "b");
    EXPECT_FALSE(e.advance_on_refresh);
}

// --- drawing ---

TEST_F(EditorTest, FocusedValueTooWideShowsItsEndAfterAnEllipsis) {
    TestEditor& e = open();
    // Font 0 is 7 px a character on the recording canvas: 20 characters in 140 px.
    e.values["a"] = "abcdefghijklmnopqrstuvwxyz0123456789";
    e.add("a", CellKind::text).value_w = 140;
    draw();
    const RecordingCanvas::Text* t = canvas.find_text_containing("6789");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "\xE2\x80\xA6" "rstuvwxyz0123456789");  // "…" and 19 characters
    EXPECT_EQ(t->drawn, t->text);
    // The selection fill stands behind the whole shown value.
    bool selection = false;
    for (const auto& f : canvas.fills())
        if (f.colour == Theme::focus && f.rect.width() == 142) selection = true;
    EXPECT_TRUE(selection);
}

// A value wider than its box shows, while it is typed in, the part where the caret stands:
// the box moves with the caret to the start and back to the end, "…" marking each side where
// the text goes on, and the caret is drawn inside the box beside the letter it stands at.
TEST_F(EditorTest, FocusedValueTooWideFollowsTheCaret) {
    TestEditor& e = open();
    e.values["a"] = "abcdefghijklmnopqrstuvwxyz0123456789";
    e.add("a", CellKind::text).value_w = 140;  // 20 characters of 7 px
    const std::string mark = "\xE2\x80\xA6";
    auto shown = [&] {
        draw();
        for (const auto& t : canvas.texts())
            if (t.box.left >= 150 && t.box.top == 0) return t.drawn;
        return std::string();
    };
    auto caret_x = [&] {
        for (const auto& f : canvas.fills())
            if (f.rect.width() == 1 && f.rect.height() == 14) return f.rect.left;
        return -1;
    };
    press(vk::Home);
    EXPECT_EQ(shown(), "abcdefghijklmnopqrs" + mark);
    EXPECT_EQ(caret_x(), 151);
    for (int i = 0; i < 18; ++i) press(vk::Right);  // the caret before "s", the last one shown
    EXPECT_EQ(shown(), "abcdefghijklmnopqrs" + mark);
    EXPECT_EQ(caret_x(), 150 + 18 * 7 + 1);
    press(vk::Right);
    press(vk::Right);  // before "u", past the right edge: the box moves on as far as the caret needs
    const std::string moved = shown();
    EXPECT_EQ(moved, mark + "cdefghijklmnopqrst" + mark);
    EXPECT_EQ(moved.substr(moved.size() - 3), mark);
    EXPECT_LE(caret_x(), 150 + 140);
    press(vk::End);
    EXPECT_EQ(shown(), mark + "rstuvwxyz0123456789");
    type("!");
    EXPECT_EQ(shown(), mark + "stuvwxyz0123456789!");
}

// An amount a little wider than its box reads whole in the narrowed type whether or not it has
// the focus: focused it is drawn in the very type and place it has unfocused, the selection and
// the caret beside its digits; only a value wider than its box narrowed shows part of itself.
TEST_F(EditorTest, FocusedValueThatFitsNarrowedIsDrawnWhole) {
    TestEditor& e = open();
    e.add("first", CellKind::text);
    e.values["cgst"] = "1,39,95,283.18";  // 98 px in a 90 px box
    Cell& cgst = e.add("cgst", CellKind::amount);
    cgst.value_w = 90;
    cgst.align = 'r';
    draw();
    const RecordingCanvas::Text unfocused = *canvas.find_text("1,39,95,283.18");
    ASSERT_LT(unfocused.font.width_percent, 100);
    e.focus("cgst");
    draw();
    const RecordingCanvas::Text* focused = canvas.find_text("1,39,95,283.18");
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->drawn, focused->text);
    EXPECT_EQ(focused->font, unfocused.font);
    EXPECT_EQ(focused->box, unfocused.box);
    EXPECT_EQ(focused->align, 'r');
    const int left = 240 - focused->drawn_width;
    bool selection = false;
    for (const auto& f : canvas.fills()) selection |= f.colour == Theme::focus && f.rect.left == left - 1;
    EXPECT_TRUE(selection);
    press(vk::Home);
    draw();
    ASSERT_NE(canvas.find_text("1,39,95,283.18"), nullptr);
    bool caret = false;
    for (const auto& f : canvas.fills()) caret |= f.rect.width() == 1 && f.rect.height() == 14 && f.rect.left == left + 1;
    EXPECT_TRUE(caret);
}

// A quantity reads grouped while it is not typed in, whatever form it was typed in; text that
// reads as no number, nothing and a counted nothing stay as they are, and so does a number
// that is no quantity.
TEST(ShownValue, QuantitiesReadGrouped) {
    struct Case {
        std::string value;
        bool quantity;
        std::string shown;
    } cases[] = {
        {"2500", true, "2,500"},           {"1234567.5", true, "12,34,567.5"}, {"25,00", true, "2,500"},
        {"(-)1500", true, "(-)1,500"},     {"0", true, "0"},                   {"", true, ""},
        {"2 boxes", true, "2 boxes"},      {"2500", false, "2500"},
    };
    for (const Case& c : cases) {
        Cell cell;
        cell.kind = CellKind::number;
        cell.quantity = c.quantity;
        cell.get = [&c] { return c.value; };
        EXPECT_EQ(shown_value(cell), c.shown) << c.value;
    }
}

// An amount reads grouped, with its paise, while it is not typed in, however it was typed;
// nothing, a typed nothing and text that reads as no amount stay as they are.
TEST(ShownValue, AmountsReadGrouped) {
    struct Case {
        std::string value, shown;
    } cases[] = {
        {"500000000", "50,00,00,000.00"}, {"25000000.5", "2,50,00,000.50"}, {"1,39,95,283.18", "1,39,95,283.18"},
        {"(-)1500", "(-)1,500.00"},       {"0", "0"},                       {"", ""},
        {"As typed", "As typed"},
    };
    for (const Case& c : cases) {
        Cell cell;
        cell.kind = CellKind::amount;
        cell.get = [&c] { return c.value; };
        EXPECT_EQ(shown_value(cell), c.shown) << c.value;
    }
}

// A choice too long for its box, focused and not yet typed over, is read from its beginning;
// once typed in, the box shows where the caret stands.
TEST_F(EditorTest, FocusedChoiceShowsItsBeginning) {
    TestEditor& e = open();
    e.add("first", CellKind::text);
    e.values["basis"] = "Total amount for the whole period of the sale";  // 315 px in a 140 px box
    Cell& basis = e.add("basis", CellKind::list);
    basis.value_w = 140;
    basis.options = [] { return opts({"Total amount for the whole period of the sale", "Amount a day"}); };
    draw();
    e.focus("basis");
    draw();
    const RecordingCanvas::Text* shown = nullptr;  // the value, not its row in the pick list
    for (const auto& t : canvas.texts())
        if (t.box.left == 150 && t.box.top == 24) shown = &t;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text.rfind("Total amount for", 0), 0u) << shown->text;
    EXPECT_EQ(shown->text.substr(shown->text.size() - 3), "\xE2\x80\xA6");
}

TEST_F(EditorTest, UnfocusedValuesAreNarrowedThenCut) {
    TestEditor& e = open();
    e.add("first", CellKind::text);
    e.values["narrow"] = "abcdefghijkl";                    // 84 px in a 70 px box: narrowed
    e.add("narrow", CellKind::text).value_w = 70;
    e.values["cut"] = "abcdefghijklmnopqrstuvwxyz";         // 182 px in 70: cut at the end
    e.add("cut", CellKind::text).value_w = 70;
    draw();
    const RecordingCanvas::Text* narrow = canvas.find_text("abcdefghijkl");
    ASSERT_NE(narrow, nullptr);
    EXPECT_LT(narrow->font.width_percent, 100);
    EXPECT_GE(narrow->font.width_percent, 70);
    EXPECT_EQ(narrow->drawn, "abcdefghijkl");
    const RecordingCanvas::Text* cut = canvas.find_text("abcdefghijklmnopqrstuvwxyz");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->font.width_percent, 100);
    ASSERT_GE(cut->drawn.size(), 3u);
    EXPECT_EQ(cut->drawn.substr(cut->drawn.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(cut->drawn.rfind("abc", 0), 0u);
}

TEST_F(EditorTest, LabelsMaskedValuesAndCaret) {
    TestEditor& e = open();
    e.values["pw"] = "abc";
    Cell& pw = e.add("pw", CellKind::text);
    pw.masked = true;
    e.values["other"] = "xy";
    Cell& other = e.add("other", CellKind::text);
    other.masked = true;
    draw();
    ASSERT_NE(canvas.find_text("pw"), nullptr);
    ASSERT_NE(canvas.find_text(":"), nullptr);
    EXPECT_NE(canvas.find_text("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"), nullptr);  // focused, three bullets
    EXPECT_NE(canvas.find_text("\xE2\x80\xA2\xE2\x80\xA2"), nullptr);              // unfocused, two
    EXPECT_EQ(canvas.find_text("abc"), nullptr);
    // Once edited the caret is drawn: a 1 x 14 fill after the text.
    press(vk::End);
    draw();
    bool caret = false;
    for (const auto& f : canvas.fills())
        if (f.colour == Theme::text && f.rect.width() == 1 && f.rect.height() == 14) {
            caret = true;
            EXPECT_EQ(f.rect.left, 150 + 21 + 1);  // three bullets of 7 px
            EXPECT_EQ(f.rect.top, 4);
        }
    EXPECT_TRUE(caret);
}

TEST_F(EditorTest, FocusScrollsTheCellIntoView) {
    TestEditor& e = open();
    for (int i = 0; i < 30; ++i) e.add("c" + std::to_string(i), CellKind::text, i * 30);
    draw(Rect{0, 0, 1000, 300});
    EXPECT_EQ(e.scroll, 0);
    // c7 at 210 stays; c8 at 240 >= 300 - 65 comes to 88 px above the bottom.
    e.focus("c7");
    EXPECT_EQ(e.scroll, 0);
    e.focus("c8");
    EXPECT_EQ(e.scroll, 240 - 300 + 88);
    draw(Rect{0, 0, 1000, 300});
    bool input_box_shown = false;
    for (const auto& f : canvas.fills())
        if (f.colour == Theme::input_background && f.rect.top == 240 - e.scroll + 1) input_box_shown = true;
    EXPECT_TRUE(input_box_shown);
    // Moving down one cell at a time keeps the focused cell inside the area.
    for (int i = 0; i < 20; ++i) {
        press(vk::Down);
        const Cell* f = e.focused();
        ASSERT_NE(f, nullptr);
        EXPECT_GE(f->y - e.scroll, 22);
        EXPECT_LE(f->y - e.scroll, 300 - 65);
    }
    // Back to a cell near the top: its top stands 44 px below the top, never above 0.
    e.focus("c10");
    EXPECT_EQ(e.scroll, 300 - 44);
    e.focus("c0");
    EXPECT_EQ(e.scroll, 0);
    // A footer takes room from what is visible.
    e.footer_h = 100;
    e.focus("c5");  // 150 >= 200 - 65
    EXPECT_EQ(e.scroll, 150 - 200 + 88);
}

TEST_F(EditorTest, ActivateReloadsTheFocusedValue) {
    TestEditor& e = open();
    e.add("a", CellKind::text);
    e.add("b", CellKind::text);
    draw();
    e.focus("b");
    type("typed");
    e.values["b"] = "reloaded";
    e.activate();
    EXPECT_EQ(e.focus_key, "b");
    EXPECT_EQ(utf16_to_utf8(e.edit), "reloaded");
    EXPECT_TRUE(e.fresh);
    e.hidden["b"] = true;
    e.activate();
    EXPECT_EQ(e.focus_key, "a");
}

TEST_F(EditorTest, PaintThroughTheApp) {
    TestEditor& e = open();
    e.values["name"] = "Acme Traders";
    e.add("name", CellKind::text);
    app.paint(canvas);
    EXPECT_NE(canvas.find_text("Acme Traders"), nullptr);
    EXPECT_GT(e.area.width(), 0);
    EXPECT_TRUE(e.is_editing());
}

}  // namespace

}  // namespace editor_test
