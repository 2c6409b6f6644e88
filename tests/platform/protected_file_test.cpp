/*
 * Exercises save_session_file and load_session_file, which seal data into a file kept beside a key
 * file named by adding ".key" to its path. The tests check that any bytes round-trip, that the
 * data never appears in clear, and that both files get mode 0600 whatever the umask. Damage, a
 * foreign or missing key, a key others can read, or a short file all make loading fail without
 * touching the output string. A save replaces a key it cannot use, and racing first saves must
 * still leave a readable pair.
 */
#include "platform/protected_file.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace protected_file_test {

namespace {

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Masks to the permission and special bits, so the file-type bits do not spoil comparisons with
// 0600.
unsigned mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Gives bare file names so tests can check that no temporary or extra file is left behind.
std::set<std::string> names_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Each test gets a fresh temporary folder. key repeats the name the save uses for its key file,
// which tests read, overwrite and delete.
class SessionFile : public ::testing::Test {
protected:
    TempFolder temp;
    std::string path = temp.file("session.dat");
    std::string key = path + ".key";
};

TEST_F(SessionFile, WhatIsSavedReadsBackTheSame) {
    std::string all_bytes;
    for (int i = 0; i < 256; ++i) all_bytes.push_back(static_cast<char>(i));
    // Covers empty data, one byte, a short JSON text, every byte value, and 200000 zero bytes.
    const std::vector<std::string> cases = {"", "x", "{\"email\":\"a@b.in\",\"refresh\":\"t0k\"}", all_bytes,
                                            std::string(200000, '\0')};
    for (const std::string& data : cases) {
        SCOPED_TRACE(data.size());
        ASSERT_TRUE(save_session_file(path, data));
        // Starts non-empty so that a load which did not replace the string would show.
        std::string back = "old";
        ASSERT_TRUE(load_session_file(path, back));
        EXPECT_TRUE(back == data);
        // Very short data could turn up among the sealed bytes by chance, so the clear-text search
        // is only made from 8 bytes up.
        if (data.size() >= 8) {
            EXPECT_EQ(read_bytes(path).find(data), std::string::npos);  // not in the clear
        }
    }
    // Only the two files are left: no temporary file stays behind.
    EXPECT_EQ(names_in(temp.path()), (std::set<std::string>{"session.dat", "session.dat.key"}));
}

TEST_F(SessionFile, TheKeyFileIsPrivateAndKeptAcrossSaves) {
    // The umask is process-wide, so it is restored straight after the one save that needs it.
    mode_t old_mask = ::umask(0);  // even a wide-open umask must not widen the files
    bool saved = save_session_file(path, "first");
    ::umask(old_mask);
    ASSERT_TRUE(saved);
    EXPECT_EQ(mode_of(key), 0600u);
    EXPECT_EQ(mode_of(path), 0600u);
    const std::string key_bytes = read_bytes(key);
    // The key is 32 bytes. The second save must reuse it, not make a new one.
    EXPECT_EQ(key_bytes.size(), 32u);

    ASSERT_TRUE(save_session_file(path, "second"));
    EXPECT_EQ(read_bytes(key), key_bytes);
    std::string back;
    ASSERT_TRUE(load_session_file(path, back));
    EXPECT_EQ(back, "second");
}

TEST_F(SessionFile, MissingEmptyOrShortFilesReadAsAbsent) {
    std::string back = "untouched";
    EXPECT_FALSE(load_session_file(path, back));

    ASSERT_TRUE(save_session_file(path, "data"));
    const std::string sealed = read_bytes(path);
    // Writes truncated copies of a real sealed file: nothing, 1 byte, 39 bytes, and one byte short
    // of the whole. Each must read as absent.
    for (size_t size : {size_t{0}, size_t{1}, size_t{39}, sealed.size() - 1}) {
        SCOPED_TRACE(size);
        write_bytes(path, sealed.substr(0, size));
        EXPECT_FALSE(load_session_file(path, back));
    }
    // Failed loads never write to the output string.
    EXPECT_EQ(back, "untouched");
}

TEST_F(SessionFile, AnyChangedByteMakesTheFileReadAsAbsent) {
    ASSERT_TRUE(save_session_file(path, "the office sign-in"));
    const std::string sealed = read_bytes(path);
    for (size_t at = 0; at < sealed.size(); ++at) {
        std::string damaged = sealed;
        // Flipping the lowest bit of each byte in turn shows that every byte, including any
        // header, is covered by the check.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
        write_bytes(path, damaged);
        std::string back = "untouched";
        EXPECT_FALSE(load_session_file(path, back)) << "byte " << at;
        EXPECT_EQ(back, "untouched");
    }
    // An extra trailing byte is refused as well.
    write_bytes(path, sealed + "x");
    std::string back;
    EXPECT_FALSE(load_session_file(path, back));
}

TEST_F(SessionFile, AFileSealedWithAnotherKeyReadsAsAbsent) {
    ASSERT_TRUE(save_session_file(path, "mine"));

    // The same file beside another user's (or machine's) key.
    TempFolder elsewhere;
    const std::string other = elsewhere.file("session.dat");
    ASSERT_TRUE(save_session_file(other, "theirs"));
    // Our sealed file is copied over the other folder's file, so it now sits beside a key it was
    // not sealed with.
    std::filesystem::copy_file(path, other, std::filesystem::copy_options::overwrite_existing);
    std::string back = "untouched";
    EXPECT_FALSE(load_session_file(other, back));

    // A foreign key file put in place of ours.
    std::filesystem::copy_file(elsewhere.file("session.dat.key"), key, std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(load_session_file(path, back));

    // No key file at all.
    std::filesystem::remove(key);
    EXPECT_FALSE(load_session_file(path, back));
    EXPECT_EQ(back, "untouched");
    // A load with no key fails without creating one.
    EXPECT_FALSE(std::filesystem::exists(key));  // reading never makes a key
}

TEST_F(SessionFile, AKeyFileOthersCouldReadIsNotTrustedAndIsReplacedOnSave) {
    ASSERT_TRUE(save_session_file(path, "data"));
    const std::string old_key = read_bytes(key);
    ::chmod(key.c_str(), 0644);
    std::string back;
    EXPECT_FALSE(load_session_file(path, back));

    ASSERT_TRUE(save_session_file(path, "again"));
    EXPECT_EQ(mode_of(key), 0600u);
    EXPECT_NE(read_bytes(key), old_key);
    ASSERT_TRUE(load_session_file(path, back));
    EXPECT_EQ(back, "again");

    // A key file of the wrong size is replaced the same way.
    write_bytes(key, "short");
    ::chmod(key.c_str(), 0600);
    // A 5-byte key is refused even with mode 0600, and the next save replaces it so that the new
    // data loads.
    EXPECT_FALSE(load_session_file(path, back));
    ASSERT_TRUE(save_session_file(path, "third"));
    ASSERT_TRUE(load_session_file(path, back));
    EXPECT_EQ(back, "third");
}

TEST_F(SessionFile, SavesRacingForTheFirstKeyAllEndReadable) {
    // Whichever save lands last, the key beside it must be the key it was sealed with.
    for (int round = 0; round < 20; ++round) {
        std::filesystem::remove(path);
        std::filesystem::remove(key);
        std::vector<std::thread> threads;
        // Held as int because vector<bool> packs its elements into shared words, so threads
        // writing separate elements would race.
        std::vector<int> saved(6, 0);
        for (size_t i = 0; i < saved.size(); ++i)
            threads.emplace_back([&, i] { saved[i] = save_session_file(path, "writer " + std::to_string(i)); });
        for (auto& t : threads) t.join();
        // Every racing save must report success.
        EXPECT_EQ(saved, std::vector<int>(saved.size(), 1));
        std::string back;
        ASSERT_TRUE(load_session_file(path, back)) << "round " << round;
        // Whichever writer landed last, the loaded text is one of theirs.
        EXPECT_EQ(back.rfind("writer ", 0), 0u);
        // Only the data file and its key remain after each round.
        EXPECT_EQ(names_in(temp.path()).size(), 2u);
    }
}

TEST_F(SessionFile, SavingIntoAMissingFolderFailsAndLeavesNothing) {
    const std::string nowhere = temp.file("no-such-folder/session.dat");
    // With the parent folder missing the save fails, and no file of any kind appears in the test
    // folder.
    EXPECT_FALSE(save_session_file(nowhere, "data"));
    EXPECT_TRUE(names_in(temp.path()).empty());
}

}  // namespace

}  // namespace protected_file_test
