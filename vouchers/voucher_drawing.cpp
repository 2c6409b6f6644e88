// What the voucher screen draws besides its cells: the type badge, weekday and balance lines,
// the column heads, the item decorations, the GST details beside the ledger lines and the
// totals band at the bottom. Drawing never raises for bad input: unknown masters leave their
// part of a text empty and texts that are not numbers count as 0.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <map>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "app/typed_date.h"
#include "core/books.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/pay_head_kind.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "vouchers/voucher_screen.h"

namespace {

// Style codes passed to the painter's text, figure and width calls.
constexpr int kNormal = 0, kBold = 1, kSmall = 2, kSmallBold = 3, kItalic = 5;

// The width minus a 12 margin, used when that is over 400. Otherwise a fixed 1150 is used: a width
// of 1000 gives 988, while a width of 300 gives 1150.
int content_width(const Rect& a) { return a.width() - 12 > 400 ? a.width() - 12 : 1150; }

// The reverse-charge note stands right of its Yes/No cell, 700 wide where the screen has room.
int rcm_note_width(const Rect& a) { return std::min(700, content_width(a) - 16 - VoucherScreen::kRcmNoteX); }

const char* weekday_name(int32_t date) {
    static const char* const names[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    // 1 January 2024 was a Monday.
    const int32_t d = date_to_days(date) - date_to_days(20240101);
    // The % result is negative for days before the reference date, and adding 7 before the second
    // % brings it into 0 to 6. For example, d = -1 gives -1, then 6, which is Sunday.
    return names[((d % 7) + 7) % 7];
}

// A rate as "18%", "12.5%" or "0%".
std::string percent_text(double rate) {
    // qty_text is called with no unit; if it returns an empty text, "0" is used in its place.
    const std::string t = qty_text(rate, "");
    return (t.empty() ? "0" : t) + "%";
}

// Paise of tax on a taxable value at a rate, halves away from zero.
int64_t tax_on(int64_t taxable, double rate) {
    // Converts paise to rupees, applies the rate, and converts back. For example, 100000 paise at
    // 18 gives 1000 × 18 / 100 = 180, which is 18000 paise.
    return to_paise((static_cast<double>(taxable) / 100.0) * rate / 100.0);
}

}  // namespace

// Runs on every frame. It refreshes figures and masters, re-measures the badge, the note lines and
// the balance placement, relayouts when any of these changed, and then draws the cells through
// Editor::draw.
void VoucherScreen::draw(Painter& p, Rect a) {
    area = a;
    follow_figures();
    look_at_masters();
    // Deleted in another window, the type stays said until the voucher goes under another one.
    if (error.empty()) error = type_gone_text();
    // Heights of 200 or less are treated as 640 for the layout check.
    const int h = a.height() > 200 ? a.height() : 640;
    const VoucherType* t = app->books.vtype_by_id(vtype_id);
    const int badge_w = p.text_width(t ? t->name : type_shown, kBold) + 28;
    // A change in the badge's width moves the cells beside it, so it forces a full relayout.
    const bool badge_moved = badge_w != badge_w_;
    badge_w_ = badge_w;
    // The rows under the reverse-charge note move down by the lines it takes.
    std::vector<std::string> note = rcm_note_lines(p, rcm_note_width(a));
    // No note and a one-line note count the same, so the rows move only when the note reaches or
    // leaves two or more lines.
    const bool note_moved = std::max<size_t>(1, note.size()) != std::max<size_t>(1, rcm_note_.size());
    rcm_note_ = std::move(note);
    // A window made narrower or wider lays the grid out again as much as a lower one does.
    if (!cells.empty() && (h != laid_out_height || content_width(a) != width_ || badge_moved)) {
        const std::string key = focus_key;
        relayout();
        // Focus is put back on the same cell key, but only if that cell still exists after
        // relayout.
        if (!key.empty() && find_cell(key) >= 0) focus(key);
    } else if (!cells.empty() && note_moved) {
        // Only rows moved: the cell being typed in keeps what was typed.
        relayout();
    }
    try {
        // The preview is rebuilt on every frame. A voucher that cannot be built leaves an empty
        // preview rather than raising.
        to_voucher(preview, true);
    } catch (const std::exception&) {
        preview = Voucher{};
    }
    // A balance that does not fit beside its ledger's name takes a line under the row: the rows
    // below move down by it.
    std::set<uint64_t> below;
    if (option("bal", true)) {
        for (const Cell& cell : cells) {
            const std::string& k = cell.key;
            // Only ledger cells are looked at: keys longer than 5 characters that end in ":led".
            if (k.size() <= 5 || k.compare(k.size() - 4, 4, ":led") != 0) continue;
            // Skips one leading character; atoll then reads the digits and stops at the colon,
            // giving the line index.
            const size_t i = static_cast<size_t>(std::atoll(k.c_str() + 1));
            if (i >= lines.size() || lines[i].ledger.empty()) continue;
            const Ledger* l = app->books.ledger_by_name(lines[i].ledger);
            if (l && ledger_note_place(p, cell, i, balance_text(l->id)).below) below.insert(lines[i].uid);
        }
    }
    // Relayouts only when the set of lines that need room below has changed, so a steady screen
    // does not relayout on every frame.
    if (below != notes_below_) {
        notes_below_ = std::move(below);
        relayout();
    }
    Editor::draw(p, a);
}

VoucherScreen::NotePlace VoucherScreen::ledger_note_place(Painter& p, const Cell& cell, size_t line,
                                                          const std::string& balance) {
    // The note starts 14 past the ledger's name, but never past the cell's own width.
    const int x = cell.value_x + std::min(p.text_width(lines[line].ledger, kNormal) + 14, cell.value_w);
    // The note may run on over the empty columns of the row, up to the next cell in it.
    int next = INT_MAX;
    for (const Cell& other : cells)
        if (other.y == cell.y && other.value_x > cell.value_x) next = std::min(next, other.value_x);
    // The note ends 12 before the next cell on the row. With no cell to its right it ends at the
    // cell's edge, plus 160 in single entry.
    const int right = next != INT_MAX ? next - 12
                                      : cell.value_x + cell.value_w + (mode == VoucherMode::single_entry ? 160 : 0);
    // The note goes beside the name only when there is more than 80 of room and the balance alone
    // fits in it. The GST part is trimmed later in draw_ledger_notes.
    if (right - x > 80 && p.text_width(balance, kSmall) <= right - x) return {x, right - x, false};
    // Under the row nothing else stands: the line runs on to the amounts' right edge.
    const int under = cell.value_x + 14;
    return {under, std::max(right, width_ - 30) - under, true};
}

// Head widths work as follows. A right-aligned head is 170 wide, or runs to W-30 if it is the
// last. A left-aligned head reaches 12 short of the next head, or 22 short of W if it is the last,
// and is never less than 40. For example, with W = 1150 and heads at 16 and 950, the first is 922
// wide and the last is 170.
void VoucherScreen::draw_line_heads(Painter& p, int y, const std::vector<LineHead>& heads) {
    const int W = content_width(area);
    p.fill(0, y + 1, W, 24, Theme::band);
    for (size_t i = 0; i < heads.size(); ++i) {
        const LineHead& h = heads[i];
        int w = 0;
        if (i + 1 < heads.size())
            w = h.align == 'r' ? 170 : std::max(40, heads[i + 1].x - h.x - 12);
        else
            w = h.align == 'r' ? (W - 30) - h.x : std::max(40, W - h.x - 22);
        p.text(h.x, y + 2, w, 22, h.text, Theme::label, kSmallBold, h.align);
    }
    p.hline(0, W, y + 25, Theme::rule);
}

void VoucherScreen::draw_item_heads(Painter& p, int y, const std::string& title) {
    const int W = content_width(area);
    p.fill(0, y + 1, W, 24, Theme::band);
    for (const ItemColumn& c : columns) {
        // The item column shows the caller's title when one is given; every other column shows its
        // own head.
        const std::string& text = c.key == "item" && !title.empty() ? title : c.head;
        p.text(c.x, y + 2, c.width, 22, text, Theme::label, kSmallBold, c.align);
    }
    p.hline(0, W, y + 25, Theme::rule);
}

void VoucherScreen::draw_header(Painter& p, Rect a) {
    Books& b = app->books;
    const int W = content_width(a);
    // Every y in the header is taken from y0, so the header scrolls with the grid.
    const int y0 = a.top - scroll;

    const VoucherType* t = b.vtype_by_id(vtype_id);
    const std::string badge = t ? t->name : type_shown;
    const int bw = badge_width(badge);
    p.fill(12, y0 + 6, bw, 22, Theme::accent);
    p.text(12, y0 + 6, bw, 22, badge, Theme::text_on_accent, kBold, 'c');
    p.text(bw + 20, y0 + 6, 30, 22, "No.", Theme::label, kNormal, 'l');

    // The weekday is drawn only when the date cell reads as a non-zero date.
    if (const int32_t d = read_typed_date(*app, date_cell, b.today, app->period_from))
        p.text(W - 200, y0 + 28, 180, 18, weekday_name(d), Theme::label, kSmall, 'r');

    if (option("bal", true)) draw_balance_lines(p, y0);

    p.hline(0, W, y0 + grid_top_y, Theme::rule);
    // Item grids get their heads from their columns; ledger modes get fixed heads placed from the
    // right edge.
    const bool item_modes =
        mode == VoucherMode::invoice || mode == VoucherMode::stock_journal || mode == VoucherMode::physical_stock;
    if (mode == VoucherMode::single_entry) {
        draw_line_heads(p, y0 + grid_top_y,
                        {{16, base == "Contra" ? "From (Cr)" : "Particulars", 'l'}, {W - 200, "Amount", 'r'}});
    } else if (mode == VoucherMode::by_to) {
        draw_line_heads(p, y0 + grid_top_y,
                        {{16, "Particulars", 'l'}, {W - 380, "Debit", 'r'}, {W - 190, "Credit", 'r'}});
    } else if (mode == VoucherMode::payroll) {
        draw_line_heads(p, y0 + grid_top_y,
                        {{16, "Employee", 'l'}, {300, "Pay Head", 'l'}, {W - 200, "Amount", 'r'}});
    } else if (item_modes && !columns.empty()) {
        if (mode == VoucherMode::stock_journal) {
            draw_item_heads(p, y0 + consumption_top_y, "Source (Consumption)");
            draw_item_heads(p, y0 + production_top_y, "Destination (Production)");
        } else if (!(mode == VoucherMode::invoice && acc_invoice)) {
            draw_item_heads(p, y0 + grid_top_y, "");
        }
        draw_item_notes(p, y0, a.bottom);
        draw_rcm_note(p, y0);
        if (mode == VoucherMode::invoice && !acc_invoice && !is_stock_only_base(base) && extra_top_y != 0) {
            // The rule sits 4 above the extra heads row when there is one, and above the extra
            // section's top otherwise.
            p.hline(16, W - 16, y0 + (extra_heads_y != 0 ? extra_heads_y : extra_top_y) - 4, Theme::rule);
            const int64_t total = item_total(-1);
            if (extra_heads_y != 0 && total != 0) {
                const ItemColumn* amt = column("amt");
                // Without an amount column, the taxable value falls back to a place measured from
                // the right edge.
                const int u = amt ? amt->x : W - 160;
                const int w = amt ? amt->width : 140;
                p.text(u - 220, y0 + extra_heads_y, 210, 22, "Taxable Value", Theme::label, kSmallBold, 'r');
                p.figure(u, y0 + extra_heads_y, w, 22, money_text(total), Theme::text, grid_small ? kSmallBold : kBold,
                         'r');
            }
        }
    }
    // An accounting invoice has ledgers where an item invoice has items.
    if (mode == VoucherMode::invoice && acc_invoice)
        draw_line_heads(p, y0 + grid_top_y,
                        {{16, "Particulars (expense / asset / income ledger, then GST)", 'l'}, {W - 160, "Amount", 'r'}});
    if (option("bal", true)) draw_ledger_notes(p, y0, a.bottom);
}

void VoucherScreen::draw_balance_lines(Painter& p, int y0) {
    Books& b = app->books;
    // These modes show only the account's balance; every other mode except invoice draws nothing
    // here.
    if (mode == VoucherMode::single_entry || mode == VoucherMode::payroll) {
        if (const Ledger* l = b.ledger_by_name(account))
            p.text(120, y0 + header_rows_y + 22, std::min(600, content_width(area) - 128), 18, balance_text(l->id),
                   Theme::label, kItalic, 'l');
        return;
    }
    if (mode != VoucherMode::invoice) return;
    // The party's, the ship-to and the ledger's lines end inside the screen, however narrow the window.
    const int line_w = std::min(760, content_width(area) - 178);
    if (const Ledger* l = b.ledger_by_name(party)) {
        std::string text = balance_text(l->id);
        const std::string gstin = b.ledger_gstin(*l, voucher_date());
        if (!gstin.empty()) text += "   GSTIN " + gstin;
        if (b.is_interstate(l->id)) text += "   (Inter-state)";
        p.text(170, y0 + header_rows_y + 20, line_w, 16, text, Theme::label, kSmall, 'l');
    }
    int below = 60;
    if (shows_ship_to()) {
        std::string text;
        const std::string name = trim(ship_name);
        // The ship-to counts as the party when it has no name or, trimmed and lower-cased, has the
        // same name as the party.
        if (name.empty() || lower(name) == lower(trim(party))) {
            text = "Same as Bill To (party)";
        } else {
            if (!ship_addr.empty()) text += ship_addr + "   ";
            if (!ship_state.empty()) text += ship_state + "   ";
            if (!ship_gstin.empty()) text += "GSTIN " + ship_gstin;
        }
        p.text(170, y0 + header_rows_y + 60, line_w, 16, text, Theme::label, kSmall, 'l');
        // The invoice ledger's line moves down from 60 to 100 when the ship-to line is shown.
        below += 40;
    }
    if (const Ledger* l = b.ledger_by_name(inv_ledger); l && !is_stock_only_base(base) && !acc_invoice)
        p.text(170, y0 + header_rows_y + below, std::min(600, line_w), 16, balance_text(l->id), Theme::label, kSmall,
               'l');
}

void VoucherScreen::draw_item_notes(Painter& p, int y0, int bottom) {
    Books& b = app->books;
    const int32_t date = voucher_date();
    // Serial numbers are counted separately for kinds 0 to 2; any other kind is counted under 0.
    int serial[3] = {0, 0, 0};
    // What the lines above took out of each item: two lines of one item can take its stock
    // below nothing together when neither does alone.
    std::map<int64_t, double> taken;
    for (size_t i = 0; i < items.size(); ++i) {
        const InvLine& line = items[i];
        const int at = find_cell("i" + std::to_string(i) + ":item");
        if (at < 0 || line.item.empty()) continue;
        const Cell& cell = cells[static_cast<size_t>(at)];
        int& count = serial[line.kind >= 0 && line.kind <= 2 ? line.kind : 0];
        const StockItem* it = b.item_by_name(line.item);
        // Only a line that takes stock out can take it below nothing: a journal's consumption
        // and the lines of an outward voucher. Production and inward lines bring stock in.
        const bool takes_out =
            it && (mode == VoucherMode::stock_journal ? line.kind == 1 : stock_direction(base) < 0);
        double before = 0;
        // Quantities are added before the off-screen check, so lines scrolled above the view still
        // count against the lines below them.
        if (takes_out) {
            double& t = taken[it->id];
            before = t;
            t += typed_number_or_zero(line.qty);
        }
        const int y = y0 + cell.y;
        if (y < area.top - 22 || y + 21 >= bottom - footer_h) {
            // Off-screen lines still advance their serial, so numbering stays right when the grid
            // is scrolled.
            ++count;
            continue;
        }
        const Unit* unit = it ? b.unit_by_id(it->unit) : nullptr;
        const std::string symbol = unit ? unit->symbol : "";
        const int figures = grid_small ? kSmall : kNormal;
        if (const ItemColumn* c = column("sr"))
            p.figure(c->x, y, c->width, 22, std::to_string(++count), Theme::label, figures, 'c');
        else
            ++count;
        if (const ItemColumn* c = column("hsn"))
            p.figure(c->x, y, c->width, 22, it ? b.item_hsn(*it, rate_date()) : "", Theme::label, figures, 'c');
        if (const ItemColumn* c = column("gst"))
            p.figure(c->x, y, c->width, 22, it ? percent_text(b.item_gst_rate(*it, rate_date())) : "", Theme::label,
                     figures, 'c');
        if (const ItemColumn* c = column("qty"))
            p.text(c->x + c->width - 32, y, 32, 22, symbol, Theme::label, kSmall, 'l');

        std::string note;
        if (!line.tracking_no.empty()) note = "Tracking " + line.tracking_no;
        if (!line.order_no.empty()) note += (note.empty() ? "" : "  ") + std::string("Order ") + line.order_no;
        if (!line.due_text.empty()) note += "  Due " + line.due_text;
        if (mode == VoucherMode::physical_stock) {
            if (it) {
                const Godown* g = b.godown_by_name(line.godown);
                // Physical stock replaces the whole note with the book stock for the line's godown
                // (0 when the godown is unknown) and its batch.
                note = "Book: " + grouped_qty_text(stock_on_hand(it->id, g ? g->id : 0, line.batch, date), symbol);
            }
        } else if (takes_out && option("negwarn", true) && !altering) {
            const double stock = stock_on_hand(it->id, 0, "", date);
            if (stock < before + typed_number_or_zero(line.qty) - 1e-9)
                note += (note.empty() ? "" : "  ") + std::string("Stock ") + grouped_qty_text(stock, symbol) +
                        " - will go negative";
        }
        const int tw = p.text_width(line.item, kNormal);
        const int room = cell.value_w - tw - 22;
        // The note is drawn right after the item's name, and only when more than 60 of room is
        // left in the cell.
        if (!note.empty() && room > 60) p.text(cell.value_x + tw + 16, y, room, 22, note, Theme::emphasis, kSmall, 'l');
    }
}

std::vector<std::string> VoucherScreen::rcm_note_lines(Painter& p, int width) {
    // Returns no lines unless reverse charge is set and applies. Tax that cannot be worked out
    // shows as zero rather than raising.
    if (!rcm || !rcm_applies()) return {};
    int64_t igst = 0, cgst = 0, sgst = 0;
    try {
        Voucher v;
        to_voucher(v, true);
        app->books.voucher_taxes(v, igst, cgst, sgst, rate_date());
    } catch (const std::exception&) {
        igst = cgst = sgst = 0;
    }
    // IGST is shown alone whenever it is non-zero; otherwise CGST and SGST are shown together.
    const std::string amounts = igst != 0 ? "IGST " + money_text(std::llabs(igst))
                                          : "CGST " + money_text(std::llabs(cgst)) + "   SGST " +
                                                money_text(std::llabs(sgst));
    const bool inward = base == "Purchase" || base == "Debit Note";
    const std::string payer = !inward       ? "buyer, GSTR-1 4B"
                              : composition() ? "company, shown in CMP-08 row 2, inward supplies under reverse charge"
                                              : "company, shown in GSTR-3B 3.1(d) and ITC 4A(3)";
    const std::string sentence = "Tax on reverse charge (paid by the " + payer + "):";
    const std::string whole = sentence + "  " + amounts;
    // One line wherever the painter shows it whole, narrowing it to no less than 70 %.
    if (static_cast<long long>(p.text_width(whole, kSmall)) * 70 <= static_cast<long long>(width) * 100) return {whole};
    // Too wide for that: the words go on over more lines, and the amounts stay together
    // (with their gaps) after the last of them, or on a line of their own.
    std::vector<std::string> lines = p.wrap_lines(sentence, width, kSmall);
    // Guards against wrap_lines returning nothing, so the amounts always have a line to join.
    if (lines.empty()) lines.emplace_back();
    if (const std::string last = lines.back() + "  " + amounts; p.text_width(last, kSmall) <= width)
        lines.back() = last;
    else
        lines.push_back(amounts);
    return lines;
}

void VoucherScreen::draw_rcm_note(Painter& p, int y0) {
    // An rcm_y of 0 means the layout gave the note no place.
    if (rcm_y == 0) return;
    for (size_t i = 0; i < rcm_note_.size(); ++i)
        p.text(kRcmNoteX, y0 + rcm_y + kRcmNoteLineH * static_cast<int>(i), rcm_note_width(area), 22, rcm_note_[i],
               Theme::emphasis, kSmall, 'l');
}

void VoucherScreen::draw_ledger_notes(Painter& p, int y0, int bottom) {
    Books& b = app->books;
    const int32_t date = voucher_date();
    const bool hsnrows = option("hsnrows", true);
    const bool acc = mode == VoucherMode::invoice && acc_invoice;
    for (const Cell& cell : cells) {
        const std::string& k = cell.key;
        if (k.size() <= 5 || k.compare(k.size() - 4, 4, ":led") != 0) continue;
        const size_t i = static_cast<size_t>(std::atoll(k.c_str() + 1));
        if (i >= lines.size() || lines[i].ledger.empty()) continue;
        const Ledger* l = b.ledger_by_name(lines[i].ledger);
        if (!l) continue;
        const int y = y0 + cell.y;
        if (y < area.top - 22 || y + 21 >= bottom - footer_h) continue;
        std::string d;
        int rows_under = 0;  // the tax's rows by rate drawn under the row
        // Tax ledgers other than Cess show their rate only on item invoices with "hsnrows" on. A
        // single non-zero rate goes inline. Two or more rates become a table under the row, 17 per
        // rate, cut off where the footer begins.
        if (!l->duty_head.empty() && l->duty_head != "Cess" && !acc && hsnrows) {
            const std::vector<HsnRow> rows = hsn_summary();
            // CGST and SGST ledgers show half the item rate: 18% shows as 9%.
            auto effective = [l](double rate) { return l->duty_head == "IGST" ? rate : rate / 2; };
            if (rows.size() == 1 && rows[0].rate != 0) {
                if (!rows[0].hsn.empty()) d = "HSN " + rows[0].hsn + "  ";
                d += "@ " + percent_text(effective(rows[0].rate));
            } else if (rows.size() > 1) {
                rows_under = static_cast<int>(rows.size());
                for (size_t r = 0; r < rows.size(); ++r) {
                    const int yk = y + 21 + 17 * static_cast<int>(r);
                    if (yk + 16 >= bottom - footer_h) break;
                    const double e = effective(rows[r].rate);
                    p.text(cell.value_x + 14, yk, 110, 17, rows[r].hsn.empty() ? "(no HSN)" : "HSN " + rows[r].hsn,
                           Theme::note, kSmall, 'l');
                    p.text(cell.value_x + 124, yk, 60, 17, "@ " + percent_text(e), Theme::note, kSmall, 'r');
                    p.text(cell.value_x + 190, yk, 170, 17, "Taxable " + money_text(rows[r].taxable), Theme::label,
                           kSmall, 'r');
                    p.text(cell.value_x + 366, yk, 130, 17, "Tax " + money_text(tax_on(rows[r].taxable, e)),
                           Theme::label, kSmall, 'r');
                }
            }
        } else if (l->duty_head.empty() && !l->roundoff && l->gst_applicable && !acc) {
            const double rate = b.ledger_gst_rate(*l, date);
            if (rate > 0) {
                d = "GST @ " + percent_text(rate);
                const std::string hsn = b.ledger_hsn(*l, date);
                if (!hsn.empty()) d += "  HSN " + hsn;
            } else {
                d = "GST at the items' rates";
            }
        }
        // What does not fit is left out whole, the least needed first, rather than cut.
        const std::string fixed = lines[i].auto_ ? "(fixed in voucher type)" : "";
        const std::string balance = balance_text(l->id);
        const NotePlace place = ledger_note_place(p, cell, i, balance);
        const int x = place.x, w = place.w;
        auto join = [&](const std::string& gst, const std::string& mark) {
            std::string note = gst;
            if (!mark.empty()) note += (note.empty() ? "" : "  ") + mark;
            return (note.empty() ? "" : note + "    ") + balance;
        };
        // First the fixed mark is dropped, then the GST text, leaving the balance on its own.
        std::string text = join(d, fixed);
        if (p.text_width(text, kSmall) > w) text = join(d, "");
        if (p.text_width(text, kSmall) > w) text = join("", "");
        const Rgba ink = l->duty_head.empty() ? Theme::label : Theme::note;
        // A note placed beside the name is drawn only with more than 80 of room. A note placed
        // below is drawn only once its uid is in notes_below_, that is, after relayout has made
        // the room.
        if (!place.below) {
            if (w > 80) p.text(x, y, w, 22, text, ink, kSmall, 'l');
        } else if (notes_below_.count(lines[i].uid)) {
            // Laid out with its line of room: under the row and the tax's rows by rate, if any.
            const int yb = y + 21 + kNoteLineH * rows_under;
            if (yb + kNoteLineH < bottom - footer_h) p.text(x, yb, w, kNoteLineH, text, ink, kSmall, 'l');
        }
    }
}

void VoucherScreen::draw_footer(Painter& p, Rect a) {
    Books& b = app->books;
    const int W = content_width(a);
    // The band spans the full width: 1162 when the content width falls back to 1150.
    const int D = a.width() - 12 > 400 ? a.width() : 1162;
    const int F = a.top + footer_top_y;
    p.fill(0, F, D, a.bottom - F, Theme::surface);
    p.hline(0, D, F, Theme::rule);
    const int y = F + 4;
    const bool stock_only = is_stock_only_base(base);
    const FooterSums sums = footer_sums();
    if (mode == VoucherMode::single_entry) {
        p.figure(W - 200, y, 170, 22, money_text(sums.total), Theme::text, kBold, 'r');
    } else if (mode == VoucherMode::by_to) {
        p.figure(W - 380, y, 170, 22, money_text(sums.debit), Theme::text, kBold, 'r');
        p.figure(W - 190, y, 170, 22, money_text(sums.credit), Theme::text, kBold, 'r');
        // The difference is shown as Dr when debits exceed credits. For example, 1000 Dr against
        // 800 Cr shows "Difference: 200 Dr".
        if (sums.debit != sums.credit)
            p.text(16, y, 400, 22,
                   "Difference: " + money_text(std::llabs(sums.debit - sums.credit)) +
                       (sums.credit < sums.debit ? " Dr" : " Cr"),
                   Theme::error, kBold, 'l');
    } else if (mode == VoucherMode::invoice) {
        if (const ItemColumn* c = column("qty"); c && sums.qty != 0)
            p.figure(c->x, y, c->width - 34, 22, grouped_qty_text(sums.qty, ""), Theme::text,
                     grid_small ? kSmallBold : kBold, 'c');
        p.figure(W - 300, y, 290, 22, "Total: " + money_text(sums.total), Theme::text, kBold, 'r');
        if (!stock_only) {
            // Beside the narration, never under it: in a narrow window in the small type, and
            // whole however narrow.
            const std::string text =
                "Taxable Value: " + money_text(sums.taxable) + "     Tax: " + money_text(sums.tax);
            int left = W - 440;
            if (const int at = find_cell("narr"); at >= 0) {
                const Cell& narr = cells[static_cast<size_t>(at)];
                // The text starts at least 16 past the narration cell, and shrinks to the small
                // bold style when bold does not fit.
                left = std::max(left, narr.value_x + narr.value_w + 16);
            }
            const int room = W - 10 - left;
            p.figure(left, F + 34, room, 22, text, Theme::label, p.text_width(text, kBold) <= room ? kBold : kSmallBold,
                     'r');
            const Ledger* pl = b.ledger_by_name(party);
            // The bill-wise hint shows only when the party is bill-wise and the bill-wise feature
            // is on.
            if (pl && pl->billwise && feature_on(b, "billwise"))
                p.text(16, y, 360, 22,
                       party_bills_set
                           ? "Bill-wise: " + std::to_string(party_bills.size()) + " allocation(s)  (Alt+B)"
                           : std::string("Bill-wise: New Ref (Alt+B to change)"),
                       Theme::label, kSmall, 'l');
        }
    } else if (mode == VoucherMode::stock_journal) {
        p.text(16, y, 600, 22,
               "Consumption: " + money_text(sums.consumption) + "     Production: " + money_text(sums.production),
               Theme::text, kBold, 'l');
    } else if (mode == VoucherMode::payroll) {
        p.figure(W - 200, y, 170, 22, money_text(sums.total), Theme::text, kBold, 'r');
        p.text(16, y, 300, 22, "Net payable from account", Theme::label, kNormal, 'l');
    }
    p.hline(0, D, F + 28, Theme::rule);
}
