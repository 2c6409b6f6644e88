// Menus: rows with hotkeys from their captions, type-ahead, the arrows, the searchable list,
// the docked, full-screen and popup looks, and clicks on the rows drawn.
#include "app/menu_screen.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "app/app.h"
#include "app/painter.h"
#include "app/scroll_marks.h"
#include "app/table_columns.h"
#include "app/theme.h"
#include "core/number_text.h"
#include "core/utf16.h"

namespace {

// The cast through unsigned char keeps bytes above 127 a valid argument to std::tolower.
char lower_char(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Lowers each byte on its own, so only single-byte letters change case; the search compares both
// the captions and the typed text through it.
std::string lower_bytes(std::string s) {
    for (char& c : s) c = lower_char(c);
    return s;
}

// The screen directly below this one on the App's stack; null for the lowest or an unpushed one.
Screen* screen_below(App* app, const Screen* self) {
    if (!app) return nullptr;
    // Starts at 1 because the lowest screen has nothing below it; a screen not found on the stack
    // also gives null.
    for (size_t i = 1; i < app->screens.size(); ++i)
        if (app->screens[i].get() == self) return app->screens[i - 1].get();
    return nullptr;
}

// The UTF-16 ranges of the high and low halves of a surrogate pair.
bool is_surrogate_high(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_surrogate_low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A table row's name in its room: in the row's bold type where that shows it whole (narrowed as
// text is), else in the small bold type, else over two lines of the small type.
void draw_name_cell(Painter& p, int x, int y, int w, const std::string& text, Rgba ink) {
    // True when the text, after fitted_font's narrowing for that font, still fits in w.
    auto whole = [&](int font) { return p.text_width_in(text, p.fitted_font(text, p.device(w), font)) <= w; };
    const int font = whole(1) ? 1 : 3;
    // One line when either type shows the text whole; only when even the small type would cut it
    // is the text split by two_line_label.
    const auto [first, second] = font == 1 || whole(3) ? std::pair<std::string, std::string>{text, ""}
                                                       : two_line_label(p, text, w, 3);
    if (second.empty()) {
        p.text(x, y, w, 24, first, ink, font, 'l');
        return;
    }
    // The two lines take 12 px each, filling the 24 px row that one line would take.
    p.text(x, y, w, 12, first, ink, 3, 'l');
    p.text(x, y + 12, w, 12, second, ink, 3, 'l');
}

// --- the docked box ---

constexpr int kTitle = 30;
// The line of a mark for rows left out.
constexpr int kMark = 20;

// The heights of a row, a heading, a gap between sections, the room under the title and under
// the last row, and the margin the box keeps from the area's edges.
struct Sizes {
    int row, heading, gap, under_title, foot, margin;
};
// For example, a row takes 26 px at full size and can close up to 22.
constexpr Sizes kFull{26, 34, 10, 6, 14, 10};
// As far as they close up where the area is short.
constexpr Sizes kLeast{22, 24, 4, 4, 6, 4};

// A heading with an empty caption (the lone "#" spacer) is a gap; a heading with a caption is a
// heading.
enum class Kind { row, heading, gap };

Kind kind_of(const MenuItem& row) {
    if (!row.heading) return Kind::row;
    return row.caption.empty() ? Kind::gap : Kind::heading;
}

int size_of(Kind kind, const Sizes& s) {
    return kind == Kind::row ? s.row : kind == Kind::heading ? s.heading : s.gap;
}

// Takes a pixel at a time from each height above its least, in turn, until `excess` is gone or
// none is left to take; gives what is still in excess.
int close_up(std::vector<int*>& heights, const std::vector<int>& least, int excess) {
    // Round-robin, one pixel per height per pass: heights {26, 26} with least {22, 22} and excess
    // 3 become {25, 25} after one pass, then {24, 25}, and 0 is returned; once a pass takes
    // nothing, the remainder comes back.
    for (bool took = true; excess > 0 && took;) {
        took = false;
        for (size_t i = 0; i < heights.size() && excess > 0; ++i)
            if (*heights[i] > least[i]) {
                --*heights[i];
                --excess;
                took = true;
            }
    }
    return excess;
}

}  // namespace


void DockedMenuBox::draw(Painter& p, Rect area, int box_x, int box_w, const std::string& title,
                         const std::vector<MenuItem>& rows, int selected) {
    const int n = static_cast<int>(rows.size());
    // Every row starts as left out (-1), so a row not drawn in this paint can never match a later
    // click.
    top_.assign(rows.size(), -1);
    chosen_.assign(rows.size(), false);
    height_.assign(rows.size(), 0);
    for (int i = 0; i < n; ++i) {
        // Each row starts at its full height, and only non-heading rows can be chosen.
        height_[static_cast<size_t>(i)] = size_of(kind_of(rows[static_cast<size_t>(i)]), kFull);
        chosen_[static_cast<size_t>(i)] = !rows[static_cast<size_t>(i)].heading;
    }
    // The room under the title and the room under the last row close up along with the gaps.
    int under = kFull.under_title, foot = kFull.foot;
    auto rows_height = [&](int from, int to) {
        return std::accumulate(height_.begin() + from, height_.begin() + to, 0);
    };
    const int room = area.height();
    int first = 0, last = n, above = 0, more = 0;
    int total = kTitle + under + foot + rows_height(0, n);
    // With full margins to spare, the box is centred, unless the spare is under 22 px, in which
    // case it sits one margin below the top: room 490 with total 470 gives y = top + 10, while
    // room 500 gives top + 15.
    if (room - total >= 2 * kFull.margin) {
        y = area.top + (room - total < 22 ? kFull.margin : (room - total) / 2);
    } else {
        // The gaps close up first, then the rows.
        const int available = room - 2 * kLeast.margin;
        // Gaps holds the two rooms plus every heading and spacer; lines holds the rows that can be
        // chosen, each beside its least height.
        std::vector<int*> gaps{&under, &foot}, lines;
        std::vector<int> gaps_least{kLeast.under_title, kLeast.foot}, lines_least;
        for (int i = 0; i < n; ++i) {
            const Kind kind = kind_of(rows[static_cast<size_t>(i)]);
            (kind == Kind::row ? lines : gaps).push_back(&height_[static_cast<size_t>(i)]);
            (kind == Kind::row ? lines_least : gaps_least).push_back(size_of(kind, kLeast));
        }
        // The gaps give up what they can first, and only their leftover is taken from the rows.
        const int excess = close_up(lines, lines_least, close_up(gaps, gaps_least, total - available));
        if (excess > 0) {
            // A run of rows around the selected one, with a mark for the rows left out above it
            // and one for those below.
            auto chosen_in = [&](int from, int to) {
                int count = 0;
                for (int i = from; i < to; ++i) count += chosen_[static_cast<size_t>(i)] ? 1 : 0;
                return count;
            };
            auto run_height = [&](int from, int to) {
                return kTitle + under + foot + rows_height(from, to) + (chosen_in(0, from) > 0 ? kMark : 0) +
                       (chosen_in(to, n) > 0 ? kMark : 0);
            };
            // The run always holds the selected row, clamped into the row range.
            const int keep = std::clamp(selected, 0, n - 1);
            // The run first drops rows from the top until it fits, then grows downward while the
            // next row still fits, so the rows left out lean to those above the selection.
            last = keep + 1;
            while (first < keep && run_height(first, last) > available) ++first;
            while (last < n && run_height(first, last + 1) <= available) ++last;
            // The marks count only rows that can be chosen, so headings left out add nothing to
            // them.
            above = chosen_in(0, first);
            more = chosen_in(last, n);
        }
        // Without a run, first is 0, last is n and there are no marks, so this is just the
        // closed-up height.
        total = kTitle + under + foot + rows_height(first, last) + (above > 0 ? kMark : 0) + (more > 0 ? kMark : 0);
        // Centred in the available height, but never less than the least margin below the area's
        // top.
        y = area.top + kLeast.margin + std::max(0, (available - total) / 2);
    }
    x = box_x;
    w = box_w;
    h = total;

    p.fill(x + 3, y + 3, w, h, Theme::shadow);
    p.fill(x, y, w, h, Theme::panel);
    p.frame(x, y, w, h, Theme::accent);
    p.fill(x, y, w, kTitle, Theme::accent);
    p.text(x, y, w, kTitle, title, Theme::title_text, 1, 'c');

    // A drawing cursor that moves down row by row, starting below the title band and the closed-up
    // room under it.
    int at = y + kTitle + under;
    if (above > 0) {
        p.text(x + 18, at, w - 36, kMark, rows_above_mark(above), Theme::emphasis, 3, 'l');
        at += kMark;
    }
    for (int i = first; i < last; ++i) {
        const MenuItem& row = rows[static_cast<size_t>(i)];
        const int rh = height_[static_cast<size_t>(i)];
        top_[static_cast<size_t>(i)] = at;
        // Spacers and headings of other kinds draw nothing here, but they still take their height.
        if (kind_of(row) == Kind::heading && row.hotkey == MenuItem::kPlainHeading) {
            // The caption and its rule keep to the foot of the heading's room (the path and search
            // lines belong to the centred looks).
            p.text(x + 18, at + rh - 24, w - 36, 20, row.caption, Theme::heading, 3, 'l');
            // The rule starts 10 px after the caption ends and stops 18 px short of the right
            // edge; it is left out when the caption leaves no room.
            const int x0 = x + p.text_width(row.caption, 3) + 28, x1 = x + w - 18;
            if (x1 > x0) p.hline(x0, x1, at + rh - 14, Theme::rule);
        } else if (!row.heading) {
            const bool is_selected = i == selected;
            if (is_selected) p.fill(x + 8, at + 1, w - 16, rh - 2, Theme::selection);
            p.text_with_key(x + 40, at, w - 60, rh, row.caption, row.hotkey_at(),
                            is_selected ? Theme::selection_text : Theme::text,
                            is_selected ? Theme::selection_key : Theme::emphasis, 0, 'l');
        }
        at += rh;
    }
    if (more > 0) p.text(x + 18, at, w - 36, kMark, rows_more_mark(more), Theme::emphasis, 3, 'l');
}

// Checks only the height, using the half-open span [top, top + height) of each row that was drawn
// and can be chosen.
int DockedMenuBox::row_at(int at) const {
    for (size_t i = 0; i < top_.size(); ++i)
        if (chosen_[i] && top_[i] >= 0 && at >= top_[i] && at < top_[i] + height_[i]) return static_cast<int>(i);
    return -1;
}

MenuScreen::MenuScreen(App& a, std::string title, const MenuPairs& pairs, int standalone_flag)
    : own_title(std::move(title)), standalone(standalone_flag != 0) {
    app = &a;
    // Letters are compared in lower case, so "S" and "s" count as one letter, but the row keeps
    // the letter as the caption spells it.
    std::string taken;  // lower-case letters already given to a row
    for (const auto& [caption, action] : pairs) {
        MenuItem row;
        row.action = action;
        // A lone "#" gives an empty caption, which kind_of treats as a gap.
        if (!caption.empty() && caption[0] == '#') {
            row.heading = true;
            row.caption = caption.substr(1);
        } else {
            row.caption = caption;
            // The first ASCII letter not yet taken wins: "Sales" then "Stock" gives "S" to Sales
            // and "t" to Stock; a row with no free letter gets no hotkey from this loop.
            for (char c : caption) {
                const unsigned char u = static_cast<unsigned char>(c);
                if (u >= 128 || !std::isalpha(u)) continue;
                if (taken.find(lower_char(c)) != std::string::npos) continue;
                row.hotkey = c;
                taken += lower_char(c);
                break;
            }
        }
        items.push_back(std::move(row));
    }
    // Selection starts on the first row that is not a heading; if every row is a heading, it keeps
    // its default.
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].heading) {
            selected = static_cast<int>(i);
            break;
        }
    }
    min_width = 360;
}

std::unique_ptr<MenuScreen> MenuScreen::from_items(App& app, std::string title, const MenuPairs& pairs) {
    // Built with no pairs and as standalone; the rows go into all_items instead, and filter builds
    // items from them, so these rows get no hotkeys.
    auto menu = std::make_unique<MenuScreen>(app, std::move(title), MenuPairs{}, 1);
    menu->searchable = true;
    menu->min_width = 420;
    for (const auto& [caption, action] : pairs) {
        MenuItem row;
        row.caption = caption;
        row.action = action;
        menu->all_items.push_back(std::move(row));
    }
    menu->filter();
    return menu;
}

std::string MenuScreen::title() {
    // docked() is only true when there is a screen below, so the chain of titles is safe to call:
    // a menu "Masters" over Home reads "Home  >  Masters".
    if (docked()) return screen_below(app, this)->title() + "  >  " + own_title;
    return own_title;
}

bool MenuScreen::docked() {
    if (standalone) return false;
    Screen* below = screen_below(app, this);
    if (!below) return false;
    // Checks down through a chain of menus until a non-menu screen, which must be a non-popup
    // screen titled "Home"; a standalone menu anywhere in the chain breaks it.
    if (auto* menu = dynamic_cast<MenuScreen*>(below)) return menu->docked();
    return !below->is_popup() && below->title() == "Home";
}

void MenuScreen::run(int row) {
    if (row < 0 || row >= static_cast<int>(items.size())) return;
    // The copy keeps the callable alive even if it clears items or pops this menu; nothing of the
    // menu is touched after the call.
    const auto action = items[static_cast<size_t>(row)].action;
    if (action) action();
}

void MenuScreen::filter() {
    // Item 0 is always the search line, a pinned heading that holds the search text.
    items.clear();
    MenuItem line;
    line.caption = search;
    line.heading = true;
    line.hotkey = MenuItem::kSearchLine;
    items.push_back(line);
    const std::string wanted = lower_bytes(search);
    // An empty search finds "" in every caption, so it lists every row.
    for (const MenuItem& row : all_items)
        if (!row.heading && lower_bytes(row.caption).find(wanted) != std::string::npos) items.push_back(row);
    pinned = 1;
    // Selects the first match, or the search line itself when there is none.
    selected = items.size() > 1 ? 1 : 0;
}

std::vector<Button> MenuScreen::hints() { return {Button{"Esc", "Back", vk::Escape, false, false, true}}; }

// --- keys ---

void MenuScreen::move_selection(int step) {
    // Wraps both ways and skips headings: with n 5, i 0 and step -1, the index becomes ((-1 % 5) +
    // 5) % 5 = 4; after n tries on an all-heading list, selected is left unchanged.
    const int n = static_cast<int>(items.size());
    if (n == 0) return;
    int i = std::clamp(selected, 0, n - 1);
    for (int tries = 0; tries < n; ++tries) {
        i = ((i + step) % n + n) % n;
        if (!items[static_cast<size_t>(i)].heading) {
            selected = i;
            return;
        }
    }
}

bool MenuScreen::search_key(const Key& k) {
    const bool plain = !k.ctrl && !k.alt;
    if (k.ch != 0) {
        // Control characters are not consumed here, so whoever sent the key can handle it.
        if (k.ch < 32) return false;
        // A pair of surrogates arrives as two keys: the high half waits for the low one.
        if (is_surrogate_high(k.ch)) {
            pending_high = k.ch;
            return true;
        }
        std::u16string unit;
        // A low half with no high half waiting is appended alone, and any other character drops a
        // high half still waiting.
        if (is_surrogate_low(k.ch) && pending_high != 0) unit += pending_high;
        unit += k.ch;
        pending_high = 0;
        search += utf16_to_utf8(unit);
        filter();
        return true;
    }
    if (k.vk == vk::Back) {
        if (!plain) return false;
        pending_high = 0;
        if (!search.empty()) {
            std::u16string s = utf8_to_utf16(search);
            s.pop_back();
            // Backspace removes one code unit and then the high half before it, so a pair is
            // deleted whole.
            if (!s.empty() && is_surrogate_high(s.back())) s.pop_back();  // the rest of a pair
            search = utf16_to_utf8(s);
            filter();
        }
        return true;
    }
    if (k.vk == vk::Enter) {
        if (!plain) return false;
        // Starts at 1 because row 0 is the search line.
        if (selected >= 1 && selected < static_cast<int>(items.size())) run(selected);
        return true;
    }
    if (k.vk == vk::Down || k.vk == vk::Up) {
        if (!plain) return false;
        // Needs at least one match besides the search line; move_selection skips that line because
        // it is a heading.
        if (items.size() >= 2) move_selection(k.vk == vk::Down ? 1 : -1);
        return true;
    }
    if ((plain && k.vk == vk::Escape) || (k.ctrl && !k.alt && k.vk == 'Q')) {
        if (app) app->pop();
        return true;
    }
    // Keys with Ctrl or Alt held (other than Ctrl+Q) are not consumed, so the screens below or the
    // App still see them.
    return false;
}

bool MenuScreen::key(const Key& k) {
    if (searchable) return search_key(k);
    const bool plain = !k.ctrl && !k.alt;
    if (k.ch != 0) {
        // Characters above 127 are swallowed without effect, since hotkeys are ASCII only.
        if (k.ch > 127) return true;
        const char c = lower_char(static_cast<char>(k.ch));
        for (size_t i = 0; i < items.size(); ++i) {
            const MenuItem& row = items[i];
            // A hotkey match, in either case, selects and runs the row at once.
            if (!row.heading && row.hotkey != 0 && lower_char(row.hotkey) == c) {
                selected = static_cast<int>(i);
                run(selected);
                return true;
            }
        }
        // Without a hotkey match, the first row whose caption starts with that letter is only
        // selected, not run; a letter with no match is still consumed.
        for (size_t i = 0; i < items.size(); ++i) {
            const MenuItem& row = items[i];
            if (!row.heading && !row.caption.empty() && lower_char(row.caption[0]) == c) {
                selected = static_cast<int>(i);
                break;
            }
        }
        return true;
    }
    if (plain && (k.vk == vk::Down || k.vk == vk::Up)) {
        move_selection(k.vk == vk::Down ? 1 : -1);
        return true;
    }
    if (plain && k.vk == vk::Enter) {
        // Enter never runs a heading, even one selected by the default at construction.
        if (selected >= 0 && selected < static_cast<int>(items.size()) && !items[static_cast<size_t>(selected)].heading)
            run(selected);
        return true;
    }
    if ((plain && k.vk == vk::Escape) || (k.ctrl && !k.alt && k.vk == 'Q')) {
        if (app) app->pop();
        return true;
    }
    return false;
}

// --- drawing ---

void MenuScreen::draw(Painter& p, Rect area) {
    if (docked()) {
        draw_docked(p, area);
        return;
    }
    draw_centred(p, area);
}

void MenuScreen::draw_caption(Painter& p, const MenuItem& row, bool is_selected, int x, int y, int w, int h,
                              char align) {
    p.text_with_key(x, y, w, h, row.caption, row.hotkey_at(), is_selected ? Theme::selection_text : Theme::text,
                    is_selected ? Theme::selection_key : Theme::emphasis, 0, align);
}

void MenuScreen::draw_docked(Painter& p, Rect area) {
    p.fill(area.left, area.top, area.width(), area.height(), Theme::band);
    // The left 65 % is for the company panel, which is drawn only when at least 240 px remain
    // after margins: width 1000 gives left 650 and a panel 614 wide.
    const int left = area.width() * 65 / 100;
    if (left - 36 >= 240 && app && app->hooks.draw_company_panel)
        app->hooks.draw_company_panel(p, *app, area.left + 20, left - 36, area.top + 16, area.bottom - 16);

    const int right_w = area.width() - left;
    // The box is at least 340 wide, widens to the widest caption plus 80, and stays 24 px inside
    // the right part; it is centred there.
    int bw = 340;
    for (const MenuItem& row : items)
        if (!row.heading) bw = std::max(bw, p.text_width(row.caption, 0) + 80);
    bw = std::min(bw, right_w - 24);
    docked_box.draw(p, area, area.left + left + (right_w - bw) / 2, bw, own_title, items, selected);
    // box_x is 0 or more here, which is how click tells that this paint was docked.
    box_x = docked_box.x;
    box_y = docked_box.y;
}

void MenuScreen::draw_centred(Painter& p, Rect area) {
    // A standalone popup leaves the screen below showing around it.
    if (!standalone) p.fill(area.left, area.top, area.width(), area.height(), Theme::background);
    box_x = -1;

    const int n = static_cast<int>(items.size());
    // Rows that fit: 6 up to a height of 287, else (height - 120) / 24, so a height of 600 fits
    // 20.
    const int fit = area.height() <= 287 ? 6 : (area.height() - 120) / 24;
    const int pin = std::min(pinned, n);
    // The scrolling window leaves room for the pinned rows and the two mark lines, and is at least
    // one row.
    const int window = std::max(fit - pin - 2, 1);
    const bool all_fit = n <= fit;
    if (all_fit) {
        scroll_top = pin;
    } else {
        // Keeps the selection inside the window: with n 30, no pins, window 18 and scroll_top 0,
        // selecting row 25 gives top 8.
        int top = scroll_top;
        if (selected < pin)
            top = pin;
        else if (selected < scroll_top)
            top = selected;
        else if (selected >= scroll_top + window)
            top = selected - window + 1;
        // The top is never past n - window, so the last page stays full, and never above the
        // pinned rows.
        top = std::min(top, n - window);
        scroll_top = std::max(top, pin);
    }
    // Saved so that click can map a y back to the row drawn there.
    last_area = area;
    last_all_fit = all_fit;
    last_pinned = pin;
    last_window = window;

    int bw = min_width;
    for (const MenuItem& row : items)
        if (!row.heading) bw = std::max(bw, p.text_width(row.caption, 0) + 72);
    bw = std::min(bw, area.width() - 40);
    // Either all rows, or the pins, the window and the two mark lines; with 40 px more for the
    // title band and its margins.
    const int lines = all_fit ? n : pin + window + 2;
    const int bh = 24 * lines + 40;
    const int bx = (area.right - bw) / 2;
    const int by = area.top + 40;
    p.fill(bx + 3, by + 3, bw, bh, Theme::shadow);
    p.fill(bx, by, bw, bh, Theme::panel);
    p.frame(bx, by, bw, bh, Theme::accent);
    p.fill(bx, by, bw, 30, Theme::accent);
    p.text(bx, by, bw, 30, own_title, Theme::title_text, 1, 'c');

    auto draw_row = [&](int i, int y) {
        const MenuItem& row = items[static_cast<size_t>(i)];
        const bool sel = i == selected;
        if (row.heading && row.hotkey == MenuItem::kSearchLine) {
            p.fill(bx + 6, y + 1, bw - 12, 22, Theme::input);
            p.hline(bx + 6, bx + bw - 6, y + 23, Theme::input_line);
            p.text(bx + 18, y, bw - 36, 24, "Search:", Theme::label, 3, 'l');
            const int lw = p.text_width("Search:", 3);
            p.text(bx + lw + 26, y, std::max(bw - lw - 44, 0), 24, row.caption + "|", Theme::text, 0, 'l');
        } else if (row.heading && row.hotkey == MenuItem::kPathLine) {
            p.fill(bx + 6, y + 1, bw - 12, 22, Theme::band);
            p.text(bx + 18, y, bw - 36, 24, "Path:", Theme::label, 3, 'l');
            const int lw = p.text_width("Path:", 3);
            p.text(bx + lw + 26, y, std::max(bw - lw - 170, 0), 24, row.caption, Theme::text, 2, 'l');
            p.text(bx + bw - 150, y, 136, 24, "Alt+P to change", Theme::hint, 2, 'r');
        } else if (!row.cells.empty()) {
            // Weights come from column_weights where they are given, else 2 for the first cell and
            // 1 for each other: three cells in a box 436 wide share 400 px as 200, 100 and 100.
            int weights_sum = 0;
            std::vector<int> weights;
            for (size_t c = 0; c < row.cells.size(); ++c) {
                int w = c == 0 ? 2 : 1;
                if (c < column_weights.size()) w = column_weights[c];
                weights.push_back(w);
                weights_sum += w;
            }
            // Keeps the division below from dividing by zero when every weight is 0.
            weights_sum = std::max(weights_sum, 1);
            if (row.heading) {
                p.fill(bx + 6, y, bw - 12, 24, Theme::band);
            } else if (sel) {
                p.fill(bx + 6, y, bw - 12, 24, Theme::selection);
            }
            int x = bx + 18;
            for (size_t c = 0; c < row.cells.size(); ++c) {
                const int w = (bw - 36) * weights[c] / weights_sum;
                // The last cell is right-aligned; the others are left-aligned.
                const char align = c + 1 == row.cells.size() ? 'r' : 'l';
                if (row.heading) {
                    p.text(x, y, w - 8, 24, row.cells[c], Theme::label, 3, align);
                } else if (c == 0) {
                    // The row's name runs on over the empty cells after it (a company that
                    // cannot be opened has only its reason and its number).
                    int room = w;
                    // Only empty cells between the first and the last are added; the last cell
                    // always keeps its own room.
                    for (size_t e = 1; e + 1 < row.cells.size() && row.cells[e].empty(); ++e)
                        room += (bw - 36) * weights[e] / weights_sum;
                    draw_name_cell(p, x, y, room - 8, row.cells[c], sel ? Theme::selection_text : Theme::text);
                } else {
                    p.text(x, y, w - 8, 24, row.cells[c], sel ? Theme::selection_text : Theme::text, 2, align);
                }
                x += w;
            }
        } else if (row.heading) {
            if (!row.caption.empty()) p.text(bx + 18, y, bw - 36, 24, row.caption, Theme::heading, 3, 'l');
        } else {
            if (sel) p.fill(bx + 6, y, bw - 12, 24, Theme::selection);
            // A right-aligned caption ends 32 px before the box's right edge.
            if (row.align == 'r') draw_caption(p, row, sel, bx + 28, y, bw - 60, 24, 'r');
            else draw_caption(p, row, sel, bx + 32, y, bw - 60, 24, 'l');
        }
    };

    // Rows start 76 px below the area's top, under the 30 px title band of a box that sits 40 px
    // down; click uses the same 76.
    int y = area.top + 76;
    if (all_fit) {
        for (int i = 0; i < n; ++i, y += 24) draw_row(i, y);
    } else {
        // Pinned rows come first, then a 24 px line for the mark above, which is kept even when
        // empty, then the window, then the mark below.
        for (int i = 0; i < pin; ++i, y += 24) draw_row(i, y);
        const int above = scroll_top - pin;
        if (above > 0)
            p.text(bx + 18, y, bw - 36, 24, rows_above_mark(above), Theme::emphasis, 3, 'l');
        y += 24;
        for (int i = scroll_top; i < scroll_top + window && i < n; ++i, y += 24) draw_row(i, y);
        const int more = n - (scroll_top + window);
        if (more > 0)
            p.text(bx + 18, y, bw - 36, 24, rows_more_mark(more), Theme::emphasis, 3, 'l');
    }

    // Notes run 14 px under the box, at least 700 px wide, even past a narrower box.
    int ny = by + bh + 14;
    for (const std::string& note : notes) {
        p.text(bx, ny, std::max(bw, 700), 20, note, Theme::label, 2, 'l');
        ny += 20;
    }
}

// --- clicks ---

bool MenuScreen::click(int x, int y) {
    if (box_x >= 0) {
        // A click on the company panel side is consumed but selects nothing, as is any click that
        // misses a row.
        if (x < box_x) return true;
        const int row = docked_box.row_at(y);
        if (row >= 0) {
            selected = row;
            run(selected);
        }
        return true;
    }
    if (last_area.height() <= 0) return false;  // never drawn
    const int first = last_area.top + 76;
    if (y < first) return false;
    const int line = (y - first) / 24;
    int row = -1;
    if (last_all_fit) {
        row = line;
    } else if (line < last_pinned) {
        row = line;
    } else if (line > last_pinned && line <= last_pinned + last_window) {
        row = scroll_top + line - last_pinned - 1;
    }
    // Headings, marks and lines past the rows are not consumed.
    if (row < 0 || row >= static_cast<int>(items.size()) || items[static_cast<size_t>(row)].heading) return false;
    selected = row;
    run(row);
    return true;
}
