/*
 * Sends a document to a printer the user picks. choose_printer lists the system's printers, and
 * once one is picked it closes the list and calls back with that printer's name. send_to then
 * builds a PrintJob from the company's paper settings, draws the document into PDF bytes and
 * queues it.
 */
#include "print/printer_output.h"

#include <memory>
#include <utility>

#include "app/app.h"
#include "app/menu_screen.h"
#include "print/pdf_file.h"
#include "print/print_settings.h"

PrintJob printer_job_preset(Books& books, bool report) {
    PrintJob job;
    const std::string paper = print_setting(books, "paper");
    // Any stored paper other than "A5" or "Letter" becomes "A4".
    job.media = paper == "A5" || paper == "Letter" ? paper : "A4";
    job.landscape = report && print_setting(books, "rpt_orient") == "Landscape";
    return job;
}

namespace {

void send_to(App& app, const std::string& printer, const std::string& name, const PageCallback& document,
             bool report) {
    // Without an open company no settings are read, and a fixed job with "A4" is used.
    PrintJob job = app.company_open ? printer_job_preset(app.books, report) : PrintJob{"", "", "A4", false, "", ""};
    job.printer = printer;
    job.title = name;
    PdfNotes notes;
    job.pdf = pdf_bytes(document, &notes);
    // A non-empty result means the queue refused the job; its text is not shown.
    if (!printers().print(job).empty()) {
        app.message("Printing failed", true);
        return;
    }
    app.message("Sent to printer: " + name + pdf_notes_text(notes));
}

}  // namespace

void choose_printer(App& app, const std::function<void(const std::string& printer)>& send) {
    const std::vector<std::string> names = printers().names();
    if (names.empty()) {
        app.message("No printer is set up", true);
        return;
    }
    MenuPairs rows;
    for (const std::string& printer : names) {
        // printer and send are copied into each row, so the rows still hold them after this
        // function returns.
        rows.emplace_back(printer, [&app, printer, send] {
            app.pop();  // the list closes before the job is drawn
            send(printer);
        });
    }
    app.push(MenuScreen::from_items(app, "Select Printer", rows));
}

void print_to_printer(App& app, const std::string& name, const PageCallback& document, bool report) {
    choose_printer(app, [&app, name, document, report](const std::string& printer) {
        send_to(app, printer, name, document, report);
    });
}
