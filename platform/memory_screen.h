#pragma once
// The program window's drawing without a display: each frame is painted as the window paints
// it (the same canvas, its text shaped, rendered and kept from frame to frame, through the
// software renderer the program uses when it has no display), into memory. What a key costs
// to its frame can then be timed with the text and font work the user waits for.
#include <functional>
#include <memory>

#include "platform/canvas.h"

class MemoryScreen {
public:
    // A screen of that size in device pixels; throws when it cannot be made.
    MemoryScreen(int width, int height);
    ~MemoryScreen();
    MemoryScreen(const MemoryScreen&) = delete;
    MemoryScreen& operator=(const MemoryScreen&) = delete;

    // One frame: cleared, drawn by `draw`, then presented.
    void paint(const std::function<void(Canvas&)>& draw);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
