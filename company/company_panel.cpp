/*
 * Draws the company panel: a period box at the top and a business box near the bottom. Each box is
 * a titled, shaded block with an optional big line, an optional wrapped small text, and
 * label/value pairs two to a row. panel_box_base gives the height a box needs above its pairs, so
 * draw_company_panel can place the business box before drawing it. panel_box moves y past what it
 * drew, so boxes stack.
 */
#include "company/company_panel.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "core/dates.h"
#include "core/text_fold.h"

// Joins the non-blank trimmed parts with ", ". For example, "12 Lake Rd", an empty city, "Kerala"
// and "682001" give "12 Lake Rd, Kerala, 682001".
std::string panel_address_line(const CompanyInfo& c) {
    std::string out;
    for (const std::string* part : {&c.address, &c.city, &c.state, &c.pin}) {
        const std::string t = trim(*part);
        if (t.empty()) continue;
        if (!out.empty()) out += ", ";
        out += t;
    }
    return out;
}

std::string weekday_name(int date) {
    static const char* const names[] = {"Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday"};
    // Day 0 (1 January 1970) was a Thursday.
    const int d = date_to_days(date) % 7;
    return names[d < 0 ? d + 7 : d];
}

// The height is 42 with no text, 62 for a one-line small text, and 80 when that text is too wide
// or breaks; a big line adds 28. A name with a short address gives 90.
int panel_box_base(Painter& p, int w, const std::string& big, const std::string& small) {
    int h0 = 42;
    // The small text takes two lines when it is wide or holds a line break.
    if (!small.empty())
        h0 = small.find_first_of("\r\n") == std::string::npos && p.text_width(small, 2) < w - 39 ? 62 : 80;
    if (!big.empty()) h0 += 28;
    return h0;
}

void panel_box(Painter& p, int x, int w, int& y, const std::string& title, const std::string& big,
               const std::string& small, const PanelPairs& pairs, int value_font) {
    p.text(x, y, w, 20, title, Theme::label, 3, 'l');
    y += 22;
    // The number of pair rows is rounded up; 4 pairs with no texts give a height of 42 + 84 - 18 =
    // 108.
    const int rows = (static_cast<int>(pairs.size()) + 1) / 2;
    const int height = panel_box_base(p, w, big, small) + 42 * rows - 18;
    p.fill(x, y, w, height, Theme::panel);
    p.fill(x, y, 4, height, Theme::accent);
    int t = y + 10;
    if (!big.empty()) {
        p.text(x + 20, t, w - 40, 26, big, Theme::emphasis, 4, 'l');
        t = y + 38;
    }
    if (!small.empty()) {
        const int lines = p.wrap_text(x + 20, t, w - 40, 18, 2, small, Theme::label, 2);
        t += lines * 18 + 2;
    }
    if (!big.empty() || !small.empty()) {
        p.hline(x + 20, x + w - 20, t + 2, Theme::rule);
        t += 8;
    }
    // Pairs fill two columns of half the inner width, odd indexes on the right.
    const int c = (w - 40) / 2;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const int px = x + 20 + (i % 2 == 1 ? c : 0);
        const int py = t + static_cast<int>(i / 2) * 42;
        p.text(px, py, c - 12, 16, pairs[i].first, Theme::label, 3, 'l');
        p.text(px, py + 17, c - 12, 22, pairs[i].second, Theme::text, value_font, 'l');
    }
    // y ends 16 below the last pair row, where the next box may begin.
    y = t + 42 * rows + 16;
}

void draw_company_panel(Painter& p, App& app, int x, int width, int top, int bottom) {
    const CompanyInfo& c = app.books.info;
    const std::string address = panel_address_line(c);

    // The registration type falls back from the one in force today, to the stored type, to
    // "Regular".
    std::string reg = app.books.reg_type(app.books.today);
    if (reg.empty()) reg = c.gst_reg_type;
    if (reg.empty()) reg = "Regular";
    if (c.gst_from != 0) reg += "  (from " + date_text(c.gst_from) + ")";

    // COALESCE turns an empty voucher table into 0, which shows as "No Vouchers Entered".
    const int64_t last = app.books.db.scalar("SELECT COALESCE(MAX(date),0) FROM vouchers");
    const std::string today = weekday_name(app.books.today) + ", " + date_text(app.books.today);

    int y = top;
    panel_box(p, x, width, y, "CURRENT PERIOD", "", "",
              {{"CURRENT PERIOD", date_text(app.period_from) + " to " + date_text(app.period_to)},
               {"CURRENT DATE", today},
               {"BOOKS BEGINNING FROM", date_text(c.books_from)},
               {"DATE OF LAST ENTRY", last == 0 ? "No Vouchers Entered" : date_text(static_cast<int32_t>(last))}},
              1);

    auto or_dash = [](const std::string& v) { return v.empty() ? std::string("-") : v; };
    const PanelPairs business = {
        {"GSTIN", or_dash(c.gstin)}, {"GST TYPE", reg},           {"MOBILE / PHONE", or_dash(c.phone)},
        {"E-MAIL", or_dash(c.email)}, {"STATE", or_dash(c.state)}, {"PAN", or_dash(c.pan)},
    };
    const int rows = (static_cast<int>(business.size()) + 1) / 2;
    // The business box's top is worked back from bottom using its base height, its three pair rows
    // and the 16 gap.
    int by = bottom - (panel_box_base(p, width, c.name, address) + 42 * rows + 16);
    // Never over the period box: a short column pushes the business box down instead.
    by = std::max(by, y + 8);
    panel_box(p, x, width, by, "BUSINESS DETAILS", c.name, address, business, 0);
}
