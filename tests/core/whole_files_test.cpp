// Files written whole or not at all, and what killed writers leave behind.
#include "core/whole_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/held_files.h"
#include "core/input_file.h"
#include "tests/support/error_of.h"
#include "tests/support/process_locks.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_folder.h"

namespace whole_files_test {

namespace fs = std::filesystem;

namespace {

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

void age(const fs::path& path) { fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(2)); }

// Runs `hold` (which takes a lock) in a child process, which is killed there, or, with `live`,
// stays alive until let_go: another window at work, or one that died at work.
class Holder {
public:
    Holder(const std::function<void()>& hold, bool live) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            hold();
            if (!live) raise(SIGKILL);
            char c = 1;
            if (::write(ready[1], &c, 1) != 1) _exit(1);
            while (::read(release[0], &c, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char c = 0;
        if (!live) {
            wait();
        } else if (::read(ready[0], &c, 1) != 1) {
            ADD_FAILURE() << "the holder did not start";
        }
        close(ready[0]);
    }
    ~Holder() { let_go(); }
    void let_go() {
        if (release_ < 0) return;
        close(release_);
        release_ = -1;
        wait();
    }

private:
    void wait() {
        if (pid_ <= 0) return;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int release_ = -1;
};

// Whatever a copy or a write does, the target is whole or untouched and nothing else is left.
TEST(WholeFiles, ACopyIsWholeOrLeavesNothing) {
    TempFolder dir;
    const std::string from = dir.file("from.db");
    const std::string bytes(3 << 20, 'b');  // more than one read
    std::ofstream(from, std::ios::binary) << bytes;
    const std::string to = dir.file("to.db");

    EXPECT_TRUE(copy_file_whole(from, to, false));
    EXPECT_EQ(read(to), bytes);
    std::ofstream(to, std::ios::binary) << "kept";
    EXPECT_FALSE(copy_file_whole(from, to, false));  // an existing file is never replaced unasked
    EXPECT_EQ(read(to), "kept");
    EXPECT_TRUE(copy_file_whole(from, to, true));
    EXPECT_EQ(read(to), bytes);

    const std::string missing = dir.file("missing.db");
    EXPECT_EQ(error_of([&] { copy_file_whole(missing, to, true); }),
              "Cannot read " + missing + ": No such file or directory");
    const std::string nowhere = dir.file("no folder/to.db");
    EXPECT_EQ(error_of([&] { copy_file_whole(from, nowhere, true); }),
              "Cannot write " + nowhere + ": No such file or directory");
    EXPECT_EQ(names_in(dir.path().string()), (std::vector<std::string>{"from.db", "to.db"}));
}

TEST(WholeFiles, ACopyThatMeetsAFullDiskSaysSoAndLeavesNothing) {
    TempFolder dir;
    const std::string from = dir.file("from.db");
    std::ofstream(from, std::ios::binary) << std::string(1 << 20, 'b');
    const std::string pen = dir.file("Pen");
    SmallDisk disk(pen, 256 << 10);
    if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here";
    const std::string to = pen + "/to.db";
    std::ofstream(to, std::ios::binary) << "an earlier copy";
    EXPECT_EQ(error_of([&] { copy_file_whole(from, to, true); }),
              "The disk is full: nothing was saved; free some space and save again");
    EXPECT_EQ(read(to), "an earlier copy");
    EXPECT_EQ(names_in(pen), std::vector<std::string>{"to.db"});
}

// The books of an open company are copied through SQLite, log and all, and no other reader of
// the program opens them: closing its descriptor would drop the locks SQLite holds on them.
TEST(WholeFiles, OpenBooksAreCopiedThroughSqliteAndReadNoOtherWay) {
    TempFolder dir;
    const std::string books = dir.file("books.db");
    Db db;
    db.open(books);
    sql_check(db.handle, "CREATE TABLE t(x); INSERT INTO t VALUES(1),(2),(3)");
    ASSERT_GT(fs::file_size(books + "-wal"), 0u);  // the rows are in the log only
    const std::string plain = dir.file("plain.txt");
    std::ofstream(plain) << "plain";
    EXPECT_TRUE(held_by_this_process(books));
    EXPECT_TRUE(held_by_this_process(books + "-wal"));
    EXPECT_FALSE(held_by_this_process(plain));
    EXPECT_FALSE(held_by_this_process(dir.file("missing")));
    ASSERT_GE(locks_held(getpid(), books), 1);

    const std::string copy = dir.file("copy.db");
    EXPECT_TRUE(copy_books_file(db, copy, false));
    EXPECT_FALSE(copy_books_file(db, copy, false));  // an existing file is never replaced unasked
    sql_check(db.handle, "INSERT INTO t VALUES(4)");
    EXPECT_TRUE(copy_books_file(db, copy, true));
    {
        Db c;
        c.open(copy, false);
        EXPECT_EQ(c.scalar("SELECT SUM(x) FROM t"), 10);
    }
    EXPECT_EQ(error_of([&] { copy_file_whole(books, dir.file("raw.db"), false); }),
              "Cannot read " + books + ": it is the books of a company open in this program");
    EXPECT_EQ(error_of([&] { read_input_file(books, 1 << 30, "too large"); }),
              "Cannot open " + books + ": it is the books of a company open in this program");
    EXPECT_EQ(read_input_file(plain, 1 << 30, "too large"), "plain");
    EXPECT_GE(locks_held(getpid(), books), 1);
    EXPECT_FALSE(fs::exists(dir.file("raw.db")));
    db.close();
    EXPECT_FALSE(held_by_this_process(books));
}

// A file or folder is taken for a dead run's only when nobody holds its lock and nothing changed
// it for a while: another window's work is never taken away from it.
TEST(WholeFiles, OnlyWhatADeadRunLeftCountsAsLeftBehind) {
    struct Case {
        const char* what;
        bool folder;
        int holder;  // 0 none, 1 killed, 2 alive
        bool aged;
        bool dead;
    } cases[] = {
        {"a file its killed writer held", false, 1, true, true},
        {"a file a living writer holds", false, 2, true, false},
        {"a file nobody holds, changed just now", false, 0, false, false},
        {"a file nobody holds, untouched a while", false, 0, true, true},
        {"a folder its killed maker held", true, 1, true, true},
        {"a folder a living maker holds", true, 2, true, false},
        {"a folder nobody holds, changed just now", true, 0, false, false},
    };
    TempFolder dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("work" + std::to_string(n++));
        if (c.folder) {
            fs::create_directory(path);
        } else {
            std::ofstream(path) << "x";
        }
        std::unique_ptr<Holder> holder;
        if (c.holder != 0) holder = std::make_unique<Holder>([path] { new WorkLock(path); }, c.holder == 2);
        if (c.aged) age(path);
        EXPECT_EQ(left_by_dead_work(path), c.dead);
        if (holder) holder->let_go();
    }
    EXPECT_FALSE(left_by_dead_work(dir.file("none")));
}

// The next writer in a folder removes what a killed one left (its file and the journal SQLite
// kept beside it), and leaves a living one's alone.
TEST(WholeFiles, TheNextWriterRemovesAKilledWritersLeftovers) {
    TempFolder dir;
    const std::string target = dir.file("out.db");
    auto parts = [&] {
        std::vector<std::string> out;
        for (const std::string& name : names_in(dir.path().string()))
            if (name.rfind(kPartFilePrefix, 0) == 0) out.push_back(name);
        return out;
    };
    Holder killed([&] { (new PartFile(target))->write("cut", 3); }, false);
    ASSERT_EQ(parts().size(), 1u);
    const std::string cut = parts()[0];
    std::ofstream(dir.file(cut + "-journal")) << "journal";
    Holder living([&] { new PartFile(target); }, true);
    ASSERT_EQ(parts().size(), 3u);
    for (const std::string& name : parts()) age(dir.path() / name);

    {
        PartFile next(target);
        next.write("whole", 5);
        EXPECT_TRUE(next.finish(true));
    }
    EXPECT_EQ(read(target), "whole");
    const std::vector<std::string> left = parts();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0], cut);
    living.let_go();  // that window's work ended without finishing (killed, or its power cut)
    age(dir.path() / left[0]);
    remove_dead_parts(dir.path().string());
    EXPECT_EQ(names_in(dir.path().string()), std::vector<std::string>{"out.db"});
}

}  // namespace

}  // namespace whole_files_test
