#include "app/table_columns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "app/painter.h"
#include "core/figure_text.h"
#include "platform/text_fit.h"

namespace {

// A column of text keeps at least this much, or its whole text when that is less.
constexpr double kTextFloor = 64;
// What a column of text keeps where even the floors do not fit: a letter or two and the mark.
constexpr double kLeastText = 28;
// The least a name keeps before the figures that follow it in one cell.
constexpr int kLeastName = static_cast<int>(kTextFloor) - kCellPadding;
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
// too; in the regular or the small type, with the room that tells its labels apart or without.
struct Needs {
    std::vector<double> least, whole, all;
};

// How labels are told apart: not at all (they give way to their floor), on one line, or
// wrapped over two lines.
enum class Apart { no, one_line, two_lines };

Needs needs_at(const std::vector<ColumnContent>& columns, bool small, Apart distinct) {
    Needs n;
    for (const ColumnContent& c : columns) {
        const double figure = small ? c.figure_small : c.figure;
        const double text = small ? c.text_small : c.text;
        const double apart = distinct == Apart::one_line    ? (small ? c.distinct_small : c.distinct)
                             : distinct == Apart::two_lines ? c.distinct_two_lines
                                                            : 0;
        // Text, or nothing at all but the head: it gives way down to its floor, or to what
        // still tells its labels apart.
        const double text_need = std::max(text, static_cast<double>(c.head)) + kRoom;
        const double text_least = std::min(text_need, std::max(kTextFloor, apart > 0 ? apart + kRoom : 0));
        if (figure > 0) {
            // The figures narrowed, the head over them narrowed as far as any text is.
            // A head that may wrap needs its wider line only.
            const double head = c.head_two_lines > 0 ? std::min(c.head, c.head_two_lines) : c.head;
            const double narrowed =
                std::ceil(std::max(figure * (small ? kLeastNarrowing : kRegularNarrowing), head * kLeastNarrowing));
            n.least.push_back(std::max(narrowed + kRoom, text > 0 ? text_least : 0));
            // Whole: the figures at their own width.
            n.whole.push_back(std::max(figure + kRoom, n.least.back()));
            n.all.push_back(std::max({figure, text, static_cast<double>(c.head)}) + kRoom);
        } else {
            n.least.push_back(text_least);
            n.whole.push_back(n.least.back());
            n.all.push_back(text_need);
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
        // Labels told apart, in the regular type or else the small, on one line or else wrapped
        // over two; only then labels given way.
        constexpr std::pair<bool, Apart> kTries[] = {{false, Apart::one_line},
                                                     {true, Apart::one_line},
                                                     {true, Apart::two_lines},
                                                     {false, Apart::no},
                                                     {true, Apart::no}};
        for (const auto& [small, distinct] : kTries) {
            if (placed) break;
            const Needs n = needs_at(columns, small, distinct);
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
            // The labels wrap where one line would not tell them apart.
            if (distinct == Apart::two_lines)
                for (size_t i = 0; i < columns.size(); ++i)
                    if (columns[i].distinct_two_lines > 0 && widths[i] < columns[i].distinct_small + kRoom)
                        out.two_lines = static_cast<int>(i);
        }
        if (!placed) {
            const Needs n = needs_at(columns, true, Apart::no);
            widths = n.least;
            // The columns of text give way first, down to a letter and the mark; then all share
            // what is left in proportion.
            double excess = sum(widths) - width, spare = 0;
            for (size_t i = 0; i < widths.size(); ++i)
                if (columns[i].figure == 0 && columns[i].text > 0) spare += std::max(0.0, widths[i] - kLeastText);
            if (spare > 0)
                for (size_t i = 0; i < widths.size(); ++i)
                    if (columns[i].figure == 0 && columns[i].text > 0)
                        widths[i] -= std::max(0.0, widths[i] - kLeastText) * std::min(1.0, excess / spare);
            const double total = sum(widths);
            if (total > width)
                for (double& v : widths) v = v * width / total;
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

namespace {

// The bytes of a label's start up to and with the character at `at` (whole UTF-8 sequences).
size_t through_character(std::string_view text, size_t at) {
    size_t end = std::min(at + 1, text.size());
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return end;
}

size_t common_start(std::string_view a, std::string_view b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

}  // namespace

// Labels few enough to be measured each over two lines.
constexpr size_t kFewLabels = 64;

void measure_distinct(Painter& p, ColumnContent& column, std::vector<LabelCell> labels) {
    auto order = [](const LabelCell& a, const LabelCell& b) {
        return std::tie(a.text, a.font, a.small_font) < std::tie(b.text, b.font, b.small_font);
    };
    auto same = [](const LabelCell& a, const LabelCell& b) {
        return a.text == b.text && a.font == b.font && a.small_font == b.small_font;
    };
    std::sort(labels.begin(), labels.end(), order);
    labels.erase(std::unique(labels.begin(), labels.end(), same), labels.end());
    // The labels alike to the letter, a run each in order; a label parts from the others where it
    // parts from the runs beside it, with which it shares the longest start.
    std::vector<size_t> runs;
    for (size_t i = 0; i < labels.size(); ++i)
        if (i == 0 || labels[i].text != labels[i - 1].text) runs.push_back(i);
    if (runs.size() < 2) return;
    std::vector<size_t> keep(runs.size());
    size_t longest = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::string_view text = labels[runs[r]].text;
        size_t shared = 0;
        if (r > 0) shared = common_start(text, labels[runs[r - 1]].text);
        if (r + 1 < runs.size()) shared = std::max(shared, common_start(text, labels[runs[r + 1]].text));
        keep[r] = through_character(text, shared);
        longest = std::max(longest, keep[r]);
    }
    // Only the starts about as long as the longest are measured: among them is the widest.
    constexpr size_t kNearLongest = 2;
    std::vector<int> one_line_small(runs.size(), 0);
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::string_view text = labels[runs[r]].text;
        const std::string shown =
            keep[r] >= text.size() ? std::string(text) : std::string(text.substr(0, keep[r])) + "\xE2\x80\xA6";
        const size_t end = r + 1 < runs.size() ? runs[r + 1] : labels.size();
        const bool widest = keep[r] + kNearLongest >= longest;
        // A few labels are all measured: over two lines a shorter start may need the most room.
        if (!widest && runs.size() > kFewLabels) continue;
        for (size_t i = runs[r]; i < end; ++i) {
            if (widest) column.distinct = std::max(column.distinct, p.text_width(shown, labels[i].font));
            one_line_small[r] = std::max(one_line_small[r], p.text_width(shown, labels[i].small_font));
        }
        if (widest) column.distinct_small = std::max(column.distinct_small, one_line_small[r]);
    }
    // Over two lines: the least width at which each label reads otherwise than the labels beside
    // it, no more than one line needs.
    for (size_t r = 0; r < runs.size(); ++r) {
        if (one_line_small[r] == 0) continue;
        const std::string_view text = labels[runs[r]].text;
        const int font = labels[runs[r]].small_font;
        auto apart_at = [&](int w) {
            const auto own = two_line_label(p, text, w, font);
            for (size_t other : {r - 1, r + 1})
                if (other < runs.size() && two_line_label(p, labels[runs[other]].text, w, font) == own) return false;
            return true;
        };
        int lo = 0, hi = one_line_small[r];  // lo never tells it apart, hi does (or is all it gets)
        while (hi - lo > 2) {
            const int mid = (lo + hi) / 2;
            if (apart_at(mid)) hi = mid;
            else lo = mid;
        }
        column.distinct_two_lines = std::max(column.distinct_two_lines, hi);
    }
}

int two_line_width(Painter& p, std::string_view text, int font) {
    int best = p.text_width(text, font);
    for (size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1))
        best = std::min(best, std::max(p.text_width(text.substr(0, at), font), p.text_width(text.substr(at + 1), font)));
    return best;
}

std::pair<std::string, std::string> two_line_label(Painter& p, std::string_view text, int w, int font) {
    const size_t indent_at = std::min(text.find_first_not_of(' '), text.size());
    const std::string indent(text.substr(0, indent_at));
    const int room = std::max(1, w - p.text_width(indent, font));
    auto fit = [&](const std::string& line) {
        return indent + fit_text(line, room, [&](std::string_view s) { return p.text_width(s, font); });
    };
    const std::vector<std::string> lines = p.wrap_lines(text.substr(indent_at), room, font, 2);
    std::pair<std::string, std::string> out;
    if (!lines.empty()) out.first = fit(lines[0]);
    if (lines.size() > 1) out.second = fit(lines[1]);
    return out;
}

namespace {

// The least room of a name before its figures: its indent and the first of its letters.
int least_name(Painter& p, std::string_view name, int font) {
    const size_t letters = std::min(name.find_first_not_of(' '), name.size());
    return p.text_width(name.substr(0, letters), font) + std::min(p.text_width(name.substr(letters), font), kLeastName);
}

}  // namespace

void measure_named_figures(Painter& p, ColumnContent& column, std::string_view cell, size_t figures_at, int font,
                           int small_font) {
    figures_at = std::min(figures_at, cell.size());
    const std::string_view name = cell.substr(0, figures_at), figures = cell.substr(figures_at);
    auto least = [&](int f) { return least_name(p, name, f) + p.text_width(figures, f); };
    column.figure = std::max(column.figure, least(font));
    column.figure_small = std::max(column.figure_small, least(small_font));
    column.text = std::max(column.text, p.text_width(cell, font));
    column.text_small = std::max(column.text_small, p.text_width(cell, small_font));
}

void draw_named_figures(Painter& p, int x, int y, int w, int h, std::string_view cell, size_t figures_at, Rgba ink,
                        int font) {
    if (figures_at == 0 || figures_at >= cell.size() ||
        w > std::ceil(p.text_width(cell, font) * kLeastNarrowing)) {
        p.text(x, y, w, h, cell, ink, font, 'l');
        return;
    }
    const std::string_view name = cell.substr(0, figures_at), figures = cell.substr(figures_at);
    const int name_w = std::max(w - p.text_width(figures, font), least_name(p, name, font));
    p.text(x, y, name_w, h, name, ink, font, 'l');
    p.figure(x + name_w, y, w - name_w, h, figures, ink, font, 'l');
}
