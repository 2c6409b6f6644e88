/*
 * Provides a calculator panel that is connected to the App through three hooks. install_calculator
 * makes one Calculator and keeps it inside the key hook's object; calculator_of gets it back from
 * there, so every entry point shares the same state. open_calculator can record a target screen
 * and field key. Keys edit the expression, browse earlier calculations or evaluate, and
 * draw_calculator paints the history, the input line and a live result above the hint bar. On
 * Enter with an Editor as target, the result is written into the field and committed, but only
 * when the books lock is free.
 */
#include "app/calculator.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "app/app.h"
#include "app/editor.h"
#include "app/key_script.h"
#include "app/painter.h"
#include "app/theme.h"
#include "core/calculator.h"
#include "core/number_text.h"
#include "core/text_fold.h"

namespace {

// The hooks share one calculator; the key hook's type lets calculator_of find it again.
struct CalculatorKeyHook {
    // Held by shared_ptr so every copy of the std::function shares one Calculator.
    std::shared_ptr<Calculator> calc;
    void operator()(App& app, const Key& k) const { calculator_key(app, k); }
};

// Compares addresses only and never dereferences s, so a pointer to a freed screen can be tested.
bool on_stack(const App& app, const Screen* s) {
    return std::any_of(app.screens.begin(), app.screens.end(), [s](const auto& p) { return p.get() == s; });
}

// The target while it is still on the stack. A target that has left it is forgotten at once:
// the screen may be freed with the retired ones, and another one could later stand at the
// same address.
Screen* live_target(App& app, Calculator& c) {
    if (c.calc_target && !on_stack(app, c.calc_target)) c.calc_target = nullptr;
    return c.calc_target;
}

std::string amount_of(double value) { return money_text(to_paise(value)); }

void show_entry(Calculator& c) {
    // calc_browse must already be a valid index; the Up and Down handlers keep it inside the
    // history.
    c.calc_text = utf8_to_utf16(c.calc_history[static_cast<size_t>(c.calc_browse)].first);
    // Not fresh, so a digit typed next extends the recalled expression instead of replacing it.
    c.calc_fresh = false;
}

void enter(App& app, Calculator& c) {
    Screen* target = live_target(app, c);
    // Writing into the form changes the books: not while a background step holds them.
    std::unique_lock<std::mutex> books(app.lock, std::defer_lock);
    // Only a targeted Enter writes to the books. If a background step holds the lock, the key is
    // ignored and the text stays; the lock stays held until this function returns, through the
    // commit.
    if (target && !books.try_lock()) return;

    std::string expression = utf16_to_utf8(c.calc_text);
    // Enter on blank input with a target reuses the last result, so it can be put into the field
    // straight after calculating.
    if (trim(expression).empty() && !c.calc_history.empty() && target) expression = c.calc_history.back().second;
    double value = 0;
    std::string message;
    // On failure the history and the input stay unchanged.
    if (!calc_result(expression, value, message)) {
        app.message(message, true);
        return;
    }
    const std::string result = calc_value_text(value);
    expression = trim(expression);
    c.calc_history.emplace_back(expression, result);
    // Oldest entry dropped: at kHistory entries, one more makes kHistory+1 and the first is
    // erased.
    if (c.calc_history.size() > Calculator::kHistory) c.calc_history.erase(c.calc_history.begin());
    c.calc_browse = -1;
    c.calc_text = utf8_to_utf16(result);
    // Fresh: a digit next starts a new expression, while an operator continues from the result.
    c.calc_fresh = true;

    auto* editor = dynamic_cast<Editor*>(target);
    if (!editor) return;  // a free calculator stays open with the result
    // Copied because close_calculator clears calc_key.
    const std::string key = c.calc_key;
    close_calculator(app);
    // The field may be gone by now; the result is then dropped with the calculator already closed.
    if (editor->find_cell(key) < 0) return;
    editor->focus(key);
    editor->edit = utf8_to_utf16(result);
    editor->fresh = false;
    editor->commit(true);
    app.message("Calculated: " + expression + " = " + amount_of(value));
}

}  // namespace

void install_calculator(App& app) {
    auto calc = std::make_shared<Calculator>();
    // A named type, not a lambda, so calculator_of can recover it through std::function::target.
    app.hooks.calculator_key = CalculatorKeyHook{calc};
    app.hooks.open_calculator = [](App& a, Screen* target, const std::string& key, const std::string& text) {
        open_calculator(a, target, key, text);
    };
    app.hooks.draw_calculator = [](App& a, Painter& p, int W, int H) { draw_calculator(a, p, W, H); };
}

Calculator* calculator_of(App& app) {
    // target<T>() gives null when the hook is empty or holds another callable.
    const auto* hook = app.hooks.calculator_key.target<CalculatorKeyHook>();
    return hook ? hook->calc.get() : nullptr;
}

void open_calculator(App& app, Screen* target, const std::string& key, const std::string& text) {
    Calculator* c = calculator_of(app);
    if (!c) return;
    app.calc_open = true;
    c->calc_target = target;
    c->calc_key = key;
    c->calc_text = utf8_to_utf16(text);
    c->calc_fresh = false;
    c->calc_browse = -1;
    app.invalidate();
}

void close_calculator(App& app) {
    app.calc_open = false;
    if (Calculator* c = calculator_of(app)) {
        c->calc_target = nullptr;
        c->calc_key.clear();
    }
    app.invalidate();
}

bool calculator_key(App& app, const Key& k) {
    Calculator* found = calculator_of(app);
    // Every path of this function returns true.
    if (!found) return true;
    Calculator& c = *found;
    live_target(app, c);
    // Digits, '(' and '.' start a new expression after a result; operators, ')', space and comma
    // append to it, with x or X turned into '*'. After the result 12, typing +3 gives 12+3, while
    // typing 3 gives 3.
    if (k.ch != 0) {
        const char16_t ch = k.ch;
        if (ch >= u'0' && ch <= u'9') {
            if (c.calc_fresh) c.calc_text.clear();
            c.calc_text += ch;
        } else if (ch == u'(' || ch == u'.') {
            if (c.calc_fresh) c.calc_text.clear();
            c.calc_text += ch;
        } else if (std::u16string_view(u"+-*/%), xX").find(ch) != std::u16string_view::npos) {
            // Operators continue from a result.
            c.calc_text += ch == u'x' || ch == u'X' ? u'*' : ch;
        } else {
            return true;
        }
        c.calc_fresh = false;
        return true;
    }
    const bool plain = !k.ctrl && !k.alt;
    const bool have_history = !c.calc_history.empty();
    if (plain && k.vk == vk::Back) {
        c.calc_fresh = false;
        if (!c.calc_text.empty()) c.calc_text.pop_back();
    } else if (plain && k.vk == vk::Delete) {
        c.calc_text.clear();
    } else if (plain && k.vk == vk::Escape) {
        // The first Esc clears the text and a second one on empty input closes the panel.
        c.calc_browse = -1;
        if (!c.calc_text.empty()) {
            c.calc_text.clear();
        } else {
            close_calculator(app);
        }
    } else if (plain && k.vk == vk::Up) {
        if (!have_history) return true;
        // With three entries, repeated Up moves the index -1 to 2, then 1, then 0, and stays at 0.
        c.calc_browse = c.calc_browse < 0 ? static_cast<int>(c.calc_history.size()) - 1 : std::max(c.calc_browse - 1, 0);
        show_entry(c);
    } else if (plain && k.vk == vk::Down) {
        if (!have_history) return true;
        // Down moves to newer entries; going past the newest returns to empty input, no longer
        // browsing.
        if (c.calc_browse >= 0 && c.calc_browse + 1 < static_cast<int>(c.calc_history.size())) {
            ++c.calc_browse;
            show_entry(c);
        } else {
            c.calc_browse = -1;
            c.calc_text.clear();
            c.calc_fresh = false;
        }
    } else if (plain && k.vk == vk::Enter) {
        enter(app, c);
    } else if (k.ctrl && !k.alt && (k.vk == 'M' || k.vk == 'N')) {
        close_calculator(app);
    }
    return true;
}

void draw_calculator(App& app, Painter& p, int W, int H) {
    Calculator* found = calculator_of(app);
    if (!found) return;
    Calculator& c = *found;
    // Also forgets a target that has left the stack before the title is chosen.
    const bool targeted = live_target(app, c) != nullptr;

    // The panel fills the rows from H-196 that paint keeps clear of screens while the calculator
    // is open, left of the 196-wide key panel.
    p.fill(0, H - 196, W - 196, 168, Theme::surface);
    p.fill(0, H - 196, W - 196, 24, Theme::accent);
    std::string title = "Calculator";
    if (targeted) title += "  -  Enter puts the result in the field";
    title += "      Ctrl+M / Ctrl+N: close     Up / Down: earlier calculations     Esc: clear";
    p.text(12, H - 196, W - 220, 24, title, Theme::text_on_accent, 3, 'l');

    // The five history rows: ending at the newest entry, or while browsing far back, at
    // the browsed one.
    const int n = static_cast<int>(c.calc_history.size());
    // With n=10 and no browsing, rows 5..9 show. With browse=2, reach is 5, so rows 0..4 show.
    // With browse=7, reach is 8, so rows 3..7 show, ending at the browsed one.
    int end = n;
    if (c.calc_browse >= 0) {
        const int reach = std::max(c.calc_browse + 1, 5);
        if (n > reach) end = reach;
    }
    const int start = std::max(0, end - 5);
    for (int i = start; i < end; ++i) {
        const int y = H - 168 + (i - start) * 20;
        const auto& [expression, result] = c.calc_history[static_cast<size_t>(i)];
        if (i == c.calc_browse) p.fill(8, y, W - 212, 20, Theme::panel);
        // Results are kept as text and read back with strtod to be shown as money.
        const std::string shown = "= " + amount_of(std::strtod(result.c_str(), nullptr));
        const int box = p.text_width(shown, 1) + 24;
        p.text(W - 212 - box, y, box, 20, shown, Theme::text, 1, 'r');
        p.text(16, y, std::max(0, W - 212 - box - 8 - 16), 20, expression, Theme::text_secondary, 0, 'l');
    }

    // The input line.
    const int y = H - 58;
    p.fill(8, y, W - 212, 26, Theme::input_background);
    p.fill(8, H - 33, W - 212, 1, Theme::input_line);
    p.text(16, y, 40, 26, "Calc:", Theme::accent_text, 1, 'l');
    std::string line = utf16_to_utf8(c.calc_text);
    int room = W - 286;
    double value = 0;
    std::string message;
    // The live result appears only while the expression evaluates, and its width is taken from the
    // room left for the input.
    if (!line.empty() && calc_result(line, value, message)) {
        const std::string live = "= " + amount_of(value);
        const int box = p.text_width(live, 1) + 24;
        p.text(W - 212 - box, y, box, 26, live, Theme::accent_bright, 1, 'r');
        room -= box;
    }
    room = std::max(room, 0);
    if (p.text_width(line, 1) > room) {
        // Keep the end in view: characters leave from the start behind an ellipsis.
        std::u16string rest = c.calc_text;
        std::string shown;
        // Removes at least one character; stops once the text fits, or when only the ellipsis is
        // left.
        do {
            rest.erase(0, 1);
            shown = "\xE2\x80\xA6" + utf16_to_utf8(rest);
        } while (!rest.empty() && p.text_width(shown, 1) > room);
        line = shown;
    }
    p.text(62, y, room, 26, line, Theme::text, 1, 'l');
    // The caret stands at the end of the shown text, never past the room.
    const int caret = 62 + std::min(p.text_width(line, 1), room);
    p.fill(caret, H - 53, 1, 16, Theme::text);
}
