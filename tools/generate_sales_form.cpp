/*
 * Builds the Generate Sales popup and turns its values into a planning run. The form has two
 * columns of fields whose visibility closures read the form's own values, so changing the basis or
 * a Yes/No shows or hides the fields tied to it. Pick lists are closures that scan the books each
 * time they open. An item list kept beside the form in a shared holder follows master renames and
 * is filled by a separate grid. On accept, read_generate_sales checks every value into a GenPlan,
 * a seed is taken from the app's ticks, and the planner runs in slices under a progress screen
 * that pushes the preview when it finishes.
 */
#include "tools/generate_sales_form.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/config_screen.h"
#include "app/form_editor.h"
#include "core/date_parse.h"
#include "core/dates.h"
#include "core/master_renames.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "reports/money_parse.h"
#include "tools/sales_preview.h"

// These exact texts are both the pick-list entries and what read_generate_sales compares against
// to choose the basis code, so a change here changes both sides together.
const char* const kBasisTotal = "Total amount for the period";
const char* const kBasisAverage = "Average amount per day";
const char* const kBasisReceipts = "Receipts (one invoice per receipt)";
const char* const kBasisItemwise = "Item-wise list (fixed quantity and value)";

namespace {

using Values = std::map<std::string, std::string>;
using LedgerTest = std::function<bool(const Books&, const Ledger&)>;

// A ledger passes when Books::group_within places its group within any of the named groups. An
// empty list lets nothing through.
LedgerTest under_groups(std::vector<std::string> groups) {
    return [groups = std::move(groups)](const Books& b, const Ledger& l) {
        return std::any_of(groups.begin(), groups.end(), [&](const std::string& g) { return b.group_within(l.grp, g); });
    };
}

LedgerTest duty_head_is(const std::string& head) {
    return [head](const Books&, const Ledger& l) {
        // The SGST pick accepts ledgers headed either "SGST/UTGST" or plain "SGST". The other
        // heads must match exactly.
        return l.duty_head == head || (head == "SGST/UTGST" && l.duty_head == "SGST");
    };
}

LedgerTest round_off_ledgers() {
    return [](const Books&, const Ledger& l) { return l.roundoff; };
}

// The ledgers that pass, asked afresh each time the list opens (Alt+C may have added one).
std::function<std::vector<Opt>()> ledger_options(App& app, LedgerTest test) {
    // The app is held by pointer, so the closure must not outlive the app. The test is moved in
    // and kept for every later call.
    return [a = &app, test = std::move(test)] {
        std::vector<Opt> out;
        for (const Ledger& l : a->books.ledgers)
            if (test(a->books, l)) out.push_back(text_option(l.name));
        return out;
    };
}

std::string first_ledger(const Books& books, const LedgerTest& test) {
    for (const Ledger& l : books.ledgers)
        if (test(books, l)) return l.name;
    return {};
}

bool is_sales_type(const VoucherType& t) { return t.base == "Sales" && t.active; }

std::function<bool()> value_is(FormEditor* form, const std::string& key, const std::string& value) {
    // The value is read when the closure is called, not when it is built, so it follows later
    // edits. values[key] adds an empty value for a missing key, which then compares unequal to any
    // non-empty value.
    return [form, key, value] { return form->values[key] == value; };
}

// --- reading the values ---

const std::string& value_of(const Values& values, const std::string& key) {
    static const std::string blank;
    const auto it = values.find(key);
    return it == values.end() ? blank : it->second;
}

bool yes(const Values& v, const std::string& key) { return value_of(v, key) == "Yes"; }

int64_t money(const Values& v, const std::string& key) {
    const std::string& t = value_of(v, key);
    return parse_money(t.c_str(), t.size());
}

// 0 for a name no ledger has, unless the ledger was deleted in another window after the form
// showed it: that is refused in words that say so, never left out of the invoices.
int64_t ledger_id(const Books& books, const std::string& name) {
    // The name is trimmed before the lookup, so a field holding " Cash " finds the ledger named
    // Cash.
    const Ledger* l = books.ledger_by_name(trim(name));
    if (!l) refuse_deleted_elsewhere(books.master_renames, MasterKind::ledger, "Ledger", name);
    return l ? l->id : 0;
}

// Turns one grid row into a plan line. A "what" cell starting with "HSN " becomes an HSN line
// ("HSN 1006" gives hsn "1006"); anything else must name a stock item. The unit is set only when
// its cell is not blank, and to 0 when no unit has that symbol. The line is with tax only for the
// exact text "With tax".
ListLine list_line(const Books& books, const ItemListRow& row) {
    const auto cell = [&row](const char* key) {
        const auto it = row.find(key);
        return it == row.end() ? std::string() : it->second;
    };
    ListLine line;
    const std::string what = trim(cell("what"));
    if (what.rfind("HSN ", 0) == 0) {
        line.hsn = trim(what.substr(4));
    } else {
        const StockItem* item = books.item_by_name(what);
        if (!item) refuse_deleted_elsewhere(books.master_renames, MasterKind::item, "Stock item", what);
        // This is reached when the refusal above returned: the name belongs to no item, and the
        // row is refused rather than given an id of 0.
        if (!item) throw std::runtime_error("Not a stock item: " + what);
        line.item = item->id;
    }
    const std::string unit = cell("unit");
    if (!unit.empty()) {
        const Unit* u = books.unit_by_symbol(unit);
        if (!u) refuse_deleted_elsewhere(books.master_renames, MasterKind::unit, "Unit", unit);
        line.unit = u ? u->id : 0;
    }
    line.qty = field_number(cell("qty"), "Quantity of " + what);
    const std::string value = cell("value");
    line.value = parse_money(value.c_str(), value.size());
    line.with_tax = cell("vt") == "With tax";
    return line;
}

// Each non-blank piece is recased as first letter upper and the rest lower, so " sUNDAY" and
// "sunday" both become "Sunday". Duplicates collapse in the set.
std::set<std::string> weekly_off(const std::string& text) {
    std::set<std::string> out;
    for (const std::string& piece : split_commas(text)) {
        std::string day = trim(piece);
        if (day.empty()) continue;
        for (size_t i = 0; i < day.size(); ++i) {
            const auto c = static_cast<unsigned char>(day[i]);
            day[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
        }
        out.insert(day);
    }
    return out;
}

// --- the planning run ---

// Plans the invoices in slices of 50 under a progress screen; the preview follows when all are made.
void start_planning(App& app, FormEditor& form, const GenPlan& plan, const std::string& vtype_name) {
    // The planner is shared by the step and finish closures. They keep it alive after this
    // function returns and hand it to the preview.
    auto planner = std::make_shared<SalesPlanner>(app.books, plan);
    // The masters as this reading has them: the steps may come after another window's commit.
    planner->facts = sales_facts(app.books, *planner);
    Screen* form_screen = &form;
    App* a = &app;
    app.progress(
        "Making the sales invoices",
        [planner](App::StepState& s) {
            // Each step plans at most 50 slots. done and total count slots, while the note counts
            // invoices made, so the two figures can differ.
            const bool more = planner->step(50);
            s.done = static_cast<int32_t>(planner->next_slot);
            s.total = static_cast<int32_t>(planner->slots.size());
            s.note = int_text(static_cast<int64_t>(planner->sales.size())) + " invoice(s) made";
            return more;
        },
        [a, planner, plan, vtype_name, form_screen] {
            a->push(make_sales_preview(planner, plan, vtype_name, form_screen));
        },
        {}, "Stop making the invoices?");
}

}  // namespace

std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // "a,,b" finds commas at 1 and 2 and gives "a", "" and "b". The last piece is pushed when no
    // comma is left, so "" still yields one piece.
    while (true) {
        const size_t comma = text.find(',', start);
        out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

GenPlan read_generate_sales(const Books& books, int32_t period_from, int32_t period_to, const Values& v,
                            const ItemListRows& list, std::string* vtype_name) {
    GenPlan g;
    const int32_t today = books.today;
    // Every date of the run lies in the current period: a year left out is that period's.
    const int32_t year_from = valid_date(period_from) ? books.fy_start(period_from) : 0;
    const std::string& from = value_of(v, "from");
    const std::string& to = value_of(v, "to");
    g.from = parse_date_text(from.c_str(), from.size(), today, year_from);
    g.to = parse_date_text(to.c_str(), to.size(), today, year_from);
    if (g.from == 0 || g.to == 0 || g.to < g.from) throw std::runtime_error("Enter valid dates");
    if (g.from < period_from || g.to > period_to)
        throw std::runtime_error("The dates must be inside the current period (Alt+F2)");

    const VoucherType* type = books.vtype_by_name(value_of(v, "vtype"));
    // A missing type is first checked against renames and deletions from another window. When that
    // check returns, the id stays 0 and the name stays empty.
    if (!type) refuse_deleted_elsewhere(books.master_renames, MasterKind::vtype, "Voucher type", value_of(v, "vtype"));
    g.vtype = type ? type->id : 0;
    if (vtype_name) *vtype_name = type ? type->name : std::string();
    g.party = ledger_id(books, value_of(v, "party"));
    g.sales = ledger_id(books, value_of(v, "sales"));
    g.cgst = ledger_id(books, value_of(v, "cgst"));
    g.sgst = ledger_id(books, value_of(v, "sgst"));
    g.igst = ledger_id(books, value_of(v, "igst"));
    g.round = yes(v, "round");
    // The round-off ledger is looked up only when rounding is on, so its name does not matter to a
    // run without rounding.
    if (g.round) g.roundl = ledger_id(books, value_of(v, "roundl"));
    g.neg = yes(v, "neg");

    const std::string& basis = value_of(v, "basis");
    // Any text other than the three below, blank included, falls to the total basis.
    if (basis == kBasisAverage) {
        g.basis = "avg";
    } else if (basis == kBasisReceipts) {
        g.basis = "receipts";
    } else if (basis == kBasisItemwise) {
        g.basis = "items";
    } else {
        g.basis = "total";
    }
    g.total = money(v, "total");
    g.count = field_whole_number(value_of(v, "count"), "Invoices");
    g.avg = money(v, "avg");
    // At least one invoice a day, and the most is never below the least: pdmin "3" with pdmax "2"
    // gives 3 and 3, and pdmin "0" gives 1.
    g.pdmin = std::max(1, field_whole_number(value_of(v, "pdmin"), "Invoices a day: at least"));
    g.pdmax = std::max(g.pdmin, field_whole_number(value_of(v, "pdmax"), "Invoices a day: at most"));
    // Single item pins both limits to 1 and ignores the lmin and lmax texts, which may still hold
    // earlier values.
    if (value_of(v, "lines") == "Single item") {
        g.lmin = g.lmax = 1;
    } else {
        g.lmin = std::max(1, field_whole_number(value_of(v, "lmin"), "Items: at least"));
        g.lmax = std::max(g.lmin, field_whole_number(value_of(v, "lmax"), "Items: at most"));
    }
    g.txro = yes(v, "txro");
    g.qdec = yes(v, "qdec");

    const std::string& pmode = value_of(v, "pmode");
    // Only the two named modes read their own field. "As in Profit Setting" leaves ppct and pamt
    // at the plan's defaults.
    if (pmode == "Profit % on cost") {
        const std::string pct = trim(value_of(v, "ppct"));
        if (pct.empty()) throw std::runtime_error("Enter the profit %");
        g.ppct = field_number(pct, "Profit % on cost");
        // A negative % would read as "as in Profit Setting" and be dropped without a word.
        if (g.ppct < 0) throw std::runtime_error("The profit % cannot be negative");
    }
    if (pmode == "Total profit amount") {
        g.pamt = money(v, "pamt");
        if (g.pamt <= 0) throw std::runtime_error("Enter the profit amount");
    }

    g.rledger = ledger_id(books, value_of(v, "rledger"));
    g.rparty = yes(v, "rparty");
    const std::string rfrom = trim(value_of(v, "rfrom"));
    // Blank means receipts from any ledger, matching the list's first choice "all receipts", and
    // is carried as rfrom 0.
    g.rfrom = rfrom.empty() ? 0 : ledger_id(books, rfrom);
    g.rnet = yes(v, "rnet");
    if (yes(v, "rsplit")) {
        g.rcap = money(v, "rcap");
        if (g.rcap <= 0) throw std::runtime_error("Enter the most one invoice may be (e.g. 49,999)");
    }
    g.rsmall = yes(v, "rsmall");
    g.rsmin = money(v, "rsmin");
    g.rsmax = money(v, "rsmax");
    if (g.rsmall && g.rsmax > 0 && g.rsmax < g.rsmin)
        throw std::runtime_error("The invoice range: 'to' is less than 'from'");

    if (g.basis == "items") {
        g.ninv = field_whole_number(value_of(v, "ninv"), "Invoices in all");
        // Each row goes through list_line, so the first bad row throws. An empty list is refused
        // afterwards.
        for (const ItemListRow& row : list) g.list.push_back(list_line(books, row));
        if (g.list.empty()) throw std::runtime_error("Set the item list (items or HSN with quantity and value)");
    }

    g.off = weekly_off(value_of(v, "off"));
    for (const std::string& piece : split_commas(value_of(v, "hol"))) {
        const std::string t = trim(piece);
        // Holidays are read with the From date in place of today. Pieces that read as 0 are
        // dropped without a message.
        const int32_t d = parse_date_text(t.c_str(), t.size(), g.from, year_from);
        if (d != 0) g.hol.insert(d);
    }
    return g;
}

// Every default is worked out from the books as they are now: the first matching ledgers, the
// first active sales type, and dates from this month's start to today.
void open_generate_sales(App& app) {
    Books& books = app.books;
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    f->title = "Generate Sales";
    f->popup = true;
    f->box_width = 1060;
    f->value_x = 290;
    f->second_x = 610;
    f->second_value_dx = 210;

    const LedgerTest cash_bank = under_groups({"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"});
    const LedgerTest parties = under_groups({"Cash-in-Hand", "Sundry Debtors", "Bank Accounts"});
    const LedgerTest sales_ledgers = under_groups({"Sales Accounts"});
    std::string vtype;
    for (const VoucherType& t : books.vtypes)
        if (is_sales_type(t)) {
            vtype = t.name;
            break;
        }
    // Dates are yyyymmdd, so 20240517 gives 20240501. From is the later of that and the period's
    // start.
    const int32_t month_start = books.today / 100 * 100 + 1;
    f->values = {
        {"from", date_text(std::max(month_start, app.period_from))},
        {"to", date_text(books.today)},
        {"off", "Sunday"},
        {"hol", ""},
        {"basis", kBasisTotal},
        {"total", ""},
        {"count", ""},
        {"avg", ""},
        {"list", "No"},
        {"listinfo", "(no line yet)"},
        {"ninv", ""},
        {"rledger", first_ledger(books, under_groups({"Bank Accounts"}))},
        {"rfrom", ""},
        {"rparty", "Yes"},
        {"rnet", "No"},
        {"rsplit", "Yes"},
        {"rcap", "49999"},
        {"rsmall", "No"},
        {"rsmin", ""},
        {"rsmax", ""},
        {"pdmin", "1"},
        {"pdmax", "3"},
        {"lines", "Multiple items"},
        {"lmin", "1"},
        {"lmax", "3"},
        {"vtype", vtype},
        {"party", first_ledger(books, under_groups({"Cash-in-Hand"}))},
        {"sales", first_ledger(books, sales_ledgers)},
        {"cgst", first_ledger(books, duty_head_is("CGST"))},
        {"sgst", first_ledger(books, duty_head_is("SGST/UTGST"))},
        {"igst", first_ledger(books, duty_head_is("IGST"))},
        {"round", "Yes"},
        {"roundl", first_ledger(books, round_off_ledgers())},
        {"txro", "No"},
        {"qdec", "No"},
        {"neg", "No"},
        {"pmode", "As in Profit Setting"},
        {"ppct", ""},
        {"pamt", ""},
    };

    const auto is = [f](const std::string& key, const std::string& value) { return value_is(f, key, value); };
    const auto not_basis = [f](const char* basis) { return [f, basis] { return f->values["basis"] != basis; }; };
    // Adds a field at width 260 in the given column, with an optional visibility test, and returns
    // it. Every caller finishes with the returned field before the next one is added. Widths are
    // reset by kind further down.
    const auto field = [f](const std::string& key, const std::string& label, int kind, int column,
                           std::function<bool()> visible = {}) -> Field& {
        Field x = form_field(key, label, kind, 260);
        x.column = column;
        x.visible = std::move(visible);
        f->fields.push_back(std::move(x));
        return f->fields.back();
    };
    const auto list = [](Field& x, const std::string& title, std::function<std::vector<Opt>()> options,
                         const std::string& master = "") {
        x.list_title = title;
        x.options = std::move(options);
        x.master = master;
    };
    const auto receipts = is("basis", kBasisReceipts);

    field("from", "From date", CellKind::date, 0).heading = "Dates";
    field("to", "To date", CellKind::date, 0);
    field("off", "Weekly off (blank = none)", CellKind::text, 0);
    field("hol", "Holidays (dates with commas)", CellKind::text, 0);
    Field& basis = field("basis", "Make the sales on", CellKind::list, 0);
    basis.heading = "Basis";
    list(basis, "Basis", [] { return option_list({kBasisTotal, kBasisAverage, kBasisReceipts, kBasisItemwise}); });
    field("total", "Total amount (incl. tax)", CellKind::amount, 0, is("basis", kBasisTotal));
    field("count", "Invoices (blank = a day, below)", CellKind::number, 0, is("basis", kBasisTotal));
    field("avg", "Amount a day (incl. tax)", CellKind::amount, 0, is("basis", kBasisAverage));
    field("list", "Set the item list", CellKind::yes_no, 0, is("basis", kBasisItemwise));
    field("listinfo", "  Item list", CellKind::read_only, 0, is("basis", kBasisItemwise));
    field("ninv", "Invoices in all (blank = a day, below)", CellKind::number, 0, is("basis", kBasisItemwise));
    list(field("rledger", "Receipts into (cash / bank ledger)", CellKind::list, 0, receipts), "Cash / Bank",
         ledger_options(app, cash_bank), "ledger");
    list(field("rfrom", "  Only receipts from (blank = all)", CellKind::list, 0, receipts), "Receipts from",
         [a = &app] {
             std::vector<Opt> out{text_option("", "all receipts")};
             for (const Ledger& l : a->books.ledgers) out.push_back(text_option(l.name));
             return out;
         },
         "ledger");
    field("rparty", "Invoice in the name of the party that paid", CellKind::yes_no, 0, receipts);
    field("rnet", "Less payments back to the same party", CellKind::yes_no, 0, receipts);
    field("rsplit", "Split a big receipt into invoices", CellKind::yes_no, 0, receipts);
    // Shown only for the Receipts basis with splitting on; read_generate_sales reads rcap under
    // the same Yes.
    field("rcap", "  One invoice at most (on earlier days)", CellKind::amount, 0,
          [f] { return f->values["basis"] == kBasisReceipts && f->values["rsplit"] == "Yes"; });
    field("rsmall", "Many small invoices per receipt (cash)", CellKind::yes_no, 0, receipts);
    const auto small = [f] { return f->values["basis"] == kBasisReceipts && f->values["rsmall"] == "Yes"; };
    field("rsmin", "  Invoice from (blank = as UPI receipts)", CellKind::amount, 0, small);
    field("rsmax", "  Invoice to", CellKind::amount, 0, small);
    // The per-day counts apply to every basis except Receipts, whose invoices follow the receipts.
    field("pdmin", "Invoices a day: at least", CellKind::number, 0, not_basis(kBasisReceipts)).heading = "Invoices";
    field("pdmax", "Invoices a day: at most", CellKind::number, 0, not_basis(kBasisReceipts));
    list(field("lines", "Items in an invoice", CellKind::list, 0), "Items in an invoice",
         [] { return option_list({"Single item", "Multiple items"}); });
    field("lmin", "  Items: at least", CellKind::number, 0, is("lines", "Multiple items"));
    field("lmax", "  Items: at most", CellKind::number, 0, is("lines", "Multiple items"));

    Field& vt = field("vtype", "Voucher type", CellKind::list, 1);
    vt.heading = "Invoice";
    vt.named = "vtype";
    list(vt, "Sales Voucher Types", [a = &app] {
        std::vector<Opt> out;
        for (const VoucherType& t : a->books.vtypes)
            if (is_sales_type(t)) out.push_back(text_option(t.name));
        return out;
    });
    // The party is hidden when receipts are invoiced in the payer's name, but it is still read on
    // accept.
    list(field("party", "Party (e.g. Cash)", CellKind::list, 1,
               [f] { return !(f->values["basis"] == kBasisReceipts && f->values["rparty"] == "Yes"); }),
         "Party", ledger_options(app, parties), "ledger");
    list(field("sales", "Sales ledger", CellKind::list, 1), "Sales Ledgers", ledger_options(app, sales_ledgers),
         "ledger");
    Field& cgst = field("cgst", "CGST ledger", CellKind::list, 1);
    cgst.heading = "Tax ledgers";
    list(cgst, "CGST", ledger_options(app, duty_head_is("CGST")), "ledger");
    list(field("sgst", "SGST ledger", CellKind::list, 1), "SGST", ledger_options(app, duty_head_is("SGST/UTGST")),
         "ledger");
    list(field("igst", "IGST ledger (other states)", CellKind::list, 1), "IGST",
         ledger_options(app, duty_head_is("IGST")), "ledger");
    field("round", "Round off the invoice total", CellKind::yes_no, 1);
    list(field("roundl", "Round off ledger", CellKind::list, 1, is("round", "Yes")), "Round Off",
         ledger_options(app, round_off_ledgers()), "ledger");
    field("txro", "Taxable value in whole rupees", CellKind::yes_no, 1);
    field("qdec", "Quantity with unit decimals (kg)", CellKind::yes_no, 1).heading = "Stock";
    field("neg", "Allow negative stock", CellKind::yes_no, 1);
    // Profit settings are hidden for the item-wise basis, but read_generate_sales still reads
    // pmode and checks the chosen mode's field.
    Field& pmode = field("pmode", "Profit", CellKind::list, 1, not_basis(kBasisItemwise));
    pmode.heading = "Profit";
    list(pmode, "Profit", [] { return option_list({"As in Profit Setting", "Profit % on cost", "Total profit amount"}); });
    field("ppct", "  Profit % on cost", CellKind::number, 1,
          [f] { return f->values["basis"] != kBasisItemwise && f->values["pmode"] == "Profit % on cost"; });
    field("pamt", "  Profit on the whole sale", CellKind::amount, 1,
          [f] { return f->values["basis"] != kBasisItemwise && f->values["pmode"] == "Total profit amount"; });

    // Widths are set by kind after all fields exist, overriding the 260 given in field: Yes/No 60,
    // read-only 220, numbers, amounts and dates 140, and the rest 260.
    for (Field& x : f->fields) {
        switch (x.kind) {
        case CellKind::yes_no:
            x.width = 60;
            break;
        case CellKind::read_only:
            x.width = 220;
            break;
        case CellKind::number:
        case CellKind::amount:
        case CellKind::date:
            x.width = 140;
            break;
        default:
            x.width = 260;
        }
    }

    // The item list lives outside the form's values and is shared by the rename follower, the list
    // field and the accept, so it outlives each of their calls.
    auto items = std::make_shared<ItemListRows>();
    // The item list set aside names items and units as the grid did: they follow renames too.
    f->on_masters_read = [a = &app, items](int64_t since) {
        bool changed = false;
        for (ItemListRow& row : *items)
            for (const auto& [key, word] : {std::pair<const char*, const char*>{"what", "item"}, {"unit", "unit"}})
                if (follow_name(a->books.master_renames, word, since, row[key])) changed = true;
        return changed;
    };
    for (Field& x : f->fields)
        if (x.key == "list")
            x.on_change = [a = &app, f, items] {
                if (f->values["list"] != "Yes") return;
                f->values["list"] = "No";
                open_item_list(*a, *f, items);
            };

    f->notes = {
        "Receipts: every receipt in the dates is sold once - one already sold (its sale not deleted) is left out.",
        "Items: what is in stock on each date (or anything bought, with negative stock), more of what was bought more.",
        "Rate: average cost + profit %. Tax from each item's GST rate; IGST for a party in another state. Alt+C on a "
        "ledger creates one.",
    };
    f->show_notes = true;
    f->confirm = "";
    // A throw from read_generate_sales stops the accept before planning starts. The seed comes
    // from the app's tick count.
    f->on_accept = [a = &app, items](FormEditor& form) {
        std::string vtype_name;
        GenPlan plan = read_generate_sales(a->books, a->period_from, a->period_to, form.values, *items, &vtype_name);
        plan.seed = a->ticks();
        start_planning(*a, form, plan, vtype_name);
    };
    app.push(std::move(form));
}
