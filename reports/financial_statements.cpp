/*
 * Builds the Trial Balance, Group Summary, Balance Sheet and two-sided Profit & Loss A/c from one
 * map of ledger balances for the period. A group's figure is the sum over its part of the tree
 * from books.group_sum, and a closing balance is opening + debit − credit, so a positive closing
 * is a debit. The Trial Balance and the Group Summary share BalanceWalk, which holds the balances,
 * picks the columns, writes the lines and keeps the totals. The Balance Sheet and the Profit &
 * Loss A/c fill two side-by-side parts with their own walkers. Stock and profit are not held in
 * ledgers, so they are added as separate lines. When a report is opened from another one, an
 * italic line below the total shows what the two count differently.
 */
#include "reports/financial_statements.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "core/amount_text.h"
#include "core/balance_columns.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "reports/profit_figures.h"
#include "reports/report_lines.h"

namespace {

using Triples = std::unordered_map<int64_t, Books::Triple>;

// Recasts each ledger balance as the opening/debit/credit triple that group_sum adds up.
Triples triples_of(const Balances& balances) {
    Triples out;
    out.reserve(balances.size());
    for (const auto& [id, b] : balances) out[id] = {b.opening, b.debit, b.credit};
    return out;
}

LedgerBalance group_balance(const Books& books, const Triples& triples, int64_t group) {
    const Books::Triple t = books.group_sum(group, triples);
    return {t.a, t.b, t.c};
}

// For example, opening 500, debit 200 and credit 900 give -200, a credit balance of 200.
int64_t closing_of(const LedgerBalance& b) { return b.opening + b.debit - b.credit; }

// This is true even when the closing nets to zero, for example an opening of 100 cleared by a
// credit of 100.
bool any_figure(const LedgerBalance& b) { return b.opening != 0 || b.debit != 0 || b.credit != 0; }

std::string indent(int depth) { return std::string(static_cast<size_t>(2 * depth), ' '); }

// When none of the four columns is asked for, the closing column is shown alone. For example, all
// flags false gives closing true and plain true.
BalCols columns_of(const RQuery& q) {
    BalCols c;
    c.opening = q.c_open;
    c.trans = q.c_trans;
    c.net = q.c_net;
    c.closing = q.c_close || !(q.c_open || q.c_trans || q.c_net);
    c.plain = c.closing && !c.opening && !c.trans && !c.net;
    return c;
}

// The closing figure is split by side so the two closing columns can be compared. A zero closing
// adds to neither side.
void count_into(BalTotals& t, const LedgerBalance& b) {
    t.opening += b.opening;
    t.debit += b.debit;
    t.credit += b.credit;
    const int64_t close = closing_of(b);
    if (close > 0) t.closing_debit += close;
    if (close < 0) t.closing_credit += -close;
}

// What the balance tables share: the figures, the columns, the part and its totals.
struct BalanceWalk {
    Books& books;
    const RQuery& q;
    Balances balances;
    Triples triples;
    BalCols cols;
    RPart part;
    BalTotals totals;

    // `balances` is declared before `triples`, so it is already built when triples_of reads it.
    // Reordering the fields would hand triples_of an empty map.
    BalanceWalk(Books& b, const RQuery& query)
        : books(b), q(query), balances(b.all_balances(query.from, query.to)), triples(triples_of(balances)),
          cols(columns_of(query)) {
        // The headings are set before any row is added.
        cols.heads(part);
    }
    LedgerBalance ledger(int64_t id) const {
        auto it = balances.find(id);
        return it == balances.end() ? LedgerBalance{} : it->second;
    }
    // Pass `counts` only for top-level lines. Nested lines are already inside their parent's
    // figure and would otherwise be counted twice.
    void line(const std::string& text, const LedgerBalance& b, int depth, bool bold, std::string key,
              bool counts) {
        part.rows.emplace_back(cols.cells(indent(depth) + text, b), depth, bold, std::move(key));
        if (counts) count_into(totals, b);
    }
    // A line outside the tree (stock, profit) with only an opening figure or a movement.
    void extra(const std::string& text, const LedgerBalance& b, std::string key) { line(text, b, 0, true, std::move(key), true); }
    // Moves the part into the table, so the walk must not add lines after this.
    void finish(RTable& t) {
        part.set_total(BalCols::total_cells(cols, "Grand Total", totals));
        t.parts.push_back(std::move(part));
    }
};

void tb_step(BalanceWalk& w, int64_t parent, int depth, bool show_all, bool counting) {
    // In closing-only mode, a line whose closing nets to zero is hidden even if it moved. With
    // other columns, any figure keeps it.
    auto shows = [&](const LedgerBalance& b) { return w.cols.plain ? closing_of(b) != 0 : any_figure(b); };
    for (const Group* g : w.books.subgroups(parent)) {
        const LedgerBalance b = group_balance(w.books, w.triples, g->id);
        if (show_all || shows(b))
            w.line(group_label(w.books, g->id, w.q.names), b, depth, depth == 0, drill_key("group", g->id), counting);
        // Subgroups are listed with show_all set, so every child of a group appears, even with no
        // figures. They are never counted, because the parent's line already holds them.
        if (w.q.detailed) tb_step(w, g->id, depth + 1, true, false);
    }
    for (const Ledger* l : w.books.ledgers_in_group(parent)) {
        const LedgerBalance b = w.ledger(l->id);
        if (!shows(b)) continue;
        // At the root, reserved ledgers are skipped. Below it, ledgers appear only in the detailed
        // view.
        if (parent == 0 ? l->reserved : !w.q.detailed) continue;
        w.line(w.books.ledger_label(l->id, w.q.names), b, depth, false, drill_key("ledger", l->id),
               parent == 0 && counting);
    }
}

// Unlike tb_step, this hides only lines with no figure at all, and only depth-0 lines go into the
// totals.
void summary_step(BalanceWalk& w, int64_t group, int depth) {
    for (const Group* g : w.books.subgroups(group)) {
        const LedgerBalance b = group_balance(w.books, w.triples, g->id);
        if (any_figure(b))
            w.line(group_label(w.books, g->id, w.q.names), b, depth, depth == 0, drill_key("group", g->id), depth == 0);
        if (w.q.detailed) summary_step(w, g->id, depth + 1);
    }
    for (const Ledger* l : w.books.ledgers_in_group(group)) {
        const LedgerBalance b = w.ledger(l->id);
        if (any_figure(b))
            w.line(w.books.ledger_label(l->id, w.q.names), b, depth, false, drill_key("ledger", l->id), depth == 0);
    }
}

// The closing balance of the "Profit & Loss A/c" ledger over the period, 0 without one.
int64_t pl_ledger_closing(const Books& books, const Balances& balances) {
    const Ledger* l = books.ledger_by_name("Profit & Loss A/c");
    if (!l) return 0;
    auto it = balances.find(l->id);
    return it == balances.end() ? 0 : closing_of(it->second);
}

// Builds a two-cell line: the text and the amount.
RLine amount_line(const std::string& text, int64_t amount, int level, bool bold, std::string key) {
    return RLine({text, money_text(amount, true)}, level, bold, std::move(key));
}

// The Trial Balance's "Profit & Loss A/c": the ledger's closing less the profit of the years
// before the one `from` lies in (a profit is a credit).
int64_t carried_profit(Books& books, const Balances& balances, int32_t from) {
    // A profit is a credit. For example, a ledger closing of -5000 with earlier years' nett profit
    // of 3000 gives -8000, a carried credit of 8000.
    int64_t carried = pl_ledger_closing(books, balances);
    const int32_t year_start = books.fy_start(from);
    // Earlier years count only when the books start before the year that holds `from`.
    if (books.info.books_from < year_start)
        carried -= pl_figures(books, books.info.books_from, add_days(year_start, -1)).nett_profit;
    return carried;
}

// The Balance Sheet's profit before `from`: everything before the period, as a profit.
int64_t earlier_profit(Books& books, const Balances& balances, int32_t from) {
    // The sign is turned so that a profit is positive. For example, a ledger closing of -2000 plus
    // 1500 of profit before `from` gives 3500.
    int64_t earlier = -pl_ledger_closing(books, balances);
    if (books.info.books_from < from) earlier += pl_figures(books, books.info.books_from, add_days(from, -1)).nett_profit;
    return earlier;
}

// The line that a drill-down from another report's figure adds below the total: the part of
// the parent's figure, or of this report's, that the other does not count.
RLine basis_line(std::vector<std::string> cells) {
    // Italic and without a drill key, so the line cannot be opened.
    RLine l(std::move(cells), 0, false, "");
    l.italic = true;
    return l;
}

}  // namespace

// In any mode, a group without an alias shows its name, and any mode other than 1 or 2 also shows
// the name.
std::string group_label(const Books& books, int64_t group, int names) {
    const Group* g = books.group_by_id(group);
    if (!g) return "";
    if (g->alias.empty()) return g->name;
    if (names == 1) return g->alias;
    if (names == 2) return g->name + " (" + g->alias + ")";
    return g->name;
}

RTable trial_balance(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Trial Balance";
    t.subtitle = period_subtitle(books.info.name, q);
    BalanceWalk w(books, q);
    tb_step(w, 0, 0, q.detailed, true);

    // Opening stock is valued at the start of the financial year holding q.from and is entered as
    // an opening figure, so a positive value is a debit that counts in the totals.
    const int32_t year_start = books.fy_start(q.from);
    if (const int64_t stock = stock_value_at(books, year_start); stock != 0)
        w.extra("Opening Stock", {stock, 0, 0}, "stock:0");

    if (const int64_t carried = carried_profit(books, w.balances, q.from); carried != 0)
        w.extra("Profit & Loss A/c", {carried, 0, 0}, "pl:0");

    // The closing sides must agree. With closing debit 10000 and closing credit 9400, d is -600.
    // It is shown as a credit opening, and both closing totals are set to 10000.
    if (w.totals.closing_credit != w.totals.closing_debit) {
        const int64_t d = w.totals.closing_credit - w.totals.closing_debit;
        RLine l(w.cols.cells("Difference in opening balances", {d, 0, 0}), 0, false, "");
        l.italic = true;
        w.part.rows.push_back(std::move(l));
        // The line is added by hand, not through line(), so the totals are adjusted here to keep
        // the Grand Total balanced.
        w.totals.opening += d;
        const int64_t larger = std::max(w.totals.closing_debit, w.totals.closing_credit);
        w.totals.closing_debit = w.totals.closing_credit = larger;
    }
    w.finish(t);
    return t;
}

RTable group_summary(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Group Summary";
    const Group* group = books.group_by_id(q.id);
    t.subtitle = period_subtitle(group ? group->name : std::string(), q);
    BalanceWalk w(books, q);
    // For an unknown q.id, the part stays empty apart from its headings and a zero total.
    if (group) {
        summary_step(w, q.id, 0);
        const Group* stock_group = books.group_by_name("Stock-in-Hand");
        // This is checked only when Stock-in-Hand lies inside the group shown.
        if (stock_group && books.group_within(stock_group->id, group->name)) {
            const int64_t opening = stock_value_at(books, q.from);
            const int64_t closing = books.closing_stock_value(q.to);
            // The Trial Balance leaves the stock out of its groups: opened from there, the
            // line says so, and the total less it is the figure Enter was pressed on.
            if (opening != 0 || closing != 0)
                w.extra(q.drilled_from == "tb" ? "Closing Stock (not in the Trial Balance)" : "Closing Stock",
                        {opening, closing > opening ? closing - opening : 0, opening > closing ? opening - closing : 0},
                        "stock:0");
        }
        // The Profit & Loss A/c counts only the period's movement; these lines count the
        // balance before it too, which is shown on its own below the total.
        if (q.drilled_from == "pl" && books.info.books_from < q.from) {
            // The group's opening is the balance built up before q.from.
            const int64_t before = group_balance(books, w.triples, q.id).opening;
            if (before != 0)
                w.part.tail_lines.push_back(basis_line(w.cols.cells(
                    "Balance before " + date_text(q.from) + " (not in the Profit & Loss A/c)", {before, 0, 0})));
        }
    }
    w.finish(t);
    return t;
}

namespace {

// Walks one group's subtree for the Balance Sheet. Groups with a zero closing are skipped even in
// the detailed view. Stock is added to Stock-in-Hand. `sign` turns liability credits, which are
// negative, into positive amounts. Ledgers directly in a group are always listed, but subgroups
// are entered only when detailed, and in the summary view the lines are italic.
struct SheetWalk {
    const Books& books;
    const Triples& triples;
    const Balances& balances;
    int64_t stock;
    bool detailed;

    void walk(RPart& part, int64_t group, int depth, int sign) const {
        auto add = [&](const std::string& name, int64_t amount, std::string key) {
            RLine l = amount_line(indent(depth) + name, amount * sign, depth, false, std::move(key));
            l.italic = !detailed;
            part.rows.push_back(std::move(l));
        };
        for (const Group* g : books.subgroups(group)) {
            int64_t f = closing_of(group_balance(books, triples, g->id));
            if (g->name == "Stock-in-Hand") f += stock;
            if (f == 0) continue;
            add(g->name, f, drill_key("group", g->id));
            if (detailed) walk(part, g->id, depth + 1, sign);
        }
        for (const Ledger* l : books.ledgers_in_group(group)) {
            auto it = balances.find(l->id);
            const int64_t close = it == balances.end() ? 0 : closing_of(it->second);
            if (close != 0) add(l->name, close, drill_key("ledger", l->id));
        }
    }
};

RPart side_part(const char* head) { return RPart({head, ""}, {6, 2}, "lr"); }

}  // namespace

RTable balance_sheet(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Balance Sheet";
    t.subtitle = books.info.name + "  as at " + date_text(q.to);
    const Balances balances = books.all_balances(q.from, q.to);
    const Triples triples = triples_of(balances);
    const int64_t stock = books.closing_stock_value(q.to);
    RPart liabilities = side_part("Liabilities"), assets = side_part("Assets");
    int64_t liabilities_total = 0, assets_total = 0;
    const SheetWalk walk{books, triples, balances, stock, q.detailed};
    for (const Group& g : books.groups) {
        // Only top-level groups of asset or liability nature make up the sheet.
        if (g.parent != 0 || (g.nature != 'A' && g.nature != 'L')) continue;
        int64_t m = closing_of(group_balance(books, triples, g.id));
        // Closing stock belongs to Current Assets, which no ledger balance covers.
        if (g.name == "Current Assets") m += stock;
        if (m == 0 && !q.detailed) continue;
        const bool liability = g.nature == 'L';
        RPart& part = liability ? liabilities : assets;
        if (liability) {
            // Liability closings are credits, so they are negative, and subtracting makes the
            // total positive.
            liabilities_total -= m;
        } else {
            assets_total += m;
        }
        part.rows.push_back(amount_line(g.name, liability ? -m : m, 0, true, drill_key("group", g.id)));
        walk.walk(part, g.id, 1, liability ? -1 : 1);
        // Without a Stock-in-Hand group, the walk has nowhere to add the stock, so it gets a line
        // of its own.
        if (g.name == "Current Assets" && stock != 0 && !books.group_by_name("Stock-in-Hand"))
            part.rows.push_back(amount_line("  Closing Stock", stock, 1, false, "stock:0"));
    }

    const int64_t earlier = earlier_profit(books, balances, q.from);
    const int64_t current = pl_figures(books, q.from, q.to, balances).nett_profit;
    // Profit is a credit, so it goes on the liabilities side: the profit before the period plus
    // the period's profit.
    liabilities.rows.push_back(amount_line("Profit & Loss A/c", earlier + current, 0, true, "pl:0"));
    if (q.detailed) {
        liabilities.rows.push_back(amount_line("  Opening Balance", earlier, 1, false, ""));
        liabilities.rows.push_back(amount_line("  Current Period", current, 1, false, "pl:0"));
    }
    liabilities_total += earlier + current;

    // The shorter side gets the difference. For example, assets of 10500 and liabilities of 10000
    // give d = 500, which is added to the liabilities, so both sides total 10500.
    if (const int64_t d = assets_total - liabilities_total; d != 0) {
        RLine l = amount_line("Difference in opening balances", std::llabs(d), 0, false, "");
        l.italic = true;
        (d > 0 ? liabilities : assets).rows.push_back(std::move(l));
        (d > 0 ? liabilities_total : assets_total) += std::llabs(d);
    }
    liabilities.set_total({"Total", money_text(liabilities_total, true)});
    assets.set_total({"Total", money_text(assets_total, true)});
    t.parts.push_back(std::move(liabilities));
    t.parts.push_back(std::move(assets));
    return t;
}

namespace {

struct PlSection {
    const Books& books;
    const Balances& balances;
    const RQuery& q;

    // nature_total lists each group of the nature with its amount, for the gross or the nett
    // section. A sign of -1 turns income credits positive. The detailed view shows every group
    // even at zero, followed by the non-zero ledgers under it.
    void add(RPart& part, char nature, bool gross, int sign) const {
        std::vector<std::pair<int64_t, int64_t>> list;
        nature_total(books, nature, gross, balances, q.from, &list);
        for (const auto& [group, amount] : list) {
            const Group* g = books.group_by_id(group);
            if (sign * amount != 0 || q.detailed)
                part.rows.push_back(amount_line(g ? g->name : "", sign * amount, 0, true, drill_key("group", group)));
            if (!q.detailed) continue;
            for (const Ledger* l : books.ledgers_under(group)) {
                auto it = balances.find(l->id);
                const int64_t a = it == balances.end() ? 0 : period_amount(books, it->second, q.from);
                if (sign * a != 0)
                    part.rows.push_back(amount_line("  " + l->name, sign * a, 1, false, drill_key("ledger", l->id)));
            }
        }
    }
};

}  // namespace

RTable profit_loss(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Profit & Loss A/c";
    t.subtitle = period_subtitle(books.info.name, q);
    const Balances balances = books.all_balances(q.from, q.to);
    const PlFigures f = pl_figures(books, q.from, q.to, balances);
    const PlSection section{books, balances, q};
    RPart debit = side_part("Particulars"), credit = side_part("Particulars");

    if (f.opening_stock != 0) debit.rows.push_back(amount_line("Opening Stock", f.opening_stock, 0, true, "stock:0"));
    section.add(debit, 'E', true, 1);
    section.add(credit, 'I', true, -1);
    if (f.closing_stock != 0) credit.rows.push_back(amount_line("Closing Stock", f.closing_stock, 0, true, "stock:0"));

    // The trading totals come from the figures, not by summing the rows, and the gross profit or
    // loss then balances the two sides.
    int64_t debit_total = f.opening_stock + f.purchases + f.other_direct_expenses;
    int64_t credit_total = f.closing_stock + f.sales + f.other_direct_incomes;
    // For example, opening stock 1000, purchases 5000, closing stock 2000 and sales 7000 give
    // debit 6000, credit 9000 and a gross profit of 3000, so both sides reach 9000.
    if (f.gross_profit >= 0) {
        debit.rows.push_back(amount_line("Gross Profit c/o", f.gross_profit, 0, true, ""));
        debit_total += f.gross_profit;
    } else {
        credit.rows.push_back(amount_line("Gross Loss c/o", -f.gross_profit, 0, true, ""));
        credit_total += -f.gross_profit;
    }
    // Blank lines first, so both sub-totals stand on the same row side by side.
    const size_t rows = std::max(debit.rows.size(), credit.rows.size());
    for (RPart* p : {&debit, &credit}) p->rows.resize(rows, RLine({"", ""}, 0, false, ""));
    for (auto [p, total] : {std::pair{&debit, debit_total}, std::pair{&credit, credit_total}}) {
        RLine sub({"", money_text(total, true)}, 0, true, "");
        sub.rule = true;
        p->rows.push_back(std::move(sub));
    }

    // The gross result is carried down to the opposite side of the profit section.
    if (f.gross_profit < 0) {
        debit.rows.push_back(amount_line("Gross Loss b/f", -f.gross_profit, 0, true, ""));
    } else {
        credit.rows.push_back(amount_line("Gross Profit b/f", f.gross_profit, 0, true, ""));
    }
    section.add(debit, 'E', false, 1);
    section.add(credit, 'I', false, -1);
    if (f.nett_profit < 0) {
        credit.rows.push_back(amount_line("Nett Loss", -f.nett_profit, 0, true, ""));
    } else {
        debit.rows.push_back(amount_line("Nett Profit", f.nett_profit, 0, true, ""));
    }
    debit.set_total({"Total", money_text(debit_total, true)});
    credit.set_total({"Total", money_text(credit_total, true)});
    // The Balance Sheet's and the Trial Balance's "Profit & Loss A/c" hold the profit of
    // earlier periods too; opened from there, that part is shown on its own.
    if (q.drilled_from == "bs") {
        if (const int64_t earlier = earlier_profit(books, balances, q.from); earlier != 0)
            debit.tail_lines.push_back(basis_line(
                {"Profit of earlier periods (in the Balance Sheet, not here)", money_text(earlier, true)}));
    } else if (q.drilled_from == "tb") {
        // The carried figure is negated so that a credit reads as a positive profit.
        if (const int64_t carried = carried_profit(books, balances, q.from); carried != 0)
            debit.tail_lines.push_back(basis_line(
                {"Profit carried from earlier years (the Trial Balance figure)", money_text(-carried, true)}));
    }
    t.parts.push_back(std::move(debit));
    t.parts.push_back(std::move(credit));
    return t;
}
