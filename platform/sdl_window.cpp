/*
 * Runs one SDL window and its event loop for a WindowHandler. run() waits for an event, drains the
 * queue through dispatch, flushes keys the translator still holds, runs work posted from other
 * threads, and paints at most once if anything invalidated. Timers, posts and invalidations reach
 * the loop as one registered user event type, told apart by code. Each timer carries a generation
 * number, so an expiry of a killed or replaced timer matches nothing. handler_ is set only while
 * run() is active.
 */
#include "platform/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/crash_log.h"
#include "platform/key_translation.h"
#include "platform/program_resources.h"
#include "platform/sdl_canvas.h"

// Example: a 1920x1080 work area at the origin gives a 1632x918 window with its left edge at 144
// and its top at 81.
DeviceRect window_placement(const DeviceRect& work_area, bool maximized) {
    if (maximized) return work_area;
    const int w = work_area.width(), h = work_area.height();
    const int width = w * 85 / 100, height = h * 85 / 100;
    const int left = work_area.left + (w - width) / 2, top = work_area.top + (h - height) / 2;
    return {left, top, left + width, top + height};
}

// Example: at scale 1.5 the header is the top 48 px, and the right 225 px are left to the window
// buttons.
bool header_drags(int x, int y, int client_width, double scale, bool maximized) {
    return !maximized && y >= 0 && y < static_cast<int>(32 * scale) && x < client_width - static_cast<int>(150 * scale);
}

double scale_from_dpi(float dpi) {
    if (!(dpi > 0) || !std::isfinite(dpi)) return 1.0;
    // Examples: 144 dpi gives 1.5. 110 dpi gives 4.58 quarters, rounded to 5, so 1.25. 80 dpi
    // rounds to 0.75 and is raised to 1. The negated test above also turns away NaN.
    return std::max(1.0, std::round(dpi / 96.0 * 4) / 4);
}

namespace {

// code_wake runs posted work, code_timer carries a timer generation in data1, and code_paint only
// wakes the loop, which paints after draining the queue.
enum UserCode { code_wake = 1, code_timer = 2, code_paint = 3 };

Uint32 event_type() {
    // The type is registered once per process, on the first call; the constructor makes that call
    // right after SDL starts.
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

// Timer expiries waiting in the event queue, by timer generation: a periodic timer whose last
// expiry has not been handled yet adds no second one, as system timers coalesce. Kept for the
// life of the process because SDL's timer thread may still touch it while a window closes.
struct PendingTimers {
    std::mutex mutex;
    std::set<uintptr_t> pending;
};
PendingTimers& pending_timers() {
    // Allocated and never freed, so no static destructor can run while a timer thread may still
    // lock it.
    static auto* p = new PendingTimers;
    return *p;
}

Uint32 timer_expired(Uint32 interval, void* param) {
    const auto generation = reinterpret_cast<uintptr_t>(param);
    {
        PendingTimers& p = pending_timers();
        std::lock_guard<std::mutex> lock(p.mutex);
        // insert fails while this generation's event is still queued. Returning interval keeps the
        // timer periodic either way.
        if (!p.pending.insert(generation).second) return interval;
    }
    SDL_Event e{};
    e.type = event_type();
    e.user.code = code_timer;
    e.user.data1 = param;
    SDL_PushEvent(&e);
    return interval;
}

void forget_pending(uintptr_t generation) {
    PendingTimers& p = pending_timers();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.pending.erase(generation);
}

// Generations only grow, so each set_timer call gets a value no earlier timer had; the value
// travels through the timer's void* parameter.
std::atomic<uintptr_t> g_timer_generation{0};

class SdlWindow : public Window {
public:
    explicit SdlWindow(const std::string& title);
    ~SdlWindow() override;

    int run(WindowHandler& handler) override;
    void quit(int code) override;
    void invalidate() override;
    void set_timer(int id, int ms) override;
    void kill_timer(int id) override;
    void post(std::function<void()> fn) override;
    double scale() const override { return scale_; }
    void set_maximized(bool on) override;
    bool maximized() const override { return maximized_; }
    void minimize() override { SDL_MinimizeWindow(window_); }
    std::string clipboard_text() override;
    void set_clipboard_text(const std::string& utf8) override { SDL_SetClipboardText(utf8.c_str()); }
    uint32_t ticks() const override { return SDL_GetTicks(); }

private:
    static SDL_HitTestResult hit_test(SDL_Window* window, const SDL_Point* point, void* data);
    void dispatch(const SDL_Event& e);
    void deliver(const std::vector<KeyPress>& keys);
    void run_posted();
    void paint();
    void set_icon();
    void wake(UserCode code);
    // Window coordinates to device pixels (they differ where the system scales windows).
    void to_device(int& x, int& y) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlCanvas> canvas_;
    WindowHandler* handler_ = nullptr;
    KeyTranslator keys_;
    double scale_ = 1.0;
    // Read by SDL's hit-test callback as well as by the loop. It starts true because the window is
    // created over the whole usable area.
    std::atomic<bool> maximized_{true};
    std::atomic<bool> quit_{false};
    std::atomic<int> exit_code_{0};
    // Tick of the last header drag start; 0 means none.
    uint32_t last_header_press_ = 0;

    struct Timer {
        SDL_TimerID sdl_id;
        uintptr_t generation;
    };
    std::map<int, Timer> timers_;

    std::mutex posted_mutex_;
    std::deque<std::function<void()>> posted_;
    // Set while a code_wake event for posted work is queued, so a burst of posts pushes only one
    // event.
    std::atomic<bool> wake_queued_{false};
    std::atomic<bool> paint_wanted_{false};
};

SdlWindow::SdlWindow(const std::string& title) {
    // A desktop program: keep the compositor, deliver the click that activates the window.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Closing the window is asked once, through on_close, not also as a quit of the program.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("Cannot open the window: ") + SDL_GetError());
    event_type();

    SDL_Rect area{0, 0, 1280, 800};
    // Falls back to the display's whole bounds, and to 1280x800 at the origin if both queries
    // fail.
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) SDL_GetDisplayBounds(0, &area);
    float ddpi = 0, hdpi = 0, vdpi = 0;
    // The vertical dpi decides the scale; it stays 1.0 when SDL cannot tell.
    if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) == 0) scale_ = scale_from_dpi(vdpi);

    window_ = SDL_CreateWindow(title.c_str(), area.x, area.y, area.w, area.h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (!window_) {
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
        throw std::runtime_error("Cannot open the window: " + error);
    }
    // Without a display there is nothing to accelerate: the software renderer draws straight
    // into the window's memory, where a GL renderer would start a whole software GL stack.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (headless) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!headless) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // When the default renderer cannot be made, the software renderer is tried before giving up.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        std::string error = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
        throw std::runtime_error("Cannot open the window: " + error);
    }
    canvas_ = std::make_unique<SdlCanvas>(renderer_);
    SDL_SetWindowMinimumSize(window_, 900, 600);
    // SDL passes this pointer back to hit_test on presses for as long as the window exists.
    SDL_SetWindowHitTest(window_, hit_test, this);
    set_icon();
}

SdlWindow::~SdlWindow() {
    // Timers are removed first so no new expiries are pushed, and their generations are cleared
    // from the shared set.
    for (auto& [id, t] : timers_) {
        SDL_RemoveTimer(t.sdl_id);
        forget_pending(t.generation);
    }
    // The canvas's textures belong to the renderer, so the canvas goes before it.
    canvas_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    // Drops timer, wake and paint events still queued, so they do not reach a later window.
    SDL_FlushEvent(event_type());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
}

void SdlWindow::set_icon() {
    // The icon resource: width and height (32-bit little-endian), then blue, green, red, alpha
    // with the colours multiplied by alpha; the window icon wants plain RGBA.
    std::string_view icon = program_resource("APPICON");
    if (icon.size() < 8) return;
    auto u32 = [&](size_t at) {
        const auto* b = reinterpret_cast<const unsigned char*>(icon.data() + at);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    };
    const uint32_t w = u32(0), h = u32(4);
    // Sizes above 1024, and resources shorter than the pixels they declare, are refused, so every
    // read stays inside the resource.
    if (w == 0 || h == 0 || w > 1024 || h > 1024 || icon.size() < 8 + size_t(w) * h * 4) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, int(w), int(h), 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    const auto* src = reinterpret_cast<const unsigned char*>(icon.data() + 8);
    for (uint32_t y = 0; y < h; ++y) {
        // Rows are addressed by the surface pitch, which may exceed 4 x width.
        auto* row = static_cast<unsigned char*>(s->pixels) + size_t(y) * s->pitch;
        for (uint32_t x = 0; x < w; ++x) {
            const unsigned char* p = src + (size_t(y) * w + x) * 4;
            unsigned a = p[3];
            // Example: 64 at alpha 128 gives (64 x 255 + 64) / 128 = 128; transparent pixels
            // become black.
            auto straight = [a](unsigned c) { return a ? static_cast<unsigned char>(std::min(255u, (c * 255 + a / 2) / a)) : 0; };
            row[x * 4 + 0] = straight(p[2]);
            row[x * 4 + 1] = straight(p[1]);
            row[x * 4 + 2] = straight(p[0]);
            row[x * 4 + 3] = static_cast<unsigned char>(a);
        }
    }
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
}

SDL_HitTestResult SdlWindow::hit_test(SDL_Window*, const SDL_Point* point, void* data) {
    auto* self = static_cast<SdlWindow*>(data);
    int x = point->x, y = point->y, w = 0, h = 0;
    // SDL gives window coordinates, while header_drags works in device pixels like the canvas.
    self->to_device(x, y);
    SDL_GetRendererOutputSize(self->renderer_, &w, &h);
    return header_drags(x, y, w, self->scale_, self->maximized_) ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

void SdlWindow::to_device(int& x, int& y) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    // Example: a 1000x700 window drawn at 2000x1400 maps x = 300 to 600. The 64-bit products keep
    // large coordinates from overflowing.
    if (ww > 0 && wh > 0 && (ww != dw || wh != dh)) {
        x = static_cast<int>(static_cast<int64_t>(x) * dw / ww);
        y = static_cast<int>(static_cast<int64_t>(y) * dh / wh);
    }
}

void SdlWindow::wake(UserCode code) {
    SDL_Event e{};
    e.type = event_type();
    e.user.code = code;
    SDL_PushEvent(&e);
}

int SdlWindow::run(WindowHandler& handler) {
    handler_ = &handler;
    quit_ = false;
    SDL_ShowWindow(window_);
    SDL_StartTextInput();
    invalidate();
    while (!quit_) {
        SDL_Event e;
        if (!SDL_WaitEvent(&e)) break;
        dispatch(e);
        while (!quit_ && SDL_PollEvent(&e)) dispatch(e);
        if (quit_) break;
        // Keys the translator held back are delivered once the queue is empty.
        deliver(keys_.flush());
        run_posted();
        // Painting comes after posted work, so its changes show in this frame. Any number of
        // invalidations since the last paint give one paint.
        if (!quit_ && paint_wanted_.exchange(false)) paint();
    }
    SDL_StopTextInput();
    handler_ = nullptr;
    return exit_code_;
}

void SdlWindow::quit(int code) {
    exit_code_ = code;
    quit_ = true;
    wake(code_wake);
}

void SdlWindow::invalidate() {
    // Only the first invalidation since the last paint pushes an event.
    if (!paint_wanted_.exchange(true)) wake(code_paint);
}

void SdlWindow::deliver(const std::vector<KeyPress>& keys) {
    for (const KeyPress& k : keys) {
        // A key handler may quit; the remaining keys of the batch are then not delivered.
        if (quit_) return;
        handler_->on_key(k);
    }
}

void SdlWindow::dispatch(const SDL_Event& e) {
    // A key waiting to learn whether it typed with AltGr is settled by anything but its text.
    if (e.type != SDL_TEXTINPUT) deliver(keys_.flush());
    if (quit_) return;
    switch (e.type) {
        case SDL_QUIT:
            handler_->on_close();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: handler_->on_close(); break;
                case SDL_WINDOWEVENT_HIT_TEST: {
                    // SDL swallows presses that start a drag, so a double click on the header is
                    // seen as two drag starts close together.
                    const uint32_t now = SDL_GetTicks();
                    // Unsigned subtraction stays correct when the tick counter wraps. A second
                    // drag start within 500 ms maximises and resets, so a third press starts a new
                    // pair.
                    if (last_header_press_ != 0 && now - last_header_press_ <= 500) {
                        last_header_press_ = 0;
                        set_maximized(true);
                    } else {
                        // A press at tick 0 is stored as 1, since 0 means no earlier press.
                        last_header_press_ = now == 0 ? 1 : now;
                    }
                    break;
                }
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SIZE_CHANGED: invalidate(); break;
                default: break;
            }
            break;
        case SDL_DISPLAYEVENT:
            // The usable area may have changed (a panel added, a display gone): a maximised
            // window follows it.
            if (maximized_) set_maximized(true);
            break;
        case SDL_KEYDOWN:
            // A key that closes_window accepts, given its modifiers, goes to on_close instead of
            // the translator.
            if (closes_window(e.key.keysym.sym, e.key.keysym.mod))
                handler_->on_close();
            else
                deliver(keys_.key_down(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod));
            break;
        case SDL_TEXTINPUT: deliver(keys_.text(e.text.text, static_cast<uint16_t>(SDL_GetModState()))); break;
        case SDL_MOUSEBUTTONDOWN:
            // Presses that SDL synthesises from touch are ignored.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                int x = e.button.x, y = e.button.y;
                to_device(x, y);
                handler_->on_click(x, y);
            }
            break;
        case SDL_MOUSEWHEEL: {
            // Flipped wheels report y negated, so it is turned back; positive notches then mean
            // the same direction on either kind.
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (notches != 0) handler_->on_wheel(notches);
            break;
        }
        default:
            if (e.type == event_type()) {
                if (e.user.code == code_timer) {
                    const auto generation = reinterpret_cast<uintptr_t>(e.user.data1);
                    // Cleared before handling, so the next expiry can queue again. If no timer has
                    // this generation, it was killed or replaced, and the event is dropped.
                    forget_pending(generation);
                    for (const auto& [id, t] : timers_)
                        if (t.generation == generation) {
                            handler_->on_timer(id);
                            break;
                        }
                } else if (e.user.code == code_wake) {
                    run_posted();
                }
            }
            break;
    }
}

void SdlWindow::run_posted() {
    // Cleared before taking the queue, so a post made while this work runs pushes a new wake.
    wake_queued_ = false;
    std::deque<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(posted_mutex_);
        work.swap(posted_);
    }
    while (!work.empty() && !quit_) {
        auto fn = std::move(work.front());
        work.pop_front();
        fn();
    }
    if (!work.empty()) {  // quit came first: what is left waits, as it would in the queue
        std::lock_guard<std::mutex> lock(posted_mutex_);
        // Pushed to the front in reverse, so the unrun work keeps its order, ahead of anything
        // posted meanwhile.
        for (auto it = work.rbegin(); it != work.rend(); ++it) posted_.push_front(std::move(*it));
    }
}

void SdlWindow::post(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(posted_mutex_);
        posted_.push_back(std::move(fn));
    }
    if (!wake_queued_.exchange(true)) wake(code_wake);
}

void SdlWindow::set_timer(int id, int ms) {
    // Setting an existing id kills the old timer first, and the fresh generation makes the old
    // timer's queued expiries match nothing.
    kill_timer(id);
    const uintptr_t generation = ++g_timer_generation;
    // As system timers do, a period below 10 ms runs at 10 ms.
    SDL_TimerID sdl_id = SDL_AddTimer(static_cast<Uint32>(std::max(ms, 10)), timer_expired, reinterpret_cast<void*>(generation));
    // If SDL cannot add the timer, the id stays unset.
    if (sdl_id) timers_[id] = {sdl_id, generation};
}

void SdlWindow::kill_timer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    SDL_RemoveTimer(it->second.sdl_id);
    forget_pending(it->second.generation);  // an expiry already queued finds no timer and is dropped
    timers_.erase(it);
}

void SdlWindow::set_maximized(bool on) {
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect b;
    // Without the display's usable bounds nothing changes, maximized_ included.
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &b) != 0) return;
    maximized_ = on;
    DeviceRect p = window_placement({b.x, b.y, b.x + b.w, b.y + b.h}, on);
    SDL_SetWindowSize(window_, p.width(), p.height());
    SDL_SetWindowPosition(window_, p.left, p.top);
    invalidate();
}

std::string SdlWindow::clipboard_text() {
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    std::string s = text;
    SDL_free(text);
    return s;
}

void SdlWindow::paint() {
    // paint_frame clears to black before on_paint and presents afterwards, even when on_paint
    // throws.
    canvas_->paint_frame([this](Canvas& canvas) {
        try {
            handler_->on_paint(canvas);
        } catch (const std::exception& e) {
            // A paint failure is logged, never shown; what was drawn so far is still presented.
            set_last_action(std::string("paint: ") + e.what());
            write_crash_line("PAINT ERROR", 0, nullptr);
        }
    });
}

}  // namespace

std::unique_ptr<Window> make_sdl_window(const std::string& title) { return std::make_unique<SdlWindow>(title); }
