#include "app/figure_tiles.h"

#include <algorithm>

#include "app/painter.h"

namespace {

constexpr int kGap = 10;       // between two tiles, across and down
constexpr int kHeight = 56;
constexpr int kPadding = 20;   // the room a tile keeps beside its text

}  // namespace

int draw_figure_tiles(Painter& p, int x, int y, int w, const FigureTiles& tiles, Rgba ground) {
    const int n = static_cast<int>(tiles.size());
    if (n == 0) return 0;
    // The least tile shows its figure whole and its caption at most narrowed as any text is.
    int least = 0;
    for (const auto& [caption, figure] : tiles)
        least = std::max({least, p.text_width(figure, 4) + kPadding, p.text_width(caption, 3) * 70 / 100 + kPadding});
    const int fit = std::max(1, (w + kGap) / (least + kGap));
    const int rows = (n + fit - 1) / fit;
    const int across = (n + rows - 1) / rows;  // the rows as even as they can be
    const int t = (w - (across - 1) * kGap) / across;
    for (int i = 0; i < n; ++i) {
        const int tx = x + (i % across) * (t + kGap);
        const int ty = y + (i / across) * (kHeight + kGap);
        p.fill(tx, ty, t, kHeight, ground);
        p.frame(tx, ty, t, kHeight, Theme::rule);
        p.fill(tx, ty, 3, kHeight, Theme::accent);
        p.text(tx + 12, ty + 6, t - kPadding, 16, tiles[static_cast<size_t>(i)].first, Theme::label, 3, 'l');
        p.figure(tx + 12, ty + 24, t - kPadding, 26, tiles[static_cast<size_t>(i)].second, Theme::text, 4, 'l');
    }
    return rows * kHeight + (rows - 1) * kGap;
}
