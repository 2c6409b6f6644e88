/*
 * Builds the form for each kind of master and then dresses it with rules shared by all kinds.
 * make_master_form takes a read snapshot for an alteration, calls the kind's builder, then
 * dress_master_form. The dressing must come after the builder because it wraps what the builder
 * set: each field's visibility gets the company's show/hide gates and is hidden outright while GST
 * is off, acceptance gets a version check, and name fields get a live uniqueness validator. The
 * remaining helpers cover what a form does after a save, opening a master named in a field, a
 * display-only variant, list ordering, and all-or-nothing batch writes.
 */
#include "masters/master_form.h"

#include <algorithm>
#include <optional>

#include "app/app.h"
#include "app/help_screen.h"
#include "app/typed_date.h"
#include "core/books.h"
#include "core/text_fold.h"
#include "core/db.h"
#include "masters/account_forms.h"
#include "masters/item_form.h"
#include "masters/ledger_form.h"
#include "masters/master_versions.h"
#include "masters/stock_forms.h"

namespace {

// The fields every form hides while the company's GST feature is off.
const char* const kGstFields[] = {"gstapp", "hsn", "hsndesc", "gst", "gstrate", "cess", "cessq", "regtype",
                                  "gstin", "eco"};

// The builder of each master kind.
std::unique_ptr<FormEditor> build_form(App& app, const std::string& kind, int64_t id, MasterDone done,
                                       const std::string& name) {
    // Ledger and pay head share one builder, as do cost centre and employee, and these builders
    // take the kind to tell the pair apart. Every kind in known_kind has a branch here, so a null
    // result comes only from a builder itself.
    if (kind == "ledger" || kind == "payhead") return ledger_form(app, kind, id, std::move(done), name);
    if (kind == "group") return group_form(app, id, std::move(done), name);
    if (kind == "vtype") return vtype_form(app, id, std::move(done), name);
    if (kind == "unit") return unit_form(app, id, std::move(done), name);
    if (kind == "sgroup") return sgroup_form(app, id, std::move(done), name);
    if (kind == "godown") return godown_form(app, id, std::move(done), name);
    if (kind == "category") return category_form(app, id, std::move(done), name);
    if (kind == "item") return item_form(app, id, std::move(done), name);
    if (kind == "cc" || kind == "employee") return cc_form(app, kind, id, std::move(done), name);
    if (kind == "budget") return budget_form(app, id, std::move(done), name);
    return nullptr;
}

// make_master_form shows the help screen instead of a form for any kind not listed here.
bool known_kind(const std::string& kind) {
    static const char* const kKinds[] = {"group", "ledger",   "payhead", "vtype", "unit",     "sgroup",
                                         "godown", "category", "item",    "cc",    "employee", "budget"};
    return std::any_of(std::begin(kKinds), std::end(kKinds), [&](const char* k) { return kind == k; });
}

// The first master of the list whose name (or alias, where aliases count) has the key.
template <class T, class NameOf, class AliasOf>
std::optional<std::string> search(const std::vector<T>& records, const std::string& key, int64_t skip, NameOf name_of,
                                  AliasOf alias_of) {
    // Names and aliases are compared by name_key, not as typed. A match on an alias returns text
    // naming the holder: typing "petty" when the ledger Cash has the alias Petty gives "Cash
    // (alias Petty)".
    for (const T& r : records) {
        // The skipped id is the master being altered, so its own name never clashes with itself. A
        // skip of 0 checks every record.
        if (skip != 0 && r.id == skip) continue;
        const std::string& n = name_of(r);
        if (name_key(n) == key) return n;
        const std::string a = alias_of(r);
        // A blank alias is passed over, so it never matches.
        if (!a.empty() && name_key(a) == key) return n + " (alias " + a + ")";
    }
    return std::nullopt;
}

// Used for records that have no alias, and for the other list of a shared name space, whose
// aliases are not counted.
auto no_alias = [](const auto&) { return std::string(); };

// Groups and ledgers share one name space. A group name is checked against the other groups' names
// and aliases and against ledger names only, and the same holds the other way round. A unit is
// found by its symbol. A budget, or any other kind without a branch, is never refused.
std::optional<std::string> find_used(Books& b, const std::string& kind, int64_t id, const std::string& k) {
    auto name = [](const auto& r) -> const std::string& { return r.name; };
    auto alias = [](const auto& r) { return r.alias; };
    if (kind == "group") {
        if (auto f = search(b.groups, k, id, name, alias)) return f;
        return search(b.ledgers, k, 0, name, no_alias);
    }
    if (kind == "ledger" || kind == "payhead") {
        if (auto f = search(b.ledgers, k, id, name, alias)) return f;
        return search(b.groups, k, 0, name, no_alias);
    }
    if (kind == "item") return search(b.items, k, id, name, alias);
    if (kind == "sgroup") return search(b.stock_groups, k, id, name, no_alias);
    if (kind == "category") return search(b.stock_cats, k, id, name, no_alias);
    if (kind == "godown") return search(b.godowns, k, id, name, no_alias);
    if (kind == "unit") {
        auto symbol = [](const Unit& u) -> const std::string& { return u.symbol; };
        return search(b.units, k, id, symbol, no_alias);
    }
    if (kind == "vtype") return search(b.vtypes, k, id, name, no_alias);
    if (kind == "cc" || kind == "employee") return search(b.cost_centres, k, id, name, no_alias);
    return std::nullopt;
}

}  // namespace

// Each gate holds a config key, its label, its default and the fields it shows or hides. Pay heads
// and kinds without an entry have no gates.
const std::map<std::string, std::vector<MasterGate>>& master_gates() {
    static const std::map<std::string, std::vector<MasterGate>> gates = {
        {"group",
         {{"alias", "Show alias", "Yes", {"alias"}},
          {"gross", "Ask 'affects gross profit'", "Yes", {"gross"}},
          {"sub", "Show 'behaves like sub-ledger'", "Yes", {"sub"}}}},
        {"ledger",
         {{"alias", "Show alias", "Yes", {"alias"}},
          {"mailing", "Show mailing details", "Yes", {"address", "state", "phone", "email"}},
          {"upi", "Show UPI ID", "Yes", {"upi"}},
          {"tax", "Show GSTIN / PAN details", "Yes", {"regtype", "gstin", "pan"}},
          {"bank", "Show bank details", "Yes", {"acno", "ifsc"}},
          {"gst", "Show GST on income/expense ledgers", "Yes", {"gstapp", "hsn", "gstrate"}},
          {"interest", "Show interest settings", "Yes", {"interest", "rate"}},
          {"credit", "Show default credit period", "Yes", {"credit"}},
          {"eco", "Show e-commerce operator GSTIN (sales ledgers)", "Yes", {"eco"}},
          {"opening", "Show opening balance", "Yes", {"open", "side"}}}},
        {"item",
         {{"alias", "Show alias", "Yes", {"alias"}},
          {"part", "Show part number", "Yes", {"part"}},
          {"category", "Show stock category", "Yes", {"cat"}},
          {"kind", "Show type of supply (goods / services)", "Yes", {"kind"}},
          {"gstapp", "Show GST applicability", "Yes", {"gstapp"}},
          {"gst", "Show HSN/SAC and GST rate", "Yes", {"hsn", "hsndesc", "gst"}},
          {"cess", "Show cess", "Yes", {"cess", "cessq"}},
          {"valuation", "Show costing method", "Yes", {"val", "std"}},
          {"reorder", "Show reorder level", "Yes", {"reorder"}},
          {"opening", "Show opening balance", "Yes", {"oq", "orate", "oval"}},
          {"batches", "Show batch / expiry options", "Yes", {"batches", "expiry"}}}},
    };
    return gates;
}

// The returned reference lets the builder set further members, but it stays valid only until the
// next push to form.fields.
Field& add_field(FormEditor& form, const std::string& key, const std::string& label, int kind, int column) {
    Field f;
    f.key = key;
    f.label = label;
    f.kind = kind;
    f.column = column;
    f.width = 260;
    form.fields.push_back(std::move(f));
    return form.fields.back();
}

// Must run after the builder, since it wraps the visibility and on_accept the builder set.
void dress_master_form(App& app, const std::string& kind, int64_t id, FormEditor& form) {
    App* a = &app;
    // Gates: a pay head uses the ledger's builder but none of its gates.
    const std::string gate_kind = kind == "payhead" ? std::string() : kind;
    auto gates = master_gates().find(gate_kind);
    if (gates != master_gates().end()) {
        const std::string prefix = "master." + gate_kind;
        form.config_prefix = prefix;
        for (const MasterGate& g : gates->second) {
            form.config_options.push_back(ConfigOption{g.key, g.label, g.def, {}});
            const bool def_yes = g.def == "Yes";
            for (const std::string& key : g.fields) {
                for (Field& f : form.fields) {
                    if (f.key != key) continue;
                    // Chains the gate before the builder's own rule. The field shows only if the
                    // company setting "cfg.master.<kind>.<gate>" is "Yes", read on each call, and
                    // the earlier rule, if any, also agrees. With no company open the gate's
                    // default applies. For example, setting the ledger gate "bank" to No hides
                    // acno and ifsc whatever their group.
                    f.visible = [a, prefix, gate = g.key, def_yes, before = f.visible] {
                        const std::string def = def_yes ? "Yes" : "No";
                        const std::string setting =
                            a->company_open ? a->books.meta("cfg." + prefix + "." + gate, def) : def;
                        return setting == "Yes" && (!before || before());
                    };
                }
            }
        }
    }
    // This runs after the gates and replaces the visibility outright, discarding both the gate and
    // the builder rule for these fields.
    if (!app.company_open || !feature_on(app.books, "gst")) {
        for (Field& f : form.fields)
            for (const char* key : kGstFields)
                if (f.key == key) f.visible = [] { return false; };
    }
    // An alteration goes only over the master as its form was opened: what another window saved
    // meanwhile is never replaced unseen. The check and the save share one write lock.
    if (id != 0 && form.on_accept) {
        // Gives the noun used in the refusals: "Ledger Alteration" becomes "ledger".
        std::string what = form.title;
        if (const size_t at = what.rfind(" Alteration"); at != std::string::npos) what = what.substr(0, at);
        what = lower(what);
        // The opened version is captured while make_master_form's snapshot is held, so it matches
        // the values the form shows. An empty current version means the master was deleted. A
        // throw, or a throw from accept, leaves the transaction uncommitted.
        form.on_accept = [a, kind, id, what, opened = master_version(app.books, kind, id),
                          accept = form.on_accept](FormEditor& f) {
            Tx tx(a->books.db);
            const std::string now = master_version(a->books, kind, id);
            if (now.empty()) throw std::runtime_error("This " + what + " no longer exists; it cannot be altered");
            if (now != opened)
                throw std::runtime_error("This " + what +
                                         " was changed in another window after you opened it - nothing was saved. Esc "
                                         "drops your alteration; open it again to see that change");
            accept(f);
            tx.commit();
        };
    }
    // The live name check. A unit is named by its symbol, so that field is checked too when a
    // unit is altered (a new unit typed with a known symbol takes that unit instead).
    FormEditor* fp = &form;
    // A unit's symbol is checked only on alteration, because on creation a known symbol is meant
    // to take that unit.
    for (Field& f : form.fields) {
        const bool named = f.key == "name" || f.key == "alias" || (kind == "unit" && f.key == "symbol" && id != 0);
        if (!named) continue;
        // The starting value is the field's content when the form opened, so keeping the master's
        // own name is never refused. fp lets the check read the name as it stands at each call.
        f.validator = [a, kind, id, starting = form.values[f.key], key = f.key, fp](const std::string& t) {
            std::string r = check_master_name(*a, kind, id, t, starting);
            // The first check passes an unchanged alias without searching, so this check searches
            // it again with no starting value. It is skipped when the alias folds to the same key
            // as the current name. An alias kept from opening is therefore still refused if
            // another master now holds it.
            if (r.empty() && key == "alias" && !trim(t).empty() && name_key(t) != name_key(fp->values["name"]))
                r = check_master_name(*a, kind, id, t, "");
            return r;
        };
    }
}

std::unique_ptr<Screen> make_master_form(App& app, const std::string& kind, int64_t id, MasterDone done,
                                         const std::string& name) {
    if (!known_kind(kind)) return make_help();
    // An alteration's values and the version its save is checked against are read at one
    // moment, another window's latest change included.
    std::optional<ReadSnapshot> one_moment;
    // The snapshot lives until this function returns, so the build and the version captured in
    // dressing both see one moment. follow_file runs inside it.
    if (id != 0 && app.books.db.is_open()) {
        one_moment.emplace(app.books.db);
        app.books.follow_file();
    }
    std::unique_ptr<FormEditor> form = build_form(app, kind, id, std::move(done), name);
    // Returns null only if the builder gave none.
    if (!form) return nullptr;
    dress_master_form(app, kind, id, *form);
    return form;
}

std::string check_master_name(App& app, const std::string& kind, int64_t id, const std::string& typed,
                              const std::string& starting) {
    const std::string k = name_key(typed);
    // No refusal for a blank entry, for one that folds to the starting value, or when no company
    // is open.
    if (k.empty() || k == name_key(starting) || !app.company_open) return "";
    const auto found = find_used(app.books, kind, id, k);
    if (!found) return "";
    // For example: "'petty' is already used: Cash (alias Petty). Type another name."
    return "'" + trim(typed) + "' is already used: " + *found + ". Type another name.";
}

// The form is popped first. With a done callback the name goes back to the caller with no message.
// Otherwise a message is shown and, after a creation, a fresh creation form of the same kind is
// opened so masters can be created one after another.
void master_saved(App& app, const std::string& kind, bool created, const std::string& name, MasterDone done) {
    app.pop();
    if (done) {
        done(name);
        return;
    }
    app.message((created ? "Created: " : "Altered: ") + name);
    if (created) {
        if (auto s = make_master_form(app, kind, 0, nullptr, "")) app.push(std::move(s));
    }
}

void open_field_master(App& app, const std::string& kind, const std::string& name) {
    int64_t id = 0;
    if (app.company_open) {
        Books& b = app.books;
        auto id_of = [](const auto* r) -> int64_t { return r ? r->id : 0; };
        // Ledgers and pay heads are both found among the ledgers, and a unit by its symbol. A
        // budget has no branch, so its id stays 0.
        if (kind == "ledger" || kind == "payhead") id = id_of(b.ledger_by_name(name));
        else if (kind == "group") id = id_of(b.group_by_name(name));
        else if (kind == "item") id = id_of(b.item_by_name(name));
        else if (kind == "unit") id = id_of(b.unit_by_symbol(name));
        else if (kind == "godown") id = id_of(b.godown_by_name(name));
        else if (kind == "sgroup") id = id_of(b.stock_group_by_name(name));
        else if (kind == "category") id = id_of(b.stock_category_by_name(name));
        else if (kind == "cc" || kind == "employee") id = id_of(b.cost_centre_by_name(name));
        else if (kind == "vtype") id = id_of(b.vtype_by_name(name));
    }
    // Also reached when no company is open or the name matches no master.
    if (id == 0) {
        app.message("Select a master first", true);
        return;
    }
    // Restricted sessions without manage_masters get the display form. Unrestricted sessions
    // always get the alteration form.
    const bool restricted = !app.login_role.empty() || !app.online_company_id.empty();
    std::unique_ptr<Screen> s = restricted && !app.permissions.count("manage_masters")
                                    ? master_display_form(app, kind, id)
                                    : make_master_form(app, kind, id, nullptr, "");
    if (s) app.push(std::move(s));
}

// Builds the ordinary alteration form and then drops its acceptance, including the version-check
// wrapper, and its delete. "Ledger Alteration" becomes "Ledger Display". A screen that is not a
// FormEditor, such as the help screen, is returned unchanged.
std::unique_ptr<Screen> master_display_form(App& app, const std::string& kind, int64_t id) {
    std::unique_ptr<Screen> s = make_master_form(app, kind, id, nullptr, "");
    if (auto* form = dynamic_cast<FormEditor*>(s.get())) {
        form->display_only = true;
        form->on_accept = nullptr;
        form->on_delete = nullptr;
        const size_t at = form->title.rfind(" Alteration");
        if (at != std::string::npos) form->title = form->title.substr(0, at) + " Display";
    }
    return s;
}

// "Primary" sorts before every other name and is never less than itself. Other names compare
// lower-cased, byte by byte as unsigned, so "bank" comes before "Cash" and bytes above ASCII sort
// after it.
bool master_order(const std::string& a, const std::string& b) {
    if (a == "Primary") return b != "Primary";
    if (b == "Primary") return false;
    const std::string la = lower(a), lb = lower(b);
    return std::lexicographical_compare(la.begin(), la.end(), lb.begin(), lb.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// Empty pieces are kept: "a||b" gives "a", "" and "b", a trailing bar adds an empty last piece,
// and "" gives one empty piece.
std::vector<std::string> split_bars(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        if (bar == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

GridColumn grid_column(const std::string& key, const std::string& heading, int kind, int width, char align) {
    GridColumn c;
    c.key = key;
    c.heading = heading;
    c.kind = kind;
    c.width = width;
    c.align = align;
    return c;
}

std::string yes_no(bool on) { return on ? "Yes" : "No"; }

int32_t form_date(App& app, const std::string& text, const std::string& label) {
    const std::string t = trim(text);
    // A blank field gives 0, meaning no date, rather than an error.
    if (t.empty()) return 0;
    const int32_t d = read_typed_date(app, t, app.books.today);
    // Typed text is read against the books' today. Unreadable text is refused with the field's
    // label and the text as typed.
    if (d == 0) throw std::runtime_error(label + ": '" + t + "' is not a valid date");
    return d;
}

void all_or_nothing(App& app, const std::function<void()>& writes) {
    // Each save reads back only its own master and the batch every master once at its end, so
    // a grid of thousands of rows stays linear; a failure rolls all back and reads them again.
    MasterBatch batch(app.books);
    writes();
    batch.commit();
}

// dress_master_form and master_display_form look for the " Alteration" suffix this adds.
std::string master_title(const std::string& what, int64_t id) { return what + (id == 0 ? " Creation" : " Alteration"); }

void set_master_delete(FormEditor& form, App& app, const char* kind, int64_t id) {
    // A new master gets no delete. kind is kept as a pointer, so it must outlive the form, as a
    // string literal does.
    if (id == 0) return;
    App* a = &app;
    form.on_delete = [a, kind, id] { a->books.delete_master(kind, id); };
}
