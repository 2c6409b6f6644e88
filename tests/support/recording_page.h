#pragma once
// A page for layout tests: remembers every drawing call in order and measures every character
// (code point) as half the font size wide, so where a layout puts things can be checked exactly;
// or, with `printer_type`, by the advance widths of the printer's face (Arial's metrics, which
// Liberation Sans and the PDF's Helvetica share), where digits and capitals are wider than half
// the size, as a printed page measures them; or, with `widths_from`, as that page measures (a
// picture page, in the face itself at its pixel sizes).
#include <string>
#include <vector>

#include "print/page.h"
#include "print/pdf_page.h"

class RecordingPage : public Page {
public:
    struct Call {
        std::string op;  // "begin", "end", "text", "line", "fill", "image"
        double x = 0, y = 0, x2 = 0, y2 = 0, size = 0;  // a line: size is its width; a fill: x2, y2 are w, h
        std::string text;
        bool bold = false, italic = false;
        int gray = 0;
    };
    static Call call(const std::string& op, double x = 0, double y = 0, double x2 = 0, double y2 = 0,
                     double size = 0) {
        Call c;
        c.op = op;
        c.x = x;
        c.y = y;
        c.x2 = x2;
        c.y2 = y2;
        c.size = size;
        return c;
    }

    void begin_page() override { calls.push_back(call("begin")); }
    void end_page() override { calls.push_back(call("end")); }
    void text(double x, double y, const std::string& t, bool bold, double size, bool italic) override {
        Call c = call("text", x, y);
        c.text = t;
        c.bold = bold;
        c.size = size;
        c.italic = italic;
        calls.push_back(c);
    }
    void line(double x1, double y1, double x2, double y2, double w) override {
        Call c = call("line", x1, y1, x2, y2, w);
        calls.push_back(c);
    }
    void fill_rect(double x, double y, double w, double h, int gray) override {
        Call c = call("fill", x, y, w, h);
        c.gray = gray;
        calls.push_back(c);
    }
    double text_width(const std::string& t, bool bold, double size) override {
        if (widths_from) return widths_from->text_width(t, bold, size);
        if (printer_type) {
            double thousandths = 0;
            for (unsigned char byte : pdf_text(t)) thousandths += helvetica_width(byte, bold);
            return thousandths * size / 1000;
        }
        size_t points = 0;
        for (unsigned char ch : t)
            if ((ch & 0xC0) != 0x80) ++points;
        return static_cast<double>(points) * size * 0.5;
    }
    void image(double x, double y, double w, double h, const std::string& bytes) override {
        Call c = call("image", x, y, w, h);
        c.text = bytes;
        calls.push_back(c);
    }

    // The texts drawn, in order.
    std::vector<Call> texts() const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.op == "text") out.push_back(c);
        return out;
    }

    std::vector<Call> calls;
    bool printer_type = false;
    Page* widths_from = nullptr;
};
