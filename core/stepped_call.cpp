/*
 * Runs body_ on its own thread in strict alternation with the caller. callee_turn_, guarded by
 * mutex_ and signalled on turn_changed_, says whose turn it is, and each side flips it and then
 * waits for it to flip back.
 */
#include "core/stepped_call.h"

#include <utility>

SteppedCall::SteppedCall(std::function<void(SteppedCall&)> body) : body_(std::move(body)) {}

SteppedCall::~SteppedCall() {
    if (!started_) return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // An unfinished call is either parked in pause() or has not yet entered body_. stopping_
        // makes the first throw Stopped and the second skip body_, and both end in run() clearing
        // callee_turn_.
        if (!finished_) {
            stopping_ = true;
            callee_turn_ = true;
            turn_changed_.notify_all();
            turn_changed_.wait(lock, [this] { return !callee_turn_; });
        }
    }
    thread_.join();
}

void SteppedCall::run() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        turn_changed_.wait(lock, [this] { return callee_turn_; });
    }
    std::exception_ptr failure;
    try {
        if (!stopping_) body_(*this);
    } catch (const Stopped&) {
    } catch (...) {
        failure = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = failure;
    finished_ = true;
    callee_turn_ = false;
    turn_changed_.notify_all();
}

bool SteppedCall::resume() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (finished_) return false;
    if (!started_) {
        thread_ = std::thread([this] { run(); });
        started_ = true;
    }
    callee_turn_ = true;
    turn_changed_.notify_all();
    turn_changed_.wait(lock, [this] { return !callee_turn_; });
    // Exchanging the failure for null hands it out once, so a later resume() returns false instead
    // of rethrowing.
    if (failure_) {
        std::exception_ptr failure = std::exchange(failure_, nullptr);
        std::rethrow_exception(failure);
    }
    return !finished_;
}

void SteppedCall::pause() {
    std::unique_lock<std::mutex> lock(mutex_);
    callee_turn_ = false;
    turn_changed_.notify_all();
    turn_changed_.wait(lock, [this] { return callee_turn_; });
    if (stopping_) throw Stopped{};
}
