#pragma once
// The vector page: every drawing call becomes a line of PDF content-stream text in the
// standard Helvetica fonts, measured with their built-in metrics. Only ASCII reaches the PDF;
// what had to be left out is counted so the user can be told.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "print/page.h"

// The single-byte text placed in PDF strings: ASCII copied, the rupee sign as "Rs.", the
// ellipsis as "...", every other character as one "?". `replaced`, when given, counts the characters written as "?".
std::string pdf_text(std::string_view utf8, int* replaced = nullptr);

// Width of a pdf_text byte in thousandths of the font size (Helvetica or Helvetica-Bold).
int helvetica_width(unsigned char byte, bool bold);

class PdfPage : public Page {
public:
    PdfPage(double w, double h) {
        width = w;
        height = h;
    }

    void begin_page() override;
    void end_page() override;
    void text(double x, double y, const std::string& text, bool bold, double size, bool italic) override;
    void line(double x1, double y1, double x2, double y2, double width) override;
    void fill_rect(double x, double y, double w, double h, int gray) override;
    double text_width(const std::string& text, bool bold, double size) override;
    // Pictures are not drawn on vector pages (they are counted in pictures_left_out).
    void image(double x, double y, double w, double h, const std::string& bytes) override;

    std::vector<std::string> pages;  // finished content streams, in page order
    std::string content;             // the stream of the page being drawn
    // When set, each finished content stream goes here instead of into `pages`.
    std::function<void(std::string&& content)> on_page;

    // What the vector output could not show: pictures, and characters printed as "?".
    int pictures_left_out = 0;
    int characters_replaced = 0;
};
