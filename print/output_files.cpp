#include "print/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "core/file_name_part.h"
#include "core/indian_states.h"
#include "core/text_fold.h"
#include "platform/open_file.h"
#include "platform/output_folder.h"
#include "print/pdf_file.h"

namespace {

// Removes the temporary file (the name is cleared, so its owner does not remove it again).
[[noreturn]] void write_failed(const std::string& path, std::string& temp, int error) {
    if (!temp.empty()) unlink(temp.c_str());
    temp.clear();
    throw std::runtime_error("Cannot write " + path + ": " + std::strerror(error));
}

}  // namespace

PartFile::PartFile(std::string path) : path_(std::move(path)) {
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    make_output_folder(folder.string());
    // A short temporary name in the same folder: a file name near the system's limit still has
    // room for it, and the rename at the end stays within one file system.
    temp_ = (folder / ".bexla-part-XXXXXX").string();
    fd_ = mkstemp(temp_.data());
    if (fd_ < 0) {
        const int error = errno;
        temp_.clear();
        fail(error);
    }
    fchmod(fd_, 0644);
}

PartFile::~PartFile() { discard(); }

void PartFile::discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

void PartFile::fail(int error) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    write_failed(path_, temp_, error);
}

void PartFile::write(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(n < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(n);
    }
}

void PartFile::rewind() {
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) fail(errno);
}

void PartFile::commit() {
    if (fsync(fd_) != 0) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) write_failed(path_, temp_, errno);
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) write_failed(path_, temp_, errno);
    temp_.clear();
}

void write_file(const std::string& path, const std::string& bytes) {
    PartFile file(path);
    file.write(bytes);
    file.commit();
}

std::string file_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

std::string safe_file_name(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!keep) c = '_';
    }
    return out;
}

void shell_open(const std::string& path) { open_with_default_program(path); }

// The state table's exact names only: unlike state_code, the text is not trimmed.
std::string print_state_code(const std::string& state) {
    const std::string wanted = lower(state);
    for (const IndianState& s : indian_states())
        if (lower(s.name) == wanted) return s.code;
    return "";
}

std::string new_pdf_path(const App& app, const std::string& title) {
    std::error_code ec;
    // Two PDFs of one title made in the same second get "-2", "-3" ... rather than replacing
    // the first.
    const std::string stamp = "-" + file_stamp();
    // Room for the stamp, a "-2" ... "-999" of a repeated second, and the ending.
    const std::string name = file_name_part(safe_file_name(title), stamp.size() + 4 + 4) + stamp;
    const std::filesystem::path stem = std::filesystem::path(app.exports_path) / name;
    std::string path = stem.string() + ".pdf";
    for (int n = 2; std::filesystem::exists(path, ec); ++n) path = stem.string() + "-" + std::to_string(n) + ".pdf";
    return path;
}

std::string save_pdf(App& app, const std::string& title, const PageCallback& document) {
    PdfNotes notes;
    const std::string bytes = pdf_bytes(document, &notes);
    const std::string path = new_pdf_path(app, title);
    write_file(path, bytes);
    shell_open(path);
    app.message("PDF: " + path + pdf_notes_text(notes));
    return path;
}
