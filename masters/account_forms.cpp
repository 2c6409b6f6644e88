/*
 * Builds and saves the master forms for groups, voucher types, cost centres (and employees) and
 * budgets. Each form function loads the stored record when id is non-zero and fills the form's
 * values map with text. It adds fields whose visibility lambdas read that map, and sets on_accept
 * to the matching accept function. That function reads the values back, validates them, saves and
 * calls master_saved. Budget lines live in a shared vector edited in a grid popup; the form and
 * the grid follow group and ledger renames through budget_lines_follow.
 */
#include "masters/account_forms.h"

#include <utility>

#include "app/app.h"
#include "app/grid_popup.h"
#include "app/typed_date.h"
#include "core/books.h"
#include "core/db.h"
#include "core/dates.h"
#include "core/master_references.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "core/voucher.h"
#include "masters/master_options.h"

namespace {

// Unknown codes read as Assets, matching nature_code, where unknown text gives 'A'.
const char* nature_name(char n) {
    switch (n) {
        case 'I': return "Income";
        case 'L': return "Liabilities";
        case 'E': return "Expenses";
        default: return "Assets";
    }
}

char nature_code(const std::string& n) {
    if (n == "Liabilities") return 'L';
    if (n == "Income") return 'I';
    if (n == "Expenses") return 'E';
    return 'A';
}

// 3 gives "3 line(s)", shown as the value of the budget form's lines field.
std::string lines_text(size_t n) { return std::to_string(n) + " line(s)"; }

// The day before the same day a year later (29 February runs to 27 February).
int32_t year_end_from(int32_t start) {
    // Adding 10000 to a yyyymmdd date moves it a year on, and the day is then capped at that
    // month's last day. 20240401 gives 20250401; the cap at 20250430 leaves it, and the day before
    // is 20250331.
    const int32_t next = start + 10000;
    const int32_t last = month_end(next - next % 100 + 1);
    return add_days(std::min(next, last), -1);
}

// Saves a group from the form. An edit starts from the stored record, so fields the form does not
// show keep their values.
void accept_group_form(App& app, FormEditor& form, int64_t id, const MasterDone& done) {
    Books& b = app.books;
    auto& v = form.values;
    Group g;
    if (id != 0) g = stored_master(b.group_by_id(id), "group");
    g.name = v["name"];
    g.alias = v["alias"];
    // An empty Under is refused; the new-group form starts with it empty, so it must be chosen.
    if (v["under"].empty()) throw std::runtime_error("Select Under (parent group)");
    if (v["under"] == "Primary") {
        g.parent = 0;
    } else {
        const Group* parent = b.group_by_name(v["under"]);
        // refuse_deleted_elsewhere gets the name first; if it returns, the plain message below is
        // thrown.
        if (!parent) refuse_deleted_elsewhere(b.master_renames, MasterKind::group, "Group", v["under"]);
        if (!parent) throw std::runtime_error("Select Under (parent group)");
        g.parent = parent->id;
    }
    // Nature and gross are read even when hidden because Under is not Primary; their values are
    // whatever the map holds.
    g.nature = nature_code(v["nature"]);
    g.gross = v["gross"] == "Yes";
    g.subledger = v["sub"] == "Yes";
    b.save_group(g);
    master_saved(app, "group", id == 0, v["name"], done);
}

// Saves a voucher type. When an edit changes how numbers are formed and vouchers of the type
// exist, it then asks whether to renumber them.
void accept_vtype_form(App& app, FormEditor& form, int64_t id, const MasterDone& done) {
    Books& b = app.books;
    auto& v = form.values;
    VoucherType t;
    if (id != 0) t = stored_master(b.vtype_by_id(id), "voucher type");
    // A copy of the stored type, compared after the save to see whether the prefix, suffix or
    // width changed.
    const VoucherType before = t;
    t.name = v["name"];
    t.base = v["base"];
    t.abbr = v["abbr"];
    t.numbering = v["numbering"];
    t.prefix = v["prefix"];
    t.suffix = v["suffix"];
    t.active = v["active"] == "Yes";
    t.prevent_dup = v["dup"] == "Yes";
    t.effective_date = v["eff"] == "Yes";
    t.common_narr = v["common"] == "Yes";
    t.narr_each = v["each"] == "Yes";
    t.single_entry = v["single"] == "Yes";
    t.width = field_whole_number(v["width"], "Width of numerical part");
    t.start = field_whole_number(v["start"], "Starting number");
    // A start of 0 or less becomes 1.
    if (t.start <= 0) t.start = 1;
    // Item Invoice is stored as the empty text, which vtype_form shows as Item Invoice again.
    t.inv_mode = v["invmode"] == "Item Invoice" ? std::string() : v["invmode"];
    // The four tax ledgers have no field here: they stay as stored, since clearing them would
    // change the tax lines of every later invoice of the type.
    const int64_t saved = b.save_vtype(t);
    int64_t count = 0;
    // The count is taken only for an edit that changed the prefix, suffix or width; a new type or
    // any other change never prompts.
    if (id != 0 && (t.prefix != before.prefix || t.suffix != before.suffix || t.width != before.width))
        count = b.db.scalar("SELECT COUNT(*) FROM vouchers WHERE vtype=?", saved, true);
    const std::string name = v["name"];
    // The type is reported saved before the question, which is asked only when count is positive.
    master_saved(app, "vtype", id == 0, name, done);
    if (count <= 0) return;
    // The callbacks capture the App pointer and copies of the old prefix and suffix, not this
    // function's locals by reference.
    App* a = &app;
    const std::string old_prefix = before.prefix, old_suffix = before.suffix;
    a->confirm(
        "Apply new numbering to all " + std::to_string(count) + " saved " + trim(name) + " vouchers?",
        [a, saved, old_prefix, old_suffix] {
            try {
                // renumber is given the old prefix and suffix. A failure becomes an error message
                // instead of leaving the callback.
                const int n = a->books.renumber(saved, old_prefix, old_suffix);
                a->message(std::to_string(n) + " voucher(s) renumbered");
            } catch (const std::exception& e) {
                a->message(e.what(), true);
            }
        },
        [a] { a->message("Saved vouchers keep their numbers; new vouchers use the new numbering"); });
}

// Saves a cost centre, or an employee when kind is employee.
void accept_cc_form(App& app, FormEditor& form, const std::string& kind, int64_t id, const MasterDone& done) {
    Books& b = app.books;
    auto& v = form.values;
    CostCentre c;
    if (id != 0) c = stored_master(b.cost_centre_by_id(id), "cost centre");
    c.name = v["name"];
    // An employee opened through a cost centre's form stays an employee.
    c.employee = kind == "employee" || c.employee;
    const std::string under = v["under"];
    // An empty Under counts as Primary here, unlike in the group form.
    if (under == "Primary" || under.empty()) {
        c.parent = 0;
    } else {
        const CostCentre* p = b.cost_centre_by_name(under);
        if (!p) refuse_deleted_elsewhere(b.master_renames, MasterKind::cost_centre, "Cost centre", under);
        if (!p) throw std::runtime_error("Select Under (cost centre)");
        c.parent = p->id;
    }
    // Only the employee form writes the personal fields; a cost-centre form that saves an employee
    // record keeps them as stored.
    if (kind == "employee") {
        c.joining = form_date(app, v["join"], "Date of joining");
        c.dob = form_date(app, v["dob"], "Date of birth");
        c.designation = v["desig"];
        c.emp_no = v["empno"];
        c.gender = v["gender"];
        c.pan = v["pan"];
        c.aadhaar = v["aadhaar"];
        c.uan = v["uan"];
        c.pf = v["pf"];
        c.esi = v["esi"];
        c.bank = v["bank"];
        c.phone = v["phone"];
        c.email = v["email"];
        c.address = v["address"];
    }
    b.save_cost_centre(c);
    master_saved(app, kind == "employee" ? "employee" : "cc", id == 0, v["name"], done);
}

// The group or ledger each budget line names (no group and ledger share a name) follows its
// renames: a line is never dropped at the save for a name its master gave up.
std::function<bool(int64_t)> budget_lines_follow(App& app, std::vector<BudgetLine>& lines) {
    // The returned function holds lines by reference, so the vector must outlive it. since is
    // passed on to follow_name, and a line without a name entry is skipped.
    return [a = &app, &lines](int64_t since) {
        const std::vector<MasterRename>& renames = a->books.master_renames;
        bool changed = false;
        for (BudgetLine& l : lines) {
            auto name = l.find("name");
            if (name == l.end()) continue;
            // Group renames are tried first; a ledger rename is followed only when no group rename
            // changed the name.
            if (follow_name(renames, MasterKind::group, since, name->second) ||
                follow_name(renames, MasterKind::ledger, since, name->second))
                changed = true;
        }
        return changed;
    };
}

}  // namespace

// Builds the group form; a new group starts with the typed name.
std::unique_ptr<FormEditor> group_form(App& app, int64_t id, MasterDone done, const std::string& name) {
    Books& b = app.books;
    Group g;
    if (id != 0) g = stored_master(b.group_by_id(id), "group");
    else g.name = name;
    const Group* parent = g.parent != 0 ? b.group_by_id(g.parent) : nullptr;
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    f->title = master_title("Group", id);
    // Under shows the parent's name, Primary for a stored group without a parent, and is empty for
    // a new group.
    f->values = {{"name", g.name},
                 {"alias", g.alias},
                 {"under", parent ? parent->name : id != 0 ? "Primary" : ""},
                 {"nature", nature_name(g.nature)},
                 {"gross", yes_no(g.gross)},
                 {"sub", yes_no(g.subledger)}};
    App* a = &app;
    add_field(*f, "name", "Name", CellKind::text, 0);
    add_field(*f, "alias", "(alias)", CellKind::text, 0);
    Field& under = add_field(*f, "under", "Under", CellKind::list, 0);
    under.options = [a] { return master_options(*a, "group+primary"); };
    under.named = "group";
    under.list_title = "List of Groups";
    // Nature shows only for a primary group, and the gross-profit question only for a primary
    // Income or Expenses group.
    const auto primary = [f] { return f->values["under"] == "Primary"; };
    Field& nature = add_field(*f, "nature", "Nature of Group", CellKind::list, 0);
    nature.options = [] { return text_options({"Assets", "Liabilities", "Income", "Expenses"}); };
    nature.visible = primary;
    add_field(*f, "gross", "Does it affect Gross Profits", CellKind::yes_no, 0).visible = [f, primary] {
        const std::string& n = f->values["nature"];
        return primary() && (n == "Income" || n == "Expenses");
    };
    add_field(*f, "sub", "Group behaves like a sub-ledger", CellKind::yes_no, 0);
    // A reserved group only gets a note; its fields stay editable here.
    if (g.reserved) {
        f->notes = {"Reserved group: parent and nature are fixed."};
        f->show_notes = true;
    }
    f->on_accept = [a, id, done](FormEditor& form) { accept_group_form(*a, form, id, done); };
    set_master_delete(*f, app, "group", id);
    return form;
}

// Builds the voucher type form; width 0 is shown blank and an empty inventory mode as Item
// Invoice.
std::unique_ptr<FormEditor> vtype_form(App& app, int64_t id, MasterDone done, const std::string& name) {
    Books& b = app.books;
    VoucherType t;
    if (id != 0) t = stored_master(b.vtype_by_id(id), "voucher type");
    else t.name = name;
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    f->title = master_title("Voucher Type", id);
    f->values = {{"name", t.name},
                 {"base", t.base},
                 {"abbr", t.abbr},
                 {"active", yes_no(t.active)},
                 {"numbering", t.numbering},
                 {"dup", yes_no(t.prevent_dup)},
                 {"prefix", t.prefix},
                 {"suffix", t.suffix},
                 {"start", std::to_string(t.start)},
                 {"width", t.width == 0 ? "" : std::to_string(t.width)},
                 {"eff", yes_no(t.effective_date)},
                 {"common", yes_no(t.common_narr)},
                 {"each", yes_no(t.narr_each)},
                 {"single", yes_no(t.single_entry)},
                 {"invmode", t.inv_mode.empty() ? "Item Invoice" : t.inv_mode}};
    // is_any makes a visibility test that is true when the field named by key holds any of the
    // given values; the list is copied into it.
    auto is_any = [f](const char* key, std::vector<std::string> values) {
        return [f, key, values] {
            for (const std::string& x : values)
                if (f->values[key] == x) return true;
            return false;
        };
    };
    add_field(*f, "name", "Name", CellKind::text, 0);
    Field& base = add_field(*f, "base", "Select type of voucher", CellKind::list, 0);
    base.options = [] {
        std::vector<Opt> out;
        for (const std::string& n : voucher_bases()) {
            Opt o;
            o.text = n;
            out.push_back(std::move(o));
        }
        return out;
    };
    base.list_title = "List of Voucher Types";
    add_field(*f, "abbr", "Abbreviation", CellKind::text, 0);
    add_field(*f, "active", "Activate this Voucher Type", CellKind::yes_no, 0);
    add_field(*f, "numbering", "Method of voucher numbering", CellKind::list, 0).options = [] {
        return text_options({"Automatic", "Automatic (Manual Override)", "Manual", "Multi-user Auto", "None"});
    };
    // Duplicate prevention shows unless numbering is None; prefix, suffix, start and width show
    // only for the automatic methods.
    const auto numbered = [f] { return f->values["numbering"] != "None"; };
    const auto auto_numbered = [f] {
        const std::string& n = f->values["numbering"];
        return n != "Manual" && n != "None";
    };
    add_field(*f, "dup", "Prevent duplicates", CellKind::yes_no, 0).visible = numbered;
    Field& prefix = add_field(*f, "prefix", "Prefix", CellKind::text, 1);
    prefix.heading = "Numbering";
    prefix.visible = auto_numbered;
    add_field(*f, "suffix", "Suffix", CellKind::text, 1).visible = auto_numbered;
    add_field(*f, "start", "Starting number", CellKind::number, 1).visible = auto_numbered;
    add_field(*f, "width", "Width of numerical part", CellKind::number, 1).visible = auto_numbered;
    add_field(*f, "eff", "Use effective dates for vouchers", CellKind::yes_no, 1).heading = "Behaviour";
    add_field(*f, "common", "Use common narration", CellKind::yes_no, 1);
    add_field(*f, "each", "Narrations for each entry", CellKind::yes_no, 1).visible = [f] {
        return f->values["common"] == "No";
    };
    add_field(*f, "single", "Use single entry mode", CellKind::yes_no, 1).visible =
        is_any("base", {"Payment", "Receipt", "Contra"});
    Field& invmode = add_field(*f, "invmode", "Default voucher mode", CellKind::list, 1);
    invmode.options = [] { return text_options({"Item Invoice", "Accounting Invoice", "As Voucher"}); };
    invmode.visible = is_any("base", {"Sales", "Purchase", "Credit Note", "Debit Note"});
    if (id != 0) {
        f->notes = {"Changing the prefix / suffix / width asks whether saved vouchers take the new numbering too."};
        f->show_notes = true;
    }
    // Choosing a base while the abbreviation is empty fills in its first four characters: Sales
    // gives Sale. A typed abbreviation is never replaced.
    f->on_change = [](FormEditor& form, const std::string& key) {
        if (key == "base" && form.values["abbr"].empty()) form.values["abbr"] = form.values["base"].substr(0, 4);
    };
    App* a = &app;
    f->on_accept = [a, id, done](FormEditor& form) { accept_vtype_form(*a, form, id, done); };
    set_master_delete(*f, app, "vtype", id);
    return form;
}

// Builds the cost centre or employee form; Under shows Primary for any record without a parent,
// new ones included.
std::unique_ptr<FormEditor> cc_form(App& app, const std::string& kind, int64_t id, MasterDone done,
                                    const std::string& name) {
    Books& b = app.books;
    const bool employee = kind == "employee";
    CostCentre c;
    if (id != 0) c = stored_master(b.cost_centre_by_id(id), employee ? "employee" : "cost centre");
    else c.name = name;
    const CostCentre* parent = c.parent != 0 ? b.cost_centre_by_id(c.parent) : nullptr;
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    f->title = master_title(employee ? "Employee" : "Cost Centre", id);
    // A date of 0 is shown blank.
    auto date = [](int32_t d) { return d == 0 ? std::string() : date_text(d); };
    f->values = {{"name", c.name},
                 {"under", parent ? parent->name : "Primary"},
                 {"join", date(c.joining)},
                 {"empno", c.emp_no},
                 {"desig", c.designation},
                 {"gender", c.gender},
                 {"dob", date(c.dob)},
                 {"phone", c.phone},
                 {"email", c.email},
                 {"address", c.address},
                 {"pan", c.pan},
                 {"aadhaar", c.aadhaar},
                 {"uan", c.uan},
                 {"pf", c.pf},
                 {"esi", c.esi},
                 {"bank", c.bank}};
    App* a = &app;
    add_field(*f, "name", "Name", CellKind::text, 0);
    Field& under = add_field(*f, "under", "Under", CellKind::list, 0);
    under.options = [a] { return master_options(*a, "cc+primary"); };
    under.named = "cc";
    // The employee fields are added only for an employee; the values map holds them either way.
    if (employee) {
        add_field(*f, "join", "Date of joining", CellKind::date, 0);
        add_field(*f, "empno", "Employee Number", CellKind::text, 0).heading = "General Information";
        add_field(*f, "desig", "Designation", CellKind::text, 0);
        add_field(*f, "gender", "Gender", CellKind::list, 0).options = [] {
            return text_options({"Male", "Female", "Other"});
        };
        add_field(*f, "dob", "Date of birth", CellKind::date, 0);
        add_field(*f, "phone", "Phone no.", CellKind::text, 0);
        add_field(*f, "email", "E-mail", CellKind::text, 0);
        add_field(*f, "address", "Address", CellKind::text, 0).width = 320;
        add_field(*f, "pan", "Income Tax Number (PAN)", CellKind::text, 1).heading = "Statutory Details";
        add_field(*f, "aadhaar", "Aadhaar number", CellKind::text, 1);
        add_field(*f, "uan", "Universal Account Number (UAN)", CellKind::text, 1);
        add_field(*f, "pf", "PF account number", CellKind::text, 1);
        add_field(*f, "esi", "ESI number", CellKind::text, 1);
        add_field(*f, "bank", "Bank A/c / IFSC", CellKind::text, 1).heading = "Bank Details";
    }
    f->on_accept = [a, kind, id, done](FormEditor& form) { accept_cc_form(*a, form, kind, id, done); };
    set_master_delete(*f, app, "cc", id);
    return form;
}

// The choices for a budget line: group names, then ledger names, each under a heading row, and
// none while no company is open. Ledgers with group 0 are left out.
std::vector<Opt> budget_line_options(App& app) {
    std::vector<Opt> out;
    if (!app.company_open) return out;
    auto add = [&out](const std::string& text, const char* note, bool heading) {
        Opt o;
        o.text = text;
        o.detail = note;
        o.heading = heading;
        out.push_back(std::move(o));
    };
    add("Groups", "", true);
    for (const Group& g : app.books.groups) add(g.name, "Group", false);
    add("Ledgers", "", true);
    for (const Ledger& l : app.books.ledgers)
        if (l.grp != 0) add(l.name, "Ledger", false);
    return out;
}

std::vector<Opt> budget_type_options() { return text_options({"On Nett Transactions", "On Closing Balance"}); }

// Builds the budget form. A new budget runs from the start of the financial year to year_end_from
// of that date; a stored one is read from the budgets and budget_lines tables.
std::unique_ptr<FormEditor> budget_form(App& app, int64_t id, MasterDone done, const std::string& name) {
    Books& b = app.books;
    std::string budget_name = name;
    int32_t from = b.info.fy_from;
    int32_t to = year_end_from(from);
    auto lines = std::make_shared<BudgetLines>();
    if (id != 0) {
        Stmt s(b.db, "SELECT name,from_d,to_d FROM budgets WHERE id=?");
        s.bind(id);
        // A budget id with no row stops the form with an error.
        if (!s.step()) throw std::runtime_error("This budget no longer exists");
        budget_name = column_text(s.stmt, 0);
        from = static_cast<int32_t>(sqlite3_column_int64(s.stmt, 1));
        to = static_cast<int32_t>(sqlite3_column_int64(s.stmt, 2));
        Stmt l(b.db, "SELECT kind,ref,btype,amount FROM budget_lines WHERE budget=? ORDER BY id");
        l.bind(id);
        while (l.step()) {
            const int64_t ref = sqlite3_column_int64(l.stmt, 1);
            std::string line_name;
            // A line's ref is a group id when kind is group, else a ledger id; a ref that names
            // nothing gives an empty name.
            if (column_text(l.stmt, 0) == "group") {
                if (const Group* g = b.group_by_id(ref)) line_name = g->name;
            } else if (const Ledger* led = b.ledger_by_id(ref)) {
                line_name = led->name;
            }
            lines->push_back({{"name", line_name},
                              {"type", column_text(l.stmt, 2)},
                              {"amt", money_text(sqlite3_column_int64(l.stmt, 3), true)}});
        }
    }
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    f->title = master_title("Budget", id);
    f->values = {{"name", budget_name},
                 {"from", date_text(from)},
                 {"to", date_text(to)},
                 {"lines", lines_text(lines->size())}};
    App* a = &app;
    add_field(*f, "name", "Name", CellKind::text, 0);
    add_field(*f, "from", "Period of budget: From", CellKind::date, 0);
    add_field(*f, "to", "To", CellKind::date, 0);
    // Changing the lines field opens the grid that edits the shared lines.
    add_field(*f, "lines", "Set budgets of Groups / Ledgers", CellKind::text, 0).on_change = [a, lines, f] {
        budget_lines_grid(*a, lines, *f);
    };
    f->on_accept = [a, id, done, lines](FormEditor& form) { accept_budget_form(*a, form, id, done, *lines); };
    // follow holds the vector by reference, and capturing lines keeps that shared vector alive as
    // long as this callback.
    f->on_masters_read = [follow = budget_lines_follow(app, *lines), lines](int64_t since) { return follow(since); };
    set_master_delete(*f, app, "budget", id);
    return form;
}

// Opens a grid over a copy of the lines. Only accepting the grid copies the rows back and updates
// the count shown on the form.
void budget_lines_grid(App& app, const std::shared_ptr<BudgetLines>& lines, FormEditor& form) {
    auto grid = std::make_unique<GridPopup>();
    grid->own_title = "Budgets under '" + form.values["name"] + "'";
    App* a = &app;
    GridColumn name = grid_column("name", "Group / Ledger", CellKind::list, 240, 'l');
    name.options = [a](int) { return budget_line_options(*a); };
    name.list_title = "Groups and Ledgers";
    grid->columns.push_back(std::move(name));
    GridColumn type = grid_column("type", "Type of Budget", CellKind::list, 170, 'l');
    type.options = [](int) { return budget_type_options(); };
    type.list_title = "Budget Type";
    grid->columns.push_back(std::move(type));
    grid->columns.push_back(grid_column("amt", "Amount", CellKind::amount, 140, 'r'));
    for (const BudgetLine& l : *lines) grid->rows.push_back(l);
    // The grid follows renames in its own rows, which stay separate from lines until accept.
    grid->on_masters_read = budget_lines_follow(app, grid->rows);
    FormEditor* f = &form;
    grid->on_accept = [lines, f](GridPopup& g) {
        lines->assign(g.rows.begin(), g.rows.end());
        f->values["lines"] = lines_text(lines->size());
    };
    app.push(std::move(grid));
}

// Checks the form, then replaces the budget and all its lines in one transaction.
void accept_budget_form(App& app, FormEditor& form, int64_t id, const MasterDone& done, const BudgetLines& lines) {
    Books& b = app.books;
    auto& v = form.values;
    const std::string name = trim(v["name"]);
    if (name.empty()) throw std::runtime_error("Name cannot be blank");
    const std::string& ft = v["from"];
    const std::string& tt = v["to"];
    const int32_t from = read_typed_date(app, ft, b.today);
    const int32_t to = read_typed_date(app, tt, b.today);
    // A date read as 0, or a period that ends before it starts, is refused; a one-day period (to
    // equal to from) is allowed.
    if (from == 0 || to == 0 || to < from) throw std::runtime_error("Enter a valid budget period");
    if (b.permission_hook) b.permission_hook("manage_masters");
    // Said in words here, before the table's own constraint would say it in SQLite's.
    {
        Stmt s(b.db, "SELECT 1 FROM budgets WHERE name=? COLLATE NOCASE AND id<>?");
        // The name comparison ignores case and skips this budget's own row, so an edit may keep
        // its name.
        s.bind(v["name"]).bind(id);
        if (s.step()) throw std::runtime_error("Budget '" + name + "' already exists");
    }
    Tx tx(b.db);
    int64_t budget = id;
    // An edit deletes every stored line and writes the form's lines again; a new budget takes the
    // row id of its insert.
    if (id != 0) {
        Stmt u(b.db, "UPDATE budgets SET name=?,from_d=?,to_d=? WHERE id=?");
        u.bind(v["name"]).bind(from).bind(to).bind(id);
        u.run();
        Stmt d(b.db, "DELETE FROM budget_lines WHERE budget=?");
        d.bind(id);
        d.run();
    } else {
        Stmt i(b.db, "INSERT INTO budgets(name,from_d,to_d) VALUES(?,?,?)");
        i.bind(v["name"]).bind(from).bind(to);
        i.run();
        budget = sqlite3_last_insert_rowid(b.db.handle);
    }
    Stmt ins(b.db, "INSERT INTO budget_lines(budget,kind,ref,cc,btype,amount) VALUES(?,?,?,0,?,?)");
    for (const BudgetLine& l : lines) {
        auto at = [&l](const char* key) {
            auto it = l.find(key);
            return it == l.end() ? std::string() : it->second;
        };
        // Groups are looked up first, and a ledger only when no group has the name.
        const Group* g = b.group_by_name(at("name"));
        const Ledger* led = g ? nullptr : b.ledger_by_name(at("name"));
        // A name that is neither, such as an empty one, is refused through
        // refuse_deleted_elsewhere; if both calls return, the line is skipped and not saved.
        if (!g && !led) {
            refuse_deleted_elsewhere(b.master_renames, MasterKind::group, "Group", at("name"));
            refuse_deleted_elsewhere(b.master_renames, MasterKind::ledger, "Ledger", at("name"));
            continue;
        }
        // Under the write lock: a group or ledger deleted in another window since this one read
        // the masters is refused by name, never kept as a number that names nothing.
        const int64_t ref = g ? g->id : led->id;
        require_master_filed(b, g ? MasterKind::group : MasterKind::ledger, ref);
        const std::string type = at("type");
        ins.bind(budget).bind(g ? "group" : "ledger").bind(ref);
        // An empty type is saved as On Nett Transactions, and cc is always 0.
        ins.bind(type.empty() ? std::string("On Nett Transactions") : type).bind(parse_amount(at("amt"), nullptr));
        ins.run();
    }
    // The budget is reported saved only after the commit; a throw before it leaves the transaction
    // uncommitted.
    tx.commit();
    master_saved(app, "budget", id == 0, v["name"], done);
}
