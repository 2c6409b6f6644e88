#pragma once
// The canvas of the real window: drawing through an SDL renderer, text shaped through SDL_ttf
// in the screen face that fontconfig finds (Indian scripts in their own faces). A narrowed
// font is the same face drawn horizontally scaled; pictures keep premultiplied alpha (or are converted where the renderer cannot blend
// that way) and are area-averaged when drawn smaller than they are.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "platform/canvas.h"
#include "platform/shaped_text.h"

class SdlCanvas : public Canvas {
public:
    // The renderer stays the caller's and must outlive the canvas.
    explicit SdlCanvas(SDL_Renderer* renderer);
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    // Starts a paint: no clip; texts not drawn in the last paint are forgotten.
    void begin_paint();
    // A whole frame: begun, cleared to black, drawn by `draw`, then presented.
    void paint_frame(const std::function<void(Canvas&)>& draw);

    int width() const override;
    int height() const override;
    void fill(const DeviceRect& r, Rgba colour) override;
    int measure(std::string_view utf8, const FontSpec& font) override;
    void text(const DeviceRect& box, std::string_view utf8, const FontSpec& font, Rgba colour, char align) override;
    void picture(const DeviceRect& box, int width, int height, const uint8_t* rgba_premultiplied) override;
    void clip(const DeviceRect& r) override;
    void clear_clip() override;

private:
    SDL_Texture* picture_texture(int width, int height, const uint8_t* pixels, int out_w, int out_h);
    // The part of r that may be drawn on (inside the canvas and the clip); empty when none.
    DeviceRect drawable(const DeviceRect& r) const;
    void apply_clip(const DeviceRect& r);
    void restore_clip();

    SDL_Renderer* renderer_;
    std::optional<DeviceRect> clip_;
    ShapedText shaped_{screen_font_file, false};
    struct CachedPicture {
        SDL_Texture* texture;
        uint64_t used;
    };
    std::map<std::tuple<uint64_t, int, int, int, int>, CachedPicture> pictures_;  // (hash, w, h, out w, out h)
    uint64_t use_counter_ = 0;
    // Rendered texts of this paint and the one before, so a repaint draws without rendering:
    // (text, height, bold, italic, red, green, blue).
    struct CachedText {
        SDL_Texture* texture;
        int width, height, baseline;
        uint64_t paint;
    };
    std::map<std::tuple<std::string, int, bool, bool, uint8_t, uint8_t, uint8_t>, CachedText> texts_;
    uint64_t paint_counter_ = 0;
    std::optional<bool> premultiplied_blending_;
    SDL_BlendMode premultiplied_mode_;
};
