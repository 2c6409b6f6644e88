#pragma once
// Cutting one line of text to a width with "…" at its end. Every canvas cuts the same way, so
// what a test records is what the screen shows.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Number of characters (code points) of UTF-8 text; a stray continuation byte counts as none.
size_t utf8_length(std::string_view utf8);

// The text as it is drawn in a box `width` device pixels wide: unchanged when it fits;
// otherwise the longest start of it (whole clusters: a letter with its marks, a conjunct)
// followed by "…" that fits, or "…" alone when not even one cluster does; empty when the
// width is 0 or less or the text is empty.
std::string fit_text(std::string_view utf8, int width, const std::function<int(std::string_view)>& measure);
