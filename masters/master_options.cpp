#include "masters/master_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "app/app.h"
#include "core/amount_text.h"
#include "core/books.h"
#include "core/books_stamp.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "masters/master_form.h"

namespace {

Opt row(const std::string& text, const std::string& note = "", const std::string& alias = "") {
    Opt o;
    o.text = text;
    o.detail = note;
    o.alias = alias;
    return o;
}

std::string group_name(const Books& b, int64_t id) {
    const Group* g = b.group_by_id(id);
    return g ? g->name : std::string();
}

void add_categories(Books& b, std::vector<Opt>& out) {
    std::set<std::string> seen;
    for (const StockCategory& c : b.stock_cats) {
        const StockCategory* parent = c.parent != 0 ? b.stock_category_by_id(c.parent) : nullptr;
        out.push_back(row(c.name, parent ? parent->name : ""));
        seen.insert(lower(c.name));
    }
    // Categories that stock items name as free text without a category of that name.
    for (const StockItem& it : b.items)
        if (!it.category.empty() && seen.insert(lower(it.category)).second) out.push_back(row(it.category));
}

}  // namespace

std::vector<Opt> text_options(std::initializer_list<const char*> list) {
    std::vector<Opt> out;
    for (const char* t : list) out.push_back(row(t));
    return out;
}

std::vector<Opt> master_options(Books& b, const std::string& kind) {
    std::vector<Opt> out;
    const bool primary = kind == "group+primary" || kind == "category+primary" || kind == "sgroup+primary" ||
                         kind == "cc+primary";
    if (primary) out.push_back(row("Primary"));
    if (kind == "group" || kind == "group+primary") {
        for (const Group& g : b.groups) out.push_back(row(g.name, g.parent == 0 ? "Primary" : group_name(b, g.parent), g.alias));
    } else if (kind == "ledger") {
        for (const Ledger& l : b.ledgers) out.push_back(row(l.name, group_name(b, l.grp), l.alias));
    } else if (kind == "item") {
        for (const StockItem& it : b.items) {
            const Unit* u = b.unit_by_id(it.unit);
            out.push_back(row(it.name, u ? u->symbol : "", it.alias));
        }
    } else if (kind == "unit") {
        for (const Unit& u : b.units) out.push_back(row(u.symbol, u.uqc.empty() ? u.formal : u.formal + "  " + u.uqc));
    } else if (kind == "godown") {
        for (const Godown& g : b.godowns) out.push_back(row(g.name));
    } else if (kind == "category" || kind == "category+primary") {
        add_categories(b, out);
    } else if (kind == "sgroup" || kind == "sgroup+primary") {
        for (const StockGroup& g : b.stock_groups) out.push_back(row(g.name));
    } else if (kind == "cc" || kind == "cc+primary") {
        for (const CostCentre& c : b.cost_centres) out.push_back(row(c.name, c.employee ? "Employee" : ""));
    } else if (kind == "employee") {
        for (const CostCentre& c : b.cost_centres)
            if (c.employee) out.push_back(row(c.name, c.designation));
    } else if (kind == "vtype") {
        for (const VoucherType& t : b.vtypes) out.push_back(row(t.name, t.base));
    } else if (kind == "payhead") {
        for (const Ledger& l : b.ledgers)
            if (!l.payhead_type.empty()) out.push_back(row(l.name, l.payhead_type));
    } else if (kind == "budget") {
        Stmt s(b.db, "SELECT name FROM budgets ORDER BY name");
        while (s.step()) out.push_back(row(column_text(s.stmt, 0)));
    }
    std::stable_sort(out.begin(), out.end(), [](const Opt& x, const Opt& y) { return master_order(x.text, y.text); });
    return out;
}

std::vector<Opt> master_options(App& app, const std::string& kind) {
    if (!app.company_open) return {};
    return master_options(app.books, kind);
}

std::vector<Opt> ledger_group_options(App& app) {
    std::vector<Opt> rows = master_options(app, "group");
    if (!app.company_open || !party_regroup_on(app.books)) return rows;
    std::vector<Opt> out;
    out.reserve(rows.size());
    for (Opt& o : rows) {
        if (o.text == "Sundry Creditors") continue;
        if (o.text == "Sundry Debtors") {
            o.text = "Sundry Debtors / Creditors";
            o.detail = "Party";
            o.value = "Sundry Debtors";
            o.keywords = "sundry creditors party customer supplier";
        }
        out.push_back(std::move(o));
    }
    return out;
}

const LedgerInfo& ledger_info(App& app) {
    struct CacheKey {
        BooksStamp books;
        int32_t from = 0;
        bool operator==(const CacheKey&) const = default;
    };
    static LedgerInfo cache;
    static CacheKey built;
    Books& b = app.books;
    CacheKey now{books_stamp(b), app.period_from};
    if (now == built && now.books.open()) return cache;

    // The key is recorded only once the build is complete: a build that throws part way is
    // never served later as if it were valid.
    built = CacheKey{};
    cache = LedgerInfo{};
    const int32_t from = app.period_from;
    const int32_t to = std::max(b.today, app.period_from);
    // Both from the kept month totals: the cost stays that of the masters, whatever the history.
    for (const auto& [id, bal] : b.all_balances(from, to))
        cache.balances[id] = amount_text(bal.opening + bal.debit - bal.credit);
    const std::map<int64_t, StockValue> values = b.stock_values(from, to, nullptr, false);
    for (const StockItem& it : b.items) {
        const auto found = values.find(it.id);
        static const StockValue unmoved;
        const StockValue& v = found == values.end() ? unmoved : found->second;
        const Unit* u = b.unit_by_id(it.unit);
        const double avg = v.closing_qty > 0 ? static_cast<double>(v.closing_value) / 100.0 / v.closing_qty : 0;
        const double rate = b.item_gst_rate(it, to);
        char gst[16] = "";
        if (rate != 0) std::snprintf(gst, sizeof gst, "%g%%", rate);
        cache.items[it.id] = {b.item_hsn(it, to), gst, grouped_qty_text(v.closing_qty, u ? u->symbol : ""),
                              avg == 0 ? std::string() : money_text(to_paise(avg), true),
                              v.closing_value == 0 ? std::string() : money_text(v.closing_value)};
    }
    built = now;
    return cache;
}
