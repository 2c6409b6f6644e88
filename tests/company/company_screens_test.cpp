/*
 * Drives the company screens end to end through a Session: an App over a ManualWindow on a
 * temporary data folder, with the company screens installed and the company list pushed first.
 * Tests make companies with Books::create_company, press keys through App::key, and then read the
 * screen stack, form values, meta written to the company file and a RecordingCanvas of the painted
 * frame. Work that runs behind a wait box or a fetch, such as preparing older books or reading the
 * online companies, is pumped with run_until or run_posted on the window before its result is
 * checked. OnlineSession builds on Session with a signed-in state whose online hooks are replaced
 * by counters and a fixed office list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <chrono>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/menu_screen.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "company/backup_restore.h"
#include "company/company_form.h"
#include "company/company_panel.h"
#include "company/company_screens.h"
#include "company/company_select.h"
#include "company/features_form.h"
#include "company/gateway.h"
#include "company/gst_details.h"
#include "company/online_copy_role.h"
#include "company/users.h"
#include "company/period_form.h"
#include "core/books.h"
#include "core/lasting_ids.h"
#include "core/report_records.h"
#include "core/gstin.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "tests/support/company_queries.h"
#include "tests/support/error_of.h"
#include "tests/support/folder_picture.h"
#include "tests/support/canvas_queries.h"
#include "tests/support/least_window.h"
#include "tests/support/screen_rules.h"
#include "tests/support/foreign_databases.h"
#include "tests/support/older_books.h"
#include "tests/support/reused_ids.h"
#include "tests/support/background_steps.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_folder.h"

namespace company_screens_test {

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

// typed carries only a character (code 0, no modifiers); vkey carries only a virtual-key code
// (character 0) with optional Ctrl and Alt. The fifth flag is false in both, and the tests never
// set it.
Key typed(char16_t c) { return Key{0, c, false, false, false}; }
Key vkey(int code, bool ctrl = false, bool alt = false) { return Key{code, 0, ctrl, alt, false}; }

// Function keys are consecutive codes from vk::F1, so F2 is F1 + 1, F3 is F1 + 2 and F5 is F1 + 4.
// The same arithmetic appears inline later, as vk::F1 + 10 for F11.
constexpr int kF2 = vk::F1 + 1;
constexpr int kF3 = vk::F1 + 2;
constexpr int kF5 = vk::F1 + 4;

// The program's App over a manual window, with the company screens installed and the company
// list on the stack, on a data folder of its own.
struct Session {
    // Members are built in declaration order, so the temporary folder exists first and the window
    // exists before the App that is constructed over it.
    TempFolder dir;
    ManualWindow window;
    App app{window};

    // The order matters: the window's handler is set before any key can arrive, the folders are
    // set before the crash log is placed in the folder and before the list reads the data path,
    // and the screens are installed before hooks.company_list is called to build the first screen.
    Session() {
        // Sound output is replaced with a callback that ignores its arguments.
        set_sound_output([](int, const std::string&) {});  // tests make no sound
        window.set_handler(&app);
        app.set_folders(dir.path().string());
        set_crash_log_path(dir.file("crash.log"));
        // set_theme is a free function, so its effect is not tied to one Session; each Session
        // resets the look, and the appearance test restores it at its end.
        set_theme("Bexla", false);
        install_company_screens(app);
        // The company list is pushed first, so it sits at the bottom of the stack until a company
        // opens and retires it.
        app.push(app.hooks.company_list(app));
    }

    // A company made as the program makes one; change may alter its books before they close.
    std::string company(const std::string& name, const std::function<void(CompanyInfo&)>& details = {},
                        const std::function<void(Books&)>& change = {}) {
        // The details callback edits the CompanyInfo before the file is made. With 0 as the third
        // argument, create_company picks the folder: the tests see the first company in 10000 and
        // the next in 10001. OnlineSession passes 20001 and gets that folder.
        CompanyInfo info;
        info.name = name;
        if (details) details(info);
        const std::string path = Books::create_company(app.data_path, info, 0);
        // The change callback works on a separate Books opened on the new file and closed again.
        // The change is therefore on disk before the list or the App reads the file.
        if (change) {
            Books b;
            b.open(path);
            change(b);
            b.close();
        }
        return path;
    }

    void key(const Key& k) { app.key(k); }
    // Each byte is sent as one typed character. The cast through unsigned char keeps bytes above
    // 127 from turning into negative values before they widen to char16_t.
    void type(const std::string& text) {
        for (char c : text) app.key(typed(static_cast<unsigned char>(c)));
    }
    Screen* top() { return app.top(); }
    std::string top_title() { return app.top() ? app.top()->title() : std::string(); }
    template <class T>
    T* top_as() {
        return dynamic_cast<T*>(app.top());
    }
    FormEditor* form() { return top_as<FormEditor>(); }
    ConfirmBox* question() { return top_as<ConfirmBox>(); }
    MenuScreen* menu() { return top_as<MenuScreen>(); }
    CompanySelect* list() { return top_as<CompanySelect>(); }
    // Puts the list's selection on the company of that name.
    void select_company(const std::string& name) {
        CompanySelect* l = list();
        ASSERT_NE(l, nullptr);
        l->selected = static_cast<int>(
            std::find_if(l->items.begin(), l->items.end(), [&](const MenuItem& r) { return r.caption == name; }) -
            l->items.begin());
    }
    Gateway* home() { return top_as<Gateway>(); }

    // The canvas is 1280 by 800 and is returned by value. Some tests call paint only because
    // drawing makes the list read every row.
    RecordingCanvas paint() {
        RecordingCanvas c(1280, 800);
        app.paint(c);
        return c;
    }
    void open(const std::string& path) { app.open_company(path); }
    // file_meta reads the company file by its path rather than through app.books, so the checks
    // see what was written to disk.
    std::string meta(const std::string& path, const std::string& key) { return file_meta(path, key); }
};


// The captions of the rows that can be chosen.
Texts choices(const std::vector<MenuItem>& rows) {
    // Heading rows are skipped. captions, used elsewhere, keeps them, and the expected lists mark
    // those rows with a leading '#'.
    Texts out;
    for (const MenuItem& r : rows)
        if (!r.heading) out.push_back(r.caption);
    return out;
}

// std::stoi throws on an empty or non-numeric value. The result is narrowed to int32_t, which
// holds dates such as 20260401.
int32_t meta_int(Session& s, const std::string& path, const std::string& key) {
    return static_cast<int32_t>(std::stoi(s.meta(path, key)));
}

// A payment from cash on the date, for books that must hold vouchers.
void add_payment(Books& b, int32_t date) {
    if (!b.ledger_by_name("Rent")) {
        Ledger l;
        l.name = "Rent";
        l.grp = b.group_by_name("Indirect Expenses")->id;
        b.save_ledger(l);
    }
    Voucher v;
    v.vtype = b.vtype_by_name("Payment")->id;
    v.date = date;
    LedgerEntry rent, cash;
    rent.ledger = b.ledger_by_name("Rent")->id;
    rent.amount = 10000;
    cash.ledger = b.ledger_by_name("Cash")->id;
    cash.amount = -10000;
    v.entries = {rent, cash};
    b.save_voucher(v);
}

// ---------------------------------------------------------------------------------------
// Company list

TEST(CompanyList, EmptyFolderOffersCreationAndTheDataPath) {
    Session s;
    CompanySelect* list = s.list();
    ASSERT_NE(list, nullptr);
    // The list holds two action rows, a blank separator, the data path, the search line (blank
    // while nothing is typed) and the heading that says the folder is empty.
    EXPECT_EQ(captions(list->items), (Texts{"Create Company   (Alt+C)", "Select from Specify Path   (Alt+P)", "#",
                                            "#" + s.app.data_path, "#", "#NO COMPANY IN THIS FOLDER"}));
    // The menu reads from the left like every other menu.
    EXPECT_EQ(list->items[0].align, 'l');
    EXPECT_EQ(list->items[1].align, 'l');
    // Rows are found by their hotkey markers: kPathLine on the data path row and kSearchLine on
    // the row whose caption is the typed filter, as the filter test shows.
    EXPECT_EQ(list->items[3].hotkey, MenuItem::kPathLine);
    EXPECT_EQ(list->items[4].hotkey, MenuItem::kSearchLine);
    // pinned is 5, which covers every row up to and including the search line. Selection starts on
    // the create row.
    EXPECT_EQ(list->pinned, 5);
    EXPECT_EQ(list->selected, 0);
    EXPECT_EQ(list->title(), "Select Company");
    ASSERT_EQ(list->buttons().size(), 4u);
    EXPECT_EQ(list->buttons()[0].label, "Create Company");
    EXPECT_EQ(list->hints()[0].label, "Quit");
    // Enter on the create row opens the creation form.
    s.key(vkey(vk::Enter));
    EXPECT_EQ(s.top_title(), "Company Creation");
}

TEST(CompanyList, CompaniesSortedByNameAndOpenedIntoHomeWithTheirYear) {
    Session s;
    // The names are made out of order and in mixed case, and the list must still show Alpha, beta
    // and zeta in that order. This shows that the sort ignores case.
    s.company("zeta Mills");
    const std::string alpha = s.company("Alpha & Sons", [](CompanyInfo& c) {
        c.fy_from = 20250401;
        c.books_from = 20250401;
        c.city = "Pune";
        c.proprietor = "R. Alpha";
    }, [](Books& b) {
        add_payment(b, 20260315);
        b.set_meta("today", "20260320");
    });
    s.company("beta Traders", [](CompanyInfo& c) { c.gstin = "27AAPFU0939F1ZV"; });
    // Keys go to the top screen, and F5 makes the list read the folder again.
    s.key(vkey(kF5));  // the list was read before the companies were made

    CompanySelect* list = s.list();
    s.paint();  // drawing the table reads every row
    EXPECT_EQ(choices(list->items), (Texts{"Create Company   (Alt+C)", "Select from Specify Path   (Alt+P)",
                                           "Alpha & Sons", "beta Traders", "zeta Mills"}));
    const auto heading = std::find_if(list->items.begin(), list->items.end(),
                                      [](const MenuItem& r) { return r.caption == "LIST OF COMPANIES"; });
    ASSERT_NE(heading, list->items.end());
    // The row after the LIST OF COMPANIES heading is the table head, with eight cells that match
    // the eight cells of each company row.
    EXPECT_EQ((heading + 1)->cells.size(), 8u);
    const MenuItem& row = list->items[static_cast<size_t>(list->selected)];
    EXPECT_EQ(row.caption, "Alpha & Sons");
    // The cells are name, proprietor, city, three empty cells, the data range and the folder
    // number. Alpha was the second company made (zeta Mills took 10000), so its folder is 10001.
    // Its range runs from books_from, 1-Apr-25, to the last voucher, 15-Mar-26.
    EXPECT_EQ(row.cells, (Texts{"Alpha & Sons", "R. Alpha", "Pune", "", "", "", "1-Apr-25 - 15-Mar-26", "10001"}));

    s.key(vkey(vk::Enter));
    ASSERT_NE(s.home(), nullptr);
    EXPECT_TRUE(s.app.company_open);
    EXPECT_EQ(s.app.books.path, alpha);
    EXPECT_EQ(s.app.period_from, 20250401);
    // The period ends on 31-Mar-26, the close of the year that starts on fy_from. The end does not
    // follow the last voucher or the stored today.
    EXPECT_EQ(s.app.period_to, 20260331);
    EXPECT_TRUE(s.app.online_company_id.empty());
    // The list was retired with the opening: Home is the only screen.
    EXPECT_EQ(s.app.screens.size(), 1u);
}

// A company whose file cannot be read is listed with why, after the others; Enter on it tells
// the reason again and leaves the list, and nothing offers to create a company over it.
void expect_listed_with_caption(Session& s, const std::string& caption, const std::string& message) {
    // The F5 refresh makes the list read the files as they stand now, after the caller damaged or
    // replaced them.
    s.key(vkey(kF5));
    CompanySelect* list = s.list();
    ASSERT_NE(list, nullptr);
    const Texts rows = choices(list->items);
    ASSERT_NE(std::find(rows.begin(), rows.end(), caption), rows.end()) << testing::PrintToString(rows);
    // Unreadable companies are listed after the readable ones, so this caption must be the last
    // row that can be chosen.
    EXPECT_EQ(rows.back(), caption);
    for (const MenuItem& r : list->items) EXPECT_NE(r.caption, "NO COMPANY IN THIS FOLDER");
    // Enter at once does not go to creation.
    EXPECT_NE(list->items[static_cast<size_t>(list->selected)].caption, "Create Company   (Alt+C)");
    // The selection is placed on the faulty row by hand, since it never starts there.
    list->selected = static_cast<int>(std::find_if(list->items.begin(), list->items.end(), [&](const MenuItem& r) {
                                          return r.caption == caption;
                                      }) - list->items.begin());
    s.key(vkey(vk::Enter));
    // After Enter the company stays shut and the list stays on top, and the reason is shown as the
    // App's message.
    EXPECT_FALSE(s.app.company_open);
    ASSERT_NE(s.list(), nullptr);
    EXPECT_EQ(s.app.message_text, message);
}

// Builds the caption in the shape used for a company folder that holds a file which cannot be
// opened: "Company in folder N - cannot be opened: reason".
void expect_listed_with_fault(Session& s, const std::string& folder, const std::string& reason,
                              const std::string& message) {
    expect_listed_with_caption(s, "Company in folder " + folder + " - cannot be opened: " + reason, message);
}

// Another program's database with a table of its own named meta: listed by its folder as no
// company, and Enter on it refuses in plain words, never SQLite's, the file left as it was.
TEST(CompanyList, AFileThatIsNoCompanysBooksIsListedAsNoneAndRefusedInPlainWords) {
    Session s;
    s.company("Alpha Traders");
    // Folder 10005 is made by hand next to the real company in 10000, holding a database that has
    // a meta table but is not a company's books.
    const fs::path folder = fs::path(s.app.data_path) / "10005";
    fs::create_directories(folder);
    const std::string file = (folder / "books.db").string();
    make_foreign_database(file, "CREATE TABLE meta(key TEXT, value TEXT); INSERT INTO meta VALUES('name','x');",
                          false);
    // folder_picture is taken before the listing and the Enter, and is compared after them. This
    // shows that nothing was written into the file or next to it.
    const auto before = folder_picture(folder);
    expect_listed_with_caption(s, "Folder 10005 - not a company: the file is not a company's books",
                               "The file " + file + " is not a company's books; it was left as it is");
    EXPECT_TRUE(s.app.message_error);
    EXPECT_EQ(folder_picture(folder), before);
}

TEST(CompanyList, ABooksDbThatIsAFolderIsSaidToBeOne) {
    Session s;
    s.company("Alpha Traders");
    // books.db itself is made a directory, and the last check confirms it is still one after the
    // list has read it.
    const fs::path folder = fs::path(s.app.data_path) / "10005" / "books.db";
    fs::create_directories(folder);
    expect_listed_with_caption(s, "Folder 10005 - not a company: books.db is a folder",
                               "The company file " + folder.string() + " is a folder, not a company's books");
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST(CompanyList, DamagedFileIsListedWithItsReason) {
    Session s;
    s.company("Alpha Traders");
    fs::create_directories(fs::path(s.app.data_path) / "10005");
    // The temporary ofstream is destroyed at the end of the statement, so the text file is
    // complete and closed before the list reads it.
    std::ofstream(fs::path(s.app.data_path) / "10005" / "books.db") << "not a database at all, just some text here";
    expect_listed_with_fault(s, "10005", "the file is damaged", "The file is damaged: restore the company from a backup");
    // Index 2 is the first company, because choices puts the two action rows first.
    EXPECT_EQ(choices(s.list()->items)[2], "Alpha Traders");  // readable companies first
}

TEST(CompanyList, CompanyInAReadOnlyFolderIsListedWithItsReason) {
    Session s;
    s.company("Alpha Traders");
    // The whole data folder is made read-only. On systems where that cannot be done, the test is
    // skipped rather than failed.
    ReadOnlyFolder read_only(s.app.data_path);
    if (!read_only.read_only()) GTEST_SKIP() << "no way to make a folder read-only here";
    expect_listed_with_fault(s, "10000", "the folder is read-only",
                             "The folder is read-only: copy the company to a folder you may write to, or ask for "
                             "the right to write here");
}

TEST(CompanyList, CompanyOnAFullDiskIsListedWithItsReason) {
    Session s;
    // The data path is mounted on a disk of 4 << 20 bytes (4 MiB). The company is made after the
    // mount, so its file lives on the small disk, and fill then takes the remaining space.
    SmallDisk disk(s.app.data_path, 4 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here";
    s.company("Alpha Traders");
    disk.fill();
    expect_listed_with_fault(s, "10000", "the disk is full", "The disk is full: free some space and try again");
    // With room again it opens as ever.
    fs::remove(fs::path(s.app.data_path) / "filler");
    s.key(vkey(kF5));
    EXPECT_EQ(choices(s.list()->items).back(), "Alpha Traders");
}

// Big books of an earlier build (the older data structure, and from before the kept totals)
// open behind a wait box while their totals are built, on a connection of the work's own; then
// the company opens as ever and is offered the upgrade.
TEST(CompanyList, BigBooksOfAnEarlierBuildOpenBehindAWaitBox) {
    Session s;
    install_backup_restore(s.app);
    const std::string path = s.company("Old Big Books");
    // The company is given 10000 receipts and then turned back to the older data structure, so
    // opening it has to build its totals.
    add_party_receipts(path, 10000);
    make_older_structure(path, true);
    s.key(vkey(kF5));
    s.select_company("Old Big Books");
    s.key(vkey(vk::Enter));
    // Enter does not open the company at once. A WaitScreen is pushed, and company_open stays
    // false until the background work ends.
    auto* wait = s.top_as<WaitScreen>();
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->text, "Building the company's totals (only this once)");
    {
        // The box says the work is done here, not online.
        RecordingCanvas c(1280, 800);
        s.app.paint(c);
        EXPECT_NE(c.find_text("Reading the vouchers on this PC - this can take a moment"), nullptr);
        EXPECT_EQ(c.find_text("Working online - this can take a moment"), nullptr);
    }
    EXPECT_FALSE(s.app.company_open);

    // run_until pumps the window until the predicate holds. It returns false if that never
    // happens.
    ASSERT_TRUE(run_until(s.window, [&] { return s.app.company_open; }));
    ConfirmBox* ask = s.question();
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(ask->question.starts_with("This company is in the older data structure (10,000 vouchers)"))
        << ask->question;
    // The kept monthly totals of kind 1 add up to the 10000 receipts made above, so every voucher
    // was counted.
    EXPECT_EQ(s.app.books.db.scalar("SELECT SUM(vouchers) FROM voucher_month_totals WHERE kind=1"), 10000);
}

// Big books of the build before lasting ids: 10,000 vouchers with their kept totals, their
// tables of masters and vouchers still reusing ids.
std::string big_books_reusing_ids(Session& s, const std::string& name) {
    // The 10000 receipts are added first. Opening the file in Books then builds the kept totals,
    // and the scope closes it before make_ids_reused alters the tables. The ids are reused only
    // after the totals exist.
    const std::string path = s.company(name);
    add_party_receipts(path, 10000);
    {
        Books built;  // their kept totals built again, as that build kept them
        built.open(path);
    }
    make_ids_reused(path);
    return path;
}

bool reusing_ids(const std::string& path) {
    // The file is opened only for reading, so checking the ids does not change it.
    Db look;
    look.open_to_read(path);
    return ids_reused(look);
}

// Opening big books of an earlier build shows, before any of the work begins, a wait box that
// says what is done and that it is done once (over lines of its own for a long name, in the
// least window's real type); then the company opens with its tables rebuilt.
TEST(CompanyList, BooksOfAnEarlierBuildArePreparedBehindAWaitBoxShownFirst) {
    Session s;
    const std::string name = "Shree Balaji Rice and General Provisions Trading Company Private Limited";
    const std::string path = big_books_reusing_ids(s, name);
    s.key(vkey(kF5));
    s.select_company(name);
    s.key(vkey(vk::Enter));
    auto* wait = s.top_as<WaitScreen>();
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->text, "Preparing the books of " + name + " for this version - once only");
    // Nothing of the work begins until the box has been painted.
    for (int i = 0; i < 100; ++i) {
        s.window.run_posted();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(s.top_as<WaitScreen>(), wait);
    EXPECT_TRUE(reusing_ids(path));
    EXPECT_FALSE(s.app.books_held());

    // The least window's canvas is painted next, and the long name must wrap onto at least two
    // whole lines while everything still fits.
    RecordingCanvas c = least_window::canvas();
    s.app.paint(c);
    const auto lines = lines_drawn_whole(c, wait->text);
    EXPECT_GE(lines.size(), 2u);
    least_window::expect_fits(c);
    EXPECT_NE(c.find_text("Reading the vouchers on this PC - this can take a moment"), nullptr);
    ASSERT_TRUE(run_until(s.window, [&] { return s.app.company_open; }));
    EXPECT_EQ(s.app.books.info.name, name);
    EXPECT_FALSE(ids_reused(s.app.books.db));
}

// A full disk while the books of an earlier build are prepared: the list says the company could
// not be prepared for this version and opens once space is freed, the company's folder as it
// was; with room again it opens.
TEST(CompanyList, AFullDiskWhileBooksArePreparedSaysSoAndChangesNothing) {
    Session s;
    // The disk holds 32 << 20 bytes (32 MiB), and leave then keeps only 128 << 10 bytes (128 KiB)
    // free. The preparation runs out of room, while the books made beforehand are already on the
    // disk.
    SmallDisk disk(s.app.data_path, 32 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here";
    const std::string path = big_books_reusing_ids(s, "Kavya Stores");
    const fs::path folder = fs::path(path).parent_path();
    const auto before = folder_picture(folder);
    disk.leave(128 << 10);
    s.key(vkey(kF5));
    s.select_company("Kavya Stores");
    s.key(vkey(vk::Enter));
    ASSERT_NE(s.top_as<WaitScreen>(), nullptr);
    // The paint lets the preparation begin. The loop then waits for the wait box to leave instead
    // of waiting for the company to open.
    s.paint();
    ASSERT_TRUE(run_until(s.window, [&] { return s.top_as<WaitScreen>() == nullptr; }));
    EXPECT_FALSE(s.app.company_open);
    ASSERT_NE(s.list(), nullptr);
    EXPECT_EQ(s.app.message_text,
              "The books of Kavya Stores could not be prepared for this version: the disk is full. Nothing was "
              "changed; the company opens once some space is freed");
    EXPECT_TRUE(s.app.message_error);
    // The folder matches its earlier picture and the ids are still reused, so the failed
    // preparation left the company exactly as it was.
    EXPECT_EQ(folder_picture(folder), before);
    EXPECT_TRUE(reusing_ids(path));

    // With the filler removed, the same steps prepare and open the company, and its ids are no
    // longer reused.
    fs::remove(fs::path(s.app.data_path) / "filler");
    s.key(vkey(kF5));
    s.select_company("Kavya Stores");
    s.key(vkey(vk::Enter));
    s.paint();
    ASSERT_TRUE(run_until(s.window, [&] { return s.app.company_open; }));
    EXPECT_FALSE(ids_reused(s.app.books.db));
}

// A company with nothing to build opens on the connection that looked whether it had: the file
// is opened once, its layout read once, and it is the file of the company chosen.
TEST(CompanyList, EnterOpensTheCompanyOnTheConnectionThatLookedAtIt) {
    Session s;
    s.company("Alpha Traders");
    const std::string beta = s.company("Beta Stores");
    s.key(vkey(kF5));
    s.select_company("Beta Stores");
    // before is opened on its own file just ahead of Enter, so its opening value is the mark. The
    // company's connection having exactly one more shows that a single opening served both the
    // look and the open.
    Db before;
    before.open(s.dir.file("count.db"));
    s.key(vkey(vk::Enter));
    ASSERT_TRUE(s.app.company_open);
    EXPECT_EQ(s.app.books.info.name, "Beta Stores");
    EXPECT_EQ(s.app.books.path, beta);
    EXPECT_EQ(s.app.books.db.opening, before.opening + 1);
}

// Rows of companies that cannot be opened, painted in the least window's real type: each
// reason reads whole on its row, running on over the row's empty columns (in the small type, or
// over two lines of it, where a folder's name is long), its folder's number beside it, nothing
// drawn over anything.
TEST(CompanyList, AReasonReadsWholeOnItsRowInTheLeastWindow) {
    Session s;
    s.company("Alpha Traders");
    const fs::path data(s.app.data_path);
    // Makes a folder under the data path and returns the path of the books.db inside it. Callers
    // write the file, or make books.db a folder.
    auto folder = [&](const std::string& name) {
        fs::create_directories(data / name);
        return (data / name / "books.db").string();
    };
    std::ofstream(folder("10001")) << "not a database at all, just some text here";
    make_foreign_database(folder("10002"), "CREATE TABLE meta(key TEXT, value TEXT);", false);
    fs::create_directories(folder("10003"));
    const std::string copied = "copied from the old office computer in March 2025";
    // Two folder names run on with long text, so their reasons become too long for one line in the
    // row's type.
    std::ofstream(folder("10004 " + copied)) << "some text, no database";
    std::ofstream(folder("10005 " + copied + " for the new shop in Jaipur, kept as it was")) << "no database";
    s.key(vkey(kF5));
    const Texts reasons = {
        "Company in folder 10001 - cannot be opened: the file is damaged",
        "Folder 10002 - not a company: the file is not a company's books",
        "Folder 10003 - not a company: books.db is a folder",
        "Company in folder 10004 " + copied + " - cannot be opened: the file is damaged",
        "Company in folder 10005 " + copied + " for the new shop in Jaipur, kept as it was - cannot be opened: the "
        "file is damaged",
    };
    const Texts rows = choices(s.list()->items);
    for (const std::string& reason : reasons)
        ASSERT_NE(std::find(rows.begin(), rows.end(), reason), rows.end()) << testing::PrintToString(rows);

    RecordingCanvas c = least_window::canvas();
    s.app.paint(c);
    least_window::expect_fits(c);
    // How each reads: on one line in the row's type (0), in the small type (1), over two lines (2).
    const std::vector<int> ways = {0, 0, 0, 1, 2};
    for (size_t i = 0; i < reasons.size(); ++i) {
        SCOPED_TRACE(reasons[i]);
        int way = -1;
        for (const auto& first : c.texts()) {
            // A single drawn text equal to the whole reason counts as 0 when drawn at height 14
            // and as 1 at any other height.
            if (first.drawn == reasons[i]) way = first.font.height == 14 ? 0 : 1;
            for (const auto& second : c.texts())
                if (second.box.left == first.box.left && second.box.top == first.box.top + 12 &&
                    first.drawn + " " + second.drawn == reasons[i])
                    way = 2;
        }
        EXPECT_EQ(way, ways[i]);
    }
    // Each folder number must be drawn whole, meaning its drawn text equals the full text, so the
    // reason beside it has not crowded it out.
    for (const char* number : {"10001", "10002", "10003", "10004", "10005"}) {
        const auto* shown = c.find_text(number);
        ASSERT_NE(shown, nullptr) << number;
        EXPECT_EQ(shown->drawn, shown->text);
    }
}

TEST(CompanyList, DataRangeRunsToTheLastVoucherButNeverBeforeTheBooks) {
    CompanyInfo c;
    c.books_from = 20240401;
    // The range starts at books_from. With no last_date, or a last_date before books_from, it ends
    // on books_from too: 20230101 precedes 20240401, so both ends read 1-Apr-24.
    EXPECT_EQ(company_row_cells(c, "X", 10000)[6], "1-Apr-24 - 1-Apr-24");
    c.last_date = 20260315;
    EXPECT_EQ(company_row_cells(c, "X", 10000)[6], "1-Apr-24 - 15-Mar-26");
    c.last_date = 20230101;
    EXPECT_EQ(company_row_cells(c, "X", 10000)[6], "1-Apr-24 - 1-Apr-24");
}

TEST(CompanyList, TypedFilterNarrowsTheListAndEscClearsItThenAsksToQuit) {
    Session s;
    s.company("Delhi Cloth House");
    s.company("Model Stores", [](CompanyInfo& c) { c.city = "New DELHI"; });
    s.company("Ravi Agencies");
    const struct {
        std::string filter;
        Texts shown;
    } cases[] = {
        {"del", {"Delhi Cloth House", "Model Stores"}},
        {"  ", {"Delhi Cloth House", "Model Stores", "Ravi Agencies"}},
        {"10002", {"Ravi Agencies"}},
        {"1000", {"Delhi Cloth House", "Model Stores", "Ravi Agencies"}},
        {"xyz ", {}},
    };
    for (const auto& c : cases) {
        CompanySelect* list = s.list();
        // filter_text is cleared directly between cases, so each case starts from an empty search
        // without any keys being pressed.
        list->filter_text.clear();
        s.type(c.filter);
        // The list is looked up again after typing, rather than reusing the pointer taken before.
        list = s.list();
        Texts shown;
        for (const MenuItem& r : list->items)
            if (!r.heading && !r.cells.empty()) shown.push_back(r.caption);
        EXPECT_EQ(shown, c.shown) << c.filter;
        EXPECT_EQ(list->items[4].caption, c.filter);
        if (c.shown.empty()) {
            // The empty section goes with its table head; the heading quotes the filter as typed.
            EXPECT_EQ(captions(list->items).back(), "#NO COMPANY MATCHES \"xyz \"");
            // With no match only six rows are left: the five pinned rows and the "no company
            // matches" heading. The table head and the list heading go away with the rows.
            EXPECT_EQ(list->items.size(), 6u);
            EXPECT_EQ(list->selected, 0);
        } else {
            EXPECT_EQ(list->items[static_cast<size_t>(list->selected)].caption, c.shown.front());
        }
    }
    // Backspace removes the trailing space of "xyz ".
    s.key(vkey(vk::Back));
    EXPECT_EQ(s.list()->filter_text, "xyz");
    // The first Escape only clears a filter that is not empty. The second, on an empty filter,
    // asks to quit. 'n' keeps the list, and 'y' on a new question calls quit on the window.
    s.key(vkey(vk::Escape));
    EXPECT_EQ(s.list()->filter_text, "");
    EXPECT_EQ(s.question(), nullptr);
    s.key(vkey(vk::Escape));
    ASSERT_NE(s.question(), nullptr);
    EXPECT_EQ(s.question()->question, "Quit Bexla ERP?");
    s.key(typed(u'n'));
    EXPECT_FALSE(s.window.quit_called());
    EXPECT_NE(s.list(), nullptr);
    s.key(vkey(vk::Escape));
    s.key(typed(u'y'));
    EXPECT_TRUE(s.window.quit_called());
}

TEST(CompanyList, CopiesOfOnlineCompaniesAndOldDataAreMarked) {
    Session s;
    // A company becomes an online copy through its sync_company meta, and an older one through a
    // cfg.data_ver below the current version.
    s.company("Shared Co", {}, [](Books& b) { b.set_meta("sync_company", "c-42"); });
    s.company("Old One", {}, [](Books& b) { b.set_meta("cfg.data_ver", "3"); });
    s.company("Older Two", {}, [](Books& b) { b.set_meta("cfg.data_ver", "2"); });
    s.key(vkey(kF5));
    CompanySelect* list = s.list();
    Texts shown;
    for (const MenuItem& r : list->items)
        if (!r.cells.empty() && !r.heading) shown.push_back(r.cells[0]);
    // Not signed in to the office: the copy of an online company is listed with the others,
    // so its books can still be reached.
    EXPECT_EQ(shown, (Texts{"Old One  [upgrade]", "Older Two  [upgrade]", "Shared Co  (online copy)"}));
    ASSERT_EQ(list->notes.size(), 1u);
    EXPECT_TRUE(list->notes[0].starts_with("[upgrade] 2 companies are in the older data structure")) << list->notes[0];
    // Typing narrows the rows, and the upgrade note counts only the companies still shown: Older
    // Two is left, so the count drops from 2 to 1.
    s.type("two");
    ASSERT_EQ(s.list()->notes.size(), 1u);
    EXPECT_TRUE(s.list()->notes[0].starts_with("[upgrade] 1 company is in the older data structure"));
}

// Books a newer version saved are listed with their mark beside the name, as older ones are with
// theirs, and Enter refuses them in plain words, writing nothing to them nor beside them.
TEST(CompanyList, BooksOfANewerVersionAreMarkedAndRefusedUntouched) {
    Session s;
    // A data version of 99 is above the current one, so the list refuses the company.
    // folder_picture checks that nothing was written.
    const std::string file = s.company("Future Co", {}, [](Books& b) { b.set_meta("cfg.data_ver", "99"); });
    const auto before = folder_picture(fs::path(file).parent_path());
    expect_listed_with_caption(
        s, "Future Co", "This company was saved by a newer version of Bexla ERP (data version 99); open it with that version");
    EXPECT_TRUE(s.app.message_error);
    Texts shown;
    for (const MenuItem& r : s.list()->items)
        if (!r.cells.empty() && !r.heading) shown.push_back(r.cells[0]);
    EXPECT_EQ(shown, Texts{"Future Co  [newer version]"});
    // A newer company gets no note, because the upgrade note counts only older ones.
    EXPECT_TRUE(s.list()->notes.empty());
    EXPECT_EQ(folder_picture(fs::path(file).parent_path()), before);
}

TEST(CompanyList, CopyOfAnOnlineCompanyOpensWhileSignedOutAndKeepsItsLink) {
    Session s;
    const std::string path = s.company("Shared Co", {}, [](Books& b) { b.set_meta("sync_company", "c-42"); });
    s.key(vkey(kF5));
    // Typing narrows the list to the one copy, and the selection moves to it, so Enter opens it.
    s.type("shared");
    s.key(vkey(vk::Enter));
    ASSERT_TRUE(s.app.company_open);
    EXPECT_EQ(s.app.books.path, path);
    // Still linked: its changes go up at the next online opening.
    EXPECT_EQ(s.app.online_company_id, "c-42");
    EXPECT_EQ(s.app.books.meta("sync_company"), "c-42");
    // No role known from the office, neither by the session nor kept in the copy: reports only.
    EXPECT_EQ(s.app.online_role, "viewer");
    EXPECT_TRUE(s.app.can("view_reports"));
    EXPECT_FALSE(s.app.can("enter_vouchers"));
    EXPECT_FALSE(s.app.can("manage_users"));
}

TEST(CompanyList, CopyOpenedWithoutSigningInHasTheRoleTheOfficeLastGave) {
    Session s;
    const struct {
        const char* role;
        bool enters;
    } cases[] = {{"viewer", false}, {"accountant", true}};
    for (const auto& c : cases) {
        // Each role gets a company of its own, whose copy keeps that role and the role's
        // permissions as the office last gave them.
        const std::string path = s.company(std::string("Shop as ") + c.role, {}, [&](Books& b) {
            b.set_meta("sync_company", std::string("c-") + c.role);
            keep_online_role(b, c.role, users::permissions(c.role));
        });
        s.key(vkey(kF5));
        // Typing the role's name leaves only that company's row, since each name ends with its
        // role.
        s.type(c.role);
        s.key(vkey(vk::Enter));
        ASSERT_TRUE(s.app.company_open) << c.role;
        EXPECT_EQ(s.app.online_role, c.role);
        EXPECT_EQ(s.app.can("enter_vouchers"), c.enters) << c.role;
        EXPECT_FALSE(s.app.can("manage_users")) << c.role;
        if (!c.enters) {
            // The Viewer's Receipt is refused with the role's reason, and nothing waits to go up.
            Voucher v;
            v.vtype = s.app.books.vtype_by_name("Receipt")->id;
            v.date = s.app.books.today;
            LedgerEntry cash, sales;
            cash.ledger = s.app.books.ledger_by_name("Cash")->id;
            cash.amount = 1000;
            sales.ledger = s.app.books.ledger_by_name("Sales")->id;
            sales.amount = -1000;
            v.entries = {cash, sales};
            // The refusal comes from save_voucher itself, not only from the menus. error_of
            // returns the message of what the call threw.
            EXPECT_EQ(error_of([&] { s.app.books.save_voucher(v); }),
                      "Your role (Viewer (reports only)) cannot enter vouchers in this company");
            EXPECT_EQ(s.app.books.db.scalar("SELECT COUNT(*) FROM vouchers"), 0);
        }
        // The company is shut, so the next case starts again from the company list.
        s.app.shut_company();
    }
}

TEST(CompanyList, AppearanceFormAppliesAndSavesTheTheme) {
    Session s;
    // F12 on the company list opens the Appearance form, and Ctrl+A accepts it. Ctrl+A accepts
    // every form in these tests.
    s.key(vkey(vk::F12));
    FormEditor* f = s.form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Appearance");
    EXPECT_EQ(f->values["theme"], "Bexla (default)");
    f->values["theme"] = "Classic (blue and amber)";
    f->values["mode"] = "Dark";
    f->values["snd"] = "No";
    s.key(vkey('A', true));
    EXPECT_EQ(s.app.theme, "Classic");
    EXPECT_TRUE(s.app.dark);
    EXPECT_FALSE(s.app.sounds);
    EXPECT_EQ(s.app.message_text, "Appearance saved");
    EXPECT_NE(s.list(), nullptr);
    // The settings file must hold the new theme by name, so the choice outlasts this App.
    std::ifstream in(s.app.settings_path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Theme=Classic"), std::string::npos);
    set_theme("Bexla", false);
}

// ---------------------------------------------------------------------------------------
// Company creation and alteration

TEST(CompanyForm, CreatedThroughTheFormWithKeysAndOpened) {
    Session s;
    // Alt+C on the list opens the creation form with its defaults: the data path as the folder, a
    // default state and country, accounts with inventory, and the year and books beginning set to
    // one date.
    s.key(vkey('C', false, true));
    FormEditor* f = s.form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Company Creation");
    EXPECT_EQ(f->values["dir"], s.app.data_path);
    EXPECT_EQ(f->values["state"], "Rajasthan");
    EXPECT_EQ(f->values["country"], "India");
    EXPECT_EQ(f->values["maintain"], "Accounts with Inventory");
    EXPECT_EQ(f->values["fy"], "1-Apr-26");
    EXPECT_EQ(f->values["bb"], "1-Apr-26");
    ASSERT_EQ(f->buttons().size(), 1u);
    EXPECT_EQ(f->buttons()[0].label, "Fetch GSTIN Details");

    s.type("Shah & Shah Traders");
    s.key(vkey(vk::Enter));
    // Enter on the name moves on to the mailing name and copies the name into it while the mailing
    // name is empty.
    EXPECT_EQ(f->values["mailing"], "Shah & Shah Traders");  // an empty mailing name follows the name
    EXPECT_EQ(f->focus_key, "mailing");
    // Mailing, address, state, country, pincode, city, telephone, e-mail as they are.
    for (int i = 0; i < 8; ++i) s.key(vkey(vk::Enter));
    EXPECT_EQ(f->focus_key, "gstin");
    // The lowercase GSTIN is stored in upper case on Enter, and the state changes to the one its
    // two leading digits name.
    s.type("27aapfu0939f1zv");
    s.key(vkey(vk::Enter));
    EXPECT_EQ(f->values["gstin"], "27AAPFU0939F1ZV");
    EXPECT_EQ(f->values["state"], "Maharashtra");  // the GSTIN names its state
    s.key(vkey('A', true));
    ASSERT_TRUE(s.app.company_open) << f->error;
    EXPECT_EQ(s.app.message_text, "Company created: Shah & Shah Traders");
    ASSERT_NE(s.question(), nullptr);
    EXPECT_EQ(s.question()->question, "Set GST and other features now (F11)?");
    // After creation a question offers the features. 'n' leaves Home on top.
    s.key(typed(u'n'));
    EXPECT_EQ(s.top_title(), "Home");

    const std::string path = s.app.books.path;
    // The first company made in an empty folder gets folder 10000.
    EXPECT_EQ(std::filesystem::path(path).parent_path().filename().string(), "10000");
    EXPECT_EQ(s.meta(path, "name"), "Shah & Shah Traders");
    EXPECT_EQ(s.meta(path, "state"), "Maharashtra");
    EXPECT_EQ(s.meta(path, "gstin"), "27AAPFU0939F1ZV");
    // The PAN is taken from the GSTIN: characters 3 to 12 of 27AAPFU0939F1ZV give AAPFU0939F.
    EXPECT_EQ(s.meta(path, "pan"), "AAPFU0939F");
    EXPECT_EQ(meta_int(s, path, "fy_from"), 20260401);
    EXPECT_EQ(s.app.period_from, 20260401);
    EXPECT_EQ(s.app.period_to, 20270331);
}

TEST(CompanyForm, ChecksInTheOrderTheAcceptMeetsThem) {
    // A valid GSTIN of Rajasthan, to stand beside a state that is not its own.
    std::string rajasthan = "08AAPFU0939F1Z";
    rajasthan += gstin_check_char(rajasthan);
    const struct {
        std::map<std::string, std::string> values;
        std::string error;
    } cases[] = {
        {{{"name", "Ok"}, {"gstin", "27AAPFU0939F1ZV"}, {"state", "Maharashtra"}}, ""},
        {{{"name", "Ok"}, {"gstin", "27AAPFU0939F1ZW"}, {"state", "Maharashtra"}},
         "GSTIN is invalid (check digit mismatch)"},
        {{{"name", "Ok"}, {"gstin", "27AAPFU0939F2ZV"}, {"state", "Maharashtra"}},
         "GSTIN is invalid (check digit mismatch)"},
        {{{"name", "Ok"}, {"gstin", "27AAPFU0939F1Z"}}, "GSTIN/UIN has 15 characters"},
        {{{"name", "Ok"}, {"gstin", "27AAPFU0939F1ZVV"}}, "GSTIN/UIN has 15 characters"},
        {{{"name", "  "}, {"gstin", "27AAPFU0939F1Z"}}, "GSTIN/UIN has 15 characters"},
        {{{"name", "Ok"}, {"gstin", rajasthan}, {"state", "Maharashtra"}},
         "GSTIN 08... is of Rajasthan, but the state is Maharashtra - correct the GSTIN or the state"},
        {{{"name", "   "}}, "Name cannot be blank"},
        {{{"name", "Ok"}, {"phone", "98x"}}, "Phone / mobile can have only digits"},
        {{{"name", "Ok"}, {"fy", "1-Apr-26"}, {"bb", "31-Mar-26"}}, "Books cannot begin before the financial year"},
        {{{"name", "Ok"}, {"fy", "nonsense"}}, "Enter valid dates"},
    };
    int made = 0;
    for (const auto& c : cases) {
        // Each case gets a fresh Session, so the folder holds no company and any company made by
        // an accept is this case's alone.
        Session s;
        // The form is made directly as a creation form (false). Alteration passes true, as the
        // hook call further down shows. f is taken before ownership moves to the App and stays
        // valid while the form is on the stack.
        auto form = make_company_form(s.app, false);
        FormEditor* f = form.get();
        s.app.push(std::move(form));
        for (const auto& [k, v] : c.values) f->values[k] = v;
        s.key(vkey('A', true));
        if (c.error.empty()) {
            EXPECT_TRUE(s.app.company_open) << f->error;
            ++made;
        } else {
            EXPECT_EQ(s.form(), f);
            EXPECT_EQ(f->error, c.error);
            // A refused accept writes nothing, so the folder still lists no company.
            EXPECT_TRUE(list_companies(s.app.data_path).empty());
        }
    }
    EXPECT_EQ(made, 1);
}

TEST(CompanyForm, ChangeHookFillsMailingStateAndBooksBeginning) {
    Session s;
    auto form = make_company_form(s.app, false);
    FormEditor& f = *form;
    f.values["name"] = "First";
    // company_form_changed is called by hand with the key that changed. The mailing name follows
    // the name only while it is empty, so after "First" it keeps that value when the name becomes
    // "Second".
    company_form_changed(f, "name");
    EXPECT_EQ(f.values["mailing"], "First");
    f.values["name"] = "Second";
    company_form_changed(f, "name");
    EXPECT_EQ(f.values["mailing"], "First");
    const struct {
        std::string gstin, state_before, state_after;
    } gst[] = {
        {"27AAPFU0939F1ZV", "Rajasthan", "Maharashtra"},
        {"26", "", "Dadra & Nagar Haveli and Daman & Diu"},
        {"11", "Assam", "Sikkim"},
        {"28AAPFU0939F1ZV", "Rajasthan", "Rajasthan"},  // no state has the code 28
        {"2", "", ""},
    };
    for (const auto& g : gst) {
        f.values["state"] = g.state_before;
        f.values["gstin"] = g.gstin;
        company_form_changed(f, "gstin");
        EXPECT_EQ(f.values["state"], g.state_after) << g.gstin;
    }
    f.values["bb"] = "15-Jun-26";
    f.values["fy"] = "1-Apr-25";
    // Changing the year resets the books beginning to the year's first day, even though the old
    // beginning, 15-Jun-26, lay after it.
    company_form_changed(f, "fy");
    EXPECT_EQ(f.values["bb"], "1-Apr-25");
}

TEST(CompanyForm, AlteredFromHomeAndAskedAboutVouchersWhenTheDatesMove) {
    Session s;
    const std::string path = s.company("Kumar Stores", [](CompanyInfo& c) { c.address = "1 Old Road"; },
                                       [](Books& b) {
                                           // Three payments on 10 Apr, 1 May and 1 Jun 26 give the
                                           // alteration vouchers that a move of the dates can
                                           // leave behind.
                                           add_payment(b, 20260410);
                                           add_payment(b, 20260501);
                                           add_payment(b, 20260601);
                                       });
    s.open(path);
    // Alt+F3 at Home opens the alteration form. It has no folder field, and Delete Company is its
    // first button.
    s.key(vkey(kF3, false, true));
    FormEditor* f = s.form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Company Alteration");
    EXPECT_EQ(f->find_cell("dir"), -1);
    EXPECT_EQ(f->values["address"], "1 Old Road");
    ASSERT_EQ(f->buttons().size(), 2u);
    EXPECT_EQ(f->buttons()[0].label, "Delete Company");

    // Only the address: saved at once.
    f->values["address"] = "2 New Road";
    s.key(vkey('A', true));
    EXPECT_EQ(s.app.message_text, "Company altered");
    EXPECT_EQ(s.top_title(), "Home");
    EXPECT_EQ(s.meta(path, "address"), "2 New Road");
    EXPECT_EQ(s.app.books.info.address, "2 New Road");

    // The books beginning moves past two of the three vouchers: asked first.
    s.key(vkey(kF3, false, true));
    f = s.form();
    f->values["bb"] = "15-May-26";
    s.key(vkey('A', true));
    ASSERT_NE(s.question(), nullptr);
    // 15-May-26 passes the 10 Apr and 1 May vouchers, so 2 of the 3 fall before it.
    EXPECT_EQ(s.question()->question, "Dates change all data (3 vouchers) - 2 fall before books beginning. Continue?");
    // 'n' returns to the form unsaved. Accepting again and answering 'y' saves 20260515.
    s.key(typed(u'n'));
    EXPECT_EQ(s.form(), f);
    EXPECT_EQ(meta_int(s, path, "books_from"), 20260401);
    s.key(vkey('A', true));
    s.key(typed(u'y'));
    EXPECT_EQ(s.top_title(), "Home");
    EXPECT_EQ(meta_int(s, path, "books_from"), 20260515);

    // Moving it back before every voucher: no count of vouchers before it.
    s.key(vkey(kF3, false, true));
    f = s.form();
    f->values["bb"] = "1-Apr-26";
    s.key(vkey('A', true));
    ASSERT_NE(s.question(), nullptr);
    // Moving the beginning back to 1-Apr-26 leaves no voucher before it, yet the question is still
    // asked, now with the count of all vouchers only.
    EXPECT_EQ(s.question()->question, "Dates change all data (3 vouchers). Continue?");
}

TEST(CompanyForm, AlterationNeedsTheRightWhicheverWayItIsAsked) {
    Session s;
    s.open(s.company("Viewer Co"));
    // The role and its rights are set on the App directly, without any login.
    s.app.login_role = "viewer";
    s.app.online_role = "viewer";
    s.app.permissions = {"view_reports"};
    // The hook throws for a role without the right, so every way of asking for the form meets the
    // same refusal.
    EXPECT_EQ(error_of([&] { s.app.hooks.company_form(s.app, true); }),
              "Your role (Viewer (reports only)) cannot alter company details in this company");
    // Alt+F3 then opens the company menu, which has no alteration row.
    s.key(vkey(kF3, false, true));
    ASSERT_NE(s.menu(), nullptr);
    EXPECT_EQ(s.menu()->own_title, "Company");
    for (const std::string& c : choices(s.menu()->items)) EXPECT_FALSE(c.starts_with("Alter Company")) << c;
}

// ---------------------------------------------------------------------------------------
// GST details

TEST(GstDetails, GstinCheckStateAndWriteBack) {
    Session s;
    // The form writes into this map only when it is accepted, so values shows what reached the
    // caller.
    std::map<std::string, std::string> values = {
        {"state", "Rajasthan"}, {"reg", "Regular"}, {"gstin", ""}, {"period", "Monthly"}, {"hist_text", ""}};
    const struct {
        std::string gstin;
        bool good;
    } checks[] = {
        {"08ABCDE1234F1Z0", true}, {"08ABCDE1234F1Z5", false}, {"27AAPFU0939F1ZV", true}, {"27AAPFU0939F1ZW", false},
        {"27AAPFU0939F1Z", false},  {"27AAPFU0939F1ZVA", false}, {"27AAPFU0939F1Z-", false},
    };
    for (const auto& c : checks) EXPECT_EQ(gstin_check(c.gstin), c.good) << c.gstin;

    auto form = gst_details_form(s.app, &values);
    FormEditor* f = form.get();
    s.app.push(std::move(form));
    EXPECT_EQ(f->title, "Company GST Details");
    // For a Regular registration the form has no registration date, composition rate or history
    // cells.
    EXPECT_EQ(f->find_cell("regfrom"), -1);
    EXPECT_EQ(f->find_cell("comp"), -1);
    EXPECT_EQ(f->find_cell("hist"), -1);

    // relayout rebuilds the cells from the values. It must run after values are changed directly
    // before focus can find a cell.
    f->relayout();
    f->focus("gstin");
    s.type("27aapfu0939f1zw");
    // Enter stores the GSTIN in upper case and sets the state from its prefix even though its
    // check digit is wrong. The accept then refuses it and leaves the caller's map untouched.
    s.key(vkey(vk::Enter));
    EXPECT_EQ(f->values["gstin"], "27AAPFU0939F1ZW");
    EXPECT_EQ(f->values["state"], "Maharashtra");
    s.key(vkey('A', true));
    EXPECT_EQ(f->error, "GSTIN is invalid (check digit mismatch)");
    EXPECT_EQ(values["gstin"], "");

    f->values["gstin"] = "27aapfu0939f1zv";
    f->values["reg"] = "Composition";
    // Setting Composition and relaying out adds the registration date and rate cells. The accept
    // then pops the form and writes the GSTIN back in upper case.
    f->relayout();
    EXPECT_GE(f->find_cell("regfrom"), 0);
    EXPECT_GE(f->find_cell("comp"), 0);
    f->values["comp"] = "1";
    s.key(vkey('A', true));
    EXPECT_EQ(s.form(), nullptr);
    EXPECT_EQ(values["gstin"], "27AAPFU0939F1ZV");
    EXPECT_EQ(values["state"], "Maharashtra");
    EXPECT_EQ(values["reg"], "Composition");
    EXPECT_EQ(values["comp"], "1");
}

// The composition rate is a per cent: a figure outside 0 to 100 is refused at the field in plain
// words and the field keeps what it held; the features form refuses one that reaches it.
TEST(GstDetails, CompositionRateFromZeroToHundred) {
    Session s;
    const std::string path = s.company("Rate Co");
    s.open(path);
    // F11 (F1 + 10) at Home opens the features form. The F3, Enter and "y" that follow are the
    // keys the test uses to reach the GST details from it.
    s.key(vkey(vk::F1 + 10));
    auto* features = s.top_as<FeatForm>();
    ASSERT_NE(features, nullptr);
    s.key(vkey(vk::F1 + 2));
    s.key(vkey(vk::Enter));
    s.type("y");
    FormEditor* f = s.form();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->title, "Company GST Details");
    f->values["reg"] = "Composition";
    f->values["regfrom"] = "1-7-26";
    f->relayout();
    const std::string before = f->values["comp"];
    // 1006 and -1 are each refused at the field with the typed text quoted, and the field keeps
    // what it held before.
    for (const char* typed : {"1006", "-1"}) {
        f->focus("comp");
        s.type(typed);
        s.key(vkey(vk::Enter));
        EXPECT_EQ(f->error, std::string("Composition tax % on turnover: '") + typed + "' is not between 0 and 100");
        EXPECT_EQ(f->values["comp"], before) << typed;
    }
    f->focus("comp");
    s.type("1.5");
    s.key(vkey(vk::Enter));
    EXPECT_EQ(f->values["comp"], "1.5");

    // A value set directly skips the field's check, and the GST form's accept hands it back to the
    // features form. That form's own accept refuses it, and the company stays Regular on disk.
    f->values["comp"] = "150";
    s.key(vkey('A', true));
    ASSERT_EQ(s.top_as<FeatForm>(), features);
    s.key(vkey('A', true));
    EXPECT_EQ(features->error, "Composition tax % on turnover: '150' is not between 0 and 100");
    EXPECT_EQ(s.meta(path, "gst_reg_type"), "Regular");
}

// ---------------------------------------------------------------------------------------
// Change Period and the current date

TEST(ChangePeriod, TypedDatesAndTheYearThatFillsTheRest) {
    // typed_period takes the typed from and to, the current period, the year's start F, books_from
    // and today. Empty fields keep the current period. A typed from alone runs to the end of its
    // financial year, so 1-Jan-27 ends 31-Mar-27. A from after the to gives 0, 0. A lone "7" is
    // the 7th of the current from's month, 20260407. With no current period and nothing typed, the
    // result is 0, 0.
    const int32_t F = 20260401, B = 20260401;
    const struct {
        std::string from, to;
        int32_t books_from, cur_from, cur_to, today;
        int32_t want_from, want_to;
    } cases[] = {
        {"", "", B, 20260401, 20270331, B, 20260401, 20270331},
        {"1-Jan-27", "", B, 20260401, 20270331, B, 20270101, 20270331},
        {"", "31-Dec-26", B, 20260401, 20270331, B, 20260401, 20261231},
        {"1-Jan-27", "31-Dec-26", B, 20260401, 20270331, B, 0, 0},
        {"", "", 20260615, 20260615, 20270331, 20260615, 20260615, 20270331},
        {"", "", B, 0, 0, 0, 0, 0},
        {"1-Jan-27", "", B, 0, 0, 0, 20270101, 20270331},
        {"7", "", B, 20260401, 20270331, B, 20260407, 20270331},
    };
    for (const auto& c : cases) {
        const auto [u, v] = typed_period(c.from, c.to, c.cur_from, c.cur_to, F, c.books_from, c.today);
        EXPECT_EQ(u, c.want_from) << c.from << " / " << c.to;
        EXPECT_EQ(v, c.want_to) << c.from << " / " << c.to;
    }
    // A year that starts on 1 January ends on 31 December.
    EXPECT_EQ(typed_period("", "", 20260101, 20261231, 20260101, 20260101, 20260101),
              (std::pair<int32_t, int32_t>{20260101, 20261231}));
}

TEST(ChangePeriod, AltF2AtHomeWithTypedDates) {
    Session s;
    s.open(s.company("Period Co"));
    // Alt+F2 at Home opens Change Period, with the current period as its one note.
    s.key(vkey(kF2, false, true));
    FormEditor* f = s.form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Change Period");
    ASSERT_EQ(f->notes.size(), 1u);
    EXPECT_EQ(f->notes[0], "Now: 1-Apr-26 to 31-Mar-27");
    // "1-1-27" is stored as 1-Jan-27 when Enter moves on to the next field.
    s.type("1-1-27");
    s.key(vkey(vk::Enter));
    EXPECT_EQ(f->values["from"], "1-Jan-27");
    s.type("31-12-26");
    s.key(vkey(vk::Enter));  // past the last field: accepted without a question
    EXPECT_EQ(f->error, "Enter a valid period");
    EXPECT_EQ(s.app.period_from, 20260401);
    // With to cleared, accepting from the first field gives 1-Jan-27 to 31-Mar-27, the same result
    // as the second typed_period case.
    f->values["to"] = "";
    f->focus("from");
    s.key(vkey('A', true));
    EXPECT_EQ(s.top_title(), "Home");
    EXPECT_EQ(s.app.period_from, 20270101);
    EXPECT_EQ(s.app.period_to, 20270331);
}

// The popup's title stands inside its frame, under the coloured top band and above the first
// field, in a colour readable on the popup's panel in every look.
TEST(ChangePeriod, TitleStandsInsideThePopupFrame) {
    Session s;
    s.open(s.company("Period Co"));
    s.key(vkey(kF2, false, true));
    ASSERT_NE(s.form(), nullptr);
    const RecordingCanvas c = s.paint();
    const auto* title = c.find_text("Change Period");
    const auto* from = c.find_text("From");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(from, nullptr);
    // The frame: the panel-coloured box filled just before the band of the accent colour.
    const RecordingCanvas::Fill* box = nullptr;
    // The frame is the last panel-coloured fill that spans the title across and the From label up
    // and down.
    for (const auto& f : c.fills())
        if (f.colour == Theme::panel && f.rect.left < title->box.left && f.rect.right > title->box.right &&
            f.rect.top < from->box.top && f.rect.bottom > from->box.bottom)
            box = &f;
    ASSERT_NE(box, nullptr);
    const RecordingCanvas::Fill* band = nullptr;
    // The band is an accent fill with the frame's top and width. A height above 1 excludes thin
    // lines of the same colour.
    for (const auto& f : c.fills())
        if (f.colour == Theme::accent && f.rect.top == box->rect.top && f.rect.width() == box->rect.width() &&
            f.rect.height() > 1)
            band = &f;
    ASSERT_NE(band, nullptr);
    EXPECT_GE(title->box.top, band->rect.bottom) << "the title crosses the frame's top";
    EXPECT_LE(title->box.bottom, from->box.top) << "the title runs into the first field";
    EXPECT_LE(title->box.right, box->rect.right);
    EXPECT_EQ(title->drawn, "Change Period");
}

// Books that refuse the write: the failure is shown and the working date stays as saved.
TEST(ChangePeriod, CurrentDateThatCannotBeSavedIsRefused) {
    Session s;
    s.open(s.company("Locked Co"));
    sql_check(s.app.books.db.handle, "PRAGMA query_only=ON");
    // F2 without Alt opens Change Current Date, and Enter on its one field accepts it.
    s.key(vkey(kF2));
    s.type("15-4-27");
    s.key(vkey(vk::Enter));
    EXPECT_EQ(s.top_title(), "Home");
    EXPECT_TRUE(s.app.message_error);
    EXPECT_FALSE(s.app.message_text.empty());
    // The working date and the period end keep their saved values, where the next test shows the
    // same date moving both.
    EXPECT_EQ(s.app.books.today, 20260401);
    EXPECT_EQ(s.app.period_to, 20270331);
}

TEST(ChangePeriod, CurrentDateAfterThePeriodMovesItsEnd) {
    Session s;
    const std::string path = s.company("Dated Co");
    s.open(path);
    s.key(vkey(kF2));
    FormEditor* f = s.form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Change Current Date");
    // The date field is keyed "x" and starts at the stored today.
    EXPECT_EQ(f->values["x"], "1-Apr-26");
    s.type("15-4-27");
    s.key(vkey(vk::Enter));
    EXPECT_EQ(s.top_title(), "Home");
    // 15-4-27 lies after the period's end, 31-3-27, so the period end moves to it. The date is
    // also saved as the company's today.
    EXPECT_EQ(s.app.books.today, 20270415);
    EXPECT_EQ(s.app.period_to, 20270415);
    EXPECT_EQ(s.meta(path, "today"), "20270415");
    // One before the period leaves it alone; an empty date is refused.
    s.key(vkey(kF2));
    // 1-1-26 lies before the period and is accepted without moving the period's start.
    s.type("1-1-26");
    s.key(vkey(vk::Enter));
    EXPECT_EQ(s.app.books.today, 20260101);
    EXPECT_EQ(s.app.period_from, 20260401);
    s.key(vkey(kF2));
    // An emptied date is refused with a message, and the working date stays as it was.
    s.form()->values["x"] = "";
    s.key(vkey('A', true));
    EXPECT_EQ(s.app.message_text, "Invalid date");
    EXPECT_TRUE(s.app.message_error);
    EXPECT_EQ(s.app.books.today, 20260101);
}

// ---------------------------------------------------------------------------------------
// Home

TEST(Home, RowsToolsAndInventoryGaps) {
    Session s;
    // With inventory off the inventory rows are left out. Four tools are kept hidden.
    s.open(s.company("Home Co", [](CompanyInfo& c) { c.f_inventory = false; }));
    Gateway* home = s.home();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(captions(home->rows),
              (Texts{"#MASTERS", "Create", "Alter", "Chart of Accounts", "#TRANSACTIONS", "Accounting Vouchers", "#",
                     "Day Book", "#REPORTS", "Balance Sheet", "Profit & Loss A/c", "#", "Ratio Analysis",
                     "Display More Reports", "#", "Quit"}));
    EXPECT_EQ(home->hidden_rows.size(), 4u);
    // Selection starts on the first row after the MASTERS heading. Up from there wraps to Quit,
    // and Down wraps back.
    EXPECT_EQ(home->selected, 1);
    s.key(vkey(vk::Up));
    EXPECT_EQ(home->rows[static_cast<size_t>(home->selected)].caption, "Quit");
    s.key(vkey(vk::Down));
    EXPECT_EQ(home->selected, 1);
    // Arrows skip the gaps; T still runs its hidden row.
    home->selected = 5;
    s.key(vkey(vk::Down));
    EXPECT_EQ(home->rows[static_cast<size_t>(home->selected)].caption, "Day Book");
    s.key(typed(u'o'));  // Dashboard, among the hidden tools
    EXPECT_EQ(s.app.message_text, "Not available yet");
    s.app.message_text.clear();
    // A letter that no row uses changes nothing and shows no message.
    s.key(typed(u'z'));
    EXPECT_EQ(s.app.message_text, "");
    EXPECT_EQ(s.top_title(), "Home");

    // Home Configuration shows the tools until the company is shut.
    s.key(vkey(vk::F12));
    ASSERT_NE(s.form(), nullptr);
    EXPECT_EQ(s.form()->title, "Home Configuration");
    // 'y' in Home Configuration turns show_hidden on. Home is then built again with every row, so
    // hidden_rows is empty.
    s.key(typed(u'y'));
    home = s.home();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(s.app.show_hidden);
    EXPECT_EQ(home->rows.size(), 21u);
    EXPECT_TRUE(home->hidden_rows.empty());
    // Ctrl+F3 and 'y' shut the company, which also turns the hidden tools off again.
    s.key(vkey(kF3, true));
    s.key(typed(u'y'));
    EXPECT_NE(s.list(), nullptr);
    EXPECT_FALSE(s.app.show_hidden);
    EXPECT_FALSE(s.app.company_open);
}

// A screen standing for a report, with the request it was opened for.
struct ReportStandIn : Screen {
    // Keeps the RQuery it was opened with, so a test can read its key and dates. It draws nothing
    // and handles no key.
    explicit ReportStandIn(RQuery q) : query(std::move(q)) {}
    std::string title() override { return "Report " + query.key; }
    void draw(Painter&, Rect) override {}
    bool key(const Key&) override { return false; }
    RQuery query;
};

TEST(Home, RowsOpenTheMenusAndReportsOverTheCurrentPeriod) {
    Session s;
    s.open(s.company("Rows Co"));
    s.key(typed(u'c'));
    ASSERT_NE(s.menu(), nullptr);
    EXPECT_EQ(s.menu()->title(), "Home  >  Master Creation");
    s.key(vkey(vk::Escape));
    // Alt+C at Home reaches the same menu as the C row.
    s.key(vkey('C', false, true));
    EXPECT_EQ(s.top_title(), "Home  >  Master Creation");
    s.key(vkey(vk::Escape));
    s.key(typed(u'D'));
    EXPECT_EQ(s.top_title(), "Home  >  Display More Reports");
    s.key(vkey(vk::Escape));
    // Without the reports part the report rows say so; with it they open over the period.
    s.key(typed(u'b'));
    EXPECT_EQ(s.app.message_text, "Not available yet");
    EXPECT_EQ(s.top_title(), "Home");
    s.app.hooks.report_screen = [](App&, RQuery& q) -> std::unique_ptr<Screen> {
        return std::make_unique<ReportStandIn>(q);
    };
    // Only the period's start is moved, so each report's query must carry 20260501 and the year's
    // end, 20270331.
    s.app.period_from = 20260501;
    const struct {
        char16_t key;
        std::string report;
    } reports[] = {{u'h', "coa"}, {u'k', "daybook"}, {u'b', "bs"}, {u'p', "pl"},
                   {u's', "stock"}, {u'r', "ratio"}, {u'o', "dashboard"}, {u'y', "history"}};
    for (const auto& r : reports) {
        s.key(typed(r.key));
        auto* shown = s.top_as<ReportStandIn>();
        ASSERT_NE(shown, nullptr) << r.report;
        EXPECT_EQ(shown->query.key, r.report);
        EXPECT_EQ(shown->query.from, 20260501);
        EXPECT_EQ(shown->query.to, 20270331);
        // The report is popped, so each key is pressed at Home.
        s.app.pop();
    }
}

TEST(Home, DrawsThePanelAndTheMenu) {
    Session s;
    s.open(s.company("Panel & Co", [](CompanyInfo& c) {
        // The spaces around the address are trimmed before it is joined with the city, the default
        // state and the PIN.
        c.address = " 4 Mall Road ";
        c.city = "Jaipur";
        c.pin = "302001";
        c.gst_from = 20250401;
    }));
    RecordingCanvas c = s.paint();
    for (const char* t : {"CURRENT PERIOD", "1-Apr-26 to 31-Mar-27", "Wednesday, 1-Apr-26", "No Vouchers Entered",
                          "BUSINESS DETAILS", "Panel & Co", "Regular  (from 1-Apr-25)", "Home", "Balance Sheet"})
        EXPECT_NE(c.find_text(t), nullptr) << t;
    EXPECT_NE(c.find_text_containing("4 Mall Road, Jaipur, Rajasthan, 302001"), nullptr);
    // Empty details show a dash: GSTIN, phone, e-mail and PAN.
    int dashes = 0;
    // Only texts that are exactly "-" are counted, and the four empty details give four.
    for (const auto& t : c.texts()) dashes += t.text == "-";
    EXPECT_EQ(dashes, 4);
    // weekday_name is checked on the Unix epoch, on a leap day and on the day before the epoch.
    EXPECT_EQ(weekday_name(19700101), "Thursday");
    EXPECT_EQ(weekday_name(20240229), "Thursday");
    EXPECT_EQ(weekday_name(19691231), "Wednesday");
}

// Home, with and without its tools, and a menu docked beside the panel, in the least window's
// real type under a message wrapped in a box: the menu ends above the box. Where its rows close
// up it shows them all; where even that cannot hold them (a long message), a run of them holding
// the selected one shows, with marks that count the rows left out above and below.
TEST(Home, TheMenuEndsAboveAWrappedMessage) {
    const std::string four_lines =
        "Vouchers 3 (skipped 1, failed 0)  Groups 1, Ledgers 9, Units 1, Stock groups 1, Godowns 2, Items 2, Voucher "
        "types 1, Cost centres 2, Vouchers 0 (skipped 0, failed 0)  - first issue: Ledger Sharma Suppliers: GSTIN "
        "08AABCS1234Q1Z9 fails check digit, kept blank  Groups 0, Ledgers 0, Units 0, Stock groups 0, Godowns 0, "
        "Items 0, Voucher types 0, Cost centres 0, Vouchers 3 (skipped 1, failed 0)";
    std::string long_message;
    // The long message is the four-line text three times, too long for any layout to show the
    // whole menu above it.
    for (int i = 0; i < 3; ++i) long_message += four_lines + "  ";
    struct Case {
        std::string what;
        bool tools;
        bool docked;
        const std::string& message;
        // message is a reference to one of the two strings above, which outlive the array.
        bool all_rows;  // every row shows
    } cases[] = {
        {"Home under four lines", false, false, four_lines, true},
        {"Home with its tools under four lines", true, false, four_lines, false},
        {"Display More Reports under four lines", false, true, four_lines, true},
        {"Home with its tools under a long message", true, false, long_message, false},
        {"Display More Reports under a long message", false, true, long_message, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.open(s.company("Home Co"));
        s.app.show_hidden = c.tools;
        ASSERT_NE(s.home(), nullptr);
        // Home is built again, so the changed show_hidden takes effect before painting. 'D' then
        // docks Display More Reports beside the panel.
        s.home()->build();
        if (c.docked) s.key(typed(u'D'));
        std::vector<MenuItem> rows;
        int* selected = nullptr;
        if (auto* menu = s.menu()) {
            rows = menu->items;
            selected = &menu->selected;
        } else {
            rows = s.home()->rows;
            selected = &s.home()->selected;
        }
        // The last row is chosen: the run shown ends with it.
        for (size_t i = rows.size(); i-- > 0;)
            if (!rows[i].heading) {
                *selected = static_cast<int>(i);
                break;
            }
        s.app.message(c.message);
        RecordingCanvas canvas = least_window::canvas();
        s.app.paint(canvas);
        least_window::expect_fits(canvas);
        const auto lines = lines_drawn_whole(canvas, c.message);
        ASSERT_GE(lines.size(), 4u);
        // The box's top is taken as 3 units above the first line of the message.
        const int box_top = lines.front()->box.top - 3;
        int shown = 0, chosen = 0;
        for (const MenuItem& row : rows) {
            if (row.heading) continue;
            ++chosen;
            const RecordingCanvas::Text* t = nullptr;
            for (const auto& drawn : canvas.texts())
                if (drawn.text == row.caption && drawn.box.left > least_window::kAreaRight / 2) t = &drawn;
            if (!t) continue;
            ++shown;
            EXPECT_EQ(t->drawn, t->text);
            // visible_ink equals the text's own ink only when nothing is drawn over it.
            const auto ink = screen_rules::visible_ink(canvas, *t);
            ASSERT_TRUE(ink.has_value()) << row.caption;
            EXPECT_EQ(*ink, screen_rules::ink(*t)) << row.caption;
            EXPECT_LE(t->box.bottom, box_top) << row.caption;
        }
        EXPECT_NE(canvas.find_text(rows[static_cast<size_t>(*selected)].caption), nullptr);
        if (c.all_rows) {
            EXPECT_EQ(shown, chosen);
            continue;
        }
        const auto* above = canvas.find_text_containing(" above");
        ASSERT_NE(above, nullptr);
        EXPECT_LE(above->box.bottom, box_top);
        // The number follows the first space of the mark's text. With nothing left out below,
        // shown rows plus that count must give every choosable row.
        EXPECT_EQ(shown + std::stoi(above->text.substr(above->text.find(' ') + 1)), chosen) << above->text;
    }
}

// ---------------------------------------------------------------------------------------
// The App's menus by permission

TEST(AppMenus, CompanyAndDataMenuRowsByRole) {
    const struct {
        std::string name;
        bool open;
        // role is set as both login_role and online_role, and rights as the App's permissions. The
        // menus are built from these three.
        std::string role;  // "": no login
        std::set<std::string> rights;
        Texts company, data;
    } cases[] = {
        {"no company",
         false,
         "",
         {},
         {"Create Company", "Select Company", "Quit"},
         {"Backup", "Restore (as a new company)", "Data Path / Specify Path (DATA)",
          "Import from Tally - new company (running Tally, live)", "Import from Tally - new company (XML files)"}},
        {"open, no login",
         true,
         "",
         {},
         {"Create Company", "Switch Company  (Alt+F1 on Home)", "Alter Company  (Alt+F3)",
          "Print Settings (what to print, page, copies)", "Users and Passwords (company login)",
          "Shut Company  (Ctrl+F3)", "Quit"},
         {"Backup", "Restore (as a new company)", "Data Path / Specify Path (DATA)", "Import into this company",
          "Export to Tally (XML for Tally's Import Data)", "Import from Tally - new company (running Tally, live)",
          "Import from Tally - new company (XML files)"}},
        {"viewer",
         true,
         "viewer",
         {"view_reports"},
         {"Switch Company  (Alt+F1 on Home)", "Shut Company  (Ctrl+F3)", "Quit"},
         {"Data Path / Specify Path (DATA)", "Export to Tally (XML for Tally's Import Data)"}},
        {"administrator",
         true,
         "admin",
         {"alter_company", "manage_users", "backup_data", "import_data"},
         {"Create Company", "Switch Company  (Alt+F1 on Home)", "Alter Company  (Alt+F3)",
          "Print Settings (what to print, page, copies)", "Users and Passwords (company login)",
          "Shut Company  (Ctrl+F3)", "Quit"},
         {"Backup", "Data Path / Specify Path (DATA)", "Import into this company",
          "Import from Tally - new company (running Tally, live)", "Import from Tally - new company (XML files)"}},
    };
    for (const auto& c : cases) {
        Session s;
        if (c.open) s.open(s.company("Menu Co"));
        s.app.login_role = c.role;
        s.app.online_role = c.role;
        s.app.permissions = c.rights;
        // Alt+K opens the company menu and Alt+Y the data menu.
        s.key(vkey('K', false, true));
        ASSERT_NE(s.menu(), nullptr) << c.name;
        EXPECT_EQ(choices(s.menu()->items), c.company) << c.name;
        s.key(vkey(vk::Escape));
        s.key(vkey('Y', false, true));
        ASSERT_NE(s.menu(), nullptr) << c.name;
        Texts want = c.data;
        for (std::string& w : want)
            if (w == "Data Path / Specify Path (DATA)") w = "Data Path / Specify Path (" + s.app.data_path + ")";
        EXPECT_EQ(choices(s.menu()->items), want) << c.name;
        // A heading stays only above rows of its own.
        const auto& items = s.menu()->items;
        // Every heading must be followed by a row that can be chosen. A heading as the last row
        // fails this check too.
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].heading) {
                EXPECT_TRUE(i + 1 < items.size() && !items[i + 1].heading) << c.name;
            }
        }
        s.key(vkey(vk::Escape));
    }
}

TEST(AppMenus, HotkeysOfTheCompanyMenuAndItsRows) {
    Session s;
    s.open(s.company("Keys Co"));
    s.key(vkey('K', false, true));
    std::string keys;
    // The rows' hotkeys are joined in order: 'a' opens alteration and 'q' asks to quit.
    for (const MenuItem& r : s.menu()->items)
        if (!r.heading) keys += r.hotkey;
    EXPECT_EQ(keys, "CSAPUhQ");
    s.key(typed(u'a'));
    ASSERT_NE(s.form(), nullptr);
    EXPECT_EQ(s.form()->title, "Company Alteration");
    // Escape from the alteration form goes back to Home, not to the menu.
    s.key(vkey(vk::Escape));
    EXPECT_EQ(s.top_title(), "Home");
    // Export to Tally waits for its writer; Quit asks first.
    s.key(vkey('Y', false, true));
    s.key(typed(u'e'));
    EXPECT_EQ(s.app.message_text, "Not available yet");
    EXPECT_EQ(s.top_title(), "Home");
    s.key(vkey('K', false, true));
    s.key(typed(u'q'));
    ASSERT_NE(s.question(), nullptr);
    EXPECT_EQ(s.question()->question, "Quit Bexla ERP?");
    // Escape on the question leaves the App running. Escape at Home then asks again, and Enter
    // answers yes.
    s.key(vkey(vk::Escape));
    EXPECT_FALSE(s.window.quit_called());
    s.key(vkey(vk::Escape));
    ASSERT_NE(s.question(), nullptr);
    s.key(vkey(vk::Enter));
    EXPECT_TRUE(s.window.quit_called());
}

TEST(AppMenus, DataMenuAndTheListReachBackupRestoreAndTheDataPath) {
    Session s;
    // Alt+P on the list opens the specify-path form, and Escape returns to the list.
    s.key(vkey('P', false, true));
    ASSERT_NE(s.form(), nullptr);
    EXPECT_EQ(s.form()->title, "Select from Specify Path");
    s.key(vkey(vk::Escape));
    ASSERT_NE(s.list(), nullptr);
    const struct {
        char16_t hotkey;
        std::string title;
    } rows[] = {{u'r', "Restore"}, {u'd', "Select from Specify Path"}};
    for (const auto& r : rows) {
        s.key(vkey('Y', false, true));
        s.key(typed(r.hotkey));
        ASSERT_NE(s.form(), nullptr) << r.title;
        EXPECT_EQ(s.form()->title, r.title);
        s.key(vkey(vk::Escape));
    }
    // Backup with a company in the folder.
    s.open(s.company("Backed Co"));
    s.key(vkey('Y', false, true));
    s.key(typed(u'b'));
    ASSERT_NE(s.form(), nullptr);
    EXPECT_EQ(s.form()->title, "Backup");
}

TEST(AppMenus, ImportMenuRefusesARoleWithoutTheRight) {
    Session s;
    s.open(s.company("Import Co"));
    // Alt+O opens the import menu, titled with the open company's name.
    s.key(vkey('O', false, true));
    ASSERT_NE(s.menu(), nullptr);
    EXPECT_EQ(s.menu()->own_title, "Import into Import Co");
    EXPECT_EQ(choices(s.menu()->items), (Texts{"From running Tally (live)", "From Tally XML export files"}));
    s.key(vkey(vk::Escape));
    // With only enter_vouchers, the same keys refuse with the role's reason as an error message,
    // and Home stays on top.
    s.app.login_role = s.app.online_role = "data_entry";
    s.app.permissions = {"enter_vouchers"};
    s.key(vkey('O', false, true));
    EXPECT_EQ(s.top_title(), "Home");
    EXPECT_EQ(s.app.message_text, "Your role (Data Entry) cannot import data into this company");
    EXPECT_TRUE(s.app.message_error);
}

TEST(AppMenus, SwitchCompanyAndTheWayOut) {
    Session s;
    // With no company anywhere, Alt+F1 only shows where it looked and how to look elsewhere.
    s.key(vkey(vk::F1, false, true));  // no company anywhere
    EXPECT_EQ(s.app.message_text,
              "No other company in " + s.app.data_path + " (Alt+P on Select Company to look in another folder)");
    EXPECT_NE(s.list(), nullptr);

    // The name begins with '#', yet its row must not be taken for a heading: its caption starts
    // with the name and is a row that can be chosen.
    const std::string first = s.company("#1 Traders");
    const std::string second = s.company("Second Co");
    s.open(first);
    s.key(vkey(kF3));
    MenuScreen* m = s.menu();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->standalone);
    EXPECT_EQ(captions(m->items), (Texts{"#Companies in " + s.app.data_path, "#1 Traders  (10000)  - open now",
                                         "Second Co  (10001)", "#Current company",
                                         "Exit #1 Traders - go to Select Company"}));
    // Selection starts on row 2, the first company that is not open. No row has a hotkey.
    EXPECT_EQ(m->selected, 2);
    for (const MenuItem& r : m->items) EXPECT_EQ(r.hotkey, 0);
    // The open company's row only closes the popup.
    m->selected = 1;
    s.key(vkey(vk::Enter));
    EXPECT_EQ(s.top_title(), "Home");
    EXPECT_EQ(s.app.books.path, first);
    s.key(vkey(kF3));
    s.key(vkey(vk::Enter));
    EXPECT_EQ(s.top_title(), "Home");
    EXPECT_EQ(s.app.books.info.name, "Second Co");
    EXPECT_TRUE(s.app.online_company_id.empty());

    // Alt+F1 at Home: the one way out to the company list.
    s.key(vkey(vk::F1, false, true));
    ASSERT_NE(s.menu(), nullptr);
    EXPECT_EQ(choices(s.menu()->items), (Texts{"Exit Second Co - go to Select Company"}));
    s.key(vkey(vk::Enter));
    EXPECT_NE(s.list(), nullptr);
    EXPECT_FALSE(s.app.company_open);
    // Leaving through the exit row puts the company list back as the only screen.
    EXPECT_EQ(s.app.screens.size(), 1u);
}

TEST(AppMenus, OpeningALocalCompanyKeepsNoOnlineLinkAndAnOnlineCopyKeepsItsOwn) {
    Session s;
    const std::string path = s.company("Linked Co", {}, [](Books& b) { b.set_meta("sync_company", "c-7"); });
    OnlineLink link;
    link.id = "c-7";
    link.role = "accountant";
    link.permissions = {"view_reports", "enter_vouchers"};
    // Opening with an OnlineLink sets the online id, and the copy keeps its sync_company meta.
    s.app.open_company(path, link);
    EXPECT_EQ(s.app.online_company_id, "c-7");
    EXPECT_EQ(s.meta(path, "sync_company"), "c-7");
    // Through the switch menu it is not listed (it is an online copy); a local one opens bare.
    const std::string local = s.company("Local Co");
    s.key(vkey(kF3));
    ASSERT_NE(s.menu(), nullptr);
    EXPECT_EQ(choices(s.menu()->items),
              (Texts{"Local Co  (10001)", "Exit Linked Co - go to Select Company"}));
    // The first choosable row, Local Co, starts selected. Opening it drops the link and the
    // permissions, and leaves the linked file's meta as it was.
    s.key(vkey(vk::Enter));
    EXPECT_EQ(s.app.books.path, local);
    EXPECT_TRUE(s.app.online_company_id.empty());
    EXPECT_TRUE(s.app.permissions.empty());
    EXPECT_EQ(s.meta(path, "sync_company"), "c-7");
}

// ---------------------------------------------------------------------------------------
// The company screens while signed in to the office

cloud::Company online_company(const std::string& id, const std::string& name, int32_t number,
                              const std::string& role) {
    // Only id, name, number and role are set. The other fields keep their defaults.
    cloud::Company c;
    c.id = id;
    c.name = name;
    c.number = number;
    c.role = role;
    return c;
}

// Signed in (this run) as an office user who is not an administrator, with two online
// companies: the first has a copy on this PC, the second not yet.
struct OnlineSession : Session {
    // fetches is atomic because the fetch hook increments it while run_until reads it. office is
    // what each fetch returns, so a test that edits it before fresh_list changes what the list
    // receives.
    std::atomic<int> fetches{0};
    std::vector<cloud::Company> office;
    int sign_outs = 0;

    // The base constructor has already pushed a list built while signed out, so the signed-in
    // state set here needs fresh_list to take effect. The copy is made in folder 20001 and linked
    // to c-1, Alpha Online's id. Local Co is made after it and gets 10000.
    explicit OnlineSession(bool admin = false) {
        app.signed_in = true;
        app.offline = false;
        app.session_admin = admin;
        app.session_email = "ravi@shop.in";
        office = {online_company("c-1", "Alpha Online", 20001, "accountant"),
                  online_company("c-2", "Beta Online", 20002, "viewer")};
        app.online_companies = office;
        // The hook captures this and returns office by value, so each call sees the office list as
        // it stands at that moment.
        app.hooks.read_online_companies = [this](App&) {
            ++fetches;
            return office;
        };
        app.hooks.sign_out = [this](App&) { ++sign_outs; };
        CompanyInfo info;
        info.name = "Alpha Online";
        const std::string copy = Books::create_company(app.data_path, info, 20001);
        Books b;
        b.open(copy);
        b.set_meta("sync_company", "c-1");
        b.close();
        company("Local Co");
    }
    // A fresh list, as after a sign-in, with its fetch of the online companies finished.
    CompanySelect* fresh_list() {
        // Every screen is retired and a new list pushed. The wait lasts until the fetch count
        // rises and no posted task waits, and one more run_posted applies the fetched list.
        const int before = fetches;
        app.retire_all();
        app.push(app.hooks.company_list(app));
        EXPECT_TRUE(run_until(window, [&] { return fetches > before && window.posted_waiting() == 0; }));
        window.run_posted();
        return list();
    }
};

TEST(CompanyListOnline, OnlineSectionThenThisPcOnlyWithoutTheCreateRow) {
    OnlineSession s;
    CompanySelect* list = s.fresh_list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(s.fetches, 1);
    Texts rows, ranges;
    // Headings with no cells are recorded with '#', company rows by their first cell, and plain
    // action rows by their caption.
    for (const MenuItem& r : list->items) {
        if (r.heading && r.cells.empty()) rows.push_back("#" + r.caption);
        if (!r.heading && !r.cells.empty()) {
            rows.push_back(r.cells[0]);
            ranges.push_back(r.cells[6]);
        }
        if (!r.heading && r.cells.empty()) rows.push_back(r.caption);
    }
    EXPECT_EQ(rows, (Texts{"Select from Specify Path   (Alt+P)", "#", "#" + s.app.data_path, "#", "#ONLINE COMPANIES",
                           "Alpha Online", "Beta Online  (first open downloads it)",
                           "#ON THIS PC ONLY (not online)", "Local Co"}));
    // A company with no copy here shows the login's role where the data range would be.
    EXPECT_EQ(ranges[1], "Viewer (reports only)");
    // pinned is 4 here, one fewer than in the local list, because the create row is absent.
    EXPECT_EQ(list->pinned, 4);
    EXPECT_EQ(list->items[static_cast<size_t>(list->selected)].caption, "Alpha Online");
    for (const Button& b : list->buttons()) EXPECT_NE(b.label, "Create Company");
    // Alt+C does nothing while the create row is absent, and the same list stays on top.
    s.key(vkey('C', false, true));
    EXPECT_EQ(s.list(), list);  // nothing opened
    // F5 asks the office again.
    s.key(vkey(kF5));
    EXPECT_TRUE(run_until(s.window, [&] { return s.fetches == 2; }));
}

TEST(CompanyListOnline, NotesForAnEmptyOnlineListAndTheAdministratorsCreateRow) {
    const struct {
        bool admin;
        std::string note;
        bool create;
    } cases[] = {
        {true, "No online company yet. Create one, or restore a backup (Alt+Y).", true},
        {false, "No company is shared with you yet. Ask the office administrator to give ravi@shop.in access "
                "(Alt+K > Users and Roles).", false},
    };
    for (const auto& c : cases) {
        OnlineSession s(c.admin);
        // The office list is emptied before the fetch, so the note depends only on whether the
        // session is an administrator's.
        s.office.clear();
        CompanySelect* list = s.fresh_list();
        ASSERT_NE(list, nullptr);
        ASSERT_FALSE(list->notes.empty());
        EXPECT_EQ(list->notes[0], c.note);
        EXPECT_EQ(list->items[0].caption == "Create Company   (Alt+C)", c.create);
    }
}

TEST(CompanyListOnline, FailedFetchWorksOfflineAndAnExpiredSessionSignsOut) {
    {
        OnlineSession s;
        // An error with code 0 leaves the session signed in, working offline with the last list
        // kept. Code 401 calls the sign-out hook once.
        s.app.hooks.read_online_companies = [&s](App&) -> std::vector<cloud::Company> {
            ++s.fetches;
            throw cloud::Error("No internet connection to the server (refused)", 0);
        };
        s.fresh_list();
        EXPECT_EQ(s.app.message_text, "Working offline: No internet connection to the server (refused)");
        EXPECT_TRUE(s.app.message_error);
        EXPECT_EQ(s.app.online_companies.size(), 2u);  // the last list stays
        EXPECT_TRUE(s.app.signed_in);
    }
    {
        OnlineSession s;
        s.app.hooks.read_online_companies = [&s](App&) -> std::vector<cloud::Company> {
            ++s.fetches;
            throw cloud::Error("Session expired - please sign in again", 401);
        };
        s.fresh_list();
        EXPECT_EQ(s.app.message_text, "Session expired - please sign in again");
        EXPECT_EQ(s.sign_outs, 1);
    }
}

TEST(CompanyListOnline, SwitchCompanyListsTheOnlineCompaniesFirst) {
    OnlineSession s;
    s.office.push_back(online_company("c-3", "Gamma Online", 20003, "admin"));
    // Gamma is added both to the office and to the App's list, so the switch menu sees it without
    // a fetch.
    s.app.online_companies = s.office;
    s.app.open_company(s.app.data_path + "/20001/books.db", OnlineLink{"c-1", "accountant", {"view_reports"}});
    ASSERT_TRUE(s.app.company_open);
    s.key(vkey(kF3));
    MenuScreen* m = s.menu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(captions(m->items),
              (Texts{"#Online companies", "Alpha Online  (20001)  - open now", "Beta Online  (20002)",
                     "Gamma Online  (20003)", "#On this PC only", "Local Co  (10000)", "#Current company",
                     "Exit Alpha Online - go to Select Company"}));
    // Selection starts on the first online company that is not open.
    EXPECT_EQ(m->items[static_cast<size_t>(m->selected)].caption, "Beta Online  (20002)");
    // In local mode the same books show no online section.
    s.app.offline = true;
    s.key(vkey(vk::Escape));
    s.key(vkey(kF3));
    ASSERT_NE(s.menu(), nullptr);
    EXPECT_EQ(captions(s.menu()->items)[0], "#Companies in " + s.app.data_path);
}

TEST(CompanyListOnline, CreationFormHandsANewCompanyToTheOffice) {
    OnlineSession s(true);
    CompanyInfo handed;
    int calls = 0;
    // The hook records what it is handed and never calls the callback it is given.
    s.app.hooks.create_online_company = [&](App&, const CompanyInfo& info, std::function<void()>) {
        handed = info;
        ++calls;
    };
    s.fresh_list();
    s.key(vkey('C', false, true));
    FormEditor* f = s.form();
    ASSERT_NE(f, nullptr);
    f->values["name"] = "Delta Traders";
    s.key(vkey('A', true));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(handed.name, "Delta Traders");
    EXPECT_EQ(handed.fy_from, 20260401);
    // Nothing was made here: the office gives the company its number first.
    EXPECT_EQ(list_companies(s.app.data_path).size(), 2u);
}

TEST(CompanyListOnline, CompanyMenuOffersTheOfficeRows) {
    Session s;
    s.app.hooks.sign_in = [](App&) -> std::unique_ptr<Screen> { return std::make_unique<FormEditor>(); };
    s.app.hooks.online_users = [](App&) -> std::unique_ptr<Screen> { return std::make_unique<FormEditor>(); };
    s.app.hooks.upload_company = [](App&) {};
    s.app.hooks.sign_out = [](App&) {};
    s.key(vkey('K', false, true));
    ASSERT_NE(s.menu(), nullptr);
    Texts rows = captions(s.menu()->items);
    EXPECT_EQ(Texts(rows.end() - 4, rows.end()), (Texts{"#Office", "Sign in (office login)", "#", "Quit"}));
    s.key(vkey(vk::Escape));

    const std::string local = s.company("Local Co");
    // Signed in as an administrator with a local company open, the office section offers moving it
    // online and signing out, with the session's e-mail.
    s.app.signed_in = true;
    s.app.offline = false;
    s.app.session_admin = true;
    s.app.session_email = "asha@shop.in";
    s.open(local);
    s.key(vkey('K', false, true));
    rows = captions(s.menu()->items);
    EXPECT_EQ(Texts(rows.end() - 5, rows.end()),
              (Texts{"#Office", "Move this company online", "Sign out  (asha@shop.in)", "#", "Quit"}));
}

}  // namespace

}  // namespace company_screens_test
