/*
 * Draws the three App popups and answers their keys. ConfirmBox maps a key to yes or no, pops
 * itself, then runs the matching action. WaitScreen draws wrapped text with moving dots and
 * handles a stop question inside the box through its asking and stopping flags. ProgressScreen is
 * driven by tick, which runs step in slices of about 120 ms and rearms App::kProgressTimer until
 * step returns false or throws; finish then retires the screen and runs done or fail at most once.
 * The two text helpers give the count line and the time-left estimate.
 */
#include "app/popup_screens.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "app/painter.h"
#include "app/theme.h"
#include "core/number_text.h"

void ConfirmBox::draw(Painter& p, Rect area) {
    const int x0 = area.left, y0 = area.top, x1 = area.right, y1 = area.bottom;
    // At least 260 wide, else the question's width plus 48, but never wider than the area less 40.
    int w = std::max(260, p.text_width(question, 4) + 48);
    w = std::min(w, (x1 - x0) - 40);
    // A question wider than the box goes on over more lines, so what is asked is read whole.
    const std::vector<std::string> lines = p.wrap_lines(question, w - 48, 4, std::max(1, (y1 - y0 - 84) / 22 + 1));
    // Each line past the first adds 22 px: one line gives h 84, three give 128.
    const int more = 22 * (std::max<int>(1, static_cast<int>(lines.size())) - 1);
    const int h = 84 + more;
    const int x = (x0 + x1 - w) / 2, y = (y0 + y1 - h) / 2;
    p.fill(x + 3, y + 3, w, h, Theme::shadow);
    p.fill(x, y, w, h, Theme::panel);
    p.frame(x, y, w, h, Theme::accent);
    if (lines.size() <= 1) p.text(x, y + 14, w, 22, question, Theme::text, 4, 'c');
    else
        for (size_t i = 0; i < lines.size(); ++i)
            p.text(x + 24, y + 14 + 22 * static_cast<int>(i), w - 48, 22, lines[i], Theme::text, 4, 'c');
    // "Yes" ends just left of a 20 px "or" at the box's centre and "No" starts just right of it,
    // all below the last question line.
    p.text(x, y + 46 + more, w / 2 - 10, 26, "Yes", Theme::emphasis, 1, 'r');
    p.text(x + w / 2 - 10, y + 46 + more, 20, 26, "or", Theme::label, 0, 'c');
    p.text(x + w / 2 + 10, y + 46 + more, w / 2 - 10, 26, "No", Theme::emphasis, 1, 'l');
}

bool ConfirmBox::key(const Key& k) {
    const bool plain = !k.ctrl && !k.alt;
    bool answer_yes = false, answer_no = false;
    if (k.ch == u'Y' || k.ch == u'y' || k.is(vk::Enter) || k.is('A', true, false) ||
        (esc_is_yes && k.ch == 0 && k.vk == vk::Escape && plain)) {
        answer_yes = true;
    } else if (k.ch == u'N' || k.ch == u'n' || k.is(vk::Back) ||
               (!esc_is_yes && k.ch == 0 && k.vk == vk::Escape && plain)) {
        answer_no = true;
    }
    if (!answer_yes && !answer_no) {
        // A key that answers nothing stays in the box, away from the screen below, and the
        // user is told which keys answer: text typed on past the question is not taken as an
        // answer without a word.
        const bool modifier = k.ch == 0 && (k.vk == vk::Shift || k.vk == vk::Control || k.vk == vk::Menu);
        if (!modifier && app)
            app->message(question + (esc_is_yes ? "  Press Y, Enter or Esc for Yes, N for No"
                                                : "  Press Y or Enter for Yes, N or Esc for No") +
                             " - typing is not taken here",
                         true);
        return true;
    }
    auto action = answer_yes ? yes : no;  // copied: the box is retired before the action runs
    App* a = app;
    a->pop();
    if (action) action();
    return true;
}

void WaitScreen::draw(Painter& p, Rect area) {
    // A long text (a company's name in it) goes over up to three lines, the box growing with them.
    const std::vector<std::string> lines = p.wrap_lines(text, 436, 4, 3);
    // Each wrapped line past the first adds 26 px; with three lines at most the box is 90 to 142
    // px tall.
    const int more = std::max(0, static_cast<int>(lines.size()) - 1) * 26;
    const int x = ((area.right - area.left) - 460) / 2, y = area.top + 120;
    p.fill(x + 3, y + 3, 460, 90 + more, Theme::shadow);
    p.fill(x, y, 460, 90 + more, Theme::panel);
    p.frame(x, y, 460, 90 + more, Theme::accent);
    p.fill(x, y, 460, 4, Theme::wait_band);
    const uint32_t now = app ? app->ticks() : start;
    // The dots cycle 0 to 3, one step per 400 ms: 1300 ms gives 3 dots, 1700 ms gives 0.
    const int dots = static_cast<int>(((now - start) / 400) % 4);
    for (size_t i = 0; i < lines.size(); ++i)
        p.text(x + 12, y + 18 + 26 * static_cast<int>(i), 436, 26,
               lines[i] + (i + 1 == lines.size() ? std::string(dots, '.') : ""), Theme::text, 4, 'c');
    std::string note = this->note;
    // "Stopping..." outranks the question, which outranks the plain note with the Esc hint.
    if (stopping)
        note = "Stopping...";
    else if (asking)
        note = stop_question + " (Y/N)";
    else if (stop)
        note += "   Esc: stop";
    p.text(x, y + 50 + more, 460, 22, note, asking ? Theme::text : Theme::label, 2, 'c');
}

bool WaitScreen::key(const Key& k) {
    // With no stop action, or once stopping, every key is swallowed with no effect.
    if (!stop || stopping) return true;
    const bool esc = k.ch == 0 && k.vk == vk::Escape && !k.ctrl && !k.alt;
    if (!asking) {
        // Only Esc opens the question; other keys do nothing until it is asked.
        asking = esc;
    } else if (k.ch == u'Y' || k.ch == u'y' || k.is(vk::Enter)) {
        asking = false;
        // stopping is set before stop() runs, so later keys are ignored and the note shows
        // "Stopping...".
        stopping = true;
        stop();
    } else if (k.ch == u'N' || k.ch == u'n' || esc) {
        asking = false;
    }
    return true;
}

std::string progress_counts_text(const App::StepState& s) {
    // Floored: 2 done of 3 shows "(66%)"; a total of 0 shows "Starting...".
    if (s.total == 0) return "Starting...";
    const double ratio = s.total > 0 ? static_cast<double>(s.done) / s.total : 0.0;
    return int_text(s.done) + " of " + int_text(s.total) + "  (" +
           std::to_string(static_cast<long long>(std::floor(ratio * 100))) + "%)";
}

std::string progress_time_text(const App::StepState& s, uint32_t elapsed_ms) {
    const double elapsed = elapsed_ms / 1000.0;
    // No estimate before 0.3 s, before the first item, or once all are done.
    if (!(s.done > 0 && s.done < s.total && elapsed > 0.3)) return "";
    // Linear: time per item done times items left, rounded; 10 s for 25 of 100 gives 30 sec, 150 s
    // gives "2 min 30 sec left", and under a second shows as 1.
    const long long secs = static_cast<long long>(std::floor(elapsed / s.done * (s.total - s.done) + 0.5));
    std::string estimate = secs >= 60 ? std::to_string(secs / 60) + " min " + std::to_string(secs % 60) + " sec left"
                                      : std::to_string(std::max(secs, 1LL)) + " sec left";
    return estimate + "   (" + std::to_string(static_cast<long long>(std::floor(elapsed))) + " sec so far)";
}

void ProgressScreen::draw(Painter& p, Rect area) {
    const int x = ((area.right - area.left) - 560) / 2;
    const int y = area.top + std::max(40, ((area.bottom - area.top) - 150) / 2 - 60);
    p.fill(x + 4, y + 4, 560, 150, Theme::shadow);
    p.fill(x, y, 560, 150, Theme::panel);
    p.frame(x, y, 560, 150, Theme::accent);
    p.fill(x, y, 560, 3, Theme::accent);
    p.text(x + 24, y + 14, 512, 26, title_text, Theme::emphasis, 4, 'l');
    p.fill(x + 24, y + 52, 512, 18, Theme::band);
    p.frame(x + 24, y + 52, 512, 18, Theme::rule);
    if (state.total > 0) {
        const double ratio = static_cast<double>(state.done) / state.total;
        // A finished bar fills all 510 px; a partial one is at least 2 px so early progress shows.
        if (ratio >= 1) {
            p.fill(x + 25, y + 53, 510, 16, Theme::heading);
        } else if (ratio > 0) {
            p.fill(x + 25, y + 53, std::max(2, static_cast<int>(std::floor(510 * ratio))), 16, Theme::heading);
        }
    }
    p.text(x + 24, y + 76, 256, 20, progress_counts_text(state), Theme::text, 1, 'l');
    const uint32_t now = app ? app->ticks() : start;
    p.text(x + 280, y + 76, 256, 20, progress_time_text(state, now - start), Theme::label, 2, 'r');
    p.text(x + 24, y + 102, 512, 20, state.note.empty() ? "Esc: stop" : state.note + "      Esc: stop", Theme::label,
           2, 'l');
}

bool ProgressScreen::key(const Key& k) {
    // Pausing stops tick from stepping; Yes ends the work as failed, No unpauses and rearms the
    // timer that tick did not rearm while paused.
    if (k.is(vk::Escape) && !paused) {
        paused = true;
        App* a = app;
        a->confirm(
            stop_question, [this] { finish(false, ""); },
            [this, a] {
                paused = false;
                a->window.set_timer(App::kProgressTimer, 1);
            });
    }
    return true;
}

void ProgressScreen::tick() {
    // Returning without rearming the timer ends the tick chain until it is rearmed.
    if (finished || paused) return;
    App* a = app;
    const uint32_t t0 = a->ticks();
    try {
        // At least one step each tick, then more until 120 ms have passed, so the window stays
        // responsive between slices.
        do {
            if (!step(state)) {
                finish(true, "");
                return;
            }
        } while (a->ticks() - t0 < 120);
    } catch (const std::exception& e) {
        finish(false, e.what());
        return;
    }
    a->invalidate();
    a->window.set_timer(App::kProgressTimer, 1);
}

void ProgressScreen::finish(bool ok, const std::string& message) {
    // A second call, e.g. a stop answered after the step ended, does nothing.
    if (finished) return;
    finished = true;
    auto on_done = done;
    auto on_fail = fail;
    App* a = app;
    // Retiring keeps this screen alive until the next key, so the copies above stay valid.
    if (a->retire(this) && a->top()) a->top()->refresh();
    try {
        if (ok) {
            if (on_done) on_done();
            if (a->sounds) a->sound(3);
        } else if (on_fail) {
            on_fail(message);
        }
    } catch (const std::exception& e) {
        a->message(e.what(), true);
    }
    // A step's error text is shown after fail has run.
    if (!message.empty()) a->message(message, true);
    a->invalidate();
}
