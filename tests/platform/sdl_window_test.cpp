/*
 * Tests the pure window rules (placement, header dragging, DPI scale) as plain functions, then
 * runs a real SDL window headless on the offscreen video driver. The smoke run threads one chain
 * through the whole loop. The first paint arms timer 1, and the timer starts a thread that posts
 * work back onto the loop. That work queues Ctrl+A, a text event and Alt+F4 in SDL's queue. The
 * close handler then quits with 3, which run must return.
 */
#include "platform/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/program_resources.h"

namespace sdl_window_test {

namespace {

TEST(WindowRules, RestoredWindowIs85PercentCentred) {
    struct Case {
        DeviceRect area;
        bool maximized;
        DeviceRect expected;
    };
    // Sizes are cut, not rounded. On 1920x1040 the width is 1632 (0.85 of 1920) and the left is
    // (1920-1632)/2 = 144. For the 1366-wide area, 1161.1 gives 1161 and the 102.5 offset gives
    // 102. The height of 728 gives 618.8, cut to 618. Offsets count from the area's own top and
    // left.
    const Case cases[] = {
        {{0, 0, 1920, 1040}, false, {144, 78, 144 + 1632, 78 + 884}},
        {{0, 0, 1920, 1040}, true, {0, 0, 1920, 1040}},
        {{0, 40, 1366, 768}, false, {102, 40 + 55, 102 + 1161, 40 + 55 + 618}},  // a panel at the top
        {{1920, 0, 3840, 1080}, false, {1920 + 144, 81, 1920 + 144 + 1632, 81 + 918}},  // second display
    };
    for (const Case& c : cases) EXPECT_EQ(window_placement(c.area, c.maximized), c.expected);
}

TEST(WindowRules, HeaderDragsOnlyTheRestoredWindow) {
    struct Case {
        int x, y, width;
        double scale;
        bool maximized;
        bool drags;
    };
    // At scale 1 the header is rows 0 to 31 and the window buttons take the last 150 pixels, from
    // 1632-150 = 1482. At 1.5 both grow: 48 rows, and buttons from 1632-225 = 1407.
    const Case cases[] = {
        {10, 10, 1632, 1.0, false, true},   {10, 31, 1632, 1.0, false, true},   {10, 32, 1632, 1.0, false, false},
        {1481, 5, 1632, 1.0, false, true},  {1482, 5, 1632, 1.0, false, false},  // the window buttons
        {10, 10, 1632, 1.0, true, false},   // maximised: the header cannot drag
        {10, 47, 1632, 1.5, false, true},   {10, 48, 1632, 1.5, false, false},   {1407, 5, 1632, 1.5, false, false},
        {10, -1, 1632, 1.0, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(header_drags(c.x, c.y, c.width, c.scale, c.maximized), c.drags) << c.x << "," << c.y << " scale " << c.scale;
}

// The ratio to 96 dpi lands on quarter steps: 163.2 is 1.7 times 96 and gives 1.75. Zero or
// negative dpi falls back to 1.0.
TEST(WindowRules, ScaleFromDisplayDpi) {
    EXPECT_DOUBLE_EQ(scale_from_dpi(96), 1.0);
    EXPECT_DOUBLE_EQ(scale_from_dpi(144), 1.5);
    EXPECT_DOUBLE_EQ(scale_from_dpi(120), 1.25);
    EXPECT_DOUBLE_EQ(scale_from_dpi(91.8f), 1.0);   // a physical 92 dpi screen is not made smaller
    EXPECT_DOUBLE_EQ(scale_from_dpi(163.2f), 1.75);
    EXPECT_DOUBLE_EQ(scale_from_dpi(0), 1.0);
    EXPECT_DOUBLE_EQ(scale_from_dpi(-1), 1.0);
}

// Draws a frame, then pushes keys through SDL's own queue and quits on Alt+F4.
struct SmokeHandler : WindowHandler {
    // Must be set before run, since every callback below calls into the window.
    Window* window = nullptr;
    int paints = 0;
    int canvas_width = 0, canvas_height = 0;
    int text_width = 0;
    std::vector<KeyPress> keys;
    std::vector<int> timers;
    bool posted_ran = false;
    bool closed = false;
    // Started inside on_timer and still running when run returns, so the test joins it before the
    // handler is destroyed.
    std::thread poster;

    void on_paint(Canvas& c) override {
        ++paints;
        canvas_width = c.width();
        canvas_height = c.height();
        c.fill(DeviceRect{0, 0, c.width(), c.height()}, Rgba{244, 246, 250, 255});
        // Draws outside this band, above 56 and in the last 28 rows, are cut off until clear_clip.
        c.clip(DeviceRect{0, 56, c.width(), c.height() - 28});
        c.text(DeviceRect{44, 0, 164, 32}, "Bexla ERP", FontSpec{15, 600}, Rgba{0, 74, 173, 255}, 'l');
        c.text(DeviceRect{10, 60, 60, 80}, "\xE2\x82\xB9 1,23,456.00 \xE2\x80\x94 \xE2\x9C\x95", FontSpec{12, 400, true, 82},
               Rgba{15, 30, 54, 255}, 'r');
        c.clear_clip();
        // The logo resource holds blue, green, red, alpha; the canvas takes red first.
        std::string_view logo = program_resource("LOGOC");
        // Takes an 8-byte header and then 304 by 240 four-byte pixels; a resource of any other
        // size is not drawn.
        if (logo.size() == 8 + 304 * 240 * 4) {
            std::vector<uint8_t> rgba(logo.begin() + 8, logo.end());
            for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
            c.picture(DeviceRect{12, 5, 39, 27}, 304, 240, rgba.data());
        }
        text_width = c.measure("Bexla ERP", FontSpec{15, 600});
        // Armed on the first paint only, because the posted work invalidates and repaints; the
        // test expects timer 1 exactly once.
        if (paints == 1) window->set_timer(1, 10);
    }
    void on_timer(int id) override {
        timers.push_back(id);
        // Killed at once so it fires a single time and starts just one poster thread.
        window->kill_timer(id);
        // Work posted from another thread runs on the loop's thread, then the keys follow.
        poster = std::thread([this] {
            // Runs on the loop's thread, so the events pushed here are read after it returns.
            window->post([this] {
                posted_ran = true;
                window->invalidate();
                // Arrives as KeyPress 65 with ctrl set.
                push_key(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL);
                SDL_Event text{};
                text.type = SDL_TEXTINPUT;
                SDL_strlcpy(text.text.text, "x", sizeof text.text.text);
                SDL_PushEvent(&text);
                // Alt+F4 ends as on_close, not as a key, so the test sees only two keys.
                push_key(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
            });
        });
    }
    // Goes through SDL's queue so the window translates it like real input.
    static void push_key(SDL_Keycode key, SDL_Scancode sc, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    void on_key(const KeyPress& k) override { keys.push_back(k); }
    void on_click(int, int) override {}
    void on_wheel(int) override {}
    void on_close() override {
        closed = true;
        // The 3 is what run returns; the test checks it.
        window->quit(3);
    }
};

TEST(SdlWindow, RunsHeadlessPaintsAndQuits) {
    // Set before the window is made so SDL picks the offscreen and dummy drivers.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<Window> window;
    try {
        window = make_sdl_window("Bexla ERP");
    } catch (const std::runtime_error& e) {
        // Without a usable video driver the test is skipped rather than failed.
        GTEST_SKIP() << "no SDL video here: " << e.what();
    }
    EXPECT_DOUBLE_EQ(window->scale(), 1.0);
    EXPECT_TRUE(window->maximized());
    window->set_maximized(false);
    EXPECT_FALSE(window->maximized());
    // Put back to maximized before run.
    window->set_maximized(true);
    window->set_clipboard_text("27AAPFU0939F1ZV");
    EXPECT_EQ(window->clipboard_text(), "27AAPFU0939F1ZV");
    const uint32_t start = window->ticks();

    SmokeHandler handler;
    handler.window = window.get();
    EXPECT_EQ(window->run(handler), 3);
    // A std::thread destroyed while still joinable ends the program, so join it first.
    if (handler.poster.joinable()) handler.poster.join();

    EXPECT_GE(handler.paints, 1);
    EXPECT_GT(handler.canvas_width, 0);
    EXPECT_GT(handler.canvas_height, 0);
    EXPECT_GT(handler.text_width, 0);
    EXPECT_EQ(handler.timers, std::vector<int>{1});
    EXPECT_TRUE(handler.posted_ran);
    ASSERT_EQ(handler.keys.size(), 2u);
    EXPECT_EQ(handler.keys[0], (KeyPress{65, 0, true, false, false}));
    EXPECT_EQ(handler.keys[1], (KeyPress{0, u'x', false, false, false}));
    EXPECT_TRUE(handler.closed);
    EXPECT_GE(window->ticks(), start);
}

}  // namespace

}  // namespace sdl_window_test
