#pragma once
// A company is made (created, or restored from a backup) in a hidden folder of the data folder,
// which becomes its numbered folder as the last step, when it is complete: a failure or a kill
// never leaves a half-made company in the list, nor a number taken by an empty folder. Such a
// folder is never listed nor opened; what a killed run left is removed at the next listing or
// making. Nothing else in the data folder is ever removed: a folder of the user's, empty or not,
// numbered or not, stays as it is.
#include <filesystem>
#include <memory>
#include <string>

#include "core/whole_files.h"

class CompanyStaging {
public:
    // Makes the data folder when missing, removes what dead runs left in it, then makes a hidden
    // folder that no other run uses, even one in another window right now.
    explicit CompanyStaging(const std::string& data_folder);
    // Removes the hidden folder with the books still in it, unless it was placed.
    ~CompanyStaging();
    CompanyStaging(const CompanyStaging&) = delete;
    CompanyStaging& operator=(const CompanyStaging&) = delete;

    // The books.db being made.
    std::string file() const { return (folder_ / "books.db").string(); }
    // Puts the finished books.db (its log folded in: it goes alone) in place and gives its new
    // path. With 0, the hidden folder becomes the first folder from `first` whose number nothing
    // in the data folder bears yet. With a number, it becomes that folder, or, when a folder of
    // that number is there, the books go into it beside whatever it holds; "Data folder N is
    // already in use" when it holds a books.db.
    std::string place(int folder, int first);

private:
    std::filesystem::path data_;
    std::filesystem::path folder_;
    std::unique_ptr<WorkLock> lock_;
};

// Whether the folder bears the name the program gives the hidden folder of a company being made
// (".creating-" and a number of 20 digits); a folder of the user's named alike does not.
bool is_company_staging(const std::filesystem::path& folder);
// Removes the folder when it is the hidden folder of a company whose making died, as the
// program named, marked and filled it (its mark, its books and SQLite's files beside them,
// nothing else); true when it was (the caller then skips it).
bool remove_dead_staging(const std::filesystem::path& folder);
