/*
 * Implements the multiple-master grid for groups, ledgers, stock groups and stock items; any kind
 * other than group, ledger or sgroup is handled as stock items. The constructor lays out the
 * kind's columns and, for alteration, fills one row per stored master. on_change marks edited
 * cells and copies Under and Unit down from the row above. Ctrl+A runs save_all, which saves the
 * named rows (in alteration only the changed ones) in one savepoint through the per-kind row
 * savers. Rows are string maps keyed by column; keys starting with "_" hold the id and the edit
 * marks.
 */
#include "masters/multi_master.h"

#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "core/gst_rates.h"
#include "core/books.h"
#include "core/number_text.h"
#include "core/typed_number.h"
#include "masters/master_form.h"
#include "masters/master_options.h"

namespace {

using Row = GridPopup::Row;

// A missing key reads as empty, so every saver treats a blank cell and an unset cell alike.
std::string cell(const Row& r, const std::string& key) {
    auto it = r.find(key);
    return it == r.end() ? std::string() : it->second;
}

// Whether the user set that cell of the row.
bool edited(const Row& r, const std::string& key) { return cell(r, "_edited." + key) == "1"; }

void refuse(const std::string& text) { throw std::runtime_error(text); }

// The name check the forms make while typing, made here for every row before it is saved.
void check_name(App& app, const std::string& kind, int64_t id, const std::string& name, const std::string& stored) {
    // An empty result means the name may be used. Any other text is the refusal, and it is thrown
    // so that save_all stops.
    const std::string r = check_master_name(app, kind, id, name, stored);
    if (!r.empty()) refuse(r);
}

// An alteration starts from the stored group, so fields that have no column here keep their
// values. A created group starts from a default Group.
void save_group_row(App& app, const Row& r, int64_t id) {
    Books& b = app.books;
    Group g;
    if (id != 0) g = stored_master(b.group_by_id(id), "group");
    check_name(app, "group", id, cell(r, "name"), g.name);
    // An alias is checked only when one is typed; an empty alias needs no check.
    if (!cell(r, "alias").empty()) check_name(app, "group", id, cell(r, "alias"), g.alias);
    g.name = cell(r, "name");
    g.alias = cell(r, "alias");
    const std::string under = cell(r, "under");
    const Group* parent = b.group_by_name(under);
    // A missing parent is first checked against the books' rename records, so an Under deleted in
    // another window is refused in words that say so before the plain "select Under".
    if (!parent) refuse_deleted_elsewhere(b.master_renames, MasterKind::group, "Group", under);
    if (under != "Primary" && !parent) refuse("select Under");
    g.parent = under == "Primary" ? 0 : parent->id;
    // Only creation is barred from Primary; an altered group may stay directly under it.
    if (id == 0 && g.parent == 0) refuse("new groups go under an existing group here");
    // The nature comes from the group that primary_group gives for the parent. If that lookup
    // finds nothing, the stored or default nature stays.
    if (g.parent != 0)
        if (const Group* top = b.group_by_id(b.primary_group(g.parent))) g.nature = top->nature;
    b.save_group(g);
}

// Ledgers have no Primary: Under must name an existing group, and a blank or unknown one is
// refused.
void save_ledger_row(App& app, const Row& r, int64_t id) {
    Books& b = app.books;
    Ledger l;
    if (id != 0) l = stored_master(b.ledger_by_id(id), "ledger");
    check_name(app, "ledger", id, cell(r, "name"), l.name);
    l.name = cell(r, "name");
    const Group* g = b.group_by_name(cell(r, "under"));
    if (!g) refuse_deleted_elsewhere(b.master_renames, MasterKind::group, "Group", cell(r, "under"));
    if (!g) refuse("select Under");
    l.grp = g->id;
    // The typed amount carries no sign; the Dr/Cr cell gives it, and Cr makes it negative. For
    // example, 1500.00 with Cr is stored as the negative of that amount.
    const int64_t open = parse_amount(cell(r, "open"), nullptr);
    // On an alteration the stored opening stays unless the amount or the side was edited in this
    // row. A created ledger always takes the typed opening.
    const bool opening_typed = id == 0 || edited(r, "open") || edited(r, "side");
    if (opening_typed) l.opening = cell(r, "side") == "Cr" ? -open : open;
    // Only created ledgers take defaults from their group: bill-wise under the party groups when
    // that feature is on, and inventory under sales or purchase accounts. Alterations keep their
    // stored flags.
    if (id == 0) {
        if (b.group_within(l.grp, "Sundry Debtors") || b.group_within(l.grp, "Sundry Creditors"))
            l.billwise = feature_on(b, "billwise");
        if (b.group_within(l.grp, "Sales Accounts") || b.group_within(l.grp, "Purchase Accounts"))
            l.inventory = true;
    }
    // The stored opening bills, with their names and due dates, stay unless the balance was
    // typed in this row.
    std::vector<BillAlloc> bills;
    if (l.opening != 0) {
        BillAlloc bill;
        bill.kind = "New Ref";
        bill.name = "Opening";
        bill.amount = l.opening;
        bills.push_back(bill);
    }
    // A typed zero opening on a bill-wise ledger passes an empty bill list, not null.
    b.save_ledger(l, l.billwise && opening_typed ? &bills : nullptr);
}

// Primary gives parent 0. Any other name goes through under_id, which refuses a group deleted
// elsewhere and otherwise gives 0 for a name no stock group has, so such a row is saved under
// Primary.
void save_sgroup_row(App& app, const Row& r, int64_t id) {
    Books& b = app.books;
    StockGroup g;
    if (id != 0) g = stored_master(b.stock_group_by_id(id), "stock group");
    check_name(app, "sgroup", id, cell(r, "name"), g.name);
    g.name = cell(r, "name");
    const std::string under = cell(r, "under");
    g.parent = under_id(b.master_renames, MasterKind::stock_group, "Stock group", under,
                        under == "Primary" ? nullptr : b.stock_group_by_name(under));
    b.save_stock_group(g);
}

void save_item_row(App& app, const Row& r, int64_t id) {
    Books& b = app.books;
    StockItem it;
    // The stored opening rows are read before anything changes, so that a single stored row can
    // keep its godown and batch below.
    std::vector<ItemOpening> stored_rows;
    if (id != 0) {
        it = stored_master(b.item_by_id(id), "stock item");
        stored_rows = b.item_openings(id);
    }
    check_name(app, "item", id, cell(r, "name"), it.name);
    it.name = cell(r, "name");
    const std::string under = cell(r, "under");
    it.grp = under_id(b.master_renames, MasterKind::stock_group, "Stock group", under,
                      under == "Primary" ? nullptr : b.stock_group_by_name(under));
    // The unit is found by its symbol. A missing unit is first checked for deletion elsewhere, and
    // then refused unless the item's kind is "Services".
    const Unit* unit = b.unit_by_symbol(cell(r, "unit"));
    it.unit = unit ? unit->id : 0;
    it.hsn = cell(r, "hsn");
    it.gst_rate = field_gst_rate(cell(r, "gst"), "GST %");
    if (!unit) refuse_deleted_elsewhere(b.master_renames, MasterKind::unit, "Unit", cell(r, "unit"));
    if (!unit && it.kind != "Services") refuse("'" + it.name + "' has no unit - select one");
    // The godowns and batches of the stored opening stay unless quantity or rate was typed.
    if (id != 0 && !edited(r, "oq") && !edited(r, "orate")) {
        b.save_item(it, nullptr);
        return;
    }
    const double q = field_number(cell(r, "oq"), "Opening Qty");
    const int64_t rate = parse_amount(cell(r, "orate"), nullptr);
    std::vector<ItemOpening> rows;
    // With several stored opening rows, a zero quantity saves the item and leaves those rows
    // alone. With one stored row or none, a zero quantity passes an empty list.
    if (q == 0 && stored_rows.size() > 1) {
        b.save_item(it, nullptr);
        return;
    }
    if (q != 0) {
        ItemOpening o;
        // A single stored row keeps its godown and batch.
        if (stored_rows.size() == 1) o = stored_rows.front();
        else o.godown = b.godowns.empty() ? 0 : b.godowns.front().id;
        // The stored row's id is cleared; only its godown and batch are carried over.
        o.id = 0;
        o.qty = q;
        // The rate is parsed in paise and kept as a decimal: 4000 paise becomes 40.0, and 2.5
        // units at 40.0 give an amount of to_paise(100.0).
        o.rate = static_cast<double>(rate) / 100.0;
        o.amount = to_paise(q * o.rate);
        rows.push_back(o);
    }
    b.save_item(it, &rows);
}

// Any kind not named here is titled as stock items, as the other switches in this file do.
const char* kind_title(const std::string& kind) {
    if (kind == "group") return "Group";
    if (kind == "ledger") return "Ledger";
    if (kind == "sgroup") return "Stock Group";
    return "Stock Item";
}

GridColumn list_column(App& app, const char* key, const char* heading, int width, const char* source,
                       const char* master, const char* title) {
    GridColumn c = grid_column(key, heading, CellKind::list, width, 'l');
    App* a = &app;
    const std::string kind = source;
    // The options are read each time the list opens, so masters created since the column was made
    // appear in it. The App is captured by pointer, so the grid must not outlive it.
    c.options = [a, kind](int) { return master_options(*a, kind); };
    c.master = master;
    c.list_title = title;
    return c;
}

// Reserved groups, and ledgers with group 0, get no row and so cannot be altered here.
void fill_rows(MultiMaster& g) {
    Books& b = g.host.books;
    if (g.kind == "group") {
        for (const Group& x : b.groups) {
            if (x.reserved) continue;
            const Group* p = b.group_by_id(x.parent);
            g.rows.push_back({{"_id", std::to_string(x.id)},
                              {"name", x.name},
                              {"under", x.parent == 0 ? "Primary" : p ? p->name : ""},
                              {"alias", x.alias}});
        }
    } else if (g.kind == "ledger") {
        for (const Ledger& l : b.ledgers) {
            if (l.grp == 0) continue;
            const Group* p = b.group_by_id(l.grp);
            // The opening shows with no sign, and the side says which way it runs: a negative
            // opening shows its size with Cr, zero or positive with Dr.
            g.rows.push_back({{"_id", std::to_string(l.id)},
                              {"name", l.name},
                              {"under", p ? p->name : ""},
                              {"open", money_text(l.opening < 0 ? -l.opening : l.opening, true)},
                              {"side", l.opening < 0 ? "Cr" : "Dr"}});
        }
    } else if (g.kind == "sgroup") {
        for (const StockGroup& x : b.stock_groups) {
            const StockGroup* p = x.parent != 0 ? b.stock_group_by_id(x.parent) : nullptr;
            g.rows.push_back({{"_id", std::to_string(x.id)}, {"name", x.name}, {"under", p ? p->name : "Primary"}});
        }
    } else {
        for (const StockItem& it : b.items) {
            const StockGroup* p = it.grp != 0 ? b.stock_group_by_id(it.grp) : nullptr;
            const Unit* u = it.unit != 0 ? b.unit_by_id(it.unit) : nullptr;
            double q = 0;
            int64_t amount = 0;
            // The quantity and the amount add up every stored opening row, and the rate shown is
            // their average. For example, 10 units worth 500.00 show 50.00. The rows are written
            // back only when quantity or rate is edited.
            for (const ItemOpening& o : b.item_openings(it.id)) {
                q += o.qty;
                amount += o.amount;
            }
            const int64_t rate = q == 0 ? 0 : to_paise(static_cast<double>(amount) / 100.0 / q);
            g.rows.push_back({{"_id", std::to_string(it.id)},
                              {"name", it.name},
                              {"under", p ? p->name : "Primary"},
                              {"unit", u ? u->symbol : ""},
                              {"hsn", it.hsn},
                              {"gst", qty_text(it.gst_rate, "")},
                              {"oq", qty_text(q, "")},
                              {"orate", money_text(rate, true)}});
        }
    }
}

}  // namespace

MultiMaster::MultiMaster(App& app, const std::string& k, bool alt) : host(app), kind(k), alter(alt) {
    own_title = std::string("Multiple ") + kind_title(kind) + (alter ? " Alteration" : " Creation");
    if (kind == "group") {
        columns.push_back(grid_column("name", "Name of Group", CellKind::text, 300, 'l'));
        // The group Under offers Primary, but save_group_row still refuses Primary for a created
        // group.
        columns.push_back(list_column(app, "under", "Under", 260, "group+primary", "", "List of Groups"));
        columns.push_back(grid_column("alias", "Alias", CellKind::text, 200, 'l'));
    } else if (kind == "ledger") {
        columns.push_back(grid_column("name", "Name of Ledger", CellKind::text, 300, 'l'));
        // The ledger Under lists groups only, without Primary, as save_ledger_row requires.
        columns.push_back(list_column(app, "under", "Under", 240, "group", "group", "List of Groups"));
        columns.push_back(grid_column("open", "Opening Balance", CellKind::amount, 150, 'r'));
        GridColumn side = grid_column("side", "Dr/Cr", CellKind::list, 50, 'l');
        side.options = [](int) { return text_options({"Dr", "Cr"}); };
        side.list_title = "Dr/Cr";
        columns.push_back(std::move(side));
    } else if (kind == "sgroup") {
        columns.push_back(grid_column("name", "Name of Stock Group", CellKind::text, 300, 'l'));
        columns.push_back(list_column(app, "under", "Under", 260, "sgroup+primary", "", "List of Stock Groups"));
    } else {
        columns.push_back(grid_column("name", "Name of Item", CellKind::text, 260, 'l'));
        columns.push_back(list_column(app, "under", "Under", 180, "sgroup+primary", "sgroup", "List of Stock Groups"));
        columns.push_back(list_column(app, "unit", "Units", 80, "unit", "unit", "List of Units"));
        columns.push_back(grid_column("hsn", "HSN/SAC", CellKind::text, 90, 'l'));
        GridColumn gst = grid_column("gst", "GST %", CellKind::number, 60, 'r');
        gst.validator = [](const std::string& t) { return gst_rate_refusal(t, "GST %"); };
        columns.push_back(std::move(gst));
        columns.push_back(grid_column("oq", "Opening Qty", CellKind::number, 90, 'r'));
        columns.back().quantity = true;
        columns.push_back(grid_column("orate", "Rate", CellKind::amount, 90, 'r'));
    }
    // Rows are filled only for alteration while a company is open; creation starts with no rows.
    if (alter && app.company_open) fill_rows(*this);
    on_change = [](GridPopup& grid, int r, const std::string& key) {
        auto& self = static_cast<MultiMaster&>(grid);
        Row& row = grid.rows[static_cast<size_t>(r)];
        // The dirty mark chooses which rows count and save in alteration. The per-cell mark lets
        // the savers tell typed values from stored ones.
        row["_dirty"] = "1";
        row["_edited." + key] = "1";
        Books& b = self.host.books;
        // Only while the side is blank, choosing Under sets it from the nature of the group
        // primary_group gives: 'L' or 'I' gives Cr and any other nature Dr. Filled alteration rows
        // already have a side, so they keep it.
        if (self.kind == "ledger" && key == "under" && cell(row, "side").empty()) {
            if (const Group* g = b.group_by_name(cell(row, "under"))) {
                const Group* top = b.group_by_id(b.primary_group(g->id));
                row["side"] = top && (top->nature == 'L' || top->nature == 'I') ? "Cr" : "Dr";
            }
        }
        // Typing a name on any row but the first copies an empty Under from the row above, and for
        // items an empty Unit too, so a run of masters under one group needs Under typed once.
        if (key == "name" && r > 0) {
            const Row& above = grid.rows[static_cast<size_t>(r - 1)];
            if (cell(row, "under").empty()) row["under"] = cell(above, "under");
            if (self.kind != "group" && self.kind != "ledger" && self.kind != "sgroup" && cell(row, "unit").empty())
                row["unit"] = cell(above, "unit");
        }
    };
    // The footer counts the same rows that save_all saves.
    footer = [this] {
        return std::to_string(counted()) + (alter ? " line(s) changed" : " master(s) to create") +
               "  -  Ctrl+A saves them all";
    };
    on_accept = [](GridPopup& grid) { static_cast<MultiMaster&>(grid).save_all(); };
    // The count line at the foot: the focused row, its pick list and an error stay above it.
    footer_h = 30;
}

// A row counts when it has a name and, in alteration, when it was edited. Unnamed rows are never
// counted or saved.
int MultiMaster::counted() const {
    int n = 0;
    for (const Row& r : rows)
        if (!cell(r, "name").empty() && (!alter || cell(r, "_dirty") == "1")) ++n;
    return n;
}

void MultiMaster::save_all() {
    Books& b = host.books;
    if (b.permission_hook) b.permission_hook("manage_masters");
    int count = 0;
    // One savepoint for every row: a failing row leaves the books as they were, so the next
    // Ctrl+A never meets rows it saved already.
    all_or_nothing(host, [&] {
        for (const Row& r : rows) {
            if (cell(r, "name").empty() || (alter && cell(r, "_dirty") != "1")) continue;
            // A created row has no "_id". strtoll reads it as 0, the id with which every saver
            // creates a master.
            const int64_t id = std::strtoll(cell(r, "_id").c_str(), nullptr, 10);
            try {
                if (kind == "group") save_group_row(host, r, id);
                else if (kind == "ledger") save_ledger_row(host, r, id);
                else if (kind == "sgroup") save_sgroup_row(host, r, id);
                else save_item_row(host, r, id);
            } catch (const std::exception& e) {
                // The row's name goes before the refusal. Leaving all_or_nothing undoes the rows
                // saved earlier in this loop, which "(nothing saved)" tells the user.
                throw std::runtime_error("'" + cell(r, "name") + "': " + e.what() + "  (nothing saved)");
            }
            ++count;
        }
    });
    // This is reached only when every row saved, so the count is the number of rows written.
    host.message(std::to_string(count) + (alter ? " master(s) altered" : " master(s) created"));
}

bool MultiMaster::follow_masters(int64_t since) {
    bool changed = GridPopup::follow_masters(since);
    // The Under of groups and stock groups creates nothing, so no column says its kind.
    if ((kind == "group" || kind == "sgroup") && follow_column(since, "under", kind)) changed = true;
    if (!alter) return changed;
    // A row's own master renamed elsewhere keeps its new name unless the name was typed here:
    // saving the row's other cells never puts the old name back.
    const std::string word = kind == "group" || kind == "ledger" || kind == "sgroup" ? kind : "item";
    for (Row& r : rows)
        if (!edited(r, "name") && follow_name(host.books.master_renames, word, since, r["name"])) changed = true;
    return changed;
}

void MultiMaster::draw(Painter& p, Rect a) {
    area = a;
    look_at_masters();
    if (cells.empty()) focus_first();
    const int T = a.top;
    // The whole work area: nothing below shows through.
    p.fill(a.left, T, a.width(), a.height(), Theme::panel);
    // The window may have changed since the cells were laid out.
    if (placed_columns() != placed) relayout();
    p.text(24, T + 6, std::min(800, a.width() - 48), 26, own_title, Theme::text, 1, 'l');
    p.text(16, T + 38, 40, 26, "S.No", Theme::label, 3, 'l');
    for (size_t i = 0; i < columns.size() && i < placed.x.size(); ++i)
        p.text(placed.x[i], T + 38, placed.w[i], 26, columns[i].heading, Theme::label, 3, columns[i].align);
    p.hline(a.left, a.right, T + 64, Theme::rule);
    // Rows stop 30 pixels above the bottom, which leaves the count line its own band.
    const int bottom = a.bottom - 30;
    for (const Cell& c : cells) {
        const int y = T + c.y - scroll;
        // Only rows lying wholly between the heading rule and that band are drawn; a row that
        // would be cut is skipped.
        if (y < T + 66 || y + 22 > bottom) continue;
        // Rows are 22 pixels apart from y 76, so a cell at y 120 numbers (120 - 76) / 22 + 1 = 3.
        if (c.ends_group) p.text(16, y, 36, 22, std::to_string((c.y - 76) / 22 + 1) + ".", Theme::label, 0, 'r');
        draw_grid_cell(p, c, y);
    }
    if (footer) p.text(16, a.bottom - 28, std::min(900, a.width() - 32), 26, footer(), Theme::emphasis, 1, 'l');
    // The pick list is drawn before the error, so that the error band can be placed beside it.
    const Rect list = focus_has_list() ? draw_list(p, a) : Rect{};
    if (!error.empty()) draw_error(p, list);
}

Rect MultiMaster::error_band(const Rect& list, int height) const {
    // Over the last rows, not over the count line it may speak of.
    const int bottom = area.bottom - 30;
    // The band ends at the count line and grows upward by its height, never above the top of the
    // area.
    return beside_list(Rect{area.left, std::max(area.top, bottom - height), area.right, bottom}, list);
}

std::pair<int, int> MultiMaster::column_span() {
    // The whole work area, the numbers of the rows on the left.
    return {60, (host.content_width > 0 ? host.content_width : 1084) - 12};
}

std::vector<Button> MultiMaster::hints() {
    return {Button{"Enter", "Next", 0, false, false, true}, Button{"Ctrl+A", "Accept all", 65, true, false, true},
            Button{"Esc", "Quit", 27, false, false, true}};
}

void MultiMaster::escape() {
    // Quitting asks first only when some row would be saved; with none counted the grid closes at
    // once.
    if (counted() == 0) {
        host.pop();
        return;
    }
    App* a = &host;
    host.confirm_leave("Quit without saving?", [a] { a->pop(); });
}

std::unique_ptr<Screen> make_multi_master(App& app, const std::string& kind, bool alter) {
    return std::make_unique<MultiMaster>(app, kind, alter);
}
