#include "print/invoice_table.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/number_text.h"
#include "core/original_invoice.h"
#include "core/paise_split.h"
#include "core/text_fold.h"
#include "core/voucher.h"
#include "print/amount_words.h"
#include "print/print_settings.h"

namespace {

void column(InvoiceTable& t, const std::string& head, const std::string& head2, double width, char align) {
    t.flow.columns.push_back({head, head2, width, align});
}

// The texts of an item row's figures, shared by the row and by the widths worked out before it.
std::string quantity_cell(double qty, const std::string& unit) {
    return grouped_qty_text(qty, "") + (unit.empty() ? "" : " " + unit);
}
std::string incl_rate_cell(const InvLine& line, double gst_rate) {
    return money_text(to_paise((1 + gst_rate / 100) * line.rate), true);
}
std::string discount_cell(double disc) { return qty_text(disc, "") + " %"; }
std::string gst_rate_cell(double rate) { return rate == 0 ? std::string() : qty_text(rate, "") + " %"; }
std::string total_cell(int64_t grand_total) { return "\u20B9 " + money_text(grand_total, true); }

// The width each figure column needs for its widest text (cell padding included), found before
// the first row is drawn so no amount, quantity or rate is cut: at the sizes the figures are
// drawn at, or, with `least`, at the least size, below which no figure is set.
struct FigureWidths {
    double hsn = 0, igst = 0, qty = 0, incl_rate = 0, rate = 0, per = 0, disc = 0, amount = 0;
};

FigureWidths widest_figures(InvoiceTable& t, Books& books, const Voucher& v, int64_t grand_total, bool least) {
    Page& page = t.flow.page;
    FigureWidths f;
    auto wider = [&page, least](double& at, const std::string& text, bool bold, double size) {
        at = std::max(at, page.text_width(text, bold, least ? kLeastTextSize : size) + 6);
    };
    std::set<std::string> units;
    double qty_total = 0;
    auto scan = [&](const std::vector<InvLine>& lines, const Ledger* ledger) {
        for (const InvLine& l : lines) {
            const std::string unit = books.item_unit_symbol(l.item);
            const double r = books.line_gst_rate(l, ledger, t.rate_date);
            units.insert(unit);
            qty_total += l.qty;
            const StockItem* item = books.item_by_id(l.item);
            wider(f.hsn, item ? books.item_hsn(*item, v.date) : "", false, 8.2);
            wider(f.igst, gst_rate_cell(r), false, 8.2);
            wider(f.per, unit, false, 6.8);
            wider(f.qty, quantity_cell(l.qty, unit), true, 8.2);
            if (l.rate != 0) {
                wider(f.incl_rate, incl_rate_cell(l, r), false, 8.2);
                wider(f.rate, money_text(to_paise(l.rate), true), false, 8.2);
            }
            if (l.disc != 0) wider(f.disc, discount_cell(l.disc), false, 8.2);
            wider(f.amount, money_text(l.amount, true), true, 8.2);
        }
    };
    for (const LedgerEntry& e : v.entries) scan(e.inv, books.ledger_by_id(e.ledger));
    scan(v.inv, nullptr);
    if (units.size() == 1) wider(f.qty, quantity_cell(qty_total, *units.begin()), true, 8.2);
    for (const LedgerEntry& e : v.entries)
        if (e.ledger != v.party && e.inv.empty()) {
            wider(f.amount, money_text(t.sign * e.amount, true), true, 8.2);
            if (const Ledger* l = books.ledger_by_id(e.ledger); l && !t.has_items) {
                wider(f.hsn, books.ledger_hsn(*l, v.date), false, 8.2);
                wider(f.igst, gst_rate_cell(books.ledger_gst_rate(*l, t.rate_date)), false, 8.2);
            }
        }
    wider(f.amount, total_cell(grand_total), true, 10);
    return f;
}

// The columns of the settings and the voucher, their edges and their indices. A figure column
// wider than usual takes its room from the description, which keeps at least a quarter of the
// width; past that the figures are drawn smaller. Where that would leave a column less than its
// widest figure and its heads need at the least size, every column gets that much first (the
// description what its heads and captions need), and what is left is shared towards what they
// want.
void build_columns(InvoiceTable& t, Books& books, bool composition, bool discounts, const FigureWidths& need,
                   const FigureWidths& least, size_t rows) {
    Page& page = t.flow.page;
    const double R = page.width - 30, w = page.width - 60;
    // The usual widths are an A4 page's; smaller paper narrows them in proportion, so the
    // description keeps its share (the figures still get what their widest text needs).
    const double scale = std::min(1.0, w / (kA4Short - 60));
    std::vector<double> wanted;  // each column's width for its widest figure, never below the usual
    std::vector<double> least_w;  // what it needs at the least size
    // A head keeps the cell padding of the figures under it, at its own size (items_heads).
    auto head_need = [&page](const std::string& head, const std::string& head2, double size, double size2) {
        const double second = head2.empty() ? 0.0 : page.text_width(head2, false, size2);
        return std::max(page.text_width(head, false, size), second) + 5;
    };
    auto add = [&](const std::string& head, const std::string& head2, double usual, double figure, double least_figure,
                   char align) {
        usual *= scale;
        column(t, head, head2, usual, align);
        wanted.push_back(std::max({usual, figure, head_need(head, head2, 7.6, 6.6)}));
        least_w.push_back(std::max(least_figure, head_need(head, head2, kLeastTextSize, kLeastTextSize)));
    };
    const std::string serials = std::to_string(rows);
    add("Sl", "No.", 20, page.text_width(serials, false, 8.2) + 6, page.text_width(serials, false, kLeastTextSize) + 6,
        'c');
    column(t, "Description of", t.has_items ? "Goods / Services" : "Services", 0, 'l');
    wanted.push_back(0);  // the description takes the rest
    least_w.push_back(0);
    // The description holds its heads and the captions of the amounts carried from page to page.
    double description_least =
        head_need(t.flow.columns[1].head, t.flow.columns[1].head2, kLeastTextSize, kLeastTextSize);
    for (const char* caption : {"Carried Forward", "Brought Forward"})
        description_least =
            std::max(description_least, page.text_width(caption, true, kLeastTextSize) + 6 + 0.15 * kLeastTextSize);
    if (print_setting_yes(books, "col_hsn")) add("HSN/SAC", "", 52, need.hsn, least.hsn, 'l');
    // An inter-state invoice states each line's IGST rate beside it.
    if (t.interstate) add("IGST", "Rate", 34, need.igst, least.igst, 'r');
    add("Quantity", "", 56, need.qty, least.qty, 'c');
    if (print_setting_yes(books, "incl_rate") && !composition)
        add("Rate", "(Incl. of Tax)", 54, need.incl_rate, least.incl_rate, 'r');
    if (print_setting_yes(books, "col_rate")) add("Rate", "", 52, need.rate, least.rate, 'r');
    if (print_setting_yes(books, "col_per")) add("per", "", 30, need.per, least.per, 'c');
    if (print_setting_yes(books, "col_disc") && discounts) add("Disc. %", "", 34, need.disc, least.disc, 'r');
    add("Amount", "", 72, need.amount, least.amount, 'r');
    // Each column from its floor towards what it wants, sharing the room the others leave.
    auto share_out = [&](const std::vector<double>& floor, double room) {
        double floors = 0, extra = 0;
        for (size_t i = 0; i < wanted.size(); ++i) {
            floors += floor[i];
            extra += std::max(0.0, wanted[i] - floor[i]);
        }
        const double left = std::max(0.0, room - floors);
        const double share = extra > left ? left / extra : 1.0;
        for (size_t i = 0; i < wanted.size(); ++i)
            t.flow.columns[i].width = floor[i] + std::max(0.0, wanted[i] - floor[i]) * share;
    };
    // The widening comes out of the description, which keeps at least a quarter of the width;
    // past that each widened column gets its share of what is left and its figures shrink.
    std::vector<double> usual;
    for (const InvoiceColumn& c : t.flow.columns) usual.push_back(c.width);
    share_out(usual, 0.75 * w);
    double taken = 0;
    bool short_of_least = false;
    for (size_t i = 0; i < wanted.size(); ++i) {
        short_of_least = short_of_least || t.flow.columns[i].width < least_w[i];
        taken += t.flow.columns[i].width;
    }
    short_of_least = short_of_least || w - taken < description_least;
    // The description keeps its quarter while the least widths leave it, and gives way down to
    // what its heads and captions need when they do not.
    double all_least = 0;
    for (double l : least_w) all_least += l;
    if (short_of_least) share_out(least_w, std::max(0.75 * w, std::min(all_least, w - description_least)));
    double others = 0;
    for (size_t i = 0; i < wanted.size(); ++i) others += t.flow.columns[i].width;
    t.flow.columns[1].width = w - others;
    double x = 30;
    for (size_t i = 0; i < t.flow.columns.size(); ++i) {
        const InvoiceColumn& c = t.flow.columns[i];
        t.edges.push_back(x);
        x += c.width;
        const int k = static_cast<int>(i);
        if (c.head == "HSN/SAC") t.hsn = k;
        else if (c.head == "IGST") t.igst_rate = k;
        else if (c.head == "Quantity") t.qty = k;
        else if (c.head == "per") t.per = k;
        else if (c.head == "Disc. %") t.disc = k;
        else if (c.head == "Rate") (c.head2.empty() ? t.rate : t.incl_rate) = k;
    }
    t.edges.push_back(R);
    t.amount = static_cast<int>(t.flow.columns.size()) - 1;
    t.flow.xs.assign(t.edges.begin(), t.edges.end() - 1);
    t.flow.left = 30;
    t.flow.right = R;
    t.flow.text_width = w;
}

ColumnCells cells(InvoiceTable& t) { return ColumnCells{t.flow.page, t.edges, t.flow.columns}; }

// Closes the table on this page: column rules and borders from its top down to `bottom`.
void table_rules(InvoiceTable& t, double bottom) {
    Page& page = t.flow.page;
    for (size_t i = 1; i + 1 < t.edges.size(); ++i) page.line(t.edges[i], t.flow.top, t.edges[i], bottom, 0.4);
    page.line(30, t.flow.top, 30, bottom, 0.6);
    page.line(t.flow.right, t.flow.top, t.flow.right, bottom, 0.6);
}

std::vector<std::string> description_lines(const std::string& descr) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= descr.size()) {
        size_t end = descr.find(';', start);
        if (end == std::string::npos) end = descr.size();
        std::string piece = trim(descr.substr(start, end - start));
        if (!piece.empty()) out.push_back(piece);
        start = end + 1;
    }
    return out;
}

// The HSN/SAC sum a share of the books' tax belongs to, keyed as the table keys its lines.
std::string share_key(Books& books, const Voucher& v, const TaxShare& share) {
    const LedgerEntry& e = v.entries[share.entry];
    if (share.line < 0) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        return l ? books.ledger_hsn(*l, v.date) : "";
    }
    const StockItem* item = books.item_by_id(e.inv[static_cast<size_t>(share.line)].item);
    return item ? books.item_hsn(*item, v.date) : "";
}

// Each tax line of the voucher shared out over the HSN/SAC rows by what the books' tax of the
// row's lines is (Books::tax_shares), so a row shows the tax the books hold for its lines and
// the rows add up to the tax ledgers. A tax the books would not charge on these lines (typed
// by hand) is shared by taxable value.
void share_out_taxes(InvoiceTable& t, Books& books, const Voucher& v) {
    std::vector<std::string> keys;
    for (const auto& [key, sum] : t.hsn_sums)
        if (sum.total != 0) keys.push_back(key);
    if (keys.empty()) return;
    for (const LedgerEntry& e : v.entries) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        if (!l || e.ledger == v.party || l->duty_head.empty() || e.amount == 0) continue;
        const std::string& head = l->duty_head;
        std::map<std::string, double> by_key;
        for (const TaxShare& share : books.tax_shares(v, e.ledger, t.rate_date)) by_key[share_key(books, v, share)] += share.tax;
        std::vector<double> weights;
        double all = 0;
        for (const std::string& key : keys) {
            weights.push_back(by_key[key]);
            all += weights.back();
        }
        if (all == 0)
            for (size_t i = 0; i < keys.size(); ++i) weights[i] = static_cast<double>(t.hsn_sums[keys[i]].total);
        const std::vector<int64_t> parts = split_paise(t.sign * e.amount, weights);
        for (size_t i = 0; i < keys.size(); ++i) {
            HsnSum& sum = t.hsn_sums[keys[i]];
            int64_t& to = head == "IGST"                           ? sum.igst
                          : head == "CGST"                         ? sum.cgst
                          : head == "SGST" || head == "SGST/UTGST" ? sum.sgst
                          : head == "Cess"                         ? sum.cess
                                                                   : sum.other;
            to += parts[i];
        }
    }
}

}  // namespace

int summary_rows(const InvoiceTable& t) {
    int rows = 0;
    for (const auto& [key, sum] : t.hsn_sums)
        if (sum.total != 0) ++rows;
    return rows;
}

void invoice_item_row(InvoiceTable& t, Books& books, const Voucher& v, const InvLine& line, const Ledger* ledger) {
    Page& page = t.flow.page;
    const StockItem* item = books.item_by_id(line.item);
    const std::string unit = books.item_unit_symbol(line.item);
    std::vector<std::string> extra;
    if (!line.batch.empty()) extra.push_back("Batch : " + line.batch);
    if (print_setting_yes(books, "descr"))
        for (std::string& piece : description_lines(line.descr)) extra.push_back(std::move(piece));
    // The name of the goods prints whole: on as many lines as its column needs, a word too wide
    // for it set smaller and then broken with a hyphen; the batch and description lines likewise.
    const ColumnCells c = cells(t);
    CellLines name = c.column_lines(t.descr, item ? item->name : "", true, 9);
    if (name.lines.empty()) name.lines.emplace_back();
    const double x = t.edges[t.descr] + 12, width = t.flow.columns[t.descr].width - 14;
    std::vector<CellLines> extra_lines;
    size_t under = 0;
    for (const std::string& text : extra) {
        extra_lines.push_back(page.fit_cell(text, width, false, 7.8));
        under += extra_lines.back().lines.size();
    }
    items_page_break(t.flow, static_cast<double>(under + name.lines.size()) * 10.4 + 2);
    // The rate the books tax the line at, shown in its IGST column and its HSN/SAC summary row.
    const double r = books.line_gst_rate(line, ledger, t.rate_date);
    ++t.serial;
    const double y = t.flow.y;
    c.figure_cell(t.sl, y, std::to_string(t.serial), false, 8.2);
    c.draw_column_lines(t.descr, y, name, true, false, 0, 10.4);
    const std::string hsn = item ? books.item_hsn(*item, v.date) : "";
    c.figure_cell(t.hsn, y, hsn, false, 8.2);
    c.figure_cell(t.igst_rate, y, gst_rate_cell(r), false, 8.2);
    c.figure_cell(t.qty, y, quantity_cell(line.qty, unit), true, 8.2);
    if (line.rate != 0) {
        c.figure_cell(t.incl_rate, y, incl_rate_cell(line, r), false, 8.2);
        c.figure_cell(t.rate, y, money_text(to_paise(line.rate), true), false, 8.2);
    }
    c.column_cell(t.per, y, unit, false, 6.8, false, 0);
    if (line.disc != 0) c.figure_cell(t.disc, y, discount_cell(line.disc), false, 8.2);
    c.figure_cell(t.amount, y, money_text(line.amount, true), true, 8.2);
    t.printed += line.amount;
    t.flow.y += 10.4 * static_cast<double>(name.lines.size());
    for (const CellLines& lines : extra_lines)
        for (const std::string& text : lines.lines) {
            // Only a row taller than a whole page gets here short of room: its lines run on.
            items_page_break(t.flow, 9.6);
            page.fit_text(x, t.flow.y, width, text, false, lines.size, 'l', true);
            t.flow.y += 9.6;
        }
    t.flow.y += 2;
    t.qty_total += line.qty;
    // A total of different units means nothing ("3 Nos + 2.375 Kg"): it is only printed when
    // every line has one unit.
    if (t.item_rows++ > 0 && unit != t.last_unit) t.mixed_units = true;
    t.last_unit = unit;
    HsnSum& sum = t.hsn_sums[hsn];
    sum.total += line.amount;
    sum.rate = r;
}

void invoice_items(InvoiceTable& t, Books& books, const Voucher& v, const std::string& base, bool composition,
                   double top, double extra_reserve, const std::function<double(const InvoiceTable&)>& least_reserve) {
    Page& page = t.flow.page;
    const double H = page.height;
    t.rate_date = gst_rate_date(books, v);
    bool discounts = false;
    auto scan = [&](const std::vector<InvLine>& lines) {
        for (const InvLine& l : lines) {
            t.has_items = true;
            if (l.disc != 0) discounts = true;
            t.item_total += l.amount;
        }
    };
    for (const LedgerEntry& e : v.entries) scan(e.inv);
    scan(v.inv);
    t.sign = base == "Sales" || base == "Debit Note" ? -1 : 1;
    int64_t party_amount = 0;
    for (const LedgerEntry& e : v.entries)
        if (v.party != 0 && e.ledger == v.party) party_amount = std::llabs(e.amount);
    if (party_amount == 0)
        for (const InvLine& l : v.inv) party_amount += l.amount;
    t.grand_total = party_amount;
    for (const LedgerEntry& e : v.entries) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        if (l && l->duty_head == "IGST" && e.amount != 0) t.interstate = true;
    }
    size_t serials = v.inv.size() + v.entries.size();  // at most one a stock line or a service
    for (const LedgerEntry& e : v.entries) serials += e.inv.size();
    build_columns(t, books, composition, discounts, widest_figures(t, books, v, t.grand_total, false),
                  widest_figures(t, books, v, t.grand_total, true), serials);
    t.flow.top = top;
    t.flow.frame_top = 42;
    t.flow.carry = [&t](double y, const std::string& caption) {
        const ColumnCells c = cells(t);
        c.column_cell(t.descr, y, caption, true, 8.6, true, 'r');
        c.figure_cell(t.amount, y, money_text(t.printed, true), true, 8.2);
    };
    items_heads(t.flow);

    for (const LedgerEntry& e : v.entries)
        for (const InvLine& l : e.inv) invoice_item_row(t, books, v, l, books.ledger_by_id(e.ledger));
    for (const InvLine& l : v.inv) invoice_item_row(t, books, v, l, nullptr);
    t.flow.y += 6;
    const std::map<std::string, HsnSum> goods = t.hsn_sums;

    const ColumnCells c = cells(t);
    for (const LedgerEntry& e : v.entries) {
        if (e.ledger == v.party || !e.inv.empty() || e.amount == 0) continue;
        const Ledger* l = books.ledger_by_id(e.ledger);
        if (!l) continue;
        const int64_t a = t.sign * e.amount;
        const bool plain = l->duty_head.empty() && !l->roundoff;
        // A service is named as a stock line is; a charge or tax right-aligned in italic: each over
        // the lines its column needs.
        const bool service = !t.has_items && plain;
        const CellLines name = c.column_lines(t.descr, l->name, true, service ? 9 : 8.6);
        const double more = 10.4 * static_cast<double>(std::max<size_t>(name.lines.size(), 1) - 1);
        items_page_break(t.flow, 12.4 + more);
        const double y = t.flow.y;
        if (service) {
            ++t.serial;
            c.figure_cell(t.sl, y, std::to_string(t.serial), false, 8.2);
            c.draw_column_lines(t.descr, y, name, true, false, 0, 10.4);
            const std::string hsn = books.ledger_hsn(*l, v.date);
            c.figure_cell(t.hsn, y, hsn, false, 8.2);
            const double rate = books.ledger_gst_rate(*l, t.rate_date);
            c.figure_cell(t.igst_rate, y, gst_rate_cell(rate), false, 8.2);
            HsnSum& sum = t.hsn_sums[hsn];
            sum.total += a;
            sum.rate = rate;
        } else {
            c.draw_column_lines(t.descr, y, name, true, true, 'r', 10.4);
            if (t.has_items && plain && l->gst_applicable) {
                const double rate = books.ledger_gst_rate(*l, t.rate_date);
                if (rate > 0) {
                    HsnSum& sum = t.hsn_sums[books.ledger_hsn(*l, v.date)];
                    sum.total += a;
                    sum.rate = rate;
                } else if (t.item_total != 0) {
                    // A charge without a rate of its own is spread over the goods by their value.
                    for (const auto& [key, share] : goods)
                        t.hsn_sums[key].total +=
                            to_paise(static_cast<double>(share.total) / 100 * static_cast<double>(a) /
                                     static_cast<double>(t.item_total));
                }
            }
        }
        c.figure_cell(t.amount, y, money_text(a, true), true, 8.2);
        t.printed += a;
        if (!l->duty_head.empty()) t.duty_sums[l->duty_head] += a;
        t.flow.y += 11.4 + more;
    }

    share_out_taxes(t, books, v);

    t.summary = print_setting_yes(books, "hsn_summary") && !t.duty_sums.empty() && !composition;
    double reserve = 130 + extra_reserve;
    if (t.summary) reserve = 180 + 11.5 * (1 + summary_rows(t)) + extra_reserve;
    if (least_reserve) reserve = std::max(reserve, least_reserve(t));
    // The table runs down to the room its caller's blocks keep under it. Where the last rows
    // leave less than that, the table still closes under its last row, with its totals, and
    // the blocks that do not fit go on over the next page: no page holds an empty grid.
    const double B = std::max(H - 40 - reserve, t.flow.y + 4);
    table_rules(t, B + 16);
    const double R = t.flow.right;
    page.line(30, B, R, B, 0.5);
    c.column_cell(t.descr, B + 11, "Total", false, 8.4, false, 'r');
    if (t.qty_total != 0 && !t.mixed_units)
        c.figure_cell(t.qty, B + 11, quantity_cell(t.qty_total, t.last_unit), true, 8.2);
    c.figure_cell(t.amount, B + 11, total_cell(t.grand_total), true, 10);
    page.line(30, B + 16, R, B + 16, 0.5);
    t.flow.y = B + 16;
}

namespace {

constexpr const char* kTaxWordsCaption = "Tax Amount (in words) :  ";

// The tax in words over the lines the frame's width needs, each starting where the first starts,
// after the caption.
std::vector<std::string> tax_words_lines(Page& page, int64_t all_tax) {
    const double x = 34 + page.text_width(kTaxWordsCaption, false, 7.6);
    return page.wrap_text(inr_words(all_tax), page.width - 30 - 4 - x, true, 8.4);
}

int64_t all_tax_of(const InvoiceTable& t) {
    int64_t all = 0;
    for (const auto& [head, amount] : t.duty_sums) all += amount;
    return all;
}

}  // namespace

double tax_summary_height(const InvoiceTable& t, Books& books) {
    double words = 0;
    if (print_setting_yes(books, "tax_words"))
        words = 18 + 10 * static_cast<double>(std::max<size_t>(tax_words_lines(t.flow.page, all_tax_of(t)).size(), 1) - 1);
    return 41 + 10.5 * summary_rows(t) + words;
}

double invoice_tax_summary(InvoiceTable& t, Books& books, double y) {
    Page& page = t.flow.page;
    const double w = page.width - 60, R = page.width - 30;
    const bool igst = t.duty_sums.count("IGST") > 0;
    // Cess gets a column of its own when the invoice carries it, so each row adds up across.
    const bool cess = t.duty_sums.count("Cess") > 0;
    std::vector<double> fractions;
    if (igst)
        fractions = cess ? std::vector<double>{0, 0.34, 0.50, 0.58, 0.72, 0.86}
                         : std::vector<double>{0, 0.40, 0.56, 0.66, 0.82};
    else
        fractions = cess ? std::vector<double>{0, 0.26, 0.39, 0.45, 0.56, 0.62, 0.73, 0.86}
                         : std::vector<double>{0, 0.34, 0.48, 0.55, 0.66, 0.73, 0.85};
    std::vector<double> xs;
    for (double f : fractions) xs.push_back(30 + f * w);
    xs.push_back(R);
    const int last = static_cast<int>(xs.size()) - 2;
    const int cess_col = cess ? last - 1 : -1;
    // Tax groups: the first column of each (its rate), the amount is the next one.
    const std::vector<std::pair<int, std::string>> groups =
        igst ? std::vector<std::pair<int, std::string>>{{2, "IGST"}}
             : std::vector<std::pair<int, std::string>>{{2, "CGST"}, {4, "SGST/UTGST"}};
    const int groups_end = groups.back().first + 2;
    const size_t columns = xs.size() - 1;

    // The rows show the tax the books hold for their lines, so they add up to the tax ledgers.
    // Their cells first, column by column, so the columns can be sized to what they hold.
    std::vector<std::vector<std::string>> rows;
    int64_t taxable = 0;
    for (const auto& [key, sum] : t.hsn_sums) {
        if (sum.total == 0) continue;
        std::vector<std::string> cells(columns);
        taxable += sum.total;
        cells[0] = key.empty() ? "-" : key;
        cells[1] = money_text(sum.total, true);
        if (igst) {
            cells[2] = qty_text(sum.rate, "") + "%";
            cells[3] = money_text(sum.igst, true);
        } else {
            cells[2] = cells[4] = qty_text(sum.rate / 2, "") + "%";
            cells[3] = money_text(sum.cgst, true);
            cells[5] = money_text(sum.sgst, true);
        }
        if (cess) cells[static_cast<size_t>(cess_col)] = money_text(sum.cess, true);
        cells[static_cast<size_t>(last)] = money_text(sum.igst + sum.cgst + sum.sgst + sum.cess + sum.other, true);
        rows.push_back(std::move(cells));
    }
    const int64_t all_tax = all_tax_of(t);
    auto head_sum = [&t](const char* head) {
        const auto it = t.duty_sums.find(head);
        return it == t.duty_sums.end() ? int64_t{0} : it->second;
    };
    std::vector<std::string> total(columns);
    total[0] = "Total";
    total[1] = money_text(taxable, true);
    if (igst) {
        total[3] = money_text(head_sum("IGST"), true);
    } else {
        total[3] = money_text(head_sum("CGST"), true);
        total[5] = money_text(head_sum("SGST") + head_sum("SGST/UTGST"), true);
    }
    if (cess) total[static_cast<size_t>(cess_col)] = money_text(head_sum("Cess"), true);
    total[static_cast<size_t>(last)] = money_text(all_tax, true);

    // A column of figures narrower than its widest figure or head takes the room from the
    // HSN/SAC column, which keeps its widest code and at least a sixth of the width; but first
    // each gets what it needs at the least size, below which no figure is set.
    auto needs = [&](double size) {
        std::vector<double> need(columns, 0);
        need[1] = page.text_width("Taxable", false, size) + 6;
        need[static_cast<size_t>(last)] = page.text_width("Tax Amount", false, size) + 6;
        for (size_t i = 2; i < columns; ++i) need[i] = std::max(need[i], page.text_width("Amount", false, size) + 6);
        for (size_t i = 0; i < columns; ++i) {
            for (const auto& cells : rows) need[i] = std::max(need[i], page.text_width(cells[i], false, size) + 6);
            need[i] = std::max(need[i], page.text_width(total[i], true, size) + 6);
        }
        return need;
    };
    std::vector<double> need = needs(7.6);
    const std::vector<double> least = needs(kLeastTextSize);
    need[0] = std::max(need[0] + 2, w / 6);
    std::vector<double> widths;
    for (size_t i = 0; i < columns; ++i) widths.push_back(xs[i + 1] - xs[i]);
    for (size_t i = 1; i < columns; ++i) {
        const double more = std::max(0.0, least[i] - widths[i]);
        widths[i] += more;
        widths[0] -= more;
    }
    double short_by = 0;
    for (size_t i = 1; i < columns; ++i) short_by += std::max(0.0, need[i] - widths[i]);
    if (short_by > 0) {
        const double share = std::min(1.0, std::max(0.0, widths[0] - need[0]) / short_by);
        for (size_t i = 1; i < columns; ++i) {
            const double more = std::max(0.0, need[i] - widths[i]) * share;
            widths[i] += more;
            widths[0] -= more;
        }
    }
    for (size_t i = 0; i < columns; ++i) xs[i + 1] = xs[i] + widths[i];

    // The first column's texts stand as far in from the frame as the blocks above and below.
    auto first_cell = [&page, &xs](double at, const std::string& text, bool bold, char align) {
        page.fit_figure(xs[0] + 3, at, xs[1] - xs[0] - 5, text, bold, 7.6, align, false);
    };
    first_cell(y + 13, "HSN/SAC", false, 'c');
    grid_cell(page, xs, 1, y + 9, "Taxable", false, 'c');
    grid_cell(page, xs, 1, y + 18, "Value", false, 'c');
    for (const auto& [col, name] : groups) {
        page.fit_text(xs[col] + 2, y + 9, xs[col + 2] - xs[col] - 4, name, false, 7.6, 'c', false);
        grid_cell(page, xs, col, y + 20, "Rate", false, 'c');
        grid_cell(page, xs, col + 1, y + 20, "Amount", false, 'c');
    }
    if (cess) {
        grid_cell(page, xs, cess_col, y + 9, "Cess", false, 'c');
        grid_cell(page, xs, cess_col, y + 18, "Amount", false, 'c');
    }
    grid_cell(page, xs, last, y + 9, "Total", false, 'c');
    grid_cell(page, xs, last, y + 18, "Tax Amount", false, 'c');
    page.line(xs[2], y + 12, xs[groups_end], y + 12, 0.4);
    page.line(30, y + 23, R, y + 23, 0.4);

    double row = y + 23;
    auto draw_cells = [&](const std::vector<std::string>& cells, bool bold) {
        first_cell(row, cells[0], bold, bold ? 'r' : 'l');
        for (size_t i = 1; i < columns; ++i)
            if (!cells[i].empty()) grid_cell(page, xs, static_cast<int>(i), row, cells[i], bold, 'r');
    };
    for (const auto& cells : rows) {
        row += 10.5;
        draw_cells(cells, false);
    }
    row += 4;
    page.line(30, row, R, row, 0.4);
    row += 10;
    draw_cells(total, true);
    for (int i = 1; i <= last; ++i) {
        bool inside_group = false;
        for (const auto& [col, name] : groups)
            if (i == col + 1) inside_group = true;
        page.line(xs[i], inside_group ? y + 12 : y, xs[i], row + 3, 0.4);
    }
    row += 4;
    page.line(30, row, R, row, 0.5);
    y = row;
    if (print_setting_yes(books, "tax_words")) {
        page.text(34, y + 12, kTaxWordsCaption, false, 7.6, false);
        const double x = 34 + page.text_width(kTaxWordsCaption, false, 7.6);
        const std::vector<std::string> lines = tax_words_lines(page, all_tax);
        for (size_t i = 0; i < lines.size(); ++i)
            page.text(x, y + 12 + 10 * static_cast<double>(i), lines[i], true, 8.4, false);
        y += 18 + 10 * static_cast<double>(std::max<size_t>(lines.size(), 1) - 1);
    }
    return y;
}
