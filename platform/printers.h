#pragma once
// The system's printers: their names, the default one, and handing a PDF file to one as a
// print job with the paper and orientation preset. The real ones are CUPS queues; tests put a
// recording stand-in in their place, so no test reaches a real queue.
#include <string>
#include <vector>

struct PrintJob {
    std::string printer;
    std::string title;      // the job's name in the queue
    std::string media;      // "A4", "A5" or "Letter"
    bool landscape = false;
    std::string pdf;        // the document, a whole PDF file
    std::string pdf_file;   // or, when set, the path of the PDF file, sent a piece at a time
};

class Printers {
public:
    virtual ~Printers() = default;
    // Queue names; the default one first when there is one.
    virtual std::vector<std::string> names() = 0;
    // Sends the job; empty when the queue accepted it, else what went wrong.
    virtual std::string print(const PrintJob& job) = 0;
};

// The printers in use: CUPS unless a stand-in was set.
Printers& printers();
// Puts a stand-in in place of CUPS (nullptr: CUPS again). The caller keeps it alive.
void set_printers(Printers* stand_in);
