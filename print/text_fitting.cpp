#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/text_scripts.h"
#include "print/page.h"

namespace {

// Draws the text at baseline y inside the cell from x of that width, aligned by its own width.
void place(Page& page, double x, double y, double width, const std::string& shown, bool bold, double size,
           char align, bool italic) {
    const double tw = page.text_width(shown, bold, size);
    double at = x + 1;
    // Slanted letters lean past their advance at the top: a right-aligned italic text stands
    // that much further in, so it keeps the gap upright text keeps from the cell's edge.
    if (align == 'r') at = x + width - tw - 1 - (italic ? 0.15 * size : 0);
    else if (align == 'c') at = x + (width - tw) * 0.5;
    page.text(at, y, shown, bold, size, italic);
}

// A line break inside a one-line cell reads as a blank: a page face has no glyph for it.
std::string single_line(const std::string& text) {
    if (text.find_first_of("\r\n") == std::string::npos) return text;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return out;
}

// The words of a line: the runs between spaces.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < line.size()) {
        const size_t end = std::min(line.find(' ', pos), line.size());
        if (end > pos) words.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return words;
}

// A number ("25", "10,00,000", "1,234.00") and a short word after it that holds no digit (its
// unit: "Kg", "Nos", "Dr") go over lines as one, joined by a blank: a line never ends between a
// quantity and its unit.
bool a_number(const std::string& w) {
    return !w.empty() && w.back() >= '0' && w.back() <= '9' && w.find_first_not_of("0123456789,.") == std::string::npos;
}
bool a_unit(const std::string& w) {
    return !w.empty() && w.size() <= 10 && std::isalpha(static_cast<unsigned char>(w[0])) &&
           w.find_first_of("0123456789") == std::string::npos;
}
std::vector<std::string> wrapping_units(const std::string& line) {
    std::vector<std::string> units;
    for (std::string& word : words_of(line)) {
        if (!units.empty() && a_number(units.back()) && a_unit(word))
            units.back() += " " + word;
        else
            units.push_back(std::move(word));
    }
    return units;
}

}  // namespace

void Page::fit_text(double x, double y, double width, const std::string& one_line, bool bold, double size, char align,
                    bool italic) {
    const std::string text = single_line(one_line);
    const double usable = width - 2;
    // Widths grow with the size, though a hinted face may not grow in exact proportion: a few
    // steps bring the whole text inside.
    for (int step = 0; step < 8 && usable > 0; ++step) {
        const double tw = text_width(text, bold, size);
        if (tw <= usable || tw <= 0) break;
        size *= usable / tw * (step == 0 ? 1.0 : 0.97);
        if (size <= kLeastTextSize) {
            size = kLeastTextSize;
            break;
        }
    }
    place(*this, x, y, width, text, bold, size, align, italic);
}

void Page::fit_figure(double x, double y, double width, const std::string& figure, bool bold, double size,
                      char align, bool italic) {
    fit_text(x, y, width, figure, bold, size, align, italic);
}

std::vector<std::string> Page::wrap_text(const std::string& text, double width, bool bold, double size) {
    std::vector<std::string> lines;
    // A line break typed into an address (Alt+Enter in a spreadsheet cell) starts a new line;
    // each piece between breaks is wrapped on its own, and blank pieces give no line.
    const size_t brk = text.find_first_of("\r\n");
    if (brk != std::string::npos) {
        size_t next = brk + 1;
        if (text[brk] == '\r' && next < text.size() && text[next] == '\n') ++next;
        lines = wrap_text(text.substr(0, brk), width, bold, size);
        for (std::string& line : wrap_text(text.substr(next), width, bold, size)) lines.push_back(std::move(line));
        return lines;
    }
    std::string current;
    for (const std::string& word : wrapping_units(text)) {
        if (current.empty()) {
            current = word;
        } else if (text_width(current + " " + word, bold, size) <= width) {
            current += " " + word;
        } else if (current.back() == ':') {
            // A caption stays with what it captions ("GSTIN/UIN: 27AAB..", "Contact : 98.."):
            // the break goes before the caption, or nowhere when the caption starts the line.
            size_t cut = current.rfind(' ');
            if (cut != std::string::npos && current.compare(cut + 1, std::string::npos, ":") == 0)
                cut = cut == 0 ? std::string::npos : current.rfind(' ', cut - 1);
            if (cut == std::string::npos) {
                current += " " + word;
            } else {
                lines.push_back(current.substr(0, cut));
                current = current.substr(cut + 1) + " " + word;
            }
        } else {
            lines.push_back(current);
            current = word;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

namespace {

// A piece of a word broken over lines, as its line shows it: with a hyphen after it, unless it
// ends with one of its own.
std::string with_hyphen(const std::string& piece) { return piece.ends_with('-') ? piece : piece + "-"; }

}  // namespace

std::vector<std::string> Page::wrap_cell(const std::string& text, double width, bool bold, double size) {
    const double usable = width - 2;  // as fit_text measures
    auto fits = [&](const std::string& s) { return text_width(s, bold, size) <= usable; };
    std::vector<std::string> lines;
    for (const std::string& wrapped : wrap_text(text, usable, bold, size)) {
        if (fits(wrapped)) {
            lines.push_back(wrapped);
            continue;
        }
        // A caption kept with its value, or a word wider than the cell: laid again word by word,
        // a word too wide for a line of its own going over lines between its characters, each
        // line but its last ending with a hyphen (or with the word's own, where it breaks there).
        // A quantity and its unit part again only where together they pass the cell.
        std::vector<std::string> words;
        for (const std::string& unit : wrapping_units(wrapped)) {
            if (fits(unit)) {
                words.push_back(unit);
                continue;
            }
            for (std::string& word : words_of(unit)) words.push_back(std::move(word));
        }
        std::string current;
        for (const std::string& word : words) {
            if (!current.empty() && fits(current + " " + word)) {
                current += " " + word;
                continue;
            }
            if (!current.empty()) lines.push_back(current);
            current = word;
            while (!fits(current)) {
                const std::vector<size_t> starts = cluster_starts(current);
                auto piece = [&](size_t clusters) { return with_hyphen(current.substr(0, starts[clusters])); };
                // The most whole clusters that fit with the hyphen; at least one, however narrow
                // the cell.
                size_t take = 1;
                while (take + 1 < starts.size() && fits(piece(take + 1))) ++take;
                if (take >= starts.size()) break;
                lines.push_back(piece(take));
                current.erase(0, starts[take]);
            }
        }
        if (!current.empty()) lines.push_back(current);
    }
    return lines;
}

CellLines Page::fit_cell(const std::string& text, double width, bool bold, double size) {
    CellLines out;
    // A line that fits is drawn as it stands, its blanks as typed.
    if (!text.empty() && text.find_first_of("\r\n") == std::string::npos && text_width(text, bold, size) <= width - 2) {
        out.lines = {text};
        out.size = size;
        return out;
    }
    out.size = word_fit_size(text, width, bold, size, kLeastTextSize);
    out.lines = wrap_cell(text, width, bold, out.size);
    return out;
}

void Page::draw_cell(double x, double y, double width, const CellLines& cell, bool bold, char align, bool italic,
                     double step) {
    for (size_t k = 0; k < cell.lines.size(); ++k)
        fit_text(x, y + step * static_cast<double>(k), width, cell.lines[k], bold, cell.size, align, italic);
}

double Page::word_fit_size(const std::string& text, double width, bool bold, double size, double least) {
    for (; size > least; size -= 0.25) {
        bool all = true;
        for (const std::string& word : words_of(single_line(text)))
            if (text_width(word, bold, size) > width - 2) all = false;
        if (all) return size;
    }
    return least;
}

void ColumnCells::column_cell(int index, double y, const std::string& text, bool bold, double size, bool italic,
                              char align) const {
    if (index < 0 || static_cast<size_t>(index) + 1 >= edges.size()) return;
    if (align == 0) align = static_cast<size_t>(index) < columns.size() ? columns[index].align : 'l';
    page.fit_text(edges[index] + 2, y, edges[index + 1] - edges[index] - 4, text, bold, size, align, italic);
}

void ColumnCells::figure_cell(int index, double y, const std::string& text, bool bold, double size) const {
    if (index < 0 || static_cast<size_t>(index) + 1 >= edges.size()) return;
    const char align = static_cast<size_t>(index) < columns.size() ? columns[index].align : 'l';
    page.fit_figure(edges[index] + 2, y, edges[index + 1] - edges[index] - 4, text, bold, size, align, false);
}

CellLines ColumnCells::column_lines(int index, const std::string& text, bool bold, double size) const {
    if (index < 0 || static_cast<size_t>(index) + 1 >= edges.size()) return {};
    return page.fit_cell(text, edges[index + 1] - edges[index] - 4, bold, size);
}

void ColumnCells::draw_column_lines(int index, double y, const CellLines& lines, bool bold, bool italic, char align,
                                    double step) const {
    for (size_t k = 0; k < lines.lines.size(); ++k)
        column_cell(index, y + step * static_cast<double>(k), lines.lines[k], bold, lines.size, italic, align);
}

void grid_cell(Page& page, const std::vector<double>& edges, int index, double y, const std::string& text, bool bold,
               char align) {
    if (index < 0 || static_cast<size_t>(index) + 1 >= edges.size()) return;
    page.fit_figure(edges[index] + 2, y, edges[index + 1] - edges[index] - 4, text, bold, 7.6, align, false);
}
