#include <algorithm>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "core/dates.h"
#include "core/text_fold.h"

namespace {

// The header's company texts, taken while the books are free and reused while a
// background step holds them.
struct HeaderTexts {
    std::string name, gstin, period;
};

}  // namespace

void App::paint(Canvas& canvas) {
    Painter p(canvas, window.scale());
    const int W = static_cast<int>(canvas.width() / p.scale);
    const int H = static_cast<int>(canvas.height() / p.scale);
    const int bottom = calc_open ? H - 196 : H - 28;
    zones.clear();
    p.fill(0, 0, W, H, Theme::background);

    static HeaderTexts header;
    if (!books_held()) {
        header.name = books.info.name;
        header.gstin = trim(books.info.gstin);
        header.period = date_text(period_from) + " to " + date_text(period_to) + "   |   Current Date: " +
                        date_text(books.today);
    }

    // Header.
    const bool classic = theme == "Classic" && !dark;
    const Rgba header_text = classic ? Theme::text_on_accent_soft : Theme::text_secondary;
    p.fill(0, 0, W, 32, classic ? Theme::accent_deep : Theme::surface);
    p.fill(0, 31, W, 1, classic ? Theme::accent_deep : Theme::line);
    const char* logo = theme == "Classic" ? (dark ? "LOGOTD" : "LOGOT") : (dark ? "LOGOD" : "LOGOC");
    p.picture(12, 5, 0, 22, logo);
    p.text(44, 0, 120, 32, "Bexla ERP", classic ? Theme::text_on_accent : (dark ? Theme::accent_text : Theme::accent),
           4, 'l');
    p.text(W - 138, 0, 44, 32, "\xE2\x80\x94", header_text, 1, 'c');
    if (window.maximized()) {
        p.frame(W - 76, 13, 9, 9, header_text);
        p.frame(W - 73, 10, 9, 9, header_text);
    } else {
        p.frame(W - 75, 11, 11, 11, header_text);
    }
    p.text(W - 46, 0, 44, 32, "\xE2\x9C\x95", header_text, 1, 'c');
    zones.push_back({{W - 138, 0, W - 94, 32}, Button{"", "", -1, false, false, true}});
    zones.push_back({{W - 92, 0, W - 48, 32}, Button{"", "", -3, false, false, true}});
    zones.push_back({{W - 46, 0, W, 32}, Button{"", "", -2, false, false, true}});
    if (company_open) p.text(W - 550, 0, 404, 32, header.period, header_text, 2, 'r');

    // Which screens are drawn: from the highest one that is not a popup (or the lowest).
    // While a background step holds the books only its wait box and what lies above it are
    // drawn: the screens below would read the books.
    size_t first = 0;
    if (!screens.empty()) {
        first = screens.size() - 1;
        while (first > 0 && screens[first]->is_popup()) --first;
        if (books_held()) {
            for (size_t i = screens.size(); i-- > 0;) {
                if (dynamic_cast<WaitScreen*>(screens[i].get())) {
                    first = std::max(first, i);
                    break;
                }
            }
        }
    }

    // Title strip.
    p.fill(0, 32, W, 24, Theme::accent);
    const std::string title = screens.empty() ? std::string() : screens[first]->title();
    const int tw = title.empty() ? 0 : p.text_width(title, 1);
    int l = W / 2 - 250;
    // The title's room: up to where the name stands, or as much as it needs up to half the
    // strip, the name then giving way to it.
    auto title_room = [&] { return std::max(l - 24, std::min(tw + 4, W / 2 - 12)); };
    if (company_open) {
        const std::string gst_text = header.gstin.empty() ? "" : "GSTIN: " + header.gstin;
        const int nw = p.text_width(header.name, 1);
        const int gw = gst_text.empty() ? 0 : p.text_width(gst_text, 2) + 18;
        l = W / 2 - (nw + gw) / 2;
        // Centred where the title leaves room; otherwise the name gives way to the title: it
        // starts past the title and shortens before "Esc", the GSTIN staying whole or, where
        // it would leave the name too little, not shown.
        const int title_end = 12 + std::min(tw, title_room());
        const int x = std::max(l, title.empty() ? 12 : title_end + 24);
        const int room = W - 52 - x;
        constexpr int kLeastName = 120;
        if (nw + gw <= room) {
            p.text(x, 32, nw + 4, 24, header.name, Theme::text_on_accent, 1, 'l');
            if (gw > 0) p.text(x + nw + 18, 32, gw, 24, gst_text, Theme::text_on_accent_soft, 2, 'l');
        } else if (gw > 0 && room - gw >= kLeastName) {
            p.text(x, 32, room - gw, 24, header.name, Theme::text_on_accent, 1, 'l');
            p.text(x + room - gw + 18, 32, gw - 14, 24, gst_text, Theme::text_on_accent_soft, 2, 'l');
        } else {
            p.text(x, 32, room, 24, header.name, Theme::text_on_accent, 1, 'l');
        }
    }
    if (!title.empty()) p.text(12, 32, title_room(), 24, title, Theme::text_on_accent, 1, 'l');
    p.text(W - 40, 32, 30, 24, "Esc", Theme::text_on_accent_soft, 2, 'c');
    zones.push_back({{W - 44, 32, W, 56}, Button{"Esc", "", vk::Escape, false, false, true}});

    content_width = W - 196;

    draw_button_bar(p, W, H);

    // Hint bar.
    p.fill(0, H - 28, W, 28, Theme::surface);
    p.fill(0, H - 28, W, 1, Theme::line);
    int hints_end = 0;
    if (!screens.empty()) {
        int x = 8;
        for (const Button& b : screens.back()->hints()) {
            const int kw = p.text_width(b.key_text + ":", 3);
            const int lw = p.text_width(b.label, 2);
            p.text(x, H - 28, kw + 2, 28, b.key_text + ":", Theme::accent_text, 3, 'l');
            p.text(x + kw + 3, H - 28, lw + 4, 28, b.label, Theme::text, 2, 'l');
            zones.push_back({{x, H - 28, x + kw + lw + 10, H}, b});
            hints_end = x + kw + lw + 10;
            x += kw + lw + 26;
        }
    }

    // Message line: in the bar at the bottom, after the key hints, so it never stands over a
    // field of the screen. What does not fit there is wrapped in a box over the hints that rises
    // as far as its lines need, left of the key panel, so it is read whole; the screen's rows
    // end above the box while it shows, so it covers none of them. A message of several lines
    // stays that many times as long. While the calculator is open the box stands above its
    // panel instead, so it covers none of the calculator's figures either.
    const bool message_shown = !message_text.empty() && static_cast<int32_t>(message_until - ticks()) > 0;
    const int message_left = hints_end + 16;
    const int message_one = message_shown ? p.text_width(message_text, 1) + 40 : 0;
    const bool message_boxed = message_shown && message_one > W - 8 - message_left;
    const int message_w = W - 196 - 16;
    std::vector<std::string> message_lines;
    const int message_floor = calc_open ? H - 197 : H - 1;
    if (message_boxed)
        message_lines = p.wrap_lines(message_text, message_w - 24, 1, std::max(1, (message_floor - 62) / 20 - 1));
    const int message_h = static_cast<int>(message_lines.size()) * 20 + 6;
    const int message_y = message_floor - message_h;
    const int screens_bottom = message_boxed ? std::max(56, std::min(bottom, message_y - 2)) : bottom;
    content_height = screens_bottom - 56;

    // Screens, clipped to the screen area's rows across the whole width.
    for (size_t i = first; i < screens.size(); ++i) {
        p.clip(Rect{0, 56, W, screens_bottom});
        screens[i]->draw(p, Rect{0, 56, W - 196, screens_bottom});
        p.clear_clip();
    }

    // A wait box drawn in this frame whose work waits to be seen: the work begins after it.
    for (size_t i = first; i < screens.size(); ++i)
        if (auto* wait = dynamic_cast<WaitScreen*>(screens[i].get()); wait && wait->begin_work)
            window.post(std::exchange(wait->begin_work, {}));

    if (calc_open && hooks.draw_calculator) hooks.draw_calculator(*this, p, W, H);

    if (message_shown) {
        const Rgba back = message_error ? Theme::error_background : Theme::accent_deep;
        const Rgba edge = message_error ? Theme::error : Theme::accent_deep;
        const Rgba ink = message_error ? Theme::error : Theme::text_on_accent;
        if (!message_boxed) {
            const int x = message_left + std::max(0, (W - 196 - message_one) / 2 - message_left);
            p.fill(x, H - 27, message_one, 26, back);
            p.frame(x, H - 27, message_one, 26, edge);
            p.text(x + 8, H - 27, message_one - 16, 26, message_text, ink, 1, 'c');
        } else {
            const int n = static_cast<int>(message_lines.size());
            p.fill(8, message_y, message_w, message_h, back);
            p.frame(8, message_y, message_w, message_h, edge);
            for (int i = 0; i < n; ++i)
                p.text(20, message_y + 3 + 20 * i, message_w - 24, 20, message_lines[static_cast<size_t>(i)], ink, 1, 'l');
            // A key hint under the box is not clicked through it.
            const Rect box{8, message_y, 8 + message_w, message_y + message_h};
            std::erase_if(zones, [&](const ClickZone& z) { return overlaps(z.rect, box); });
            const uint32_t until = message_from + static_cast<uint32_t>(message_ms) * static_cast<uint32_t>(n);
            if (n > 1 && static_cast<int32_t>(until - message_until) > 0) {
                message_until = until;
                window.set_timer(kMessageTimer, static_cast<int>(until - ticks()));
            }
        }
    }
}

void App::draw_button_bar(Painter& p, int W, int H) {
    p.fill(W - 196, 56, 196, H - 84, Theme::panel);
    p.fill(W - 196, 56, 1, H - 84, Theme::line);

    std::vector<Button> own = screens.empty() ? std::vector<Button>{} : screens.back()->buttons();
    while (!own.empty() && own.back().key_text.empty() && own.back().label.empty()) own.pop_back();
    std::vector<Button> program;
    if (company_open) program.push_back({"Alt+F1", at_home() ? "Exit Company" : "Detailed", vk::F1, false, true, true});
    program.push_back({"Alt+K", "Company", 'K', false, true, true});
    program.push_back({"Alt+Y", "Data", 'Y', false, true, true});
    program.push_back({"Ctrl+N", "Calculator", 'N', true, false, true});
    program.push_back({"F1", "Help", vk::F1, false, false, true});
    std::erase_if(program, [&](const Button& b) {
        return std::any_of(own.begin(), own.end(), [&](const Button& o) { return o.key_text == b.key_text; });
    });
    const int g = static_cast<int>(program.size());

    auto entry = [&](const Button& b, int y, int h) {
        p.fill(W - 190, y, 184, h - 4, b.enabled ? Theme::surface : Theme::panel);
        const int kw = p.text_width(b.key_text + ":", 3);
        p.text(W - 184, y, kw + 2, h - 4, b.key_text + ":", b.enabled ? Theme::accent_text : Theme::text_faint, 3, 'l');
        p.text(W - 182 + kw, y, 166 - kw, h - 4, b.label, b.enabled ? Theme::text : Theme::text_faint, 2, 'l');
        if (b.enabled) zones.push_back({{W - 190, y, W - 6, y + h - 4}, b});
    };

    // Rows of 20 to 28 for the screen's entries, 26 for the program's and 10 for a gap; where
    // even the least of them would run past the panel's foot (many keys in a low window), all
    // shrink in proportion, so the last key stays inside the panel.
    int gaps = 0;
    for (const Button& b : own) gaps += b.key_text.empty() && b.label.empty() ? 1 : 0;
    const int r = static_cast<int>(own.size()) - gaps;
    int row = r > 0 ? std::clamp((H - 26 * g - 114 - 10 * gaps) / r, 20, 28) : 28;
    int gap = 10, program_row = 26;
    const int room = H - 106;  // from the first row to 36 above the window's foot, less the separator
    const int needed = r * row + gaps * gap + g * program_row;
    if (!own.empty() && needed > room && needed > 0) {
        row = row * room / needed;
        gap = gap * room / needed;
        program_row = program_row * room / needed;
    }
    int lowest = 70;
    if (!own.empty()) {
        int y = 62;
        for (const Button& b : own) {
            if (b.key_text.empty() && b.label.empty()) {
                y += gap;
                continue;
            }
            entry(b, y, row);
            y += row;
        }
        lowest = y + 8;
    }
    int y = std::max(H - 36 - program_row * g, lowest);
    p.fill(W - 186, y - 6, 176, 1, Theme::line);
    for (const Button& b : program) {
        entry(b, y, program_row);
        y += program_row;
    }
}
