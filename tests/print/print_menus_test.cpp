/*
 * Drives the print menus through a PrintApp test harness. print_report, print_vouchers and
 * print_voucher_id push a FormEditor, whose values the test sets before calling on_accept. The
 * PDFs then land in the app's exports folder, where they are listed and checked with qpdf. A long
 * list prints behind a ProgressScreen advanced by the window's progress timer. Its pages are
 * compared stream by stream with pdf_bytes of the same rows held in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/form_editor.h"
#include "app/keys.h"
#include "app/popup_screens.h"
#include "core/report_records.h"
#include "core/voucher.h"
#include "print/pdf_file.h"
#include "print/print_menus.h"
#include "print/report_pages.h"
#include "tests/support/print_app.h"
#include "tests/support/recording_page.h"
#include "tests/support/shell_run.h"
#include "tests/support/two_line_voucher.h"

namespace print_menus_test {

namespace {

// Collects the option texts of every field with the given key. An absent key gives an empty list,
// which shows that a choice is not offered.
std::vector<std::string> choice_texts(const FormEditor& form, const std::string& key) {
    std::vector<std::string> out;
    for (const Field& f : form.fields)
        if (f.key == key)
            for (const Opt& o : f.options()) out.push_back(o.text);
    return out;
}

// The error_code overload turns a missing folder into an empty list instead of an exception, so
// "no file written" holds before the folder exists.
std::vector<std::filesystem::path> pdfs_in(const std::string& folder) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".pdf") out.push_back(e.path());
    return out;
}

// Every stream of a PDF file in the order written: a page's picture and contents, or its text.
std::vector<std::string> page_streams(const std::string& pdf) {
    std::vector<std::string> out;
    // Each next search starts at end + 9, which skips past "endstream"; otherwise its own tail
    // "stream\n" would be read as another stream's start. The +7 skips "stream\n" itself.
    for (size_t at = pdf.find("stream\n"); at != std::string::npos; at = pdf.find("stream\n", at)) {
        const size_t end = pdf.find("endstream", at);
        // A stream with no end stops the scan, keeping the streams already found.
        if (end == std::string::npos) break;
        out.push_back(pdf.substr(at + 7, end - at - 7));
        at = end + 9;
    }
    return out;
}

// Builds one part with a Particulars and an Amount column and a single Cash row. The selection is
// a copy of the whole table.
ReportPrint request_of(const std::string& title) {
    ReportPrint r;
    r.table.title = title;
    RPart part({"Particulars", "Amount"}, {6, 2}, "lr");
    part.rows.push_back(RLine({"Cash", "100.00"}));
    r.table.parts.push_back(part);
    r.selection = r.table;
    return r;
}

TEST(PrintReportForm, ChoicesFollowTheSelectionAndVouchers) {
    PrintApp s;
    ReportPrint r = request_of("Day Book");
    print_report(s.app, r);
    auto* form = dynamic_cast<FormEditor*>(s.app.top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title, "Print: Day Book");
    // Without a selection, only the report itself is offered, and the printer is the default
    // destination.
    EXPECT_EQ(choice_texts(*form, "what"), (std::vector<std::string>{"Report as shown"}));
    EXPECT_EQ(form->values["to"], "Printer");
    EXPECT_EQ(form->values["cfg"], "No");
    s.app.pop();

    // With a selection, voucher ids and all voucher ids set, four choices appear. With
    // selected_first on, the selected lines are the default.
    r.has_selection = true;
    r.selected_first = true;
    r.voucher_ids = {4};
    r.all_voucher_ids = {4, 5};
    print_report(s.app, r);
    form = dynamic_cast<FormEditor*>(s.app.top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title, "Print selected: Day Book");
    EXPECT_EQ(choice_texts(*form, "what"),
              (std::vector<std::string>{"Report as shown", "Selected lines (as a list)",
                                        "Selected vouchers (invoice / voucher print)",
                                        "All vouchers in the report (invoice print)"}));
    EXPECT_EQ(form->values["what"], "Selected lines (as a list)");
    // "Change print settings first" opens the settings menu and prints nothing.
    form->values["cfg"] = "Yes";
    form->on_accept(*form);
    EXPECT_EQ(s.app.top()->title(), "Print Settings");
    EXPECT_TRUE(pdfs_in(s.app.exports_path).empty());
}

// A long list the screen holds a window of: nothing of it is read until a print goes through its
// rows, which are then read a block at a time into the PDF under a progress box; Esc there
// leaves no file.
TEST(PrintReportForm, ALongListIsPrintedAsItIsReadAndEscLeavesNoFile) {
    PrintApp s;
    ReportPrint r = request_of("Day Book");  // the rows on screen
    int reads = 0;
    int64_t most = 0;
    auto rows = std::make_shared<ReportRows>();
    rows->count = 700;
    // The reader counts calls and the largest block asked for. It stops at count, so a block
    // reaching past row 700 returns fewer rows.
    rows->read = [&](int64_t first, int64_t n) {
        ++reads;
        most = std::max(most, n);
        std::vector<RLine> out;
        for (int64_t i = first; i < std::min<int64_t>(first + n, rows->count); ++i)
            out.push_back(RLine({"Row " + std::to_string(i + 1), "250.00"}));
        return out;
    };
    r.rows = rows;
    r.whole_has_vouchers = true;
    auto print_to_pdf = [&] {
        print_report(s.app, r);
        auto* form = dynamic_cast<FormEditor*>(s.app.top());
        EXPECT_NE(form, nullptr);
        if (!form) return;
        // A row source with whole_has_vouchers offers the report and all its vouchers, but not
        // selected lines.
        EXPECT_EQ(choice_texts(*form, "what"),
                  (std::vector<std::string>{"Report as shown", "All vouchers in the report (invoice print)"}));
        form->values["to"] = "PDF (preview, save or print from it)";
        form->on_accept(*form);
    };

    print_to_pdf();
    // Accepting only starts the progress screen. No row is read until its timer fires.
    EXPECT_EQ(reads, 0);
    ASSERT_NE(dynamic_cast<ProgressScreen*>(s.app.top()), nullptr);
    // Esc asks to stop and y confirms it.
    s.app.key(Key{vk::Escape, 0, false, false, false});
    s.app.key(Key{0, u'y', false, false, false});
    EXPECT_EQ(s.app.message_text, "Stopped - no file was written");
    EXPECT_TRUE(pdfs_in(s.app.exports_path).empty());

    print_to_pdf();
    while (dynamic_cast<ProgressScreen*>(s.app.top())) s.window.fire(App::kProgressTimer);
    EXPECT_LE(most, 1000);  // a block at a time, never the whole list
    const auto files = pdfs_in(s.app.exports_path);
    ASSERT_EQ(files.size(), 1u);
    // rfind(text, 0) == 0 tests that the message starts with "PDF: " and the file's path.
    EXPECT_EQ(s.app.message_text.rfind("PDF: " + files[0].string(), 0), 0u) << s.app.message_text;
    EXPECT_EQ(run("qpdf --check '" + files[0].string() + "'").status, 0);
    // The same pages, picture for picture, as the whole list printed from memory.
    RTable whole = r.table;
    // Reading all 700 rows at once builds the same table in memory for the reference print.
    whole.parts[0].rows = rows->read(0, rows->count);
    std::ifstream in(files[0], std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> pages =
        page_streams(pdf_bytes([&](Page& page) { report_pages(page, s.app.books, whole); }));
    // More than two streams means at least two pages on either path. Equal streams mean the
    // block-by-block print made the same pages in the same order.
    EXPECT_GT(pages.size(), 2u);
    EXPECT_TRUE(page_streams(written) == pages);
}

// Two PDFs with the same title, printed back to back, must get distinct names. Both start with the
// title, its space turned into an underscore.
TEST(PrintReportForm, TwoPdfsInOneSecondAndAWriteFailure) {
    PrintApp s;
    for (int i = 0; i < 2; ++i) {
        print_report(s.app, request_of("Day Book"));
        auto* form = dynamic_cast<FormEditor*>(s.app.top());
        ASSERT_NE(form, nullptr);
        form->values["to"] = "PDF (preview, save or print from it)";
        form->on_accept(*form);
        EXPECT_EQ(s.app.message_text.rfind("PDF: ", 0), 0u) << s.app.message_text;
    }
    const auto files = pdfs_in(s.app.exports_path);
    ASSERT_EQ(files.size(), 2u);  // none replaced the other, even within one second
    for (const auto& f : files) {
        EXPECT_EQ(f.filename().string().rfind("Day_Book-", 0), 0u);
        EXPECT_EQ(run("qpdf --check '" + f.string() + "'").status, 0);
    }

    // The form is gone when the write fails: the reason reaches the message line in red.
    const std::string blocked = s.dir.file("blocked");
    std::ofstream(blocked) << "a file where the folder should be";
    s.app.exports_path = blocked;
    print_report(s.app, request_of("Day Book"));
    auto* form = dynamic_cast<FormEditor*>(s.app.top());
    ASSERT_NE(form, nullptr);
    form->values["to"] = "PDF (preview, save or print from it)";
    form->on_accept(*form);
    EXPECT_TRUE(s.app.message_error);
    EXPECT_EQ(s.app.message_text, "Cannot make the folder " + blocked + ": Not a directory");
}

TEST(VoucherPrint, FormAndPagesOfSavedVouchers) {
    PrintApp s;
    Books& books = s.app.books;
    const int64_t id = save_two_line_voucher(books, "Payment", 20260415, books.ledger_by_name("Sales")->id,
                                             books.ledger_by_name("Cash")->id, 500000);
    RecordingPage p;
    // voucher_pages begins one page per id listed, so the same id twice gives two pages.
    voucher_pages(p, books, {id, id});
    int begins = 0;
    for (const auto& c : p.calls)
        if (c.op == "begin") ++begins;
    EXPECT_EQ(begins, 2);

    print_voucher_id(s.app, id);
    auto* form = dynamic_cast<FormEditor*>(s.app.top());
    ASSERT_NE(form, nullptr);
    const Voucher saved = books.load_voucher(id);
    EXPECT_EQ(form->title, "Print: Payment " + saved.number);
    // A single saved voucher's form holds only one field, the destination set below.
    EXPECT_EQ(form->fields.size(), 1u);
    form->values["to"] = "PDF (preview, save or print from it)";
    form->on_accept(*form);
    const auto files = pdfs_in(s.app.exports_path);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(run("qpdf --check '" + files[0].string() + "'").status, 0);
    // An id with no saved voucher throws instead of opening a form.
    EXPECT_THROW(print_voucher_id(s.app, 987654), std::exception);
}

TEST(PrintReportForm, LedgerReportPrintsAsALedgerAccount) {
    PrintApp s;
    ReportPrint r = request_of("Ledger: Cash");
    print_report(s.app, r);
    auto* form = dynamic_cast<FormEditor*>(s.app.top());
    ASSERT_NE(form, nullptr);
    // A title starting "Ledger:" alone does not offer the ledger formats.
    EXPECT_TRUE(choice_texts(*form, "fmt").empty());  // not a ledger report
    s.app.pop();
    // With key "ledger", a ledger id and a period, Ledger Account is offered first and is the
    // default.
    r.table.key = "ledger";
    r.table.id = s.app.books.ledger_by_name("Cash")->id;
    r.table.from = 20260401;
    r.table.to = 20270331;
    print_report(s.app, r);
    form = dynamic_cast<FormEditor*>(s.app.top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(choice_texts(*form, "fmt"), (std::vector<std::string>{"Ledger Account", "Table"}));
    EXPECT_EQ(form->values["fmt"], "Ledger Account");
    form->values["to"] = "PDF (preview, save or print from it)";
    form->on_accept(*form);
    const auto files = pdfs_in(s.app.exports_path);
    ASSERT_EQ(files.size(), 1u);
    // The file name comes from the title "Ledger: Cash".
    EXPECT_EQ(files[0].filename().string().rfind("Ledger_Cash-", 0), 0u);
    EXPECT_EQ(run("qpdf --check '" + files[0].string() + "'").status, 0);
}

TEST(VoucherPrint, ChosenVouchersPrintTogether) {
    PrintApp s;
    Books& books = s.app.books;
    // An empty selection is refused on the message line and pushes no form.
    print_vouchers(s.app, {});
    EXPECT_TRUE(s.app.message_error);
    EXPECT_EQ(s.app.message_text, "Select vouchers first (Space on a line, Ctrl+Space for all)");
    EXPECT_EQ(dynamic_cast<FormEditor*>(s.app.top()), nullptr);

    const int64_t sales = books.ledger_by_name("Sales")->id, cash = books.ledger_by_name("Cash")->id;
    const int64_t pay = save_two_line_voucher(books, "Payment", 20260415, sales, cash, 500000);
    const int64_t sale = save_two_line_voucher(books, "Sales", 20260416, cash, sales, 118000);
    print_vouchers(s.app, {pay});
    auto* form = dynamic_cast<FormEditor*>(s.app.top());
    ASSERT_NE(form, nullptr);
    // A single chosen voucher gets the same title that print_voucher_id gives.
    EXPECT_EQ(form->title, "Print: Payment " + books.load_voucher(pay).number);
    s.app.pop();

    // Two copies of the invoice and the payment once: three pages in one PDF.
    books.set_meta("prt.copies", "2");
    print_vouchers(s.app, {sale, pay});
    form = dynamic_cast<FormEditor*>(s.app.top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title, "Print: 2 vouchers");
    form->values["to"] = "PDF (preview, save or print from it)";
    form->on_accept(*form);
    const auto files = pdfs_in(s.app.exports_path);
    ASSERT_EQ(files.size(), 1u) << s.app.message_text;
    EXPECT_EQ(files[0].filename().string().rfind("2_vouchers-", 0), 0u);
    EXPECT_EQ(run("qpdf --check '" + files[0].string() + "'").status, 0);
    // --show-npages prints the page count followed by a newline.
    EXPECT_EQ(run("qpdf --show-npages '" + files[0].string() + "'").out, "3\n");
}

}  // namespace

}  // namespace print_menus_test
