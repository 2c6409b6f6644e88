// The keyboard file picker and pick_file: SZ_PICK_FILE, the home folder, folders before files,
// the filter and "All files", type-ahead, Backspace up a folder, Enter and Esc.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/theme.h"
#include "interchange/file_picker.h"
#include "interchange/file_picking.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "tests/support/temp_folder.h"

namespace file_picking_test {

namespace fs = std::filesystem;

namespace {

// An App without a company, HOME set to a folder of a few workbooks and folders.
struct PickerFixture {
    TempFolder dir;
    ManualWindow window;
    App app{window};
    // Every path handed to the picker's callback, in order.
    std::vector<std::string> picked;
    std::string old_home;

    // Sound is silenced and HOME is pointed at a temporary home holding hidden entries, a text
    // file and an upper-case extension. SZ_PICK_FILE is cleared so the picker is shown by default.
    PickerFixture() {
        set_sound_output([](int, const std::string&) {});
        app.sounds = false;
        window.set_handler(&app);
        app.set_folders(dir.file("program"));
        set_crash_log_path(dir.file("crash.log"));
        set_theme("Bexla", false);
        fs::create_directories(dir.path() / "home" / "Books 2025");
        fs::create_directories(dir.path() / "home" / "archive");
        fs::create_directories(dir.path() / "home" / ".cache");
        for (const char* name : {"parties.xlsx", "Items.XLSX", "notes.txt", "ledgers.xlsx", ".hidden.xlsx"})
            std::ofstream(dir.path() / "home" / name) << "x";
        std::ofstream(dir.path() / "home" / "Books 2025" / "stock.xlsx") << "x";
        // The caller's HOME is kept only if it was set, and the destructor restores it.
        if (const char* h = std::getenv("HOME")) old_home = h;
        setenv("HOME", (dir.path() / "home").c_str(), 1);
        unsetenv("SZ_PICK_FILE");
    }
    ~PickerFixture() {
        setenv("HOME", old_home.c_str(), 1);
        unsetenv("SZ_PICK_FILE");
    }

    void open() {
        pick_file(app, excel_file_filter(), [this](const std::string& path) { picked.push_back(path); });
    }
    // Null when the top view is not a picker; names() and current() dereference it without a
    // check, so call them only while a picker is shown.
    FilePicker* picker() { return dynamic_cast<FilePicker*>(app.top()); }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& e : picker()->entries) out.push_back(e.name);
        return out;
    }
    std::string current() { return picker()->entries[static_cast<size_t>(picker()->selected)].name; }
    // press sends a key code with no character; type sends each character with code 0, as typed
    // text.
    void press(int code) { app.key(Key{code, 0, false, false, false}); }
    void type(const std::string& text) {
        for (char c : text) app.key(Key{0, static_cast<char16_t>(c), false, false, false});
    }
};

}  // namespace

TEST(FilePicking, EnvironmentChoiceWinsAndAnEmptyOneIsACancel) {
    PickerFixture f;
    // The path from the environment is handed over unchecked, even though it does not exist.
    setenv("SZ_PICK_FILE", "/no/such/folder/book.xlsx", 1);
    f.open();
    EXPECT_EQ(f.picked, std::vector<std::string>{"/no/such/folder/book.xlsx"});
    EXPECT_EQ(f.app.top(), nullptr);  // no picker was shown
    // An empty value counts as a cancel: the callback does not run, and no message is shown.
    setenv("SZ_PICK_FILE", "", 1);
    f.open();
    EXPECT_EQ(f.picked.size(), 1u);
    EXPECT_EQ(f.app.top(), nullptr);
    EXPECT_EQ(f.app.message_text, "");
}

TEST(FilePicking, StartsAtHomeWithFoldersFirstThenTheFilterFiles) {
    PickerFixture f;
    f.open();
    ASSERT_NE(f.picker(), nullptr);
    EXPECT_EQ(f.picker()->folder, (f.dir.path() / "home").lexically_normal());
    // Case is ignored in the order and in the pattern; hidden names and other types are left out.
    EXPECT_EQ(f.names(), (std::vector<std::string>{"archive", "Books 2025", "Items.XLSX", "ledgers.xlsx", "parties.xlsx"}));
    // Tab toggles between the filter and All files, which adds notes.txt but still hides dot
    // names.
    f.press(vk::Tab);  // All files
    EXPECT_EQ(f.names(), (std::vector<std::string>{"archive", "Books 2025", "Items.XLSX", "ledgers.xlsx", "notes.txt",
                                                   "parties.xlsx"}));
    f.press(vk::Tab);  // back to the workbooks
    EXPECT_EQ(f.names().size(), 5u);
}

TEST(FilePicking, TypeAheadFolderEntryBackspaceAndChoice) {
    PickerFixture f;
    f.open();
    f.type("le");
    EXPECT_EQ(f.current(), "ledgers.xlsx");
    // "z" alone would restart the search, but no entry begins with it either.
    f.type("z");  // nothing begins with "lez" nor with "z": the selection stays
    EXPECT_EQ(f.current(), "ledgers.xlsx");
    f.type("b");  // a fresh search from the letter
    EXPECT_EQ(f.current(), "Books 2025");
    f.press(vk::Enter);
    EXPECT_EQ(f.names(), std::vector<std::string>{"stock.xlsx"});
    // Backspace goes to the parent folder and reselects the folder it left.
    f.press(vk::Back);  // up again, on the folder we came from
    EXPECT_EQ(f.current(), "Books 2025");
    f.press(vk::End);
    EXPECT_EQ(f.current(), "parties.xlsx");
    // End selects parties.xlsx, and Up then selects ledgers.xlsx. Enter passes its full path to
    // the callback and closes the picker.
    f.press(vk::Up);
    f.press(vk::Enter);
    EXPECT_EQ(f.picked, std::vector<std::string>{(f.dir.path() / "home" / "ledgers.xlsx").string()});
    EXPECT_EQ(f.app.top(), nullptr);
}

TEST(FilePicking, EscapeCancelsAndRunsNothing) {
    PickerFixture f;
    f.open();
    f.press(vk::Down);
    f.press(vk::Escape);
    EXPECT_EQ(f.app.top(), nullptr);
    EXPECT_TRUE(f.picked.empty());
    EXPECT_EQ(f.app.message_text, "");
}

TEST(FilePicking, AnUnreadableOrEmptyFolderIsSaidAndEnterDoesNothing) {
    PickerFixture f;
    // Built directly on a folder that does not exist, it has no entries and a non-empty problem
    // text.
    FilePicker picker(f.dir.path() / "missing", excel_file_filter(), [&](const std::string& p) { f.picked.push_back(p); });
    EXPECT_TRUE(picker.entries.empty());
    EXPECT_NE(picker.problem, "");
    // Set by hand because this picker was built directly rather than opened through pick_file.
    picker.app = &f.app;
    picker.key(Key{vk::Enter, 0, false, false, false});
    EXPECT_TRUE(f.picked.empty());
    // The root has no folder above it: Backspace stays there.
    FilePicker root("/", excel_file_filter(), nullptr);
    root.app = &f.app;
    root.key(Key{vk::Back, 0, false, false, false});
    EXPECT_EQ(root.folder, fs::path("/"));
}

TEST(FilePicking, DrawsTheFolderTheTypeAndTheEntries) {
    PickerFixture f;
    f.open();
    RecordingCanvas canvas{1280, 800};
    f.app.paint(canvas);
    auto drawn = [&](const std::string& text) {
        for (const auto& t : canvas.texts())
            if (t.text == text) return true;
        return false;
    };
    EXPECT_TRUE(drawn((f.dir.path() / "home").string()));
    EXPECT_TRUE(drawn("Type of file: Excel workbook (*.xlsx)"));
    // Folders are drawn with a trailing slash; files are drawn by name alone.
    EXPECT_TRUE(drawn("Books 2025/"));
    EXPECT_TRUE(drawn("parties.xlsx"));
}

// A folder longer than the box says how many entries lie below it, and above once moved down.
TEST(FilePicking, ALongFolderSaysItGoesOn) {
    PickerFixture f;
    // With the 40 bills, the filter shows 45 entries: 2 folders, 3 workbooks and 40 bills.
    for (int i = 0; i < 40; ++i)
        std::ofstream(f.dir.path() / "home" / ("bill" + std::to_string(100 + i) + ".xlsx")) << "x";
    f.open();
    RecordingCanvas canvas{1280, 800};
    f.app.paint(canvas);
    const int count = static_cast<int>(f.picker()->entries.size());
    const int page = f.picker()->page;
    ASSERT_GT(count, page);
    // The line below the box counts the entries past the first page, which is count minus page.
    EXPECT_NE(canvas.find_text("\xE2\x96\xBC " + std::to_string(count - page) + " more"), nullptr);
    f.press(vk::End);
    canvas.clear();
    f.app.paint(canvas);
    // After End the last entry is in view, so the same number of entries now lies above.
    EXPECT_NE(canvas.find_text("\xE2\x96\xB2 " + std::to_string(count - page) + " above"), nullptr);
}

TEST(FilePicking, PatternMatching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // Matching ignores case and must cover the whole name. ? stands for exactly one character and
    // * for any run, so "*.*" even matches a name with no dot.
    const Case cases[] = {
        {"*.xlsx", "a.xlsx", true},    {"*.xlsx", "A.XLSX", true},     {"*.xlsx", "a.xlsx.bak", false},
        {"*.xlsx", "xlsx", false},     {"*.*", "README", true},        {"*.pdf", "statement.pdf", true},
        {"?.pdf", "ab.pdf", false},    {"a*b*c", "aXXbYYc", true},     {"a*b*c", "aXXbYY", false},
    };
    for (const Case& c : cases) EXPECT_EQ(file_pattern_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace file_picking_test
