/*
 * Writes a table export in slices. The constructor counts the rows to come. Each step walks a
 * phase machine from the format's start, through each part's head, rows and end, to the document's
 * end. Output gathers in `out_` and is flushed after each row slice and at the end, so only one
 * slice is held. The file takes its place only in the end phase.
 */
#include "print/table_file_run.h"

#include <utility>
#include <vector>

#include "print/output_files.h"

TableFileRun::TableFileRun(std::unique_ptr<TableFormat> format, RTable table, std::shared_ptr<const ReportRows> rows,
                           const std::string& path)
    : format_(std::move(format)), table_(std::move(table)), rows_(std::move(rows)), file_(output_folder_made(path)) {
    // When a reader is given, the first part counts from it; the other parts count their own rows.
    // A 10,000-row reader plus a 3-row totals part gives 13,003.
    for (size_t p = 0; p < table_.parts.size(); ++p)
        total_ += p == 0 && rows_ ? rows_->count : static_cast<int64_t>(table_.parts[p].rows.size());
}

void TableFileRun::flush() {
    file_.write(out_.data(), out_.size());
    out_.clear();
}

bool TableFileRun::step(int64_t rows) {
    int64_t budget = rows;
    // Heads, ends and starts cost no budget. Only the rows phase returns early, so part changes
    // happen within the same step.
    while (phase_ != Phase::finished) {
        switch (phase_) {
            case Phase::start:
                format_->start(out_, table_);
                phase_ = table_.parts.empty() ? Phase::end : Phase::part_start;
                break;
            case Phase::part_start:
                format_->part_start(out_, table_.parts[part_]);
                row_ = 0;
                phase_ = Phase::rows;
                break;
            case Phase::rows: {
                // A spent budget ends the step here after flushing. The next call comes back to
                // this phase with row_ where it stopped.
                if (budget <= 0) {
                    flush();
                    return true;
                }
                const RPart& part = table_.parts[part_];
                if (part_ == 0 && rows_) {
                    // At most `budget` rows are read from row_, and a row_ at or past the count
                    // reads none.
                    const std::vector<RLine> block = row_ < rows_->count ? rows_->read(row_, budget) : std::vector<RLine>();
                    for (const RLine& l : block) format_->row(out_, part, l);
                    row_ += static_cast<int64_t>(block.size());
                    done_ += static_cast<int64_t>(block.size());
                    budget -= static_cast<int64_t>(block.size());
                    // The list may have grown shorter since it was counted: its end is where it ends.
                    if (block.empty() || row_ >= rows_->count) phase_ = Phase::part_end;
                } else {
                    const auto size = static_cast<int64_t>(part.rows.size());
                    // With a budget of 100 and 30 rows left, this writes 30 and carries 70 on to
                    // later parts in this step.
                    for (; row_ < size && budget > 0; ++row_, ++done_, --budget)
                        format_->row(out_, part, part.rows[static_cast<size_t>(row_)]);
                    if (row_ >= size) phase_ = Phase::part_end;
                }
                flush();
                break;
            }
            case Phase::part_end:
                format_->part_end(out_, table_.parts[part_]);
                // After the last part the document moves to its end.
                phase_ = ++part_ < table_.parts.size() ? Phase::part_start : Phase::end;
                break;
            case Phase::end:
                format_->end(out_, table_);
                flush();
                // The last flush comes first so the file holds everything before it takes its
                // place.
                file_.finish(true);
                phase_ = Phase::finished;
                rows_.reset();  // the list's reader and what it holds go now, not with the screen
                break;
            case Phase::finished: break;
        }
    }
    // Once finished the loop is skipped, so later calls return false at once.
    return false;
}
