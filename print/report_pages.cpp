#include "print/report_pages.h"

#include <algorithm>
#include <string>

#include "core/books.h"
#include "core/dates.h"
#include "core/report_records.h"
#include "core/text_fold.h"
#include "print/layout_ops.h"
#include "print/print_settings.h"

namespace {

constexpr double kStep = 13.5;

char align_of(const RPart& part, size_t i) { return i < part.align.size() ? part.align[i] : 'l'; }

struct ReportDrawing {
    Page& page;
    Books& books;
    const RTable& table;
    bool company = true, page_no = true, printed = true;
    int pages = 0;
    double y = 0;

    double W() const { return page.width; }
    double H() const { return page.height; }

    void heads(const RPart& part, const ColumnLayout& l) {
        if (l.x.empty()) return;
        const double x0 = l.x.front(), xr = l.x.back() + l.w.back();
        page.fill_rect(x0, y - 9, xr - x0, kStep, 235);
        for (size_t i = 0; i < part.heads.size() && i < l.x.size(); ++i)
            page.fit_text(l.x[i] + 2, y, l.w[i] - 4, part.heads[i], true, 8.5, align_of(part, i), false);
        page.line(x0, y + 4, xr, y + 4, 0.6);
        y += kStep;
    }

    // One line without moving y.
    void cells(const RLine& line, const RPart& part, const ColumnLayout& l, bool bold) {
        for (size_t i = 0; i < line.cells.size() && i < l.x.size(); ++i) {
            const double indent = i == 0 ? 6.0 * line.level : 0;
            page.fit_text(l.x[i] + 2 + indent, y, l.w[i] - 4 - indent, trim(line.cells[i]), line.bold || bold,
                          8.5, align_of(part, i), false);
        }
    }

    void row(const RLine& line, const RPart& part, const ColumnLayout& l, bool bold) {
        cells(line, part, l, bold);
        y += kStep;
    }

    void company_heading() {
        const CompanyInfo& info = books.info;
        const double w = W() - 72;
        page.fit_text(36, y, w, company_print_name(books), true, 13, 'c', false);
        y += 14;
        std::string address = info.address;
        if (!info.state.empty()) address += (address.empty() ? "" : ", ") + info.state;
        if (!address.empty()) {
            page.fit_text(36, y, w, address, false, 8.5, 'c', false);
            y += 11;
        }
        std::string ids = info.gstin.empty() ? "" : "GSTIN: " + info.gstin;
        if (!info.phone.empty()) ids += (ids.empty() ? "" : "   ") + std::string("Ph: ") + info.phone;
        if (!ids.empty()) {
            page.fit_text(36, y, w, ids, false, 8.5, 'c', false);
            y += 11;
        }
    }

    void heading(bool first) {
        page.begin_page();
        ++pages;
        y = 46;
        if (first && company) {
            company_heading();
            y += 4;
        }
        page.fit_text(36, y, W() - 72, table.title, true, 11.5, 'c', false);
        y += 13;
        if (!table.subtitle.empty()) {
            page.fit_text(36, y, W() - 72, table.subtitle, false, 8.5, 'c', false);
            y += 12;
        }
        y += 4;
    }

    void footer() {
        page.line(36, H() - 32, W() - 36, H() - 32, 0.3);
        if (printed) page.fit_text(36, H() - 22, 200, "Printed " + date_text(local_today()), false, 7, 'l', false);
        if (page_no) page.fit_text(W() - 236, H() - 22, 200, "Page " + std::to_string(pages), false, 7, 'r', false);
        page.end_page();
    }

    void next_page() {
        footer();
        heading(false);
    }

    void stacked() {
        for (const RPart& part : table.parts) {
            if (part.heads.empty()) continue;
            const ColumnLayout l = column_layout(part, 36, W() - 72);
            if (y > H() - 96) next_page();
            if (!part.title.empty()) {
                page.fit_text(36, y, W() - 72, part.title, true, 9.5, 'l', false);
                y += kStep;
            }
            heads(part, l);
            for (const RLine& line : part.head_lines) row(line, part, l, false);
            for (const RLine& line : part.rows) {
                if (y > H() - 60) {
                    next_page();
                    heads(part, l);
                }
                row(line, part, l, false);
            }
            if (part.has_total) {
                if (y > H() - 60) {
                    next_page();
                    heads(part, l);
                }
                page.line(36, y - 9, W() - 36, y - 9, 0.8);
                row(part.total, part, l, true);
                page.line(36, y - 9, W() - 36, y - 9, 0.8);
            }
            for (const RLine& line : part.tail_lines) {
                if (y > H() - 60) {
                    next_page();
                    heads(part, l);
                }
                row(line, part, l, true);
            }
            y += 8;
        }
    }

    void side_by_side() {
        const RPart& a = table.parts[0];
        const RPart& b = table.parts[1];
        const double h = (W() - 72) * 0.5;
        const ColumnLayout la = column_layout(a, 36, h - 6), lb = column_layout(b, h + 42, h - 6);
        double t = y;
        auto both_heads = [&] {
            t = y;
            heads(a, la);
            y = t;
            heads(b, lb);
        };
        both_heads();
        const size_t n = std::max(a.rows.size(), b.rows.size());
        for (size_t i = 0; i < n; ++i) {
            if (y > H() - 66) {
                next_page();
                both_heads();
            }
            if (i < a.rows.size()) cells(a.rows[i], a, la, false);
            if (i < b.rows.size()) cells(b.rows[i], b, lb, false);
            y += kStep;
        }
        page.line(36, y - 9, W() - 36, y - 9, 0.8);
        if (a.has_total) cells(a.total, a, la, true);
        if (b.has_total) cells(b.total, b, lb, true);
        if (a.has_total || b.has_total) y += kStep;
        page.line(W() * 0.5, t - 9, W() * 0.5, y - 9, 0.3);
    }

    void draw() {
        page.paper_size(books, true);
        company = print_setting_yes(books, "rpt_company");
        page_no = print_setting_yes(books, "rpt_pageno");
        printed = print_setting_yes(books, "rpt_printed");
        const bool two_sides = table.parts.size() == 2 && (table.title == "Balance Sheet" ||
                                                            table.title.find("Profit") != std::string::npos);
        heading(true);
        if (two_sides)
            side_by_side();
        else
            stacked();
        for (const std::string& note : table.notes) {
            if (y > H() - 56) next_page();
            page.fit_text(36, y, W() - 72, note, true, 8.5, 'l', false);
            y += kStep;
        }
        footer();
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

void report_pages(Page& page, Books& books, const RTable& table) {
    ReportDrawing d{page, books, table};
    d.draw();
}
