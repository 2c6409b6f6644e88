#pragma once
// Text lines from the glyph runs of one page: rows by height, glyphs left to right, glyphs
// drawn twice removed, touching glyphs joined into cells (a word, a date, an amount).
#include <vector>

#include "bank/pdf/content.h"

namespace pdf {

struct Line {
    double y = 0;
    std::vector<TextRun> cells;
};

std::vector<Line> lines(const std::vector<TextRun>& runs);
// The line's cell texts joined by one space each.
std::string line_text(const Line& line);

}  // namespace pdf
