#include "platform/output_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

namespace output_folder_test {

namespace fs = std::filesystem;

namespace {

// A fresh program folder has no Exports folder: it is made with every folder above it. When it
// cannot be made, the message gives the system's own reason, not a guess.
TEST(OutputFolder, MadeWhenMissingAndTheSystemsReasonWhenNot) {
    TempFolder dir;
    const std::string deep = dir.file("Exports/2026/April");
    EXPECT_EQ(error_of([&] { make_output_folder(deep); }), "(no error)");
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_EQ(error_of([&] { make_output_folder(deep); }), "(no error)");  // already there
    EXPECT_EQ(error_of([] { make_output_folder(""); }), "(no error)");

    const std::string file = dir.file("taken");
    std::ofstream(file) << "a file where a folder should be";
    const std::string too_long = dir.file(std::string(300, 'x'));
    struct Case {
        std::string folder, reason;
    } cases[] = {
        {file, "Not a directory"},
        {file + "/Exports", "Not a directory"},
        {too_long, "File name too long"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_of([&] { make_output_folder(c.folder); }), "Cannot make the folder " + c.folder + ": " + c.reason);
}

}  // namespace

}  // namespace output_folder_test
