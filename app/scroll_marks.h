#pragma once
// The marks a list longer than its box draws at its edge, so the user sees that it scrolls and
// how far: "▲ 3 above" and "▼ 12 more".
#include <cstdint>
#include <string>

#include "core/number_text.h"

inline std::string rows_above_mark(int64_t rows) { return "\xE2\x96\xB2 " + int_text(rows) + " above"; }
inline std::string rows_more_mark(int64_t rows) { return "\xE2\x96\xBC " + int_text(rows) + " more"; }

// Both marks on one line, each only when it has rows to count.
inline std::string scroll_marks(int64_t above, int64_t more) {
    std::string out = above > 0 ? rows_above_mark(above) : std::string();
    if (more > 0) out += (out.empty() ? "" : "   ") + rows_more_mark(more);
    return out;
}
