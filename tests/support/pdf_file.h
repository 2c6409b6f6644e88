#pragma once
// Small PDF files written by hand for the reader's tests (numbered objects, a classic
// cross-reference table with true offsets, a trailer), and the reader's whole road through
// one: cross-reference, security, page tree and each page's decoded content.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bank/pdf/document.h"
#include "bank/pdf/filters.h"
#include "bank/pdf/security.h"
#include "bank/pdf/xref.h"

// Object i+1 has the body objects[i]; the trailer names object 1 as Root unless `trailer`
// is given in full (its text goes between << and >>, with Size added).
inline std::string pdf_file(const std::vector<std::string>& objects, const std::string& trailer = "/Root 1 0 R") {
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        out += line;
    }
    out += "trailer\n<</Size " + std::to_string(objects.size() + 1) + " " + trailer + ">>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// A stream object's body with a true Length.
inline std::string pdf_stream(const std::string& data, const std::string& extra = "") {
    return "<</Length " + std::to_string(data.size()) + extra + ">>\nstream\n" + data + "\nendstream";
}

// Catalog, page tree and one page per content text: objects 1 (catalog), 2 (pages), then a
// page and its content stream for each text.
inline std::string pdf_with_pages(const std::vector<std::string>& contents) {
    std::vector<std::string> objects = {"<</Type /Catalog /Pages 2 0 R>>", ""};
    std::string kids;
    for (size_t i = 0; i < contents.size(); ++i) {
        size_t page = objects.size() + 1;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back("<</Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) + " 0 R>>");
        objects.push_back(pdf_stream(contents[i]));
    }
    objects[1] = "<</Type /Pages /MediaBox [0 0 612 792] /Count " + std::to_string(contents.size()) + " /Kids [" + kids + "]>>";
    return pdf_file(objects);
}

// Everything a reader of pages gets from a file: the open document and each page's content.
struct OpenedPdf {
    std::unique_ptr<pdf::Doc> doc;
    std::vector<pdf::PageRef> pages;
    std::vector<std::string> contents;
};

inline OpenedPdf open_pdf(const std::string& bytes, const std::string& password = "") {
    OpenedPdf r;
    r.doc = std::make_unique<pdf::Doc>(bytes);
    pdf::Doc& doc = *r.doc;
    pdf::open_xref(doc);
    pdf::setup_security(doc, password);
    pdf::Obj* root = pdf::resolve(doc, doc.trailer->get("Root"));
    pdf::collect_pages(doc, pdf::dict_get(doc, root, "Pages"), nullptr, nullptr, r.pages, 0);
    for (const auto& page : r.pages) {
        std::string text;
        pdf::Obj* contents = pdf::dict_get(doc, page.page, "Contents");
        if (contents && contents->is_stream) {
            text = pdf::decode_stream(doc, *contents);
        } else if (contents && contents->kind == pdf::Obj::Array) {
            for (const auto& item : contents->items)
                if (pdf::Obj* s = pdf::resolve(doc, item.get()); s && s->is_stream) text += pdf::decode_stream(doc, *s) + "\n";
        }
        r.contents.push_back(text);
    }
    return r;
}

inline std::string read_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}
