// A call run a slice at a time: it runs only inside resume(), hands the turn back at each pause,
// passes its failure to the caller, and unwinds cleanly when dropped part way.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/stepped_call.h"

namespace stepped_call_test {

TEST(SteppedCall, RunsOnlyInsideResumeAndPausesWhereItIsTold) {
    std::vector<std::string> log;
    SteppedCall call([&](SteppedCall& c) {
        for (int i = 0; i < 3; ++i) {
            log.push_back("slice " + std::to_string(i));
            c.pause();
        }
        log.push_back("end");
    });
    EXPECT_TRUE(log.empty());  // nothing before the first resume
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(call.resume());
        EXPECT_EQ(log.back(), "slice " + std::to_string(i));
    }
    EXPECT_FALSE(call.resume());
    EXPECT_EQ(log.back(), "end");
    EXPECT_FALSE(call.resume());  // a finished call stays finished
}

TEST(SteppedCall, FailuresReachTheCallerAndADroppedCallUnwinds) {
    SteppedCall failing([](SteppedCall& c) {
        c.pause();
        throw std::runtime_error("disk full");
    });
    EXPECT_TRUE(failing.resume());
    try {
        failing.resume();
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "disk full");
    }

    // Dropped part way: what the call holds is let go as it unwinds, on its own thread.
    struct Held {
        bool& gone;
        ~Held() { gone = true; }
    };
    bool gone = false, after_pause = false;
    {
        SteppedCall call([&](SteppedCall& c) {
            Held held{gone};
            c.pause();
            after_pause = true;
        });
        EXPECT_TRUE(call.resume());
        EXPECT_FALSE(gone);
    }
    EXPECT_TRUE(gone);
    EXPECT_FALSE(after_pause);
    // Never resumed: the call never runs.
    bool ran = false;
    { SteppedCall idle([&](SteppedCall&) { ran = true; }); }
    EXPECT_FALSE(ran);
}

}  // namespace stepped_call_test
