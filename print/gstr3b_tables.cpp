#include "print/gstr3b_tables.h"

#include <algorithm>

namespace {

struct Row {
    std::vector<std::vector<std::string>> lines;  // per column
    double height = 0;
    bool bold = false;
};

Row wrap_row(Gstr3bState& s, const std::vector<double>& edges, const std::vector<std::string>& cells, bool bold,
             double min_height) {
    Row row;
    row.bold = bold;
    row.height = min_height;
    for (size_t i = 0; i < cells.size() && i + 1 < edges.size(); ++i) {
        row.lines.push_back(s.page.wrap_text(cells[i], edges[i + 1] - edges[i] - 6, bold, 7.6));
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
                s.page.fit_text(edges[i] + 3, at, edges[i + 1] - edges[i] - 6, line, row.bold, 7.6, 'l', false);
            else
                s.page.fit_figure(edges[i] + 3, at, edges[i + 1] - edges[i] - 6, line, row.bold, 7.6, 'r', false);
            at += 9;
        }
    }
    s.y += row.height;
    s.page.line(s.left, s.y, s.right, s.y, 0.4);
}

void vertical_rules(Gstr3bState& s, const std::vector<double>& edges, double top) {
    for (double x : edges) s.page.line(x, top, x, s.y, 0.4);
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
    for (const std::string& line : page.wrap_text(caption, s.width, true, 8.8)) {
        page.text(s.left, s.y, line, true, 8.8, false);
        s.y += 11;
    }
    s.y -= 3;
    double sum = 0;
    for (double w : weights) sum += w;
    if (sum == 0) sum = 1;
    std::vector<double> edges = {s.left};
    for (double w : weights) edges.push_back(edges.back() + w * s.width / sum);
    std::vector<std::string> numbers;
    for (size_t i = 0; i < heads.size(); ++i) numbers.push_back(std::to_string(i + 1));
    const Row head = wrap_row(s, edges, heads, true, 14);
    const Row number = wrap_row(s, edges, numbers, false, 12);
    double top = s.y;
    auto open_table = [&] {
        top = s.y;
        page.line(s.left, s.y, s.right, s.y, 0.5);
        draw_row(s, edges, head);
        draw_row(s, edges, number);
    };
    open_table();
    for (const std::vector<std::string>& cells : rows) {
        const Row row = wrap_row(s, edges, cells, false, 13);
        // A row that would pass the page's bottom goes to a new page under the heads again.
        if (s.y + row.height > H - 40) {
            vertical_rules(s, edges, top);
            page.end_page();
            page.begin_page();
            s.y = 50;
            open_table();
        }
        draw_row(s, edges, row);
    }
    vertical_rules(s, edges, top);
    s.y += 14;
}
