/*
 * Builds PDF files from a callback that draws on a Page. The whole-file writers collect every
 * object in a vector and number it by its place: the catalogue is 1, the page tree 2, then fonts
 * and per-page objects at fixed strides. write_pdf records each object's byte offset for the
 * cross-reference table. PdfWriter instead hands each object to a write callback as its page ends,
 * and keeps numbers 1 and 2 for finish. pdf_bytes and pdf_pieces try pictures first, and draw the
 * document again as vectors when that fails.
 */
#include "print/pdf_file.h"

#include <cstdio>
#include <functional>
#include <string_view>
#include <string>
#include <vector>

namespace {

// Fixed two decimals, so 595 is written "595.00".
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Page objects sit at a fixed stride, so the kids are computed: 3 pages from 8 with step 2 give "8
// 0 R 10 0 R 12 0 R ".
std::string page_tree(size_t pages, size_t first_page_object, size_t step) {
    std::string kids;
    for (size_t k = 0; k < pages; ++k) kids += std::to_string(first_page_object + step * k) + " 0 R ";
    return "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
}

// The dictionary start must end in "/Length " so the data's byte count completes it. Callers
// append endstream; the picture adds a newline of its own first.
std::string stream_object(const std::string& dictionary_start, const std::string& data) {
    return dictionary_start + std::to_string(data.size()) + " >>\nstream\n" + data;
}

// The cross-reference table of objects at those offsets and the trailer, the table at xref.
std::string xref_and_trailer(const std::vector<size_t>& offsets, size_t xref) {
    // Entry 0 is the free entry, and line k holds object k's offset, so offsets[0] belongs to
    // object 1. /Size counts the free entry too, so two objects give /Size 3.
    std::string out = "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[32];
        // Each entry is 20 bytes: ten-digit offset, space, five-digit generation, space, n, space,
        // newline.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        out += entry;
    }
    return out + "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
}

// Header, the numbered objects with their offsets, the cross-reference table and the trailer.
std::string write_pdf(const std::vector<std::string>& objects, bool binary_comment) {
    std::string out = "%PDF-1.4\n";
    // binary_comment adds a second comment line after the header; only the image PDF asks for it.
    if (binary_comment) out += "%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    offsets.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the "k 0 obj" line. The xref offset is the length once every
        // object is written.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n";
        out += objects[i];
        out += "\nendobj\n";
    }
    out += xref_and_trailer(offsets, out.size());
    return out;
}

// Points at object 2, so each writer puts the page tree there.
const char* const kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";

std::string media_box(double width, double height) {
    return "/MediaBox [0 0 " + num(width) + " " + num(height) + "]";
}

// A PDF written as its pages come: the header, each page's objects as the page ends, then the
// page tree (object 2), the catalogue (object 1) and the cross-reference table. Only the
// objects' places are kept, never a page once written.
class PdfWriter {
public:
    // Only vector files get the four fonts. They take object numbers 3 to 6, which vector_page
    // names F1 to F4 in the same order.
    PdfWriter(std::function<void(std::string_view)> write, bool pictures) : write_(std::move(write)), pictures_(pictures) {
        put(pictures ? "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n" : "%PDF-1.4\n");
        offsets_.assign(2, 0);  // the catalogue and the page tree come last
        if (!pictures)
            for (const char* font : {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"})
                object(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + font + " /Encoding /WinAnsiEncoding >>");
    }

    // Three objects in a row: the JPEG image, its content stream, then the page. The content is
    // therefore always picture + 1, and it scales the unit image to the full width and height.
    void image_page(const RasterPage& p, double width, double height) {
        const size_t picture = object(stream_object("<< /Type /XObject /Subtype /Image /Width " +
                                                        std::to_string(p.px_width) + " /Height " +
                                                        std::to_string(p.px_height) +
                                                        " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter "
                                                        "/DCTDecode /Length ",
                                                    p.jpeg) +
                                      "\nendstream");
        const std::string content = "q " + num(width) + " 0 0 " + num(height) + " 0 0 cm /Im1 Do Q\n";
        object(stream_object("<< /Length ", content) + "endstream");
        // kids_ collects the page references in writing order for the tree that finish writes.
        kids_ += std::to_string(object("<< /Type /Page /Parent 2 0 R " + media_box(width, height) +
                                       " /Resources << /XObject << /Im1 " + std::to_string(picture) +
                                       " 0 R >> >> /Contents " + std::to_string(picture + 1) + " 0 R >>")) +
                 " 0 R ";
        ++pages_;
    }

    // Two objects per page: the contents, then the page naming them and fonts 3 to 6.
    void vector_page(const std::string& content, double width, double height) {
        const size_t contents = object(stream_object("<< /Length ", content) + "endstream");
        kids_ += std::to_string(object("<< /Type /Page /Parent 2 0 R " + media_box(width, height) +
                                       " /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R >> >> "
                                       "/Contents " +
                                       std::to_string(contents) + " 0 R >>")) +
                 " 0 R ";
        ++pages_;
    }

    // Run once after the last page. Objects 2 and 1 land at the end of the file, but the xref
    // stays indexed by number, and offset_ is where the xref begins.
    void finish() {
        object_at(2, "<< /Type /Pages /Kids [" + kids_ + "] /Count " + std::to_string(pages_) + " >>");
        object_at(1, "<< /Type /Catalog /Pages 2 0 R >>");
        put(xref_and_trailer(offsets_, offset_));
    }

    bool pictures() const { return pictures_; }

private:
    // Every byte passes through here, so offset_ is always the file position where the next
    // object's offset is recorded.
    void put(const std::string& bytes) {
        write_(bytes);
        offset_ += bytes.size();
    }
    // number is 1-based, so object 1's offset goes to offsets_[0].
    void object_at(size_t number, const std::string& body) {
        offsets_[number - 1] = offset_;
        put(std::to_string(number) + " 0 obj\n" + body + "\nendobj\n");
    }
    // The next object number, written with this body.
    size_t object(const std::string& body) {
        // Pushing first makes the new number equal to the size: after 6 objects the next is 7.
        offsets_.push_back(0);
        object_at(offsets_.size(), body);
        return offsets_.size();
    }

    std::function<void(std::string_view)> write_;
    bool pictures_;
    size_t offset_ = 0;
    std::vector<size_t> offsets_;
    std::string kids_;
    size_t pages_ = 0;
};

}  // namespace

// Page k's contents are object 7 + 2k and its page is 8 + 2k, which is where page_tree(…, 8, 2)
// points. A document with no pages gets an empty tree.
std::string write_vector_pdf(const PdfPage& page) {
    std::vector<std::string> objects;
    objects.reserve(6 + 2 * page.pages.size());
    objects.push_back(kCatalog);
    objects.push_back(page_tree(page.pages.size(), 8, 2));
    for (const char* font : {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"})
        objects.push_back(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + font +
                          " /Encoding /WinAnsiEncoding >>");
    for (size_t k = 0; k < page.pages.size(); ++k) {
        const size_t contents = 7 + 2 * k;
        objects.push_back(stream_object("<< /Length ", page.pages[k]) + "endstream");
        objects.push_back("<< /Type /Page /Parent 2 0 R " + media_box(page.width, page.height) +
                          " /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R >> >> /Contents " +
                          std::to_string(contents) + " 0 R >>");
    }
    return write_pdf(objects, false);
}

// Three objects per page from 3: image 3 + 3k, content 4 + 3k, page 5 + 3k. Page 0 uses 3, 4, 5
// and page 1 uses 6, 7, 8. The content is built once because every page shares one size.
std::string write_image_pdf(const RasterPdf& page) {
    std::vector<std::string> objects;
    objects.reserve(2 + 3 * page.pages.size());
    objects.push_back(kCatalog);
    objects.push_back(page_tree(page.pages.size(), 5, 3));
    const std::string content = "q " + num(page.width) + " 0 0 " + num(page.height) + " 0 0 cm /Im1 Do Q\n";
    for (size_t k = 0; k < page.pages.size(); ++k) {
        const RasterPage& p = page.pages[k];
        const size_t picture = 3 + 3 * k;
        objects.push_back(stream_object("<< /Type /XObject /Subtype /Image /Width " + std::to_string(p.px_width) +
                                            " /Height " + std::to_string(p.px_height) +
                                            " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ",
                                        p.jpeg) +
                          "\nendstream");
        objects.push_back(stream_object("<< /Length ", content) + "endstream");
        objects.push_back("<< /Type /Page /Parent 2 0 R " + media_box(page.width, page.height) + " /Resources << /XObject << /Im1 " +
                          std::to_string(picture) + " 0 R >> >> /Contents " + std::to_string(picture + 1) + " 0 R >>");
    }
    return write_pdf(objects, true);
}

std::string pdf_bytes(const PageCallback& document, PdfNotes* notes) {
    if (!document) throw std::bad_function_call();
    PdfNotes local;
    // n is the caller's notes or a local one, reset first so no earlier run's counts remain.
    PdfNotes& n = notes ? *notes : local;
    n = PdfNotes{};
    if (raster_pages_available()) {
        RasterPdf raster;
        document(raster);
        // The picture file is kept only when every page encoded and there was at least one page.
        // Otherwise the raster output is dropped and the document draws again as vectors.
        if (raster.all_encoded && !raster.pages.empty()) {
            n.picture_error = raster.picture_error;
            n.characters_without_face = raster.characters_without_face();
            return write_image_pdf(raster);
        }
    }
    PdfPage page(595, 842);
    document(page);
    n.vector = true;
    n.pictures_left_out = page.pictures_left_out;
    n.characters_replaced = page.characters_replaced;
    return write_vector_pdf(page);
}

void pdf_pieces(const PageCallback& document, const std::function<void()>& restart,
                const std::function<void(std::string_view)>& write, PdfNotes* notes) {
    if (!document) throw std::bad_function_call();
    PdfNotes local;
    PdfNotes& n = notes ? *notes : local;
    n = PdfNotes{};
    if (raster_pages_available()) {
        // restart runs before each attempt writes anything, so the receiver can drop a
        // part-written picture file before the vector file starts.
        restart();
        RasterPdf raster;
        PdfWriter w(write, true);
        // A page that cannot be encoded ends the pictures: the rest are not worth writing.
        size_t pages = 0;
        raster.on_page = [&](RasterPage&& p) {
            if (raster.all_encoded) w.image_page(p, raster.width, raster.height);
            // Counts every page, written or not, so a document that drew nothing falls through to
            // the vector path.
            ++pages;
        };
        document(raster);
        if (raster.all_encoded && pages > 0) {
            w.finish();
            n.picture_error = raster.picture_error;
            n.characters_without_face = raster.characters_without_face();
            return;
        }
    }
    restart();
    PdfPage page(595, 842);
    PdfWriter w(write, false);
    // Each finished content stream goes straight to the writer, so PdfPage never collects pages.
    page.on_page = [&](std::string&& content) { w.vector_page(content, page.width, page.height); };
    document(page);
    w.finish();
    n.vector = true;
    n.pictures_left_out = page.pictures_left_out;
    n.characters_replaced = page.characters_replaced;
}

// The vector counts join with " and " inside one bracket, and the font and picture notes follow in
// their own. For example, 1 picture and 2 characters give " (without page pictures: 1 picture and
// 2 characters outside ASCII (printed as ?) left out)".
std::string pdf_notes_text(const PdfNotes& notes) {
    std::vector<std::string> parts;
    if (notes.vector) {
        if (notes.pictures_left_out == 1) parts.push_back("1 picture");
        else if (notes.pictures_left_out > 1) parts.push_back(std::to_string(notes.pictures_left_out) + " pictures");
        if (notes.characters_replaced == 1) parts.push_back("1 character outside ASCII (printed as ?)");
        else if (notes.characters_replaced > 1)
            parts.push_back(std::to_string(notes.characters_replaced) + " characters outside ASCII (printed as ?)");
    }
    std::string out;
    if (!parts.empty()) {
        out = " (without page pictures: ";
        for (size_t i = 0; i < parts.size(); ++i) out += (i ? " and " : "") + parts[i];
        out += " left out)";
    }
    if (notes.characters_without_face == 1) out += " (1 character is in no installed font)";
    else if (notes.characters_without_face > 1)
        out += " (" + std::to_string(notes.characters_without_face) + " characters are in no installed font)";
    if (!notes.picture_error.empty()) out += " (picture not drawn: " + notes.picture_error + ")";
    return out;
}
