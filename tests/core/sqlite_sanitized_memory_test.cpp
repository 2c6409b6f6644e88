// SQLite's memory in the sanitized build: a block is SQLite's exactly as far as it asked, a
// freed block stays out of reach until it is handed out again, contents survive a resize in
// place or a move, and threads that open, fill and read databases at once share it soundly.

#include "core/sqlite_sanitized_memory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifdef BEXLA_ADDRESS_CHECKED
#include <sanitizer/asan_interface.h>
#endif

namespace sqlite_sanitized_memory_test {

namespace {

#ifdef BEXLA_ADDRESS_CHECKED

bool poisoned(const void* p) { return __asan_address_is_poisoned(p) != 0; }
bool whole(const void* p, size_t n) { return __asan_region_is_poisoned(const_cast<void*>(p), n) == nullptr; }

TEST(SqliteSanitizedMemory, BlocksAreSqlitesOnlyAsFarAsAskedAndUntilFreed) {
    if (!install_sqlite_sanitized_memory()) GTEST_SKIP() << "SQLite was started before in this process";
    ASSERT_EQ(sqlite3_initialize(), SQLITE_OK);

    // 20 bytes are rounded to 24 in a block of 32: the last 8 are nobody's.
    auto* p = static_cast<char*>(sqlite3_malloc(20));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sqlite3_msize(p), 24u);
    EXPECT_TRUE(whole(p, 24));
    EXPECT_TRUE(poisoned(p + 24));
    EXPECT_TRUE(poisoned(p - 1));
    std::memcpy(p, "twenty-four bytes here!", 24);

    // Grown within its block, then moved to a larger one: the contents come along.
    p = static_cast<char*>(sqlite3_realloc(p, 30));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(whole(p, 32));
    EXPECT_EQ(std::string(p), "twenty-four bytes here!");
    char* before = p;
    p = static_cast<char*>(sqlite3_realloc(p, 1000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p), "twenty-four bytes here!");
    EXPECT_TRUE(whole(p, 1000));
    EXPECT_TRUE(poisoned(p + 1000));
    if (before != p) EXPECT_TRUE(poisoned(before));

    // Shrunk in place: what it gave back is out of reach.
    p = static_cast<char*>(sqlite3_realloc(p, 900));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(whole(p, 904));
    EXPECT_TRUE(poisoned(p + 904));

    sqlite3_free(p);
    EXPECT_TRUE(poisoned(p));
    EXPECT_TRUE(poisoned(p + 500));

    // A block larger than any kept size is the system allocator's own, with its own checks.
    auto* large = static_cast<char*>(sqlite3_malloc(200000));
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(whole(large, 200000));
    EXPECT_TRUE(poisoned(large + 200000));
    sqlite3_free(large);
    EXPECT_TRUE(poisoned(large));

    // A freed block comes back as a new one: all of it SQLite's again, nothing more.
    std::vector<char*> blocks;
    for (int i = 0; i < 2000; ++i) blocks.push_back(static_cast<char*>(sqlite3_malloc(100 + i % 50)));
    for (char* b : blocks) sqlite3_free(b);
    for (int i = 0; i < 2000; ++i) {
        const int n = 100 + (i * 7) % 50;
        auto* b = static_cast<char*>(sqlite3_malloc(n));
        ASSERT_NE(b, nullptr);
        const int rounded = (n + 7) / 8 * 8;
        EXPECT_TRUE(whole(b, rounded)) << n;
        EXPECT_TRUE(poisoned(b + rounded)) << n;
        blocks[i] = b;
    }
    for (char* b : blocks) sqlite3_free(b);
}

#endif

// Every thread opens, fills and reads a database of its own, all at once: the shared lists of
// kept blocks are handed between them under one lock.
TEST(SqliteSanitizedMemory, ThreadsOpenFillAndReadAtOnce) {
    install_sqlite_sanitized_memory();
    std::vector<std::thread> threads;
    std::vector<std::string> found(6);
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t, &found] {
            for (int round = 0; round < 5; ++round) {
                sqlite3* db = nullptr;
                if (sqlite3_open(":memory:", &db) != SQLITE_OK) return;
                sqlite3_exec(db,
                             "CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT);"
                             "CREATE TABLE s(n INTEGER);"
                             "CREATE TRIGGER t_ai AFTER INSERT ON t BEGIN INSERT INTO s VALUES(length(NEW.v)); END;"
                             "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<2000) "
                             "INSERT INTO t(v) SELECT substr(hex(zeroblob(1+i%300)),1,1+i%300) FROM c;",
                             nullptr, nullptr, nullptr);
                sqlite3_stmt* s = nullptr;
                sqlite3_prepare_v2(db, "SELECT count(*)||' '||sum(n) FROM s", -1, &s, nullptr);
                if (s && sqlite3_step(s) == SQLITE_ROW)
                    found[t] = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                sqlite3_finalize(s);
                sqlite3_close(db);
            }
        });
    }
    for (auto& th : threads) th.join();
    // 2000 rows of 1 to 300 characters: sum over i of (1 + i%300).
    int64_t sum = 0;
    for (int i = 1; i <= 2000; ++i) sum += 1 + i % 300;
    for (const auto& f : found) EXPECT_EQ(f, "2000 " + std::to_string(sum));
}

}  // namespace

}  // namespace sqlite_sanitized_memory_test
