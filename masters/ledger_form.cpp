/*
 * Builds the ledger and pay head form and keeps it in step with the chosen group. ledger_form
 * loads a stored ledger or a new one's defaults into the form values and adds every field with a
 * visibility test that re-reads Under through under_within on each call. Edits go through
 * ledger_form_on_change, acceptance goes to accept_ledger_form, and the Dr/Cr field opens
 * opening_bills_grid; a LedgerFormState shared by these handlers carries the id, the opening bills
 * and the answers given. Alt+L reaches the GST portal hook, whose details merge_portal_details
 * either writes straight in or sets beside the current ones in a comparison form that
 * accept_portal_compare copies back.
 */
#include "masters/ledger_form.h"

#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/menu_screen.h"
#include "company/gst_details.h"
#include "core/gst_rates.h"
#include "core/indian_states.h"
#include "core/books.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/pay_head_kind.h"
#include "core/text_fold.h"
#include "masters/gst_history.h"
#include "masters/master_options.h"

namespace {

using GroupList = std::vector<const char*>;
// The groups whose ledgers show the party details (address, state, registration, GSTIN); used for
// visibility and by the Alt+L fetch.
const GroupList kPartyGroups = {"Sundry Debtors", "Sundry Creditors", "Branch / Divisions"};
const GroupList kGstGroups = {"Sales Accounts",   "Purchase Accounts", "Direct Expenses", "Indirect Expenses",
                              "Direct Incomes",   "Indirect Incomes",  "Fixed Assets"};
const GroupList kBankGroups = {"Bank Accounts", "Bank OD A/c", "Sundry Debtors", "Sundry Creditors",
                               "Branch / Divisions"};

// Shown under the form for ledgers in kGstGroups.
const char* const kNoteLines[] = {
    "Discount / freight in invoices: GST applicability = Applicable. Rate blank = the discount lowers each item's "
    "taxable value;",
    "a rate (e.g. 18 for freight) charges tax on the ledger amount itself.",
};

// Zero is shown as a blank field, so a blank field stands for zero.
std::string number_text(double v) { return v == 0 ? std::string() : qty_text(v, ""); }

// "Cr" for a credit opening or, with none, for a ledger under a liability or income group.
std::string side_of(const Books& b, int64_t group, int64_t opening) {
    if (opening < 0) return "Cr";
    if (opening == 0 && group != 0) {
        const Group* p = b.group_by_id(b.primary_group(group));
        if (p && (p->nature == 'L' || p->nature == 'I')) return "Cr";
    }
    return "Dr";
}

// Alt+L: the portal fetch needs a party ledger; any other ledger is first moved under the side
// the user names.
void fetch_gstin_details(App& app, FormEditor& form) {
    App* a = &app;
    FormEditor* f = &form;
    auto fetch = [a, f] {
        // The GST portal's fetch comes with a later part of the program.
        if (!a->hooks.gstin_fetch) return a->message("Not available yet");
        a->hooks.gstin_fetch(*a, f->values["gstin"], [a, f](const GstinDetails& d) { merge_portal_details(*a, *f, d); });
    };
    // A party ledger fetches at once; any other ledger first gets the two-choice menu.
    if (under_within(app, form, kPartyGroups)) return fetch();
    // Each menu choice closes the menu, sets Under and runs the change handler as a user choice
    // would, then relays out so the party fields appear before fetching.
    auto choose = [a, f, fetch](const char* group) {
        return [a, f, fetch, group] {
            a->pop();
            f->values["under"] = group;
            ledger_form_on_change(*a, *f, "under");
            f->relayout();
            fetch();
        };
    };
    MenuPairs rows;
    rows.emplace_back("Sundry Debtors (customer)", choose("Sundry Debtors"));
    rows.emplace_back("Sundry Creditors (supplier)", choose("Sundry Creditors"));
    app.push(std::make_unique<MenuScreen>(app, "The GSTIN is of", rows, 1));
}

}  // namespace

namespace {

// The six details the comparison form shows, in its order.
const char* const kPortalKeys[] = {"name", "address", "state", "regtype", "gstin", "pan"};
// In the same order as kPortalKeys.
const char* const kPortalLabels[] = {"Name", "Address", "State", "Registration", "GSTIN", "PAN"};

}  // namespace

void merge_portal_details(App& app, FormEditor& form, const GstinDetails& d) {
    std::string address = d.address;
    for (const std::string& c : {d.city, d.district})
        if (!c.empty() && lower(address).find(lower(c)) == std::string::npos) address += ", " + c;
    if (!d.pincode.empty() && !address.empty()) address += " - " + d.pincode;
    std::map<std::string, std::string> portal = {
        {"name", d.trade_name.empty() ? d.legal_name : d.trade_name},
        {"gstin", d.gstin},
        {"pan", d.gstin.size() > 11 ? d.gstin.substr(2, 10) : ""},
        {"address", address},
        {"state", d.state},
        {"regtype", reg_type_of_taxpayer(d.taxpayer_type)},
    };
    bool differs = false;
    // Only these four count as a conflict, and only when both sides have text that differs
    // ignoring case; GSTIN and registration type never open the comparison.
    for (const char* key : {"name", "address", "state", "pan"}) {
        const std::string now = trim(form.values[key]);
        if (!now.empty() && !portal[key].empty() && lower(now) != lower(portal[key])) differs = true;
    }
    if (!differs) {
        // With no conflict every non-empty portal value is written straight into the form.
        for (const auto& [key, value] : portal)
            if (!value.empty()) form.values[key] = value;
        form.dirty = true;
        form.relayout();
        form.focus("name");
        return;
    }
    // Otherwise a two-column popup: column 0 shows the current values read-only, column 1 the
    // portal's in editable fields.
    auto cmp = std::make_unique<FormEditor>();
    cmp->title = "Details: now and from the GST portal";
    cmp->popup = true;
    cmp->box_width = 1040;
    cmp->value_x = 150;
    cmp->second_value_dx = 150;
    cmp->second_x = 560;
    cmp->confirm.clear();
    for (size_t i = 0; i < std::size(kPortalKeys); ++i) {
        const std::string key = kPortalKeys[i];
        const std::string now = trim(form.values[key]);
        // An empty current value shows as "(blank)" so the row is not mistaken for a missing one.
        cmp->values["was_" + key] = now.empty() ? "(blank)" : now;
        cmp->values["new_" + key] = portal[key];
        // One field at a time: adding a field may move the ones before it.
        Field& was = add_field(*cmp, "was_" + key, kPortalLabels[i], CellKind::read_only, 0);
        was.width = 360;
        if (i == 0) was.heading = "Now in the ledger";
        // State and registration type are picked from lists, the rest is typed.
        const int kind = key == "state" || key == "regtype" ? CellKind::list : CellKind::text;
        Field& now_field = add_field(*cmp, "new_" + key, kPortalLabels[i], kind, 1);
        now_field.width = key == "address" ? 360 : 320;
        if (i == 0) now_field.heading = "From the GST portal (correct it if needed)";
        if (key == "state") {
            now_field.options = state_options;
            now_field.list_title = "List of States";
        } else if (key == "regtype") {
            now_field.options = [] { return text_options({"Regular", "Composition", "Consumer", "Unregistered", "Unknown"}); };
            now_field.list_title = "Registration Types";
        }
    }
    App* a = &app;
    FormEditor* ledger = &form;
    cmp->on_accept = [a, ledger](FormEditor& c) { accept_portal_compare(*a, c, *ledger); };
    FormEditor* shown = cmp.get();
    app.push(std::move(cmp));
    // Laid out and focused after the push, once the form is on screen.
    shown->relayout();
    shown->focus("new_name");
}

void accept_portal_compare(App& app, FormEditor& compare, FormEditor& form) {
    std::map<std::string, std::string> taken;
    // Read before app.pop(), which removes the comparison form that holds these values.
    for (const char* key : kPortalKeys) taken[key] = trim(compare.values[std::string("new_") + key]);
    app.pop();
    for (const char* key : kPortalKeys)
        if (!taken[key].empty()) form.values[key] = taken[key];
    form.dirty = true;
    form.relayout();
    form.focus("name");
    app.message("Details taken from the GST portal");
}

std::map<std::string, std::string>& last_under() {
    // A function-local static: one map for the whole program, shared by every form and keyed by
    // kind ("ledger" or "payhead").
    static std::map<std::string, std::string> under;
    return under;
}

bool under_within(App& app, FormEditor& form, const std::vector<const char*>& groups) {
    // False with no company open or with an Under that names no group.
    if (!app.company_open) return false;
    const Group* g = app.books.group_by_name(form.values["under"]);
    if (!g) return false;
    for (const char* name : groups)
        if (app.books.group_within(g->id, name)) return true;
    return false;
}

// A field validator: an empty result accepts the text. Text under two characters or with no known
// state code passes here, and the acceptance decides.
std::string check_gstin_state(FormEditor& form, const std::string& typed) {
    const std::string g = trim(typed);
    if (g.size() < 2) return "";
    const std::string s = gstin_state_name(g);
    if (s.empty()) return "";
    // A typed state is compared as the state it names ("MH" is Maharashtra); one that names
    // none is left to the GSTIN when the form is accepted.
    const std::string state = form.values["state"];
    const std::string named = state_name(state);
    if (named.empty() || named == s) return "";
    return "GSTIN " + g.substr(0, 2) + "... is of " + s + ", but the state is " + state +
           " - check the GSTIN or change the state first";
}

void ledger_form_on_change(App& app, FormEditor& form, const std::string& key) {
    auto& v = form.values;
    const Group* g = app.company_open ? app.books.group_by_name(v["under"]) : nullptr;
    if (key == "under" && g) {
        // The side follows the group only while no opening is typed, so a typed side is kept.
        if (v["open"].empty()) v["side"] = side_of(app.books, g->id, 0);
        // Sales and purchase ledgers are switched to affect inventory; nothing here switches it
        // back to No.
        if (under_within(app, form, {"Sales Accounts", "Purchase Accounts"})) v["inventory"] = "Yes";
    }
    // A state is taken from the GSTIN only when none is filled in.
    if (key == "gstin" && v["state"].empty()) v["state"] = gstin_state_name(trim(v["gstin"]));
    form.notes.clear();
    // The notes are rebuilt on every change, so moving out of a GST group removes them.
    if (under_within(app, form, kGstGroups)) form.notes.assign(std::begin(kNoteLines), std::end(kNoteLines));
    form.show_notes = !form.notes.empty();
    // A Duties & Taxes ledger with no tax type gets one guessed from its name: "Output CGST 9%"
    // gives CGST. The order decides a name with two matches, CGST winning.
    if ((key == "name" || key == "under") && g && under_within(app, form, {"Duties & Taxes"}) && v["duty"].empty()) {
        const std::string n = lower(v["name"]);
        auto has = [&n](const char* part) { return n.find(part) != std::string::npos; };
        if (has("cgst")) v["duty"] = "CGST";
        else if (has("sgst") || has("utgst")) v["duty"] = "SGST/UTGST";
        else if (has("igst")) v["duty"] = "IGST";
        else if (has("cess")) v["duty"] = "Cess";
    }
}

// Creates the form for a ledger or, with kind "payhead", a pay head; id 0 means creation, and name
// is the starting name.
std::unique_ptr<FormEditor> ledger_form(App& app, const std::string& kind, int64_t id, MasterDone done,
                                        const std::string& name) {
    Books& b = app.books;
    const bool payhead = kind == "payhead";
    Ledger l;
    std::vector<BillAlloc> bills;
    if (id != 0) {
        const Ledger* stored = b.ledger_by_id(id);
        if (!stored) throw std::runtime_error("This ledger no longer exists");
        l = *stored;
        // The stored opening bills go to the shared state so the bills grid shows them.
        bills = b.opening_bills(id);
    } else {
        l.name = name;
        const Group* g = nullptr;
        if (payhead) {
            // Without the group the ledger starts with an empty Under, which the user fills.
            g = b.group_by_name("Indirect Expenses");
        } else {
            // A new ledger starts under the group last used for a ledger; a pay head starts under
            // Indirect Expenses.
            auto last = last_under().find("ledger");
            if (last != last_under().end()) g = b.group_by_name(last->second);
        }
        l.grp = g ? g->id : 0;
        // A new ledger's state is the company's state.
        l.state = b.info.state;
        l.billwise = false;
        l.inventory = g && (b.group_within(g->id, "Sales Accounts") || b.group_within(g->id, "Purchase Accounts"));
    }

    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    App* a = &app;
    f->title = std::string(payhead ? "Pay Head" : "Ledger") + (id == 0 ? " Creation" : " Alteration");
    const Group* group = b.group_by_id(l.grp);
    // Every key the fields and handlers read is filled here, with defaults for what the ledger
    // leaves empty.
    f->values = {
        {"name", l.name},
        {"alias", l.alias},
        {"under", group ? group->name : (l.reserved ? "Primary" : "")},
        {"ptype", l.payhead_type.empty() ? "Earnings for Employees" : l.payhead_type},
        {"calc", l.payhead_calc.empty() ? "As User Defined Value" : l.payhead_calc},
        {"payable", l.payhead_payable != 0 ? b.ledger_name(l.payhead_payable) : ""},
        {"billwise", yes_no(l.billwise)},
        {"credit", l.credit_days == 0 ? "" : std::to_string(l.credit_days)},
        {"inventory", yes_no(l.inventory)},
        {"cc", yes_no(l.cost_centres)},
        {"roundoff", yes_no(l.roundoff)},
        {"interest", yes_no(l.interest)},
        {"rate", number_text(l.int_rate)},
        {"taxtype", l.tax_type.empty() ? "GST" : l.tax_type},
        {"duty", l.duty_head},
        {"cesstype", l.cess_type.empty() ? "On Value" : l.cess_type},
        {"dutyrate", number_text(l.duty_rate)},
        {"cessunit", number_text(l.cess_unit)},
        {"gstapp", l.gst_applicable ? "Applicable" : "Not Applicable"},
        {"hsn", l.hsn},
        {"gstrate", number_text(l.gst_rate)},
        {"eco", l.eco_gstin},
        {"address", l.address},
        {"state", l.state},
        {"phone", l.phone},
        {"email", l.email},
        {"upi", l.upi},
        {"regtype", l.reg_type.empty() ? "Regular" : l.reg_type},
        {"gstin", l.gstin},
        {"pan", l.pan},
        {"dep", yes_no(l.dep_on)},
        {"depm", l.dep_method.empty() ? "WDV" : l.dep_method},
        {"depr", number_text(l.dep_rate)},
        {"deph", yes_no(l.dep_half)},
        {"acno", l.bank_acno},
        {"ifsc", l.ifsc},
        {"open", money_text(l.opening < 0 ? -l.opening : l.opening, true)},
        {"side", side_of(b, l.grp, l.opening)},
    };
    // Read once, so the feature settings at opening decide these fields for the life of the form.
    const bool f_billwise = feature_on(b, "billwise");
    const bool f_cc = feature_on(b, "costcentre");
    const bool f_interest = feature_on(b, "interest");

    // Each predicate looks up the current Under on every call, so visibility follows group changes
    // without rebuilding the form.
    auto within = [a, f](GroupList groups) {
        return [a, f, list = std::move(groups)] { return under_within(*a, *f, list); };
    };
    auto is = [f](const char* key, const char* value) { return [f, key, value] { return f->values[key] == value; }; };
    const auto party = within(kPartyGroups);
    const auto duties = within({"Duties & Taxes"});
    const auto gst_groups = within(kGstGroups);

    add_field(*f, "name", "Name", CellKind::text, 0);
    add_field(*f, "alias", "(alias)", CellKind::text, 0);
    Field& under = add_field(*f, "under", "Under", CellKind::list, 0);
    under.options = [a, f] {
        std::vector<Opt> rows = ledger_group_options(*a);
        // The party row stands for both party groups: a creditor's list opens on it, and Enter
        // there keeps Sundry Creditors.
        if (f->values["under"] == "Sundry Creditors")
            for (Opt& o : rows)
                if (o.value == "Sundry Debtors") o.value = "Sundry Creditors";
        return rows;
    };
    under.list_title = "List of Groups";
    under.master = "group";
    if (payhead) {
        add_field(*f, "ptype", "Pay head type", CellKind::list, 0).options = [] {
            return text_options({"Earnings for Employees", "Deductions from Employees", "Employees' Statutory Deductions",
                          "Employer's Statutory Contributions", "Reimbursements to Employees", "Loans and Advances",
                          "Not Applicable"});
        };
        add_field(*f, "calc", "Calculation type", CellKind::list, 0).options = [] {
            return text_options({"As User Defined Value", "Flat Rate", "On Attendance", "On Production", "As Computed Value"});
        };
        // An employer's contribution is owed to a fund: the liability the payroll voucher credits.
        Field& payable = add_field(*f, "payable", "Contribution payable to", CellKind::list, 0);
        // Only Current Liabilities ledgers other than this one can receive a contribution.
        payable.options = [a, id] {
            std::vector<Opt> rows;
            for (Opt& o : master_options(*a, "ledger")) {
                const Ledger* l = a->books.ledger_by_name(o.text);
                if (l && l->id != id && a->books.group_within(l->grp, "Current Liabilities")) rows.push_back(std::move(o));
            }
            return rows;
        };
        payable.list_title = "List of Ledger Accounts";
        payable.master = "ledger";
        payable.visible = [f] { return pay_head_kind(f->values["ptype"]) == PayHeadKind::employer; };
    }
    const auto debtors_creditors = within({"Sundry Debtors", "Sundry Creditors"});
    add_field(*f, "billwise", "Maintain balances bill-by-bill", CellKind::yes_no, 0).visible =
        [f_billwise, debtors_creditors] { return f_billwise && debtors_creditors(); };
    // Shows only while the bill-wise field reads Yes.
    add_field(*f, "credit", "Default credit period (days)", CellKind::number, 0).visible = is("billwise", "Yes");
    add_field(*f, "inventory", "Inventory values are affected", CellKind::yes_no, 0).visible =
        within({"Sales Accounts", "Purchase Accounts"});
    const auto no_cc = within({"Sundry Debtors", "Sundry Creditors", "Cash-in-Hand", "Bank Accounts", "Duties & Taxes"});
    add_field(*f, "cc", "Cost centres are applicable", CellKind::yes_no, 0).visible = [f_cc, no_cc] {
        return f_cc && !no_cc();
    };
    add_field(*f, "roundoff", "Use for invoice rounding", CellKind::yes_no, 0).visible =
        within({"Indirect Expenses", "Indirect Incomes"});
    const auto interest_groups = within({"Sundry Debtors", "Sundry Creditors", "Loans (Liability)",
                                         "Loans & Advances (Asset)", "Capital Account", "Deposits (Asset)",
                                         "Bank OD A/c"});
    add_field(*f, "interest", "Activate interest calculation", CellKind::yes_no, 0).visible =
        [f_interest, interest_groups] { return f_interest && interest_groups(); };
    add_field(*f, "rate", "Rate % (per 365 days)", CellKind::number, 0).visible = is("interest", "Yes");

    Field& taxtype = add_field(*f, "taxtype", "Type of duty/tax", CellKind::list, 1);
    taxtype.heading = "Statutory Details";
    taxtype.options = [] { return text_options({"GST", "TDS", "TCS", "Others"}); };
    taxtype.visible = duties;
    Field& duty = add_field(*f, "duty", "Tax type", CellKind::list, 1);
    duty.options = [] { return text_options({"IGST", "CGST", "SGST/UTGST", "Cess"}); };
    duty.visible = [f, duties] { return duties() && f->values["taxtype"] == "GST"; };
    Field& cesstype = add_field(*f, "cesstype", "Valuation type", CellKind::list, 1);
    cesstype.options = [] { return text_options({"On Value", "On Quantity", "On Value and Quantity"}); };
    cesstype.visible = [f, duties] {
        return duties() && f->values["taxtype"] == "GST" && f->values["duty"] == "Cess";
    };
    // A percentage applies to non-GST duties and to a Cess charged on value, matching what the
    // acceptance reads.
    add_field(*f, "dutyrate", "Percentage of calculation", CellKind::number, 1).visible = [f, duties] {
        auto& v = f->values;
        return duties() && (v["taxtype"] != "GST" || (v["duty"] == "Cess" && v["cesstype"] != "On Quantity"));
    };
    add_field(*f, "cessunit", "Rate per unit (Rs)", CellKind::number, 1).visible = [f, duties] {
        auto& v = f->values;
        return duties() && v["taxtype"] == "GST" && v["duty"] == "Cess" && v["cesstype"] != "On Value";
    };
    Field& gstapp = add_field(*f, "gstapp", "GST applicability", CellKind::list, 1);
    gstapp.heading = "Statutory Details";
    gstapp.options = [] { return text_options({"Applicable", "Not Applicable"}); };
    gstapp.visible = gst_groups;
    // HSN and rate appear only when GST is Applicable and a group is chosen.
    const auto gst_details = [f] { return f->values["gstapp"] == "Applicable" && !f->values["under"].empty(); };
    add_field(*f, "hsn", "HSN/SAC", CellKind::text, 1).visible = gst_details;
    Field& gst_rate = add_field(*f, "gstrate", "GST Rate % (blank = as per items)", CellKind::number, 1);
    gst_rate.visible = gst_details;
    gst_rate.validator = [](const std::string& t) { return gst_rate_refusal(t, "GST Rate %"); };
    Field& eco = add_field(*f, "eco", "E-commerce operator GSTIN (blank = none)", CellKind::text, 1);
    eco.upper = true;
    eco.visible = within({"Sales Accounts"});
    Field& address = add_field(*f, "address", "Address", CellKind::text, 1);
    address.heading = "Mailing Details";
    address.width = 300;
    address.visible = party;
    Field& state = add_field(*f, "state", "State", CellKind::list, 1);
    state.options = state_options;
    state.list_title = "List of States";
    state.visible = party;
    add_field(*f, "phone", "Phone", CellKind::text, 1).visible = party;
    add_field(*f, "email", "E-mail", CellKind::text, 1).visible = party;
    Field& upi = add_field(*f, "upi", "UPI ID (name@bank, more with commas)", CellKind::text, 1);
    upi.width = 300;
    upi.visible = party;
    Field& regtype = add_field(*f, "regtype", "Registration type", CellKind::list, 1);
    regtype.heading = "Tax Registration Details";
    regtype.options = [] { return text_options({"Regular", "Composition", "Consumer", "Unregistered", "Unknown"}); };
    regtype.visible = party;
    Field& gstin = add_field(*f, "gstin", "GSTIN/UIN  (Alt+L: fetch)", CellKind::text, 1);
    gstin.visible = [f, party] {
        const std::string& r = f->values["regtype"];
        return party() && r != "Unregistered" && r != "Consumer";
    };
    gstin.validator = [f](const std::string& t) { return check_gstin_state(*f, t); };
    add_field(*f, "pan", "PAN/IT No.", CellKind::text, 1).visible = party;
    Field& dep = add_field(*f, "dep", "Activate depreciation", CellKind::yes_no, 1);
    dep.heading = "Depreciation";
    const auto fixed = within({"Fixed Assets"});
    dep.visible = fixed;
    const auto depreciating = [f, fixed] { return fixed() && f->values["dep"] == "Yes"; };
    Field& depm = add_field(*f, "depm", "Method", CellKind::list, 1);
    depm.options = [] { return text_options({"WDV", "SLM"}); };
    depm.list_title = "WDV (written down) / SLM (straight line)";
    depm.visible = depreciating;
    add_field(*f, "depr", "Rate % per year", CellKind::number, 1).visible = depreciating;
    add_field(*f, "deph", "Half rate if used under 180 days", CellKind::yes_no, 1).visible = depreciating;
    Field& acno = add_field(*f, "acno", "A/c No.", CellKind::text, 1);
    acno.heading = "Bank Details";
    const auto banks = within(kBankGroups);
    acno.visible = banks;
    add_field(*f, "ifsc", "IFS Code", CellKind::text, 1).visible = banks;
    const auto sales_purchase = within({"Sales Accounts", "Purchase Accounts"});
    add_field(*f, "open", "Opening Balance (on " + date_text(b.info.books_from) + ")", CellKind::amount, 2).visible =
        [sales_purchase] { return !sales_purchase(); };
    Field& side = add_field(*f, "side", "Dr/Cr", CellKind::list, 2);
    side.options = [] { return text_options({"Dr", "Cr"}); };
    // Dr/Cr appears once an opening amount is typed.
    side.visible = [f] { return !f->values["open"].empty(); };

    auto state_ptr = std::make_shared<LedgerFormState>();
    state_ptr->app = a;
    state_ptr->id = id;
    state_ptr->done = std::move(done);
    state_ptr->kind = payhead ? "payhead" : "ledger";
    state_ptr->payhead = payhead;
    state_ptr->bills = std::move(bills);
    // Setting Dr/Cr opens the bills grid; the grid does nothing unless bill-wise is Yes and there
    // is an opening.
    side.on_change = [f, state_ptr] { opening_bills_grid(*f, state_ptr); };

    f->on_change = [a](FormEditor& form, const std::string& key) { ledger_form_on_change(*a, form, key); };
    f->keys.push_back(alt_key_action("Alt+L", "Fetch GSTIN Details", 'L', [a, f] { fetch_gstin_details(*a, *f); }));
    if (id != 0) {
        // Only when altering; the history is read afresh from the stored ledger each time Alt+W
        // opens it.
        f->keys.push_back(alt_key_action("Alt+W", "GST History", 'W', [a, f, id] {
            edit_history(*a, f, {{"rate", "GST rate %"}, {"hsn", "HSN/SAC"}, {"reg", "Registration"}, {"gstin", "GSTIN"}},
                         [a, id] {
                             const Ledger* l = a->books.ledger_by_id(id);
                             return l ? l->gst_hist : std::string();
                         });
        }));
    }
    f->on_accept = [state_ptr](FormEditor& form) { accept_ledger_form(form, state_ptr); };
    // Deletion is offered only for an existing ledger that is not reserved.
    if (id != 0 && !l.reserved) f->on_delete = [a, id] { a->books.delete_master("ledger", id); };
    // The note lines as the initial Under calls for them.
    f->notes.clear();
    // The change handler does not run at construction, so the notes are set here once.
    if (gst_groups()) f->notes.assign(std::begin(kNoteLines), std::end(kNoteLines));
    f->show_notes = !f->notes.empty();
    return form;
}
