/*
 * Turns a finished document into a file. save_pdf renders the page callback to PDF bytes and
 * builds a name from the file-safe title plus a local time stamp. It takes the first unused path
 * in the exports folder, writes it through write_file and opens it. write_file makes the parent
 * folder before the PartFile is written.
 */
#include "print/output_files.h"

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "core/file_name_part.h"
#include "core/indian_states.h"
#include "core/text_fold.h"
#include "core/whole_files.h"
#include "platform/open_file.h"
#include "platform/output_folder.h"
#include "print/pdf_file.h"

void write_file(const std::string& path, const std::string& bytes) {
    make_output_folder(std::filesystem::path(path).parent_path().string());
    PartFile part(path);
    part.write(bytes.data(), bytes.size());
    part.finish(true);
}

std::string file_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills our own tm rather than a shared static one.
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

std::string safe_file_name(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // Each byte of a multi-byte UTF-8 character is replaced, so "Café A" becomes "Caf___A".
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!keep) c = '_';
    }
    return out;
}

void shell_open(const std::string& path) { open_with_default_program(path); }

// The state table's exact names only: unlike state_code, the text is not trimmed.
std::string print_state_code(const std::string& state) {
    // Both sides are lowercased, so case is ignored, but spaces count: " Kerala" matches nothing.
    const std::string wanted = lower(state);
    for (const IndianState& s : indian_states())
        if (lower(s.name) == wanted) return s.code;
    return "";
}

std::string save_pdf(App& app, const std::string& title, const PageCallback& document) {
    PdfNotes notes;
    const std::string bytes = pdf_bytes(document, &notes);
    std::error_code ec;
    // Two PDFs of one title made in the same second get "-2", "-3" ... rather than replacing
    // the first.
    const std::string stamp = "-" + file_stamp();
    // Room for the stamp, a "-2" ... "-999" of a repeated second, and the ending.
    const std::string name = file_name_part(safe_file_name(title), stamp.size() + 4 + 4) + stamp;
    const std::filesystem::path stem = std::filesystem::path(app.exports_path) / name;
    std::string path = stem.string() + ".pdf";
    // If exists fails it sets ec and returns false, so the loop stops and the current path is
    // used.
    for (int n = 2; std::filesystem::exists(path, ec); ++n) path = stem.string() + "-" + std::to_string(n) + ".pdf";
    write_file(path, bytes);
    shell_open(path);
    app.message("PDF: " + path + pdf_notes_text(notes));
    return path;
}
