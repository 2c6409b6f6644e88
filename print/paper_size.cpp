/*
 * Sets a Page's width and height from the paper setting, A4 unless A5 or Letter, and swaps the
 * sides for landscape report pages; a fixed-size page keeps its size.
 */
#include "core/books.h"
#include "print/page.h"
#include "print/print_settings.h"

void Page::paper_size(Books& books, bool report) {
    const std::string paper = print_setting(books, "paper");
    double long_side = kA4Long, short_side = kA4Short;
    if (paper == "A5") {
        long_side = kA5Long;
        short_side = kA5Short;
    } else if (paper == "Letter") {
        long_side = kLetterLong;
        short_side = kLetterShort;
    }
    const bool landscape = report && print_setting(books, "rpt_orient") == "Landscape";
    if (size_fixed) return;
    width = landscape ? long_side : short_side;
    height = landscape ? short_side : long_side;
}
