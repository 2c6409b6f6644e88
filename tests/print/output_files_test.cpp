/*
 * Tests the output helpers: safe_file_name maps characters to underscores, file_stamp gives a
 * local date and time, write_file replaces a file whole through a temporary and reports the
 * system's reason on failure, shell_open hands a path to xdg-open, and print_state_code looks up
 * state codes. Each file test works in its own TempFolder, so no test sees another's files. Some
 * tests change process-wide state (PATH, the file-size limit, the SIGXFSZ handler) and put PATH
 * and the limit back right after the call under test.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "print/output_files.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

namespace output_files_test {

namespace fs = std::filesystem;

namespace {

// A missing file reads as an empty string, which the xdg-open test's polling loop relies on.
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SafeFileName, OnlyLettersDigitsAndHyphensStay) {
    EXPECT_EQ(safe_file_name("Tax Invoice 7/A"), "Tax_Invoice_7_A");
    // The rupee sign is three UTF-8 bytes, so with the space it becomes four underscores: each
    // byte is replaced, not each character.
    EXPECT_EQ(safe_file_name("\xE2\x82\xB9 Bill-2"), "____Bill-2");
    // Six dots and slashes give six underscores, so no folder part survives in the name.
    EXPECT_EQ(safe_file_name("../../etc/passwd"), "______etc_passwd");
    EXPECT_EQ(safe_file_name(""), "");
}

TEST(FileStamp, LocalDateAndTime) {
    // Formats the local day as YYYYMMDD, the same form as the stamp's first eight characters.
    const auto local_day = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char day[16];
        std::strftime(day, sizeof day, "%Y%m%d", &local);
        return std::string(day);
    };
    const std::string before = local_day();
    const std::string stamp = file_stamp();
    const std::string after = local_day();
    ASSERT_TRUE(std::regex_match(stamp, std::regex("[0-9]{8}-[0-9]{6}"))) << stamp;
    // The day read before or after the stamp, so a run over midnight passes too.
    EXPECT_TRUE(stamp.substr(0, 8) == before || stamp.substr(0, 8) == after) << stamp;
}

TEST(WriteFile, WritesAndReplacesWhole) {
    TempFolder dir;
    const std::string path = dir.file("out.pdf");
    write_file(path, "first version, longer");
    write_file(path, "second");
    EXPECT_EQ(read(path), "second");
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A folder that does not exist yet is made; a file that cannot be made says why, in the
// system's words. A name at the file system's limit still writes (its temporary name is short).
TEST(WriteFile, MakesTheFolderAndGivesTheSystemsReason) {
    TempFolder dir;
    const std::string fresh = dir.file("Exports/deep/out.csv");
    write_file(fresh, "x");
    EXPECT_EQ(read(fresh), "x");

    // 251 characters plus ".csv" make a 255-character name, which sits at the limit and still
    // writes.
    const std::string longest = dir.file(std::string(251, 'n') + ".csv");
    EXPECT_EQ(error_of([&] { write_file(longest, "y"); }), "(no error)");
    EXPECT_EQ(read(longest), "y");

    const std::string blocker = dir.file("blocker");
    std::ofstream(blocker) << "a file where the folder should be";
    // One more character gives 256, past the limit, so the system's "File name too long" must come
    // back.
    const std::string too_long = dir.file(std::string(252, 'n') + ".csv");
    struct Case {
        std::string path, error;
    } cases[] = {
        {too_long, "Cannot write " + too_long + ": File name too long"},
        {blocker + "/out.csv", "Cannot make the folder " + blocker + ": Not a directory"},
        {dir.file("out.csv/x"), "(no error)"},  // "out.csv" is made as a folder
    };
    for (const Case& c : cases) EXPECT_EQ(error_of([&] { write_file(c.path, "z"); }), c.error) << c.path;
    // After the failed writes, no leftover temporary whose name holds "part" may remain in the
    // folder.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("part"), std::string::npos) << entry.path();
}

TEST(WriteFile, AFailedWriteIsReportedAndKeepsTheOldFile) {
    TempFolder dir;
    const std::string path = dir.file("out.pdf");
    write_file(path, "old");
    // The file-size limit makes the write fail part way, like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 4096 bytes is far below the 100000 written, so the write stops part way.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = error_of([&] { write_file(path, std::string(100000, 'x')); });
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(error.rfind("Cannot write " + path + ": ", 0), 0u) << error;
    EXPECT_EQ(read(path), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ShellOpen, StartsXdgOpenWithThePathAsOneArgument) {
    TempFolder dir;
    const std::string record = dir.file("args.txt");
    // A stand-in xdg-open first on PATH writes down each argument it got on a line.
    const std::string fake = dir.file("xdg-open");
    std::ofstream(fake) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record << "'; done\n";
    fs::permissions(fake, fs::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.path().string() + ":" + old_path).c_str(), 1);
    // The name carries shell characters; recording it unchanged as one argument shows no shell
    // expanded or split it.
    const std::string file = dir.file("Tax Invoice; rm -rf $(HOME) `x`.pdf");
    shell_open(file);
    setenv("PATH", old_path.c_str(), 1);
    // Polls for up to 1000 × 10 ms, ten seconds, since the script may write its record only after
    // shell_open returns.
    for (int i = 0; i < 1000 && read(record).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read(record), file + "\n");
}

TEST(PrintStateCode, WholeNamesWithoutRegardToCase) {
    struct Case {
        std::string name, code;
    };
    // " Goa" and "Orissa" give no code, so only an exact whole name matches, while case is
    // ignored.
    for (const Case& c : std::vector<Case>{{"MAHARASHTRA", "27"},
                                           {"Tamil Nadu", "33"},
                                           {"", ""},
                                           {" Goa", ""},
                                           {"Orissa", ""},
                                           {"jammu & kashmir", "01"},
                                           {"Dadra & Nagar Haveli and Daman & Diu", "26"},
                                           {"Ladakh", "38"}})
        EXPECT_EQ(print_state_code(c.name), c.code) << c.name;
}

}  // namespace

}  // namespace output_files_test
