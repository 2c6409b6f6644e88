/*
 * Checks how print_to_printer, printer_job_preset and save_pdf turn a drawn document into a
 * printer job or a PDF file. The fixture opens a new company in a folder of its own behind a
 * manually driven window, and most tests draw the static invoice page. A printer test calls
 * print_to_printer, which opens the "Select Printer" list. Key presses on that list are what send
 * the job to RecordingPrinters, and the outcome is read back from message_text and message_error.
 * The save_pdf tests check where the file lands under exports_path, its name, and what happens
 * when that folder cannot be made.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "app/keys.h"
#include "platform/manual_window.h"
#include "platform/sound.h"
#include "print/output_files.h"
#include "print/printer_output.h"
#include "tests/support/error_of.h"
#include "tests/support/recording_printers.h"
#include "tests/support/temp_folder.h"

namespace printer_output_test {

namespace fs = std::filesystem;

namespace {

// Builds a key press that carries only a virtual key code: the character is 0 and the three flags
// are false.
Key press(int code) { return Key{code, 0, false, false, false}; }

// The App over a manual window with a company open, on a folder of its own; xdg-open is a
// stand-in that does nothing.
struct Printing : ::testing::Test {
    TempFolder dir;
    ManualWindow window;
    App app{window};
    std::string old_path;

    Printing() {
        // Sounds go to a callback that drops them.
        set_sound_output([](int, const std::string&) {});
        window.set_handler(&app);
        app.set_folders(dir.path().string());
        CompanyInfo info;
        info.name = "Sharma Traders";
        // Creates a new company file under data_path and opens it. company_open is then set by
        // hand so the printing code sees an open company.
        app.books.open(Books::create_company(app.data_path, info, 0));
        app.company_open = true;
        const std::string bin = dir.file("bin");
        fs::create_directories(bin);
        // Writes a shell script named xdg-open that only exits 0. Its folder is put first on PATH,
        // so any run of xdg-open finds this script before any other.
        std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 0\n";
        fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
        // getenv returns null when PATH is unset, hence the empty fallback. The destructor
        // restores old_path so later tests see PATH as it was.
        old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin + ":" + old_path).c_str(), 1);
    }
    ~Printing() override { setenv("PATH", old_path.c_str(), 1); }

    // Draws one page with a single bold line at size 12; most tests print this as their document.
    static void invoice(Page& p) {
        p.begin_page();
        p.text(40, 60, "Tax Invoice \xE2\x82\xB9 1,180.00", true, 12, false);
        p.end_page();
    }
};

TEST_F(Printing, TheChosenPrinterGetsThePdfWithThePaperPreset) {
    // The list offers the printers in this order. Down then Enter moves from the first to the
    // second, so "Counter" gets the job.
    RecordingPrinters printers({"Office_Laser", "Counter"});
    app.books.set_meta("prt.paper", "A5");
    app.books.set_meta("prt.rpt_orient", "Landscape");
    // The last argument true marks a report, so prt.rpt_orient applies and the job comes out
    // landscape on A5 paper.
    print_to_printer(app, "Trial Balance", invoice, true);
    ASSERT_NE(app.top(), nullptr);
    EXPECT_EQ(app.top()->title(), "Select Printer");
    app.key(press(vk::Down));
    app.key(press(vk::Enter));
    ASSERT_EQ(printers.jobs.size(), 1u);
    const PrintJob& job = printers.jobs[0];
    EXPECT_EQ(job.printer, "Counter");
    EXPECT_EQ(job.title, "Trial Balance");
    EXPECT_EQ(job.media, "A5");
    EXPECT_TRUE(job.landscape);
    EXPECT_EQ(job.pdf.substr(0, 8), "%PDF-1.4");
    EXPECT_EQ(app.message_text, "Sent to printer: Trial Balance");
    EXPECT_FALSE(app.message_error);
    EXPECT_EQ(app.top(), nullptr);  // the list has closed

    // An invoice is portrait whatever the report orientation says.
    print_to_printer(app, "Invoice 7", invoice, false);
    // Enter alone takes the first printer in the list.
    app.key(press(vk::Enter));
    ASSERT_EQ(printers.jobs.size(), 2u);
    EXPECT_EQ(printers.jobs[1].printer, "Office_Laser");
    EXPECT_FALSE(printers.jobs[1].landscape);
}

TEST_F(Printing, PresetOfThePaperSettings) {
    struct Case {
        std::string paper, orient;
        bool report;
        std::string media;
        bool landscape;
    };
    // Each case is paper, orientation, report flag, expected media and expected landscape.
    // Lower-case "a5" gives A4, as do empty settings. A non-report never turns landscape.
    for (const Case& c : std::vector<Case>{{"A4", "Landscape", true, "A4", true},
                                           {"A5", "Landscape", false, "A5", false},
                                           {"Letter", "Portrait", true, "Letter", false},
                                           {"a5", "Landscape", true, "A4", true},
                                           {"", "", false, "A4", false}}) {
        app.books.set_meta("prt.paper", c.paper);
        app.books.set_meta("prt.rpt_orient", c.orient);
        const PrintJob job = printer_job_preset(app.books, c.report);
        EXPECT_EQ(job.media, c.media) << c.paper;
        EXPECT_EQ(job.landscape, c.landscape) << c.paper << c.orient;
    }
}

TEST_F(Printing, ARefusedJobSaysPrintingFailed) {
    RecordingPrinters printers({"Office_Laser"});
    // The recorded printer refuses with this status; the app shows only a general error.
    printers.refusal = "client-error-not-possible";
    print_to_printer(app, "Invoice 7", invoice, false);
    app.key(press(vk::Enter));
    EXPECT_EQ(app.message_text, "Printing failed");
    EXPECT_TRUE(app.message_error);
}

TEST_F(Printing, LeavingTheListPrintsNothingAndSaysNothing) {
    RecordingPrinters printers({"Office_Laser"});
    int drawn = 0;
    // The counter shows the document is drawn only after a printer is chosen: after Escape it was
    // never drawn.
    print_to_printer(app, "Invoice 7", [&](Page& p) { ++drawn, invoice(p); }, false);
    app.key(press(vk::Escape));
    EXPECT_TRUE(printers.jobs.empty());
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(app.message_text, "");
    EXPECT_EQ(app.top(), nullptr);
}

TEST_F(Printing, NoPrinterIsSaidSo) {
    // With no printers, the error is shown at once and no list opens.
    RecordingPrinters printers({});
    print_to_printer(app, "Invoice 7", invoice, false);
    EXPECT_EQ(app.message_text, "No printer is set up");
    EXPECT_TRUE(app.message_error);
    EXPECT_EQ(app.top(), nullptr);
}

TEST_F(Printing, ADocumentErrorReachesTheCaller) {
    RecordingPrinters printers({"Office_Laser"});
    // The exception leaves the Enter handling, and the App's dispatcher shows it as "Error: " plus
    // its text.
    print_to_printer(app, "Invoice 7", [](Page&) { throw std::runtime_error("Voucher not found"); }, false);
    app.key(press(vk::Enter));  // the App's key dispatcher shows it
    EXPECT_EQ(app.message_text, "Error: Voucher not found");
    EXPECT_TRUE(printers.jobs.empty());
}

TEST_F(Printing, SavePdfWritesToExportsAndSaysWhere) {
    // The space and the slash in the title both become underscores in the file name. A "-", a
    // 15-character stamp and ".pdf" follow, so the name is 16 + 15 + 4 = 35 characters long.
    const std::string path = save_pdf(app, "Tax Invoice 7/A", invoice);
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(app.exports_path));
    const std::string name = fs::path(path).filename().string();
    EXPECT_EQ(name.rfind("Tax_Invoice_7_A-", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("Tax_Invoice_7_A-").size() + 15 + 4);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(app.message_text, "PDF: " + path);
}

TEST_F(Printing, AFailedSaveIsNeverReportedAsAPdf) {
    fs::create_directories(app.program_folder);
    // A plain file stands where the exports folder should be, so making the folder fails. error_of
    // returns the thrown message.
    std::ofstream(app.exports_path) << "a file where the folder should be";
    const std::string error = error_of([&] { save_pdf(app, "Invoice", invoice); });
    EXPECT_EQ(error, "Cannot make the folder " + app.exports_path + ": Not a directory");
    EXPECT_EQ(app.message_text.rfind("PDF: ", 0), std::string::npos);
}

// A job titled after a long voucher type and number: the name is cut, the stamp and the
// ending stay, and a second PDF in the same second still finds a name that fits.
TEST_F(Printing, LongTitlesGivePdfNamesThatFit) {
    // 302 characters, more than a 255-byte file name allows.
    const std::string title = std::string(300, 'S') + " 7";
    const std::string first = save_pdf(app, title, invoice);
    // Two saves in the same second would share a stamp, yet the paths must still differ and both
    // fit.
    const std::string second = save_pdf(app, title, invoice);
    for (const std::string& path : {first, second}) {
        const std::string name = fs::path(path).filename().string();
        EXPECT_LE(name.size(), 255u) << name;
        EXPECT_TRUE(fs::exists(path)) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
    }
    EXPECT_NE(first, second);
}

}  // namespace

}  // namespace printer_output_test
