#pragma once
// The rules every printed page keeps, checked on what a recording page drew: no text under the
// least size, nothing past the foot, the paper's edges or a frame, no text over another or
// across a rule, nothing cut with ".." or shortened with "…", no word broken without a hyphen,
// and the carried amounts of one page brought forward on the next.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "print/page.h"
#include "tests/support/recording_page.h"

// The calls of each page, in order. Calls before the first begin belong to a page the caller
// began (a layout drawn between the caller's begin_page and end_page).
inline std::vector<std::vector<RecordingPage::Call>> pages_of(const RecordingPage& p) {
    std::vector<std::vector<RecordingPage::Call>> pages;
    for (const RecordingPage::Call& c : p.calls) {
        if (c.op == "begin") {
            pages.emplace_back();
        } else if (c.op != "end") {
            if (pages.empty()) pages.emplace_back();
            pages.back().push_back(c);
        }
    }
    return pages;
}

// The pages (from 1) on which a text starting so is drawn, each once.
inline std::vector<int> pages_starting(const RecordingPage& p, const std::string& start) {
    std::vector<int> out;
    int page = 0;
    for (const RecordingPage::Call& c : p.calls) {
        if (c.op == "begin") ++page;
        if (c.op == "text" && c.text.rfind(start, 0) == 0 && (out.empty() || out.back() != page)) out.push_back(page);
    }
    return out;
}

// The texts of one page (from 1).
inline std::vector<std::string> page_texts(const RecordingPage& p, size_t page) {
    std::vector<std::string> out;
    const auto pages = pages_of(p);
    if (page >= 1 && page <= pages.size())
        for (const RecordingPage::Call& c : pages[page - 1])
            if (c.op == "text") out.push_back(c.text);
    return out;
}

// Texts set smaller than any page allows.
inline std::vector<std::string> texts_below_least_size(const RecordingPage& p) {
    std::vector<std::string> out;
    for (const RecordingPage::Call& c : p.texts())
        if (c.size < kLeastTextSize - 1e-9) out.push_back(c.text + " at " + std::to_string(c.size));
    return out;
}

// Texts and rules that reach below the foot (a y) or out of the paper.
inline std::vector<std::string> drawn_outside(RecordingPage& p, double foot) {
    std::vector<std::string> out;
    for (const RecordingPage::Call& c : p.calls) {
        if (c.op == "text") {
            const double right = c.x + p.text_width(c.text, c.bold, c.size);
            if (c.y > foot + 1e-9 || c.x < 0 || right > p.width + 1e-9 || c.y - c.size < 0)
                out.push_back(c.text + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        } else if (c.op == "line") {
            if (std::max(c.y, c.y2) > foot + 1e-9 || std::min(c.x, c.x2) < 0 || std::max(c.x, c.x2) > p.width + 1e-9)
                out.push_back("line at " + std::to_string(c.x) + "," + std::to_string(c.y));
        }
    }
    return out;
}

// Texts whose right end passes a frame's right line at x.
inline std::vector<std::string> texts_past(RecordingPage& p, double x) {
    std::vector<std::string> out;
    for (const RecordingPage::Call& c : p.calls)
        if (c.op == "text" && c.x + p.text_width(c.text, c.bold, c.size) > x + 1e-9)
            out.push_back(c.text + " to " + std::to_string(c.x + p.text_width(c.text, c.bold, c.size)));
    return out;
}

// Texts of one page whose boxes (advance width by cap height and descent) cross another's.
inline std::vector<std::string> overlapping_texts(RecordingPage& p) {
    std::vector<std::string> out;
    for (const auto& page : pages_of(p)) {
        std::vector<const RecordingPage::Call*> texts;
        for (const RecordingPage::Call& c : page)
            if (c.op == "text" && !c.text.empty()) texts.push_back(&c);
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const RecordingPage::Call& a = *texts[i];
                const RecordingPage::Call& b = *texts[j];
                const double ax2 = a.x + p.text_width(a.text, a.bold, a.size);
                const double bx2 = b.x + p.text_width(b.text, b.bold, b.size);
                const bool across = std::min(ax2, bx2) - std::max(a.x, b.x) > 0.1;
                const bool down = std::min(a.y + 0.2 * a.size, b.y + 0.2 * b.size) -
                                      std::max(a.y - 0.7 * a.size, b.y - 0.7 * b.size) >
                                  0.1;
                if (across && down) out.push_back("\"" + a.text + "\" and \"" + b.text + "\"");
            }
    }
    return out;
}

// Texts crossed by an upright rule of their page (a column's or a box's line running through
// the letters), each with the rule's x.
inline std::vector<std::string> texts_across_rules(RecordingPage& p) {
    std::vector<std::string> out;
    for (const auto& page : pages_of(p))
        for (const RecordingPage::Call& t : page) {
            if (t.op != "text" || t.text.empty()) continue;
            const double right = t.x + p.text_width(t.text, t.bold, t.size);
            const double top = t.y - 0.7 * t.size, bottom = t.y + 0.2 * t.size;
            for (const RecordingPage::Call& r : page)
                if (r.op == "line" && std::abs(r.x - r.x2) < 1e-9 && r.x > t.x + 0.1 && r.x < right - 0.1 &&
                    std::min(bottom, std::max(r.y, r.y2)) - std::max(top, std::min(r.y, r.y2)) > 0.1) {
                    out.push_back("\"" + t.text + "\" across the rule at " + std::to_string(r.x));
                    break;
                }
        }
    return out;
}

// Texts cut with two dots where their room ended ("Polyoxyethylene..", "31-Mar-..").
inline std::vector<std::string> cut_texts(const RecordingPage& p) {
    std::vector<std::string> out;
    for (const RecordingPage::Call& c : p.texts())
        if (c.text.find("..") != std::string::npos) out.push_back(c.text);
    return out;
}

// The texts drawn on the line of a caption (same page, same baseline), the caption left out.
inline std::vector<std::string> row_beside(const std::vector<RecordingPage::Call>& page, const std::string& caption) {
    std::vector<std::string> row;
    for (const RecordingPage::Call& c : page)
        if (c.op == "text" && c.text == caption)
            for (const RecordingPage::Call& d : page)
                if (d.op == "text" && std::abs(d.y - c.y) < 1e-9 && &d != &c) row.push_back(d.text);
    return row;
}

// Whether the text is drawn whole: as one text, or as texts drawn one after another that join
// into it with blanks (a name or head wrapped over lines), or, after a line ending with a hyphen,
// straight on: a word broken between its letters with the hyphen added at the break ("Manufac-",
// "turing"), or at a hyphen of its own ("MACHINE-", "TOOLS"). A word broken without a hyphen
// ("Manufa", "cturing") is not drawn whole. Blanks are read as a person reads them: a run of
// them as one, and none at either end of a line.
inline bool printed_whole(const std::vector<std::string>& drawn, const std::string& text) {
    auto folded = [](const std::string& s) {
        std::string out;
        for (char ch : s)
            if (ch != ' ' || (!out.empty() && out.back() != ' ')) out += ch;
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    };
    const std::string whole = folded(text);
    std::vector<std::string> texts;
    for (const std::string& t : drawn) texts.push_back(folded(t));
    enum class Join { blank, either, straight };
    // Whether the texts from k on go on with the whole from `at`, the first joined as `join` says.
    std::function<bool(size_t, size_t, Join)> goes_on = [&](size_t k, size_t at, Join join) {
        if (at == whole.size()) return true;
        if (k >= texts.size() || texts[k].empty()) return false;
        const std::string& t = texts[k];
        const bool hyphen = t.back() == '-';
        for (const std::string& sep : {std::string(" "), std::string()}) {
            if ((sep.empty() && join == Join::blank) || (!sep.empty() && join == Join::straight)) continue;
            // As drawn (a hyphen the word's own, or none), or without an added hyphen.
            if (whole.compare(at, sep.size() + t.size(), sep + t) == 0 &&
                goes_on(k + 1, at + sep.size() + t.size(), hyphen ? Join::either : Join::blank))
                return true;
            const std::string cut = t.substr(0, t.size() - 1);
            if (hyphen && !cut.empty() && whole.compare(at, sep.size() + cut.size(), sep + cut) == 0 &&
                at + sep.size() + cut.size() < whole.size() &&
                goes_on(k + 1, at + sep.size() + cut.size(), Join::straight))
                return true;
        }
        return false;
    };
    for (size_t k = 0; k < texts.size(); ++k)
        if (!texts[k].empty() && whole.rfind(texts[k].substr(0, texts[k].size() - (texts[k].back() == '-')), 0) == 0 &&
            goes_on(k, 0, Join::either))
            return true;
    return false;
}

// Texts shortened with "…": on paper nothing is.
inline std::vector<std::string> shortened_texts(const RecordingPage& p) {
    std::vector<std::string> out;
    for (const RecordingPage::Call& c : p.texts())
        if (c.text.find("\u2026") != std::string::npos) out.push_back(c.text);
    return out;
}

// Lines that end in a number broken with a hyphen ("3001234567-"): a figure is never broken, it is
// set smaller.
inline std::vector<std::string> broken_figures(const RecordingPage& p) {
    std::vector<std::string> out;
    for (const RecordingPage::Call& c : p.texts()) {
        if (c.text.size() < 2 || c.text.back() != '-') continue;
        const size_t blank = c.text.rfind(' ');
        const std::string piece = c.text.substr(blank == std::string::npos ? 0 : blank + 1);
        if (piece.find_first_not_of("0123456789,.-") == std::string::npos && piece.find_first_of("0123456789") == 0)
            out.push_back(c.text);
    }
    return out;
}

// Lines that open with one of the words and go on after it (a unit parted from its quantity at
// the line before's end: "Nos @ 12.50", "Kg Bag"); a cell holding the word alone is no fault.
inline std::vector<std::string> texts_opening_with(const RecordingPage& p, const std::vector<std::string>& words) {
    std::vector<std::string> out;
    for (const RecordingPage::Call& c : p.texts())
        for (const std::string& word : words)
            if (c.text.starts_with(word + " ")) out.push_back(c.text);
    return out;
}

// A voucher's line in the Day Book or a register as report_pages draws it: its date in the first
// column.
inline bool day_book_voucher_line(const RecordingPage::Call& c) {
    return c.op == "text" && c.x < 40 && c.text.size() >= 9 && c.text.size() <= 10 &&
           std::count(c.text.begin(), c.text.end(), '-') == 2;
}

// A voucher's line in a ledger account: its serial number at the left.
inline bool account_voucher_line(const RecordingPage::Call& c) {
    return c.op == "text" && c.x == 34 && !c.text.empty() &&
           c.text.find_first_not_of("0123456789") == std::string::npos;
}

// Pages (from 1) whose body ends with a line that heads lines going on over the next page (a
// voucher's line left at the foot with its entries on the next): the last line above `foot` (the
// footer left out) holds a text `is_head` tells. The last page is no such page.
inline std::vector<int> pages_ending_with_a_head(const RecordingPage& p, double foot,
                                                 const std::function<bool(const RecordingPage::Call&)>& is_head) {
    std::vector<int> out;
    const auto pages = pages_of(p);
    for (size_t n = 0; n + 1 < pages.size(); ++n) {
        double last = -1;
        for (const RecordingPage::Call& c : pages[n])
            if (c.op == "text" && c.y < foot) last = std::max(last, c.y);
        for (const RecordingPage::Call& c : pages[n])
            if (c.op == "text" && std::abs(c.y - last) < 1e-9 && is_head(c)) {
                out.push_back(static_cast<int>(n + 1));
                break;
            }
    }
    return out;
}

// Pages (from 1) that hold no text `is_line` tells (a page of a ledger account with no voucher
// line on it, only what opens a page and the closing block).
inline std::vector<int> pages_without(const RecordingPage& p,
                                      const std::function<bool(const RecordingPage::Call&)>& is_line) {
    std::vector<int> out;
    const auto pages = pages_of(p);
    for (size_t n = 0; n < pages.size(); ++n)
        if (std::none_of(pages[n].begin(), pages[n].end(),
                         [&](const RecordingPage::Call& c) { return c.op == "text" && is_line(c); }))
            out.push_back(static_cast<int>(n + 1));
    return out;
}

// What any document breaks of the rules that hold on every page whatever its layout: text under
// the least size, out of the paper, over another text or across an upright rule, cut or
// shortened, a figure broken over lines. Each fault is named with the rule.
inline std::vector<std::string> page_faults(RecordingPage& p) {
    std::vector<std::string> out;
    auto add = [&out](const char* rule, const std::vector<std::string>& found) {
        for (const std::string& f : found) out.push_back(std::string(rule) + ": " + f);
    };
    add("below the least size", texts_below_least_size(p));
    add("out of the paper", drawn_outside(p, p.height));
    add("over another", overlapping_texts(p));
    add("across a rule", texts_across_rules(p));
    add("cut", cut_texts(p));
    add("shortened", shortened_texts(p));
    add("figure broken", broken_figures(p));
    return out;
}
