/*
 * Makes a PDF a piece at a time. A stepped call runs the paced document and pauses at each pace,
 * so the progress box gets control back. PdfFileRun owns the document, the part file and the
 * notes. Its step resumes the call up to the next pace, and discard ends the call before the file
 * is dropped. pdf_in_steps drives a run from the progress box. The save and print paths each build
 * a run toward their own path and act on the finished file.
 */
#include "print/stepped_pdf.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <utility>

#include <unistd.h>

#include "app/app.h"
#include "platform/printers.h"
#include "print/output_files.h"
#include "print/printer_output.h"
#include "print/report_pages.h"

PdfFileRun::PdfFileRun(PacedDocument document, const std::string& path) : document_(std::move(document)), file_(output_folder_made(path)) {
    // The whole drawing happens inside this call: each pace records how far the document has come
    // and pauses, which is where step() returns.
    call_ = std::make_unique<SteppedCall>([this](SteppedCall& call) {
        const auto pace = [this, &call](int64_t done) {
            done_ = done;
            call.pause();
        };
        pdf_pieces([this, &pace](Page& page) { document_(page, pace); }, [this] { file_.rewind(); },
                   [this](std::string_view bytes) { file_.write(bytes.data(), bytes.size()); }, &notes_);
        // Reached only once the document has drawn to its end, so the file takes its place only
        // when whole.
        file_.finish(true);
    });
}

bool PdfFileRun::step() { return call_->resume(); }

void PdfFileRun::discard() {
    call_.reset();  // the document unwinds first: nothing writes into the file after this
    file_.discard();
}

PacedDocument list_report_pages(Books* books, RTable frame, std::shared_ptr<const ReportRows> rows) {
    // report_pages takes the first part's rows from `paced`, so the frame need not keep its own
    // copy of them.
    if (!frame.parts.empty()) frame.parts[0].rows.clear();
    return [books, frame = std::move(frame), rows](Page& page, const std::function<void(int64_t)>& pace) {
        int64_t read = 0;
        ReportRows paced;
        paced.count = rows->count;
        // Each read first reports the rows read so far, then reads. With blocks of 500, the calls
        // see 0, 500, 1000 and onward across every pass over the list.
        paced.read = [&](int64_t first, int64_t n) {
            pace(read);
            std::vector<RLine> block = rows->read(first, n);
            read += static_cast<int64_t>(block.size());
            return block;
        };
        report_pages(page, *books, frame, &paced);
    };
}

void pdf_in_steps(App& app, const std::string& title, std::shared_ptr<PdfFileRun> run, int64_t total,
                  std::function<void(PdfFileRun& run)> done) {
    App* a = &app;
    a->progress(
        title,
        [run, total](App::StepState& s) {
            const bool more = run->step();
            // Both values are clamped to fit 32 bits: a total of 3,000,000,000 shows as
            // 2,147,483,647.
            s.done = static_cast<int32_t>(std::min<int64_t>(run->done(), INT32_MAX));
            s.total = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
            return more;
        },
        [run, done = std::move(done)] { done(*run); },
        [a, run] {
            // Discarding first means the partial file never reaches the path before the user is
            // told.
            run->discard();
            a->message("Stopped - no file was written", true);
        },
        "Stop making the PDF? No file will be written");
}

void save_pdf_in_steps(App& app, const std::string& title, PacedDocument document, int64_t total) {
    App* a = &app;
    auto run = std::make_shared<PdfFileRun>(std::move(document), new_pdf_path(app, title));
    pdf_in_steps(app, "PDF: " + title, run, total, [a](PdfFileRun& r) {
        shell_open(r.path());
        a->message("PDF: " + r.path() + pdf_notes_text(r.notes()));
    });
}

void print_in_steps(App& app, const std::string& job, PacedDocument document, int64_t total, bool report) {
    // The job, document and flags are captured by copy for use once a printer is picked.
    choose_printer(app, [&app, job, document, total, report](const std::string& printer) {
        // The document is drawn into a file of its own, sent from it, and removed.
        static int jobs = 0;
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("bexla-print-" + std::to_string(getpid()) + "-" + std::to_string(++jobs) + ".pdf");
        auto run = std::make_shared<PdfFileRun>(document, file.string());
        App* a = &app;
        pdf_in_steps(app, "Print: " + job, run, total, [a, printer, job, report](PdfFileRun& r) {
            // With no company open, a fixed A4 job stands in for the books' preset. Printer, title
            // and file are filled in either way.
            PrintJob sent = a->company_open ? printer_job_preset(a->books, report) : PrintJob{"", "", "A4", false, "", ""};
            sent.printer = printer;
            sent.title = job;
            sent.pdf_file = r.path();
            const std::string refused = printers().print(sent);
            std::error_code ec;
            // The temporary file goes whether or not the printer took it; a failed removal is
            // ignored through `ec`.
            std::filesystem::remove(r.path(), ec);
            if (!refused.empty()) {
                a->message("Printing failed", true);
                return;
            }
            a->message("Sent to printer: " + job + pdf_notes_text(r.notes()));
        });
    });
}
