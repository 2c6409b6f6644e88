#include "app/calculator.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/app.h"
#include "app/editor.h"
#include "app/key_script.h"
#include "app/painter.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"

namespace calculator_test {

namespace {

// A form with an amount cell and a note cell, each kept in `values`.
class AmountForm : public Editor {
public:
    std::string title() override { return "Amount Form"; }
    void layout(std::vector<Cell>& out) override {
        int y = 0;
        for (const auto& [key, kind] : {std::pair<std::string, int32_t>{"amt", CellKind::amount},
                                        std::pair<std::string, int32_t>{"note", CellKind::text}}) {
            Cell c;
            c.key = key;
            c.kind = kind;
            c.label = key;
            c.value_x = 150;
            c.y = y;
            c.value_w = 200;
            c.get = [this, key = key] { return values[key]; };
            c.set = [this, key = key](const std::string& v) { values[key] = v; };
            out.push_back(c);
            y += 24;
        }
    }
    void accept() override {}
    std::map<std::string, std::string> values;
};

struct Plain : Screen {
    std::string title() override { return "Plain"; }
    void draw(Painter&, Rect) override {}
    bool key(const Key&) override {
        ++keys;
        return true;
    }
    int keys = 0;
};

class CalculatorTest : public ::testing::Test {
protected:
    CalculatorTest() : app(window) {
        set_sound_output([](int, const std::string&) {});
        app.sounds = false;
        window.set_handler(&app);
        install_calculator(app);
        calc = calculator_of(app);
        auto p = std::make_unique<Plain>();
        plain = p.get();
        app.push(std::move(p));
    }
    AmountForm* form() {
        auto f = std::make_unique<AmountForm>();
        AmountForm* raw = f.get();
        app.push(std::move(f));
        raw->focus_first();
        return raw;
    }
    void type(const std::string& text) {
        for (char16_t c : utf8_to_utf16(text)) app.key(Key{0, c, false, false, false});
    }
    void press(int code, bool ctrl = false, bool alt = false) { app.key(Key{code, 0, ctrl, alt, false}); }
    std::string line() const { return utf16_to_utf8(calc->calc_text); }
    RecordingCanvas paint() {
        RecordingCanvas c(1280, 800);
        app.paint(c);
        return c;
    }

    ManualWindow window;
    App app;
    Calculator* calc = nullptr;
    Plain* plain = nullptr;
};

TEST_F(CalculatorTest, CtrlNOpensAFreeCalculatorThatTakesEveryKey) {
    ASSERT_NE(calc, nullptr);
    press('N', true);
    EXPECT_TRUE(app.calc_open);
    type("1,20,000 x 2");
    press(vk::F1 + 4);  // not for the screen below while the panel is open
    EXPECT_EQ(plain->keys, 0);
    EXPECT_EQ(line(), "1,20,000 * 2");
    press(vk::Enter);
    EXPECT_EQ(line(), "240000");
    EXPECT_TRUE(app.calc_open);  // no target: the result stays in view
    EXPECT_TRUE(calc->calc_fresh);
    type("+10");  // continues from the result
    EXPECT_EQ(line(), "240000+10");
    press(vk::Enter);
    type("7");  // a digit after a result starts anew
    EXPECT_EQ(line(), "7");
    press(vk::Back);
    type("(");
    EXPECT_EQ(line(), "(");
    type("a?");  // not calculator characters
    EXPECT_EQ(line(), "(");
    press('N', true);
    EXPECT_FALSE(app.calc_open);
    press('N', true);
    EXPECT_EQ(line(), "");  // each opening replaces the line
    ASSERT_EQ(calc->calc_history.size(), 2u);
    EXPECT_EQ(calc->calc_history[1], (std::pair<std::string, std::string>{"240000+10", "240010"}));
}

TEST_F(CalculatorTest, ErrorsShowOnEnterOnly) {
    press('N', true);
    struct Case {
        std::string text, message;
    } cases[] = {
        {"", "Type a calculation, e.g. 1200*3+18%"},
        {"5/0", "Cannot divide by zero"},
        {"(5+3", "Missing )"},
        {"5+", "Incomplete calculation"},
        {"5 5", "Unexpected '5'"},
        {"1000000000000000", "Too large - the calculator works up to 1,000 lakh crore"},
    };
    for (const Case& c : cases) {
        press(vk::Delete);
        type(c.text);
        const RecordingCanvas shown = paint();
        EXPECT_EQ(shown.find_text_containing("= "), nullptr) << c.text;  // no live result
        press(vk::Enter);
        EXPECT_EQ(app.message_text, c.message) << c.text;
        EXPECT_TRUE(app.message_error);
        EXPECT_EQ(line(), c.text);  // nothing else changes
    }
    EXPECT_TRUE(calc->calc_history.empty());
}

TEST_F(CalculatorTest, EscClearsThenCloses) {
    press('N', true);
    type("12");
    press(vk::Escape);
    EXPECT_TRUE(app.calc_open);
    EXPECT_EQ(line(), "");
    press(vk::Escape);
    EXPECT_FALSE(app.calc_open);
    EXPECT_EQ(plain->keys, 0);
    press('N', true);
    press('M', true);
    EXPECT_FALSE(app.calc_open);
}

TEST_F(CalculatorTest, HistoryKeepsFiveHundredAndBrowses) {
    press('N', true);
    for (int i = 1; i <= 501; ++i) {
        type(std::to_string(i) + "+0");
        press(vk::Enter);
    }
    ASSERT_EQ(calc->calc_history.size(), 500u);
    EXPECT_EQ(calc->calc_history.front().first, "2+0");  // the oldest is gone
    press(vk::Up);
    EXPECT_EQ(line(), "501+0");
    EXPECT_FALSE(calc->calc_fresh);
    press(vk::Up);
    EXPECT_EQ(line(), "500+0");
    press(vk::Down);
    EXPECT_EQ(line(), "501+0");
    press(vk::Down);  // past the newest: browsing ends with an empty line
    EXPECT_EQ(line(), "");
    EXPECT_EQ(calc->calc_browse, -1);
    for (int i = 0; i < 600; ++i) press(vk::Up);
    EXPECT_EQ(calc->calc_browse, 0);  // stops at the oldest
    EXPECT_EQ(line(), "2+0");
}

TEST_F(CalculatorTest, EnterWritesTheResultIntoTheEditorThatOpenedIt) {
    AmountForm* f = form();
    f->focus("note");
    press('C', false, true);  // Alt+C on a text cell does not open it
    EXPECT_FALSE(app.calc_open);
    f->focus("amt");
    press('C', false, true);
    ASSERT_TRUE(app.calc_open);
    EXPECT_EQ(calc->calc_target, f);
    EXPECT_EQ(calc->calc_key, "amt");
    type("1200*3+18%");
    const RecordingCanvas shown = paint();
    EXPECT_NE(shown.find_text("= 4,248.00"), nullptr);
    EXPECT_NE(shown.find_text_containing("Enter puts the result in the field"), nullptr);
    press(vk::Enter);
    EXPECT_FALSE(app.calc_open);
    EXPECT_EQ(f->values["amt"], "4248");
    EXPECT_EQ(app.message_text, "Calculated: 1200*3+18% = 4,248.00");
    EXPECT_FALSE(app.message_error);

    // Enter on an empty line puts the last result into the field.
    f->values["amt"] = "1";
    f->focus("amt");
    press('C', false, true);
    press(vk::Enter);
    EXPECT_EQ(f->values["amt"], "4248");
    EXPECT_EQ(app.message_text, "Calculated: 4248 = 4,248.00");
}

TEST_F(CalculatorTest, AnEditorThatLeftTheStackIsNotWrittenTo) {
    AmountForm* f = form();
    f->focus("amt");
    press('C', false, true);
    ASSERT_TRUE(app.calc_open);
    app.pop();  // the form closes under the open panel (a finished background step, say)
    type("2*3");  // the key frees the retired form; the calculator forgets it
    EXPECT_EQ(calc->calc_target, nullptr);
    // A new form may stand where the old one stood; it is not the target.
    AmountForm* g = form();
    press(vk::Enter);
    EXPECT_TRUE(app.calc_open);  // behaves as a free calculator
    EXPECT_EQ(line(), "6");
    EXPECT_EQ(g->values["amt"], "");
    EXPECT_EQ(paint().find_text_containing("Enter puts the result in the field"), nullptr);
}

TEST_F(CalculatorTest, NoWriteWhileABackgroundStepHoldsTheBooks) {
    AmountForm* f = form();
    f->focus("amt");
    press('C', false, true);
    type("2+2");
    {
        std::lock_guard<std::mutex> held(app.lock);
        std::thread([this] { press(vk::Enter); }).join();  // any key while the lock is taken elsewhere
    }
    EXPECT_TRUE(app.calc_open);
    EXPECT_EQ(f->values["amt"], "");
    EXPECT_TRUE(calc->calc_history.empty());
    press(vk::Enter);
    EXPECT_EQ(f->values["amt"], "4");
}

TEST_F(CalculatorTest, PanelLayout) {
    press('N', true);
    for (const char* e : {"1+1", "2+2", "3+3", "4+4", "5+5", "6+6", "7+7"}) {
        type(e);
        press(vk::Enter);
    }
    type(std::string(200, '9'));
    const RecordingCanvas c = paint();
    // Five rows, the newest at the bottom.
    EXPECT_EQ(c.find_text("1+1"), nullptr);
    EXPECT_EQ(c.find_text("2+2"), nullptr);
    const auto* oldest = c.find_text("3+3");
    const auto* newest = c.find_text("7+7");
    ASSERT_NE(oldest, nullptr);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(oldest->box.top, 800 - 168);
    EXPECT_EQ(newest->box.top, 800 - 168 + 4 * 20);
    const auto* result = c.find_text("= 14.00");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->box.right, 1280 - 212);
    EXPECT_EQ(result->align, 'r');
    // A long line keeps its end in view behind an ellipsis.
    const auto* typed_line = c.find_text_containing("\xE2\x80\xA6" "999");
    ASSERT_NE(typed_line, nullptr);
    EXPECT_EQ(typed_line->box.left, 62);
    EXPECT_LE(RecordingCanvas::text_width(typed_line->text, typed_line->font), typed_line->box.right - 62);
    EXPECT_NE(c.find_text("Calc:"), nullptr);
    EXPECT_NE(c.find_text_containing("Ctrl+M / Ctrl+N: close"), nullptr);
    // Browsing far back shows the window ending at the browsed entry.
    press(vk::Escape);
    for (int i = 0; i < 7; ++i) press(vk::Up);
    const RecordingCanvas back = paint();
    EXPECT_NE(back.find_text("1+1"), nullptr);
    EXPECT_EQ(back.find_text("6+6"), nullptr);
}

}  // namespace

}  // namespace calculator_test
