#pragma once
// Pages that stand between a document and the real page: one that only counts (a document laid
// out once to learn its number of pages, for "Page n of m") and one that draws every page's
// foot as the page ends.
#include <functional>
#include <string>

#include "print/page.h"

// Measures text as the real page does and draws nothing.
class CountingPage : public Page {
public:
    explicit CountingPage(Page& real) : real_(real) {
        width = real.width;
        height = real.height;
        size_fixed = real.size_fixed;
    }
    void begin_page() override { ++pages; }
    void end_page() override {}
    void text(double, double, const std::string&, bool, double, bool) override {}
    void line(double, double, double, double, double) override {}
    void fill_rect(double, double, double, double, int) override {}
    double text_width(const std::string& text, bool bold, double size) override {
        return real_.text_width(text, bold, size);
    }
    void image(double, double, double, double, const std::string&) override {}

    int pages = 0;  // pages begun

private:
    Page& real_;
};

// Passes everything on to the real page, and calls `foot` with the page's number (from 1) just
// before each page ends, so every page of a document that breaks its own pages has a foot.
class FootedPage : public Page {
public:
    FootedPage(Page& real, std::function<void(Page&, int page_no)> foot) : real_(real), foot_(std::move(foot)) {
        width = real.width;
        height = real.height;
        size_fixed = real.size_fixed;
    }
    void begin_page() override {
        ++pages_;
        real_.begin_page();
    }
    void end_page() override {
        if (foot_) foot_(real_, pages_);
        real_.end_page();
    }
    void text(double x, double y, const std::string& t, bool bold, double size, bool italic) override {
        real_.text(x, y, t, bold, size, italic);
    }
    void line(double x1, double y1, double x2, double y2, double w) override { real_.line(x1, y1, x2, y2, w); }
    void fill_rect(double x, double y, double w, double h, int gray) override { real_.fill_rect(x, y, w, h, gray); }
    double text_width(const std::string& t, bool bold, double size) override { return real_.text_width(t, bold, size); }
    void image(double x, double y, double w, double h, const std::string& bytes) override {
        real_.image(x, y, w, h, bytes);
    }

private:
    Page& real_;
    std::function<void(Page&, int)> foot_;
    int pages_ = 0;
};
