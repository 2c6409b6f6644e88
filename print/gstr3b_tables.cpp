#include "print/gstr3b_tables.h"

#include <algorithm>
#include <optional>

#include "print/page_flow.h"

namespace {

constexpr double kCellSize = 7.6;

struct Row {
    std::vector<std::vector<std::string>> lines;  // per column
    double height = 0;
    double size = kCellSize;
    bool bold = false;
};

double cell_width(const std::vector<double>& edges, size_t i) { return edges[i + 1] - edges[i] - 6; }

// Every cell over the lines its column needs: nothing is cut. A figure is never broken: a
// data cell after the first column goes over lines only at its blanks.
Row wrap_row(Page& page, const std::vector<double>& edges, const std::vector<std::string>& cells, bool bold,
             double min_height, double size = kCellSize, bool figures = true) {
    Row row;
    row.bold = bold;
    row.size = size;
    row.height = min_height;
    for (size_t i = 0; i < cells.size() && i + 1 < edges.size(); ++i) {
        const double w = cell_width(edges, i);
        row.lines.push_back(figures && i > 0 ? page.wrap_text(cells[i], w - 2, bold, size)
                                             : page.wrap_cell(cells[i], w, bold, size));
        row.height = std::max(row.height, 4 + 9.0 * static_cast<double>(row.lines.back().size()));
    }
    return row;
}

void draw_row(Gstr3bState& s, const std::vector<double>& edges, const Row& row) {
    for (size_t i = 0; i < row.lines.size(); ++i) {
        double at = s.y + 10;
        for (const std::string& line : row.lines[i]) {
            // The first column describes; the others hold the figures, which print whole.
            if (i == 0)
                s.page.fit_text(edges[i] + 3, at, cell_width(edges, i), line, row.bold, row.size, 'l', false);
            else
                s.page.fit_figure(edges[i] + 3, at, cell_width(edges, i), line, row.bold, row.size, 'r', false);
            at += 9;
        }
    }
    s.y += row.height;
    s.page.line(s.left, s.y, s.right, s.y, 0.4);
}

void vertical_rules(Gstr3bState& s, const std::vector<double>& edges, double top) {
    for (double x : edges) s.page.line(x, top, x, s.y, 0.4);
}

double longest_word(Page& page, const std::string& text, bool bold, double size) {
    double widest = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = std::min(text.find(' ', pos), text.size());
        if (end > pos) widest = std::max(widest, page.text_width(text.substr(pos, end - pos), bold, size));
        pos = end + 1;
    }
    return widest;
}

// The column edges and the size of the data rows: in proportion to the weights, except that a
// column of figures narrower than its widest figure (at the size) or than its head's longest
// word (at the least size) takes the room from the first column, which keeps at least a fifth
// of the width. Where that is not room enough the figures are set smaller, down to the least
// size, and then the first column gives way down to its longest word: a figure never passes
// its column's rules.
struct TableColumns {
    std::vector<double> edges;
    double size = kCellSize;
    bool cramped = false;  // the figures still pass their columns: the page is too narrow
};

TableColumns column_edges(Gstr3bState& s, const std::vector<std::string>& heads, const std::vector<double>& weights,
                          const std::vector<std::vector<std::string>>& rows) {
    double sum = 0;
    for (double w : weights) sum += w;
    if (sum == 0) sum = 1;
    std::vector<double> proportional;
    for (double w : weights) proportional.push_back(w * s.width / sum);
    double first_word = heads.empty() ? 0 : longest_word(s.page, heads[0], true, kLeastTextSize) + 8;
    for (const std::vector<std::string>& row : rows)
        if (!row.empty()) first_word = std::max(first_word, longest_word(s.page, row[0], false, kLeastTextSize) + 8);
    auto fitted = [&](double size, double first_floor) -> std::optional<TableColumns> {
        std::vector<double> widths = proportional;
        double short_by = 0;
        std::vector<double> need(widths.size(), 0);
        for (size_t i = 1; i < widths.size(); ++i) {
            if (i < heads.size()) need[i] = longest_word(s.page, heads[i], true, kLeastTextSize) + 8;
            for (const std::vector<std::string>& row : rows)
                if (i < row.size()) need[i] = std::max(need[i], s.page.text_width(row[i], false, size) + 9);
            short_by += std::max(0.0, need[i] - widths[i]);
        }
        if (!widths.empty() && short_by > 0) {
            const double spare = std::max(0.0, widths[0] - first_floor);
            if (spare < short_by && size > kLeastTextSize) return std::nullopt;
            const double share = std::min(1.0, spare / short_by);
            for (size_t i = 1; i < widths.size(); ++i) {
                const double more = std::max(0.0, need[i] - widths[i]) * share;
                widths[i] += more;
                widths[0] -= more;
            }
        }
        TableColumns out;
        out.size = size;
        out.cramped = !widths.empty() && short_by > std::max(0.0, proportional[0] - first_floor) + 1e-9;
        out.edges = {s.left};
        for (double w : widths) out.edges.push_back(out.edges.back() + w);
        return out;
    };
    for (double size = kCellSize; size > kLeastTextSize; size = std::max(kLeastTextSize, size - 0.2))
        if (std::optional<TableColumns> columns = fitted(size, 0.2 * s.width)) return *columns;
    return *fitted(kLeastTextSize, std::min(0.2 * s.width, first_word));
}

// The size of the head row: the cell size, or smaller (never under the least size) where a
// head's longest word would not fit its column.
double head_size(Page& page, const std::vector<double>& edges, const std::vector<std::string>& heads) {
    double size = kCellSize;
    for (size_t i = 0; i < heads.size() && i + 1 < edges.size(); ++i)
        size = std::min(size, page.word_fit_size(heads[i], cell_width(edges, i), true, kCellSize, kLeastTextSize));
    return size;
}

}  // namespace

void gstr3b_table(Gstr3bState& s, const std::string& caption, const std::vector<std::string>& heads,
                  const std::vector<double>& weights, const std::vector<std::vector<std::string>>& rows) {
    Page& page = s.page;
    const double H = page.height;
    if (s.y > H - 120) {
        page.end_page();
        page.begin_page();
        s.y = 50;
    }
    auto title = [&](const std::string& text) {
        for (const std::string& line : page.wrap_cell(text, s.width, true, 8.8)) {
            page.text(s.left, s.y, line, true, 8.8, false);
            s.y += 11;
        }
        s.y -= 3;
    };
    const TableColumns columns = column_edges(s, heads, weights, rows);
    s.cramped = s.cramped || columns.cramped;
    const std::vector<double>& edges = columns.edges;
    std::vector<std::string> numbers;
    for (size_t i = 0; i < heads.size(); ++i) numbers.push_back(std::to_string(i + 1));
    const Row head = wrap_row(page, edges, heads, true, 14, head_size(page, edges, heads), false);
    const Row number = wrap_row(page, edges, numbers, false, 12);
    // The caption, the heads and the first row go on one page: a new one when they would pass
    // its foot here.
    const double opening = 11 * static_cast<double>(page.wrap_cell(caption, s.width, true, 8.8).size()) - 3 +
                           head.height + number.height +
                           (rows.empty() ? 0 : wrap_row(page, edges, rows.front(), false, 13, columns.size).height);
    if (s.y > 50 && s.y + opening > H - 40) {
        page.end_page();
        page.begin_page();
        s.y = 50;
    }
    title(caption);
    double top = s.y;
    auto open_table = [&] {
        top = s.y;
        page.line(s.left, s.y, s.right, s.y, 0.5);
        draw_row(s, edges, head);
        draw_row(s, edges, number);
    };
    open_table();
    // A row that would pass the page's bottom goes to a new page under the caption and the
    // heads again.
    PageFlow flow{page, s.y, H - 40, s.y};
    flow.close = [&](PageFlow&) { vertical_rules(s, edges, top); };
    flow.open = [&](PageFlow& f) {
        s.y = 50;
        title(caption + " (continued)");
        open_table();
        f.y = s.y;
    };
    for (const std::vector<std::string>& cells : rows) {
        const Row row = wrap_row(page, edges, cells, false, 13, columns.size);
        flow.y = s.y;
        flow.need(row.height);
        s.y = flow.y;
        draw_row(s, edges, row);
    }
    vertical_rules(s, edges, top);
    s.y += 14;
}
