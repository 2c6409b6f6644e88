/*
 * Tests the export of reports to files. export_formats lists the choices, and export_table_file
 * and export_file turn an RTable into a file ending and its bytes. export_report opens a
 * FormEditor whose accept writes the file, remembers the folder in exports_path and reports the
 * path in message_text. The ExportApp fixture opens a company through the App and points exports
 * at a temporary folder. Tests either set the form's values and call accept, or type keys with a
 * paint before each. A long list comes as ReportRows read in blocks while firing
 * App::kProgressTimer advances a ProgressScreen. The file is then compared with the bytes made
 * from the whole table at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/popup_screens.h"
#include "core/utf16.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/virtual_keys.h"
#include "platform/sound.h"
#include "print/report_documents.h"
#include "print/layout_ops.h"
#include "print/output_files.h"
#include "print/pdf_file.h"
#include "print/report_export.h"
#include "print/report_pages.h"
#include "tests/support/company_fixture.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

namespace report_export_test {

namespace {

// Reads the whole file in binary, so bytes compare exactly.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The quotes in a cell test CSV quoting; the key picks the report kind ("gstr1" and "gstr3b"
// change the form and its formats).
RTable sample(const std::string& key = "tb") {
    RTable t;
    t.title = "Trial Balance";
    t.subtitle = "1-Apr-2026 to 31-Mar-2027";
    t.key = key;
    RPart p({"Particulars", "Debit"}, {3, 1}, "lr");
    p.rows = {RLine({"Cash \"petty\"", "1,000.00"}, 1)};
    t.parts = {p};
    return t;
}

struct ExportApp {
    CompanyFixture co;
    ManualWindow window;
    App app{window};
    TempFolder out;
    ExportApp() {
        set_sound_output([](int, const std::string&) {});
        app.sounds = false;
        window.set_handler(&app);
        app.set_folders(co.dir.path().string());
        // Closes the fixture's own handle on the company file, then opens the same file through
        // the app.
        co.books.close();
        app.open_company(co.file);
        // Points exports at a temporary folder, so the form's default folder is known.
        app.exports_path = out.path().string();
    }
    // Null once the top screen is no longer a FormEditor, as after a successful accept.
    FormEditor* form() { return dynamic_cast<FormEditor*>(app.top()); }
    // Keys as the user presses them, with a paint first so the form has laid out its cells.
    void paint() {
        RecordingCanvas canvas(1280, 800);
        app.paint(canvas);
    }
    void type(const std::string& text) {
        paint();
        // Each UTF-16 unit is sent as a character key with code 0.
        for (char16_t c : utf8_to_utf16(text)) app.key(Key{0, c, false, false, false});
    }
    void press(int code, bool ctrl = false) {
        paint();
        app.key(Key{code, 0, ctrl, false, false});
    }
    // Accepts the export form with these values; the form's error line, "" on success.
    std::string accept(const std::string& fmt, const std::string& dir, const std::string& name) {
        FormEditor* f = form();
        f->values["fmt"] = fmt;
        f->values["dir"] = dir;
        f->values["name"] = name;
        f->values["open"] = "No";
        f->error.clear();
        f->accept();
        // A successful accept closes the form, so form() no longer returns f and "" is returned.
        // "open" is set to "No" beforehand so no file is opened after writing.
        return form() == f ? f->error : "";
    }
};

TEST(ReportExport, FormatsByExportChoice) {
    // Report exports offer five formats and GST returns three. With the second argument false,
    // only the GSTR-3B PDF remains.
    EXPECT_EQ(export_formats("As report", true).size(), 5u);
    EXPECT_EQ(export_formats("As GST return (to file on the portal)", true).size(), 3u);
    EXPECT_EQ(export_formats("As GST return (to file on the portal)", false),
              std::vector<std::string>{"PDF - FORM GSTR-3B"});
}

TEST(ReportExport, TableFilesAndTheirBytes) {
    const RTable t = sample();
    const auto xls = export_table_file("Excel (.xls)", t, "Co");
    const auto xml = export_table_file("XML (Excel 2003)", t, "Co");
    EXPECT_EQ(xls.first, ".xls");
    EXPECT_EQ(xml.first, ".xml");
    // Both Excel choices write the same bytes; only the ending differs.
    EXPECT_EQ(xls.second, xml.second);
    EXPECT_EQ(export_table_file("HTML", t, "Co").second, report_html(t, "Co"));
    const auto csv = export_table_file("CSV (comma separated)", t, "Co");
    EXPECT_EQ(csv.first, ".csv");
    // The CSV begins with these three bytes, and a quote inside a field is doubled within the
    // quoted field.
    EXPECT_EQ(csv.second.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(csv.second.find("\"Cash \"\"petty\"\"\""), std::string::npos) << csv.second;
}

TEST(ReportExport, FormWritesIntoTheFolderAndRemembersIt) {
    ExportApp e;
    export_report(e.app, sample());
    FormEditor* f = e.form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Export: Trial Balance");
    EXPECT_EQ(f->values["fmt"], "Excel (.xls)");
    EXPECT_EQ(f->values["dir"], e.out.path().string());
    // The default name is the title with underscores, then "-" and a time stamp.
    EXPECT_EQ(f->values["name"].rfind("Trial_Balance-", 0), 0u);
    EXPECT_FALSE(f->fields[0].visible());  // no "Export" choice on a plain report

    TempFolder other;
    // The folder's surrounding spaces are trimmed. The ending is always added, even to a name that
    // already has it, giving "tb.xls.xls".
    EXPECT_EQ(e.accept("Excel (.xls)", "  " + other.path().string() + " ", "tb.xls"), "");
    const std::string path = (other.path() / "tb.xls.xls").string();
    EXPECT_EQ(read_all(path), report_spreadsheet(sample(), e.app.books.info.name));
    EXPECT_EQ(e.app.exports_path, other.path().string());
    EXPECT_EQ(e.app.message_text, "Exported: " + path);
}

TEST(ReportExport, FailuresKeepTheFormAndTheExportsFolder) {
    ExportApp e;
    export_report(e.app, sample());
    const std::string before = e.app.exports_path;
    EXPECT_EQ(e.accept("", before, "x"), "Choose the file format");
    EXPECT_EQ(e.accept("HTML", "   ", "x"), "Enter the folder to export to");
    // A folder that cannot be made: the system's reason, and nothing changes.
    const std::string blocker = (e.out.path() / "blocker").string();
    std::ofstream(blocker) << "a file where the folder should be";
    // The system's reason follows the folder's path. exports_path keeps its old value and the form
    // stays open.
    EXPECT_EQ(e.accept("HTML", blocker + "/sub", "x"), "Cannot make the folder " + blocker + "/sub: Not a directory");
    EXPECT_EQ(e.app.exports_path, before);
    ASSERT_NE(e.form(), nullptr);
    // A blank name falls back to the title without a time stamp.
    EXPECT_EQ(e.accept("CSV (comma separated)", before, " "), "");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(before) / "Trial_Balance.csv"));
}

// On a fresh program folder the Exports folder does not exist yet: the export makes it.
TEST(ReportExport, AFolderThatIsNotThereYetIsMade) {
    ExportApp e;
    export_report(e.app, sample());
    // Two levels are missing here; accept makes both.
    const std::string fresh = (e.out.path() / "Exports" / "April").string();
    EXPECT_EQ(e.accept("CSV (comma separated)", fresh, "tb"), "");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(fresh) / "tb.csv"));
    EXPECT_EQ(e.app.exports_path, fresh);
}

// A title of 300 characters (a voucher type's register, say) still gives file names that fit
// the file system, with the time stamp and the ending whole, in every format of the form.
TEST(ReportExport, LongTitlesGiveFileNamesThatFit) {
    ExportApp e;
    RTable t = sample();
    t.title = std::string(300, 'R') + " Register";
    for (const std::string format : {"Excel (.xls)", "XML (Excel 2003)", "PDF", "HTML", "CSV (comma separated)"}) {
        export_report(e.app, t);
        FormEditor* f = e.form();
        ASSERT_NE(f, nullptr);
        const std::string name = f->values["name"];
        // 250 is 255 minus the 5 characters of ".html", the longest ending. The stamp
        // "-YYYYMMDD-HHMMSS" takes 16 of them, leaving 234 R's; the " Register" part is cut away.
        EXPECT_EQ(name.size(), 255u - 5u) << name;
        EXPECT_TRUE(std::regex_search(name, std::regex("^R+-[0-9]{8}-[0-9]{6}$"))) << name;
        EXPECT_EQ(e.accept(format, e.out.path().string(), name), "") << format;
        // The written path is read back from the message, after its prefix.
        const std::string path = e.app.message_text.substr(std::string("Exported: ").size());
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_LE(std::filesystem::path(path).filename().string().size(), 255u);
        // Removed so that the next format starts without this file.
        std::filesystem::remove(path);
    }
    // A blank name: the title alone, cut to fit with the ending.
    export_report(e.app, t);
    EXPECT_EQ(e.accept("HTML", e.out.path().string(), ""), "");
    // 250 R's plus ".html" makes 255 characters.
    EXPECT_TRUE(std::filesystem::exists(e.out.path() / (std::string(250, 'R') + ".html")));
}

// A long list's rows, made up: amounts, bold and indented lines, text to escape and to keep from
// being read as a formula; and how often and how much was read.
struct LongList {
    // Held by shared_ptr because the export keeps the rows after export_report returns. read
    // captures this, so the LongList must outlive the export.
    std::shared_ptr<ReportRows> rows = std::make_shared<ReportRows>();
    int reads = 0;
    int64_t most = 0;
    explicit LongList(int64_t count) {
        rows->count = count;
        rows->read = [this](int64_t first, int64_t n) {
            ++reads;
            most = std::max(most, n);
            std::vector<RLine> out;
            for (int64_t i = first; i < std::min(first + n, rows->count); ++i) {
                // Every seventh row, from row 0, starts with "=" so it must not turn into a
                // formula. The others carry "&" and "<". Debit is empty when i is a multiple of 3
                // and credit set when a multiple of 5. The level alternates, a row is bold when i
                // is a multiple of 11, and each row carries a voucher key.
                RLine l({std::to_string(i + 1), i % 7 ? "Mehta & Sons <" + std::to_string(i) + ">" : "=Rent",
                         i % 3 ? std::to_string(i) + ",250.50" : "", i % 5 ? "" : "(-)75.00"},
                        static_cast<int>(i % 2), i % 11 == 0, "voucher:" + std::to_string(i));
                out.push_back(std::move(l));
            }
            return out;
        };
    }
    // The table as it would be held whole.
    RTable whole(const RTable& frame) const {
        RTable t = frame;
        // Reads every row in one call. This also raises reads and most, so it is called only after
        // those are checked.
        t.parts[0].rows = rows->read(0, rows->count);
        return t;
    }
};

RTable long_list_frame() {
    RTable t;
    t.title = "Day Book";
    t.subtitle = "Sharma Traders  1-Apr-26 to 31-Mar-27";
    t.key = "daybook";
    // The lazily read rows belong to this first part only; the second part and the notes keep
    // their fixed rows.
    RPart p({"Sr", "Particulars", "Debit", "Credit"}, {1, 6, 2, 2}, "clrr");
    p.set_total({"", "Total", "1,00,000.00", ""});
    RPart second({"Note"}, {1}, "l");
    second.rows = {RLine({"A part after the list"})};
    t.parts = {p, second};
    t.notes = {"Amounts in rupees"};
    return t;
}

// Every table format of a long list is written as its rows are read, a block at a time under a
// progress box, and comes out the same bytes as the file of the whole table held in memory; Esc
// stops it and leaves no file.
TEST(ReportExport, ALongListIsWrittenAsItIsReadToTheSameBytes) {
    ExportApp e;
    const RTable frame = long_list_frame();
    for (const std::string format : {"Excel (.xls)", "XML (Excel 2003)", "HTML", "CSV (comma separated)"}) {
        LongList list(4321);
        export_report(e.app, frame, list.rows);
        EXPECT_EQ(e.accept(format, e.out.path().string(), "long"), "") << format;
        // accept only starts the export; no row is read until the timer fires.
        EXPECT_EQ(list.reads, 0) << format;
        ASSERT_NE(dynamic_cast<ProgressScreen*>(e.app.top()), nullptr) << format;
        while (dynamic_cast<ProgressScreen*>(e.app.top())) e.window.fire(App::kProgressTimer);
        EXPECT_LE(list.most, 2000) << format;  // a block at a time, never the whole list
        // The reference bytes come from the table held whole in memory.
        const auto [ending, whole] = export_table_file(format, list.whole(frame), company_print_name(e.app.books));
        const std::string path = (e.out.path() / ("long" + ending)).string();
        EXPECT_EQ(e.app.message_text, "Exported: " + path) << format;
        EXPECT_TRUE(read_all(path) == whole) << format;
    }
    // The report PDF too, page for page.
    LongList list(900);
    export_report(e.app, frame, list.rows);
    EXPECT_EQ(e.accept("PDF", e.out.path().string(), "long"), "");
    while (dynamic_cast<ProgressScreen*>(e.app.top())) e.window.fire(App::kProgressTimer);
    const std::string pdf = (e.out.path() / "long.pdf").string();
    EXPECT_EQ(e.app.message_text, "Exported: " + pdf);
    EXPECT_EQ(run("qpdf --check '" + pdf + "'").status, 0);
    const RTable whole = list.whole(frame);
    const std::string from_memory = pdf_bytes([&](Page& page) { report_pages(page, e.app.books, whole); });
    // Collects 64 bytes from the start of each image stream. Together with equal sizes, this
    // stands in for comparing the PDFs byte for byte.
    auto pictures = [](const std::string& file) {
        std::vector<std::string> out;
        for (size_t at = file.find("/DCTDecode"); at != std::string::npos; at = file.find("/DCTDecode", at + 1))
            out.push_back(file.substr(file.find("stream\n", at), 64));
        return out;
    };
    EXPECT_TRUE(pictures(read_all(pdf)) == pictures(from_memory));
    EXPECT_EQ(read_all(pdf).size(), from_memory.size());

    // Esc, and Yes: nothing written, the file that was there kept.
    std::ofstream(e.out.file("kept.csv")) << "what was there";
    LongList stopped(3000);
    export_report(e.app, frame, stopped.rows);
    EXPECT_EQ(e.accept("CSV (comma separated)", e.out.path().string(), "kept"), "");
    // Escape during the progress asks whether to stop, and "y" answers yes.
    e.app.key(Key{vk::Escape, 0, false, false, false});
    e.app.key(Key{0, u'y', false, false, false});
    EXPECT_EQ(e.app.message_text, "Stopped - no file was written");
    EXPECT_EQ(read_all(e.out.file("kept.csv")), "what was there");
    // No leftover ".bexla-part" file may remain after a stopped export.
    for (const auto& entry : std::filesystem::directory_iterator(e.out.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".bexla-part", 0), std::string::npos) << entry.path();
}

TEST(ReportExport, GstrOneSwitchesFormats) {
    ExportApp e;
    export_report(e.app, sample("gstr1"));
    FormEditor* f = e.form();
    // fields[0] is the "as" choice, visible only for the gstr1 key.
    EXPECT_TRUE(f->fields[0].visible());
    EXPECT_EQ(f->values["as"], "As GST return (to file on the portal)");
    EXPECT_EQ(f->values["fmt"], "Spreadsheet - GST offline tool (.xlsx)");
    f->values["as"] = "As report";
    // on_change is called by hand, since setting values directly does not run it.
    f->on_change(*f, "as");
    EXPECT_EQ(f->values["fmt"], "Excel (.xls)");
    f->values["as"] = "As GST return (to file on the portal)";
    f->on_change(*f, "as");
    // Switching back to the GST return clears the format and offers its three choices.
    EXPECT_EQ(f->values["fmt"], "");
    EXPECT_EQ(f->fields[1].options().size(), 3u);
}

TEST(ReportExport, KeysIntoTheFormWriteAReportPdf) {
    ExportApp e;
    export_report(e.app, sample());
    FormEditor* f = e.form();
    ASSERT_NE(f, nullptr);
    TempFolder other;
    e.type("PDF");
    e.press(vk::Enter);
    EXPECT_EQ(f->values["fmt"], "PDF");
    e.type(other.path().string());
    e.press(vk::Enter);
    e.type("tb report");
    e.press(vk::Enter);
    e.type("n");
    EXPECT_EQ(f->values["open"], "No");
    // Ctrl+A accepts the form.
    e.press('A', true);
    EXPECT_EQ(e.form(), nullptr) << f->error;
    // The typed name keeps its space, and ".pdf" is added.
    const std::string path = (other.path() / "tb report.pdf").string();
    EXPECT_EQ(e.app.message_text, "Exported: " + path);
    EXPECT_EQ(e.app.exports_path, other.path().string());
    const Shell check = run("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.out;
}

TEST(ReportExport, GstrOneKeysSwitchToAReportFormat) {
    ExportApp e;
    RTable t = sample("gstr1");
    t.title = "GSTR-1";
    export_report(e.app, t);
    FormEditor* f = e.form();
    ASSERT_NE(f, nullptr);
    e.paint();
    // A gstr1 export opens with the focus on the "as" choice.
    EXPECT_EQ(f->focus_key, "as");
    e.type("As rep");
    e.press(vk::Enter);
    EXPECT_EQ(f->values["as"], "As report");
    EXPECT_EQ(f->values["fmt"], "Excel (.xls)");
    e.type("HTML");
    e.press(vk::Enter);
    e.press(vk::Enter);  // the folder as it is
    e.press(vk::Enter);  // the name as it is
    e.type("n");
    e.press('A', true);
    EXPECT_EQ(e.form(), nullptr) << f->error;
    EXPECT_EQ(e.app.message_text.rfind("Exported: " + e.out.path().string(), 0), 0u) << e.app.message_text;
    // substr(10) drops "Exported: " (10 characters), leaving the file's path.
    const Shell parsed = run("xmllint --html --noout '" + e.app.message_text.substr(10) + "'");
    EXPECT_EQ(parsed.status, 0) << parsed.out;
}

TEST(ReportExport, PdfFormatsDrawWithTheBooks) {
    ExportApp e;
    const auto pdf = export_file("PDF", sample(), e.app.books);
    EXPECT_EQ(pdf.first, ".pdf");
    EXPECT_EQ(pdf.second.rfind("%PDF-1.4", 0), 0u);
    EXPECT_EQ(export_file("HTML", sample(), e.app.books).second, report_html(sample(), e.app.books.info.name));
    // With the key "gstr3b" here, the GSTR-3B format throws instead of returning a file.
    EXPECT_THROW(export_file("PDF - FORM GSTR-3B", sample("gstr3b"), e.app.books), std::runtime_error);
}

}  // namespace

}  // namespace report_export_test
