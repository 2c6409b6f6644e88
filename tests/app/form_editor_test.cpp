#include "app/form_editor.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "core/utf16.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "tests/support/canvas_queries.h"
#include "tests/support/least_window.h"
#include "platform/sound.h"

namespace form_editor_test {

namespace {

Key ch(char16_t c) { return Key{0, c, false, false, false}; }
Key vkey(int code, bool ctrl = false, bool alt = false) { return Key{code, 0, ctrl, alt, false}; }

Field field(const std::string& key, int kind = CellKind::text, int column = 0, const std::string& heading = "") {
    Field f;
    f.key = key;
    f.label = key;
    f.kind = kind;
    f.column = column;
    f.heading = heading;
    return f;
}

class PlainScreen : public Screen {
public:
    std::string title() override { return "Below"; }
    void draw(Painter&, Rect) override {}
    bool key(const Key&) override { return false; }
};

class FormTest : public ::testing::Test {
protected:
    FormTest() : app(window) {
        set_sound_output([this](int kind, const std::string&) { sounds.push_back(kind); });
        app.sounds = false;
        set_theme("Bexla", false);
        window.set_handler(&app);
        app.push(std::make_unique<PlainScreen>());
    }
    ~FormTest() override { set_sound_output({}); }

    FormEditor& push(std::unique_ptr<FormEditor> f) {
        FormEditor* raw = f.get();
        app.push(std::move(f));
        return *raw;
    }
    FormEditor& open(std::vector<Field> fields) {
        auto f = std::make_unique<FormEditor>();
        f->title = "Test Form";
        f->fields = std::move(fields);
        return push(std::move(f));
    }
    // A paint of the whole window: the App's content area is 1084 x 716 at 0, 56.
    void paint() {
        canvas.clear();
        app.paint(canvas);
    }
    void type(const std::string& text) {
        for (char16_t c : utf8_to_utf16(text)) app.key(ch(c));
    }
    void press(int code, bool ctrl = false, bool alt = false) { app.key(vkey(code, ctrl, alt)); }
    // Pasted text reaches the setter as it stands (typing would upper-case it already).
    void paste(const std::string& text) {
        window.set_clipboard_text(text);
        press('V', true);
    }
    // The laid-out cells' keys in order.
    static std::vector<std::string> cell_keys(const FormEditor& f) {
        std::vector<std::string> out;
        for (const Cell& c : f.cells) out.push_back(c.key);
        return out;
    }
    bool top_is_confirm(const std::string& question) {
        auto* box = dynamic_cast<ConfirmBox*>(app.top());
        return box && box->question == question;
    }
    // A text drawn in the screen area (the title strip and the bars carry texts too).
    const RecordingCanvas::Text* content_text(const std::string& text) const { return ::content_text(canvas, text); }
    bool has_fill(const DeviceRect& r, Rgba colour) const { return ::has_fill(canvas, r, colour); }

    ManualWindow window;
    App app;
    RecordingCanvas canvas{1280, 800};
    std::vector<int> sounds;
};

// --- accepting ---

TEST_F(FormTest, AcceptAsksUnlessCtrlAOrNoQuestion) {
    int accepted = 0;
    FormEditor& f = open({field("a"), field("b")});
    f.on_accept = [&](FormEditor&) { ++accepted; };
    paint();

    // Moving forward past the last field asks; No leaves the form with its values.
    type("one");
    press(vk::Enter);
    type("two");
    press(vk::Enter);
    ASSERT_TRUE(top_is_confirm("Accept?"));
    app.key(ch(u'n'));
    EXPECT_EQ(app.top(), &f);
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(f.values["a"], "one");
    EXPECT_EQ(f.values["b"], "two");

    // Yes runs the hook; the form does not close itself and the tone plays when sounds are on.
    app.sounds = true;
    press(vk::Enter);
    ASSERT_TRUE(top_is_confirm("Accept?"));
    sounds.clear();
    app.key(ch(u'y'));
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(app.top(), &f);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 3), sounds.end());

    // Ctrl+A never asks, even with a question set.
    press('A', true);
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(app.top(), &f);

    // An empty question never asks either.
    f.confirm.clear();
    f.focus("b");
    press(vk::Enter);
    EXPECT_EQ(accepted, 3);
    EXPECT_EQ(app.top(), &f);
}

TEST_F(FormTest, NoAcceptHookClosesWithoutAsking) {
    open({field("a")});
    paint();
    press('A', true);
    EXPECT_EQ(app.screens.size(), 1u);
    EXPECT_EQ(app.top()->title(), "Below");
}

TEST_F(FormTest, HookFailureShowsOnTheErrorLineAndTheFormStays) {
    FormEditor& f = open({field("name")});
    f.on_accept = [](FormEditor& form) {
        if (form.values["name"].empty()) throw std::runtime_error("Name cannot be blank");
        form.app->pop();
    };
    app.sounds = true;
    paint();
    press(vk::Enter);
    sounds.clear();
    app.key(ch(u'y'));
    EXPECT_EQ(app.top(), &f);
    EXPECT_EQ(f.error, "Name cannot be blank");
    EXPECT_EQ(std::find(sounds.begin(), sounds.end(), 3), sounds.end());  // no tone after a failure
    paint();
    const auto* t = content_text("Name cannot be blank");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->colour, Theme::error_text);

    // Fixed, the same form accepts and the hook closes it.
    type("Sharma");
    press('A', true);
    EXPECT_EQ(app.top()->title(), "Below");
}

// --- values, upper-casing, validators and change hooks ---

TEST_F(FormTest, SetterUpperCasesChecksAndStores) {
    std::vector<std::string> seen;
    std::vector<std::string> changed;
    Field gstin = field("gstin");
    gstin.validator = [&](const std::string& v) {
        seen.push_back(v);
        return v.size() == 15 ? std::string() : std::string("GSTIN should have 15 characters");
    };
    Field code = field("code");
    code.upper = true;
    Field pan = field("pan");
    Field ifsc = field("ifsc");
    Field plain = field("note");
    FormEditor& f = open({gstin, code, pan, ifsc, plain});
    f.values["gstin"] = "08AAACB1234C1Z5";
    f.on_change = [&](FormEditor&, const std::string& key) { changed.push_back(key); };
    paint();

    // The validator refuses: the old value stays, the message is on the error line, the
    // focus and the typed text stay.
    paste("08aaacb1234");
    press(vk::Enter);
    EXPECT_EQ(f.values["gstin"], "08AAACB1234C1Z5");
    EXPECT_EQ(f.error, "GSTIN should have 15 characters");
    EXPECT_EQ(f.focus_key, "gstin");
    EXPECT_EQ(utf16_to_utf8(f.edit), "08aaacb1234");
    EXPECT_TRUE(changed.empty());

    // The validator sees the upper-cased text, and the upper-cased text is stored.
    paste("c1z6");
    press(vk::Enter);
    EXPECT_EQ(seen.back(), "08AAACB1234C1Z6");
    EXPECT_EQ(f.values["gstin"], "08AAACB1234C1Z6");
    EXPECT_EQ(f.error, "");
    EXPECT_EQ(changed, std::vector<std::string>{"gstin"});

    struct Case {
        std::string key, typed, stored;
    } cases[] = {
        {"code", "ab-12é", "AB-12é"},  // upper set: ASCII letters only
        {"pan", "aaapl1234c", "AAAPL1234C"},
        {"ifsc", "sbin0001234", "SBIN0001234"},
        {"note", "mixed Case", "mixed Case"},
    };
    for (const Case& c : cases) {
        f.focus(c.key);
        paste(c.typed);
        press(vk::Down);
        EXPECT_EQ(f.values[c.key], c.stored) << c.key;
        EXPECT_EQ(f.cells[static_cast<size_t>(f.find_cell(c.key))].upper, c.key != "note") << c.key;
    }
    EXPECT_EQ(changed, (std::vector<std::string>{"gstin", "code", "pan", "ifsc", "note"}));
}

TEST_F(FormTest, YesNoAndPickListFields) {
    int field_changes = 0;
    Field yn = field("active", CellKind::yes_no);
    yn.on_change = [&] { ++field_changes; };
    Field state = field("state", CellKind::list);
    state.list_title = "States";
    state.master = "";
    state.options = [] {
        std::vector<Opt> rows;
        for (const char* s : {"Rajasthan", "Gujarat", "Goa"}) {
            Opt o;
            o.text = s;
            rows.push_back(o);
        }
        Opt coded;
        coded.text = "Delhi";
        coded.value = "DL";
        rows.push_back(coded);
        return rows;
    };
    Field rate = field("rate", CellKind::rate);
    rate.options = state.options;
    FormEditor& f = open({yn, state, rate, field("last")});
    paint();

    EXPECT_FALSE(f.is_yes("active"));
    EXPECT_EQ(f.values.count("active"), 1u);  // an absent key is added empty
    app.key(ch(u'x'));                         // ignored on a yes/no field
    EXPECT_EQ(f.focus_key, "active");
    app.key(ch(u'y'));
    EXPECT_EQ(f.values["active"], "Yes");
    EXPECT_TRUE(f.is_yes("active"));
    EXPECT_EQ(field_changes, 1);

    ASSERT_EQ(f.focus_key, "state");
    const Cell* c = f.focused();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->list_title, "States");
    EXPECT_TRUE(f.focus_has_list());
    type("go");
    press(vk::Enter);
    EXPECT_EQ(f.values["state"], "Goa");
    f.focus("state");
    type("zzz");
    press(vk::Enter);
    EXPECT_EQ(f.error, "'zzz' is not in the list. Use Alt+C to create.");
    EXPECT_EQ(f.values["state"], "Goa");
    f.focus("state");
    type("delhi");
    press(vk::Enter);
    EXPECT_EQ(f.values["state"], "DL");  // the row's value is stored

    // The open list keeps text outside the list.
    ASSERT_EQ(f.focus_key, "rate");
    type("Elsewhere");
    press(vk::Enter);
    EXPECT_EQ(f.values["rate"], "Elsewhere");
}

// --- visibility and placement ---

TEST_F(FormTest, HiddenFieldsTakeNoRowNoCellNoHeight) {
    Field kind = field("kind", CellKind::yes_no);
    FormEditor* form = nullptr;
    Field extra = field("extra");
    extra.visible = [&] { return form->is_yes("kind"); };
    FormEditor& f = open({kind, extra, field("after"), field("side", CellKind::text, 1)});
    form = &f;
    paint();

    EXPECT_EQ(cell_keys(f), (std::vector<std::string>{"kind", "after", "side"}));
    EXPECT_EQ(f.cells[1].y, 50 + 24);  // "after" closes up under "kind"
    EXPECT_EQ(f.content_height(), 2 * 24 + 60);

    app.key(ch(u'y'));  // the commit relays the form out: the field appears
    EXPECT_EQ(cell_keys(f), (std::vector<std::string>{"kind", "extra", "after", "side"}));
    EXPECT_EQ(f.focus_key, "extra");
    EXPECT_EQ(f.cells[2].y, 50 + 48);
    EXPECT_EQ(f.content_height(), 3 * 24 + 60);
}

TEST_F(FormTest, RowsColumnsHeadingsAndTheBottomGroup) {
    FormEditor& f = open({field("name", 0, 0, "Company"), field("city"), field("gstin", 0, 1, "Tax"), field("pan", 0, -3),
                          field("notes", 0, 2, "Other"), field("phone", 0, 7)});
    f.notes = {"first note", "second note"};
    paint();
    // Content area 1084 x 716.
    struct Case {
        std::string key;
        int label_x, value_x, y;
    } cases[] = {
        {"name", 24, 250, 80},    // heading: 30 above the row
        {"city", 24, 250, 104},
        {"gstin", 560, 760, 80},  // second column
        {"pan", 560, 760, 104},   // any other non-zero column counts as the second
        {"notes", 24, 250, 716 - (54 + 24) - 28 + 30},  // bottom group pinned to the lower edge
        {"phone", 24, 250, 716 - (54 + 24) - 28 + 54},
    };
    for (const Case& c : cases) {
        const int i = f.find_cell(c.key);
        ASSERT_GE(i, 0) << c.key;
        const Cell& cell = f.cells[static_cast<size_t>(i)];
        EXPECT_EQ(cell.label_x, c.label_x) << c.key;
        EXPECT_EQ(cell.value_x, c.value_x) << c.key;
        EXPECT_EQ(cell.y, c.y) << c.key;
        EXPECT_EQ(cell.value_w, 260) << c.key;
    }
    // Notes are counted only when shown.
    EXPECT_EQ(f.content_height(), std::max(54 + 24, 54 + 24) + (54 + 24) + 60);
    f.show_notes = true;
    EXPECT_EQ(f.content_height(), 78 + 78 + 60 + 2 * 20 + 24);

    // A popup's bottom group follows the columns directly.
    f.popup = true;
    f.show_notes = false;
    f.relayout();
    const int by = (716 - f.content_height()) / 2 - 40;
    const int bx = (1084 - 640) / 2 + 16;
    const Cell& notes = f.cells[static_cast<size_t>(f.find_cell("notes"))];
    EXPECT_EQ(notes.y, by + 36 + 30 + 24 + 24 + 30);
    EXPECT_EQ(notes.label_x, bx + 24);
    EXPECT_EQ(notes.value_w, 260);
    f.fields[4].width = 700;
    f.relayout();
    const Cell& wide = f.cells[static_cast<size_t>(f.find_cell("notes"))];
    EXPECT_EQ(wide.value_x + wide.value_w, bx - 16 + 640 - 18);  // cut to the box
    // The second column of a form built wider than its popup shares the box with the main
    // one: its values end inside the frame too, and are no narrower than the least width.
    for (const char* key : {"name", "city", "gstin", "pan"}) {
        const Cell& c = f.cells[static_cast<size_t>(f.find_cell(key))];
        EXPECT_LE(c.value_x + c.value_w, bx - 16 + 640 - 18) << key;
        EXPECT_GE(c.value_w, 100) << key;
    }
    const Cell& city = f.cells[static_cast<size_t>(f.find_cell("city"))];
    EXPECT_LT(city.value_x + city.value_w, f.cells[static_cast<size_t>(f.find_cell("gstin"))].label_x);
}

TEST_F(FormTest, FullScreenDrawingPanelsHeadingsAndNotes) {
    FormEditor& f = open({field("name", 0, 0, "Company"), field("city"), field("notes", 0, 2, "Other")});
    f.notes = {"Press Ctrl+A to save"};
    paint();
    const int top = 56;
    const auto* title = content_text("Test Form");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->box, (DeviceRect{24, top + 6, 24 + 600, top + 30}));
    EXPECT_EQ(title->colour, Theme::emphasis);
    // Main panel from the heading's top to the last row, with the accent stripe.
    // Rows: the heading's top 50, the last row 104; right edge 226 + 444.
    EXPECT_TRUE(has_fill({12, top + 50 - 10, 670, top + 50 - 10 + (104 + 24 - 50 + 16)}, Theme::background));
    EXPECT_TRUE(has_fill({12, top + 50 - 10, 15, top + 50 - 10 + (104 + 24 - 50 + 16)}, Theme::accent));
    const auto* heading = content_text("Company");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->box, (DeviceRect{24, top + 80 - 26, 424, top + 80 - 4}));
    EXPECT_TRUE(has_fill({24, top + 80 - 4, 524, top + 80 - 3}, Theme::rule));
    const auto* other = content_text("Other");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(has_fill({24, other->box.top + 22, 24 + 600, other->box.top + 23}, Theme::rule));
    // Notes are not shown unless asked for, or the form is a warning; they stand 24 px under
    // the last row.
    f.fields.pop_back();
    f.relayout();
    paint();
    EXPECT_EQ(content_text("Press Ctrl+A to save"), nullptr);
    f.warning = true;
    paint();
    const auto* note = content_text("Press Ctrl+A to save");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->box, (DeviceRect{24, top + 128 + 24, 24 + 900, top + 128 + 44}));
    EXPECT_EQ(note->colour, Theme::error_text);
    EXPECT_EQ(content_text("Test Form")->colour, Theme::error_text);
}

// --- popups and the input box ---

TEST_F(FormTest, InputBoxShapesByLabel) {
    struct Case {
        std::string label;
        int box, value_dx, width, kind;
    } cases[] = {
        {"Date", 300, 70, 150, CellKind::date},
        {"Voucher Date", 300, 70, 150, CellKind::date},
        {"Contains text", 520, 226, 260, CellKind::text},
    };
    for (const Case& c : cases) {
        auto box = make_input(app, "Title", c.label, "", [](const std::string&) {});
        EXPECT_TRUE(box->popup) << c.label;
        EXPECT_EQ(box->box_width, c.box) << c.label;
        EXPECT_EQ(box->value_x, c.value_dx) << c.label;
        EXPECT_TRUE(box->confirm.empty()) << c.label;
        ASSERT_EQ(box->fields.size(), 1u);
        EXPECT_EQ(box->fields[0].key, "x");
        EXPECT_EQ(box->fields[0].width, c.width) << c.label;
        EXPECT_EQ(box->fields[0].kind, c.kind) << c.label;
    }
}

TEST_F(FormTest, PopupDrawnCentredOverTheScreenBelow) {
    FormEditor& f = push(make_input(app, "Change Current Date", "Date", "1-Apr-26", [](const std::string&) {}));
    paint();
    const int W = 300, H = 24 + 60;
    const int bx = (1084 - W) / 2 + 16;   // 408
    const int by = (716 - H) / 2 - 40;    // 276
    const int top = 56;
    EXPECT_EQ(f.content_height(), H);
    EXPECT_TRUE(has_fill({bx - 12, top + by + 12, bx - 12 + W, top + by + 12 + H}, Theme::shadow));
    EXPECT_TRUE(has_fill({bx - 16, top + by + 8, bx - 16 + W, top + by + 8 + H}, Theme::panel));
    EXPECT_TRUE(has_fill({bx - 16, top + by + 8, bx - 16 + W, top + by + 11}, Theme::accent));  // 3-px band
    const auto* title = content_text("Change Current Date");
    ASSERT_NE(title, nullptr);
    // Inside the frame: under its 3-px band (a 5-px band when warning) and above the first row.
    EXPECT_EQ(title->box, (DeviceRect{bx + 24, top + by + 14, bx + 24 + W - 48, top + by + 36}));
    const Cell& c = f.cells.at(0);
    EXPECT_EQ(c.label_x, bx + 24);
    EXPECT_EQ(c.value_x, bx + 24 + 70);
    EXPECT_EQ(c.y, by + 36);
    EXPECT_EQ(c.value_w, 150);
    // The screen area is not painted over: the form is a popup.
    EXPECT_TRUE(f.is_popup());
    EXPECT_FALSE(has_fill({0, 56, 1084, 772}, Theme::panel));

    // A warning popup: 5-px band in the error colour.
    f.warning = true;
    paint();
    EXPECT_TRUE(has_fill({bx - 16, top + by + 8, bx - 16 + W, top + by + 13}, Theme::error_text));

    // Without a width the box is 640 wide and the title ends 8 pixels inside its right edge.
    f.box_width = 0;
    paint();
    const int bx0 = (1084 - 640) / 2 + 16;
    const auto* wide = content_text("Change Current Date");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->box.left, bx0 + 24);
    EXPECT_EQ(wide->box.width(), 640 - 48);
}

// A label longer than its box moves the column's values right instead of being drawn in a
// narrowed font, in the main and the second column; short labels leave the columns alone.
TEST_F(FormTest, LongLabelsFitTheirBoxesRatherThanBeingSqueezed) {
    Field a = field("a");
    a.label = "Maintain balances bill-by-bill and credit days";
    Field b = field("b", CellKind::text, 1);
    b.label = "Type of supply for e-way bills";
    Field c = field("c");
    FormEditor& f = open({a, b, c});
    paint();
    for (const char* label : {"Maintain balances bill-by-bill and credit days", "Type of supply for e-way bills"}) {
        const auto* t = content_text(label);
        ASSERT_NE(t, nullptr) << label;
        EXPECT_EQ(t->font.width_percent, 100) << label;
        EXPECT_EQ(t->drawn, label);
    }
    const Cell* ca = &f.cells.at(0);
    EXPECT_GE(ca->value_x - ca->label_x - 12, RecordingCanvas::text_width(a.label, FontSpec{14}));
    EXPECT_EQ(f.cells.at(2).value_x, ca->value_x);  // the column's values stay in line

    FormEditor& g = open({field("short"), field("other", CellKind::text, 1)});
    paint();
    EXPECT_EQ(g.value_x, 226);
    EXPECT_EQ(g.second_value_dx, 200);
}

using least_window::kAreaRight;
using least_window::kHeight;
using least_window::kWidth;

// A full-screen form built for a wide window, in the least one: its two columns share the
// width, their labels whole (narrowed at most as any text is), every value box ends inside
// the area, a long value ends in "…" while a figure stays whole; widened again, the columns
// stand as built.
TEST_F(FormTest, ColumnsShareTheLeastWindow) {
    Field billwise = field("billwise", CellKind::yes_no);
    billwise.label = "Maintain balances bill-by-bill";
    Field address = field("address", CellKind::text, 1, "Mailing Details");
    address.label = "Address";
    address.width = 300;
    Field upi = field("upi", CellKind::text, 1);
    upi.label = "UPI ID (name@bank, more with commas)";
    upi.width = 300;
    Field gstin = field("gstin", CellKind::text, 1, "Tax Registration Details");
    gstin.label = "GSTIN/UIN  (Alt+L: fetch)";
    Field open_balance = field("open", CellKind::amount, 2);
    open_balance.label = "Opening Balance (on 1-Apr-26)";
    FormEditor& f = open({field("name"), billwise, address, upi, gstin, open_balance});
    f.values = {{"name", "Mumbai Metal Works"},
                {"billwise", "Yes"},
                {"address", "Central Building, Shivaji Nagar, Near the Old Bus Stand, Pune"},
                {"gstin", "27AAACM4567B1Z5"},
                {"open", "12,34,56,789.00"}};
    f.notes = {"Discount / freight in invoices: GST applicability = Applicable. Rate blank = the discount lowers each "
               "item's taxable value;"};
    f.show_notes = true;
    f.relayout();
    f.focus("name");
    RecordingCanvas least(kWidth, kHeight);
    app.paint(least);
    least_window::expect_fits(least);
    for (const Cell& c : f.cells) {
        EXPECT_LE(c.value_x + c.value_w, kAreaRight - 24) << c.key;
        EXPECT_GE(c.value_w, 100) << c.key;
        const RecordingCanvas::Text* label = least.find_text(c.label);
        ASSERT_NE(label, nullptr) << c.label;
        EXPECT_EQ(label->drawn, c.label);
    }
    const Cell& name = f.cells.at(static_cast<size_t>(f.find_cell("name")));
    const Cell& side = f.cells.at(static_cast<size_t>(f.find_cell("address")));
    EXPECT_LT(name.value_x + name.value_w, side.label_x);  // side by side
    const RecordingCanvas::Text* long_value = least.find_text(f.values["address"]);
    ASSERT_NE(long_value, nullptr);
    EXPECT_TRUE(long_value->drawn.ends_with("\xE2\x80\xA6"));
    for (const char* figure : {"27AAACM4567B1Z5", "12,34,56,789.00"}) {
        const RecordingCanvas::Text* t = least.find_text(figure);
        ASSERT_NE(t, nullptr) << figure;
        EXPECT_EQ(t->drawn, t->text);
    }

    // Widened, the columns stand as built; the long labels still move the second column's
    // values right, and those still end inside the area rather than under the key panel.
    paint();
    const Cell& wide = f.cells.at(static_cast<size_t>(f.find_cell("address")));
    EXPECT_EQ(wide.label_x, 560);
    EXPECT_EQ(wide.value_x, 560 + RecordingCanvas::text_width(upi.label, FontSpec{14}) + 12);
    EXPECT_EQ(wide.value_x + wide.value_w, 1084 - 24);
}

// A popup built wider than the least window, whose long labels could not share it: it stands
// inside the screen area, its second column under the main one, every label at one distance
// from its value, the rows and the focus going down the main column, then the second.
TEST_F(FormTest, APopupTooWideForTwoColumnsStacksThem) {
    std::vector<Field> fields;
    for (const char* key : {"a", "b", "c"}) {
        Field x = field(key);
        x.label = std::string("Invoice in the name of the party that paid ") + key;
        fields.push_back(x);
    }
    for (const char* key : {"d", "e"}) {
        Field x = field(key, CellKind::text, 1, key == std::string("d") ? "Invoice" : "");
        x.label = std::string("Quantity with unit decimals (kg) ") + key;
        fields.push_back(x);
    }
    FormEditor& f = open(fields);
    f.popup = true;
    f.box_width = 1060;
    f.value_x = 290;
    f.second_x = 610;
    f.second_value_dx = 210;
    f.relayout();
    RecordingCanvas least(kWidth, kHeight);
    app.paint(least);
    least_window::expect_fits(least);
    ASSERT_EQ(cell_keys(f), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    int y = -1;
    for (const Cell& c : f.cells) {
        EXPECT_EQ(c.label_x, f.cells.front().label_x) << c.key;
        EXPECT_EQ(c.value_x, f.cells.front().value_x) << c.key;
        EXPECT_GT(c.y, y) << c.key;
        y = c.y;
        EXPECT_GE(c.label_x, 24 + 16);
        EXPECT_LE(c.value_x + c.value_w, kAreaRight - 24 - 18) << c.key;
        EXPECT_EQ(least.find_text(c.label)->drawn, c.label);
    }
    // The box holds every row, the stacked ones too.
    bool box = false;
    for (const auto& fill : least.fills())
        if (fill.colour == Theme::panel && fill.rect.left < kAreaRight && fill.rect.top <= 56 + f.cells.front().y &&
            fill.rect.bottom >= 56 + f.cells.back().y + 24)
            box = true;
    EXPECT_TRUE(box);
    f.focus("c");
    press(vk::Enter);
    EXPECT_EQ(f.focus_key, "d");

    paint();  // a wide window: two columns again
    EXPECT_GT(f.cells.at(3).label_x, f.cells.at(0).label_x);
    EXPECT_EQ(f.cells.at(3).y, f.cells.at(0).y + 30);
}

// A form taller than the least window: the notes under its fields come into view when its last
// field is reached, the field staying in view; a full-screen form's notes under its bottom group
// too.
TEST_F(FormTest, TheLastFieldBringsTheNotesIntoView) {
    for (bool popup : {true, false}) {
        SCOPED_TRACE(popup ? "popup" : "full screen");
        std::vector<Field> fields;
        for (int i = 0; i < 22; ++i) fields.push_back(field("f" + std::to_string(i)));
        if (!popup) fields.push_back(field("bottom", CellKind::text, 2));
        FormEditor& f = open(fields);
        f.popup = popup;
        f.notes = {"first note", "second note", "third note", "fourth note", "the last note"};
        f.show_notes = true;
        RecordingCanvas least(kWidth, kHeight);
        app.paint(least);
        f.focus(f.cells.back().key);
        least.clear();
        app.paint(least);
        const RecordingCanvas::Text* note = least.find_text("the last note");
        ASSERT_NE(note, nullptr);
        EXPECT_LE(note->box.bottom, least_window::kAreaBottom);
        const Rect last = f.cell_rect(f.cells.back());
        EXPECT_GE(last.top, least_window::kAreaTop);
        EXPECT_LE(last.bottom, least_window::kAreaBottom);
        app.pop();
    }
}

TEST_F(FormTest, InputBoxAcceptsWithoutAskingClosesThenCallsBack) {
    std::string got = "(none)";
    size_t depth_in_callback = 0;
    push(make_input(app, "Filter", "Contains text", "old", [&](const std::string& v) {
        got = v;
        depth_in_callback = app.screens.size();
    }));
    paint();
    type("sales");
    press(vk::Enter);
    EXPECT_EQ(got, "sales");
    EXPECT_EQ(depth_in_callback, 1u);  // closed before the callback ran
    EXPECT_EQ(app.top()->title(), "Below");

    // A date box stores the typed date completed from the working date.
    push(make_input(app, "Change Current Date", "Date", "", [&](const std::string& v) { got = v; }));
    paint();
    type("7-5");
    press(vk::Enter);
    EXPECT_EQ(got, "7-May-26");
}

// The box has closed when the callback runs: a failure there must still reach the user.
TEST_F(FormTest, InputBoxCallbackFailureIsShown) {
    push(make_input(app, "Change Current Date", "Date", "1-Apr-26",
                    [](const std::string&) { throw std::runtime_error("disk I/O error"); }));
    paint();
    press(vk::Enter);
    EXPECT_EQ(app.top()->title(), "Below");
    EXPECT_EQ(app.message_text, "disk I/O error");
    EXPECT_TRUE(app.message_error);
}

// --- keys ---

TEST_F(FormTest, KeyActionsCommitTheTypedFieldFirst) {
    std::vector<std::string> ran;
    Field amount = field("amount");
    amount.validator = [](const std::string& v) { return v == "bad" ? std::string("Not allowed") : std::string(); };
    FormEditor& f = open({amount, field("other")});
    f.keys.push_back(KeyAction{"Alt+L", "Load", 'L', false, true, true, [&] { ran.push_back(f.values["amount"]); }});
    f.keys.push_back(KeyAction{"F5", "Later", vk::F1 + 4, false, false, false, [&] { ran.push_back("f5"); }});
    paint();

    const std::vector<Button> bar = f.buttons();
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].key_text, "Alt+L");
    EXPECT_EQ(bar[0].label, "Load");
    EXPECT_EQ(bar[0].code, 'L');
    EXPECT_TRUE(bar[0].alt);
    EXPECT_FALSE(bar[1].enabled);

    type("120");
    press('L', false, true);
    EXPECT_EQ(ran, std::vector<std::string>{"120"});  // committed, then the action
    EXPECT_EQ(f.focus_key, "amount");

    type("bad");
    press('L', false, true);
    EXPECT_EQ(ran.size(), 1u);  // the commit failed: no action
    EXPECT_EQ(f.error, "Not allowed");

    press('L', true, false);    // other modifiers: not this action
    EXPECT_EQ(ran.size(), 1u);

    f.focus("other");
    press(vk::F1 + 4);          // fresh field: nothing to commit
    EXPECT_EQ(ran.back(), "f5");
}

TEST_F(FormTest, HintsByKind) {
    FormEditor& f = open({field("a")});
    std::vector<Button> h = f.hints();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].key_text, "Q");
    EXPECT_EQ(h[0].label, "Quit");
    EXPECT_TRUE(h[0].ctrl);
    EXPECT_EQ(h[1].label, "Accept");
    f.on_delete = [] {};
    h = f.hints();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[2].key_text, "D");
    EXPECT_TRUE(h[2].alt);
    f.display_only = true;
    h = f.hints();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].key_text, "Esc");
    EXPECT_EQ(h[0].label, "Back");
    EXPECT_EQ(h[0].code, vk::Escape);
}

TEST_F(FormTest, DeleteAsksThenDeletesClosesAndTells) {
    int deleted = 0;
    bool fail = true;
    FormEditor& f = open({field("a")});
    paint();

    // Without a delete hook Alt+D is left to the Editor: nothing happens.
    press('D', false, true);
    EXPECT_EQ(app.top(), &f);

    f.on_delete = [&] {
        if (fail) throw std::runtime_error("Ledger has vouchers");
        ++deleted;
    };
    press('D', false, true);
    ASSERT_TRUE(top_is_confirm("Delete?"));
    app.key(ch(u'n'));
    EXPECT_EQ(app.top(), &f);
    EXPECT_EQ(deleted, 0);

    press('D', false, true);
    app.key(ch(u'y'));
    EXPECT_EQ(app.top(), &f);  // the failure leaves the form
    EXPECT_EQ(app.message_text, "Ledger has vouchers");
    EXPECT_TRUE(app.message_error);

    fail = false;
    press('D', false, true);
    app.key(ch(u'y'));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(app.top()->title(), "Below");
    EXPECT_EQ(app.message_text, "Deleted");
    EXPECT_FALSE(app.message_error);
}

TEST_F(FormTest, DisplayOnlyFormViewsAndCloses) {
    Field ro = field("shown", CellKind::read_only);
    FormEditor& f = open({field("name"), ro, field("city")});
    f.values = {{"name", "Sharma"}, {"city", "Jaipur"}};
    f.display_only = true;
    f.keys.push_back(KeyAction{"Alt+L", "Load", 'L', false, true, true, [] { FAIL() << "no keys in a view"; }});
    paint();
    EXPECT_TRUE(f.buttons().empty());

    ASSERT_EQ(f.focus_key, "name");
    type("zzz");
    press(vk::Delete);
    press('L', false, true);
    EXPECT_EQ(f.values["name"], "Sharma");
    EXPECT_EQ(utf16_to_utf8(f.edit), "Sharma");

    press(vk::Enter);  // the read-only field is passed over
    EXPECT_EQ(f.focus_key, "city");
    press(vk::Up);
    EXPECT_EQ(f.focus_key, "name");
    press(vk::Tab);
    press(vk::Enter);  // past the last field: closed
    EXPECT_EQ(app.top()->title(), "Below");
    EXPECT_EQ(f.values["city"], "Jaipur");

    // Esc, Ctrl+A and Ctrl+Q close a view too.
    for (Key k : {vkey(vk::Escape), vkey('A', true), vkey('Q', true)}) {
        FormEditor& v = open({field("name")});
        v.display_only = true;
        paint();
        app.key(k);
        EXPECT_EQ(app.top()->title(), "Below");
    }
}

TEST_F(FormTest, ConfigurationAnswersTheMembers) {
    FormEditor& f = open({field("a")});
    f.config_prefix = "ledger";
    f.config_options = {ConfigOption{"show_alias", "Show alias", "No", {"Yes", "No"}}};
    Screen& s = f;
    EXPECT_EQ(s.title(), "Test Form");
    EXPECT_EQ(s.config_prefix(), "ledger");
    ASSERT_EQ(s.config_options().size(), 1u);
    EXPECT_EQ(s.config_options()[0].key, "show_alias");
    EXPECT_TRUE(s.is_editing());
}

}  // namespace

}  // namespace form_editor_test
