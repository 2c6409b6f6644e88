// Draws the program's built-in pictures at build time: the four header logos (304 x 240) and
// the window icon (64 x 64), each a rounded badge with a stylised "B" and an amber full stop in
// the colours of one theme. Written in the picture resource format: width and height as 32-bit
// little-endian numbers, then rows from the top, each pixel blue, green, red, alpha with the
// colours multiplied by alpha.
//
// usage: draw_pictures OUTPUT_FOLDER   (writes LOGOC.bin, LOGOD.bin, LOGOT.bin, LOGOTD.bin, APPICON.bin)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Colour {
    double r, g, b;  // 0..1
};

Colour hex(uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// A rounded rectangle [x0, x1) x [y0, y1) with corner radius r.
bool in_rounded(double x, double y, double x0, double y0, double x1, double y1, double r) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

// The "B" and its full stop in a design box of 152 x 160 units.
bool in_letter(double x, double y) {
    bool stem = x >= 0 && x < 36 && y >= 0 && y < 160;
    bool upper = in_rounded(x, y, 0, 0, 98, 92, 44);
    bool lower = in_rounded(x, y, 0, 62, 114, 160, 46);
    bool upper_hole = in_rounded(x, y, 36, 28, 64, 64, 14);
    bool lower_hole = in_rounded(x, y, 36, 94, 80, 132, 16);
    return (stem || upper || lower) && !upper_hole && !lower_hole;
}

bool in_stop(double x, double y) { return in_rounded(x, y, 126, 134, 152, 160, 7); }

struct Picture {
    int w, h;
    std::vector<double> px;  // premultiplied r, g, b, a per pixel, 0..1

    Picture(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height * 4, 0.0) {}

    // Paints a shape given in picture coordinates over what is there, sampling every pixel
    // 5 x 5 times for smooth edges.
    void paint(const std::function<bool(double, double)>& inside, Colour c) {
        const int n = 5;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int hits = 0;
                for (int sy = 0; sy < n; ++sy)
                    for (int sx = 0; sx < n; ++sx)
                        if (inside(x + (sx + 0.5) / n, y + (sy + 0.5) / n)) ++hits;
                if (!hits) continue;
                double a = static_cast<double>(hits) / (n * n);
                double* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = c.r * a + p[0] * (1 - a);
                p[1] = c.g * a + p[1] * (1 - a);
                p[2] = c.b * a + p[2] * (1 - a);
                p[3] = a + p[3] * (1 - a);
            }
    }

    bool write(const std::string& path) const {
        std::vector<unsigned char> out;
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
        };
        u32(static_cast<uint32_t>(w));
        u32(static_cast<uint32_t>(h));
        auto byte = [](double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        for (size_t i = 0; i < px.size(); i += 4) {
            out.push_back(byte(px[i + 2]));
            out.push_back(byte(px[i + 1]));
            out.push_back(byte(px[i + 0]));
            out.push_back(byte(px[i + 3]));
        }
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
        return std::fclose(f) == 0 && ok;
    }
};

struct Look {
    const char* name;
    uint32_t badge, letter, stop;
};

// One picture: the badge fills it (inset by `inset`), the letter stands in its middle,
// `letter_height` high.
Picture draw(int w, int h, double inset, double radius, double letter_height, const Look& look) {
    Picture p(w, h);
    p.paint([&](double x, double y) { return in_rounded(x, y, inset, inset, w - inset, h - inset, radius); },
            hex(look.badge));
    const double s = letter_height / 160.0;
    const double x0 = (w - 152 * s) / 2, y0 = (h - 160 * s) / 2;
    p.paint([&](double x, double y) { return in_letter((x - x0) / s, (y - y0) / s); }, hex(look.letter));
    p.paint([&](double x, double y) { return in_stop((x - x0) / s, (y - y0) / s); }, hex(look.stop));
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Each logo suits the header it stands on: the default theme's white or dark surface,
    // the classic theme's deep blue (light) or slate (dark) header.
    const Look looks[] = {
        {"LOGOC", 0x004AAD, 0xFFFFFF, 0xF5A623},
        {"LOGOD", 0x3B7BE0, 0xF4F7FC, 0xF5B544},
        {"LOGOT", 0xFEC229, 0x174A88, 0xFFFFFF},
        {"LOGOTD", 0x3B82F6, 0xF1F5F9, 0xFDE68A},
    };
    for (const Look& look : looks) {
        if (!draw(304, 240, 4, 48, 150, look).write(folder + "/" + look.name + ".bin")) {
            std::fprintf(stderr, "cannot write %s/%s.bin\n", folder.c_str(), look.name);
            return 1;
        }
    }
    if (!draw(64, 64, 2, 13, 38, looks[0]).write(folder + "/APPICON.bin")) {
        std::fprintf(stderr, "cannot write %s/APPICON.bin\n", folder.c_str());
        return 1;
    }
    return 0;
}
