#include "app/table_columns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/painter.h"
#include "core/figure_text.h"

namespace {

// A column of text keeps at least this much, or its whole text when that is less.
constexpr double kTextFloor = 64;
// How far the regular type is narrowed before the small type takes over: to about the small
// type's own width (12 of 14 pixels).
constexpr double kRegularNarrowing = 0.86;
// How far any text is narrowed at most (the painter's own limit).
constexpr double kLeastNarrowing = 0.70;
// The room a text needs beyond its width: the cell's padding and a pixel for rounding.
constexpr double kRoom = kCellPadding + 1;

double sum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
}

// The widths in proportion to the weights; where a column's widest text needs more than its
// share and others have room to spare beyond their own, the spare room goes to those short of it.
std::vector<double> proportional(const std::vector<ColumnContent>& columns, double width,
                                 const std::vector<double>& need) {
    int64_t weights = 0;
    for (const ColumnContent& c : columns) weights += c.weight;
    std::vector<double> widths;
    for (const ColumnContent& c : columns)
        widths.push_back(weights > 0 ? static_cast<double>(static_cast<int64_t>(width) * c.weight) /
                                           static_cast<double>(weights)
                                     : 0);
    double spare = 0, short_of = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        spare += std::max(0.0, widths[i] - need[i]);
        short_of += std::max(0.0, need[i] - widths[i]);
    }
    const double moved = std::min(spare, short_of);
    if (moved <= 0) return widths;
    std::vector<double> fitted = widths;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (need[i] > widths[i]) fitted[i] += (need[i] - widths[i]) * moved / short_of;
        else fitted[i] -= (widths[i] - need[i]) * moved / spare;
    }
    return fitted;
}

// Grows the widths toward the targets, each in proportion to what it lacks, by at most `room`;
// gives the room left.
double grow(std::vector<double>& widths, const std::vector<double>& target, double room) {
    double lacking = 0;
    for (size_t i = 0; i < widths.size(); ++i) lacking += std::max(0.0, target[i] - widths[i]);
    if (lacking <= 0 || room <= 0) return room;
    const double given = std::min(room, lacking);
    for (size_t i = 0; i < widths.size(); ++i) widths[i] += std::max(0.0, target[i] - widths[i]) * given / lacking;
    return room - given;
}

// What each column must have; what shows its figures at their own width and the head over them
// (narrowed at most as far as any text is); and what shows its head and text at their own width
// too; in the regular or the small type.
struct Needs {
    std::vector<double> least, whole, all;
};

Needs needs_at(const std::vector<ColumnContent>& columns, bool small) {
    Needs n;
    for (const ColumnContent& c : columns) {
        const double figure = small ? c.figure_small : c.figure;
        const double text = small ? c.text_small : c.text;
        if (figure > 0) {
            const double narrowed = std::ceil(figure * (small ? kLeastNarrowing : kRegularNarrowing));
            n.least.push_back(narrowed + kRoom);
            // Whole: the figures at their own width, and the head over them at least narrowed.
            n.whole.push_back(std::max(figure, std::ceil(c.head * kLeastNarrowing)) + kRoom);
            n.all.push_back(std::max({figure, text, static_cast<double>(c.head)}) + kRoom);
        } else {
            // Text, or nothing at all but the head: it gives way down to its floor.
            const double need = std::max(text, static_cast<double>(c.head)) + kRoom;
            n.least.push_back(std::min(need, kTextFloor));
            n.whole.push_back(n.least.back());
            n.all.push_back(need);
        }
    }
    return n;
}

}  // namespace

TableColumns fit_table_columns(const std::vector<ColumnContent>& columns, int x, int w) {
    TableColumns out;
    if (columns.empty()) return out;
    const double width = std::max(0, w - 20);
    std::vector<double> need;
    for (const ColumnContent& c : columns) need.push_back(std::max({c.head, c.figure, c.text}) + kRoom);
    std::vector<double> widths;
    if (sum(need) <= width) {
        widths = proportional(columns, width, need);
    } else {
        bool placed = false;
        for (bool small : {false, true}) {
            const Needs n = needs_at(columns, small);
            if (sum(n.least) > width) continue;
            widths = n.least;
            double room = width - sum(widths);
            room = grow(widths, n.whole, room);
            room = grow(widths, n.all, room);
            int64_t weights = 0;
            for (const ColumnContent& c : columns) weights += c.weight;
            for (size_t i = 0; i < widths.size() && weights > 0; ++i)
                widths[i] += room * columns[i].weight / static_cast<double>(weights);
            out.small = small;
            placed = true;
            break;
        }
        if (!placed) {
            const Needs n = needs_at(columns, true);
            const double total = sum(n.least);
            widths = n.least;
            for (double& v : widths) v = total > 0 ? v * width / total : 0;
            out.small = true;
        }
    }
    double at = x + 10;
    for (double v : widths) {
        out.x.push_back(static_cast<int>(at));
        out.w.push_back(static_cast<int>(at + v) - static_cast<int>(at));
        at += v;
    }
    return out;
}

namespace {

bool blank(const std::string& cell) { return cell.find_first_not_of(' ') == std::string::npos; }

// How much shorter than the longest of its kind a cell may be and still be measured.
constexpr size_t kNearLongest = 2;

}  // namespace

void LongestCells::take(const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size() && i < figure.size(); ++i) {
        if (blank(cells[i])) continue;
        size_t& most = figure_text(cells[i]) ? figure[i] : text[i];
        most = std::max(most, cells[i].size());
    }
}

void measure_cells(Painter& p, std::vector<ColumnContent>& columns, const std::vector<std::string>& cells, int font,
                   int small_font, const LongestCells* longest) {
    for (size_t i = 0; i < cells.size() && i < columns.size(); ++i) {
        const std::string& cell = cells[i];
        if (blank(cell)) continue;
        const bool figure = figure_text(cell);
        if (longest && cell.size() + kNearLongest < (figure ? longest->figure[i] : longest->text[i])) continue;
        ColumnContent& c = columns[i];
        int& regular = figure ? c.figure : c.text;
        int& small = figure ? c.figure_small : c.text_small;
        regular = std::max(regular, p.text_width(cell, font));
        small = std::max(small, p.text_width(cell, small_font));
    }
}
