#pragma once
// A table document written into its file a block of rows at a time: the first part's rows are
// read from a long list when one is given, so the whole list is never held; what an export runs
// in slices under its progress screen.
#include <cstdint>
#include <memory>
#include <string>

#include "core/report_records.h"
#include "core/whole_files.h"
#include "print/report_documents.h"

class TableFileRun {
public:
    // `table` is the document's frame; with `rows` its first part's rows come from them. Makes
    // the file's folder and temporary file at once (throws as write_file does).
    TableFileRun(std::unique_ptr<TableFormat> format, RTable table, std::shared_ptr<const ReportRows> rows,
                 const std::string& path);

    // Writes about `rows` more rows (and whatever comes between them); false once the document
    // is whole and the file is in its place.
    bool step(int64_t rows);
    // Stops for good: no file is written and the path keeps what it held.
    void discard() {
        file_.discard();
        rows_.reset();
    }
    int64_t done() const { return done_; }
    int64_t total() const { return total_; }
    const std::string& path() const { return file_.target(); }

private:
    enum class Phase { start, part_start, rows, part_end, end, finished };
    void flush();

    std::unique_ptr<TableFormat> format_;
    RTable table_;
    std::shared_ptr<const ReportRows> rows_;
    PartFile file_;
    std::string out_;
    Phase phase_ = Phase::start;
    size_t part_ = 0;
    int64_t row_ = 0;  // within the part
    int64_t done_ = 0, total_ = 0;
};
