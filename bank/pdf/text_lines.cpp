/*
 * Turns the text runs of one page into lines. Runs sorted by y are grouped into rows, and each row
 * is sorted by x0. Exact repeats are then dropped, and runs with small gaps between them are
 * merged into cells.
 */
#include "bank/pdf/text_lines.h"

#include <algorithm>
#include <cmath>

namespace pdf {

std::vector<Line> lines(const std::vector<TextRun>& runs) {
    std::vector<TextRun> sorted = runs;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TextRun& a, const TextRun& b) { return a.y < b.y; });

    std::vector<std::vector<TextRun>> rows;
    for (auto& run : sorted) {
        if (!rows.empty()) {
            const TextRun& first = rows.back().front();
            // A run joins the row when its y lies within max(1, 0.35 × the smaller size) of the
            // row's first run; size 10 gives 3.5. Comparing with the first run keeps a row from
            // drifting, and a NaN y always joins.
            double tolerance = std::max(1.0, 0.35 * std::min(first.size, run.size));
            if (!(std::fabs(run.y - first.y) > tolerance)) {
                rows.back().push_back(std::move(run));
                continue;
            }
        }
        rows.push_back({std::move(run)});
    }

    std::vector<Line> out;
    out.reserve(rows.size());
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const TextRun& a, const TextRun& b) { return a.x0 < b.x0; });
        std::vector<TextRun> kept;
        for (auto& run : row) {
            // A repeat has the same text with x0 within 0.15 × size: 1.5 units at size 10.
            if (!kept.empty() && kept.back().text == run.text && std::fabs(kept.back().x0 - run.x0) < 0.15 * run.size)
                continue;
            kept.push_back(std::move(run));
        }
        Line line;
        double sum = 0;
        for (const auto& run : kept) {
            sum += run.y;
            // A gap under 0.18 × size joins the run to the previous cell with no space; at size 10
            // a gap of 1.5 joins.
            if (!line.cells.empty() && run.x0 - line.cells.back().x1 < 0.18 * run.size) {
                TextRun& cell = line.cells.back();
                cell.text += run.text;
                cell.x1 = std::max(cell.x1, run.x1);
            } else {
                line.cells.push_back(run);
            }
        }
        line.y = kept.empty() ? 0 : sum / static_cast<double>(kept.size());
        out.push_back(std::move(line));
    }
    return out;
}

std::string line_text(const Line& line) {
    std::string out;
    for (size_t i = 0; i < line.cells.size(); ++i) {
        if (i) out += ' ';
        out += line.cells[i].text;
    }
    return out;
}

}  // namespace pdf
