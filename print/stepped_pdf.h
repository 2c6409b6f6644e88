#pragma once
// A long document (a year's Day Book printed, every voucher of a list) made into a PDF a piece at
// a time under a progress box: written into its file page by page as it is drawn, never held
// whole, and stopped with Esc, which leaves no file behind.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/stepped_call.h"
#include "core/whole_files.h"
#include "core/report_records.h"
#include "print/page.h"
#include "print/pdf_file.h"

class App;
class Books;

// Draws the whole document, calling `pace` with how far it has come now and then (at each block
// of rows it reads, each voucher it prints): the progress box gets its turn there.
using PacedDocument = std::function<void(Page& page, const std::function<void(int64_t done)>& pace)>;

// A long list's report pages (report_pages of the frame), its first part's rows read as they are
// laid out: three times over (the page's way, the columns, the lines), which `pace` counts.
PacedDocument list_report_pages(Books* books, RTable frame, std::shared_ptr<const ReportRows> rows);

// The document into the file at `path`, a slice at a time.
class PdfFileRun {
public:
    PdfFileRun(PacedDocument document, const std::string& path);
    // Draws on to the next pace; false once the file is whole and in its place. The document's
    // failures come out here.
    bool step();
    // Stops for good: no file is written and the path keeps what it held.
    void discard();
    int64_t done() const { return done_; }
    const std::string& path() const { return file_.target(); }
    const PdfNotes& notes() const { return notes_; }

private:
    PacedDocument document_;
    PartFile file_;
    PdfNotes notes_;
    int64_t done_ = 0;
    std::unique_ptr<SteppedCall> call_;
};

// Runs the file under the progress box titled `title`, `total` being what the document's pace
// counts to; `done` follows a finished file; a stop or a failure leaves none.
void pdf_in_steps(App& app, const std::string& title, std::shared_ptr<PdfFileRun> run, int64_t total,
                  std::function<void(PdfFileRun& run)> done);
// Saves the document as save_pdf does (in the Exports folder, opened, "PDF: " on the message line).
void save_pdf_in_steps(App& app, const std::string& title, PacedDocument document, int64_t total);
// Prints the document on a printer picked from the list, sent from its file.
void print_in_steps(App& app, const std::string& job, PacedDocument document, int64_t total, bool report);
