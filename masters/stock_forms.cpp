/*
 * Builds the editing forms for units, stock groups, godowns and stock categories, plus the option
 * lists their list fields use. Each form's values map starts from the stored record when the id is
 * nonzero, or from just the typed name when the id is zero. Its on_accept reads those values back
 * into a freshly built record carrying the same id, saves it through Books and then calls
 * master_saved with whether the record was new and the done callback. The unit form also reacts to
 * edits of its symbol. The category form can create a missing parent category in the same
 * all-or-nothing step as its own save.
 */
#include "masters/stock_forms.h"

#include <utility>

#include "app/app.h"
#include "core/books.h"
#include "core/stock_records.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "masters/master_options.h"

namespace {

// Rows with a fixed first row in front of a master list.
std::vector<Opt> with_first(const char* first, std::vector<Opt> rest) {
    // The fixed row always comes first at index 0. The master list follows unchanged, with nothing
    // removed even if a master bears the same name.
    std::vector<Opt> out = text_options({first});
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

}  // namespace

std::vector<Opt> uqc_options() {
    // "Not Applicable" is put first by hand and skipped if uqc_names also lists it, so it appears
    // only once.
    std::vector<Opt> out = text_options({"Not Applicable"});
    for (const auto& [code, name] : uqc_names()) {
        if (code == "Not Applicable") continue;
        Opt o;
        o.text = code;
        o.detail = name;
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<Opt> godown_parent_options(App& app) { return with_first("Primary", master_options(app, "godown")); }

std::vector<Opt> category_options_na(App& app) {
    return with_first("Not Applicable", master_options(app, "category"));
}

std::unique_ptr<FormEditor> unit_form(App& app, int64_t id, MasterDone done, const std::string& name) {
    Books& b = app.books;
    Unit u;
    // For a new unit only the symbol is prefilled, from the name the caller passes in.
    if (id != 0) u = stored_master(b.unit_by_id(id), "unit");
    else u.symbol = name;
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    f->title = master_title("Unit", id);
    f->values = {{"type", "Simple"},
                 {"symbol", u.symbol},
                 {"formal", u.formal},
                 {"uqc", u.uqc.empty() ? "Not Applicable" : u.uqc},
                 {"dec", std::to_string(u.decimals)}};
    add_field(*f, "type", "Type", CellKind::read_only, 0);
    add_field(*f, "symbol", "Symbol", CellKind::text, 0);
    add_field(*f, "formal", "Formal name", CellKind::text, 0);
    Field& uqc = add_field(*f, "uqc", "Unit Quantity Code (UQC)", CellKind::list, 0);
    uqc.options = uqc_options;
    uqc.list_title = "List of UQCs";
    add_field(*f, "dec", "Number of decimal places", CellKind::number, 0);
    f->notes = {"UQC is the GST unit code printed in the HSN summary of GSTR-1 (e.g. NOS, KGS, BOX)."};
    f->show_notes = true;
    // The callbacks capture the App by pointer and the id and done by value, so they use none of
    // this function's locals after it returns.
    App* a = &app;
    f->on_change = [a, id, done](FormEditor& form, const std::string& key) {
        if (key != "symbol") return;
        // A new unit typed with the symbol of one the books hold (the seeded Pcs, Set ...) takes
        // that unit: the field that asked for it gets it, and a form of its own shows it for
        // alteration with the focus past the symbol, so what is typed next lands in its field.
        if (const Unit* have = id == 0 ? a->books.unit_by_symbol(trim(form.values["symbol"])) : nullptr) {
            // The record is copied so that the code below never reads it through the pointer once
            // the form is popped and done has run.
            const Unit taken = *have;
            a->pop();
            if (done) {
                done(taken.symbol);
            } else if (std::unique_ptr<Screen> s = make_master_form(*a, "unit", taken.id, nullptr, "")) {
                // The cast confirms the screen is a FormEditor before relayout and focus are
                // called; any other screen is still pushed but is not refocused.
                auto* shown = dynamic_cast<FormEditor*>(s.get());
                a->push(std::move(s));
                if (shown) {
                    shown->relayout();
                    shown->focus("formal");
                }
            }
            a->message("Unit '" + taken.symbol + "' already exists - taken");
            return;
        }
        // A known symbol suggests its code, but never over a code already chosen.
        if (form.values["uqc"] != "Not Applicable") return;
        // The match ignores case, so a typed "kgs" picks up the code of a stored "Kgs". The loop
        // never breaks, so if several units share the symbol, the last one with a code wins.
        const std::string typed = lower(form.values["symbol"]);
        std::string code;
        for (const Unit& other : a->books.units)
            if (lower(other.symbol) == typed && !other.uqc.empty()) code = other.uqc;
        if (!code.empty()) form.values["uqc"] = code;
    };
    f->on_accept = [a, id, done](FormEditor& form) {
        auto& v = form.values;
        Unit unit;
        unit.id = id;
        unit.symbol = v["symbol"];
        unit.formal = v["formal"];
        // Converts the decimals text to a whole number, passing the field label along for its
        // messages.
        unit.decimals = field_whole_number(v["dec"], "Number of decimal places");
        unit.uqc = v["uqc"];
        a->books.save_unit(unit);
        // id == 0 tells master_saved whether the unit was just created.
        master_saved(*a, "unit", id == 0, v["symbol"], done);
    };
    set_master_delete(*f, app, "unit", id);
    return form;
}

std::unique_ptr<FormEditor> sgroup_form(App& app, int64_t id, MasterDone done, const std::string& name) {
    Books& b = app.books;
    StockGroup g;
    if (id != 0) g = stored_master(b.stock_group_by_id(id), "stock group");
    else g.name = name;
    // A parent id that no longer resolves gives null here, and "Under" then shows empty rather
    // than "Primary".
    const StockGroup* parent = g.parent != 0 ? b.stock_group_by_id(g.parent) : nullptr;
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    f->title = master_title("Stock Group", id);
    f->values = {{"name", g.name},
                 {"under", g.parent == 0 ? "Primary" : parent ? parent->name : ""},
                 {"add", yes_no(g.addable)}};
    add_field(*f, "name", "Name", CellKind::text, 0);
    App* a = &app;
    Field& under = add_field(*f, "under", "Under", CellKind::list, 0);
    under.options = [a] { return master_options(*a, "sgroup+primary"); };
    under.named = "sgroup";
    under.list_title = "List of Stock Groups";
    add_field(*f, "add", "Should quantities of items be added", CellKind::yes_no, 0);
    f->on_accept = [a, id, done](FormEditor& form) {
        auto& v = form.values;
        StockGroup group;
        group.id = id;
        group.name = v["name"];
        // Resolves the chosen "Under" text to a parent id, using the master rename map and the
        // group found by that exact name.
        group.parent = under_id(a->books.master_renames, MasterKind::stock_group, "Stock group", v["under"],
                                a->books.stock_group_by_name(v["under"]));
        // Any value other than "Yes" saves as false.
        group.addable = v["add"] == "Yes";
        a->books.save_stock_group(group);
        master_saved(*a, "sgroup", id == 0, v["name"], done);
    };
    set_master_delete(*f, app, "sgroup", id);
    return form;
}

std::unique_ptr<FormEditor> godown_form(App& app, int64_t id, MasterDone done, const std::string& name) {
    Books& b = app.books;
    Godown g;
    if (id != 0) g = stored_master(b.godown_by_id(id), "godown");
    else g.name = name;
    // Unlike the stock group form, a parent that does not resolve is shown here as "Primary".
    const Godown* parent = g.parent != 0 ? b.godown_by_id(g.parent) : nullptr;
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    f->title = master_title("Godown", id);
    f->values = {{"name", g.name}, {"under", parent ? parent->name : "Primary"}, {"address", g.address}};
    add_field(*f, "name", "Name", CellKind::text, 0);
    App* a = &app;
    Field& under = add_field(*f, "under", "Under", CellKind::list, 0);
    under.options = [a] { return godown_parent_options(*a); };
    under.named = "godown";
    // The address gets a wider cell, 400, than the other fields.
    add_field(*f, "address", "Address", CellKind::text, 0).width = 400;
    f->on_accept = [a, id, done](FormEditor& form) {
        auto& v = form.values;
        Godown godown;
        godown.id = id;
        godown.name = v["name"];
        godown.address = v["address"];
        godown.parent = under_id(a->books.master_renames, MasterKind::godown, "Godown", v["under"],
                                 a->books.godown_by_name(v["under"]));
        a->books.save_godown(godown);
        master_saved(*a, "godown", id == 0, v["name"], done);
    };
    set_master_delete(*f, app, "godown", id);
    return form;
}

std::unique_ptr<FormEditor> category_form(App& app, int64_t id, MasterDone done, const std::string& name) {
    Books& b = app.books;
    StockCategory c;
    if (id != 0) c = stored_master(b.stock_category_by_id(id), "stock category");
    else c.name = name;
    const StockCategory* parent = c.parent != 0 ? b.stock_category_by_id(c.parent) : nullptr;
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    f->title = master_title("Stock Category", id);
    f->values = {{"name", c.name}, {"under", parent ? parent->name : "Primary"}};
    add_field(*f, "name", "Name", CellKind::text, 0);
    App* a = &app;
    Field& under = add_field(*f, "under", "Under", CellKind::list, 0);
    under.options = [a] { return master_options(*a, "category+primary"); };
    under.named = "category";
    under.list_title = "List of Stock Categories";
    f->on_accept = [a, id, done](FormEditor& form) {
        auto& v = form.values;
        StockCategory category;
        category.id = id;
        category.name = v["name"];
        // A parent named only as an item's free text becomes a category with this one, or not
        // at all when this save fails.
        all_or_nothing(*a, [&] {
            const std::string under = v["under"];
            // The record is built fresh, so "Primary" or an empty "Under" saves the category with
            // the default parent.
            if (under != "Primary" && !under.empty()) {
                // The lookup uses the trimmed text, so "Tools " finds a stored "Tools".
                if (const StockCategory* p = a->books.stock_category_by_name(trim(under))) {
                    category.parent = p->id;
                } else {
                    StockCategory created;
                    created.name = under;
                    // The id that save_stock_category returns for the new category becomes this
                    // category's parent.
                    category.parent = a->books.save_stock_category(created);
                }
            }
            a->books.save_stock_category(category);
        });
        master_saved(*a, "category", id == 0, v["name"], done);
    };
    set_master_delete(*f, app, "category", id);
    return form;
}
