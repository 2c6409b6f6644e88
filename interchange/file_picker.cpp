/*
 * A keyboard folder browser: open_folder normalises a path and calls list, which fills entries
 * with the folders first and then the files the current filter keeps, each group sorted without
 * regard to case. key moves selected, keeps the type-ahead prefix in typed, changes folder or
 * filter, or retires the picker and hands the chosen path to chosen. draw clamps selected and
 * top_row and writes back page, the rows that fit, so the paging keys in key use the last drawn
 * size. file_pattern_match does the filters' wildcard matching.
 */
#include "interchange/file_picker.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "app/app.h"
#include "app/painter.h"
#include "app/scroll_marks.h"
#include "app/theme.h"
#include "core/text_fold.h"
#include "core/utf16.h"

namespace fs = std::filesystem;

namespace {

// std::tolower must get a value representable as unsigned char, so the char goes through unsigned
// char first.
char fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Backtracks over the star: "*.xlsx" against "Book.XLSX" skips the star, tries each start from 0
// and succeeds at 4, where ".xlsx" equals ".XLSX" once folded.
bool match_from(const std::string& pattern, size_t p, const std::string& name, size_t n) {
    while (p < pattern.size()) {
        if (pattern[p] == '*') {
            // Runs of stars are one star; then every rest of the name is tried.
            while (p < pattern.size() && pattern[p] == '*') ++p;
            // A trailing star takes any rest of the name, an empty rest included.
            if (p == pattern.size()) return true;
            for (size_t from = n; from <= name.size(); ++from)
                if (match_from(pattern, p, name, from)) return true;
            return false;
        }
        // Pattern left over but the name is used up: "a?" against "a" fails here.
        if (n == name.size()) return false;
        if (pattern[p] != '?' && fold(pattern[p]) != fold(name[n])) return false;
        ++p;
        ++n;
    }
    // The whole name must be used: "*.xls" against "a.xlsx" fails.
    return n == name.size();
}

// Names that are equal once lowercased fall back to byte order, so "A.txt" sorts before "a.txt"
// and the order never depends on the input order.
bool name_less(const FilePicker::Entry& a, const FilePicker::Entry& b) {
    const std::string la = lower(a.name), lb = lower(b.name);
    return la != lb ? la < lb : a.name < b.name;
}

}  // namespace

// A plain "*" would also match through match_from; both are answered at once.
bool file_pattern_match(const std::string& pattern, const std::string& name) {
    // "*.*" is what the "All files" entry says: every name, a name without a dot included.
    if (pattern == "*.*" || pattern == "*") return true;
    return match_from(pattern, 0, name, 0);
}

FilePicker::FilePicker(fs::path start, std::vector<FileFilter> filters, std::function<void(const std::string&)> chosen)
    : filters(std::move(filters)), chosen(std::move(chosen)) {
    // list and draw index filters[filter_index], so an empty list gets a single "All files"
    // filter.
    if (this->filters.empty()) this->filters.push_back({"All files", "*.*"});
    open_folder(std::move(start));
}

void FilePicker::open_folder(const fs::path& to, const std::string& select) {
    std::error_code ec;
    fs::path made = fs::absolute(to, ec);
    // If the absolute form cannot be made, the given path is kept as is.
    if (ec) made = to;
    folder = made.lexically_normal();
    // "/home/x/" and "/home/x" are one folder: keep the form without the trailing separator.
    if (folder.has_relative_path() && folder.filename().empty()) folder = folder.parent_path();
    typed.clear();
    list(select);
}

void FilePicker::list(const std::string& select) {
    entries.clear();
    problem.clear();
    std::error_code ec;
    // A folder that cannot be opened leaves entries empty and puts the reason in problem.
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        problem = "Cannot read this folder: " + ec.message();
    } else {
        const std::string& pattern = filters[filter_index].pattern;
        std::vector<Entry> folders, files;
        // An error part way through keeps the entries already read and says the listing is
        // partial.
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) {
                problem = "Cannot read the whole folder: " + ec.message();
                break;
            }
            const std::string name = it->path().filename().string();
            // Hidden names stay hidden, as a desktop's open dialog keeps them.
            if (name.empty() || name[0] == '.') continue;
            // An entry whose kind cannot be read counts as a file and is listed only if the
            // pattern matches it.
            std::error_code kind_ec;
            if (it->is_directory(kind_ec)) {
                folders.push_back({name, true});
            } else if (file_pattern_match(pattern, name)) {
                files.push_back({name, false});
            }
        }
        std::sort(folders.begin(), folders.end(), name_less);
        std::sort(files.begin(), files.end(), name_less);
        entries = std::move(folders);
        entries.insert(entries.end(), files.begin(), files.end());
    }
    selected = 0;
    top_row = 0;
    // Names within one folder differ, so at most one entry matches `select`.
    for (size_t i = 0; i < entries.size(); ++i)
        if (!select.empty() && entries[i].name == select) selected = static_cast<int>(i);
}

bool FilePicker::key(const Key& k) {
    const int count = static_cast<int>(entries.size());
    const bool plain = !k.ctrl && !k.alt;
    if (k.ch != 0) {
        // Character keys with Ctrl or Alt, and control characters, are swallowed without effect.
        if (k.ctrl || k.alt || k.ch < 32) return true;
        std::string typed_char;
        // A surrogate code point cannot be written as UTF-8, so it becomes U+FFFD.
        put_utf8(typed_char, k.ch >= 0xD800 && k.ch <= 0xDFFF ? 0xFFFD : k.ch);
        // The first entry whose name begins with what was typed; a letter that fits nothing
        // starts the search afresh from that letter.
        auto find = [&](const std::string& prefix) {
            for (int i = 0; i < count; ++i)
                if (starts_with_ci(entries[static_cast<size_t>(i)].name, prefix)) return i;
            return -1;
        };
        // With "bo" typed, 'x' first tries "box"; failing that it tries "x" alone and restarts
        // typed there; if neither is found, typed and the selection stay as they were.
        int at = find(typed + typed_char);
        if (at >= 0) {
            typed += typed_char;
        } else if ((at = find(typed_char)) >= 0) {
            typed = typed_char;
        }
        if (at >= 0) selected = at;
        return true;
    }
    if (!plain) return true;
    // Every non-character key ends the type-ahead; the prefix is kept only so Backspace can
    // shorten it.
    const std::string prefix = typed;
    typed.clear();
    switch (k.vk) {
    case vk::Escape: {
        App* a = app;
        a->retire(this);
        if (a->top()) a->top()->refresh();
        return true;
    }
    case vk::Enter: {
        if (count == 0) return true;
        const Entry e = entries[static_cast<size_t>(selected)];
        if (e.folder) {
            open_folder(folder / e.name);
            return true;
        }
        // The picker goes first, so what the choice pushes stands where the picker stood.
        const std::string path = (folder / e.name).string();
        // The callback and path are copied into locals, and after retire(this) only those locals
        // are used, not the picker's members.
        auto then = chosen;
        App* a = app;
        a->retire(this);
        if (then) then(path);
        return true;
    }
    case vk::Back:
        // Backspace first shortens the prefix; with none it opens the parent and selects the
        // folder just left. At a root, which has no relative path, it does nothing.
        if (!prefix.empty()) {
            typed = prefix.substr(0, prefix.size() - 1);
        } else if (folder.has_relative_path()) {
            const std::string was = folder.filename().string();
            open_folder(folder.parent_path(), was);
        }
        return true;
    case vk::Tab:
        // Tab wraps to the first filter after the last, and the same name stays selected if the
        // new filter still lists it.
        filter_index = (filter_index + 1) % filters.size();
        list(count > 0 ? entries[static_cast<size_t>(selected)].name : std::string());
        return true;
    case vk::Down:
        selected = std::min(selected + 1, count - 1);
        break;
    case vk::Up:
        selected = selected - 1;
        break;
    case vk::PageDown:
        selected = std::min(selected + page, count - 1);
        break;
    case vk::PageUp:
        selected = selected - page;
        break;
    case vk::Home:
        selected = 0;
        break;
    case vk::End:
        selected = count - 1;
        break;
    default:
        break;
    }
    // Up and PageUp can go below zero, and Down on an empty list gives count - 1 = -1; both land
    // at 0 here.
    selected = std::max(selected, 0);
    return true;
}

std::vector<Button> FilePicker::hints() {
    return {{"Enter", "Open", vk::Enter, false, false, true},
            {"Bksp", "Up a folder", vk::Back, false, false, true},
            {"Tab", "Type of file", vk::Tab, false, false, true},
            {"Esc", "Cancel", vk::Escape, false, false, true}};
}

void FilePicker::draw(Painter& p, Rect area) {
    // The box is at most 760 by 560 and centred in the area.
    const int w = std::min(760, area.width() - 40);
    const int h = std::min(560, area.height() - 20);
    const int x = area.left + (area.width() - w) / 2, y = area.top + (area.height() - h) / 2;
    p.fill(x + 3, y + 3, w, h, Theme::shadow);
    p.fill(x, y, w, h, Theme::panel);
    p.frame(x, y, w, h, Theme::accent);
    p.fill(x, y, w, 28, Theme::accent);
    p.text(x + 12, y + 2, w - 24, 24, "Open", Theme::title_text, 1, 'l');
    p.text(x + 12, y + 34, w - 24, 20, folder.string(), Theme::text, 2, 'l');
    p.text(x + 12, y + 56, w - 24, 18, "Type of file: " + filters[filter_index].description, Theme::label, 0, 'l');
    p.hline(x + 8, x + w - 8, y + 78, Theme::rule);

    const int list_top = y + 82, row_h = 22;
    // At least one row, so page never becomes zero.
    const int rows_room = std::max(1, (y + h - 36 - list_top) / row_h);
    page = rows_room;
    const int count = static_cast<int>(entries.size());
    // With 30 entries, page 16, selected 20 and top_row 0, top_row becomes 5 so row 20 is the last
    // one shown.
    selected = std::max(0, std::min(selected, count - 1));
    if (selected < top_row) top_row = selected;
    if (selected >= top_row + page) top_row = selected - page + 1;
    top_row = std::max(0, std::min(top_row, std::max(0, count - page)));

    if (!problem.empty()) {
        p.text(x + 16, list_top, w - 32, row_h, problem, Theme::error_text, 0, 'l');
    } else if (count == 0) {
        p.text(x + 16, list_top, w - 32, row_h, "No folders or files of this type here", Theme::label, 0, 'l');
    }
    // A problem line takes the first row, so one fewer entry fits below it.
    const int first_row = problem.empty() ? 0 : 1;
    for (int r = top_row, line = first_row; r < count && line < page; ++r, ++line) {
        const Entry& e = entries[static_cast<size_t>(r)];
        const int ry = list_top + line * row_h;
        Rgba colour = e.folder ? Theme::emphasis : Theme::text;
        if (r == selected) {
            p.fill(x + 8, ry, w - 16, row_h, Theme::selection);
            colour = Theme::selection_text;
        }
        p.text(x + 16, ry, w - 32, row_h, e.folder ? e.name + "/" : e.name, colour, 0, 'l');
    }
    const std::string foot = typed.empty() ? "Enter: open   Backspace: up a folder   Tab: type of file   Esc: cancel"
                                           : "Find: " + typed;
    p.hline(x + 8, x + w - 8, y + h - 32, Theme::rule);
    // A folder longer than the box says so at the right of the foot line.
    const std::string marks = scroll_marks(top_row, std::max(0, count - (top_row + page - first_row)));
    // The marks' width is kept back from the foot text so the two do not overlap.
    const int mw = marks.empty() ? 0 : p.text_width(marks, 3) + 16;
    p.text(x + 12, y + h - 30, w - 24 - mw, 26, foot, Theme::label, 0, 'l');
    if (!marks.empty()) p.text(x + w - 12 - mw, y + h - 30, mw, 26, marks, Theme::emphasis, 3, 'r');
}
