/*
 * Implements Printers over the CUPS library and decides which implementation printers() hands out.
 * names() reads the destination list once, keeps only plain queues and moves the default one to
 * the front. print() builds an options array and creates a job, then sends the PDF into it from
 * memory or piece by piece from a file. It then finishes the job, or cancels it on failure and
 * turns the failure into CUPS's last error text. A non-null pointer given to set_printers is
 * returned in place of the CUPS object.
 */
#include "platform/printers.h"

#include <cups/cups.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

class CupsPrinters : public Printers {
public:
    std::vector<std::string> names() override {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            if (dests[i].instance) continue;  // instances are option sets of a queue listed already
            const std::string name = dests[i].name ? dests[i].name : "";
            if (name.empty()) continue;
            // Inserting at the front keeps the default queue first while the others stay in CUPS's
            // order; with no queue flagged default, that order is unchanged.
            if (dests[i].is_default) out.insert(out.begin(), name);
            else out.push_back(name);
        }
        // The names were copied into std::string above, so freeing the list here leaves out
        // intact.
        cupsFreeDests(n, dests);
        return out;
    }

    std::string print(const PrintJob& job) override {
        cups_option_t* options = nullptr;
        int n = 0;
        // cupsAddOption returns the new option count, which must be passed back in on the next
        // call and to cupsCreateJob and cupsFreeOptions.
        n = cupsAddOption("media", job.media.c_str(), n, &options);
        // IPP orientation-requested: 3 is portrait, 4 is landscape.
        n = cupsAddOption("orientation-requested", job.landscape ? "4" : "3", n, &options);
        const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, job.printer.c_str(), job.title.c_str(), n, options);
        std::string error;
        // A job id of zero or less means no job was created, so there is nothing to cancel.
        if (id <= 0) {
            error = cupsLastErrorString();
        } else if (cupsStartDocument(CUPS_HTTP_DEFAULT, job.printer.c_str(), id, job.title.c_str(), CUPS_FORMAT_PDF, 1) !=
                   HTTP_STATUS_CONTINUE) {
            error = cupsLastErrorString();
            cupsCancelJob2(CUPS_HTTP_DEFAULT, job.printer.c_str(), id, 0);
        } else {
            bool written = true;
            if (job.pdf_file.empty()) {
                written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, job.pdf.data(), job.pdf.size()) == HTTP_STATUS_CONTINUE;
            } else {
                // A long document goes from its file a piece at a time, never held whole.
                std::ifstream in(job.pdf_file, std::ios::binary);
                std::vector<char> piece(1 << 16);
                // A file that cannot be opened leaves written false: no data goes out, but the
                // document is still finished and the job then cancelled below.
                written = static_cast<bool>(in);
                while (written && in) {
                    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
                    const auto n = static_cast<size_t>(in.gcount());
                    if (n > 0)
                        written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, piece.data(), n) == HTTP_STATUS_CONTINUE;
                }
                // The loop also ends on the short read at end of file, so only reaching eof counts
                // as a full copy; a read error midway marks the job failed.
                written = written && in.eof();
            }
            const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, job.printer.c_str());
            // IPP statuses from redirection-other-site upward are error classes, so such a finish
            // also cancels the job.
            if (!written || finished >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
                error = cupsLastErrorString();
                cupsCancelJob2(CUPS_HTTP_DEFAULT, job.printer.c_str(), id, 0);
            }
        }
        cupsFreeOptions(n, options);
        // When CUPS gave no text, a fixed message is returned so a refused job never looks like
        // the empty success result.
        if (!error.empty() || id <= 0) return error.empty() ? "the queue refused the job" : error;
        return {};
    }
};

Printers* g_stand_in = nullptr;

}  // namespace

Printers& printers() {
    static CupsPrinters cups;
    // The CUPS object is built on first call and lives until exit; whatever set_printers stored
    // takes precedence while it is non-null.
    return g_stand_in ? *g_stand_in : cups;
}

void set_printers(Printers* stand_in) { g_stand_in = stand_in; }
