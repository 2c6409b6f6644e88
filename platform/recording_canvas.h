#pragma once
// A canvas for tests: remembers everything drawn on it, in order, so screens can be checked
// without a display. Its text metrics are fixed (every character of a font is round(height x
// 0.5) device pixels wide, narrowed by the font's width percent), or, where a test asks, the
// widths of the real screen type, measured and cut as the window's own canvas does.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"

class RecordingCanvas : public Canvas {
public:
    // One drawing call with the clip in force when it was made (none: the whole canvas).
    struct Fill {
        DeviceRect rect;
        Rgba colour;
        std::optional<DeviceRect> clip;
    };
    struct Text {
        DeviceRect box;
        std::string text;   // as given
        std::string drawn;  // as drawn: cut with "…" when too wide, empty when nothing shows
        int drawn_width = 0;  // of `drawn`, in the canvas's metrics
        FontSpec font;
        Rgba colour;
        char align = 'l';
        std::optional<DeviceRect> clip;
    };
    struct Picture {
        DeviceRect box;
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;  // r, g, b, a premultiplied, as given
        std::optional<DeviceRect> clip;
    };
    struct Clip {
        std::optional<DeviceRect> rect;  // none: clear_clip
    };
    enum class Kind { fill, text, picture, clip };
    // Every call in drawing order: its kind and its index in the list of that kind.
    struct Op {
        Kind kind;
        size_t index;
    };

    enum class Metrics {
        fixed,        // characters x round(height x 0.5) x width_percent / 100
        screen_type,  // the screen face's shaped widths (the fixed ones when no face is installed)
    };

    explicit RecordingCanvas(int width = 1280, int height = 800, Metrics metrics = Metrics::fixed);

    // The fixed metrics: characters x round(height x 0.5) x width_percent / 100.
    static int text_width(std::string_view utf8, const FontSpec& font);
    // The width of the text in this canvas's metrics.
    int width_of(std::string_view utf8, const FontSpec& font) const;
    Metrics metrics() const { return metrics_; }

    int width() const override { return width_; }
    int height() const override { return height_; }
    void fill(const DeviceRect& r, Rgba colour) override;
    int measure(std::string_view utf8, const FontSpec& font) override;
    void text(const DeviceRect& box, std::string_view utf8, const FontSpec& font, Rgba colour, char align) override;
    void picture(const DeviceRect& box, int width, int height, const uint8_t* rgba_premultiplied) override;
    void clip(const DeviceRect& r) override;
    void clear_clip() override;

    const std::vector<Fill>& fills() const { return fills_; }
    const std::vector<Text>& texts() const { return texts_; }
    const std::vector<Picture>& pictures() const { return pictures_; }
    const std::vector<Clip>& clips() const { return clips_; }
    const std::vector<Op>& ops() const { return ops_; }
    const std::optional<DeviceRect>& current_clip() const { return clip_; }

    // The first text whose given text is exactly this / contains this; null when none.
    const Text* find_text(std::string_view text) const;
    const Text* find_text_containing(std::string_view part) const;

    // Forgets everything drawn and the clip (a new paint); the size stays.
    void clear();
    void resize(int width, int height);

private:
    int width_, height_;
    Metrics metrics_;
    std::optional<DeviceRect> clip_;
    std::vector<Fill> fills_;
    std::vector<Text> texts_;
    std::vector<Picture> pictures_;
    std::vector<Clip> clips_;
    std::vector<Op> ops_;
};
