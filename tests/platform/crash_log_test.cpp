/*
 * Tests the crash log. One entry's text is built in two ways, a string-returning form and a form
 * that fills a fixed buffer for signal handlers, and the two must match byte for byte. Other tests
 * cover how entries are appended to the file named by set_crash_log_path and how the last action
 * is cut. The installed handlers run in a forked child that dies, and the parent reads the log
 * afterwards. The fixture points the log into a temporary folder and clears the last action around
 * every test, so nothing carries over.
 */
#include "platform/crash_log.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/support/temp_folder.h"

namespace crash_log_test {

namespace {

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string hex(uint64_t v) {
    char buf[32];
    // Lower-case digits with no padding, matching how addresses and offsets are written in entries
    // and the [0-9a-f] classes in the patterns.
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string today() {
    time_t now = std::time(nullptr);
    struct tm local {};
    // Uses the local date, because entries are stamped in local time.
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

class CrashLog : public ::testing::Test {
protected:
    void SetUp() override {
        set_crash_log_path(folder.file("crash.log"));
        // Clears any action left by an earlier test in this process, since entries print whatever
        // was last set.
        set_last_action("");
    }
    void TearDown() override {
        // An empty path turns logging off, so nothing later writes into the folder once it is
        // removed.
        set_crash_log_path("");
        set_last_action("");
    }
    TempFolder folder;
};

TEST_F(CrashLog, EntryLinesHaveTheExactFormat) {
    int x = 0;
    // With no address, addr prints as (nil). The code prints as eight upper-case hex digits, and
    // the offset prints in full even at 64 bits.
    EXPECT_EQ(crash_entry_text("2024-04-01 09:30:05", "ERROR Ledger not found", 0, nullptr, 0xfffffffffffff000ull, "key 13"),
              "[2024-04-01 09:30:05] ERROR Ledger not found code=0x00000000 addr=(nil) offset=0xfffffffffffff000\n"
              "  last action: key 13\n");
    // An empty last action still produces its line, ending right after the colon and space.
    std::string with_address = crash_entry_text("t", "CRASH", 0xC0000005u, &x, 0x1a2b, "");
    EXPECT_EQ(with_address, "[t] CRASH code=0xC0000005 addr=0x" + hex(reinterpret_cast<uintptr_t>(&x)) +
                                " offset=0x1a2b\n  last action: \n");
}

TEST_F(CrashLog, SignalSafeFormattingMatchesTheLibraryFormatting) {
    int x = 0;
    struct Case {
        const char* time;
        const char* kind;
        uint32_t code;
        const void* address;
        uint64_t offset;
        const char* action;
    };
    const Case cases[] = {
        {"2024-04-01 09:30:05", "CRASH", 11, &x, 0x4321, "key 13"},
        {"2024-04-01 09:30:05", "UNCAUGHT C++ EXCEPTION", 0, nullptr, 0, ""},
        {"", "PAINT ERROR", 0xFFFFFFFFu, reinterpret_cast<const void*>(uintptr_t(1)), ~0ull, "paint: bad \xE2\x82\xB9"},
        {"1999-12-31 23:59:59", "CRASH", 0x1234ABCDu, reinterpret_cast<const void*>(~uintptr_t(0)), 16, "x"},
    };
    for (const Case& c : cases) {
        char buf[1024];
        // format_crash_entry returns the number of bytes written, and the comparison uses that
        // count rather than a terminator.
        size_t n = format_crash_entry(buf, sizeof buf, c.time, c.kind, c.code, c.address, c.offset, c.action);
        EXPECT_EQ(std::string(buf, n), crash_entry_text(c.time, c.kind, c.code, c.address, c.offset, c.action));
    }
    // A buffer too small keeps the start of the entry and stays ended.
    char small[12];
    // "[2024] CRAS" is 11 characters. With the terminator it fills the 12-byte buffer, and the
    // return value counts only the 11.
    EXPECT_EQ(format_crash_entry(small, sizeof small, "2024", "CRASH", 1, nullptr, 0, ""), 11u);
    EXPECT_STREQ(small, "[2024] CRAS");
}

TEST_F(CrashLog, WriteAppendsEntriesWithTheLocalTimeAndLastAction) {
    set_last_action("paint: no such voucher");
    write_crash_line("PAINT ERROR", 0, nullptr);
    set_last_action("key 13");
    write_crash_line("ERROR Quantity must not be negative", 0, nullptr);

    // Both calls append to the same file, so the first entry must still be there when the second
    // is written.
    const std::string log = read_file(folder.file("crash.log"));
    // The offset of a null address is the negated load address.
    const std::string offset = hex(0 - program_load_address());
    // The whole log must match, so a stray third entry or a missing newline fails the test.
    const std::regex expected(
        "\\[(\\d{4}-\\d\\d-\\d\\d) \\d\\d:\\d\\d:\\d\\d\\] PAINT ERROR code=0x00000000 addr=\\(nil\\) offset=0x" + offset +
        "\n  last action: paint: no such voucher\n"
        "\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] ERROR Quantity must not be negative code=0x00000000 "
        "addr=\\(nil\\) offset=0x" + offset + "\n  last action: key 13\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log, m, expected)) << log;
}

TEST_F(CrashLog, NoPathOrAnUnwritableLogWritesNothing) {
    set_crash_log_path("");
    // Neither an empty path nor an unreachable one may throw. Logging happens while the program is
    // already failing.
    EXPECT_NO_THROW(write_crash_line("ERROR x", 0, nullptr));
    set_crash_log_path(folder.file("missing/folder/crash.log"));
    EXPECT_NO_THROW(write_crash_line("ERROR x", 0, nullptr));
    // Writing must not create missing folders, and the path set stays as given.
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
    EXPECT_EQ(crash_log_path(), folder.file("missing/folder/crash.log"));
}

TEST_F(CrashLog, LongLastActionIsCutOnACharacterBoundary) {
    // The three bytes of the sign sit at 1021 to 1023, so a cap falling inside them drops the
    // whole sign rather than leave part of a character. The tail goes with it.
    std::string action = std::string(1021, 'a') + "\xE2\x82\xB9" + "tail";  // the rupee sign straddles byte 1023
    set_last_action(action);
    EXPECT_EQ(last_action(), std::string(1021, 'a'));
    // A short action set afterwards replaces the cut one entirely.
    set_last_action("key 27");
    EXPECT_EQ(last_action(), "key 27");
}

// The handlers end the process, so each runs in a child process of its own: a forked copy of
// this one, which writes to the log of the test's folder.
class CrashHandlers : public CrashLog {
protected:
    void SetUp() override {
        CrashLog::SetUp();
        // In the "fast" style the child is a plain fork that inherits the log path set just above,
        // rather than re-running the test binary.
        GTEST_FLAG_SET(death_test_style, "fast");
    }
};

void segfault_at_16() {
    // volatile keeps the store from being optimised away, so the write really happens at address
    // 16.
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

TEST_F(CrashHandlers, FatalSignalIsLoggedWithAddressAndStack) {
    // The date is taken before and after the child runs, so an entry written across midnight still
    // matches one of them.
    const std::string day = today();
    EXPECT_EXIT(
        {
            install_crash_handlers();
            set_window_thread();
            set_last_action("key 112");
            segfault_at_16();
        },
        ::testing::KilledBySignal(SIGSEGV), "Bexla ERP stopped unexpectedly");
    const std::string log = read_file(folder.file("crash.log"));
    const std::string offset = hex(16 - program_load_address());
    // Signal 11 appears as code=0x0000000B and address 16 as addr=0x10. Because set_window_thread
    // ran in the child, the stack line names the window thread.
    const std::regex expected("\\[(\\d{4}-\\d\\d-\\d\\d) \\d\\d:\\d\\d:\\d\\d\\] CRASH code=0x0000000B addr=0x10 offset=0x" +
                              offset + "\n  last action: key 112\n  thread \\d+ \\(window\\), stack:( [0-9a-f]+)+\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log, m, expected)) << log;
    // The handler works the local date out by arithmetic; it must agree with the library's.
    const std::string after = today();
    EXPECT_TRUE(m[1] == day || m[1] == after) << m[1] << " vs " << day;
}

TEST_F(CrashHandlers, AbortIsLoggedWithoutAnAddress) {
    EXPECT_EXIT(
        {
            install_crash_handlers();
            std::raise(SIGABRT);
        },
        ::testing::KilledBySignal(SIGABRT), "");
    const std::string log = read_file(folder.file("crash.log"));
    // For an abort the address prints as (nil), and the signal number 6 fills the code.
    EXPECT_NE(log.find("] CRASH code=0x00000006 addr=(nil) offset=0x"), std::string::npos) << log;
    // This child never called set_window_thread, so its thread is reported as background.
    EXPECT_NE(log.find(" (background), stack:"), std::string::npos) << log;
}

TEST_F(CrashHandlers, UncaughtExceptionIsLoggedOnceWithItsText) {
    EXPECT_EXIT(
        {
            install_crash_handlers();
            set_last_action("key 13");
            try {
                throw std::runtime_error("Ledger not found");
            } catch (...) {
                // Calling terminate inside the catch leaves the exception current, so the handler
                // can log its what() text. Terminating then aborts the child.
                std::terminate();
            }
        },
        ::testing::KilledBySignal(SIGABRT), "");
    const std::string log = read_file(folder.file("crash.log"));
    const std::regex expected("\\[[-0-9: ]+\\] UNCAUGHT C\\+\\+ EXCEPTION code=0x00000000 addr=\\(nil\\) offset=0x[0-9a-f]+\n"
                              "  last action: key 13\n  exception: Ledger not found\n");
    // regex_match covers the whole log, so an extra entry from the abort that follows terminate
    // would fail the match.
    EXPECT_TRUE(std::regex_match(log, expected)) << log;  // and no second entry from the abort
}

}  // namespace

}  // namespace crash_log_test
