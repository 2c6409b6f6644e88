#pragma once
// A stand-in for the system's printers: named queues that record every job handed to them
// (or refuse it with a reason), put in place of CUPS for the life of the object.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/printers.h"

class RecordingPrinters : public Printers {
public:
    explicit RecordingPrinters(std::vector<std::string> queue_names) : queues(std::move(queue_names)) {
        set_printers(this);
    }
    ~RecordingPrinters() override { set_printers(nullptr); }
    RecordingPrinters(const RecordingPrinters&) = delete;
    RecordingPrinters& operator=(const RecordingPrinters&) = delete;

    std::vector<std::string> names() override { return queues; }
    std::string print(const PrintJob& job) override {
        if (!refusal.empty()) return refusal;
        jobs.push_back(job);
        // A document sent from its file is recorded as its bytes: the file goes after the job.
        if (!job.pdf_file.empty()) {
            std::ifstream in(job.pdf_file, std::ios::binary);
            jobs.back().pdf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return {};
    }

    std::vector<std::string> queues;
    std::vector<PrintJob> jobs;
    std::string refusal;  // when set, every job is refused with it
};
