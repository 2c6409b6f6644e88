/*
 * Draws frames through an SDL renderer. Fills, text and pictures are first cut to the part inside
 * both the output and the current clip. Text and pictures then narrow the renderer's clip to that
 * part and restore the canvas clip afterwards. Rendered texts are cached by string, size, style
 * and colour, and begin_paint drops those unused for a whole paint. Pictures are hashed by their
 * pixels and kept as at most 32 textures, evicting the least recently drawn. All cached textures
 * belong to the renderer, so the renderer must outlive the canvas.
 */
#include "platform/sdl_canvas.h"

#include <algorithm>
#include <vector>

#include "platform/text_fit.h"

namespace {

// Zero width or height, or inverted edges, count as empty, and the drawing calls return early on
// them.
bool empty(const DeviceRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// When the rectangles do not meet, the result comes out inverted, which empty() reports as empty.
DeviceRect intersect(const DeviceRect& a, const DeviceRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

SDL_Rect sdl_rect(const DeviceRect& r) { return SDL_Rect{r.left, r.top, r.width(), r.height()}; }

// Makes a 64-bit hash of the bytes with one xor and one multiply per byte; it names a picture in
// the texture cache, so identical pixels share a texture.
uint64_t fnv1a(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Area-averaging resize of premultiplied pixels along one axis: every output pixel is the
// mean of the input it covers, counted by the fraction of each input pixel it covers.
std::vector<float> resample(const std::vector<float>& in, int in_w, int in_h, int out_w, int out_h, bool horizontal) {
    const int in_len = horizontal ? in_w : in_h, out_len = horizontal ? out_w : out_h;
    const int lines = horizontal ? in_h : in_w;
    std::vector<float> out(static_cast<size_t>(horizontal ? out_w * in_h : in_w * out_h) * 4, 0.0f);
    // Each output pixel spans step input pixels. Example: 5 inputs into 2 outputs gives step 2.5;
    // output 0 covers [0, 2.5) and takes inputs 0 and 1 at weight 0.4 each and input 2 at 0.2, and
    // the weights sum to 1.
    const double step = static_cast<double>(in_len) / out_len;
    for (int o = 0; o < out_len; ++o) {
        double from = o * step, to = (o + 1) * step;
        for (int i = static_cast<int>(from); i < in_len && i < to; ++i) {
            // w is the overlap of input pixel i with the output's span; a zero or negative overlap
            // at the span's edge adds nothing.
            double w = std::min<double>(i + 1, to) - std::max<double>(i, from);
            if (w <= 0) continue;
            float wf = static_cast<float>(w / step);
            for (int l = 0; l < lines; ++l) {
                size_t src = horizontal ? (static_cast<size_t>(l) * in_w + i) * 4 : (static_cast<size_t>(i) * in_w + l) * 4;
                // The vertical pass runs on the already narrowed width, so its rows are in_w wide
                // on both sides.
                size_t dst = horizontal ? (static_cast<size_t>(l) * out_w + o) * 4 : (static_cast<size_t>(o) * in_w + l) * 4;
                for (int c = 0; c < 4; ++c) out[dst + c] += in[src + c] * wf;
            }
        }
    }
    return out;
}

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer) : renderer_(renderer) {
    // Premultiplied blending adds the source as is and keeps the destination by one minus source
    // alpha, for colour and alpha alike. Whether the renderer accepts this mode is found when the
    // first picture texture is made.
    premultiplied_mode_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                     SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                     SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

SdlCanvas::~SdlCanvas() {
    for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
    for (auto& [key, p] : pictures_) SDL_DestroyTexture(p.texture);
}

void SdlCanvas::begin_paint() {
    clear_clip();
    ++paint_counter_;
    for (auto it = texts_.begin(); it != texts_.end();) {
        // A text is kept when it was drawn in this paint or the one before. Example: at paint 5, a
        // text last drawn at 4 stays because 4 + 1 is not below 5, while one last drawn at 3 is
        // destroyed.
        if (it->second.paint + 1 < paint_counter_) {
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlCanvas::paint_frame(const std::function<void(Canvas&)>& draw) {
    begin_paint();
    // The blend mode left by earlier fills is set back to replace, so that the clear writes black
    // as is.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    draw(*this);
    // A clip set while drawing does not outlast the frame.
    clear_clip();
    SDL_RenderPresent(renderer_);
}

int SdlCanvas::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlCanvas::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

DeviceRect SdlCanvas::drawable(const DeviceRect& r) const {
    DeviceRect d = intersect(r, DeviceRect{0, 0, width(), height()});
    if (clip_) d = intersect(d, *clip_);
    return d;
}

void SdlCanvas::apply_clip(const DeviceRect& r) {
    SDL_Rect c = sdl_rect(r);
    SDL_RenderSetClipRect(renderer_, &c);
}

void SdlCanvas::restore_clip() {
    // An empty clip removes the renderer's clip, since SDL takes a null rectangle as no clip at
    // all. Nothing is drawn then anyway, because drawable() returns an empty rectangle.
    if (clip_ && !empty(*clip_))
        apply_clip(*clip_);
    else
        SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlCanvas::clip(const DeviceRect& r) {
    clip_ = r;
    restore_clip();
}

void SdlCanvas::clear_clip() {
    clip_.reset();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlCanvas::fill(const DeviceRect& r, Rgba colour) {
    DeviceRect d = drawable(r);
    if (empty(d) || colour.a == 0) return;
    // Opaque colours replace the pixels; any other alpha is blended.
    SDL_SetRenderDrawBlendMode(renderer_, colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    SDL_Rect s = sdl_rect(d);
    SDL_RenderFillRect(renderer_, &s);
}

int SdlCanvas::measure(std::string_view utf8, const FontSpec& spec) { return shaped_.measure(utf8, spec); }

void SdlCanvas::text(const DeviceRect& box, std::string_view utf8, const FontSpec& spec, Rgba colour, char align) {
    if (utf8.empty() || box.width() <= 0 || box.height() <= 0 || colour.a == 0) return;
    DeviceRect area = drawable(box);
    if (empty(area)) return;
    // fit_text cuts the string to the box width using measure; when nothing fits, nothing is
    // drawn.
    std::string drawn = fit_text(utf8, box.width(), [&](std::string_view s) { return measure(s, spec); });
    if (drawn.empty()) return;
    const int size = std::max(1, spec.height);
    const bool bold = spec.weight >= 600;
    // Alpha is left out of the key. The texture is rendered opaque and the alpha mod supplies
    // transparency, so one texture serves every alpha of the same colour.
    auto key = std::make_tuple(drawn, size, bold, spec.italic, colour.r, colour.g, colour.b);
    auto cached = texts_.find(key);
    if (cached == texts_.end()) {
        int baseline = 0;
        SDL_Surface* surface =
            shaped_.render(drawn, size, bold, spec.italic, SDL_Color{colour.r, colour.g, colour.b, 255}, baseline);
        if (!surface) return;
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
        const int w = surface->w, h = surface->h;
        SDL_FreeSurface(surface);
        if (!t) return;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);  // for narrowed fonts: the face scaled horizontally
        cached = texts_.emplace(std::move(key), CachedText{t, w, h, baseline, 0}).first;
    }
    // Stamping the current paint keeps the texture through the next begin_paint.
    cached->second.paint = paint_counter_;
    SDL_Texture* texture = cached->second.texture;
    SDL_SetTextureAlphaMod(texture, colour.a);
    // Only the drawn width is scaled by width_percent. Example: a 200 px texture at 75 percent is
    // drawn 150 px wide. A percent below 1 counts as 1.
    const int text_w = cached->second.width * std::max(1, spec.width_percent) / 100, text_h = cached->second.height;
    int x = box.left;
    if (align == 'r')
        x = box.right - text_w;
    else if (align == 'c')
        x = box.left + (box.width() - text_w) / 2;
    // Every text stands on the baseline of the screen face centred in the box, whatever faces
    // its scripts took.
    const int face_h = shaped_.main_height(size, bold, spec.italic);
    // Example: box top 10 and height 30, face height 20, face ascent 16 and rendered baseline 14
    // give y = 10 + 5 + 16 - 14 = 17. Without a face height, the texture itself is centred.
    const int y = face_h > 0 ? box.top + (box.height() - face_h) / 2 + shaped_.main_ascent(size, bold, spec.italic) -
                                   cached->second.baseline
                             : box.top + (box.height() - text_h) / 2;
    SDL_Rect dst{x, y, text_w, text_h};
    // The box may run past the clip or the canvas, so the copy is clipped to area and the canvas
    // clip is restored afterwards.
    apply_clip(area);
    SDL_RenderCopy(renderer_, texture, nullptr, &dst);
    restore_clip();
}

SDL_Texture* SdlCanvas::picture_texture(int width, int height, const uint8_t* pixels, int out_w, int out_h) {
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    // Drawn no larger than it is, the picture is averaged down once here; drawn larger, the
    // renderer stretches it with linear filtering.
    const bool shrink = out_w < width || out_h < height;
    // Each axis shrinks only as far as the drawn size. Example: 400x300 drawn into 200x600 gives a
    // 200x300 texture, which the renderer then stretches to 600 high.
    const int tex_w = shrink ? std::min(out_w, width) : width, tex_h = shrink ? std::min(out_h, height) : height;
    // The texture size is part of the key, so one picture drawn at two smaller sizes keeps two
    // textures.
    auto key = std::make_tuple(fnv1a(pixels, bytes), width, height, tex_w, tex_h);
    auto it = pictures_.find(key);
    if (it != pictures_.end()) {
        it->second.used = ++use_counter_;
        return it->second.texture;
    }

    std::vector<uint8_t> data(pixels, pixels + bytes);
    if (tex_w != width || tex_h != height) {
        std::vector<float> f(data.begin(), data.end());
        // Width is averaged first, then height, on the already narrowed rows.
        if (tex_w != width) f = resample(f, width, height, tex_w, height, true);
        if (tex_h != height) f = resample(f, tex_w, height, tex_w, tex_h, false);
        data.resize(static_cast<size_t>(tex_w) * tex_h * 4);
        // Adding 0.5 before the cast rounds to nearest, and the clamp holds float error within a
        // byte.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(std::clamp(f[i] + 0.5f, 0.0f, 255.0f));
    }

    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, tex_w, tex_h);
    if (!t) return nullptr;
    // Support for the custom blend mode is tried once, on the first texture made, and remembered
    // for every later one.
    if (!premultiplied_blending_) premultiplied_blending_ = SDL_SetTextureBlendMode(t, premultiplied_mode_) == 0;
    if (*premultiplied_blending_) {
        SDL_SetTextureBlendMode(t, premultiplied_mode_);
    } else {
        // This renderer blends only straight alpha: take the colours back out of the alpha.
        for (size_t i = 0; i < data.size(); i += 4) {
            unsigned a = data[i + 3];
            // Example: colour 64 at alpha 128 becomes (64 x 255 + 64) / 128 = 128. Fully
            // transparent pixels become black.
            for (int c = 0; c < 3; ++c) data[i + c] = a ? static_cast<uint8_t>(std::min(255u, (data[i + c] * 255u + a / 2) / a)) : 0;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_UpdateTexture(t, nullptr, data.data(), tex_w * 4);

    if (pictures_.size() >= 32) {  // forget the least recently drawn picture
        auto oldest = std::min_element(pictures_.begin(), pictures_.end(),
                                       [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        SDL_DestroyTexture(oldest->second.texture);
        pictures_.erase(oldest);
    }
    pictures_[key] = {t, ++use_counter_};
    return t;
}

void SdlCanvas::picture(const DeviceRect& box, int width, int height, const uint8_t* rgba_premultiplied) {
    if (!rgba_premultiplied || width <= 0 || height <= 0 || empty(box)) return;
    DeviceRect area = drawable(box);
    if (empty(area)) return;
    // The texture is sized for the whole box, not only its visible part, so a partly clipped
    // picture shares the texture of an unclipped one of the same size.
    SDL_Texture* t = picture_texture(width, height, rgba_premultiplied, box.width(), box.height());
    if (!t) return;
    SDL_Rect dst = sdl_rect(box);
    apply_clip(area);
    SDL_RenderCopy(renderer_, t, nullptr, &dst);
    restore_clip();
}
