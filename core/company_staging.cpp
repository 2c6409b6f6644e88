#include "core/company_staging.h"

#include <cerrno>
#include <cstdint>
#include <random>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kStagingPrefix[] = ".creating-";

// What a making of a company puts in its hidden folder: the books and SQLite's files beside them.
bool made_in_staging(const std::string& name) {
    static const std::set<std::string> names = {"books.db", "books.db-wal", "books.db-shm", "books.db-journal"};
    return names.count(name) > 0;
}

// Moves `from` to `to` unless something named `to` is there; false when it is.
bool move_to_free_name(const fs::path& from, const fs::path& to) {
    const int error = rename_without_replacing(from.string(), to.string());
    if (error == EEXIST) return false;
    if (error != 0)
        throw fs::filesystem_error("cannot rename", from, to, std::error_code(error, std::generic_category()));
    return true;
}

}  // namespace

bool is_company_staging(const fs::path& folder) {
    return folder.filename().string().rfind(kStagingPrefix, 0) == 0;
}

bool remove_dead_staging(const fs::path& folder) {
    if (!is_company_staging(folder)) return false;
    // Only a name the program gives (its prefix and a number) and only what it puts there.
    const std::string number = folder.filename().string().substr(sizeof kStagingPrefix - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return false;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!made_in_staging(it->path().filename().string()) || !fs::is_regular_file(it->symlink_status(ec)))
            return false;
        files.push_back(it->path());
    }
    if (ec || !left_by_dead_work(folder.string())) return false;
    for (const fs::path& f : files) fs::remove(f, ec);
    // Removes only an empty folder: whatever moved in meanwhile stays.
    fs::remove(folder, ec);
    return true;
}

CompanyStaging::CompanyStaging(const std::string& data_folder) : data_(data_folder) {
    fs::create_directories(data_);
    std::error_code ec;
    for (fs::directory_iterator it(data_, ec), end; !ec && it != end; it.increment(ec)) remove_dead_staging(it->path());
    std::random_device seed;
    std::mt19937_64 random(static_cast<uint64_t>(seed()) << 32 ^ seed());
    for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
        const fs::path folder = data_ / (kStagingPrefix + std::to_string(random()));
        if (fs::create_directory(folder)) folder_ = folder;
    }
    if (folder_.empty()) throw std::runtime_error("Cannot make a working folder in " + data_.string());
    lock_ = std::make_unique<WorkLock>(folder_.string());
}

CompanyStaging::~CompanyStaging() {
    if (folder_.empty()) return;
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

std::string CompanyStaging::place(int folder, int first) {
    // The rename is the test and the claim in one step: a run in another window cannot take the
    // same number, and no number is ever held by a folder without its books.
    fs::path target;
    if (folder != 0) {
        target = data_ / std::to_string(folder);
        if (!move_to_free_name(folder_, target)) {
            // A folder of that number is there (an online company's, made before): the books go in
            // beside what it holds, never over a books.db.
            if (!move_to_free_name(fs::path(file()), target / "books.db"))
                throw std::runtime_error("Data folder " + std::to_string(folder) + " is already in use");
            return (target / "books.db").string();
        }
    } else {
        for (folder = first;; ++folder) {
            target = data_ / std::to_string(folder);
            if (move_to_free_name(folder_, target)) break;
        }
    }
    folder_.clear();  // placed: it is the company's folder now
    return (target / "books.db").string();
}
