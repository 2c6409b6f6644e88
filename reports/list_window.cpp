#include "reports/list_window.h"

#include <algorithm>

namespace {

constexpr int64_t kPage = 128;      // rows read at a time
constexpr int64_t kHeld = 8 * kPage;  // rows kept at most

}  // namespace

void ListWindow::reload(int64_t first, int64_t last) {
    held_.clear();
    // From whichever end is nearer: the rows passed over are fewer.
    if (first <= count_ - last) {
        std::vector<ListRow> got = read(nullptr, false, first, std::max(last - first, kPage));
        held_first_ = first;
        for (ListRow& r : got) held_.push_back(std::move(r));
    } else {
        std::vector<ListRow> got = read(nullptr, true, count_ - last, std::max(last - first, kPage));
        held_first_ = last - static_cast<int64_t>(got.size());
        for (ListRow& r : got) held_.push_front(std::move(r));
    }
}

bool ListWindow::hold(int64_t first, int64_t last) {
    const int64_t held_end = held_first_ + static_cast<int64_t>(held_.size());
    if (held_.empty() || last < held_first_ - kPage || first > held_end + kPage) {
        reload(first, last);
    } else {
        while (held_first_ + static_cast<int64_t>(held_.size()) < last) {
            const int64_t want = std::max(kPage, last - held_first_ - static_cast<int64_t>(held_.size()));
            std::vector<ListRow> got = read(&held_.back(), false, 0, want);
            if (got.empty()) break;
            for (ListRow& r : got) held_.push_back(std::move(r));
        }
        while (held_first_ > first) {
            std::vector<ListRow> got = read(&held_.front(), true, 0, std::max(kPage, held_first_ - first));
            if (got.empty()) break;
            held_first_ -= static_cast<int64_t>(got.size());
            for (ListRow& r : got) held_.push_front(std::move(r));
        }
    }
    // Keep the rows nearest the ones asked for.
    while (static_cast<int64_t>(held_.size()) > kHeld && held_first_ < first - kPage) {
        held_.pop_front();
        ++held_first_;
    }
    while (static_cast<int64_t>(held_.size()) > kHeld &&
           held_first_ + static_cast<int64_t>(held_.size()) > last + kPage)
        held_.pop_back();

    // Rows gone from the books since the count was taken leave a gap: read the place afresh.
    if (held_first_ > first || held_first_ + static_cast<int64_t>(held_.size()) <= first) reload(first, last);
    return held_first_ <= first;
}

std::vector<RLine> ListWindow::rows(int64_t first, int64_t n, std::vector<int64_t>* level0) {
    return give(first, n, level0, false);
}

std::vector<RLine> ListWindow::take_rows(int64_t first, int64_t n, std::vector<int64_t>* level0) {
    return give(first, n, level0, true);
}

std::vector<RLine> ListWindow::give(int64_t first, int64_t n, std::vector<int64_t>* level0, bool take) {
    if (level0) level0->clear();
    first = std::clamp<int64_t>(first, 0, count_);
    const int64_t last = std::min(first + std::max<int64_t>(n, 0), count_);
    if (last <= first || !hold(first, last)) return {};
    std::vector<RLine> out;
    const int64_t to = std::min(last, held_first_ + static_cast<int64_t>(held_.size()));
    out.reserve(static_cast<size_t>(to - first));
    for (int64_t i = first; i < to; ++i) {
        ListRow& r = held_[static_cast<size_t>(i - held_first_)];
        // The last row handed over stays whole: it is the row the next read goes on from.
        out.push_back(take && i + 1 < to ? std::move(r.line) : r.line);
        if (level0) level0->push_back(r.level0 >= 0 ? r.level0 : i);
    }
    // Of the rows handed over only the last is kept; rows read past them stay for the next.
    while (take && held_first_ < to - 1) {
        held_.pop_front();
        ++held_first_;
    }
    return out;
}
