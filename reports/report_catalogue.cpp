/*
 * Routes report requests to their builders and holds the report menu. report_catalogue lists each
 * menu entry's title, key and section. dispatch_report maps a query's key to a builder, trying the
 * fixed keys first, then builders registered through set_report_builder, then refusing the later
 * keys. build_report runs dispatch under the PartyRegroup that party_sides_for gives the
 * period-based keys, and stamps the query onto the table. report_title and require_report_master
 * use a table of single-master reports to title them with the master's name and to refuse them
 * when that master is gone.
 */
#include "reports/report_catalogue.h"

#include <cmath>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <stdexcept>

#include "core/dates.h"
#include "core/master_references.h"
#include "core/number_text.h"
#include "core/party_regroup.h"
#include "reports/bills_outstanding.h"
#include "reports/budget_report.h"
#include "reports/cash_bank_summary.h"
#include "reports/cash_funds_flow.h"
#include "reports/cost_centre_summary.h"
#include "reports/dashboard.h"
#include "reports/day_book.h"
#include "reports/depreciation_schedule.h"
#include "reports/exception_reports.h"
#include "reports/financial_statements.h"
#include "reports/history_statistics.h"
#include "reports/interest_report.h"
#include "reports/ledger_vouchers.h"
#include "reports/master_lists.h"
#include "reports/orders_pending.h"
#include "reports/pay_sheet.h"
#include "reports/ratio_analysis.h"
#include "reports/report_lines.h"
#include "reports/stock_reports.h"

namespace {

// Keys of the dispatch table whose builders come with later work: a request for one of them
// is refused rather than answered with an empty table that looks real.
const std::set<std::string>& later_keys() {
    // gstfix_list and gstr1sec are refused as well, though the menu lists no entry with those
    // keys.
    static const std::set<std::string> keys = {
        "gstr1", "gstr3b", "gstfix", "gstfix_list", "gstr1sec", "gstsetup", "cmp08"};
    return keys;
}

std::map<std::string, ReportBuilder>& supplied_builders() {
    // Built on first use, so a builder registered during other files' start-up finds the map
    // ready.
    static std::map<std::string, ReportBuilder> builders;
    return builders;
}

}  // namespace

// A second builder for the same key replaces the first.
void set_report_builder(const std::string& key, ReportBuilder builder) { supplied_builders()[key] = std::move(builder); }

const std::vector<ReportDef>& report_catalogue() {
    // The third field is set only on the register entries, where it names a voucher type. Several
    // entries share the key register.
    static const std::vector<ReportDef> catalogue = {
        {"Balance Sheet", "bs", "", "Reports"},
        {"Profit & Loss A/c", "pl", "", "Reports"},
        {"Stock Summary", "stock", "", "Reports"},
        {"Ratio Analysis", "ratio", "", "Reports"},
        {"Trial Balance", "tb", "", "Display"},
        {"Day Book", "daybook", "", "Display"},
        {"Cash/Bank Books", "cashbank", "", "Account Books"},
        {"Sales Register", "register", "Sales", "Account Books"},
        {"Purchase Register", "register", "Purchase", "Account Books"},
        {"Journal Register", "register", "Journal", "Account Books"},
        {"Payment Register", "register", "Payment", "Account Books"},
        {"Receipt Register", "register", "Receipt", "Account Books"},
        {"Contra Register", "register", "Contra", "Account Books"},
        {"Credit Note Register", "register", "Credit Note", "Account Books"},
        {"Debit Note Register", "register", "Debit Note", "Account Books"},
        {"Bills Receivable", "receivable", "", "Statements of Accounts"},
        {"Bills Payable", "payable", "", "Statements of Accounts"},
        {"Cost Centre Summary", "ccsum", "", "Statements of Accounts"},
        {"Interest Calculation", "interestlist", "", "Statements of Accounts"},
        {"Godown Summary", "godown", "", "Statements of Inventory"},
        {"Sales Order Outstanding", "so_os", "", "Statements of Inventory"},
        {"Purchase Order Outstanding", "po_os", "", "Statements of Inventory"},
        {"Sales Bills Pending (Delivery Notes)", "dn_os", "", "Statements of Inventory"},
        {"Purchase Bills Pending (Receipt Notes)", "rn_os", "", "Statements of Inventory"},
        {"Cash Flow", "cashflow", "", "Cash/Funds Flow"},
        {"Cash Flow Projection", "cfproj", "", "Cash/Funds Flow"},
        {"Funds Flow", "fundsflow", "", "Cash/Funds Flow"},
        {"Pay Sheet", "paysheet", "", "Payroll Reports"},
        {"Budgets", "budgets", "", "Statements of Accounts"},
        {"GSTR-1", "gstr1", "", "Statutory Reports"},
        {"GSTR-3B", "gstr3b", "", "Statutory Reports"},
        {"GST Correction Needed", "gstfix", "", "Statutory Reports"},
        {"GST Rate Setup", "gstsetup", "", "Statutory Reports"},
        {"Statistics", "stats", "", "Statements of Accounts"},
        {"Exception Reports", "exceptions", "", "Exception Reports"},
        {"Chart of Accounts", "coa", "", "List of Accounts"},
        {"List of Stock Items", "items", "", "List of Accounts"},
        {"List of Voucher Types", "vtypes", "", "List of Accounts"},
        {"List of Ledgers", "ledgers", "", "List of Accounts"},
        {"CMP-08 (Composition)", "cmp08", "", "Statutory Reports"},
        {"History", "history", "", "Tools"},
        {"Depreciation Schedule", "dep", "", "Tools"},
        {"Item-wise Gross Profit", "profit", "", "Tools"},
        {"Dashboard", "dashboard", "", "Tools"},
    };
    return catalogue;
}

std::string report_title(const std::string& key) {
    for (const ReportDef& d : report_catalogue())
        if (d.key == key) return d.title;
    return key;
}

bool report_available(const std::string& key) {
    // Every key is available except a later key with no supplied builder.
    return later_keys().count(key) == 0 || supplied_builders().count(key) != 0;
}

RTable dispatch_report(Books& books, const RQuery& q) {
    // Fixed keys come before supplied builders, so a builder registered under one of them is never
    // called.
    if (q.key == "daybook") return day_book(books, q);
    if (q.key == "register") return vtype_register(books, q);
    if (q.key == "item") return stock_item_vouchers(books, q);
    if (q.key == "godown") return godown_summary(books, q);
    if (q.key == "tb") return trial_balance(books, q);
    if (q.key == "group") return group_summary(books, q);
    if (q.key == "bs") return balance_sheet(books, q);
    if (q.key == "pl") return profit_loss(books, q);
    if (q.key == "cashflow") return cash_flow(books, q);
    if (q.key == "cfproj") return cash_flow_projection(books, q);
    if (q.key == "fundsflow") return funds_flow(books, q);
    if (q.key == "ratio") return ratio_analysis(books, q);
    if (q.key == "dashboard") return dashboard(books, q);
    if (q.key == "ledger") return ledger_vouchers(books, q);
    if (q.key == "lmonth") return ledger_monthly(books, q);
    if (q.key == "receivable") return bills_outstanding(books, q, true);
    if (q.key == "payable") return bills_outstanding(books, q, false);
    if (q.key == "cashbank") return cash_bank_summary(books, q);
    // interest_list, budget_list and vtype_list take no query, and depreciation_schedule takes
    // only q.to.
    if (q.key == "interestlist") return interest_list(books);
    if (q.key == "interest") return interest_ledger(books, q);
    if (q.key == "ccsum" || q.key == "cc") return cost_centre_summary(books, q);
    // pay_sheet chooses the sheet or the slip by q.id, not by which of the two keys came.
    if (q.key == "paysheet" || q.key == "payslip") return pay_sheet(books, q);
    if (q.key == "budgets") return budget_list(books);
    if (q.key == "budget") return budget_variance(books, q);
    if (q.key == "stock") return stock_summary(books, q);
    if (q.key == "items") return item_list(books, q);
    if (q.key == "profit") return item_profit(books, q);
    if (q.key == "coa") return chart(books, q);
    if (q.key == "vtypes") return vtype_list(books);
    if (q.key == "ledgers") return ledger_list(books, q);
    if (q.key == "history") return history_report(books, q);
    if (q.key == "stats") return statistics(books, q);
    if (q.key == "exceptions") return exception_reports(books, q);
    if (q.key == "dep") return depreciation_schedule(books, q.to);
    if (q.key == "so_os") return orders_pending(books, q, "Sales Order", false);
    if (q.key == "po_os") return orders_pending(books, q, "Purchase Order", false);
    if (q.key == "dn_os") return orders_pending(books, q, "Delivery Note", true);
    if (q.key == "rn_os") return orders_pending(books, q, "Receipt Note", true);
    if (auto it = supplied_builders().find(q.key); it != supplied_builders().end()) return it->second(books, q);
    // A later key with no builder fails rather than showing an empty table that looks real.
    if (later_keys().count(q.key)) throw std::runtime_error("Not available yet");
    // Any other key gets a table with only its title and no parts.
    RTable t;
    t.title = "Unknown report";
    return t;
}

std::unique_ptr<PartyRegroup> party_sides_for(Books& books, const RQuery& q) {
    // These are the keys whose reports read a period's balances; the regroup covers q.from..q.to.
    static const std::set<std::string> by_period = {"bs",       "tb",        "group", "receivable", "payable", "ratio",
                                                    "cashflow", "fundsflow", "pl",    "budget"};
    if (q.key == "cfproj") {
        // The projection reads the balances and bills of its first day, so its sides are that day's.
        const int32_t start = projection_start(books, q);
        // The regroup's from and to are both the projection's start.
        return std::make_unique<PartyRegroup>(books, start, start);
    }
    if (by_period.count(q.key)) return std::make_unique<PartyRegroup>(books, q.from, q.to);
    return nullptr;
}

std::unique_ptr<ListWindow> list_window(Books& books, const RQuery& q) {
    if (q.key == "daybook") return day_book_window(books, q);
    if (q.key == "ledger") return ledger_window(books, q);
    if (q.key == "receivable" || q.key == "payable") {
        // The parties' sides are those of the period while the open items are worked out.
        const std::unique_ptr<PartyRegroup> regroup = party_sides_for(books, q);
        return bills_window(books, q, q.key == "receivable");
    }
    return nullptr;
}

namespace {

// The reports of one master and their own titles; `what`, where given, is the word their
// refusals call the master by in place of its kind's (master_word).
struct MasterReport {
    const char* key;
    MasterKind kind;
    const char* title;
    // Null for every entry but the pay slip, whose refusals say "Employee".
    const char* what = nullptr;
};

const MasterReport* master_report(const RQuery& q) {
    static const MasterReport reports[] = {
        {"ledger", MasterKind::ledger, "Ledger Vouchers"},
        {"lmonth", MasterKind::ledger, "Ledger Monthly Summary"},
        {"interest", MasterKind::ledger, "Interest Calculation"},
        {"receivable", MasterKind::ledger, "Bills Receivable"},
        {"payable", MasterKind::ledger, "Bills Payable"},
        {"item", MasterKind::item, "Stock Item Vouchers"},
        {"group", MasterKind::group, "Group Summary"},
        {"stock", MasterKind::stock_group, "Stock Group Summary"},
        {"cc", MasterKind::cost_centre, "Cost Centre Breakup"},
        {"payslip", MasterKind::cost_centre, "Pay Slip", "Employee"},
    };
    // Without a master id the report is a general one, and no entry applies.
    if (q.id == 0) return nullptr;
    for (const MasterReport& r : reports)
        if (q.key == r.key) return &r;
    return nullptr;
}

}  // namespace

std::string report_title(const Books& books, const RQuery& q) {
    const MasterReport* r = master_report(q);
    if (!r) return report_title(q.key);
    const std::string name = master_name_as_read(books, r->kind, q.id);
    // A blank name leaves the bare title; otherwise the result is, for example, "Ledger Vouchers:
    // Cash".
    return name.empty() ? std::string(r->title) : std::string(r->title) + ": " + name;
}

void require_report_master(Books& books, const RQuery& q) {
    const MasterReport* r = master_report(q);
    if (!r) return;
    // A master whose held name is non-empty passes; an empty held name counts as gone.
    if (!master_name_held(books, r->kind, q.id).empty()) return;
    const std::string name = master_name_as_read(books, r->kind, q.id);
    const std::string what = r->what ? r->what : master_word(r->kind);
    // When even the name as read is empty, the message names only the kind, such as "Employee not
    // found" for a pay slip.
    if (name.empty()) throw std::runtime_error(what + " not found");
    throw std::runtime_error(what + " '" + name + "' was deleted in another window");
}

RTable build_report(Books& books, const RQuery& q) {
    // The guard puts every moved ledger back on every path, a builder's failure included.
    const std::unique_ptr<PartyRegroup> regroup = party_sides_for(books, q);
    // The builder runs with the regrouped sides in place.
    RTable t = dispatch_report(books, q);
    // The query is stamped onto the table, so it records which report, master and period it shows.
    t.key = q.key;
    t.id = q.id;
    t.from = q.from;
    t.to = q.to;
    return t;
}

// Lists one stock item's moves up to q.to with a running quantity. Moves before q.from only build
// the opening quantity. The opening line is added just before the first move in the period, or
// after the loop when there is none, so it appears once.
RTable stock_item_vouchers(Books& books, const RQuery& q) {
    RTable t;
    const StockItem* item = books.item_by_id(q.id);
    t.title = "Stock Item Vouchers";
    t.subtitle = "Stock Item: " + (item ? item->name : std::string()) + "   " + date_text(q.from) + " to " +
                 date_text(q.to);
    RPart part({"Date", "Particulars", "Vch Type", "Vch No.", "Inwards", "Value", "Outwards", "Value", "Closing"},
               {2, 4, 2, 2, 2, 2, 2, 2, 2}, "llllrrrrr");
    const std::string unit = books.item_unit_symbol(q.id);
    double running = 0, in_qty = 0, out_qty = 0;
    int64_t in_value = 0, out_value = 0;
    bool opened = false;
    auto opening = [&] {
        std::vector<std::string> cells = {"", "Opening Balance"};
        // Eight cells leave the running quantity in the ninth column, Closing.
        cells.resize(8);
        cells.push_back(grouped_qty_text(running, unit));
        part.head_lines.emplace_back(cells, 0, true, "");
        opened = true;
    };
    for (const StockMove& m : books.stock_moves(q.id, q.to)) {
        if (m.date < q.from) {
            running += m.qty;
            continue;
        }
        if (!opened) opening();
        running += m.qty;
        std::string particulars;
        // A move is named by its party ledger when it has one, else by its godown, else by
        // nothing.
        if (const Ledger* l = m.party ? books.ledger_by_id(m.party) : nullptr) {
            particulars = l->name;
        } else if (const Godown* g = books.godown_by_id(m.godown)) {
            particulars = g->name;
        }
        if (!m.batch.empty()) particulars += "  [" + m.batch + "]";
        std::vector<std::string> cells = {date_text(m.date), particulars, m.type, m.number, "", "", "", ""};
        // A move of zero quantity fills neither side's cells, but it still counts toward the
        // inward totals below.
        if (m.qty > 0) {
            cells[4] = grouped_qty_text(m.qty, unit);
            cells[5] = money_text(m.amount, true);
        } else if (m.qty < 0) {
            cells[6] = grouped_qty_text(std::fabs(m.qty), unit);
            cells[7] = money_text(m.amount, true);
        }
        cells.push_back(grouped_qty_text(running, unit));
        // Moves without a voucher get an empty drill key.
        part.rows.emplace_back(cells, 0, false, m.voucher ? drill_key("voucher", m.voucher) : "");
        if (m.qty >= 0) {
            in_qty += m.qty;
            in_value += m.amount;
        } else {
            out_qty += std::fabs(m.qty);
            out_value += m.amount;
        }
    }
    if (!opened) opening();
    part.set_total({"", "Totals", "", "", grouped_qty_text(in_qty, unit), money_text(in_value, true), grouped_qty_text(out_qty, unit),
                    money_text(out_value, true), ""});
    std::vector<std::string> closing = {"", "Closing Balance"};
    closing.resize(8);
    closing.push_back(grouped_qty_text(running, unit));
    part.tail_lines.emplace_back(closing, 0, true, "");
    t.parts.push_back(std::move(part));
    return t;
}

// Lists, for each godown, the stock items and batches that have a quantity there at q.to. A
// non-zero q.id keeps only that godown.
RTable godown_summary(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Godown Summary";
    t.subtitle = books.info.name + "  as at " + date_text(q.to);
    RPart part({"Godown / Item", "Batch", "Quantity"}, {6, 2, 2}, "llr");
    // Valued once per item, not once per godown.
    std::vector<StockValue> values;
    values.reserve(books.items.size());
    // values[i] belongs to books.items[i], and each is read from the first day of the books to
    // q.to.
    for (const StockItem& it : books.items) values.push_back(books.stock_value(it.id, books.info.books_from, q.to));
    for (const Godown& g : books.godowns) {
        if (q.id != 0 && g.id != q.id) continue;
        const size_t heading = part.rows.size();
        part.rows.emplace_back(std::vector<std::string>{g.name}, 0, true, "");
        for (size_t i = 0; i < books.items.size(); ++i) {
            const StockItem& it = books.items[i];
            // by_place is keyed by (godown id, batch), and the batch fills the second column.
            for (const auto& [place, qty] : values[i].by_place) {
                // Quantities within 1e-9 of zero count as none.
                if (place.first != g.id || std::fabs(qty) <= 1e-9) continue;
                part.rows.emplace_back(
                    std::vector<std::string>{"  " + it.name, place.second, grouped_qty_text(qty, books.item_unit_symbol(it.id))},
                    1, false, drill_key("item", it.id));
            }
        }
        // A godown whose heading got no item rows is dropped.
        if (part.rows.size() == heading + 1) part.rows.pop_back();
    }
    t.parts.push_back(std::move(part));
    return t;
}
