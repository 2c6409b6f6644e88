#include "core/input_file.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "core/held_files.h"

namespace fs = std::filesystem;

std::string read_input_file(const std::string& path, uintmax_t limit, const std::string& too_large) {
    std::error_code ec;
    const fs::path p(path);
    if (!fs::is_regular_file(p, ec)) throw std::runtime_error("Cannot open " + path);
    const uintmax_t size = fs::file_size(p, ec);
    if (ec) throw std::runtime_error("Cannot open " + path);
    if (size > limit) throw std::runtime_error(too_large);
    // Reading the books of an open company this way would drop SQLite's locks on them.
    if (held_by_this_process(path)) throw std::runtime_error(held_file_refusal("Cannot open", path));
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + path);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(size));
    // The file may grow while it is read: the limit holds for what is read, too.
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        const auto got = static_cast<size_t>(in.gcount());
        if (got > limit - bytes.size()) throw std::runtime_error(too_large);
        bytes.append(chunk, got);
    }
    if (in.bad()) throw std::runtime_error("Cannot open " + path);
    return bytes;
}
