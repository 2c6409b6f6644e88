#include "platform/output_folder.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

void make_output_folder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    fs::create_directories(fs::path(folder), ec);
    // create_directories answers no error for a file standing where the folder should be.
    if (!ec && !fs::is_directory(fs::path(folder), ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) throw std::runtime_error("Cannot make the folder " + folder + ": " + ec.message());
}
