#pragma once
// A company made the way the program makes one, in a folder of its own under the system's
// temporary folder, which goes with everything in it when the fuzz program ends: a replay
// leaves nothing behind on the machine that ran it.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/books.h"

struct FuzzCompany {
    std::filesystem::path folder;
    Books books;

    FuzzCompany() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bexla-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        CompanyInfo info;
        info.name = "Fuzz Traders";
        books.open(Books::create_company((folder / "Data").string(), info, 0));
    }
    ~FuzzCompany() {
        books.close();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    FuzzCompany(const FuzzCompany&) = delete;
    FuzzCompany& operator=(const FuzzCompany&) = delete;
};
