/*
 * Paints program frames into memory. Impl owns an ARGB surface, a software renderer drawing into
 * it, and an SdlCanvas over that renderer; paint() hands each frame to the canvas.
 */
#include "platform/memory_screen.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "platform/sdl_canvas.h"

struct MemoryScreen::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlCanvas> canvas;

    // Everything is freed in reverse order of making: the canvas before the renderer it uses, and
    // the renderer before the surface it draws into.
    ~Impl() {
        canvas.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

MemoryScreen::MemoryScreen(int width, int height) : impl_(std::make_unique<Impl>()) {
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (impl_->surface) impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
    // A failed surface or renderer both end here. impl_ is already built, so its destructor frees
    // whatever was made.
    if (!impl_->renderer) throw std::runtime_error(std::string("Cannot draw into memory: ") + SDL_GetError());
    impl_->canvas = std::make_unique<SdlCanvas>(impl_->renderer);
}

MemoryScreen::~MemoryScreen() = default;

void MemoryScreen::paint(const std::function<void(Canvas&)>& draw) { impl_->canvas->paint_frame(draw); }
