/*
 * Builds the three tables that list masters. chart recurses down the group tree from the root id
 * 0, so each group row is followed by its subgroups and then its ledgers. vtype_list gives one row
 * per voucher type. ledger_list gives one row per ledger with its closing balance, and a total row
 * with separate debit and credit sums. Every row carries a drill key made from an alter key and
 * the master's id, and a non-empty query arg keeps only the ledgers whose text contains it,
 * ignoring case.
 */
#include "reports/master_lists.h"

#include <string>
#include <vector>

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "reports/report_lines.h"

namespace {

// Each group's row is followed at once by its subgroups and its ledgers, one level deeper.
void chart_walk(Books& books, const RQuery& q, RPart& part, int64_t g, int32_t level) {
    // Id 0 is the root: nothing is looked up, and its children show "Primary" as the group they
    // are under.
    const Group* parent = g ? books.group_by_id(g) : nullptr;
    const std::string under = parent ? parent->name : "Primary";
    // Two blanks per level, so level 2 indents by four.
    const std::string indent(2 * level, ' ');
    for (const Group* sub : books.subgroups(g)) {
        // A group listed among its own subgroups is skipped; otherwise the walk would recurse on
        // it without end.
        if (sub->id == g) continue;
        part.rows.emplace_back(std::vector<std::string>{indent + sub->name, under, ""}, level, true,
                               drill_key("galter", sub->id));
        chart_walk(books, q, part, sub->id, level + 1);
    }
    for (const Ledger* l : books.ledgers_in_group(g)) {
        // The filter applies to ledgers only, so every group row stays, even one with no matching
        // ledger.
        if (!q.arg.empty() && !contains_ci(l->name, q.arg)) continue;
        part.rows.emplace_back(std::vector<std::string>{indent + l->name, under, amount_text(l->opening)}, level,
                               false, drill_key("lalter", l->id));
    }
}

}  // namespace

RTable chart(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Chart of Accounts";
    t.subtitle = books.info.name;
    RPart part({"Name", "Under", "Opening Balance"}, {6, 4, 2}, "llr");
    chart_walk(books, q, part, 0, 0);
    t.parts.push_back(std::move(part));
    return t;
}

RTable vtype_list(Books& books) {
    RTable t;
    t.title = "List of Voucher Types";
    t.subtitle = books.info.name;
    RPart part({"Name", "Type of Voucher", "Numbering", "Prefix", "Active"}, {4, 3, 3, 2, 1}, "lllll");
    for (const VoucherType& v : books.vtypes)
        part.rows.emplace_back(std::vector<std::string>{v.name, v.base, v.numbering, v.prefix, v.active ? "Yes" : "No"},
                               0, false, drill_key("valter", v.id));
    t.parts.push_back(std::move(part));
    return t;
}

RTable ledger_list(Books& books, const RQuery& q) {
    // A query date of 0 means the books' today.
    const int32_t d = q.to ? q.to : books.today;
    RTable t;
    t.title = "List of Ledgers";
    t.subtitle = books.info.name + "   closing as at " + date_text(d);
    RPart part({"Ledger", "Alias", "Mobile", "GSTIN", "Closing Balance"}, {5, 2, 2, 3, 3}, "llllr");
    // Balances run from the first day of the books to d, so opening plus debits less credits is
    // the closing at d.
    const auto balances = books.all_balances(books.info.books_from, d);
    int64_t debit = 0, credit = 0;
    for (const Ledger& l : books.ledgers) {
        if (l.grp == 0) continue;
        if (!q.arg.empty() && !contains_ci(l.name + " " + l.alias + " " + l.phone + " " + l.gstin, q.arg)) continue;
        int64_t b = 0;
        // A ledger with no entry in the balances shows a closing of 0.
        if (auto it = balances.find(l.id); it != balances.end())
            b = it->second.opening + it->second.debit - it->second.credit;
        RLine line({l.name, l.alias, l.phone, l.gstin, amount_text(b)}, 0, false, drill_key("lalter", l.id));
        // One blank for each text column, then one code for the balance cell: g for a debit, r for
        // a credit, blank for zero.
        line.colours = std::string(4, ' ') + (b > 0 ? "g" : b == 0 ? " " : "r");
        part.rows.push_back(std::move(line));
        // Both totals stay positive. Balances of 500, -200 and 0 give debit 500 and credit 200,
        // and the zero adds nothing.
        if (b > 0) {
            debit += b;
        } else {
            credit -= b;
        }
    }
    part.set_total({"Total", "", "", "", "Dr " + money_text(debit) + "  /  Cr " + money_text(credit)});
    t.parts.push_back(std::move(part));
    return t;
}
