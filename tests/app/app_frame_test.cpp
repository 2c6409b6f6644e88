#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "app/key_script.h"
#include "app/painter.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "tests/support/canvas_queries.h"
#include "tests/support/screen_rules.h"
#include "tests/support/temp_folder.h"

namespace app_frame_test {

namespace {

// A plain screen that records its keys and can be told to throw or to use some keys.
struct Probe : Screen {
    explicit Probe(std::string name = "Probe", bool popup = false) : name(std::move(name)), popup(popup) {}
    std::string title() override { return name; }
    void draw(Painter& p, Rect area) override { p.text(area.left, area.top, 200, 20, "probe:" + name, Rgba{}, 0, 'l'); }
    bool key(const Key& k) override {
        keys.push_back(k);
        if (throw_text) throw std::runtime_error(*throw_text);
        return uses_keys;
    }
    std::vector<Button> buttons() override { return own_buttons; }
    std::vector<Button> hints() override { return own_hints; }
    bool is_popup() override { return popup; }
    void refresh() override { ++refreshes; }

    std::string name;
    bool popup;
    bool uses_keys = true;
    std::optional<std::string> throw_text;
    std::vector<Key> keys;
    std::vector<Button> own_buttons;
    std::vector<Button> own_hints;
    int refreshes = 0;
};

struct Frame {
    TempFolder dir;
    ManualWindow window;
    App app{window};
    Frame() {
        set_sound_output([](int, const std::string&) {});  // tests make no sound
        window.set_handler(&app);
        app.set_folders(dir.path().string());
        set_crash_log_path(dir.file("crash.log"));
    }
    Probe* push(std::string name = "Probe", bool popup = false) {
        auto p = std::make_unique<Probe>(std::move(name), popup);
        Probe* raw = p.get();
        app.push(std::move(p));
        return raw;
    }
    // Runs posted work until the condition holds (background threads post their ends).
    bool wait_for(const std::function<bool()>& done) {
        for (int i = 0; i < 5000; ++i) {
            window.run_posted();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    std::string crash_log() {
        std::ifstream in(dir.file("crash.log"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    RecordingCanvas paint() {
        RecordingCanvas c(1280, 800);
        app.paint(c);
        return c;
    }
};

Key typed(char16_t c) { return Key{0, c, false, false, false}; }
Key vkey(int code, bool ctrl = false, bool alt = false, bool shift = false) { return Key{code, 0, ctrl, alt, shift}; }

TEST(KeyScript, Parsing) {
    struct Case {
        std::u16string text;
        std::vector<Key> keys;
    } cases[] = {
        {u"%k{ENTER}+{TAB}^{F4}{x}{WAIT}{nokey}ab",
         {vkey('K', false, true), vkey(13), vkey(9, false, false, true), vkey(115, true), typed(u'x'), vkey(kPauseKey),
          typed(u'a'), typed(u'b')}},
        {u"ab{ENTER", {typed(u'a'), typed(u'b')}},  // no closing brace: the keys before it stay
        {u"1+2%", {typed(u'1'), typed(u'+'), typed(u'2'), typed(u'%')}},
        {u"^", {typed(u'^')}},
        {u"x\r\ny", {typed(u'x'), typed(u'y')}},
        {u"+{a}", {typed(u'a')}},  // one character in braces is typed; Shift is dropped
        {u"^{a}", {}},             // with Ctrl it must be a named key
        {u"%{F12}{PGDN}{BS}", {vkey(123, false, true), vkey(34), vkey(8)}},
        {u"{}}", {typed(u'}')}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_key_script(c.text), c.keys) << utf16_to_utf8(c.text);
}

TEST(KeyScript, PlaysFortyKeysATickThenWritesTheMarker) {
    Frame f;
    Probe* p = f.push();
    const std::string script = f.dir.file("keys.txt");
    std::ofstream(script) << std::string(100, 'a');
    std::ofstream(script + ".done") << "old marker";
    f.app.load_key_script(script);
    EXPECT_FALSE(std::filesystem::exists(script + ".done"));
    f.window.set_timer(App::kScriptTimer, 30);
    f.window.fire(App::kScriptTimer);
    EXPECT_EQ(p->keys.size(), 40u);
    f.window.fire(App::kScriptTimer);
    EXPECT_EQ(p->keys.size(), 80u);
    EXPECT_FALSE(std::filesystem::exists(script + ".done"));
    f.window.fire(App::kScriptTimer);
    EXPECT_EQ(p->keys.size(), 100u);
    EXPECT_FALSE(f.window.timer_running(App::kScriptTimer));
    std::ifstream in(script + ".done", std::ios::binary);
    std::string marker((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(marker, "done 100 keys\n");
}

TEST(KeyScript, PauseEndsTheTick) {
    Frame f;
    Probe* p = f.push();
    const std::string script = f.dir.file("keys.txt");
    std::ofstream(script) << "ab{WAIT}cd";
    f.app.load_key_script(script);
    f.window.set_timer(App::kScriptTimer, 30);
    f.window.fire(App::kScriptTimer);
    EXPECT_EQ(p->keys.size(), 2u);
    f.window.fire(App::kScriptTimer);
    EXPECT_EQ(p->keys.size(), 4u);
}

// Two programs a test runs side by side meet at marks: one leaves a file beside its script when
// the keys before the mark are done, the other waits for that file before its next keys.
TEST(KeyScript, MeetingPointsWaitForAFileAndLeaveOne) {
    Frame f;
    Probe* p = f.push();
    // The script lies a folder down, so the folder a "../x" would reach is still the test's own.
    const std::filesystem::path scripts = f.dir.path() / "scripts";
    std::filesystem::create_directory(scripts);
    const std::string script = (scripts / "keys.txt").string();
    std::ofstream(script) << "a{MARK a-done}b{AWAIT other_done}c{MARK ../x}{AWAIT }{MARK}d";
    f.app.load_key_script(script);
    f.window.set_timer(App::kScriptTimer, 30);
    f.window.fire(App::kScriptTimer);
    EXPECT_EQ(p->keys.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(scripts / "a-done"));
    f.window.fire(App::kScriptTimer);
    EXPECT_EQ(p->keys.size(), 2u);  // still waiting
    std::ofstream(scripts / "other_done") << "";
    f.window.fire(App::kScriptTimer);
    EXPECT_EQ(p->keys.size(), 4u);  // c and d: a name that could lead elsewhere is no meeting point
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() / "x"));
    EXPECT_TRUE(std::filesystem::exists(script + ".done"));
    EXPECT_EQ(parse_key_script(u"a{MARK a-done}b"), (std::vector<Key>{typed(u'a'), typed(u'b')}));
}

TEST(Settings, ReadRules) {
    Frame f;
    const std::string defaults = f.app.data_path;
    std::ofstream(f.app.settings_path, std::ios::binary)
        << "; comment\r\nData=\r\n   Backup=/srv/backups   \r\nTheme=\r\nDark=yes\r\nSounds=off\r\nUnknown=1\r\n";
    f.app.read_settings();
    EXPECT_EQ(f.app.data_path, defaults);
    EXPECT_EQ(f.app.backups_path, "/srv/backups");
    EXPECT_EQ(f.app.theme, "");
    EXPECT_FALSE(f.app.dark);
    EXPECT_TRUE(f.app.sounds);
    std::ofstream(f.app.settings_path, std::ios::binary) << "Dark=Yes\nSounds=No\nTheme=Classic\nData=/d1\nData=/d2";
    f.app.read_settings();
    EXPECT_TRUE(f.app.dark);
    EXPECT_FALSE(f.app.sounds);
    EXPECT_EQ(f.app.theme, "Classic");
    EXPECT_EQ(f.app.data_path, "/d2");  // a later line wins, and the last line needs no line end
}

TEST(Settings, SaveWritesSixLinesAndReadsBack) {
    Frame f;
    f.app.data_path = "/data/with spaces";
    f.app.theme = "Classic";
    f.app.dark = true;
    f.app.sounds = false;
    f.app.save_settings();
    std::ifstream in(f.app.settings_path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    size_t lines = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) lines += text[i] == '\r' && text[i + 1] == '\n';
    EXPECT_EQ(lines, 6u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(text[0], ';');
    App other(f.window);
    other.set_folders(f.dir.path().string());
    other.read_settings();
    EXPECT_EQ(other.data_path, "/data/with spaces");
    EXPECT_EQ(other.theme, "Classic");
    EXPECT_TRUE(other.dark);
    EXPECT_FALSE(other.sounds);

    f.app.settings_path = f.dir.file("no/such/folder/BexlaERP.ini");
    try {
        f.app.save_settings();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write " + f.app.settings_path);
    }
}

TEST(Dispatch, RetiredScreensLiveUntilTheNextKey) {
    Frame f;
    Probe* bottom = f.push("Bottom");
    f.push("Top");
    f.app.pop();
    EXPECT_EQ(f.app.retired.size(), 1u);
    EXPECT_EQ(bottom->refreshes, 1);
    f.app.key(typed(u'x'));
    EXPECT_TRUE(f.app.retired.empty());
    EXPECT_EQ(bottom->keys.size(), 1u);
}

TEST(Dispatch, AnExceptionIsLoggedAndShownAndTheProgramGoesOn) {
    Frame f;
    Probe* p = f.push("Ledger Form");
    p->throw_text = "boom";
    f.app.key(vkey(vk::Enter));
    EXPECT_EQ(f.app.message_text, "Error: boom");
    EXPECT_TRUE(f.app.message_error);
    const std::string log = f.crash_log();
    EXPECT_NE(log.find("ERROR boom code=0x00000000"), std::string::npos) << log;
    EXPECT_NE(log.find("last action: key vk=13 ch=0 ctrl=0 alt=0 on Ledger Form"), std::string::npos) << log;
}

TEST(Dispatch, GlobalKeysAndTheirMessages) {
    Frame f;
    Probe* p = f.push();
    p->uses_keys = false;
    struct Case {
        Key key;
        std::string message;
    } cases[] = {
        {vkey('P', true), "Print works in reports and in saved vouchers (open one from the Day Book, then Alt+P)"},
        {vkey('P', false, true), "Print works in reports and in saved vouchers (open one from the Day Book, then Alt+P)"},
        {vkey('P', true, true), ""},
        {vkey('E', false, true), "Export works in reports (Alt+E)"},
        {vkey(vk::F12), "Nothing to configure on this screen (F12 works in vouchers, reports and master forms)"},
        {vkey(vk::F1 + 4), "Refreshed"},
    };
    for (const auto& c : cases) {
        f.app.message_text.clear();
        f.app.key(c.key);
        EXPECT_EQ(f.app.message_text, c.message);
    }
    // With a company open, the voucher keys point to the voucher screen; Ctrl+F5 names none.
    f.app.company_open = true;
    f.app.message_text.clear();
    f.app.key(vkey(vk::F1 + 4, false, true));  // Alt+F5: Debit Note
    EXPECT_EQ(f.app.message_text,
              "Voucher keys (F4-F10) work on the voucher screen: open Accounting / Inventory Vouchers first");
    f.app.message_text.clear();
    f.app.key(vkey(vk::F1 + 4, true));
    EXPECT_EQ(f.app.message_text, "");
}

TEST(Dispatch, VoucherKeysAndRoleNames) {
    struct Case {
        Key key;
        std::string current, type;
    } cases[] = {
        {vkey(115), "", "Contra"},           {vkey(115, true), "", "Payroll"},
        {vkey(116), "", "Payment"},          {vkey(116, false, true), "", "Debit Note"},
        {vkey(117, true), "Purchase", "Rejections Out"}, {vkey(117, true), "Sales", "Rejections In"},
        {vkey(119, true), "Receipt Note", "Purchase Order"}, {vkey(119, true), "Sales", "Sales Order"},
        {vkey(120, false, true), "", "Debit Note"}, {vkey(121, true), "", "Memorandum"},
        {vkey(121), "", ""},                 {vkey(119, true, true), "", ""},
        {typed(u'a'), "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(voucher_type_for_key(c.key, c.current), c.type) << c.key.vk;
    EXPECT_EQ(role_display_name("owner"), "Office Administrator");
    EXPECT_EQ(role_display_name("viewer"), "Viewer (reports only)");
    EXPECT_EQ(role_display_name("custom"), "custom");
}

// A question wider than the least window (the data upgrade's): the box grows by the lines it
// needs, every word of the question drawn whole, Yes or No under its last line.
TEST(Paint, ALongQuestionIsReadWholeInTheLeastWindow) {
    const std::string question =
        "This company is in the older data structure (1,20,000 vouchers): big books open slowly. Upgrade now? A copy "
        "of its books as they are now is kept (books-before-upgrade.db)";
    Frame f;
    f.push("Form");
    f.app.confirm(question, [] {});
    RecordingCanvas c(900, 600);
    f.app.paint(c);
    const auto lines = lines_drawn_whole(c, question);
    ASSERT_GT(lines.size(), 1u) << "the question is not drawn whole";
    const auto* yes = c.find_text("Yes");
    ASSERT_NE(yes, nullptr);
    EXPECT_GE(yes->box.top, lines.back()->box.bottom);
    for (const auto* t : lines) EXPECT_LE(screen_rules::ink(*t).right, 900 - 196) << t->text;
    auto all = lines;
    all.push_back(yes);
    for (const std::string& fault : screen_rules::faults_of(c, all)) ADD_FAILURE() << fault;
}

// A key that answers nothing leaves the box up, reaches nothing below it, and is told which
// keys answer (typing that ran on past the question is not taken without a word); a lone
// modifier key says nothing.
TEST(Dispatch, ConfirmBoxAnswers) {
    struct Case {
        Key key;
        bool leave;
        int expected;  // 1 yes, 0 no, -1 nothing
        std::string told = "";
    } cases[] = {
        {typed(u'y'), false, 1},          {typed(u'Y'), false, 1},        {vkey(vk::Enter), false, 1},
        {vkey('A', true), false, 1},      {typed(u'n'), false, 0},        {vkey(vk::Back), false, 0},
        {vkey(vk::Escape), false, 0},     {vkey(vk::Escape), true, 1},
        {vkey(vk::Enter, true), false, -1, "Save?  Press Y or Enter for Yes, N or Esc for No - typing is not taken here"},
        {vkey(vk::Enter, false, true), false, -1, "Save?  Press Y or Enter for Yes, N or Esc for No - typing is not taken here"},
        {vkey('A', true, true), false, -1, "Save?  Press Y or Enter for Yes, N or Esc for No - typing is not taken here"},
        {typed(u'x'), false, -1, "Save?  Press Y or Enter for Yes, N or Esc for No - typing is not taken here"},
        {typed(u'C'), true, -1,
         "Quit without saving?  Press Y, Enter or Esc for Yes, N for No - typing is not taken here"},
        {vkey(vk::Shift), false, -1},
    };
    for (const auto& c : cases) {
        Frame f;
        Probe* below = f.push("Form");
        int answer = -1;
        if (c.leave) {
            f.app.confirm_leave("Quit without saving?", [&] { answer = 1; });
        } else {
            f.app.confirm("Save?", [&] { answer = 1; }, [&] { answer = 0; });
        }
        f.app.key(c.key);
        EXPECT_EQ(answer, c.expected) << c.key.vk << "/" << static_cast<int>(c.key.ch);
        EXPECT_EQ(f.app.screens.size(), c.expected == -1 ? 2u : 1u);
        EXPECT_EQ(f.app.message_text, c.told) << c.key.vk << "/" << static_cast<int>(c.key.ch);
        EXPECT_TRUE(below->keys.empty());
    }
}

TEST(Busy, FailuresNeverReadAsSuccess) {
    struct Case {
        std::function<void()> work;
        std::string failure;  // "" for success
    } cases[] = {
        {[] {}, ""},
        {[] { throw std::runtime_error("x"); }, "x"},
        {[] { throw std::runtime_error(""); }, "Background work failed"},
        {[] { throw 42; }, "Background work failed"},
    };
    for (const auto& c : cases) {
        Frame f;
        f.push("Form");
        bool done = false;
        std::optional<std::string> failed;
        f.app.busy("Working", c.work, [&] { done = true; }, [&](const std::string& e) { failed = e; });
        EXPECT_EQ(f.app.top()->title(), "Please wait");
        ASSERT_TRUE(f.wait_for([&] { return done || failed; }));
        EXPECT_EQ(done, c.failure.empty());
        if (!c.failure.empty()) {
            EXPECT_EQ(failed.value_or(""), c.failure);
        }
        EXPECT_EQ(f.app.top()->title(), "Form");  // the wait screen is gone before done or fail
    }
    // Without a failure function the text goes to the message line.
    Frame f;
    f.push("Form");
    f.app.busy("Working", [] { throw std::runtime_error("no network"); }, nullptr, nullptr);
    ASSERT_TRUE(f.wait_for([&] { return !f.app.message_text.empty(); }));
    EXPECT_EQ(f.app.message_text, "no network");
    EXPECT_TRUE(f.app.message_error);
}

TEST(Busy, StepsNeverRunTogetherAndEachRemovesItsOwnWaitScreen) {
    Frame f;
    f.push("Form");
    std::atomic<int> running{0}, most{0}, finished{0};
    auto work = [&] {
        int now = ++running;
        most = std::max(most.load(), now);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --running;
    };
    f.app.busy("One", work, [&] { ++finished; }, nullptr);
    f.app.busy("Two", work, [&] { ++finished; }, nullptr);
    ASSERT_TRUE(f.wait_for([&] { return finished == 2; }));
    EXPECT_EQ(most.load(), 1);
    EXPECT_EQ(f.app.screens.size(), 1u);
}

TEST(Busy, TheUiLeavesTheBooksAloneWhileAStepHoldsThem) {
    Frame f;
    Probe* p = f.push("Form");
    std::atomic<bool> release{false};
    bool done = false;
    f.app.busy("Holding the books", [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }, [&] { done = true; }, nullptr);
    ASSERT_TRUE(f.wait_for([&] { return f.app.books_held(); }));
    // A key script waits: its keys would reach screens that read the books.
    const std::string script = f.dir.file("keys.txt");
    std::ofstream(script) << "abc";
    f.app.load_key_script(script);
    f.window.set_timer(App::kScriptTimer, 30);
    f.window.fire(App::kScriptTimer);
    EXPECT_EQ(f.app.script_next, 0u);
    // Painting draws the wait box, not the screens below it; the box does not claim work of
    // this PC to be online.
    RecordingCanvas c = f.paint();
    EXPECT_EQ(c.find_text("probe:Form"), nullptr);
    EXPECT_NE(c.find_text("Holding the books"), nullptr);
    EXPECT_NE(c.find_text("This can take a moment"), nullptr);
    EXPECT_EQ(c.find_text("Working online - this can take a moment"), nullptr);
    release = true;
    ASSERT_TRUE(f.wait_for([&] { return done; }));
    f.window.fire(App::kScriptTimer);
    EXPECT_EQ(p->keys.size(), 3u);
    RecordingCanvas after = f.paint();
    EXPECT_NE(after.find_text("probe:Form"), nullptr);
}

TEST(Busy, AnEmptyStackGetsTheCompanyList) {
    Frame f;
    f.app.hooks.company_list = [](App&) { return std::make_unique<Probe>("Select Company"); };
    bool done = false;
    f.app.busy("Working", [] {}, [&] { done = true; }, nullptr);
    ASSERT_TRUE(f.wait_for([&] { return done; }));
    ASSERT_EQ(f.app.screens.size(), 1u);
    EXPECT_EQ(f.app.top()->title(), "Select Company");
    EXPECT_EQ(static_cast<Probe*>(f.app.top())->refreshes, 1);
}

TEST(Progress, RunsInSlicesAndStopsOnEsc) {
    Frame f;
    f.push("Register");
    int calls = 0;
    bool done = false, failed = false;
    f.app.progress(
        "Deleting", [&](App::StepState& s) {
            ++calls;
            s.total = 5;
            s.done = calls;
            return calls < 5;
        },
        [&] { done = true; }, [&] { failed = true; }, "Stop deleting?");
    EXPECT_EQ(f.window.timer_period(App::kProgressTimer), 30);
    f.app.key(vkey(vk::Escape));  // pause and ask
    EXPECT_EQ(f.app.top()->title(), "Confirm");
    f.window.fire(App::kProgressTimer);
    EXPECT_EQ(calls, 0);  // paused: no slices
    f.app.key(typed(u'n'));
    EXPECT_TRUE(f.window.timer_running(App::kProgressTimer));
    f.window.fire(App::kProgressTimer);
    EXPECT_TRUE(done);
    EXPECT_FALSE(failed);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(f.app.top()->title(), "Register");

    Frame g;
    g.push("Register");
    bool g_failed = false;
    g.app.progress("Deleting", [](App::StepState&) { return true; }, nullptr, [&] { g_failed = true; }, "Stop?");
    g.app.key(vkey(vk::Escape));
    g.app.key(typed(u'y'));
    EXPECT_TRUE(g_failed);
    EXPECT_EQ(g.app.message_text, "");
    EXPECT_EQ(g.app.top()->title(), "Register");
}

TEST(Progress, AFailingStepShowsItsText) {
    Frame f;
    f.push("Register");
    bool failed = false;
    f.app.progress("Saving", [](App::StepState&) -> bool { throw std::runtime_error("disk full"); }, nullptr,
                   [&] { failed = true; }, "Stop?");
    f.window.fire(App::kProgressTimer);
    EXPECT_TRUE(failed);
    EXPECT_EQ(f.app.message_text, "disk full");
    EXPECT_TRUE(f.app.message_error);
}

TEST(Progress, CountAndTimeTexts) {
    App::StepState s;
    EXPECT_EQ(progress_counts_text(s), "Starting...");
    EXPECT_EQ(progress_time_text(s, 5000), "");
    s.done = 250;
    s.total = 1000;
    EXPECT_EQ(progress_counts_text(s), "250 of 1,000  (25%)");
    EXPECT_EQ(progress_time_text(s, 10000), "30 sec left   (10 sec so far)");
    s.done = 1;
    EXPECT_EQ(progress_time_text(s, 1000), "16 min 39 sec left   (1 sec so far)");
}

TEST(Paint, FrameBarAndZones) {
    Frame f;
    Probe* p = f.push("Ledgers");
    p->own_buttons = {Button{"F1", "Own help", vk::F1, false, false, true}, Button{"", "", 0, false, false, true},
                      Button{"F2", "Off", vk::F1 + 1, false, false, false}, Button{"", "", 0, false, false, true}};
    RecordingCanvas c = f.paint();
    EXPECT_NE(c.find_text("Bexla ERP"), nullptr);
    EXPECT_NE(c.find_text("Ledgers"), nullptr);
    EXPECT_NE(c.find_text("Own help"), nullptr);
    EXPECT_EQ(c.find_text("Help"), nullptr);  // the screen's own F1 hides the program's
    EXPECT_NE(c.find_text("Company"), nullptr);
    int esc = 0, off = 0, own_f1 = 0;
    for (const ClickZone& z : f.app.zones) {
        esc += z.button.code == vk::Escape;
        off += z.button.code == vk::F1 + 1;
        own_f1 += z.button.label == "Own help";
    }
    EXPECT_EQ(esc, 1);
    EXPECT_EQ(off, 0);  // a disabled entry is not clickable
    EXPECT_EQ(own_f1, 1);

    // The close box asks first; Esc on the question keeps the program running.
    f.app.click(1280 - 20, 10);
    EXPECT_EQ(f.app.top()->title(), "Confirm");
    f.app.key(vkey(vk::Escape));
    EXPECT_FALSE(f.window.quit_called());
}

// A screen with as many keys as the busiest one in the smallest window (900 x 600): its keys
// and the program's all stand whole inside the panel, one under another, down to "F1: Help".
TEST(Paint, EveryKeyInsideThePanelOfTheLeastWindow) {
    Frame f;
    Probe* p = f.push("Vouchers");
    for (int i = 0; i < 24; ++i) {
        if (i == 10 || i == 18) p->own_buttons.push_back(Button{"", "", 0, false, false, true});
        p->own_buttons.push_back(Button{"Ctrl+" + std::to_string(i), "Key " + std::to_string(i), 'A' + i, true, false, true});
    }
    f.app.company_open = true;
    RecordingCanvas c(900, 600);
    f.app.paint(c);
    int keys = 0, last_bottom = 0;
    bool help = false;
    for (const auto& t : c.texts()) {
        if (t.box.left < 900 - 196 || t.box.top < 56) continue;
        if (t.text.ends_with(":")) {
            ++keys;
            EXPECT_GE(t.box.top, last_bottom) << t.text;  // below the key before it
            last_bottom = t.box.bottom;
        }
        EXPECT_LE(t.box.bottom, 600 - 28) << t.text;
        EXPECT_EQ(t.drawn, t.text);
        help = help || t.text == "F1:";
    }
    EXPECT_EQ(keys, 24 + 5);
    EXPECT_TRUE(help);
}

TEST(Paint, PopupsOverAFormAndMessageExpiry) {
    Frame f;
    f.push("Form");
    f.push("Popup 1", true);
    f.push("Popup 2", true);
    f.app.message("Saved", false);
    RecordingCanvas c = f.paint();
    EXPECT_NE(c.find_text("probe:Form"), nullptr);
    EXPECT_NE(c.find_text("probe:Popup 1"), nullptr);
    EXPECT_NE(c.find_text("probe:Popup 2"), nullptr);
    EXPECT_NE(c.find_text("Form"), nullptr);  // the title strip shows the base screen
    EXPECT_NE(c.find_text("Saved"), nullptr);
    f.window.advance(3600);
    RecordingCanvas later = f.paint();
    EXPECT_EQ(later.find_text("Saved"), nullptr);
}

// An address typed in a spreadsheet cell with Alt+Enter: one line with the break shown as a
// separator, or a new line where the text has several lines.
TEST(Painter, LineBreaksInsideATextShowAsSeparatorOrNewLine) {
    RecordingCanvas c(800, 600);
    Painter p(c, 1.0);
    p.text(0, 0, 700, 20, "12 MG Road\r\nJaipur\n", Rgba{}, 0, 'l');
    ASSERT_EQ(c.texts().size(), 1u);
    EXPECT_EQ(c.texts()[0].text, "12 MG Road \xE2\x86\xB5 Jaipur");
    EXPECT_EQ(p.text_width("a\nb", 0), p.text_width("a \xE2\x86\xB5 b", 0));
    p.text(0, 0, 700, 20, "\n\n", Rgba{}, 0, 'l');  // breaks alone show nothing
    EXPECT_EQ(c.texts().size(), 1u);

    EXPECT_EQ(p.wrap_text(0, 100, 700, 18, 2, "12 MG Road\nJaipur", Rgba{}, 0), 2);
    EXPECT_EQ(c.texts()[1].text, "12 MG Road");
    EXPECT_EQ(c.texts()[2].text, "Jaipur");
    EXPECT_EQ(c.texts()[2].box.top, 118);
    // On the last line allowed the remaining breaks show as separators.
    EXPECT_EQ(p.wrap_text(0, 200, 700, 18, 2, "Shop 4\n\nMG Road\nJaipur", Rgba{}, 0), 2);
    EXPECT_EQ(c.texts()[3].text, "Shop 4");
    EXPECT_EQ(c.texts()[4].text, "MG Road \xE2\x86\xB5 Jaipur");
}

// The message line stands in the bar at the bottom, after the key hints: never over a field
// of the screen, nor over a hint.
TEST(Paint, MessageLineHasItsOwnPlaceInTheBottomBar) {
    Frame f;
    set_theme("Bexla", false);
    f.push("Form");
    f.app.message("Company created", false);
    RecordingCanvas c = f.paint();
    const auto* text = c.find_text("Company created");
    ASSERT_NE(text, nullptr);
    EXPECT_GE(text->box.top, 800 - 28);  // in the bar, below the screen area
    EXPECT_LE(text->box.bottom, 800);
    const auto* probe = c.find_text("probe:Form");
    ASSERT_NE(probe, nullptr);
    EXPECT_LE(probe->box.bottom, 800 - 28);
    for (const auto& fill : c.fills()) {
        if (fill.colour == Theme::accent_deep && fill.rect.top >= 56) {
            EXPECT_GE(fill.rect.top, 800 - 28);
        }
    }
}

// A message longer than the bar leaves beside the key hints, in the least window: wrapped over
// as many lines as it needs, every word drawn whole, left of the key panel, the hints under it
// not clicked through; it stays as many times as long as it has lines. A short one keeps its
// place beside the hints.
TEST(Paint, ALongMessageIsReadWholeInTheLeastWindow) {
    constexpr int32_t kHintCode = 0x7A;  // the hints' own key, told apart from the panel's
    const std::string long_info =
        "Vouchers 3000 (skipped 1, failed 0)  Groups 1, Ledgers 9, Units 1, Stock groups 1, Godowns 2, Items 2, "
        "Voucher types 1, Cost centres 2, Vouchers 0 (skipped 0, failed 0)  - first issue: Ledger Sharma Suppliers: "
        "GSTIN 08AABCS1234Q1Z9 fails check digit, kept blank  Groups 0, Ledgers 0, Units 0, Stock groups 0, "
        "Godowns 0, Items 0, Voucher types 0, Cost centres 0, Vouchers 3000 (skipped 1, failed 0)  ";
    const std::string refusal =
        "This voucher was changed in another window after you opened it - nothing was saved. Esc drops your "
        "alteration; open the voucher again to see that change";
    struct Case {
        std::string text;
        bool error;
        int least_lines;  // at 900 x 600
        uint32_t one_line_ms;
    } cases[] = {{long_info, false, 4, 3500}, {refusal, true, 2, 6000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Frame f;
        set_theme("Bexla", false);
        Probe* p = f.push("Voucher");
        for (const char* k : {"Enter", "Esc", "Ctrl+A", "Alt+C", "F12"})
            p->own_hints.push_back(Button{k, std::string("Hint of ") + k, kHintCode, false, false, true});
        f.app.message(c.text, c.error);
        RecordingCanvas canvas(900, 600);
        f.app.paint(canvas);
        const auto lines = lines_drawn_whole(canvas, c.text);
        ASSERT_GE(lines.size(), static_cast<size_t>(c.least_lines));
        EXPECT_EQ(lines.front()->text.rfind(c.text.substr(0, 8), 0), 0u);
        for (const auto* t : lines) {
            EXPECT_LE(screen_rules::ink(*t).right, 900 - 196) << t->text;  // never under the key panel
            EXPECT_LE(t->box.bottom, 600);
            EXPECT_GE(t->box.top, 56);
            EXPECT_EQ(t->font.width_percent, 100) << t->text;
        }
        for (const std::string& fault : screen_rules::faults_of(canvas, lines)) ADD_FAILURE() << fault;
        // The hints under the box are not clicked through it.
        for (const ClickZone& z : f.app.zones) EXPECT_NE(z.button.code, kHintCode) << z.button.key_text;

        // Shown for the time of one line times its lines, then gone.
        const uint32_t shown = c.one_line_ms * static_cast<uint32_t>(lines.size());
        f.window.advance(shown - 100);
        RecordingCanvas later(900, 600);
        f.app.paint(later);
        EXPECT_FALSE(lines_drawn_whole(later, c.text).empty());
        f.window.advance(200);
        RecordingCanvas gone(900, 600);
        f.app.paint(gone);
        EXPECT_EQ(gone.find_text_containing(c.text.substr(0, 20)), nullptr);

        // A short message keeps its one line in the bar beside the hints, for its own time.
        f.app.message("Saved", c.error);
        RecordingCanvas small(900, 600);
        f.app.paint(small);
        const auto* saved = small.find_text("Saved");
        ASSERT_NE(saved, nullptr);
        EXPECT_GE(saved->box.top, 600 - 28);
        int hints = 0;
        for (const ClickZone& z : f.app.zones) hints += z.button.code == kHintCode ? 1 : 0;
        EXPECT_EQ(hints, 5);
        EXPECT_EQ(f.app.message_until, f.app.message_from + c.one_line_ms);
    }
}

TEST(Painter, FitsTextByNarrowingThenCutting) {
    RecordingCanvas c(800, 600);
    Painter p(c, 1.0);
    // Font 0 is 14 px high: 7 px a character. Ten characters are 70 px.
    p.text(0, 0, 63, 20, "abcdefghij", Rgba{}, 0, 'l');  // 10 % too wide: narrowed to 90 %
    ASSERT_EQ(c.texts().size(), 1u);
    EXPECT_EQ(c.texts()[0].font.width_percent, 90);
    EXPECT_EQ(c.texts()[0].drawn, "abcdefghij");
    p.text(0, 0, 35, 20, "abcdefghij", Rgba{}, 0, 'l');  // twice too wide: cut, not narrowed
    EXPECT_EQ(c.texts()[1].font.width_percent, 100);
    EXPECT_NE(c.texts()[1].drawn.find("\xE2\x80\xA6"), std::string::npos);
    p.text(0, 0, 0, 20, "x", Rgba{}, 0, 'l');
    p.text(0, 0, 50, 20, "", Rgba{}, 0, 'l');
    EXPECT_EQ(c.texts().size(), 2u);
    // A figure is never cut: twice too wide, it is narrowed to half its width.
    p.figure(0, 0, 35, 20, "1,234.50", Rgba{}, 0, 'r');
    EXPECT_EQ(c.texts()[2].drawn, "1,234.50");
    EXPECT_LE(c.texts()[2].font.width_percent, 62);
    p.figure(0, 0, 63, 20, "1,23,456.5", Rgba{}, 0, 'r');  // 10 % too wide: as any text
    EXPECT_EQ(c.texts()[3].font.width_percent, 90);
    c.clear();
    // Wrapping: blanks break words, line feeds lines; the last allowed line takes the rest.
    EXPECT_EQ(p.wrap_text(0, 0, 1000, 20, 1, "one two three", Rgba{}, 0), 1);
    EXPECT_EQ(c.texts().back().text, "one two three");
    EXPECT_EQ(p.wrap_text(0, 0, 10, 20, 5, "a  b\nc", Rgba{}, 0), 3);
    // Scale 1.5: a fill of (1,1,1,1) covers device (2,2)-(3,3).
    RecordingCanvas d(100, 100);
    Painter q(d, 1.5);
    q.fill(1, 1, 1, 1, Rgba{});
    EXPECT_EQ(d.fills()[0].rect, (DeviceRect{2, 2, 3, 3}));
}

}  // namespace

namespace {

TEST(Companies, CurrentPeriodOnEntering) {
    struct Case {
        int32_t fy, books, today, from, to;
    } cases[] = {
        {20260401, 20260401, 20270115, 20260401, 20270331},
        {20260401, 20270110, 20270115, 20270110, 20270331},
        {20260401, 20260401, 20280520, 20280401, 20290331},
        {20260101, 20260101, 20261231, 20260101, 20261231},
        {20260401, 20260401, 20260401, 20260401, 20270331},
    };
    for (const auto& c : cases) {
        auto [from, to] = period_for(c.fy, c.books, c.today);
        EXPECT_EQ(from, c.from) << c.today;
        EXPECT_EQ(to, c.to) << c.today;
    }
}

TEST(Companies, OpenEnterShutAndRefusals) {
    Frame f;
    f.app.hooks.company_list = [](App&) { return std::make_unique<Probe>("Select Company"); };
    f.app.hooks.home = [](App&) { return std::make_unique<Probe>("Home"); };
    CompanyInfo info;
    info.name = "Sharma Traders";
    const std::string file = Books::create_company(f.dir.file("Data"), info, 0);
    f.app.push(std::make_unique<Probe>("Select Company"));

    f.app.open_company(file);
    EXPECT_TRUE(f.app.company_open);
    ASSERT_EQ(f.app.screens.size(), 1u);
    EXPECT_EQ(f.app.top()->title(), "Home");
    EXPECT_EQ(f.app.period_from, 20260401);
    EXPECT_EQ(f.app.period_to, 20270331);
    EXPECT_TRUE(f.app.online_company_id.empty());
    EXPECT_NO_THROW(f.app.require("enter_vouchers"));

    // A local open drops an online link left in the file; an online open keeps the one given.
    f.app.books.set_meta("sync_company", "co-77");
    f.app.open_company(file);
    EXPECT_EQ(f.app.books.meta("sync_company"), "");
    f.app.books.set_meta("sync_company", "co-77");
    f.app.open_company(file, OnlineLink{"co-77", "viewer", {"view_reports"}});
    EXPECT_EQ(f.app.books.meta("sync_company"), "co-77");
    EXPECT_EQ(f.app.online_company_id, "co-77");
    EXPECT_TRUE(f.app.can("view_reports"));
    EXPECT_FALSE(f.app.can("enter_vouchers"));
    Voucher v;
    v.vtype = f.app.books.vtype_by_name("Journal")->id;
    v.date = 20260410;
    v.entries = {LedgerEntry{0, f.app.books.ledger_by_name("Cash")->id, 100, {}, {}, {}},
                 LedgerEntry{0, f.app.books.ledger_by_name("Sales")->id, -100, {}, {}, {}}};
    try {
        f.app.books.save_voucher(v);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Your role (Viewer (reports only)) cannot enter vouchers in this company");
    }

    f.app.shut_company();
    EXPECT_FALSE(f.app.company_open);
    EXPECT_FALSE(f.app.books.db.is_open());
    EXPECT_EQ(f.app.top()->title(), "Select Company");
    EXPECT_TRUE(f.app.online_company_id.empty());

    // A file that cannot be opened ends on a fresh company list with the reason in red.
    f.app.open_company(f.dir.file("missing/books.db"));
    EXPECT_FALSE(f.app.company_open);
    EXPECT_EQ(f.app.top()->title(), "Select Company");
    EXPECT_TRUE(f.app.message_error);
    EXPECT_NE(f.app.message_text.find("does not exist"), std::string::npos);
}

}  // namespace

namespace {

// A screen whose key handler closes every screen and leaves the key unused.
struct Vanishing : Probe {
    bool key(const Key&) override {
        app->retire_all();
        return false;
    }
};

TEST(Dispatch, AGlobalKeyAfterTheStackEmptiedItselfIsSafe) {
    Frame f;
    f.app.company_open = true;
    f.app.push(std::make_unique<Vanishing>());
    f.app.key(vkey(vk::F1, false, true));  // Alt+F1 away from Home offers Alt+F5 to the top screen
    EXPECT_TRUE(f.app.screens.empty());
    EXPECT_EQ(f.app.message_text, "No detailed view on this screen");
}

}  // namespace

}  // namespace app_frame_test
