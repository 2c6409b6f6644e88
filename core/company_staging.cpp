#include "core/company_staging.h"

#include <cstdint>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

const char kStagingPrefix[] = ".creating-";

}  // namespace

bool is_company_staging(const fs::path& folder) {
    return folder.filename().string().rfind(kStagingPrefix, 0) == 0;
}

bool remove_dead_staging(const fs::path& folder) {
    if (!is_company_staging(folder) || !left_by_dead_work(folder.string())) return false;
    std::error_code ec;
    fs::remove_all(folder, ec);
    return true;
}

bool remove_dead_numbered_folder(const fs::path& folder) {
    const std::string name = folder.filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return false;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec)) || !fs::is_empty(folder, ec) || ec) return false;
    if (!left_by_dead_work(folder.string())) return false;
    // Removes only an empty folder: whatever moved in meanwhile stays.
    return fs::remove(folder, ec) && !ec;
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
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

std::string CompanyStaging::place(int folder, int first) {
    fs::path target;
    // The numbered folder is locked from its making until the books are in it, so that an empty
    // one a killed run left behind is told from one this run is about to fill.
    std::unique_ptr<WorkLock> claim;
    if (folder != 0) {
        target = data_ / std::to_string(folder);
        fs::create_directories(target);
        claim = std::make_unique<WorkLock>(target.string());
        std::error_code ec;
        if (fs::exists(target / "books.db", ec))
            throw std::runtime_error("Data folder " + std::to_string(folder) + " is already in use");
    } else {
        // create_directory is the test and the claim in one step: a run in another window
        // cannot take the same number. A number an earlier run claimed and died with is free.
        for (folder = first;; ++folder) {
            target = data_ / std::to_string(folder);
            remove_dead_numbered_folder(target);
            if (!fs::exists(fs::symlink_status(target)) && fs::create_directory(target)) break;
        }
        claim = std::make_unique<WorkLock>(target.string());
    }
    fs::rename(fs::path(file()), target / "books.db");
    return (target / "books.db").string();
}
