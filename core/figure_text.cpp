/*
 * Decides whether a table text is a figure. A text holding " | " is split there, and each side is
 * tested on its own by recursion. Any other text is cut into at most three space-separated words,
 * and it counts only when there are one or two words, the first of them holding a digit.
 */
#include "core/figure_text.h"

#include <algorithm>
#include <string_view>

namespace {

bool has_digit(std::string_view word) { return word.find_first_of("0123456789") != std::string_view::npos; }

}  // namespace

bool figure_text(std::string_view text) {
    // Two figures side by side, parted by a bar: both whole, or one of them blank.
    const size_t bar = text.find(" | ");
    if (bar != std::string_view::npos) {
        const std::string_view left = text.substr(0, bar), right = text.substr(bar + 3);
        auto blank = [](std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; };
        // A bar with nothing on either side has no figure in it.
        if (blank(left) && blank(right)) return false;
        return (blank(left) || figure_text(left)) && (blank(right) || figure_text(right));
    }
    std::string_view words[3];
    size_t count = 0, pos = 0;
    // The loop stops at a third word, so count reaches 3 only when the text has more than two
    // words.
    while (pos < text.size() && count < 3) {
        const size_t end = std::min(text.find(' ', pos), text.size());
        if (end > pos) words[count++] = text.substr(pos, end - pos);
        pos = end + 1;
    }
    // The words of "13 - Documents issued" are "13", "-" and "Documents", so count is 3 and the
    // text is no figure.
    if (count == 0 || count > 2 || !has_digit(words[0])) return false;
    if (count == 1) return true;
    // "1,200.50 Dr" is a figure. "12A Dr" is not, because 'A' falls outside the number characters.
    return words[0].find_first_not_of("0123456789,.()-%") == std::string_view::npos && words[1].size() <= 10 &&
           !has_digit(words[1]);
}
