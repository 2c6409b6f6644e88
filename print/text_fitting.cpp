#include <cstddef>
#include <string>
#include <vector>

#include "platform/text_scripts.h"
#include "print/page.h"

namespace {

// Removes the last cluster: a whole character with its marks, or a conjunct, so no vowel sign
// or virama is left without its letter.
void drop_last_cluster(std::string& s) {
    const std::vector<size_t> starts = cluster_starts(s);
    s.resize(starts.empty() ? 0 : starts.back());
}

}  // namespace

void Page::fit_text(double x, double y, double width, const std::string& text, bool bold, double size, char align,
                    bool italic) {
    const double usable = width - 2;
    std::string shown = text;
    if (text_width(text, bold, size) > usable) {
        std::string copy = text;
        shown = "..";
        while (!copy.empty()) {
            const std::string tried = copy + "..";
            if (text_width(tried, bold, size) <= usable) {
                shown = tried;
                break;
            }
            drop_last_cluster(copy);
        }
    }
    const double tw = text_width(shown, bold, size);
    double at = x + 1;
    if (align == 'r') at = x + width - tw - 1;
    else if (align == 'c') at = x + (width - tw) * 0.5;
    this->text(at, y, shown, bold, size, italic);
}

std::vector<std::string> Page::wrap_text(const std::string& text, double width, bool bold, double size) {
    std::vector<std::string> lines;
    std::string current;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t space = text.find(' ', pos);
        const size_t end = space == std::string::npos ? text.size() : space;
        if (end > pos) {
            const std::string word = text.substr(pos, end - pos);
            if (current.empty()) {
                current = word;
            } else if (text_width(current + " " + word, bold, size) <= width) {
                current += " " + word;
            } else {
                lines.push_back(current);
                current = word;
            }
        }
        pos = end + 1;
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

void ColumnCells::column_cell(int index, double y, const std::string& text, bool bold, double size, bool italic,
                              char align) const {
    if (index < 0 || static_cast<size_t>(index) + 1 >= edges.size()) return;
    if (align == 0) align = static_cast<size_t>(index) < columns.size() ? columns[index].align : 'l';
    page.fit_text(edges[index] + 2, y, edges[index + 1] - edges[index] - 4, text, bold, size, align, italic);
}

void grid_cell(Page& page, const std::vector<double>& edges, int index, double y, const std::string& text, bool bold,
               char align) {
    if (index < 0 || static_cast<size_t>(index) + 1 >= edges.size()) return;
    page.fit_text(edges[index] + 2, y, edges[index + 1] - edges[index] - 4, text, bold, 7.6, align, false);
}
