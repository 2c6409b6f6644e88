#pragma once
// Printing a document on one of the system's printers.
#include <functional>
#include <string>

#include "platform/printers.h"
#include "print/page.h"

class App;
class Books;

// The job for a printer with the paper of the print settings preset: "A5", "Letter", else
// "A4"; landscape only for a report whose setting "rpt_orient" is "Landscape".
PrintJob printer_job_preset(Books& books, bool report);

// Offers the printers (the default first) in a list, "No printer is set up" when there is none;
// choosing one closes the list and hands its name to send.
void choose_printer(App& app, const std::function<void(const std::string& printer)>& send);

// Offers the printers (the default first) in a list; choosing one draws the document and
// sends it there, then shows "Sent to printer: <name>" or, when the queue refuses the job,
// "Printing failed". Leaving the list prints nothing and says nothing. The document's
// exceptions reach the caller's handler.
void print_to_printer(App& app, const std::string& name, const PageCallback& document, bool report);
