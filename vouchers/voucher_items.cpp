// The item lines of the voucher screen: their cells and setters, and their conversion between
// the screen's texts and the voucher record.
#include <cmath>

#include "app/app.h"
#include "core/books.h"
#include "core/date_parse.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/profit_setting.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "masters/master_options.h"
#include "vouchers/voucher_screen.h"

namespace {

// Builds the godown choices for order vouchers only (see the godown cell below): an "Any" row
// first, then every godown master, so an order can leave the place open while other vouchers must
// name a real godown.
std::vector<Opt> godown_rows(App& app) {
    std::vector<Opt> rows;
    Opt any;
    any.text = "Any";
    rows.push_back(any);
    for (Opt& o : master_options(app, "godown")) rows.push_back(o);
    return rows;
}

// Lists the batches of the line's item that still hold stock at the voucher date, each with its
// balance and the item's unit symbol. An unknown item gives no rows; a godown name that no longer
// resolves is passed on as id 0.
std::vector<Opt> batch_rows(VoucherScreen& s, const VoucherScreen::InvLine& line) {
    Books& b = s.app->books;
    const StockItem* it = b.item_by_name(line.item);
    if (!it) return {};
    const Godown* g = b.godown_by_name(line.godown);
    const Unit* u = nullptr;
    for (const Unit& x : b.units)
        if (x.id == it->unit) u = &x;
    std::vector<Opt> rows;
    for (const auto& [name, qty] : b.batch_balances(it->id, g ? g->id : 0, s.voucher_date())) {
        // Unnamed batches are skipped, and so are balances within 1e-9 of zero, so a batch used up
        // through fractional quantities does not linger because of rounding residue.
        if (name.empty() || std::fabs(qty) <= 1e-9) continue;
        Opt o;
        o.text = name;
        o.detail = grouped_qty_text(qty, u ? u->symbol : "");
        rows.push_back(o);
    }
    return rows;
}

// The GST rate of an item on the date whose rates the voucher takes (a note's original
// invoice's date, else its own).
double line_gst(VoucherScreen& s, const std::string& item) {
    // An unknown or blank item name gives 0, so the tax-inclusive conversions below then treat the
    // rate as tax-free.
    const StockItem* it = s.app->books.item_by_name(item);
    return it ? s.app->books.item_gst_rate(*it, s.rate_date()) : 0;
}

}  // namespace

// True only when the godown name resolves to nothing and the rename log marks it as deleted
// elsewhere. A name that is merely misspelt gives false.
bool names_lost_godown(Books& books, const VoucherScreen::InvLine& line) {
    return !books.godown_by_name(line.godown) && deleted_elsewhere(books.master_renames, MasterKind::godown, line.godown);
}

// Turns a saved line back into screen texts. An item or godown id that no longer resolves shows as
// an empty name. amount_fixed is set so the saved amount is shown as kept rather than worked out
// again from quantity and rate.
VoucherScreen::InvLine screen_inv_line(VoucherScreen& s, const InvLine& l) {
    Books& b = s.app->books;
    VoucherScreen::InvLine out;
    const StockItem* it = b.item_by_id(l.item);
    const Godown* g = b.godown_by_id(l.godown);
    out.item = it ? it->name : "";
    out.godown = g ? g->name : "";
    out.batch = l.batch;
    out.qty = grouped_qty_text(l.qty, "");
    out.rate = l.rate != 0 ? money_text(to_paise(l.rate)) : "";
    out.disc = l.disc != 0 ? qty_text(l.disc, "") : "";
    out.amount = money_text(l.amount, true);
    out.due_text = l.due ? date_text(l.due) : "";
    out.order_no = l.order_no;
    // On a Delivery Note or Receipt Note the tracking number is left off the screen, so such a
    // line can only show an order link.
    const bool note = s.base == "Delivery Note" || s.base == "Receipt Note";
    out.tracking_no = note ? "" : l.tracking_no;
    out.kind = l.role;
    out.amount_fixed = true;
    out.descr = l.descr;
    // A rate saved finer than the paisa came from a rate typed inclusive of tax: give that back.
    if (std::fabs(l.rate * 100 - std::round(l.rate * 100)) > 1e-6) {
        const double incl = l.rate * (1 + line_gst(s, out.item) / 100) * 100;
        if (std::fabs(incl - std::round(incl)) < 1e-4) out.irate = money_text(static_cast<int64_t>(std::llround(incl)), true);
    }
    // A tracking link takes precedence over an order link. Order vouchers never label their own
    // order number as a link.
    if (!out.tracking_no.empty()) {
        out.link_label = "Tracking " + out.tracking_no;
    } else if (!l.order_no.empty() && !is_order_base(s.base)) {
        out.link_label = "Order " + l.order_no;
    }
    return out;
}

// Strict mode (saving) throws on an unknown item and on texts that are not numbers. Lenient mode
// (the screen's own figures) returns an empty line for an unknown item and reads bad numbers as 0.
InvLine book_inv_line(VoucherScreen& s, bool lenient, const Voucher& v, const VoucherScreen::InvLine& l) {
    Books& b = s.app->books;
    InvLine out;
    const StockItem* it = b.item_by_name(l.item);
    if (!it) {
        if (!lenient)
            throw std::runtime_error(missing_master_text(b.master_renames, MasterKind::item, "Stock item", l.item));
        return out;
    }
    out.item = it->id;
    const Godown* g = b.godown_by_name(l.godown);
    // A godown deleted meanwhile is refused: the stock never moves quietly into another one.
    if (!g && !lenient) refuse_deleted_elsewhere(b.master_renames, MasterKind::godown, "Godown", l.godown);
    // When the godown does not resolve, the line falls back to the first godown, or to id 0 if the
    // books have none.
    out.godown = g ? g->id : (b.godowns.empty() ? 0 : b.godowns.front().id);
    out.batch = l.batch;
    // Saving refuses a quantity or discount that is no number; the screen's own figures read it as 0.
    out.qty = lenient ? typed_number_or_zero(l.qty) : field_number(l.qty, "Quantity of " + l.item);
    out.disc = lenient ? typed_number_or_zero(l.disc) : field_number(l.disc, "Discount % of " + l.item);
    // amount_of gives paise, so "12.50" becomes 1250 and then 12.5 rupees.
    out.rate = static_cast<double>(amount_of(l.rate)) / 100;
    // A rate typed inclusive of tax keeps its exclusive share unrounded, so the saved line
    // gives back the inclusive rate as typed.
    if (!l.irate.empty()) out.rate = static_cast<double>(amount_of(l.irate)) / 100 / (1 + line_gst(s, l.item) / 100);
    out.amount = amount_of(l.amount);
    out.role = l.kind;
    out.order_no = l.order_no;
    out.tracking_no = l.tracking_no;
    // The due text is parsed against the voucher's own date.
    out.due = parse_date_text(l.due_text.data(), l.due_text.size(), v.date);
    out.descr = trim(l.descr);
    return out;
}

// Suggests a rate for a newly chosen item, trying sources in this order: a profit-based sales rate
// when that setting is on, then the last positive rate on a voucher of this base, then the average
// closing cost for stock journals, sales and delivery notes, then the item's standard rate. If
// none of these gives a figure, it returns an empty string.
std::string VoucherScreen::rate_suggestion(const std::string& item_name) {
    Books& b = app->books;
    const StockItem* it = b.item_by_name(item_name);
    if (!it) return "";
    if (base == "Sales" && b.meta("profit_suggest", "0") == "1") {
        const StockValue sv = b.stock_value(it->id, b.info.books_from, voucher_date());
        // The cost is the average over opening plus inward stock up to the voucher date. For
        // example, 10 opening units worth 500000 paise plus 5 inward worth 250000 gives 7500.00 /
        // 15 = 500.00 per unit.
        const double qty = sv.opening_qty + sv.in_qty;
        const int64_t value = sv.opening_value + sv.in_value;
        if (qty > 0 && value > 0) {
            const double cost = static_cast<double>(value) / 100 / qty;
            const bool on_sale = b.meta("profit_basis", "cost") == "sale";
            return rupees_text(sales_rate(cost, load_profit_settings(b, it->id), on_sale));
        }
    }
    {
        // Takes the newest positive rate for this item on vouchers of the same base, breaking ties
        // on date by the higher voucher id.
        Stmt s(b.db,
               "SELECT i.rate FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype "
               "WHERE i.item=? AND t.base=? AND i.rate>0 ORDER BY v.date DESC, v.id DESC LIMIT 1");
        s.bind(it->id).bind(base);
        if (s.step()) return rupees_text(sqlite3_column_double(s.stmt, 0));
    }
    if (mode == VoucherMode::stock_journal || base == "Sales" || base == "Delivery Note") {
        // This fallback values closing stock to the books' current day, not to the voucher date.
        // It is used only when closing quantity is positive, which avoids dividing by zero.
        const StockValue sv = b.stock_value(it->id, b.info.books_from, b.today);
        if (sv.closing_qty > 0) return rupees_text(static_cast<double>(sv.closing_value) / 100 / sv.closing_qty);
    }
    return it->std_rate != 0 ? rupees_text(it->std_rate) : "";
}

// Emptying a line's item removes the line when the next line has the same kind. Otherwise it only
// clears the name, so the trailing blank line that item_cells relies on survives. Choosing the
// same name again changes nothing and keeps the typed rate.
void VoucherScreen::set_item(size_t i, const std::string& text) {
    if (i >= items.size()) return;
    Books& b = app->books;
    InvLine& l = items[i];
    if (text.empty()) {
        if (i + 1 < items.size() && items[i + 1].kind == l.kind) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            l.item.clear();
        }
        return;
    }
    if (text == l.item) return;
    l.item = text;
    // A new item can have a different GST rate, so an inclusive rate typed for the old item no
    // longer applies.
    l.irate.clear();
    if (l.godown.empty() && !b.godowns.empty()) l.godown = b.godowns.front().name;
    // The suggestion fills only an empty rate, so a rate the user typed before choosing the item
    // is kept.
    if (l.rate.empty()) l.rate = rate_suggestion(text);
    if (mode == VoucherMode::physical_stock) l.rate.clear();
}

// A typed amount that differs from quantity x rate fixes the line; the rate follows it when
// there is a quantity and no discount.
void VoucherScreen::set_item_amount(size_t i, const std::string& text) {
    // "would" is the amount currently in effect: the shown text, or the freshly worked amount for
    // a line that is not fixed and has a quantity. Retyping that same figure only reformats it and
    // leaves the line unfixed.
    InvLine& l = items[i];
    const int64_t typed = amount_of(text);
    int64_t would = amount_of(l.amount);
    if (!l.amount_fixed && !l.qty.empty()) would = worked_amount(i);
    if (typed == would) {
        l.amount = money_text(typed, true);
        return;
    }
    l.amount_fixed = true;
    l.irate.clear();
    const double q = typed_number_or_zero(l.qty);
    // The rate is worked back only when there is a positive quantity and no discount. Example:
    // quantity 4 and a typed 1000.00 with cost_factor 1 give a rate of 250.00. With a discount the
    // rate stays and only the amount is fixed.
    if (q > 0 && l.disc.empty()) l.rate = rupees_text(static_cast<double>(typed) / 100 / q / cost_factor(i));
    l.amount = money_text(typed, true);
}

// Lays out the cells of every item line of one kind, moving y_ down row by row. It may append a
// blank line to items, so it must run before anything that caches item indices for this frame.
void VoucherScreen::item_cells(std::vector<Cell>& out, int kind, const std::string& group) {
    App& a = *app;
    Books& b = a.books;
    const int W = width_;
    y_ += 28;
    std::vector<size_t> idx;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == kind) idx.push_back(i);
    // Keeps exactly one blank line of this kind at the end, where the user types the next item.
    if (idx.empty() || !items[idx.back()].item.empty()) {
        InvLine blank;
        blank.kind = kind;
        items.push_back(blank);
        idx.push_back(items.size() - 1);
    }
    const bool order = base == "Sales Order" || base == "Purchase Order";
    auto cell = [&](const std::string& key, int k, const ItemColumn& c, std::function<std::string()> get,
                    std::function<void(const std::string&)> set) -> Cell& {
        Cell& added = add_cell(out, key, k, c.x, y_, c.width, std::move(get), std::move(set), c.align);
        if (grid_small) added.font = 2;
        return added;
    };
    const ItemColumn* item_col = column("item");
    if (!item_col) return;
    // Link cells are offered only on invoices that have pending tracking numbers or orders for
    // this party.
    const bool links = mode == VoucherMode::invoice && !link_rows(*this).empty();
    for (size_t i : idx) {
        const std::string k = "i" + std::to_string(i) + ":";
        // Linked lines and the blank line get a link cell above the item cell.
        const bool link = links && (!items[i].link_label.empty() || items[i].item.empty());
        if (link) {
            Cell& lc = cell(k + "link", CellKind::list, *item_col, [this, i] { return items[i].link_label; },
                            [this, i](const std::string& v) {
                                apply_link(*this, i, v);
                                // Clearing the link on a line that is not the last one removes the
                                // whole line.
                                if (v.empty() && i + 1 < items.size())
                                    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
                            });
            lc.list_title = "Pending Tracking / Orders";
            lc.options = [this] { return link_rows(*this); };
            lc.group = group;
            lc.ends_group = true;
            y_ += 22;
            // A blank line with no link chosen shows only its link cell. Picking "Not Applicable"
            // sets a label, which then opens the item cell for an unlinked item.
            if (items[i].link_label.empty() && items[i].item.empty()) continue;
        }
        Cell& it = cell(k + "item", CellKind::list, *item_col, [this, i] { return items[i].item; },
                        [this, i](const std::string& v) { set_item(i, v); });
        it.master = "item";
        it.list_title = "List of Stock Items";
        it.options = [this] { return item_rows(*this); };
        // Under a link the item cell is indented and belongs to the link's group rather than
        // ending its own.
        if (link) {
            it.value_x += 12;
            it.value_w -= 12;
        } else {
            it.group = group;
            it.ends_group = true;
        }
        if (!items[i].item.empty()) {
            if (const ItemColumn* c = column("god")) {
                Cell& g = cell(k + "god", CellKind::list, *c, [this, i] { return items[i].godown; },
                               [this, i](const std::string& v) { items[i].godown = v; });
                g.master = "godown";
                g.list_title = "List of Godowns";
                g.options = [&a, order] { return order ? godown_rows(a) : master_options(a, "godown"); };
            }
            const StockItem* si = b.item_by_name(items[i].item);
            // Batches are asked for only on items that track batches and never on order vouchers.
            if (const ItemColumn* c = column("batch"); c && si && si->batches && !order) {
                Cell& bc = cell(k + "batch", CellKind::rate, *c, [this, i] { return items[i].batch; },
                                [this, i](const std::string& v) { items[i].batch = v; });
                bc.list_title = "List of Active Batches";
                bc.options = [this, i] { return i < items.size() ? batch_rows(*this, items[i]) : std::vector<Opt>{}; };
            }
            if (const ItemColumn* c = column("qty")) {
                Cell& q = cell(k + "qty", CellKind::number, *c, [this, i] { return items[i].qty; },
                               [this, i](const std::string& v) {
                                   items[i].qty = v;
                                   // A new quantity unfixes the amount so it is worked out again
                                   // from quantity and rate.
                                   items[i].amount_fixed = false;
                               });
                q.value_w = c->width - 34;
                q.quantity = true;
            }
            if (mode != VoucherMode::physical_stock) {
                if (const ItemColumn* c = column("irate")) {
                    cell(
                        k + "irate", CellKind::amount, *c,
                        [this, i] {
                            if (!items[i].irate.empty()) return items[i].irate;
                            if (items[i].rate.empty()) return std::string();
                            const double r = amount_of(items[i].rate) / 100.0 * (1 + item_gst(i) / 100);
                            return money_text(to_paise(r), true);
                        },
                        [this, i](const std::string& v) {
                            if (v.empty()) return;
                            const double g = item_gst(i);
                            const int64_t typed = amount_of(v);
                            const std::string shown =
                                !items[i].irate.empty() ? items[i].irate
                                : items[i].rate.empty()
                                    ? std::string()
                                    : money_text(to_paise(amount_of(items[i].rate) / 100.0 * (1 + g / 100)), true);
                            // Confirming the cell unchanged does nothing. Without this check, the
                            // plain rate would be replaced by a rounded back-computation and the
                            // amount unfixed.
                            if (shown != money_text(typed, true)) {
                                // The line's value is worked out from the inclusive rate as typed
                                // (recalc); the plain rate shown is only its rounded share.
                                items[i].irate = money_text(typed, true);
                                // Example: 118.00 typed at 18% stores irate 118.00 and shows rate
                                // 100.00.
                                items[i].rate = money_text(to_paise(typed / 100.0 / (1 + g / 100)), true);
                                items[i].amount_fixed = false;
                            }
                        });
                }
                if (const ItemColumn* c = column("rate"))
                    cell(k + "rate", CellKind::amount, *c, [this, i] { return items[i].rate; },
                         [this, i](const std::string& v) {
                             // The rate is normalised before comparing, so re-entering the same
                             // figure keeps any inclusive rate and any fixed amount.
                             const std::string r = money_text(amount_of(v), true);
                             if (r == items[i].rate) return;
                             items[i].rate = r;
                             items[i].irate.clear();
                             items[i].amount_fixed = false;
                         });
                if (const ItemColumn* c = column("disc"))
                    cell(k + "disc", CellKind::number, *c, [this, i] { return items[i].disc; },
                         [this, i](const std::string& v) {
                             items[i].disc = v;
                             items[i].amount_fixed = false;
                         });
                if (const ItemColumn* c = column("due"))
                    cell(k + "due", CellKind::date, *c, [this, i] { return items[i].due_text; },
                         [this, i](const std::string& v) { items[i].due_text = v; });
                if (const ItemColumn* c = column("amt"))
                    cell(k + "amt", CellKind::amount, *c, [this, i] { return items[i].amount; },
                         [this, i](const std::string& v) { set_item_amount(i, v); });
                // On invoices with the description option, a full-width description row follows
                // the line.
                if (mode == VoucherMode::invoice && option("descr", false)) {
                    y_ += 22;
                    Cell& d = cell(k + "descr", CellKind::text, *item_col, [this, i] { return items[i].descr; },
                                   [this, i](const std::string& v) { items[i].descr = v; });
                    d.label = "Description";
                    d.label_x = item_col->x + 24;
                    d.value_x = item_col->x + 120;
                    d.value_w = W - item_col->x - 160;
                    d.align = 'l';
                }
            }
        }
        y_ += 22;
    }
}

// Applies a chosen link text of the form "Tracking <no> | <item>" or "Order <no> | <item>". An
// empty text or "Not Applicable" clears the link numbers, though an order voucher keeps its own
// order number. Otherwise the line is filled from the first matching pending line for the party. A
// text without " | ", an unknown party or no match leaves the line untouched.
void apply_link(VoucherScreen& s, size_t line, const std::string& text) {
    if (line >= s.items.size()) return;
    VoucherScreen::InvLine& l = s.items[line];
    if (text.empty() || text == "Not Applicable") {
        l.link_label = text;
        l.tracking_no.clear();
        if (!is_order_base(s.base)) l.order_no.clear();
        return;
    }
    const bool note = text.rfind("Tracking ", 0) == 0;
    // The prefixes "Tracking " and "Order " are 9 and 6 characters long.
    const std::string rest = text.substr(note ? 9 : 6);
    const size_t bar = rest.find(" | ");
    if (bar == std::string::npos) return;
    const std::string number = rest.substr(0, bar), item_name = rest.substr(bar + 3);
    Books& b = s.app->books;
    const Ledger* party = b.ledger_by_name(s.party);
    if (!party) return;
    // Tracking links draw on Delivery Notes for Sales and Credit Notes, and on Receipt Notes
    // otherwise. Order links draw on Sales Orders for Sales and Delivery Notes, and on Purchase
    // Orders otherwise.
    const bool sales_side = note ? s.base == "Sales" || s.base == "Credit Note"
                                 : s.base == "Sales" || s.base == "Delivery Note";
    const std::vector<PendingLine> pending =
        note ? b.pending_tracking(sales_side ? "Delivery Note" : "Receipt Note", party->id, 30000101)
             : b.pending_orders(sales_side ? "Sales Order" : "Purchase Order", party->id, 30000101);
    for (const PendingLine& p : pending) {
        const StockItem* it = b.item_by_id(p.item);
        if (p.ref != number || !it || it->name != item_name) continue;
        const Godown* g = b.godown_by_id(p.godown);
        l.link_label = text;
        l.item = it->name;
        // Only the part still pending is brought over: the ordered quantity less what is already
        // done.
        l.qty = grouped_qty_text(p.qty - p.done, "");
        l.rate = rupees_text(p.rate);
        l.irate.clear();
        l.godown = g ? g->name : "";
        if (note) {
            l.tracking_no = number;
            l.order_no = p.order_no;
        } else {
            l.order_no = number;
            l.due_text = p.due ? date_text(p.due) : "";
        }
        if (l.godown.empty() && !b.godowns.empty()) l.godown = b.godowns.front().name;
        // The line is unfixed so its amount is worked out from the pending quantity and rate.
        l.amount_fixed = false;
        return;
    }
}

// Uses the item's rate on the voucher's rate date, so it follows the line's current item name.
double VoucherScreen::item_gst(size_t i) { return line_gst(*this, items[i].item); }
