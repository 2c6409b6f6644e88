#pragma once
// A long call run a slice at a time on its caller's behalf: the call runs on a thread of its
// own, but only while the caller waits in resume(), and hands the turn back at each pause(), so
// the two never run at once and whatever the call touches (the books, the fonts) is touched as
// if by the caller. Lets a document that draws itself in one go be written under a progress box.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class SteppedCall {
public:
    explicit SteppedCall(std::function<void(SteppedCall&)> body);
    // A call not finished is stopped: its pause() throws, so it unwinds, and its thread is joined.
    ~SteppedCall();
    SteppedCall(const SteppedCall&) = delete;
    SteppedCall& operator=(const SteppedCall&) = delete;

    // Runs the call to its next pause or its end: true while it has more to do. What the call
    // throws comes out here.
    bool resume();
    // Inside the call: hands the turn back to resume()'s caller until the next resume.
    void pause();

private:
    // Thrown by pause() when the call is being stopped; caught where the call's thread starts.
    struct Stopped {};
    void run();

    std::function<void(SteppedCall&)> body_;
    std::mutex mutex_;
    std::condition_variable turn_changed_;
    bool callee_turn_ = false;
    bool started_ = false, finished_ = false, stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};
