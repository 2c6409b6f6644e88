#pragma once
// The row of tiles over a preview: each a caption over a figure (a count, an amount). Where the
// width cannot give every tile its figure whole in one row, the tiles go over as many rows as
// they need, so a figure is never cut.
#include <string>
#include <utility>
#include <vector>

#include "app/theme.h"

class Painter;

using FigureTiles = std::vector<std::pair<std::string, std::string>>;  // caption, figure

// Draws the tiles across the width from (x, y) on the given ground; gives the height they took.
int draw_figure_tiles(Painter& p, int x, int y, int w, const FigureTiles& tiles, Rgba ground);
