/*
 * Turns drawing calls into PDF content-stream text. The page's top-down y is flipped into PDF's
 * bottom-up coordinates through height, and text is measured with the Helvetica width tables. Text
 * passes through pdf_text both when drawn and when measured, so the widths match the bytes in the
 * file.
 */
#include "print/pdf_page.h"

#include <cstdio>

namespace {

// Advance widths of the characters 32 to 126 of the standard PDF fonts in WinAnsiEncoding.
constexpr short kHelvetica[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,   // space to /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,   // 0 to ?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @ to O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,   // P to _
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,   // ` to o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,        // p to ~
};
constexpr short kHelveticaBold[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,  // space to /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,  // 0 to ?
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,  // @ to O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,  // P to _
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,  // ` to o
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584,       // p to ~
};

void put_number(std::string& out, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    out += buf;
}

}  // namespace

// Reads UTF-8 by its lead byte. ASCII is copied and two three-byte sequences are matched whole.
// Anything else emits one "?" and skips the length its lead byte announces, so a two-byte letter
// becomes a single "?".
std::string pdf_text(std::string_view utf8, int* replaced) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // i + 2 < size proves both following bytes exist before they are read.
        if (c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x82 &&
            static_cast<unsigned char>(utf8[i + 2]) == 0xB9) {
            out += "Rs.";
            i += 3;
            continue;
        }
        // The mark of a shortened text keeps its meaning as three points.
        if (c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
            static_cast<unsigned char>(utf8[i + 2]) == 0xA6) {
            out += "...";
            i += 3;
            continue;
        }
        out += '?';
        if (replaced) ++*replaced;
        // A stray continuation byte skips one. A sequence cut short at the end pushes i past the
        // size, which ends the loop.
        size_t skip = 1;
        if (c >= 0xF0) skip = 4;
        else if (c >= 0xE0) skip = 3;
        else if (c >= 0xC0) skip = 2;
        i += skip;
    }
    return out;
}

int helvetica_width(unsigned char byte, bool bold) {
    // Bytes outside the tables, such as control characters, take 556.
    if (byte < 32 || byte > 126) return 556;
    return bold ? kHelveticaBold[byte - 32] : kHelvetica[byte - 32];
}

void PdfPage::begin_page() { content.clear(); }

void PdfPage::end_page() {
    if (on_page)
        on_page(std::move(content));
    else
        pages.push_back(content);
    // Clears the moved-from stream so the next page starts empty on either branch.
    content.clear();
}

void PdfPage::text(double x, double y, const std::string& text, bool bold, double size, bool italic) {
    const std::string bytes = pdf_text(text, &characters_replaced);
    std::string escaped;
    escaped.reserve(bytes.size());
    for (char c : bytes) {
        // Brackets and backslashes would end or bend a PDF literal string, so each gets a
        // backslash.
        if (c == '(' || c == ')' || c == '\\') escaped += '\\';
        escaped += c;
    }
    static const char* const kFonts[4] = {"F1 ", "F2 ", "F3 ", "F4 "};
    content += "BT /";
    // The index is bold + 2 × italic, so bold italic picks F4.
    content += kFonts[(bold ? 1 : 0) + (italic ? 2 : 0)];
    put_number(content, size);
    content += " Tf ";
    put_number(content, x);
    content += ' ';
    // Page y runs down from the top and PDF's runs up: text at y 50 on a page 842 high lands at
    // 792.
    put_number(content, height - y);
    content += " Td (";
    content += escaped;
    content += ") Tj ET\n";
}

void PdfPage::line(double x1, double y1, double x2, double y2, double w) {
    put_number(content, w);
    content += " w ";
    put_number(content, x1);
    content += ' ';
    put_number(content, height - y1);
    content += " m ";
    put_number(content, x2);
    content += ' ';
    put_number(content, height - y2);
    content += " l S\n";
}

void PdfPage::fill_rect(double x, double y, double w, double h, int gray) {
    // gray 0 to 255 becomes a fill level from 0 to 1. The trailing "0 g" restores black for later
    // drawing.
    put_number(content, gray / 255.0);
    content += " g ";
    put_number(content, x);
    content += ' ';
    // A PDF rectangle starts at its bottom-left corner, hence height - y - h.
    put_number(content, height - y - h);
    content += ' ';
    put_number(content, w);
    content += ' ';
    put_number(content, h);
    content += " re f 0 g\n";
}

double PdfPage::text_width(const std::string& text, bool bold, double size) {
    long sum = 0;
    // pdf_text gets no counter here, so measuring never adds to characters_replaced; italic does
    // not enter the width.
    for (char c : pdf_text(text)) sum += helvetica_width(static_cast<unsigned char>(c), bold);
    return size * static_cast<double>(sum) / 1000.0;
}

void PdfPage::image(double, double, double, double, const std::string& bytes) {
    // An empty picture is not counted.
    if (!bytes.empty()) ++pictures_left_out;
}
