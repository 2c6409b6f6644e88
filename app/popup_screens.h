#pragma once
// The three popups every subsystem reaches through App: a yes/no question, the wait box of a
// background step and the progress box of work done in slices.
#include <functional>
#include <string>

#include "app/app.h"
#include "app/screen.h"

class ConfirmBox : public Screen {
public:
    ConfirmBox(std::string question, std::function<void()> yes, std::function<void()> no, bool esc_is_yes)
        : question(std::move(question)), yes(std::move(yes)), no(std::move(no)), esc_is_yes(esc_is_yes) {}
    std::string title() override { return "Confirm"; }
    void draw(Painter& p, Rect area) override;
    bool key(const Key& k) override;
    bool is_popup() override { return true; }

    std::string question;
    std::function<void()> yes;
    std::function<void()> no;
    bool esc_is_yes;
};

// The wait box's second line for work of this PC, and for work on the office server.
inline constexpr char kWaitNote[] = "This can take a moment";
inline constexpr char kWaitNoteOnline[] = "Working online - this can take a moment";

class WaitScreen : public Screen {
public:
    WaitScreen(std::string text, uint32_t start) : text(std::move(text)), start(start) {}
    std::string title() override { return "Please wait"; }
    void draw(Painter& p, Rect area) override;
    // Swallows every key. With a stop action, Esc asks the stop question inside the box (the
    // books are held, so no other screen may come up): Y or Enter stops, N or Esc goes on.
    bool key(const Key& k) override;
    bool is_popup() override { return true; }

    std::string text;
    uint32_t start;
    // The second line: what kind of work is waited for.
    std::string note = kWaitNote;
    std::function<void()> stop;
    std::string stop_question;
    bool asking = false;
    bool stopping = false;
    // The work waited for, while it waits for the box to be painted (App::busy's once_shown): the
    // paint that draws the box hands it to the window to begin after the frame.
    std::function<void()> begin_work;
};

class ProgressScreen : public Screen {
public:
    ProgressScreen(std::string title, std::string stop_question, std::function<bool(App::StepState&)> step,
                   std::function<void()> done, std::function<void(const std::string&)> fail, uint32_t start)
        : title_text(std::move(title)), stop_question(std::move(stop_question)), step(std::move(step)),
          done(std::move(done)), fail(std::move(fail)), start(start) {}
    std::string title() override { return title_text; }
    void draw(Painter& p, Rect area) override;
    bool key(const Key& k) override;
    bool is_popup() override { return true; }
    bool is_editing() override { return true; }

    void tick();
    void finish(bool ok, const std::string& message);

    std::string title_text;
    std::string stop_question;
    App::StepState state;
    std::function<bool(App::StepState&)> step;
    std::function<void()> done;
    std::function<void(const std::string&)> fail;
    uint32_t start;
    bool paused = false;
    bool finished = false;
};

// The texts of the progress box's count line: left and right.
std::string progress_counts_text(const App::StepState& s);
std::string progress_time_text(const App::StepState& s, uint32_t elapsed_ms);
