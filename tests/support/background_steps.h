#pragma once
// Lets a test wait for the App's background steps: their completions are posted to the manual
// window, which runs them only when the test says so.
#include <chrono>
#include <functional>
#include <thread>

#include "platform/manual_window.h"

// Runs the posted work until done answers true; false after about ten seconds.
inline bool run_until(ManualWindow& window, const std::function<bool()>& done) {
    for (int i = 0; i < 10000; ++i) {
        window.run_posted();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
