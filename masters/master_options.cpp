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

namespace {

// The kept figures, each part built when first asked for, and the state of the books they
// were worked out for.
struct InfoCache {
    // What the figures depend on besides the rows this connection writes, which the touched
    // marks name (core/touched_masters.h).
    struct Key {
        BooksStamp stamp;  // its own writes aside (changes), which the marks follow
        int32_t from = 0;
        int32_t books_from = 0;
        int32_t fy_from = 0;
        bool operator==(const Key&) const = default;
    };
    LedgerInfo info;
    Key key;
    bool balances = false, items = false;
};

// Brings the kept figures to the books as they are now and builds the parts asked for.
const LedgerInfo& kept_figures(App& app, bool want_balances, bool want_items) {
    static InfoCache cache;
    Books& b = app.books;
    InfoCache::Key now{books_stamp(b), app.period_from, b.info.books_from, b.info.fy_from};
    now.stamp.changes = 0;
    const int32_t from = app.period_from;
    const int32_t to = std::max(b.today, app.period_from);
    if (!now.stamp.open()) {
        cache = InfoCache{};
        return cache.info;
    }
    // A part is marked built only once it is whole: one whose build or update throws part way
    // is never served later as if it were valid.
    const bool had_balances = cache.balances, had_items = cache.items;
    cache.balances = cache.items = false;
    const TouchedMasters touched = take_touched_masters(b.db);
    if (!(now == cache.key) || touched.all) {
        cache.info = LedgerInfo{};
        cache.key = now;
    } else {
        // Only what this connection's writes touched since the last look, in the parts built.
        if (had_balances) {
            for (int64_t id : touched.ledgers) {
                if (!b.ledger_by_id(id)) {
                    cache.info.balances.erase(id);
                    continue;
                }
                const LedgerBalance bal = b.ledger_balance(id, from, to);
                cache.info.balances[id] = amount_text(bal.opening + bal.debit - bal.credit);
            }
            cache.balances = true;
        }
        if (had_items && !feeds_other_items(b, touched.items)) {
            for (int64_t id : touched.items) {
                const StockItem* it = b.item_by_id(id);
                if (!it) {
                    cache.info.items.erase(id);
                    continue;
                }
                cache.info.items[id] = item_texts(b, *it, b.stock_value(id, from, to), to);
            }
            cache.items = true;
        }
    }
    // Both from the kept month totals: the cost stays that of the masters, whatever the history.
    if (want_balances && !cache.balances) {
        cache.info.balances.clear();
        for (const auto& [id, bal] : b.all_balances(from, to))
            cache.info.balances[id] = amount_text(bal.opening + bal.debit - bal.credit);
        cache.balances = true;
    }
    if (want_items && !cache.items) {
        cache.info.items.clear();
        const std::map<int64_t, StockValue> values = b.stock_values(from, to, nullptr, false);
        for (const StockItem& it : b.items) {
            const auto found = values.find(it.id);
            static const StockValue unmoved;
            cache.info.items[it.id] = item_texts(b, it, found == values.end() ? unmoved : found->second, to);
        }
        cache.items = true;
    }
    return cache.info;
}

}  // namespace

const LedgerInfo& ledger_info(App& app) { return kept_figures(app, true, true); }

const std::map<int64_t, std::string>& ledger_balance_texts(App& app) { return kept_figures(app, true, false).balances; }

const std::map<int64_t, std::vector<std::string>>& item_figure_texts(App& app) {
    return kept_figures(app, false, true).items;
}
