#pragma once
// The real program window, over SDL2: one borderless window over the usable area of the
// display, which the header drags while it is not maximised. Runs with a display or headless
// (SDL_VIDEODRIVER=offscreen, drawing with the software renderer).
#include <memory>
#include <string>

#include "platform/canvas.h"
#include "platform/window.h"

// Opens the window (hidden until run() shows it). Throws std::runtime_error when SDL cannot
// start or make a window.
std::unique_ptr<Window> make_sdl_window(const std::string& title);

// Where the window stands on a display's usable area: all of it when maximised, otherwise
// 85 % of its width and height (integer arithmetic), centred.
DeviceRect window_placement(const DeviceRect& work_area, bool maximized);

// True where a press drags the window: only while it is not maximised, in the header
// (0 <= y < int(32 x scale)) left of the window buttons (x < width - int(150 x scale)).
bool header_drags(int x, int y, int client_width, double scale, bool maximized);

// Device pixels per logical pixel from the display's dots per inch: dpi / 96 to the nearest
// quarter, never below 1 (X11 reports physical dots per inch, which are rarely a round step);
// 1.0 when the display does not tell.
double scale_from_dpi(float dpi);
