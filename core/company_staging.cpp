#include "core/company_staging.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kStagingPrefix[] = ".creating-";
// The number in a hidden folder's name, written with all its digits: a folder of the user's
// named alike (".creating-7", ".creating-2024") is never taken for one the program made.
constexpr size_t kStagingDigits = 20;
// The file the program puts in its hidden folder as it makes it: the folder is the program's own.
const char kStagingMark[] = ".bexla-making-a-company";

// What a making of a company puts in its hidden folder: its mark, the books and SQLite's files
// beside them.
bool made_in_staging(const std::string& name) {
    static const std::set<std::string> names = {kStagingMark, "books.db", "books.db-wal", "books.db-shm",
                                                "books.db-journal"};
    return names.count(name) > 0;
}

std::string staging_name(uint64_t number) {
    std::string digits = std::to_string(number);
    return kStagingPrefix + std::string(kStagingDigits - digits.size(), '0') + digits;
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
    const std::string name = folder.filename().string();
    const size_t prefix = sizeof kStagingPrefix - 1;
    return name.size() == prefix + kStagingDigits && name.rfind(kStagingPrefix, 0) == 0 &&
           name.find_first_not_of("0123456789", prefix) == std::string::npos;
}

bool remove_dead_staging(const fs::path& folder) {
    // Only a folder of the name the program gives, holding only what it puts there: its mark
    // (missing only when the making died as the folder was made, empty) and the books.
    if (!is_company_staging(folder)) return false;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return false;
    std::vector<fs::path> files;
    bool marked = false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!made_in_staging(name) || !fs::is_regular_file(it->symlink_status(ec))) return false;
        marked = marked || name == kStagingMark;
        files.push_back(it->path());
    }
    if (ec || (!marked && !files.empty()) || !left_by_dead_work(folder.string())) return false;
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
        const fs::path folder = data_ / staging_name(random());
        if (fs::create_directory(folder)) folder_ = folder;
    }
    if (folder_.empty()) throw std::runtime_error("Cannot make a working folder in " + data_.string());
    lock_ = std::make_unique<WorkLock>(folder_.string());
    std::ofstream mark(folder_ / kStagingMark);
    if (!(mark << "A company is being made here by Bexla ERP.\n" << std::flush)) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        throw std::runtime_error("Cannot make a working folder in " + data_.string());
    }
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
    std::error_code ec;
    fs::remove(target / kStagingMark, ec);
    return (target / "books.db").string();
}
