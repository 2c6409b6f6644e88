/*
 * Builds the stock item master form, keeps its HSN, GST rate and opening stock fields in step as
 * they change, and saves the item with its opening allocations. item_form fills the form from the
 * stored item and shares an ItemFormState with its handlers: the app, the id, the done callback,
 * the allocations and the applicable dates. accept_item_form may stop to ask from when a changed
 * GST rate or HSN applies; the answer stores the dates and reruns the acceptance through rerun.
 * item_openings_grid splits the opening stock over godowns and batches. It writes the totals back
 * to the form and the list to the shared state, where the acceptance picks it up.
 */
#include "masters/item_form.h"

#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/grid_popup.h"
#include "core/gst_rates.h"
#include "core/books.h"
#include "core/dates.h"
#include "core/hsn_list.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "masters/gst_history.h"
#include "masters/master_options.h"
#include "masters/stock_forms.h"

namespace {

const char kNotListed[] = "Not in the GST HSN/SAC list";

// Quantity times a rate in paise, as paise (rounded half away from zero, clamped).
int64_t value_of(int64_t rate_paise, double qty) {
    return to_paise(static_cast<double>(rate_paise) * qty / 100.0);
}

// A money cell of the form: blank for nothing.
std::string money_cell_text(int64_t paise) { return money_text(paise, true); }

// The rate per unit of a value over a quantity, as amount text; blank without a quantity.
std::string rate_text(int64_t value_paise, double qty) {
    if (qty == 0) return "";
    return money_cell_text(to_paise(static_cast<double>(value_paise) / 100.0 / qty));
}

// Gives 0 when the company has no godown.
int64_t first_godown(const Books& b) { return b.godowns.empty() ? 0 : b.godowns.front().id; }

// Runs the acceptance again once the applicable dates are known. This call does not come from the
// form's own acceptance, so a refusal is put in the form's error and the screen is redrawn.
void rerun(FormEditor& form, const std::shared_ptr<ItemFormState>& state) {
    try {
        accept_item_form(form, state);
    } catch (const std::exception& e) {
        form.error = e.what();
        state->app->invalidate();
    }
}

}  // namespace

// A blank code, or no HSN list loaded, gives no text at all. A code not found whole is tried by
// prefixes two characters shorter each time, down to four: 85171300 tries 851713 and then 8517,
// and a match shows its prefix in brackets. A code under four characters is reported as not
// listed.
std::string check_hsn(const std::string& code) {
    const std::string t = trim(code);
    if (t.empty() || !hsn_loaded()) return "";
    if (const HsnEntry* e = hsn_find(t)) return e->description;
    if (t.size() < 4) return kNotListed;
    for (size_t len = t.size(); len >= 4; len -= 2) {
        if (const HsnEntry* e = hsn_find(t.substr(0, len))) return e->description + "  (" + t.substr(0, len) + ")";
        if (len < 6) break;
    }
    return kNotListed;
}

// Suggested rates come in this order: rates on other GST items with the same HSN today, then rates
// on items sharing its first four characters, then the list's rates for its chapter (the first two
// characters). Rates are compared after formatting, so a rate already offered keeps its first
// note. When none of these sources gives a rate, a fixed short list is offered.
std::vector<Opt> gst_rate_options(App& app, FormEditor& form, int64_t id) {
    std::vector<Opt> out;
    std::set<std::string> listed;
    auto add = [&](double rate, const std::string& note) {
        const std::string text = qty_text(rate, "");
        if (!listed.insert(text).second) return;
        Opt o;
        o.text = text;
        o.detail = note;
        out.push_back(std::move(o));
    };
    const std::string code = form.values["hsn"];
    if (code.size() >= 4 && app.company_open) {
        Books& b = app.books;
        std::map<double, int> same, near;
        for (const StockItem& it : b.items) {
            // The item being altered is left out, so its own old rate is not counted as another
            // item's.
            if (it.id == id || !it.gst_app) continue;
            const std::string h = trim(b.item_hsn(it, b.today));
            const double rate = b.item_gst_rate(it, b.today);
            if (h == code) ++same[rate];
            else if (h.size() > 3 && h.compare(0, 4, code, 0, 4) == 0) ++near[rate];
        }
        for (const auto& [rate, n] : same)
            add(rate, "on " + std::to_string(n) + " item(s) with HSN " + code);
        for (const auto& [rate, n] : near)
            add(rate, "on " + std::to_string(n) + " item(s) under " + code.substr(0, 4));
    }
    bool first = true;
    for (double rate : hsn_rates(code)) {
        add(rate, (first ? "usual for chapter " : "also in chapter ") + code.substr(0, 2));
        first = false;
    }
    if (out.empty())
        for (double rate : {18.0, 5.0, 0.0, 40.0, 3.0}) add(rate, "");
    return out;
}

void item_form_on_change(App& app, FormEditor& form, const std::string& key) {
    auto& v = form.values;
    if (key == "hsn") {
        std::string code;
        // Spaces and dots are stripped: "8517.13 00" becomes "85171300".
        for (char c : v["hsn"])
            if (c != ' ' && c != '.') code += c;
        v["hsn"] = code;
        v["hsndesc"] = check_hsn(code);
        // Codes starting 99 are service codes, so the supply type switches to Services; other
        // codes leave the type as it was.
        if (code.size() >= 2 && code.compare(0, 2, "99") == 0) v["kind"] = "Services";
        // A blank rate is filled only when every GST item with this code today has the same rate;
        // two different rates fill nothing.
        if (trim(v["gst"]).empty() && code.size() >= 4 && app.company_open) {
            Books& b = app.books;
            std::set<double> rates;
            for (const StockItem& it : b.items)
                if (it.gst_app && trim(b.item_hsn(it, b.today)) == code) rates.insert(b.item_gst_rate(it, b.today));
            if (rates.size() == 1) v["gst"] = qty_text(*rates.begin(), "");
        }
    } else if (key == "oq" || key == "orate") {
        // A typed quantity or rate recomputes the value: 10 at 5.00 gives 50.00.
        v["oval"] = money_cell_text(value_of(parse_amount(v["orate"], nullptr), typed_number_or_zero(v["oq"])));
    } else if (key == "oval") {
        // A typed value recomputes the rate when there is a quantity: 60.00 over 10 gives 6.00.
        // With no quantity the rate is left alone.
        const double q = typed_number_or_zero(v["oq"]);
        if (q != 0) v["orate"] = rate_text(parse_amount(v["oval"], nullptr), q);
    }
}

std::unique_ptr<FormEditor> item_form(App& app, int64_t id, MasterDone done, const std::string& name) {
    Books& b = app.books;
    StockItem it;
    auto state = std::make_shared<ItemFormState>();
    // An altered item starts from its stored record and its opening allocations; a new one starts
    // only from the name passed in.
    if (id != 0) {
        it = stored_master(b.item_by_id(id), "stock item");
        state->openings = b.item_openings(id);
    } else {
        it.name = name;
    }
    state->app = &app;
    state->id = id;
    state->done = std::move(done);
    double qty = 0;
    int64_t amount = 0;
    // The form shows the total opening stock over all allocations, with the rate derived from the
    // totals.
    for (const ItemOpening& o : state->openings) {
        qty += o.qty;
        amount += o.amount;
    }
    const StockGroup* grp = it.grp != 0 ? b.stock_group_by_id(it.grp) : nullptr;
    const Unit* unit = it.unit != 0 ? b.unit_by_id(it.unit) : nullptr;

    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    App* a = &app;
    f->title = id == 0 ? "Stock Item Creation" : "Stock Item Alteration";
    // A group that is no longer found leaves Under blank instead of showing Primary.
    f->values = {
        {"name", it.name},
        {"alias", it.alias},
        {"under", it.grp == 0 ? "Primary" : grp ? grp->name : ""},
        {"unit", unit ? unit->symbol : ""},
        {"cat", it.category.empty() ? "Not Applicable" : it.category},
        {"kind", it.kind.empty() ? "Goods" : it.kind},
        {"part", it.part_no},
        {"batches", yes_no(it.batches)},
        {"expiry", yes_no(it.expiry)},
        {"val", it.valuation},
        {"std", qty_text(it.std_rate, "")},
        {"reorder", qty_text(it.reorder, "")},
        {"gstapp", it.gst_app ? "Applicable" : "Not Applicable"},
        {"hsn", it.hsn},
        {"hsndesc", check_hsn(it.hsn)},
        {"gst", qty_text(it.gst_rate, "")},
        {"cess", qty_text(it.cess_rate, "")},
        {"cessq", qty_text(it.cess_qty, "")},
        {"oq", qty_text(qty, "")},
        {"orate", rate_text(amount, qty)},
        {"oval", money_cell_text(amount)},
    };
    // Builds a visibility test that compares a field's value each time the form asks.
    auto is = [f](const char* key, const char* value) { return [f, key, value] { return f->values[key] == value; }; };
    const auto gst_on = [f] { return f->values["gstapp"] != "Not Applicable"; };

    add_field(*f, "name", "Name", CellKind::text, 0);
    add_field(*f, "alias", "(alias)", CellKind::text, 0);
    Field& under = add_field(*f, "under", "Under", CellKind::list, 0);
    under.options = [a] { return master_options(*a, "sgroup+primary"); };
    under.master = "sgroup";
    under.list_title = "List of Stock Groups";
    Field& units = add_field(*f, "unit", "Units", CellKind::list, 0);
    units.options = [a] { return master_options(*a, "unit"); };
    units.master = "unit";
    units.list_title = "List of Units";
    Field& cat = add_field(*f, "cat", "Category", CellKind::list, 0);
    cat.options = [a] { return category_options_na(*a); };
    cat.master = "category";
    cat.list_title = "List of Stock Categories";
    add_field(*f, "kind", "Type of supply", CellKind::list, 0).options = [] {
        return text_options({"Goods", "Services"});
    };
    add_field(*f, "part", "Part No.", CellKind::text, 0);
    const bool batches_on = feature_on(b, "batches");
    Field& batches = add_field(*f, "batches", "Maintain in batches", CellKind::yes_no, 0);
    batches.heading = "Behaviour";
    // An item already kept in batches shows this choice even with the feature off, so its Yes
    // stays visible.
    batches.visible = [f, batches_on] { return batches_on || f->values["batches"] == "Yes"; };
    add_field(*f, "expiry", "Track date of mfg/expiry", CellKind::yes_no, 0).visible = is("batches", "Yes");
    add_field(*f, "val", "Costing / valuation method", CellKind::list, 0).options = [] {
        return text_options({"FIFO", "Avg. Cost", "Std. Cost", "Last Purchase Cost"});
    };
    add_field(*f, "std", "Standard cost", CellKind::number, 0).visible = is("val", "Std. Cost");
    add_field(*f, "reorder", "Reorder level", CellKind::number, 0).quantity = true;
    Field& gstapp = add_field(*f, "gstapp", "GST applicability", CellKind::list, 1);
    gstapp.heading = "Statutory Details";
    gstapp.options = [] { return text_options({"Applicable", "Not Applicable"}); };
    add_field(*f, "hsn", "HSN/SAC", CellKind::text, 1).visible = gst_on;
    add_field(*f, "hsndesc", "Description", CellKind::read_only, 1).visible = [f, gst_on] {
        return gst_on() && !f->values["hsndesc"].empty();
    };
    Field& gst = add_field(*f, "gst", "GST Rate %", CellKind::rate, 1);
    // The options are worked out when the list opens, from the HSN in the form at that moment.
    gst.options = [a, f, id] { return gst_rate_options(*a, *f, id); };
    gst.list_title = "GST Rates for this HSN";
    gst.visible = gst_on;
    gst.validator = [](const std::string& t) { return gst_rate_refusal(t, "GST Rate %"); };
    add_field(*f, "cess", "Cess % (on value)", CellKind::number, 1).visible = gst_on;
    add_field(*f, "cessq", "Cess per unit (Rs)", CellKind::number, 1).visible = gst_on;
    add_field(*f, "oq", "Opening Quantity (on " + date_text(b.info.books_from) + ")", CellKind::number, 2).quantity =
        true;
    add_field(*f, "orate", "Opening Rate", CellKind::amount, 2);
    // Opening Value opens the allocations grid, where the stock is split over godowns and batches.
    add_field(*f, "oval", "Opening Value", CellKind::amount, 2).on_change = [f, state] {
        item_openings_grid(*f, state);
    };

    f->on_change = [a](FormEditor& form, const std::string& key) { item_form_on_change(*a, form, key); };
    f->on_accept = [state](FormEditor& form) { accept_item_form(form, state); };
    // Deletion and the history grid are offered only for a saved item. The stored history is read
    // again each time the grid opens.
    if (id != 0) {
        set_master_delete(*f, app, "item", id);
        f->keys.push_back(alt_key_action("Alt+W", "GST History", 'W', [a, f, id] {
            edit_history(*a, f, {{"rate", "GST rate %"}, {"hsn", "HSN/SAC"}}, [a, id] {
                const StockItem* s = a->books.item_by_id(id);
                return s ? s->gst_hist : std::string();
            });
        }));
    }
    return form;
}

void accept_item_form(FormEditor& form, const std::shared_ptr<ItemFormState>& shared) {
    ItemFormState& state = *shared;
    App& app = *state.app;
    Books& b = app.books;
    auto& v = form.values;

    // 1, 2.
    StockItem it;
    // before is the stored item: the rate and HSN are compared against it, and its history and old
    // values are carried forward.
    if (state.id != 0) it = stored_master(b.item_by_id(state.id), "stock item");
    const StockItem before = it;
    it.name = v["name"];
    it.alias = v["alias"];
    it.part_no = v["part"];
    it.hsn = v["hsn"];
    it.gst_rate = field_gst_rate(v["gst"], "GST Rate %");

    // 3. From when a changed rate or code applies; asked once per form.
    const std::string edited = v["__hist"];
    // A from of -1 means the question has not been asked yet. It is asked only when altering, only
    // when the history was not edited directly, and only when the rate (compared as formatted
    // text) or the HSN changed. The acceptance then stops, and the answer reruns it with from set,
    // so the question comes once per form.
    if (state.id != 0 && state.from == -1 && edited.empty()) {
        const bool rate_changed = qty_text(it.gst_rate, "") != qty_text(before.gst_rate, "");
        if (rate_changed || it.hsn != before.hsn) {
            FormEditor* f = &form;
            std::shared_ptr<ItemFormState> s = shared;
            ask_applicable(app, rate_changed ? "GST rate" : "HSN/SAC", [f, s](int32_t from, int32_t upto) {
                s->from = from;
                s->upto = upto;
                rerun(*f, s);
            });
            return;
        }
    }
    // A history edited in the grid replaces the stored one, and "-" empties it. Otherwise the
    // answered dates merge the new rate and HSN into the stored history, using the stored values
    // as the row from the beginning when there was no history.
    if (!edited.empty()) {
        it.gst_hist = edited == "-" ? std::string() : edited;
    } else if (state.from > 0) {
        it.gst_hist = hist_format(before.gst_hist, state.from, state.upto,
                                  qty_text(before.gst_rate, "") + "|" + before.hsn,
                                  qty_text(it.gst_rate, "") + "|" + it.hsn);
    }
    // The item's own rate and HSN then follow the row in force today. A change dated from next
    // month keeps today's rate on the item while the history holds the new one. The HSN is taken
    // only when the row has a second value.
    if (!it.gst_hist.empty() && (!edited.empty() || state.from > 0)) {
        const std::vector<std::string> now = hist_at(it.gst_hist, b.today);
        if (!now.empty()) {
            it.gst_rate = field_gst_rate(now[0], "GST rate %");
            if (now.size() > 1) it.hsn = now[1];
        }
    }

    // 4 - 12.
    const std::string under = v["under"];
    it.grp = under_id(b.master_renames, MasterKind::stock_group, "Stock group", under,
                      under == "Primary" ? nullptr : b.stock_group_by_name(under));
    // Anything other than Services is saved as Goods.
    it.kind = v["kind"] == "Services" ? "Services" : "Goods";
    const Unit* unit = b.unit_by_symbol(v["unit"]);
    it.unit = unit ? unit->id : 0;
    // Only services may be saved without a unit. A unit deleted in another window may be refused
    // by its name before the general message.
    if (!unit && it.kind != "Services") {
        form.focus("unit");
        refuse_deleted_elsewhere(b.master_renames, MasterKind::unit, "Unit", v["unit"]);
        throw std::runtime_error("Select the unit (Alt+C creates one)");
    }
    it.batches = v["batches"] == "Yes";
    it.expiry = v["expiry"] == "Yes";
    // A blank method is saved as Avg. Cost.
    it.valuation = v["val"].empty() ? "Avg. Cost" : v["val"];
    it.std_rate = field_number(v["std"], "Standard cost");
    it.reorder = field_number(v["reorder"], "Reorder level");
    it.category = v["cat"] == "Not Applicable" ? std::string() : trim(v["cat"]);
    it.cess_rate = field_number(v["cess"], "Cess % (on value)");
    it.cess_qty = field_number(v["cessq"], "Cess per unit (Rs)");
    it.gst_app = v["gstapp"] != "Not Applicable";
    // Cess applies only with GST, so it is zeroed for a non-GST item.
    if (!it.gst_app) it.cess_rate = it.cess_qty = 0;

    // 13. The opening stock is what the form shows: a quantity, rate or value typed after the
    // allocations were made is never dropped.
    const double q = field_number(v["oq"], "Opening Quantity");
    const int64_t value = parse_amount(v["oval"], nullptr);
    std::vector<ItemOpening> openings = state.openings;
    double listed_qty = 0;
    int64_t listed_value = 0;
    for (const ItemOpening& o : openings) {
        listed_qty += o.qty;
        listed_value += o.amount;
    }
    // A zero quantity drops every allocation. With at most one allocation, the form's figures
    // become that allocation: it keeps its godown and batch, or takes the first godown, and its id
    // and item are cleared. With several allocations, the form must match their totals, the
    // quantity compared as formatted text and the value exactly in paise; otherwise the acceptance
    // stops.
    if (q == 0) {
        openings.clear();
    } else if (openings.size() <= 1) {
        ItemOpening o;
        if (!openings.empty()) o = openings.front();
        else o.godown = first_godown(b);
        o.id = 0;
        o.item = 0;
        o.qty = q;
        // The rate cell is read as paise and kept on the allocation in rupees.
        o.rate = static_cast<double>(parse_amount(v["orate"], nullptr)) / 100.0;
        o.amount = value;
        openings.assign(1, o);
    } else if (qty_text(listed_qty, "") != qty_text(q, "") || listed_value != value) {
        form.focus("oval");
        throw std::runtime_error("The opening stock differs from its godown allocations: allocate it again (Enter on Opening Value)");
    }

    // The allocations hold their godowns by id: one deleted in another window is refused by the
    // name this window last read it by, never saved as stock that no godown holds.
    for (const ItemOpening& o : openings) {
        // Rows with no quantity or no godown are not checked here.
        if (o.qty == 0 || o.godown == 0 || b.godown_by_id(o.godown)) continue;
        form.focus("oval");
        const std::string gone = name_deleted_elsewhere(b.master_renames, MasterKind::godown, o.godown);
        throw std::runtime_error(gone.empty() ? std::string("Select a godown")
                                              : deleted_elsewhere_text(master_word(MasterKind::godown), gone));
    }

    // 10, 14. A category named only here is created with the item, or not at all.
    all_or_nothing(app, [&] {
        if (!it.category.empty() && !b.stock_category_by_name(it.category)) {
            StockCategory c;
            c.name = it.category;
            b.save_stock_category(c);
        }
        // save_item gets a copy, so `it` stays as it was built here.
        StockItem copy = it;
        b.save_item(copy, &openings);
    });
    // The saved list becomes the state's, so a later acceptance of this form starts from it.
    state.openings = openings;
    // 15.
    master_saved(app, "item", state.id == 0, v["name"], state.done);
}

// Nothing opens when there is no quantity and no allocation.
void item_openings_grid(FormEditor& form, const std::shared_ptr<ItemFormState>& shared) {
    ItemFormState& state = *shared;
    App& app = *state.app;
    Books& b = app.books;
    auto& v = form.values;
    const double q = typed_number_or_zero(v["oq"]);
    if (q == 0 && state.openings.empty()) return;
    const bool batches = v["batches"] == "Yes";
    // With at most one godown and no batches there is nothing to choose: the form's figures become
    // the single allocation directly, with no grid.
    if (b.godowns.size() <= 1 && !batches) {
        ItemOpening o;
        o.godown = first_godown(b);
        o.qty = q;
        o.rate = static_cast<double>(parse_amount(v["orate"], nullptr)) / 100.0;
        o.amount = parse_amount(v["oval"], nullptr);
        state.openings.assign(1, o);
        return;
    }
    auto grid = std::make_unique<GridPopup>();
    grid->own_title = "Opening allocations: " + v["name"];
    App* a = &app;
    GridColumn godown = grid_column("godown", "Godown", CellKind::list, 180, 'l');
    godown.options = [a](int) { return master_options(*a, "godown"); };
    godown.master = "godown";
    godown.list_title = "List of Godowns";
    grid->columns.push_back(std::move(godown));
    grid->columns.push_back(grid_column("batch", "Batch", CellKind::text, 110, 'l'));
    grid->columns.push_back(grid_column("qty", "Quantity", CellKind::number, 90, 'r'));
    grid->columns.back().quantity = true;
    grid->columns.push_back(grid_column("rate", "Rate", CellKind::amount, 100, 'r'));
    grid->columns.push_back(grid_column("val", "Value", CellKind::amount, 120, 'r'));
    for (const ItemOpening& o : state.openings) {
        const Godown* g = b.godown_by_id(o.godown);
        grid->rows.push_back({{"godown", g ? g->name : ""},
                              {"batch", o.batch},
                              {"qty", qty_text(o.qty, "")},
                              {"rate", money_cell_text(to_paise(o.rate))},
                              {"val", money_cell_text(o.amount)}});
    }
    // With no allocations yet, one row starts from the form's figures in the first godown, in
    // "Primary Batch" when batches are kept.
    if (grid->rows.empty())
        grid->rows.push_back({{"godown", b.godowns.empty() ? "" : b.godowns.front().name},
                              {"batch", batches ? "Primary Batch" : ""},
                              {"qty", v["oq"]},
                              {"rate", v["orate"]},
                              {"val", v["oval"]}});
    // Changing the quantity or rate recomputes the row's value; a typed value is left as typed.
    grid->on_change = [](GridPopup& g, int row, const std::string& key) {
        if (key != "qty" && key != "rate") return;
        auto& r = g.rows[static_cast<size_t>(row)];
        r["val"] = money_cell_text(value_of(parse_amount(r["rate"], nullptr), typed_number_or_zero(r["qty"])));
    };
    FormEditor* f = &form;
    std::shared_ptr<ItemFormState> s = shared;
    // A new list replaces the old one only when every row is good, so a refused grid left
    // with Esc keeps the earlier allocations whole.
    grid->on_accept = [s, f](GridPopup& g) {
        Books& books = s->app->books;
        std::vector<ItemOpening> list;
        double qty = 0;
        int64_t amount = 0;
        for (GridPopup::Row& r : g.rows) {
            const Godown* gd = books.godown_by_name(r["godown"]);
            if (!gd) refuse_deleted_elsewhere(books.master_renames, MasterKind::godown, "Godown", r["godown"]);
            // Every row needs a godown found by its name; a godown deleted elsewhere may be
            // refused by its earlier name first.
            if (!gd) throw std::runtime_error("Select a godown");
            ItemOpening o;
            o.godown = gd->id;
            o.batch = r["batch"];
            o.qty = field_number(r["qty"], "Quantity");
            o.rate = static_cast<double>(parse_amount(r["rate"], nullptr)) / 100.0;
            o.amount = parse_amount(r["val"], nullptr);
            qty += o.qty;
            amount += o.amount;
            list.push_back(std::move(o));
        }
        // The totals go back to the form: 10 at 5.00 (50.00) and 5 at 6.00 (30.00) give 15, 80.00
        // and a rate of 5.33.
        s->openings = std::move(list);
        f->values["oq"] = qty_text(qty, "");
        f->values["oval"] = money_cell_text(amount);
        f->values["orate"] = rate_text(amount, qty);
    };
    app.push(std::move(grid));
}
