#include "app/painter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/program_resources.h"
#include "platform/text_fit.h"

namespace {

struct BaseFont {
    int height, weight;
    bool italic;
};
// The last is the small italic, for italic lines of a table set in the small type.
constexpr BaseFont kFonts[9] = {{14, 400, false}, {14, 600, false}, {12, 400, false}, {12, 600, false},
                                {15, 600, false}, {14, 400, true},  {20, 600, false}, {30, 700, false},
                                {12, 400, true}};

// A decoded built-in picture: RGBA with the colour already multiplied by alpha.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Pictures are decoded once per process; a name that fails to load is tried again later.
const Picture* load_picture(const std::string& name) {
    static std::map<std::string, Picture> cache;
    auto it = cache.find(name);
    if (it != cache.end() && !it->second.rgba.empty()) return &it->second;
    std::string_view blob = program_resource(name);
    if (blob.size() < 8) return nullptr;
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(blob[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(blob[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(blob[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(blob[at + 3])) << 24;
    };
    const uint64_t w = u32(0), h = u32(4);
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || blob.size() < 8 + w * h * 4) return nullptr;
    Picture p;
    p.width = static_cast<int>(w);
    p.height = static_cast<int>(h);
    p.rgba.resize(w * h * 4);
    // Stored blue, green, red, alpha; the canvas takes red, green, blue, alpha.
    for (size_t i = 0; i < w * h; ++i) {
        p.rgba[i * 4 + 0] = static_cast<uint8_t>(blob[8 + i * 4 + 2]);
        p.rgba[i * 4 + 1] = static_cast<uint8_t>(blob[8 + i * 4 + 1]);
        p.rgba[i * 4 + 2] = static_cast<uint8_t>(blob[8 + i * 4 + 0]);
        p.rgba[i * 4 + 3] = static_cast<uint8_t>(blob[8 + i * 4 + 3]);
    }
    auto& slot = cache[name];
    slot = std::move(p);
    return &slot;
}

// Shown in place of a line break inside a one-line text (an address typed in a spreadsheet
// cell with Alt+Enter): the text stays one line and the break stays visible.
constexpr std::string_view kBreakSeparator = " \xE2\x86\xB5 ";  // " ↵ "

bool line_break(char c) { return c == '\n' || c == '\r'; }

// The text with every run of line breaks as one separator, and none at its ends.
std::string one_line(std::string_view text) {
    std::string out;
    bool pending = false;
    for (char c : text) {
        if (line_break(c)) {
            pending = !out.empty();
            continue;
        }
        if (pending) out += kBreakSeparator;
        pending = false;
        out += c;
    }
    return out;
}

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

FontSpec Painter::make_font(int height, int weight, bool italic) const {
    return FontSpec{static_cast<int>(height * scale + 0.5), weight, italic, 100};
}

FontSpec Painter::font(int index) const {
    const BaseFont& b = kFonts[std::clamp(index, 0, 8)];
    return make_font(b.height, b.weight, b.italic);
}

FontSpec Painter::narrow_font(int index, int percent) const {
    FontSpec f = font(index);
    f.width_percent = std::max(1, percent);
    return f;
}

void Painter::fill(int x, int y, int w, int h, Rgba colour) { canvas.fill(device_rect(x, y, w, h), colour); }

void Painter::frame(int x, int y, int w, int h, Rgba colour) {
    fill(x, y, w, 1, colour);
    fill(x, y + h - 1, w, 1, colour);
    fill(x, y, 1, h, colour);
    fill(x + w - 1, y, 1, h, colour);
}

void Painter::hline(int x0, int x1, int y, Rgba colour) { fill(x0, y, x1 - x0, 1, colour); }

void Painter::vline(int x, int y0, int y1, Rgba colour) { fill(x, y0, 1, y1 - y0, colour); }

int Painter::text_width(std::string_view text, int f) {
    if (has_line_break(text)) return text_width(one_line(text), f);
    return text_width_in(text, font(f));
}

int Painter::text_width_in(std::string_view text, const FontSpec& use) {
    return static_cast<int>(canvas.measure(text, use) / scale + 0.5);
}

void Painter::text(int x, int y, int w, int h, std::string_view text, Rgba colour, int f, char align) {
    if (text.empty() || w <= 0) return;
    if (has_line_break(text)) {
        const std::string line = one_line(text);
        if (!line.empty()) this->text(x, y, w, h, line, colour, f, align);
        return;
    }
    const DeviceRect box = device_rect(x, y, w, h);
    canvas.text(box, text, fitted_font(text, box.width(), f), colour, align == 'r' || align == 'c' ? align : 'l');
}

FontSpec Painter::fitted_font(std::string_view text, int a, int f) {
    FontSpec use = font(f);
    const int t = canvas.measure(text, use);
    // Narrow the font in steps of 3 % when the text fits at 70 % of its width; below that
    // it keeps its width and is cut with an ellipsis.
    if (a < t && a > 0 && static_cast<long long>(a) * 100 >= static_cast<long long>(t) * 70) {
        int p = std::max(70, static_cast<int>((static_cast<long long>(a) * 100 / t) / 3 * 3));
        use = narrow_font(f, p);
        while (canvas.measure(text, use) > a && p > 70) {
            p = std::max(70, p - 3);
            use = narrow_font(f, p);
        }
    }
    return use;
}

void Painter::text_with_key(int x, int y, int w, int h, std::string_view text, size_t key_at, Rgba colour,
                            Rgba key_colour, int f, char align) {
    this->text(x, y, w, h, text, colour, f, align);
    if (key_at >= text.size() || w <= 0 || has_line_break(text)) return;
    size_t key_end = key_at + 1;
    while (key_end < text.size() && (static_cast<unsigned char>(text[key_end]) & 0xC0) == 0x80) ++key_end;
    const DeviceRect box = device_rect(x, y, w, h);
    const FontSpec use = fitted_font(text, box.width(), f);
    // The letter only where it is still shown: whole, or in the start kept before the "…".
    const std::string drawn =
        fit_text(text, box.width(), [&](std::string_view s) { return canvas.measure(s, use); });
    if (drawn != text && (drawn.size() < 3 || key_end > drawn.size() - 3)) return;
    const int shown = canvas.measure(drawn, use);
    int left = box.left;
    if (align == 'r') left = box.right - shown;
    else if (align == 'c') left = box.left + (box.width() - shown) / 2;
    const int hx = left + canvas.measure(text.substr(0, key_at), use);
    const std::string_view key = text.substr(key_at, key_end - key_at);
    canvas.text({hx, box.top, hx + canvas.measure(key, use) + 1, box.bottom}, key, use, key_colour, 'l');
}

void Painter::figure(int x, int y, int w, int h, std::string_view text, Rgba colour, int f, char align) {
    if (text.empty() || w <= 0) return;
    const DeviceRect box = device_rect(x, y, w, h);
    const int a = box.width();
    const int t = canvas.measure(text, font(f));
    if (a <= 0 || t <= a || static_cast<long long>(a) * 100 >= static_cast<long long>(t) * 70) {
        this->text(x, y, w, h, text, colour, f, align);
        return;
    }
    // Past the narrowing every text gets: narrower still, a percent at a time, until it fits.
    int p = std::max(1, static_cast<int>(static_cast<long long>(a) * 100 / t));
    FontSpec use = narrow_font(f, p);
    while (canvas.measure(text, use) > a && p > 1) use = narrow_font(f, --p);
    canvas.text(box, text, use, colour, align == 'r' || align == 'c' ? align : 'l');
}

std::vector<std::string> Painter::wrap_lines(std::string_view text, int w, int f, int max_lines) {
    // Words, with an empty entry for each line break: a break starts a new line.
    std::vector<std::string> words;
    std::string word;
    auto end_word = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    for (char c : text) {
        if (c == ' ') {
            end_word();
        } else if (line_break(c)) {
            end_word();
            words.emplace_back();
        } else {
            word += c;
        }
    }
    end_word();
    std::vector<std::string> lines;
    std::string line;
    bool broken = false;  // a line break stands between the line and the next word
    auto end_line = [&] {
        lines.push_back(std::move(line));
        line.clear();
    };
    auto last_allowed = [&] { return static_cast<int>(lines.size()) + 1 == max_lines; };
    for (const std::string& wd : words) {
        if (wd.empty()) {
            if (line.empty()) continue;
            // On the last line allowed the break shows as the separator.
            if (!last_allowed()) end_line();
            else broken = true;
            continue;
        }
        std::string candidate = line.empty() ? wd : line + (broken ? std::string(kBreakSeparator) : " ") + wd;
        broken = false;
        if (!line.empty() && text_width(candidate, f) > w && !last_allowed()) {
            end_line();
            line = wd;
        } else {
            line = std::move(candidate);
        }
    }
    if (!line.empty() && static_cast<int>(lines.size()) < max_lines) end_line();
    return lines;
}

int Painter::wrap_text(int x, int y, int w, int line_height, int max_lines, std::string_view text, Rgba colour,
                       int f) {
    const std::vector<std::string> lines = wrap_lines(text, w, f, max_lines);
    for (size_t i = 0; i < lines.size(); ++i)
        this->text(x, y + line_height * static_cast<int>(i), w, line_height, lines[i], colour, f, 'l');
    return static_cast<int>(lines.size());
}

void Painter::picture(int x, int y, int w, int h, const std::string& name) {
    const Picture* pic = load_picture(name);
    if (!pic) return;
    if (w <= 0) w = h * pic->width / std::max(1, pic->height);
    canvas.picture(device_rect(x, y, w, h), pic->width, pic->height, pic->rgba.data());
}

void Painter::clip(const Rect& r) { canvas.clip(device_rect(r.left, r.top, r.width(), r.height())); }

void Painter::clear_clip() { canvas.clear_clip(); }
