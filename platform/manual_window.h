#pragma once
// A window for tests, with no display: time stands still until the test moves it, timers fire
// when the test says so, posted work waits until the test runs it, and invalidations are only
// counted. Key presses, clicks, wheel turns and paints are handed to the handler on request.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window.h"

class ManualWindow : public Window {
public:
    explicit ManualWindow(double scale = 1.0);

    // Window. run() sets the handler, then runs posted functions as they arrive (from any
    // thread) until quit() and gives the exit code; post() and quit() may be called from any
    // thread, everything else from the test's thread.
    int run(WindowHandler& handler) override;
    void quit(int code) override;
    void invalidate() override { ++invalidations_; }
    void set_timer(int id, int ms) override;
    void kill_timer(int id) override;
    void post(std::function<void()> fn) override;
    double scale() const override { return scale_; }
    void set_maximized(bool on) override;
    bool maximized() const override { return maximized_; }
    void minimize() override { ++minimize_count_; }
    std::string clipboard_text() override { return clipboard_; }
    void set_clipboard_text(const std::string& utf8) override { clipboard_ = utf8; }
    uint32_t ticks() const override { return static_cast<uint32_t>(now_); }

    // The handler that fire(), advance(), key() and the others deliver to (run() sets it too).
    void set_handler(WindowHandler* handler) { handler_ = handler; }
    void set_scale(double scale) { scale_ = scale; }

    // Timers. A period below 10 ms runs at 10 ms, as the system timer does; period() is the
    // one asked for.
    bool timer_running(int id) const { return timers_.count(id) != 0; }
    int timer_period(int id) const;          // 0 when the timer is not running
    std::vector<int> running_timers() const;  // ids in ascending order
    // Delivers the timer now when it is running (its next expiry then counts from now).
    bool fire(int id);
    // Moves the clock on by ms, delivering every expiry on the way in time order (timers that
    // expire together in the order they were started), with ticks() at each expiry's time.
    void advance(uint32_t ms);

    // Runs the posted functions, also those posted while they run; gives how many ran.
    size_t run_posted();
    size_t posted_waiting() const;

    int invalidations() const { return invalidations_; }
    void reset_invalidations() { invalidations_ = 0; }
    int minimize_count() const { return minimize_count_; }
    bool quit_called() const;
    int exit_code() const;

    // Hands input and a paint to the handler.
    void key(const KeyPress& key);
    void click(int device_x, int device_y);
    void wheel(int notches);
    void close();
    void paint(Canvas& canvas);

private:
    struct Timer {
        int period = 0;
        uint64_t due = 0;
        uint64_t started = 0;  // start order, to break ties
    };
    WindowHandler& handler();

    double scale_;
    WindowHandler* handler_ = nullptr;
    uint64_t now_ = 0;
    uint64_t start_counter_ = 0;
    std::map<int, Timer> timers_;
    int invalidations_ = 0;
    int minimize_count_ = 0;
    bool maximized_ = true;
    std::string clipboard_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> posted_;
    bool quit_ = false;
    int exit_code_ = 0;
};
