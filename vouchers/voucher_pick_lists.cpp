// The voucher screen's own pick lists. Balances and stock figures come from the kept figures of
// master_options, so a list costs one look-up per master.
#include <map>
#include <set>

#include "app/app.h"
#include "core/books.h"
#include "core/db.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "masters/master_options.h"
#include "vouchers/voucher_screen.h"

namespace {

// Builds the heading row, which is told apart from data rows by its detail marker rather than by
// its text; each heading is a title and a number joined by a bar.
Opt heads_row(std::vector<std::string> columns) {
    Opt o;
    o.detail = kListHeadsMarker;
    o.columns = std::move(columns);
    return o;
}

}  // namespace

// Gives nothing, not even the heading row, while no company is open. Otherwise the heading row
// comes first, then one row for each admitted ledger in book order. A ledger missing from the
// balance map gets a blank balance column.
std::vector<Opt> ledger_rows(VoucherScreen& s, const std::function<bool(const Ledger&)>& admit) {
    App& a = *s.app;
    std::vector<Opt> out;
    if (!a.company_open) return out;
    Books& b = a.books;
    const std::map<int64_t, std::string>& balances = ledger_balance_texts(a);
    const int32_t date = s.voucher_date();
    out.push_back(heads_row({"GSTIN|150", "Closing Balance|125"}));
    for (const Ledger& l : b.ledgers) {
        if (!admit(l)) continue;
        Opt o;
        o.text = l.name;
        const Group* g = b.group_by_id(l.grp);
        o.detail = g ? g->name : "";
        // The GSTIN is read as of the voucher date, so a changed registration shows the one in
        // force then; it also goes into keywords so a search can match it.
        const std::string gstin = b.ledger_gstin(l, date);
        auto bal = balances.find(l.id);
        o.columns = {gstin, bal == balances.end() ? "" : bal->second};
        o.alias = l.alias;
        o.keywords = gstin;
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<Opt> item_rows(VoucherScreen& s) {
    App& a = *s.app;
    std::vector<Opt> out;
    if (!a.company_open) return out;
    const std::map<int64_t, std::vector<std::string>>& items = item_figure_texts(a);
    out.push_back(heads_row({"HSN|62", "GST|44", "Closing|92", "Avg Rate|78", "Value|96"}));
    for (const StockItem& it : a.books.items) {
        Opt o;
        o.text = it.name;
        o.alias = it.alias;
        auto figures = items.find(it.id);
        // The figures are used only when there are exactly five, one for each heading. Otherwise
        // the row has no columns and is searched by its HSN.
        if (figures != items.end() && figures->second.size() == 5) {
            o.columns = figures->second;
            o.keywords = figures->second[0] + " " + it.part_no;
        } else {
            o.keywords = it.hsn;
        }
        out.push_back(std::move(o));
    }
    return out;
}

// The first row, with empty text, stands for no operator. Each GSTIN then appears once: first
// those trimmed from ledgers, then up to 50 from saved vouchers that no ledger already gave.
std::vector<Opt> eco_rows(VoucherScreen& s) {
    Books& b = s.app->books;
    std::vector<Opt> out;
    Opt none;
    none.detail = "not through an operator";
    out.push_back(none);
    std::set<std::string> listed;
    for (const Ledger& l : b.ledgers) {
        const std::string g = trim(l.eco_gstin);
        if (g.empty() || !listed.insert(g).second) continue;
        Opt o;
        o.text = g;
        o.detail = "on " + l.name;
        out.push_back(o);
    }
    Stmt st(b.db, "SELECT DISTINCT eco FROM vouchers WHERE COALESCE(eco,'')<>'' LIMIT 50");
    while (st.step()) {
        const std::string g = column_text(st.stmt, 0);
        if (!listed.insert(g).second) continue;
        Opt o;
        o.text = g;
        o.detail = "used before";
        out.push_back(o);
    }
    return out;
}

std::vector<Opt> link_rows(VoucherScreen& s) {
    Books& b = s.app->books;
    const Ledger* party = b.ledger_by_name(s.party);
    if (!party) return {};
    const std::string& base = s.base;
    std::string note_base, order_base;
    // For example, Sales sets both kinds, so its list offers Delivery Note tracking and Sales
    // Orders. A Credit Note offers only tracking, and a Delivery Note only orders.
    if (base == "Sales" || base == "Credit Note") note_base = "Delivery Note";
    if (base == "Purchase" || base == "Debit Note") note_base = "Receipt Note";
    if (base == "Sales" || base == "Delivery Note") order_base = "Sales Order";
    if (base == "Purchase" || base == "Receipt Note") order_base = "Purchase Order";
    std::vector<Opt> rows;
    auto add = [&](const char* word, const PendingLine& p) {
        const StockItem* it = b.item_by_id(p.item);
        const Unit* u = it ? b.unit_by_id(it->unit) : nullptr;
        Opt o;
        o.text = std::string(word) + p.ref + " | " + (it ? it->name : "");
        // Shows only what is still outstanding: the quantity less what has been done.
        o.detail = grouped_qty_text(p.qty - p.done, u ? u->symbol : "");
        rows.push_back(o);
    };
    if (!note_base.empty())
        for (const PendingLine& p : b.pending_tracking(note_base, party->id, 30000101)) add("Tracking ", p);
    if (!order_base.empty())
        for (const PendingLine& p : b.pending_orders(order_base, party->id, 30000101)) add("Order ", p);
    // "Not Applicable" is put on top only when there is at least one pending line to choose
    // instead.
    if (rows.empty()) return rows;
    Opt na;
    na.text = "Not Applicable";
    rows.insert(rows.begin(), na);
    return rows;
}
