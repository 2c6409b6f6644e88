#pragma once
// What a folder holds, to show that something left it as it was: every entry by its path inside
// the folder, a file by its size, a hash of its bytes and the time it was last written, a folder
// by its name.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

inline std::map<std::string, std::string> folder_picture(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(e.path(), folder).string();
        if (!e.is_regular_file()) {
            out[name] = "(folder)";
            continue;
        }
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        out[name] = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes)) +
                    ", written " + std::to_string(e.last_write_time().time_since_epoch().count());
    }
    return out;
}
