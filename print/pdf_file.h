#pragma once
// Documents as PDF files: an image PDF of one JPEG picture per page, drawn like a printed page,
// or, when pictures cannot be made, a vector PDF in the standard Helvetica fonts.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "print/page.h"
#include "print/pdf_page.h"
#include "print/raster_pdf.h"

// What a PDF run had to leave out, so the user is told instead of finding "?" on paper.
struct PdfNotes {
    bool vector = false;          // made by the vector fallback
    int pictures_left_out = 0;    // pictures the vector fallback cannot show
    int characters_replaced = 0;  // characters the vector fallback printed as "?"
    std::string picture_error;    // why a picture was refused on the picture path
    int characters_without_face = 0;  // characters no installed face has (picture path)
};

// The file bytes of the document; the image PDF when page pictures can be made, else the
// vector PDF (the callback then runs a second time). An empty callback throws
// std::bad_function_call; the callback's exceptions pass through.
std::string pdf_bytes(const PageCallback& document, PdfNotes* notes = nullptr);
// The same document handed on a page at a time as it is drawn, so none is held whole: each page's
// objects as the page ends, the page tree, catalogue and cross-reference table after the last.
// `restart` is called before anything is written, and again when the pictures fail part way and
// the vector PDF starts over; `write` takes the bytes in order.
void pdf_pieces(const PageCallback& document, const std::function<void()>& restart,
                const std::function<void(std::string_view)>& write, PdfNotes* notes = nullptr);

std::string write_vector_pdf(const PdfPage& page);
std::string write_image_pdf(const RasterPdf& page);

// The note added to a success message ("" when nothing was left out), for example
// " (without page pictures: 1 picture and 2 characters outside ASCII left out)".
std::string pdf_notes_text(const PdfNotes& notes);
