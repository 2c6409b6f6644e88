#include "masters/master_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "app/app.h"
#include "core/amount_text.h"
#include "core/books.h"
#include "core/books_stamp.h"
#include "core/touched_masters.h"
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

namespace {

// An item's five texts for the pickers, from its closing figures at `to`.
std::vector<std::string> item_texts(Books& b, const StockItem& it, const StockValue& v, int32_t to) {
    const Unit* u = b.unit_by_id(it.unit);
    const double avg = v.closing_qty > 0 ? static_cast<double>(v.closing_value) / 100.0 / v.closing_qty : 0;
    const double rate = b.item_gst_rate(it, to);
    char gst[16] = "";
    if (rate != 0) std::snprintf(gst, sizeof gst, "%g%%", rate);
    return {b.item_hsn(it, to), gst, grouped_qty_text(v.closing_qty, u ? u->symbol : ""),
            avg == 0 ? std::string() : money_text(to_paise(avg), true),
            v.closing_value == 0 ? std::string() : money_text(v.closing_value)};
}

// Whether an item's cost can flow into another's: it is made from or made into others in a
// stock or manufacturing journal.
bool feeds_other_items(Books& b, const std::vector<int64_t>& items) {
    for (int64_t item : items) {
        Stmt s(b.db,
               "SELECT 1 FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype WHERE i.item=? "
               "AND t.base IN ('Stock Journal','Manufacturing Journal') LIMIT 1");
        s.bind(item);
        if (s.step()) return true;
    }
    return false;
}

}  // namespace

const LedgerInfo& ledger_info(App& app) {
    // What the figures depend on besides the rows this connection writes, which the touched
    // marks name (core/touched_masters.h).
    struct CacheKey {
        sqlite3* connection = nullptr;
        std::string path;
        int64_t version = -1;
        int32_t today = 0;
        int32_t from = 0;
        int32_t books_from = 0;
        int32_t fy_from = 0;
        bool operator==(const CacheKey&) const = default;
    };
    static LedgerInfo cache;
    static CacheKey built;
    Books& b = app.books;
    const BooksStamp stamp = books_stamp(b);
    const CacheKey now{b.db.handle, stamp.path,       stamp.version, stamp.today,
                       app.period_from, b.info.books_from, b.info.fy_from};
    const int32_t from = app.period_from;
    const int32_t to = std::max(b.today, app.period_from);
    if (!stamp.open()) {
        built = CacheKey{};
        cache = LedgerInfo{};
        return cache;
    }
    // The key is recorded only once the build is complete: a build that throws part way is
    // never served later as if it were valid.
    const CacheKey was = built;
    built = CacheKey{};
    const TouchedMasters touched = take_touched_masters(b.db);
    if (now == was && !touched.all && !feeds_other_items(b, touched.items)) {
        // Only what this connection's writes touched since the last build.
        for (int64_t id : touched.ledgers) {
            if (!b.ledger_by_id(id)) {
                cache.balances.erase(id);
                continue;
            }
            const LedgerBalance bal = b.ledger_balance(id, from, to);
            cache.balances[id] = amount_text(bal.opening + bal.debit - bal.credit);
        }
        for (int64_t id : touched.items) {
            const StockItem* it = b.item_by_id(id);
            if (!it) {
                cache.items.erase(id);
                continue;
            }
            cache.items[id] = item_texts(b, *it, b.stock_value(id, from, to), to);
        }
        built = now;
        return cache;
    }

    cache = LedgerInfo{};
    // Both from the kept month totals: the cost stays that of the masters, whatever the history.
    for (const auto& [id, bal] : b.all_balances(from, to))
        cache.balances[id] = amount_text(bal.opening + bal.debit - bal.credit);
    const std::map<int64_t, StockValue> values = b.stock_values(from, to, nullptr, false);
    for (const StockItem& it : b.items) {
        const auto found = values.find(it.id);
        static const StockValue unmoved;
        cache.items[it.id] = item_texts(b, it, found == values.end() ? unmoved : found->second, to);
    }
    built = now;
    return cache;
}
