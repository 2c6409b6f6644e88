#pragma once
// A long list report (the Day Book, a ledger's account) read a window of rows at a time in the
// order of its vouchers' dates, so opening it and moving in it cost the rows on screen rather
// than every voucher of the period.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/books.h"
#include "core/report_records.h"

// One row of a list and the key that places it: voucher date, voucher id and line number.
struct ListRow {
    int32_t date = 0;
    int64_t id = 0;
    int64_t seq = 0;
    RLine line;
    // A running figure carried from row to row, where the list has one: the row's own amount
    // and the figure after it.
    int64_t amount = 0;
    int64_t running = 0;
    // How many top-level rows of the list stand before this one, where not every row is one
    // (a voucher's detail lines under it); -1: the row's own place.
    int64_t level0 = -1;
};

class ListWindow {
public:
    ListWindow(RTable frame, int64_t count) : frame_(std::move(frame)), count_(count) {}
    virtual ~ListWindow() = default;
    ListWindow(const ListWindow&) = delete;
    ListWindow& operator=(const ListWindow&) = delete;

    // The table without its rows: title, heads, opening and closing lines, totals.
    const RTable& frame() const { return frame_; }
    int64_t count() const { return count_; }
    // The top-level rows of the whole list (each voucher's own line of a list with details).
    virtual int64_t level0_count() const { return count_; }
    // Rows [first, first + n) of the list, fewer at its end, with (when asked) how many
    // top-level rows stand before each. Rows read before are kept a while, and the books are
    // read on from the nearest of them, so moving a row or a page reads a page at most.
    std::vector<RLine> rows(int64_t first, int64_t n, std::vector<int64_t>* level0 = nullptr);
    // The same rows for a reader that goes through the list once, onward (an export, a print):
    // they are handed over instead of copied, and only the last is kept, to read on from.
    std::vector<RLine> take_rows(int64_t first, int64_t n, std::vector<int64_t>* level0 = nullptr);

protected:
    // Up to n rows after `key`, or before it (nearest first) when backwards; with no key,
    // after passing over `skip` rows from the list's first row (its last, when backwards).
    virtual std::vector<ListRow> read(const ListRow* key, bool backwards, int64_t skip, int64_t n) = 0;

private:
    void reload(int64_t first, int64_t last);
    // Holds rows [first, last) (fewer at the list's end); the held rows from `first` on, or
    // false when the books lost them meanwhile.
    bool hold(int64_t first, int64_t last);
    // rows() and take_rows().
    std::vector<RLine> give(int64_t first, int64_t n, std::vector<int64_t>* level0, bool take);
    RTable frame_;
    int64_t count_ = 0;
    std::deque<ListRow> held_;
    int64_t held_first_ = 0;
};
