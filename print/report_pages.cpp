#include "print/report_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "core/figure_text.h"
#include "core/report_records.h"
#include "core/text_fold.h"
#include "print/layout_ops.h"
#include "print/page_flow.h"
#include "print/print_settings.h"

namespace {

constexpr double kStep = 13.5;
// The text size of a part's heads and lines, and the sizes it may step down to so that its
// figures print whole; below the last, the figures themselves are drawn smaller.
constexpr double kSizes[] = {8.5, 8, 7.5, 7, 6.5, 6};
// A portrait page turns to landscape when a part would need a size below this one.
constexpr double kLeastUpright = 7.5;
// A column of descriptive text keeps at least this much room when figures take the rest.
constexpr double kTextFloor = 40;

char align_of(const RPart& part, size_t i) { return i < part.align.size() ? part.align[i] : 'l'; }

// A part's rows in order, each with the row after it (none for the last): those it holds, or a
// long list's read a block at a time, each block read before the rows of the one before it go.
void each_row(const RPart& part, const ReportRows* rows,
              const std::function<void(const RLine& line, const RLine* next)>& take) {
    if (!rows) {
        for (size_t i = 0; i < part.rows.size(); ++i)
            take(part.rows[i], i + 1 < part.rows.size() ? &part.rows[i + 1] : nullptr);
        return;
    }
    auto read_from = [rows](int64_t first) {
        return first < rows->count ? rows->read(first, 1000) : std::vector<RLine>{};
    };
    std::vector<RLine> block = read_from(0);
    for (int64_t first = 0; !block.empty();) {
        first += static_cast<int64_t>(block.size());
        std::vector<RLine> after = read_from(first);
        for (size_t i = 0; i < block.size(); ++i)
            take(block[i], i + 1 < block.size() ? &block[i + 1] : after.empty() ? nullptr : &after.front());
        block = std::move(after);
    }
}

// A heading's lines in a width: as fit_cell lays them, except that a heading too long for one
// line breaks first at its wide gaps, so each of its parts (a name, a GSTIN, a period) stays
// whole on a line where it fits; a part too wide for a line goes over lines of its own.
CellLines heading_cell(Page& page, const std::string& text, double width, bool bold, double size) {
    CellLines cell = page.fit_cell(text, width, bold, size);
    if (cell.lines.size() <= 1 || text.find("  ") == std::string::npos || text.find_first_of("\r\n") != std::string::npos)
        return cell;
    std::vector<std::string> parts;
    for (size_t at = 0; at < text.size();) {
        const size_t gap = std::min(text.find("  ", at), text.size());
        const std::string part = trim(text.substr(at, gap - at));
        if (!part.empty()) parts.push_back(part);
        at = text.find_first_not_of(' ', gap);
        if (at == std::string::npos) break;
    }
    cell.lines.clear();
    auto fits = [&](const std::string& s) { return page.text_width(s, bold, cell.size) <= width - 2; };
    std::string line;
    for (const std::string& part : parts) {
        if (!line.empty() && fits(line + "  " + part)) {
            line += "  " + part;
            continue;
        }
        if (!line.empty()) cell.lines.push_back(line);
        std::vector<std::string> pieces = page.wrap_cell(part, width, bold, cell.size);
        line = pieces.back();
        pieces.pop_back();
        for (std::string& piece : pieces) cell.lines.push_back(std::move(piece));
    }
    if (!line.empty()) cell.lines.push_back(line);
    return cell;
}

// The part's text size and its columns, sized so that every figure and the head over it fit.
struct FittedPart {
    ColumnLayout layout;
    double size = kSizes[0];
};

// The widths of a part's heads and cells at the largest size, measured once: at a smaller size
// a text is as much narrower (the face scales; fit_figure covers any rounding of a hinted face).
struct PartMeasure {
    struct Cell {
        size_t column = 0;
        double width = 0;   // at kSizes[0]
        double indent = 0;  // points, whatever the size
        bool figure = false;
    };
    std::vector<Cell> cells;
    std::vector<double> heads;  // the longest word of each column's head, at kSizes[0]
    size_t columns = 0;
};

PartMeasure measure_part(Page& page, const RPart& part, const ReportRows* rows = nullptr) {
    PartMeasure m;
    m.columns = part.weights.size();
    // Only the widest cell of each column, indent and kind counts: a long list is measured
    // without keeping a measure per cell.
    std::map<std::tuple<size_t, double, bool>, size_t> widest;
    auto take = [&](const RLine& line, bool bold) {
        for (size_t i = 0; i < line.cells.size() && i < m.columns; ++i) {
            const std::string cell = trim(line.cells[i]);
            if (cell.empty()) continue;
            const PartMeasure::Cell c{i, page.text_width(cell, line.bold || bold, kSizes[0]),
                                      i == 0 ? 6.0 * line.level : 0, figure_text(cell)};
            const auto [at, fresh] = widest.try_emplace({c.column, c.indent, c.figure}, m.cells.size());
            if (fresh)
                m.cells.push_back(c);
            else
                m.cells[at->second].width = std::max(m.cells[at->second].width, c.width);
        }
    };
    for (const RLine& line : part.head_lines) take(line, false);
    each_row(part, rows, [&](const RLine& line, const RLine*) { take(line, false); });
    if (part.has_total) take(part.total, true);
    for (const RLine& line : part.tail_lines) take(line, true);
    // A head goes over more lines where its column is narrow: its longest word is what it needs.
    for (size_t i = 0; i < m.columns; ++i) {
        double widest = 0;
        if (i < part.heads.size()) {
            size_t pos = 0;
            const std::string& head = part.heads[i];
            while (pos < head.size()) {
                const size_t end = std::min(head.find(' ', pos), head.size());
                if (end > pos) widest = std::max(widest, page.text_width(head.substr(pos, end - pos), true, kSizes[0]));
                pos = end + 1;
            }
        }
        m.heads.push_back(widest);
    }
    return m;
}

// What each column needs at the size: `least`, the width under which it may not go (a column
// that holds a figure fits its widest figure and its head; a column of text only keeps a floor,
// its head and text wrapping), and `whole`, the width at which none of its cells or its head's
// words wrap.
struct ColumnNeeds {
    std::vector<double> least, whole;
};

ColumnNeeds column_needs(const PartMeasure& m, double size) {
    const double scale = size / kSizes[0];
    std::vector<double> figure(m.columns, 0), text(m.columns, 0);
    std::vector<bool> holds_figure(m.columns, false);
    for (const PartMeasure::Cell& c : m.cells) {
        const double w = c.width * scale + 6 + c.indent;
        if (c.figure) {
            figure[c.column] = std::max(figure[c.column], w);
            holds_figure[c.column] = true;
        } else {
            text[c.column] = std::max(text[c.column], w);
        }
    }
    ColumnNeeds needs;
    for (size_t i = 0; i < m.columns; ++i) {
        const double head = m.heads[i] > 0 ? m.heads[i] * scale + 6 : 0;
        needs.least.push_back(holds_figure[i] ? std::max(figure[i], head)
                                              : std::min(std::max(text[i], head), kTextFloor));
        needs.whole.push_back(std::max({figure[i], text[i], head}));
    }
    return needs;
}

// Room a column leaves unused (past its `whole`) goes to the columns whose text would wrap, each
// as far towards its own whole as the room allows: a long description is not folded into a
// narrow column while a figure column beside it stands half empty.
void lend_unused_room(std::vector<double>& widths, const ColumnNeeds& needs) {
    double spare = 0, short_by = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        spare += std::max(0.0, widths[i] - needs.whole[i]);
        short_by += std::max(0.0, needs.whole[i] - widths[i]);
    }
    if (spare <= 0 || short_by <= 0) return;
    const double lent = std::min(spare, short_by);
    for (size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] > needs.whole[i])
            widths[i] -= (widths[i] - needs.whole[i]) * lent / spare;
        else
            widths[i] += (needs.whole[i] - widths[i]) * lent / short_by;
    }
}

ColumnLayout layout_of(const std::vector<double>& widths, double x) {
    ColumnLayout l;
    for (double w : widths) {
        l.x.push_back(x);
        l.w.push_back(w);
        x += w;
    }
    return l;
}

// The columns over the width at the size: the proportional layout when it gives every column
// its least width; else the columns that need more get it and the others share the rest by
// their weights; either way, room a column leaves unused goes to text that would wrap. Nothing
// when the least widths alone pass the width.
std::optional<ColumnLayout> fit_columns(const RPart& part, const PartMeasure& m, double x, double width,
                                        double size) {
    ColumnLayout proportional = column_layout(part, x, width);
    const ColumnNeeds needs = column_needs(m, size);
    const std::vector<double>& least = needs.least;
    const size_t n = least.size();
    bool enough = true;
    double needed = 0;
    for (size_t i = 0; i < n; ++i) {
        enough = enough && proportional.w[i] >= least[i];
        needed += least[i];
    }
    if (enough) {
        lend_unused_room(proportional.w, needs);
        return layout_of(proportional.w, x);
    }
    if (needed > width) return std::nullopt;
    std::vector<bool> fixed(n, false);
    std::vector<double> widths(n, 0);
    for (bool changed = true; changed;) {
        changed = false;
        double free = width, weights = 0;
        size_t open = 0;
        for (size_t i = 0; i < n; ++i) {
            if (fixed[i]) {
                free -= least[i];
            } else {
                weights += part.weights[i];
                ++open;
            }
        }
        for (size_t i = 0; i < n; ++i) {
            if (fixed[i]) {
                widths[i] = least[i];
                continue;
            }
            widths[i] = weights > 0 ? part.weights[i] * free / weights : free / static_cast<double>(open);
            if (widths[i] < least[i]) {
                fixed[i] = true;
                changed = true;
            }
        }
        if (open == 0 && free > 0)
            for (double& w : widths) w += free / static_cast<double>(n);
    }
    lend_unused_room(widths, needs);
    return layout_of(widths, x);
}

// About the most lines a descriptive cell of the part needs in its column: its widest text,
// measured once, over the column's width at the part's size, less the room a line leaves
// unused where the next word does not fit.
size_t most_text_lines(const PartMeasure& m, const FittedPart& f) {
    const double scale = f.size / kSizes[0];
    size_t most = 1;
    for (const PartMeasure::Cell& c : m.cells) {
        if (c.figure || c.column >= f.layout.w.size()) continue;
        const double room = (f.layout.w[c.column] - 6 - c.indent) * 0.85;
        if (room > 0) most = std::max(most, static_cast<size_t>(std::ceil(c.width * scale / room)));
    }
    return most;
}

// A description that needs more lines than this at the part's size is set smaller where that
// brings it within them (the figures, smaller too, leave it more room).
constexpr size_t kComfortLines = 8;

// The part at the largest of the sizes at which its figures fit the width, and at which its
// descriptions need no more than kComfortLines lines where some size allows that.
FittedPart fit_part(Page& page, const RPart& part, double x, double width, const ReportRows* rows = nullptr) {
    const PartMeasure m = measure_part(page, part, rows);
    std::optional<FittedPart> largest;
    for (double size : kSizes)
        if (std::optional<ColumnLayout> l = fit_columns(part, m, x, width, size)) {
            const FittedPart fitted{*l, size};
            if (!largest) largest = fitted;
            if (most_text_lines(m, fitted) <= kComfortLines) return fitted;
        }
    if (largest) return *largest;
    // Past the smallest size: widths in proportion to what the columns need; the figures are
    // then drawn smaller still, never cut.
    const double size = kSizes[std::size(kSizes) - 1];
    std::vector<double> least = column_needs(m, size).least;
    double sum = 0;
    for (double w : least) sum += w;
    for (double& w : least) w = sum > 0 ? w * width / sum : width / static_cast<double>(least.size());
    return {layout_of(least, x), size};
}

// Whether the part fits the width at a size still comfortable on an upright page.
bool fits_upright(Page& page, const RPart& part, double width, const ReportRows* rows = nullptr) {
    const PartMeasure m = measure_part(page, part, rows);
    for (double size : kSizes)
        if (size >= kLeastUpright && fit_columns(part, m, 0, width, size)) return true;
    return false;
}

struct ReportDrawing {
    Page& page;
    Books& books;
    const RTable& table;
    const ReportRows* rows = nullptr;  // the first part's, when they are read rather than held
    bool company = true, page_no = true, printed = true;
    PageFlow flow{page};
    double& y = flow.y;

    double W() const { return page.width; }
    double H() const { return page.height; }

    static double line_step(const FittedPart& f) { return f.size + 2.5; }

    // Each head over the lines its column needs, bold, in the column's alignment; a word too wide
    // for its column is set smaller before it is broken.
    std::vector<CellLines> head_lines(const RPart& part, const FittedPart& f) {
        std::vector<CellLines> out;
        const ColumnLayout& l = f.layout;
        for (size_t i = 0; i < part.heads.size() && i < l.x.size(); ++i)
            out.push_back(page.fit_cell(part.heads[i], l.w[i] - 4, true, f.size));
        return out;
    }
    double heads_height(const RPart& part, const FittedPart& f) {
        size_t lines = 1;
        for (const CellLines& head : head_lines(part, f)) lines = std::max(lines, head.lines.size());
        return kStep + line_step(f) * static_cast<double>(lines - 1);
    }

    void heads(const RPart& part, const FittedPart& f) {
        const ColumnLayout& l = f.layout;
        if (l.x.empty()) return;
        const double x0 = l.x.front(), xr = l.x.back() + l.w.back();
        const double band = heads_height(part, f);
        page.fill_rect(x0, y - 9, xr - x0, band, 235);
        const auto lines = head_lines(part, f);
        for (size_t i = 0; i < lines.size(); ++i)
            for (size_t k = 0; k < lines[i].lines.size(); ++k)
                page.fit_text(l.x[i] + 2, y + line_step(f) * static_cast<double>(k), l.w[i] - 4, lines[i].lines[k],
                              true, lines[i].size, align_of(part, i), false);
        page.line(x0, y + band - 9.5, xr, y + band - 9.5, 0.6);
        y += band;
    }

    // One line without moving y: figures whole, descriptive text over as many lines as its
    // column needs, never cut. Text at the left of its column runs on over the empty cells after
    // it (a note such as "(nothing in this table)" standing alone in its line). Draws the wrapped
    // lines from `from` up to `to` (the figures with the first), the first of them at y. Gives
    // the number of lines the line takes.
    size_t cells(const RLine& line, const RPart& part, const FittedPart& f, bool bold, bool draw = true,
                 size_t from = 0, size_t to = SIZE_MAX) {
        size_t lines = 1;
        const ColumnLayout& l = f.layout;
        for (size_t i = 0; i < line.cells.size() && i < l.x.size(); ++i) {
            const double indent = i == 0 ? 6.0 * line.level : 0;
            const std::string cell = trim(line.cells[i]);
            double room = l.w[i];
            if (align_of(part, i) == 'l')
                for (size_t j = i + 1; j < l.x.size() && (j >= line.cells.size() || trim(line.cells[j]).empty()); ++j)
                    room += l.w[j];
            const double x = l.x[i] + 2 + indent, w = room - 4 - indent;
            if (figure_text(cell)) {
                if (draw && from == 0) page.fit_figure(x, y, w, cell, line.bold || bold, f.size, align_of(part, i), false);
                continue;
            }
            const CellLines pieces = page.fit_cell(cell, w, line.bold || bold, f.size);
            lines = std::max(lines, pieces.lines.size());
            for (size_t k = from; k < pieces.lines.size() && k < to && draw; ++k)
                page.fit_text(x, y + line_step(f) * static_cast<double>(k - from), w, pieces.lines[k],
                              line.bold || bold, pieces.size, align_of(part, i), false);
        }
        return lines;
    }

    // The room `lines` wrapped lines take down the page: a step, and a line step for each more.
    static double lines_height(size_t lines, const FittedPart& f) {
        return kStep + line_step(f) * static_cast<double>(lines - 1);
    }
    double row_height(const RLine& line, const RPart& part, const FittedPart& f, bool bold) {
        return lines_height(cells(line, part, f, bold, false), f);
    }
    // The room a page opened for the part's lines holds.
    double page_room() const { return flow.foot - (flow.page_top > 0 ? flow.page_top : flow.body_top); }

    // One line where it fits: on this page, or under the next page's heading and heads. A line
    // taller than a page goes on over pages, as many of its wrapped lines on each as fit.
    void row(const RLine& line, const RPart& part, const FittedPart& f, bool bold) {
        const size_t lines = cells(line, part, f, bold, false);
        const double height = lines_height(lines, f);
        if (flow.fits(height) || height <= page_room()) {
            flow.need(height);
            cells(line, part, f, bold);
            y += height;
            return;
        }
        for (size_t from = 0; from < lines;) {
            flow.need(kStep);
            const double below_first = std::max(0.0, flow.foot - y - kStep);
            const size_t to = std::min(lines, from + 1 + static_cast<size_t>(below_first / line_step(f) + 1e-9));
            cells(line, part, f, bold, true, from, to);
            y += lines_height(to - from, f);
            from = to;
        }
    }

    // A heading's text centred over the lines its width needs, `step` apart; y moves under them.
    // Without `draw` it is only measured.
    void heading_lines(const std::string& text, bool bold, double size, double step, bool draw = true) {
        const double w = W() - 72;
        const CellLines lines = heading_cell(page, text, w, bold, size);
        if (draw) page.draw_cell(36, y, w, lines, bold, 'c', false, step);
        y += step * static_cast<double>(lines.lines.size());
    }

    void company_heading() {
        const CompanyInfo& info = books.info;
        heading_lines(company_print_name(books), true, 13, 14);
        std::string address = info.address;
        if (!info.state.empty()) address += (address.empty() ? "" : ", ") + info.state;
        heading_lines(address, false, 8.5, 11);
        std::string ids = info.gstin.empty() ? "" : "GSTIN: " + info.gstin;
        if (!info.phone.empty()) ids += (ids.empty() ? "" : "   ") + std::string("Ph: ") + info.phone;
        heading_lines(ids, false, 8.5, 11);
    }

    // The heading of a page the caller has begun: the title and the subtitle (the company and
    // the period) go over as many lines as the page's width needs.
    void heading(bool first, bool draw = true) {
        y = 46;
        if (first && company) {
            company_heading();
            y += 4;
        }
        heading_lines(table.title, true, 11.5, 13, draw);
        heading_lines(table.subtitle, false, 8.5, 12, draw);
        y += 4;
    }
    // Where a later page's lines begin under its heading.
    double later_top() {
        const double at = y;
        heading(false, false);
        return std::exchange(y, at);
    }
    // Later pages open with the heading alone (between tables).
    void open_with_heading() {
        flow.open = [this](PageFlow&) { heading(false); };
        flow.page_top = later_top();
    }

    // The footer of the page, before it ends.
    void footer() {
        page.line(36, H() - 32, W() - 36, H() - 32, 0.3);
        if (printed) page.fit_text(36, H() - 22, 200, "Printed " + date_text(local_today()), false, 7, 'l', false);
        if (page_no)
            page.fit_text(W() - 236, H() - 22, 200, "Page " + std::to_string(flow.page_no), false, 7, 'r', false);
    }

    // A part's title over the lines the width needs, marked on the pages it continues on.
    CellLines title_lines(const RPart& part, bool continued) {
        return page.fit_cell(continued ? part.title + " (continued)" : part.title, W() - 72, true, 9.5);
    }
    double title_height(const RPart& part) {
        return part.title.empty() ? 0 : kStep * static_cast<double>(title_lines(part, false).lines.size());
    }
    void part_title(const RPart& part, bool continued) {
        if (part.title.empty()) return;
        const CellLines lines = title_lines(part, continued);
        page.draw_cell(36, y, W() - 72, lines, true, 'l', false, kStep);
        y += kStep * static_cast<double>(lines.lines.size());
    }

    // The height of the whole part, title to tail lines; none for a long list read a block at a
    // time, which is no table to keep on one page.
    static constexpr int64_t kMostKeptRows = 200;
    std::optional<double> part_height(const RPart& part, const FittedPart& l, const ReportRows* read) {
        if (read && read->count > kMostKeptRows) return std::nullopt;
        double h = title_height(part) + heads_height(part, l);
        for (const RLine& line : part.head_lines) h += row_height(line, part, l, false);
        each_row(part, read, [&](const RLine& line, const RLine*) { h += row_height(line, part, l, false); });
        if (part.has_total) h += row_height(part.total, part, l, true);
        for (const RLine& line : part.tail_lines) h += row_height(line, part, l, true);
        return h;
    }

    // The part's own rows, or the long list's for the first part.
    const ReportRows* rows_of(const RPart& part) const { return &part == &table.parts.front() ? rows : nullptr; }

    void stacked() {
        for (const RPart& part : table.parts) {
            if (part.heads.empty()) continue;
            const ReportRows* read = rows_of(part);
            const FittedPart l = fit_part(page, part, 36, W() - 72, read);
            // A part starts where its title, its heads and its first two lines fit together (one
            // line is not left alone at a page's foot); a page it goes on over opens with its
            // title and heads again.
            std::vector<RLine> first_read;
            if (read && read->count > 0) first_read = read->read(0, 2);
            std::vector<const RLine*> first;
            for (const RLine& line : part.head_lines) first.push_back(&line);
            for (const RLine& line : read ? first_read : part.rows) first.push_back(&line);
            double opening = title_height(part) + heads_height(part, l);
            for (size_t k = 0; k < first.size() && k < 2; ++k) opening += row_height(*first[k], part, l, false);
            // A table that fits a page is kept whole: on this page, or all of it on the next.
            if (const std::optional<double> whole = part_height(part, l, read)) flow.keep(*whole);
            flow.keep(opening);
            part_title(part, false);
            heads(part, l);
            flow.open = [this, &part, &l](PageFlow&) {
                heading(false);
                part_title(part, true);
                heads(part, l);
            };
            const double continued_title =
                part.title.empty() ? 0 : kStep * static_cast<double>(title_lines(part, true).lines.size());
            flow.page_top = later_top() + continued_title + heads_height(part, l);
            for (const RLine& line : part.head_lines) row(line, part, l, false);
            // The last line goes to the next page with the total and the lines under it rather
            // than leave them alone there. A line that heads the lines under it (a voucher's
            // line over its entries, a group over its members) goes with the first of them: it
            // never stands alone at a page's foot.
            double after_rows = part.has_total ? row_height(part.total, part, l, true) : 0;
            for (const RLine& line : part.tail_lines) after_rows += row_height(line, part, l, true);
            each_row(part, read, [&](const RLine& line, const RLine* next) {
                if (!next && after_rows > 0)
                    flow.keep(row_height(line, part, l, false) + after_rows);
                else if (next && next->level > line.level)
                    flow.keep(row_height(line, part, l, false) + row_height(*next, part, l, false));
                row(line, part, l, false);
            });
            if (part.has_total) {
                flow.need(row_height(part.total, part, l, true));
                page.line(36, y - 9, W() - 36, y - 9, 0.8);
                row(part.total, part, l, true);
                page.line(36, y - 9, W() - 36, y - 9, 0.8);
            }
            for (const RLine& line : part.tail_lines) row(line, part, l, true);
            open_with_heading();
            y += 8;
        }
    }

    double half() const { return (W() - 72) * 0.5; }

    void side_by_side() {
        const RPart& a = table.parts[0];
        const RPart& b = table.parts[1];
        const double h = half();
        const FittedPart la = fit_part(page, a, 36, h - 6), lb = fit_part(page, b, h + 42, h - 6);
        double t = y;
        auto both_heads = [&] {
            t = y;
            heads(a, la);
            const double after_a = y;
            y = t;
            heads(b, lb);
            y = std::max(y, after_a);
        };
        both_heads();
        flow.open = [&](PageFlow&) {
            heading(false);
            both_heads();
        };
        flow.page_top = later_top() + std::max(heads_height(a, la), heads_height(b, lb));
        const size_t n = std::max(a.rows.size(), b.rows.size());
        for (size_t i = 0; i < n; ++i) {
            const double height = std::max(i < a.rows.size() ? row_height(a.rows[i], a, la, false) : kStep,
                                           i < b.rows.size() ? row_height(b.rows[i], b, lb, false) : kStep);
            flow.need(height);
            if (i < a.rows.size()) cells(a.rows[i], a, la, false);
            if (i < b.rows.size()) cells(b.rows[i], b, lb, false);
            y += height;
        }
        const double totals = std::max(a.has_total ? row_height(a.total, a, la, true) : 0,
                                       b.has_total ? row_height(b.total, b, lb, true) : 0);
        flow.need(totals);
        page.line(36, y - 9, W() - 36, y - 9, 0.8);
        if (a.has_total) cells(a.total, a, la, true);
        if (b.has_total) cells(b.total, b, lb, true);
        y += totals;
        page.line(W() * 0.5, t - 9, W() * 0.5, y - 9, 0.3);
        open_with_heading();
    }

    // A page that the printer or the settings leave upright turns to landscape when a part's
    // figures would otherwise need a cramped size; a fixed paper keeps its way and the sizes
    // step down instead.
    void choose_orientation(bool two_sides) {
        if (page.size_fixed || page.width >= page.height) return;
        bool upright = true;
        if (two_sides) {
            upright = fits_upright(page, table.parts[0], half() - 6) && fits_upright(page, table.parts[1], half() - 6);
        } else {
            for (const RPart& part : table.parts)
                if (!part.heads.empty() && !fits_upright(page, part, W() - 72, rows_of(part))) upright = false;
        }
        if (!upright) std::swap(page.width, page.height);
    }

    void draw() {
        page.paper_size(books, true);
        company = print_setting_yes(books, "rpt_company");
        page_no = print_setting_yes(books, "rpt_pageno");
        printed = print_setting_yes(books, "rpt_printed");
        const bool two_sides = table.parts.size() == 2 && (table.title == "Balance Sheet" ||
                                                            table.title.find("Profit") != std::string::npos);
        choose_orientation(two_sides);
        // Lines end a step above the footer's rule.
        flow.foot = H() - 60 + kStep;
        flow.close = [this](PageFlow&) { footer(); };
        open_with_heading();
        page.begin_page();
        heading(true);
        flow.body_top = y;
        if (two_sides)
            side_by_side();
        else
            stacked();
        for (const std::string& note : table.notes)
            for (const std::string& line : page.wrap_cell(note, W() - 72, true, 8.5)) {
                flow.need(kStep);
                page.fit_text(36, y, W() - 72, line, true, 8.5, 'l', false);
                y += kStep;
            }
        footer();
        page.end_page();
    }
};

}  // namespace

ColumnLayout column_layout(const RPart& part, double x, double width) {
    double sum = 0;
    for (int32_t w : part.weights) sum += w;
    if (sum == 0) sum = 1;
    ColumnLayout l;
    double at = x;
    for (int32_t w : part.weights) {
        const double cw = w * width / sum;
        l.x.push_back(at);
        l.w.push_back(cw);
        at += cw;
    }
    return l;
}

void report_pages(Page& page, Books& books, const RTable& table, const ReportRows* rows) {
    ReportDrawing d{page, books, table, table.parts.empty() ? nullptr : rows};
    d.draw();
}
