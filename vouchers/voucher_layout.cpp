// The voucher screen's cells: header, ledger lines of single entry, By/To and payroll, the
// lines under the items of an invoice, and the footer.
#include <algorithm>
#include <initializer_list>

#include "app/app.h"
#include "app/config_screen.h"
#include "app/typed_date.h"
#include "core/books.h"
#include "core/dates.h"
#include "core/gstin.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "masters/master_options.h"
#include "vouchers/voucher_screen.h"

namespace {

// x is left at 0 here; share_grid_width places every column.
void add_column(std::vector<ItemColumn>& cols, const std::string& key, const std::string& head, int width,
                char align) {
    cols.push_back(ItemColumn{key, head, 0, width, align});
}

// How far each column of the item grid may narrow in a narrow window: its head narrowed as far as
// any text is, and the figures it takes in the small type. Columns of names (item, godown, batch)
// give way first, down to their least; past that they go on to their floor.
struct GridLeast {
    const char* key;
    int least, floor;
};
// For every figure column least equals floor, so only the name columns can narrow past their
// least.
constexpr GridLeast kGridLeast[] = {{"sr", 24, 24},     {"item", 120, 72}, {"god", 72, 56},   {"batch", 64, 48},
                                    {"hsn", 56, 56},    {"gst", 40, 40},   {"qty", 88, 88},   {"irate", 72, 72},
                                    {"rate", 72, 72},   {"disc", 44, 44},  {"due", 56, 56},   {"amt", 96, 96}};

// Item, godown and batch are the name columns; every other key counts as a figure column in the
// sharing below.
bool name_column(const std::string& key) { return key == "item" || key == "god" || key == "batch"; }

// Sets the widths and places of the grid's columns in the width W; gives whether the grid is set
// in the small type. Where every column fits at its own width (the item column at 180 or more)
// they stand 8 apart from x 12 on, the item column taking the rest. Otherwise the columns of
// names narrow first; then the grid takes the small type, its columns 4 apart, and the figure
// columns narrow toward their least; then the names go on to their floor; past that every
// column shares the width in proportion to its floor.
bool share_grid_width(std::vector<ItemColumn>& cols, int W) {
    const int n = static_cast<int>(cols.size());
    std::vector<int> least, floor;
    for (const ItemColumn& c : cols) {
        // A column with no row in the table keeps its own width as both its least and its floor.
        int l = c.width, f = c.width;
        for (const GridLeast& g : kGridLeast)
            if (c.key == g.key) l = g.least, f = g.floor;
        least.push_back(l);
        floor.push_back(f);
    }
    // add_column gives the item column width 0, so its natural width is set to 180 before any
    // totals are taken.
    for (ItemColumn& c : cols)
        if (c.key == "item") c.width = 180;
    // Sums the widths of one kind of column, or of both kinds, from a list indexed like cols.
    auto total = [&](bool names, bool figures, const std::vector<int>& of) {
        int t = 0;
        for (size_t i = 0; i < cols.size(); ++i) {
            const bool name = name_column(cols[i].key);
            if ((name && names) || (!name && figures)) t += of[i];
        }
        return t;
    };
    std::vector<int> natural;
    for (const ItemColumn& c : cols) natural.push_back(c.width);
    // Moves the columns of one kind from `from` toward `to` by the share `room` gives them.
    auto between = [&](bool names, const std::vector<int>& from, const std::vector<int>& to, int room) {
        const int span = total(names, !names, to) - total(names, !names, from);
        for (size_t i = 0; i < cols.size(); ++i)
            if (name_column(cols[i].key) == names)
                cols[i].width = from[i] + (span > 0 ? (to[i] - from[i]) * std::max(room, 0) / span : 0);
    };
    int gap = 8;
    bool small = false;
    // wide and tight are W less 16 and less a gap of 8 or 4 for each column, the last included. In
    // an 1150 grid of Sr 34, Quantity 104, Rate 100 and Amount 130, wide is 1094, and the first
    // case gives the item column 1094 - 368 = 726.
    const int wide = W - 16 - 8 * n, tight = W - 16 - 4 * n;
    if (total(true, true, natural) <= wide) {
        for (ItemColumn& c : cols)
            if (c.key == "item") c.width = std::max(180, wide - (total(true, true, natural) - 180));
    } else if (total(true, false, least) + total(false, true, natural) <= wide) {
        between(true, least, natural, wide - total(false, true, natural) - total(true, false, least));
    } else {
        gap = 4;
        small = true;
        if (total(true, true, least) <= tight) {
            for (size_t i = 0; i < cols.size(); ++i)
                if (name_column(cols[i].key)) cols[i].width = least[i];
            between(false, least, natural, tight - total(true, true, least));
        } else if (total(true, false, floor) + total(false, true, least) <= tight) {
            for (size_t i = 0; i < cols.size(); ++i)
                if (!name_column(cols[i].key)) cols[i].width = least[i];
            between(true, floor, least, tight - total(true, false, floor) - total(false, true, least));
        } else {
            const int all = total(true, true, floor);
            // Past every fallback, each column takes floor[i] * tight / all, rounded down; an all
            // of 0 gives every column a width of 0.
            for (size_t i = 0; i < cols.size(); ++i) cols[i].width = all > 0 ? floor[i] * tight / all : 0;
        }
    }
    // What rounding left over goes to the item column, so the grid ends where the width does.
    int used = 0;
    for (const ItemColumn& c : cols) used += c.width + gap;
    // Only a positive spare is added to the item column, so a grid wider than W is left as it
    // stands.
    const int spare = W - 16 - used;
    // In the 1150 example the columns stand at 12, 54, 788, 900 and 1008, and the last ends at
    // 1138.
    int x = 12;
    for (ItemColumn& c : cols) {
        if (c.key == "item" && spare > 0) c.width += spare;
        c.x = x;
        x += c.width + gap;
    }
    return small;
}

// An empty cell stays empty rather than becoming a zero amount. Any other text is read and written
// back in the form money_text gives with its second argument true.
std::string normal_amount(const std::string& text) {
    if (text.empty()) return "";
    return money_text(parse_amount(text, nullptr), true);
}

// Tests the ledger's own group, l.grp, against each named group in turn.
bool under_any(Books& b, const Ledger& l, std::initializer_list<const char*> groups) {
    for (const char* g : groups)
        if (b.group_within(l.grp, g)) return true;
    return false;
}

// The ledgers whose group lies within one of the named groups (all: every ledger).
std::vector<Opt> ledgers_under(VoucherScreen& s, std::initializer_list<const char*> groups, bool all = false) {
    Books& b = s.app->books;
    return ledger_rows(s, [&](const Ledger& l) { return all || under_any(b, l, groups); });
}

}  // namespace

// The returned reference is to the vector's last element and stays valid only until the vector
// next grows. This is why the layout sets each cell's extra fields before it adds the next cell.
Cell& add_cell(std::vector<Cell>& cells, const std::string& key, int kind, int x, int y, int width, std::function<std::string()> get,
               std::function<void(const std::string&)> set, char align) {
    Cell c;
    c.key = key;
    c.kind = kind;
    c.value_x = x;
    c.y = y;
    c.value_w = width;
    c.get = std::move(get);
    c.set = std::move(set);
    c.align = align;
    cells.push_back(std::move(c));
    return cells.back();
}

// The first column with the key, or null when the grid has none, as a physical stock grid has no
// amount column.
const ItemColumn* VoucherScreen::column(const std::string& key) const {
    for (const ItemColumn& c : columns)
        if (c.key == key) return &c;
    return nullptr;
}

// Shown only on invoices, and only for the bases that list the shipto option in config_options,
// with the same defaults: on for the sales side, off for Purchase, Credit Note and Debit Note.
bool VoucherScreen::shows_ship_to() {
    if (mode != VoucherMode::invoice) return false;
    if (base == "Sales" || base == "Delivery Note" || base == "Sales Order" || base == "Quotation")
        return option("shipto", true);
    if (base == "Purchase" || base == "Credit Note" || base == "Debit Note") return option("shipto", false);
    return false;
}

void VoucherScreen::layout(std::vector<Cell>& out) {
    recalc();
    App& a = *app;
    Books& b = a.books;
    // An area at most 412 wide or 200 high is taken as not yet known, and the layout then uses
    // 1150 by 640. An area 1000 wide gives a W of 988.
    const int W = area.width() - 12 > 400 ? area.width() - 12 : 1150;
    const int H = area.height() > 200 ? area.height() : 640;
    width_ = W;
    laid_out_height = H;
    const VoucherType* t = b.vtype_by_id(vtype_id);
    const std::string tname = t ? t->name : type_shown;
    // The number can be typed only when the type numbers manually or allows a manual override;
    // otherwise the cell is read-only and cannot take focus.
    const bool editable_no = t && (t->numbering == "Manual" || t->numbering == "Automatic (Manual Override)");

    // The number stands right of the type's badge, at 52 plus the badge's width.
    Cell& no = add_cell(out, "no", editable_no ? CellKind::text : CellKind::read_only,
                        52 + badge_width(tname), 6, 160, [this] { return number; },
                        [this](const std::string& s) { number = s; }, 'l');
    no.focusable = editable_no;
    Cell& dc = add_cell(
        out, "date", CellKind::date, W - 130, 6, 110, [this] { return date_cell; },
        [this](const std::string& s) {
            // A readable date outside the books' period throws before date_cell changes. Text that
            // read_typed_date cannot read gives 0 and is kept as typed.
            const int32_t d = read_typed_date(*app, s, app->books.today, app->period_from);
            if (d && (d < app->period_from || d > app->period_to))
                throw std::runtime_error(outside_period_text(*app, d));
            date_cell = s;
        },
        'r');
    dc.font = 1;
    // The skipdate option lets a new voucher start past the date, but an altered voucher's date
    // stays reachable.
    dc.focusable = altering || !option("skipdate", false);

    const bool invoice = mode == VoucherMode::invoice;
    // Uses the same bases and default as the ref option in config_options.
    const bool ref_row = invoice &&
                         (base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note" ||
                          base == "Receipt Note" || base == "Delivery Note") &&
                         option("ref", true);
    if (ref_row) {
        Cell& r = add_cell(out, "ref", CellKind::text, 170, 30, 160, [this] { return ref_no; },
                           [this](const std::string& s) { ref_no = s; }, 'l');
        r.label = base == "Purchase" || base == "Debit Note" ? "Supplier Inv No." : "Reference No.";
        r.label_x = 12;
        Cell& rd = add_cell(out, "refdate", CellKind::date, 420, 30, 100, [this] { return ref_date_text; },
                            [this](const std::string& s) { ref_date_text = s; }, 'l');
        rd.label = "Date";
        rd.label_x = 360;
    }
    // The rows below start lower when the reference row is shown.
    header_rows_y = ref_row ? 58 : 52;
    int y = header_rows_y;
    auto ledger_list = [](Cell& c, const std::string& title) {
        c.list_title = title;
        c.master = "ledger";
    };
    // Single entry and payroll both take one account from the cash and bank ledgers, with Current
    // Liabilities added for payroll. A Contra's account is labelled as its debit side.
    if (mode == VoucherMode::single_entry || mode == VoucherMode::payroll) {
        Cell& c = add_cell(out, "acct", CellKind::list, 120, y, 300, [this] { return account; },
                           [this](const std::string& s) { account = s; }, 'l');
        c.label = mode == VoucherMode::single_entry && base == "Contra" ? "To (Dr)" : "Account";
        c.label_x = 12;
        ledger_list(c, "List of Ledger Accounts");
        const bool payroll = mode == VoucherMode::payroll;
        c.options = [this, payroll] {
            if (payroll)
                return ledgers_under(*this, {"Cash-in-Hand", "Bank Accounts", "Bank OD A/c", "Current Liabilities"});
            return ledgers_under(*this, {"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"});
        };
        y += 54;
    }
    if (invoice) {
        Cell& p = add_cell(
            out, "party", CellKind::list, 170, y, 320, [this] { return party; },
            [this](const std::string& s) {
                // A new party drops the bill allocations made against the old one.
                party = s;
                party_bills.clear();
                party_bills_set = false;
            },
            'l');
        p.label = "Party A/c name";
        p.label_x = 12;
        ledger_list(p, "List of Ledger Accounts");
        p.options = [this] { return ledgers_under(*this, {"Sundry Debtors", "Sundry Creditors", "Cash-in-Hand"}); };
        y += 40;
        if (shows_ship_to()) {
            Cell& s = add_cell(out, "ship", CellKind::rate, 170, y, 320, [this] { return ship_name; },
                               [this](const std::string& v) { set_ship_name(v); }, 'l');
            s.label = "Ship to (consignee)";
            s.label_x = 12;
            s.list_title = "Ship To (blank = same as party)";
            s.options = [this] { return ship_options(); };
            s.on_change = [this] { ship_popup(); };
            y += 40;
        }
        // Item invoices of bases that post to ledgers name the sales or purchase ledger. It is
        // listed from Sales Accounts or Purchase Accounts according to whether the base is on the
        // purchase side.
        if (!is_stock_only_base(base) && !acc_invoice) {
            const bool purchase = base == "Purchase" || base == "Debit Note";
            Cell& s = add_cell(out, "sl", CellKind::list, 170, y, 320, [this] { return inv_ledger; },
                               [this](const std::string& v) { inv_ledger = v; }, 'l');
            s.label = purchase ? "Purchase ledger" : "Sales ledger";
            s.label_x = 12;
            ledger_list(s, "List of Ledger Accounts");
            s.options = [this, purchase] {
                return purchase ? ledgers_under(*this, {"Purchase Accounts"}) : ledgers_under(*this, {"Sales Accounts"});
            };
            y += 40;
        }
    }
    // The sub-layouts start from y_ and leave it at the end of what they laid out. The footer is
    // placed from the window's height, not from that end.
    grid_top_y = y;
    y_ = y;
    if (mode == VoucherMode::single_entry || mode == VoucherMode::by_to) {
        ledger_cells(out);
    } else if (mode == VoucherMode::payroll) {
        payroll_cells(out);
    } else {
        item_grid(out);
    }
    y = y_;
    lines_end_y = y;
    footer_h = 62;
    footer_top_y = H - 62;
    if (option("narr", true)) {
        // The narration sits 34 into the 62-high footer and is at least 300 wide, or W - 580 in a
        // wide window.
        Cell& n = add_cell(out, "narr", CellKind::text, 100, footer_top_y + 34, std::max(300, W - 580),
                           [this] { return narration; }, [this](const std::string& s) { narration = s; }, 'l');
        n.label = "Narration";
        n.label_x = 12;
        n.pinned = true;
    }
}

// The ledger setter of a line: emptying removes a line that is not the last; a new ledger
// drops the allocations and, in By/To, proposes the amount that balances the voucher.
void VoucherScreen::set_line_ledger(size_t i, const std::string& s) {
    // An index past the end is ignored.
    if (i >= lines.size()) return;
    if (s.empty()) {
        // Emptying the last line only clears its name, so the blank line the layout keeps is never
        // removed.
        if (i + 1 < lines.size()) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            lines[i].ledger.clear();
        }
        return;
    }
    LedgerLine& l = lines[i];
    // Choosing the same ledger again keeps its allocations, manual mark and amount.
    if (s == l.ledger) return;
    l.ledger = s;
    l.bills.clear();
    l.ccs.clear();
    l.manual = false;
    l.bills_set = false;
    // An amount is proposed only when the line's amount is empty in By/To. Debits add and credits
    // subtract over the other named lines. With Dr Rent 500 and Cr Bank 300, a new ledger gets
    // 200; a negative sum is proposed as its positive amount.
    if (mode == VoucherMode::by_to && l.amount.empty()) {
        int64_t sum = 0;
        for (size_t j = 0; j < lines.size(); ++j) {
            if (j == i || lines[j].ledger.empty()) continue;
            const int64_t a = parse_amount(lines[j].amount, nullptr);
            sum = add_clamped(sum, lines[j].side == "Cr" ? -a : a);
        }
        if (sum != 0) l.amount = money_text(sum < 0 ? -sum : sum, true);
    }
}

// A changed amount drops the line's bill-wise and cost-centre splits, which were made for the
// old amount: the popups after the amount offer them again as for a new line.
void VoucherScreen::set_line_amount(size_t i, const std::string& text) {
    if (i >= lines.size()) return;
    LedgerLine& l = lines[i];
    // An unchanged text keeps the splits.
    if (text != l.amount) {
        l.bills.clear();
        l.bills_set = false;
        l.ccs.clear();
    }
    l.amount = text;
}

// A By/To line's side, as chosen; turning it over turns its amount over, so its bill-wise
// split is offered again too.
void VoucherScreen::set_line_side(size_t i, const std::string& side) {
    if (i >= lines.size()) return;
    LedgerLine& l = lines[i];
    if (side != l.side) {
        l.bills.clear();
        l.bills_set = false;
    }
    l.side = side;
    // Choosing a side, even the same one, marks it as chosen, which stops ledger_cells from
    // resetting the blank line's side.
    l.side_chosen = true;
}

void VoucherScreen::ledger_cells(std::vector<Cell>& out) {
    App& a = *app;
    const int W = width_;
    // The lines start 28 below y_.
    int y = y_ + 28;
    const bool by_to = mode == VoucherMode::by_to;
    const bool contra = base == "Contra";
    // The net of debits less credits over the lines that name a ledger; the blank line adds
    // nothing.
    auto sum_sides = [this] {
        int64_t sum = 0;
        for (const LedgerLine& l : lines) {
            if (l.ledger.empty()) continue;
            const int64_t v = parse_amount(l.amount, nullptr);
            sum = add_clamped(sum, l.side == "Cr" ? -v : v);
        }
        return sum;
    };
    // Every type keeps one blank line after its lines, a Contra too: the same keys lead to the
    // same fields whatever the type, and an empty ledger on the blank line ends the lines.
    if (!by_to) {
        if (lines.empty() || !lines.back().ledger.empty()) lines.emplace_back();
    } else {
        // An empty By/To voucher starts with a line on the side its base leads with: credit for
        // Receipt and Credit Note, debit otherwise.
        if (lines.empty()) {
            LedgerLine l;
            l.side = base == "Receipt" || base == "Credit Note" ? "Cr" : "Dr";
            lines.push_back(l);
        } else if (!lines.back().ledger.empty()) {
            lines.emplace_back();
        }
        // The blank line takes the side that balances the voucher as its amounts stand now, not
        // as they stood when it was added, until a side is chosen on it.
        LedgerLine& blank = lines.back();
        // Credits at or above debits give Dr, and debits ahead give Cr. After Dr Rent 500 alone,
        // the blank line is Cr; a balanced voucher gets Dr.
        if (lines.size() > 1 && blank.ledger.empty() && !blank.side_chosen) blank.side = sum_sides() < 1 ? "Dr" : "Cr";
    }
    // With the f_toby setting at "1", the side is shown and chosen as By for Dr and To for Cr. The
    // setter takes either wording back to Dr or Cr.
    const bool toby = a.books.meta("f_toby", "0") == "1";
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string k = "l" + std::to_string(i) + ":";
        if (by_to) {
            Cell& s = add_cell(
                out, k + "side", CellKind::list, 16, y, 30,
                [this, i, toby] {
                    if (!toby) return lines[i].side;
                    return std::string(lines[i].side == "Cr" ? "To" : "By");
                },
                [this, i](const std::string& v) { set_line_side(i, v == "Cr" || v == "To" ? "Cr" : "Dr"); }, 'l');
            s.list_title = toby ? "By (Dr) / To (Cr)" : "Dr/Cr";
            s.options = [toby] { return toby ? option_list({"By", "To"}) : option_list({"Dr", "Cr"}); };
        }
        Cell& led = add_cell(
            out, k + "led", CellKind::list, by_to ? 56 : 16, y, by_to ? W - 480 : W - 420,
            [this, i] { return lines[i].ledger; }, [this, i](const std::string& v) { set_line_ledger(i, v); }, 'l');
        led.list_title = "List of Ledger Accounts";
        led.master = "ledger";
        led.group = "lines";
        led.ends_group = true;
        // A Contra lists cash and bank ledgers only; every other type lists every ledger.
        led.options = [this, contra] {
            return ledgers_under(*this, {"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"}, !contra);
        };
        // The amount cell appears only once the line names a ledger, so a blank line offers just
        // the ledger. In By/To the credit amount stands to the right of the debit one.
        if (!lines[i].ledger.empty()) {
            const int x = !by_to ? W - 200 : (lines[i].side == "Cr" ? W - 190 : W - 380);
            Cell& amt = add_cell(out, k + "amt", CellKind::amount, x, y, 170, [this, i] { return lines[i].amount; },
                                 [this, i](const std::string& v) { set_line_amount(i, normal_amount(v)); }, 'r');
            // The popups find the line by its uid: the layout may have moved it by then.
            if (grid_small) amt.font = 2;
            // A negative index means the line is no longer there, and then no popup opens.
            amt.on_change = [this, uid = lines[i].uid] {
                if (const int at = line_index(uid); at >= 0) allocation_popups(static_cast<size_t>(at));
            };
        }
        y += 22;
        // A line with a note below it takes an extra kNoteLineH.
        if (notes_below_.count(lines[i].uid)) y += kNoteLineH;
    }
    y_ = y;
}

void VoucherScreen::payroll_cells(std::vector<Cell>& out) {
    App& a = *app;
    const int W = width_;
    int y = y_ + 28;
    // The payroll lines keep one blank line at the end. Emptying an employee removes the line
    // unless it is the last.
    if (pay_lines.empty() || !pay_lines.back().employee.empty()) pay_lines.emplace_back();
    for (size_t i = 0; i < pay_lines.size(); ++i) {
        const std::string k = "p" + std::to_string(i) + ":";
        Cell& e = add_cell(
            out, k + "emp", CellKind::list, 16, y, 260, [this, i] { return pay_lines[i].employee; },
            [this, i](const std::string& v) {
                if (v.empty() && i + 1 < pay_lines.size()) {
                    pay_lines.erase(pay_lines.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    pay_lines[i].employee = v;
                }
            },
            'l');
        e.group = "pay";
        e.ends_group = true;
        e.master = "employee";
        e.list_title = "List of Employees";
        e.options = [&a] { return master_options(a, "employee"); };
        // The pay head and amount appear only once an employee is chosen.
        if (!pay_lines[i].employee.empty()) {
            Cell& h = add_cell(out, k + "head", CellKind::list, 300, y, 260, [this, i] { return pay_lines[i].pay_head; },
                               [this, i](const std::string& v) { pay_lines[i].pay_head = v; }, 'l');
            h.master = "payhead";
            h.list_title = "List of Pay Heads";
            h.options = [&a] { return master_options(a, "payhead"); };
            add_cell(out, k + "amt", CellKind::amount, W - 200, y, 170, [this, i] { return pay_lines[i].amount; },
                     [this, i](const std::string& v) { pay_lines[i].amount = normal_amount(v); }, 'r');
        }
        y += 22;
    }
    y_ = y;
}

void VoucherScreen::item_grid(std::vector<Cell>& out) {
    App& a = *app;
    Books& b = a.books;
    const int W = width_;
    const bool invoice = mode == VoucherMode::invoice;
    const bool posting = invoice && !is_stock_only_base(base) && !acc_invoice;
    // Batches are shown when the feature is on or when any item on the voucher keeps batches, so
    // such items still show them with the feature off. Order bases never get a batch column.
    bool batches = feature_on(b, "batches");
    for (const InvLine& l : items)
        if (const StockItem* it = b.item_by_name(l.item); it && it->batches) batches = true;
    columns.clear();
    // Columns are added in their order on screen: Sr and the item, then godown, batch, HSN and GST
    // where they apply, then quantity, the rates, discount, due date and amount.
    add_column(columns, "sr", "Sr", 34, 'c');
    add_column(columns, "item", mode == VoucherMode::stock_journal ? "" : "Name of Item", 0, 'l');
    // With one godown there is nothing to choose, unless a line names one deleted in another
    // window: the refusal of that godown leaves the line's godown to be chosen again.
    const bool godown_gone =
        std::any_of(items.begin(), items.end(), [&](const InvLine& l) { return names_lost_godown(b, l); });
    if (b.godowns.size() > 1 || godown_gone) add_column(columns, "god", "Godown", 120, 'c');
    if (batches && !is_order_base(base)) add_column(columns, "batch", "Batch", 100, 'c');
    // A composition company's bill of supply carries no tax: no rate to show or to take out.
    const bool untaxed = invoice && (base == "Sales" || base == "Credit Note") && composition();
    if (invoice && feature_on(b, "gst")) {
        add_column(columns, "hsn", "HSN/SAC", 84, 'c');
        if (!untaxed) add_column(columns, "gst", "GST %", 56, 'c');
    }
    add_column(columns, "qty", mode == VoucherMode::physical_stock ? "Counted Qty" : "Quantity", 104, 'c');
    if (posting && !untaxed && option("inclrate", true)) add_column(columns, "irate", "Rate (incl. tax)", 104, 'c');
    if (mode != VoucherMode::physical_stock) add_column(columns, "rate", "Rate", 100, 'c');
    if (posting && option("disc", true)) add_column(columns, "disc", "Disc %", 60, 'c');
    if (mode != VoucherMode::physical_stock && is_order_base(base)) add_column(columns, "due", "Due on", 92, 'c');
    if (mode != VoucherMode::physical_stock) add_column(columns, "amt", "Amount", 130, 'r');
    // share_grid_width decides grid_small, which the amount cells in ledger_cells also read.
    grid_small = share_grid_width(columns, W);
    int y = y_;
    // An accounting invoice has no item rows; only 20 is kept before its ledger lines.
    if (invoice && acc_invoice) {
        grid_top_y = y;
        y += 20;
        y_ = y;
    } else if (mode == VoucherMode::stock_journal) {
        consumption_top_y = y;
        item_cells(out, 1, "src");
        y_ += 10;
        production_top_y = y_;
        item_cells(out, 2, "dst");
        if (base == "Manufacturing Journal") {
            y_ += 12;
            Cell& c = add_cell(out, "addl", CellKind::number, 270, y_, 80, [this] { return addl_pct_text; },
                               [this](const std::string& s) { addl_pct_text = s; }, 'r');
            c.label = "Additional cost (% of consumption)";
            c.label_x = 16;
            y_ += 24;
        }
    } else {
        item_cells(out, 0, "items");
    }
    // Only invoices of bases that post to ledgers get ledger lines under the items.
    if (invoice && !is_stock_only_base(base)) lines_under_items(out);
}

void VoucherScreen::lines_under_items(std::vector<Cell>& out) {
    App& a = *app;
    Books& b = a.books;
    const int W = width_;
    int y = y_ + 8;
    // An item invoice keeps a row 22 high above these lines; an extra_heads_y of 0 means there is
    // no such row.
    if (!acc_invoice) {
        extra_heads_y = y;
        y += 22;
    } else {
        extra_heads_y = 0;
    }
    extra_top_y = y;
    // One blank typed line after the last typed one; automatic lines stay after them.
    ptrdiff_t last = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].auto_) last = static_cast<ptrdiff_t>(i);
    // With no typed line, the blank line goes first. Otherwise a blank line goes right after the
    // last typed line, and only when that line names a ledger.
    if (last < 0) {
        lines.insert(lines.begin(), LedgerLine{});
    } else if (!lines[static_cast<size_t>(last)].ledger.empty()) {
        lines.insert(lines.begin() + last + 1, LedgerLine{});
    }
    const ItemColumn* amt = column("amt");
    // Amounts line up under the grid's amount column, falling back to W - 160 and 140 where the
    // grid has no amount column.
    const int ax = amt ? amt->x : W - 160;
    const int aw = amt ? amt->width : 140;
    // Under a grid narrowed to a small window the third column stands far left: a ledger's name
    // keeps at least 160 of the row the notes beside it share.
    const int lw = acc_invoice ? W - 450 : (columns.size() >= 3 ? std::max(columns[2].x - 60, 160) : 270);
    // Typed lines are laid out first, then the automatic lines for which gst_applies holds. Other
    // automatic lines get no cells.
    std::vector<size_t> order;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].auto_) order.push_back(i);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].auto_ && gst_applies(lines[i])) order.push_back(i);
    const bool hsnrows = !acc_invoice && option("hsnrows", true);
    size_t hsn_count = 0;
    bool hsn_counted = false;
    const bool accounting = acc_invoice;
    for (size_t i : order) {
        const std::string k = "x" + std::to_string(i) + ":";
        Cell& led = add_cell(out, k + "led", CellKind::list, 46, y, lw, [this, i] { return lines[i].ledger; },
                             [this, i](const std::string& v) { set_line_ledger(i, v); }, 'l');
        led.master = "ledger";
        led.list_title = accounting ? "List of Ledger Accounts (Particulars)" : "Taxes, Discounts, Freight, Round Off";
        led.options = [this, &a, accounting] {
            return ledger_rows(*this, [&a, accounting](const Ledger& l) {
                // An accounting invoice lists every ledger with a group outside debtors and
                // creditors. An item invoice lists round-off ledgers and those under duties,
                // direct and indirect expenses, and direct and indirect incomes.
                if (accounting) return l.grp && !under_any(a.books, l, {"Sundry Debtors", "Sundry Creditors"});
                return l.roundoff || under_any(a.books, l,
                                               {"Duties & Taxes", "Direct Expenses", "Direct Incomes",
                                                "Indirect Expenses", "Indirect Incomes"});
            });
        };
        // Automatic lines cannot take focus; typed lines join the extra group.
        if (lines[i].auto_) {
            led.focusable = false;
        } else {
            led.group = "extra";
            led.ends_group = true;
        }
        if (!lines[i].ledger.empty()) {
            Cell& amt = add_cell(
                out, k + "amt", CellKind::amount, ax, y, aw, [this, i] { return lines[i].amount; },
                [this, i](const std::string& v) {
                    LedgerLine& l = lines[i];
                    const std::string n = normal_amount(v);
                    // Clearing an automatic line's amount hands the line back to the automatic
                    // figure and recalculates. On a typed line, clearing a set amount or typing a
                    // different one marks it manual; retyping the same amount leaves the mark as
                    // it was.
                    if (n.empty() && l.auto_) {
                        l.manual = false;
                        l.amount.clear();
                        recalc();
                        return;
                    }
                    if (n.empty()) {
                        if (!l.amount.empty()) l.manual = true;
                    } else if (n != l.amount) {
                        l.manual = true;
                    }
                    set_line_amount(i, n);
                },
                'r');
            // Only the cost-centre popup follows here, and it finds the line by uid as in
            // ledger_cells.
            amt.on_change = [this, uid = lines[i].uid] {
                if (const int at = line_index(uid); at >= 0) cc_popup(static_cast<size_t>(at));
            };
        }
        y += 22;
        if (hsnrows) {
            const Ledger* l = b.ledger_by_name(lines[i].ledger);
            // A duty ledger other than Cess reserves 17 for each HSN summary row under its line
            // when the summary has more than one row, so three rows take 51. The summary is
            // counted at most once per layout.
            if (l && !l->duty_head.empty() && l->duty_head != "Cess" && gst_applies(lines[i])) {
                if (!hsn_counted) {
                    hsn_count = hsn_summary().size();
                    hsn_counted = true;
                }
                if (hsn_count > 1) y += 17 * static_cast<int>(hsn_count);
            }
        }
        if (notes_below_.count(lines[i].uid)) y += kNoteLineH;
    }
    if (rcm_applies()) {
        y += 6;
        rcm_y = y;
        Cell& r = add_cell(
            out, "rcm", CellKind::yes_no, 230, y, 60, [this] { return std::string(rcm ? "Yes" : "No"); },
            [this](const std::string& v) {
                // Turning RCM over drops the manual mark of every line whose ledger has a duty
                // head and then recalculates, so the tax lines are worked out again.
                const bool on = v == "Yes";
                if (on == rcm) return;
                rcm = on;
                for (LedgerLine& l : lines)
                    if (const Ledger* led = app->books.ledger_by_name(l.ledger); led && !led->duty_head.empty())
                        l.manual = false;
                recalc();
            },
            'l');
        r.label = "Reverse Charge (RCM)";
        r.label_x = 46;
        // The RCM row takes 24 plus kRcmNoteLineH for each note line after the first; an rcm_y of
        // 0 means no RCM row is shown.
        y += 24 + kRcmNoteLineH * (std::max<int>(1, static_cast<int>(rcm_note_.size())) - 1);
    } else {
        rcm_y = 0;
    }
    // The e-commerce operator's GSTIN is asked only on Sales and Credit Note, and only with the
    // eco feature on.
    if (feature_on(b, "eco") && (base == "Sales" || base == "Credit Note")) {
        y += 4;
        Cell& e = add_cell(
            out, "eco", CellKind::rate, 230, y, 200, [this] { return eco_gstin; },
            [this](const std::string& v) {
                // The setter drops spaces and raises ASCII lower case, so "ab c" becomes "ABC"
                // before the check. An empty result is allowed and clears the value; an invalid
                // one throws before eco_gstin changes.
                std::string s;
                for (char c : v)
                    if (c != ' ') s += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
                if (!s.empty() && !gstin_valid(s))
                    throw std::runtime_error("Not a valid GSTIN of the e-commerce operator");
                eco_gstin = s;
            },
            'l');
        e.label = "E-commerce operator GSTIN";
        e.label_x = 46;
        e.upper = true;
        e.list_title = "E-commerce Operators";
        e.options = [this] { return eco_rows(*this); };
        y += 24;
    }
    y_ = y;
}
