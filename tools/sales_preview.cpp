/*
 * Shows the planned sales of a finished run as a scrolling list under summary tiles, and turns
 * keys into moving the selection, opening one invoice's items, discarding or saving.
 * make_sales_preview takes the sums once, while draw and key read the planner's sales by index
 * each time. Before each draw and key the screen checks whether the masters the run was worked out
 * from have changed, and save refuses while they have. The save checks again under its lock
 * through the saver's still_shown callback, runs in progress steps of 100 invoices and, when done,
 * closes this screen and the form under it and opens the day book.
 */
#include "tools/sales_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "app/app.h"
#include "app/figure_tiles.h"
#include "app/menu_screen.h"
#include "app/painter.h"
#include "app/table_columns.h"
#include "app/theme.h"
#include "core/dates.h"
#include "core/figure_text.h"
#include "core/number_text.h"
#include "core/report_records.h"
#include "tools/generated_sales.h"

namespace {

// The voucher's own party when set, else the first entry's ledger, which make_sale fills with the
// party; 0 for a voucher with no entries.
int64_t party_of(const Voucher& v) {
    if (v.party != 0) return v.party;
    return v.entries.empty() ? 0 : v.entries.front().ledger;
}

// Names of the masters the sales name; one deleted in another window keeps the name it had.
std::string party_name(const Books& books, const SalesFacts& facts, const Voucher& v) {
    return sales_master_name(books, facts, "ledger", party_of(v));
}

std::string item_name(const Books& books, const SalesFacts& facts, int64_t id) {
    return sales_master_name(books, facts, "item", id);
}

// "Shirt x 2, Belt x 1" over every entry's lines in order.
std::string items_text(const Books& books, const SalesFacts& facts, const Voucher& v) {
    std::string out;
    // Lines of every entry are taken, in entry then line order. Quantities carry no unit here,
    // unlike item_rows.
    for (const LedgerEntry& e : v.entries)
        for (const InvLine& l : e.inv) {
            if (!out.empty()) out += ", ";
            out += item_name(books, facts, l.item) + " x " + grouped_qty_text(l.qty, "");
        }
    return out;
}

int line_count(const Voucher& v) {
    size_t n = 0;
    // make_sale puts item lines only on the sales entry, so for a planned voucher this is the
    // number of lines the planner made.
    for (const LedgerEntry& e : v.entries) n += e.inv.size();
    return static_cast<int>(n);
}

}  // namespace

std::string profit_card_label(int64_t taxable, int64_t cost) {
    std::string label = "PROFIT";
    if (cost > 0) {
        // The margin on cost as a percent to two decimals: scaling by 10000 before rounding and
        // then dividing by 100 keeps the hundredths. Example: taxable 11500 and cost 10000 give
        // 1500 * 10000 / 10000 = 1500, so 15. A cost of 0 or below leaves the plain label and
        // never divides.
        const double pct = std::round(static_cast<double>(taxable - cost) * 10000.0 / static_cast<double>(cost)) / 100;
        label += "  " + qty_text(pct, "") + "% ON COST";
    }
    return label;
}

std::unique_ptr<SalesPreview> make_sales_preview(std::shared_ptr<SalesPlanner> planner, const GenPlan& req,
                                                 const std::string& vtype_name, Screen* form) {
    auto p = std::make_unique<SalesPreview>();
    // A set, so several invoices on one date count as one day with sales.
    std::set<int32_t> dates;
    for (const PlannedSale& s : planner->sales) {
        p->taxable += s.taxable;
        p->tax += s.tax;
        p->total += s.total;
        // A sale's round-off is what its total holds beyond taxable value and tax, so it is
        // negative when the total was rounded down.
        p->round_off += s.total - s.taxable - s.tax;
        p->cost += s.cost;
        p->lines += s.lines;
        dates.insert(s.voucher.date);
    }
    p->days = static_cast<int>(dates.size());
    // Called while the local planner pointer still holds the planner, before it is moved into the
    // preview.
    keep_named(planner->facts, planner->sales);
    // Issues are the note's newline-ended lines. The stock code writes one such line for each slot
    // it could not make.
    p->issues = static_cast<int>(std::count(planner->note.begin(), planner->note.end(), '\n'));
    p->planner = std::move(planner);
    p->req = req;
    p->vtype_name = vtype_name;
    p->form = form;
    return p;
}

std::vector<Button> SalesPreview::buttons() {
    return {{"Enter", "Items", vk::Enter, false, false, true},
            {"Ctrl+A", "Save all", 'A', true, false, true},
            {"Esc", "Discard", vk::Escape, false, false, true}};
}

std::vector<Button> SalesPreview::hints() {
    return {{"A", "Accept (save all)", 'A', true, false, true}, {"Esc", "Discard", vk::Escape, false, false, true}};
}

void SalesPreview::look() {
    // No look without an open company or while the books are held. The last reading marks stay as
    // they were, so the next call compares against them.
    if (!app || !app->company_open || app->books_held()) return;
    Books& b = app->books;
    // The masters are compared only when the opening, the file version seen or the masters read
    // count changed since the last look, so look can run on every key and frame.
    if (looked_opening_ == b.db.opening && looked_version_ == b.file_seen_version && looked_reads_ == b.masters_reads)
        return;
    looked_opening_ = b.db.opening;
    looked_version_ = b.file_seen_version;
    looked_reads_ = b.masters_reads;
    std::string now = sales_facts_moved(b, planner->facts);
    // A message goes out only when the result differs from the last one and is not empty. moved is
    // still cleared when the masters read as they were again.
    if (now == moved) return;
    moved = std::move(now);
    if (!moved.empty()) app->message(sales_moved_notice(moved), true);
}

std::string SalesPreview::type_name() const {
    // The name passed in at creation stands in when the books no longer have the type.
    const VoucherType* t = planner->books->vtype_by_id(req.vtype);
    return t ? t->name : vtype_name;
}

bool SalesPreview::key(const Key& k) {
    // Looking first means a save or popup acts on the current state of the masters.
    look();
    // Keys that carry a character do nothing; only those with ch 0 reach the switch.
    if (k.ch != 0) return true;
    const int n = count();
    const bool plain = !k.ctrl && !k.alt;
    switch (k.vk) {
    case vk::Down:
        if (plain) ++sel;
        break;
    case vk::Up:
        if (plain) --sel;
        break;
    case vk::PageDown:
        if (plain) sel += 20;
        break;
    case vk::PageUp:
        if (plain) sel -= 20;
        break;
    case vk::End:
        // End and Home also act with Ctrl; only Alt stops them. With no invoices End sets -1,
        // which the clamp below brings back to 0.
        if (!k.alt) sel = n - 1;
        break;
    case vk::Home:
        if (!k.alt) sel = 0;
        break;
    case vk::Enter:
        // sel < n keeps Enter from opening a popup when there are no invoices.
        if (plain && sel < n) show_items();
        break;
    case 'A':
        // Exactly one of Ctrl and Alt: Ctrl+A or Alt+A saves, while Ctrl+Alt+A and a bare A do
        // not.
        if (k.ctrl != k.alt) save();
        break;
    case vk::Escape:
        if (plain) ask_discard();
        break;
    case 'Q':
        if (k.ctrl && !k.alt) ask_discard();
        break;
    default:
        break;
    }
    // Keeps sel on a real row. With no invoices it stays 0, since the upper bound never falls
    // below 0.
    sel = std::clamp(sel, 0, std::max(0, n - 1));
    return true;
}

std::vector<std::string> SalesPreview::item_rows(int index) const {
    const Books& books = *planner->books;
    const SalesFacts& facts = planner->facts;
    const PlannedSale& s = planner->sales[static_cast<size_t>(index)];
    const Voucher& v = s.voucher;
    std::vector<std::string> rows{"#" + party_name(books, facts, v) + "   " + date_text(v.date) + "   Total " +
                                  money_text(s.total, true)};
    for (const LedgerEntry& e : v.entries)
        for (const InvLine& l : e.inv) {
            const StockItem* it = books.item_by_id(l.item);
            const Unit* u = it ? books.unit_by_id(it->unit) : nullptr;
            // The line's rate is in rupees, so it goes through to_paise for money_text. A rate of
            // 0 shows blank rather than zero.
            rows.push_back(item_name(books, facts, l.item) + "    " + grouped_qty_text(l.qty, u ? u->symbol : "") +
                           " @ " + (l.rate == 0 ? std::string() : money_text(to_paise(l.rate), true)) + "  =  " +
                           money_text(l.amount, true));
        }
    const int64_t party = party_of(v);
    for (const LedgerEntry& e : v.entries) {
        // Entries with item lines were listed above, and the party's amount is the heading's
        // total. What remains is tax and round-off, shown without sign.
        if (!e.inv.empty() || e.ledger == party) continue;
        rows.push_back("#" + sales_master_name(books, facts, "ledger", e.ledger) + "   " +
                       money_text(std::llabs(e.amount), true));
    }
    return rows;
}

void SalesPreview::show_items() {
    MenuPairs pairs;
    // The rows carry no action, so the popup only shows them.
    for (const std::string& row : item_rows(sel)) pairs.emplace_back(row, std::function<void()>());
    app->push(std::make_unique<MenuScreen>(*app, "Invoice " + std::to_string(sel + 1) + " - items", pairs, 1));
}

void SalesPreview::ask_discard() {
    App* a = app;
    Screen* self = this;
    // Only on confirming is the screen retired. The screen then on top is refreshed, and nothing
    // reaches the books.
    a->confirm("Discard the " + int_text(count()) + " invoices made?", [a, self] {
        a->retire(self);
        if (a->top()) a->top()->refresh();
        a->message("Discarded - nothing was saved");
    });
}

void SalesPreview::save() {
    const int n = count();
    if (n == 0) {
        app->message("Nothing to save", true);
        return;
    }
    // Worked out from masters changed since, the invoices would go to the books with figures
    // the books no longer work out: the run is made again, not saved.
    if (!moved.empty()) {
        app->message(sales_moved_refusal(moved), true);
        return;
    }
    // The saver holds a pointer to the planner's sales. The progress lambdas capture copies of the
    // shared_ptr, so the planner outlives this screen's retirement.
    auto saver = std::make_shared<SalesSaver>(*planner->books, &planner->sales);
    // keep_stock is set exactly when the request did not allow negative stock.
    saver->keep_stock = !req.neg;
    // Looked at again under the save's write lock: another window may have committed a change
    // since this key read the books.
    saver->still_shown = [self = this] {
        Books& b = *self->planner->books;
        b.follow_file();
        self->look();
        // Throwing from inside the save ends it, so invoices worked out from changed masters never
        // reach the books.
        if (!self->moved.empty()) throw std::runtime_error(sales_moved_refusal(self->moved));
    };
    App* a = app;
    Screen* self = this;
    Screen* under = form;
    RQuery day_book;
    day_book.key = "daybook";
    day_book.from = req.from;
    day_book.to = req.to;
    // The day book opened afterwards covers the run's dates and is filtered by the voucher type's
    // current name.
    day_book.text = type_name();
    app->progress(
        "Saving the sales invoices",
        [saver, planner = planner, n](App::StepState& s) {
            // Saves up to 100 invoices a step. done follows saver->next, while total stays the
            // count taken when the save began.
            const bool more = saver->step(100);
            s.done = static_cast<int32_t>(saver->next);
            s.total = n;
            s.note = "All are saved together: stopping saves none";
            return more;
        },
        [a, self, under, saver, planner = planner, day_book]() mutable {
            // Retires the preview and then the Generate Sales form under it, then opens the day
            // book when a report hook is set.
            a->retire(self);
            if (under) a->retire(under);
            a->message(int_text(static_cast<int64_t>(saver->next)) + " sales invoice(s) saved");
            if (a->hooks.report_screen)
                if (auto s = a->hooks.report_screen(*a, day_book)) a->push(std::move(s));
        },
        [a, saver] {
            saver->stop();
            a->message("Stopped - no invoice was saved", true);
        },
        "Stop saving? None of the invoices will be saved");
}

void SalesPreview::draw(Painter& p, Rect area) {
    const int x0 = area.left, y0 = area.top, y1 = area.bottom;
    const int W = area.width();
    const int n = count();
    // Looking on every draw lets a change made in another window show while the preview is only
    // being viewed.
    look();
    const Books& books = *planner->books;
    p.fill(x0, y0, W, area.height(), Theme::background);

    p.text(x0, y0 + 6, W, 24, "Generated Sales - Preview  (not saved yet)", Theme::emphasis, 4, 'c');
    p.text(x0, y0 + 30, W, 18,
           books.info.name + "   " + type_name() + "   " + date_text(req.from) + " to " + date_text(req.to),
           Theme::label, 2, 'c');

    // The average card divides the total by the count in paise; with no invoices it shows a dash
    // instead of dividing by zero.
    const FigureTiles cards = {
        {"INVOICES", int_text(n)},
        {"DAYS WITH SALES", int_text(days)},
        {"TAXABLE VALUE", money_text(taxable, true)},
        {"GST", money_text(tax, true)},
        {"INVOICE TOTAL", money_text(total, true)},
        {"AVERAGE INVOICE", n == 0 ? std::string("-") : money_text(total / n, true)},
        {profit_card_label(taxable, cost), money_text(taxable - cost, true)},
    };
    int y = y0 + 56 + draw_figure_tiles(p, x0 + 16, y0 + 56, W - 32, cards, Theme::panel) + 8;

    std::string summary = int_text(lines) + " item line(s)";
    // The summed round-off shows only when it is not zero. Only the note's first line is quoted;
    // the count stands for the rest.
    if (round_off != 0) summary += "    Round off " + money_text(round_off);
    if (issues > 0)
        summary += "    " + int_text(issues) + " could not be made: " + planner->note.substr(0, planner->note.find('\n'));
    p.text(x0 + 16, y, W - 32, 18, summary, issues > 0 ? Theme::error_text : Theme::label, 2, 'l');
    y += 24;

    struct Column {
        const char* head;
        int width;
        char align;
    };
    constexpr int kColumns = 8;
    const Column cols[kColumns] = {{"Sr", 50, 'r'},    {"Date", 90, 'l'},     {"Party", 190, 'l'}, {"Items", 0, 'l'},
                                   {"Lines", 60, 'r'}, {"Taxable", 120, 'r'}, {"GST", 100, 'r'},   {"Total", 120, 'r'}};
    // Sixty pixels are kept for the footer line and the key help below the list.
    const int room = y1 - y - 60;
    // Rows are 22 pixels high. A room of 43 or less, even a negative one, still gives one row.
    const int rows = room > 43 ? room / 22 : 1;
    // When the invoices don't all fit, one row is given up to the more/end line. Example: a room
    // of 220 gives 10 rows, so with 25 invoices 9 are shown.
    const int shown = n > rows ? rows - 1 : rows;
    // top follows sel: up when sel goes above it, and down so that sel becomes the last shown row
    // when it goes below.
    if (sel < top) top = sel;
    if (sel >= top + shown) top = sel - shown + 1;
    std::vector<std::vector<std::string>> cells;
    // Cells are built only for the rows on screen, so the cost of names and item texts does not
    // grow with the number of invoices.
    for (int i = top; i < n && i < top + shown; ++i) {
        const PlannedSale& s = planner->sales[static_cast<size_t>(i)];
        cells.push_back({std::to_string(i + 1), date_text(s.voucher.date), party_name(books, planner->facts, s.voucher),
                         items_text(books, planner->facts, s.voucher), std::to_string(line_count(s.voucher)),
                         money_text(s.taxable, true), money_text(s.tax, true), money_text(s.total, true)});
    }
    std::vector<int> xs(kColumns), ws(kColumns);
    int x = x0 + 16;
    for (int i = 0; i < kColumns; ++i) {
        // The Items column, set at width 0, takes what the fixed columns leave (730 pixels in
        // all), with a floor of 120. Example: W 1000 gives it 238, and the last column ends
        // exactly at the 16-pixel right margin. W 800 gives 120 and runs 82 past, which the
        // fitting below handles.
        ws[i] = cols[i].width != 0 ? cols[i].width : std::max(120, W - 32 - 730);
        xs[i] = x;
        x += ws[i];
    }
    // Columns that would run past the screen (a small window) share its width instead, each
    // figure column as wide as the widest figure shown in it: names give way first, then the
    // rows take the small type.
    bool small = false;
    if (x > x0 + W - 16) {
        std::vector<ColumnContent> measured(kColumns);
        for (int i = 0; i < kColumns; ++i) {
            // Fitting weighs columns by their set widths, with Items weighed as 120. Heads are
            // measured at size 3, the same size they are drawn at.
            measured[static_cast<size_t>(i)].weight = cols[i].width != 0 ? cols[i].width : 120;
            measured[static_cast<size_t>(i)].head = p.text_width(cols[i].head, 3);
        }
        for (const auto& row : cells) measure_cells(p, measured, row, 0, 2);
        // Fitted columns start 6 pixels in on either side, wider than the 16-pixel margins of the
        // normal layout.
        const TableColumns fitted = fit_table_columns(measured, x0 + 6, W - 12);
        xs = fitted.x;
        ws = fitted.w;
        small = fitted.small;
    }
    p.fill(x0 + 16, y, W - 32, 26, Theme::panel);
    for (int i = 0; i < kColumns; ++i) p.text(xs[i] + 4, y, ws[i] - 8, 26, cols[i].head, Theme::label, 3, cols[i].align);

    y += 30;
    for (int i = top; i < n && i < top + shown; ++i, y += 22) {
        const bool hi = i == sel;
        if (hi) p.fill(x0 + 18, y, W - 36, 22, Theme::selection);
        const std::vector<std::string>& row = cells[static_cast<size_t>(i - top)];
        for (int c = 0; c < kColumns; ++c) {
            // The Items column is drawn in the label colour to set it apart, except on the
            // selected row.
            const Rgba colour = hi ? Theme::selection_text : (c == 3 ? Theme::label : Theme::text);
            const std::string& cell = row[static_cast<size_t>(c)];
            // Cells that read as figures use the figure painter and others plain text. Both drop
            // to the small size when the fitting asked for it.
            if (figure_text(cell)) p.figure(xs[c] + 4, y, ws[c] - 8, 22, cell, colour, small ? 2 : 0, cols[c].align);
            else p.text(xs[c] + 4, y, ws[c] - 8, 22, cell, colour, small ? 2 : 0, cols[c].align);
        }
    }
    if (n == 0) {
        p.text(x0 + 24, y, W - 48, 22, "No invoice could be made (see the reason above)", Theme::error_text, 5, 'l');
    } else if (n > rows) {
        // rest counts the invoices below the last shown row. At 0 the end-of-list marker shows
        // instead.
        const int rest = n - (shown + top);
        p.text(x0 + 30, y, W / 2, 22, rest > 0 ? "\xE2\x96\xBC " + int_text(rest) + " more" : "\xE2\x96\xB2 end of the list",
               Theme::emphasis, 3, 'l');
        // The right side tells how many invoices lie above the first shown row, then the invoice
        // count.
        std::string right = top > 0 ? int_text(top) + " above   |   " : std::string();
        right += "Total " + int_text(n) + " invoices";
        p.text(x0 + W / 2, y, W / 2 - 30, 22, right, Theme::label, 2, 'r');
    }

    p.hline(x0 + 16, x0 + W - 16, y1 - 28, Theme::rule);
    p.text(x0 + 16, y1 - 26, W - 32, 24,
           "Enter: the invoice's items      Ctrl+A: save all " + int_text(n) +
               " invoices      Esc: discard (back to the settings)",
           Theme::emphasis, 1, 'l');
}
