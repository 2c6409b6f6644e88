/*
 * Checks how the program picks a folder for its data and a folder that plays the part of APPDATA.
 * Each choice reads variables through a fake environment, so the result does not depend on the
 * machine. choose_program_folder keeps the executable's folder when folder_usable_for_data accepts
 * it. Otherwise it makes and returns a per-user data folder under XDG_DATA_HOME or HOME. The last
 * two tests use the real environment and the running test binary's own folder.
 */
#include "platform/program_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/temp_folder.h"

namespace program_folders_test {

namespace fs = std::filesystem;

namespace {

// Answers from a copy of the map and gives nullopt for any name not in it, so a variable that is
// absent stays distinct from one set to "".
EnvironmentReader fake_environment(std::map<std::string, std::string> values) {
    return [values](const char* name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

TEST(ProgramFolders, UsableExecutableFolderIsTheProgramFolder) {
    TempFolder t;
    const std::string exe = t.path().string();
    EXPECT_TRUE(folder_usable_for_data(exe));
    // With true and a usable folder the folder comes back unchanged. HOME names a path not yet
    // made, so the next check can tell whether anything was created.
    EXPECT_EQ(choose_program_folder(exe, true, fake_environment({{"HOME", t.file("home")}})), exe);
    EXPECT_FALSE(fs::exists(t.file("home")));  // nothing made when the program's own folder serves
}

TEST(ProgramFolders, OtherwiseTheUsersDataFolderIsMade) {
    TempFolder t;
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        std::string expected;
    };
    // Every case passes "/usr/bin" and false, so the executable's folder never serves. An empty or
    // relative XDG_DATA_HOME falls back to HOME as if it were unset.
    const Case cases[] = {
        {"XDG_DATA_HOME", {{"XDG_DATA_HOME", t.file("data")}, {"HOME", t.file("home1")}}, t.file("data") + "/BexlaERP"},
        {"default under HOME", {{"HOME", t.file("home2")}}, t.file("home2") + "/.local/share/BexlaERP"},
        {"empty XDG_DATA_HOME", {{"XDG_DATA_HOME", ""}, {"HOME", t.file("home3")}}, t.file("home3") + "/.local/share/BexlaERP"},
        {"relative XDG_DATA_HOME", {{"XDG_DATA_HOME", "rel/data"}, {"HOME", t.file("home4")}},
         t.file("home4") + "/.local/share/BexlaERP"},
    };
    for (const Case& c : cases) {
        std::string folder = choose_program_folder("/usr/bin", false, fake_environment(c.env));
        EXPECT_EQ(folder, c.expected) << c.what;
        // The chosen folder must exist after the call, not only be named.
        EXPECT_TRUE(fs::is_directory(folder)) << c.what;
    }
}

TEST(ProgramFolders, SystemAndMissingFoldersAreNotUsable) {
    // The empty string is among the cases, so no folder given means not usable.
    for (const char* f : {"/usr/bin", "/usr/local/bin", "/bin", "/sbin", "/usr", ""}) EXPECT_FALSE(folder_usable_for_data(f)) << f;
    EXPECT_FALSE(folder_usable_for_data("/no/such/folder/anywhere"));
    TempFolder writable;
    EXPECT_TRUE(folder_usable_for_data(writable.path().string()));
}

TEST(ProgramFolders, AppDataStandIn) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        std::string expected;
    };
    const Case cases[] = {
        {"APPDATA wins", {{"APPDATA", "/data/appdata"}, {"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}}, "/data/appdata"},
        {"XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}}, "/cfg"},
        {"empty APPDATA counts as unset", {{"APPDATA", ""}, {"HOME", "/home/u"}}, "/home/u/.config"},
        {"relative XDG_CONFIG_HOME is ignored", {{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/u"}}, "/home/u/.config"},
        {"default", {{"HOME", "/home/u"}}, "/home/u/.config"},
    };
    // APPDATA comes before XDG_CONFIG_HOME, which comes before HOME plus "/.config". Empty and
    // relative values are passed over.
    for (const Case& c : cases) EXPECT_EQ(choose_appdata_folder(fake_environment(c.env)), c.expected) << c.what;
    // appdata_folder reads the real environment, so only a non-empty result can be checked.
    EXPECT_FALSE(appdata_folder().empty());
}

TEST(ProgramFolders, HomeFallsBackToThePasswordDatabase) {
    EXPECT_EQ(home_folder(fake_environment({{"HOME", "/home/u"}})), "/home/u");
    // With no HOME in the environment the result must still be a non-empty absolute path.
    std::string home = home_folder(fake_environment({}));
    EXPECT_FALSE(home.empty());
    EXPECT_TRUE(fs::path(home).is_absolute());
}

TEST(ProgramFolders, ExecutableFolderHoldsThisTest) {
    std::string folder = executable_folder();
    ASSERT_FALSE(folder.empty());
    // The test binary is expected under the name platform_tests in that folder.
    EXPECT_TRUE(fs::exists(fs::path(folder) / "platform_tests"));
    // A build tree is writable, so it is the program folder.
    EXPECT_EQ(program_folder(), folder);
}

}  // namespace

}  // namespace program_folders_test
