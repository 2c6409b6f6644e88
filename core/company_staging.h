#pragma once
// A company is made (created, or restored from a backup) in a hidden folder of the data folder
// and moved into its numbered folder as the last step, when it is complete: a failure or a kill
// never leaves a half-made company in the list, nor a number taken by one. Such a folder is
// never listed nor opened; what a killed run left is removed at the next listing or making.
#include <filesystem>
#include <memory>
#include <string>

#include "core/whole_files.h"

class CompanyStaging {
public:
    // Makes the data folder when missing, removes what dead runs left in it, then makes a hidden
    // folder that no other run uses, even one in another window right now.
    explicit CompanyStaging(const std::string& data_folder);
    // Removes the hidden folder with whatever is still in it.
    ~CompanyStaging();
    CompanyStaging(const CompanyStaging&) = delete;
    CompanyStaging& operator=(const CompanyStaging&) = delete;

    // The books.db being made.
    std::string file() const { return (folder_ / "books.db").string(); }
    // Moves the finished books.db (its log folded in: it goes alone) into the folder numbered
    // `folder`, or with 0 into the first folder from `first` whose number nothing in the data
    // folder bears yet; gives its new path. "Data folder N is already in use" when the folder
    // asked for holds a company.
    std::string place(int folder, int first);

private:
    std::filesystem::path data_;
    std::filesystem::path folder_;
    std::unique_ptr<WorkLock> lock_;
};

// Whether the folder is the hidden folder of a company being made.
bool is_company_staging(const std::filesystem::path& folder);
// Removes the folder when it is the hidden folder of a company whose making died; true when it
// was (the caller then skips it).
bool remove_dead_staging(const std::filesystem::path& folder);
// Removes the folder when it is a numbered company folder that a creation or restore left empty
// when it died between taking the number and moving the books in; true when it was.
bool remove_dead_numbered_folder(const std::filesystem::path& folder);
