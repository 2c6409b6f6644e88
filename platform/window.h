#pragma once
// The one program window and its event loop: keys already translated to virtual-key numbers
// and typed characters, clicks in device pixels, timers by id, work posted from other
// threads, and painting onto a Canvas.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/canvas.h"

// One key press as the window delivers it: vk for a key that does not type (0 for a typed
// character), ch for a typed character (a UTF-16 code unit).
struct KeyPress {
    int vk = 0;
    char16_t ch = 0;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool operator==(const KeyPress&) const = default;
};

class WindowHandler {
public:
    virtual ~WindowHandler() = default;
    virtual void on_key(const KeyPress& key) = 0;
    virtual void on_click(int device_x, int device_y) = 0;
    // Notches: positive away from the user (up).
    virtual void on_wheel(int notches) = 0;
    virtual void on_timer(int id) = 0;
    virtual void on_paint(Canvas& canvas) = 0;
    // The window is asked to close (Alt+F4, the system's close).
    virtual void on_close() = 0;
};

class Window {
public:
    virtual ~Window() = default;
    // Runs the event loop until quit(); gives the exit code.
    virtual int run(WindowHandler& handler) = 0;
    virtual void quit(int code) = 0;
    // Repaints the whole window soon.
    virtual void invalidate() = 0;
    // Starts (or restarts) a timer that fires every ms milliseconds until killed.
    virtual void set_timer(int id, int ms) = 0;
    virtual void kill_timer(int id) = 0;
    // Runs fn on the event loop's thread; callable from any thread.
    virtual void post(std::function<void()> fn) = 0;
    // Device pixels per logical pixel.
    virtual double scale() const = 0;
    virtual void set_maximized(bool on) = 0;
    virtual bool maximized() const = 0;
    virtual void minimize() = 0;
    virtual std::string clipboard_text() = 0;
    virtual void set_clipboard_text(const std::string& utf8) = 0;
    // Milliseconds since an arbitrary start, like the system tick count.
    virtual uint32_t ticks() const = 0;
};
