/*
 * Lists, in one three-column part, what deserves a second look as at q.to: stock exceptions, then
 * ledger exceptions, then voucher exceptions, each line drilling to its item, ledger or voucher.
 * Stock and ledger figures run from the start of the books to q.to. Vouchers are read up to the
 * later of q.to and the end of the company's financial year. When nothing is found, one "No
 * exceptions" line is added, so the part is never empty.
 */
#include "reports/exception_reports.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "reports/report_lines.h"

namespace {

// Every line has exactly three cells: the kind of exception, the particulars and the value. `key`
// is the drill key.
void add_line(RPart& part, const std::string& exception, const std::string& particulars, const std::string& value,
              const std::string& key) {
    part.rows.emplace_back(std::vector<std::string>{exception, particulars, value}, 0, false, key);
}

// An item missing from the value map counts as zero stock everywhere, so it can only be flagged as
// below re-order.
void stock_exceptions(Books& books, const RQuery& q, RPart& part) {
    // Every item valued in one pass over the movements.
    const auto values = books.stock_values(books.info.books_from, q.to);
    for (const StockItem& it : books.items) {
        auto found = values.find(it.id);
        const StockValue v = found == values.end() ? StockValue{} : found->second;
        const std::string unit = books.item_unit_symbol(it.id);
        const std::string key = drill_key("item", it.id);
        for (const auto& [place, qty] : v.by_place) {
            // Only quantities below -1e-9 count as negative, so a rounding remainder such as
            // -1e-12 is not reported.
            if (qty >= -1e-9) continue;
            const Godown* g = books.godown_by_id(place.first);
            std::string where = it.name + "  @ " + (g ? g->name : std::string());
            // The second part of the place key is appended after a slash only when it is not
            // empty.
            if (!place.second.empty()) where += " / " + place.second;
            add_line(part, "Negative Stock", where, grouped_qty_text(qty, unit), key);
        }
        // A re-order level of 0 or less turns this check off. Stock exactly at the level is not
        // flagged.
        if (it.reorder > 0 && it.reorder > v.closing_qty)
            add_line(part, "Below Re-order", it.name, grouped_qty_text(v.closing_qty, unit), key);
    }
}

void ledger_exceptions(Books& books, const RQuery& q, RPart& part) {
    const auto balances = books.all_balances(books.info.books_from, q.to);
    for (const Ledger& l : books.ledgers) {
        int64_t b = 0;
        if (auto it = balances.find(l.id); it != balances.end())
            b = it->second.opening + it->second.debit - it->second.credit;
        const std::string key = drill_key("ledger", l.id);
        const bool cash = books.group_within(l.grp, "Cash-in-Hand");
        if (cash && b < 0) add_line(part, "Negative Cash", l.name, amount_text(b), key);
        // Ledgers with no group, and cash ledgers, skip the check by nature. So a cash ledger is
        // reported only as Negative Cash.
        if (l.grp == 0 || cash) continue;
        const char n = books.ledger_nature(l.id);
        bool unusual = false;
        // Only asset ledgers in credit and liability ledgers in debit can be unusual. Ledgers of
        // any other nature are never flagged here.
        if (b < 0 && n == 'A') {
            // An advance from a customer or an overdrawn bank account is ordinary business.
            unusual = !books.group_within(l.grp, "Sundry Debtors") && !books.group_within(l.grp, "Bank Accounts");
        } else if (n == 'L' && b > 0) {
            // A debit on a creditor is an advance paid, which is ordinary, so only other
            // liabilities in debit are flagged.
            unusual = !books.group_within(l.grp, "Sundry Creditors");
        }
        if (!unusual) continue;
        const Group* g = books.group_by_id(l.grp);
        add_line(part, "Negative Ledger", l.name + "  (" + (g ? g->name : std::string()) + ")", amount_text(b), key);
    }
}

void voucher_exceptions(Books& books, const RQuery& q, RPart& part) {
    // Post-dated vouchers up to the end of the financial year count even after the date.
    const int32_t year_end = add_days(books.info.fy_from + 10000, -1);
    for (const RegisterRow& r : books.voucher_register(books.info.books_from, std::max(q.to, year_end), "", 0, 0)) {
        const std::string key = drill_key("voucher", r.id);
        const std::string head = date_text(r.date) + "  " + r.type;
        // The value shown is debit plus credit.
        const std::string amount = money_text(r.debit + r.credit, true);
        if (r.optional) add_line(part, "Optional Voucher", head + " " + r.number + "  " + r.particulars, amount, key);
        if (r.postdated)
            add_line(part, "Post-dated Voucher", head + " " + r.number + "  " + r.particulars, amount, key);
        // Cancelled vouchers carry no amount and are never also reported as having a blank number.
        if (r.cancelled) add_line(part, "Cancelled Voucher", head + " " + r.number, "", key);
        // The number is trimmed first, so a number made only of blanks counts as blank.
        if (!r.cancelled && trim(r.number).empty())
            add_line(part, "Voucher No. blank", head + "  " + r.particulars, amount, key);
    }
}

}  // namespace

RTable exception_reports(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Exception Reports";
    t.subtitle = books.info.name + "  as at " + date_text(q.to);
    RPart part({"Exception", "Particulars", "Value"}, {3, 6, 2}, "llr");
    stock_exceptions(books, q, part);
    ledger_exceptions(books, q, part);
    voucher_exceptions(books, q, part);
    if (part.rows.empty()) add_line(part, "No exceptions", "", "", "");
    t.parts.push_back(std::move(part));
    return t;
}
