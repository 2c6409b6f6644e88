/*
 * Exercises ManualWindow, whose clock moves only when the test calls advance, so timers, posted
 * work and input can be checked without real time or a display. A Recorder handler notes each
 * timer expiry with the window's ticks, and each input as text; the fixture links the window and
 * recorder before every test body. The tests expect timers to fire in time order with ties in
 * start order, a restarted timer to count from the restart, and posted work to wait until
 * run_posted or run serves it.
 */
#include "platform/manual_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/recording_canvas.h"

namespace manual_window_test {

namespace {

// Remembers what the window delivered, with the clock at each timer expiry.
struct Recorder : WindowHandler {
    // Set by the fixture so on_timer can read the clock at the moment a timer fires.
    ManualWindow* window = nullptr;
    std::vector<std::pair<int, uint32_t>> timers;  // (id, ticks)
    std::vector<std::string> events;
    // An optional hook run after each expiry is recorded, so a test can stop or start timers from
    // inside an expiry.
    std::function<void(int)> on_timer_do;

    void on_key(const KeyPress& k) override { events.push_back("key " + std::to_string(k.vk)); }
    void on_click(int x, int y) override { events.push_back("click " + std::to_string(x) + "," + std::to_string(y)); }
    void on_wheel(int n) override { events.push_back("wheel " + std::to_string(n)); }
    void on_timer(int id) override {
        timers.push_back({id, window->ticks()});
        if (on_timer_do) on_timer_do(id);
    }
    // Draws a known string, so a test can find it on a RecordingCanvas.
    void on_paint(Canvas& c) override { c.text(DeviceRect{0, 0, 100, 20}, "painted", FontSpec{}, Rgba{}, 'l'); }
    void on_close() override { events.push_back("close"); }
};

class ManualWindowTest : public ::testing::Test {
protected:
    ManualWindowTest() {
        recorder.window = &window;
        window.set_handler(&recorder);
    }
    ManualWindow window;
    Recorder recorder;
};

TEST_F(ManualWindowTest, TimersFireInTimeOrder) {
    window.set_timer(3, 20000);
    window.set_timer(1, 3500);
    window.set_timer(6, 30);
    // Listed by id in ascending order, not in start order.
    EXPECT_EQ(window.running_timers(), (std::vector<int>{1, 3, 6}));
    EXPECT_EQ(window.timer_period(1), 3500);
    // An id that was never started reports a period of 0.
    EXPECT_EQ(window.timer_period(2), 0);

    window.advance(29);
    EXPECT_TRUE(recorder.timers.empty());
    window.advance(1);
    EXPECT_EQ(recorder.timers, (std::vector<std::pair<int, uint32_t>>{{6, 30}}));

    window.kill_timer(6);
    recorder.timers.clear();
    window.advance(20000 - 30);
    // Timer 1 every 3500 ms: 3500 ... 17500, then timer 3 at 20000.
    std::vector<std::pair<int, uint32_t>> expected;
    // The sixth expiry of timer 1 would be 21000, past the end at 20000.
    for (uint32_t t = 3500; t <= 17500; t += 3500) expected.push_back({1, t});
    expected.push_back({3, 20000});
    EXPECT_EQ(recorder.timers, expected);
    EXPECT_EQ(window.ticks(), 20000u);
}

TEST_F(ManualWindowTest, RestartingARunningTimerReplacesIt) {
    window.set_timer(2, 600);
    window.advance(500);
    window.set_timer(2, 600);  // a key 500 ms later pushes the expiry back
    window.advance(500);
    EXPECT_TRUE(recorder.timers.empty());
    window.advance(100);
    // The restart at 500 moves the expiry to 500 + 600 = 1100, not 600.
    EXPECT_EQ(recorder.timers, (std::vector<std::pair<int, uint32_t>>{{2, 1100}}));
    window.set_timer(2, 200);
    EXPECT_EQ(window.timer_period(2), 200);
    EXPECT_EQ(window.running_timers(), (std::vector<int>{2}));
}

TEST_F(ManualWindowTest, HandlerMayStopOrStartTimersWhileTimeMoves) {
    // A one-shot timer: stopped by its own expiry, as the App's timers 2 and 7 are.
    recorder.on_timer_do = [&](int id) {
        window.kill_timer(id);
        if (id == 7) window.set_timer(8, 10);
    };
    window.set_timer(7, 30);
    window.set_timer(9, 5);  // below the shortest period: runs at 10 ms
    EXPECT_EQ(window.timer_period(9), 5);
    window.advance(1000);
    // Timer 9 fires at 10 and stops. Timer 7 fires at 30, stops and starts 8, which fires at 30 +
    // 10 = 40. Nothing is left running.
    EXPECT_EQ(recorder.timers, (std::vector<std::pair<int, uint32_t>>{{9, 10}, {7, 30}, {8, 40}}));
    EXPECT_TRUE(window.running_timers().empty());
}

TEST_F(ManualWindowTest, TimersDueTogetherFireInStartOrder) {
    window.set_timer(5, 100);
    window.set_timer(4, 100);
    window.advance(100);
    // Both are due at 100, and 5 fires first because it was started first, even though its id is
    // higher.
    EXPECT_EQ(recorder.timers, (std::vector<std::pair<int, uint32_t>>{{5, 100}, {4, 100}}));
}

TEST_F(ManualWindowTest, FireDeliversOnlyRunningTimers) {
    EXPECT_FALSE(window.fire(4));
    window.set_timer(4, 400);
    window.advance(300);
    // At tick 300, fire delivers the running timer and restarts its count, so the next expiry is
    // at 700; an id that is not running returns false.
    EXPECT_TRUE(window.fire(4));
    EXPECT_EQ(recorder.timers.size(), 1u);
    window.advance(399);  // the next expiry counts from the fired one
    EXPECT_EQ(recorder.timers.size(), 1u);
    window.advance(1);
    EXPECT_EQ(recorder.timers.size(), 2u);
}

TEST_F(ManualWindowTest, PostedWorkWaitsForTheTest) {
    std::vector<int> order;
    window.post([&] {
        order.push_back(1);
        window.post([&] { order.push_back(3); });  // posted while running: runs in the same call
    });
    std::thread other([&] { window.post([&] { order.push_back(2); }); });
    other.join();
    EXPECT_EQ(window.posted_waiting(), 2u);
    EXPECT_TRUE(order.empty());
    // Three ran: the two that were waiting, and the one posted by the first while it ran. Item 2
    // runs before item 3 because it was posted earlier.
    EXPECT_EQ(window.run_posted(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(window.run_posted(), 0u);
}

TEST_F(ManualWindowTest, RunServesPostsFromOtherThreadsUntilQuit) {
    std::atomic<int> ran{0};
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) window.post([&] { ++ran; });
        window.post([&] { window.quit(7); });
    });
    Recorder other;
    other.window = &window;
    // run serves the worker's posts until quit, and returns the code given to quit.
    EXPECT_EQ(window.run(other), 7);
    worker.join();
    EXPECT_EQ(ran.load(), 50);
    EXPECT_TRUE(window.quit_called());
}

TEST_F(ManualWindowTest, CountsInvalidationsAndKeepsWindowState) {
    window.invalidate();
    window.invalidate();
    EXPECT_EQ(window.invalidations(), 2);
    window.reset_invalidations();
    // A fresh window starts maximized, and set_maximized counts one invalidation after the reset.
    EXPECT_TRUE(window.maximized());
    window.set_maximized(false);
    EXPECT_FALSE(window.maximized());
    EXPECT_EQ(window.invalidations(), 1);
    window.minimize();
    EXPECT_EQ(window.minimize_count(), 1);
    EXPECT_EQ(window.clipboard_text(), "");
    window.set_clipboard_text("27AAPFU0939F1ZV");
    EXPECT_EQ(window.clipboard_text(), "27AAPFU0939F1ZV");
    // The scale starts at 1.0 until set_scale changes it.
    EXPECT_DOUBLE_EQ(window.scale(), 1.0);
    window.set_scale(1.5);
    EXPECT_DOUBLE_EQ(window.scale(), 1.5);
}

TEST_F(ManualWindowTest, HandsInputAndPaintsToTheHandler) {
    window.key(KeyPress{13});
    window.click(40, 12);
    window.wheel(-1);
    window.close();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"key 13", "click 40,12", "wheel -1", "close"}));
    RecordingCanvas canvas;
    window.paint(canvas);
    // find_text gives null when no text call drew that string.
    EXPECT_NE(canvas.find_text("painted"), nullptr);
}

}  // namespace

}  // namespace manual_window_test
