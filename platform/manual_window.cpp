/*
 * A display-free window for tests. It keeps a clock in milliseconds (now_), a map of timers keyed
 * by id, each with its period, due time and start order, and a queue of posted functions. Timer
 * calls and deliveries run on the test's thread without locking. Only the posted queue and the
 * quit state sit behind mutex_. advance() delivers expiries one at a time in due order, moving the
 * clock to each before calling the handler, and run_posted() drains the queue without waiting.
 */
#include "platform/manual_window.h"

#include <algorithm>
#include <stdexcept>

namespace {
// Every reschedule uses at least this. A timer set to 0 ms therefore expires every 10 ms, instead
// of making advance() deliver it at the same instant without end.
constexpr int shortest_period = 10;
}

ManualWindow::ManualWindow(double scale) : scale_(scale) {}

WindowHandler& ManualWindow::handler() {
    // Each delivery goes through here, so a test that gave neither set_handler() nor run() a
    // handler gets a logic_error instead of a null call.
    if (!handler_) throw std::logic_error("ManualWindow: no handler set");
    return *handler_;
}

int ManualWindow::run(WindowHandler& handler) {
    handler_ = &handler;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        if (posted_.empty()) {
            // A wakeup with nothing posted, spurious or from quit(), loops back, so quit_ and the
            // queue are checked again.
            wake_.wait(lock);
            continue;
        }
        auto fn = std::move(posted_.front());
        posted_.pop_front();
        // The lock is released while fn runs, so fn may call post() or quit(), which take mutex_
        // themselves.
        lock.unlock();
        fn();
        lock.lock();
    }
    return exit_code_;
}

void ManualWindow::quit(int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    exit_code_ = code;
    wake_.notify_all();
}

bool ManualWindow::quit_called() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return quit_;
}

int ManualWindow::exit_code() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return exit_code_;
}

void ManualWindow::set_timer(int id, int ms) {
    Timer& t = timers_[id];
    t.period = ms;
    // Setting a running id restarts it: the due time counts from now, and the start order is
    // renewed. For example, at now 100 with 3 ms, it is due at 110.
    t.due = now_ + std::max(ms, shortest_period);
    t.started = start_counter_++;
}

void ManualWindow::kill_timer(int id) { timers_.erase(id); }

int ManualWindow::timer_period(int id) const {
    auto it = timers_.find(id);
    return it == timers_.end() ? 0 : it->second.period;
}

std::vector<int> ManualWindow::running_timers() const {
    std::vector<int> ids;
    for (const auto& [id, t] : timers_) ids.push_back(id);
    return ids;
}

bool ManualWindow::fire(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    // The next expiry is set before the handler runs, so the handler may kill or reset this timer.
    it->second.due = now_ + std::max(it->second.period, shortest_period);
    handler().on_timer(id);
    return true;
}

void ManualWindow::advance(uint32_t ms) {
    const uint64_t end = now_ + ms;
    for (;;) {
        // The next expiry is looked for afresh each time: the handler may start, restart or
        // kill timers while it runs.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due > end) continue;
            if (next == timers_.end() || it->second.due < next->second.due ||
                (it->second.due == next->second.due && it->second.started < next->second.started))
                next = it;
        }
        if (next == timers_.end()) break;
        // Expiries due exactly at end are delivered. For example, with A (30 ms, started first)
        // and B (20 ms), advance(60) delivers B at 20, A at 30, B at 40, then A and B at 60 in
        // start order.
        now_ = next->second.due;
        next->second.due = now_ + std::max(next->second.period, shortest_period);
        handler().on_timer(next->first);
    }
    // The clock reaches end even when nothing fired. ticks() gives its low 32 bits.
    now_ = end;
}

void ManualWindow::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(fn));
    wake_.notify_all();
}

size_t ManualWindow::run_posted() {
    size_t count = 0;
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (posted_.empty()) return count;
            fn = std::move(posted_.front());
            posted_.pop_front();
        }
        fn();
        ++count;
    }
}

size_t ManualWindow::posted_waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return posted_.size();
}

void ManualWindow::set_maximized(bool on) {
    maximized_ = on;
    // Each call counts an invalidation, even when the state does not change.
    invalidate();
}

void ManualWindow::key(const KeyPress& key) { handler().on_key(key); }
void ManualWindow::click(int device_x, int device_y) { handler().on_click(device_x, device_y); }
void ManualWindow::wheel(int notches) { handler().on_wheel(notches); }
void ManualWindow::close() { handler().on_close(); }
void ManualWindow::paint(Canvas& canvas) { handler().on_paint(canvas); }
