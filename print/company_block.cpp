#include "print/company_block.h"

#include <algorithm>

#include "core/books.h"
#include "print/layout_ops.h"
#include "print/output_files.h"
#include "print/print_settings.h"

std::vector<PrintLine> company_block(Books& books) {
    const CompanyInfo& info = books.info;
    std::vector<PrintLine> lines;
    // The same name as every other print: a mailing name of blanks falls back to the name.
    lines.push_back({company_print_name(books), true});
    if (print_setting_yes(books, "co_addr") && !info.address.empty()) {
        std::string text = info.address;
        if (!info.city.empty()) text += ", " + info.city;
        if (!info.pin.empty()) text += ", " + info.pin;
        lines.push_back({text, false});
    }
    if (!info.gstin.empty()) lines.push_back({"GSTIN/UIN: " + info.gstin, false});
    if (!info.state.empty()) {
        std::string text = "State Name : " + info.state;
        const std::string code = print_state_code(info.state);
        if (!code.empty()) text += ", Code : " + code;
        lines.push_back({text, false});
    }
    if (print_setting_yes(books, "co_contact")) {
        std::string text;
        if (!info.phone.empty()) text += "Contact : " + info.phone;
        if (!info.email.empty()) text += std::string(text.empty() ? "" : "  ") + "E-Mail : " + info.email;
        if (!text.empty()) lines.push_back({text, false});
    }
    return lines;
}

double box_field(Page& page, double x, double y, double width, const std::string& caption, const std::string& value) {
    page.fit_text(x + 2, y + 9, width - 4, caption, false, 7.4, 'l', false);
    CellLines lines = page.fit_cell(value, width - 4, true, 8.6);
    if (lines.lines.empty()) lines.lines.emplace_back();  // the value's place, kept when it is empty
    page.draw_cell(x + 2, y + 20, width - 4, lines, true, 'l', false, 10);
    return 26 + 10 * static_cast<double>(std::max<size_t>(lines.lines.size(), 1) - 1);
}

void party_block(PartyBox& box, const std::string& caption, const std::string& name, const std::string& address,
                 const std::string& gstin, const std::string& state) {
    Page& page = box.page;
    const double L = box.left, R = box.right;
    const std::string shown_address = box.show_address ? address : "";
    const std::string shown_gstin = box.show_gst ? gstin : "";
    const std::string shown_state = box.show_gst ? state : "";
    page.text(L + 4, box.y + 9, caption, false, 7.4, false);
    // Every text starts 4 in from the box's left line and ends 6 short of its right one: the name
    // and the address over the lines they need (a word too wide set smaller, then broken with a
    // hyphen), a GSTIN or state over the lines of the room beside its label.
    const double w = R - L - 8;
    double line_y = box.y + 20;
    const CellLines name_cell = page.fit_cell(name, w, true, 9);
    page.draw_cell(L + 3, line_y, w, name_cell, true, 'l', false, 10.5);
    line_y += 10.5 * static_cast<double>(std::max<size_t>(name_cell.lines.size(), 1));
    const CellLines address_cell = page.fit_cell(shown_address, w, false, 7.8);
    page.draw_cell(L + 3, line_y, w, address_cell, false, 'l', false, 9.6);
    line_y += 9.6 * static_cast<double>(address_cell.lines.size());
    auto labelled = [&](const char* label, const std::string& value) {
        const CellLines cell = page.fit_cell(": " + value, R - L - 74, false, 7.8);
        page.text(L + 4, line_y, label, false, 7.8, false);
        page.draw_cell(L + 69, line_y, R - L - 74, cell, false, 'l', false, 9.6);
        line_y += 9.6 * static_cast<double>(cell.lines.size());
    };
    if (!shown_gstin.empty()) labelled("GSTIN/UIN", shown_gstin);
    if (!shown_state.empty()) {
        std::string text = shown_state;
        const std::string code = print_state_code(shown_state);
        if (!code.empty()) text += ", Code : " + code;
        labelled("State Name", text);
    }
    // line_y is already the step after the last line drawn (after the name when none was).
    box.y = line_y + 2;
    page.line(L, box.y, R, box.y, 0.4);
}

namespace {

// The table closed on the page it leaves: the amounts carried forward, the column rules and
// borders down to the foot, the frame round the heading above it, "continued to page n".
void close_items_page(ItemsTable& t) {
    Page& page = t.page;
    const double H = page.height;
    if (t.carry) {
        page.line(t.left, t.y, t.right, t.y, 0.4);
        t.carry(t.y + 9, "Carried Forward");
    }
    for (size_t i = 1; i < t.xs.size(); ++i) page.line(t.xs[i], t.top, t.xs[i], H - 50, 0.4);
    page.line(t.left, t.top, t.left, H - 50, 0.6);
    page.line(t.right, t.top, t.right, H - 50, 0.6);
    page.line(t.left, H - 50, t.right, H - 50, 0.6);
    if (t.frame_top > 0) {
        // The frame round the heading above the table, as a one-page document has it.
        page.line(t.left, t.frame_top, t.right, t.frame_top, 0.7);
        page.line(t.left, t.frame_top, t.left, t.top, 0.7);
        page.line(t.right, t.frame_top, t.right, t.top, 0.7);
    }
    page.fit_text(t.left, H - 40, t.text_width, "continued to page " + std::to_string(t.page_no + 1), false, 7.5, 'r',
                  true);
}

// The next page: its head, the column heads and the amounts brought forward.
void open_items_page(ItemsTable& t) {
    Page& page = t.page;
    t.top = t.page_head ? t.page_head(t.page_no) : 46;
    items_heads(t);
    if (t.carry) {
        t.carry(t.y, "Brought Forward");
        t.y += 9;
        page.line(t.left, t.y, t.right, t.y, 0.4);
        t.y += 11;
    }
}

}  // namespace

void items_page_break(ItemsTable& t, double height) {
    // A page that carries its amounts forward keeps a row free for them.
    t.foot = t.page.height - (t.carry ? 72 : 60);
    if (!t.close) t.close = [](PageFlow& f) { close_items_page(static_cast<ItemsTable&>(f)); };
    if (!t.open) t.open = [](PageFlow& f) { open_items_page(static_cast<ItemsTable&>(f)); };
    t.need(height);
}

void items_heads(ItemsTable& t) {
    Page& page = t.page;
    page.line(t.left, t.top, t.right, t.top, 0.5);
    for (size_t i = 0; i < t.columns.size() && i < t.xs.size(); ++i) {
        const InvoiceColumn& c = t.columns[i];
        // Heads are drawn whole, smaller where a narrow paper leaves a column little room.
        page.fit_figure(t.xs[i] + 1, t.top + 9, c.width - 2, c.head, false, 7.6, 'c', false);
        if (!c.head2.empty()) page.fit_figure(t.xs[i] + 1, t.top + 18, c.width - 2, c.head2, false, 6.6, 'c', false);
    }
    page.line(t.left, t.top + 22, t.right, t.top + 22, 0.5);
    t.y = t.top + 34;
}
