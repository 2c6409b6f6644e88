#include "platform/text_fit.h"

#include <vector>

#include "platform/text_scripts.h"

namespace {

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

const std::string_view ellipsis = "\xE2\x80\xA6";  // …

}  // namespace

size_t utf8_length(std::string_view utf8) {
    size_t n = 0;
    for (char c : utf8)
        if (!continuation_byte(c)) ++n;
    return n;
}

std::string fit_text(std::string_view utf8, int width, const std::function<int(std::string_view)>& measure) {
    if (utf8.empty() || width <= 0) return {};
    if (measure(utf8) <= width) return std::string(utf8);

    // Byte offsets where each cluster after the first begins: the possible cut points, so a
    // vowel sign or a conjunct's second letter never stays behind alone.
    std::vector<size_t> cuts = cluster_starts(utf8);
    if (!cuts.empty()) cuts.erase(cuts.begin());

    auto with_ellipsis = [&](size_t bytes) {
        std::string s(utf8.substr(0, bytes));
        s += ellipsis;
        return s;
    };
    // Widths grow with the length of the start, so the longest fitting start is found by
    // halving: lo always fits (0 characters is "…" alone), hi never does.
    size_t lo = 0, hi = cuts.size() + 1;
    while (hi - lo > 1) {
        size_t mid = (lo + hi) / 2;
        if (measure(with_ellipsis(cuts[mid - 1])) <= width)
            lo = mid;
        else
            hi = mid;
    }
    return lo == 0 ? std::string(ellipsis) : with_ellipsis(cuts[lo - 1]);
}
